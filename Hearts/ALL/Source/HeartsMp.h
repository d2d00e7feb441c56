// The Hearts side of network play. A network game of Hearts is the ordinary
// table (one GameServer on the host, a GameClient for each seat played on
// this machine) whose messages to and from the other machines travel through
// the pre-game room's transport (MpPreGameControl):
// - HeartsMp, owned by the table, is the permanent entry: it starts a network
//   game from the room, forwards the game's messages and answers questions
//   about the players;
// - HeartsMpGame exists for one network game: the players' details, the
//   host's seat, sending through the transport and sorting what arrives.
// The room's human players take seats 0 to humans - 1 (the room's player
// numbers); the computer seats follow. Main thread only.
#pragma once

#include <memory>

#include "EngTypes.h"
#include "MpPreGame.h"

class Hearts;
struct GameServerVars;

enum {
  HEARTS_MP_MAX_SEATS = 5,
  // The host's word to each guest of the game's identity (HeartsMpGameIdentity,
  // 16 bytes): as the game starts, and from a machine that took the game
  // server's role over, with the game's new term. The Hearts side's own
  // message among the game's (ids 1 to 21 are the game protocol's).
  HEARTS_MP_MSG_GAME_TERM = 22,
};

// What the Hearts side keeps of a seat's details.
struct MpPgPlayerInfo {
  EngUInt16 user_id;
  char name[64];
  char country_code[3];
  char platform;
  char rating[32];  // "Level N" in a rated game (the player's level), else empty
};

class HeartsMpGame {
 public:
  // seats: every seat of the table (the room's players and the computer seats).
  HeartsMpGame(Hearts* hearts, MpPreGameControl* room, int seats);
  ~HeartsMpGame();
  HeartsMpGame(const HeartsMpGame&) = delete;
  HeartsMpGame& operator=(const HeartsMpGame&) = delete;

  char IsServer() const { return local_seat_ >= 0 && local_seat_ == server_seat_; }
  int GetNumPlayers() const { return num_humans_; }
  int GetNumSeats() const { return num_seats_; }
  int GetNumCompPlayers() const { return num_seats_ - num_humans_; }
  int GetLocalPlayerNumber() const { return local_seat_; }
  int GetServerPlayerNumber() const { return server_seat_; }
  char SetServerPlayerNumber(int seat);
  char HasHumanPlayerLeft(int seat);
  const MpPgPlayerInfo* GetPlayerDetails(int seat);
  MpPreGameControl* GetRoom() { return room_; }

  char SendMessageToServer(EngUInt8 id, const void* data, EngUInt32 size);
  char SendMessageToOtherPlayer(int seat, EngUInt8 id, const void* data, EngUInt32 size);
  char MessagesCB(char for_server, MpPgMessageType type, const MpPgMessageInfo* info);
  static char MessagesCB_Static(char for_server, MpPgMessageType type, const MpPgMessageInfo* info, void* context);

 private:
  Hearts* hearts_;
  MpPreGameControl* room_;
  int local_seat_ = -1;
  int server_seat_ = -1;
  int num_humans_ = -1;
  int num_seats_ = -1;
  MpPgPlayerInfo players_[MP_PG_MAX_PLAYERS];
};

class HeartsMp {
 public:
  explicit HeartsMp(Hearts* hearts) : hearts_(hearts) {}
  ~HeartsMp();

  // Creates the network game for the room and sets the table up for it
  // (Hearts::SetupNewGame with HEARTS_GAME_NETWORK); seats is every seat of
  // the table. On the host, resume (not null) is a saved game's server
  // state the game continues from instead of a new deal. 0 on failure, with
  // the table left without a game.
  char SetupAndStartGame(MpPreGameControl* room, int seats, const GameServerVars* resume = nullptr);
  void StopGame();
  char IsGameSetup() const { return game_ != nullptr; }
  HeartsMpGame* GetGame() { return game_.get(); }
  char IsServer();
  int GetLocalPlayerNumber();
  int GetNumPlayers();
  char HasHumanPlayerLeft(int seat);
  const MpPgPlayerInfo* GetPlayersDetails(int seat);
  // What a clicked name plate says of a human seat: its rating text in a
  // rated game, else "Human".
  const char* GetPlateDetailsText(int seat);

  char SendMessageToServer(EngUInt8 id, const void* data, EngUInt32 size);
  char SendMessageToClient(int seat, EngUInt8 id, const void* data, EngUInt32 size);
  char SendChatTextToAllPlayers(char kind, const char* text);
  // This guest refused a move of its host that the rules do not allow: the
  // local player leaves the game, and is told why.
  void HostBrokeTheRules();
  // How often this guest's link to its host has been made anew.
  int HostLinkRenewals();
  // Told of every game message this machine's clients send to a server on
  // another machine (a measuring tool's hook); null for none.
  typedef void (*SendObserver)(EngUInt8 id, const void* data, EngUInt32 size, void* context);
  void SetSendObserver(SendObserver observer, void* context) {
    send_observer_ = observer;
    send_observer_context_ = context;
  }

  // Whoever keeps the game's identity (the room) hears each GAME_TERM the
  // host sends this machine: the payload as it came (size unchecked).
  typedef void (*GameTermListener)(const void* data, EngUInt32 size, void* context);
  void SetGameTermListener(GameTermListener listener, void* context) {
    game_term_listener_ = listener;
    game_term_context_ = context;
  }
  void IncomingGameTerm(const void* data, EngUInt32 size);

  // The return to the room after a finished game: the first room message
  // after the end arms a 10 s deadline, one after it returns.
  void ReturnToMenusSoon();
  char ShouldReturnToMenus() const { return return_state_ == 2; }
  void Tick();

 private:
  Hearts* hearts_;
  std::unique_ptr<HeartsMpGame> game_;
  char return_state_ = 0;
  double return_deadline_ = 0;
  SendObserver send_observer_ = nullptr;
  void* send_observer_context_ = nullptr;
  GameTermListener game_term_listener_ = nullptr;
  void* game_term_context_ = nullptr;
};
