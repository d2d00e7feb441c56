// The rule set of a game of Hearts: the 17-byte GameRules record, its
// defaults and ranges, and the queries the server, the clients, the legal-card
// rules and the scripts read. The queries take the record in force (the
// table reads it from the player's options or the network room).
#pragma once
#include <cstddef>

#include "Card.h"
#include "EngTypes.h"

#pragma pack(push, 1)
struct GameRules {
  EngUInt8 game_length;     // 0, 1, 2: 200/350/500 with pip values, 50/75/100 without
  EngUInt8 pip_values;      // hearts score their rank, the queen 25
  EngUInt8 hearts_broken;   // a breaking card may not be led until one is taken
  EngUInt8 qs_breaks;       // the queen of spades breaks hearts too
  EngUInt8 bonus_card;      // 0 none, 1 jack of diamonds, 2 ten of diamonds (-10)
  EngUInt8 points_first;    // point cards may be played in the first trick
  EngUInt8 starter;         // 0 the two of clubs leads, 1 the seat after the dealer
  EngUInt8 passing;         // 0 alternate, 1 always left, 2 always right
  EngUInt8 moon;            // 0 give to the others, 1 reduce own score, 2 the shooter chooses
  EngUInt8 spare[8];
};
#pragma pack(pop)
static_assert(sizeof(GameRules) == 17, "GameRules is 17 bytes");
static_assert(offsetof(GameRules, moon) == 8, "layout");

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
