// The lobby client's records for lobby games, joins and the start: a lobby
// game with its player slots, the one incoming request the
// overlay shows, and the events the lobby client reports to whoever drives
// it (the lobby thread's overlay mailbox, sounds, callbacks).
//
// Plain data: the lobby thread fills them; the main thread reads copies.
#pragma once

#include "EngTypes.h"
#include "MpBase.h"
#include "MpSounds.h"  // the lobby's sound types
#include "MpSystemMessages.h"

// A lobby-game slot's join status.
enum MpSystemLobbyGamePlayerStatus {
  MPS_GP_NONE = 0,
  MPS_GP_HOST = 1,          // "Hosting."
  MPS_GP_INIT = 2,          // "Initialising..."
  MPS_GP_CONNECTING = 3,    // "Connecting..."
  MPS_GP_ESTABLISHING = 4,  // "Establishing..."
  MPS_GP_WAITING = 5,       // "Waiting..."
  MPS_GP_AWAITING_HOST = 6, // "Awaiting host..."
  MPS_GP_FAILED = 7,        // removed 3 seconds after its status time
  MPS_GP_CONNECTED = 8,     // "Connected."
  MPS_GP_PREPARING = 9,     // "Perparing..."
  MPS_GP_CONTACTING = 10,   // "Contacting..."
};

// A join's outcome, kept with a failed slot and sent in LOBBY_JOIN_RESULT.
enum FhsLobbyJoinResultValue {
  FHS_JOIN_NONE = 0,
  FHS_JOIN_ACCEPTED = 1,
  FHS_JOIN_ERROR = 2,
  FHS_JOIN_BUSY = 3,
  FHS_JOIN_REFUSED = 4,
  FHS_JOIN_LATER = 5,
  FHS_JOIN_NO_ANSWER = 6,
  FHS_JOIN_TIMED_OUT = 7,
  FHS_JOIN_HOST_REFUSED = 8,
  FHS_JOIN_ENDED = 9,
};

// The sub-types of EXTERNAL_MESSAGE (98) between two players' lobby peers.
enum MpSystemExtMsgType {
  MPS_EXT_JOIN_CONNECT_1 = 1,
  MPS_EXT_JOIN_CONNECT_2 = 2,
  MPS_EXT_JOIN_CONNECT_3 = 3,
  MPS_EXT_JOIN_CONNECT_INVITE = 4,
  MPS_EXT_JOIN_CONNECT_BUSY = 5,
  MPS_EXT_WANT_GAME_DETAILS = 6,
  MPS_EXT_GAME_DETAILS = 7,
  MPS_EXT_START_GAME = 8,
  MPS_EXT_MP_GAME_MSG = 9,
};

// The overlay's texts.
const char* MpSystemLobbyGamePlayerStatusText(int status);
const char* MpSystemLobbyJoinResultText(int result);  // null for 1 and 8

struct MpSystemLobbyGamePlayer {
  EngUInt16 table_id;
  EngUInt16 user_id;
  EngInt32 status;
  EngInt32 result;
  EngInt32 connect_type;
  double deadline;     // engine seconds at which the current join step times out
  double status_time;  // engine seconds of the last status change
  MpBasePeerID peer_id;
};

struct MpSystemLobbyGame {
  unsigned char hosting;
  char name[MPS_GAME_NAME_SIZE];
  char kind;
  EngInt32 num_players;
  MpSystemLobbyGamePlayer players[MPS_MAX_GAME_PLAYERS];  // slot 0 is the host
  char host_ip[16];
  EngUInt16 host_port;
};

enum { MPS_MAX_JOIN_CLIENTS = 16, MPS_JOIN_SEARCHES = 14 };

// The one join request or invitation on the user's screen.
enum { MPS_REQUEST_NONE = 0, MPS_REQUEST_INVITE = 1, MPS_REQUEST_JOIN = 2 };
struct MpSystemIncomingRequest {
  unsigned char kind;
  char name[20];
  char country[3];
  char platform;
  EngInt32 join_client;  // an invitation's join client; -1 for a join request
  MpBasePeerID peer_id;  // a join request's connection
  EngUInt16 table_id, user_id;
  double deadline;
};

// What the lobby client tells its driver; value as noted.
enum MpSystemLobbyEvent {
  MPS_EVENT_SOUND = 1,              // value: the sound (4 request, 5 connected, 6 failed)
  MPS_EVENT_GAMES_LIST = 2,         // the games list changed
  MPS_EVENT_GAME_DETAILS = 3,       // the current game changed
  MPS_EVENT_BUTTONS = 4,            // the overlay's buttons need updating
  MPS_EVENT_STATUS_TEXT = 5,        // GetLobbyStatusText has a new text
  MPS_EVENT_PLAYERS_LIST = 6,       // the players-online table changed
  MPS_EVENT_WAKE_UP = 7,            // a request came: leave sleep mode
  MPS_EVENT_GOTO_LIST_SCREEN = 8,   // a join was accepted: show the lobby list
};
