// The authoritative game server of one game of Hearts: it holds the one true
// GameServerVars, sets up the seats, shuffles and deals, moves the game from
// phase to phase as the clients report, judges passed and played cards,
// scores hands and the game, and runs a watchdog that re-sends what a stalled
// client needs. Driven by Tick() and by IncomingMessageFromGameClient(); every
// send to a client on this machine is a synchronous call, so the lock is
// never held across a send. A message from a seat's client counts only for
// that seat, and every seat's passes and cards are checked against its hand
// and the legal-card rules before they are accepted (a guest's replica of
// this server judges the host's seats by the same functions). A remote seat
// refused again and again is given to the computer.
#pragma once
#include "EngMutex.h"
#include "GameProtocol.h"

class GameTableLink;
struct GameRules;

class GameServer {
 public:
  // Refused moves of a remote seat, with none taken between them, after
  // which the computer plays the seat.
  static constexpr int kMaxRefusals = 3;

  explicit GameServer(GameTableLink* table);
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  char Setup(int num_players, int local_seat);
  // Mode 0 a new game's seat, 2 a seat turned into a computer seat mid-game,
  // anything else re-sets an existing seat.
  char SetupPlayer(int seat, char remote, const char* name, EngUInt16 user_id, int mode);
  char NewGame();
  // 1 while the game runs normally; 0 not set up, stopped or in a bad state.
  char Tick();
  char IsReadyForPassing(int* counter = nullptr);
  char ReadyToStartNextNewHand(char report);
  char UpdateFromVars(const GameServerVars* vars);
  char TakeOverFromDisconnectedPlayer(int seat);
  // A computer seat that was a player's gets a computer's persona (one the
  // other computer seats do not have), its level and speed; the seat keeps
  // its player's name. 0 for a seat that is not a computer's.
  char GiveComputerPersona(int seat);
  int GetPlayerNumForUserIdAndName(EngUInt16 user_id, const char* name);
  char IsPlayerWinning(int seat) { return GameServer_IsPlayerWinning(&vars_, seat); }
  char IsPlayerLosing(int seat) { return GameServer_IsPlayerLosing(&vars_, seat); }

  // Deals reproducibly: each hand's shuffle seeds eng_random_main from the
  // seed and the number of hands played, instead of a fresh system seed, so
  // that a game resumed from a saved state deals its next hands anew and
  // never repeats one of its earlier deals.
  void SetReproducibleDeals(EngUInt32 seed);
  // The next deal takes this deck as it stands (count cards, in the order
  // the seats are dealt from the top) instead of a shuffle: a replica of
  // another machine's server deals what that server dealt.
  void SetNextDeck(const CardBasic* deck, int count);

  // The server's own steps, which Tick takes when they are due and a
  // replica takes when its host's messages say they were taken: once every
  // seat has shown the deal, the hands are filled from the deck and the
  // passes begin (READY_FOR_PASSING); once every seat has passed (or the
  // hand has no pass), the passes change hands and play begins
  // (READY_TO_PLAY). 1 when the step was taken, 0 when it is not due yet or
  // failed (a failure leaves the main state GS_MS_ERROR).
  char StartPassingOnceDealt();
  char StartPlayingOncePassed();
  // Every seat has shown the deal (the host's word on a replica, where the
  // reports went to the host).
  void MarkDealShownByAll();

  char IncomingMessageFromGameClient(int client, EngUInt8 id, const void* payload, EngUInt32 size);
  char SendMessageToGameClient(int seat, EngUInt8 id, const void* payload, EngUInt32 size);
  char SendMessageToAllGameClients(EngUInt8 id, const void* payload, EngUInt32 size);
  char SendGameServerVarsToClient(int client, int reason, char forced);
  void TellAllClientsToUpdateTheirServerVars();
  void NeedSync();

  // Judging and scoring.
  int CheckForBurnerIfAny();
  int GetScoreValueOfCard(const CardBasic* card);
  void CheckGameOver();
  int GetProgressNumber();

  const GameServerVars* GetVars() const { return &vars_; }
  // The seats this game gave to the computer, noted as they were handed
  // over; a server that takes another's place starts from that one's notes.
  const GameSeatDepartures& GetDepartures() const { return departures_; }
  void SetDepartures(const GameSeatDepartures& d) { departures_ = d; }
  // Direct access for tests and the table's roll-backs.
  GameServerVars* GetVarsForChange() { return &vars_; }

 private:
  const GameRules* Rules();
  bool SeatOk(int seat) const { return seat >= 0 && seat < vars_.num_players && seat < GS_MAX_PLAYERS; }
  bool IsRemoteSeat(int seat) const { return SeatOk(seat) && vars_.players[seat].type == 2; }
  void SetupPlayersPlayingStyles(int seat);
  // The lowest persona index (0 to 5) no other computer seat uses; 0 when
  // all are taken.
  EngInt8 FreeComputerPersonaIndex(int seat) const;
  char SetupForNewHand();
  char SetupForNewDeal();
  char FillHandsFromDeal();
  char TryToUnfreezeGame(int progress);
  char DealingUnfreeze(int progress);
  char NextHandUnfreeze(int progress);
  char PassUnfreeze(int progress);
  char PlayUnfreeze(int progress);
  char SendHandDoneToAll();

  char IncomingPassCardsFromClient(int client, const GsMsgClientsCardsToPass* msg);
  char IncomingClientPlayCardMsg(int client, const GsMsgClientPlayCard* msg);
  char IncomingClientShootTypeMsg(int client, const GsMsgClientShootType* msg);
  char PlayGotTookAllTricksMsg(int client);
  char PlayClientNeedsCardsPassed(int client);
  char PlayClientNeedsReadyToPlay(int client);
  // Whether the seat may play the card: in its hand and allowed by the rules.
  char CheckCard(int seat, const CardBasic* card);
  // A move of a remote seat was refused by the rules: it is told the state
  // again, and after kMaxRefusals refusals with no move taken between them
  // the computer plays the seat and the table tells the players.
  void RemoteMoveRefused(int seat);
  void RemoteMoveTaken(int seat) {
    if (SeatOk(seat)) refusals_[seat] = 0;
  }
  void PlayCheckVarsIntegrity();
  char MovePassedCardsAround();
  char InitPlayingVars();
  char PlayCheckIfLeaderCanTakeRemainingTricks();
  char PlayGotCard(int seat, const CardBasic* card);
  char PlayRoundDone();
  char PlayHandDone();
  char PlayGotShootType(const GsMsgClientShootType* msg);
  char PlayDoHandDone();
  void AddTrickRecord(GameServerPlayingVars* pv, int leader, int winner, const CardBasic* cards);

  GameTableLink* table_;
  GameServerVars vars_;
  EngInt8 local_seat_ = -1;
  EngMutex lock_;
  // A note of the watchdog's re-sends: said at a stall's first re-send, not
  // at each one after it while the stall lasts.
  void UnfreezeNote(const char* func, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  int last_progress_ = -1;
  char unfreeze_quiet_ = 0;
  double watchdog_deadline_ = 0.0;
  double watchdog_period_ = 15.0;
  char sync_pending_ = 0;
  double last_sync_time_ = 0.0;
  char reproducible_deals_ = 0;
  EngUInt32 deal_seed_ = 0;
  CardBasic next_deck_[GS_DECK_SIZE];
  int next_deck_count_ = 0;
  int refusals_[GS_MAX_PLAYERS] = {0, 0, 0, 0, 0};
  GameSeatDepartures departures_ = {};
};
