// The rule set of a game of Hearts: the 17-byte GameRules record, its
// defaults and ranges, and the queries the server, the clients, the legal-card
// rules and the scripts read. The queries take the record in force (the
// table reads it from the player's options or the network room).
#pragma once
#include <cstddef>

#include "Card.h"
#include "EngTypes.h"
#include "GameRulesRecord.h"

enum { RULES_NUM_CHOICES = 9 };

void RulesSetDefaultRules(GameRules* rules);
char RulesAreRulesOk(const GameRules* rules);
// The score that ends the game; an index outside 0..2 logs "Bad index %d."
// and counts as 0.
int RulesGetGameLength(const GameRules* rules);
char RulesDoCardsHavePipValues(const GameRules* rules);
char RulesDoHeartsHaveToBeBroken(const GameRules* rules);
char RulesDoesQSBreakHearts(const GameRules* rules);
int RulesGetBonusCardType(const GameRules* rules);
char RulesIsCardTheBonusCard(const GameRules* rules, const CardBasic* card);
char RulesCanPointsBePlayedInTheFirstTrick(const GameRules* rules);
char RulesDoesGameStartWithTheTwoOfClubs(const GameRules* rules);
int RulesGetPassingSystem(const GameRules* rules);
int RulesGetShootScoringType(const GameRules* rules);
