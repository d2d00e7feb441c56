// Whole network games of Hearts between separate hearts-selfplay processes on
// 127.0.0.1: one hosts, the others join by address; every process's game log
// must be the same game, replayed by the independent referee. A guest killed
// mid-hand becomes a computer seat and the game still finishes; the host
// killed mid-hand, after a hand's score or in the pass is followed by the
// next player, who takes the game over.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngTestFiles.h"
#include "HeartsLogReferee.h"
#include "SelfPlayProcess.h"

namespace {
// Short games: 50 points, no pip values.
const char kRules[] = "0,0,0,1,0,0,0,0,0";
const double kDeadlineSeconds = 420.0;

using Machine = SelfPlayProcess;

bool Eventually(const std::function<bool()>& condition, double seconds = kDeadlineSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

class HeartsNetworkPlaySlow : public ::testing::Test {
 protected:
  // The files of this test (run: a second start of the same machines).
  static std::string Dir(const std::string& run = "") {
    return "/tmp/fh_netplay_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + run;
  }
  // The host and the guests, started, each with its extra arguments; false
  // when the host did not listen.
  bool StartGame(int guests, const char* games, const std::vector<std::string>& host_extra = {},
                 const std::vector<std::string>& guest_extra = {}, const std::string& run = "") {
    const std::string dir = Dir(run);
    machines.clear();
    machines.resize(guests + 1);
    for (int i = 0; i <= guests; i++) machines[i].base = dir + std::to_string(i);
    const std::string port_file = dir + "port";
    remove(port_file.c_str());
    const std::string timeout = std::to_string(static_cast<int>(kDeadlineSeconds));
    std::vector<std::string> host_args = {"--net-host", "0", "--net-players", std::to_string(guests + 1),
                                          "--net-port-file", port_file, "--games", games, "--seed", "21",
                                          "--rules", kRules, "--net-timeout", timeout};
    host_args.insert(host_args.end(), host_extra.begin(), host_extra.end());
    if (!machines[0].Start(host_args)) return false;
    std::string port;
    if (!Eventually([&] { return !(port = ReadFileBytes(port_file)).empty(); }, 30)) return false;
    port.erase(port.find_last_not_of("\n") + 1);
    for (int i = 1; i <= guests; i++) {
      std::vector<std::string> args = {"--net-join", "127.0.0.1:" + port, "--games", games, "--net-timeout", timeout};
      args.insert(args.end(), guest_extra.begin(), guest_extra.end());
      if (!machines[i].Start(args)) return false;
    }
    return true;
  }
  std::vector<Machine> machines;
};

// The referee replays the log: whole games, every card legal, every hand
// scored.
void ExpectRefereed(const std::string& log, long games) {
  const RefereeReport rep = RefereeHeartsLog(log);
  EXPECT_EQ(rep.illegal, 0);
  EXPECT_TRUE(rep.errors.empty()) << (rep.errors.empty() ? "" : rep.errors[0]);
  EXPECT_EQ(rep.games, games);
  EXPECT_GT(rep.hands, games);
  EXPECT_NE(log.find("end " + std::to_string(games - 1) + " "), std::string::npos);
}

TEST_F(HeartsNetworkPlaySlow, AHostAndTwoGuestsPlayTheSameWholeGames) {
  ASSERT_TRUE(StartGame(2, "2"));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  const std::string host_log = machines[0].Log();
  ExpectRefereed(host_log, 2);
  for (auto& m : machines) {
    SCOPED_TRACE(m.base);
    EXPECT_EQ(m.Log(), host_log);
    const std::string out = m.Out();
    EXPECT_NE(out.find(" won the game."), std::string::npos) << out;
    EXPECT_NE(out.find("started."), std::string::npos);
  }
}

TEST_F(HeartsNetworkPlaySlow, AKilledGuestsSeatPlaysOnAsAComputerSeat) {
  ASSERT_TRUE(StartGame(2, "1"));
  // Mid-hand: some tricks of the first hand are on the host's log.
  ASSERT_TRUE(Eventually([&] { return machines[0].Log().find("trick 4 ") != std::string::npos; }));
  machines[2].Kill();
  EXPECT_TRUE(machines[0].Wait()) << machines[0].Out();
  EXPECT_TRUE(machines[1].Wait()) << machines[1].Out();
  const std::string host_log = machines[0].Log();
  ExpectRefereed(host_log, 1);
  EXPECT_EQ(machines[1].Log(), host_log);
  EXPECT_NE(ReadFileBytes(machines[0].base + ".debug").find("is now a computer player"), std::string::npos);
}

TEST_F(HeartsNetworkPlaySlow, AKilledHostIsFollowedByTheNextPlayerAndTheGameFinishes) {
  ASSERT_TRUE(StartGame(2, "1"));
  ASSERT_TRUE(Eventually([&] { return machines[0].Log().find("trick 4 ") != std::string::npos; }));
  machines[0].Kill();
  EXPECT_TRUE(machines[1].Wait()) << machines[1].Out();
  EXPECT_TRUE(machines[2].Wait()) << machines[2].Out();
  const std::string log = machines[1].Log();
  ExpectRefereed(log, 1);
  EXPECT_EQ(machines[2].Log(), log);
  // Player 1 (whichever guest got that number) hosts now.
  const std::string debug = ReadFileBytes(machines[1].base + ".debug") + ReadFileBytes(machines[2].base + ".debug");
  EXPECT_NE(debug.find("MPPG> We are now hosting."), std::string::npos);
  EXPECT_NE(debug.find("Took over the game server from seat 0."), std::string::npos);
  for (int m = 1; m <= 2; m++) EXPECT_NE(machines[m].Out().find(" won the game."), std::string::npos);
}

// The host's machine crashes (nothing said to the others) after the first
// hand's score, before it deals the next: the next player takes the game
// server over and deals, the other guest follows, and the game finishes
// with the same log on both.
TEST_F(HeartsNetworkPlaySlow, AHostThatCrashesAfterAHandsScoreIsFollowedAndTheGameFinishes) {
  ASSERT_TRUE(StartGame(2, "1", {"--net-crash-at", "score"}));
  EXPECT_FALSE(machines[0].Wait());
  EXPECT_NE(machines[0].Out().find("net: crashing at the score"), std::string::npos) << machines[0].Out();
  EXPECT_TRUE(machines[1].Wait()) << machines[1].Out();
  EXPECT_TRUE(machines[2].Wait()) << machines[2].Out();
  const std::string log = machines[1].Log();
  ExpectRefereed(log, 1);
  EXPECT_EQ(machines[2].Log(), log);
  // The crashed host's log is where the game began.
  const std::string before = machines[0].Log();
  EXPECT_EQ(log.compare(0, before.size(), before), 0) << before;
  EXPECT_NE(before.find("score 0 "), std::string::npos);
  const std::string debug = ReadFileBytes(machines[1].base + ".debug") + ReadFileBytes(machines[2].base + ".debug");
  EXPECT_NE(debug.find("Took over the game server from seat 0."), std::string::npos);
}

// The host crashes while the passes are being made: the new host's server
// takes the hand as the guest's copy holds it, and every seat passes again.
TEST_F(HeartsNetworkPlaySlow, AHostThatCrashesInThePassIsFollowedAndTheGameFinishes) {
  ASSERT_TRUE(StartGame(1, "1", {"--net-crash-at", "pass"}));
  EXPECT_FALSE(machines[0].Wait());
  EXPECT_NE(machines[0].Out().find("net: crashing at the pass"), std::string::npos) << machines[0].Out();
  EXPECT_TRUE(machines[1].Wait()) << machines[1].Out();
  const std::string log = machines[1].Log();
  ExpectRefereed(log, 1);
  const std::string before = machines[0].Log();
  EXPECT_EQ(log.compare(0, before.size(), before), 0) << before;
}

// Four machines play until the host saves the game mid-hand and every
// program ends; started again, the room resumes it: every machine writes the
// same log from the trick it was saved at to the same final scores, and the
// first run's log up to the save followed by the second's from there is one
// whole, legal game.
TEST_F(HeartsNetworkPlaySlow, FourMachinesSaveMidHandEndAndResumeFromTheSameTrick) {
  const std::string save = Dir() + "saved.net";
  remove(save.c_str());
  ASSERT_TRUE(StartGame(3, "1", {"--net-save-after-tricks", "5", save}, {"--net-save-after-tricks", "5", save}));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  const std::string first_log = machines[0].Log();
  const std::string first_out = machines[0].Out();
  int hand = -1, trick = -1;
  const size_t saved_at = first_out.find("net: saved the game at hand ");
  ASSERT_NE(saved_at, std::string::npos) << first_out;
  ASSERT_EQ(sscanf(first_out.c_str() + saved_at, "net: saved the game at hand %d trick %d", &hand, &trick), 2);
  ASSERT_FALSE(ReadFileBytes(save).empty());
  // The first run's log ends where the game was saved.
  const size_t hand_line = first_log.find("hand " + std::to_string(hand) + " dealer");
  ASSERT_NE(hand_line, std::string::npos) << first_log;
  if (trick > 0) {
    EXPECT_NE(first_log.find("trick " + std::to_string(trick - 1) + " ", hand_line), std::string::npos) << first_log;
  }
  EXPECT_EQ(first_log.find("trick " + std::to_string(trick) + " ", hand_line), std::string::npos) << first_log;

  ASSERT_TRUE(StartGame(3, "1", {"--net-resume", save}, {"--net-resume", Dir() + "none.net"}, "again_"));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  const std::string log = machines[0].Log();
  const std::string resume_line = "resume hand " + std::to_string(hand) + " trick " + std::to_string(trick) + "\n";
  const size_t resumed = log.find(resume_line);
  ASSERT_NE(resumed, std::string::npos) << log;
  for (auto& m : machines) {
    SCOPED_TRACE(m.base);
    EXPECT_EQ(m.Log(), log);
    EXPECT_NE(m.Out().find(" won the game."), std::string::npos) << m.Out();
  }
  EXPECT_NE(machines[0].Out().find("popup: Do you wish to continue a previous game you were playing?"),
            std::string::npos)
      << machines[0].Out();
  for (size_t i = 1; i < machines.size(); i++) {
    EXPECT_NE(machines[i].Out().find(" wishes to resume a previous game."), std::string::npos) << machines[i].Out();
  }
  ExpectRefereed(first_log + log.substr(resumed + resume_line.size()), 1);
}

}  // namespace
