// The tricks of a hand on this machine, and the end of each trick and hand:
// whose turn it is, the local human's card picked with the pointer (only
// legal cards rise), each computer seat played here asking its script and
// waiting its thinking time, every card shown flying to its play pile once the
// server has it, the leader's claim of the remaining tricks, the trick
// collected, "No point cards left.", the counting cards moved to the score
// piles, the moon choice, the scores shown and the cards gathered back into
// the deck. The state lives in the table's play record.
#pragma once
#include "GameProtocol.h"
#include "TableState.h"

class Hearts;

// Names of the three state fields; "?" outside their ranges.
const char* Playing_GetStateStr(int state);
const char* Playing_GetRoundStateStr(int state);
const char* Playing_GetRoundEndStateStr(int state);

enum {
  TRICK_NOT_SET = 0,
  TRICK_STARTING = 1,
  TRICK_TAKE_ALL_TRICKS_SETUP = 2,
  TRICK_TURNING_OVER_HANDS = 3,
  TRICK_TURNING_OVER_HANDS_2 = 4,
  TRICK_MOVING_ALL_REMAINING_CARDS = 5,
  TRICK_MOVING_ALL_REMAINING_CARDS_2 = 6,
  TRICK_WAITING_FOR_ALL_REMAINING_CARDS = 7,
  TRICK_MOVING_FINAL_REMAINING_CARDS = 8,
  TRICK_SELECTING_CARD_TO_PLAY = 9,
  TRICK_WAIT_FOR_LOCAL_CARD = 10,
  TRICK_WAIT_FOR_OPP_CARD = 11,
  TRICK_MOVING_CARD_TO_RUN_PILE = 12,
  TRICK_WAITING_FOR_CARD_TO_MOVE = 13,
  TRICK_WAITING_FOR_CARD_TO_BE_SELECTED = 14,
  TRICK_WAITING_TO_FINISH = 15,
};

enum {
  END_NOT_SET = 0,
  END_STARTING = 1,
  END_WAIT_BEFORE_MOVING_CARDS_TO_WINNERS_PILE = 2,
  END_HOLDER_BEFORE_START_NEW_ROUND = 3,
  END_WAIT_BEFORE_STARTING_NEW_ROUND = 4,
  END_SHOWING_NO_POINT_CARDS_LEFT_MSG = 5,
  END_MOVING_CARDS_AS_NO_POINT_CARDS_LEFT = 6,
  END_CHECK_SHOOT_TYPE = 7,
  END_SHOW_SHOOT_POPUP = 8,
  END_WAIT_FOR_SHOOT_POPUP = 9,
  END_SHOW_SHOOT_MESSAGE = 10,
  END_GOT_SHOOT_TYPE = 11,
  END_WAIT_FOR_SERVER_TO_GET_SHOOT_TYPE = 12,
  END_HAND_DONE = 13,
  END_WAIT_FOR_USER_CLICK = 14,
  END_WAIT_FOR_SCORES_TO_FADE_OUT = 15,
  END_WAIT_FOR_CARDS_TO_BE_IN_DECK = 16,
  END_HOLDER_BEFORE_COMPLETE = 17,
  END_COMPLETE = 18,
};

class Playing {
 public:
  explicit Playing(Hearts* hearts);

  void Init(char flag);
  // 1 once the hand is over.
  char Tick();
  void SetState(int s) { Rec()->play_state = static_cast<EngUInt8>(s); }
  void SetRoundState(int s) { Rec()->trick_state = static_cast<EngUInt8>(s); }
  void SetEndRoundState(int s) { Rec()->end_state = static_cast<EngUInt8>(s); }
  void MoveMouse(char flag);
  void MouseButtonPressed(char button, char pressed, char flag);
  char KeyDown(int) { return 0; }
  // Whether the local human may play card index of the local hand; with
  // show_reason a refusal puts its reason on the message line.
  char CanPlayCard(int index, char show_reason, int seat);
  char LocalPlayerTimedOut(char reset);
  const GameServerPlayingVars* GetServerPlayVars();
  int GetCardScoreValue(const CardBasic* card);
  int GetBurnerIfAny();
  void SetTimes(int seat);
  void UpdateTimeVars() {}
  void IncomingNeedCardPlayedMsgFromServer(const GsMsgNeedCardPlayed* msg);
  char IncomingNeedShootTypeMsgFromServer(int seat);
  void AfterShowShootPopup(int button);
  // A card has landed on the seat's play pile and its hand is re-aligning:
  // the table's effects of the card.
  void AfterRearrangeHand(int seat);

  PlayRecord* Rec();
  // The thinking delay factor of a computer seat's speed (2..7).
  static double ThinkingSpeedFactor(int speed);
  // The extra thinking delay range for a card, by the table and the trick.
  void GetExtraDelayRange(int seat, const CardBasic* card, double* lo, double* hi);

  // Claim waits, exposed for tests.
  static const double kClaimTurnWait;
  static const double kClaimCollectWait;

 private:
  void DoTrick();
  void DoingEndRoundTick();
  void DoPlayLocalPlayersCard(int index);
  char PassCardToPlayPile(int seat);
  char AreHeartsBrokenOnTable();
  char AreHeartsBrokenYet(int seat);
  int HasQSOrHighAceJustBeenPlayed();
  char WillCardWinInThisTrick(int seat, const CardBasic* card, const CardBasic* target);
  int TrickWinner();
  void CollectTrick();
  void MoveAllCardsToScorePiles();
  void MoveNextCountingCard(int seat);
  void GoOnToNextHand();
  void MoveNextPileToDeck();
  void TurnHandFaceUp(int seat);
  // The record of the trick pv holds, as a whole state starts it.
  void InitFrom(const GameServerVars* v, const GameServerPlayingVars& pv);
  // A table more than a trick behind its copy catches up; first is the
  // first trick whose cards are not on a won pile. 1 when it did.
  char CatchUpWithCopy(int first);
  // The copy's tricks first..end-1 go at once from the hands (or the table)
  // to their winners' won piles; 0 when a card is on neither (logged when
  // report).
  char PutTricksOnWinnersPiles(const GameServerPlayingVars& pv, int first, int end, bool report);
  // The card engine's callbacks: the trick has reached the winner's pile, a
  // counting card its score pile, a pile the deck.
  static void TrickCollected_Static(int slot, void* playing);
  static void MoveNextCountingCard_Static(int slot, void* playing);
  static void MoveNextPileToDeck_Static(int slot, void* playing);
  char AnyMoving();
  char NoPointCardsLeftInHands();

  Hearts* hearts_;
  double start_[5];
  double base_delay_[5];
  double extra_delay_[5];
  double start2_[5];
  double collect_wait_ = 0.0;
  double next_trick_wait_ = 0.0;
  double no_points_until_ = 0.0;
  double moon_message_until_ = 0.0;
  double idle_since_ = 0.0;
  // The last catch-up with the copy that failed (hand, tricks), -1 none.
  int failed_catch_up_ = -1;
  int wrong_turn_count_ = 0;
};
