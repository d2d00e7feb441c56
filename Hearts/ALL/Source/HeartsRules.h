// The rules of play shared by every side of the game: which cards a seat may
// play (the one legal-card function that the trick play, the computer
// players' fallback and the server's check of remote seats all use), the
// value of a card, and whether hearts are broken. Pure functions over a
// GameServerVars record and the rules in force.
#pragma once
#include "Card.h"
#include "GameProtocol.h"
#include "GameRules.h"

// What the legal-card rules need to know about one seat's turn.
struct HeartsPlayContext {
  const GameRules* rules;
  const CardBasic* hand;
  int hand_count;
  char leading;         // the seat leads this trick
  CardBasic led;        // the leader's card when following (suit -1 when none)
  int trick_num;        // 0 for the first trick of the hand
  char hearts_broken;   // a card that breaks hearts has been played in an earlier trick
};

// Reasons a card is refused (the texts shown to the player).
extern const char* const kHeartsReasonTwoOfClubs;    // "You must lead with the two of clubs"
extern const char* const kHeartsReasonFollowSuit;    // "You must follow suit."
extern const char* const kHeartsReasonFirstTrick;    // "Cannot lead a point card on the first trick."
extern const char* const kHeartsReasonNotBroken;     // "Hearts are not broken yet."

// Whether the card breaks hearts under the rules (a heart, or the queen of
// spades when the queen breaks hearts).
char HeartsDoesCardBreakHearts(const GameRules* rules, const CardBasic* card);

// Whether the card may be played. The card must be in the hand. Following
// suit takes precedence over the first-trick rule, so a seat always has a
// legal card. On refusal *reason (when given) points at the reason text.
char HeartsCanPlayCard(const HeartsPlayContext* ctx, const CardBasic* card, const char** reason);

// Fills legal[] with the legal cards of the hand (in hand order) and returns
// their number; never 0 for a non-empty hand.
int HeartsGetLegalCards(const HeartsPlayContext* ctx, CardBasic* legal);

// Builds the context of seat's turn from a state record: the hand, whether it
// leads, the led card, the trick number and whether hearts are broken (a
// breaking card in any win pile). Returns 0 for a bad seat or record.
char HeartsFillPlayContext(HeartsPlayContext* ctx, const GameServerVars* vars, const GameRules* rules, int seat);

// The same with the hand and the broken-hearts flag given by the caller (the
// table's own groups, which run ahead of a client's copy during play).
char HeartsFillPlayContextWithHand(HeartsPlayContext* ctx, const GameServerVars* vars, const GameRules* rules,
                                   int seat, const CardBasic* hand, int hand_count, char hearts_broken);

// Card values: the bonus card -10; a heart 1 (its rank with pip values); the
// queen of spades 13 (25 with pip values); else 0.
int HeartsGetScoreValueOfCard(const GameRules* rules, const CardBasic* card);
// A point card is one whose value is above 0.
char HeartsIsPointCard(const GameRules* rules, const CardBasic* card);
