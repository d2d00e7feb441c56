/*
 * Checks the score table's calculations without drawing anything: the ranking of the seats, the
 * points taken in the hand under way, and the labels, scrolling and text of the cells. Vars builds
 * a game state whose seats follow the order of its list, and Cell returns a formatted score as a
 * string. Each test sets only the state fields it needs on top of those.
 */
#include "ScoresTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// At most as many seats as the players array holds. The memset also supplies the terminator that
// strncpy leaves out when a name fills the space it is given.
GameServerVars Vars(std::initializer_list<std::pair<const char*, int>> seats) {
  GameServerVars v;
  memset(&v, 0, sizeof(v));
  v.valid = 1;
  v.num_players = static_cast<EngInt8>(seats.size());
  int i = 0;
  for (auto& s : seats) {
    strncpy(v.players[i].name, s.first, sizeof(v.players[i].name) - 1);
    v.players[i].total_score = s.second;
    i++;
  }
  return v;
}

std::string Cell(int score, int moon) {
  char out[16];
  ScoresFormatCell(score, moon, out, sizeof(out));
  return out;
}

}  // namespace

TEST(ScoresTable, RankingByTotalThenName) {
  GameServerVars v = Vars({{"Zoe", 40}, {"Amy", 40}, {"Bob", 12}, {"Cal", 90}});
  ScoresEntry e[GS_MAX_PLAYERS];
  ASSERT_EQ(ScoresBuildRanking(&v, e), 4);
  EXPECT_EQ(e[0].seat, 2);
  EXPECT_EQ(e[1].seat, 1);  // Amy before Zoe on the same total
  EXPECT_EQ(e[2].seat, 0);
  EXPECT_EQ(e[3].seat, 3);
  // A state not marked valid ranks nobody, just like a null one.
  v.valid = 0;
  EXPECT_EQ(ScoresBuildRanking(&v, e), 0);
  EXPECT_EQ(ScoresBuildRanking(nullptr, e), 0);
}

TEST(ScoresTable, HandPointsCountDecidedTricksOnly) {
  GameServerVars v = Vars({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}});
  GameRules rules;
  RulesSetDefaultRules(&rules);
  rules.bonus_card = 1;
  rules.pip_values = 0;
  v.main_state = 3;
  // Two tricks are decided, so indexes 0 and 1 count and index 2 does not.
  v.pv.num_tricks = 2;
  const CardBasic t0[4] = {{CARDS_SUIT_HEARTS, 5}, {CARDS_SUIT_SPADES, 12}, {CARDS_SUIT_HEARTS, 9}, {3, 2}};
  const CardBasic t1[4] = {{CARDS_SUIT_DIAMONDS, 11}, {2, 3}, {2, 4}, {2, 5}};
  v.pv.tricks[0].winner = 1;
  memcpy(v.pv.tricks[0].cards, t0, sizeof(t0));
  v.pv.tricks[1].winner = 1;
  memcpy(v.pv.tricks[1].cards, t1, sizeof(t1));
  v.pv.tricks[2].winner = 0;  // not decided yet: ignored
  memcpy(v.pv.tricks[2].cards, t0, sizeof(t0));
  // Seat 1 took two hearts at 1 each, the queen of spades at 13 and the bonus jack of diamonds at
  // -10, which makes 5.
  EXPECT_EQ(ScoresGetHandPoints(&v, &rules, 1), 1 + 13 + 1 - 10);
  EXPECT_EQ(ScoresGetHandPoints(&v, &rules, 0), 0);
  v.main_state = 4;  // hand done: the box shows no hand points
  EXPECT_EQ(ScoresGetHandPoints(&v, &rules, 1), 0);
}

TEST(ScoresTable, LabelsRowsAndCells) {
  EXPECT_EQ(ScoresGetHandLabel(12, 12, 0), 1);
  // Row 0 of 50 kept out of 57 hands is hand 57 - 50 + 1 = 8.
  EXPECT_EQ(ScoresGetHandLabel(57, 50, 0), 8);  // the history keeps the last 50
  EXPECT_EQ(ScoresGetHandLabel(57, 50, 49), 57);
  // Starting at row 2 of 12 leaves the last ten in view.
  EXPECT_EQ(ScoresGetFirstVisibleRow(12), 2);
  EXPECT_EQ(ScoresGetFirstVisibleRow(7), 0);
  EXPECT_EQ(Cell(0, 0), "-");
  EXPECT_EQ(Cell(-10, 0), "-10");
  // A zero is written out when the moon argument is set, otherwise it shows as a dash.
  EXPECT_EQ(Cell(0, 1), "0");
  EXPECT_EQ(Cell(26, 2), "26");
}
