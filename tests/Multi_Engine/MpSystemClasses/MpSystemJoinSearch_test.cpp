// The join connection search between real peers on 127.0.0.1: the order of
// the 14 searches with invalid and duplicate candidates skipped, the first
// search that connects ends it, a punch-through success nobody asked for is
// kept and used by search 1, and a player with no valid address fails after
// the last search. (Players behind real NAT routers: the slow test beside it.)
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "MpNetTestPeers.h"
#include "MpJoinSearchTestLobby.h"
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

}  // namespace
