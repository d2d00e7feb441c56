// The multiplayer facade against the running web service: the lobby login
// details it hands the lobby thread, the quit penalty by day numbers and its
// report, and a finished game's result and chat lines decoded by the service.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../Accounts/AccountsTestService.h"
#include "Account.h"
#include "AccountRequests.h"
#include "EngMiscDate.h"
#include "Mp.h"
#include "MpPreGame.h"
#include "MpResultOutbox.h"
#include "MpSystem.h"
#include "NetworkControl.h"
#include "NetworkGameTestHost.h"
#include "Stun.h"
#include "TestStandIns.h"
#include "UserClass.h"
#include "UserInfo.h"

namespace {

const char kGid[] = "0123456789abcdef0123456789abcdef";
const char kGid2[] = "fedcba9876543210fedcba9876543210";

EngMiscDate Date(int year, int month, int day) {
  EngMiscDate d;
  d.year = static_cast<EngMiscYear>(year);
  d.month = static_cast<EngMiscMonth>(month);
  d.day = static_cast<EngInt8>(day);
  return d;
}

class MpFacadeTest : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    char flag = 0;
    ASSERT_TRUE(Account_RegisterNewUser(1, "Ann", "secret1", nullptr, nullptr, "ann@example.test", "GB", &flag,
                                        nullptr, 0));
    user_.reset(new UserClass(TestStandInGame(), "Hearts", 0, USER_FILE_ENCRYPTED));
    ASSERT_TRUE(user_->CreateNewUser("Annie", "FR", 0));
    ASSERT_TRUE(user_->GetAccount()->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));
    host_.user = user_.get();
    host_.multiplayer = 1;
    MpSetup s;
    s.game_type = MP_GAME_TYPE_COMPETITIVE;
    s.program_id = "Fernhollow Hearts";
    s.version = 2.82f;
    s.user_id = 7;
    s.user_name = "Annie";
    s.country_code = "FR";
    s.extra_user_info = "X7";
    s.options = &user_->GetOptions()->mp;
    s.port = 43410;
    mp_.reset(new Mp(&host_, s));
  }
  void TearDown() override {
    MpResultOutboxStop();
    if (mp_) mp_->ClearSavedPlayers();
    mp_.reset();
    user_.reset();
    AccountServiceTest::TearDown();
  }

  // The service's answer to the facade's last result, once the outbox has
  // sent it (0 when none came in time).
  int Answer(EngUInt16* ratings, char* applied) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      MpResultOutboxTick();
      const int answer = mp_->TakeSubmittedResultAnswer(ratings, applied);
      if (answer != 0 || (!MpResultOutboxIsSending() && MpResultOutboxCount() == 0)) return answer;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
  }

  std::unique_ptr<UserClass> user_;
  NetworkGameTestHost host_;
  std::unique_ptr<Mp> mp_;
};

TEST_F(MpFacadeTest, RatedPlayLogsInAsTheAccountWithTheProfilesOptions) {
  MpSystemUserInfo u;
  memset(&u, 0, sizeof(u));
  ASSERT_TRUE(mp_->GetDetails(&u));
  EXPECT_EQ(u.user_id, MP_COMPETITIVE_USER_ID);
  EXPECT_STREQ(u.user_name, "Ann");
  EXPECT_STREQ(u.country_code, "GB");
  EXPECT_STREQ(u.program_name, "Fernhollow Hearts");
  EXPECT_STREQ(u.network_program_name, "Hearts");
  EXPECT_EQ(u.game_type, MP_GAME_TYPE_COMPETITIVE);
  EXPECT_EQ(reinterpret_cast<char*>(u.server_ip), user_->GetOptions()->mp.server_ip);
  EXPECT_EQ(reinterpret_cast<EngUInt8*>(u.quitting), user_->GetOptions()->mp.quitting_game_vars);
  EXPECT_FALSE(mp_->GetDetails(nullptr));
}

TEST_F(MpFacadeTest, SavedPlayersKeepTheFirstDeparturesAndBelongToTheirLogin) {
  MpRoomPlayerState room[4] = {{"Ann", -1, 0}, {"Bob", -1, 0}, {"Cy", -1, 0}, {"Dee", -1, 0}};
  ASSERT_TRUE(mp_->SaveCurrentPlayersIfNeeded(0, room, 4));
  MpSavedPlayers* s = mp_->GetSavedPlayers(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->owner_user_id, MP_COMPETITIVE_USER_ID);
  EXPECT_STREQ(s->owner_user_name, "Ann");
  EXPECT_STREQ(s->network_program_name, "Hearts");
  EXPECT_EQ(s->player_count, 4);
  EXPECT_GT(s->time_stamp, 0);

  // Other players: the record is made again.
  room[1].name = "Bea";
  LogReset();
  ASSERT_TRUE(mp_->SaveCurrentPlayersIfNeeded(0, room, 4));
  EXPECT_TRUE(LogContains("Player name 1 [Bob] != [Bea]"));
  s = mp_->GetSavedPlayers(0);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->players[1].name, "Bea");

  // Cy leaves (reason 3) while Dee leaves by agreement: only Cy counts; a
  // later departure changes nothing.
  room[2].left_reason = 3;
  room[3].left_reason = 5;
  room[3].left_by_agreement = 1;
  ASSERT_TRUE(mp_->SaveCurrentPlayersIfNeeded(0, room, 4));
  room[0].left_reason = 2;
  ASSERT_TRUE(mp_->SaveCurrentPlayersIfNeeded(0, room, 4));
  s = mp_->GetSavedPlayers(0);
  EXPECT_EQ(std::vector<int>({s->players[0].left_reason, s->players[1].left_reason, s->players[2].left_reason,
                              s->players[3].left_reason}),
            (std::vector<int>{-1, -1, 3, -1}));
  ASSERT_TRUE(mp_->SaveCurrentPlayersIfNeeded(1, room, 4));
  EXPECT_EQ(mp_->GetSavedPlayers(0)->finished, 1);

  // Another login (casual play) does not get them: they are removed.
  MpSetup other;
  other.game_type = MP_GAME_TYPE_CASUAL;
  other.program_id = "Fernhollow Hearts";
  other.options = &user_->GetOptions()->mp;
  Mp casual(&host_, other);
  EXPECT_EQ(casual.GetSavedPlayers(1), nullptr);
  EXPECT_EQ(mp_->GetSavedPlayers(1), nullptr);
  // Private play keeps none.
  other.game_type = MP_GAME_TYPE_PRIVATE;
  other.user_id = 7;
  other.user_name = "Annie";
  Mp priv(&host_, other);
  EXPECT_FALSE(priv.SaveCurrentPlayersIfNeeded(0, room, 4));
}

TEST_F(MpFacadeTest, AQuitIsReportedWithinThreeDaysByDayNumbersAndClearedAfter) {
  struct Case {
    EngMiscDate set, today;
    char check;
    const char* log;  // the refusal, or null
    char reported;
    bool cleared;
  } cases[] = {
      {Date(2026, 12, 12), Date(2026, 12, 15), 99, nullptr, 1, true},
      {Date(2026, 12, 11), Date(2026, 12, 15), 99, nullptr, 0, true},
      // Day numbers are year * 366 + day of the year: over a year's end a
      // record of 29 December is 4 days old on 1 January, one of 31 December 2.
      {Date(2023, 12, 29), Date(2024, 1, 1), 99, nullptr, 0, true},
      {Date(2023, 12, 31), Date(2024, 1, 1), 99, nullptr, 1, true},
      {Date(2026, 12, 16), Date(2026, 12, 15), 99, "Date later [16/12/2026].", 0, false},
      {Date(2026, 13, 1), Date(2026, 12, 15), 99, "Date invalid.", 0, false},
      {Date(2026, 12, 14), Date(2026, 12, 15), 98, "extra: 98.", 0, false},
  };
  MpSystemPlayerQuittingGameVars* q = mp_->GetQuittingVars();
  ASSERT_NE(q, nullptr);
  size_t reports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.set.year) + "-" + std::to_string(c.set.month) + "-" + std::to_string(c.set.day));
    memset(q, 0, sizeof(*q));
    q->started = 1;
    q->game_type = MP_GAME_TYPE_CASUAL;
    snprintf(q->room, sizeof(q->room), "Elm");
    q->check = static_cast<EngUInt8>(c.check);
    q->year = static_cast<EngInt8>(c.set.year % 1000);
    q->month = static_cast<EngUInt8>(c.set.month);
    q->day = static_cast<EngUInt8>(c.set.day);
    LogReset();
    EXPECT_EQ(mp_->PunishLocalPlayerForQuittingIfNeeded(c.today), c.reported);
    if (c.log) {
      EXPECT_TRUE(LogContains(c.log));
    }
    EXPECT_EQ(q->started == 0 && q->check == 0, c.cleared);
    reports += c.reported;
    const auto sent = Reports("quitter");
    ASSERT_EQ(sent.size(), reports);
    if (c.reported) {
      EXPECT_EQ(sent.back()["quitter"], "Ann");
      EXPECT_EQ(sent.back()["room_short"], "Elm");
      EXPECT_EQ(sent.back()["game_type"], 3);
    }
  }
  // A refused report keeps the record for the next set-up.
  memset(q, 0, sizeof(*q));
  mp_->UpdateLocalPlayerQuittingVar(1, 0);
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  EXPECT_EQ(q->started, 1);
  EXPECT_EQ(q->game_type, MP_GAME_TYPE_COMPETITIVE);
  EXPECT_EQ(q->check, MP_QUITTING_CHECK_VALUE);
  EXPECT_EQ(q->year, static_cast<EngInt8>(today.year % 1000));
  EXPECT_EQ(q->day, today.day);
  StartService(":memory:");  // a service that knows neither the account nor its session
  LogReset();
  EXPECT_FALSE(mp_->PunishLocalPlayerForQuittingIfNeeded(today));
  EXPECT_TRUE(LogContains("Failed."));
  EXPECT_EQ(q->started, 1);
  mp_->UpdateLocalPlayerQuittingVar(0, 0);
  EXPECT_EQ(q->check, 0);
}

// A game the local player lost to a fault is not reported as a quit at the
// next login; only a departure the player chose is. The profile on disk
// holds what the report will read.
TEST_F(MpFacadeTest, OnlyAQuitThePlayerChoseIsReportedAtTheNextLogin) {
  struct Case {
    MpPgPlayerLeftReason reason;
    const char* what;
    bool reported;
  } cases[] = {
      {MP_PG_LEFT_QUIT, "End, Leave or Quit during the game", true},
      {MP_PG_LEFT_QUIT_COUNTS, "the program closed mid-game", true},
      {MP_PG_LEFT_DID_NOT_PLAY, "no play in time", true},
      {MP_PG_LEFT_DISCONNECTED_GAME, "a lost connection", false},
      {MP_PG_LEFT_DISCONNECTED_HOST, "the host lost", false},
      {MP_PG_LEFT_SETUP_ERROR, "a failed take-over", false},
      {MP_PG_LEFT_HOST_BROKE_RULES, "a host that broke the rules", false},
      {MP_PG_LEFT_AGREEMENT, "left with everyone's agreement", false},
  };
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  size_t reports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaving now would count: the game marks it at each hand's end.
    mp_->UpdateLocalPlayerQuittingVar(1, 0);
    mp_->LocalPlayerLeftGame(c.reason);
    UserClass reloaded(TestStandInGame(), "Hearts", 0, USER_FILE_ENCRYPTED);
    ASSERT_TRUE(reloaded.LoadUser("Annie", 0, nullptr, nullptr));
    EXPECT_EQ(reloaded.GetOptions()->mp.quitting_game_vars[0], c.reported ? 1 : 0) << "the saved profile";
    EXPECT_EQ(mp_->PunishLocalPlayerForQuittingIfNeeded(today), c.reported ? 1 : 0);
    reports += c.reported;
    EXPECT_EQ(Reports("quitter").size(), reports);
  }
}

TEST_F(MpFacadeTest, AResultGoesWithTheLobbysGameIdSortedAndItsLevelsMappedBackToPlayerNumbers) {
  // Lower score first; Bob and Cy tie and go by name; Dee left the game.
  const MpResultPlayer players[4] = {
      {0, "Ann", MP_COMPETITIVE_USER_ID, 50, 1},
      {1, "Cy", MP_COMPETITIVE_USER_ID, 20, 1},
      {2, "Bob", MP_COMPETITIVE_USER_ID, 20, 1},
      {3, "Dee", MP_COMPETITIVE_USER_ID, 90, 0},
  };
  // A game the lobby did not see start has no id: nothing is sent.
  LogReset();
  EXPECT_FALSE(mp_->SubmitGameResult("01201000100", players, 4, 1));
  EXPECT_EQ(LogCount("the lobby did not record the game's start"), 1);
  EXPECT_EQ(MpResultOutboxCount(), 0u);
  mp_->SetResultGameId("0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(mp_->GetResultGameId(), "") << "only the lobby's form of an id is taken";

  // The other players' accounts with levels of their own, and the lobby's
  // record of both games' start.
  Seed(R"({"ratings": [{"program": "Hearts", "game_type": 2, "user": "Bob", "values": [1600, 3, 2, 1]},
                       {"program": "Hearts", "game_type": 2, "user": "Cy", "values": [1550, 3, 1, 1]},
                       {"program": "Hearts", "game_type": 2, "user": "Dee", "values": [1400, 3, 0, 1]}]})");
  ASSERT_TRUE(RecordStartedGame(kGid, {"Ann", "Cy", "Bob", "Dee"}));
  ASSERT_TRUE(RecordStartedGame(kGid2, {"Ann", "Cy", "Bob", "Dee"}));

  mp_->SetResultGameId(kGid);
  mp_->ResultGameStarting();
  ASSERT_TRUE(mp_->SubmitGameResult("01201000100", players, 4, 1));
  EXPECT_EQ(mp_->GetResultGameId(), "") << "one id, one game";
  EngUInt16 ratings[4] = {0, 0, 0, 0};
  char applied = 0;
  ASSERT_EQ(Answer(ratings, &applied), 1);
  ASSERT_EQ(applied, 1);
  // The service's levels come in sorted order and go back to each player
  // (unconfirmed yet, so the levels before the game).
  EXPECT_EQ(ratings[2], 1600);  // Bob
  EXPECT_EQ(ratings[1], 1550);  // Cy
  EXPECT_EQ(ratings[0], 1500);  // Ann
  EXPECT_EQ(ratings[3], 1400);  // Dee
  const auto games = Reports("game");
  ASSERT_EQ(games.size(), 1u);
  const auto& g = games[0];
  EXPECT_NEAR(g["vr"].get<double>(), 1.1000000238418579, 1e-12);
  EXPECT_EQ(g["pr"], "Hearts");
  EXPECT_EQ(g["rn"], "");
  EXPECT_EQ(g["gt"], 2);
  EXPECT_EQ(g["ru"], "01201000100");
  EXPECT_EQ(g["gid"], kGid);
  EXPECT_FALSE(g.contains("gn"));
  EXPECT_EQ(std::vector<std::string>({g["u1"], g["u2"], g["u3"], g["u4"]}),
            (std::vector<std::string>{"Bob", "Cy", "Ann", "Dee"}));
  EXPECT_EQ(std::vector<int>({g["s1"], g["s2"], g["s3"], g["s4"]}), (std::vector<int>{20, 20, 50, 90}));
  EXPECT_EQ(g["c4"], 0);
  EXPECT_FALSE(g.contains("tk"));
  EXPECT_EQ(Answer(ratings, &applied), 0) << "an answer is handed over once";

  // The room's next game has no start the lobby recorded: not submitted,
  // neither after a result nor when the first game never ended.
  LogReset();
  mp_->ResultGameStarting();
  EXPECT_FALSE(mp_->SubmitGameResult("01201000100", players, 4, 1));
  EXPECT_EQ(LogCount("the lobby did not record the game's start"), 1);
  mp_->SetResultGameId(kGid2);
  mp_->ResultGameStarting();
  mp_->ResultGameStarting();
  EXPECT_EQ(LogCount("The room's next game is not ranked"), 1);
  EXPECT_FALSE(mp_->SubmitGameResult("01201000100", players, 4, 1));
  EXPECT_EQ(Reports("game").size(), 1u);

  // Higher score first reverses the scores but not the tie's name order.
  mp_->SetResultGameId(kGid2);
  ASSERT_TRUE(mp_->SubmitGameResult("01201000100", players, 4, 0));
  ASSERT_EQ(Answer(ratings, &applied), 1);
  EXPECT_EQ(Reports("game").back()["u1"], "Dee");
  EXPECT_EQ(Reports("game").back()["u3"], "Bob");

  // Without a session of a player of the game the service refuses the
  // result: final, no levels.
  StartService(":memory:");
  LogReset();
  mp_->SetResultGameId(kGid);
  ASSERT_TRUE(mp_->SubmitGameResult("01201000100", players, 4, 1));
  EXPECT_EQ(Answer(ratings, &applied), -1);
  EXPECT_EQ(applied, 0);
  EXPECT_TRUE(LogContains("Data: <X TOKEN>"));
  EXPECT_EQ(MpResultOutboxCount(), 0u);
  EXPECT_TRUE(Reports("game").empty());
}

TEST_F(MpFacadeTest, OptionFlagsThirteenAndFourteenSwitchTheAddressAndStunLogging) {
  struct Case {
    char address_flag, stun_flag;
  } cases[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.address_flag) + "," + std::to_string(c.stun_flag));
    MpSetup s;
    s.game_type = MP_GAME_TYPE_PRIVATE;
    s.program_id = "Fernhollow Hearts";
    s.user_id = 7;
    s.user_name = "Annie";
    s.country_code = "FR";
    s.options = &user_->GetOptions()->mp;
    s.option_flags[11] = c.address_flag;  // flag 13
    s.option_flags[12] = c.stun_flag;     // flag 14
    Mp mp(&host_, s);
    EXPECT_EQ(MpSystemIsStunDebugOn(), c.stun_flag);
    // A cached external address on the LAN is dropped, with a line only
    // while the address discovery logs.
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "10.1.2.3");
    LogReset();
    char lan[16];
    MpSystemGetIpAddresses(nullptr, nullptr, lan);
    EXPECT_EQ(LogContains("IP> External public IP [10.1.2.3] is on LAN - not using it."), c.address_flag != 0);
  }
}

TEST_F(MpFacadeTest, ChatLinesAreSentOnlyWhenEnoughCount) {
  const std::string long_line(100, 'x');
  std::vector<MpChatLogLine> lines = {
      {0, "Hello all"}, {1, "Hi Ann"}, {-1, "System text"}, {0, "Bob started."}, {1, long_line.c_str()},
      {2, "gl"},        {0, ""},       {1, "hf"},           {3, "ok"},
  };
  const char* names[4] = {"Ann", "Bob", "Cy", "Dee"};
  // Five lines count: fewer than six, nothing is sent.
  ASSERT_TRUE(mp_->SubmitGameChatTexts(lines.data(), static_cast<int>(lines.size()), names, 4, 6));
  EXPECT_TRUE(Reports("chat").empty());
  lines.push_back({2, "bye"});
  ASSERT_TRUE(mp_->SubmitGameChatTexts(lines.data(), static_cast<int>(lines.size()), names, 4, 6));
  const auto chats = Reports("chat");
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0]["text"],
            "#VER:1.000#PR:Hearts#RO:#GT:2#UN1:Ann#UN2:Bob#UN3:Cy#UN4:Dee"
            "_#P_0_#T_Hello all_#P_1_#T_Hi Ann_#P_2_#T_gl_#P_1_#T_hf_#P_3_#T_ok_#P_2_#T_bye##");
}

TEST_F(MpFacadeTest, APlayerOfTheLastGameIsReportedOnceWithTheWholeTable) {
  NetworkControl* nc = mp_->GetNetworkControl(1);
  ASSERT_NE(nc, nullptr);
  // No saved game: nothing is sent.
  EXPECT_FALSE(nc->DoReportPlayer(1, 3));
  MpRoomPlayerState room[3] = {{"Ann", -1, 0}, {"Bob", -1, 0}, {"Cy", -1, 0}};
  ASSERT_TRUE(mp_->SaveCurrentPlayersIfNeeded(1, room, 3));
  // Seats outside the table are refused before any request.
  EXPECT_FALSE(nc->DoReportPlayer(-1, 3));
  EXPECT_FALSE(nc->DoReportPlayer(3, 3));
  EXPECT_TRUE(Reports("player").empty());

  ASSERT_TRUE(nc->DoReportPlayer(1, 3));
  const auto reports = Reports("player");
  ASSERT_EQ(reports.size(), 1u);
  const nlohmann::json& r = reports[0];
  EXPECT_EQ(r["rp"], "Bob");
  EXPECT_EQ(r["br"], 3);
  EXPECT_EQ(r["un"], "Ann");
  EXPECT_EQ(r["lp"], "Fernhollow Hearts");
  EXPECT_EQ(r["gt"], 2);
  EXPECT_EQ(r["np"], 3);
  EXPECT_EQ(r["PNames"], nlohmann::json::array({"Ann", "Bob", "Cy"}));
  EXPECT_NEAR(r["v"].get<double>(), 1.0, 1e-6);
  // The same player again: refused without a request.
  EXPECT_FALSE(nc->DoReportPlayer(1, 3));
  EXPECT_EQ(Reports("player").size(), 1u);

  // The lists' choices: entry 1 of the players other than us is Cy, reason
  // 0 ("Quits games") is code 5; closing the reason list without a choice
  // sends nothing.
  *nc->ReportPlayerVar() = 1;
  *nc->ReportReasonVar() = -1;
  nc->AfterReportReasonSelectedCB(1);
  EXPECT_EQ(Reports("player").size(), 1u);
  *nc->ReportReasonVar() = 0;
  nc->AfterReportReasonSelectedCB(1);
  const auto after = Reports("player");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1]["rp"], "Cy");
  EXPECT_EQ(after[1]["br"], 5);
}

}  // namespace
