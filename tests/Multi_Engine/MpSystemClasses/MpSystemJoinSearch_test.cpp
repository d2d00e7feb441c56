// The join connection search between real peers on 127.0.0.1: the order of
// the 14 searches with invalid and duplicate candidates skipped, the first
// search that connects ends it, a punch-through success nobody asked for is
// kept and used by search 1, a player with no valid address fails after the
// last search, a private address the other player declared is tried only on
// one of our own networks, and a search without the other's addresses
// waits for them (the lobby's lists carry none). (Players behind real NAT
// routers: the slow test beside it.)
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "MpNetTestPeers.h"
#include "MpJoinSearchTestLobby.h"
#include "MpNetNatPunchthrough.h"
#include "MpSystemJoinSearch.h"

namespace {

// Ticks until the search ends one way or the other. The clock moves 0.25 s
// per 0.1 s of real time, so that attempts to silent addresses time out
// soon while a live one (on a busy machine) still has seconds to connect.
void TickUntilDone(MpSystemJoinSearch& search, MpTestClock& clock, MpTestJoinLobby& lobby) {
  int polls = 0;
  MpTestEventually([&] {
    char result = 0;
    search.Tick(clock.Now(), &result);
    if (++polls % 50 == 0) clock.Advance(0.25);
    return !lobby.connected.empty() || lobby.finished > 0;
  });
}

TEST(MpSystemJoinSearchTest, AddressesAreValidOnlyAsFourDottedNumbers) {
  struct Case {
    const char* text;
    int port;
    bool ok;
  } cases[] = {{"10.0.0.2", 43410, true},  {"255.255.255.255", 1, true}, {"10.0.0.2", 0, false},
               {"0.0.0.0", 43410, false},  {"1.2.3", 1, false},          {".1.2.3.4", 1, false},
               {"1.2.3.4.", 1, false},     {"1.2.3.256", 1, false},      {"1.2..34", 1, false},
               {"a.b.c.d", 1, false},      {"1.2.3.4 ", 1, false},       {"", 1, false}};
  for (const Case& c : cases) EXPECT_EQ(MpSystem_IsIpAddressValid(c.text, c.port), c.ok) << c.text << ":" << c.port;
}

TEST(MpSystemJoinSearchTest, CandidatesFollowTheSearchTableAndRepeatsAreDuplicates) {
  MpTestJoinLobby lobby;
  MpSystemJoinSearch search("J", nullptr, &lobby);
  // LAN, local public and external public are one text with one port.
  const MpSystemPlayerList host = MpTestPlayerEntry(7, "10.0.0.2", 43410, "10.0.0.2", "10.0.0.2", "5.6.7.8", 40001, "5.6.7.8",
                                         40001);
  MpSystemJoinSearchClient* c = search.Begin(host, 1);
  ASSERT_NE(c, nullptr);
  struct Want {
    int search;
    const char* ip;
    EngUInt16 port;
    char duplicate;
  } want[] = {{2, "10.0.0.2", 43410, 0}, {3, "10.0.0.2", 43410, 1}, {4, "10.0.0.2", 43410, 1},
              {5, "5.6.7.8", 40001, 0},  {6, "5.6.7.8", 40001, 1},  {7, "10.0.0.2", 40001, 0},
              {9, "5.6.7.8", 43410, 0},  {13, "5.6.7.8", 40001, 1}, {14, "5.6.7.8", 43410, 1}};
  for (const Want& w : want) {
    char ip[16];
    EngUInt16 port = 0;
    char duplicate = 9;
    ASSERT_TRUE(search.GetIpAndPortFromCsWhich(w.search, c, nullptr, ip, &port, &duplicate)) << w.search;
    EXPECT_STREQ(ip, w.ip) << jcs_w_strs[w.search];
    EXPECT_EQ(port, w.port) << jcs_w_strs[w.search];
    EXPECT_EQ(duplicate, w.duplicate) << jcs_w_strs[w.search];
  }
}

TEST(MpSystemJoinSearchTest, TheFirstSearchThatConnectsEndsTheSearch) {
  MpTestClock clock;
  MpTestPeer host, joiner;
  MpTestJoinLobby lobby;
  const std::uint16_t silent = MpTestUnusedPort();
  // No punch-through result yet; the LAN address answers nothing; the net address is the host.
  lobby.players.push_back(MpTestPlayerEntry(7, "127.0.0.1", silent, "127.0.0.1", "", "127.0.0.1", host.Port(), "", 0));
  MpSystemJoinSearch search("J", joiner.get(), &lobby);
  search.SetOwnTableId(3);
  LogReset();
  ASSERT_NE(search.Begin(lobby.players[0], 0), nullptr);
  TickUntilDone(search, clock, lobby);
  ASSERT_EQ(lobby.connected.size(), 1u);
  EXPECT_EQ(lobby.connected[0].connect_type, 4) << "net";
  EXPECT_EQ(lobby.connected[0].peer_id, host.Guid());
  EXPECT_EQ(lobby.finished, 0);
  EXPECT_GT(lobby.forwards, 0) << "the routers are kept open while searching";
  // In order: punch-through (none), LAN (silent), LPub A duplicates it, EPub A is empty, Net A connects.
  EXPECT_TRUE(LogContains("Skipping NatPT Search."));
  EXPECT_TRUE(LogContains("LAN timeout."));
  EXPECT_TRUE(LogContains("Skipping LPub A Search."));
  EXPECT_TRUE(LogContains("Skipping EPub A Search."));
  EXPECT_TRUE(LogContains("Net A connected."));
}

TEST(MpSystemJoinSearchTest, AnUnaskedPunchThroughSuccessIsKeptAndUsedBySearchOne) {
  MpTestClock clock;
  MpTestPeer host, joiner;
  MpTestJoinLobby lobby;
  lobby.players.push_back(MpTestPlayerEntry(7, "", 0, "", "", "", 0, "", 0));
  lobby.players[0].guid = host.Guid();
  MpSystemJoinSearch search("J", joiner.get(), &lobby);
  // The host punched through to us: byte 1 is 0 (we did not ask).
  unsigned char data[2] = {ID_NAT_PUNCHTHROUGH_SUCCEEDED, 0};
  MpNetPacket packet{};
  packet.data = data;
  packet.length = 2;
  packet.guid = host.Guid();
  packet.systemAddress = host.Address();
  const MpSystemNatPTResult r = search.ProcessNatPTMessage(&packet);
  EXPECT_EQ(r.id, ID_NAT_PUNCHTHROUGH_SUCCEEDED);
  EXPECT_FALSE(r.asked);
  ASSERT_EQ(search.GetNatPTEntryForGUID(host.Guid()), host.Address());

  ASSERT_NE(search.Begin(lobby.players[0], 1), nullptr);
  TickUntilDone(search, clock, lobby);
  ASSERT_EQ(lobby.connected.size(), 1u);
  EXPECT_EQ(lobby.connected[0].connect_type, 0) << "punched";
  EXPECT_EQ(lobby.connected[0].punched_port, host.Port());
}

TEST(MpSystemJoinSearchTest, APlayerWithoutAValidAddressFailsAfterTheLastSearch) {
  MpTestClock clock;
  MpTestPeer joiner;
  MpTestJoinLobby lobby;
  lobby.players.push_back(MpTestPlayerEntry(7, "10.0.0", 5, "0.0.0.0", "x", "1.2.3.999", 5, "", 5));
  MpSystemJoinSearch search("J", joiner.get(), &lobby);
  ASSERT_NE(search.Begin(lobby.players[0], 0), nullptr);
  char result = 0;
  int ticks = 0;
  while (!search.Tick(clock.Now(), &result) && ticks < 100) ticks++;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(lobby.finished, 1);
  EXPECT_EQ(search.NumClients(), 0);
  // One tick to start, then two for each skipped search (2 -> 6, 6 -> next):
  // consecutive ticks, no waiting.
  EXPECT_EQ(ticks + 1, 1 + 2 * MPS_JOIN_SEARCHES);
}


TEST(MpSystemJoinSearchTest, ADeclaredPrivateAddressIsTriedOnlyOnOneOfOurNetworks) {
  MpTestClock clock;
  MpTestPeer joiner;
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> networks;
    const char* log;
  } cases[] = {
      {"a LAN of somebody else's", {{0x7F000000, 0xFF000000}},
       "Skipping LAN Search: [10.9.9.9] is on none of our networks."},
      {"our own LAN", {{0x7F000000, 0xFF000000}, {0x0A000000, 0xFF000000}}, "Starting LAN Search."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MpNatSetOwnNetworks(&c.networks);
    MpTestJoinLobby lobby;
    lobby.players.push_back(MpTestPlayerEntry(7, "10.9.9.9", 4000, "", "", "", 0, "", 0));
    MpSystemJoinSearch search("J", joiner.get(), &lobby);
    LogReset();
    MpSystemJoinSearchClient* client = search.Begin(lobby.players[0], 0);
    ASSERT_NE(client, nullptr);
    char result = 0;
    for (int i = 0; i < 6; i++) search.Tick(clock.Now(), &result);
    EXPECT_TRUE(LogContains(c.log));
    search.Remove(client);
  }
  MpNatSetOwnNetworks(nullptr);
}

TEST(MpSystemJoinSearchTest, ASearchWithoutTheOthersAddressesWaitsForThemAndSendsItsForwards) {
  MpTestClock clock;
  MpTestPeer host, joiner;
  MpTestJoinLobby lobby;
  // The lobby's list has no address of the host.
  lobby.players.push_back(MpTestPlayerEntry(7, "", 0, "", "", "", 0, "", 0));
  MpSystemJoinSearch search("J", joiner.get(), &lobby);
  search.SetOwnTableId(3);
  ASSERT_NE(search.Begin(lobby.players[0], 0), nullptr);
  // Past the punch-through search, it waits (a second of real time) and
  // keeps the join alive with its forwards.
  const double until =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() + 1.0;
  char result = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() < until) {
    ASSERT_FALSE(search.Tick(clock.Now(), &result)) << "gave up before the addresses came";
    clock.Advance(0.05);
    usleep(10000);
  }
  EXPECT_EQ(lobby.finished, 0);
  EXPECT_GE(lobby.forwards, 5);
  // The host's PEER_JOIN_V6 brings its addresses: the search goes on to them.
  lobby.players[0] = MpTestPlayerEntry(7, "", 0, "", "", "127.0.0.1", host.Port(), "", 0);
  search.SetAddresses(lobby.players[0]);
  TickUntilDone(search, clock, lobby);
  ASSERT_EQ(lobby.connected.size(), 1u);
  EXPECT_EQ(lobby.connected[0].peer_id, host.Guid());
}

}  // namespace
