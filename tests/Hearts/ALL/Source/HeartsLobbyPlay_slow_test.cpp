// Whole network games of Hearts through the lobby between four separate
// hearts-selfplay processes: each signs in to its online account at the web
// service, the host creates a competitive game in the real lobby server, the
// others find it and join, the start hands the game over to the pre-game
// rooms, and the room plays two games; every process writes the same refereed
// log and the room's winners' lines reach everyone. Only the first game, whose
// start the lobby recorded, is ranked: the room's next one submits nothing and
// moves nobody's level.
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../Multi_Engine/Accounts/AccountsTestService.h"
#include "AccountRequests.h"
#include "EngTestFiles.h"
#include "HeartsLogReferee.h"
#include "LobbyTestServer.h"
#include "MpNetTestPeers.h"
#include "SelfPlayProcess.h"

namespace {
// Short games: 50 points, no pip values.
const char kRules[] = "0,0,0,1,0,0,0,0,0";
const double kDeadlineSeconds = 420.0;

class HeartsLobbyPlaySlow : public AccountServiceTest {
 protected:
  // Verified accounts of these names (made once), the real lobby server
  // checking them at the service, and one hearts-selfplay process each: the
  // first creates the competitive game with host_args, the others join it;
  // extra[i] are machine i's own options. Started, not waited for.
  void StartLobbyGame(const std::vector<std::string>& names, const std::vector<std::string>& host_args,
                      const std::vector<std::vector<std::string>>& extra) {
    std::vector<std::string> lobby_args;
    for (const std::string& a : service_->LobbyArgs()) lobby_args.push_back(a);
    lobby_.reset(new LobbyTestServer(lobby_args));
    ASSERT_NE(lobby_->Port(), 0);
    for (const std::string& name : names) {
      if (registered_.count(name)) continue;
      char flag = 0;
      const std::string email = name + "@example.test";
      ASSERT_TRUE(
          Account_RegisterNewUser(1, name.c_str(), "secret1", nullptr, nullptr, email.c_str(), "GB", &flag, nullptr, 0));
      // Ranked games are for verified addresses (as the activation link does).
      service_->Post("/_test/session", "{\"un\":\"" + name + "\",\"em\":\"" + email + "\"}");
      registered_.insert(name);
    }
    settings_.reset();
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                        "\",\"KeychainStore\":\"file\",\"LobbyServerAddress\":"
                                                        "\"127.0.0.1\",\"OpenPortsOnRouter\":\"0\","
                                                        "\"LobbyServerPort\":\"" +
                                                        std::to_string(lobby_->Port()) +
                                                        "\"" LOBBY_TEST_NO_STUN_SERVERS "}"));
    const std::string dir = Prefix() + std::to_string(runs_++) + "_";
    machines_.clear();
    const std::string timeout = std::to_string(static_cast<int>(kDeadlineSeconds));
    for (size_t i = 0; i < names.size(); i++) {
      machines_.emplace_back(new SelfPlayProcess);
      machines_[i]->base = dir + std::to_string(i);
      std::vector<std::string> args = {"--net-lobby", i == 0 ? "host" : "join", "--net-account",
                                       names[i] + ":secret1", "--net-timeout", timeout};
      if (i == 0) args.insert(args.end(), host_args.begin(), host_args.end());
      if (i < extra.size()) args.insert(args.end(), extra[i].begin(), extra[i].end());
      // Each process has a home and data folder of its own, as on a machine
      // of its own; the settings file (FH_SETTINGS) is shared.
      const std::string home = dir + "home" + std::to_string(i);
      MakeDirs(home);
      ASSERT_TRUE(machines_[i]->Start(args, {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                             "XDG_CONFIG_HOME=" + home + "/config"}));
      // The host's game is in the lobby before the others look for it.
      if (i == 0) {
        ASSERT_TRUE(MpTestEventually(
            [&] { return machines_[0]->Out().find("lobby game created") != std::string::npos; }, 120.0))
            << machines_[0]->Out();
      }
    }
  }

  // A test's files are kept for a look when it failed.
  void TearDown() override {
    machines_.clear();
    if (!HasFailure()) RemovePathsStartingWith(Prefix());
    AccountServiceTest::TearDown();
  }
  static std::string Prefix() {
    return "/tmp/fh_lobbyplay_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
  }

  std::unique_ptr<LobbyTestServer> lobby_;
  std::vector<std::unique_ptr<SelfPlayProcess>> machines_;
  std::set<std::string> registered_;
  int runs_ = 0;
};

TEST_F(HeartsLobbyPlaySlow, FourMachinesMeetInTheLobbyAndPlayAWholeGame) {
  // The players' engine clocks run ten times real time against the lobby's
  // own keep-alive pace: a login must not be dropped for a silence only the
  // engine clock saw, through four joins one after another. The lobby
  // checks the logins with the web service and records the game's start there.
  // Four seats, all human: only such a game is ranked.
  StartLobbyGame({"Hazel", "Ivy", "Juniper", "Kestrel"},
                 {"--net-players", "4", "--seats", "4", "--seed", "21", "--rules", kRules},
                 {{"--games", "2"}, {"--games", "2"}, {"--games", "2"}, {"--games", "2"}});
  std::vector<std::unique_ptr<SelfPlayProcess>>& machines = machines_;
  for (auto& m : machines) EXPECT_TRUE(m->Wait(kDeadlineSeconds)) << m->base << "\n" << m->Out();

  // Two whole games, the same on every machine, every card legal.
  const std::string host_log = machines[0]->Log();
  const RefereeReport rep = RefereeHeartsLog(host_log);
  EXPECT_EQ(rep.illegal, 0);
  EXPECT_TRUE(rep.errors.empty()) << (rep.errors.empty() ? "" : rep.errors[0]);
  EXPECT_EQ(rep.games, 2);
  EXPECT_GT(rep.hands, 1);
  for (auto& m : machines) {
    SCOPED_TRACE(m->base);
    EXPECT_EQ(m->Log(), host_log);
    EXPECT_NE(m->Out().find(" won the game."), std::string::npos) << m->Out();
  }
  for (int i = 1; i < 4; i++) EXPECT_NE(machines[i]->Out().find("lobby game joined"), std::string::npos);

  // Every player submits the first game's ranked result with the id the
  // lobby gave its start; the service counts it once. The room's second game
  // has no recorded start: nobody submits it, and each level moved once.
  const auto games = Reports("game");
  ASSERT_EQ(games.size(), 4u);
  for (const auto& g : games) {
    EXPECT_EQ(g["gid"], games[0]["gid"]);
    EXPECT_EQ(g["u1"], games[0]["u1"]);
    EXPECT_EQ(g["s1"], games[0]["s1"]);
  }
  const nlohmann::json state = State();
  EXPECT_EQ(state["games"].size(), 1u);
  ASSERT_EQ(state["ratings"].size(), 4u);
  for (const auto& r : state["ratings"]) EXPECT_EQ(r["played"], 1) << r;
}

// Players who quit the room right as the game ends: each machine submits
// the same result, read from the game's own record (who sat where at the
// final score), whenever it saw the others go; the service counts it once,
// with nobody marked as having left. One deal where one guest quits at the
// final score; another where all three programs end within 2 s of it, the
// host first.
TEST_F(HeartsLobbyPlaySlow, PlayersWhoQuitRightAfterTheFinalScoreAreCountedOnceAtTheTable) {
  struct Case {
    const char* what;
    const char* seed;
    double leave[3];  // seconds after the final score; below 0: as usual
  } cases[] = {
      {"a guest quits at the final score", "34", {-1, 0, -1}},
      {"all quit within 2 s, the host first", "55", {0, 1, 2}},
  };
  const std::vector<std::string> names = {"Larch", "Myrtle", "Nettle"};
  size_t reported = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::vector<std::string>> extra(3);
    for (int i = 0; i < 3; i++) {
      extra[i] = {"--games", "1"};
      if (k.leave[i] >= 0) extra[i].insert(extra[i].end(), {"--net-leave-after-end", std::to_string(k.leave[i])});
    }
    StartLobbyGame(names, {"--net-players", "3", "--seats", "3", "--seed", k.seed, "--rules", kRules}, extra);
    for (auto& m : machines_) EXPECT_TRUE(m->Wait(kDeadlineSeconds)) << m->base << "\n" << m->Out();
    const auto games = Reports("game");
    ASSERT_EQ(games.size(), reported + 3) << "every machine submitted";
    for (size_t g = reported; g < games.size(); g++) {
      EXPECT_EQ(games[g]["gid"], games[reported]["gid"]);
      for (const char* field : {"u1", "u2", "u3", "s1", "s2", "s3"}) EXPECT_EQ(games[g][field], games[reported][field]);
      for (const char* field : {"c1", "c2", "c3"}) EXPECT_EQ(games[g][field], 1) << field << " of " << g;
    }
    const nlohmann::json state = State();
    size_t counted = 0;
    for (const auto& g : state["games"]) counted += g["gid"] == games[reported]["gid"];
    EXPECT_EQ(counted, 1u) << "counted once, not disputed";
    reported = games.size();
  }
}

}  // namespace
