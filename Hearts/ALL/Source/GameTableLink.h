// What the game server, the game clients and the scripts bridge need of the
// table that owns them: the rules in force, the clients of this machine, the
// network carriage to remote seats, the table's card groups and answer slots,
// and the table's reactions to the protocol. The Hearts table implements it;
// headless hosts (the self-play tool, tests) implement it too.
#pragma once
#include "Card.h"
#include "EngTypes.h"

class GameClient;
class GameServer;
struct GameRules;
struct GameServerVars;
struct GsMsgNeedCardsPassed;
struct GsMsgNeedCardPlayed;

// Card group types as the scripts number them.
enum {
  TABLE_GROUP_DECK = 1,
  TABLE_GROUP_HAND = 2,
  TABLE_GROUP_PASS = 3,
  TABLE_GROUP_PLAY = 4,
  TABLE_GROUP_WIN = 5,
  TABLE_GROUP_SCORE = 6,
};

// A computer persona's values copied into its seat.
struct GameTablePersona {
  char name[20];
  EngInt8 ai_level;
  EngInt8 speed;
};

class GameTableLink {
 public:
  virtual ~GameTableLink() {}

  // Name used to tag log lines.
  virtual const char* GetGameName() { return "Game"; }
  // The rules in force; never null while a game runs.
  virtual const GameRules* GetRules() = 0;
  // The seat of the human playing on this machine, -1 for none.
  virtual int GetLocalSeat() = 0;
  // The seat of this machine that a script plays in a network game without
  // a human here, -1 for none.
  virtual int GetScriptedSeat() { return -1; }
  // The table's main state (5 while tricks are played).
  virtual int GetTableMainState() { return 0; }

  // --- Server side ---------------------------------------------------------
  // The server on this machine, null on a guest.
  virtual GameServer* GetGameServer() = 0;
  // The client of this machine for the seat, null when the seat is played elsewhere.
  virtual GameClient* GetGameClientForSeat(int seat) = 0;
  // Sends a server message to a remote seat over the network; 0 on failure.
  virtual char SendMessageToMpOpp(int /*seat*/, EngUInt8 /*id*/, const void* /*payload*/, EngUInt32 /*size*/) {
    return 0;
  }
  // Every client may start showing the deal; returns the server's result.
  virtual char ReadyToStartDealing() { return 1; }
  virtual void GameIsOver() {}
  // The persona of a computer seat; 0 when there is none.
  virtual char GetAIPlayerForPlayer(int /*seat*/, const GameServerVars* /*vars*/, GameTablePersona* /*out*/) {
    return 0;
  }
  // Makes a client for a remote seat that became a computer seat.
  virtual char SetupGameClientForComputerPlayerReplacingMpOpp(int /*seat*/) { return 0; }
  // The server gave a remote seat whose moves the rules kept refusing to
  // the computer (its client already made): the players are told.
  virtual void SeatGivenToTheComputer(int /*seat*/) {}

  // --- Client side ---------------------------------------------------------
  // Carries a client message to the host when the server is elsewhere.
  virtual char SendMessageFromGameClientToGameServer(int /*seat*/, EngUInt8 /*id*/, const void* /*payload*/,
                                                     EngUInt32 /*size*/) {
    return 0;
  }
  virtual void ServerVarsAboutToBeUpdated() {}
  virtual void UpdateStateFromServerVars(char /*forced*/) {}
  // A client's copy of the state took a message of the server (after the
  // table's own reaction to it): an observer sees every state the copy
  // passes through, however many messages one tick brings.
  virtual void ClientCopyChanged(int /*seat*/) {}
  virtual void SendNeedSyncMessageToServer() {}
  // The versions differ: the table ends the game on its next tick.
  virtual void EndGameBecauseVersionsDiffer() {}
  // A guest's client refused a move of the host that the rules do not
  // allow; the table leaves the game on its next tick.
  virtual void HostBrokeTheRules() {}
  // How often a guest's link to its host has been made anew (0 on a host):
  // what the old link still carried is lost, so the next moves may not
  // follow from the copy until the host's whole state comes.
  virtual int HostLinkRenewals() { return 0; }
  virtual void IncomingNeedCardsPassedMsgFromServer(GameClient* /*client*/, const GsMsgNeedCardsPassed* /*msg*/) {}
  virtual void IncomingNeedCardPlayedMsgFromServer(GameClient* /*client*/, const GsMsgNeedCardPlayed* /*msg*/) {}
  virtual void IncomingNeedShootTypeMsgFromServer(GameClient* /*client*/, int /*seat*/) {}
  // The trick play's state (5 once the hand's tricks are done).
  virtual int GetPlayingState() { return 0; }

  // --- Scripts side --------------------------------------------------------
  // The local human's client copy of the state, null when there is none.
  virtual const GameServerVars* GetScriptVars() = 0;
  // Copies a table group (type 1..6, seat 0..4) into cards (up to max);
  // returns the count, -1 when the group does not exist.
  virtual int GetTableCardGroup(int type, int seat, CardBasic* cards, int max) = 0;
  // The answer slots in the table's state block.
  virtual void SetChosenPassCard(int seat, int index, const CardBasic* card) = 0;
  virtual void GetChosenPassCard(int seat, int index, CardBasic* card) = 0;
  virtual void SetChosenPlayCard(int seat, const CardBasic* card) = 0;
  virtual void GetChosenPlayCard(int seat, CardBasic* card) = 0;
  virtual void SetMoonChoice(int seat, int choice) = 0;
  virtual int GetMoonChoice(int seat) = 0;
};
