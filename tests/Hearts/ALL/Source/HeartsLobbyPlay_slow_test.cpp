// Whole network games of Hearts through the lobby between three separate
// hearts-selfplay processes: each signs in to its online account at the web
// service, the host creates a competitive game in the real lobby server, the
// others find it and join, the start hands the game over to the pre-game
// rooms, and the games are played; every process writes the same refereed
// log, the room's winners' line reaches everyone, and the host's result is
// decoded by the web service.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../Multi_Engine/Accounts/AccountsTestService.h"
#include "AccountRequests.h"
#include "EngTestFiles.h"
#include "HeartsLogReferee.h"
#include "LobbyTestServer.h"

extern char** environ;

namespace {
// Short games: 50 points, no pip values.
const char kRules[] = "0,0,0,1,0,0,0,0,0";
const double kDeadlineSeconds = 420.0;

// One hearts-selfplay process with its own data folder, its game log,
// standard output and debug log named after base.
struct LobbyMachine {
  std::string base;
  pid_t pid = -1;
  int status = -1;
  std::string Log() const { return ReadFileBytes(base + ".log"); }
  std::string Out() const { return ReadFileBytes(base + ".out"); }
  bool Start(const std::string& home, std::vector<std::string> args) {
    std::vector<std::string> all = {TestToolPath("hearts-selfplay")};
    all.insert(all.end(), args.begin(), args.end());
    for (const char* a : {"--log", ".log", "--debug-log", ".debug", "--verbose"}) all.push_back(a[0] == '.' ? base + a : a);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // The child's own home and data folders, as on a machine of its own;
    // the settings file (FH_SETTINGS) is shared.
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
      if (strncmp(*e, "HOME=", 5) != 0 && strncmp(*e, "XDG_DATA_HOME=", 14) != 0 &&
          strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
        env.push_back(*e);
    mkdir(home.c_str(), 0700);
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/data");
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string out = base + ".out";
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0;
  }
  // Waits at most seconds for the process to end; true when it ended well.
  bool Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid > 0 && std::chrono::steady_clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) pid = -1;
      else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pid > 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~LobbyMachine() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

bool EventuallyTrue(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

class HeartsLobbyPlaySlow : public AccountServiceTest {};

TEST_F(HeartsLobbyPlaySlow, ThreeProcessesMeetInTheLobbyPlayWholeGamesAndTheHostSubmitsTheResult) {
  // The players' engine clocks run ten times real time: the server's
  // keep-alives come often enough for their silence checks.
  LobbyTestServer lobby({"--keep-alive", "0.3"});
  ASSERT_NE(lobby.Port(), 0);
  const char* names[3] = {"Hazel", "Ivy", "Juniper"};
  for (const char* name : names) {
    char flag = 0;
    const std::string email = std::string(name) + "@example.test";
    ASSERT_TRUE(Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email.c_str(), "GB", &flag, nullptr, 0));
  }
  settings_.reset();
  settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                      "\",\"KeychainStore\":\"file\",\"LobbyServerAddress\":"
                                                      "\"127.0.0.1\",\"LobbyServerPort\":\"" +
                                                      std::to_string(lobby.Port()) + "\"}"));
  const std::string dir = "/tmp/fh_lobbyplay_" + std::to_string(getpid()) + "_";
  std::vector<std::unique_ptr<LobbyMachine>> machines;
  const std::string timeout = std::to_string(static_cast<int>(kDeadlineSeconds));
  for (int i = 0; i < 3; i++) {
    machines.emplace_back(new LobbyMachine);
    machines[i]->base = dir + std::to_string(i);
    std::vector<std::string> args = {"--net-lobby", i == 0 ? "host" : "join", "--net-account",
                                     std::string(names[i]) + ":secret1", "--games", "1", "--net-timeout", timeout};
    // Three seats, all human: only such a game is ranked.
    if (i == 0) args.insert(args.end(), {"--net-players", "3", "--seats", "3", "--seed", "21", "--rules", kRules});
    ASSERT_TRUE(machines[i]->Start(dir + "home" + std::to_string(i), args));
    // The host's game is in the lobby before the others look for it.
    if (i == 0) {
      ASSERT_TRUE(EventuallyTrue([&] { return machines[0]->Out().find("lobby game created") != std::string::npos; },
                                 60.0))
          << machines[0]->Out();
    }
  }
  for (auto& m : machines) EXPECT_TRUE(m->Wait(kDeadlineSeconds)) << m->base << "\n" << m->Out();

  const std::string host_log = machines[0]->Log();
  const RefereeReport rep = RefereeHeartsLog(host_log);
  EXPECT_EQ(rep.illegal, 0);
  EXPECT_TRUE(rep.errors.empty()) << (rep.errors.empty() ? "" : rep.errors[0]);
  EXPECT_EQ(rep.games, 1);
  for (auto& m : machines) {
    SCOPED_TRACE(m->base);
    EXPECT_EQ(m->Log(), host_log);
    EXPECT_NE(m->Out().find(" won the game."), std::string::npos) << m->Out();
  }
  for (int i = 1; i < 3; i++) EXPECT_NE(machines[i]->Out().find("lobby game joined"), std::string::npos);

  // The ranked result, as the web service decoded it: the three accounts,
  // competitive play, the rules as eleven digits.
  std::vector<nlohmann::json> games;
  const nlohmann::json state = State();
  for (const auto& r : state["reports"])
    if (r["kind"] == "game") games.push_back(r);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0]["gt"], 2);
  EXPECT_EQ(games[0]["ru"], "00010000000");
  std::vector<std::string> players = {games[0]["u1"], games[0]["u2"], games[0]["u3"]};
  std::sort(players.begin(), players.end());
  EXPECT_EQ(players, (std::vector<std::string>{"Hazel", "Ivy", "Juniper"}));
  EXPECT_LE(games[0]["s1"].get<int>(), games[0]["s2"].get<int>());
}

}  // namespace
