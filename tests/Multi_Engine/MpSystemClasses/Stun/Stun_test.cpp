// The STUN client: its reader of answers (every length checked), its
// requests, the server-name rules, its classification against Debian's
// real STUN server (stund) on loopback addresses, and hostile answers: one
// that points its tests at another host, and one from a source that is not
// the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "MpNetTestPeers.h"
#include "Stun.h"
#include "StunTestServer.h"
#include "TestNetLab.h"

namespace {

std::string Be16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

std::string Attr(unsigned type, const std::string& value) { return Be16(type) + Be16(value.size()) + value; }

std::string Address(unsigned family, unsigned port, const std::string& ip4) {
  return std::string(1, '\0') + static_cast<char>(family) + Be16(port) + ip4;
}

std::string Message(unsigned type, const std::string& attributes, unsigned first_id_byte = 1) {
  std::string id(16, '\x5A');
  id[0] = static_cast<char>(first_id_byte);
  return Be16(type) + Be16(attributes.size()) + id + attributes;
}

const std::string kMapped = Attr(MappedAddress, Address(1, 40000, std::string("\xC0\x00\x02\x07", 4)));

TEST(StunParse, ReadsAnswersAndRefusesEveryBadLength) {
  // A binding answer with an optional attribute of our own kind that is skipped.
  StunMessage m;
  const std::string good = Message(BindResponseMsg, kMapped + Attr(0x8123, "abcd") +
                                                        Attr(XorMappedAddressRfc5389, Address(1, 1, "\1\2\3\4")) +
                                                        Attr(ChangedAddress, Address(1, 3479, std::string("\x7F\0\0\x02", 4))));
  ASSERT_TRUE(stunParseMessage(good.data(), good.size(), &m, 0));
  ASSERT_TRUE(m.hasMappedAddress);
  EXPECT_EQ(m.mappedAddress.ipv4.port, 40000);
  EXPECT_EQ(m.mappedAddress.ipv4.addr, 0xC0000207u);
  ASSERT_TRUE(m.hasChangedAddress);
  EXPECT_EQ(m.changedAddress.ipv4.addr, 0x7F000002u);
  EXPECT_EQ(m.changedAddress.ipv4.port, 3479);

  std::string overrun = Message(BindResponseMsg, kMapped);
  overrun[23] = 9;  // the attribute claims one byte more than there is
  std::string short_length = Message(BindResponseMsg, kMapped);
  short_length[3] = 4;  // the header's length disagrees with the datagram
  struct Case {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"shorter than a header", std::string(19, '\0')},
      {"header length disagrees", short_length},
      {"attribute longer than the message", overrun},
      {"attribute header cut", Message(BindResponseMsg, std::string("\x00\x01\x00", 3))},
      {"address of 7 bytes", Message(BindResponseMsg, Attr(MappedAddress, Address(1, 1, "\1\2\3")))},
      {"IPv6 family", Message(BindResponseMsg, Attr(MappedAddress, Address(2, 1, "\1\2\3\4")))},
      {"unknown family", Message(BindResponseMsg, Attr(SourceAddress, Address(7, 1, "\1\2\3\4")))},
      {"CHANGE-REQUEST of 2 bytes", Message(BindRequestMsg, Attr(ChangeRequest, std::string("\0\4", 2)))},
      {"text of 256 bytes", Message(BindResponseMsg, Attr(ServerName, std::string(256, 'x')))},
      {"text not a multiple of 4", Message(BindResponseMsg, Attr(Username, "abc"))},
      {"integrity of 16 bytes", Message(BindResponseMsg, Attr(MessageIntegrity, std::string(16, 'i')))},
      {"error code over 261 bytes", Message(BindErrorResponseMsg, Attr(ErrorCode, std::string(264, 'e')))},
      {"unknown attributes over 17 bytes", Message(BindErrorResponseMsg, Attr(UnknownAttribute, std::string(20, 'u')))},
      {"unknown mandatory attribute", Message(BindResponseMsg, Attr(0x0030, "abcd"))},
  };
  for (const Case& c : bad) EXPECT_FALSE(stunParseMessage(c.bytes.data(), c.bytes.size(), &m, 0)) << c.what;
}

TEST(StunParse, RequestsAreTwentyEightBytesWithTheTestInTheTransactionId) {
  struct Case {
    int test;
    std::uint32_t change;
  } cases[] = {{1, 0}, {2, ChangeIpFlag}, {3, ChangePortFlag}, {10, 0}, {11, 0}};
  for (const Case& c : cases) {
    StunMessage req;
    stunBuildReqSimple(&req, nullptr, c.change == ChangePortFlag, c.change == ChangeIpFlag,
                       static_cast<unsigned>(c.test));
    char buffer[STUN_MAX_MESSAGE_SIZE];
    const unsigned length = stunEncodeMessage(req, buffer, sizeof(buffer), nullptr, 0);
    ASSERT_EQ(length, 28u) << c.test;
    EXPECT_EQ(std::string(buffer, 4), std::string("\x00\x01\x00\x08", 4));
    EXPECT_EQ(static_cast<unsigned char>(buffer[4]), c.test);
    StunMessage back;
    ASSERT_TRUE(stunParseMessage(buffer, length, &back, 0));
    ASSERT_TRUE(back.hasChangeRequest);
    EXPECT_EQ(back.changeRequest.value, c.change) << c.test;
  }
  char small[27];
  StunMessage req;
  stunBuildReqSimple(&req, nullptr, false, false, 1);
  EXPECT_EQ(stunEncodeMessage(req, small, sizeof(small), nullptr, 0), 0u);
}

TEST(StunParse, ServerNamesTakeADecimalPortInTheAllowedRange) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t port;
  } cases[] = {
      {"127.0.0.1", true, 3478},      {"127.0.0.1:abc", true, 3478}, {"127.0.0.1:80", false, 0},
      {"127.0.0.1:65535", false, 0},  {"127.0.0.1:65534", true, 65534}, {"127.0.0.1:1024", true, 1024},
      {"127.0.0.1:5000x", true, 3478}, {"no-such-host.invalid", false, 0},
      {"", false, 0},                  {":3478", false, 0},
  };
  for (const Case& c : cases) {
    StunAddress4 a = {0, 0};
    EXPECT_EQ(stunParseServerName(c.text, &a, 0), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.addr, 0x7F000001u) << c.text;
  }
}

// Runs the tests until the server answers test 1 (it needs a moment to bind).
NatType Classify(std::uint32_t server, std::uint16_t port, StunAddress4* source, bool* preserve) {
  NatType type = StunTypeBlocked;
  MpTestEventually([&] {
    bool hairpin = false;
    *source = {0, 0};
    type = stunNatType(StunAddress4{port, server}, 0, preserve, &hairpin, MpTestUnusedPort(), source);
    return type != StunTypeBlocked;
  }, 10.0);
  return type;
}

TEST(StunServer, LoopbackIsOpenWithTwoAddressesAndFirewallWithOne) {
  if (!StundInstalled()) GTEST_SKIP() << "stund (Debian's stun-server) is not installed";
  struct Case {
    const char* primary;
    const char* secondary;
    NatType want;
  } cases[] = {{"127.0.0.1", "127.0.0.2", StunTypeOpen}, {"127.0.0.1", nullptr, StunTypeFirewall}};
  for (const Case& c : cases) {
    StundOnLoopback server(c.primary, c.secondary);
    ASSERT_TRUE(server.running());
    StunAddress4 source;
    bool preserve = false;
    EXPECT_EQ(Classify(0x7F000001, server.port(), &source, &preserve), c.want) << (c.secondary ? "two" : "one");
    EXPECT_EQ(source.addr, 0x7F000001u);
    EXPECT_TRUE(preserve);
  }
}

TEST(StunServer, TheQueryReportsThePublicAddressOrZeroWithoutAnAnswer) {
  if (!StundInstalled()) GTEST_SKIP() << "stund (Debian's stun-server) is not installed";
  StundOnLoopback server("127.0.0.1", "127.0.0.2");
  ASSERT_TRUE(server.running());
  const std::uint16_t silent = MpTestUnusedPort();
  TempDir dir;
  TestSettings settings(dir, "{\"StunServer1\": \"127.0.0.1:" + std::to_string(server.port()) +
                                 "\", \"StunServer2\": \"127.0.0.1:" + std::to_string(silent) + "\"}");
  StunAddress4 source;
  bool preserve;
  ASSERT_EQ(Classify(0x7F000001, server.port(), &source, &preserve), StunTypeOpen);

  const std::uint16_t local = MpTestUnusedPort();
  char address[16] = "x";
  std::uint16_t port = 0;
  EXPECT_TRUE(MpSystemGetNetAddressFromStunServer(local, address, &port, 0));
  EXPECT_STREQ(address, "127.0.0.1");
  EXPECT_EQ(port, local);

  // Nobody answers on the second server: blocked, the address 0 and our port.
  EXPECT_FALSE(MpSystemGetNetAddressFromStunServer(local, address, &port, 1));
  EXPECT_STREQ(address, "0.0.0.0");
  EXPECT_EQ(port, local);
}

// Settings that name no STUN server (a LAN without the internet) say so,
// not as an internal error, and the query gives nothing.
TEST(StunServer, NoServerNamedIsSaidAsSuch) {
  TempDir dir;
  TestSettings settings(dir, "{\"StunServer1\": \"\", \"StunServer2\": \"\"}");
  char address[16] = "x";
  std::uint16_t port = 0;
  LogReset();
  for (char which : {0, 1}) EXPECT_FALSE(MpSystemGetNetAddressFromStunServer(MpTestUnusedPort(), address, &port, which));
  EXPECT_TRUE(LogContains("STUN> No STUN server is set (StunServer1)."));
  EXPECT_TRUE(LogContains("STUN> No STUN server is set (StunServer2)."));
  EXPECT_FALSE(LogContains("Internal error"));
}

// A player (10.78.0.2) behind a router namespace that masquerades onto
// its WAN address 5.6.8.2, and stund on 5.6.8.1 and 5.6.8.3 "on the
// internet". Linux's connection tracking lets in only answers from the
// endpoint a datagram went to: a port-dependent filter. Keeping ports, both
// servers see one mapping; random ports give each destination its own.
TEST(StunNat, MasqueradingRoutersAreClassifiedByTheirMappingAndFilter) {
  if (!StundInstalled()) GTEST_SKIP() << "stund (Debian's stun-server) is not installed";
  struct Case {
    const char* masquerade;
    NatType want;
    bool preserves;
  } cases[] = {{"masquerade", StunTypePortDependedFilter, true}, {"masquerade random", StunTypeDependentMapping, false}};
  for (const Case& c : cases) {
    TestNetLab lab;
    if (!lab.ok()) GTEST_SKIP() << lab.why();
    const std::string cli = lab.Add("cli"), rtr = lab.Add("rtr"), srv = lab.Add("srv");
    ASSERT_TRUE(lab.Link(rtr, "lan0", "10.78.0.1/24", cli, "eth0", "10.78.0.2/24"));
    ASSERT_TRUE(lab.Link(rtr, "wan0", "5.6.8.2/24", srv, "eth0", "5.6.8.1/24"));
    ASSERT_TRUE(lab.Run(srv, {"ip", "addr", "add", "5.6.8.3/24", "dev", "eth0"}));
    ASSERT_TRUE(lab.Route(cli, {"default", "via", "10.78.0.1"}));
    ASSERT_TRUE(lab.Run(rtr, {"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}));
    ASSERT_TRUE(lab.Nft(rtr, std::string("table ip nat {\n  chain postrouting {\n"
                                         "    type nat hook postrouting priority 100; policy accept;\n"
                                         "    oifname \"wan0\" ") + c.masquerade + "\n  }\n}\n"));
    ASSERT_TRUE(lab.Start(srv, {"stund", "-h", "5.6.8.1", "-a", "5.6.8.3"}));
    lab.RunInside(cli, [&] {
      StunAddress4 source;
      bool preserve = false;
      const NatType type = Classify(0x05060801, STUN_PORT, &source, &preserve);
      EXPECT_EQ(type, c.want) << c.masquerade;
      EXPECT_EQ(source.addr, 0x05060802u) << c.masquerade;
      if (c.preserves) {
        EXPECT_TRUE(preserve) << c.masquerade;
      }
    });
  }
}

// A UDP socket bound to ip:port for a test (0 when it could not bind).
int BoundSocket(const char* ip, std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

int Pending(int fd) {
  int n = 0;
  char buffer[2048];
  while (recv(fd, buffer, sizeof(buffer), 0) > 0) n++;
  return n;
}

// A binding answer to the request (its transaction id) with a mapped and a
// changed address.
std::string Answer(const char* request, StunAddress4 mapped, StunAddress4 changed) {
  StunMessage m;
  memset(&m, 0, sizeof(m));
  m.msgHdr.msgType = BindResponseMsg;
  memcpy(m.msgHdr.id.octet, request + 4, 16);
  m.hasMappedAddress = true;
  m.mappedAddress.family = 1;
  m.mappedAddress.ipv4 = mapped;
  m.hasChangedAddress = true;
  m.changedAddress.family = 1;
  m.changedAddress.ipv4 = changed;
  char out[STUN_MAX_MESSAGE_SIZE];
  return std::string(out, stunEncodeMessage(m, out, sizeof(out), nullptr, 0));
}

// A server that answers every request from its one address, as a hostile
// one may, naming the changed address given; a catcher on that address
// (with the server's port, where test 10 would go) counts what arrives.
TEST(StunHostile, TestsGoOnlyToTheServersOwnAddresses) {
  const std::uint16_t port = MpTestUnusedPort();
  const int server = BoundSocket("127.0.0.1", port);
  const int catcher = BoundSocket("127.0.1.7", port);  // loopback, but not the server's network
  ASSERT_GE(server, 0);
  ASSERT_GE(catcher, 0);
  std::atomic<bool> stop{false};
  std::thread answering([&] {
    while (!stop) {
      pollfd p = {server, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char request[2048];
      sockaddr_in from{};
      socklen_t n = sizeof(from);
      const ssize_t got = recvfrom(server, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&from), &n);
      if (got < STUN_HEADER_SIZE) continue;
      const std::string a = Answer(request, StunAddress4{ntohs(from.sin_port), ntohl(from.sin_addr.s_addr)},
                                   StunAddress4{static_cast<std::uint16_t>(port + 1), 0x7F000107});
      sendto(server, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
    }
  });
  StunAddress4 source = {0, 0};
  bool preserve = false, hairpin = true;
  const NatType type = stunNatType(StunAddress4{port, 0x7F000001}, 0, &preserve, &hairpin, MpTestUnusedPort(), &source);
  stop = true;
  answering.join();
  EXPECT_EQ(Pending(catcher), 0) << "a test went where the answer pointed";
  EXPECT_EQ(source.addr, 0x7F000001u);
  EXPECT_FALSE(hairpin);
  // Test 2's answers came from the server's own address, where an answer
  // from another address must come: no answer.
  EXPECT_EQ(type, StunTypeFirewall);
  close(server);
  close(catcher);
}

// The server is silent; another host answers test 1 with one of this
// machine's own addresses (as if there were no NAT): without the request's
// transaction id and from the wrong source, that is no answer.
TEST(StunHostile, AnAnswerFromAnotherSourceIsNoAnswer) {
  const std::uint16_t port = MpTestUnusedPort(), local = MpTestUnusedPort();
  const int server = BoundSocket("127.0.0.1", port);
  const int forger = BoundSocket("127.0.0.9", port);
  ASSERT_GE(server, 0);
  ASSERT_GE(forger, 0);
  std::atomic<bool> stop{false};
  std::thread forging([&] {
    char request[STUN_HEADER_SIZE] = {0};
    request[4] = 1;  // test 1; the rest of the id is not known to the forger
    const std::string a = Answer(request, StunAddress4{local, 0x7F000001}, StunAddress4{0, 0});
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(local);
    to.sin_addr.s_addr = htonl(0x7F000001);
    while (!stop) {
      sendto(forger, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      usleep(5000);
    }
  });
  StunAddress4 source = {0, 0};
  bool preserve = false, hairpin = false;
  const NatType type = stunNatType(StunAddress4{port, 0x7F000001}, 0, &preserve, &hairpin, local, &source);
  stop = true;
  forging.join();
  EXPECT_EQ(type, StunTypeBlocked);
  EXPECT_EQ(source.addr, 0u);
  close(server);
  close(forger);
}

TEST(StunHostile, TheServersOtherAddressIsAHostOfItsOwnNetwork) {
  struct Case {
    std::uint32_t server, other;
    bool ok;
  } cases[] = {
      {0x05060801, 0x05060803, true},   {0x7F000001, 0x7F000002, true}, {0x0A000005, 0x0A000006, true},
      {0x05060801, 0x0A000006, false},  {0x05060801, 0x7F000001, false}, {0x05060801, 0x05060901, false},
      {0x05060801, 0x05060801, false},  {0x05060801, 0x050608FF, false}, {0x05060801, 0xE0000001, false},
  };
  for (const Case& c : cases) EXPECT_EQ(stunIsServersOtherAddress(c.server, c.other), c.ok) << std::hex << c.other;
}

}  // namespace
