// The limits on new handshakes: the guard's judgement of each connection
// request (a cookie asked for first, then the budgets of an endpoint, an
// address and all), and guarded peers on real sockets: forged requests from
// a player's own address or from thousands of others lock nobody out and
// get back less than they sent, a handshake never completed is dropped, and
// a lost or late cookie on a slow link costs a retry, not the connection.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "MpNetHandshakeGuard.h"
#include "MpNetLinks.h"
#include "MpNetPeer.h"
#include "MpNetTestPeers.h"
#include "MpNetTestRelay.h"

namespace {

const std::uint8_t kSecret[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

std::vector<std::uint8_t> Request(std::uint32_t id, std::uint32_t cookie = 0) {
  std::vector<std::uint8_t> d(MPNET_ENET_CONNECT_SIZE);
  MpNetWriteEnetConnect(d.data(), id, cookie);
  return d;
}

// A socket bound to ip (host order), any port.
int SocketOn(std::uint32_t ip) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(ip);
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

sockaddr_in LoopbackPort(std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return to;
}

// The bytes waiting on a socket, read and counted.
size_t DrainBytes(int fd, int* datagrams = nullptr) {
  size_t bytes = 0;
  char buffer[2048];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0) {
    bytes += static_cast<size_t>(n);
    if (datagrams) (*datagrams)++;
  }
  return bytes;
}

// A peer on 127.0.0.1 with the limits given, destroyed with the holder.
struct GuardedPeer {
  explicit GuardedPeer(const MpNetHandshakeLimits& l, unsigned connections = 8) {
    peer = MpNetPeer::GetInstance();
    peer->SetHandshakeLimits(l);
    MpNetSocketDescriptor d;
    snprintf(d.hostAddress, sizeof(d.hostAddress), "127.0.0.1");
    started = peer->Startup(connections, &d, 1) == RAKNET_STARTED;
    peer->SetMaximumIncomingConnections(static_cast<unsigned short>(connections));
  }
  ~GuardedPeer() { MpNetPeer::DestroyInstance(peer); }
  std::uint16_t Port() const { return peer->GetMyBoundAddress().GetPort(); }
  MpNetPeer* peer = nullptr;
  bool started = false;
};

// A peer of ours bound to a loopback address of its own, connecting.
struct ClientFrom {
  explicit ClientFrom(const char* ip) {
    peer = MpNetPeer::GetInstance();
    MpNetSocketDescriptor d;
    snprintf(d.hostAddress, sizeof(d.hostAddress), "%s", ip);
    started = peer->Startup(2, &d, 1) == RAKNET_STARTED;
  }
  ~ClientFrom() { MpNetPeer::DestroyInstance(peer); }
  MpNetPeer* peer = nullptr;
  bool started = false;
};

TEST(MpNetHandshakeGuard, ARequestPassesOnlyWithItsCookieAndWithinItsBudgets) {
  MpNetHandshakeLimits l;
  l.per_endpoint_rate = 1;
  l.per_endpoint_burst = 2;
  l.per_address_rate = 1;
  l.per_address_burst = 3;
  l.global_rate = 1;
  l.global_burst = 4;
  l.cookie_seconds = 10;
  MpNetHandshakeGuard guard(l, kSecret);
  const std::uint32_t ip = 0x7F000001;
  double now = 1000;
  std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE];
  size_t answer_length = 0;
  auto admit = [&](const std::vector<std::uint8_t>& d, std::uint32_t from, std::uint16_t port) {
    return guard.Admit(d.data(), d.size(), from, port, now, answer, &answer_length);
  };
  auto cookie = [&](std::uint32_t from, std::uint16_t port, std::uint32_t id) {
    return guard.CookieFor(from, port, id, now);
  };

  // A request without a cookie is answered with one, in fewer bytes, and
  // the answer reads back as a cookie answer of this request.
  ASSERT_EQ(admit(Request(11), ip, 4000), MpNetHandshakeGuard::ANSWER);
  ASSERT_EQ(answer_length, static_cast<size_t>(MPNET_COOKIE_ANSWER_SIZE));
  EXPECT_LT(answer_length, Request(11).size());
  std::uint8_t kind = 0;
  const std::uint8_t* payload = nullptr;
  size_t payload_length = 0;
  ASSERT_EQ(MpNetReadUnconnected(answer, answer_length, &kind, &payload, &payload_length, nullptr), 1);
  EXPECT_EQ(kind, MPNET_UNCONNECTED_COOKIE);
  std::uint32_t id = 0, given = 0;
  ASSERT_TRUE(MpNetReadCookieAnswer(payload, payload_length, &id, &given));
  EXPECT_EQ(id, 11u);
  EXPECT_EQ(given, cookie(ip, 4000, 11));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> request;
    std::uint32_t ip;
    std::uint16_t port;
    MpNetHandshakeGuard::Verdict verdict;
  };
  const Case cases[] = {
      {"the cookie returned", Request(11, cookie(ip, 4000, 11)), ip, 4000, MpNetHandshakeGuard::PASS},
      {"another endpoint's cookie", Request(11, cookie(ip, 4000, 11)), ip, 4001, MpNetHandshakeGuard::ANSWER},
      {"another request's cookie", Request(12, cookie(ip, 4000, 11)), ip, 4000, MpNetHandshakeGuard::ANSWER},
      {"another address's cookie", Request(11, cookie(ip, 4000, 11)), ip + 1, 4000, MpNetHandshakeGuard::ANSWER},
      {"the endpoint's second", Request(13, cookie(ip, 4000, 13)), ip, 4000, MpNetHandshakeGuard::PASS},
      {"the endpoint's third: over its budget", Request(14, cookie(ip, 4000, 14)), ip, 4000, MpNetHandshakeGuard::DROP},
      {"the address's third, from another port", Request(15, cookie(ip, 4001, 15)), ip, 4001, MpNetHandshakeGuard::PASS},
      {"the address's fourth: over its budget", Request(16, cookie(ip, 4002, 16)), ip, 4002, MpNetHandshakeGuard::DROP},
      {"another address: the fourth of all", Request(17, cookie(ip + 1, 4000, 17)), ip + 1, 4000, MpNetHandshakeGuard::PASS},
      {"the fifth of all: over", Request(18, cookie(ip + 2, 4000, 18)), ip + 2, 4000, MpNetHandshakeGuard::DROP},
  };
  for (const Case& c : cases) EXPECT_EQ(admit(c.request, c.ip, c.port), c.verdict) << c.what;

  // A cookie holds for its period and the next, then is answered afresh.
  now += 20;
  const std::uint32_t old = cookie(ip + 3, 4000, 21);
  now += 10;
  EXPECT_EQ(admit(Request(21, old), ip + 3, 4000), MpNetHandshakeGuard::PASS) << "a period old";
  now += 10;
  EXPECT_EQ(admit(Request(21, old), ip + 3, 4000), MpNetHandshakeGuard::ANSWER) << "two periods old";

  // A connection's own datagrams pass; a datagram of no connection that is
  // no request is dropped.
  std::vector<std::uint8_t> connected = Request(1);
  connected[0] = 0x80;
  connected[1] = 0x05;
  EXPECT_EQ(admit(connected, ip + 9, 4000), MpNetHandshakeGuard::PASS);
  std::vector<std::uint8_t> other = Request(1);
  other[4] = 3;  // not a CONNECT
  EXPECT_EQ(admit(other, ip + 9, 4000), MpNetHandshakeGuard::DROP);
  const std::vector<std::uint8_t> whole = Request(1);
  EXPECT_EQ(admit(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 20), ip + 9, 4000),
            MpNetHandshakeGuard::DROP)
      << "too short to be a request";

  const MpNetHandshakeGuard::Counters& k = guard.GetCounters();
  EXPECT_EQ(k.answered, 5u);
  EXPECT_EQ(k.over_endpoint, 1u);
  EXPECT_EQ(k.over_address, 1u);
  EXPECT_EQ(k.over_all, 1u);
  EXPECT_EQ(k.cookies_sent, 5u);
  EXPECT_EQ(k.stale_cookies, 4u);
  EXPECT_EQ(k.not_requests, 2u);

  // A guard switched off passes everything.
  MpNetHandshakeLimits off;
  off.enabled = false;
  MpNetHandshakeGuard none(off, kSecret);
  EXPECT_EQ(none.Admit(Request(1).data(), MPNET_ENET_CONNECT_SIZE, ip, 4000, now, answer, &answer_length),
            MpNetHandshakeGuard::PASS);
}

// One address returning its real cookies from 17,000 ports within a
// second, more than the endpoints' table holds: its ports beyond a few
// dozen share one budget, and 27 players of other addresses that come next
// each pass at once (they shared one overflow budget of 1 a second when
// that address could fill the table).
TEST(MpNetHandshakeGuard, ThePortsOfOneAddressCannotFillTheEndpointsTable) {
  MpNetHandshakeLimits l;
  l.global_rate = 1e6;
  l.global_burst = 1e6;
  MpNetHandshakeGuard guard(l, kSecret);
  double now = 1000;
  auto admit = [&](std::uint32_t ip, std::uint16_t port, std::uint32_t id) {
    const std::vector<std::uint8_t> r = Request(id, guard.CookieFor(ip, port, id, now));
    return guard.Admit(r.data(), r.size(), ip, port, now, nullptr, nullptr);
  };
  const std::uint32_t hoarder = 0x7F000009;
  int passed = 0;
  for (std::uint32_t i = 0; i < 17000; i++) {
    now += 0.00001;
    passed += admit(hoarder, static_cast<std::uint16_t>(1024 + i), i + 1) == MpNetHandshakeGuard::PASS ? 1 : 0;
  }
  EXPECT_LE(passed, 32) << "the address's own budget";
  EXPECT_GE(guard.GetCounters().over_endpoint, 17000u - 64u - 6u) << "its ports beyond its share of the table";
  for (std::uint32_t i = 0; i < 27; i++)
    EXPECT_EQ(admit(0x7F010001 + i, 5000, 100000 + i), MpNetHandshakeGuard::PASS) << "player " << i;
  // Once its ports' budgets are full again, the address gets its share back.
  now += 10;
  EXPECT_EQ(admit(hoarder, 60000, 200000), MpNetHandshakeGuard::PASS);
}

// Requests with a player's own address (another port of it, as a forger
// who knows the address but cannot receive there), sent in pairs as an
// ENet client resends, at far more than the address's budget: the player
// still connects, at once, and the forger's pairs take no slot.
TEST(MpNetHandshakeGuard, ForgedRequestsFromAPlayersAddressDoNotLockItOut) {
  MpNetHandshakeLimits l = MpNetServerHandshakeLimits();
  GuardedPeer guarded(l);
  ASSERT_TRUE(guarded.started);
  const std::uint32_t victim = 0x7F000005;  // 127.0.0.5
  const int forger = SocketOn(victim);
  ASSERT_GE(forger, 0);
  const sockaddr_in to = LoopbackPort(guarded.Port());
  std::atomic<bool> stop{false};
  std::atomic<int> pairs{0};
  std::thread flood([&] {
    std::uint32_t id = 1;
    while (!stop) {
      for (int k = 0; k < 10; k++, id++) {
        const std::vector<std::uint8_t> r = Request(id);
        for (int twice = 0; twice < 2; twice++)
          sendto(forger, r.data(), r.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        pairs++;
      }
      DrainBytes(forger);
      usleep(10000);
    }
  });
  ASSERT_TRUE(MpTestEventually([&] { return pairs.load() >= 200; }));
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    ClientFrom client("127.0.0.5");
    ASSERT_TRUE(client.started);
    ASSERT_EQ(client.peer->Connect("127.0.0.1", guarded.Port()), CONNECTION_ATTEMPT_STARTED);
    MpTestPacket p;
    EXPECT_TRUE(MpTestWaitForId(client.peer, ID_CONNECTION_REQUEST_ACCEPTED, &p, 10.0));
  }
  stop = true;
  flood.join();
  close(forger);
  const MpNetHandshakeGuard::Counters c = guarded.peer->GetHandshakeCounters();
  EXPECT_EQ(c.answered, 3u) << "the three players' requests only";
  EXPECT_GE(c.cookies_sent, 400u);
  EXPECT_EQ(c.over_address, 0u);
}

// Requests from 400 loopback addresses (standing for forged sources), each
// answered with one cookie smaller than the request and nothing else: no
// slot, no resent answer; an honest client connects meanwhile.
TEST(MpNetHandshakeGuard, AFloodOfRequestsGetsLessBackThanItSentAndTakesNoSlot) {
  GuardedPeer guarded(MpNetServerHandshakeLimits());
  ASSERT_TRUE(guarded.started);
  const sockaddr_in to = LoopbackPort(guarded.Port());
  std::vector<int> sockets;
  for (int i = 0; i < 400; i++) {
    const int fd = SocketOn(0x7F010000u + static_cast<std::uint32_t>(i + 1));  // 127.1.x.y
    ASSERT_GE(fd, 0);
    sockets.push_back(fd);
  }
  std::atomic<bool> stop{false};
  std::atomic<size_t> sent{0};
  std::thread flood([&] {
    std::uint32_t id = 1;
    while (!stop)
      for (int fd : sockets) {
        const std::vector<std::uint8_t> c = Request(id++);
        if (sendto(fd, c.data(), c.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) > 0)
          sent += c.size();
        if (stop) break;
        usleep(500);
      }
  });
  MpTestPeer client;
  ASSERT_EQ(client->Connect("127.0.0.1", guarded.Port()), CONNECTION_ATTEMPT_STARTED);
  MpTestPacket p;
  EXPECT_TRUE(MpTestWaitForId(client.get(), ID_CONNECTION_REQUEST_ACCEPTED, &p));
  ASSERT_TRUE(MpTestEventually([&] { return sent.load() >= 400u * MPNET_ENET_CONNECT_SIZE; }));
  stop = true;
  flood.join();
  usleep(600000);  // past ENet's first resend (500 ms) of an answer to a handshake it had taken
  size_t back = 0;
  int datagrams = 0;
  for (int fd : sockets) {
    back += DrainBytes(fd, &datagrams);
    close(fd);
  }
  const MpNetHandshakeGuard::Counters c = guarded.peer->GetHandshakeCounters();
  EXPECT_LE(static_cast<size_t>(datagrams), sent.load() / MPNET_ENET_CONNECT_SIZE) << "at most a cookie a request";
  EXPECT_EQ(back, static_cast<size_t>(datagrams) * MPNET_COOKIE_ANSWER_SIZE);
  EXPECT_LE(back * 3, sent.load()) << "under a third of the flood's bytes";
  EXPECT_EQ(c.answered, 1u) << "the honest client's request only";
}

// A handshake that returned its cookie but is never completed is dropped
// after its life: the peer stops resending its answer and frees the slot.
TEST(MpNetHandshakeGuard, AHandshakeNotCompletedIsDroppedAfterItsLife) {
  MpNetHandshakeLimits l;
  l.incomplete_seconds = 0.3;
  GuardedPeer guarded(l, 2);
  ASSERT_TRUE(guarded.started);
  const int fd = SocketOn(INADDR_LOOPBACK);
  ASSERT_GE(fd, 0);
  const sockaddr_in to = LoopbackPort(guarded.Port());
  const std::vector<std::uint8_t> first = Request(77);
  sendto(fd, first.data(), first.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  std::uint8_t answer[64];
  ssize_t n = -1;
  ASSERT_TRUE(MpTestEventually([&] { return (n = recv(fd, answer, sizeof(answer), 0)) > 0; }, 5.0));
  std::uint8_t kind = 0;
  const std::uint8_t* payload = nullptr;
  size_t length = 0;
  std::uint32_t id = 0, cookie = 0;
  ASSERT_EQ(MpNetReadUnconnected(answer, static_cast<size_t>(n), &kind, &payload, &length, nullptr), 1);
  ASSERT_TRUE(MpNetReadCookieAnswer(payload, length, &id, &cookie));
  const std::vector<std::uint8_t> again = Request(77, cookie);
  sendto(fd, again.data(), again.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  ASSERT_TRUE(MpTestEventually([&] { return guarded.peer->GetHandshakeCounters().incomplete == 1; }, 5.0));
  usleep(700000);  // past ENet's first resend of its answer (500 ms), had the handshake lived on
  int answers = 0;
  DrainBytes(fd, &answers);
  EXPECT_EQ(answers, 1) << "ENet's answer once, never resent";
  EXPECT_EQ(guarded.peer->GetHandshakeCounters().answered, 1u);
  close(fd);
}

// Through a relay: the first cookie answer lost, or the request that
// returns it held until its cookie has expired: each costs the client one
// more round, and it connects.
TEST(MpNetHandshakeGuard, ALostOrLateCookieCostsARetryNotTheConnection) {
  struct Case {
    const char* what;
    MpTestRelay::Rule rule;
    bool stale;  // the server sees an expired cookie
  };
  auto is_cookie = [](const std::uint8_t* d, size_t n) {
    std::uint8_t kind = 0;
    return MpNetReadUnconnected(d, n, &kind, nullptr, nullptr, nullptr) == 1 && kind == MPNET_UNCONNECTED_COOKIE;
  };
  auto returns_cookie = [](const std::uint8_t* d, size_t n) {
    std::uint32_t cookie = 0;
    return MpNetReadEnetConnect(d, n, nullptr, &cookie) && cookie != 0;
  };
  std::atomic<int> cookies_seen{0};
  std::atomic<double> release_at{0};
  const Case cases[] = {
      {"the first cookie answer lost",
       [&](bool to_server, const std::uint8_t* d, size_t n, int) {
         return !to_server && is_cookie(d, n) && cookies_seen++ == 0 ? -1.0 : 0.0;
       },
       false},
      {"the first request with its cookie held past the cookie's life, the resends of it lost",
       [&](bool to_server, const std::uint8_t* d, size_t n, int) {
         if (!to_server || !returns_cookie(d, n)) return 0.0;
         const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
         if (release_at == 0) {
           release_at = now + 2.5;
           return 2.5;
         }
         return now < release_at ? -1.0 : 0.0;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cookies_seen = 0;
    release_at = 0;
    MpNetHandshakeLimits l;
    l.cookie_seconds = 1.0;  // valid for 1 to 2 s
    GuardedPeer guarded(l);
    ASSERT_TRUE(guarded.started);
    MpTestRelay relay(guarded.Port(), c.rule);
    ASSERT_TRUE(relay.ok());
    MpTestPeer client;
    ASSERT_EQ(client->Connect("127.0.0.1", relay.Port(), 12, 500), CONNECTION_ATTEMPT_STARTED);
    MpTestPacket p;
    EXPECT_TRUE(MpTestWaitForId(client.get(), ID_CONNECTION_REQUEST_ACCEPTED, &p, 10.0));
    const MpNetHandshakeGuard::Counters k = guarded.peer->GetHandshakeCounters();
    EXPECT_GE(k.cookies_sent, 2u);
    EXPECT_EQ(k.stale_cookies >= 1, c.stale);
  }
}

// The socket is read in batches: a burst of requests costs a few reads, each
// request gets its one cookie, a datagram longer than ENet takes is dropped
// alone, and what a read took ahead of ENet (ENet handles at most 256
// datagrams a round) is work the peer reports, though the socket is empty.
TEST(MpNetHandshakeGuard, ABurstIsReadInBatchesAnsweredOnceARequestAndNothingReadAheadWaits) {
  MpNetPeer* peer = MpNetPeer::GetInstance();
  peer->SetHandshakeLimits(MpNetServerHandshakeLimits());
  ASSERT_TRUE(peer->SetServicedByOwner(true));
  MpNetSocketDescriptor d;
  snprintf(d.hostAddress, sizeof(d.hostAddress), "127.0.0.1");
  ASSERT_EQ(peer->Startup(8, &d, 1), RAKNET_STARTED);
  std::unique_ptr<MpNetPeer, void (*)(MpNetPeer*)> owned(peer, MpNetPeer::DestroyInstance);
  // Room for the whole burst (the system doubles what it is asked for, up to twice its cap).
  EXPECT_TRUE(peer->SetSocketBufferSizes(1 << 20, 1 << 20));
  const sockaddr_in to = LoopbackPort(peer->GetMyBoundAddress().GetPort());
  const int fd = SocketOn(INADDR_LOOPBACK);
  ASSERT_GE(fd, 0);
  auto send = [&](const std::vector<std::uint8_t>& c) {
    return sendto(fd, c.data(), c.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) ==
           static_cast<ssize_t>(c.size());
  };
  // The owner's loop: service when the socket is readable or the peer says
  // it has work, until done() or the deadline.
  auto serve_until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kMpTestDeadline));
    while (!done() && std::chrono::steady_clock::now() < end) {
      pollfd p{peer->GetSocketDescriptor(), POLLIN, 0};
      poll(&p, 1, std::min(100, peer->NextServiceMs()));
      peer->Service();
    }
    return done();
  };

  const int kRequests = 100;
  for (int i = 1; i <= kRequests; i++) ASSERT_TRUE(send(Request(static_cast<std::uint32_t>(i))));
  std::set<std::uint32_t> answered;
  int answers = 0;
  ASSERT_TRUE(serve_until([&] {
    std::uint8_t b[64];
    ssize_t n;
    while ((n = recv(fd, b, sizeof(b), 0)) > 0) {
      std::uint8_t kind = 0;
      const std::uint8_t* payload = nullptr;
      size_t length = 0;
      std::uint32_t id = 0, cookie = 0;
      EXPECT_EQ(n, MPNET_COOKIE_ANSWER_SIZE);
      EXPECT_EQ(MpNetReadUnconnected(b, static_cast<size_t>(n), &kind, &payload, &length, nullptr), 1);
      EXPECT_EQ(kind, MPNET_UNCONNECTED_COOKIE);
      EXPECT_TRUE(MpNetReadCookieAnswer(payload, length, &id, &cookie));
      answered.insert(id);
      answers++;
    }
    return answers >= kRequests;
  }));
  EXPECT_EQ(answers, kRequests);
  EXPECT_EQ(answered.size(), static_cast<size_t>(kRequests)) << "one cookie for each request";
  MpNetPeerStats s = peer->GetStats();
  EXPECT_EQ(s.datagrams_read, static_cast<std::uint64_t>(kRequests));
  EXPECT_LE(s.socket_reads * 4, s.datagrams_read) << "read in batches, not one by one";
  EXPECT_EQ(peer->GetHandshakeCounters().cookies_sent, static_cast<std::uint64_t>(kRequests));

  // More datagrams than ENet handles in a round (our own unconnected ones,
  // which it hands to the peer), one of them too long for ENet.
  const int kOwn = 300;
  const std::uint64_t own_before = s.unconnected_received;
  std::uint8_t message[MPNET_UNCONNECTED_HEADER + 2];
  const std::uint8_t program[2] = {ID_USER_PACKET_ENUM + 10, 1};
  const size_t size = MpNetWriteUnconnected(message, sizeof(message), MPNET_UNCONNECTED_MESSAGE, program, sizeof(program));
  ASSERT_GT(size, 0u);
  for (int i = 0; i < kOwn; i++) {
    if (i == kOwn / 2) {
      ASSERT_TRUE(send(std::vector<std::uint8_t>(ENET_PROTOCOL_MAXIMUM_MTU + 100, 0xFF)));
    }
    ASSERT_TRUE(send(std::vector<std::uint8_t>(message, message + size)));
  }
  auto own = [&] { return peer->GetStats().unconnected_received - own_before; };
  peer->Service();
  pollfd p{peer->GetSocketDescriptor(), POLLIN, 0};
  const bool readable = poll(&p, 1, 0) == 1;
  EXPECT_TRUE(own() == static_cast<std::uint64_t>(kOwn) || readable || peer->NextServiceMs() == 0)
      << "datagrams read ahead wait while the peer says it has nothing to do (" << own() << " of " << kOwn << ")";
  ASSERT_TRUE(serve_until([&] { return own() == static_cast<std::uint64_t>(kOwn); })) << own() << " of " << kOwn;
  close(fd);
}

// A plain ENet host passes the guard only with the cookie intercept.
TEST(MpNetHandshakeGuard, APlainEnetHostConnectsWithTheCookieIntercept) {
  GuardedPeer guarded((MpNetHandshakeLimits()));
  ASSERT_TRUE(guarded.started);
  for (bool intercept : {false, true}) {
    SCOPED_TRACE(intercept);
    ENetAddress any;
    any.host = htonl(INADDR_LOOPBACK);
    any.port = 0;
    ENetHost* host = enet_host_create(&any, 1, MPNET_CHANNEL_COUNT, 0, 0);
    ASSERT_NE(host, nullptr);
    if (intercept) host->intercept = MpNetEnetCookieIntercept;
    ENetAddress a;
    a.host = htonl(INADDR_LOOPBACK);
    a.port = guarded.Port();
    ASSERT_NE(enet_host_connect(host, &a, MPNET_CHANNEL_COUNT, 0), nullptr);
    bool connected = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(intercept ? 10000 : 2000);
    ENetEvent e;
    while (!connected && std::chrono::steady_clock::now() < end)
      if (enet_host_service(host, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
    EXPECT_EQ(connected, intercept);
    enet_host_destroy(host);
  }
}

}  // namespace
