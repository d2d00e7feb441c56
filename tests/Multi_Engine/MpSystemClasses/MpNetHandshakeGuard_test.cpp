// The limits on new handshakes of a peer that strangers connect to: the
// guard's judgement of each connection request (answered only when it comes
// again, within an address's budget and the budget of all), and a guarded
// peer under a flood of requests from many forged addresses, which gets
// nothing back while an honest client still connects.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MpNetHandshakeGuard.h"
#include "MpNetPeer.h"
#include "MpNetTestPeers.h"

namespace {

std::vector<std::uint8_t> Connect(std::uint32_t id) {
  std::vector<std::uint8_t> d(MPNET_ENET_CONNECT_SIZE);
  MpNetWriteEnetConnect(d.data(), id);
  return d;
}

TEST(MpNetHandshakeGuard, ARequestIsAnsweredOnlyWhenItComesAgainAndWithinItsBudgets) {
  MpNetHandshakeLimits l;
  l.enabled = true;
  l.per_address_rate = 1;
  l.per_address_burst = 2;
  l.global_rate = 1;
  l.global_burst = 3;
  MpNetHandshakeGuard guard(l);
  const std::vector<std::uint8_t> a = Connect(11), b = Connect(12);
  double now = 100;
  // Once: dropped; again with the same connect id from the same endpoint: answered.
  EXPECT_FALSE(guard.Admit(a.data(), a.size(), 0x7F000001, 4000, now));
  EXPECT_FALSE(guard.Admit(b.data(), b.size(), 0x7F000001, 4000, now)) << "another request of the endpoint";
  EXPECT_TRUE(guard.Admit(b.data(), b.size(), 0x7F000001, 4000, now));
  // The address's budget of 2: a third repeated request is dropped.
  for (std::uint16_t port : {4001, 4002}) {
    EXPECT_FALSE(guard.Admit(a.data(), a.size(), 0x7F000001, port, now));
    EXPECT_EQ(guard.Admit(a.data(), a.size(), 0x7F000001, port, now), port == 4001) << port;
  }
  // The budget of all (3): one more from another address, then none.
  for (std::uint32_t ip : {0x7F000002u, 0x7F000003u}) {
    EXPECT_FALSE(guard.Admit(a.data(), a.size(), ip, 4000, now));
    EXPECT_EQ(guard.Admit(a.data(), a.size(), ip, 4000, now), ip == 0x7F000002u);
  }
  // Both budgets come back with time.
  now += 5;
  EXPECT_FALSE(guard.Admit(a.data(), a.size(), 0x7F000001, 4009, now));
  EXPECT_TRUE(guard.Admit(a.data(), a.size(), 0x7F000001, 4009, now));
  // A request seen too long ago counts as new.
  EXPECT_FALSE(guard.Admit(b.data(), b.size(), 0x7F000005, 4000, now));
  EXPECT_FALSE(guard.Admit(b.data(), b.size(), 0x7F000005, 4000, now + l.remember_seconds + 1));

  // A connection's own datagrams pass; a datagram of no connection that is
  // no request is dropped.
  std::vector<std::uint8_t> connected = a;
  connected[0] = 0x80;
  connected[1] = 0x05;
  EXPECT_TRUE(guard.Admit(connected.data(), connected.size(), 0x7F000009, 4000, now));
  std::vector<std::uint8_t> other = a;
  other[4] = 3;  // not a CONNECT
  EXPECT_FALSE(guard.Admit(other.data(), other.size(), 0x7F000009, 4000, now));
  EXPECT_FALSE(guard.Admit(a.data(), 20, 0x7F000009, 4000, now)) << "too short to be a request";
  const MpNetHandshakeGuard::Counters& c = guard.GetCounters();
  EXPECT_EQ(c.answered, 4u);
  EXPECT_EQ(c.over_address, 1u);
  EXPECT_EQ(c.over_all, 1u);
  EXPECT_EQ(c.not_requests, 2u);

  // Without the guard everything passes.
  MpNetHandshakeGuard off{MpNetHandshakeLimits()};
  EXPECT_TRUE(off.Admit(a.data(), a.size(), 0x7F000001, 4000, now));
}

TEST(MpNetHandshakeGuard, ReadsTheRequestsOfEnetsOwnClients) {
  std::uint32_t id = 0;
  const std::vector<std::uint8_t> a = Connect(0x01020304);
  ASSERT_TRUE(MpNetReadEnetConnect(a.data(), a.size(), &id));
  EXPECT_EQ(id, 0x01020304u);
  // What a real ENet client sends first is read as a request: caught on its
  // way to a guarded peer that counts it.
  MpNetHandshakeLimits l;
  l.enabled = true;
  MpNetPeer* guarded = MpNetPeer::GetInstance();
  guarded->SetHandshakeLimits(l);
  MpNetSocketDescriptor d;
  snprintf(d.hostAddress, sizeof(d.hostAddress), "127.0.0.1");
  ASSERT_EQ(guarded->Startup(4, &d, 1), RAKNET_STARTED);
  guarded->SetMaximumIncomingConnections(4);
  MpTestPeer client;
  ASSERT_EQ(client->Connect("127.0.0.1", guarded->GetMyBoundAddress().GetPort()), CONNECTION_ATTEMPT_STARTED);
  MpTestPacket p;
  ASSERT_TRUE(MpTestWaitForId(client.get(), ID_CONNECTION_REQUEST_ACCEPTED, &p));
  const MpNetHandshakeGuard::Counters c = guarded->GetHandshakeCounters();
  EXPECT_GE(c.first_seen, 1u);
  EXPECT_EQ(c.answered, 1u);
  MpNetPeer::DestroyInstance(guarded);
}

// Requests sent once each from 400 loopback addresses (standing for forged
// sources) take no slot and get no byte back, and an honest client connects
// meanwhile.
TEST(MpNetHandshakeGuard, AFloodOfRequestsSentOnceGetsNothingBackAndTakesNoSlot) {
  MpNetHandshakeLimits l;
  l.enabled = true;
  MpNetPeer* guarded = MpNetPeer::GetInstance();
  guarded->SetHandshakeLimits(l);
  MpNetSocketDescriptor d;
  snprintf(d.hostAddress, sizeof(d.hostAddress), "127.0.0.1");
  ASSERT_EQ(guarded->Startup(8, &d, 1), RAKNET_STARTED);
  guarded->SetMaximumIncomingConnections(8);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(guarded->GetMyBoundAddress().GetPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<int> sockets;
  for (int i = 0; i < 400; i++) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F010000u + static_cast<std::uint32_t>(i + 1));  // 127.1.x.y
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)), 0);
    sockets.push_back(fd);
  }
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    std::uint32_t id = 1;
    while (!stop)
      for (int fd : sockets) {
        const std::vector<std::uint8_t> c = Connect(id++);
        sendto(fd, c.data(), c.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        if (stop) break;
        usleep(500);
      }
  });
  MpTestPeer client;
  ASSERT_EQ(client->Connect("127.0.0.1", guarded->GetMyBoundAddress().GetPort()), CONNECTION_ATTEMPT_STARTED);
  MpTestPacket p;
  EXPECT_TRUE(MpTestWaitForId(client.get(), ID_CONNECTION_REQUEST_ACCEPTED, &p));
  stop = true;
  flood.join();
  usleep(200000);
  size_t back = 0;
  for (int fd : sockets) {
    char buffer[2048];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0) back += static_cast<size_t>(n);
    close(fd);
  }
  EXPECT_EQ(back, 0u);
  const MpNetHandshakeGuard::Counters c = guarded->GetHandshakeCounters();
  EXPECT_GE(c.first_seen, 400u);
  EXPECT_EQ(c.answered, 1u) << "the honest client's repeated request only";
  MpNetPeer::DestroyInstance(guarded);
}

// A request answered but never completed is dropped after its short life:
// the peer stops resending its answer, and the slot is free again.
TEST(MpNetHandshakeGuard, AHandshakeNotCompletedIsDroppedAfterItsLife) {
  MpNetHandshakeLimits l;
  l.enabled = true;
  l.incomplete_seconds = 0.3;
  MpNetPeer* guarded = MpNetPeer::GetInstance();
  guarded->SetHandshakeLimits(l);
  MpNetSocketDescriptor d;
  snprintf(d.hostAddress, sizeof(d.hostAddress), "127.0.0.1");
  ASSERT_EQ(guarded->Startup(2, &d, 1), RAKNET_STARTED);
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(guarded->GetMyBoundAddress().GetPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::vector<std::uint8_t> c = Connect(77);
  for (int i = 0; i < 2; i++) sendto(fd, c.data(), c.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  ASSERT_TRUE(MpTestEventually([&] { return guarded->GetHandshakeCounters().incomplete == 1; }, 5.0));
  usleep(700000);  // past ENet's first resend of its answer (500 ms), had the handshake lived on
  int answers = 0;
  char buffer[2048];
  while (recv(fd, buffer, sizeof(buffer), 0) > 0) answers++;
  EXPECT_EQ(answers, 1);
  close(fd);
  MpNetPeer::DestroyInstance(guarded);
}

}  // namespace
