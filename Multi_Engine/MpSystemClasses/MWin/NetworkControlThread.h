// The lobby thread: an EngThread that owns the lobby client (MpSystem), logs
// it in (a blocking login that only ever runs here) and ticks it, one lobby
// message a tick, every 0.01 s (0.05 s while the lobby sleeps). While the
// lobby client is at rest (logged in, nothing under way: MpSystem::IsAtRest)
// the thread ticks every 0.25 s only, and wakes at once for a lobby message
// arriving on its peer, a request of the main thread and the end. Created,
// driven and destroyed by NetworkControl, which it reports to.
//
// Threads: the lobby client is touched only by the lobby thread while the
// thread runs. The main thread hands it work through requests (the login
// details, a chat line to send, the sleeping flag, a logout), which the next
// tick carries out; it reads the thread's state and the logged-in flag, both
// atomic. After the thread has ended (a failed login, Destroy) the main
// thread may use the lobby client directly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "EngThread.h"
#include "MpSystem.h"

class NetworkControl;

enum NetworkControlThreadState {
  NCT_STATE_LOGGED_OUT = 0,
  NCT_STATE_NEED_LOGIN = 1,
  NCT_STATE_LOGGED_IN = 2,
  NCT_STATE_LOGIN_FAILED = 3,
  NCT_STATE_AWAIT_EXIT = 4,
};

// "LOGGED OUT", "NEED LOGIN", "LOGGED IN", "LOGIN FAILED", "AWAIT EXIT", or
// null for another value.
const char* NetworkControlThreadStateName(int state);

class NetworkControlThread : public EngThread {
 public:
  // name: the lobby client's name is "<game name>:NCT" (31 characters);
  // the thread keeps 15 characters of name. log_switch: 1 writes the "NCT>"
  // lines, 2 adds a tick line every 5 s.
  NetworkControlThread(NetworkControl* nc, const char* game_name, const char* name, char mps_debug,
                       char log_switch, char trace_level);
  ~NetworkControlThread() override;

  char InitCB() override;
  char TickCB() override;
  void ExitCB(char exiting) override;

  // Main thread. Checks and keeps the login details for the next login
  // (copied: the lobby thread works on its own copy, server address
  // included); "MpSystemControlSetup() failed" and 0 when they are not usable.
  char SetupMpSystem(const MpSystemUserInfo& details);
  // Main thread: NEED LOGIN when the owner allows a login now; the login
  // runs on the next tick.
  char Login();
  // The lobby client is logged in (kept by the lobby thread after each tick).
  char IsUserLoggedIn() const { return logged_in_.load(std::memory_order_acquire); }
  // Main thread: a thread in NEED LOGIN or LOGIN FAILED goes to LOGGED OUT
  // without a report; a login under way gives up its waits at once; then the
  // lobby client logs out (on the lobby thread while it runs, waiting at most
  // wait_seconds; else here once the thread has stopped) and the state
  // becomes LOGGED OUT.
  void Logout(double wait_seconds = 3.0);
  // Later ticks no longer touch the lobby client, and a blocking wait of the
  // lobby client under way gives up at once (so that the thread ends soon).
  void NotValidAnymore() {
    valid_.store(0, std::memory_order_release);
    mps_->AbortBlockingWaits();
  }
  char IsValid() const { return valid_.load(std::memory_order_acquire); }
  int GetState() const { return state_.load(std::memory_order_acquire); }
  void SetState(int state);

  // Main thread requests, carried out by the next tick while logged in.
  void PostChatText(const char* text);
  void PostPlayerIsSleeping(char asleep);
  void PostLobbyRequest(std::function<void(MpSystem*)> work);

  // The lobby client. Only for the lobby thread, or once it has ended.
  MpSystem* GetMpSystem() { return mps_; }

  // The pause between two ticks while the lobby client is at rest (0.25 s
  // unless set).
  static constexpr double kRestTickPause = 0.25;
  void SetRestTickPause(double seconds) { rest_tick_us_.store(static_cast<EngInt32>(seconds * 1000000.0)); }
  // The last tick found the lobby client at rest: the thread ticks at the
  // rest pause, woken by what arrives.
  char IsResting() const { return at_rest_.load(std::memory_order_acquire); }

 protected:
  EngInt32 NextTickSleepMicroseconds(EngInt32 tick_sleep_us) override;

 private:
  static void WakeCB(void* context);
  // The lobby peer's packets wake this thread (set again for each new peer,
  // never once the start has handed the peer on).
  void WatchPeer();
  static void IncomingChatTextCB(void* context, const char* name, const char* text);
  static MpSystemConnectedGame* GetConnectedGameForStartingCB(void* context, char create, char done, char destroy);
  static void ConnectionCompleteCB(void* context);
  void DoRequests();
  void ReportLoggedInOrOut();

  NetworkControl* nc_;
  char game_name_[32];
  MpSystem* mps_;
  char log_switch_;
  double next_tick_log_ = 0;
  std::atomic<char> at_rest_{0};  // written by the lobby thread
  std::atomic<EngInt32> rest_tick_us_{static_cast<EngInt32>(kRestTickPause * 1000000.0)};
  MpNetPeer* watched_peer_ = nullptr;
  MpNetGuid watched_guid_ = UNASSIGNED_RAKNET_GUID;
  std::atomic<char> valid_{0};
  std::atomic<int> state_{NCT_STATE_LOGGED_OUT};
  std::atomic<char> logged_in_{0};
  char reported_logged_in_ = 0;
  // The login details: pending_ from the main thread (under requests_mutex_),
  // info_ and server_ip_ the lobby thread's own copy.
  MpSystemUserInfo info_;
  MpSystemServerIP server_ip_;
  MpSystemUserInfo pending_info_;
  MpSystemServerIP pending_server_ip_;
  bool pending_setup_ = false;
  // Requests from the main thread.
  std::mutex requests_mutex_;
  std::condition_variable logout_done_cv_;
  std::deque<std::string> chat_out_;
  std::deque<std::function<void(MpSystem*)>> lobby_requests_;
  int sleeping_request_ = -1;  // -1 none, else the flag to report
  bool logout_request_ = false;
  bool logout_done_ = false;
};
