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

class HeartsLobbyPlaySlow : public AccountServiceTest {};

TEST_F(HeartsLobbyPlaySlow, FourMachinesMeetInTheLobbyAndPlayAWholeGame) {
  // The players' engine clocks run ten times real time against the lobby's
  // own keep-alive pace: a login must not be dropped for a silence only the
  // engine clock saw, through four joins one after another. The lobby
  // checks the logins with the web service and records the game's start there.
  std::vector<std::string> lobby_args;
  for (const std::string& a : service_->LobbyArgs()) lobby_args.push_back(a);
  LobbyTestServer lobby(lobby_args);
  ASSERT_NE(lobby.Port(), 0);
  const char* names[4] = {"Hazel", "Ivy", "Juniper", "Kestrel"};
  for (const char* name : names) {
    char flag = 0;
    const std::string email = std::string(name) + "@example.test";
    ASSERT_TRUE(Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email.c_str(), "GB", &flag, nullptr, 0));
    // Ranked games are for verified addresses (as the activation link does).
    service_->Post("/_test/session", "{\"un\":\"" + std::string(name) + "\",\"em\":\"" + email + "\"}");
  }
  settings_.reset();
  settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                      "\",\"KeychainStore\":\"file\",\"LobbyServerAddress\":"
                                                      "\"127.0.0.1\",\"OpenPortsOnRouter\":\"0\","
                                                      "\"LobbyServerPort\":\"" +
                                                      std::to_string(lobby.Port()) +
                                                      "\"" LOBBY_TEST_NO_STUN_SERVERS "}"));
  const std::string dir = "/tmp/fh_lobbyplay_" + std::to_string(getpid()) + "_";
  std::vector<std::unique_ptr<SelfPlayProcess>> machines;
  const std::string timeout = std::to_string(static_cast<int>(kDeadlineSeconds));
  for (int i = 0; i < 4; i++) {
    machines.emplace_back(new SelfPlayProcess);
    machines[i]->base = dir + std::to_string(i);
    std::vector<std::string> args = {"--net-lobby", i == 0 ? "host" : "join", "--net-account",
                                     std::string(names[i]) + ":secret1", "--games", "2", "--net-timeout", timeout};
    // Four seats, all human: only such a game is ranked.
    if (i == 0) args.insert(args.end(), {"--net-players", "4", "--seats", "4", "--seed", "21", "--rules", kRules});
    // Each process has a home and data folder of its own, as on a machine
    // of its own; the settings file (FH_SETTINGS) is shared.
    const std::string home = dir + "home" + std::to_string(i);
    MakeDirs(home);
    ASSERT_TRUE(machines[i]->Start(args, {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                          "XDG_CONFIG_HOME=" + home + "/config"}));
    // The host's game is in the lobby before the others look for it.
    if (i == 0) {
      ASSERT_TRUE(MpTestEventually([&] { return machines[0]->Out().find("lobby game created") != std::string::npos; },
                                   120.0))
          << machines[0]->Out();
    }
  }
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

}  // namespace
