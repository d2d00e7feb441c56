// The pre-game room of a network game: the one object that carries a started
// lobby (or direct-address) game from the hand-over until the players part.
// It owns the adopted peer and is at once
// - the room: every player's details, settings and the game's server
//   variables are collected, the players press Start and the game starts;
// - the message transport of a star: guests talk only to the host, the host
//   handles and relays (MpPreGameMessages.cpp); the host's own player sends
//   to the host like everyone else, but the host delivers such messages (and
//   its sends to all players) to itself at once, inside the send;
// - the connection watch: pings, silences, reconnects, departures, the move
//   of the host role to the next present player, and the votes to end the
//   game or to let a player leave (MpPreGameWatch.cpp);
// - the agreement on who hosts: a machine that lost its host (or, the host,
//   every other player) asks the others where the game is, with the one
//   message that goes straight from player to player; the host's role moves
//   only when the others lost the host too (MpPreGameAgree.cpp).
//
// The room knows nothing of the card game. The game reaches it through the
// thirteen screen callbacks (MpPgScreenCallbacks) and the game's message
// callbacks (SetupUserMessageCallbacks); settings and server variables pass
// as opaque blocks of bytes.
//
// Trust: a guest accepts frames from the host's GUID only; the host takes
// every player's number from the GUID the packet came from, never from the
// message, and refuses a message about another player's seat, and system chat
// lines and game-ended messages that do not come from its own player. Every
// message's size is checked before it is read, and a compressed payload may
// not inflate beyond MP_PG_MAX_INFLATED bytes.
//
// Concurrency: main thread only. The room's mutex guards the per-player
// records and is never held across a send or a call out, because a message
// the host sends to itself is handled inside the send; a handler that cannot
// take the mutex drops its message rather than run unlocked.
//
// Every operation logs its failure under its own name and returns 0 (false)
// or null; the room stays usable.
#pragma once

#include <cstddef>
#include <vector>

#include "EngMutex.h"
#include "EngTypes.h"
#include "MpBase.h"
#include "MpRealClock.h"
#include "MpSystemHelloWatch.h"

struct MpSystemConnectedGame;
class EngTexture;
class MpPreGameControl;

// The page the connection watch reads to learn whether this machine reaches
// the internet (a setting of the deployment): by default the web service's
// "network" page; an empty value turns the check off (every read counts as
// reachable), for a LAN without the internet.
#define MP_PG_SETTING_INTERNET_CHECK "InternetCheckAddress"
// The page's address for the check into buffer; 0 when the check is off or
// the address does not fit.
char MpPgInternetCheckAddress(char* buffer, int size);

enum {
  MP_PG_MAX_PLAYERS = 11,
  MP_PG_FRAME_BYTE = 98,  // byte 0 of a room frame; 198 on the wire
  MP_PG_FRAME_HEADER = 4,
  MP_PG_DIRECTION_TO_HOST = 10,
  MP_PG_DIRECTION_FROM_HOST = 11,
  // Straight from one player to another, not through the host: only the
  // view of who hosts (MP_PG_HOST_VIEW).
  MP_PG_DIRECTION_BETWEEN_PLAYERS = 12,
  MP_PG_PLAYER_DETAILS_MESSAGE_SIZE = 192,
  MP_PG_SYSTEM_SENDER = -99,
  MP_PG_CHAT_MAX_TEXT = 1024,
  MP_PG_MAX_INFLATED = 1024 * 1024,  // the most a compressed payload may inflate to
  MP_PG_MAX_SETTINGS = 64 * 1024,
  MP_PG_STATE_NOT_ASKED = 0,
  MP_PG_STATE_ASKED = 1,
  MP_PG_STATE_RECEIVED = 2,
  MP_PG_STATE_COMPLETE = 10,
};

// Why a player left.
enum MpPgPlayerLeftReason : EngInt32 {
  MP_PG_LEFT_NONE = 0,
  MP_PG_LEFT_QUIT = 1,
  MP_PG_LEFT_AGREEMENT = 2,
  MP_PG_LEFT_QUIT_COUNTS = 3,
  MP_PG_LEFT_DID_NOT_PLAY = 4,
  MP_PG_LEFT_NO_PENALTY = 5,
  MP_PG_LEFT_DISCONNECTED_GAME = 6,
  MP_PG_LEFT_DISCONNECTED_HOST = 7,
  MP_PG_LEFT_SETUP_ERROR = 8,
  MP_PG_LEFT_HOST_BROKE_RULES = 9,  // a guest refused a move of its host
};

// The room's own messages (71 to 127); game messages are below 70.
enum MpPgMessageId : unsigned char {
  MP_PG_WANT_INITIAL_MSG_S = 71,
  MP_PG_PLAYER_IN_MENUS_S = 72,
  MP_PG_WANT_PLAYER_DETAILS_S = 73,
  MP_PG_PLAYER_DETAILS_S = 74,
  MP_PG_DID_SERVER_GET_AVATARS_S = 75,
  MP_PG_WANT_AVATAR_S = 76,
  MP_PG_AVATAR_DETAILS_S = 77,
  MP_PG_AVATAR_PART_S = 78,
  MP_PG_CLIENT_GOT_AVATARS_S = 79,
  MP_PG_WANT_SERVER_VARS_S = 80,
  MP_PG_WANT_PLAYER_SETTINGS_S = 81,
  MP_PG_PLAYER_SETTINGS_S = 82,
  MP_PG_RESUME_GAME_TURN_RESPONSE_S = 83,
  MP_PG_WANT_RESUME_GAME_DATA_S = 84,
  MP_PG_RESUME_GAME_DATA_S = 85,
  MP_PG_CANCEL_RESUME_GAME_S = 86,
  MP_PG_CHAT_S = 87,
  MP_PG_START_BUTTON_S = 88,
  MP_PG_PING_S = 89,
  MP_PG_GAME_SUSPENDED_S = 90,
  MP_PG_GAME_END_REQUEST_S = 91,
  MP_PG_GAME_ENDED_S = 92,
  MP_PG_PLAYER_LEAVE_REQUEST_S = 93,
  MP_PG_PLAYER_LEFT_S = 94,
  MP_PG_HOST_VIEW = 95,  // between players (MpPgHostView)
  MP_PG_INITIAL_MSG_C = 100,
  MP_PG_WANT_PLAYER_DETAILS_C = 101,
  MP_PG_PLAYER_DETAILS_C = 102,
  MP_PG_WANT_AVATAR_C = 103,
  MP_PG_AVATAR_DETAILS_C = 104,
  MP_PG_AVATAR_PART_C = 105,
  MP_PG_SERVER_GOT_AVATARS_C = 106,
  MP_PG_DID_CLIENT_GET_AVATARS_C = 107,
  MP_PG_SERVER_VARS_C = 108,
  MP_PG_WANT_PLAYER_SETTINGS_C = 109,
  MP_PG_PLAYER_SETTINGS_C = 110,
  MP_PG_RESUME_GAME_TURN_C = 111,
  MP_PG_WANT_RESUME_GAME_DATA_C = 112,
  MP_PG_RESUME_GAME_DATA_C = 113,
  MP_PG_RESUME_GAME_READY_C = 114,
  MP_PG_CANCEL_RESUME_GAME_C = 115,
  MP_PG_CHAT_C = 116,
  MP_PG_START_BUTTON_C = 117,
  MP_PG_START_GAME_C = 118,
  MP_PG_PING_C = 119,
  MP_PG_GAME_SUSPENDED_C = 120,
  MP_PG_GAME_END_REQUEST_C = 121,
  MP_PG_GAME_ENDED_C = 122,
  MP_PG_PLAYER_LEAVE_REQUEST_C = 123,
  MP_PG_PLAYER_LEFT_C = 125,
  MP_PG_IN_GAME = 126,
  MP_PG_NOT_IN_GAME = 127,
  MP_PG_FIRST_ROOM_MESSAGE = 70,
};

// A player's details, 188 bytes; in messages the multi-byte fields are in
// network byte order, in the room in host order.
#pragma pack(push, 1)
struct MpPgPlayerDetails {
  signed char state;  // 0 not asked, 1 asked, 2 received, 10 complete
  char zero1[3];
  EngUInt32 player_id;  // lobby table id + 1000
  EngUInt16 user_id;
  char name[64];
  char country_code[3];
  char platform;
  EngUInt16 rating;
  EngUInt16 previous_rating;
  char zero2[2];
  char address[64];
  EngUInt16 port;
  char guid[32];
  char zero3[2];
  char avatar;
  char zero4[3];
};
#pragma pack(pop)
static_assert(sizeof(MpPgPlayerDetails) == 188, "player details are 188 bytes");
static_assert(offsetof(MpPgPlayerDetails, player_id) == 4 && offsetof(MpPgPlayerDetails, user_id) == 8 &&
                  offsetof(MpPgPlayerDetails, name) == 10 && offsetof(MpPgPlayerDetails, country_code) == 74 &&
                  offsetof(MpPgPlayerDetails, platform) == 77 && offsetof(MpPgPlayerDetails, rating) == 78 &&
                  offsetof(MpPgPlayerDetails, previous_rating) == 80 && offsetof(MpPgPlayerDetails, address) == 84 &&
                  offsetof(MpPgPlayerDetails, port) == 148 && offsetof(MpPgPlayerDetails, guid) == 150 &&
                  offsetof(MpPgPlayerDetails, avatar) == 184,
              "player details layout");

// A player's game settings: an opaque block owned by the room.
struct MpPgPlayerSettings {
  char state;
  EngUInt32 size;
  unsigned char* data;
};

// A player's picture as the avatar exchange holds it (MpPreGameAvatars.cpp).
enum {
  MP_PG_AVATAR_PART_SIZE = 10000,
  MP_PG_AVATAR_MAX_PARTS = 255,
  MP_PG_AVATAR_MAX_SIZE = MP_PG_AVATAR_PART_SIZE * MP_PG_AVATAR_MAX_PARTS,
  MP_PG_AVATAR_STATE_NONE = 0,
  MP_PG_AVATAR_STATE_ASK = 1,
  MP_PG_AVATAR_STATE_ASKED = 2,
  MP_PG_AVATAR_STATE_DONE = 10,
};
struct MpPgPlayerAvatar {
  signed char state;   // 0 not looked at, 1 ask at the next pass, 2 asked, 10 done
  signed char status;  // 0 unknown, 1 has a picture (details known), -1 none
  char* file_path;     // owned: the local picture, or the cache file once complete
  char extension[5];
  unsigned char blend_type;
  EngTexture* texture;  // owned
  unsigned char* data;  // owned
  EngUInt32 data_size;
  unsigned char part_count;
  unsigned char next_part;
  unsigned char digest[16];  // the details' MD5 digest of the picture (version 2)
  char has_digest;
};

// The number of 10,000-byte parts of a picture of size bytes (rounded up).
EngUInt32 MpPgAvatarPartCount(EngUInt32 size);
// The length part must have in a picture of size bytes: 10,000 for every
// part but the last, the rest for the last; 0 for a part beyond the count.
EngUInt32 MpPgAvatarPartLength(EngUInt32 size, EngUInt32 part);
// The cache file's name for a picture: never the peer's own text. In
// competitive and casual games (types 2 and 3) the hex MD5 digest of the
// owner's name, else "Avatar_<profile>_<seat>"; then "." and the extension,
// which must be png, jpg or tga (any case; written in lower case). 0 with
// the reason logged when the extension is refused.
char MpPgAvatarCacheFileName(char game_type, const char* owner_name, int profile_number, int seat,
                             const char* extension, char* out, size_t size);
// The MD5 digest (RFC 1321) of the bytes; null data or a zero length give
// "Bad parameters." and leave the digest as it is.
void MpPreGameControl_GetMd5HashOfData(const void* data, EngUInt32 length, unsigned char digest[16]);

// Where the negotiation to resume a saved network game stands on this
// machine (MpPreGameResume.cpp).
enum MpPgResumeGameState : EngInt32 {
  MP_PG_RESUME_UNSET = 0,
  MP_PG_RESUME_NOT_CHECKED = 1,
  MP_PG_RESUME_WAITING_FOR_TURN = 2,
  MP_PG_RESUME_GOT_TURN = 3,
  MP_PG_RESUME_WAITING_FOR_SERVER = 4,
  MP_PG_RESUME_SHOWING_RESUME_POPUP = 5,
  MP_PG_RESUME_SHOWING_REQUEST_POPUP = 6,
  MP_PG_RESUME_AWAITING_READY_MSG = 7,
  MP_PG_RESUME_READY_TO_RESUME = 8,
  MP_PG_RESUME_OFF = 9,
};
// A player's answer when the host asks it about a saved game.
enum {
  MP_PG_RESUME_ANSWER_NONE = -1,
  MP_PG_RESUME_ANSWER_DECLINE_OWN = 0,
  MP_PG_RESUME_ANSWER_WANT_OWN = 1,
  MP_PG_RESUME_ANSWER_REFUSE = 10,
  MP_PG_RESUME_ANSWER_AGREE = 11,
  MP_PG_RESUME_ANSWER_READY = 20,
  MP_PG_RESUME_HEADER_SIZE = 8,
  // Error codes of CANCEL_RESUME_GAME: the saved game was not received right,
  // or the player knows the game went on after it was saved.
  MP_PG_RESUME_ERROR_RECEIVING = 1,
  MP_PG_RESUME_ERROR_PLAYED_PAST = 2,
};
const char* MpPgGetResumeGameStateString(EngInt32 state);

// The game's saved network game. get: a new EngMalloc copy and its size, or
// null when there is none (for_sending clear: only asked whether one exists).
typedef void* (*MP_PG_GET_SAVED_GAME_CB)(MpPreGameControl* room, EngUInt32* size, char for_sending, void* context);
// check (a saved game arrived) and start (the room's game start resumes it):
// 1 for success; a check's failure is 0, or the error code that ends the
// negotiation (MP_PG_RESUME_ERROR_*, 0 counting as RECEIVING).
typedef char (*MP_PG_SAVED_GAME_CB)(MpPreGameControl* room, const void* data, EngUInt32 size, char flag,
                                    void* context);
typedef void (*MP_PG_SAVED_GAME_DECLINED_CB)(MpPreGameControl* room, void* context);
// A player's cancel ended the negotiation here: who, whether it did not
// want the game, its error code (0 none).
typedef void (*MP_PG_RESUME_CANCELLED_CB)(MpPreGameControl* room, signed char player, char does_not_want, char error,
                                          void* context);
// The resume's popups: a yes/no question (answered later through
// ResumeOwnGamePopupAnswer or ResumeRequestPopupAnswer) or a notice shown for
// seconds; close: the open popup goes away unanswered.
typedef void (*MP_PG_POPUP_CB)(MpPreGameControl* room, char question, const char* text, double seconds, char close,
                               void* context);

// A game message handed to the game (kind 1).
enum MpPgMessageType { MP_PG_MESSAGE_TYPE_USER = 1 };
struct MpPgMessageInfo {
  signed char player;
  unsigned char number;
  const void* data;  // valid during the call only
  EngUInt32 length;
};

typedef void (*MP_PG_VOID_CB)(MpPreGameControl* room, void* context);
typedef void* (*MP_PG_SERVER_VARS_CB)(MpPreGameControl* room, char get, const void* data, EngUInt32* size,
                                      void* context);
typedef void (*MP_PG_FILL_SETTINGS_CB)(MpPreGameControl* room, void* buffer, EngUInt32* size, void* context);
typedef char (*MP_PG_START_GAME_CB)(MpPreGameControl* room, void* context);
typedef void (*MP_PG_GRAPHICS_CB)(MpPreGameControl* room, char created, void* context);
typedef char (*MP_PG_PLAY_TIMED_OUT_CB)(MpPreGameControl* room, char reset, void* context);
typedef void (*MP_PG_PLAYER_LEFT_CB)(MpPreGameControl* room, char player, MpPgPlayerLeftReason reason,
                                     void* context);
typedef char (*MP_PG_TAKE_OVER_CB)(MpPreGameControl* room, char player, MpPgPlayerLeftReason reason, char ask_only,
                                   void* context);
typedef void (*MP_PG_DISCONNECTED_CB)(MpPreGameControl* room, MpPgPlayerLeftReason reason, const char* text,
                                      void* context);
typedef char (*MP_PG_MESSAGES_CB)(char to_host, MpPgMessageType type, const MpPgMessageInfo* info, void* context);
typedef const char* (*MP_PG_GET_MESSAGE_NAME_CB)(unsigned char number, void* context);
typedef void (*MPS_GAME_HAS_STARTED_CB)(char started, void* context);
typedef void (*MP_PG_DELAY_TICK_CB)(MpPreGameControl* room, void* context);
// A chat line shown to the local player: the sender's name (null for a
// system line) and the text. Stands in for the chat box while none is made.
typedef void (*MP_PG_CHAT_LINE_CB)(MpPreGameControl* room, const char* name, const char* text, void* context);

// The thirteen screen callbacks, in their slot order.
struct MpPgScreenCallbacks {
  MP_PG_VOID_CB init_and_start_screen = nullptr;      // 1
  MP_PG_VOID_CB setup_buttons = nullptr;              // 2
  MP_PG_VOID_CB update_buttons = nullptr;             // 3
  MP_PG_VOID_CB clear_buttons = nullptr;              // 4
  MP_PG_SERVER_VARS_CB server_vars = nullptr;         // 5
  MP_PG_FILL_SETTINGS_CB fill_player_settings = nullptr;  // 6
  MP_PG_START_GAME_CB start_game = nullptr;           // 7
  MP_PG_VOID_CB return_to_screen = nullptr;           // 8
  MP_PG_GRAPHICS_CB graphics = nullptr;               // 9
  MP_PG_PLAY_TIMED_OUT_CB play_timed_out = nullptr;   // 10
  MP_PG_PLAYER_LEFT_CB player_left = nullptr;         // 11
  MP_PG_TAKE_OVER_CB take_over_player = nullptr;      // 12
  MP_PG_DISCONNECTED_CB disconnected = nullptr;       // 13
};

// What a player knows of who hosts the game, sent straight to another
// player of the room (not through the host) while it has lost its host (a
// guest) or every other player (the host), and as the answer: who it takes
// for the host, whether it lost that host, the players who left and those
// it cannot reach now (bit p for player p). Who hosts is agreed this way, not
// decided alone (MpPreGameAgree.cpp). 8 bytes: sender, host, lost (0/1),
// answer wanted (0/1), left (16 bits, big-endian), unreachable (16 bits).
enum { MP_PG_HOST_VIEW_SIZE = 8 };
struct MpPgHostView {
  signed char sender = -1;
  signed char host = -1;
  char lost = 0;
  char answer = 0;
  EngUInt16 left = 0;
  EngUInt16 unreachable = 0;
};
// Reads a view: 1 when its size is right, both players are numbers of a
// room (below MP_PG_MAX_PLAYERS), the flags 0 or 1 and the masks hold no
// player beyond them; 0 (*why set) otherwise. The room checks the numbers
// against its own players and the sender against the packet's GUID.
char MpPgReadHostView(const unsigned char* data, EngUInt32 length, MpPgHostView* out, const char** why);
void MpPgWriteHostView(const MpPgHostView& view, unsigned char out[MP_PG_HOST_VIEW_SIZE]);

// The size a room message must have, checked before anything reads it:
// 1 when length suits the number, else 0 with *why set to the reason's text.
// Numbers below 70 (game messages) and those without a fixed size pass.
char MpPgCheckMessageLength(unsigned char number, EngUInt32 length, const char** why);
// Big-endian 32-bit fields of the room's messages.
EngUInt32 MpPgReadBE32(const unsigned char* p);
void MpPgWriteBE32(unsigned char* p, EngUInt32 v);
// A received packet read as a room frame: 1 with its fields when byte 0 is
// 198 and it holds at least the 4-byte header and a direction of 10, 11 or
// 12; 0 otherwise.
char MpPgReadFrame(const unsigned char* data, size_t length, unsigned char* number, unsigned char* direction,
                   unsigned char* compressed, const unsigned char** payload, EngUInt32* payload_length);

class MpPreGameControl {
 public:
  explicit MpPreGameControl(void* game);
  ~MpPreGameControl();
  MpPreGameControl(const MpPreGameControl&) = delete;
  MpPreGameControl& operator=(const MpPreGameControl&) = delete;

  // --- Set-up -----------------------------------------------------------------
  void SetupCallbacks(const MpPgScreenCallbacks& callbacks, void* context);
  void SetChatLineCallback(MP_PG_CHAT_LINE_CB cb, void* context);
  // Shows a line in this machine's chat only (through the chat-line
  // callback); a null name is a system line, shown without a sender.
  void ShowChatLine(const char* name, const char* text);
  void SetDebugLevels(char room, char messages, char resume, char avatars);
  // The clock of real time the room bounds its waits with: the settling of
  // the room (the host's answers: the initial message, every present
  // player's details, settings and picture, the server variables, each
  // settings block matching the host's) and the gap that
  // tells this machine was stopped or asleep. Real time, so that an engine
  // clock that runs fast (a headless tool) or jumps never cuts a real wait
  // short. Null restores the steady clock; tests give their own.
  void SetRealClock(MpRealClockFunc clock, void* context);
  // Whether the peer layer still holds a live connection to a player's
  // machine (the host's, on a guest). While it does the watch never gives
  // that machine up: the layer hears it (its acks and resends), and only a
  // reliable stream held up behind a lost datagram on a slow, lossy line is
  // silent. Null restores the peer layer's answer; tests give their own.
  typedef char (*MpLinkUpFunc)(void* context, int player);
  void SetLinkUpCheck(MpLinkUpFunc check, void* context);
  // Takes the record's peer (the room owns it from now on) and players;
  // see the header comment. False leaves the room unusable.
  char SetupFromConnectedGame(char game_type, MpSystemConnectedGame* game, MPS_GAME_HAS_STARTED_CB started_cb,
                              void* started_context, char log_details, char chat_option);
  // A room without a network, for tests and fuzzing: hosting with the local
  // player 0, or a guest with the local number given, and the player count
  // (a guest's stays unknown until its initial message), in a game of the
  // type (10, a direct game, unless given; 2 and 4 are rated). Nothing is
  // sent to other players: sends to them fail.
  char SetupWithoutNetwork(char hosting, int local_player, int num_players, char game_type = 10);
  void Exit();

  // --- The room (the pre-game screen's callbacks) -----------------------------
  void OnStartingCB();
  void OnTickCB();
  void OnStartCB();
  void ClearButtons();
  void UpdateButtons(char now);
  void ServerVarsUpdated();
  // From the server-variables callback (get 0): the game cannot use the
  // block the host sent; the room asks for it again, and its settling stays
  // bounded, instead of counting the variables as received.
  void RefuseServerVars() { server_vars_refused_ = 1; }
  void LocalPlayerSettingsUpdated(char send);
  void ResetForRestartingAfterGameEnd();
  char UpdatePlayersRatings(EngInt16 count, const EngUInt16* ratings);
  // Whether the Start button can be pressed now (the enable rule): the room
  // has settled, another player is present, every present player's
  // settings match the host's and the local player has not pressed it yet.
  // Players who left are not waited for: their seats go to computer players.
  char CanStart();

  // The engine time by which the room needs its next tick when no message
  // arrives: OnTickCB's (in_room 1, the room's screen) or TickExternal's
  // (0, at the table). At once while that tick has work in hand (a host
  // change or take-over to finish, pictures to make; in the room also
  // buttons to update and a departure's steps). Else in the room within
  // kRestTickSeconds (its steps and retries run in seconds), at the table
  // at the connection watch's next timer (pings, silences, reconnects,
  // votes, the play watch), kTableRestSeconds at most. A message that
  // arrives on the room's peer wakes the program's main loop at once
  // (EngMainWakeForTick), so the loop may rest until then.
  double NextTickTime(char in_room) const;
  static constexpr double kRestTickSeconds = 0.25;
  static constexpr double kTableRestSeconds = 1.0;

  // --- While the game runs -----------------------------------------------------
  char TickExternal();
  char CanGameProcessInput();
  char SetupUserMessageCallbacks(MP_PG_MESSAGES_CB cb, MP_PG_GET_MESSAGE_NAME_CB name_cb, void* context);
  char ProcessIncomingMessageWhilePlaying(char to_host, char player, unsigned char number, const void* data,
                                          EngUInt32 length);
  char ProcessServerChatMessage(char player, const void* data, EngUInt32 length);
  char ProcessClientIncomingChatMessage(const void* data, EngUInt32 length);

  // --- Queries -------------------------------------------------------------------
  char IsSetup();
  char IsOk();
  char IsHosting() const { return hosting_; }
  int GetLocalPlayerNum() const { return local_player_; }
  int GetNumPlayers() const { return num_players_; }
  int GetHostPlayerNum() const { return host_player_; }
  char GetGameType() const { return game_type_; }
  char IsRated() const { return rated_; }
  char GetStartState() const { return start_state_; }
  char HaveAllDetails() const { return all_details_; }
  char HaveServerVars() const { return server_vars_received_; }
  char IsWaitingForInitialMessage() const { return waiting_initial_; }
  MpPgPlayerDetails* GetPlayerDetails(char n);
  const char* GetPlayerName(char n);
  const char* GetLocalPlayerName();
  MpPgPlayerSettings* GetPlayerSettings(char n);
  MpPgPlayerSettings* GetLocalPlayerSettings() { return GetPlayerSettings(static_cast<char>(local_player_)); }
  char GetPlayerNumForUserIdAndName(EngUInt16 user_id, const char* name, char report);
  char IsAnotherPlayerPresent();
  // Whether a player left during the game being played (or the game just
  // over, until the room is reset for the next one); a departure in the room
  // itself does not count, nor one of an earlier game.
  char HasAPlayerLeft();
  char HasPlayerStarted(int n) const { return n >= 0 && n < MP_PG_MAX_PLAYERS ? started_[n] : 0; }
  MpBasePeer* GetPeer() { return &peer_; }
  const std::vector<unsigned char>& GetGameChatLog() const { return chat_log_; }
  int GetGameChatLogCount() const { return chat_log_count_; }
  void RemoveGameChatTexts();

  // --- Avatar exchange (MpPreGameAvatars.cpp) ----------------------------------
  // Where the pictures come from and go: the local player's picture file
  // (null: none) with its blend type, the cache folder (null: "Avatars/Online"
  // in the data folder) and the local profile's number for the cache names
  // of private games. Any time before the screen starts.
  void AvatarsSetSources(const char* local_picture, unsigned char blend_type, const char* cache_folder,
                         int profile_number);
  char AvatarsFillOurAvatarDetailsIfNeeded();
  char AvatarsTick();
  void AvatarsResetVarsForNewGame() {}
  char AvatarsCreateGraphics(char player);
  void AvatarsDestroyGraphics(char player);
  // The room's graphics (the avatar textures) for one player or, negative,
  // all: made, then the screen's graphics callback with 1; destroyed after
  // the callback with 0, so that nothing holds a texture being destroyed.
  char CreateGraphics(char player);
  void DestroyGraphics(char player);
  void AvatarsFreeData();
  void AvatarsExit();
  // Player n's picture as a texture, null when it has none (or no device).
  EngTexture* GetPlayerAvatar(char n);
  // Player n's picture file (the local picture or the cache file), null when
  // the exchange has none for it.
  const char* GetPlayerAvatarFile(char n);
  const MpPgPlayerAvatar* GetPlayerAvatarRecord(char n) const {
    return n >= 0 && n < MP_PG_MAX_PLAYERS ? &avatars_[static_cast<int>(n)] : nullptr;
  }
  // The exchange is over for this machine (the room goes on to the resume).
  char AvatarsFinished() const { return avatars_finished_; }
  // What the status line tells of the exchange: the host has every
  // player's picture (as the host said so), this machine has them all, and
  // (on the host) every player has them all.
  char ServerGotAllAvatars() const { return server_got_all_avatars_; }
  char GotAllAvatars() const { return got_all_avatars_; }
  char AllPlayersGotAvatars() const { return all_players_got_avatars_; }
  char AvatarsIncomingDidServerGetAvatarsMessage(char sender, const unsigned char* data);
  char AvatarsServerGotWantAvatarMessage(char sender, const void* data, EngUInt32 length);
  char AvatarsIncomingAvatarDetailsMessageAtServer(char sender, const void* data, EngUInt32 length);
  char AvatarsIncomingAvatarPartMessageAtServer(char sender, const void* data, EngUInt32 length);
  char AvatarsIncomingClientGotAvatarsMessage(char sender, const unsigned char* data);
  char AvatarsClientGotWantAvatarMessage(char sender, const void* data, EngUInt32 length);
  char AvatarsClientGotAvatarDetailsMessageFromServer(char sender, const void* data, EngUInt32 length);
  char AvatarsIncomingAvatarPartMessage(const void* data, EngUInt32 length);
  char AvatarsClientGotServerGotAvatarsMessageFromServer(char sender, const void* data, EngUInt32 length);
  char AvatarsIncomingDidClientGetAvatarsMessage(char sender, const unsigned char* data);

  // --- Resume of a saved network game (MpPreGameResume.cpp) --------------------
  void SetupSavedGameCallbacks(MP_PG_GET_SAVED_GAME_CB get, MP_PG_SAVED_GAME_CB check, MP_PG_SAVED_GAME_CB start,
                               MP_PG_SAVED_GAME_DECLINED_CB declined, void* context);
  void SetResumePopupCallback(MP_PG_POPUP_CB cb, void* context);
  // Told of each cancel that ends the negotiation on this machine (the
  // saved-game callbacks' context).
  void SetResumeCancelledCallback(MP_PG_RESUME_CANCELLED_CB cb) { saved_cancelled_cb_ = cb; }
  void ResumeInitVars();
  void ResumeResetVarsForNewGame(char full);
  char ResumeSavedGameTick();
  void StopResumingGame(char restart);
  // The room looks for a saved game to resume again, host side included:
  // after a game its players ended before its end, whose state the host
  // has just saved, they may go on with it at once.
  void RestartResumeNegotiation();
  // How long a player has to answer a resume question (shown to it as a
  // countdown); the host waits a little longer for an answer on its way,
  // then tells everyone and ends the negotiation.
  static constexpr double kResumeAnswerSeconds = 30.0;
  static constexpr double kResumeAnswerGraceSeconds = 5.0;
  void SetResumeGameState(MpPgResumeGameState state);
  MpPgResumeGameState GetResumeGameState() const { return resume_state_; }
  char SendTurnResponse(signed char code);
  char SendSavedGame();
  char SetResumeGameDataFromIncomingMessage(const unsigned char* message, EngUInt32 length);
  char AreWeResumingAGame() const {
    return resume_state_ == MP_PG_RESUME_AWAITING_READY_MSG || resume_state_ == MP_PG_RESUME_READY_TO_RESUME;
  }
  const unsigned char* GetResumeGameData(EngUInt32 expected_length, char* ok, char log);
  EngUInt32 GetResumeGameDataLength() const { return static_cast<EngUInt32>(resume_data_.size()); }
  char SendCancelResumeGameProcessToServer(signed char player, char does_not_want, char error);
  // The local player's answers to the two questions.
  void ResumeOwnGamePopupAnswer(char yes);
  void ResumeRequestPopupAnswer(char yes);

  // --- Transport (MpPreGameMessages.cpp) ---------------------------------------
  char MessagesSendMessageToServer(unsigned char number, const void* payload, EngUInt32 length, char compress);
  char MessagesDoSendMessageFromServerToPlayers(char to, char except, unsigned char number, const void* payload,
                                                EngUInt32 length);
  char MessagesSendMessageFromServerToPlayer(char to, unsigned char number, const void* payload, EngUInt32 length) {
    return MessagesDoSendMessageFromServerToPlayers(to, -1, number, payload, length);
  }
  char MessagesSendMessageFromServerToOtherPlayers(char except, unsigned char number, const void* payload,
                                                   EngUInt32 length) {
    return MessagesDoSendMessageFromServerToPlayers(-1, except, number, payload, length);
  }
  char SendChatTextToAllPlayers(char system, char to, char except, const char* text);
  char SendChatTextCB(const char* text);
  char SendServerVarsToPlayer(char player);
  char SendLocalPlayerSettingsToServer();
  signed char MessagesGetMessages();
  // Handles one packet from the peer (a connection packet or a frame).
  signed char HandlePacket(const MpNetPacket* packet);
  char IncomingMessage(const MpNetGuid* sender, char to_host, char player, unsigned char number, const void* payload,
                       EngUInt32 length, char compressed);
  // report: note an unknown GUID in the log.
  int GetPlayerNumberFromGUID(const MpNetGuid& guid, char allow_own, char report = 1);
  // A connection of no player of the room (a stranger's, or a guest too
  // late for a started game): a direct game's join is answered "full",
  // anything else closes it, and silence closes it in time. True when the
  // packet was such a connection's.
  char HandleStrangerPacket(const MpNetPacket* packet);
  void CloseConnectionOf(const MpNetGuid& guid);
  const char* MessageNameCB(unsigned char number);

  // --- Who hosts, agreed (MpPreGameAgree.cpp) ------------------------------------
  // A player's view of who hosts (MP_PG_HOST_VIEW) from the player the
  // packet's GUID names: it is kept, answered when asked, and acted on:
  // this machine follows a host the others agreed on once it lost its own,
  // leaves when its seat was given away, and takes the host's place when it
  // is next in line and the others lost the host too. 0 for a view refused.
  char IncomingHostView(char sender, const unsigned char* data, EngUInt32 length);
  // This guest lost its host: it is reconnecting and the peer layer holds no
  // link to the host's machine.
  char HasLostHost() const;
  // This host lost its room: two or more other players are present and
  // none of them answers it as its host (every one is disconnected).
  char HasLostRoom() const;
  // This machine is out of touch with the game: a guest reconnecting to its
  // host, or a host that lost its room.
  char IsOutOfTouch() const;
  // How often this guest's link to its host has been made anew: each new
  // link starts with nothing of what the old one still carried.
  int HostLinkRenewals() const { return host_link_renewals_; }

  // --- Connection watch (MpPreGameWatch.cpp) -----------------------------------
  char LocalPlayerLeft(MpPgPlayerLeftReason reason, char delay, MP_PG_DELAY_TICK_CB cb, void* context);
  char PlayerLeft(char player, MpPgPlayerLeftReason reason, char from_message, char delay, MP_PG_DELAY_TICK_CB cb,
                  void* context);
  char RecoverFromPlayerLeft(char player, MpPgPlayerLeftReason reason);
  // The computer of the local player goes to sleep (1) or wakes (0). Asleep
  // is announced at once (with delay, the room then keeps the program alive
  // for one pumping unit so that the message leaves); awake is announced by
  // the first sign of life from another machine, or at once when nobody else
  // is in the room.
  char LocalPlayerSuspendedGame(char suspended, char delay, MP_PG_DELAY_TICK_CB cb, void* context);
  // Player p went away (1) or came back (0): from_message 1 is the host's
  // word of it (not announced again); otherwise the host tells every other
  // player and a guest tells the host. While anyone is away the room's tick
  // pauses and the game takes no input.
  char GameWasSuspended(char player, char suspended, char from_message, char delay, MP_PG_DELAY_TICK_CB cb,
                        void* context);
  // Clears p's away flag (and time); true when it was set.
  char ClearPlayerSuspendedFlagIfSet(signed char player);
  char IsPlayerSuspended(int player) const {
    return player >= 0 && player < MP_PG_MAX_PLAYERS && suspended_[player];
  }
  char IsAnyPlayerSuspended() const { return any_suspended_; }
  char HasPlayerLeft(signed char player);
  MpPgPlayerLeftReason GetPlayerLeftReason(int player);
  char HasPlayerLeftFromAgreement(signed char player);
  char SetPlayerLeftFromAgreement(signed char player);
  // A reason the quit penalty counts: a quit the player chose (the game's
  // End, Leave or Quit, the program closed mid-game, no play in time); never
  // a game lost to a fault (a lost connection or host, a failed take-over).
  static char IsLeftReasonABadReason(MpPgPlayerLeftReason reason);
  static const char* LeftReasonText(MpPgPlayerLeftReason reason, char* buffer, size_t size);
  char ServerChanged(char player);
  char DoChangeServer(char player);
  char GetExternalToTakeOverPlayer(char player, MpPgPlayerLeftReason reason);
  // Reads up to 255 bytes of the check page (5 s at most); 1 when it could
  // be read or the check is off.
  char MessagesCheckIfInternetAccessAvailable();
  // This room's check page instead of the setting's (a headless machine's
  // choice): null goes back to the setting, "" turns the check off.
  void SetInternetCheckAddress(const char* url);
  char HasNoInternetAccess() const { return no_internet_; }
  char LocalPlayerRequestingGameEnd(char from_chat, char agree);
  char LocalPlayerRequestingToLeaveGame(char from_chat, char agree);
  char GameEndRequest(char requester, char voter, char agree);
  char PlayerLeaveRequest(char leaver, char voter, char agree);
  char GameEnded(char requester, char from_message);
  char IsAnEndGameRequestPresent() const { return end_request_open_; }
  char IsAPlayerRequestingToLeaveTheGame() const { return leave_request_open_; }
  char GetLocalDepartureState() const { return local_departure_state_; }
  char IsPlayerDisconnected(int n) const { return n >= 0 && n < MP_PG_MAX_PLAYERS && disconnect_time_[n] != 0.0; }
  char IsLocalPlayerReconnecting() const { return local_reconnecting_; }
  // The status box over the table while the game runs, the first that
  // applies: no internet access, the host lost to the local player and to
  // another player too (the game moves to the next host), the local player
  // reconnecting to the host, the local player having taken the host's
  // place and waiting for the others, the host reconnecting players,
  // players gone away (their computers asleep), the local player slow to
  // play. 1 with its lines (second null
  // for one line; light: the screen is darkened less), 0 when nothing is
  // shown. The texts stay valid until the next call.
  char GetInGameStatus(const char** first, const char** second, char* light);

 private:
  friend class MpPreGameTestAccess;
  void InitVars(char locked);
  void MessagesInitVars();
  void MessagesInitVarsForSetup();
  void ControlResetVarsForNewGame();
  void ResetRoomForNextGame();
  void FreeSettings();
  void DoUpdateButtons();
  char StartGame();
  // Every player present pressed Start, our own press counted from when it
  // was sent: the host's start (its START_GAME, or its IN_GAME, or a game
  // message) is taken from then on, also after our own wait for it ran out.
  char EveryoneStartedWithUs() const;
  void TickLocalDeparture();
  void MessagesTick();
  // The adopted peer's arrival callback: wakes the program's main loop.
  static void PacketArrivedCB(void* room);
  void MessagesExit();

  // Avatar internals.
  void AvatarsOnCreation();
  void AvatarsInitVars();
  void AvatarsReleaseRecord(MpPgPlayerAvatar* a, char path_too);
  char AvatarsDoSendAvatarToPlayer(const unsigned char* request, char version);
  char AvatarsDoIncomingAvatarDetailsMessage(const unsigned char* details, char version);
  char AvatarsSetAvatarFilenameForPlayer(char player);
  char AvatarsSendRequest(int owner);
  void AvatarsSetDone(int player, char clear_flag);
  void AvatarsGraphicsRequest(int player);
  // Makes the textures the avatar exchange asked for, if any.
  void DoGraphicsRequest();
  char AvatarsCacheFolder(char* out, size_t size);
  char AvatarsRelayToRequester(char sender, const void* data, EngUInt32 length, unsigned char number,
                               const char* what);

  // Resume internals.
  void ResumeServerTick();
  char ResumeIncomingMessageForServer(char player, unsigned char number, const unsigned char* data, EngUInt32 length);
  char ResumeIncomingMessageForClient(unsigned char number, const unsigned char* data, EngUInt32 length);
  void ResumeAskTurn(int player);
  // Ends the negotiation for everyone, saying in the chat that the player
  // (its name, or "A player") what ("left", "did not answer in time").
  void ResumeGiveUpOnPlayer(int player, const char* what);
  // After the questions, on the host: a lost owner ends the negotiation, a
  // lost player is no longer waited for, and the saved game's way to every
  // player has a bound in real time. 1 when the negotiation ended.
  char ResumeLostAPlayer();
  void ResumeShowPopup(char question, const char* text, double seconds);
  void ResumeClosePopup();
  char StartSavedGame();

  // Transport internals.
  char DeliverToSelf(char to_host, unsigned char number, const void* payload, EngUInt32 length);
  char IncomingMessageForServer(char player, unsigned char number, const unsigned char* payload, EngUInt32 length);
  char IncomingMessageForClient(char player, unsigned char number, const unsigned char* payload, EngUInt32 length);
  char MessagesProcessIncomingPlayerDetailsMessage(char to_host, const unsigned char* payload, EngUInt32 length);
  char SendLocalPlayerDetails();
  char IncomingServerVars(const unsigned char* payload, EngUInt32 length);
  char IncomingPlayerSettings(const unsigned char* payload, EngUInt32 length);
  char ProcessInGameMessage(char player);

  // Agreement internals (MpPreGameAgree.cpp).
  // The watch's step for a machine that lost its host or its room: asks the
  // others where the game is, takes the host's place when agreed, and ends
  // this copy of the game when nobody answers in time. True when it ended
  // the tick (a departure or a change of host).
  char AgreeTick(double now, double real);
  // Players this machine has tried to reach for a while in vain (bit p), the
  // lost host (or room) included.
  EngUInt16 UnreachableMask(double real) const;
  EngUInt16 LeftMask() const;
  // Player p's last view, when it came recently enough to count.
  const MpPgHostView* FreshView(int player, double real) const;
  char SendHostView(int player, char answer);
  // Asks every other present player it can reach (connecting to the others).
  void AskWhereTheGameIs(double real);
  // A guest next in line after its lost host takes its place once the others
  // lost it too (or nobody else is left); true when it did.
  char TakeHostsPlaceIfAgreed(double now, double real);
  // Follows the host of a view that knows this machine's host left.
  void FollowHost(const MpPgHostView& view);
  // This machine's seat was given away: this copy of the game ends.
  void SeatGivenAway(int by);
  // The address this machine knows player p's at (0 when none).
  char PlayerAddress(int player, MpBaseAddress* out) const;
  // The host may give a silent player's seat away: another present player
  // is still with it, or the silent one is the only other one left.
  char MayGiveUpPlayer(int player) const;
  char AwaitsWordSinceRoomRegained(double real) const;
  // The player next in line when this guest lost its host and another
  // player lost it too (the local player's number when it is this one);
  // -1 otherwise.
  int HostLostToOthersToo(double real) const;
  // Sends this machine's view to every player it is linked to.
  void TellViewToLinkedPlayers();

  // Watch internals.
  double RealNow() const;
  // Whether the link to the player's machine is connected (SetLinkUpCheck).
  char LinkUp(int player) const;
  // Whether a silence or a wait that began at engine_since on the engine
  // clock (real_since in real time) has lasted limit seconds: on the engine
  // clock and, in real time, as many seconds up to the slow link's bound
  // (MpPreGameWatch.cpp).
  char Lasted(double engine_since, double real_since, double limit) const;
  // How long a lost connection is waited for before it is given up: 40
  // seconds while the game plays, 10 when a player has left, else 20.
  double GiveUpSeconds();
  // A guest's deadline for the host's next sign of life, from now on both
  // clocks.
  void ArmHostDeadline();
  // Whether this machine lost its connection recently: an internet loss, or
  // its own stop or sleep (which a late message from before it cannot undo).
  char LostAccessRecently(double now) const;
  // Under the mutex: p has left for the reason.
  void MarkLeftLocked(int player, MpPgPlayerLeftReason reason);
  // On the host: a player whose seat was given away spoke again (a frame or
  // a new connection); it is told that it has left, at most once a second.
  void AnswerDepartedPlayer(int player);
  // The room's settling has its bound: a guest that has not heard all it
  // needs from the host leaves; the host gives up the players it lacks.
  void CheckSettleDeadline();
  char IsSettled(char* missing, size_t size);
  // Player p's settings are in and match the host's.
  char HasPlayerSettled(int player) const;
  void MessagesGetMessagesTick();
  // The engine time of the watch's next timer (MessagesGetMessagesTick's).
  double WatchNextTime(double now) const;
  // Under the mutex: clears p's away flag and time and recomputes whether
  // anyone is away; true when it was set.
  char ClearSuspendedLocked(int player);
  // The away players that a sign of life shows back (at most two).
  void ResumeOnSignOfLife(signed char sender);
  void MessagesServerGotAValidMessageFromClient(char player);
  void MessagesClientGotAValidMessage();
  void MessagesAPlayerHasBeenDisconnected(char player);
  void MessagesLocalPlayerWasDisconnected();
  void MessasgesPlayerHasBeenReconnected(char player);
  char IncomingPing(char to_host, char sender, const unsigned char* payload);
  // Opens the request when none is open and records the votes: -1 for bad
  // numbers, 1 when the local player is to agree at once, else 0.
  int TakeRequestVote(char* open, signed char* subject, double* deadline, char* votes, char subject_in, char voter,
                       char agree, const char* not_in_game);
  void CloseEndRequest();
  void CloseLeaveRequest();
  void Pump(int units, MP_PG_DELAY_TICK_CB cb, void* context);

  void* game_;
  MpPgScreenCallbacks cb_;
  void* cb_context_ = nullptr;
  MP_PG_CHAT_LINE_CB chat_line_cb_ = nullptr;
  void* chat_line_context_ = nullptr;
  MPS_GAME_HAS_STARTED_CB started_cb_ = nullptr;
  void* started_context_ = nullptr;
  MP_PG_MESSAGES_CB messages_cb_ = nullptr;
  MP_PG_GET_MESSAGE_NAME_CB message_name_cb_ = nullptr;
  void* messages_context_ = nullptr;
  // Game messages that came between the start's word and this machine's
  // own start (the sender started first): the game gets them, in order, as
  // it starts. A few, of bounded size.
  struct EarlyGameMessage {
    char to_host;
    char player;
    unsigned char number;
    std::vector<unsigned char> data;
  };
  std::vector<EarlyGameMessage> early_game_messages_;
  size_t early_game_bytes_ = 0;
  void KeepEarlyGameMessage(char to_host, char player, unsigned char number, const unsigned char* data,
                            EngUInt32 length);
  void DeliverEarlyGameMessages();
  void DropEarlyGameMessages();
  char debug_room_ = 0, debug_messages_ = 0;

  EngMutex mutex_;
  int local_player_ = -1;
  EngInt32 local_player_id_ = 0;
  int num_players_ = -1;
  char game_type_ = 0;
  char rated_ = 0;
  char set_up_ = 0;
  char network_ = 0;  // 0: a room without a network (tests)
  char local_user_name_[64] = {0};
  EngUInt16 local_user_id_ = 0;
  char local_country_[3] = {0};
  char local_platform_ = 0;

  EngUInt16 extra_rating_[MP_PG_MAX_PLAYERS];
  EngUInt16 extra_previous_rating_[MP_PG_MAX_PLAYERS];
  MpBaseAddress extra_address_[MP_PG_MAX_PLAYERS];
  MpPgPlayerDetails details_[MP_PG_MAX_PLAYERS];
  MpPgPlayerSettings settings_[MP_PG_MAX_PLAYERS];
  MpBasePeerID peer_ids_[MP_PG_MAX_PLAYERS];
  MpBaseAddress addresses_[MP_PG_MAX_PLAYERS];

  std::vector<unsigned char> chat_log_;  // every relayed chat message, back to back
  int chat_log_count_ = 0;
  char last_system_line_[MP_PG_CHAT_MAX_TEXT + 1] = {0};
  char message_name_[16] = {0};

  double setup_time_ = 0;
  char all_details_ = 0;
  char server_vars_received_ = 0;
  char server_vars_refused_ = 0;
  double next_server_vars_request_ = 0;
  char update_buttons_later_ = 0;
  char all_started_ = 0;
  double next_room_check_ = 0;
  double next_details_request_[MP_PG_MAX_PLAYERS];
  double next_settings_request_[MP_PG_MAX_PLAYERS];
  char started_[MP_PG_MAX_PLAYERS];
  double start_time_ = 0;
  char start_state_ = 0;
  // The local player pressed Start and the host's word of it is on its way:
  // the press is not made again meanwhile (over a slow link each one would
  // be another "started." line and, the game under way, an IN_GAME answer).
  char start_pressed_ = 0;
  char buttons_ = 0;  // the screen handed over its controls (callback 2 ran)
  double next_no_local_note_ = 0, next_suspend_note_ = 0, next_host_left_note_ = 0;

  // Avatar exchange.
  char debug_avatars_ = 0;
  MpPgPlayerAvatar avatars_[MP_PG_MAX_PLAYERS];
  char server_got_all_avatars_ = 0;
  char server_avatar_version_ = 0;
  char got_all_avatars_ = 0;
  double avatar_request_time_[MP_PG_MAX_PLAYERS];
  double next_server_avatar_check_ = 0;
  char all_players_got_avatars_ = 0;
  char player_got_avatars_[MP_PG_MAX_PLAYERS];
  double next_players_avatar_check_ = 0;
  char avatars_finished_ = 0;
  char graphics_request_ = 0;  // 1 all players, n + 2 player n
  char* avatar_local_picture_ = nullptr;
  unsigned char avatar_local_blend_ = 0;
  char* avatar_cache_folder_ = nullptr;
  int avatar_profile_number_ = 1;

  // Resume.
  char debug_resume_ = 0;
  MP_PG_GET_SAVED_GAME_CB saved_get_cb_ = nullptr;
  MP_PG_SAVED_GAME_CB saved_check_cb_ = nullptr;
  MP_PG_SAVED_GAME_CB saved_start_cb_ = nullptr;
  MP_PG_RESUME_CANCELLED_CB saved_cancelled_cb_ = nullptr;
  MP_PG_SAVED_GAME_DECLINED_CB saved_declined_cb_ = nullptr;
  void* saved_context_ = nullptr;
  MP_PG_POPUP_CB popup_cb_ = nullptr;
  void* popup_context_ = nullptr;
  char popup_up_ = 0;
  MpPgResumeGameState resume_state_ = MP_PG_RESUME_UNSET;
  // Host side.
  signed char resume_turn_ = -1;
  signed char resume_answer_player_ = -1;
  signed char resume_answer_code_ = -1;
  char resume_answer_set_ = 0;
  signed char resume_proposal_ = -1;
  char resume_proposer_wants_ = 0;
  char resume_ready_[MP_PG_MAX_PLAYERS];
  char resume_all_ready_ = 0;
  double resume_next_action_ = 0;
  int resume_turn_asks_ = 0;         // the turn's player was asked this often
  double resume_turn_first_ask_ = 0;  // when it was first asked
  double resume_data_deadline_ = 0;   // real time by which every player has the saved game
  // Player side.
  signed char resume_turn_received_ = -1;
  signed char resume_turn_proposed_ = -1;
  signed char resume_requesting_player_ = -1;
  signed char resume_answered_request_ = -1;  // the proposer whose request was answered here
  double resume_answer_deadline_ = 0;         // when the open question's time runs out
  char resume_send_game_ = 0;
  char resume_ready_received_ = 0;
  signed char resume_cancel_player_ = -1;
  char resume_cancel_does_not_want_ = 0;
  char resume_cancel_error_ = 0;
  char resume_cancel_received_ = 0;
  unsigned char resume_header_[MP_PG_RESUME_HEADER_SIZE];
  std::vector<unsigned char> resume_data_;
  char resume_have_data_ = 0;

  // Connection.
  MpBasePeer peer_;
  MpNetGuid own_guid_;
  MpBaseAddress host_address_;
  MpBasePeerID host_peer_id_;
  int host_link_renewals_ = 0;
  char hosting_ = 0;
  int host_player_ = -1;
  char waiting_initial_ = 0;
  double next_initial_request_ = 0;

  // Requests, departures, watch (MpPreGameWatch.cpp).
  char end_request_open_ = 0;
  signed char end_requester_ = -1;
  double end_deadline_ = 0;
  void CountVotes(const char* votes, int* present, int* yes) const;
  char end_votes_[MP_PG_MAX_PLAYERS];
  char leave_request_open_ = 0;
  signed char leaving_player_ = -1;
  double leave_deadline_ = 0;
  char leave_votes_[MP_PG_MAX_PLAYERS];
  char game_ended_ = 0;
  signed char game_ended_by_ = -1;
  char any_suspended_ = 0;
  char suspended_[MP_PG_MAX_PLAYERS];
  double suspend_time_[MP_PG_MAX_PLAYERS];
  char local_departure_state_ = 0;
  MpPgPlayerLeftReason local_departure_reason_ = MP_PG_LEFT_NONE;
  double leave_time_ = 0;
  char left_[MP_PG_MAX_PLAYERS];
  MpPgPlayerLeftReason left_reason_[MP_PG_MAX_PLAYERS];
  signed char pending_host_change_ = -1;
  // The departed players whose seats are still to be taken over, in the
  // order they left (each once), with their reasons: several machines may be
  // lost at once, and each seat is taken over in turn.
  struct PendingTakeOver {
    signed char player;
    MpPgPlayerLeftReason reason;
  };
  std::vector<PendingTakeOver> pending_take_overs_;
  double next_take_over_note_ = 0;
  char local_reconnecting_ = 0;
  double local_disconnect_time_ = 0, next_local_reconnect_ = 0;
  double local_disconnect_real_ = 0;
  double host_ping_deadline_ = 0;
  double host_deadline_real_ = 0;  // real time the host's deadline was armed
  EngInt16 missed_host_pings_ = 0;
  char host_reconnecting_ = 0;
  double disconnect_time_[MP_PG_MAX_PLAYERS];
  double disconnect_real_[MP_PG_MAX_PLAYERS];
  double next_reconnect_time_[MP_PG_MAX_PLAYERS];
  double reconnected_time_[MP_PG_MAX_PLAYERS];
  double next_ping_check_ = 0;
  double next_ping_[MP_PG_MAX_PLAYERS];
  double last_sign_of_life_[MP_PG_MAX_PLAYERS];
  double last_sign_real_[MP_PG_MAX_PLAYERS];
  EngInt16 missed_pings_[MP_PG_MAX_PLAYERS];
  double last_tick_ = 0, next_inactivity_check_ = 0;
  char internet_check_own_ = 0;  // internet_check_ overrides the setting
  char internet_check_[512] = {0};
  char no_internet_ = 0;
  double internet_lost_time_ = 0, next_internet_check_ = 0;
  double recent_loss_time_ = 0;
  double slept_time_ = 0;  // when this machine came back from a stop or a sleep
  double last_tick_real_ = 0;
  MpRealClock real_clock_;
  MpLinkUpFunc link_up_check_ = nullptr;
  void* link_up_context_ = nullptr;
  char game_departure_ = 0;      // a player left during the game (HasAPlayerLeft)
  double settle_deadline_ = 0;   // real time; 0 when settled or not waiting
  double next_departed_answer_[MP_PG_MAX_PLAYERS];  // real time
  MpSystemHelloWatch strangers_{"MPPG"};  // connections of no player (HandleStrangerPacket)
  char play_watch_state_ = 0;
  double play_wait_start_ = 0, next_play_check_ = 0;

  // Who hosts, agreed (MpPreGameAgree.cpp).
  struct PlayerView {
    MpPgHostView view;
    double real = 0;  // when it came (real time); 0 none
  };
  PlayerView views_[MP_PG_MAX_PLAYERS];
  double lost_since_ = 0, lost_since_real_ = 0;  // this machine lost its host or room then; 0 not lost
  // A host back in touch after losing its room then (real time): until a
  // player says it still follows this host, the game may have gone on
  // without it. 0 when not waiting for that word.
  double room_regained_real_ = 0;
  double reach_since_real_[MP_PG_MAX_PLAYERS] = {};  // real time it began to try to reach p; 0 not trying
  double next_view_ask_ = 0;
  EngUInt16 told_unreachable_ = 0;  // the unreachable players of the last views sent
  signed char agreed_host_ = -1;    // the host the next RecoverFromPlayerLeft moves to (-1: the next in line)
  EngUInt16 declare_left_ = 0;      // players the new host announces as left once it hosts
  char seat_given_away_ = 0;        // this machine learned its seat was given away
  char took_over_ = 0;              // this machine took the host's place; not all have joined it yet
};
