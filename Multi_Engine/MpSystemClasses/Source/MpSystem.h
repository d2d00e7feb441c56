// The lobby client: one object per lobby connection, owned and ticked by the
// lobby thread. This file holds its core: the login details, the login at
// the lobby server (INIT_REQUEST, LOGIN_V6 and the answers), the answer to
// the server's keep-alives, the logout after 35 seconds of the server's
// silence on the engine clock with a reconnection that backs off while it
// fails, and the logouts.
//
// The lobby server's address comes from the login details' server address
// record, else from the settings file (MpSystemServerSetting.h); the port
// from the settings file unless MpSystemSetLobbyServerPort chose another
// (a LAN server started elsewhere, or tests).
//
// One thread (the lobby thread) uses an object; the login blocks it for up
// to several seconds per step, waiting in real time.
#pragma once

#include "EngTypes.h"
#include "MpBase.h"
#include "MpSystemMessages.h"

// The lobby server's IPv4 address as text, inside the player's network options.
struct MpSystemServerIP {
  char ip[16];
};

struct MpSystemPlayerQuittingGameVars;

// One player online in our program, room and game type.
struct MpSystemPlayerList {
  EngUInt16 table_id;
  MpUserID user_id;
  char name[64];
  char country[3];
  char extra_info[64];
  EngUInt16 extra_info_length;
  EngUInt16 level;
  unsigned char verified;
  char extra_text[16];
  char platform;
  unsigned char ourself;
  char net_ip[16];
  EngUInt16 net_port;
  char external_public_ip[16];
  char local_public_ip[16];
  char lan_ip[16];
  EngUInt16 lan_port;
  char stun_ip[16];
  EngUInt16 stun_port;
  unsigned char status;
  unsigned char available;
  unsigned char details_state;
  double details_deadline;
  MpNetGuid guid;
  MpNetSystemAddress system_address;
};

enum { MPS_MAX_PLAYERS_ONLINE = 100 };

// A copy of the name without the characters the lobby does not show in
// names; in a global buffer. An empty name or one of 128 characters or more
// is returned unchanged.
const char* MpSytemFormatName(const char* name);

// The login details: the caller owns the record and keeps it alive while the
// lobby client uses it.
struct MpSystemUserInfo {
  char valid;
  char game_type;  // 2 Competitive, 3 Casual, 10 Private
  char program_name[32];
  float version;
  char network_program_name[32];
  char room[64];
  MpSystemServerIP* server_ip;
  MpSystemPlayerQuittingGameVars* quitting;
  MpUserID user_id;
  char user_name[64];
  char country_code[3];
  char extra_user_info[64];
  char verified;
  EngUInt16 port;
  EngInt16 min_players;
  EngInt16 max_players;
  char announce_online;
  char announce_offline;
  EngUInt16 load_count;
};
typedef MpSystemUserInfo* MpSystemUserInfoP;

enum MpSystemState {
  MPS_STATE_UNSET = 0,
  MPS_STATE_DISCONNECTED = 1,
  MPS_STATE_LOGGING_IN = 2,
  MPS_STATE_IDLE = 3,
  MPS_STATE_GETTING_PLAYERS_LIST = 4,
  MPS_STATE_DONE_GETTING_PLAYERS_LIST = 5,
};

enum MpSystemTickReturnValue {
  MPS_TICK_NOTHING = 0,
  MPS_TICK_PLAYER_JOINED = 1,
  MPS_TICK_PLAYER_LEFT = 2,
  MPS_TICK_RELOAD_PLAYERS = 3,
  MPS_TICK_UNEXPECTED = 4,
  MPS_TICK_PUSH_BACK = 5,
  MPS_TICK_NOT_CONNECTED = -1,
  MPS_TICK_LOGGED_OUT = -2,
};

enum {
  MPS_LOBBY_SERVER_PORT = 2994,
  MPS_PEER_CONNECTIONS = 64,
  MPS_SERVER_SILENCE_SECONDS = 35,
};

// The lobby server's port for later logins (0: the settings file's, default 2994).
void MpSystemSetLobbyServerPort(EngUInt16 port);
// 1 for a private LAN address, 2 for a loopback address when report_loopback
// is set, else 0.
char MpSystemIsIpOnLocalNetwork(const char* ip, char report_loopback);
// The process-wide address cache the login sends (16 chars each).
extern char mps_external_public_ip[16];
extern char mps_local_public_ip[16];
extern char mps_local_lan_ip[16];
// Finds this machine's local public and LAN addresses from its interfaces
// (the external address is the web service's to give); true when any
// requested address was found.
bool MpSystemGetIpAddresses(char* external_ip, char* local_public_ip, char* lan_ip);

class MpSystem {
 public:
  explicit MpSystem(const char* name = nullptr, char debug_level = 0);
  ~MpSystem();
  MpSystem(const MpSystem&) = delete;
  MpSystem& operator=(const MpSystem&) = delete;

  // Checks and adopts the login details; 1 when adopted and valid.
  char ControlSetup(MpSystemUserInfoP* info);
  MpSystemUserInfo* GetUserInfo(char report) const;

  // The player's login: up to three attempts; true when logged in.
  bool ControlLoginUser(char send_details);
  // One attempt; the table id of LOGIN_ACCEPTED, 0 on failure with the
  // reason in the last error text.
  EngUInt16 LoginAtFernhollowServer();
  // The player's logout (LOGOUT sent, the peer taken down).
  void ControlLogoutUser();
  void LogoutAtFernhollowServer(char disconnect, char destroy);
  // The forced logout (no LOGOUT sent).
  void LogoutAtFernhollowServer();
  // After a forced logout: a new login at once, then, while logins fail,
  // again after 5 s, 10 s, 20 s ... up to 80 s on the engine clock.
  void ControlUserLoggedOutCB();
  bool ControlIsUserLoggedIn() const;
  bool IsUserLoggedIn() const;

  // One lobby-thread tick: 0 without details, -2 when it logged out, else 1.
  int Tick();
  int DoMessagesTick();
  int TickProcessEvent(MpBaseEvent* event, char allow_logout);
  bool ProcessIncomingKeepAliveMessage(const FhsKeepAliveMsg* msg, EngUInt32 size);
  int ProcessLogoutMessage(char allow_logout, int number, const void* data, size_t size);
  void UpdateKeepAliveTime();

  bool SendMessageToFhServer(void* data, size_t length);

  // Players online and chat.
  bool GetListOfPlayersOnline();
  void ClearListOfPlayersOnline();
  int GetNumPlayersInList() const { return num_players_; }
  // whose: 0 other players only, 1 anyone, 2 ourselves only.
  const MpSystemPlayerList* GetPlayersListEntry(int n, char whose) const;
  int GetPlayerNumberFromIDs(EngUInt16 table_id, MpUserID user_id, char whose, char report) const;
  int PlayerListProcessIncomingMessage(unsigned char number, const void* message, EngUInt32 length);
  bool SendChatText(const char* text);
  void ProcessIncomingChatTextMsg(const void* message, EngUInt32 length);
  // The incoming chat line callback: sender name and text.
  typedef void (*ChatTextCallback)(void* context, const char* name, const char* text);
  void SetIncomingChatTextCB(ChatTextCallback callback, void* context) {
    chat_cb_ = callback;
    chat_cb_context_ = context;
  }

  static const char* GetStateAsString(int state);
  int GetState() const { return state_; }
  int GetLoginLevel() const { return login_level_; }
  EngUInt16 GetTableId() const { return table_id_; }
  const char* GetLastError() const { return last_error_; }
  char IsVersionTooOld() const { return version_too_old_; }
  const char* GetNews() const { return has_news_ ? news_ : nullptr; }
  double GetLastServerContact() const { return last_server_contact_; }
  double GetNextReconnectTime() const { return next_reconnect_; }
  MpBasePeer* GetPeer() { return &peer_; }

 private:
  void SetError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The lobby peer exists and works (checked quietly when there is none).
  bool PeerWorks() const { return peer_.net && MpBaseIsPeerOk(&peer_); }
  bool WaitForConnection();
  bool WaitForInitResponse();
  EngUInt16 WaitForLoginAnswer();
  void RemovePeersAfterLogout(char disconnect, char destroy);
  void ControlResetVars();

  void FillEntry(MpSystemPlayerList* e, const FhsPlayerRecord& r) const;

  char name_[32];
  MpSystemPlayerList players_[MPS_MAX_PLAYERS_ONLINE];
  int num_players_ = 0;
  ChatTextCallback chat_cb_ = nullptr;
  void* chat_cb_context_ = nullptr;
  char debug_level_;
  MpSystemUserInfo* info_ = nullptr;
  int state_ = MPS_STATE_DISCONNECTED;
  int login_level_ = 0;
  EngUInt16 table_id_ = 0;
  char connected_ = 0;
  double last_server_contact_ = 0;
  FhsLoginV6Msg login_msg_;
  bool has_news_ = false;
  char news_[1024];
  int notice_kind_ = 0;
  char notice_[3][1024];
  int login_attempts_ = 0;
  MpBasePeer peer_;
  MpNetGuid server_guid_;
  EngUInt16 last_login_table_id_ = 0;
  int last_tick_result_ = 0;
  char last_error_[128];
  char version_too_old_ = 0;
  // The reconnection after a forced logout.
  bool reconnecting_ = false;
  double next_reconnect_ = 0;
  double reconnect_delay_ = 0;
};
