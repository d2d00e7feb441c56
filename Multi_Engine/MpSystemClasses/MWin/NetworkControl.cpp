/*
 * Runs the lobby connection for the main thread: login, logout, the hand-over of a started game to
 * its room, and sleep mode. Login and Logout only set request flags, and Tick serves them, as a
 * rule one job a frame. A separate lobby thread reports through the FromThread methods, which
 * store data under the mutex and wake the main loop; Tick or a snapshot call then picks it up. The
 * connection state steers the hand-over, which ends the lobby thread once the room has answered.
 * Work that may call back into this object is done after the mutex is released, because a second
 * lock by the same thread is refused.
 */
#include "NetworkControl.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscSleep.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "Mp.h"
#include "MpBase.h"
#include "MpChat.h"
#include "MpSystemInterface.h"
#include "NetworkControlThread.h"
#include "PortMapping.h"

namespace {

const double kMutexSeconds = 3.0;
// Seconds between rounds: the lobby thread gets 0.01 awake and 0.05 asleep, while the sleeping
// main thread pauses 0.2 at a time, so a wake-up request may wait about that long.
const double kTickPause = 0.01;
const double kSleepingTickPause = 0.05;
const double kSleepingMainPause = 0.2;
// Both queues hold 64 entries but overflow differently: a full chat queue loses its oldest line, a
// full sound queue refuses the new sound.
const size_t kMaxChatIn = 64;
const size_t kMaxSounds = 64;

// The engine's main window and program.
class EngineSleepHost : public NetworkControlSleepHost {
 public:
  bool HasWindow() override { return eng_main_window != nullptr; }
  bool HasProgram() override { return eng_main_program != nullptr; }
  bool IsWindowed() override { return eng_main_window_windowed != 0; }
  bool IsMinimized() override { return eng_main_window && eng_main_window->IsMinimized(); }
  void Minimize(char minimize) override {
    if (eng_main_window) eng_main_window->Minimize(minimize);
  }
  void ToggleFullscreenMode(char force_windowed) override {
    if (eng_main_window) eng_main_window->ToggleFullscreenMode(force_windowed);
  }
  // Null means either no program or no callback set; GoToSleep asks HasProgram first to tell the
  // two apart.
  EngProgramMinimizedFunc GetMinimizedFunc() override {
    return eng_main_program ? eng_main_program->minimized_func : nullptr;
  }
  void SetMinimizedFunc(EngProgramMinimizedFunc func, void* data) override {
    if (!eng_main_program) return;
    eng_main_program->minimized_func = func;
    eng_main_program->minimized_func_data = data;
  }
  void Pause(double seconds) override { EngMiscCallPlatformSleepFunc(seconds); }
};

EngineSleepHost eng_sleep_host;

// Which thread holds a NetworkControl's mutex, so that a second lock by the
// holder is reported instead of waiting for itself.
thread_local const NetworkControl* nc_held_by_this_thread = nullptr;

}  // namespace

// The players' list exists in several copies: players_ is shared under the mutex, and thread_last_
// is what the lobby thread compares against without it. debug_levels may be null, which sets all
// levels to 0.
NetworkControl::NetworkControl(Mp* mp, MP_PLAY_SOUND_CB play_sound, void* sound_context, const char debug_levels[10])
    : mp_(mp),
      play_sound_(play_sound),
      sound_context_(sound_context),
      mutex_(kMutexSeconds),
      players_(new NetworkControlPlayers),
      thread_last_(new NetworkControlPlayers),
      players_view_(new NetworkControlPlayers),
      last_players_(new NetworkControlPlayers),
      port_mapper_(NetworkControlDefaultPortMapper()),
      sleep_host_(&eng_sleep_host) {
  if (debug_levels)
    memcpy(debug_levels_, debug_levels, sizeof(debug_levels_));
  else
    memset(debug_levels_, 0, sizeof(debug_levels_));
  memset(&thread_details_, 0, sizeof(thread_details_));
  memset(&thread_server_ip_, 0, sizeof(thread_server_ip_));
  // Made before any lobby thread, which posts into the overlay's mailbox.
  CreateOverlay();
}

NetworkControl::~NetworkControl() {
  // A thread made after an Exit (a new login) still ends with the object.
  if (!exited_ || thread_) Exit();
}

// ---- the mutex

char NetworkControl::LockMutex() {
  // The inner caller gets 0, skips its guarded work and must not unlock, so the outer holder keeps
  // the mutex.
  if (nc_held_by_this_thread == this) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already locked");
    return 0;
  }
  // The lock can fail, so callers test the result and do their guarded work only on 1. UnlockMutex
  // belongs inside that branch.
  if (!mutex_.Lock()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not lock mutex.");
    return 0;
  }
  nc_held_by_this_thread = this;
  return 1;
}

void NetworkControl::UnlockMutex() {
  if (nc_held_by_this_thread != this) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Mutex not locked.");
    return;
  }
  nc_held_by_this_thread = nullptr;
  mutex_.Unlock();
}

// ---- life cycle

void NetworkControl::Exit() {
  // The callback is taken back because it was registered with this object as its context and must
  // not be called after the end. The window itself is left as it is.
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Called while asleep");
    asleep_ = 0;
    sleep_host_->SetMinimizedFunc(nullptr, nullptr);
  }
  // thread_ and thread_created_ are set and cleared as a pair by CreateThread and DestroyThread; a
  // mismatch here means one of them was changed elsewhere.
  if ((thread_ != nullptr) != (thread_created_ != 0))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error (%d)", thread_created_);
  // A room that took the lobby's peer over and never answered: the lobby
  // client lets go of the peer before it logs out.
  if (thread_ && GetConnectionState() == CONNECTION_HANDED_OVER) GameHasStartedCB(0);
  if (LockMutex()) {
    connection_state_ = CONNECTION_NONE;
    sounds_.clear();
    UnlockMutex();
  }
  // Drops requests that Tick has not served yet, so a later Tick does not log in again after the
  // exit.
  login_request_ = logout_request_ = 0;
  if (thread_) DestroyThread("NC:Exit", 1);
  exited_ = 1;
}

void NetworkControl::FinalExit() {
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Called while asleep");
    asleep_ = 0;
  }
  // Network play is over: a port-mapping attempt still running ends here
  // (the one place it is waited for), so no worker outlives its users.
  if (ports_deadline_ != 0) PortMappingThreadedExit();
  ports_deadline_ = 0;
  ports_popup_on_ = 0;
  external_ports_[0] = external_ports_[1] = 0;
  // Only the pointer is dropped. From here CanUserLogin answers 0, a login fails in
  // UpdateThreadsDetails, and DestroyThread no longer reports to Mp, so Exit belongs before this
  // call.
  mp_ = nullptr;
}

// Null brings back the engine's own host. Only the pointer is kept, so a host passed in must
// outlive its use here.
void NetworkControl::SetSleepHost(NetworkControlSleepHost* host) { sleep_host_ = host ? host : &eng_sleep_host; }

// ---- requests from the main thread

char NetworkControl::Login() {
  if (LockMutex()) {
    connection_state_ = CONNECTION_NONE;
    UnlockMutex();
  }
  // The later of Login and Logout wins, as each clears the other's request. The 1 returned below
  // means only that the request was noted; Tick does the login once the ports are settled.
  logout_request_ = 0;
  login_request_ = 1;
  return 1;
}

void NetworkControl::Logout() {
  // Also cancels a login that is still waiting for the ports in Tick.
  login_request_ = 0;
  logout_request_ = 1;
  if (LockMutex()) {
    connection_state_ = CONNECTION_NONE;
    UnlockMutex();
  }
}

char NetworkControl::IsUserLoggedIn() const { return thread_ ? thread_->IsUserLoggedIn() : 0; }

int NetworkControl::GetThreadState() const { return thread_ ? thread_->GetState() : -1; }

// The text is emptied when a thread is created, filled when the login fails, and otherwise taken
// from the lobby client when its thread is destroyed. It is also empty when the mutex could not be
// locked.
std::string NetworkControl::GetLoginFailureText() {
  std::string text;
  if (LockMutex()) {
    text = login_failure_text_;
    UnlockMutex();
  }
  return text;
}

char NetworkControl::CanUserLogin() { return mp_ ? mp_->CanUserLogin() : 0; }

int NetworkControl::GetConnectionState() {
  int s = 0;
  if (LockMutex()) {
    s = connection_state_;
    UnlockMutex();
  }
  return s;
}

// The caller passes the generation of the copy it holds: with 7 it gets a new copy only when the
// published one is no longer 7, and with 0 it always asks for one. False also covers a null out
// and a failed lock, so it means "keep what you have".
bool NetworkControl::GetPlayersSnapshot(NetworkControlPlayers* out, EngUInt32 since_generation) {
  if (!out || !LockMutex()) return false;
  const bool fresh = since_generation == 0 || players_->generation != since_generation;
  if (fresh) *out = *players_;
  UnlockMutex();
  return fresh;
}

void NetworkControl::PostLobbyRequest(std::function<void(MpSystem*)> work) {
  // Without a lobby thread the work is dropped, not kept for a later login.
  if (thread_) thread_->PostLobbyRequest(std::move(work));
}

void NetworkControl::SendChatText(const char* text) {
  if (thread_ && thread_->IsUserLoggedIn()) thread_->PostChatText(text);
}

void NetworkControl::SetChatCallback(NC_CHAT_TEXT_CB callback, void* context) {
  chat_cb_ = callback;
  chat_cb_context_ = context;
}

// Serves a caller that polls. Once a chat callback or chat_ is set, Tick empties the same queue,
// so the lines go to one side or the other.
std::vector<NetworkControlChatLine> NetworkControl::TakeChatLines() {
  std::vector<NetworkControlChatLine> lines;
  if (LockMutex()) {
    lines.assign(chat_in_.begin(), chat_in_.end());
    chat_in_.clear();
    UnlockMutex();
  }
  return lines;
}

void NetworkControl::PlaySound(MpSystemSoundType type) {
  if (play_sound_) play_sound_(type, sound_context_);
}

// ---- entry points for the lobby thread

// Each report wakes the main loop, which may rest until its next frame is
// due: the main thread's NetworkControl::Tick takes it at once.

void NetworkControl::UserLoggedInOrOutFromThread(char logged_out) {
  if (!LockMutex()) return;
  // The 1 added keeps 0 free for "no event": a login is stored as 1 and a logout as 2, and Tick
  // subtracts it again. There is one slot, so a second report before the next Tick replaces the
  // first.
  logged_in_or_out_event_ = static_cast<char>(logged_out + 1);
  UnlockMutex();
  EngMainWakeForTick();
}

void NetworkControl::IncomingChatTextFromThread(const char* name, const char* text) {
  if (!name || !text || !LockMutex()) return;
  if (chat_in_.size() >= kMaxChatIn) chat_in_.pop_front();
  // strnlen bounds the read, so an overlong or unterminated text is cut at the limit.
  chat_in_.push_back({std::string(name, strnlen(name, 64)), std::string(text, strnlen(text, MPS_CHAT_TEXT_SIZE))});
  UnlockMutex();
  EngMainWakeForTick();
}

void NetworkControl::PlaySoundFromThread(MpSystemSoundType type) {
  // Sounds that arrive during sleep are discarded, so they do not all play at once on waking.
  if (asleep_ || !LockMutex()) return;
  if (sounds_.size() < kMaxSounds) sounds_.push_back(type);
  UnlockMutex();
  EngMainWakeForTick();
}

void NetworkControl::LoginNewsFromThread(const char* news) {
  if (!LockMutex()) return;
  login_news_ = news ? std::string(news, strnlen(news, 1024)) : std::string();
  UnlockMutex();
  EngMainWakeForTick();
}

std::string NetworkControl::TakeLoginNews() {
  std::string news;
  if (LockMutex()) {
    // The swap leaves the member empty, so each piece of news is handed out once.
    news.swap(login_news_);
    UnlockMutex();
  }
  return news;
}

// A three-step exchange: create gives the lobby thread an empty record to fill, done copies it to
// Mp, destroy throws it away. Only create returns a record; null after done is the normal result.
// The done step must come before ConnectionCompleteFromThread, because the hand-over that follows
// needs the record in Mp.
MpSystemConnectedGame* NetworkControl::GetConnectedGameForStartingFromThread(char create, char done, char destroy) {
  if (create) {
    if (!mp_) {
      DebugStandardError(__PRETTY_FUNCTION__, NSTP);
      return nullptr;
    }
    // Filled here without the lock: the host's start may take 15 s, and the
    // main thread must not wait for it.
    starting_record_.reset(new MpSystemConnectedGame);
    MpSystemConnectedGameReset(starting_record_.get());
    return starting_record_.get();
  }
  if (done) {
    if (!starting_record_ || !mp_) {
      DebugStandardError(__PRETTY_FUNCTION__, NSTP);
      return nullptr;
    }
    if (LockMutex()) {
      // A record of an earlier game has served its turn.
      if (mp_->GetConnectedGame()) mp_->DestroyConnectedGame();
      // If no record can be made here, HandOverStartedGame finds none and resets the connection
      // state.
      if (MpSystemConnectedGame* g = mp_->CreateConnectedGame()) *g = *starting_record_;
      UnlockMutex();
    }
    starting_record_.reset();
    return nullptr;
  }
  if (destroy) starting_record_.reset();
  return nullptr;
}

void NetworkControl::ConnectionCompleteFromThread(const char* gid) {
  if (!LockMutex()) return;
  // State and id change under one lock, so a main thread that sees COMPLETE also finds the id of
  // that start. A null gid is stored as an empty text, which later clears the result id.
  connection_state_ = CONNECTION_COMPLETE;
  EngSafeStrcpy(started_gid_, gid ? gid : "", sizeof(started_gid_));
  UnlockMutex();
  EngMainWakeForTick();
  if (LogOn()) DebugInfo("NC> Connection Complete.");
}

void NetworkControl::StateChangedCB(NetworkControlThread* thread, int state) {
  if (state == NCT_STATE_LOGIN_FAILED && thread && LockMutex()) {
    EngSafeStrcpy(login_failure_text_, thread->GetMpSystem()->GetLastError(), sizeof(login_failure_text_));
    login_failed_.store(1, std::memory_order_release);
    UnlockMutex();
  }
  // Set last, with release order: a Tick that sees this flag through its acquire load also sees
  // login_failed_ and the failure text written before it.
  state_changed_.store(1, std::memory_order_release);
  EngMainWakeForTick();
}

namespace {

// The lobby client's lobby as the main thread sees it.
void CopyLobby(const MpSystem* mps, NetworkControlLobby* out) {
  out->mps_state = mps->GetState();
  out->logged_in = mps->ControlIsUserLoggedIn() ? 1 : 0;
  out->table_id = mps->GetTableId();
  const MpSystemUserInfo* info = mps->GetUserInfo(0);
  out->user_id = info ? info->user_id : 0;
  out->adopted = info ? 1 : 0;
  EngSafeStrcpy(out->room, info ? info->room : "", sizeof(out->room));
  EngSafeStrcpy(out->user_name, info ? info->user_name : "", sizeof(out->user_name));
  out->min_players = info ? info->min_players : 2;
  out->max_players = info ? info->max_players : 4;
  out->created = mps->LobbyHasCreatedGame() ? 1 : 0;
  out->joined = mps->LobbyHasJoinedGame() ? 1 : 0;
  out->starting = mps->LobbyIsStarting() ? 1 : 0;
  out->games = mps->GetGamesList();
  out->game = mps->GetCurrentGame();
  const MpSystemIncomingRequest& r = mps->GetIncomingRequest();
  // A request counts as pending only while the lobby client is idle; in other states it is still
  // copied below, but the flag is 0.
  out->request_pending = r.kind != MPS_REQUEST_NONE && mps->GetState() == MPS_STATE_IDLE ? 1 : 0;
  out->request = r;
}

// The records are compared byte by byte, so a difference in unused bytes counts as a change and
// costs one extra publication. The size test comes before memcmp to keep its length valid for both
// lists, and the generation is left out because PublishFromThread assigns it after this test.
bool SameLobby(const NetworkControlLobby& a, const NetworkControlLobby& b) {
  return a.mps_state == b.mps_state && a.logged_in == b.logged_in && a.table_id == b.table_id &&
         a.user_id == b.user_id && a.adopted == b.adopted && !strcmp(a.room, b.room) &&
         !strcmp(a.user_name, b.user_name) && a.min_players == b.min_players && a.max_players == b.max_players &&
         a.created == b.created && a.joined == b.joined && a.starting == b.starting && a.games.size() == b.games.size() &&
         (a.games.empty() || !memcmp(a.games.data(), b.games.data(), a.games.size() * sizeof(MpSystemLobbyGame))) &&
         !memcmp(&a.game, &b.game, sizeof(a.game)) && a.request_pending == b.request_pending &&
         !memcmp(&a.request, &b.request, sizeof(a.request));
}

}  // namespace

bool NetworkControl::GetLobbySnapshot(NetworkControlLobby* out, EngUInt32 since_generation) {
  if (!out || !LockMutex()) return false;
  const bool fresh = since_generation == 0 || lobby_.generation != since_generation;
  if (fresh) *out = lobby_;
  UnlockMutex();
  return fresh;
}

void NetworkControl::PublishFromThread(const MpSystem* mps) {
  // The copy is built on the lobby thread without the mutex, which is then held only for the
  // assignment.
  NetworkControlLobby now;
  CopyLobby(mps, &now);
  if (!SameLobby(now, thread_lobby_)) {
    now.generation = thread_lobby_.generation + 1;
    thread_lobby_ = now;
    if (LockMutex()) {
      lobby_ = now;
      UnlockMutex();
    }
    EngMainWakeForTick();
  }
  // Compared with the lobby thread's own last copy, so that the lock is
  // taken only when the table changed.
  NetworkControlPlayers& last = *thread_last_;
  const int n = mps->GetNumPlayersInList();
  bool changed = n != last.count;
  // Stops at the first row that differs; a changed count skips the comparison altogether.
  for (int i = 0; i < n && !changed; i++)
    changed = memcmp(mps->GetPlayersListEntry(i, 1), &last.players[i], sizeof(MpSystemPlayerList)) != 0;
  if (!changed) return;
  last.count = n;
  for (int i = 0; i < n; i++) last.players[i] = *mps->GetPlayersListEntry(i, 1);
  last.generation++;
  if (!LockMutex()) return;
  players_->generation = last.generation;
  players_->count = n;
  // Only the first n rows are copied. Rows past count may still hold players of a longer list, so
  // readers must go by count.
  memcpy(players_->players, last.players, sizeof(MpSystemPlayerList) * static_cast<size_t>(n));
  UnlockMutex();
  EngMainWakeForTick();
}

// ---- the thread

char NetworkControl::UpdateThreadsDetails() {
  if (!thread_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No thread");
    return 0;
  }
  if (!mp_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp.");
    return 0;
  }
  if (!mp_->GetDetails(&thread_details_)) return 0;
  // The address is copied into a member and the pointer turned to it, so the details do not depend
  // on storage owned by Mp. When Mp gives no address, the one kept from before is used.
  if (thread_details_.server_ip) thread_server_ip_ = *thread_details_.server_ip;
  thread_details_.server_ip = &thread_server_ip_;
  thread_details_.port = mp_->GetPort();
  thread_details_.valid = 1;
  return 1;
}

char NetworkControl::CreateThread(const char* reason) {
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Asleep (%s)", reason);
    return 0;
  }
  if (thread_created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Thread already created (%s)", reason);
    return 0;
  }
  if (thread_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Thread already exists (%s)", reason);
    return 0;
  }
  const char* game_name = "Hearts";
  char name[32];
  // Login gives "Hearts:NCT:Login". The prefix takes 11 of the 31 usable characters, so a reason
  // longer than 20 is cut.
  snprintf(name, sizeof(name), "%s:NCT:%s", game_name, reason ? reason : "");
  if (LockMutex()) {
    login_failure_text_[0] = 0;
    UnlockMutex();
  }
  thread_ = new NetworkControlThread(this, game_name, name, debug_levels_[1], debug_levels_[8], debug_levels_[7]);
  thread_created_ = 1;
  thread_->SetWaitForMutexFreeMaxTime(6);
  thread_->SetThreadTickSleepTime(kTickPause);
  if (!thread_->Create(nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create thread (%s)", reason);
    // Pointer and flag are reset together, so a later login can try again.
    delete thread_;
    thread_ = nullptr;
    thread_created_ = 0;
    return 0;
  }
  if (LogOn()) DebugInfo("NC> Thread created by (%s)", reason);
  return 1;
}

// The order matters: log out while the thread still runs, mark it invalid, end it, read its last
// error, and only then delete it. With logout 0 the logout and the closing report to Mp are both
// left out, which is how a hand-over ends the thread without ending network play.
void NetworkControl::DestroyThread(const char* reason, char logout) {
  if (!thread_created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Thread not created (%s)", reason);
    return;
  }
  if (!thread_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Thread does not exist (%s)", reason);
    return;
  }
  if (logout) {
    if (LogOn()) DebugInfo("NC> Logging out as destroying thread.");
    thread_->Logout();
  }
  thread_->NotValidAnymore();
  thread_created_ = 0;
  thread_->Destroy(1);
  if (LockMutex()) {
    // A text stored at the moment of failure is kept, as the last error may have changed since.
    if (!login_failure_text_[0])
      EngSafeStrcpy(login_failure_text_, thread_->GetMpSystem()->GetLastError(), sizeof(login_failure_text_));
    UnlockMutex();
  }
  delete thread_;
  thread_ = nullptr;
  // A change reported by the thread just deleted must not reach ServeStateChange through the next
  // one.
  state_changed_ = 0;
  if (LogOn()) DebugInfo("NC> Thread destroyed by (%s)", reason);
  if (logout && mp_) mp_->NetworkControlThreadHasBeenDestroyed();
}

// Returns 1 when the login was started or the user is logged in already; the outcome comes later
// as a state change. A thread that still runs is used again, one whose loop has ended is replaced.
// Each failure after the thread exists destroys it, so the next attempt starts afresh.
char NetworkControl::DoLogin(const char* reason) {
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Asleep.");
    return 0;
  }
  if (IsUserLoggedIn()) {
    if (LogOn()) DebugInfo("NC> Already logged in.");
    return 1;
  }
  if (!MpBaseHasBeenInitialised()) {
    if (LogOn()) DebugInfo("NC> Initialising MpBase");
    if (!MpBaseInit(1)) return 0;
  }
  if (thread_ && !thread_->IsRunning()) {
    if (LogOn()) DebugInfo("NC> Deleting thread as not created");
    DestroyThread(reason, 0);
  }
  if (!thread_ && !CreateThread(reason)) return 0;
  if (!UpdateThreadsDetails()) {
    DestroyThread(reason, 1);
    return 0;
  }
  if (!thread_->SetupMpSystem(thread_details_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not setup mps (%s)", reason);
    DestroyThread(reason, 1);
    return 0;
  }
  if (!thread_->Login()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not login (%s)", reason);
    DestroyThread(reason, 1);
    return 0;
  }
  return 1;
}

// ---- the main thread's frame

char NetworkControl::Tick() {
  // Sleep replaces the whole frame: no sounds, chat or requests are served, and the return value 1
  // tells the caller so.
  if (asleep_) {
    DoSleepingTick();
    return 1;
  }
  // Sounds and chat lines that the lobby thread queued.
  std::deque<MpSystemSoundType> sounds;
  std::deque<NetworkControlChatLine> lines;
  // The queues are swapped out under the lock and served after it, since a callback may call a
  // method that locks. Chat lines stay queued while nobody takes them here.
  if (LockMutex()) {
    sounds.swap(sounds_);
    if (chat_cb_ || chat_) lines.swap(chat_in_);
    UnlockMutex();
  }
  for (MpSystemSoundType s : sounds) PlaySound(s);
  for (const NetworkControlChatLine& l : lines) {
    ChatLineCB_Static(l.name.c_str(), l.text.c_str(), this);
    if (chat_cb_) chat_cb_(l.name.c_str(), l.text.c_str(), chat_cb_context_);
  }
  ScreenTick();

  if (login_request_) {
    // The login waits, tick after tick, until the ports are open, given up
    // or cancelled.
    if (IsLocalPortOpened() == 1) {
      // Cleared before the attempt, so a failed login is not repeated every frame. While the
      // request waits, the branches below are not reached, but sounds, chat and ScreenTick above
      // still run.
      login_request_ = 0;
      DoLogin("Login");
    }
    return 0;
  }
  // Comes before the logout branch: a start reported after Logout was called is handed over first,
  // and the logout request stays set for a later Tick.
  if (GetConnectionState() == CONNECTION_COMPLETE) {
    HandOverStartedGame();
    return 0;
  }
  if (logout_request_) {
    logout_request_ = 0;
    if (LockMutex()) {
      connection_state_ = CONNECTION_NONE;
      UnlockMutex();
    }
    if ((thread_ != nullptr) != (thread_created_ != 0))
      DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error on logout (%d)", thread_created_);
    if (thread_created_ && thread_) DestroyThread("NC:Logout", 1);
    return 0;
  }
  char event = 0;
  if (LockMutex()) {
    event = logged_in_or_out_event_;
    logged_in_or_out_event_ = 0;
    UnlockMutex();
  }
  if (event) {
    if (LogOn()) DebugInfo("NC> User logged %s.", event == 1 ? "in" : "out");
    DoUserLoggedInOrOutCB(static_cast<char>(event - 1));
    return 0;
  }
  if (thread_) {
    // A thread whose loop ended (a failed login) is logged out; the LOGGED
    // OUT state then ends it without ending network play.
    if (thread_->GetState() != NCT_STATE_LOGGED_OUT && !thread_->IsRunning()) {
      if (LogOn()) DebugInfo("NC> Thread not running anymore.");
      thread_->Logout();
    }
    if (state_changed_.load(std::memory_order_acquire)) ServeStateChange();
  }
  return 0;
}

void NetworkControl::SetConnectionState(int state) {
  if (LockMutex()) {
    connection_state_ = state;
    UnlockMutex();
  }
}

void NetworkControl::HandOverStartedGame() {
  if (LockMutex()) {
    // A login or logout event still waiting belongs to the lobby that is now being left.
    logged_in_or_out_event_ = 0;
    UnlockMutex();
  }
  if (LogOn()) DebugInfo("NC> CONNECTION MADE => DESTROYING THREAD");
  if (!thread_ || !mp_ || !mp_->GetConnectedGame()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    // Without this the state would stay COMPLETE and each Tick would try the same hand-over again.
    SetConnectionState(CONNECTION_NONE);
    return;
  }
  // The room may answer at once (inside the set-up, when the host delivers
  // to itself): the lock is not held across the set-up, so the answer takes
  // it like any other caller.
  handing_over_ = 1;
  // Allows one answer for this hand-over; GameHasStartedCB sets it and ignores later calls.
  start_reported_ = 0;
  const char ok = mp_->SetupConnectedGameForMpPreGame(GameHasStartedCB_Static, this, debug_levels_[9]);
  if (ok) {
    // The room's ranked results go with the id the lobby gave its start.
    char gid[MPS_HEX32_SIZE] = {0};
    if (LockMutex()) {
      EngSafeStrcpy(gid, started_gid_, sizeof(gid));
      UnlockMutex();
    }
    if (gid[0])
      mp_->SetResultGameId(gid);
    else
      mp_->ClearResultGameId();
    if (LockMutex()) {
      // If the room answered inside the set-up, the state is already GAME_STARTED or NONE and must
      // not be overwritten. Only a start still unanswered becomes HANDED_OVER, the state in which
      // Exit answers for the room.
      if (connection_state_ == CONNECTION_COMPLETE) connection_state_ = CONNECTION_HANDED_OVER;
      UnlockMutex();
    }
    mp_->GotToMpPreGameScreen();
  } else if (!start_reported_) {
    // A set-up that failed without calling back gets the same clean-up as a refusal by the room.
    GameHasStartedCB(0);
  }
  handing_over_ = 0;
}

void NetworkControl::GameHasStartedCB_Static(char ok, void* context) {
  if (context) static_cast<NetworkControl*>(context)->GameHasStartedCB(ok);
}

void NetworkControl::GameHasStartedCB(char ok) {
  if (start_reported_) return;  // the room answers once for each hand-over
  start_reported_ = 1;
  if (LogOn()) DebugInfo("NC> Game has started.");
  if (!thread_) {
    DebugGameError("NC", __PRETTY_FUNCTION__, "No mpsystem.");
  } else {
    // The lobby thread ends first: from here the lobby client is this
    // thread's alone.
    thread_->NotValidAnymore();
    thread_->Destroy(1);
    MpSystem* mps = thread_->GetMpSystem();
    // A room that adopted the peer and then failed still owns it (or has
    // already destroyed it): the lobby client must not touch it again.
    const MpSystemConnectedGame* g = mp_ ? mp_->GetConnectedGame() : nullptr;
    if (!ok && g && !g->lobby_peer.net) mps->LobbyForgetHandedOverPeer();
    mps->LobbyGameHasStarted(ok);
  }
  SetConnectionState(ok ? CONNECTION_GAME_STARTED : CONNECTION_NONE);
  if ((thread_ != nullptr) != (thread_created_ != 0))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error on connection made (%d)", thread_created_);
  // Logout is 0, so Mp is not told that network play ended. The thread was already ended above;
  // this call ends it once more, saves its last error and deletes it.
  if (thread_created_ && thread_) DestroyThread("NC:ConnectionMade", 0);
}

void NetworkControl::ServeStateChange() {
  const int state = thread_->GetState();
  const char* name = NetworkControlThreadStateName(state);
  if (!name)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown state: %d", state);
  else if (LogOn())
    DebugInfo("NC> State: %s", name);
  state_changed_.store(0, std::memory_order_release);
  // Reads and clears in one step, so a failure is passed to the screen once.
  const char failed = login_failed_.exchange(0);
  if (failed && !thread_->IsRunning() && thread_->GetMpSystem()->IsVersionTooOld() && LogOn())
    DebugInfo("NC> Version too old.");
  // This may delete thread_, so the next line uses the local copies of state and failed.
  if (state == NCT_STATE_LOGGED_OUT) DestroyThread("NC:Tick(LoggedOut)", 0);
  ScreenStateChanged(state, failed);
}

// ---- sleep mode

char NetworkControl::GoToSleep() {
  // Minimizing or switching the mode can bring HandleWindowWasMinimized back in here; the
  // transition flag makes such calls return at once.
  if (sleep_transition_) return 0;
  if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already asleep");
    return 0;
  }
  if (!thread_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not logged in");
    return 0;
  }
  if (!sleep_host_->HasWindow()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No main window");
    return 0;
  }
  if (!sleep_host_->HasProgram()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No program");
    return 0;
  }
  // The program has a single slot for this callback, and waking sets it to null, so one set by
  // somebody else must not be replaced.
  if (sleep_host_->GetMinimizedFunc()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Minimized callback already set");
    return 0;
  }
  sleep_transition_ = 1;
  // Set before the window is minimized, so the engine's minimized ticks reach DoSleepingTick from
  // the start.
  sleep_host_->SetMinimizedFunc(MinimizedTickAndRenderCB_Static, this);
  if (LogOn()) DebugInfo("NC> Going to sleep.");
  // Remembered because the mode is switched here; DoWakeUp switches back only when this is 1.
  was_full_screen_ = sleep_host_->IsWindowed() ? 0 : 1;
  if (was_full_screen_) sleep_host_->ToggleFullscreenMode(0);
  if (!sleep_host_->IsMinimized()) sleep_host_->Minimize(1);
  thread_->SetThreadTickSleepTime(kSleepingTickPause);
  thread_->PostPlayerIsSleeping(1);
  sleep_transition_ = 0;
  asleep_ = 1;
  return 1;
}

void NetworkControl::DoSleepingTick() {
  if (!asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not sleeping");
    return;
  }
  char wake = 0;
  if (LockMutex()) {
    // Taken and cleared under one lock, so each request wakes once.
    wake = wake_request_;
    wake_request_ = 0;
    UnlockMutex();
  }
  // Woken after the lock is released: waking restores the window.
  if (wake) {
    DoWakeUp();
    return;
  }
  sleep_host_->Pause(kSleepingMainPause);
}

void NetworkControl::MinimizedTickAndRenderCB_Static(char tick, char, void* context) {
  DebugAssert(context != nullptr, __PRETTY_FUNCTION__, "No context");
  if (context && tick) static_cast<NetworkControl*>(context)->DoSleepingTick();
}

char NetworkControl::WakeUpIfAsleep(char by_window) {
  if (!asleep_) return 0;
  if (LogOn()) DebugInfo("NC> Going to wake up.");
  if (!LockMutex()) return 0;
  // Only asks: the next DoSleepingTick does the waking on its own thread. by_window 1 says the
  // window is already being restored.
  wake_request_ = 1;
  woken_by_window_ = by_window;
  UnlockMutex();
  return 1;
}

char NetworkControl::DoWakeUp() {
  if (sleep_transition_) return 0;
  if (!asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not asleep");
    return 0;
  }
  if (LogOn()) DebugInfo("NC> Waking up.");
  sleep_transition_ = 1;
  sleep_host_->SetMinimizedFunc(nullptr, nullptr);
  if (thread_) thread_->SetThreadTickSleepTime(kTickPause);
  char by_window = 0;
  if (LockMutex()) {
    by_window = woken_by_window_;
    woken_by_window_ = 0;
    UnlockMutex();
  }
  if (sleep_host_->HasWindow()) {
    // A window the player restored is up already, so only a wake-up from elsewhere has to restore
    // it.
    if (!by_window) sleep_host_->Minimize(0);
    if (was_full_screen_) sleep_host_->ToggleFullscreenMode(0);
  }
  if (thread_) thread_->PostPlayerIsSleeping(0);
  sleep_transition_ = 0;
  // Cleared last, when window, callback and lobby thread are back in their waking state; the next
  // Tick is then a normal one.
  asleep_ = 0;
  return 1;
}

void NetworkControl::HandleWindowWasMinimized(char minimised) {
  if (LogOn()) DebugInfo("NetworkControl::HandleWindowWasMinimized: %d (%d)", minimised, sleep_transition_);
  // Ignores the window changes that GoToSleep and DoWakeUp cause themselves; otherwise sleep mode
  // would answer its own minimizing.
  if (sleep_transition_) return;
  if (thread_) {
    if (!minimised)
      WakeUpIfAsleep(1);
    else if (!asleep_)
      GoToSleep();
  } else if (asleep_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No MPS and asleep");
  }
}

// More than a query: when asleep but no longer logged in, it answers 0 and posts a wake-up with
// by_window 0, so that the window is restored. asleep_ itself stays set until a sleeping tick
// serves that request.
char NetworkControl::IsAsleep() {
  if (!asleep_) return 0;
  if (thread_ && thread_->IsUserLoggedIn()) return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Waking up as not logged in.");
  if (LockMutex()) {
    wake_request_ = 1;
    woken_by_window_ = 0;
    UnlockMutex();
  }
  return 0;
}
