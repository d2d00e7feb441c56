// Whole network games of Hearts between separate hearts-selfplay processes on
// 127.0.0.1: one hosts, the others join by address; every process's game log
// must be the same game, replayed by the independent referee. A guest killed
// mid-hand becomes a computer seat and the game still finishes; the host
// killed mid-hand, after a hand's score or in the pass is followed by the
// next player, who takes the game over, and when the next player is lost
// with it, by the one after. Through net-relay, a link that falls silent for
// seconds delays the game, before its start or in it, and never ends or
// forks it; a saved game's logs end at the same point on every machine.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "HeartsLogReferee.h"
#include "LobbyTestServer.h"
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

// net-relay in front of the host: the host is its machine 0 and each guest
// the number it was started with; a line added to its control file changes
// a link at once.
class Relay {
 public:
  Relay(const std::string& host_port, const std::string& control, const std::vector<std::string>& links)
      : control_(control) {
    remove(control_.c_str());
    std::vector<std::string> args = {TestToolPath("net-relay"), "--to", "127.0.0.1:" + host_port, "--control",
                                     control_, "--exit-with-parent"};
    for (const std::string& l : links) args.insert(args.end(), {"--link", l});
    process_.reset(new ChildProcess(args));
    const std::string line = process_->WaitForLine("relay: machine 0 at ", 30);
    if (line.rfind(':') != std::string::npos) door_ = line.substr(line.rfind(':') + 1);
  }
  // The port the guests join at; empty when the relay did not start.
  const std::string& door() const { return door_; }
  // Whether machine n has sent its first datagram through the relay.
  bool Saw(int n) { return !process_->WaitForLine("relay: machine " + std::to_string(n) + " at ", 60).empty(); }
  void Change(const std::string& line) const { std::ofstream(control_, std::ios::app) << line << "\n"; }

 private:
  std::string control_, door_;
  std::unique_ptr<ChildProcess> process_;
};

// The log up to the end of the line where mark begins (empty without it).
std::string LogUpTo(const std::string& log, const std::string& mark) {
  const size_t at = log.find(mark);
  if (at == std::string::npos) return "";
  const size_t end = log.find('\n', at + 1);
  return log.substr(0, end == std::string::npos ? std::string::npos : end + 1);
}

class HeartsNetworkPlaySlow : public ::testing::Test {
 protected:
  // A test's files are kept for a look when it failed.
  void TearDown() override {
    machines.clear();
    relay.reset();
    if (!HasFailure()) RemovePathsStartingWith(Dir());
  }
  // The files of this test (run: a second start of the same machines).
  static std::string Dir(const std::string& run = "") {
    return "/tmp/fh_netplay_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + run;
  }
  // The host and the guests, started, each with its extra arguments; false
  // when the host did not listen.
  // With names (the host's first) each player has its name, and the guests
  // join one after the other, so that each has the same seat in every run.
  // With relay_links the guests join through a relay with those links.
  bool StartGame(int guests, const char* games, const std::vector<std::string>& host_extra = {},
                 const std::vector<std::string>& guest_extra = {}, const std::string& run = "",
                 const std::vector<std::string>& names = {}) {
    if (!StartHost(guests + 1, games, host_extra, run, names.empty() ? "" : names[0])) return false;
    for (int i = 1; i <= guests; i++) {
      if (!StartGuest(i, games, guest_extra, names.empty() ? "" : names[i])) return false;
    }
    return true;
  }
  // The host of a game of players machines, and the relay in front of it
  // when relay_links are set.
  bool StartHost(int players, const char* games, const std::vector<std::string>& host_extra = {},
                 const std::string& run = "", const std::string& name = "") {
    dir_ = Dir(run);
    machines.clear();
    machines.resize(players);
    for (int i = 0; i < players; i++) machines[i].base = dir_ + std::to_string(i);
    const std::string port_file = dir_ + "port";
    remove(port_file.c_str());
    std::vector<std::string> host_args = {"--net-host", "0", "--net-players", std::to_string(players),
                                          "--net-port-file", port_file, "--games", games, "--seed", "21",
                                          "--rules", kRules, "--net-timeout", Timeout()};
    host_args.insert(host_args.end(), host_extra.begin(), host_extra.end());
    if (!name.empty()) host_args.insert(host_args.end(), {"--net-name", name});
    if (!machines[0].Start(host_args)) return false;
    if (!Eventually([&] { return !(door_ = ReadFileBytes(port_file)).empty(); }, 30)) return false;
    door_.erase(door_.find_last_not_of("\n") + 1);
    relay.reset();
    if (relay_links.empty()) return true;
    relay.reset(new Relay(door_, dir_ + "relay-control", relay_links));
    door_ = relay->door();
    return !door_.empty();
  }
  // Guest i, once the one before it has joined (named players, so that each
  // has the same seat in every run) or been seen by the relay (so that the
  // relay numbers the guests as the test does).
  bool StartGuest(int i, const char* games, const std::vector<std::string>& guest_extra = {},
                  const std::string& name = "") {
    std::vector<std::string> args = {"--net-join", "127.0.0.1:" + door_, "--games", games, "--net-timeout", Timeout()};
    args.insert(args.end(), guest_extra.begin(), guest_extra.end());
    if (!name.empty()) args.insert(args.end(), {"--net-name", name});
    if (!machines[i].Start(args)) return false;
    if (relay && !relay->Saw(i)) return false;
    const std::string joined = "MPDG> Guest " + std::to_string(i) + " connected.";
    return name.empty() ||
           Eventually([&] { return ReadFileBytes(machines[0].base + ".debug").find(joined) != std::string::npos; }, 60);
  }
  static std::string Timeout() { return std::to_string(static_cast<int>(kDeadlineSeconds)); }
  // The machine that holds the player number, from its room's line; -1 for none.
  int MachineOfPlayer(int player) const {
    for (size_t i = 0; i < machines.size(); i++) {
      if (ReadFileBytes(machines[i].base + ".debug").find("MPPG> Player: " + std::to_string(player) + ",") !=
          std::string::npos)
        return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<Machine> machines;
  std::vector<std::string> relay_links;
  std::unique_ptr<Relay> relay;

 private:
  std::string dir_, door_;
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
    // A guest still at its table when the host is back in the room (a game
    // just over) does not answer the room's messages with IN_GAME, which a
    // host in the room has no use for.
    const std::string debug = ReadFileBytes(m.base + ".debug");
    EXPECT_EQ(debug.find("message 126"), std::string::npos);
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
// program ends. Started again with a stranger in one seat, the room says why
// the saved game is not resumed and deals a new game. Started again with the
// same players in their seats, the room resumes it: every machine writes the
// same log, which starts from the saved state (the totals, the hand's deal,
// pass and tricks so far) and is one whole, legal game on its own.
TEST_F(HeartsNetworkPlaySlow, FourMachinesSaveMidHandAndOnlyTheSamePlayersResumeIt) {
  const std::string save = Dir() + "saved.net";
  const std::string none = Dir() + "none.net";
  remove(save.c_str());
  const std::vector<std::string> players = {"Hazel", "Ivy", "Jun", "Kit"};
  // Saved in the second hand, so that the resumed game starts from totals
  // and a pass of their own.
  ASSERT_TRUE(StartGame(3, "1", {"--net-save-after-tricks", "20", save}, {"--net-save-after-tricks", "20", save}, "",
                        players));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  const std::string first_log = machines[0].Log();
  const std::string first_out = machines[0].Out();
  int hand = -1, trick = -1;
  const size_t saved_at = first_out.find("net: saved the game at hand ");
  ASSERT_NE(saved_at, std::string::npos) << first_out;
  ASSERT_EQ(sscanf(first_out.c_str() + saved_at, "net: saved the game at hand %d trick %d", &hand, &trick), 2);
  const std::string saved = ReadFileBytes(save);
  ASSERT_FALSE(saved.empty());
  // The first run's log ends where the game was saved.
  const size_t hand_line = first_log.find("hand " + std::to_string(hand) + " dealer");
  ASSERT_NE(hand_line, std::string::npos) << first_log;
  EXPECT_EQ(first_log.find("trick " + std::to_string(trick) + " ", hand_line), std::string::npos) << first_log;

  // Lee sits where Kit sat: the host tells everyone and a new game is dealt
  // (one trick of it is enough).
  const std::string other = Dir() + "other.net";
  ASSERT_TRUE(StartGame(3, "1", {"--net-resume", save, "--net-save-after-tricks", "1", other},
                        {"--net-resume", none, "--net-save-after-tricks", "1", other}, "stranger_",
                        {"Hazel", "Ivy", "Jun", "Lee"}));
  for (auto& m : machines) {
    SCOPED_TRACE(m.base);
    EXPECT_TRUE(m.Wait()) << m.Out();
    EXPECT_NE(m.Out().find("chat *: The saved game cannot be resumed: Kit is not here."), std::string::npos)
        << m.Out();
    EXPECT_EQ(m.Log().find("resume"), std::string::npos);
    EXPECT_NE(m.Log().find("hand 0 dealer"), std::string::npos);
  }
  EXPECT_EQ(ReadFileBytes(save), saved) << "the saved game stays for its own players";

  ASSERT_TRUE(StartGame(3, "1", {"--net-resume", save}, {"--net-resume", none}, "again_", players));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  const std::string log = machines[0].Log();
  const std::string resume_line = "resume hand " + std::to_string(hand) + " trick " + std::to_string(trick) + " ";
  ASSERT_NE(log.find(resume_line), std::string::npos) << log;
  // The hand in play as far as the first run played it, from the saved state.
  const std::string first_hand = first_log.substr(hand_line);
  for (size_t at = 0, end; (end = first_hand.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = first_hand.substr(at, end - at + 1);
    if (line.rfind("hand ", 0) == 0 || line.rfind("pass ", 0) == 0 || line.rfind("trick ", 0) == 0) {
      EXPECT_NE(log.find(line), std::string::npos) << line;
    }
  }
  for (auto& m : machines) {
    SCOPED_TRACE(m.base);
    EXPECT_EQ(m.Log(), log);
    // Each log alone is one whole, legal game.
    const RefereeReport rep = RefereeHeartsLog(m.Log());
    EXPECT_TRUE(rep.errors.empty()) << (rep.errors.empty() ? "" : rep.errors[0]);
    EXPECT_EQ(rep.illegal, 0);
    EXPECT_EQ(rep.games, 1);
    EXPECT_GE(rep.hands, 1);
    EXPECT_NE(m.Out().find(" won the game."), std::string::npos) << m.Out();
  }
  EXPECT_NE(machines[0].Out().find("popup: Do you wish to continue a previous game you were playing?"),
            std::string::npos)
      << machines[0].Out();
  for (size_t i = 1; i < machines.size(); i++) {
    EXPECT_NE(machines[i].Out().find("Hazel wishes to resume a previous game."), std::string::npos)
        << machines[i].Out();
  }
  EXPECT_FALSE(FileExistsAt(save)) << "the resumed game was played to its end";
}

// Guest 2's link carries nothing for 4 s of real time in the first hand (40 s
// of the engine clock at ten times real time), as a link that slows down or
// loses a burst does: the game waits for it. Every machine plays the same
// first hand to its score, and nobody leaves or takes the host's place.
TEST_F(HeartsNetworkPlaySlow, ALinkSilentForSecondsDelaysTheGameAndNeitherEndsNorForksIt) {
  relay_links = {"delay=0"};
  ASSERT_TRUE(StartGame(2, "1"));
  ASSERT_TRUE(Eventually([&] { return machines[0].Log().find("trick 2 ") != std::string::npos; }, 120));
  relay->Change("2=loss=100");
  std::this_thread::sleep_for(std::chrono::seconds(4));
  relay->Change("2=");
  const std::string mark = "\nscore 0 ";
  ASSERT_TRUE(Eventually([&] {
    for (auto& m : machines) {
      if (m.Log().find(mark) == std::string::npos) return false;
    }
    return true;
  }, 120));
  const std::string first_hand = LogUpTo(machines[0].Log(), mark);
  for (auto& m : machines) {
    SCOPED_TRACE(m.base);
    EXPECT_EQ(LogUpTo(m.Log(), mark), first_hand);
    const std::string debug = ReadFileBytes(m.base + ".debug");
    for (const char* never : {"MPPG> We are now hosting.", "Disconnected [r:", "has left."}) {
      EXPECT_EQ(debug.find(never), std::string::npos) << never;
    }
  }
}

// A guest whose link falls silent for 4 s while it waits for the others to
// join (a burst of loss on a bad line) is still there when the last one
// comes: the game starts with everyone.
TEST_F(HeartsNetworkPlaySlow, AGuestWhoseLinkFallsSilentBeforeTheStartStillJoins) {
  relay_links = {"delay=0"};
  ASSERT_TRUE(StartHost(3, "1"));
  ASSERT_TRUE(StartGuest(1, "1"));
  ASSERT_TRUE(Eventually([&] {
    return ReadFileBytes(machines[0].base + ".debug").find("MPDG> Guest 1 connected.") != std::string::npos;
  }, 60));
  relay->Change("1=loss=100");
  std::this_thread::sleep_for(std::chrono::seconds(4));
  relay->Change("1=");
  ASSERT_TRUE(StartGuest(2, "1"));
  EXPECT_TRUE(Eventually([&] {
    for (auto& m : machines) {
      if (m.Log().find("\ndeal 0 ") == std::string::npos) return false;
    }
    return true;
  }, 120));
  EXPECT_EQ(ReadFileBytes(machines[1].base + ".debug").find("The host went before the start."), std::string::npos);
}

// The host crashes after the first hand's score and the player who would
// take its place is killed a tenth of a second later: the two others find
// the player after, who takes the game over, and finish it with the same
// log, which begins with what both lost machines logged.
TEST_F(HeartsNetworkPlaySlow, TheHostAndTheNextPlayerLostTogetherLeaveTheOthersToFinish) {
  ASSERT_TRUE(StartGame(3, "1", {"--net-crash-at", "score"}));
  EXPECT_FALSE(machines[0].Wait());
  const int next = MachineOfPlayer(1);
  ASSERT_GT(next, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  machines[next].Kill();
  std::vector<int> survivors;
  for (int m = 1; m <= 3; m++) {
    if (m != next) survivors.push_back(m);
  }
  for (int m : survivors) EXPECT_TRUE(machines[m].Wait()) << machines[m].base << "\n" << machines[m].Out();
  const std::string log = machines[survivors[0]].Log();
  ExpectRefereed(log, 1);
  EXPECT_EQ(machines[survivors[1]].Log(), log);
  for (int lost : {0, next}) {
    const std::string before = machines[lost].Log();
    EXPECT_EQ(log.compare(0, before.size(), before), 0) << before;
  }
  const std::string debug =
      ReadFileBytes(machines[survivors[0]].base + ".debug") + ReadFileBytes(machines[survivors[1]].base + ".debug");
  EXPECT_NE(debug.find("MPPG> We are now hosting."), std::string::npos);
  EXPECT_NE(debug.find("Took over the game server from seat 0."), std::string::npos);
}

// Over links that reorder, the host saves the game after five tricks: every
// machine's log of the game ends at the same point, the host's last lines
// included.
TEST_F(HeartsNetworkPlaySlow, EveryMachinesLogOfASavedGameEndsWhereTheHostSavedIt) {
  const std::string save = Dir() + "saved.net";
  remove(save.c_str());
  relay_links = {"reorder=30,hold=100", "0="};
  ASSERT_TRUE(StartGame(2, "1", {"--net-save-after-tricks", "5", save}, {"--net-save-after-tricks", "5", save}));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  EXPECT_NE(machines[0].Out().find("net: saved the game at hand 0 trick 5"), std::string::npos) << machines[0].Out();
  const std::string log = machines[0].Log();
  EXPECT_NE(log.find("trick 4 "), std::string::npos) << log;
  for (auto& m : machines) EXPECT_EQ(m.Log(), log) << m.base;
  // The guests left on purpose, and said so: the host tried to reach none.
  EXPECT_EQ(machines[0].Out().find("Trying to connect to"), std::string::npos) << machines[0].Out();
}

// A machine whose link falls silent in the first hand for as long as the
// others need to go on without it (the host: until a guest has taken its
// place; the player next in line: until the host has given its seat to the
// computer) never plays a game of its own: it takes no host's place, logs
// nothing the others did not play, and when its link comes back it learns
// that its seat was given away and leaves with that message. The others
// finish the one game with the same log, which the referee accepts.
TEST_F(HeartsNetworkPlaySlow, AMachineWhoseLinkFallsSilentNeverPlaysAGameOfItsOwn) {
  struct Case {
    const char* what;
    int player;         // the silent machine's player: 0 the host, 1 next in line
    const char* moved;  // the line in another machine's debug log after which the link comes back
    const char* run;    // the files' name
  };
  const Case cases[] = {{"the host", 0, "MPPG> We are now hosting.", "host"},
                        {"the player next in line", 1, "The computer will play for ", "next"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    relay_links = {"delay=0"};
    ASSERT_TRUE(StartGame(3, "1", {}, {}, c.run));
    // Each machine logs its player number as its game sets up.
    int silent = -1;
    ASSERT_TRUE(Eventually([&] { return (silent = c.player == 0 ? 0 : MachineOfPlayer(c.player)) >= 0; }, 120));
    ASSERT_TRUE(Eventually([&] { return machines[silent].Log().find("trick 3 ") != std::string::npos; }, 120));
    relay->Change(std::to_string(silent) + "=loss=100");
    ASSERT_TRUE(Eventually([&] {
      for (size_t m = 0; m < machines.size(); m++) {
        if (static_cast<int>(m) != silent &&
            ReadFileBytes(machines[m].base + ".debug").find(c.moved) != std::string::npos)
          return true;
      }
      return false;
    }, 240));
    relay->Change(std::to_string(silent) + "=");
    EXPECT_FALSE(machines[silent].Wait()) << "the silent machine finished a game";
    const std::string silent_debug = ReadFileBytes(machines[silent].base + ".debug");
    EXPECT_NE(silent_debug.find("[The game went on without you: the computer plays your seat.]"), std::string::npos);
    EXPECT_EQ(silent_debug.find("MPPG> We are now hosting."), std::string::npos);
    std::vector<int> others;
    for (int m = 0; m < static_cast<int>(machines.size()); m++) {
      if (m != silent) others.push_back(m);
    }
    for (int m : others) EXPECT_TRUE(machines[m].Wait()) << machines[m].base << "\n" << machines[m].Out();
    const std::string log = machines[others[0]].Log();
    ExpectRefereed(log, 1);
    for (int m : others) EXPECT_EQ(machines[m].Log(), log) << machines[m].base;
    const std::string before = machines[silent].Log();
    EXPECT_EQ(log.compare(0, before.size(), before), 0) << "the silent machine logged a game of its own:\n" << before;
  }
}

// Links that delay, drop and reorder datagrams, mildly (the tests' time
// stays short).
const std::vector<std::string> kLossyLinks = {"delay=40,jitter=20,loss=2,reorder=10,hold=60"};

// The host crashes once one seat's pass is in and the others' are not,
// four machines over lossy links: the next player takes the game over from
// the passes as it holds them, the seats still passing finish their passes
// from what the new host's state says they passed, and every table holds
// the cards the server holds: the three finish the same, legal game.
TEST_F(HeartsNetworkPlaySlow, AHostLostInThePassIsFollowedAndEveryTableKeepsTheServersCards) {
  relay_links = kLossyLinks;
  ASSERT_TRUE(StartGame(3, "1", {"--net-crash-at", "pass1", "--rules", "0,0,1,0,0,0,0,0,0"}));
  EXPECT_FALSE(machines[0].Wait());
  EXPECT_NE(machines[0].Out().find("net: crashing at the pass1"), std::string::npos) << machines[0].Out();
  for (int m = 1; m <= 3; m++) EXPECT_TRUE(machines[m].Wait()) << machines[m].base << "\n" << machines[m].Out();
  const std::string log = machines[1].Log();
  ExpectRefereed(log, 1);
  for (int m = 2; m <= 3; m++) EXPECT_EQ(machines[m].Log(), log) << machines[m].base;
  const std::string before = machines[0].Log();
  EXPECT_EQ(log.compare(0, before.size(), before), 0) << before;
  for (int m = 1; m <= 3; m++) {
    const std::string debug = ReadFileBytes(machines[m].base + ".debug");
    EXPECT_EQ(debug.find("Could not find card"), std::string::npos) << machines[m].base;
  }
}

// Three players (a computer in the fourth seat): one leaves mid-game and
// the host saves the game; the host is lost in the next hand and the next
// player takes the game over and plays on. When the three meet again the
// old host's save is the state of a game the others went on with: the
// player who took over says so, nobody resumes it, a new game is dealt and
// the old host's save goes.
TEST_F(HeartsNetworkPlaySlow, ASaveTheOthersPlayedPastIsNotResumed) {
  const std::vector<std::string> players = {"Hazel", "Ivy", "Jun"};
  std::vector<std::string> files;
  for (const std::string& p : players) {
    files.push_back(Dir() + p + ".net");
    remove(files.back().c_str());
    remove((files.back() + ".past").c_str());
  }
  ASSERT_TRUE(StartHost(3, "1", {"--net-resume", files[0], "--net-crash-at", "trick"}, "", players[0]));
  for (int i = 1; i <= 2; i++) ASSERT_TRUE(StartGuest(i, "1", {"--net-resume", files[i]}, players[i]));
  ASSERT_TRUE(Eventually([&] { return machines[0].Log().find("trick 1 ") != std::string::npos; }));
  machines[2].Kill();
  ASSERT_TRUE(Eventually([&] { return FileExistsAt(files[0]); })) << "the host saved the game as Jun left";
  EXPECT_FALSE(machines[0].Wait());
  EXPECT_NE(machines[0].Out().find("net: crashing at the trick"), std::string::npos) << machines[0].Out();
  EXPECT_TRUE(machines[1].Wait()) << machines[1].Out();
  ExpectRefereed(machines[1].Log(), 1);
  EXPECT_TRUE(FileExistsAt(files[1] + ".past")) << "Ivy took over: the game's later term is kept";
  EXPECT_FALSE(FileExistsAt(files[1])) << "Ivy's own save of the game went as it was played to its end";
  ASSERT_TRUE(FileExistsAt(files[0]));
  const std::string old_save = ReadFileBytes(files[0]);

  relay_links = kLossyLinks;
  const std::string other = Dir() + "other.net";
  ASSERT_TRUE(StartHost(3, "1", {"--net-resume", files[0], "--net-save-after-tricks", "1", other}, "again_",
                        players[0]));
  for (int i = 1; i <= 2; i++) {
    ASSERT_TRUE(StartGuest(i, "1", {"--net-resume", files[i], "--net-save-after-tricks", "1", other}, players[i]));
  }
  for (auto& m : machines) {
    SCOPED_TRACE(m.base);
    EXPECT_TRUE(m.Wait()) << m.Out();
    // Ivy, who took the game over, says it.
    EXPECT_NE(m.Out().find("chat Ivy: The saved game cannot be resumed: the others played on after it was saved."),
              std::string::npos)
        << m.Out();
    EXPECT_EQ(m.Log().find("resume"), std::string::npos);
    EXPECT_NE(m.Log().find("hand 0 dealer"), std::string::npos);
  }
  // The old host's save goes once the others said it was played past (the
  // guests leaving the new game after their save may have it save the new
  // game in its place).
  EXPECT_NE(ReadFileBytes(machines[0].base + ".debug")
                .find("H> The others played on after the saved game: removing <" + files[0] + ">."),
            std::string::npos);
  if (FileExistsAt(files[0])) {
    EXPECT_NE(ReadFileBytes(files[0]), old_save) << "the old host's save is still there";
  }
}

// Three machines save a game and meet again over lossy links to resume it;
// a guest is lost once it agreed, as the saved game reaches it: the host no
// longer waits for it, and the two others resume the game, the computer
// playing the lost guest's seat, to its end.
TEST_F(HeartsNetworkPlaySlow, AGuestLostOnceItAgreedToResumeHoldsTheRoomNoLonger) {
  const std::string save = Dir() + "saved.net";
  const std::string none = Dir() + "none.net";
  remove(save.c_str());
  const std::vector<std::string> players = {"Hazel", "Ivy", "Jun"};
  ASSERT_TRUE(StartGame(2, "1", {"--net-save-after-tricks", "5", save}, {"--net-save-after-tricks", "5", save}, "",
                        players));
  for (auto& m : machines) EXPECT_TRUE(m.Wait()) << m.base << "\n" << m.Out();
  ASSERT_TRUE(FileExistsAt(save));

  relay_links = kLossyLinks;
  ASSERT_TRUE(StartHost(3, "1", {"--net-resume", save}, "again_", players[0]));
  ASSERT_TRUE(StartGuest(1, "1", {"--net-resume", none}, players[1]));
  ASSERT_TRUE(StartGuest(2, "1", {"--net-resume", none, "--net-crash-at", "agreed"}, players[2]));
  EXPECT_FALSE(machines[2].Wait());
  EXPECT_NE(machines[2].Out().find("net: crashing once agreed to resume"), std::string::npos) << machines[2].Out();
  for (int m = 0; m <= 1; m++) EXPECT_TRUE(machines[m].Wait()) << machines[m].base << "\n" << machines[m].Out();
  const std::string log = machines[0].Log();
  EXPECT_NE(log.find("resume hand 0 trick 5 "), std::string::npos) << log;
  EXPECT_EQ(machines[1].Log(), log);
  const RefereeReport rep = RefereeHeartsLog(log);
  EXPECT_TRUE(rep.errors.empty()) << (rep.errors.empty() ? "" : rep.errors[0]);
  EXPECT_EQ(rep.games, 1);
  EXPECT_NE(ReadFileBytes(machines[0].base + ".debug").find("Every player still here has the saved game."),
            std::string::npos);
}

}  // namespace
