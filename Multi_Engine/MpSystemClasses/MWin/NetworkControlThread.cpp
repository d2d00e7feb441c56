#include "NetworkControlThread.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "NetworkControl.h"

namespace {
// Chat lines waiting to be sent; a main thread that posts faster than the
// lobby takes them loses the oldest.
const size_t kMaxChatOut = 32;
}  // namespace

const char* NetworkControlThreadStateName(int state) {
  static const char* const kNames[] = {"LOGGED OUT", "NEED LOGIN", "LOGGED IN", "LOGIN FAILED", "AWAIT EXIT"};
  return state >= 0 && state <= NCT_STATE_AWAIT_EXIT ? kNames[state] : nullptr;
}

NetworkControlThread::NetworkControlThread(NetworkControl* nc, const char* game_name, const char* name,
                                           char mps_debug, char log_switch, char trace_level)
    : EngThread(name, trace_level, 1), nc_(nc), log_switch_(log_switch) {
  DebugAssert(nc != nullptr, __PRETTY_FUNCTION__, "No nc");
  EngSafeStrcpy(game_name_, game_name && game_name[0] ? game_name : "(no game)", sizeof(game_name_));
  memset(&info_, 0, sizeof(info_));
  memset(&server_ip_, 0, sizeof(server_ip_));
  memset(&pending_info_, 0, sizeof(pending_info_));
  memset(&pending_server_ip_, 0, sizeof(pending_server_ip_));
  char mps_name[32];
  snprintf(mps_name, sizeof(mps_name), "%s:NCT", game_name_);
  mps_ = new MpSystem(mps_name, mps_debug);
  mps_->SetIncomingChatTextCB(IncomingChatTextCB, this);
  mps_->SetStartCallbacks(GetConnectedGameForStartingCB, ConnectionCompleteCB, this);
  // The lobby's sounds, status texts and wake-ups reach the main thread
  // through the manager; its lists through the snapshots.
  mps_->SetLobbyEventCB(NetworkControl::LobbyEventCB_Static, nc);
  mps_->SetRequestPostedCB(WakeCB, this);
}

void NetworkControlThread::WakeCB(void* context) { static_cast<NetworkControlThread*>(context)->WakeWorker(); }

EngInt32 NetworkControlThread::NextTickSleepMicroseconds(EngInt32 tick_sleep_us) {
  const EngInt32 rest = rest_tick_us_.load();
  return at_rest_.load() && rest > tick_sleep_us ? rest : tick_sleep_us;
}

void NetworkControlThread::WatchPeer() {
  // From the start on the peer is the start's and then the room's, which
  // sets its own callback when it adopts the peer.
  if (mps_->LobbyIsStarting()) return;
  MpNetPeer* net = mps_->GetPeer()->net;
  if (!net) {
    watched_peer_ = nullptr;
    return;
  }
  // A new peer may have the address of one that has gone: its GUID tells.
  const MpNetGuid guid = net->GetMyGUID();
  if (net == watched_peer_ && guid == watched_guid_) return;
  net->SetArrivalCallback(WakeCB, this);
  watched_peer_ = net;
  watched_guid_ = guid;
}

NetworkControlThread::~NetworkControlThread() {
  // The worker uses the lobby client: it ends before the client goes, and a
  // login under way does not hold it up.
  mps_->AbortBlockingWaits();
  Destroy(1);
  // The peer, if the lobby client still has it, goes with it (an adopted
  // one carries its new owner's callback).
  delete mps_;
}

char NetworkControlThread::InitCB() {
  if (log_switch_) DebugGameInfo(game_name_, "NCT> Init");
  valid_.store(1, std::memory_order_release);
  return 1;
}

void NetworkControlThread::ExitCB(char exiting) {
  if (log_switch_) DebugGameInfo(game_name_, "NCT> Exit(%d)", exiting);
}

void NetworkControlThread::SetState(int state) {
  const char* name = NetworkControlThreadStateName(state);
  if (!name)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown state: %d", state);
  else if (log_switch_)
    DebugGameInfo(game_name_, "NCT> State: %s", name);
  state_.store(state, std::memory_order_release);
  nc_->StateChangedCB(this, state);
}

char NetworkControlThread::SetupMpSystem(const MpSystemUserInfo& details) {
  // The same checks the lobby client makes, on a scratch client, so that the
  // caller learns at once that the details cannot log in.
  MpSystemUserInfo check = details;
  MpSystemServerIP check_ip = {};
  if (details.server_ip) check_ip = *details.server_ip;
  check_ip.ip[sizeof(check_ip.ip) - 1] = 0;
  check.server_ip = &check_ip;
  MpSystemUserInfoP p = &check;
  MpSystem scratch("NCT:check", 0);
  if (!scratch.ControlSetup(&p)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "MpSystemControlSetup() failed");
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(requests_mutex_);
    pending_info_ = details;
    pending_server_ip_ = check_ip;
    pending_setup_ = true;
  }
  if (log_switch_) DebugGameInfo(game_name_, "NCT> Setup MPS");
  return 1;
}

char NetworkControlThread::Login() {
  if (!nc_->CanUserLogin()) return 0;
  mps_->ClearAbort();
  SetState(NCT_STATE_NEED_LOGIN);
  WakeWorker();
  return 1;
}

void NetworkControlThread::Logout(double wait_seconds) {
  const int s = GetState();
  if (s == NCT_STATE_NEED_LOGIN || s == NCT_STATE_LOGIN_FAILED) state_.store(NCT_STATE_LOGGED_OUT);
  if (log_switch_ && !IsUserLoggedIn()) DebugGameInfo(game_name_, "NCT> Logout: User not logged in.");
  bool done = false;
  if (IsValid() && IsRunning()) {
    // The lobby thread logs out itself, so that the client is never used by
    // two threads at once.
    std::unique_lock<std::mutex> lock(requests_mutex_);
    logout_done_ = false;
    logout_request_ = true;
    // A blocking login under way gives up, so that the next tick logs out.
    mps_->AbortBlockingWaits();
    WakeWorker();
    done = logout_done_cv_.wait_for(lock, std::chrono::duration<double>(wait_seconds), [this] { return logout_done_; });
    logout_request_ = false;
  }
  if (!done) {
    // The thread has ended, or is stuck in a blocking login: stop it and
    // log out here once it no longer runs.
    NotValidAnymore();
    Destroy(1);
    mps_->ControlLogoutUser();
    logged_in_.store(0, std::memory_order_release);
  }
  SetState(NCT_STATE_LOGGED_OUT);
}

void NetworkControlThread::PostChatText(const char* text) {
  if (!text || !text[0]) return;
  std::lock_guard<std::mutex> lock(requests_mutex_);
  if (chat_out_.size() >= kMaxChatOut) chat_out_.pop_front();
  chat_out_.emplace_back(text, strnlen(text, MPS_CHAT_TEXT_SIZE - 1));
  WakeWorker();
}

void NetworkControlThread::PostLobbyRequest(std::function<void(MpSystem*)> work) {
  if (!work) return;
  {
    std::lock_guard<std::mutex> lock(requests_mutex_);
    lobby_requests_.push_back(std::move(work));
  }
  WakeWorker();
}

MpSystemConnectedGame* NetworkControlThread::GetConnectedGameForStartingCB(void* context, char create, char done,
                                                                          char destroy) {
  NetworkControlThread* t = static_cast<NetworkControlThread*>(context);
  return t && t->nc_ ? t->nc_->GetConnectedGameForStartingFromThread(create, done, destroy) : nullptr;
}

void NetworkControlThread::ConnectionCompleteCB(void* context) {
  NetworkControlThread* t = static_cast<NetworkControlThread*>(context);
  if (!t || !t->nc_) return;
  char gid[MPS_HEX32_SIZE] = {0};
  if (t->mps_) t->mps_->GetGameId(gid);
  t->nc_->ConnectionCompleteFromThread(gid);
}

void NetworkControlThread::PostPlayerIsSleeping(char asleep) {
  {
    std::lock_guard<std::mutex> lock(requests_mutex_);
    sleeping_request_ = asleep ? 1 : 0;
  }
  WakeWorker();
}

void NetworkControlThread::IncomingChatTextCB(void* context, const char* name, const char* text) {
  NetworkControlThread* t = static_cast<NetworkControlThread*>(context);
  DebugAssert(t != nullptr, __PRETTY_FUNCTION__, "No context");
  if (t && t->nc_) t->nc_->IncomingChatTextFromThread(name, text);
}

void NetworkControlThread::DoRequests() {
  std::deque<std::string> chat;
  std::deque<std::function<void(MpSystem*)>> work;
  int sleeping = -1;
  bool logout = false;
  {
    std::lock_guard<std::mutex> lock(requests_mutex_);
    chat.swap(chat_out_);
    work.swap(lobby_requests_);
    sleeping = sleeping_request_;
    sleeping_request_ = -1;
    logout = logout_request_;
  }
  if (logout) {
    mps_->ControlLogoutUser();
    logged_in_.store(0, std::memory_order_release);
    reported_logged_in_ = 0;
    std::lock_guard<std::mutex> lock(requests_mutex_);
    logout_request_ = false;
    logout_done_ = true;
    logout_done_cv_.notify_all();
    return;
  }
  // The lobby client sends our details (available unless asleep) on its next
  // tick while logged in, and again at the next login.
  if (sleeping >= 0) mps_->PlayerIsSleeping(static_cast<char>(sleeping));
  for (auto& w : work) w(mps_);
  if (!mps_->ControlIsUserLoggedIn()) return;
  for (const std::string& line : chat) mps_->SendChatText(line.c_str());
}

void NetworkControlThread::ReportLoggedInOrOut() {
  const char now = mps_->ControlIsUserLoggedIn() ? 1 : 0;
  logged_in_.store(now, std::memory_order_release);
  if (now != reported_logged_in_) {
    reported_logged_in_ = now;
    nc_->UserLoggedInOrOutFromThread(now ? 0 : 1);
  }
}

char NetworkControlThread::TickCB() {
  at_rest_.store(0, std::memory_order_release);
  if (!IsValid() || IsExiting()) {
    if (log_switch_) DebugGameInfo(game_name_, "NCT> Not processing tick [%d].", IsValid());
    return 1;
  }
  if (log_switch_ >= 2) {
    const double now = EngMainUpdateCurrentTime();
    if (now >= next_tick_log_) {
      next_tick_log_ = now + 5.0;
      DebugGameInfo(game_name_, "NCT> [%d] Tick", GetState());
    }
  }
  DoRequests();
  mps_->Tick();
  if (GetState() == NCT_STATE_NEED_LOGIN) {
    if (mps_->ControlIsUserLoggedIn()) {
      if (log_switch_) DebugGameInfo(game_name_, "NCT> User logged in so do not need to.");
    } else {
      bool have_details = false;
      {
        std::lock_guard<std::mutex> lock(requests_mutex_);
        if (pending_setup_) {
          info_ = pending_info_;
          server_ip_ = pending_server_ip_;
          info_.server_ip = &server_ip_;
          pending_setup_ = false;
        }
        have_details = info_.server_ip != nullptr;
      }
      MpSystemUserInfoP p = &info_;
      if (!have_details || !mps_->ControlSetup(&p) || !mps_->ControlLoginUser(0)) {
        logged_in_.store(0, std::memory_order_release);
        bool logout = false;
        {
          std::lock_guard<std::mutex> lock(requests_mutex_);
          logout = logout_request_;
        }
        // A login given up for a logout ends in that logout, not in a
        // failure: the main thread waits for it.
        if (logout) {
          DoRequests();
          return 1;
        }
        SetState(NCT_STATE_LOGIN_FAILED);
        return 0;
      }
      nc_->LoginNewsFromThread(mps_->GetNews());
      // The players online at the login and the lobby games they host
      // already (nothing else asks for the games list of a login that has
      // its players list); joins, departures and game changes follow.
      if (mps_->GetListOfPlayersOnline()) mps_->LobbyGetGamesListFromFhServer();
    }
    SetState(NCT_STATE_LOGGED_IN);
  }
  ReportLoggedInOrOut();
  nc_->PublishFromThread(mps_);
  WatchPeer();
  // Slow ticks while nothing is under way and no message waits (one is
  // handled a tick).
  MpNetPeer* net = mps_->GetPeer()->net;
  const bool rest = GetState() == NCT_STATE_LOGGED_IN && mps_->IsAtRest() && (!net || net->GetQueuedPacketCount() == 0);
  at_rest_.store(rest ? 1 : 0, std::memory_order_release);
  return 1;
}
