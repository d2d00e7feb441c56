#include "Scripts.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
#include <lualib.h>
}

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "EngThread.h"
#include "GameProtocol.h"
#include "GameRules.h"
#include "GameTableLink.h"
#include "HeartsRules.h"

namespace {
lua_State* s_lua = nullptr;
// The compiled chunk of each script file, kept in the Lua registry with the
// file's modification time and size when it was read.
struct CompiledScript {
  struct timespec mtime = {0, 0};
  off_t size = -1;
  int ref = LUA_NOREF;
  // The file and its folder are watched: while no change was reported since
  // the last look (file_changes == checked_at), the file is not looked at.
  char watched = 0;
  unsigned long checked_at = 0;
};
std::map<std::string, CompiledScript, std::less<>> s_compiled;
// One inotify descriptor tells of changes to the script files and their
// folders, so that a request does not stat the file; -1 when it could not be
// made (every request then stats the file). The descriptor signals the thread
// that set it up when it has news (SIGIO), so that a request reads it only
// then: a request costs no system call while no script file changes. The
// signal reaches that thread on the return of the call that made the change
// when the thread made it itself, so a change is seen by the next request.
int s_inotify = -1;
volatile sig_atomic_t s_inotify_news = 1;  // the descriptor may have something to read
char s_inotify_signals = 0;                // it signals its news (else it is read on every request)
unsigned long s_file_changes = 1;          // counts the batches of reported changes
const uint32_t kFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                               IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
const uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
Scripts* s_current = nullptr;
// The state record of the request in progress, asked of the table once when
// its script starts: the script's calls read it again and again, and it does
// not change while the script runs.
const GameServerVars* s_vars = nullptr;
// The table's card groups as the running script has asked for them: a
// script reads a group card by card, and the groups do not change while it
// runs, so each is copied once per run.
struct GroupCopy {
  char valid = 0;
  int count = -1;
  CardBasic cards[GS_DECK_SIZE];
};
GroupCopy s_groups[TABLE_GROUP_SCORE + 1][GS_MAX_PLAYERS];
long s_instruction_limit = 20000000;
long s_instructions = 0;
const int kHookStep = 1000;
const long kMaxScriptBytes = 1 << 20;
// Collections after a request that ran out of memory, at most.
const int kMaxCollections = 16;

// The interpreter's memory: every allocation passes through LuaJIT's own
// allocator, wrapped so that the state's bytes stay under the limit (an
// allocation beyond it fails, and the script stops with "not enough
// memory"). Frees and shrinks always pass.
size_t s_memory_limit = 64u << 20;
struct MemoryBudget {
  lua_Alloc alloc = nullptr;
  void* ud = nullptr;
  size_t used = 0;
};
MemoryBudget s_memory;

void* BudgetAlloc(void* ud, void* ptr, size_t old_size, size_t new_size) {
  MemoryBudget* m = static_cast<MemoryBudget*>(ud);
  const size_t held = ptr ? old_size : 0;
  if (new_size > held && m->used - held + new_size > s_memory_limit) return nullptr;
  void* result = m->alloc(m->ud, ptr, old_size, new_size);
  if (new_size == 0 || result) m->used = m->used - held + new_size;
  return result;
}

const char* const kScriptFiles[4] = {"", "GCPS_x86_64.csb", "GCPL_x86_64.csb", "HMSC_x86_64.csb"};

// Counts the instructions of the request in progress. LuaJIT calls a count
// hook from its interpreter only, never from machine code it compiled (a
// compiled loop would run on unbounded), so the scripts run interpreted: the
// compiler is off for the scripts' state.
void CountHook(lua_State* L, lua_Debug* /*ar*/) {
  s_instructions += kHookStep;
  if (s_instructions > s_instruction_limit) luaL_error(L, "Script ran too long (instruction limit %ld).", s_instruction_limit);
}

// The watchdog of the requests. While a count hook is set, LuaJIT's
// interpreter sends every instruction through the hook's check, which took
// some 30 % of the scripts' instructions, so a request runs without it. A
// watchdog thread looks at the request in progress every kWatchSeconds; one
// it finds running at two looks in a row gets the count hook from then on,
// set in the scripts' own thread by a signal (as LuaJIT's own interpreter
// sets its hook for an interrupt), and stops once it has run the
// instruction limit since. A request of fewer instructions than the limit
// ends as it would have under the hook; one that never ends is stopped
// within two looks and the limit. While no request runs the watchdog
// sleeps until the next one starts. Without the watchdog (its thread could
// not start) every request runs under the hook.
const double kWatchSeconds = 0.05;
// Odd while a request runs, even between requests: one more at each start
// and end, so that each request runs with a value of its own.
std::atomic<unsigned long> s_request_state{0};
// The request the watchdog asked to be stopped (its running state).
std::atomic<unsigned long> s_request_to_stop{0};
// The watchdog sleeps until a request starts (it is woken for one).
std::atomic<bool> s_watchdog_idle{false};
// The count hook is set (by the signal, or for good without a watchdog).
volatile sig_atomic_t s_hook_set = 0;
pthread_t s_scripts_thread;
int s_stop_signal = 0;

// In the scripts' thread: the hook for the request the watchdog found
// running too long, when that request still runs (it is interrupted by the
// signal); set once, so that its count is not started again.
void StopRunawayRequest(int) {
  const unsigned long state = s_request_state.load();
  if (!s_lua || s_hook_set || !(state & 1) || state != s_request_to_stop.load()) return;
  s_instructions = 0;
  lua_sethook(s_lua, CountHook, LUA_MASKCOUNT, kHookStep);
  s_hook_set = 1;
}

class ScriptsWatchdog : public EngThread {
 public:
  ScriptsWatchdog() : EngThread("ScriptsWatchdog", 0, 0) { SetThreadTickSleepTime(kWatchSeconds); }
  ~ScriptsWatchdog() override { Destroy(0); }

  char TickCB() override {
    const unsigned long state = s_request_state.load();
    if (state == seen_ && (state & 1)) {
      s_request_to_stop.store(state);
      pthread_kill(s_scripts_thread, s_stop_signal);
    } else if (state == seen_) {
      // Nothing ran since the last look: sleep until a request starts, unless
      // one started meanwhile (it either sees this or is seen here).
      s_watchdog_idle.store(true);
      if (s_request_state.load() != state) s_watchdog_idle.store(false);
    }
    seen_ = state;
    return 1;
  }

 protected:
  EngInt32 NextTickSleepMicroseconds(EngInt32 tick_sleep_us) override {
    return s_watchdog_idle.load() ? std::numeric_limits<EngInt32>::max() : tick_sleep_us;
  }

 private:
  unsigned long seen_ = 0;
};
std::unique_ptr<ScriptsWatchdog> s_watchdog;

// Starts the watchdog; 0 when it cannot (requests then run under the hook).
char StartWatchdog() {
  s_scripts_thread = pthread_self();
  s_stop_signal = SIGRTMIN + 1;
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = StopRunawayRequest;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(s_stop_signal, &action, nullptr) != 0) return 0;
  s_request_state.store(0);
  s_watchdog_idle.store(false);
  s_watchdog.reset(new ScriptsWatchdog);
  if (s_watchdog->Create(nullptr)) return 1;
  s_watchdog.reset();
  return 0;
}

// A request starts: the hook a stopped one was given is taken off, and a
// sleeping watchdog is woken to look at it.
void BeginWatchedRequest() {
  s_instructions = 0;
  if (!s_watchdog) return;
  if (s_hook_set) {
    lua_sethook(s_lua, nullptr, 0, 0);
    s_hook_set = 0;
  }
  s_request_state.fetch_add(1);
  if (s_watchdog_idle.load()) {
    s_watchdog_idle.store(false);
    s_watchdog->WakeWorker();
  }
}

void EndWatchedRequest() {
  if (s_watchdog) s_request_state.fetch_add(1);
}

// A script's number as an int, truncated. A number no int holds (a huge one,
// not a number) would be undefined: it is held to a range far beyond any
// seat, card or count, where one more or one less still fits.
int ToInt(lua_State* L, int index) {
  const lua_Number n = lua_tonumber(L, index);
  if (n >= -1e9 && n <= 1e9) return static_cast<int>(n);
  return n > 0 ? 1000000000 : n < 0 ? -1000000000 : 0;
}

// The request in progress and its state record; logs and returns null when
// either is missing.
inline const GameServerVars* RequestVars(const char* func) {
  if (s_current && s_vars) return s_vars;
  DebugErrorAlt(func, s_current ? "No vars." : "Class not set");
  return nullptr;
}

int PushCard(lua_State* L, const CardBasic& c) {
  lua_pushnumber(L, c.suit >= 0 ? c.suit + 1 : 0);
  lua_pushnumber(L, c.rank);
  return 2;
}

int L_GetGameVars(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  const GameRules* r = s_current->GetTable()->GetRules();
  lua_pushnumber(L, v->num_players);
  for (int p = 0; p < 4; p++) lua_pushnumber(L, p < v->num_players ? v->players[p].total_score : 0);
  lua_pushnumber(L, v->pv.leader + 1);
  lua_pushnumber(L, v->pv.cur_player + 1);
  lua_pushnumber(L, v->cards_to_pass);
  lua_pushnumber(L, RulesGetGameLength(r));
  lua_pushnumber(L, RulesDoCardsHavePipValues(r));
  lua_pushnumber(L, RulesDoHeartsHaveToBeBroken(r));
  lua_pushnumber(L, RulesDoesQSBreakHearts(r));
  lua_pushnumber(L, RulesCanPointsBePlayedInTheFirstTrick(r));
  lua_pushnumber(L, RulesGetBonusCardType(r));
  lua_pushnumber(L, RulesDoesGameStartWithTheTwoOfClubs(r));
  return 15;
}

int L_GetGameScores(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  for (int p = 0; p < 5; p++) lua_pushnumber(L, p < v->num_players ? v->players[p].total_score : 0);
  return 5;
}

// Reads a table group for the scripts; -1 after logging when the arguments
// are bad.
int ReadGroup(lua_State* L, const GameServerVars* v, int type, int seat1, CardBasic* cards, const char* func) {
  if (type < TABLE_GROUP_DECK || type > TABLE_GROUP_SCORE) {
    DebugErrorAlt(func, "Invalid group type %d", type);
    return -1;
  }
  if (type != TABLE_GROUP_DECK && (seat1 < 1 || seat1 > v->num_players)) {
    DebugErrorAlt(func, "Invalid group num %d", seat1);
    return -1;
  }
  (void)L;
  return s_current->GetTable()->GetTableCardGroup(type, seat1 - 1, cards, GS_DECK_SIZE);
}

// Reads a group into its copy for this run; null after logging when the
// arguments are bad.
const GroupCopy* CopyGroup(lua_State* L, const GameServerVars* v, int type, int seat1, const char* func) {
  if (type < TABLE_GROUP_DECK || type > TABLE_GROUP_SCORE) {
    DebugErrorAlt(func, "Invalid group type %d", type);
    return nullptr;
  }
  const int slot = type == TABLE_GROUP_DECK ? 0 : seat1 - 1;
  if (type != TABLE_GROUP_DECK && (slot < 0 || slot >= GS_MAX_PLAYERS)) {
    DebugErrorAlt(func, "Invalid group num %d", seat1);
    return nullptr;
  }
  GroupCopy& g = s_groups[type][slot];
  g.count = ReadGroup(L, v, type, seat1, g.cards, func);
  if (g.count < 0) return nullptr;
  g.valid = 1;
  return &g;
}

// The group as ReadGroup reads it, copied once per script run; null after
// logging when the arguments are bad. A copy made in this run is found
// without any other test: only good arguments made one.
inline const GroupCopy* CachedGroup(lua_State* L, const GameServerVars* v, int type, int seat1, const char* func) {
  const int slot = type == TABLE_GROUP_DECK ? 0 : seat1 - 1;
  if (type >= TABLE_GROUP_DECK && type <= TABLE_GROUP_SCORE && slot >= 0 && slot < GS_MAX_PLAYERS &&
      s_groups[type][slot].valid) {
    return &s_groups[type][slot];
  }
  return CopyGroup(L, v, type, seat1, func);
}

void ForgetGroups() {
  for (auto& kind : s_groups) {
    for (GroupCopy& g : kind) g.valid = 0;
  }
}

int L_GetCardGroupNumCards(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  if (lua_gettop(L) != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group specified or group num specified");
    return 0;
  }
  const GroupCopy* g = CachedGroup(L, v, ToInt(L, 1), ToInt(L, 2), __PRETTY_FUNCTION__);
  if (!g) return 0;
  lua_pushnumber(L, g->count);
  return 1;
}

int L_GetCardGroupCard(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  if (lua_gettop(L) != 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group or group num or card num specified");
    return 0;
  }
  const GroupCopy* g = CachedGroup(L, v, ToInt(L, 1), ToInt(L, 2), __PRETTY_FUNCTION__);
  if (!g) return 0;
  const int pos = ToInt(L, 3);
  if (pos < 1 || pos > g->count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid card [%d] specified", pos - 1);
    return 0;
  }
  return PushCard(L, g->cards[pos - 1]);
}

// A whole group in one call, for scripts that read every card: its cards
// from a position on (1 unless given) into the list given, each as one
// number, rank * 8 + suit (suits numbered as the other functions number
// them), at their positions; answers the group's count.
int L_GetCardGroupCards(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  const int args = lua_gettop(L);
  if ((args != 3 && args != 4) || !lua_istable(L, 3)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group or group num or list specified");
    return 0;
  }
  const GroupCopy* g = CachedGroup(L, v, ToInt(L, 1), ToInt(L, 2), __PRETTY_FUNCTION__);
  if (!g) return 0;
  const int first = args == 4 ? ToInt(L, 4) : 1;
  if (first < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid card [%d] specified", first - 1);
    return 0;
  }
  for (int pos = first; pos <= g->count; pos++) {
    const CardBasic& c = g->cards[pos - 1];
    lua_pushnumber(L, c.rank * 8 + (c.suit >= 0 ? c.suit + 1 : 0));
    lua_rawseti(L, 3, pos);
  }
  lua_pushnumber(L, g->count);
  return 1;
}

int L_GetCurPlayersPlayingStyle(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  const int cur = v->pv.cur_player;
  for (int i = 0; i < 5; i++) lua_pushnumber(L, (cur >= 0 && cur < GS_MAX_PLAYERS) ? v->players[cur].style[i] : 0);
  return 5;
}

int L_WhatAreWeWorkingOn(lua_State* L) {
  if (!RequestVars(__PRETTY_FUNCTION__)) return 0;
  lua_pushnumber(L, 0);
  lua_pushnumber(L, s_current->GetTask());
  lua_pushnumber(L, s_current->GetSeat() + 1);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, 7);
  return 5;
}

int L_GetNumTricksPlayed(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  lua_pushnumber(L, v->pv.num_tricks);
  return 1;
}

const GameServerTrickRecord* TrickArg(lua_State* L, const GameServerVars* v, const char* func) {
  const int trick = ToInt(L, 1);
  if (trick < 1 || trick > v->pv.num_tricks) {
    DebugErrorAlt(func, "Invalid trick num %d (max: %d)", trick, v->pv.num_tricks);
    return nullptr;
  }
  return &v->pv.tricks[trick - 1];
}

int L_GetPrevTrickLeaderAndWinner(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  if (lua_gettop(L) != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No prev trick num specified");
    return 0;
  }
  const GameServerTrickRecord* rec = TrickArg(L, v, __PRETTY_FUNCTION__);
  if (!rec) return 0;
  lua_pushnumber(L, rec->leader + 1);
  lua_pushnumber(L, rec->winner + 1);
  return 2;
}

int L_GetPrevTrickCard(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  if (lua_gettop(L) != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Incorrect parameters");
    return 0;
  }
  const GameServerTrickRecord* rec = TrickArg(L, v, __PRETTY_FUNCTION__);
  if (!rec) return 0;
  const int seat = ToInt(L, 2);
  if (seat < 1 || seat > v->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid card num %d", seat);
    return 0;
  }
  return PushCard(L, rec->cards[seat - 1]);
}

// Checks the argument count and the seat of an answer; the seat (0-based) or -1.
int AnswerSeat(lua_State* L, const GameServerVars* v, int args, const char* func) {
  if (lua_gettop(L) != args) {
    DebugErrorAlt(func, "Got %d args not %d", lua_gettop(L), args);
    return -1;
  }
  const int seat = ToInt(L, 1);
  if (seat < 1 || seat > v->num_players) {
    DebugErrorAlt(func, "Invalid hand [%d] specified", seat);
    return -1;
  }
  return seat - 1;
}

// Whether the seat's hand on the table holds the card (read through this
// run's copy of the hand: the table does not change while the script runs).
bool HandHas(lua_State* L, const GameServerVars* v, int seat, const CardBasic& c, const char* func) {
  const GroupCopy* g = CachedGroup(L, v, TABLE_GROUP_HAND, seat + 1, func);
  return g && g->count > 0 && CardsIsCardBasicInCardBasicGroup(g->cards, static_cast<signed char>(g->count), &c);
}

int L_GotCardsToPass(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  const int count = v->cards_to_pass;
  const int seat = AnswerSeat(L, v, 2 * count + 1, __PRETTY_FUNCTION__);
  if (seat < 0) return 0;
  GameTableLink* t = s_current->GetTable();
  for (int i = 0; i < count; i++) {
    CardBasic c;
    c.suit = static_cast<EngInt8>(ToInt(L, 2 + 2 * i) - 1);
    c.rank = static_cast<EngInt8>(ToInt(L, 3 + 2 * i));
    t->SetChosenPassCard(seat, i, &c);
    if (c.suit < 0 || c.suit > 3 || c.rank < 2 || c.rank > 14) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid card %d [%d %d] specified", i, c.suit, c.rank);
    } else if (!HandHas(L, v, seat, c, __PRETTY_FUNCTION__)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Card %d [%d %d] not in hand", i, c.suit, c.rank);
    }
  }
  return 0;
}

int L_GotCardToPlay(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  const int seat = AnswerSeat(L, v, 3, __PRETTY_FUNCTION__);
  if (seat < 0) return 0;
  CardBasic c;
  c.suit = static_cast<EngInt8>(ToInt(L, 2) - 1);
  c.rank = static_cast<EngInt8>(ToInt(L, 3));
  GameTableLink* t = s_current->GetTable();
  t->SetChosenPlayCard(seat, &c);
  if (c.suit < 0 || c.suit > 3 || c.rank < 2 || c.rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid card [%d %d] specified", c.suit, c.rank);
    return 0;
  }
  if (HandHas(L, v, seat, c, __PRETTY_FUNCTION__)) {
    s_current->SetCardFlag(1);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Card [%d %d] not in hand", c.suit, c.rank);
  }
  return 0;
}

int L_GotShootType(lua_State* L) {
  const GameServerVars* v = RequestVars(__PRETTY_FUNCTION__);
  if (!v) return 0;
  const int seat = AnswerSeat(L, v, 2, __PRETTY_FUNCTION__);
  if (seat < 0) return 0;
  int choice = ToInt(L, 2) - 1;
  if (choice < 0 || choice > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid return %d specified", choice);
    choice = -1;
  }
  s_current->GetTable()->SetMoonChoice(seat, choice);
  return 0;
}

// math.random backed by the program's seeded C generator, as Lua 5.1's own
// but without a way for a script to reseed it.
int L_MathRandom(lua_State* L) {
  const double r = static_cast<double>(rand() % RAND_MAX) / static_cast<double>(RAND_MAX);
  switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); return 1;
    case 1: {
      const int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * u) + 1);
      return 1;
    }
    case 2: {
      // In real numbers: the width of the widest interval is no int.
      const int l = luaL_checkint(L, 1);
      const int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      lua_pushnumber(L, std::floor(r * (static_cast<double>(u) - l + 1)) + l);
      return 1;
    }
    default: return luaL_error(L, "wrong number of arguments");
  }
}

void OpenLib(lua_State* L, lua_CFunction f, const char* name) {
  lua_pushcfunction(L, f);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

void InotifyNews(int) { s_inotify_news = 1; }

// Asks the descriptor to signal this thread when it has something to read;
// 0 when it cannot (it is then read on every request).
char SignalInotifyNews() {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = InotifyNews;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGIO, &action, nullptr) != 0) return 0;
  struct f_owner_ex owner = {F_OWNER_TID, static_cast<pid_t>(gettid())};
  const int flags = fcntl(s_inotify, F_GETFL);
  return flags >= 0 && fcntl(s_inotify, F_SETOWN_EX, &owner) == 0 && fcntl(s_inotify, F_SETSIG, 0) == 0 &&
         fcntl(s_inotify, F_SETFL, flags | O_ASYNC) == 0;
}

// Takes in the changes reported since the last call.
void TakeFileChanges() {
  if (s_inotify < 0) return;
  if (s_inotify_signals && !s_inotify_news) return;
  // Cleared before the reads: news during them sets it again.
  s_inotify_news = 0;
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(s_inotify, buffer, sizeof(buffer));
    if (n > 0) {
      s_file_changes++;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // nothing more to read (EAGAIN)
  }
}

// Watches the folder of path; 0 when it cannot.
char WatchFolderOf(const char* path) {
  const char* slash = strrchr(path, '/');
  std::string folder = slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string(".");
  if (folder.empty()) folder = "/";
  return inotify_add_watch(s_inotify, folder.c_str(), kFolderEvents) >= 0;
}

// Asks to be told of changes to the file and to its folder (a file renamed
// over it), and when it is a link, to the folder of its target too; 1 when
// every watch is set.
char WatchScriptFile(const char* path) {
  if (s_inotify < 0) return 0;
  if (!WatchFolderOf(path) || inotify_add_watch(s_inotify, path, kFileEvents) < 0) return 0;
  char* target = realpath(path, nullptr);
  if (!target) return 0;
  const char ok = WatchFolderOf(target);
  free(target);
  return ok;
}

void ReportLuaError(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  DebugErrorAlt("ScriptsReportLuaErrors", "%s", msg ? msg : "(no message)");
  lua_pop(L, 1);
}
}  // namespace

char ScriptsSetupLua() {
  DebugAssert(s_lua == nullptr, __PRETTY_FUNCTION__, "Already setup.");
  if (s_lua) return 1;
  s_lua = luaL_newstate();
  if (!s_lua) {
    printf("Error Initializing lua\n");
    return 0;
  }
  // LuaJIT's own allocator, counted from the bytes the new state holds.
  s_memory.alloc = lua_getallocf(s_lua, &s_memory.ud);
  s_memory.used = static_cast<size_t>(lua_gc(s_lua, LUA_GCCOUNT, 0)) * 1024u +
                  static_cast<size_t>(lua_gc(s_lua, LUA_GCCOUNTB, 0));
  lua_setallocf(s_lua, BudgetAlloc, &s_memory);
  luaJIT_setmode(s_lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  OpenLib(s_lua, luaopen_base, "");
  OpenLib(s_lua, luaopen_string, LUA_STRLIBNAME);
  OpenLib(s_lua, luaopen_table, LUA_TABLIBNAME);
  OpenLib(s_lua, luaopen_math, LUA_MATHLIBNAME);
  // Nothing may load code but the program: these also accept precompiled chunks.
  static const char* const kRemoved[] = {"dofile", "loadfile", "load", "loadstring", "require", "module"};
  for (const char* name : kRemoved) {
    lua_pushnil(s_lua);
    lua_setglobal(s_lua, name);
  }
  lua_getglobal(s_lua, LUA_MATHLIBNAME);
  lua_pushcfunction(s_lua, L_MathRandom);
  lua_setfield(s_lua, -2, "random");
  lua_pushnil(s_lua);
  lua_setfield(s_lua, -2, "randomseed");
  lua_pop(s_lua, 1);
  static const luaL_Reg kFunctions[] = {
      {"ScriptsGetGameVars", L_GetGameVars},
      {"ScriptsGetGameScores", L_GetGameScores},
      {"ScriptsGetCardGroupNumCards", L_GetCardGroupNumCards},
      {"ScriptsGetCardGroupCard", L_GetCardGroupCard},
      {"ScriptsGetCardGroupCards", L_GetCardGroupCards},
      {"ScriptsGetCurPlayersPlayingStyle", L_GetCurPlayersPlayingStyle},
      {"ScriptsWhatAreWeWorkingOn", L_WhatAreWeWorkingOn},
      {"ScriptsGetNumTricksPlayed", L_GetNumTricksPlayed},
      {"ScriptsGetPrevTrickLeaderAndWinner", L_GetPrevTrickLeaderAndWinner},
      {"ScriptsGetPrevTrickCard", L_GetPrevTrickCard},
      {"ScriptsGotCardsToPass", L_GotCardsToPass},
      {"ScriptsGotCardToPlay", L_GotCardToPlay},
      {"ScriptsGotShootType", L_GotShootType},
  };
  for (const luaL_Reg& f : kFunctions) lua_register(s_lua, f.name, f.func);
  if (!StartWatchdog()) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "No watchdog (%s): every request runs under the instruction count.",
                 strerror(errno));
    lua_sethook(s_lua, CountHook, LUA_MASKCOUNT, kHookStep);
    s_hook_set = 1;
  }
  s_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  s_inotify_news = 1;
  s_inotify_signals = 0;
  if (s_inotify < 0) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "No inotify (%s): script files are checked on every request.",
                 strerror(errno));
  } else if (!(s_inotify_signals = SignalInotifyNews())) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "No signal from inotify (%s): it is read on every request.",
                 strerror(errno));
  }
  return 1;
}

void ScriptsExitLua() {
  s_watchdog.reset();
  s_hook_set = 0;
  s_compiled.clear();
  if (s_inotify >= 0) close(s_inotify);
  s_inotify = -1;
  s_inotify_signals = 0;
  if (s_lua) lua_close(s_lua);
  s_lua = nullptr;
  s_memory = MemoryBudget();
  s_current = nullptr;
  s_vars = nullptr;
}

void ScriptsSetInstructionLimit(long limit) { s_instruction_limit = limit; }

void ScriptsSetMemoryLimit(size_t bytes) { s_memory_limit = bytes; }

size_t ScriptsGetMemoryUsed() { return s_memory.used; }

Scripts::Scripts(GameTableLink* table) : table_(table) {
  DebugAssert(table != nullptr, __PRETTY_FUNCTION__, "No m_hearts_p");
  memset(folders_, 0, sizeof(folders_));
  for (int seat = 0; seat < 5; seat++) SetScriptFolder(seat, "");
}

void Scripts::SetScriptFolder(int seat, const char* folder) {
  if (seat < 0 || seat >= 5) return;
  EngSafeStrcpy(folders_[seat], folder ? folder : "", sizeof(folders_[seat]));
  for (int task = SCRIPTS_TASK_PASS; task <= SCRIPTS_TASK_MOON; task++) {
    if (folders_[seat][0]) {
      snprintf(paths_[seat][task], sizeof(paths_[seat][task]), "%s/%s", folders_[seat], kScriptFiles[task]);
    } else {
      snprintf(paths_[seat][task], sizeof(paths_[seat][task]), "%s", kScriptFiles[task]);
    }
  }
}

char Scripts::Claim() {
  if (s_current) {
    DebugInfoPeriodically(&next_busy_log_, 0.2, "Scripts> Waiting to be free...");
    return 0;
  }
  s_current = this;
  return 1;
}

void Scripts::Release() {
  if (s_current == this) s_current = nullptr;
  task_ = SCRIPTS_TASK_NONE;
  seat_ = -1;
}

char Scripts::CallLuaScript() {
  if (s_current != this) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Class not set");
    return 0;
  }
  if (task_ < SCRIPTS_TASK_PASS || task_ > SCRIPTS_TASK_MOON) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown sc_what %d.", task_);
    return 0;
  }
  if (seat_ < 0) seat_ = 0;
  DebugAssert(s_lua != nullptr, __PRETTY_FUNCTION__, "No lua.");
  if (!s_lua) return 0;
  const char* path = paths_[seat_][task_];
  // A script is read and compiled once, and again only when its file's
  // modification time or size changes; the file is looked at only when the
  // watches reported a change since the last look (or could not be set).
  TakeFileChanges();
  auto found = s_compiled.find(std::string_view(path));
  if (found == s_compiled.end()) found = s_compiled.emplace(path, CompiledScript()).first;
  CompiledScript& compiled = found->second;
  if (compiled.ref != LUA_NOREF && compiled.watched && compiled.checked_at == s_file_changes) {
    lua_rawgeti(s_lua, LUA_REGISTRYINDEX, compiled.ref);
  } else {
    const unsigned long changes = s_file_changes;
    // Watched before the look, so that no change falls between the two.
    if (!compiled.watched) compiled.watched = WatchScriptFile(path);
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
      DebugErrorAlt("ScriptsReportLuaErrors", "cannot read %s", path);
      return 0;
    }
    if (compiled.ref != LUA_NOREF && compiled.size == st.st_size && compiled.mtime.tv_sec == st.st_mtim.tv_sec &&
        compiled.mtime.tv_nsec == st.st_mtim.tv_nsec) {
      lua_rawgeti(s_lua, LUA_REGISTRYINDEX, compiled.ref);
    } else {
      if (compiled.ref != LUA_NOREF) luaL_unref(s_lua, LUA_REGISTRYINDEX, compiled.ref);
      compiled.ref = LUA_NOREF;
      if (st.st_size > kMaxScriptBytes) {
        DebugErrorAlt("ScriptsReportLuaErrors", "%s is too big", path);
        return 0;
      }
      EngUInt32 size = 0;
      ENG_CHAR* text = EngFileReadFileContentsToMemory(path, 0, 0, &size);
      if (!text) {
        DebugErrorAlt("ScriptsReportLuaErrors", "cannot read %s", path);
        return 0;
      }
      if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        DebugErrorAlt("ScriptsReportLuaErrors", "%s: precompiled scripts are not accepted", path);
        EngFree(text, 1, __PRETTY_FUNCTION__);
        return 0;
      }
      char chunk[300];
      snprintf(chunk, sizeof(chunk), "@%s", path);
      // Source text only ("t"): LuaJIT's bytecode is refused as Lua's is.
      const int loaded = luaL_loadbufferx(s_lua, text, size, chunk, "t");
      EngFree(text, 1, __PRETTY_FUNCTION__);
      if (loaded != 0) {
        ReportLuaError(s_lua);
        return 0;
      }
      lua_pushvalue(s_lua, -1);
      compiled.ref = luaL_ref(s_lua, LUA_REGISTRYINDEX);
      compiled.mtime = st.st_mtim;
      compiled.size = st.st_size;
    }
    compiled.checked_at = changes;
  }
  ForgetGroups();
  s_vars = table_->GetScriptVars();
  BeginWatchedRequest();
  const int rc = lua_pcall(s_lua, 0, LUA_MULTRET, 0);
  EndWatchedRequest();
  s_vars = nullptr;
  if (rc != 0) {
    ReportLuaError(s_lua);
    lua_settop(s_lua, 0);
    // What a failed script left behind is freed before the next request,
    // which would otherwise start short of memory. A collection only halves
    // the interpreter's buffer for joining strings (a script that joined
    // strings without end left it as large as the last one), so it runs
    // again while it gives memory back.
    if (rc == LUA_ERRMEM) {
      for (int i = 0; i < kMaxCollections; i++) {
        const size_t held = s_memory.used;
        lua_gc(s_lua, LUA_GCCOLLECT, 0);
        if (s_memory.used >= held) break;
      }
    }
    return 0;
  }
  lua_settop(s_lua, 0);
  return 1;
}

void Scripts::FallbackPass(int seat) {
  CardBasic hand[GS_DECK_SIZE];
  const int n = table_->GetTableCardGroup(TABLE_GROUP_HAND, seat, hand, GS_DECK_SIZE);
  const GameServerVars* v = table_->GetScriptVars();
  const int count = v ? v->cards_to_pass : 3;
  // The highest cards: the ones most likely to take tricks.
  for (int i = 0; i < count && i < n; i++) {
    int best = i;
    for (int j = i + 1; j < n; j++) {
      if (hand[j].rank > hand[best].rank || (hand[j].rank == hand[best].rank && hand[j].suit < hand[best].suit)) {
        best = j;
      }
    }
    const CardBasic t = hand[i];
    hand[i] = hand[best];
    hand[best] = t;
    table_->SetChosenPassCard(seat, i, &hand[i]);
  }
}

char Scripts::CalcCardsToPass(int seat, char force) {
  if (seat < 0 || seat >= 5) return 0;
  if (!force && last_pass_time_[seat] > 0.0 && eng_main_current_time - last_pass_time_[seat] < 2.0) return 0;
  last_pass_time_[seat] = eng_main_current_time;
  if (!Claim()) return 0;
  const GameServerVars* v = table_->GetScriptVars();
  if (!v) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    Release();
    return 0;
  }
  task_ = SCRIPTS_TASK_PASS;
  seat_ = seat;
  const int count = v->cards_to_pass;
  const CardBasic none = {-1, -1};
  for (int i = 0; i < count; i++) table_->SetChosenPassCard(seat, i, &none);
  CallLuaScript();
  Release();
  // The answer must be distinct cards of the hand.
  bool ok = true;
  CardBasic chosen[GS_MAX_CARDS_TO_PASS];
  CardBasic hand[GS_DECK_SIZE];
  const int n = table_->GetTableCardGroup(TABLE_GROUP_HAND, seat, hand, GS_DECK_SIZE);
  for (int i = 0; i < count && i < GS_MAX_CARDS_TO_PASS; i++) {
    table_->GetChosenPassCard(seat, i, &chosen[i]);
    if (chosen[i].suit < 0 || chosen[i].rank < 0) ok = false;
    if (n <= 0 || !CardsIsCardBasicInCardBasicGroup(hand, static_cast<signed char>(n), &chosen[i])) ok = false;
    for (int j = 0; j < i; j++) {
      if (chosen[j].suit == chosen[i].suit && chosen[j].rank == chosen[i].rank) ok = false;
    }
  }
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Script gave no valid pass for P%d; passing the highest cards.", seat);
    num_fallbacks_++;
    FallbackPass(seat);
  }
  return 1;
}

// Whether a card that breaks hearts lies in a won pile on the table.
char Scripts::AreHeartsBrokenOnTable(const GameServerVars* v) {
  CardBasic won[GS_DECK_SIZE];
  for (int p = 0; p < v->num_players; p++) {
    const int w = table_->GetTableCardGroup(TABLE_GROUP_WIN, p, won, GS_DECK_SIZE);
    for (int i = 0; i < w; i++) {
      if (HeartsDoesCardBreakHearts(table_->GetRules(), &won[i])) return 1;
    }
  }
  return 0;
}

char Scripts::FindLegalPlay(int seat, const CardBasic* card, CardBasic* fallback, char* card_legal) {
  *card_legal = 0;
  const GameServerVars* v = table_->GetScriptVars();
  if (!v) return 0;
  CardBasic hand[GS_DECK_SIZE];
  const int n = table_->GetTableCardGroup(TABLE_GROUP_HAND, seat, hand, GS_DECK_SIZE);
  if (n <= 0) return 0;
  HeartsPlayContext ctx;
  if (!HeartsFillPlayContextWithHand(&ctx, v, table_->GetRules(), seat, hand, n, 0)) return 0;
  // Whether hearts are broken matters only to a lead with a card that breaks
  // them and to the list of legal cards, so the won piles are read only then.
  const bool in_hand = card && CardsIsCardBasicInCardBasicGroup(hand, static_cast<signed char>(n), card);
  const bool breaking_lead = in_hand && ctx.leading && HeartsDoesCardBreakHearts(table_->GetRules(), card);
  if (breaking_lead) ctx.hearts_broken = AreHeartsBrokenOnTable(v);
  // The usual case, a card of the hand the rules allow, needs no list.
  if (in_hand && HeartsCanPlayCard(&ctx, card, nullptr)) {
    *card_legal = 1;
    return 1;
  }
  if (!breaking_lead) ctx.hearts_broken = AreHeartsBrokenOnTable(v);
  CardBasic legal[GS_DECK_SIZE];
  const int count = HeartsGetLegalCards(&ctx, legal);
  if (count <= 0) return 0;
  // The lowest legal card: the safe choice when the script could not decide.
  *fallback = legal[0];
  for (int i = 1; i < count; i++) {
    if (legal[i].rank < fallback->rank) *fallback = legal[i];
  }
  *card_legal = card && CardsIsCardBasicInCardBasicGroup(legal, static_cast<signed char>(count), card);
  return 1;
}

char Scripts::GetCardToPlay(int seat, char force) {
  if (seat < 0 || seat >= 5) return 0;
  CardBasic hand[GS_DECK_SIZE];
  const int n = table_->GetTableCardGroup(TABLE_GROUP_HAND, seat, hand, GS_DECK_SIZE);
  if (!force && seat == last_play_seat_ && eng_main_current_time - last_play_time_[seat] < 0.5 &&
      n == last_play_count_[seat]) {
    return 0;
  }
  last_play_time_[seat] = eng_main_current_time;
  last_play_count_[seat] = n;
  last_play_seat_ = seat;
  if (!Claim()) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Could not set class");
    return 0;
  }
  card_flag_ = 0;
  task_ = SCRIPTS_TASK_PLAY;
  seat_ = seat;
  const CardBasic none = {-1, -1};
  table_->SetChosenPlayCard(seat, &none);
  if (!CallLuaScript()) DebugNoteAlt(0, __PRETTY_FUNCTION__, "Call script failed");
  Release();
  CardBasic chosen;
  table_->GetChosenPlayCard(seat, &chosen);
  CardBasic fallback;
  char legal = 0;
  if (!card_flag_) DebugNoteAlt(0, __PRETTY_FUNCTION__, "No play card");
  if (!FindLegalPlay(seat, card_flag_ ? &chosen : nullptr, &fallback, &legal)) return 0;
  if (legal) return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Script gave no legal card for P%d; playing %s.", seat,
                CardsGetCardBasicAsString(&fallback));
  num_fallbacks_++;
  table_->SetChosenPlayCard(seat, &fallback);
  return 1;
}

int Scripts::GetComputerShootType(int seat) {
  if (!Claim()) return 0;
  const GameServerVars* v = table_->GetScriptVars();
  if (!v) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    Release();
    return 0;
  }
  task_ = SCRIPTS_TASK_MOON;
  seat_ = seat;
  table_->SetMoonChoice(seat, -1);
  CallLuaScript();
  Release();
  const int choice = table_->GetMoonChoice(seat);
  return choice >= 0 ? choice : 0;
}
