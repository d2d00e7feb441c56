// The relay's links: the profiles and changes it reads, and what becomes of
// each datagram (its loss, copies, delay and order), repeatably for a seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetRelayLinks.h"

namespace {

TEST(NetRelayLinks, ReadsChangesAndRefusesWhatIsNotOne) {
  struct Row {
    const char* text;
    bool ok;
    int machine;
    double at, out_delay, in_delay, in_loss;
  };
  // A setting without "out." or "in." counts for both directions, so "delay=300" is expected in
  // both delay columns, while "in.delay=3000" leaves the outward delay at 0. What a text does not
  // set stays 0, as the empty "3=" shows.
  const Row rows[] = {
      {"delay=300,jitter=100,loss=5", true, -1, -1, 300, 300, 5},
      {"2=delay=1500", true, 2, -1, 1500, 1500, 0},
      {"1@20.5=out.delay=10,in.loss=20", true, 1, 20.5, 10, 0, 20},
      {"@7=in.delay=3000", true, -1, 7, 0, 3000, 0},
      {"3=", true, 3, -1, 0, 0, 0},
      {"delay=300,nonsense=1", false, 0, 0, 0, 0, 0},
      {"loss=101", false, 0, 0, 0, 0, 0},
      {"delay=-1", false, 0, 0, 0, 0, 0},
      {"delay=1e9", false, 0, 0, 0, 0, 0},
      {"jitter=abc", false, 0, 0, 0, 0, 0},
      {"1.5=delay=1", false, 0, 0, 0, 0, 0},
      {"64=delay=1", false, 0, 0, 0, 0, 0},
      {"1@x=delay=1", false, 0, 0, 0, 0, 0},
      {"no equals sign", false, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    NetRelayChange c;
    std::string why;
    ASSERT_EQ(NetRelayParseChange(r.text, &c, &why), r.ok);
    // A refused text must come with a reason. The other columns of its row are not compared, so
    // the zeros there say nothing.
    if (!r.ok) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(c.machine, r.machine);
    EXPECT_EQ(c.at, r.at);
    EXPECT_EQ(c.profile.out.delay_ms, r.out_delay);
    EXPECT_EQ(c.profile.in.delay_ms, r.in_delay);
    EXPECT_EQ(c.profile.in.loss, r.in_loss);
  }
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void. A
// text that does not parse fails the test, but a change is still returned.
NetRelayChange Change(const char* text) {
  NetRelayChange c;
  std::string why;
  EXPECT_TRUE(NetRelayParseChange(text, &c, &why)) << why;
  return c;
}

// The change that started latest counts, not the one added last. Machine 2 has 300, then 1500 from
// 20 s and 7 from 30 s; at 40 s it gets 50 from the change that names no machine, although the 7
// was added after that one.
TEST(NetRelayLinks, AMachinesProfileIsTheLastChangeForItThatHasStarted) {
  NetRelayLinks links(1);
  links.Add(Change("delay=300"), 0);
  links.Add(Change("2@20=delay=1500"), 0);
  links.Add(Change("@40=delay=50"), 0);
  links.Add(Change("2=delay=7"), 30);  // read at 30 s, without a time of its own
  struct Row {
    int machine;
    double at, delay;
  };
  const Row rows[] = {{1, 0, 300}, {2, 0, 300}, {2, 19.9, 300}, {2, 20, 1500}, {1, 25, 300},
                      {2, 30, 7},  {2, 40, 50}, {1, 40, 50},    {9, 41, 50}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.machine) + " at " + std::to_string(r.at));
    EXPECT_EQ(links.ProfileAt(r.machine, r.at).out.delay_ms, r.delay);
  }
  // The interval leaves out its start and includes its end: the change at 20 s counts between 19
  // and 20 but not between 20 and 29.
  EXPECT_TRUE(links.ChangesBetween(19, 20));
  EXPECT_FALSE(links.ChangesBetween(20, 29));
}

// Many datagrams from machine 1 to machine 0, one every 10 ms.
std::vector<NetRelayFate> Send(NetRelayLinks* links, int count, int from = 1, int to = 0) {
  std::vector<NetRelayFate> fates;
  for (int i = 0; i < count; i++) fates.push_back(links->Route(from, to, i * 10.0));
  return fates;
}

TEST(NetRelayLinks, LossCopiesAndDelaysFollowTheProfilesOfBothEnds) {
  NetRelayLinks links(7);
  links.Add(Change("1=out.delay=200,out.jitter=50,out.loss=10,out.dup=5"), 0);
  links.Add(Change("0=in.delay=100,in.loss=10"), 0);
  const int n = 20000;
  int lost = 0, doubled = 0;
  for (int i = 0; i < n; i++) {
    const NetRelayFate f = links.Route(1, 0, i * 10.0);
    if (f.copies == 0) {
      lost++;
      continue;
    }
    if (f.copies == 2) doubled++;
    for (int c = 0; c < f.copies; c++) {
      // Both ends' delays, the jitter either way; never before the one sent earlier.
      EXPECT_GE(f.due_ms[c], i * 10.0 + 250.0);
      EXPECT_LE(f.due_ms[c], i * 10.0 + 350.0 + 10.0);
    }
  }
  // 1 - 0.9 * 0.9 of them lost; 5 % of the rest doubled.
  EXPECT_NEAR(lost / static_cast<double>(n), 0.19, 0.015);
  EXPECT_NEAR(doubled / static_cast<double>(n - lost), 0.05, 0.01);
  // The other direction crosses machine 0's clean link out and 1's clean link in.
  const NetRelayFate back = links.Route(0, 1, 0);
  EXPECT_EQ(back.copies, 1);
  EXPECT_EQ(back.due_ms[0], 0.0);
}

TEST(NetRelayLinks, JitterKeepsAPathsOrderAndOnlyReorderedDatagramsLeaveOutOfIt) {
  for (const char* profile : {"delay=300,jitter=100", "delay=300,jitter=100,reorder=10,hold=200"}) {
    SCOPED_TRACE(profile);
    NetRelayLinks links(3);
    links.Add(Change(profile), 0);
    const std::vector<NetRelayFate> fates = Send(&links, 2000);
    int overtaken = 0, reordered = 0;
    double latest = 0;
    for (const NetRelayFate& f : fates) {
      // A reordered datagram must not move the mark, since its hold would make the ones after it
      // look early.
      if (f.reordered) {
        reordered++;
        continue;
      }
      // In order: never before one sent earlier on the path.
      EXPECT_GE(f.due_ms[0], latest);
      latest = f.due_ms[0];
    }
    for (size_t i = 0; i + 1 < fates.size(); i++) {
      if (fates[i].due_ms[0] > fates[i + 1].due_ms[0]) overtaken++;
    }
    if (std::string(profile).find("reorder") == std::string::npos) {
      EXPECT_EQ(reordered, 0);
      EXPECT_EQ(overtaken, 0);
    } else {
      EXPECT_NEAR(reordered, 380, 60);  // 1 - 0.9 * 0.9 of them: a draw at each end
      EXPECT_GT(overtaken, 100);
    }
  }
}

// a and b have the same seed and must agree on the path from 1 to 0, though b routes two other
// paths in between; one sequence of draws shared by all paths would fail here. c has another seed
// and must differ in more than 400 of the 500 fates.
TEST(NetRelayLinks, APathsFatesRepeatForTheSeedWhateverOtherPathsCarry) {
  NetRelayLinks a(11), b(11), c(12);
  for (NetRelayLinks* l : {&a, &b, &c}) l->Add(Change("delay=300,jitter=100,loss=20,dup=5,reorder=10"), 0);
  std::vector<NetRelayFate> fa, fb, fc;
  for (int i = 0; i < 500; i++) {
    fa.push_back(a.Route(1, 0, i * 10.0));
    // b carries other paths' datagrams between them.
    b.Route(2, 0, i * 10.0);
    b.Route(0, 1, i * 10.0);
    fb.push_back(b.Route(1, 0, i * 10.0));
    fc.push_back(c.Route(1, 0, i * 10.0));
  }
  int differ_seed = 0;
  for (size_t i = 0; i < fa.size(); i++) {
    ASSERT_EQ(fa[i].copies, fb[i].copies) << i;
    ASSERT_EQ(fa[i].due_ms[0], fb[i].due_ms[0]) << i;
    if (fa[i].copies != fc[i].copies || fa[i].due_ms[0] != fc[i].due_ms[0]) differ_seed++;
  }
  EXPECT_GT(differ_seed, 400);
}

}  // namespace
