// The peer layer over real UDP on 127.0.0.1: connections with their GUIDs,
// messages of every size, refusals, closes and time-outs, and what another
// system may and may not make a peer do.
#include <arpa/inet.h>
#include <dirent.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "EngTestFiles.h"
#include "MpNetLinks.h"
#include "MpNetAddressBudget.h"
#include "MpNetPeer.h"
#include "MpNetTestPeers.h"

namespace {

std::string Message(unsigned char first, size_t size, int seed) {
  std::string m(size, '\0');
  m[0] = static_cast<char>(first);
  for (size_t i = 1; i < size; i++) m[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
  return m;
}

bool SendTo(MpTestPeer& from, const MpTestPeer& to, const std::string& m, PacketReliability r = RELIABLE_ORDERED) {
  return from->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, r, 0, to.Guid()) != 0;
}

// Connects a to b and waits for both sides' connection packets.
void Connect(MpTestPeer& a, MpTestPeer& b) {
  ASSERT_TRUE(a.ConnectTo(b));
  MpTestPacket p;
  ASSERT_TRUE(MpTestWaitForId(a.get(), ID_CONNECTION_REQUEST_ACCEPTED, &p));
  EXPECT_EQ(p.guid, b.Guid());
  ASSERT_TRUE(MpTestWaitForId(b.get(), ID_NEW_INCOMING_CONNECTION, &p));
  EXPECT_EQ(p.guid, a.Guid());
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits in WaitForPacket, as a server's idle loop does, until a packet
// waits (true) or the tests' deadline.
bool WaitInWaitForPacket(MpNetPeer* peer) {
  for (int i = 0; i < 300; i++) {
    if (peer->WaitForPacket(100)) return true;
  }
  return false;
}

TEST(MpNetPeerLinks, TwoThreeAndFourPeersConnectWithTheirGuidsAndTalkToEachOther) {
  for (int n = 2; n <= 4; n++) {
    SCOPED_TRACE(n);
    std::vector<std::unique_ptr<MpTestPeer>> peers;
    for (int i = 0; i < n; i++) peers.emplace_back(new MpTestPeer());
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) ASSERT_TRUE(peers[i]->ConnectTo(*peers[j]));
    // Each peer: 16 from every peer it connected to, 19 from every peer that connected to it.
    for (int i = 0; i < n; i++) {
      std::map<std::uint64_t, MpTestPacket> seen;
      for (int k = 0; k < n - 1; k++) {
        MpTestPacket p;
        ASSERT_TRUE(MpTestNextPacket(peers[i]->get(), &p));
        EXPECT_TRUE(p.local);
        EXPECT_EQ(p.data.size(), 1u);
        seen[p.guid.g] = p;
      }
      for (int j = 0; j < n; j++) {
        if (j == i) continue;
        ASSERT_EQ(seen.count(peers[j]->Guid().g), 1u) << "peer " << i << " has no packet of peer " << j;
        const MpTestPacket& p = seen[peers[j]->Guid().g];
        EXPECT_EQ(p.id, j > i ? ID_CONNECTION_REQUEST_ACCEPTED : ID_NEW_INCOMING_CONNECTION);
        EXPECT_EQ(p.address.GetPort(), peers[j]->Port());
        EXPECT_EQ((*peers[i])->GetConnectionState(peers[j]->Guid()), IS_CONNECTED);
        EXPECT_EQ((*peers[i])->GetGuidFromSystemAddress(p.address), peers[j]->Guid());
        EXPECT_EQ((*peers[i])->GetSystemAddressFromGuid(peers[j]->Guid()), p.address);
      }
      EXPECT_EQ((*peers[i])->NumberOfConnections(), n - 1);
      std::vector<MpNetGuid> guids;
      (*peers[i])->GetSystemList(nullptr, &guids);
      EXPECT_EQ(guids.size(), static_cast<size_t>(n - 1));
    }
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++)
        if (i != j) {
          ASSERT_TRUE(SendTo(*peers[i], *peers[j], std::string{'\xC8', char(i), char(j)}));
        }
    for (int j = 0; j < n; j++) {
      std::set<int> from;
      for (int k = 0; k < n - 1; k++) {
        MpTestPacket p;
        ASSERT_TRUE(MpTestNextPacket(peers[j]->get(), &p));
        ASSERT_EQ(p.data.size(), 3u);
        const int i = p.data[1];
        ASSERT_TRUE(i >= 0 && i < n && i != j);
        EXPECT_EQ(p.data[2], j);
        EXPECT_EQ(p.guid, peers[i]->Guid());
        EXPECT_FALSE(p.local);
        from.insert(i);
      }
      EXPECT_EQ(from.size(), static_cast<size_t>(n - 1));
    }
  }
}

TEST(MpNetPeerLinks, ReliableOrderedMessagesFromOneByteToOneMegabyteArriveWholeAndInOrder) {
  MpTestPeer a, b;
  Connect(a, b);
  const size_t sizes[] = {1, 2, 100, 1199, 1200, 1201, 4096, 65535, 65536, 300001, 1 << 20};
  for (int direction = 0; direction < 2; direction++) {
    MpTestPeer& from = direction ? b : a;
    MpTestPeer& to = direction ? a : b;
    int k = 0;
    for (size_t size : sizes) {
      ASSERT_TRUE(SendTo(from, to, Message(static_cast<unsigned char>(134 + k), size, k)));
      k++;
    }
    k = 0;
    for (size_t size : sizes) {
      MpTestPacket p;
      ASSERT_TRUE(MpTestNextPacket(to.get(), &p)) << "message " << k;
      EXPECT_EQ(p.guid, from.Guid());
      ASSERT_EQ(p.data.size(), size) << "message " << k;
      EXPECT_TRUE(p.data == Message(static_cast<unsigned char>(134 + k), size, k)) << "message " << k;
      k++;
    }
  }
}

TEST(MpNetPeerLinks, UnreliableMessagesArriveWholeOrNotAtAll) {
  MpTestPeer a, b;
  Connect(a, b);
  std::set<std::string> sent;
  for (int k = 0; k < 40; k++) {
    const std::string m = Message(200, 100 + static_cast<size_t>(k), k);
    sent.insert(m);
    ASSERT_TRUE(SendTo(a, b, m, UNRELIABLE));
  }
  // A reliable marker after them: the unreliable ones that arrive come first.
  ASSERT_TRUE(SendTo(a, b, "\xF0" "marker"));
  std::set<std::string> got;
  MpTestPacket p;
  while (MpTestNextPacket(b.get(), &p) && p.data != "\xF0" "marker") {
    EXPECT_EQ(sent.count(p.data), 1u) << "a message that was not sent, or damaged";
    EXPECT_TRUE(got.insert(p.data).second) << "a message twice";
  }
  EXPECT_EQ(p.data, "\xF0" "marker");
  EXPECT_FALSE(got.empty()) << "not one unreliable message came through loopback";
}

// A server's flush sends a message to each of its players: the datagrams
// leave together, each with its own player's message.
TEST(MpNetPeerLinks, AFlushSendsEveryLinksDatagramTogether) {
  const int kPlayers = 16;
  MpTestPeer server(kPlayers);
  std::vector<std::unique_ptr<MpTestPeer>> players;
  for (int i = 0; i < kPlayers; i++) {
    players.emplace_back(new MpTestPeer);
    Connect(*players.back(), server);
  }
  server->SetDeferredSends(true);
  const MpNetPeerStats before = server->GetStats();
  for (int i = 0; i < kPlayers; i++) ASSERT_TRUE(SendTo(server, *players[i], Message(ID_USER_PACKET_ENUM, 40, i)));
  server->FlushSends();
  const MpNetPeerStats after = server->GetStats();
  const std::uint64_t datagrams = after.datagrams_sent - before.datagrams_sent;
  const std::uint64_t sends = after.socket_sends - before.socket_sends;
  EXPECT_GE(datagrams, static_cast<std::uint64_t>(kPlayers));
  // The service thread's own rounds meanwhile (a keep-alive) may add a send or two.
  EXPECT_LE(sends * 4, datagrams) << "sent together, not one by one";
  for (int i = 0; i < kPlayers; i++) {
    MpTestPacket p;
    ASSERT_TRUE(MpTestWaitForId(players[i]->get(), ID_USER_PACKET_ENUM, &p));
    EXPECT_EQ(p.data, Message(ID_USER_PACKET_ENUM, 40, i));
    EXPECT_EQ(p.guid, server.Guid());
  }
}

TEST(MpNetPeerLinks, ConnectionPacketsCannotComeFromAnotherSystem) {
  MpTestPeer a, b;
  Connect(a, b);
  LogReset();
  const unsigned char faked[] = {ID_DISCONNECTION_NOTIFICATION, ID_CONNECTION_LOST, ID_NEW_INCOMING_CONNECTION,
                                 ID_NAT_PUNCHTHROUGH_SUCCEEDED, 133};
  for (unsigned char id : faked)
    ASSERT_TRUE(SendTo(a, b, std::string(1, static_cast<char>(id)) + "fake"));
  ASSERT_TRUE(SendTo(a, b, "\xC9" "real"));
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC9" "real");
  EXPECT_TRUE(LogContains("MpNet> Message of 5 bytes starting with 21"));
  EXPECT_EQ(b->GetConnectionState(a.Guid()), IS_CONNECTED);
}

TEST(MpNetPeerLinks, APeerPastItsIncomingMaximumIsRefusedWithNoFreeIncomingConnections) {
  MpTestPeer a(4), b, c;
  a->SetMaximumIncomingConnections(1);
  Connect(b, a);
  ASSERT_TRUE(c.ConnectTo(a));
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(c.get(), &p));
  EXPECT_EQ(p.id, ID_NO_FREE_INCOMING_CONNECTIONS);
  EXPECT_EQ(p.address, a.Address());
  EXPECT_EQ(c->GetConnectionState(a.Address()), IS_NOT_CONNECTED);
  // Our own connections out do not count against the incoming maximum.
  Connect(a, c);
  a->SetMaximumIncomingConnections(2);
  MpTestPeer d;
  Connect(d, a);
  EXPECT_EQ(a->NumberOfConnections(), 3);
}

TEST(MpNetPeerLinks, AttemptsTimeOutOnTheEngineClockAndACancelledOneReportsNothing) {
  MpTestClock clock;
  MpTestPeer a;
  const std::uint16_t silent1 = MpTestUnusedPort(), silent2 = MpTestUnusedPort();
  ASSERT_NE(silent1, silent2);
  ASSERT_EQ(a->Connect("127.0.0.1", silent1), CONNECTION_ATTEMPT_STARTED);
  ASSERT_EQ(a->Connect("127.0.0.1", silent2), CONNECTION_ATTEMPT_STARTED);
  const MpNetSystemAddress cancelled(INADDR_LOOPBACK, silent2);
  EXPECT_EQ(a->GetConnectionState(cancelled), IS_CONNECTING);
  a->CancelConnectionAttempt(cancelled);
  EXPECT_EQ(a->GetConnectionState(cancelled), IS_NOT_CONNECTED);
  clock.Advance(6.5);  // 12 attempts 500 ms apart
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(a.get(), &p));
  EXPECT_EQ(p.id, ID_CONNECTION_ATTEMPT_FAILED);
  EXPECT_EQ(p.address.GetPort(), silent1);
  EXPECT_EQ(a->GetConnectionState(p.address), IS_NOT_CONNECTED);
  EXPECT_FALSE(MpTestNextPacket(a.get(), &p, 1.0)) << "unexpected packet " << int(p.id);
}

TEST(MpNetPeerLinks, ACloseReachesTheOtherSideAsADisconnectionNotification) {
  MpTestPeer a, b, c;
  Connect(a, b);
  Connect(c, b);
  a->CloseConnection(b.Guid(), true);
  EXPECT_NE(a->GetConnectionState(b.Guid()), IS_CONNECTED);
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.id, ID_DISCONNECTION_NOTIFICATION);
  EXPECT_EQ(p.guid, a.Guid());
  // The side that closed hears nothing.
  EXPECT_FALSE(MpTestNextPacket(a.get(), &p, 0.5));
  // A shutdown with a wait notifies every connection.
  const MpNetGuid c_guid = c.Guid();
  c->Shutdown(1000);
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.id, ID_DISCONNECTION_NOTIFICATION);
  EXPECT_EQ(p.guid, c_guid);
  EXPECT_EQ(b->NumberOfConnections(), 0);
}

TEST(MpNetPeerLinks, ASilentPeerIsLostOnTheEngineClockWhileLiveOnesStay) {
  MpTestClock clock;
  MpTestPeer a, b, c;
  Connect(a, b);
  Connect(a, c);
  const MpNetGuid gone = b.Guid();
  b->Shutdown(0);  // no notification: b just falls silent
  MpTestPacket p;
  ASSERT_TRUE(MpTestAdvanceUntilId(clock, a.get(), ID_CONNECTION_LOST, &p));
  EXPECT_EQ(p.guid, gone);
  EXPECT_EQ(a->GetConnectionState(gone), IS_NOT_CONNECTED);
  // c kept talking through the jump of the clock.
  EXPECT_EQ(a->GetConnectionState(c.Guid()), IS_CONNECTED);
  EXPECT_EQ(c->GetConnectionState(a.Guid()), IS_CONNECTED);
  ASSERT_TRUE(SendTo(c, a, "\xCA" "still here"));
  ASSERT_TRUE(MpTestNextPacket(a.get(), &p));
  EXPECT_EQ(p.data, "\xCA" "still here");
}

// A server's scans look only up to its highest slot in use: a connection
// above slots that have emptied still gets its messages, is still found
// lost, and a newcomer takes a slot below it.
TEST(MpNetPeerLinks, AConnectionAboveEmptiedSlotsIsStillServedAndFoundLost) {
  MpTestClock clock;
  MpTestPeer server, first, second, last, newcomer;
  Connect(first, server);
  Connect(second, server);
  Connect(last, server);
  MpTestPacket p;
  for (MpTestPeer* gone : {&first, &second}) {
    const MpNetGuid guid = gone->Guid();
    (*gone)->CloseConnection(server.Guid(), true);
    ASSERT_TRUE(MpTestWaitForId(server.get(), ID_DISCONNECTION_NOTIFICATION, &p));
    EXPECT_EQ(p.guid, guid);
  }
  ASSERT_TRUE(SendTo(server, last, "Ê" "to the last"));
  ASSERT_TRUE(MpTestNextPacket(last.get(), &p));
  EXPECT_EQ(p.data, "Ê" "to the last");
  ASSERT_TRUE(SendTo(last, server, "Ë" "from the last"));
  ASSERT_TRUE(MpTestNextPacket(server.get(), &p));
  EXPECT_EQ(p.data, "Ë" "from the last");
  Connect(newcomer, server);
  const MpNetGuid silent = last.Guid();
  last->Shutdown(0);
  ASSERT_TRUE(MpTestAdvanceUntilId(clock, server.get(), ID_CONNECTION_LOST, &p));
  EXPECT_EQ(p.guid, silent);
  ASSERT_TRUE(SendTo(newcomer, server, "Ì" "still here"));
  ASSERT_TRUE(MpTestNextPacket(server.get(), &p));
  EXPECT_EQ(p.data, "Ì" "still here");
}

TEST(MpNetPeerLinks, ConnectAnswersForAnEndpointAlreadyConnectedOrBeingConnected) {
  MpTestPeer a, b;
  const std::uint16_t silent = MpTestUnusedPort();
  ASSERT_EQ(a->Connect("127.0.0.1", silent), CONNECTION_ATTEMPT_STARTED);
  EXPECT_EQ(a->Connect("127.0.0.1", silent), CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS);
  ASSERT_TRUE(a.ConnectTo(b));
  ASSERT_TRUE(MpTestWaitForId(a.get(), ID_CONNECTION_REQUEST_ACCEPTED));
  EXPECT_EQ(a->Connect("127.0.0.1", b.Port()), ALREADY_CONNECTED_TO_ENDPOINT);
  EXPECT_EQ(a->Connect("", b.Port()), INVALID_PARAMETER);
  EXPECT_EQ(a->Connect("127.0.0.1", 0), INVALID_PARAMETER);
  // Nothing to send to before a connection, or to a system we do not know.
  MpTestPeer c;
  EXPECT_FALSE(SendTo(c, b, "\xC8" "x"));
}

TEST(MpNetPeerLinks, SystemsConnectingToEachOtherAtOnceKeepOneConnection) {
  MpTestClock clock;
  MpTestPeer a, b;
  ASSERT_TRUE(a.ConnectTo(b));
  // b's attempt may find a's connection already there.
  const MpNetConnectionAttemptResult second = b->Connect("127.0.0.1", a.Port());
  ASSERT_TRUE(second == CONNECTION_ATTEMPT_STARTED || second == ALREADY_CONNECTED_TO_ENDPOINT)
      << MpNetConnectionAttemptResultName(second);
  std::vector<MpTestPacket> a_events, b_events;
  ASSERT_TRUE(MpTestEventually([&] {
    return a->GetConnectionState(b.Guid()) == IS_CONNECTED && b->GetConnectionState(a.Guid()) == IS_CONNECTED &&
           a->GetConnectionState(b.Address()) == IS_CONNECTED && b->GetConnectionState(a.Address()) == IS_CONNECTED;
  }));
  // The second link closes quietly a while later; messages go through before and after.
  ASSERT_TRUE(SendTo(a, b, "\xC8" "one"));
  ASSERT_TRUE(SendTo(b, a, "\xC8" "two"));
  auto message = [](const std::string& text) { return [text](const MpTestPacket& p) { return p.data == text; }; };
  ASSERT_TRUE(MpTestWaitFor(b.get(), message("\xC8" "one"), nullptr, kMpTestDeadline, &b_events));
  ASSERT_TRUE(MpTestWaitFor(a.get(), message("\xC8" "two"), nullptr, kMpTestDeadline, &a_events));
  clock.Advance(3.5);
  SleepMs(2600);
  ASSERT_TRUE(SendTo(a, b, "\xC8" "three"));
  ASSERT_TRUE(SendTo(b, a, "\xC8" "four"));
  ASSERT_TRUE(MpTestWaitFor(b.get(), message("\xC8" "three"), nullptr, kMpTestDeadline, &b_events));
  ASSERT_TRUE(MpTestWaitFor(a.get(), message("\xC8" "four"), nullptr, kMpTestDeadline, &a_events));
  EXPECT_EQ(a->NumberOfConnections(), 1);
  EXPECT_EQ(b->NumberOfConnections(), 1);
  for (const auto* events : {&a_events, &b_events}) {
    for (const MpTestPacket& p : *events) {
      EXPECT_TRUE(p.id == ID_CONNECTION_REQUEST_ACCEPTED || p.id == ID_NEW_INCOMING_CONNECTION)
          << "unexpected " << MpNetMessageIdName(p.id);
    }
    EXPECT_FALSE(events->empty());
  }
}

TEST(MpNetPeerLinks, ReceivedPacketsCanBePushedBackToTheFrontOrTheEnd) {
  MpTestPeer a, b;
  Connect(a, b);
  for (const char* m : {"\xC8" "1", "\xC8" "2"}) ASSERT_TRUE(SendTo(a, b, m));
  MpNetPacket *first = nullptr, *second = nullptr;
  ASSERT_TRUE(MpTestEventually([&] { return (first = b->Receive()) != nullptr; }));
  ASSERT_TRUE(MpTestEventually([&] { return (second = b->Receive()) != nullptr; }));
  EXPECT_EQ(first->data[1], '1');
  b->PushBackPacket(first, false);
  b->PushBackPacket(second, true);
  EXPECT_EQ(b->Receive(), second);
  EXPECT_EQ(b->Receive(), first);
  EXPECT_EQ(b->Receive(), nullptr);
  b->DeallocatePacket(first);
  b->DeallocatePacket(second);
}

TEST(MpNetPeerLinks, AWaitingReceiverWakesForAMessageSentWhileItWaits) {
  MpTestPeer a, b;
  Connect(a, b);
  // Nothing to wait for: the wait ends empty-handed.
  EXPECT_FALSE(b->WaitForPacket(20));
  std::thread sender([&] {
    SleepMs(100);
    SendTo(a, b, "\xC8" "w");
  });
  const bool got = WaitInWaitForPacket(b.get());
  sender.join();
  ASSERT_TRUE(got);
  MpNetPacket* p = b->Receive();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data[1], 'w');
  b->DeallocatePacket(p);
}

// A UDP forwarder on 127.0.0.1 between one peer (which connects to Port())
// and another: each datagram waits delay_ms on its way, either way, and the
// first `drops` datagrams of the first peer that carry `marker` are lost.
class LossyForwarder {
 public:
  LossyForwarder(std::uint16_t to_port, int delay_ms, std::string marker, int drops)
      : delay_(delay_ms), marker_(std::move(marker)), drops_(drops) {
    front_ = Bound();
    back_ = Bound();
    to_.sin_family = AF_INET;
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to_.sin_port = htons(to_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LossyForwarder() {
    stop_ = true;
    thread_.join();
    close(front_);
    close(back_);
  }
  std::uint16_t Port() const {
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    getsockname(front_, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
  int Dropped() const { return dropped_.load(); }

 private:
  struct Held {
    std::chrono::steady_clock::time_point due;
    bool to_back;
    std::string bytes;
  };
  static int Bound() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return fd;
  }
  void Run() {
    std::deque<Held> held;  // in the order of their due times: one delay for all
    char buffer[65536];
    while (!stop_) {
      const auto now = std::chrono::steady_clock::now();
      while (!held.empty() && held.front().due <= now) {
        const Held& h = held.front();
        const sockaddr_in& to = h.to_back ? to_ : from_;
        sendto(h.to_back ? back_ : front_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof(to));
        held.pop_front();
      }
      int wait = 10;
      if (!held.empty()) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - now).count() + 1;
        wait = static_cast<int>(std::min<long long>(wait, ms));
      }
      pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
      if (poll(fds, 2, wait) <= 0) continue;
      for (int k = 0; k < 2; k++) {
        if (!(fds[k].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t n = sizeof(from);
        const ssize_t r = recvfrom(fds[k].fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (r <= 0) continue;
        std::string bytes(buffer, static_cast<size_t>(r));
        if (k == 0) {
          from_ = from;
          if (dropped_ < drops_ && bytes.find(marker_) != std::string::npos) {
            dropped_++;
            continue;
          }
        }
        held.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_), k == 0, bytes});
      }
    }
  }

  const int delay_;
  const std::string marker_;
  const int drops_;
  int front_ = -1, back_ = -1;
  sockaddr_in to_{}, from_{};
  std::atomic<int> dropped_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A reliable message lost several times in a row on a slow link (a 300 ms
// round trip) is resent about once a round trip, not after ever longer
// waits: it arrives, and the messages behind it with it, well within the
// 10 s of silence after which a link counts as lost.
TEST(MpNetPeerLinks, AMessageLostSixTimesInARowArrivesWellWithinTheSilenceThatEndsALink) {
  MpTestClock clock;  // held still: only real time passes
  MpTestPeer a, b;
  const std::string lost = "\xC9" "lost six times in a row, then through";
  LossyForwarder relay(b.Port(), 150, lost, 6);
  ASSERT_EQ(a->Connect("127.0.0.1", relay.Port()), CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(MpTestWaitForId(a.get(), ID_CONNECTION_REQUEST_ACCEPTED));
  MpTestPacket p;
  ASSERT_TRUE(MpTestWaitForId(b.get(), ID_NEW_INCOMING_CONNECTION, &p));
  const MpNetGuid a_guid = p.guid;
  // A few round trips, so that both sides know the link's round-trip time.
  for (int i = 0; i < 8; i++) {
    const std::string m = Message(200, 20, i);
    ASSERT_TRUE(SendTo(a, b, m));
    ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
    ASSERT_EQ(p.data, m);
    ASSERT_NE(b->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, a_guid), 0u);
    ASSERT_TRUE(MpTestNextPacket(a.get(), &p));
    ASSERT_EQ(p.data, m);
  }
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(SendTo(a, b, lost));
  ASSERT_TRUE(SendTo(a, b, "\xCA" "behind it"));
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  EXPECT_EQ(p.data, lost);
  EXPECT_EQ(relay.Dropped(), 6);
  EXPECT_LT(seconds, 10.0);
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xCA" "behind it");
  EXPECT_EQ(a->GetConnectionState(b.Guid()), IS_CONNECTED);
  EXPECT_EQ(b->GetConnectionState(a_guid), IS_CONNECTED);
}

// An idle connection: the service threads sleep on their sockets between
// ENet's keep-alive pings (every half second of silence) and their
// acknowledgements; a thread that looked every few milliseconds would wake
// hundreds of times meanwhile. Nothing but an upper bound is counted, which
// a busy machine only makes easier to keep.
TEST(MpNetPeerRest, TheServiceThreadsOfAnIdleConnectionSleepBetweenTheKeepAlives) {
  MpTestClock clock;  // held still: only real time passes
  MpTestPeer a, b;
  Connect(a, b);
  const std::uint64_t a0 = a->GetServiceWakeups(), b0 = b->GetServiceWakeups();
  SleepMs(1500);
  EXPECT_LE(a->GetServiceWakeups() - a0, 40u);
  EXPECT_LE(b->GetServiceWakeups() - b0, 40u);
  EXPECT_EQ(a->GetConnectionState(b.Guid()), IS_CONNECTED);
  // Rested, they hear a message at once.
  ASSERT_TRUE(SendTo(a, b, "\xC8" "after the rest"));
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC8" "after the rest");
}

// A loop that reads its messages (twice in a row: a poll) and then waits
// leaves the socket to the service thread, which rests on it already: the
// wait does not wake the thread for nothing each time. A message sent while
// the loop waits still comes at once.
TEST(MpNetPeerRest, ALoopThatReadsThenWaitsLeavesTheServiceThreadAsleep) {
  MpTestClock clock;  // held still: only real time passes
  MpTestPeer a, b;
  Connect(a, b);
  const int kRounds = 60;
  const std::uint64_t b0 = b->GetServiceWakeups();
  for (int i = 0; i < kRounds; i++) {
    ASSERT_EQ(b->Receive(), nullptr);
    ASSERT_EQ(b->Receive(), nullptr);
    EXPECT_FALSE(b->WaitForPacket(20));
  }
  // The keep-alives and their acknowledgements wake it a few times a second.
  EXPECT_LT(b->GetServiceWakeups() - b0, static_cast<std::uint64_t>(kRounds / 2));
  ASSERT_EQ(b->Receive(), nullptr);
  ASSERT_EQ(b->Receive(), nullptr);
  std::thread sender([&] {
    SleepMs(50);
    SendTo(a, b, "\xC8" "while waiting");
  });
  const bool got = WaitInWaitForPacket(b.get());
  sender.join();
  ASSERT_TRUE(got);
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC8" "while waiting");
}

// A loop that waits for its messages reads the socket itself: a datagram
// wakes the waiting caller alone, not the service thread and then the
// caller. A caller that stops waiting leaves the socket to the service
// thread again, which then queues what comes with nobody calling.
TEST(MpNetPeerRest, AWaitingLoopReadsItsMessagesItselfAndLeavesThemToTheServiceThreadWhenItStops) {
  MpTestClock clock;  // held still: only real time passes
  MpTestPeer a, b;
  Connect(a, b);
  const std::uint64_t b0 = b->GetServiceWakeups();
  const int kMessages = 40;
  for (int i = 0; i < kMessages; i++) {
    ASSERT_TRUE(SendTo(a, b, Message(0xC8, 16, i)));
    ASSERT_TRUE(WaitInWaitForPacket(b.get()));
    MpTestPacket p;
    ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
    EXPECT_EQ(p.data, Message(0xC8, 16, i));
  }
  // A machine that holds the loop up for long only gives the thread a few.
  EXPECT_LT(b->GetServiceWakeups() - b0, static_cast<std::uint64_t>(kMessages / 4));
  // A loop that finds a message queued already (the thread was quicker to
  // it) still leaves the next ones to be read by itself: the thread does
  // not take them meanwhile.
  std::uint64_t b1 = 0;
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(SendTo(a, b, Message(0xC9, 16, i)));
    if (i == 0) {
      // A while without a caller: the thread takes this one.
      SleepMs(600);
      ASSERT_TRUE(MpTestEventually([&] { return b->GetQueuedPacketCount() > 0; }));
    } else {
      SleepMs(30);
      EXPECT_EQ(b->GetQueuedPacketCount(), 0) << i << ": the thread read it";
    }
    ASSERT_TRUE(WaitInWaitForPacket(b.get()));
    MpTestPacket p;
    ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
    EXPECT_EQ(p.data, Message(0xC9, 16, i));
    if (i == 0) b1 = b->GetServiceWakeups();
  }
  // The next datagram wakes it once more, to leave the socket.
  EXPECT_LE(b->GetServiceWakeups() - b1, 2u);
  ASSERT_TRUE(SendTo(a, b, "\xC8" "nobody waits"));
  ASSERT_TRUE(MpTestEventually([&] { return b->GetQueuedPacketCount() > 0; }));
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC8" "nobody waits");
}

// A caller that waits elsewhere (an event loop, a worker's condition
// variable) learns of each packet from the arrival callback, called once the
// packet is in the queue; a callback cleared or replaced is not called.
TEST(MpNetPeerRest, TheArrivalCallbackTellsAWaiterOfEachPacket) {
  MpTestPeer a, b;
  Connect(a, b);
  struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    size_t queued = 0;
    MpNetPeer* peer = nullptr;
    static void Arrived(void* context) {
      Waiter* w = static_cast<Waiter*>(context);
      {
        std::lock_guard<std::mutex> l(w->m);
        w->calls++;
        w->queued = w->peer->GetQueuedPacketCount();
      }
      w->cv.notify_all();
    }
    bool WaitFor(int n) {
      std::unique_lock<std::mutex> l(m);
      return cv.wait_for(l, std::chrono::seconds(30), [&] { return calls >= n; });
    }
  } w, other;
  w.peer = other.peer = b.get();
  b->SetArrivalCallback(Waiter::Arrived, &w);
  ASSERT_TRUE(SendTo(a, b, "\xC8" "one"));
  ASSERT_TRUE(w.WaitFor(1)) << "no callback for the message";
  EXPECT_GE(w.queued, 1u) << "the packet waits in the queue when the callback comes";
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC8" "one");
  // A new owner's callback; the old owner's clear leaves it in place.
  b->SetArrivalCallback(Waiter::Arrived, &other);
  b->ClearArrivalCallback(&w);
  ASSERT_TRUE(SendTo(a, b, "\xC8" "two"));
  ASSERT_TRUE(other.WaitFor(1));
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC8" "two");
  b->ClearArrivalCallback(&other);
  ASSERT_TRUE(SendTo(a, b, "\xC8" "three"));
  ASSERT_TRUE(MpTestNextPacket(b.get(), &p));
  EXPECT_EQ(p.data, "\xC8" "three");
  std::lock_guard<std::mutex> l1(w.m), l2(other.m);
  EXPECT_EQ(w.calls, 1);
  EXPECT_EQ(other.calls, 1);
}

TEST(MpNetPeerLinks, StartupRefusesABusyPortNoConnectionsAndASecondStart) {
  MpTestPeer a;
  MpNetPeer* b = MpNetPeer::GetInstance();
  MpNetSocketDescriptor socket;
  strcpy(socket.hostAddress, "127.0.0.1");
  socket.port = a.Port();
  EXPECT_EQ(b->Startup(4, &socket, 1), SOCKET_PORT_ALREADY_IN_USE);
  socket.port = 0;
  EXPECT_EQ(b->Startup(0, &socket, 1), INVALID_MAX_CONNECTIONS);
  EXPECT_EQ(b->Startup(4, &socket, 1), RAKNET_STARTED);
  EXPECT_EQ(b->Startup(4, &socket, 1), RAKNET_ALREADY_STARTED);
  EXPECT_TRUE(MpNetIsGuidValid(b->GetMyGUID()));
  EXPECT_NE(b->GetMyGUID(), a.Guid());
  b->Shutdown(0);
  EXPECT_FALSE(b->IsActive());
  EXPECT_EQ(b->GetMyGUID(), UNASSIGNED_RAKNET_GUID);
  MpNetPeer::DestroyInstance(b);
}

int ThreadsOfThisProcess() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') n++;
    closedir(d);
  }
  return n;
}

TEST(MpNetPeerLinks, OneThreadKeepsSeveralOwnerServicedPeersGoingThroughTheirSockets) {
  MpTestPeer server;
  const int kPeers = 3;
  std::vector<MpNetPeer*> peers;
  std::vector<pollfd> fds;
  const int threads_before = ThreadsOfThisProcess();
  for (int i = 0; i < kPeers; i++) {
    MpNetPeer* p = MpNetPeer::GetInstance();
    peers.push_back(p);
    EXPECT_EQ(p->GetSocketDescriptor(), -1);
    ASSERT_TRUE(p->SetServicedByOwner(true));
    MpNetSocketDescriptor socket;
    strcpy(socket.hostAddress, "127.0.0.1");
    ASSERT_EQ(p->Startup(4, &socket, 1), RAKNET_STARTED);
    EXPECT_FALSE(p->SetServicedByOwner(false)) << "the mode is fixed once started";
    ASSERT_GE(p->GetSocketDescriptor(), 0);
    fds.push_back(pollfd{p->GetSocketDescriptor(), POLLIN, 0});
    ASSERT_EQ(p->Connect("127.0.0.1", server.Port()), CONNECTION_ATTEMPT_STARTED);
  }
  EXPECT_EQ(ThreadsOfThisProcess(), threads_before) << "an owner-serviced peer started a thread";

  // The owner's loop: wait on every socket, service the readable peers (and
  // all of them now and then, for resends and time), take what arrived.
  std::vector<std::vector<std::string>> got(kPeers);
  auto serve_until = [&](const std::function<bool()>& done, const char* what) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kMpTestDeadline));
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return ::testing::AssertionFailure() << "never: " << what;
      for (pollfd& f : fds) f.revents = 0;
      poll(fds.data(), fds.size(), 10);
      for (int i = 0; i < kPeers; i++) {
        peers[i]->Service();
        while (MpNetPacket* p = peers[i]->Receive()) {
          got[i].emplace_back(reinterpret_cast<const char*>(p->data), p->length);
          MpNetPeer::DeallocatePacket(p);
        }
      }
    }
    return ::testing::AssertionSuccess();
  };
  auto all_got = [&](const std::string& m) {
    return [&, m] {
      for (const auto& g : got)
        if (std::find(g.begin(), g.end(), m) == g.end()) return false;
      return true;
    };
  };
  ASSERT_TRUE(serve_until(all_got(std::string(1, static_cast<char>(ID_CONNECTION_REQUEST_ACCEPTED))),
                          "every peer connected"));
  for (int i = 0; i < kPeers; i++) {
    MpTestPacket p;
    ASSERT_TRUE(MpTestWaitForId(server.get(), ID_NEW_INCOMING_CONNECTION, &p));
    const std::string m = "\xC8" "hello";
    ASSERT_NE(server->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, p.guid), 0u);
  }
  ASSERT_TRUE(serve_until(all_got("\xC8" "hello"), "every peer got the server's message"));
  // Each answers; the server hears all three.
  for (MpNetPeer* p : peers) {
    const std::string m = "\xC9" "back";
    ASSERT_NE(p->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Guid()), 0u);
  }
  for (int i = 0; i < kPeers; i++) {
    MpTestPacket p;
    ASSERT_TRUE(MpTestWaitForId(server.get(), 0xC9, &p)) << "answer " << i;
  }
  // With no thread to read the socket, a waiting receiver reads it itself.
  const std::string m = "\xCA" "wait";
  ASSERT_NE(server->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, peers[0]->GetMyGUID()),
            0u);
  bool waited = false;
  for (int i = 0; i < 300 && !waited; i++) waited = peers[0]->WaitForPacket(100);
  ASSERT_TRUE(waited) << "the waiting owner-serviced peer never saw the message";
  MpNetPacket* p = peers[0]->Receive();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->data), p->length), m);
  MpNetPeer::DeallocatePacket(p);
  for (MpNetPeer* q : peers) MpNetPeer::DestroyInstance(q);
}

// A plug-in that records the datagrams of its kinds.
class RecordingPlugin : public MpNetPlugin {
 public:
  bool OnUnconnectedDatagram(MpNetPeer*, const MpNetSystemAddress& from, std::uint8_t kind,
                             const std::uint8_t* payload, size_t length) override {
    std::lock_guard<std::mutex> g(lock);
    got.push_back({kind, std::string(reinterpret_cast<const char*>(payload), length), from});
    return kind == 2;
  }
  struct Datagram {
    int kind;
    std::string payload;
    MpNetSystemAddress from;
  };
  size_t Count() {
    std::lock_guard<std::mutex> g(lock);
    return got.size();
  }
  std::mutex lock;
  std::vector<Datagram> got;
};

TEST(MpNetPeerLinks, UnconnectedDatagramsGoToPluginsOrAreDroppedAfterTheirChecks) {
  MpTestPeer a, b;
  RecordingPlugin plugin;
  a->AttachPlugin(&plugin);
  MpNetWarningFlush(true);  // what earlier tests of this process left in the warnings' budget
  LogReset();
  const std::string punch = "\xC1" "punch";  // a program message: opens the way, then is dropped
  ASSERT_TRUE(b->SendUnconnected(a.Address(), MPNET_UNCONNECTED_MESSAGE, punch.data(), punch.size()));
  EXPECT_FALSE(b->SendUnconnected(a.Address(), MPNET_UNCONNECTED_MESSAGE, "\x10" "no", 3));
  EXPECT_FALSE(b->SendUnconnected(a.Address(), 2, "", 0));
  // A datagram with our magic and another version, straight from a socket.
  const std::uint8_t bad[] = {0x0F, 0xFE, 'F', 'H', 'N', 'U', 9, 2, 'x'};
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to = a.Address().address;
  ASSERT_EQ(sendto(fd, bad, sizeof(bad), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
            static_cast<ssize_t>(sizeof(bad)));
  close(fd);
  ASSERT_TRUE(b->SendUnconnected(a.Address(), 2, "facilitator", 11));
  ASSERT_TRUE(MpTestEventually([&] { return plugin.Count() >= 1; }));
  {
    std::lock_guard<std::mutex> g(plugin.lock);
    ASSERT_EQ(plugin.got.size(), 1u);
    EXPECT_EQ(plugin.got[0].kind, 2);
    EXPECT_EQ(plugin.got[0].payload, "facilitator");
    EXPECT_EQ(plugin.got[0].from, b.Address());
  }
  EXPECT_TRUE(LogContains("(other protocol version)"));
  EXPECT_EQ(a->Receive(), nullptr);
  a->DetachPlugin(&plugin);
}

// An ENet host of its own that speaks the hello protocol by hand (and
// returns the cookie of the handshake, as every client must).
class RawClient {
 public:
  RawClient() {
    ENetAddress any;
    any.host = htonl(INADDR_LOOPBACK);
    any.port = 0;
    host_ = enet_host_create(&any, 1, MPNET_CHANNEL_COUNT, 0, 0);
    // Our peers ask a connection request for its cookie first.
    if (host_) host_->intercept = MpNetEnetCookieIntercept;
  }
  ~RawClient() {
    if (host_) enet_host_destroy(host_);
  }
  // Connects and returns the hello the peer sent.
  bool ConnectTo(std::uint16_t port, MpNetGuid* their_guid) {
    ENetAddress a;
    a.host = htonl(INADDR_LOOPBACK);
    a.port = port;
    peer_ = enet_host_connect(host_, &a, MPNET_CHANNEL_COUNT, 0);
    ENetEvent e;
    if (!Wait(&e, ENET_EVENT_TYPE_CONNECT)) return false;
    if (!Wait(&e, ENET_EVENT_TYPE_RECEIVE)) return false;
    const bool ok = e.channelID == MPNET_CHANNEL_CONTROL &&
                    MpNetReadHello(e.packet->data, e.packet->dataLength, their_guid, nullptr);
    enet_packet_destroy(e.packet);
    return ok;
  }
  void Send(int channel, const std::string& bytes) {
    enet_peer_send(peer_, static_cast<enet_uint8>(channel),
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }
  void SendHello(std::uint64_t g) {
    std::uint8_t hello[MPNET_HELLO_SIZE];
    MpNetWriteHello(hello, MpNetGuid{g, MPNET_UNASSIGNED_SYSTEM_INDEX});
    Send(MPNET_CHANNEL_CONTROL, std::string(reinterpret_cast<char*>(hello), sizeof(hello)));
  }
  // The disconnect's code, or -1 when none came.
  long long WaitForClose() {
    ENetEvent e;
    return Wait(&e, ENET_EVENT_TYPE_DISCONNECT) ? static_cast<long long>(e.data) : -1;
  }
  bool Wait(ENetEvent* e, ENetEventType type) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (enet_host_service(host_, e, 10) > 0) {
        if (e->type == type) return true;
        if (e->type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e->packet);
      }
    }
    return false;
  }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

TEST(MpNetPeerHello, TheOtherSidesHelloIsCheckedBeforeItsConnectionIsReported) {
  MpTestPeer a, b;
  Connect(b, a);
  struct Case {
    const char* name;
    std::function<void(RawClient&)> act;
    long long close_code;  // -1: accepted
  };
  const Case cases[] = {
      {"a new GUID, messages sent before the hello wait for it",
       [](RawClient& r) {
         r.Send(MPNET_CHANNEL_DATA, "\xC8" "early");
         r.SendHello(0x1234567890ULL);
       },
       -1},
      {"our own GUID", [&](RawClient& r) { r.SendHello(a.Guid().g); }, MPNET_CLOSE_BAD_HELLO},
      {"a connected system's GUID", [&](RawClient& r) { r.SendHello(b.Guid().g); }, MPNET_CLOSE_ALREADY_CONNECTED},
      {"GUID 0", [](RawClient& r) { r.SendHello(0); }, MPNET_CLOSE_BAD_HELLO},
      {"a short hello", [](RawClient& r) { r.Send(MPNET_CHANNEL_CONTROL, "FHNP\x01\x01"); }, MPNET_CLOSE_BAD_HELLO},
      {"a connection packet before the hello", [](RawClient& r) { r.Send(MPNET_CHANNEL_DATA, "\x13"); },
       MPNET_CLOSE_BAD_HELLO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient raw;
    MpNetGuid theirs;
    ASSERT_TRUE(raw.ConnectTo(a.Port(), &theirs));
    EXPECT_EQ(theirs, a.Guid());
    c.act(raw);
    if (c.close_code >= 0) {
      EXPECT_EQ(raw.WaitForClose(), c.close_code);
      continue;
    }
    MpTestPacket p;
    ASSERT_TRUE(MpTestNextPacket(a.get(), &p));
    EXPECT_EQ(p.id, ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(p.guid.g, 0x1234567890ULL);
    ASSERT_TRUE(MpTestNextPacket(a.get(), &p));
    EXPECT_EQ(p.data, "\xC8" "early");
    EXPECT_EQ(p.guid.g, 0x1234567890ULL);
    raw.SendHello(0x1234567890ULL);  // a second hello changes nothing
    raw.Send(MPNET_CHANNEL_DATA, "\xC8" "late");
    ASSERT_TRUE(MpTestNextPacket(a.get(), &p));
    EXPECT_EQ(p.data, "\xC8" "late");
  }
  // b kept its connection and its GUID through every attempt to take them.
  EXPECT_EQ(a->GetConnectionState(b.Guid()), IS_CONNECTED);
  EXPECT_EQ(a->GetSystemAddressFromGuid(b.Guid()), b.Address());
}

}  // namespace
