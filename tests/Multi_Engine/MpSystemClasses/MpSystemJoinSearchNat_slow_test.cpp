// The join search between two players behind NAT routers (nftables
// masquerade in network namespaces) with the lobby and its facilitator "on
// the internet" between them: through punch-through when the routers keep
// ports, and every way failing when they pick random ports.
#include <algorithm>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "LobbyTestServer.h"
#include "MpJoinSearchTestLobby.h"
#include "MpNetNatPunchthrough.h"
#include "MpNetTestPeers.h"
#include "TestNetLab.h"

namespace {

// Two players, each behind a home router that masquerades (nftables), with
// the lobby and its facilitator "on the internet" between the routers, and
// the two logged in there with a join between them. With ports kept,
// punch-through finds the way and search 1 connects the joiner to the host
// through both routers; with random ports the punches miss, the
// punch-through fails on both sides and so does every search.
class NatScenario {
 public:
  explicit NatScenario(const char* masquerade) {
    if (!lab.ok()) return;
    ok = TestNetLabHomeRouters(lab, masquerade, {}, &a, &b);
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
    // Both log in to the lobby; B hosts a game and A's forward starts A's
    // join, so that the facilitator lets the two punch. B's player knows of
    // the join (its partner), as after an invitation.
    LobbyRawPlayer lobby_a(s.peer_a), lobby_b(s.peer_b);
    ASSERT_TRUE(lobby_a.LogIn("5.9.1.1", 2994, "Ash", 401)) << ReadFileBytes(s.lab.dir() + "/lobby.log");
    ASSERT_TRUE(lobby_b.LogIn("5.9.1.1", 2994, "Rowan", 402)) << ReadFileBytes(s.lab.dir() + "/lobby.log");
    ASSERT_TRUE(lobby_b.CreateGame("Table"));
    std::string relayed;
    ASSERT_TRUE(lobby_a.Forward(lobby_b) && lobby_b.WaitFor(FHS_PEER_JOIN_V6, &relayed));
    s.npc_b.SetPartners({s.peer_a->GetMyGUID()}, false);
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
    MpTestJoinLobby lobby;
    MpSystemPlayerList entry = MpTestPlayerEntry(7, "10.80.2.2", 0, "", "", "5.9.2.2", 0, "", 0);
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
