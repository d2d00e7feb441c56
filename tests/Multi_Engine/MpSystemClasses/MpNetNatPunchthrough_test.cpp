// NAT punch-through between peers on 127.0.0.1 with the lobby server's real
// facilitator: only two players of a join the lobby relayed may punch, and a
// client punches only towards the partners its owner named; refusals for an
// unknown target, for players with no join and a target already busy,
// success on both sides with the endpoint that worked, failure when the
// other side never answers (or will not); no deadlock with the peer's
// service thread; a LAN endpoint punched only on one of our own networks
// and a few times; and the reader of the messages.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LobbyTestServer.h"
#include "MpNetNatPunchthrough.h"
#include "MpNetTestPeers.h"

namespace {

TEST(NatPunchthroughMessages, EveryKindReadsBackAndBadSizesOrFieldsAreRefused) {
  MpNatMessage m;
  m.kind = MPNAT_CONNECT_AT;
  m.guid = MpNetGuid{0x1122334455667788ull, MPNET_UNASSIGNED_SYSTEM_INDEX};
  m.seen_ip = 0x05060708;
  m.seen_port = 40001;
  m.lan_ip = 0x0A000002;
  m.lan_port = 43410;
  m.initiator = 1;
  m.session = 7;
  m.delay_ms = 200;
  std::uint8_t bytes[64];
  const size_t n = MpNatWrite(m, bytes, sizeof(bytes));
  ASSERT_EQ(n, static_cast<size_t>(MPNAT_CONNECT_AT_SIZE));
  MpNatMessage back;
  const char* why = nullptr;
  ASSERT_TRUE(MpNatRead(bytes, n, &back, &why));
  EXPECT_EQ(back.guid, m.guid);
  EXPECT_EQ(back.seen_ip, m.seen_ip);
  EXPECT_EQ(back.lan_port, m.lan_port);
  EXPECT_EQ(back.session, 7);
  EXPECT_EQ(back.delay_ms, 200);

  std::uint8_t refused[MPNAT_REFUSED_SIZE] = {MPNAT_MESSAGE, MPNAT_REFUSED, 0, 0, 0, 0, 0, 0, 0, 9, 65};
  std::uint8_t zero_guid[MPNAT_OPEN_SIZE] = {MPNAT_MESSAGE, MPNAT_OPEN};
  std::uint8_t bad_result[MPNAT_REFUSED_SIZE] = {MPNAT_MESSAGE, MPNAT_REFUSED, 0, 0, 0, 0, 0, 0, 0, 9, 67};
  ASSERT_TRUE(MpNatRead(refused, sizeof(refused), &back, &why));
  EXPECT_EQ(back.result, ID_NAT_ALREADY_IN_PROGRESS);
  struct Case {
    const char* what;
    const std::uint8_t* data;
    size_t length;
  } bad[] = {
      {"one byte short", bytes, n - 1},         {"one byte long", bytes, n + 1},
      {"GUID 0", zero_guid, sizeof(zero_guid)}, {"result not 62..65", bad_result, sizeof(bad_result)},
      {"empty", bytes, 0},
  };
  for (const Case& c : bad) EXPECT_FALSE(MpNatRead(c.data, c.length, &back, &why)) << c.what;
  bytes[0] = 200;
  EXPECT_FALSE(MpNatRead(bytes, n, &back, &why)) << "another program message";
}

// A peer on 127.0.0.1 with the punch-through client attached, logged in
// to the lobby server (a private room) on the same peer, as a player is.
struct NatPeer {
  NatPeer() { peer->AttachPlugin(&client); }
  ~NatPeer() { peer->DetachPlugin(&client); }
  bool LogIn(const LobbyTestServer& server, const char* name, MpUserID id) {
    return lobby.LogIn("127.0.0.1", server.Port(), name, id);
  }
  MpTestPeer peer;
  NatPunchthroughClient client;
  LobbyRawPlayer lobby{peer.get()};
};

// The player's forward to the host starts their join at the lobby (the
// host hears of it as PEER_JOIN_V6).
bool StartJoin(NatPeer& player, NatPeer& host) {
  std::string relayed;
  return player.lobby.Forward(host.lobby) && host.lobby.WaitFor(FHS_PEER_JOIN_V6, &relayed);
}

// Moves the engine clock on in small steps (the punch interval is 0.1 s)
// until the peer reports id.
bool StepUntil(MpTestClock& clock, MpNetPeer* peer, unsigned char id, MpTestPacket* out) {
  return MpTestEventually([&] {
    clock.Advance(0.05);
    MpNetPacket* p;
    while ((p = peer->Receive()) != nullptr) {
      const bool hit = p->length > 0 && p->data[0] == id;
      if (hit) {
        out->id = id;
        out->data.assign(reinterpret_cast<const char*>(p->data), p->length);
        out->guid = p->guid;
        out->address = p->systemAddress;
      }
      MpNetPeer::DeallocatePacket(p);
      if (hit) return true;
    }
    return false;
  });
}

MpNetGuid GuidAfterByte0(const MpTestPacket& p) {
  MpNetGuid g = UNASSIGNED_RAKNET_GUID;
  if (p.data.size() < 9) return g;
  g.g = 0;
  for (int i = 1; i <= 8; i++) g.g = (g.g << 8) | static_cast<unsigned char>(p.data[static_cast<size_t>(i)]);
  return g;
}

TEST(NatPunchthroughLobby, BothSidesPunchThroughOrLearnWhyNot) {
  LobbyTestServer server;
  ASSERT_NE(server.NatPort(), 0);
  const MpNetSystemAddress facilitator(0x7F000001, server.NatPort());
  MpTestClock clock;
  NatPeer a, b, c;
  ASSERT_TRUE(a.LogIn(server, "Rowan", 301));
  ASSERT_TRUE(b.LogIn(server, "Ash", 302));
  ASSERT_TRUE(c.LogIn(server, "Birch", 303));
  ASSERT_TRUE(b.client.ConnectToFacilitator(facilitator));
  ASSERT_TRUE(c.client.ConnectToFacilitator(facilitator));

  // A target nobody registered: refused with its GUID after byte 0.
  const MpNetGuid stranger = {123456789, MPNET_UNASSIGNED_SYSTEM_INDEX};
  ASSERT_TRUE(a.client.OpenNAT(stranger, facilitator));
  MpTestPacket p;
  ASSERT_TRUE(StepUntil(clock, a.peer.get(), ID_NAT_TARGET_NOT_CONNECTED, &p));
  EXPECT_EQ(GuidAfterByte0(p), stranger);

  // Registered, but no join of the two at the lobby: refused the same way,
  // and B never punches.
  ASSERT_TRUE(MpTestEventually([&] { return b.client.IsConnectedToFacilitator() && c.client.IsConnectedToFacilitator(); }));
  ASSERT_TRUE(a.client.OpenNAT(b.peer.Guid(), facilitator));
  ASSERT_TRUE(StepUntil(clock, a.peer.get(), ID_NAT_TARGET_NOT_CONNECTED, &p));
  EXPECT_EQ(GuidAfterByte0(p), b.peer.Guid());
  EXPECT_EQ(b.client.NumSessions(), 0u);

  // Rowan hosts a game and Ash joins it: the two punch through.
  ASSERT_TRUE(a.lobby.CreateGame("Table"));
  ASSERT_TRUE(StartJoin(b, a));
  b.client.SetPartners({a.peer.Guid()}, false);
  ASSERT_TRUE(a.client.OpenNAT(b.peer.Guid(), facilitator));
  ASSERT_TRUE(StepUntil(clock, a.peer.get(), ID_NAT_PUNCHTHROUGH_SUCCEEDED, &p));
  ASSERT_EQ(p.data.size(), 2u);
  EXPECT_EQ(p.data[1], 1) << "we asked";
  EXPECT_EQ(p.guid, b.peer.Guid());
  EXPECT_EQ(p.address, b.peer.Address());
  ASSERT_TRUE(StepUntil(clock, b.peer.get(), ID_NAT_PUNCHTHROUGH_SUCCEEDED, &p));
  EXPECT_EQ(p.data[1], 0) << "the other side asked";
  EXPECT_EQ(p.guid, a.peer.Guid());
  EXPECT_EQ(p.address, a.peer.Address());

  // While that punch-through counts as running, another with Rowan (whose
  // game Birch joins too) is refused.
  ASSERT_TRUE(StartJoin(c, a));
  ASSERT_TRUE(c.client.OpenNAT(a.peer.Guid(), facilitator));
  ASSERT_TRUE(StepUntil(clock, c.peer.get(), ID_NAT_ALREADY_IN_PROGRESS, &p));
  EXPECT_EQ(GuidAfterByte0(p), a.peer.Guid());
}

TEST(NatPunchthroughLobby, ASilentTargetEndsInFailureAfterThePunchTime) {
  LobbyTestServer server;
  ASSERT_NE(server.NatPort(), 0);
  const MpNetSystemAddress facilitator(0x7F000001, server.NatPort());
  MpTestClock clock;
  // Two hosts, each joined by one target that takes no part: one has lost
  // its punch-through client, the other names nobody as its partner (no
  // join its player wants). Their punches never come, and each asker fails
  // after the punch time.
  NatPeer askers[2], silent, unwilling;
  NatPeer* targets[2] = {&silent, &unwilling};
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(askers[i].LogIn(server, i ? "Rowan" : "Elm", static_cast<MpUserID>(301 + i)));
    ASSERT_TRUE(targets[i]->LogIn(server, i ? "Birch" : "Ash", static_cast<MpUserID>(303 + i)));
    ASSERT_TRUE(askers[i].lobby.CreateGame(i ? "Rowan's" : "Elm's"));
    ASSERT_TRUE(StartJoin(*targets[i], askers[i]));
    ASSERT_TRUE(targets[i]->client.ConnectToFacilitator(facilitator));
    ASSERT_TRUE(MpTestEventually([&] { return targets[i]->client.IsConnectedToFacilitator(); }));
  }
  silent.client.SetPartners({askers[0].peer.Guid()}, false);
  silent.peer->DetachPlugin(&silent.client);
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i ? "unwilling" : "silent");
    ASSERT_TRUE(askers[i].client.OpenNAT(targets[i]->peer.Guid(), facilitator));
    ASSERT_TRUE(MpTestEventually([&] { return askers[i].client.NumSessions() == 1; }));
  }
  EXPECT_EQ(unwilling.client.NumSessions(), 0u);
  clock.Advance(NatPunchthroughClient::kPunchSeconds + 1);
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i ? "unwilling" : "silent");
    MpTestPacket p;
    ASSERT_TRUE(StepUntil(clock, askers[i].peer.get(), ID_NAT_PUNCHTHROUGH_FAILED, &p));
    EXPECT_EQ(p.data[1], 1);
    EXPECT_EQ(p.guid, targets[i]->peer.Guid());
  }
  silent.peer->AttachPlugin(&silent.client);  // detached again by its holder
}

// Holds the peer's lock through one service round once armed, as a busy
// service thread does, and says when that round has begun.
struct StallingPlugin : MpNetPlugin {
  void Update(MpNetPeer*, double) override {
    {
      std::lock_guard<std::mutex> g(mutex);
      if (!armed) return;
      armed = false;
      stalling = true;
    }
    changed.notify_all();
    // Time for the caller to enter the punch-through client meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false, stalling = false;
};

TEST(NatPunchthroughLobby, AskingWhileTheServiceThreadHoldsThePeerDoesNotDeadlock) {
  LobbyTestServer server;
  ASSERT_NE(server.NatPort(), 0);
  const MpNetSystemAddress facilitator(0x7F000001, server.NatPort());
  MpTestPeer peer;
  StallingPlugin stall;
  NatPunchthroughClient client;
  // The stall comes first in each round, the client's own round after it.
  peer->AttachPlugin(&stall);
  peer->AttachPlugin(&client);
  ASSERT_TRUE(client.ConnectToFacilitator(facilitator));
  ASSERT_TRUE(MpTestEventually([&] { return client.IsConnectedToFacilitator(); }));
  {
    std::unique_lock<std::mutex> l(stall.mutex);
    stall.armed = true;
    ASSERT_TRUE(stall.changed.wait_for(l, std::chrono::seconds(10), [&] { return stall.stalling; }))
        << "the service thread ran no round";
  }
  // A stranger's GUID: the facilitator's refusal comes back through the
  // service thread while the caller may still be asking.
  const MpNetGuid stranger = {123456789, MPNET_UNASSIGNED_SYSTEM_INDEX};
  std::packaged_task<bool()> ask([&] { return client.OpenNAT(stranger, facilitator); });
  std::future<bool> asked = ask.get_future();
  std::thread caller(std::move(ask));
  if (asked.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // The two threads wait on each other for good; nothing can end them.
    fprintf(stderr, "OpenNAT deadlocked with the peer's service thread\n");
    fflush(stderr);
    std::_Exit(1);
  }
  caller.join();
  EXPECT_TRUE(asked.get());
  MpTestPacket p;
  ASSERT_TRUE(MpTestWaitForId(peer.get(), ID_NAT_TARGET_NOT_CONNECTED, &p, 10.0));
  peer->DetachPlugin(&client);
  peer->DetachPlugin(&stall);
}


// The facilitator names a partner's LAN endpoint (a private address): it is
// punched only when it lies on one of our own networks (the partner is then
// on our LAN), and then a few times only; the endpoint the facilitator saw
// is punched all along. The networks are the test's, and so is the
// facilitator: a peer that sends the punch-through's start itself.
TEST(NatPunchthroughLan, ADeclaredLanEndpointIsPunchedOnlyOnOurOwnNetworkAndAFewTimes) {
  MpTestClock clock;
  MpTestPeer peer, facilitator;
  NatPunchthroughClient client;
  peer->AttachPlugin(&client);
  ASSERT_TRUE(client.ConnectToFacilitator(facilitator.Address()));
  ASSERT_TRUE(MpTestEventually([&] { return client.IsConnectedToFacilitator(); }));
  const MpNetGuid partner = {888, MPNET_UNASSIGNED_SYSTEM_INDEX};
  client.SetPartners({partner}, false);
  // The endpoint the facilitator saw: a socket of the test's, counting.
  const int seen = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  ASSERT_EQ(bind(seen, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(getsockname(seen, reinterpret_cast<sockaddr*>(&a), &n), 0);
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> networks;
    std::uint64_t lan_punches;
  } cases[] = {
      {"on none of our networks", {{0x7F000000, 0xFF000000}, {0xC0000200, 0xFFFFFF00}}, 0},
      {"on our own network", {{0x7F000000, 0xFF000000}, {0x0A000000, 0xFF000000}}, NatPunchthroughClient::kLanPunches},
  };
  std::uint16_t session = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MpNatSetOwnNetworks(&c.networks);
    MpNatMessage m;
    m.kind = MPNAT_CONNECT_AT;
    m.guid = partner;
    m.seen_ip = 0x7F000001;
    m.seen_port = ntohs(a.sin_port);
    m.lan_ip = 0x0A010203;  // 10.1.2.3
    m.lan_port = 4000;
    m.session = session++;
    std::uint8_t bytes[MPNAT_CONNECT_AT_SIZE];
    const size_t size = MpNatWrite(m, bytes, sizeof(bytes));
    const std::uint64_t sent_before = peer->GetStats().unconnected_sent;
    ASSERT_NE(facilitator->Send(reinterpret_cast<const char*>(bytes), static_cast<int>(size), HIGH_PRIORITY,
                                RELIABLE_ORDERED, 0, peer.Guid()),
              0u);
    ASSERT_TRUE(MpTestEventually([&] { return client.NumSessions() == 1; }));
    // Through the whole punch time, a step of the clock at a time: each step
    // waits for the punch it brings (the service thread sends one per
    // endpoint and step once it sees the step), however late the thread
    // runs; a step that brings none waits its bound. Loopback delivers a
    // datagram as it is sent, so what was sent to the endpoint is there.
    std::uint64_t at_seen = 0;
    char buffer[256];
    for (double t = 0; t <= NatPunchthroughClient::kPunchSeconds + 1; t += 0.25) {
      const std::uint64_t before = peer->GetStats().unconnected_sent;
      clock.Advance(0.25);
      MpTestEventually([&] { return peer->GetStats().unconnected_sent > before || client.NumSessions() == 0; }, 1.0);
      while (recv(seen, buffer, sizeof(buffer), 0) > 0) at_seen++;
    }
    ASSERT_TRUE(MpTestEventually([&] { return client.NumSessions() == 0; }));
    while (recv(seen, buffer, sizeof(buffer), 0) > 0) at_seen++;
    const std::uint64_t sent = peer->GetStats().unconnected_sent - sent_before;
    EXPECT_GE(at_seen, 20u) << "the endpoint the facilitator saw, all along";
    EXPECT_EQ(sent - at_seen, c.lan_punches);
  }
  MpNatSetOwnNetworks(nullptr);
  close(seen);
  peer->DetachPlugin(&client);
}

// The other datagrams of a join to declared LAN endpoints (its forwards):
// a private address on one of our networks only, a few times a minute.
TEST(NatPunchthroughLan, DeclaredLanEndpointsAreTriedOnOurNetworksAFewTimesAMinute) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> ours = {{0x7F000000, 0xFF000000},
                                                                      {0x0A000000, 0xFF000000}};
  MpNatSetOwnNetworks(&ours);
  MpNatDeclaredLan lan;
  struct Try {
    std::uint32_t ip;
    std::uint16_t port;
    double at;
    bool may;
  } tries[] = {
      {0x0A010203, 4000, 0, true},   {0x0A010203, 4000, 0, true},   {0x0A010203, 4000, 1, true},
      {0x0A010203, 4000, 2, false},  {0x0A010203, 4001, 2, true},   {0x0A010203, 4000, 22, true},
      {0x0A010203, 4000, 23, false}, {0xC0A80102, 4000, 23, false},  // 192.168.1.2: none of ours
      {0x7F000001, 4000, 23, false},                                  // not a private address
  };
  for (const Try& t : tries)
    EXPECT_EQ(lan.MayTry(t.ip, t.port, 1000 + t.at), t.may) << MpNetAddressText(t.ip) << ":" << t.port << " at " << t.at;
  MpNatSetOwnNetworks(nullptr);
  // The machine's own: its loopback network is one of them.
  EXPECT_TRUE(MpNatIsOnOwnNetwork(0x7F000001));
}

}  // namespace
