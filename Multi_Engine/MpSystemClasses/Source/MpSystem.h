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

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "EngTypes.h"
#include "MpBase.h"
#include "MpNetNatPunchthrough.h"
#include "MpSystemConnectedGame.h"
#include "MpSystemLobby.h"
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
  MPS_TICK_GAME_STARTED = 6,  // a lobby game was handed over: the peer is no longer ours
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
// The lobby server's port the next login uses (its punch-through helper is on the next).
EngUInt16 MpSystemGetLobbyServerPort();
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

// Switches the address discovery's log lines ("IP> ...") on or off.
void MpSystemGetIpSetDebugLevel(char on);

// The STUN query before a login (MpSystemLoginStun.cpp). A login asks the
// STUN servers (settings "StunServer1"/"StunServer2") for the public
// address of its lobby port while STUN is used (the default), no query has
// succeeded yet and fewer than two logins of the process have asked. The
// query runs on a wait thread "StunThread" for at most 7 s and holds a
// process-wide lock for its whole run, which the login then waits for (at
// most 15 s) before it reads the result.
// use: whether logins ask; switching it off with report notes
// "MPS> *** Not using STUN ***".
void MpSystemUseStun(char use, char report);
// The public address (16 chars) and port the STUN query found for the lobby
// port: "" and 0 before any query, "0.0.0.0" and 0 after queries that got no
// answer. True once a query succeeded.
bool MpSystemGetStunAddress(char* ip, EngUInt16* port);
// Forgets the STUN result and the count of logins that asked, as at the
// start of the process (for tests of several logins in one process).
void MpSystemResetStunState();

// The address and port of a connected-game player that go with its connect
// type, and whether the address is on the local network; false with empty
// outputs when there is none.
bool MpSystem_GetIpOfConnectedGamePlayer(const MpSystemConnectedGamePlayer* player, char* ip, EngUInt16* port,
                                         char* on_lan);
// The lobby server's address from the web script's reply of length bytes:
// 0 with the address in out (16 chars; one trailing newline dropped), 1 for
// a reply not of 7 to 16 bytes, 2 for one with other characters than digits
// and dots.
int MpSystemReadServerAddressReply(const char* reply, long length, char* out);
// A dotted IPv4 address of four numbers up to 255, not 0.0.0.0, with a port above 0.
bool MpSystem_IsIpAddressValid(const char* ip, int port);

class MpSystemFuzzAccess;
struct MpSystemJoinSearchClient;
class MpSystemJoinSearch;
class MpSystemHelloWatch;
class NatPunchthroughClient;

// What the join search (MpSystemJoinSearch.h) asks of the lobby client.
class MpSystemJoinSearchHost {
 public:
  virtual ~MpSystemJoinSearchHost() = default;
  virtual const MpSystemPlayerList* JoinSearchFindPlayer(EngUInt16 table_id, MpUserID user_id) = 0;
  virtual const MpSystemPlayerList* JoinSearchFindPlayerByGuid(const MpNetGuid& guid) = 0;
  // LOBBY_JOIN_FORWARD_V6 from us to the player, to the lobby server.
  virtual void JoinSearchSendForward(EngUInt16 table_id, MpUserID user_id) = 0;
  // A search connected (peer_id set): send JOIN_CONNECT_1; false when that
  // failed, which removes the join client.
  virtual bool JoinSearchConnected(MpSystemJoinSearchClient* client) = 0;
  // Every search failed; the join client is removed after this.
  virtual void JoinSearchFinished(MpSystemJoinSearchClient* client) = 0;
};

// The punch-through server's port for later logins (0: 61122).
void MpSystemSetNatPunchthroughServerPort(EngUInt16 port);

class MpSystem : private MpSystemJoinSearchHost {
 public:
  explicit MpSystem(const char* name = nullptr, char debug_level = 0);
  ~MpSystem();
  MpSystem(const MpSystem&) = delete;
  MpSystem& operator=(const MpSystem&) = delete;

  // Checks and adopts the login details; 1 when adopted and valid.
  char ControlSetup(MpSystemUserInfoP* info);
  MpSystemUserInfo* GetUserInfo(char report) const;

  // A login to an online room (game types 2, 3 and 4) carries a lobby
  // ticket of the player's account, fetched right before each attempt from
  // the source (on the lobby thread): by default the web service's
  // (Account_GetLobbyTicket, with the account's session in memory). A login
  // to a private room carries one when the account gives one (with the
  // default source: when the account's session is in memory), so that the
  // name of a verified account is its owner's there too. The source writes
  // the ticket's text and a terminator (at most MPS_TICKET_SIZE bytes).
  typedef bool (*LobbyTicketSource)(void* context, const char* user_name, char ticket[MPS_TICKET_SIZE]);
  void SetLobbyTicketSource(LobbyTicketSource source, void* context) {
    ticket_source_ = source;
    ticket_source_context_ = context;
  }

  // The player's login: up to three attempts; true when logged in.
  bool ControlLoginUser(char send_details);
  // One attempt; the table id of LOGIN_ACCEPTED, 0 on failure with the
  // reason in the last error text.
  EngUInt16 LoginAtFernhollowServer();
  // The player's logout (LOGOUT sent, the peer taken down).
  void ControlLogoutUser();
  // Any thread: the blocking waits of a login or of a players list under way
  // give up at once (a logout or quit need not wait for them), and new ones
  // fail at once until ClearAbort.
  void AbortBlockingWaits() { abort_waits_.store(true, std::memory_order_release); }
  void ClearAbort() { abort_waits_.store(false, std::memory_order_release); }
  bool IsAborted() const { return abort_waits_.load(std::memory_order_acquire); }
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
  // The LOGIN_V6 of the last login as sent (its addresses reach only the
  // players of a join, so this is where they show).
  const FhsLoginV6Msg& GetLoginMessage() const { return login_msg_; }
  char IsVersionTooOld() const { return version_too_old_; }
  const char* GetNews() const { return has_news_ ? news_ : nullptr; }
  double GetLastServerContact() const { return last_server_contact_; }
  // The server's silence ends the login only when it lasted
  // MPS_SERVER_SILENCE_SECONDS on the real clock too. A test gives the real
  // clock (seconds) that the rule reads (null: the steady clock); the time
  // other players' connections have for their first join step
  // (MpSystemHelloWatch) runs on it as well.
  void SetSilenceRealClock(double (*now)()) { silence_real_clock_ = now; }
  double GetNextReconnectTime() const { return next_reconnect_; }
  MpBasePeer* GetPeer() { return &peer_; }

  // ---- Players' details (status and availability) and the slow tick.
  void SendPlayersDetails();
  bool SendPlayersDetailsMessageToServer(EngUInt16 table_id, MpUserID user_id, const void* data, EngUInt16 length);
  // Any thread: the lobby goes to sleep or wakes, the lobby screen is shown
  // (1) or not (0); the next lobby tick sends our details.
  void PlayerIsSleeping(char asleep);
  void SetInLobby(char in_lobby);
  bool IsPlayerOurself(EngUInt16 table_id, MpUserID user_id) const;
  const char* GetPlayerName(int n, char whose) const;
  // The players-list reload and the details sweep, every tick.
  void DoMainTick2();
  // What a tick's packet result asks for (reload, request time-out).
  void DoMainTick3(int result);
  int GetLastTickResult() const { return last_tick_result_; }

  // ---- Lobby games, joins and the start: requests posted by the main
  // thread (the overlay). Arguments are stored before the flag, and the
  // lobby tick clears the flag before acting on it.
  void LobbyRequestCreateGame();
  void LobbyRequestJoinGame(int games_list_index);
  void LobbyRequestInvitePlayers(const signed char* players_list_indices, int count);
  void LobbyRequestStartGame();
  void LobbyRequestEndGame();
  // The user's answer to the request on screen (or the time-out's).
  void LobbyAcceptOrRejectCurrentConnectionRequest(char accept, char timed_out);
  // Called (on the posting thread) after each request above and each change
  // of the details to send (PlayerIsSleeping, SetInLobby), so that a
  // resting lobby thread wakes for it.
  void SetRequestPostedCB(void (*callback)(void*), void* context) {
    request_posted_cb_ = callback;
    request_posted_context_ = context;
  }
  // Lobby thread: the client is logged in and only waits for messages and
  // for timers seconds apart (no login, join, start or list under way), so
  // its thread may tick slowly, woken by what arrives.
  bool IsAtRest() const;

  // The driver's events (MpSystemLobbyEvent), called on the lobby thread.
  typedef void (*LobbyEventCallback)(void* context, int event, int value);
  void SetLobbyEventCB(LobbyEventCallback callback, void* context) {
    event_cb_ = callback;
    event_cb_context_ = context;
  }
  // The start's callbacks: the connected-game record's owner (create,
  // release or destroy; the record while it is held) and the hand-over.
  typedef MpSystemConnectedGame* (*GetConnectedGameCallback)(void* context, char create, char release, char destroy);
  typedef void (*ConnectionCompleteCallback)(void* context);
  void SetStartCallbacks(GetConnectedGameCallback get_game, ConnectionCompleteCallback complete, void* context) {
    get_game_cb_ = get_game;
    complete_cb_ = complete;
    start_cb_context_ = context;
  }

  // The lobby-game step of every tick.
  void LobbyTick();
  int LobbyProcessIncomingMessage(const MpBasePeerID* from, unsigned char number, const void* message,
                                  EngUInt32 length);
  bool LobbyGetGamesListFromFhServer();
  bool LobbyCreateNewGame(const char* name);
  bool LobbyTellFhServerOurGameHasBeenUpdated();
  bool LobbyCheckCurrentGameStillOk();
  bool LobbyInvitePlayersCB();
  bool LobbyEndGameCB();
  void LobbyRemoveCurrentGame();
  void LobbyInitVars();
  void LobbyExit(int result);
  bool LobbySendExternalMessageToPeer(const MpBasePeerID* to, unsigned char sub_type, const void* payload,
                                      EngUInt32 length);
  void LobbySendGameDetailsToAllClients();
  bool LobbySendGameDetailsToClient(int players_list_index);
  bool LobbyProcessIncomingGameDetails(const void* message, EngUInt32 length);
  bool LobbyCheckGameCompactMessageOk(const MpSystemLobbyGameCompact* game, char strict) const;
  void LobbyClientNeedsGameDetails(char delayed);

  // Joins.
  bool LobbyJoinGame();
  bool LobbyPlayerIsFreeToJoin(char report) const;
  bool LobbyPlayerIsFreeToAcceptJoin() const;
  bool LobbyJoinProcessIncomingMessage(const MpBasePeerID* from, unsigned char number, const void* message,
                                       EngUInt32 length, int* result);
  bool LobbyProcessIncomingJoinRequestMessage(const FhsLobbyJoinRequestMsg* msg, char internal);
  bool LobbyProcessIncomingJoinResultMessage(const MpBasePeerID* from, const FhsLobbyJoinResultMsg* msg);
  bool LobbyProcessIncomingExternalMessage(const MpBasePeerID* from, const void* message, EngUInt32 length);
  bool LobbyUpdatePlayerAfterJoinResponse(char accepted, int join_client);
  bool LobbyDoAcceptOrRejectCurrentConnectionRequest(char accept, char timed_out);
  void LobbyClearIncomingRequest();
  bool LobbyProcessDisconnect(const MpBasePeerID* who);
  void LobbySetGamePlayersStatusToJoinFailed(int slot, int result);
  void LobbyRemovePeers();
  void LobbyRemoveJoinClient(int index);
  // The join clients' connection search: one step a tick; true (result 1)
  // when a join client ran out of searches.
  bool LobbyJoinTick1(char* result);
  // The slots' step: at most one slot acts a tick.
  bool LobbyJoinTick2(char* result);
  static const char* LobbyGetStringForExtMsgType(unsigned char sub_type);

  // The start. On the host of an online room's game the start first tells
  // the lobby server the game's players (LOBBY_GAME_STARTED) and waits, at
  // most kGameIdWaitSeconds of real time, for the game id the server
  // answers (LOBBY_GAME_ID), which every player of the game gets; then the
  // start goes on, ranked or not.
  static constexpr double kGameIdWaitSeconds = 6.0;
  bool LobbyStartGameCB();
  bool LobbyStartGame_RK_EN(MpSystemConnectedGame* game);
  // After the pre-game room took the game (1) or not (0); the lobby thread
  // must not tick this object meanwhile (its tick does nothing once a start
  // is under way, but it reads the state this changes).
  void LobbyGameHasStarted(char ok);
  // The pre-game room owns the lobby peer now (it adopted it even though the
  // start failed): the lobby client forgets it, without a word to the server,
  // so that it never shuts down a peer it no longer owns.
  void LobbyForgetHandedOverPeer();

  // The game id the lobby server gave the current lobby game's start (32
  // lowercase hexadecimal digits), or "" (none yet, a new lobby game
  // created or joined since, or a game that is not ranked): into out
  // (MPS_HEX32_SIZE bytes). Any thread; the network control hands it to
  // the room's result submission with the completed connection.
  void GetGameId(char* out) const;

  // Lookups.
  int GetNumGames() const { return static_cast<int>(games_.size()); }
  const MpSystemLobbyGame* LobbyGetGame(int index) const;
  const std::vector<MpSystemLobbyGame>& GetGamesList() const { return games_; }
  const MpSystemLobbyGame& GetCurrentGame() const { return game_; }
  bool LobbyHasCreatedGame() const { return created_; }
  bool LobbyHasJoinedGame() const { return joined_; }
  bool LobbyIsStarting() const { return starting_; }
  bool LobbyGameStarted() const { return game_started_; }
  bool LobbyHasUserCreatedAGame() const;
  bool LobbyHasPlayerStartedGame() const;
  int LobbyGetNumPlayersThatHaveJoinedGame(const MpSystemLobbyGame* game) const;
  int LobbyGetPlayerNumberInLobbyGame(EngUInt16 table_id, MpUserID user_id, char report) const;
  MpSystemLobbyGamePlayer* LobbyGetCurrentGamePlayerFromIDs(EngUInt16 table_id, MpUserID user_id, char report);
  int LobbyGetPlayerNumForLobbyGamePlayerNum(int slot) const;
  int LobbyGetCurrentGameHostsPlayerNumber() const;
  int LobbyGetOurPlayerNumberInLobbyGame(char report) const;
  int LobbyGetOurGamePlayerNumberInCurrentGame(char report) const;
  MpSystemLobbyGamePlayer* LobbyGetOurPlayerInCurrentGame(char report);
  const MpSystemIncomingRequest& GetIncomingRequest() const { return request_; }
  // A join client (null outside 0 to 15) and the count of those in use.
  const MpSystemJoinSearchClient* GetJoinClient(int i) const;
  int GetNumJoinClients() const;
  // The punch-through client attached to the lobby peer since the login, or null.
  NatPunchthroughClient* GetNatPunchthroughClient() const { return npc_.get(); }
  // The join search with its punch-through table.
  const MpSystemJoinSearch* GetJoinSearch() const { return search_.get(); }
  const char* GetLobbyStatusText() const { return status_text_; }

 private:
  friend class MpSystemFuzzAccess;
  friend class MpSystemTestAccess;
  void SetError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The lobby peer exists and works (checked quietly when there is none).
  bool PeerWorks() const { return peer_.net && MpBaseIsPeerOk(&peer_); }
  // The end of a blocking wait that many seconds from now; false once it has
  // passed or the waits are aborted (then the last error says so).
  bool KeepWaiting(double end);
  bool WaitForConnection();
  bool WaitForInitResponse();
  EngUInt16 WaitForLoginAnswer(double seconds);
  void RemovePeersAfterLogout(char disconnect, char destroy);
  // After a failed connection to the lobby server: the address the next
  // attempt uses (the built-in one, or on the second attempt the web
  // script's "GetServerIP.cgi" answer).
  void ServerAddressFallback();
  // The login's STUN step: asks the STUN servers when due (see MpSystemUseStun).
  void LoginQueryStun(EngUInt16 port);
  // The LOGIN_TICKET before the login; false (the last error set) when it is
  // required (an online room) and there is no ticket.
  bool SendLoginTicket(bool required);
  void ControlResetVars();

  void FillEntry(MpSystemPlayerList* e, const FhsPlayerRecord& r) const;
  int ProcessPlayerDetailsMessages(unsigned char number, const unsigned char* data, EngUInt32 length);
  int ProcessConnectionPacket(const MpNetPacket* p, char allow_logout);

  // Lobby games.
  void Event(int event, int value = 0);
  void SetStatusText(const char* text);
  bool LoggedInWithTableId() const { return info_ && table_id_ && ControlIsUserLoggedIn(); }
  // Logged in with a table id and idle, as every lobby request needs; false
  // after logging why under func.
  bool LobbyReadyForRequest(const char* func) const;
  void ZeroCurrentGame();
  void DropCurrentGame();  // peers removed, game zeroed, flags cleared, details sent
  void SetSlotStatus(MpSystemLobbyGamePlayer* slot, int status, int result);
  void RemoveSlot(int slot);
  bool ProcessGamesList(const unsigned char* data, EngUInt32 length);
  void BuildCompact(MpSystemLobbyGameCompact* out) const;
  bool SendJoinResult(const MpBasePeerID* to, EngUInt16 target_table_id, MpUserID target_user_id, int result);
  // LOBBY_JOIN_RESULT from us to a host, through the lobby server (an
  // invitation's answer when there is no connection to the host).
  bool SendJoinResultToServer(EngUInt16 host_table_id, MpUserID host_user_id, int result);
  // How far we help a join with this player: fully when our player asked
  // for or accepted it and it is still under way; at the address the lobby
  // saw only, when we host a game open to joins and the player is not yet
  // in it (a join from the list, which its player has not answered); not
  // at all otherwise.
  enum JoinHelp { JOIN_HELP_NONE, JOIN_HELP_SEEN_ONLY, JOIN_HELP_FULL };
  JoinHelp JoinConsented(EngUInt16 table_id, MpUserID user_id) const;
  // Tells the punch-through client the players it may punch towards.
  void UpdatePunchPartners();
  void SetGameId(const char* gid);
  // LOBBY_GAME_STARTED for the game we host in an online room; false when
  // there is nothing to tell (then the start needs no game id).
  bool SendGameStarted();
  // On a player that joined an online room's game whose start was recorded:
  // the game's id back to the lobby server as it starts the game (START_GAME).
  void SendGameIdBack();
  bool ProcessGameId(const unsigned char* data, EngUInt32 length);
  bool SendJoinRequestToServer(int slot);
  // The join search's host side.
  const MpSystemPlayerList* JoinSearchFindPlayer(EngUInt16 table_id, MpUserID user_id) override;
  const MpSystemPlayerList* JoinSearchFindPlayerByGuid(const MpNetGuid& guid) override;
  void JoinSearchSendForward(EngUInt16 table_id, MpUserID user_id) override;
  bool JoinSearchConnected(MpSystemJoinSearchClient* client) override;
  void JoinSearchFinished(MpSystemJoinSearchClient* client) override;
  int JoinClientIndex(const MpSystemJoinSearchClient* client) const;
  // NAT punch-through: the client attached after the login (taken down
  // with the peer), the slots' statuses 9 and 10, and its results.
  void StartNatPunchthrough();
  void StopNatPunchthrough();
  bool LobbyJoinNatStep(int slot, double now);
  void LobbyJoinProcessNatPTMessage(const MpNetPacket* packet);
  // Hole punching: LOBBY_JOIN_FORWARD_V6 from us to a player, through the
  // server (when to_server) and to the player's addresses.
  // sender names the sender in the log; index the join client or slot (-1 none).
  bool BuildForward(EngUInt16 table_id, MpUserID user_id, FhsLobbyJoinForwardMsg* m, char sender, int index) const;
  void SendForwardToAddress(const FhsLobbyJoinForwardMsg& m, const char* ip, EngUInt16 port, const char* net_ip);
  // Whether a datagram may go to a private address another player declared
  // (not the one the lobby saw): only on one of our own networks, a few
  // times a minute for each endpoint; one is counted when it may.
  bool MayTryDeclaredLanAddress(const char* ip, EngUInt16 port);
  // The other player's addresses from its PEER_JOIN_V6 (the lobby's lists
  // carry none) into its entry and its join clients; within a join our
  // player has not answered yet only the address the lobby saw.
  void NoteJoinAddresses(const FhsPeerJoinMsg& m, JoinHelp help);
  void AnswerPeerJoin(const FhsPeerJoinMsg& m);
  void PunchForSlot(int slot, double now);
  void ShowRequest(int kind, const MpSystemPlayerList* player, int join_client, const MpBasePeerID* peer_id);
  bool StartWaitStep();  // one pass of the host's wait for its players
  void FailStart(const char* why, int slot);
  void FinishStart();

  // Players' details.
  std::atomic<char> in_lobby_{1};
  std::atomic<char> sleeping_{0};
  std::atomic<char> details_changed_{0};
  bool players_loaded_ = false;
  double next_players_list_time_ = 0;
  double next_details_sweep_ = 0;

  // Lobby games (lobby thread).
  std::vector<MpSystemLobbyGame> games_;
  MpSystemLobbyGame game_;
  bool created_ = false, joined_ = false, starting_ = false, game_started_ = false;
  char requested_name_[MPS_GAME_NAME_SIZE];
  bool details_request_ = false;
  double details_request_time_ = 0;
  bool games_update_ = false;
  double games_update_time_ = 0;
  // The join clients' connection search and the punch-through table.
  std::unique_ptr<MpSystemJoinSearch> search_;
  // Other systems' connections to our peer until their first join step (a
  // join client's JOIN_CONNECT_1): a stranger's is closed in time.
  std::unique_ptr<MpSystemHelloWatch> strangers_;
  void CloseStrangers(bool all);
  // Attached to the lobby peer after the login; the facilitator is the
  // lobby server's address with the punch-through port.
  std::unique_ptr<NatPunchthroughClient> npc_;
  MpNetSystemAddress facilitator_;
  double next_slot_punch_ = 0;     // sender C: one burst per 0.1 s for all slots
  double next_slot_punch_real_ = 0;
  double next_peer_join_ = -1;     // sender A: -1 until the first PEER_JOIN_V6 starts the clock
  double next_peer_join_real_ = 0;
  std::vector<MpNetGuid> punch_partners_;  // as the punch-through client was last told
  bool punch_others_seen_only_ = false;
  // Forwards to the LAN endpoints other players declared.
  MpNatDeclaredLan lan_forwards_;
  // The game id of the current lobby game's start, and the host's wait for it.
  mutable std::mutex game_id_mutex_;
  char game_id_[MPS_HEX32_SIZE] = "";
  double game_id_wait_until_ = 0;  // real seconds; 0 when not waiting
  double next_opening_log_ = 0;
  // Our join to a host busy with another player's request is made again
  // (JOIN_CONNECT_3) once a second, for a while (real seconds; 0: none).
  double busy_since_ = 0, busy_retry_at_ = 0;
  MpSystemIncomingRequest request_;
  char status_text_[128];
  LobbyEventCallback event_cb_ = nullptr;
  void* event_cb_context_ = nullptr;
  void (*request_posted_cb_)(void*) = nullptr;
  void* request_posted_context_ = nullptr;
  void RequestPosted() {
    if (request_posted_cb_) request_posted_cb_(request_posted_context_);
  }
  GetConnectedGameCallback get_game_cb_ = nullptr;
  ConnectionCompleteCallback complete_cb_ = nullptr;
  void* start_cb_context_ = nullptr;
  // The host's wait for its players after the start.
  MpSystemConnectedGame* start_game_ = nullptr;
  bool start_waiting_ = false;
  bool start_ready_[MPS_MAX_GAME_PLAYERS];
  double start_deadline_ = 0, start_next_send_ = 0;
  // Requests from the main thread: the arguments under the mutex, the flags atomic.
  std::mutex request_mutex_;
  std::atomic<char> req_create_{0}, req_join_{0}, req_invite_{0}, req_start_{0}, req_end_{0}, req_answer_{0};
  int req_join_index_ = -1;
  signed char req_invite_list_[MPS_MAX_PLAYERS_ONLINE];
  int req_invite_count_ = 0;
  char req_accept_ = 0, req_timed_out_ = 0;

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
  double real_last_contact_ = 0;  // real seconds of the same contact
  double (*silence_real_clock_)() = nullptr;
  double SilenceRealNow() const;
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
  std::atomic<bool> abort_waits_{false};
  LobbyTicketSource ticket_source_ = nullptr;
  void* ticket_source_context_ = nullptr;
  // The reconnection after a forced logout.
  bool reconnecting_ = false;
  double next_reconnect_ = 0;
  double reconnect_delay_ = 0;
};
