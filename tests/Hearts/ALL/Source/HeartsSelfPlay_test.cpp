#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeartsLogReferee.h"

namespace {
struct Case {
  const char* name;
  const char* seats;
  const char* rules;
  const char* games;
};

std::string TempPath(const std::string& name) { return "/tmp/fh_selfplay_" + name + "_" + std::to_string(getpid()) + ".log"; }

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

void RunAndReferee(const Case& c) {
  const std::string log = TempPath(c.name);
  const std::string summary =
      RunHeartsSelfPlay({"--games", c.games, "--seats", c.seats, "--seed", "11", "--rules", c.rules}, log);
  ASSERT_FALSE(summary.empty()) << c.name;
  EXPECT_NE(summary.find("illegal=0 stalls=0"), std::string::npos) << summary;
  const RefereeReport rep = RefereeHeartsLog(ReadAll(log));
  EXPECT_EQ(rep.games, atol(c.games)) << c.name;
  EXPECT_GT(rep.hands, rep.games) << c.name;
  EXPECT_EQ(rep.illegal, 0) << c.name;
  for (const std::string& e : rep.errors) ADD_FAILURE() << c.name << ": " << e;
  remove(log.c_str());
  remove((log + ".out").c_str());
  remove((log + ".debug").c_str());
}
}  // namespace

// Tens of whole games through the real server, clients and scripts, judged
// by the independent referee, under several rule sets.
TEST(HeartsSelfPlay, ShortRunsAreLegalAndAccounted) {
  const Case cases[] = {
      {"default4", "4", "2,0,1,1,0,0,0,0,0", "12"},
      {"default3", "3", "2,0,1,1,0,0,0,0,0", "12"},
      {"pips_bonus_choose", "4", "0,1,1,0,1,0,0,1,2", "6"},
      {"open_first_trick", "3", "0,0,0,0,2,1,1,2,1", "10"},
  };
  for (const Case& c : cases) RunAndReferee(c);
}

// A seed reproduces every game, the first deal of each included; another
// seed gives other games.
TEST(HeartsSelfPlay, SameSeedSameGames) {
  std::string logs[3];
  const char* const seeds[3] = {"7", "7", "8"};
  for (int i = 0; i < 3; i++) {
    const std::string path = TempPath("repeat" + std::to_string(i));
    const std::string summary = RunHeartsSelfPlay({"--games", "3", "--seats", "4", "--seed", seeds[i]}, path);
    ASSERT_FALSE(summary.empty());
    logs[i] = ReadAll(path);
    remove(path.c_str());
    remove((path + ".out").c_str());
    remove((path + ".debug").c_str());
  }
  ASSERT_NE(logs[0].find("deal 0 "), std::string::npos);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_NE(logs[0], logs[2]);
}

TEST(HeartsSelfPlay, RefereeCatchesAnIllegalCard) {
  // Seat 1 holds a club and still throws a heart on the opening club lead.
  const std::string log =
      "game 0 seats 4 rules 2 0 1 1 0 0 0 1 0\n"
      "hand 0 dealer 3 pass 0\n"
      "deal 0 2C 3C 4C 5C 6C 7C 8C 9C TC JC QC KC AC\n"
      "deal 1 2H 3H 4H 5H 6H 7H 8H 9H TH JH QH KH AH\n"
      "deal 2 2S 3S 4S 5S 6S 7S 8S 9S TS JS QS KS AS\n"
      "deal 3 2D 3D 4D 5D 6D 7D 8D 9D TD JD QD KD AD\n"
      "pass 0 AC KC QC\n"
      "pass 1 AH KH QH\n"
      "pass 2 AS KS QS\n"
      "pass 3 AD KD QD\n"
      "trick 0 leader 0 0:2C 1:2H 2:2S 3:3D winner 0\n";
  const RefereeReport rep = RefereeHeartsLog(log);
  EXPECT_EQ(rep.illegal, 1);
}

TEST(HeartsSelfPlay, RefereeGoesOnFromAResumedGamesTotalsAndHand) {
  // A game resumed in its second hand: the totals carry on and the pass kind
  // follows from the hand's number (the second hand of four seats passes right).
  const std::string head =
      "game 0 seats 4 rules 0 0 0 1 0 0 0 0 0\n"
      "resume hand 1 trick 0 totals 20 0 56 0\n";
  const struct {
    const char* rest;
    const char* error;  // the first error, or "" for none
  } cases[] = {
      {"hand 1 dealer 1 pass 3\nend 0 20 0 56 0\n", ""},
      {"hand 1 dealer 1 pass 2\n", "hand 1: pass kind 2 not 3"},
      {"end 0 20 0 50 0\n", "game end totals differ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    const RefereeReport rep = RefereeHeartsLog(head + c.rest);
    EXPECT_EQ(rep.errors.empty() ? std::string() : rep.errors[0], c.error);
  }
  EXPECT_FALSE(RefereeHeartsLog("game 0 seats 4 rules 0 0 0 1 0 0 0 0 0\nresume hand 1 totals 1\n").errors.empty());
}
