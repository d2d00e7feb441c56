#include "SelfPlayNet.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "GameProtocol.h"
#include "Hearts.h"
#include "HeartsMp.h"
#include "HeartsMpRoom.h"
#include "MpDirectGame.h"
#include "MpPreGame.h"

namespace {
// How long the host keeps serving after its last game for the guests to
// finish theirs and leave (real seconds).
const double kHostGraceSeconds = 60.0;

// How long the host that saved a game waits for the guests to take its last
// messages and leave (real seconds).
const double kSavedGameLeaveSeconds = 60.0;

// The longest single wait (real seconds): the loop looks at its time limits
// at least this often.
const double kMaxWaitSeconds = 0.5;
// The players coming together: the longest wait for a message (ms).
const unsigned kConnectWaitMs = 100;
// A table that neither stepped in its tick nor asked for a tick by a time
// waits for a message (which wakes the loop); it is looked at again this
// soon all the same (engine seconds), as a safety net.
const double kTablePollSeconds = 1.0;

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process's processor time (all its threads) against real time, from the
// first mark on, and over the stretches that a mark started as waiting for
// another player: until the next mark, which comes when the message that
// ends the wait arrives (the ticks for the room's timers meanwhile count as
// waiting, the handling of the message not). Its wake-ups are the loop's
// waits, each ended by a message or the wait's time.
class CpuShare {
 public:
  void Mark(bool waiting) {
    const double cpu = CpuSeconds(), wall = WallSeconds();
    if (marks_ == 0) {
      cpu0_ = cpu;
      wall0_ = wall;
    } else if (waiting_) {
      wait_cpu_ += cpu - cpu_;
      wait_wall_ += wall - wall_;
    }
    marks_++;
    waiting_ = waiting;
    cpu_ = cpu;
    wall_ = wall;
  }
  // The loop waits (and wakes).
  void Waits() { wakeups_++; }
  // The message that ends a wait has come.
  void MessageCame() {
    if (!waiting_) return;
    const double cpu = CpuSeconds(), wall = WallSeconds();
    wait_cpu_ += cpu - cpu_;
    wait_wall_ += wall - wall_;
    waiting_ = false;
    cpu_ = cpu;
    wall_ = wall;
  }
  // wakeups: the room peer's service thread's.
  void Report(std::uint64_t wakeups) const {
    const double cpu = CpuSeconds() - cpu0_, wall = WallSeconds() - wall0_;
    if (marks_ == 0 || wall <= 0) return;
    printf("net: cpu %.2f %% of a core over %.1f s, %.2f %% over the %.1f s waiting for another player; "
           "%.0f loop and %.0f room peer thread wake-ups a second\n",
           100.0 * cpu / wall, wall, wait_wall_ > 0 ? 100.0 * wait_cpu_ / wait_wall_ : 0.0, wait_wall_,
           static_cast<double>(wakeups_) / wall, static_cast<double>(wakeups) / wall);
    fflush(stdout);
  }

 private:
  long marks_ = 0;
  long wakeups_ = 0;
  bool waiting_ = false;
  double cpu0_ = 0, wall0_ = 0, cpu_ = 0, wall_ = 0, wait_cpu_ = 0, wait_wall_ = 0;
};
CpuShare cpu_share;

// Waits until a message arrives on the peer or the engine clock reaches
// next (at least 1 ms, at most kMaxWaitSeconds); true when a message came.
bool WaitUntil(MpNetPeer* peer, double next, double speed) {
  double real = (next - EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime()) / speed;
  if (real > kMaxWaitSeconds) real = kMaxWaitSeconds;
  // Rounded up: a wait that ended before the next step would only wake the
  // loop to wait again.
  const unsigned ms = real < 0.001 ? 1 : static_cast<unsigned>(std::ceil(real * 1000.0));
  cpu_share.Waits();
  if (peer) return peer->WaitForPacket(ms);
  usleep(ms * 1000);
  return false;
}

}  // namespace

bool SelfPlayNetIsMoment(const std::string& name) {
  for (const char* m :
       {"score", "deal", "pass", "trick", "dealt", "pass0", "pass1", "pass2", "pass3", "passed", "agreed"}) {
    if (name == m) return true;
  }
  return false;
}

bool SelfPlayNetAtMoment(const std::string& moment, Hearts* hearts) {
  const GameServer* server = hearts->GetGameServer();
  const GameServerVars* v = server ? server->GetVars() : (hearts->VarsOk() ? hearts->GetVars() : nullptr);
  if (!v || v->valid != 1 || v->hands_played != 1) return false;
  if (moment == "score") return v->main_state == GS_MS_HAND_DONE;
  if (moment == "deal") return v->main_state == GS_MS_DEALING && hearts->GetMainState() == TABLE_MS_DEALING;
  if (moment == "pass") {
    if (v->main_state != GS_MS_PASSING) return false;
    int passed = 0;
    for (int p = 0; p < v->num_players && p < GS_MAX_PLAYERS; p++) passed += v->pass[p].count;
    return passed > 0 && passed < v->num_players * v->cards_to_pass;
  }
  // This table has dealt, the others have not all shown the deal yet.
  if (moment == "dealt") return v->main_state == GS_MS_DEALING && hearts->GetMainState() == TABLE_MS_PASSING;
  // passN: the passes under way, N seats' passes (at least) complete.
  if (moment.size() == 5 && moment.compare(0, 4, "pass") == 0 && moment[4] >= '0' && moment[4] <= '3') {
    if (v->main_state != GS_MS_PASSING) return false;
    int complete = 0;
    for (int p = 0; p < v->num_players && p < GS_MAX_PLAYERS; p++) complete += v->pass[p].count >= v->cards_to_pass;
    return complete >= moment[4] - '0';
  }
  // The passes moved by the server, their cards still on their way here.
  if (moment == "passed") {
    return v->main_state == GS_MS_PLAYING && v->pv.num_tricks == 0 && hearts->GetMainState() == TABLE_MS_PASSING &&
           hearts->GetState()->pass.phase >= PASS_STATE_DELIVERING;
  }
  if (moment == "trick") {
    if (v->main_state != GS_MS_PLAYING || v->pv.num_tricks != 2) return false;
    for (int p = 0; p < v->num_players && p < GS_MAX_PLAYERS; p++) {
      if (v->pv.players[p].played) return true;
    }
  }
  return false;
}

SelfPlayNetClock::SelfPlayNetClock(double speed) : speed_(speed), start_(std::chrono::steady_clock::now()) {
  // Every thread that reads the engine clock (the lobby thread too) reads this one.
  EngMainSetTimeSource([](void* self) { return 1000.0 + static_cast<SelfPlayNetClock*>(self)->Real() *
                                                   static_cast<SelfPlayNetClock*>(self)->speed_; },
                       this);
}

SelfPlayNetClock::~SelfPlayNetClock() { EngMainSetTimeSource(nullptr, nullptr); }

double SelfPlayNetClock::Real() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SelfPlayNetClock::Set() const { EngMainUpdateCurrentTime(); }

namespace {
// A guest's card on its way: from the moment its client sends it to the
// host until the host's word that it was played is back in this machine's
// copy of the state. The host sends that word to every guest at once, so the
// time is also the time from the card played to its arrival at the others
// (the same two hops: guest to host, host to guest).
struct CardTiming {
  bool pending = false;
  int seat = -1, trick = -1;
  CardBasic card = {-1, -1};
  std::chrono::steady_clock::time_point sent;
  std::vector<double> ms;

  static void Sent(EngUInt8 id, const void* data, EngUInt32 size, void* context) {
    CardTiming* t = static_cast<CardTiming*>(context);
    if (id != GS_MSG_CLIENT_PLAY_CARD || size != sizeof(GsMsgClientPlayCard) || t->pending) return;
    GsMsgClientPlayCard m;
    memcpy(&m, data, sizeof(m));
    t->pending = true;
    t->seat = m.seat;
    t->trick = m.trick_num;
    t->card = {m.suit, m.rank};
    t->sent = std::chrono::steady_clock::now();
  }
  void Check(const GameServerVars* v) {
    if (!pending || !v || seat < 0 || seat >= GS_MAX_PLAYERS) return;
    for (const GameServerPlayingVars* pv : {&v->pv, &v->prev_pv}) {
      const GameServerPlayerPlayVars& p = pv->players[seat];
      if (pv->trick_num == trick && p.played && p.suit == card.suit && p.rank == card.rank) {
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        pending = false;
        return;
      }
    }
    if (v->pv.trick_num > trick + 1 || v->main_state != GS_MS_PLAYING) pending = false;  // lost sight of it
  }
  void Report() const {
    if (ms.empty()) return;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    auto at = [&v](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    printf("net: a card to the host and back to this guest: p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu cards\n",
           at(0.5), at(0.99), v.back(), v.size());
    fflush(stdout);
  }
};
}  // namespace

// Chat lines go to standard output, apart from the game log that every
// machine must write alike.
void SelfPlayNetLogChatLine(MpPreGameControl*, const char* name, const char* text, void* context) {
  if (!name && strstr(text, " won the game.")) ++*static_cast<long*>(context);
  printf("chat %s: %s\n", name ? name : "*", text);
  fflush(stdout);
  DebugInfo("Chat> %s: %s", name ? name : "*", text);
}

void SelfPlayNetAnswerResumePopup(MpPreGameControl*, char question, const char* text, double, char close,
                                  void* mp_room) {
  if (close || !text) return;
  printf("popup: %s\n", text);
  fflush(stdout);
  if (question) static_cast<HeartsMpRoom*>(mp_room)->AnswerResumeQuestion(1);
}

void SelfPlayNetShareSettings(const SelfPlayNetOptions& o, const GameRules& rules, HeartsMpRoom* mp_room) {
  mp_room->SetReproducibleDeals(1);  // the games replay from --seed
  if (!o.host) return;
  HeartsMpRoomVars vars;
  HeartsMpRoomVarsSetDefaults(&vars);
  vars.rules = rules;
  vars.seats = static_cast<EngUInt8>(o.seats);
  vars.seed = static_cast<EngUInt32>(o.seed);
  mp_room->SetVars(vars);
}

void SelfPlayNetName(const SelfPlayNetOptions& o, char* name, size_t size, EngUInt16* user_id) {
  *user_id = static_cast<EngUInt16>(getpid() % 30000 + 1);
  snprintf(name, size, "%s %d", o.host ? "Host" : "Guest", static_cast<int>(getpid()));
  if (!o.name.empty()) {
    snprintf(name, size, "%s", o.name.c_str());
    EngUInt32 hash = 0;
    for (unsigned char c : o.name) hash = hash * 31 + c;
    *user_id = static_cast<EngUInt16>(hash % 30000 + 1);
  }
}

int SelfPlayNetRun(const SelfPlayNetOptions& o, const GameRules& rules, SelfPlayTable* table, SelfPlayStats* stats) {
  SelfPlayNetClock clock(o.speed);
  clock.Set();
  MpBaseInit(0);
  char name[64];
  EngUInt16 user_id = 0;
  SelfPlayNetName(o, name, sizeof(name), &user_id);
  std::unique_ptr<MpDirectGame> direct(new MpDirectGame);
  if (o.host ? !direct->Host(static_cast<EngUInt16>(o.port), o.players, name, user_id)
             : !direct->Join(o.address.c_str(), static_cast<EngUInt16>(o.port), name, user_id)) {
    fprintf(stderr, "hearts-selfplay: could not %s\n", o.host ? "host" : "join");
    return 1;
  }
  if (o.host) {
    printf("port %u\n", direct->GetPort());
    fflush(stdout);
    if (!o.port_file.empty()) {
      const std::string tmp = o.port_file + ".tmp";
      FILE* f = fopen(tmp.c_str(), "w");
      if (f) {
        fprintf(f, "%u\n", direct->GetPort());
        fclose(f);
        rename(tmp.c_str(), o.port_file.c_str());
      }
    }
  }
  while (!direct->IsReady()) {
    clock.Set();
    if (!direct->Tick() || clock.Real() > o.timeout) {
      fprintf(stderr, "hearts-selfplay: the players did not come together%s\n",
              direct->GetFailure() == MP_DIRECT_FAILED_FULL ? " (the host's room is full)" : "");
      return 1;
    }
    if (direct->IsReady()) break;
    // Until the others' messages come.
    cpu_share.Mark(true);
    if (direct->WaitForMessage(kConnectWaitMs)) cpu_share.MessageCame();
  }
  if (!o.host) {
    // How the join went, for the tools that measure it.
    printf("joined at attempt %d after %.2f s\n", direct->GetAttempts(), clock.Real());
    fflush(stdout);
  }
  MpSystemConnectedGame record;
  if (!direct->MakeRecord(&record)) return 1;
  direct.reset();

  Hearts* hearts = table->GetTable();
  MpPreGameControl room(hearts);
  room.SetDebugLevels(1, 1, 1, 1);
  room.SetInternetCheckAddress(o.internet_check.c_str());
  room.AvatarsSetSources(o.avatar.c_str(), 0, o.avatar_cache.empty() ? nullptr : o.avatar_cache.c_str(), user_id);
  HeartsMpRoom mp_room(hearts, &room);
  if (o.save_after_tricks >= 0 || o.resume) {
    // Saved network games are written with the program's file cipher.
    EngEncryptionInit(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));
  }
  if (o.resume) {
    mp_room.SetSavedGameFile(o.resume_file.c_str());
    room.SetResumePopupCallback(SelfPlayNetAnswerResumePopup, &mp_room);
  }
  long games_announced = 0;  // the host's winners' lines seen
  room.SetChatLineCallback(SelfPlayNetLogChatLine, &games_announced);
  if (!room.SetupFromConnectedGame(10, &record, nullptr, nullptr, 1, 0)) {
    if (record.lobby_peer.net) MpBaseSafelyDestroyPeer(&record.lobby_peer);
    return 1;
  }
  SelfPlayNetShareSettings(o, rules, &mp_room);
  room.OnStartingCB();
  return SelfPlayNetPlayRoom(o, clock, &room, &mp_room, table, stats, &games_announced, [&] { room.TickExternal(); });
}

int SelfPlayNetPlayRoom(const SelfPlayNetOptions& o, const SelfPlayNetClock& clock, MpPreGameControl* room_p,
                        HeartsMpRoom* mp_room_p, SelfPlayTable* table, SelfPlayStats* stats,
                        const long* announced, const std::function<void()>& tick) {
  MpPreGameControl& room = *room_p;
  HeartsMpRoom& mp_room = *mp_room_p;
  const long& games_announced = *announced;
  Hearts* hearts = table->GetTable();
  CardTiming timing;
  if (o.timing) hearts->GetMp()->SetSendObserver(CardTiming::Sent, &timing);
  // Large records: kept off the stack.
  std::unique_ptr<HeartsTickWatch> watch(new HeartsTickWatch);
  bool table_stepped = false;
  long game = 0;
  bool logging = false;
  bool leaving = false;
  bool left_after_save = false;  // a guest that left once the host saved the game
  double done_at = -1;
  double saved_at = -1;  // the host saved the game then (real seconds)
  int result = 1;
  // The tricks of the game played so far, as the server (on the host) or
  // this machine's copy knows them.
  auto tricks_played = [&]() -> int {
    const GameServer* server = hearts->GetGameServer();
    const GameServerVars* v = server ? server->GetVars() : (hearts->VarsOk() ? hearts->GetVars() : nullptr);
    if (!v || v->valid != 1 || v->main_state != GS_MS_PLAYING) return -1;
    return v->hands_played * v->cards_per_hand + v->pv.num_tricks;
  };
  for (;;) {
    clock.Set();
    if (clock.Real() > o.timeout) {
      fprintf(stderr, "hearts-selfplay: timed out after %.0f s (game %ld)\n", o.timeout, game);
      break;
    }
    tick();
    // A guest that agreed to resume another player's saved game, which has
    // just reached it, is lost before its room says it has it.
    if (o.crash_at == "agreed" && !o.host && !mp_room.IsInGame() && room.GetResumeGameDataLength() > 0 &&
        room.GetResumeGameState() == MP_PG_RESUME_WAITING_FOR_SERVER) {
      printf("net: crashing once agreed to resume\n");
      fflush(stdout);
      kill(getpid(), SIGKILL);
    }
    if (o.timing && hearts->VarsOk()) timing.Check(hearts->GetVars());
    if (mp_room.GetDisconnectReason() >= 0) {
      // The local player's departure is complete.
      result = ((leaving && game >= o.games) || left_after_save) ? 0 : 1;
      break;
    }
    if (saved_at >= 0) {
      // The host that saved the game holds it where it was saved (its table
      // no longer ticks) and serves the room until every guest has taken its
      // last messages and gone: its log and theirs end at the same point.
      const MpNetPeer* net = room.GetPeer()->net;
      if (!net || net->NumberOfConnections() == 0) break;
      if (clock.Real() - saved_at > kSavedGameLeaveSeconds) {
        fprintf(stderr, "hearts-selfplay: the guests did not leave after the save\n");
        result = 1;
        break;
      }
    } else if (mp_room.IsInGame()) {
      if (!logging) {
        table->SetRules(mp_room.GetVars().rules);
        table->SetSeats(mp_room.GetVars().seats);
        table->BeginNetworkGameLog(static_cast<int>(game), stats, mp_room.GetResumedVars());
        logging = true;
      }
      watch->Before(hearts);
      hearts->Tick();
      table_stepped = watch->Stepped(hearts);
      table->Observe();
      if (!o.crash_at.empty() && SelfPlayNetAtMoment(o.crash_at, hearts)) {
        printf("net: crashing at the %s\n", o.crash_at.c_str());
        fflush(stdout);
        kill(getpid(), SIGKILL);
      }
      if (o.save_after_tricks >= 0 && o.host && tricks_played() >= o.save_after_tricks) {
        const GameServerVars* v = hearts->GetGameServer()->GetVars();
        if (!mp_room.SaveGame(o.save_file.c_str())) {
          fprintf(stderr, "hearts-selfplay: could not save the game to %s\n", o.save_file.c_str());
          break;
        }
        printf("net: saved the game at hand %d trick %d\n", v->hands_played, v->pv.num_tricks);
        fflush(stdout);
        result = 0;
        saved_at = clock.Real();
        continue;
      }
      if (o.save_after_tricks >= 0 && !o.host && (tricks_played() >= o.save_after_tricks || room.IsHosting())) {
        // A guest leaves once its log shows the game where the host saved it
        // (or, should it come to that, when it took the host's place), and
        // tells the room so: it leaves on purpose, it is not lost.
        printf("net: left the game after %d tricks\n", tricks_played());
        fflush(stdout);
        leaving = left_after_save = true;
        room.LocalPlayerLeft(MP_PG_LEFT_NO_PENALTY, 0, nullptr, nullptr);
        continue;
      }
      if (hearts->GetMainState() == TABLE_MS_GAME_OVER) {
        table->EndNetworkGameLog(static_cast<int>(game));
        mp_room.GameFinished();
        game++;
        logging = false;
        mp_room.ReturnToScreenCB();
      }
    } else if (game < o.games && !leaving) {
      room.OnTickCB();
      if (room.CanStart()) room.OnStartCB();
    } else if (o.leave_after_end >= 0) {
      // This player quits the room right after the final score (the room's
      // ticks then finish its departure).
      room.OnTickCB();
      if (done_at < 0) done_at = clock.Real();
      if (!leaving && clock.Real() - done_at >= o.leave_after_end) {
        printf("net: left the room %.1f s after the final score\n", clock.Real() - done_at);
        fflush(stdout);
        leaving = true;
        room.LocalPlayerLeft(MP_PG_LEFT_NO_PENALTY, 0, nullptr, nullptr);
      }
    } else if (!room.IsHosting() && !leaving) {
      // A guest leaves once the host has finished the last game too (its
      // winners' line), so that the host's game is not cut short.
      room.OnTickCB();
      if (done_at < 0) done_at = clock.Real();
      if (games_announced >= o.games || clock.Real() - done_at > kHostGraceSeconds) {
        leaving = true;
        room.LocalPlayerLeft(MP_PG_LEFT_NO_PENALTY, 0, nullptr, nullptr);
      }
    } else if (room.IsHosting()) {
      // The host, or the player who took the host's place when it left.
      room.OnTickCB();
      if (done_at < 0) done_at = clock.Real();
      if (!room.IsAnotherPlayerPresent() || clock.Real() - done_at > kHostGraceSeconds) {
        result = 0;
        break;
      }
    } else {
      room.OnTickCB();  // finishes the local player's departure
    }
    // Rests until a message comes or this machine has its next step: the
    // room's next timer, or the table's (its timers and the flights nobody
    // sees ask for their ticks). A table that stepped ticks again at once; one
    // that waits for another machine's card only for its messages.
    const bool in_game = mp_room.IsInGame() != 0;
    const bool waiting = saved_at >= 0 || !in_game || hearts->WaitsForAnotherMachine();
    const double table_next = EngMainTakeTickNeededBy();
    double next = room.NextTickTime(in_game ? 0 : 1);
    if (in_game && !waiting) {
      next = std::min(next, table_stepped ? eng_main_current_time
                                          : std::min(table_next, eng_main_current_time + kTablePollSeconds));
    }
    const bool again = in_game && !waiting && table_stepped;
    table_stepped = false;
    cpu_share.Mark(waiting);
    if (again) continue;
    if (WaitUntil(room.GetPeer()->net, next, o.speed)) cpu_share.MessageCame();
  }
  if (o.cpu) cpu_share.Report(room.GetPeer()->net ? room.GetPeer()->net->GetServiceWakeups() : 0);
  if (o.timing) {
    hearts->GetMp()->SetSendObserver(nullptr, nullptr);
    timing.Report();
  }
  room.Exit();
  if (stats) stats->fallbacks = hearts->GetScripts()->GetNumFallbacks();
  hearts->EndGame();
  return result;
}
