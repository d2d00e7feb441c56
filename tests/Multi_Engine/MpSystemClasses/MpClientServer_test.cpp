// Direct connections by address: a host with its opponents' slots and
// clients that search for it, on 127.0.0.1.
#include <functional>
#include <memory>
#include <set>

#include "EngTestFiles.h"
#include "MpClientServer.h"
#include "MpNetTestPeers.h"

namespace {

// Brings the network layer up before each test and down after it. Hosts and clients are locals of
// the test bodies, so they are destroyed before TearDown, while the layer is still up.
class MpClientServerTest : public ::testing::Test {
 protected:
  void SetUp() override { MpBaseInit(0); }
  void TearDown() override { MpBaseExit(); }

  // Polls the host until the condition holds.
  bool HostUntil(MpClientServer& host, const std::function<bool()>& condition) {
    // The host takes in connections and departures while its messages are read, so each round
    // polls once before it tests the condition.
    return MpTestEventually([&] {
      MpClientServerMessageInfo info = {};
      host.GetAnyMessages(&info, 0);
      return condition();
    });
  }
  // A client that searches for the host and is connected.
  std::unique_ptr<MpClientServer> NewConnectedClient(int port, const char* name) {
    // The checks here are EXPECT, not ASSERT, because ASSERT needs a function that returns void.
    // On a failure the client is still returned and the test goes on.
    std::unique_ptr<MpClientServer> c(new MpClientServer(name, nullptr, 0));
    EXPECT_TRUE(c->CreateClient(1));
    EXPECT_TRUE(c->ClientStartSearchForHost("127.0.0.1", port, 1));
    EXPECT_TRUE(MpTestEventually([&] {
      MpClientServerMessageInfo info = {};
      c->GetAnyMessages(&info, 0);
      return c->ClientDidSearchFindHost() == 1;
    }));
    return c;
  }
  // Hosts created with port 0 get a free port from the system, so the real one is read back from
  // the bound socket.
  static int HostPort(MpClientServer& host) { return host.GetHost()->net->GetMyBoundAddress().GetPort(); }
};

TEST_F(MpClientServerTest, TheHostTakesTenOpponentsAndIgnoresTheEleventh) {
  MpClientServer host("host", nullptr, 1);
  ASSERT_TRUE(host.CreateServer(0, 0));
  EXPECT_EQ(host.IsServer(), 1);
  std::vector<std::unique_ptr<MpClientServer>> clients;
  // All eleven connect before the host reads a message. Being connected is thus not yet having a
  // slot; the slots are given out in the polling below.
  for (int i = 0; i < 11; i++) clients.push_back(NewConnectedClient(HostPort(host), "client"));
  LogReset();
  ASSERT_TRUE(HostUntil(host, [&] { return LogContains("MPCS (host) > Ignoring connection From Opponent"); }));
  EXPECT_EQ(host.ServerGetNumOpponentsConnected(), MPCS_MAX_OPPONENTS);
  // The set drops duplicates, so a size of 10 shows that no client holds two slots.
  std::set<std::uint64_t> guids;
  for (int i = 0; i < MPCS_MAX_OPPONENTS; i++) guids.insert(host.ServerGetOpponentPeerID(i)->guid.g);
  EXPECT_EQ(guids.size(), 10u);
  int found = 0;
  // Each client adds 1 if its guid is in a slot and 0 if not. A sum of 10 out of 11 leaves out
  // exactly one, without assuming which client was turned away.
  for (auto& c : clients) found += guids.count(c->GetPeer()->net->GetMyGUID().g);
  EXPECT_EQ(found, 10);
  EXPECT_EQ(host.ServerGetOpponentPeerID(10), nullptr);
}

TEST_F(MpClientServerTest, LeavingOpponentsCloseTheirGapsAndALostOneKeepsItsSlot) {
  MpTestClock clock;
  MpClientServer host("host", nullptr, 1);
  ASSERT_TRUE(host.CreateServer(0, 0));
  std::vector<std::unique_ptr<MpClientServer>> clients;
  std::vector<MpNetGuid> in_order;
  for (int i = 0; i < 4; i++) {
    clients.push_back(NewConnectedClient(HostPort(host), "client"));
    // Waiting for each client before starting the next fixes the order: client i is known to sit
    // in slot i, and in_order[i] keeps its guid.
    ASSERT_TRUE(HostUntil(host, [&] { return host.ServerGetNumOpponentsConnected() == i + 1; }));
    in_order.push_back(clients.back()->GetPeer()->net->GetMyGUID());
    EXPECT_EQ(host.ServerGetOpponentPeerID(i)->guid, in_order.back());
  }
  // Slot 1 leaves with a notification: 2 and 3 move down.
  clients[1]->Exit();
  ASSERT_TRUE(HostUntil(host, [&] { return host.ServerGetNumOpponentsConnected() == 3; }));
  EXPECT_EQ(host.ServerGetOpponentPeerID(1)->guid, in_order[2]);
  EXPECT_EQ(host.ServerGetOpponentPeerID(2)->guid, in_order[3]);
  // The host closes slot 0 itself: the same rule.
  host.DisconnectPeer(0, 0, 0);
  EXPECT_EQ(host.ServerGetNumOpponentsConnected(), 2);
  EXPECT_EQ(host.ServerGetOpponentPeerID(0)->guid, in_order[2]);
  MpClientServerMessageInfo info = {};
  // The info starts zeroed, so a slot of -1 must have been written by GetAnyMessages: this is how
  // client 0 learns that the host closed its connection.
  ASSERT_TRUE(MpTestEventually([&] {
    clients[0]->GetAnyMessages(&info, 0);
    return info.slot == -1;
  }));
  // Slot 0 (in_order[2]) falls silent: its connection is lost, its slot stays.
  clients[2]->GetPeer()->net->Shutdown(0);
  LogReset();
  bool lost = false;
  for (int i = 0; i < 10 && !lost; i++) {
    // The clock moves in steps with polling between them, up to ten times 10.5 seconds, so that
    // the host can act on each step before the next. The loop ends at the first sign of the loss.
    clock.Advance(10.5);
    lost = MpTestEventually([&] {
      MpClientServerMessageInfo none = {};
      host.GetAnyMessages(&none, 0);
      return LogContains("A client lost the connection.");
    }, 3.0);
  }
  ASSERT_TRUE(lost);
  // The lost opponent still counts, so the newcomer below gets slot 2 and not the silent client's
  // slot 0.
  EXPECT_EQ(host.ServerGetNumOpponentsConnected(), 2);
  EXPECT_EQ(host.ServerGetOpponentPeerID(0)->guid, in_order[2]);
  // A new opponent takes the next slot.
  clients.push_back(NewConnectedClient(HostPort(host), "late"));
  ASSERT_TRUE(HostUntil(host, [&] { return host.ServerGetNumOpponentsConnected() == 3; }));
  EXPECT_EQ(host.ServerGetOpponentPeerID(2)->guid, clients.back()->GetPeer()->net->GetMyGUID());
}

TEST_F(MpClientServerTest, ASearchStartsAgainAfterTenSecondsAndFindsAHostThatCameLate) {
  MpTestClock clock;
  // The client needs a known port before there is a host on it; the host is created on the same
  // port later.
  const int port = MpTestUnusedPort();
  MpClientServer client("client", nullptr, 1);
  ASSERT_TRUE(client.CreateClient(1));
  ASSERT_TRUE(client.ClientStartSearchForHost("127.0.0.1", port, 1));
  EXPECT_EQ(client.ClientDidSearchFindHost(), 0);
  clock.Advance(10.5);
  LogReset();
  // The restart happens inside this call: the log was just emptied, and both messages are there
  // when it returns. The result stays 0, still searching, while -1 would mean no search at all.
  EXPECT_EQ(client.ClientDidSearchFindHost(), 0);
  EXPECT_TRUE(LogContains("MPCS (client) > Client restarting Search"));
  EXPECT_TRUE(LogContains("MPCS (client) > Client is searching for ip 127.0.0.1:" + std::to_string(port)));
  MpClientServer host("host", nullptr, 0);
  ASSERT_TRUE(host.CreateServer(0, port));
  ASSERT_TRUE(MpTestEventually([&] {
    MpClientServerMessageInfo info = {};
    // Both ends are polled in every round, since they share this one thread and each has to handle
    // its side of the connection.
    client.GetAnyMessages(&info, 0);
    host.GetAnyMessages(&info, 0);
    return client.ClientDidSearchFindHost() == 1;
  }));
  EXPECT_EQ(client.ClientGetHostPeerID()->guid, host.GetHost()->net->GetMyGUID());
  EXPECT_EQ(client.ClientGetHostAddress()->port, port);
  EXPECT_STREQ(client.ClientGetHostAddress()->ip, "127.0.0.1");
  // Stopping the search also takes down the client, so a new search would need CreateClient first.
  client.ClientStopSearchForHost();
  EXPECT_FALSE(client.IsClientCreated());
}

TEST_F(MpClientServerTest, BadSearchesAndCallsWithoutSetUpAreRefused) {
  MpClientServer c("c", nullptr, 0);
  LogReset();
  EXPECT_FALSE(c.ClientStartSearchForHost("127.0.0.1", 1000, 1));
  EXPECT_TRUE(LogContains("No Client"));
  ASSERT_TRUE(c.CreateClient(1));
  EXPECT_EQ(c.IsServer(), 0);
  struct Case {
    std::string ip;
    int queues;
    const char* message;
  };
  // The first address is 64 characters long and the second empty; both get the same message. The
  // third address is good, and the call is refused for its queue count of 2.
  const Case cases[] = {{std::string(64, '1'), 1, "Invalid Ip Address"},
                        {"", 1, "Invalid Ip Address"},
                        {"127.0.0.1", 2, "Num queues != 1 (see MpSystemSafeDisconnectPeerNow())"}};
  for (const Case& k : cases) {
    LogReset();
    EXPECT_FALSE(c.ClientStartSearchForHost(k.ip.c_str(), 1000, k.queues));
    EXPECT_TRUE(LogContains(k.message)) << k.message;
  }
  LogReset();
  // The refused calls left no search running, which is reported as -1.
  EXPECT_EQ(c.ClientDidSearchFindHost(), -1);
  EXPECT_TRUE(LogContains("Client Not Searching"));
  // The layer is taken down in mid-test to see each call refuse without it. It is set up again at
  // the end so that TearDown's MpBaseExit has its matching MpBaseInit.
  MpBaseExit();
  LogReset();
  EXPECT_FALSE(c.CreateServer(0, 0));
  EXPECT_TRUE(LogContains("Not setup."));
  EXPECT_EQ(c.ClientDidSearchFindHost(), -1);
  MpClientServerMessageInfo info = {};
  LogReset();
  c.GetAnyMessages(&info, 0);
  EXPECT_TRUE(LogContains("MpBase not setup"));
  // Without the layer, disconnecting still ends the client's peer.
  c.DisconnectPeer(0, 0, 0);
  EXPECT_EQ(c.GetPeer(), nullptr);
  MpBaseInit(0);
}

}  // namespace
