// The lobby connection manager: one lobby connection on the main thread's
// side. It owns the lobby thread (NetworkControlThread, which owns the lobby
// client MpSystem) and is the only road between the main thread and it.
//
// The main thread never calls into the lobby protocol: it raises requests
// (Login, Logout, SendChatText, sleep) that Tick carries out, and reads what
// the lobby thread reports only through this class:
//   - flags (atomic) and the connection state, logged-in-or-out event, login
//     failure text, sound queue, chat lines and wake request (under the
//     mutex), served by Tick once per frame;
//   - snapshots: GetPlayersSnapshot copies the players online under the mutex
//     (the lobby thread publishes a new copy whenever its table changed), so
//     the main thread never reads the lobby client's own tables.
// Incoming chat lines are queued under the mutex and handed to the chat
// callback (SetChatCallback) by Tick on the main thread.
//
// The hand-over of a started lobby game: the lobby thread fills a
// connected-game record of its own while the start runs (the host waits up
// to 15 s for its players) and publishes it to the facade under a short lock
// when it is done, so that the main thread never waits for the start. The
// next Tick hands it to Mp::SetupConnectedGameForMpPreGame, which builds the
// pre-game room and adopts the lobby peer, shows the room, and the room's
// game-has-started callback (GameHasStartedCB) then ends the lobby thread:
// connection state 0 -> 1 (thread: complete) -> 2 (handed to the room) ->
// 3 (game started) or 0 (it did not).
//
// Sleep mode: while logged in, GoToSleep (the lobby screen's Sleep button) or
// a minimise of the window puts the program to sleep: the window is
// minimised, the program's minimised callback ticks only this object, the
// lobby thread ticks every 0.05 s and the lobby server sees the player as
// not available. A wake request (the window restored, the lobby thread, a
// lost login) ends it at the next sleeping tick. The window and program are
// reached through NetworkControlSleepHost (the engine's main window and
// program by default; tests give their own).
//
// Main thread, except the *FromThread entry points and StateChangedCB /
// PublishFromThread (the lobby thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngMutex.h"
#include "EngProgram.h"
#include "EngTypes.h"
#include "MpOverlayRules.h"
#include "MpSystem.h"
#include "MpSystemConnectedGame.h"
#include "MpSystemLobby.h"

class Mp;
class MpChat;
class MpSystemInterface;
class MWin;
class MWinButton;
class MWinScreens;
class NetworkCC;
class NetworkControlThread;
struct MWinButtonCallbackInfo;

// The lobby's sound types (MpSounds.h); played on the main thread.
typedef int MpSystemSoundType;
typedef void (*MP_PLAY_SOUND_CB)(MpSystemSoundType type, void* context);
// An incoming lobby chat line (sender's name, text), on the main thread.
typedef void (*NC_CHAT_TEXT_CB)(const char* name, const char* text, void* context);

// What sleep mode needs of the window and the program.
class NetworkControlSleepHost {
 public:
  virtual ~NetworkControlSleepHost() = default;
  virtual bool HasWindow() = 0;
  virtual bool HasProgram() = 0;
  virtual bool IsWindowed() = 0;
  virtual bool IsMinimized() = 0;
  virtual void Minimize(char minimize) = 0;
  virtual void ToggleFullscreenMode(char force_windowed) = 0;
  // The program's minimised tick-and-render callback slot.
  virtual EngProgramMinimizedFunc GetMinimizedFunc() = 0;
  virtual void SetMinimizedFunc(EngProgramMinimizedFunc func, void* data) = 0;
  // Sleeps the main thread while asleep, between sleeping ticks.
  virtual void Pause(double seconds) = 0;
};

// The router's port mapping as the lobby login uses it: polled once a frame
// (1 mapped, 0 not yet, -1 no router answers).
class NetworkControlPortMapper {
 public:
  virtual ~NetworkControlPortMapper() = default;
  virtual int HasLocalPortBeenOpened(int port, std::uint16_t* external_port, char* lan_address,
                                     const char* description, char debug) = 0;
};
// The process's UPnP worker (PortMapping.h).
NetworkControlPortMapper* NetworkControlDefaultPortMapper();
// The settings file's switch for the port opening before a lobby login ("1"
// by default; "0" logs in at once with the ports unmapped, for a machine
// without a router to ask).
#define NC_SETTING_OPEN_PORTS "OpenPortsOnRouter"
char NetworkControlPortOpeningIsOn();

// The players online as the lobby thread last published them.
struct NetworkControlPlayers {
  EngUInt32 generation = 0;  // grows with each publication
  int count = 0;
  MpSystemPlayerList players[MPS_MAX_PLAYERS_ONLINE];
};

// The lobby as the lobby thread last published it: the lobby client's
// state, our own ids, the lobby games, the current game and the pending
// request (copied; the main thread never reads the client's own records).
struct NetworkControlLobby {
  EngUInt32 generation = 0;
  int mps_state = MPS_STATE_UNSET;
  char logged_in = 0;
  EngUInt16 table_id = 0;
  MpUserID user_id = 0;
  char created = 0, joined = 0, starting = 0;
  // The lobby client has adopted the login details (its room name below).
  char adopted = 0;
  char room[64] = {0};
  char user_name[64] = {0};
  int min_players = 2, max_players = 4;
  std::vector<MpSystemLobbyGame> games;
  MpSystemLobbyGame game{};
  char request_pending = 0;
  MpSystemIncomingRequest request{};
};

struct NetworkControlChatLine {
  std::string name, text;
};

class NetworkControl {
 public:
  enum { CONNECTION_NONE = 0, CONNECTION_COMPLETE = 1, CONNECTION_HANDED_OVER = 2, CONNECTION_GAME_STARTED = 3 };

  // debug_levels: the ten lobby log switches (1 MpBaseInit, 2-3 the lobby
  // client, 8 the thread's trace level, 9 the "NCT>" lines, 10 the "NC>" lines).
  NetworkControl(Mp* mp, MP_PLAY_SOUND_CB play_sound, void* sound_context, const char debug_levels[10]);
  ~NetworkControl();
  NetworkControl(const NetworkControl&) = delete;
  NetworkControl& operator=(const NetworkControl&) = delete;

  // Exit ends the lobby thread (with logout) and clears the lobby's state;
  // FinalExit the rest. Called in this order before deletion.
  void Exit();
  void FinalExit();

  // One main-thread frame: the sleeping tick while asleep (then true), else
  // the queued sounds and chat lines, then the login request, the logout
  // request, a logged-in-or-out event, the thread's state change; false.
  char Tick();
  void Render();
  char ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  char CreateGraphics();
  void DestroyGraphics();
  void ResolutionChanged();

  // Under the mutex sets the connection state to 0 and raises the login
  // request, which the next Tick serves (a thread is made, given the
  // facade's login details, and logs in on its next tick); true.
  char Login();
  // Drops the login request and raises the logout request: the next Tick
  // logs out and ends the thread, and the facade then takes network play down.
  void Logout();
  char IsLoginRequested() const { return login_request_.load(); }
  char IsLogoutRequested() const { return logout_request_.load(); }
  // The lobby client is logged in (0 without a thread).
  char IsUserLoggedIn() const;
  // A thread exists (logging in, logged in or failed and not yet cleared).
  char IsUserLoggedInOrLoggingIn() const { return thread_ != nullptr; }
  // The thread's state (NetworkControlThreadState), -1 without a thread.
  int GetThreadState() const;
  // The lobby thread while one runs (its pace for tests and diagnostics).
  NetworkControlThread* GetThread() { return thread_; }
  // The text of the last failed login ("" when none).
  std::string GetLoginFailureText();
  char CanUserLogin();
  int GetConnectionState();

  // Copies the players online; false when no list was published since the
  // generation given (pass 0 to always copy).
  bool GetPlayersSnapshot(NetworkControlPlayers* out, EngUInt32 since_generation);
  // Sends a lobby chat line when logged in (carried by the lobby thread).
  void SendChatText(const char* text);
  // The chat box's callback for incoming lines; lines that arrive without
  // one wait (the last 64) until TakeChatLines or a callback takes them.
  void SetChatCallback(NC_CHAT_TEXT_CB callback, void* context);
  std::vector<NetworkControlChatLine> TakeChatLines();

  // Runs work on the lobby thread with its lobby client at its next tick
  // (the lobby's requests: create, join, answer, start); dropped without a
  // thread.
  void PostLobbyRequest(std::function<void(MpSystem*)> work);

  // The room's answer to the hand-over: it started (1) or could not (0).
  // The lobby client is told (it logs out of the lobby for the game, or
  // ends its lobby game), the lobby thread ends and the connection state
  // becomes 3 or 0. The NetworkControl stays for a return to the lobby.
  void GameHasStartedCB(char ok);
  static void GameHasStartedCB_Static(char ok, void* context);

  // Copies the lobby; false when nothing was published since the
  // generation given (pass 0 to always copy).
  bool GetLobbySnapshot(NetworkControlLobby* out, EngUInt32 since_generation);
  // The news text of the last login ("" when none); taken once.
  std::string TakeLoginNews();

  char IsChatsChatModeOn() const { return 0; }
  // The chat box and the GUI exist, the lobby screen is current and (unless
  // forced) no text field is being edited.
  char InChatArea(char force) const;

  // ---- The lobby screen (NetworkControlScreen.cpp)
  // The screen's start: keeps the controller, raises the login request,
  // sets the title, attaches the chat box and fills the tables.
  void StartingCB(NetworkCC* cc);
  // The screen's tick: the status line's time and the news rotation.
  void TickCB();
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info);
  // Detaches the chat box and the tables and removes the lobby screen's
  // collection; before every screen change the lobby makes.
  void ClearScreenVariables();
  void UpdateTitleButton();
  void UpdateInLobbyStatus();
  void DoUserLoggedInOrOutCB(char logged_out);
  void TickBackToLobby();
  void BackCB();
  void AfterBackPopupCB(char result);
  void SleepCB();
  void SleepInfoCB();
  void PlayersInfoCB();
  void ChatInfoCB();
  // The lobby screen's tables and buttons from the latest snapshots.
  void UpdateLobbyButtons(char update_tables);
  void UpdateTables(char players, char games, char details);
  // The status line: shown for 3 seconds (the last fading); empty hides it.
  void SetStatusText(const char* text);
  // Splits a login news text into the lines the info line rotates.
  void SetNewsText(const char* news);
  // The news lines the lobby shows, one by one.
  const std::vector<std::string>& GetNewsLines() const { return news_lines_; }
  int GetNumNewsLines() const { return static_cast<int>(news_lines_.size()); }
  // The lobby client's join, create, invite, start and end requests, from
  // the lobby screen's tables; a refusal is shown in the status line.
  void LobbyJoinGameCB();
  void LobbyCreateNewGameCB();
  void LobbyInvitePlayersCB();
  void LobbyStartGameCB();
  void LobbyEndGameCB();

  NetworkCC* GetScreenController() const { return cc_; }
  // The facade's network game type, -1 without one.
  int GetGameType() const;
  MpSystemInterface* GetOverlay() const { return overlay_.get(); }
  MpChat* GetChat() const { return chat_.get(); }
  // The main thread's copies the tables are drawn from.
  const NetworkControlPlayers& GetPlayersView() const { return *players_view_; }
  const NetworkControlLobby& GetLobbyView() const { return lobby_view_; }
  MpOverlayButtons GetLastButtons() const { return last_buttons_; }

  // ---- Reporting a player and the help page (NetworkControlReport.cpp)
  void ReportPlayerCB();
  void AfterReportPlayerCB(char result);
  void AfterPlayerReportedCB(char result);
  void AfterReportReasonSelectedCB(char result);
  // Reports a seat of the saved players with a reason code; 1 when the
  // web service took it.
  char DoReportPlayer(int seat, int reason_code);
  void HelpCB();
  void AfterHelpPopupCB(char result);
  // The help page's address for the current game type ("" without a host).
  std::string HelpPageAddress() const;
  int GetReportPlayer() const { return report_player_; }
  int* ReportPlayerVar() { return &report_player_; }
  int* ReportReasonVar() { return &report_reason_; }

  // Plays a lobby sound through the facade's sound callback.
  void PlaySound(MpSystemSoundType type);

  // ---- The port opening before the first login (NetworkControlPorts.cpp)
  // 1 once the player's port and the next are mapped on the router, no
  // router answers, the 6 seconds are over or the player cancelled; 0 while
  // the router is still being asked. The first call shows "Opening Ports..."
  // over the lobby screen; the deadline shows "Error opening port %d".
  char IsLocalPortOpened();
  void CancelOpeningPortsCB();
  // The router ports mapped to the local port and the next (0: not mapped;
  // the local ports themselves when no router answered or time ran out).
  EngUInt16 GetExternalPort(int n) const { return n >= 0 && n < 2 ? external_ports_[n] : 0; }
  char IsPortsPopupOn() const { return ports_popup_on_; }
  // Replaces the UPnP worker (tests). Not owned; null restores it.
  void SetPortMapper(NetworkControlPortMapper* mapper);

  // Sleep mode.
  char GoToSleep();
  void DoSleepingTick();
  static void MinimizedTickAndRenderCB_Static(char tick, char render, void* context);
  char WakeUpIfAsleep(char by_window);
  char DoWakeUp();
  void HandleWindowWasMinimized(char minimised);
  // 0 awake; 1 asleep and logged in; asleep and no longer logged in: "Waking
  // up as not logged in.", a wake request and 0.
  char IsAsleep();
  char IsAsleepFlag() const { return asleep_; }
  // Replaces the engine's window and program (tests). Not owned.
  void SetSleepHost(NetworkControlSleepHost* host);

  // Entry points for the lobby thread.
  void UserLoggedInOrOutFromThread(char logged_out);
  void IncomingChatTextFromThread(const char* name, const char* text);
  void PlaySoundFromThread(MpSystemSoundType type);
  void WakeUpIfAsleepFromThread() { WakeUpIfAsleep(0); }
  // The connection is complete; gid is the lobby's id of the game's start
  // ("" for a game the lobby did not record), handed to the facade with the
  // room.
  void ConnectionCompleteFromThread(const char* gid);
  // The start's record hand-shake: create gives the lobby thread's own
  // empty record, done publishes it to the facade (Mp::CreateConnectedGame)
  // under the mutex, destroy drops it; null but for create.
  MpSystemConnectedGame* GetConnectedGameForStartingFromThread(char create, char done, char destroy);
  void LoginNewsFromThread(const char* news);
  void StateChangedCB(NetworkControlThread* thread, int state);
  // Publishes the lobby client's players when they changed since the last time.
  void PublishFromThread(const MpSystem* mps);

 private:
  char LogOn() const { return debug_levels_[9]; }
  // The game's GUI through the facade; null when it has none.
  MWin* GuiRoot() const;
  MWinScreens* Screens() const;
  char LobbyScreenIsCurrent() const;
  char PopupIsOn() const;
  void CreateOverlay();
  void EnsureOverlayAndChat();
  void RefreshViews();
  void LobbyEventFromThread(int event, int value);
  static void LobbyEventCB_Static(void* context, int event, int value);
  static void ChatLineCB_Static(const char* name, const char* text, void* context);
  static void SendChatTextCB_Static(const char* name, const char* text, void* context);
  void AttachChat();
  // The screen side of each main-thread tick and of a thread state change.
  void ScreenTick();
  void ScreenStateChanged(int state, char login_failed);
  // The players table's flags and device icons, over the GUI.
  void RenderTableIcons();
  char LockMutex();
  void UnlockMutex();
  char DoLogin(const char* reason);
  char CreateThread(const char* reason);
  void DestroyThread(const char* reason, char logout);
  char UpdateThreadsDetails();
  void ServeStateChange();
  void HandOverStartedGame();
  void SetConnectionState(int state);

  Mp* mp_;
  MP_PLAY_SOUND_CB play_sound_;
  void* sound_context_;
  char debug_levels_[10];
  char exited_ = 0;

  EngMutex mutex_;
  std::atomic<char> state_changed_{0};
  std::atomic<char> login_failed_{0};
  std::atomic<char> login_request_{0};
  std::atomic<char> logout_request_{0};
  // Written under mutex_.
  int connection_state_ = CONNECTION_NONE;
  char logged_in_or_out_event_ = 0;  // 0 none, 1 logged in, 2 logged out
  char login_failure_text_[128] = {0};
  std::string login_news_;
  std::deque<MpSystemSoundType> sounds_;
  std::deque<NetworkControlChatLine> chat_in_;
  std::unique_ptr<NetworkControlPlayers> players_;      // the published copy
  std::unique_ptr<NetworkControlPlayers> thread_last_;  // the lobby thread's last copy
  NetworkControlLobby lobby_;                            // the published lobby
  NetworkControlLobby thread_lobby_;                     // the lobby thread's last copy
  std::atomic<char> goto_list_request_{0};
  char wake_request_ = 0, woken_by_window_ = 0;

  std::unique_ptr<MpSystemConnectedGame> starting_record_;  // the lobby thread's, during a start
  char handing_over_ = 0;
  char started_gid_[MPS_HEX32_SIZE] = {0};  // under the mutex
  char start_reported_ = 0;

  NC_CHAT_TEXT_CB chat_cb_ = nullptr;
  void* chat_cb_context_ = nullptr;
  NetworkControlThread* thread_ = nullptr;
  char thread_created_ = 0;
  MpSystemUserInfo thread_details_;
  MpSystemServerIP thread_server_ip_;

  // The lobby screen (main thread).
  NetworkCC* cc_ = nullptr;
  std::unique_ptr<MpSystemInterface> overlay_;
  std::unique_ptr<MpChat> chat_;
  std::unique_ptr<NetworkControlPlayers> players_view_;
  std::unique_ptr<NetworkControlPlayers> last_players_;  // the players table's rows
  std::vector<int> flag_numbers_;                         // their flags, -1 for none
  NetworkControlLobby lobby_view_;
  MpOverlayButtons last_buttons_{};
  double status_until_ = 0;
  // The lobby server was lost while the lobby was shown: the next login of
  // the reconnection brings the player back from the main screen.
  char back_to_lobby_ = 0;
  // The popup of that loss: 1 while it says so, 2 while it says the game
  // has logged in again (it then goes by itself), 0 once it is gone.
  char lost_popup_ = 0;
  static void LostPopupClosedCB(MWin* mwin, signed char result, void* context);
  std::vector<std::string> news_lines_;
  int news_line_ = 0;
  double news_timer_ = -1;
  // Reporting.
  char report_asked_ = 0;
  double last_report_time_ = 0;
  int report_player_ = -1, report_reason_ = -1;
  friend class NetworkControlThread;
  friend struct NetworkControlLinkHooks;

  // Port opening (main thread).
  char PortsOpened();
  void PortsPopupOff();
  EngUInt16 LocalPort() const;
  NetworkControlPortMapper* port_mapper_;
  double ports_deadline_ = 0;
  char ports_done_ = 0;
  char ports_popup_on_ = 0;
  EngUInt16 external_ports_[2] = {0, 0};
  char lan_address_[16] = {0};

  // Sleep mode (main thread).
  std::atomic<char> asleep_{0};
  char was_full_screen_ = 0;
  char sleep_transition_ = 0;
  NetworkControlSleepHost* sleep_host_;
};
