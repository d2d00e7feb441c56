// The game protocol between the authoritative game server and the clients:
// the whole state of a game (GameServerVars), its trick block, the message
// ids and payloads, the byte order on the wire and the payload checks that
// both sides apply. Records are packed and laid out byte for byte; in memory
// and in saved games every field is little-endian, on the wire the fields
// that GameServer_ConvertVarsForNetwork names are big-endian.
#pragma once
#include <cstddef>

#include "Card.h"
#include "EngTypes.h"

enum {
  GS_MAX_PLAYERS = 5,
  GS_MAX_CARDS_IN_HAND = 17,
  GS_MAX_CARDS_TO_PASS = 3,
  GS_DECK_SIZE = 52,
  GS_MAX_TRICKS = 17,
  GS_HISTORY_SIZE = 50,
  GS_PROGRAM_VERSION = 2832,
  GS_NETWORK_VERSION = 2800,
  GS_NAME_SIZE = 20,
};

// Main states.
enum {
  GS_MS_NOT_SETUP = 0,
  GS_MS_DEALING = 1,
  GS_MS_PASSING = 2,
  GS_MS_PLAYING = 3,
  GS_MS_HAND_DONE = 4,
  GS_MS_GAME_OVER = 5,
  GS_MS_ERROR = 7,
};

// Pass kinds.
enum {
  GS_PASS_LEFT = 0,
  GS_PASS_RIGHT = 1,
  GS_PASS_ALT_LEFT = 2,
  GS_PASS_ALT_RIGHT = 3,
  GS_PASS_ALT_ACROSS = 4,
  GS_PASS_ALT_NONE = 5,
};

// Message ids.
enum {
  GS_MSG_CLIENT_NEEDS_SERVER_VARS = 1,
  GS_MSG_SERVER_VARS = 2,
  GS_MSG_SERVER_VARS_NEED = 3,
  GS_MSG_CLIENT_DEALING_DONE = 4,
  GS_MSG_READY_FOR_PASSING = 5,
  GS_MSG_CLIENT_CARDS_TO_PASS = 6,
  GS_MSG_CARDS_TO_PASS = 7,
  GS_MSG_READY_TO_PLAY = 8,
  GS_MSG_CLIENT_PLAY_CARD = 9,
  GS_MSG_CARD_PLAYED = 10,
  GS_MSG_CLIENT_TOOK_ALL_TRICKS = 11,
  GS_MSG_HAND_DONE = 12,
  GS_MSG_CLIENT_SHOOT_TYPE = 13,
  GS_MSG_NEED_DEALING_DONE = 14,
  GS_MSG_NEED_CARDS_PASSED = 15,
  GS_MSG_CLIENT_NEED_CARDS_PASSED = 16,
  GS_MSG_CLIENT_NEED_READY_TO_PLAY = 17,
  GS_MSG_NEED_CARD_PLAYED = 18,
  GS_MSG_NEED_TOOK_ALL_TRICKS = 19,
  GS_MSG_NEED_SHOOT_TYPE = 20,
  GS_MSG_CLIENT_NEEDS_SYNC = 21,
};

#pragma pack(push, 1)
struct GameServerPlayerVars {
  EngInt8 type;        // -1 not set up, 0 local human, 1 computer, 2 remote human
  EngInt8 first_type;
  EngInt8 persona;     // computer persona index, -1 for a human
  EngInt8 ai_level;
  EngInt8 speed;       // thinking speed 2..7
  char name[GS_NAME_SIZE];
  EngUInt8 zero1;
  EngUInt16 user_id;   // little-endian also on the wire
  EngInt8 style[5];
  EngUInt8 zero2[3];
  EngInt32 total_score;                   // BE on the wire
  EngInt16 hand_scores[GS_HISTORY_SIZE];  // BE on the wire
  EngInt8 deal_state;  // 0 deal not shown, 1 shown, 2 passing begun
  EngUInt8 zero3[35];
};

struct GameServerPileVars {
  CardBasic hand[GS_MAX_CARDS_IN_HAND];
  EngInt8 hand_count;
  CardBasic pass[GS_MAX_CARDS_TO_PASS];
  EngInt8 pass_count;
  CardBasic play[1];
  EngInt8 play_count;
  CardBasic win[GS_DECK_SIZE];
  EngInt8 win_count;
};

struct GameServerPassVars {
  EngInt8 target;  // -1 when the hand has no pass
  EngInt8 count;
  CardBasic cards[GS_MAX_CARDS_TO_PASS];
};

struct GameServerPlayerPlayVars {
  EngInt8 played;
  EngInt8 suit;
  EngInt8 rank;
  EngInt8 claim;  // 1 may claim every remaining trick, 0 not, -1 unset
  EngInt8 moon;   // -1 not made, 0 give, 1 reduce
};

struct GameServerTrickRecord {
  EngInt8 leader;
  EngInt8 winner;
  CardBasic cards[GS_MAX_PLAYERS];
};

struct GameServerPlayingVars {
  GameServerPlayerPlayVars players[GS_MAX_PLAYERS];
  EngInt8 trick_num;
  EngInt8 leader;
  EngInt8 cur_player;
  EngInt8 num_tricks;
  GameServerTrickRecord tricks[GS_MAX_TRICKS];
  EngInt8 winner;
  EngInt8 waiting_for_shoot;  // shooter + 1, 0 when not waiting
  EngInt8 no_points_left;
};

struct GameServerVars {
  EngUInt8 valid;
  EngUInt8 zero1[3];
  EngInt32 program_version;  // BE on the wire
  EngInt32 network_version;  // BE on the wire
  EngInt8 num_players;
  EngUInt8 zero2[3];
  GameServerPlayerVars players[GS_MAX_PLAYERS];
  EngInt8 cards_per_hand;
  EngInt8 cards_to_pass;
  CardBasic deck[GS_DECK_SIZE];
  EngInt8 deck_count;
  GameServerPileVars piles[GS_MAX_PLAYERS];
  EngInt8 dealer;
  EngInt8 main_state;
  GameServerPassVars pass[GS_MAX_PLAYERS];
  EngInt8 pass_kind;
  EngInt8 ready_to_play;
  GameServerPlayingVars pv;
  GameServerPlayingVars prev_pv;
  EngInt8 game_over;
  EngInt8 num_winners;
  EngInt8 num_losers;
  EngInt8 winners[GS_MAX_PLAYERS];
  EngInt8 losers[GS_MAX_PLAYERS];
  EngInt16 history_count;  // BE on the wire
  EngInt8 moon_history[GS_HISTORY_SIZE];
  EngInt16 hands_played;   // BE on the wire
  EngUInt8 zero3[4];
};

// Payloads.
struct GsMsgClientClientNeedsServerVars {
  EngUInt8 reason;  // 1, 2, 3: only if the main state has reached it; 7 game error; 99 taken over
};
struct GsMsgReadyForPassing {
  EngInt8 main_state;
  GameServerPassVars pass[GS_MAX_PLAYERS];
  EngInt8 pass_kind;
};
struct GsMsgClientsCardsToPass {
  EngInt8 seat;
  EngInt8 count;
  CardBasic cards[GS_MAX_CARDS_TO_PASS];
};
struct GsMsgReadyToPlay {
  EngInt8 main_state;
  GameServerPlayingVars pv;
};
struct GsMsgClientPlayCard {
  EngInt8 trick_num;
  EngInt8 seat;
  EngInt8 suit;
  EngInt8 rank;
};
struct GsMsgCardPlayed {
  GameServerPlayingVars pv;
  GameServerPlayingVars prev_pv;
};
struct GsMsgClientShootType {
  EngInt8 trick_num;
  EngInt8 shooter;
  EngInt8 choice;  // 0 give, 1 reduce (any non-zero reduces)
};
struct GsMsgNeedCardsPassed {
  EngInt8 seat;
  CardBasic hand[GS_MAX_CARDS_IN_HAND];
  EngInt8 hand_count;
  CardBasic pass[GS_MAX_CARDS_TO_PASS];
  EngInt8 pass_count;
};
struct GsMsgNeedCardPlayed {
  EngInt8 trick_num;
  EngInt8 seat;
  CardBasic hand[GS_MAX_CARDS_IN_HAND];
  EngInt8 hand_count;
};
#pragma pack(pop)

static_assert(sizeof(GameServerPlayerVars) == 176, "seat record is 176 bytes");
static_assert(offsetof(GameServerPlayerVars, name) == 5, "layout");
static_assert(offsetof(GameServerPlayerVars, user_id) == 26, "layout");
static_assert(offsetof(GameServerPlayerVars, style) == 28, "layout");
static_assert(offsetof(GameServerPlayerVars, total_score) == 36, "layout");
static_assert(offsetof(GameServerPlayerVars, hand_scores) == 40, "layout");
static_assert(offsetof(GameServerPlayerVars, deal_state) == 140, "layout");
static_assert(sizeof(GameServerPileVars) == 150, "pile block is 150 bytes");
static_assert(offsetof(GameServerPileVars, hand_count) == 34, "layout");
static_assert(offsetof(GameServerPileVars, pass) == 35, "layout");
static_assert(offsetof(GameServerPileVars, pass_count) == 41, "layout");
static_assert(offsetof(GameServerPileVars, play) == 42, "layout");
static_assert(offsetof(GameServerPileVars, play_count) == 44, "layout");
static_assert(offsetof(GameServerPileVars, win) == 45, "layout");
static_assert(offsetof(GameServerPileVars, win_count) == 149, "layout");
static_assert(sizeof(GameServerPassVars) == 8, "pass record is 8 bytes");
static_assert(sizeof(GameServerTrickRecord) == 12, "trick record is 12 bytes");
static_assert(sizeof(GameServerPlayingVars) == 236, "trick block is 236 bytes");
static_assert(offsetof(GameServerPlayingVars, trick_num) == 25, "layout");
static_assert(offsetof(GameServerPlayingVars, leader) == 26, "layout");
static_assert(offsetof(GameServerPlayingVars, cur_player) == 27, "layout");
static_assert(offsetof(GameServerPlayingVars, num_tricks) == 28, "layout");
static_assert(offsetof(GameServerPlayingVars, tricks) == 29, "layout");
static_assert(offsetof(GameServerPlayingVars, winner) == 233, "layout");
static_assert(offsetof(GameServerPlayingVars, waiting_for_shoot) == 234, "layout");
static_assert(offsetof(GameServerPlayingVars, no_points_left) == 235, "layout");
static_assert(sizeof(GameServerVars) == 2340, "GameServerVars is 2340 bytes");
static_assert(offsetof(GameServerVars, program_version) == 4, "layout");
static_assert(offsetof(GameServerVars, network_version) == 8, "layout");
static_assert(offsetof(GameServerVars, num_players) == 12, "layout");
static_assert(offsetof(GameServerVars, players) == 16, "layout");
static_assert(offsetof(GameServerVars, cards_per_hand) == 896, "layout");
static_assert(offsetof(GameServerVars, cards_to_pass) == 897, "layout");
static_assert(offsetof(GameServerVars, deck) == 898, "layout");
static_assert(offsetof(GameServerVars, deck_count) == 1002, "layout");
static_assert(offsetof(GameServerVars, piles) == 1003, "layout");
static_assert(offsetof(GameServerVars, dealer) == 1753, "layout");
static_assert(offsetof(GameServerVars, main_state) == 1754, "layout");
static_assert(offsetof(GameServerVars, pass) == 1755, "layout");
static_assert(offsetof(GameServerVars, pass_kind) == 1795, "layout");
static_assert(offsetof(GameServerVars, ready_to_play) == 1796, "layout");
static_assert(offsetof(GameServerVars, pv) == 1797, "layout");
static_assert(offsetof(GameServerVars, prev_pv) == 2033, "layout");
static_assert(offsetof(GameServerVars, game_over) == 2269, "layout");
static_assert(offsetof(GameServerVars, num_winners) == 2270, "layout");
static_assert(offsetof(GameServerVars, num_losers) == 2271, "layout");
static_assert(offsetof(GameServerVars, winners) == 2272, "layout");
static_assert(offsetof(GameServerVars, losers) == 2277, "layout");
static_assert(offsetof(GameServerVars, history_count) == 2282, "layout");
static_assert(offsetof(GameServerVars, moon_history) == 2284, "layout");
static_assert(offsetof(GameServerVars, hands_played) == 2334, "layout");
static_assert(sizeof(GsMsgClientClientNeedsServerVars) == 1, "payload size");
static_assert(sizeof(GsMsgReadyForPassing) == 42, "payload size");
static_assert(sizeof(GsMsgClientsCardsToPass) == 8, "payload size");
static_assert(sizeof(GsMsgReadyToPlay) == 237, "payload size");
static_assert(sizeof(GsMsgClientPlayCard) == 4, "payload size");
static_assert(sizeof(GsMsgCardPlayed) == 472, "payload size");
static_assert(sizeof(GsMsgClientShootType) == 3, "payload size");
static_assert(sizeof(GsMsgNeedCardsPassed) == 43, "payload size");
static_assert(sizeof(GsMsgNeedCardPlayed) == 37, "payload size");

// Swaps the big-endian fields of the record (the swap is its own inverse;
// the flag changes nothing). A null record logs "No vars." and returns 0.
char GameServer_ConvertVarsForNetwork(GameServerVars* vars, char to_network);

// Names of ids 1..21; any other id gives "(Unknown msg %d)" in one static
// buffer that the next call overwrites.
const char* GameServer_GetMessageID(int id);

// The exact payload size a receiver requires for an id: a client-to-server
// message when from_client, else server-to-client; -1 for an id that side
// does not take.
int GameServer_GetMessageSize(int id, char from_client);

// Payload checks shared by the server and the clients: 1 for a good payload,
// else a log line and 0.
char GameServer_VerifyCardsToPassMessageOk(const GsMsgClientsCardsToPass* msg, int num_players);
char GameServer_VerifyPlayCardMessageOk(const GsMsgClientPlayCard* msg, int num_players);
char GameServer_VerifyShootTypeMessageOk(const GsMsgClientShootType* msg, int num_players);

// Judges a state block from outside (a saved game, a peer) field by field and
// keeps the first field out of range, for one log line.
class GameStateCheck {
 public:
  GameStateCheck() { why_[0] = 0; }
  // Whether min <= value <= max; the first failure is kept as "what value".
  bool In(const char* what, int value, int min, int max);
  // A card of the deck (suit 0..3, rank 2..14), or with may_be_none also
  // the empty card (-1, -1).
  bool Card(const char* what, const CardBasic& card, bool may_be_none);
  // The first count cards of a group, each a card of the deck.
  bool Cards(const char* what, const CardBasic* cards, int count);
  // Whether min <= value <= max for a real number (false for NaN).
  bool Number(const char* what, double value, double min, double max);
  // A text that ends within its field.
  bool Text(const char* what, const char* text, size_t size);
  bool Ok() const { return why_[0] == 0; }
  // The first failure ("" while every check held).
  const char* Why() const { return why_; }

 private:
  void Fail(const char* what, int value);
  char why_[64];
};

// Whether a whole game state can be used as it stands: 3 or 4 seats, and
// every seat, count, card and index the server, the clients and the table use
// in range for that seat count. A state from a saved game or from the host is
// judged before it is used; the first bad field is kept in check.
char GameServer_AreVarsSound(const GameServerVars* vars, GameStateCheck* check);
// The same for one trick block of a game of num_players seats; while playing
// its leader and current player must be seats.
char GameServer_ArePlayingVarsSound(const GameServerPlayingVars* pv, int num_players, char playing,
                                    GameStateCheck* check);

// A trick block as a hand begins: no card played, every trick record empty,
// no leader, no seat to play, no winner.
void GameServer_ClearPlayingVars(GameServerPlayingVars* pv);
// Of a trick block only: no seat's card, claim or moon answer, every trick
// record empty.
void GameServer_ClearPlaysAndTricks(GameServerPlayingVars* pv);

// Who plays a seat (kind, persona, level, speed, name, account, style) taken
// from another record of it; its scores and deal state stay.
void GameServer_CopySeatPlayer(GameServerPlayerVars* to, const GameServerPlayerVars& from);

// Whether a hand's deck is one the server deals: 52 different cards of the
// deck for four seats, 51 for three (the two of diamonds set aside). The
// first fault is kept in check.
char GameServer_IsDeckSound(const CardBasic* deck, int count, int num_players, GameStateCheck* check);

// Sorts up to 17 cards: suits ascending, ranks descending within a suit.
char GameServer_SortCardBasicGroup(CardBasic* cards, int count);

// Whether the seat's total is the lowest (winning) or the highest (losing).
char GameServer_IsPlayerWinning(const GameServerVars* vars, int seat);
char GameServer_IsPlayerLosing(const GameServerVars* vars, int seat);

// The seats the game gave to the computer after their players left, noted
// from the game's own record: the host's server notes a seat as it hands it
// over, and every guest's replica as it takes the state that shows it, so
// every machine holds the same notes. winning: the seat's total was the
// lowest then (its player was let go by agreement).
struct GameSeatDepartures {
  EngInt8 winning[GS_MAX_PLAYERS];
};
void GameServer_ClearDepartures(GameSeatDepartures* d);
// Notes every seat that was a human's in before (a record's seats) and is the
// computer's in after; the totals of after decide whether it was winning.
void GameServer_NoteDepartures(const GameServerPlayerVars* before, const GameServerVars& after,
                               GameSeatDepartures* d);
// A seat's end state in a ranked result, from the game's record alone: 1 at
// the table at the end, 0 left (the computer finished the seat), 2 left while
// winning. Departures after the game's end are not in the record.
int GameServer_SeatEndState(const GameServerVars& v, const GameSeatDepartures& d, int seat);

// Roll-backs used before a record becomes a server's state.
char GameServer_PutAllPassedCardsBackIntoPlayersHands(GameServerVars* vars);
char GameServer_PutAllPlayedCardsBackIntoPlayersHands(GameServerVars* vars);
