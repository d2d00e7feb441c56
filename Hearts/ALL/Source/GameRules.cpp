/*
 * Answers what a GameRules record means for play, holding no state of its own. The record's fields
 * are small indexes, and the queries turn them into scores, flags or card matches. Queries that
 * start with RULES_CHECK log an error and return 0 for a null record, so a caller can't tell that
 * 0 from a real answer of 0.
 */
#include "GameRules.h"

#include <cstring>

#include "EngDebug.h"
#include "UserInfo.h"

void RulesSetDefaultRules(GameRules* rules) {
  if (!rules) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No rules.");
    return;
  }
  UserInfoSetDefaultRules(rules);
}

char RulesAreRulesOk(const GameRules* r) {
  if (!r) return 0;
  return r->game_length <= 2 && r->bonus_card <= 2 && r->pip_values <= 1 && r->hearts_broken <= 1 &&
         r->qs_breaks <= 1 && r->points_first <= 1 && r->starter <= 1 && r->passing <= 2 && r->moon <= 2;
}

#define RULES_CHECK(r)                              \
  if (!(r)) {                                       \
    DebugStandardError(__PRETTY_FUNCTION__, NOGM); \
    return 0;                                       \
  }

// With game_length 1 the result is 350 when cards have pip values and 75 when they don't.
int RulesGetGameLength(const GameRules* r) {
  static const int kPip[3] = {200, 350, 500};
  static const int kPlain[3] = {50, 75, 100};
  RULES_CHECK(r);
  int index = r->game_length;
  if (index > 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad index %d.", index);
    index = 0;
  }
  return r->pip_values ? kPip[index] : kPlain[index];
}

char RulesDoCardsHavePipValues(const GameRules* r) {
  RULES_CHECK(r);
  return r->pip_values;
}

char RulesDoHeartsHaveToBeBroken(const GameRules* r) {
  RULES_CHECK(r);
  return r->hearts_broken;
}

char RulesDoesQSBreakHearts(const GameRules* r) {
  RULES_CHECK(r);
  return r->qs_breaks;
}

int RulesGetBonusCardType(const GameRules* r) {
  RULES_CHECK(r);
  return r->bonus_card;
}

// Only a diamond can match: rank 11 under bonus type 1, rank 10 under type 2. Type 0 matches no
// card, and neither does a null card.
char RulesIsCardTheBonusCard(const GameRules* r, const CardBasic* card) {
  RULES_CHECK(r);
  if (!card || card->suit != CARDS_SUIT_DIAMONDS) return 0;
  return (r->bonus_card == 1 && card->rank == 11) || (r->bonus_card == 2 && card->rank == 10);
}

char RulesCanPointsBePlayedInTheFirstTrick(const GameRules* r) {
  RULES_CHECK(r);
  return r->points_first;
}

char RulesDoesGameStartWithTheTwoOfClubs(const GameRules* r) {
  RULES_CHECK(r);
  return r->starter == 0;
}

int RulesGetPassingSystem(const GameRules* r) {
  RULES_CHECK(r);
  return r->passing;
}

int RulesGetShootScoringType(const GameRules* r) {
  RULES_CHECK(r);
  return r->moon;
}
