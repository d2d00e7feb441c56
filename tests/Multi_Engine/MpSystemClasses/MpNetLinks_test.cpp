// The link bookkeeping on its own, without sockets: the decisions about
// hellos, closes, time-outs and two systems connecting at once.
#include <map>
#include <random>

#include "MpNetLinks.h"

namespace {

// Records what the links ask for.
class Recorder : public MpNetLinkActions {
 public:
  void SendHello(int slot) override { log.push_back("hello " + std::to_string(slot)); }
  void CloseLink(int slot, MpNetCloseCode code) override {
    log.push_back("close " + std::to_string(slot) + " " + std::to_string(code));
  }
  void ResetLink(int slot) override { log.push_back("reset " + std::to_string(slot)); }
  void Report(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress&) override {
    reports.push_back({id, guid});
  }
  void Deliver(void* handle, const MpNetGuid& guid, const MpNetSystemAddress&) override {
    delivered.push_back({static_cast<int>(reinterpret_cast<intptr_t>(handle)), guid});
  }
  void Drop(void* handle) override { dropped.push_back(static_cast<int>(reinterpret_cast<intptr_t>(handle))); }
  std::vector<std::string> log;
  std::vector<std::pair<unsigned char, MpNetGuid>> reports;
  std::vector<std::pair<int, MpNetGuid>> delivered;
  std::vector<int> dropped;
};

const MpNetSystemAddress kThere(0x7F000001, 5000);
const MpNetSystemAddress kElsewhere(0x7F000001, 6000);

MpNetGuid G(std::uint64_t g) { return MpNetGuid{g, MPNET_UNASSIGNED_SYSTEM_INDEX}; }

std::string Hello(std::uint64_t g) {
  std::uint8_t h[MPNET_HELLO_SIZE];
  MpNetWriteHello(h, G(g));
  return std::string(reinterpret_cast<char*>(h), sizeof(h));
}

void SendHelloTo(MpNetLinks& links, int slot, std::uint64_t g, double now = 0) {
  const std::string h = Hello(g);
  links.ControlReceived(slot, reinterpret_cast<const std::uint8_t*>(h.data()), h.size(), now, 0);
}

void* Handle(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

TEST(MpNetLinksCrossing, BothSidesKeepTheLinkStartedByTheLowerGuidWhateverTheOrder) {
  // Side A has GUID a, side B GUID b. On each side slot 0 is its own attempt
  // and slot 1 the other's; the link A started is A's slot 0 and B's slot 1.
  for (std::uint64_t a : {100u, 900u}) {
    const std::uint64_t b = 500;
    for (int order = 0; order < 4; order++) {
      SCOPED_TRACE("a=" + std::to_string(a) + " order=" + std::to_string(order));
      Recorder ra, rb;
      MpNetLinks la(&ra, 4, G(a), 8), lb(&rb, 4, G(b), 8);
      la.OutgoingStarted(0, kThere, 6, 0, 0);
      lb.OutgoingStarted(0, kThere, 6, 0, 0);
      la.EnetConnected(0, kThere, 0, 0);
      la.EnetConnected(1, kThere, 0, 0);
      lb.EnetConnected(0, kThere, 0, 0);
      lb.EnetConnected(1, kThere, 0, 0);
      // Each side sees the two hellos in either order.
      const int first_a = order & 1, first_b = (order >> 1) & 1;
      SendHelloTo(la, first_a, b);
      SendHelloTo(la, 1 - first_a, b);
      SendHelloTo(lb, first_b, a);
      SendHelloTo(lb, 1 - first_b, a);
      const int kept_a = la.FindConnected(G(b)), kept_b = lb.FindConnected(G(a));
      ASSERT_GE(kept_a, 0);
      ASSERT_GE(kept_b, 0);
      const bool a_keeps_own = kept_a == 0, b_keeps_as_link_of_a = kept_b == 1;
      EXPECT_EQ(a_keeps_own, b_keeps_as_link_of_a) << "the two sides kept different links";
      EXPECT_EQ(a_keeps_own, a < b);
      EXPECT_EQ(la.Get(1 - kept_a).state, MpNetLinks::ALIAS);
      // Each side reported the system once as connected, plus its own
      // attempt's success when that completed second.
      for (const auto& r : ra.reports) {
        EXPECT_TRUE(r.first == ID_CONNECTION_REQUEST_ACCEPTED || r.first == ID_NEW_INCOMING_CONNECTION);
        EXPECT_EQ(r.second, G(b));
      }
      // The alias still delivers, then closes quietly.
      const int alias = 1 - kept_a;
      const std::string m = "\xC8";
      la.DataReceived(alias, Handle(7), reinterpret_cast<const std::uint8_t*>(m.data()), 1, true);
      ASSERT_EQ(ra.delivered.size(), 1u);
      EXPECT_EQ(ra.delivered[0].second, G(b));
      const size_t reports = ra.reports.size();
      la.CheckTimeouts(3.0, 2000, nullptr);
      EXPECT_EQ(ra.log.back(), "close " + std::to_string(alias) + " " + std::to_string(MPNET_CLOSE_SUPERSEDED));
      la.EnetDisconnected(alias, MPNET_CLOSE_SUPERSEDED);
      EXPECT_EQ(ra.reports.size(), reports);
      EXPECT_EQ(la.FindConnected(G(b)), kept_a);
    }
  }
}

// A guest whose attempt ran out before our hello reached it connects again
// from the same address while its first link still stands on our side.
// Whichever GUID is lower, the new link is the one that reaches it: the old
// one is reported lost and closed, the new one connected, and what came on
// the new link before its hello is delivered.
TEST(MpNetLinksCrossing, ASystemThatConnectsAgainFromItsAddressTakesItsOldLinksPlace) {
  for (std::uint64_t own : {1u, 900u}) {
    SCOPED_TRACE("own GUID " + std::to_string(own));
    const std::uint64_t g = 500;
    Recorder r;
    MpNetLinks links(&r, 3, G(own), 8);
    links.EnetConnected(0, kThere, 0, 0);
    SendHelloTo(links, 0, g);
    links.EnetConnected(1, kThere, 7, 7000);
    const std::uint8_t join[1] = {200};
    links.DataReceived(1, Handle(5), join, 1, true);
    SendHelloTo(links, 1, g, 7);
    ASSERT_EQ(r.reports.size(), 3u);
    EXPECT_EQ(r.reports[0].first, ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(r.reports[1].first, ID_CONNECTION_LOST);
    EXPECT_EQ(r.reports[2].first, ID_NEW_INCOMING_CONNECTION);
    for (const auto& rep : r.reports) EXPECT_EQ(rep.second, G(g));
    EXPECT_EQ(links.FindConnected(G(g)), 1);
    EXPECT_EQ(links.Get(0).state, MpNetLinks::CLOSING);
    EXPECT_EQ(r.log.back(), "close 0 " + std::to_string(MPNET_CLOSE_SUPERSEDED));
    ASSERT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(r.delivered[0].first, 5);
    // The old link's end says nothing more, and the new one outlives the
    // closing time of an alias.
    links.EnetDisconnected(0, MPNET_CLOSE_TIMEOUT);
    links.CheckTimeouts(11, 11000, nullptr);
    EXPECT_EQ(r.reports.size(), 3u);
    EXPECT_EQ(links.Get(1).state, MpNetLinks::CONNECTED);
  }
}

TEST(MpNetLinksCloses, WhatAnEnetCloseReportsDependsOnTheLinkAndItsCode) {
  struct Case {
    const char* name;
    bool outgoing;
    bool hello_done;
    std::uint32_t code;
    int report;  // -1 none
  };
  const Case cases[] = {
      {"attempt refused as full", true, false, MPNET_CLOSE_NO_FREE, ID_NO_FREE_INCOMING_CONNECTIONS},
      {"attempt refused: GUID taken", true, false, MPNET_CLOSE_ALREADY_CONNECTED, ID_ALREADY_CONNECTED},
      {"attempt refused: bad hello", true, false, MPNET_CLOSE_BAD_HELLO, ID_CONNECTION_ATTEMPT_FAILED},
      {"attempt timed out in ENet", true, false, MPNET_CLOSE_TIMEOUT, ID_CONNECTION_ATTEMPT_FAILED},
      {"incoming before its hello", false, false, MPNET_CLOSE_BYE, -1},
      {"connected, closed", true, true, MPNET_CLOSE_BYE, ID_DISCONNECTION_NOTIFICATION},
      {"connected, incoming, closed", false, true, MPNET_CLOSE_BYE, ID_DISCONNECTION_NOTIFICATION},
      {"connected, ENet time-out", false, true, MPNET_CLOSE_TIMEOUT, ID_CONNECTION_LOST},
      {"connected, any other code", true, true, 12345, ID_CONNECTION_LOST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    MpNetLinks links(&r, 2, G(1), 4);
    if (c.outgoing) links.OutgoingStarted(0, kThere, 6, 0, 0);
    links.EnetConnected(0, kThere, 0, 0);
    if (c.hello_done) SendHelloTo(links, 0, 77);
    r.reports.clear();
    links.EnetDisconnected(0, c.code);
    if (c.report < 0) {
      EXPECT_TRUE(r.reports.empty());
    } else {
      ASSERT_EQ(r.reports.size(), 1u);
      EXPECT_EQ(r.reports[0].first, c.report);
    }
    EXPECT_EQ(links.Get(0).state, MpNetLinks::FREE);
  }
}

// The scans stop at the highest slot that is not free: it grows with a
// link in a higher slot, and shrinks only past slots that are free.
TEST(MpNetLinksScans, TheHighestSlotInUseFollowsTheLinksAndTheyAreFoundBelowIt) {
  Recorder r;
  MpNetLinks links(&r, 8, G(1), 8);
  EXPECT_EQ(links.InUse(), 0u);
  links.EnetConnected(2, kThere, 0, 0);
  SendHelloTo(links, 2, 22);
  links.EnetConnected(6, kElsewhere, 0, 0);
  SendHelloTo(links, 6, 66);
  EXPECT_EQ(links.InUse(), 7u);
  EXPECT_EQ(links.FindConnected(G(66)), 6);
  EXPECT_EQ(links.FindByAddress(kElsewhere), 6);
  links.EnetDisconnected(2, MPNET_CLOSE_BYE);
  EXPECT_EQ(links.InUse(), 7u);
  // A silent link in the top slot is still found lost.
  std::uint32_t stamps[8] = {};
  links.CheckTimeouts(100, 100000, stamps);
  EXPECT_EQ(links.Get(6).state, MpNetLinks::FREE);
  EXPECT_EQ(links.InUse(), 0u);
  ASSERT_FALSE(r.reports.empty());
  EXPECT_EQ(r.reports.back().first, ID_CONNECTION_LOST);
  EXPECT_EQ(r.reports.back().second, G(66));
  links.OutgoingStarted(4, kThere, 6, 0, 0);
  EXPECT_EQ(links.InUse(), 5u);
  EXPECT_EQ(links.FindByAddress(kThere), 4);
}

TEST(MpNetLinksTimeouts, AConnectionIsLostOnlyWhenTheEngineClockAndRealTimeBothPassed) {
  Recorder r;
  MpNetLinks links(&r, 2, G(1), 4);
  links.EnetConnected(0, kThere, 100, 0);
  SendHelloTo(links, 0, 77, 100);
  std::uint32_t stamps[2] = {5, 0};
  links.CheckTimeouts(100, 0, stamps);        // the first stamp counts as a sign of life
  links.CheckTimeouts(110.5, 1999, stamps);   // the clock jumped, but real time did not pass
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CONNECTED);
  stamps[0] = 6;
  links.CheckTimeouts(111, 2500, stamps);     // heard again: the silence starts over
  links.CheckTimeouts(120.9, 12600, stamps);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CONNECTED);
  // An engine clock ten times fast: its 10 s passed while a link that
  // slowed down was silent for 9.9 s of real time; that link lives.
  links.CheckTimeouts(121, 12499, stamps);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CONNECTED);
  links.CheckTimeouts(121, 12500, stamps);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::FREE);
  ASSERT_EQ(r.reports.size(), 2u);
  EXPECT_EQ(r.reports[1].first, ID_CONNECTION_LOST);
  EXPECT_EQ(r.reports[1].second, G(77));
  EXPECT_EQ(r.log.back(), "reset 0");
}

TEST(MpNetLinksTimeouts, AnAttemptFailsAfterItsAttemptsAndAHelloThatNeverComesIsDropped) {
  Recorder r;
  MpNetLinks links(&r, 2, G(1), 4);
  links.OutgoingStarted(0, kThere, 6.0, 10, 1000);
  links.EnetConnected(1, kElsewhere, 10, 1000);  // another system that never says hello
  links.CheckTimeouts(15.9, 9000, nullptr);
  links.CheckTimeouts(16.0, 2999, nullptr);
  EXPECT_TRUE(r.reports.empty());
  // An engine clock ten times fast has counted 6 s after 0.6 s of real
  // time; the attempt's resends still get their 6 real seconds.
  links.CheckTimeouts(16.0, 3000, nullptr);
  links.CheckTimeouts(70.0, 6999, nullptr);
  EXPECT_TRUE(r.reports.empty());
  links.CheckTimeouts(70.0, 7000, nullptr);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].first, ID_CONNECTION_ATTEMPT_FAILED);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::FREE);
  EXPECT_EQ(links.Get(1).state, MpNetLinks::FREE);

  // An attempt that ENet connected but whose hello never came: the other
  // side may hold the link, so it is closed with a notice, and its slot
  // stays taken while it closes (a new attempt gets another slot, where
  // what the other side still sends on the old link cannot land).
  links.OutgoingStarted(0, kThere, 6.0, 100, 10000);
  links.EnetConnected(0, kThere, 101, 11000);
  links.CheckTimeouts(106, 16000, nullptr);
  ASSERT_EQ(r.reports.size(), 2u);
  EXPECT_EQ(r.reports[1].first, ID_CONNECTION_ATTEMPT_FAILED);
  EXPECT_EQ(r.log.back(), "close 0 " + std::to_string(MPNET_CLOSE_BYE));
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CLOSING);
  EXPECT_EQ(links.FindByAddress(kThere), -1);
  links.EnetDisconnected(0, MPNET_CLOSE_BYE);
  EXPECT_EQ(r.reports.size(), 2u);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::FREE);
}

// The service thread rests until the next moment a time-out could act:
// its real time exactly (the floor, an attempt's whole time), the engine
// seconds looked at again every MPNET_ENGINE_RECHECK_MS once that has passed.
TEST(MpNetLinksTimeouts, TheNextCheckComesWhenATimeOutCouldActAndNoSooner) {
  Recorder r;
  MpNetLinks links(&r, 3, G(1), 4);
  std::uint32_t stamps[3] = {0, 0, 0};
  EXPECT_EQ(links.NextCheckMs(10, 1000, stamps), -1) << "no link, no time-out";
  links.OutgoingStarted(0, kThere, 6.0, 10, 1000);
  struct Case {
    const char* name;
    double now;
    std::uint32_t real;
    int wait;
  };
  // An attempt of 6 s lasts 6 s of real time too (more than the floor).
  const Case attempt[] = {
      {"just started: its whole time", 10, 1000, 6000},
      {"a second gone", 11, 2000, 5000},
      {"engine seconds gone, real time to go", 16, 3500, 3500},
      {"real time gone, engine seconds to go", 11, 7500, MPNET_ENGINE_RECHECK_MS},
      {"engine seconds nearly gone", 15.975, 7500, 26},
      {"both passed", 16, 7500, 0},
  };
  for (const Case& c : attempt) EXPECT_EQ(links.NextCheckMs(c.now, c.real, stamps), c.wait) << c.name;
  // Where it says 0 the time-out acts, where it says more it does not yet.
  links.CheckTimeouts(16, 3500, stamps);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CONNECTING);
  links.CheckTimeouts(15.975, 7500, stamps);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CONNECTING);
  links.CheckTimeouts(16, 7500, stamps);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::FREE);
  EXPECT_EQ(links.NextCheckMs(16, 7500, stamps), -1);

  // A connection: its silence, started over by every sign of life.
  links.EnetConnected(1, kElsewhere, 100, 10000);
  SendHelloTo(links, 1, 77, 100);
  stamps[1] = 5;
  links.CheckTimeouts(100, 10000, stamps);
  const Case silence[] = {
      {"heard just now", 100.5, 10500, 9500},
      {"engine seconds gone, real time to go", 110, 12500, 7500},
      {"real time gone, engine seconds to go", 108, 20000, MPNET_ENGINE_RECHECK_MS},
      {"silent for 10 s on both clocks", 110, 20000, 0},
  };
  for (const Case& c : silence) EXPECT_EQ(links.NextCheckMs(c.now, c.real, stamps), c.wait) << c.name;
  stamps[1] = 6;  // ENet heard it again: the next check counts that as now
  EXPECT_EQ(links.NextCheckMs(110, 12500, stamps), 10000);
  // A close of ours waits for its acknowledgement 3 s; the soonest link counts.
  links.OutgoingStarted(2, kThere, 6.0, 110, 12500);
  links.CloseByUs(1, true, 110, 12000);
  EXPECT_EQ(links.NextCheckMs(110, 12500, stamps), 1500);
  EXPECT_EQ(links.NextCheckMs(113, 14500, stamps), 0);
}

TEST(MpNetLinksRefusals, IncomingPastTheMaximumAndFloodsBeforeTheHelloAreRefused) {
  Recorder r;
  MpNetLinks links(&r, 4, G(1), 3);
  links.SetMaxIncoming(1);
  links.EnetConnected(0, kThere, 0, 0);
  links.EnetConnected(1, kElsewhere, 0, 0);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::HELLO);
  EXPECT_EQ(links.Get(1).state, MpNetLinks::CLOSING);
  EXPECT_EQ(r.log.back(), "close 1 " + std::to_string(MPNET_CLOSE_NO_FREE));
  // A slot ENet freed while closing can come back with a new system.
  links.EnetConnected(1, kElsewhere, 0, 0);
  EXPECT_EQ(links.Get(1).state, MpNetLinks::CLOSING);
  // Slot 0 sends more program messages than are held for its hello.
  const std::uint8_t m[1] = {200};
  for (int i = 0; i < MPNET_HOLD_MAX_PACKETS; i++) links.DataReceived(0, Handle(i), m, 1, true);
  EXPECT_TRUE(r.dropped.empty());
  links.DataReceived(0, Handle(99), m, 1, false);  // unreliable: lost, no harm
  EXPECT_EQ(r.dropped.size(), 1u);
  links.DataReceived(0, Handle(100), m, 1, true);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CLOSING);
  EXPECT_EQ(r.dropped.size(), 2u + MPNET_HOLD_MAX_PACKETS);
  EXPECT_TRUE(r.delivered.empty());
}

TEST(MpNetLinksRefusals, MessagesHeldForARefusedHelloAreLetGoAtOnce) {
  Recorder r;
  MpNetLinks links(&r, 2, G(1), 4);
  links.EnetConnected(0, kThere, 0, 0);
  const std::uint8_t m[1] = {200};
  links.DataReceived(0, Handle(1), m, 1, true);
  links.DataReceived(0, Handle(2), m, 1, true);
  links.ControlReceived(0, m, 0, 0, 0);  // an empty hello
  EXPECT_EQ(links.Get(0).state, MpNetLinks::CLOSING);
  EXPECT_EQ(r.dropped, (std::vector<int>{1, 2}));
  // A shutdown resets links that are still closing.
  links.CloseByUs(0, false, 0, 0);
  EXPECT_EQ(links.Get(0).state, MpNetLinks::FREE);
  EXPECT_EQ(r.log.back(), "reset 0");
}

TEST(MpNetLinksWire, HellosAndUnconnectedDatagramsAreReadOnlyWhenWellFormed) {
  MpNetGuid g;
  const std::string good = Hello(0x0102030405060708ULL);
  ASSERT_TRUE(MpNetReadHello(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), &g, nullptr));
  EXPECT_EQ(g.g, 0x0102030405060708ULL);
  EXPECT_EQ(good.substr(6, 2), std::string("\x01\x02", 2)) << "big-endian";
  struct Bad {
    std::string bytes;
    const char* why;
  };
  std::string other_version = good, other_kind = good;
  other_version[4] = 2;
  other_kind[5] = 7;
  const Bad bad[] = {{good.substr(0, 13), "wrong size"},
                     {good + "x", "wrong size"},
                     {"XHNP" + good.substr(4), "not a hello"},
                     {other_version, "other protocol version"},
                     {other_kind, "unknown control message"},
                     {Hello(0), "invalid GUID"},
                     {Hello(UINT64_MAX), "invalid GUID"}};
  for (const Bad& b : bad) {
    const char* why = nullptr;
    EXPECT_FALSE(MpNetReadHello(reinterpret_cast<const std::uint8_t*>(b.bytes.data()), b.bytes.size(), &g, &why));
    EXPECT_STREQ(why, b.why);
  }
  std::uint8_t d[MPNET_UNCONNECTED_HEADER + MPNET_UNCONNECTED_MAX_PAYLOAD + 1];
  const std::uint8_t msg[3] = {193, 1, 2};
  const size_t n = MpNetWriteUnconnected(d, sizeof(d), MPNET_UNCONNECTED_MESSAGE, msg, sizeof(msg));
  ASSERT_EQ(n, MPNET_UNCONNECTED_HEADER + 3u);
  std::uint8_t kind = 0;
  const std::uint8_t* payload = nullptr;
  size_t length = 0;
  EXPECT_EQ(MpNetReadUnconnected(d, n, &kind, &payload, &length, nullptr), 1);
  EXPECT_EQ(kind, MPNET_UNCONNECTED_MESSAGE);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(payload[0], 193);
  EXPECT_EQ(MpNetReadUnconnected(d, MPNET_UNCONNECTED_HEADER, &kind, &payload, &length, nullptr), 0);
  d[MPNET_UNCONNECTED_HEADER] = 16;  // a connection packet cannot travel this way
  EXPECT_EQ(MpNetReadUnconnected(d, n, &kind, &payload, &length, nullptr), 0);
  d[1] = 0xFD;  // an ENet datagram: not ours
  EXPECT_EQ(MpNetReadUnconnected(d, n, &kind, &payload, &length, nullptr), -1);
  std::uint8_t big[MPNET_UNCONNECTED_MAX_PAYLOAD + 1] = {200};
  EXPECT_EQ(MpNetWriteUnconnected(d, sizeof(d), 2, big, sizeof(big)), 0u);
}

// The peer keeps the links' next check while their generation stays the
// same, counting it down in real time. Over a long run of random events on
// a few slots (the engine clock beside the real one), every answer given at
// an unchanged generation is no later than the kept one: a change that could
// bring a time-out nearer always changes the generation.
TEST(MpNetLinksTimeouts, AnAnswerKeptWhileTheGenerationStaysIsNeverLaterThanANewOne) {
  Recorder r;
  const int kSlots = 5;
  MpNetLinks links(&r, kSlots, G(1), 4);
  std::uint32_t stamps[kSlots] = {};
  std::mt19937 random(11);
  std::uint32_t real = 1000;
  std::uint64_t kept_generation = links.Generation();
  int kept = links.NextCheckMs(real / 1000.0, real, stamps);
  std::uint32_t kept_at = real;
  int checked = 0;
  for (int step = 0; step < 20000; step++) {
    const int slot = static_cast<int>(random() % kSlots);
    const double now = real / 1000.0;
    switch (random() % 10) {
      case 0:
        if (links.Get(slot).state == MpNetLinks::FREE) links.OutgoingStarted(slot, kThere, 1.0 + random() % 6, now, real);
        break;
      case 1:
        links.EnetConnected(slot, kElsewhere, now, real);
        break;
      case 2:
        SendHelloTo(links, slot, 100 + random() % 3, now);
        break;
      case 3:
        links.CloseByUs(slot, random() % 2, now, real);
        break;
      case 4:
        links.Expel(slot, MPNET_CLOSE_BYE, now, real);
        break;
      case 5:
        links.EnetDisconnected(slot, MPNET_CLOSE_BYE);
        break;
      case 6: {
        const std::uint8_t m[1] = {ID_USER_PACKET_ENUM};
        links.DataReceived(slot, Handle(step), m, 1, random() % 2);
        break;
      }
      case 7:
        links.CheckTimeouts(now, real, stamps);
        break;
      case 8:
        stamps[slot]++;
        break;
      default:
        real += random() % 700;
        break;
    }
    const double at = real / 1000.0;
    const int fresh = links.NextCheckMs(at, real, stamps);
    if (links.Generation() == kept_generation) {
      const int left = kept < 0 ? -1 : std::max(0, kept - static_cast<int>(real - kept_at));
      if (left >= 0) {
        ASSERT_TRUE(fresh < 0 || fresh >= left - 1) << "step " << step << ": kept " << left << " ms, now " << fresh;
      } else {
        ASSERT_EQ(fresh, -1) << "step " << step;
      }
      checked++;
    } else {
      kept_generation = links.Generation();
      kept = fresh;
      kept_at = real;
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
