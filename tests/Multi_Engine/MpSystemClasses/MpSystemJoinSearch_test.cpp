// The join connection search between real peers on 127.0.0.1: the order of
// the 14 searches with invalid and duplicate candidates skipped, the first
// search that connects ends it, a punch-through success nobody asked for is
// kept and used by search 1, and a player with no valid address fails after
// the last search.
#include <algorithm>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "LobbyTestServer.h"
#include "MpNetNatPunchthrough.h"
#include "MpNetTestPeers.h"
#include "MpSystemJoinSearch.h"
#include "TestNetLab.h"

namespace {

class FakeLobby : public MpSystemJoinSearchHost {
 public:
  const MpSystemPlayerList* JoinSearchFindPlayer(EngUInt16 table_id, MpUserID user_id) override {
    for (const MpSystemPlayerList& p : players)
      if (p.table_id == table_id && p.user_id == user_id) return &p;
    return nullptr;
  }
  const MpSystemPlayerList* JoinSearchFindPlayerByGuid(const MpNetGuid& guid) override {
    for (const MpSystemPlayerList& p : players)
      if (p.guid == guid) return &p;
    return nullptr;
  }
  void JoinSearchSendForward(EngUInt16, MpUserID) override { forwards++; }
  bool JoinSearchConnected(MpSystemLobbyJoinClient* c) override {
    connected.push_back(*c);
    return true;
  }
  void JoinSearchFinished(MpSystemLobbyJoinClient*) override { finished++; }

  std::vector<MpSystemPlayerList> players;
  std::vector<MpSystemLobbyJoinClient> connected;
  int forwards = 0;
  int finished = 0;
};

MpSystemPlayerList Player(EngUInt16 table_id, const char* lan, EngUInt16 lan_port, const char* lpub, const char* epub,
                          const char* net, EngUInt16 net_port, const char* stun, EngUInt16 stun_port) {
  MpSystemPlayerList p{};
  p.table_id = table_id;
  p.user_id = static_cast<MpUserID>(100 + table_id);
  snprintf(p.lan_ip, 16, "%s", lan);
  p.lan_port = lan_port;
  snprintf(p.local_public_ip, 16, "%s", lpub);
  snprintf(p.external_public_ip, 16, "%s", epub);
  snprintf(p.net_ip, 16, "%s", net);
  p.net_port = net_port;
  snprintf(p.stun_ip, 16, "%s", stun);
  p.stun_port = stun_port;
  p.guid = UNASSIGNED_RAKNET_GUID;
  return p;
}

// Ticks until the search ends one way or the other. The clock moves 0.25 s
// per 0.1 s of real time, so that attempts to silent addresses time out
// soon while a live one (on a busy machine) still has seconds to connect.
void TickUntilDone(MpSystemJoinSearch& search, MpTestClock& clock, FakeLobby& lobby) {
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
  FakeLobby lobby;
  MpSystemJoinSearch search("J", nullptr, &lobby);
  // LAN, local public and external public are one text with one port.
  const MpSystemPlayerList host = Player(7, "10.0.0.2", 43410, "10.0.0.2", "10.0.0.2", "5.6.7.8", 40001, "5.6.7.8",
                                         40001);
  MpSystemLobbyJoinClient* c = search.Begin(host, 1);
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
  FakeLobby lobby;
  const std::uint16_t silent = MpTestUnusedPort();
  // No punch-through result yet; the LAN address answers nothing; the net address is the host.
  lobby.players.push_back(Player(7, "127.0.0.1", silent, "127.0.0.1", "", "127.0.0.1", host.Port(), "", 0));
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
  FakeLobby lobby;
  lobby.players.push_back(Player(7, "", 0, "", "", "", 0, "", 0));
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
  FakeLobby lobby;
  lobby.players.push_back(Player(7, "10.0.0", 5, "0.0.0.0", "x", "1.2.3.999", 5, "", 5));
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
  EXPECT_EQ(ticks + 1, 1 + 2 * MPS_NUM_SEARCHES);
}

// Two players, each behind a home router that masquerades (nftables), with
// the lobby and its facilitator "on the internet" between the routers. With
// ports kept, punch-through finds the way and search 1 connects the joiner
// to the host through both routers; with random ports the punches miss, the
// punch-through fails on both sides and so does every search.
class NatScenario {
 public:
  explicit NatScenario(const char* masquerade) {
    if (!lab.ok()) return;
    const std::string net = lab.Add("net");
    a = lab.Add("a");
    b = lab.Add("b");
    const std::string ra = lab.Add("ra"), rb = lab.Add("rb");
    const std::string nat = std::string("table ip nat {\n  chain postrouting {\n"
                                        "    type nat hook postrouting priority 100; policy accept;\n"
                                        "    oifname \"wan0\" ") + masquerade + "\n  }\n}\n";
    ok = !net.empty() && !a.empty() && !b.empty() && !ra.empty() && !rb.empty() &&
         lab.Link(ra, "lan0", "10.80.1.1/24", a, "eth0", "10.80.1.2/24") &&
         lab.Link(rb, "lan0", "10.80.2.1/24", b, "eth0", "10.80.2.2/24") &&
         lab.Link(ra, "wan0", "5.9.1.2/24", net, "toa", "5.9.1.1/24") &&
         lab.Link(rb, "wan0", "5.9.2.2/24", net, "tob", "5.9.2.1/24") &&
         lab.Route(a, {"default", "via", "10.80.1.1"}) && lab.Route(b, {"default", "via", "10.80.2.1"}) &&
         lab.Route(ra, {"default", "via", "5.9.1.1"}) && lab.Route(rb, {"default", "via", "5.9.2.1"}) &&
         lab.Run(net, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}) &&
         lab.Run(ra, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}) &&
         lab.Run(rb, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}) && lab.Nft(ra, nat) && lab.Nft(rb, nat) &&
         // Bound to its one public address: a wildcard socket would answer B
         // from the address of B's side, which B's router does not expect.
         lab.Start(net, {TestToolPath("fernhollow-lobby"), "--address", "5.9.1.1", "--port", "2994",
                         "--nat-port", "61122",
                         "--log", lab.dir() + "/lobby.log", "--exit-with-parent", "--max-seconds", "300"});
    if (!ok) return;
    lab.RunInside(a, [&] { peer_a = StartPeer(); });
    lab.RunInside(b, [&] { peer_b = StartPeer(); });
    ok = peer_a && peer_b;
    if (!ok) return;
    peer_a->AttachPlugin(&npc_a);
    peer_b->AttachPlugin(&npc_b);
  }
  ~NatScenario() {
    for (MpNetPeer* p : {peer_a, peer_b}) {
      if (!p) continue;
      p->DetachPlugin(p == peer_a ? &npc_a : &npc_b);
      MpNetPeer::DestroyInstance(p);
    }
  }
  static MpNetPeer* StartPeer() {
    MpNetPeer* p = MpNetPeer::GetInstance();
    MpNetSocketDescriptor d;
    if (p->Startup(8, &d, 1) != RAKNET_STARTED) {
      MpNetPeer::DestroyInstance(p);
      return nullptr;
    }
    p->SetMaximumIncomingConnections(8);
    return p;
  }
  TestNetLab lab;
  std::string a, b;
  bool ok = false;
  MpNetPeer* peer_a = nullptr;
  MpNetPeer* peer_b = nullptr;
  NatPunchthroughClient npc_a, npc_b;
  const MpNetSystemAddress facilitator{0x05090101, MPNAT_FACILITATOR_PORT};
};

// Moves the clock 0.01 s per poll (about 5 s per real second, so that both
// peers' service threads see every step of the punching) until the peer
// reports one of the ids.
bool StepUntilId(MpTestClock& clock, MpNetPeer* peer, std::vector<unsigned char> ids, MpNetPacket** out) {
  return MpTestEventually([&] {
    clock.Advance(0.01);
    while (MpNetPacket* p = peer->Receive()) {
      if (p->length && std::find(ids.begin(), ids.end(), p->data[0]) != ids.end()) {
        *out = p;
        return true;
      }
      MpNetPeer::DeallocatePacket(p);
    }
    return false;
  });
}

TEST(MpSystemJoinSearchNat, PlayersBehindRoutersJoinThroughPunchThroughWhenPortsAreKept) {
  struct Case {
    const char* masquerade;
    bool through;
  } cases[] = {{"masquerade", true}, {"masquerade random", false}};
  for (const Case& c : cases) {
    NatScenario s(c.masquerade);
    if (!s.lab.ok()) GTEST_SKIP() << s.lab.why();
    ASSERT_TRUE(s.ok) << "the namespaces could not be set up";
    MpTestClock clock;
    ASSERT_TRUE(s.npc_a.ConnectToFacilitator(s.facilitator));
    ASSERT_TRUE(s.npc_b.ConnectToFacilitator(s.facilitator));
    ASSERT_TRUE(MpTestEventually([&] {
      return s.npc_a.IsConnectedToFacilitator() && s.npc_b.IsConnectedToFacilitator();
    })) << c.masquerade << "; the lobby's log:\n" << ReadFileBytes(s.lab.dir() + "/lobby.log");
    const MpNetGuid host = s.peer_b->GetMyGUID();
    ASSERT_TRUE(s.npc_a.OpenNAT(host, s.facilitator));
    MpNetPacket* result = nullptr;
    ASSERT_TRUE(StepUntilId(clock, s.peer_a, {ID_NAT_PUNCHTHROUGH_SUCCEEDED, ID_NAT_PUNCHTHROUGH_FAILED}, &result))
        << c.masquerade;
    EXPECT_EQ(result->data[0], c.through ? ID_NAT_PUNCHTHROUGH_SUCCEEDED : ID_NAT_PUNCHTHROUGH_FAILED)
        << c.masquerade;
    if (c.through) {
      char text[MPNET_ADDRESS_TEXT_SIZE];
      EXPECT_STREQ(result->systemAddress.ToString(false, text, sizeof(text)), "5.9.2.2") << "B's router";
    }

    // The joiner's search: the host is known by its GUID and the address
    // the lobby saw (its router's); search 1 takes what punch-through found.
    FakeLobby lobby;
    MpSystemPlayerList entry = Player(7, "10.80.2.2", 0, "", "", "5.9.2.2", 0, "", 0);
    entry.guid = host;
    entry.lan_port = entry.net_port = s.peer_b->GetMyBoundAddress().GetPort();
    lobby.players.push_back(entry);
    MpSystemJoinSearch search("A", s.peer_a, &lobby);
    search.SetOwnTableId(3);
    search.ProcessNatPTMessage(result);
    MpNetPeer::DeallocatePacket(result);
    ASSERT_NE(search.Begin(entry, 0), nullptr);
    int polls = 0;
    MpTestEventually([&] {
      char r = 0;
      search.Tick(clock.Now(), &r);
      if (++polls % 50 == 0) clock.Advance(0.25);
      return !lobby.connected.empty() || lobby.finished > 0;
    }, 60.0);
    if (c.through) {
      ASSERT_EQ(lobby.connected.size(), 1u);
      EXPECT_EQ(lobby.connected[0].connect_type, 0) << "through the punched hole";
      EXPECT_EQ(lobby.connected[0].peer_id, host);
    } else {
      EXPECT_TRUE(lobby.connected.empty());
      EXPECT_EQ(lobby.finished, 1) << "every search failed";
    }
  }
}

}  // namespace
