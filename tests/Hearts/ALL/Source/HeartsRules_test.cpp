/*
 * Checks which cards may be played and what cards are worth under different rule settings. The
 * first test walks a table of small hands, turning each row into a play context and asking both
 * for a verdict on one card and for the list of legal cards. The second changes one rule record
 * step by step, so its expectations depend on the order of the edits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HeartsRules.h"

namespace {
// Reads rank then suit from two characters, using positions in the strings: "QS" finds Q at 10 and
// S at 1, giving suit 1 and rank 12. Aces are high at 14. An unknown letter is not reported, so
// typos in the tables must be avoided.
CardBasic C(const char* t) {
  static const std::string kRanks = "23456789TJQKA", kSuits = "HSDC";
  return CardBasic{static_cast<EngInt8>(kSuits.find(t[1])), static_cast<EngInt8>(kRanks.find(t[0]) + 2)};
}
std::vector<CardBasic> Hand(std::initializer_list<const char*> cards) {
  std::vector<CardBasic> h;
  for (const char* c : cards) h.push_back(C(c));
  return h;
}
}  // namespace

TEST(HeartsRules, LegalCardTable) {
  GameRules rules;
  RulesSetDefaultRules(&rules);
  GameRules open_start = rules;
  // Lets trick one open with something other than the two of clubs, as the rows led by 4S and 2H
  // need.
  open_start.starter = 1;
  GameRules no_break = rules;
  no_break.hearts_broken = 0;
  GameRules qs_free = rules;
  qs_free.qs_breaks = 0;
  struct Case {
    const char* what;
    const GameRules* rules;
    std::vector<CardBasic> hand;
    bool leading;
    const char* led;
    int trick;
    bool broken;
    const char* card;
    bool legal;
  };
  const Case cases[] = {
      {"two of clubs first", &rules, Hand({"2C", "AC", "5H"}), true, nullptr, 0, false, "AC", false},
      {"two of clubs itself", &rules, Hand({"2C", "AC", "5H"}), true, nullptr, 0, false, "2C", true},
      {"must follow", &rules, Hand({"3C", "5H"}), false, "2C", 0, false, "5H", false},
      {"no points when void in trick one", &rules, Hand({"5H", "QS", "3S"}), false, "2C", 0, false, "QS", false},
      {"another spade when void", &rules, Hand({"5H", "QS", "3S"}), false, "2C", 0, false, "3S", true},
      {"only points in trick one", &rules, Hand({"5H", "QS"}), false, "2C", 0, false, "5H", true},
      {"queen the only spade on a spade lead", &open_start, Hand({"QS", "5H", "3D"}), false, "4S", 0, false, "QS", true},
      {"heart led in trick one is followed", &open_start, Hand({"9H", "3D"}), false, "2H", 0, false, "9H", true},
      {"no heart lead before broken", &rules, Hand({"5H", "3D"}), true, nullptr, 3, false, "5H", false},
      {"heart lead once broken", &rules, Hand({"5H", "3D"}), true, nullptr, 3, true, "5H", true},
      {"only hearts may be led", &rules, Hand({"5H", "QS"}), true, nullptr, 3, false, "5H", true},
      {"queen leads when it does not break", &qs_free, Hand({"QS", "5H", "3D"}), true, nullptr, 3, false, "QS", true},
      {"queen does not lead when it breaks", &rules, Hand({"QS", "5H", "3D"}), true, nullptr, 3, false, "QS", false},
      {"following with a heart unbroken", &rules, Hand({"5H", "3D"}), false, "2H", 3, false, "5H", true},
      {"without the breaking rule", &no_break, Hand({"5H", "3D"}), true, nullptr, 3, false, "5H", true},
  };
  for (const Case& c : cases) {
    HeartsPlayContext ctx;
    ctx.rules = c.rules;
    ctx.hand = c.hand.data();
    ctx.hand_count = static_cast<int>(c.hand.size());
    ctx.leading = c.leading;
    // A row that leads has no led card, so both fields become -1, which matches no real suit or
    // rank.
    ctx.led = c.led ? C(c.led) : CardBasic{-1, -1};
    ctx.trick_num = c.trick;
    ctx.hearts_broken = c.broken;
    const CardBasic card = C(c.card);
    EXPECT_EQ(HeartsCanPlayCard(&ctx, &card, nullptr) != 0, c.legal) << c.what;
    CardBasic legal[17];
    // Holds for refused cards too: whatever the row, the hand must offer at least one legal play.
    EXPECT_GT(HeartsGetLegalCards(&ctx, legal), 0) << c.what;
  }
}

TEST(HeartsRules, CardValuesAndRuleRecord) {
  GameRules r;
  RulesSetDefaultRules(&r);
  EXPECT_EQ(RulesGetGameLength(&r), 100);
  EXPECT_TRUE(RulesAreRulesOk(&r));
  const CardBasic ah = C("AH"), qs = C("QS"), jd = C("JD"), td = C("TD"), ks = C("KS");
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &ah), 1);
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &qs), 13);
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &ks), 0);
  // From here hearts count their rank, and the same length setting gives 500 instead of 100.
  r.pip_values = 1;
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &ah), 14);
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &qs), 25);
  EXPECT_EQ(RulesGetGameLength(&r), 500);
  r.bonus_card = 1;
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &jd), -10);
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &td), 0);
  r.bonus_card = 2;
  EXPECT_EQ(HeartsGetScoreValueOfCard(&r, &td), -10);
  EXPECT_TRUE(RulesAreRulesOk(&r));
  r.passing = 3;
  EXPECT_FALSE(RulesAreRulesOk(&r));
  // Put back to 0 so that the next refusal can come only from the moon setting.
  r.passing = 0;
  r.moon = 3;
  EXPECT_FALSE(RulesAreRulesOk(&r));
  r.moon = 0;
  r.game_length = 5;
  EXPECT_EQ(RulesGetGameLength(&r), 200);
  int sum = 0;
  for (int rank = 2; rank <= 14; rank++) {
    const CardBasic h = {CARDS_SUIT_HEARTS, static_cast<EngInt8>(rank)};
    sum += HeartsGetScoreValueOfCard(&r, &h);
  }
  // Pip values are still on: ranks 2 to 14 add up to 104, and the queen of spades' 25 makes 129.
  EXPECT_EQ(sum + 25, 129);
}
