// The lobby client's addresses: the external address the web service sees,
// the address checks of the join searches, and a connected-game player's
// address for its connect type.
#include "MpSystem.h"
#include "WebServiceHome.h"

namespace {

// Adds nothing to the web service fixture; it only gives the test a suite name of its own.
class MpSystemAddressTest : public WebServiceHomeTest {};

TEST_F(MpSystemAddressTest, TheExternalAddressComesFromTheWebServiceAndLocalOnesAreDropped) {
  // A loopback caller is given 127.0.0.2 by the service, which counts as
  // public: a loopback-only machine can log in.
  mps_external_public_ip[0] = 0;
  // 16 bytes hold the longest dotted IPv4 address, 15 characters, and its terminator.
  char external[16];
  ASSERT_TRUE(MpSystemGetIpAddresses(external, nullptr, nullptr));
  EXPECT_STREQ(external, "127.0.0.2");
  EXPECT_STREQ(mps_external_public_ip, "127.0.0.2");

  struct Case {
    const char* cached;
    const char* used;
  } cases[] = {{"127.0.0.1", ""}, {"127.0.1.1", ""}, {"10.1.2.3", ""}, {"172.20.0.1", ""},
               {"192.168.1.9", ""}, {"192.0.2.9", "192.0.2.9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cached);
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "%s", c.cached);
    MpSystemGetIpAddresses(external, nullptr, nullptr);
    // A dropped address is asked for again the next time.
    EXPECT_STREQ(external, c.used);
    // The cache is global, so it is emptied to keep this row's address from reaching the next row
    // or a later test.
    mps_external_public_ip[0] = 0;
  }
}

// A trailing newline is removed, but a space before it is refused. "1.2.3" has 5 characters and
// "1234567890123.567" has 17, outside the 7 to 15 of a dotted address, and both give 1; a wrong
// character gives 2.
TEST(MpSystemAddresses, TheServerAddressScriptsReplyIsCheckedBeforeUse) {
  struct Case {
    const char* reply;
    int result;
    const char* address;
  } cases[] = {{"203.0.113.7\n", 0, "203.0.113.7"}, {"10.0.0.1", 0, "10.0.0.1"}, {"1.2.3", 1, ""},
               {"10.0.0.x", 2, ""},                {"203.0.113.7 \n", 2, ""},   {"1234567890123.567", 1, ""}};
  for (const Case& c : cases) {
    // Starts non-empty, so the empty string expected after a refusal proves that the function
    // clears it.
    char out[16] = "x";
    EXPECT_EQ(MpSystemReadServerAddressReply(c.reply, static_cast<long>(strlen(c.reply)), out), c.result) << c.reply;
    EXPECT_STREQ(out, c.address) << c.reply;
  }
}

TEST(MpSystemAddresses, SearchAddressesAndConnectTypes) {
  struct Valid {
    const char* ip;
    int port;
    bool ok;
  } valid[] = {{"192.0.2.1", 2994, true}, {"192.0.2.1", 0, false},    {"0.0.0.0", 2994, false},
               {"1.2.3", 2994, false},    {"1.2.3.4.5", 1, false},    {".1.2.34", 1, false},
               {"1.2.3.256", 1, false},   {"1.2.3.x", 1, false},      {"", 1, false}};
  // ".1.2.34" has the right three dots but an empty first part, so counting dots is not enough. A
  // good address with port 0 fails as well.
  for (const Valid& v : valid) EXPECT_EQ(MpSystem_IsIpAddressValid(v.ip, v.port), v.ok) << v.ip << ":" << v.port;

  MpSystemConnectedGamePlayer p = MpSystemConnectedGamePlayer();
  snprintf(p.lan_address, sizeof(p.lan_address), "192.168.1.5");
  p.lan_port = 40000;
  snprintf(p.net_address, sizeof(p.net_address), "198.51.100.7");
  p.net_port = 40100;
  // An all-zero address counts as none, so the external type must fail although its field is
  // filled.
  snprintf(p.external_public_address, sizeof(p.external_public_address), "0.0.0.0");
  struct Type {
    int type;
    const char* ip;
    EngUInt16 port;
    char on_lan;
  } types[] = {{MPSCG_CONNECT_LAN, "192.168.1.5", 40000, 1}, {MPSCG_CONNECT_NET, "198.51.100.7", 40100, 0},
               {MPSCG_CONNECT_EXTERNAL_PUBLIC, "", 0, 0},     {MPSCG_CONNECT_STUN, "", 0, 0},
               {MPSCG_CONNECT_NAT_PT, "", 0, 0},              {9, "", 0, 0}};
  for (const Type& t : types) {
    SCOPED_TRACE(t.type);
    p.connect_type = t.type;
    // All three outputs start with values that a failure must replace, so an unusable type has to
    // reset them and not just return false.
    char ip[16] = "x";
    EngUInt16 port = 1;
    char on_lan = 1;
    EXPECT_EQ(MpSystem_GetIpOfConnectedGamePlayer(&p, ip, &port, &on_lan), t.ip[0] != 0);
    EXPECT_STREQ(ip, t.ip);
    EXPECT_EQ(port, t.port);
    EXPECT_EQ(on_lan, t.on_lan);
  }
}

}  // namespace
