// The table effects a played card sets off when it lands in its play pile.
#include "Effects2.h"
#include "GameRules.h"
#include "Hearts.h"
#include "HeartsRules.h"
#include "Playing.h"

// The three checks are independent, so one card can set off several effects, all placed where it
// lies.
void Playing::CardLandedEffects(int seat) {
  HeartsPile* play = hearts_->GetPile(seat, HEARTS_PLAY);
  // With exactly one card, index 0 below must be the landed one; a missing, empty or fuller pile
  // sets off nothing.
  if (!play || play->Count() != 1) return;
  const CardBasic card = play->Get(0).card;
  const HeartsCardPlace place = play->GetCardPlace(0);
  const GameRules* rules = hearts_->Rules();
  HeartsTableHost* host = hearts_->GetHost();
  if (HeartsDoesCardBreakHearts(rules, &card) && RulesDoHeartsHaveToBeBroken(rules) && !AreHeartsBrokenYet(seat)) {
    host->TableEffect(EFFECT_BROKEN, &place.pos, 0.0f);
  }
  // Rank 12 is the queen; only this effect is given the pile's angle.
  if (card.suit == CARDS_SUIT_SPADES && card.rank == 12) {
    host->TableEffect(EFFECT_BLACK_LADY, &place.pos, play->GetAngleDeg());
  }
  if (RulesIsCardTheBonusCard(rules, &card)) host->TableEffect(EFFECT_BONUS, &place.pos, 0.0f);
}
