// UPnP port mapping against Debian's real miniupnpd, in a router namespace
// behind a veth pair: no device answers -1; the worker adds UDP and TCP
// mappings with a lease and renews them on the engine clock; mappings that
// are both there are reused, a single one is replaced by both; at shutdown
// they are removed.
#include <string>

#include "EngTestFiles.h"
#include "MpNetTestPeers.h"
#include "PortMapping.h"
#include "TestNetLab.h"

namespace {

const char kRouterRules[] = R"(table inet miniupnpd {
  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
  chain miniupnpd { }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
}
)";

// A player's machine (10.77.0.2) behind a home router (10.77.0.1) whose WAN
// side has an ordinary public address, as miniupnpd refuses to map behind a
// private one.
class UPnPRouter {
 public:
  UPnPRouter() {
    if (!lab.ok() || access("/usr/sbin/miniupnpd", X_OK) != 0) return;
    lan = lab.Add("lan");
    gw = lab.Add("gw");
    net = lab.Add("net");
    ok = !lan.empty() && !gw.empty() && !net.empty() &&
         lab.Link(gw, "lan0", "10.77.0.1/24", lan, "eth0", "10.77.0.2/24") &&
         lab.Link(gw, "wan0", "5.6.7.8/24", net, "eth0", "5.6.7.1/24") &&
         lab.Route(lan, {"default", "via", "10.77.0.1"}) && lab.Nft(gw, kRouterRules);
  }
  bool StartDaemon() {
    const std::string conf = lab.dir() + "/miniupnpd.conf";
    WriteFileBytes(conf,
                   "ext_ifname=wan0\nlistening_ip=lan0\nport=0\nenable_natpmp=no\nenable_upnp=yes\n"
                   "secure_mode=yes\nsystem_uptime=yes\nuuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b\n"
                   "lease_file=" + lab.dir() + "/leases\n"
                   "upnp_table_name=miniupnpd\nupnp_nat_table_name=miniupnpd\nupnp_forward_chain=miniupnpd\n"
                   "upnp_nat_chain=prerouting_miniupnpd\nupnp_nat_postrouting_chain=postrouting_miniupnpd\n"
                   "allow 1024-65535 10.77.0.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n");
    return lab.Start(gw, {"miniupnpd", "-d", "-f", conf, "-P", lab.dir() + "/miniupnpd.pid"});
  }
  std::string Skip() const {
    if (!lab.ok()) return lab.why();
    if (access("/usr/sbin/miniupnpd", X_OK) != 0) return "miniupnpd (miniupnpd-nftables) is not installed";
    return "the router namespaces could not be set up";
  }
  TestNetLab lab;
  std::string lan, gw, net;
  bool ok = false;
};

// Polls as the lobby connection manager does until an answer other than 0.
int PollUntilAnswered(int port, std::uint16_t* external, char* lan) {
  int answer = 0;
  MpTestEventually([&] {
    answer = PortMappingThreadedHasLocalPortBeenOpened2(port, external, lan, "FernhollowHearts", 1);
    return answer != 0;
  });
  return answer;
}

struct Entry {
  bool exists = false;
  char client[16] = {0};
  unsigned lease = 0;
};

Entry Read(std::uint16_t port, const char* protocol) {
  Entry e;
  UPnPObject upnp(0);
  char no_devices = 0;
  if (!upnp.DiscoverDevices(&no_devices) || !upnp.GetValidIGD()) return e;
  std::uint16_t internal = 0;
  char enabled = 0;
  e.exists = upnp.GetSpecificPortMappingEntry(port, protocol, e.client, &internal, nullptr, &enabled, &e.lease) &&
             e.client[0] && internal == port;
  return e;
}

bool Delete(std::uint16_t port, const char* protocol) {
  UPnPObject upnp(0);
  char no_devices = 0;
  return upnp.DiscoverDevices(&no_devices) && upnp.GetValidIGD() && upnp.DeletePortMapping(port, protocol);
}

TEST(PortMappingUPnP, MappingsAreAddedRenewedReusedReplacedAndRemovedAtExit) {
  UPnPRouter router;
  if (!router.ok) GTEST_SKIP() << router.Skip();
  MpTestClock clock;
  const int port = 43410;
  router.lab.RunInside(router.lan, [&] {
    std::uint16_t external = 0;
    char lan[16] = {0};
    // Nobody answers the discovery yet: -1 once the worker has looked.
    EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(1023, &external, lan, "FernhollowHearts", 1), 0);
    EXPECT_TRUE(LogContains("Invalid port number: 1023"));
    EXPECT_EQ(PollUntilAnswered(port, &external, lan), -1);
    PortMappingThreadedExit();

    ASSERT_TRUE(router.StartDaemon());
    ASSERT_EQ(PollUntilAnswered(port, &external, lan), 1);
    EXPECT_EQ(external, port);
    EXPECT_STREQ(lan, "10.77.0.2");
    for (const char* protocol : {"UDP", "TCP"}) {
      const Entry e = Read(port, protocol);
      EXPECT_TRUE(e.exists) << protocol;
      EXPECT_STREQ(e.client, "10.77.0.2") << protocol;
      EXPECT_GT(e.lease, 0u) << protocol;  // a lease, never a mapping for ever
      EXPECT_LE(e.lease, static_cast<unsigned>(PORT_MAPPING_LEASE_SECONDS)) << protocol;
    }
    // The same port again answers at once.
    EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(port, &external, lan, "FernhollowHearts", 1), 1);
    EXPECT_TRUE(LogContains("Port Mapping > Ports already opened before"));

    // Half the lease later the worker renews the mappings.
    clock.Advance(PORT_MAPPING_LEASE_SECONDS / 2 + 1);
    EXPECT_TRUE(MpTestEventually([] { return LogContains("Renewed the mappings of port 43410."); }));
    PortMappingThreadedExit();

    // Both mappings are there: reused, nothing added.
    LogReset();
    ASSERT_EQ(PollUntilAnswered(port, &external, lan), 1);
    EXPECT_TRUE(LogContains("Port Mapping > Ports already opened"));
    EXPECT_FALSE(LogContains("UPnP> Added port mapping"));
    PortMappingThreadedExit();

    // Only the TCP one is left: it is removed and both are added anew.
    ASSERT_TRUE(Delete(port, "UDP"));
    LogReset();
    ASSERT_EQ(PollUntilAnswered(port, &external, lan), 1);
    EXPECT_TRUE(LogContains("Port Mapping > Removing existing TCP port mapping"));
    EXPECT_EQ(LogCount("UPnP> Added port mapping"), 2);
    EXPECT_TRUE(Read(port, "UDP").exists);
    EXPECT_TRUE(Read(port, "TCP").exists);

    // At shutdown every mapping reported open goes.
    PortMappingThreadedExit();
    PortMappingThreadedFinalExit(0);
    EXPECT_FALSE(Read(port, "UDP").exists);
    EXPECT_FALSE(Read(port, "TCP").exists);
  });
}

}  // namespace
