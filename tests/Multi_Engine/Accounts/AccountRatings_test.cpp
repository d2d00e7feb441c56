// Ratings, recent games and the quitter report against the running web
// service: the numbers and rows of the scripts into the account's entry.
#include "AccountRatings.h"

#include <gtest/gtest.h>

#include <string>

#include "AccountRequests.h"
#include "AccountsTestService.h"

namespace {

// Registers Ann on the service and then sets up a local account of the same name. The current
// entry is the one for room "" and game type 2, so seeded ratings need that type to be found.
class AccountRatingsService : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    char flag = 0;
    ASSERT_TRUE(Account_RegisterNewUser(1, "Ann", "secret1", nullptr, nullptr, "ann@example.test", "GB", &flag,
                                        nullptr, 0));
    account_.reset(new Account(TestGame(), "Hearts"));
    ASSERT_TRUE(account_->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));
    ASSERT_TRUE(account_->SetCurrentRoomAndGameType("", 2));
  }
  // One stored game: three players and an empty fourth seat, then their scores, the date and the
  // mask. The score of the first player is i, which lets a test recognise a row after sorting. 1 +
  // i % 9 keeps the day to one digit.
  static std::string GameRow(int i, const char* mask) {
    return "{\"user\":\"Ann\",\"row\":[\"Ann\",\"Bob\",\"Cy\",\"\",\"" + std::to_string(i) +
           "\",\"5\",\"9\",\"\",\"2026-02-0" + std::to_string(1 + i % 9) + " 20:00:00\",\"\",\"" + mask + "\"]}";
  }
  std::unique_ptr<Account> account_;
};

// Checks the four numbers of the rating and which games are kept, in which order.
TEST_F(AccountRatingsService, RatingsAndTheNewestFiftyGamesFillTheCurrentEntry) {
  std::string games;
  // The dates repeat every nine rows, so they do not give the order: row 8 is dated 2026-02-09 and
  // row 58 2026-02-05, yet row 58 comes out ahead. Rows added later count as newer.
  for (int i = 0; i < 60; i++) games += (i ? "," : "") + GameRow(i, i == 59 ? "x" : "2");
  Seed(R"({"ratings":[{"program":"Hearts","game_type":2,"user":"Ann","values":[1510,48,12,20]}],"games":[)" +
       games + "]}");
  ASSERT_TRUE(account_->UpdateCurrentRatingsFromServer());
  const AccountRating* r = account_->GetCurrentRating(1);
  EXPECT_EQ(r->level, 1510);
  EXPECT_EQ(r->played, 48u);
  EXPECT_EQ(r->won, 12u);
  EXPECT_EQ(r->lost, 20u);
  EXPECT_EQ(r->needs_update, 0);
  // Newest first; the newest row has a bad mask and is dropped; sixty rows keep fifty.
  ASSERT_EQ(r->num_games, 50);
  // Row 59 is dropped without using up one of the fifty places: scores 58 down to 9 are exactly
  // fifty games.
  EXPECT_EQ(r->games[0].players[0].score, 58);
  EXPECT_EQ(r->games[49].players[0].score, 9);
  // The empty fourth name is not counted as a player. The mask "2" marks the second one, Bob, as
  // having left.
  EXPECT_EQ(r->games[0].num_players, 3);
  EXPECT_EQ(r->games[0].players[1].left, 1);
  EXPECT_EQ(r->games[0].players[0].me, 1);
  // Only the day is kept of "2026-02-05 20:00:00"; 1 + 58 % 9 = 5 gives the 05.
  EXPECT_STREQ(r->games[0].date, "2026-02-05");
}

// Having no rating is a successful answer that clears the update mark, while an unreachable
// service is a failure that sets it.
TEST_F(AccountRatingsService, NoRatingYetIsZerosAndAFailureLeavesTheEntryMarked) {
  ASSERT_TRUE(account_->UpdateCurrentRatingsFromServer()) << "\"rc\" 0: no rating yet";
  EXPECT_EQ(account_->GetCurrentRating(1)->played, 0u);
  EXPECT_EQ(account_->GetCurrentRating(1)->needs_update, 0);
  // A rating is stored just before the service goes away, so a level of 0 afterwards shows that
  // nothing of it reached the entry.
  Seed(R"({"nodb":false,"ratings":[{"program":"Hearts","game_type":2,"user":"Ann","values":[1,2,3,4]}]})");
  service_.reset();
  EXPECT_FALSE(account_->UpdateCurrentRatingsFromServer());
  EXPECT_EQ(account_->GetCurrentRating(1)->level, 0);
  EXPECT_EQ(account_->GetCurrentRating(1)->needs_update, 1);
}

// A report may leave out the reporter, but one that names a reporter needs that player's session.
TEST_F(AccountRatingsService, QuitterReportsComeFromASignedInPlayer) {
  ASSERT_TRUE(Account_ReportQuitter("Ann", "Hearts", "R1", 2, nullptr));
  char flag = 0;
  // Registering Bob also opens his session, which is what lets the next report through.
  ASSERT_TRUE(Account_RegisterNewUser(1, "Bob", "secret2", nullptr, nullptr, "bob@example.test", "FR", &flag,
                                      nullptr, 0));
  ASSERT_TRUE(Account_ReportQuitter("Cy", "Hearts", "R1", 3, "Bob"));
  // Bob's session was never kept: once forgotten, his reports are refused.
  AccountSessionForgetAllInMemory();
  LogReset();
  EXPECT_FALSE(Account_ReportQuitter("Cy", "Hearts", "R1", 2, "Bob"));
  EXPECT_TRUE(LogContains("Error reporting."));
  // An empty quitter name is refused even without a reporter.
  EXPECT_FALSE(Account_ReportQuitter("", "Hearts", "R1", 2, nullptr));
  auto reports = State()["reports"];
  // Only the two accepted reports are stored. The one sent without a reporter has an empty string
  // there.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], nlohmann::json({{"kind", "quitter"}, {"version", 1}, {"quitter", "Ann"},
                                        {"program", "Hearts"}, {"room_short", "R1"}, {"game_type", 2},
                                        {"reporter", ""}}));
  EXPECT_EQ(reports[1]["reporter"], "Bob");
}

}  // namespace
