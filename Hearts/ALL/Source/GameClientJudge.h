// A guest's judge of its host: the moves the host's game server reports (the
// cards passed, the cards played) are checked against the hands this
// machine dealt itself from the hand's deck and the rules in force, before
// the client's copy of the state takes them. A guest must not record, show
// or play on from a move the rules do not allow: a card that is not in the
// seat's hand, a card that does not follow suit, a pass of the wrong size.
//
// The hands are known from a whole state that opens a hand (its full deck,
// every pile empty) and are followed through the passes and the tricks; a
// state taken any other way (a new host's, one taken mid-hand) leaves the
// rest of that hand unjudged rather than judged from cards the judge cannot
// know. Main thread, inside the client.
#pragma once
#include "GameProtocol.h"
#include "GameRules.h"

class GameClientJudge {
 public:
  // A whole state became the copy: a hand's opening state makes its hands
  // known (dealt as the server deals them); any other state forgets them.
  void TakeState(const GameServerVars& state);
  // A seat's pass record: each card must be in the seat's hand, once, and
  // no more than the hand's pass asks for. 1 when it may be taken.
  char CheckPass(const GameServerVars& copy, const GsMsgClientsCardsToPass& pass);
  // Play begins: every seat must have passed exactly the cards the hand asks
  // for (none in a hand without a pass); the passes then change hands.
  char CheckPassingDone(const GameServerVars& copy);
  // The tricks a CARD_PLAYED reports, against the copy's trick block: every
  // card that is new to the copy must be its seat's, played in turn, and
  // allowed by the rules; a finished trick must go to its winner.
  char CheckCardsPlayed(const GameServerVars& copy, const GsMsgCardPlayed& played, const GameRules* rules);
  bool Knows() const { return known_; }
  // Why the last check refused ("" when none did).
  const char* Why() const { return why_; }

 private:
  char Refuse(const char* format, ...);
  bool InHand(int seat, const CardBasic& card) const;
  void RemoveFromHand(int seat, const CardBasic& card);
  // One card of a trick: whose turn, in the hand and allowed.
  char PlayCard(int seat, const CardBasic& card, int trick, int leader, const CardBasic& led, const GameRules* rules);

  bool known_ = false;
  bool passed_ = false;  // the hand's passes have changed hands
  bool broken_ = false;  // a card that breaks hearts was taken in a trick
  int seats_ = 0;
  CardBasic hands_[GS_MAX_PLAYERS][GS_MAX_CARDS_IN_HAND];
  int counts_[GS_MAX_PLAYERS] = {0, 0, 0, 0, 0};
  char why_[128] = {0};
};
