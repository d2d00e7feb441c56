// The online rankings: the reply's checks, sorting, cells and colours, and
// the request against the running web service.
#include "AccountRankings.h"

#include <gtest/gtest.h>

#include <string>

#include "Account.h"
#include "AccountsTestService.h"
#include "EngTestFiles.h"

namespace {

// Builds n rows joined by commas but without the enclosing brackets, so a case can put them under
// "top" or "values" or add rows of its own. The name counts from "from", the numbers from i alone:
// Rows(2, 60) gives P60 with 1600,40,10,5 and P61 with 1599,41,11,5.
std::string Rows(int n, int from = 0) {
  std::string s;
  for (int i = 0; i < n; i++)
    s += std::string(i ? "," : "") + "[\"P" + std::to_string(from + i) + "\"," + std::to_string(1600 - i) + "," +
         std::to_string(40 + i) + "," + std::to_string(10 + i) + ",5]";
  return s;
}

// Feeds whole replies to the reader. "range" holds the first position, the last one and the
// player's, and "values" must hold last - first + 1 rows: [0,4,2] wants 5, while [10,9,12] wants 0
// and is still accepted. Entries left out read as 0, so [60] is logged as "60 0 0", and a fourth
// entry is refused.
TEST(AccRankingsReply, RangesRowsAndMalformedReplies) {
  struct Case {
    std::string json;
    bool ok;
    int rows;
    int player;
    const char* logged;
  } cases[] = {
      // An empty stretch reads neither "values" nor "top".
      {R"({"range":[10,9,12],"values":5,"top":[1]})", true, 0, -1, nullptr},
      {R"({"range":[0,4,2],"top":[],"values":[)" + Rows(5) + "]}", true, 5, 2, nullptr},
      {R"({"range":[0,4,2],"values":[)" + Rows(4) + "]}", false, 0, -1, "Bad data (nr: 4 != 5)."},
      {R"({"range":[0,4,2]})", false, 0, -1, "Bad data (nr: 0 != 5)."},
      {R"({"range":[0,4,2,1],"values":[)" + Rows(5) + "]}", false, 0, -1, "Bad entry num 3 (4)."},
      {R"({"values":[]})", false, 0, -1, "Bad data (r)."},
      {R"({"range":[5,2,0]})", false, 0, -1, "Bad data: 5 2 0"},
      {R"({"range":[60]})", false, 0, -1, "Bad data: 60 0 0"},
      // Top rows come first with positions 0, 1, ...; the stretch from "first".
      {R"({"range":[60,61,61],"top":[)" + Rows(3) + R"(],"values":[)" + Rows(2, 60) + "]}", true, 5, 61, nullptr},
      // Bad rows are dropped, the others kept.
      {R"({"range":[0,2,1],"values":[["A",1,2,-1,0],["",1,2,3,4],["C",1,2,3,4]]})", true, 1, 1,
       "Row 0: Val 3: Bad entry -1."},
      {R"({"range":[0,0,0],"values":[["A",1,2,3,1e12]]})", true, 0, -1, "Got no rankings"},
      {R"({"range":[0,1,0],"values":[["A",1,2,3,4],["B",1,2,3]]})", false, 1, -1, "Row 1: Bad data (nrv: 4 != 5)."},
      {R"({"range":[0,1,0],"values":[["A",1,2,3,4],[7,1,2,3,4]]})", false, 0, -1, "json::Exception"},
      {R"({"range":[0,0,0],"values":[["A","1",2,3,4]]})", false, 0, -1, "json::Exception"},
      {R"({"range":[0,0,0],"values":[7]})", false, 0, -1, "json::Exception"},
      {"[]", false, 0, -1, nullptr},
  };
  // Each case starts from a list that already holds three rows and player position 7. No case
  // expects either value, so a list the reader left alone cannot pass for one it filled.
  for (const Case& c : cases) {
    AccRankingsList list;
    list.rows.resize(3);
    list.player_position = 7;
    // The log is cleared per case, so the expected message can only come from this reply.
    LogReset();
    EXPECT_EQ(bool(AccRankings_ReadReply(c.json.c_str(), &list)), c.ok) << c.json;
    // After a refusal the list is compared only where the case expects rows: when "B" has four
    // values instead of five, the row of "A" before it stays and the player position is -1.
    if (c.ok || c.rows) {
      EXPECT_EQ(static_cast<int>(list.rows.size()), c.rows) << c.json;
      EXPECT_EQ(list.player_position, c.player) << c.json;
    }
    if (c.logged) {
      EXPECT_TRUE(LogContains(c.logged)) << c.json << " logs " << c.logged;
    }
  }
  AccRankingsList list;
  // One top row and a stretch of two: P0 takes position 0, then the long name takes 60 and P61
  // takes 61. The top row does not count towards the two that the range 60 to 61 asks for.
  ASSERT_TRUE(AccRankings_ReadReply(
      (R"({"range":[60,61,61],"top":[)" + Rows(1) + R"(],"values":[["A long name of thirty letters",70000,3,2,1],)" +
       Rows(1, 61) + "]}")
          .c_str(),
      &list));
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].position, 0);
  EXPECT_EQ(list.rows[1].position, 60);
  EXPECT_EQ(list.rows[2].position, 61);
  EXPECT_STREQ(list.rows[1].name, "A long name of thir") << "cut to 19 characters";
  // 70000 - 65536 = 4464 is what remains.
  EXPECT_EQ(list.rows[1].ranking, 70000 % 65536) << "the ranking is kept in 16 bits";
  // The player's row is an index into the rows, not a position: position 61 is found at index 2.
  EXPECT_EQ(AccRankings_PlayerRow(list), 2);
}

// Sorts one small list by several columns, then reads cells and row colours. The columns are
// position, name, played, won, placed, lost and ranking, numbered from 0.
TEST(AccRankingsReply, SortingCellsAndColours) {
  AccRankingsList list;
  // The rows take positions 0 to 3 in the order given, and the range's last entry makes Al, at
  // position 2, the player.
  ASSERT_TRUE(AccRankings_ReadReply(
      R"({"range":[0,3,2],"values":[["Dee",1500,10,2,3],["Bob",1400,20,5,5],["Al",1300,20,4,6],["Cy",1200,9,1,1]]})",
      &list));
  // Joins the names in their present order, so one string comparison checks a whole sort.
  auto names = [&list]() {
    std::string s;
    for (const AccRankingsEntry& e : list.rows) s += std::string(e.name) + " ";
    return s;
  };
  struct Case {
    int column, direction;
    const char* order;
  } cases[] = {
      {0, 0, "Dee Bob Al Cy "}, {0, 1, "Cy Al Bob Dee "}, {-1, 0, "Dee Bob Al Cy "},
      {1, 0, "Al Bob Cy Dee "}, {1, 1, "Dee Cy Bob Al "},
      // "Played" largest first, equal values by name.
      {2, 0, "Al Bob Dee Cy "}, {2, 1, "Cy Dee Al Bob "},
      // "Placed" is played - won - lost: Bob 10, Al 10, Cy 7, Dee 5.
      {4, 0, "Al Bob Cy Dee "}, {4, 1, "Dee Cy Al Bob "},
      {6, 0, "Dee Bob Al Cy "},
  };
  // The list is not restored between cases, so every sort starts from the order the last one left.
  // Equal values must therefore be settled by name, and that order stays ascending when the
  // direction is reversed: Al comes before Bob in both "Played" cases.
  for (const Case& c : cases) {
    AccRankings_Sort(&list, c.column, c.direction);
    EXPECT_EQ(names(), c.order) << c.column << "/" << c.direction;
  }
  // Sorting by name moves Al to index 0 while his position stays 2, so the player's row has to be
  // looked up again after a sort.
  AccRankings_Sort(&list, 1, 0);
  EXPECT_EQ(AccRankings_PlayerRow(list), 0) << "Al holds position 2";
  char buffer[64];
  // Al's cells: position 2 is shown as "3.", and placed is 20 - 4 - 6 = 10.
  const char* want[] = {"3.", "Al", "20", "4", "10", "6", "1300"};
  for (int c = 0; c < ACC_RANKINGS_COLUMNS; c++)
    EXPECT_STREQ(AccRankings_CellText(list, 0, c, buffer, sizeof(buffer)), want[c]) << c;
  // Row -1 stands for the heading line. Row 4 is one past the last of the four rows and gives null
  // instead of text.
  EXPECT_STREQ(AccRankings_CellText(list, -1, 4, buffer, sizeof(buffer)), "Placed");
  EXPECT_EQ(AccRankings_CellText(list, 4, 0, buffer, sizeof(buffer)), nullptr);

  // p is the row's position and u the player's. Equal values give opaque white, as for 70 and 70.
  struct Colour {
    int p, u;
    ColourRGBA c;
  } colours[] = {
      {0, -1, {0.6941f, 1, 0.5569f, 1}},      {1, 5, {0.5553f, 0.8f, 0.4455f, 1}},
      {9, 5, {0.5553f, 0.8f, 0.4455f, 0.6f}}, {10, -1, {0.8745f, 1, 0.4431f, 1}},
      {49, 70, {0.8745f, 1, 0.4431f, 0.61f}}, {50, -1, {1, 0.9255f, 0.8902f, 0.8f}},
      {70, 70, {1, 1, 1, 1}},                 {72, 70, {1, 1, 1, 0.7f}},
      {66, 70, {1, 1, 1, 0.5f}},              {500, 70, {1, 1, 1, 0.5f}},
  };
  for (const Colour& c : colours) {
    const ColourRGBA got = AccRankings_RowColour(c.p, c.u);
    // The expected values are rounded to four decimals, hence the tolerance: position 1 has the
    // red of position 0 times 0.8, 0.6941 * 0.8 = 0.55528, written as 0.5553.
    EXPECT_NEAR(got.r, c.c.r, 1e-4) << c.p;
    EXPECT_NEAR(got.g, c.c.g, 1e-4) << c.p;
    EXPECT_NEAR(got.b, c.c.b, 1e-4) << c.p;
    EXPECT_NEAR(got.a, c.c.a, 1e-4) << c.p << " " << c.u;
  }
}

class AccRankingsService : public AccountServiceTest {
 protected:
  // The account is created but not yet tied to a network account. The test's first request depends
  // on that to get its "Not setup." refusal.
  void SetUp() override {
    AccountServiceTest::SetUp();
    account_.reset(new Account(TestGame(), "Hearts"));
  }
  std::unique_ptr<Account> account_;
};

// Runs requests against the seeded service: first the lists it builds from ratings, then replies
// forced through "rankings_reply", and last no service at all. The order matters, because the same
// list is reused and the service is gone at the end.
TEST_F(AccRankingsService, TheRequestReadsTheServicesListsAndItsRefusals) {
  AccRankingsList list;
  LogReset();
  EXPECT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_FAILED);
  EXPECT_TRUE(LogContains("Not setup."));
  ASSERT_TRUE(account_->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));

  // Thirty players from 2000 down in steps of 2. U28 has 1944 and U29 has 1942, so Ann's 1943
  // falls between them and puts her at position 29.
  std::string ratings;
  for (int i = 0; i < 30; i++)
    ratings += std::string(i ? "," : "") + R"({"program":"Hearts","game_type":2,"user":"U)" + std::to_string(i) +
               R"(","values":[)" + std::to_string(2000 - 2 * i) + ",10,5,2]}";
  ratings += R"(,{"program":"Hearts","game_type":2,"user":"Ann","values":[1943,30,12,8]})";
  // A rating of another game type for the same player. It must stay out of the first list and be
  // the only row of the second.
  ratings += R"(,{"program":"Hearts","game_type":3,"user":"Ann","values":[1500,4,1,1]})";
  Seed(R"({"ratings":[)" + ratings + "]}");
  ASSERT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_OK);
  // Ann is 30th (position 29 after U0..U28): the stretch from 19 with the top three.
  ASSERT_EQ(list.player_position, 29);
  // The 31 players have positions 0 to 30, so the stretch from 19 to 30 has 12 rows, and the top
  // three come before it.
  ASSERT_EQ(list.rows.size(), 3u + 12u);
  EXPECT_STREQ(list.rows[0].name, "U0");
  EXPECT_EQ(list.rows[3].position, 19);
  const int me = AccRankings_PlayerRow(list);
  ASSERT_GE(me, 0);
  EXPECT_STREQ(list.rows[static_cast<size_t>(me)].name, "Ann");
  EXPECT_EQ(list.rows[static_cast<size_t>(me)].ranking, 1943);
  EXPECT_EQ(list.rows[static_cast<size_t>(me)].played, 30);

  // List 1 reads the ratings of game type 3, where list 0 read those of type 2.
  AccRankingsList casual;
  ASSERT_EQ(AccRankings_Request(account_.get(), 1, &casual), ACC_RANKINGS_OK);
  ASSERT_EQ(casual.rows.size(), 1u);
  EXPECT_EQ(casual.rows[0].ranking, 1500);

  LogReset();
  Seed(R"({"rankings_reply":"Exiting. Try later"})");
  // An "Exiting" reply has a result of its own, apart from the plain failures below.
  EXPECT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_EXITING);
  EXPECT_TRUE(LogContains("Need to re-enter screen."));
  Seed(R"({"rankings_reply":"X NODB"})");
  EXPECT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_FAILED);
  EXPECT_TRUE(LogContains("Could not get data."));
  // The reply starts with "Y", but what follows cannot be decoded, which is logged differently
  // from a refusal by the service.
  Seed(R"({"rankings_reply":"Y ###"})");
  EXPECT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_FAILED);
  EXPECT_TRUE(LogContains("No dec data"));
  // This reply decodes and then fails the reader's count: the range 0 to 4 wants five rows and
  // there is one.
  Seed(R"({"rankings_reply":{"range":[0,4,2],"values":[["A",1,2,3,4]]}})");
  EXPECT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_FAILED);
  EXPECT_TRUE(LogContains("Bad data (nr: 1 != 5)."));
  // The list held fifteen rows from the first successful request. None of them may survive the
  // refusals as if they were current.
  EXPECT_TRUE(list.rows.empty());
  EXPECT_EQ(AccRankings_Request(account_.get(), 2, &list), ACC_RANKINGS_FAILED);
  service_.reset();
  EXPECT_EQ(AccRankings_Request(account_.get(), 0, &list), ACC_RANKINGS_FAILED);
}

}  // namespace
