// The lobby protocol's records, shared by the lobby client (MpSystem) and the
// lobby server (tools/fernhollow-lobby): the message numbers with their log
// names, one struct per message laid out byte for byte as it travels, and
// the helpers every reader and writer uses.
//
// The frame: byte 0 is the message number (71 to 126) and travels as the
// number plus 100; the peer layer's MpBase functions add and remove the 100.
// Here byte 0 always holds the number itself. Multi-byte numbers are
// big-endian (MpsBE16, MpsBE32); texts sit NUL-terminated in fixed slots and
// are zero-padded to the slot's end when written.
//
// Reading: every record here is made of bytes only (alignment 1, no
// padding), so a received message is checked for its size and then copied
// into its struct. Texts from the network are read with MpsReadText, which
// stops at the slot's end when the terminator is missing; nothing here
// trusts a length or count it has not checked against the message's size.
//
// Pure data and pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstring>

#include "EngTypes.h"

typedef EngUInt16 MpUserID;

// The lobby server's message numbers.
enum FhServerMessageNumber : unsigned char {
  FHS_LOGOUT_V3_TO_V6 = 71,
  FHS_LIST_RESPONSE_V3TO6 = 73,
  FHS_CHAT_TEXT = 74,
  FHS_GET_PLAYER_DETAILS = 75,
  FHS_PLAYER_DETAILS = 76,
  FHS_LOBBY_GET_GAMES_LIST = 80,
  FHS_LOBBY_GAMES_LIST = 81,
  FHS_LOBBY_CREATE_GAME = 82,
  FHS_LOBBY_CREATE_GAME_RESULT = 83,
  FHS_LOBBY_UPDATE_GAME = 84,
  FHS_LOBBY_GAMES_UPDATED = 85,
  FHS_LOBBY_END_GAME = 86,
  FHS_LOBBY_JOIN_REQUEST = 87,
  FHS_LOBBY_JOIN_RESULT = 88,
  FHS_LOGIN_V6 = 91,
  FHS_LIST_V6 = 92,
  FHS_LOBBY_JOIN_FORWARD_V6 = 93,
  FHS_PEER_JOIN_V6 = 94,
  FHS_LOGIN_TICKET = 95,
  FHS_LOBBY_GAME_STARTED = 96,
  FHS_LOBBY_GAME_ID = 97,
  FHS_EXTERNAL_MESSAGE = 98,
  FHS_DEBUG = 99,
  FHS_INIT_REQUEST = 101,
  FHS_INIT_RESPONSE = 102,
  FHS_LOGIN_ACCEPTED = 104,
  FHS_LOGIN_REJECTED = 105,
  FHS_PLAYER_JOINED = 107,
  FHS_PLAYER_LEFT = 108,
  FHS_KEEP_ALIVE = 116,
};

// The name of a lobby message number ("LOGOUT_V3_TO_V6"); "???" outside 71
// to 126 and for the numbers without a name.
const char* MpSystemGetFhServerMessageNumberAsString(int number);

enum {
  MPS_WIRE_OFFSET = 100,  // a lobby message's byte 0 on the wire is its number plus this
  MPS_SERVER_USER_ID = 64000,  // bytes FA 00: a chat line from the lobby server itself ("System")
  MPS_MAX_GAME_PLAYERS = 11,
  MPS_NAME_SIZE = 64,
  MPS_ADDRESS_SIZE = 16,
  MPS_GAME_NAME_SIZE = 32,
  MPS_PROGRAM_NAME_SIZE = 32,
  MPS_ROOM_SIZE = 64,
  MPS_CHAT_TEXT_SIZE = 128,
  MPS_GUID_TEXT_SIZE = 32,
  MPS_SYSTEM_ADDRESS_TEXT_SIZE = 45,
  MPS_HEX32_SIZE = 33,  // 32 lowercase hexadecimal digits and a terminator
  MPS_TICKET_SIZE = 256,  // a lobby ticket (MpSystemLobbyTicket.h) and its terminator
};

// A big-endian number inside a record.
struct MpsBE16 {
  unsigned char b[2];
  EngUInt16 Get() const { return static_cast<EngUInt16>((b[0] << 8) | b[1]); }
  void Set(EngUInt16 v) {
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v);
  }
};
struct MpsBE32 {
  unsigned char b[4];
  EngUInt32 Get() const {
    return (static_cast<EngUInt32>(b[0]) << 24) | (static_cast<EngUInt32>(b[1]) << 16) |
           (static_cast<EngUInt32>(b[2]) << 8) | b[3];
  }
  void Set(EngUInt32 v) {
    for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  }
};

// Copies a text slot of a received record into out (size bytes, always
// terminated): the bytes up to the slot's terminator, or the whole slot when
// it has none, cut to size - 1. Answers the length copied.
size_t MpsReadText(char* out, size_t size, const char* slot, size_t slot_size);
template <size_t N, size_t M>
size_t MpsReadText(char (&out)[N], const char (&slot)[M]) {
  return MpsReadText(out, N, slot, M);
}
// True when the slot holds its terminator.
char MpsTextIsTerminated(const char* slot, size_t slot_size);
// Writes text into a slot: at most slot_size - 1 characters, the rest of the
// slot zero (null writes an empty slot).
void MpsWriteText(char* slot, size_t slot_size, const char* text);
template <size_t M>
void MpsWriteText(char (&slot)[M], const char* text) {
  MpsWriteText(slot, M, text);
}

// Copies a received message into its record when the size is exactly the
// record's; 0 otherwise. Byte 0 (the number) is not checked here.
template <typename Record>
char MpsReadExact(const void* data, size_t length, Record* out) {
  if (!data || !out || length != sizeof(Record)) return 0;
  memcpy(out, data, sizeof(Record));
  return 1;
}

// ---- The records. Offsets in the comments are those of the wire.

// LOGOUT (71), KEEP_ALIVE (116), PLAYER_LEFT (108) and LOBBY_GET_GAMES_LIST
// (80): a player given by table id then user id.
struct FhsIdsMsg {
  unsigned char number;  // 0
  unsigned char zero;    // 1
  MpsBE16 table_id;      // 2
  MpsBE16 user_id;       // 4
};
typedef FhsIdsMsg FhsKeepAliveMsg;
typedef FhsIdsMsg FhsLogoutMsg;
typedef FhsIdsMsg FhsPlayerLeftMsg;
typedef FhsIdsMsg FhsLobbyGetGamesListMsg;
static_assert(sizeof(FhsIdsMsg) == 6, "6 bytes");

// INIT_REQUEST (101) and INIT_RESPONSE (102).
struct FhsInitMsg {
  unsigned char number;
  unsigned char zero;
  MpsBE16 user_id;
};
static_assert(sizeof(FhsInitMsg) == 4, "4 bytes");

struct FhsLoginV6Msg {
  unsigned char number;                    // 0
  unsigned char game_type;                 // 1
  char program_name[32];                   // 2
  char network_program_name[32];           // 34
  char platform;                           // 66
  unsigned char zero;                      // 67
  MpsBE16 version;                         // 68: version x 1000
  MpsBE16 user_id;                         // 70
  char user_name[MPS_NAME_SIZE];           // 72
  unsigned char ranked;                    // 136
  char room[MPS_ROOM_SIZE];                // 137
  char country_code[3];                    // 201
  MpsBE16 port;                            // 204
  char external_public_ip[16];             // 206
  char local_public_ip[16];                // 222
  char lan_ip[16];                         // 238
  char stun_ip[16];                        // 254
  MpsBE16 stun_port;                       // 270
  char extra_user_info[64];                // 272
  unsigned char verified;                  // 336
  char empty_text[16];                     // 337: an empty text
  char guid[MPS_GUID_TEXT_SIZE];           // 353
  char system_address[MPS_SYSTEM_ADDRESS_TEXT_SIZE];  // 385
  MpsBE16 system_port;                     // 430
  MpsBE16 load_count;                      // 432
};
static_assert(sizeof(FhsLoginV6Msg) == 434, "LOGIN_V6 is 434 bytes");
static_assert(offsetof(FhsLoginV6Msg, version) == 68 && offsetof(FhsLoginV6Msg, user_name) == 72 &&
                  offsetof(FhsLoginV6Msg, room) == 137 && offsetof(FhsLoginV6Msg, port) == 204 &&
                  offsetof(FhsLoginV6Msg, stun_port) == 270 && offsetof(FhsLoginV6Msg, verified) == 336 &&
                  offsetof(FhsLoginV6Msg, empty_text) == 337 && offsetof(FhsLoginV6Msg, guid) == 353 &&
                  offsetof(FhsLoginV6Msg, system_address) == 385 && offsetof(FhsLoginV6Msg, load_count) == 432,
              "LOGIN_V6 layout");

// LOGIN_ACCEPTED (104): this header, then the news and the notice's three
// texts; the message is exactly 80 + N + A + B + C bytes.
struct FhsLoginAcceptedMsg {
  unsigned char number;       // 0
  unsigned char unused;       // 1
  MpsBE16 table_id;           // 2
  MpsBE16 user_id;            // 4
  unsigned char unused2[64];  // 6
  MpsBE16 news_length;        // 70: N, with the terminator
  signed char notice_kind;    // 72
  unsigned char unused3;      // 73
  MpsBE16 notice_lengths[3];  // 74, 76, 78: A, B, C
};
static_assert(sizeof(FhsLoginAcceptedMsg) == 80 && offsetof(FhsLoginAcceptedMsg, news_length) == 70,
              "LOGIN_ACCEPTED header");

enum FhsLoginRejectedReason { FHS_REJECT_UNKNOWN_GAME = 1, FHS_REJECT_OLD_VERSION = 2, FHS_REJECT_TEXT = 3,
                              FHS_REJECT_ALREADY_IN = 4 };

struct FhsLoginRejectedMsg {
  unsigned char number;  // 0
  unsigned char unused;  // 1
  MpsBE16 user_id;       // 2
  unsigned char reason;  // 4
  char text[137];        // 5: the text of reason 3
};
static_assert(sizeof(FhsLoginRejectedMsg) == 142, "LOGIN_REJECTED is 142 bytes");

// The player record: the unit of LIST_RESPONSE_V3to6 and the whole of PLAYER_JOINED.
struct FhsPlayerRecord {
  unsigned char number;                  // 0: 107 in PLAYER_JOINED
  unsigned char unused;                  // 1
  MpsBE16 table_id;                      // 2
  MpsBE16 user_id;                       // 4
  char name[MPS_NAME_SIZE];              // 6
  char country_code[3];                  // 70
  char extra_info[64];                   // 73
  char platform;                         // 137
  char net_ip[16];                       // 138
  MpsBE16 net_port;                      // 154
  char external_public_ip[16];           // 156
  char local_public_ip[16];              // 172
  char lan_ip[16];                       // 188
  MpsBE16 lan_port;                      // 204
  char stun_ip[16];                      // 206
  MpsBE16 stun_port;                     // 222
  MpsBE16 level;                         // 224
  unsigned char verified;                // 226
  char extra_text[16];                   // 227
  char guid[MPS_GUID_TEXT_SIZE];         // 243
  char system_address[MPS_SYSTEM_ADDRESS_TEXT_SIZE];  // 275
  MpsBE16 system_port;                   // 320
  unsigned char unused2[64];             // 322
};
static_assert(sizeof(FhsPlayerRecord) == 386, "a player record is 386 bytes");
static_assert(offsetof(FhsPlayerRecord, platform) == 137 && offsetof(FhsPlayerRecord, lan_port) == 204 &&
                  offsetof(FhsPlayerRecord, level) == 224 && offsetof(FhsPlayerRecord, guid) == 243 &&
                  offsetof(FhsPlayerRecord, system_port) == 320,
              "player record layout");

struct FhsListV6Msg {
  unsigned char number;                    // 0
  char program_name[MPS_PROGRAM_NAME_SIZE];  // 1
  char room[MPS_ROOM_SIZE];                // 33
  unsigned char game_type;                 // 97
};
static_assert(sizeof(FhsListV6Msg) == 98, "LIST_V6 is 98 bytes");

// LIST_RESPONSE_V3to6: this header, then count player records.
struct FhsListResponseHeader {
  unsigned char number;
  unsigned char unused[3];
  MpsBE32 count;
};
static_assert(sizeof(FhsListResponseHeader) == 8, "list header");

// GET_PLAYER_DETAILS (75).
struct FhsGetPlayerDetailsMsg {
  unsigned char number;
  unsigned char zero;
  MpsBE16 asker_table_id;
  MpsBE16 asker_user_id;
  MpsBE16 subject_table_id;
  MpsBE16 subject_user_id;
};
static_assert(sizeof(FhsGetPlayerDetailsMsg) == 10, "10 bytes");

// PLAYER_DETAILS (76): this header, then the data (2 bytes: status,
// available) and, from the client, one zero byte.
struct FhsPlayerDetailsHeader {
  unsigned char number;
  unsigned char zero;
  MpsBE16 sender_table_id;
  MpsBE16 sender_user_id;
  MpsBE16 subject_table_id;
  MpsBE16 subject_user_id;
  MpsBE16 length;
};
static_assert(sizeof(FhsPlayerDetailsHeader) == 12, "details header");
enum { MPS_PLAYER_DETAILS_DATA_SIZE = 2, MPS_PLAYER_DETAILS_SENT_SIZE = 12 + 2 + 1 };

struct FhsChatTextMsg {
  unsigned char number;
  unsigned char zero;
  MpsBE16 table_id;
  MpsBE16 user_id;
  char text[MPS_CHAT_TEXT_SIZE];
};
static_assert(sizeof(FhsChatTextMsg) == 134, "CHAT_TEXT is 134 bytes");

// LOBBY_GAMES_LIST (81): this header, then count entries of
// FhsLobbyGameEntryHeader and its players.
struct FhsLobbyGamesListHeader {
  unsigned char number;
  unsigned char unused;
  MpsBE16 count;
};
static_assert(sizeof(FhsLobbyGamesListHeader) == 4, "games list header");

struct FhsLobbyGameEntryHeader {
  unsigned char unused;
  char name[MPS_GAME_NAME_SIZE];
  char kind;
  MpsBE16 num_players;
};
static_assert(sizeof(FhsLobbyGameEntryHeader) == 36, "games list entry");

// One player of a games-list entry or of LOBBY_UPDATE_GAME.
struct FhsLobbyGamePlayerRecord {
  MpsBE16 table_id;
  MpsBE16 user_id;
  unsigned char status;
  unsigned char unused;
};
static_assert(sizeof(FhsLobbyGamePlayerRecord) == 6, "6 bytes a player");

// LOBBY_CREATE_GAME (82) and LOBBY_END_GAME (86): the user id first.
struct FhsLobbyCreateGameMsg {
  unsigned char number;
  unsigned char zero;
  MpsBE16 user_id;
  MpsBE16 table_id;
  char name[MPS_GAME_NAME_SIZE];
};
typedef FhsLobbyCreateGameMsg FhsLobbyEndGameMsg;
static_assert(sizeof(FhsLobbyCreateGameMsg) == 38, "38 bytes");

enum FhsLobbyCreateGameResult { FHS_CREATE_GAME_OK = 1, FHS_CREATE_GAME_REFUSED = 2, FHS_CREATE_GAME_ERROR = 4 };

struct FhsLobbyCreateGameResultMsg {
  unsigned char number;
  unsigned char result;
};
static_assert(sizeof(FhsLobbyCreateGameResultMsg) == 2, "2 bytes");

// LOBBY_UPDATE_GAME (84): this header, then p player records.
struct FhsLobbyUpdateGameHeader {
  unsigned char number;
  char name[MPS_GAME_NAME_SIZE];
  char kind;
  MpsBE16 num_players;
};
static_assert(sizeof(FhsLobbyUpdateGameHeader) == 36, "update header");

// LOBBY_JOIN_REQUEST (87): user id before table id.
struct FhsLobbyJoinRequestMsg {
  unsigned char number;
  unsigned char from_host;
  MpsBE16 sender_user_id;
  MpsBE16 sender_table_id;
  MpsBE16 target_user_id;
  MpsBE16 target_table_id;
};
static_assert(sizeof(FhsLobbyJoinRequestMsg) == 10, "10 bytes");

// LOBBY_JOIN_RESULT (88): the target (the player who asked) first.
struct FhsLobbyJoinResultMsg {
  unsigned char number;
  unsigned char zero;
  MpsBE16 target_user_id;
  MpsBE16 target_table_id;
  MpsBE16 sender_user_id;
  MpsBE16 sender_table_id;
  unsigned char result;
  unsigned char zero2;
};
static_assert(sizeof(FhsLobbyJoinResultMsg) == 12, "12 bytes");

// LOBBY_JOIN_FORWARD_V6 (93): table id before user id.
struct FhsLobbyJoinForwardMsg {
  unsigned char number;
  unsigned char zero;
  MpsBE16 sender_table_id;
  MpsBE16 sender_user_id;
  MpsBE16 target_table_id;
  MpsBE16 target_user_id;
};
static_assert(sizeof(FhsLobbyJoinForwardMsg) == 10, "10 bytes");

struct FhsPeerJoinMsg {
  unsigned char number;          // 0
  unsigned char unused;          // 1
  MpsBE16 sender_table_id;       // 2
  MpsBE16 sender_user_id;        // 4
  unsigned char unused2[4];      // 6
  char net_ip[16];               // 10
  MpsBE16 net_port;              // 26
  char external_public_ip[16];   // 28
  char local_public_ip[16];      // 44
  char lan_ip[16];               // 60
  MpsBE16 lan_port;              // 76
  char stun_ip[16];              // 78
  MpsBE16 stun_port;             // 94
};
static_assert(sizeof(FhsPeerJoinMsg) == 96 && offsetof(FhsPeerJoinMsg, lan_port) == 76, "PEER_JOIN_V6 is 96 bytes");

// EXTERNAL_MESSAGE (98), from one player's lobby peer to another's: this
// header, then the sub-type's payload.
struct FhsExternalMsg {
  unsigned char number;
  unsigned char sub_type;
  MpsBE16 table_id;
  MpsBE16 user_id;
};
static_assert(sizeof(FhsExternalMsg) == 6, "6 bytes");

// LOGIN_TICKET (95), from the client right before its LOGIN_V6 (in an
// online room always, in a private room when the player's account gave
// one), over the same connection: the lobby ticket the web service signed
// for this one login (single use, valid for 120 s). The server checks its
// signature itself and takes the login's name only from the account it
// names. Exactly 258 bytes.
struct FhsLoginTicketMsg {
  unsigned char number;          // 0: 95
  unsigned char zero;            // 1
  char ticket[MPS_TICKET_SIZE];  // 2: the ticket's text (digits, 'a' to 'f' and '.'), terminated
};
static_assert(sizeof(FhsLoginTicketMsg) == 258, "LOGIN_TICKET is 258 bytes");

// LOBBY_GAME_STARTED (96), from a lobby game's creator when it starts the
// game in an online room: the game (known by its creator, the sender, and
// its name) and the names of its human players in seat order. This header,
// then count names of 64 bytes each (terminated texts); exactly
// 34 + 64 x count bytes, count 1 to 11.
struct FhsLobbyGameStartedHeader {
  unsigned char number;           // 0: 96
  unsigned char count;            // 1
  char name[MPS_GAME_NAME_SIZE];  // 2: the lobby game's name
};
static_assert(sizeof(FhsLobbyGameStartedHeader) == 34, "LOBBY_GAME_STARTED header is 34 bytes");

// LOBBY_GAME_ID (97), from the server to every player of a started game
// whose start it recorded at the web service: the lobby game (its creator's
// table id and its name) and the game id that its ranked result carries.
// Each player that joined sends it back to the server as its game starts:
// its own word on the start. Exactly 70 bytes.
struct FhsLobbyGameIdMsg {
  unsigned char number;           // 0: 97
  unsigned char zero;             // 1
  MpsBE16 host_table_id;          // 2: the creator's table id
  char name[MPS_GAME_NAME_SIZE];  // 4: the lobby game's name
  char gid[MPS_HEX32_SIZE];       // 36: 32 lowercase hexadecimal digits, terminated
  unsigned char zero2;            // 69
};
static_assert(sizeof(FhsLobbyGameIdMsg) == 70 && offsetof(FhsLobbyGameIdMsg, gid) == 36, "LOBBY_GAME_ID layout");

// True when the slot holds exactly 32 lowercase hexadecimal digits and its
// terminator (a game id).
bool MpsIsHex32(const char* slot, size_t slot_size);
// True when the slot holds a lobby ticket's characters (1 or more digits,
// 'a' to 'f' and '.') and its terminator; its fields are read by
// MpSystemLobbyTicket.h.
bool MpsIsTicketText(const char* slot, size_t slot_size);

// The compact form of a lobby game: the payload of GAME_DETAILS.
struct MpSystemLobbyGameCompactPlayer {
  MpsBE16 table_id;
  MpsBE16 user_id;
  unsigned char status;
  unsigned char result;
};
struct MpSystemLobbyGameCompact {
  char name[MPS_GAME_NAME_SIZE];
  char kind;
  unsigned char zero;
  MpsBE16 num_players;
  MpSystemLobbyGameCompactPlayer players[MPS_MAX_GAME_PLAYERS];
};
static_assert(sizeof(MpSystemLobbyGameCompact) == 102, "GAME_DETAILS payload is 102 bytes");

// ---- Building and reading the login's messages.

// What a LOGIN_V6 carries, as the lobby client knows it.
struct MpsLoginV6Fields {
  unsigned char game_type = 0;
  const char* program_name = nullptr;
  const char* network_program_name = nullptr;
  char platform = 0;
  float version = 0;  // 2.82 travels as 2820
  MpUserID user_id = 0;
  const char* user_name = nullptr;
  const char* room = nullptr;
  const char* country_code = nullptr;
  EngUInt16 port = 0;
  const char* external_public_ip = nullptr;
  const char* local_public_ip = nullptr;
  const char* lan_ip = nullptr;
  const char* stun_ip = nullptr;
  EngUInt16 stun_port = 0;
  const char* extra_user_info = nullptr;
  unsigned char verified = 0;
  const char* guid = nullptr;            // the lobby peer's GUID as text
  const char* system_address = nullptr;  // its own system address without the port
  EngUInt16 system_port = 0;
  EngUInt16 load_count = 0;
};
// Fills a LOGIN_V6 (number 91 in byte 0): the ranked flag is 1 for game
// types 2, 3 and 4; texts are cut to their slots.
void MpsBuildLoginV6(const MpsLoginV6Fields& fields, FhsLoginV6Msg* out);

// A LOGIN_ACCEPTED as read: the ids and the news and notice texts that
// passed their checks (empty otherwise).
struct MpsLoginAccepted {
  EngUInt16 table_id = 0;
  MpUserID user_id = 0;
  bool has_news = false;
  char news[1024] = "";
  bool has_notice = false;
  int notice_kind = 0;
  char notice[3][1024] = {"", "", ""};
  bool news_problem = false;    // "Problem in news."
  bool notice_problem = false;  // "Problem in custom message."
};
// Reads a LOGIN_ACCEPTED (byte 0 already the number): 1 when it is at least
// 80 bytes and exactly 80 + N + A + B + C long, else 0 (with the lengths in
// expected, when given, for the log). Texts count only when they end with
// their terminator inside their length; a text longer than its field here is
// cut.
char MpsReadLoginAccepted(const unsigned char* data, size_t length, MpsLoginAccepted* out,
                          size_t* expected = nullptr);
