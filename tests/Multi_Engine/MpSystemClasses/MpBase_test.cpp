// The multiplayer system's records and functions over the peer layer, with
// real peers on 127.0.0.1, and the text forms of GUIDs and addresses.
#include "EngTestFiles.h"
#include "MpBase.h"
#include "MpNetTestPeers.h"

namespace {

// Two peers set up as the system sets them up, b connected to a.
class MpBasePair : public ::testing::Test {
 protected:
  // Both peers ask for port 0, so each gets a free port from the system. When this returns, both
  // ends have reported the connection, and a test body may send at once.
  void SetUp() override {
    MpBaseInit(0);
    // Setup refuses a record that already holds a peer ("Already exists."), so the records are
    // cleared before it.
    MpBaseResetPeer(&a);
    MpBaseResetPeer(&b);
    ASSERT_TRUE(MpBaseSetupPeer(&a, 0, 4));
    ASSERT_TRUE(MpBaseSetupPeer(&b, 0, 4));
    MpBaseAddress to;
    // With port 0 the number is known only after a has been set up, so it is read back from a's
    // bound address.
    ASSERT_TRUE(MpBaseFillClientAddress(&to, "127.0.0.1", a.net->GetMyBoundAddress().GetPort()));
    ASSERT_TRUE(MpBaseConnectPeer(&b, &to));
    MpTestPacket p;
    ASSERT_TRUE(MpTestWaitForId(b.net, ID_CONNECTION_REQUEST_ACCEPTED, &p));
    // The acceptance packet that b receives comes from a, so its GUID is the one b must use to
    // address a.
    MpBaseSetPeerIDFromGuid(&a_id, p.guid);
    // This takes the connection notice off a's queue. Left there, it would be the first packet a
    // test reads from a, in place of the message it sent.
    ASSERT_TRUE(MpTestWaitForId(a.net, ID_NEW_INCOMING_CONNECTION, &p));
  }
  // GoogleTest runs this even when an assertion in SetUp failed, so a peer may not have been set
  // up here. Destroying a record without a peer only logs "No host".
  void TearDown() override {
    MpBaseSafelyDestroyPeer(&a);
    MpBaseSafelyDestroyPeer(&b);
    MpBaseExit();
  }
  MpBasePeer a, b;
  MpBasePeerID a_id;
};

// The caller passes 34 to 154 and the wire carries the number plus 100, so 34 travels as 134 and
// 154 as 254, still within one byte. The number is raised in the caller's own buffer, which is why
// each case looks at the first byte again after the call.
TEST_F(MpBasePair, AMessageNumberTravelsPlus100AndTheCallersBufferIsRestoredEvenOnFailure) {
  unsigned char message[3] = {34, 'o', 'k'};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&b, &a_id, message, sizeof(message), 1, 0));
  EXPECT_EQ(message[0], 34);
  MpTestPacket p;
  ASSERT_TRUE(MpTestNextPacket(a.net, &p));
  // The length is given because this is a byte comparison: number 134 (0x86) and the two payload
  // bytes. The hex escape ends at 'o', which is not a hex digit.
  EXPECT_EQ(p.data, std::string("\x86ok", 3));  // 134
  EXPECT_EQ(p.guid, b.net->GetMyGUID());

  // A target that is not connected: the send fails, the buffer is as it was.
  MpBasePeerID stranger;
  MpBaseSetPeerIDFromGuid(&stranger, MpNetGuid{42, MPNET_UNASSIGNED_SYSTEM_INDEX});
  LogReset();
  // The highest number allowed. Had the failed send left the buffer raised, this byte would read
  // 254.
  unsigned char last[1] = {154};
  EXPECT_FALSE(MpBaseSendMessageFromPeerToPeer(&b, &stranger, last, 1, 1, 0));
  EXPECT_TRUE(LogContains("Could not send message."));
  EXPECT_EQ(last[0], 154);

  // Numbers outside 34..154 are refused and nothing is sent.
  for (unsigned char bad : {33, 155, 0, 255}) {
    // 33 and 155 lie just outside the range, 0 and 255 are the ends of a byte. The log is cleared
    // each time so that a match belongs to this number.
    LogReset();
    unsigned char m[1] = {bad};
    EXPECT_FALSE(MpBaseSendMessageFromPeerToPeer(&b, &a_id, m, 1, 1, 0));
    EXPECT_TRUE(LogContains("Bad msg num " + std::to_string(bad) + "."));
    EXPECT_EQ(m[0], bad);
  }
  // The fifth argument chooses reliable delivery. With 0 this packet may be lost, so the test must
  // not wait for it.
  unsigned char unreliable[2] = {154, 1};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&b, &a_id, unreliable, 2, 0, 0));
  unsigned char reliable[2] = {98, 2};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&b, &a_id, reliable, 2, 1, 1));
  EXPECT_TRUE(LogContains("MpBase> Sent message to <"));
  std::vector<MpTestPacket> before;
  // The reliable message, 98 + 100 = 198 (0xC6), is certain to arrive on a live connection and so
  // ends the wait. Whatever arrived earlier is collected in before, where a refused number that
  // had been sent after all would show up.
  ASSERT_TRUE(MpTestWaitFor(a.net, [](const MpTestPacket& q) { return q.data == "\xC6\x02"; }, &p, kMpTestDeadline,
                            &before));
  // Only the unreliable one may come first (or not at all): no refused one was sent.
  for (const MpTestPacket& q : before) EXPECT_EQ(q.data, "\xFE\x01");
  // A null message and a length of zero are both refused, although the target is connected.
  EXPECT_FALSE(MpBaseSendMessageFromPeerToPeer(&b, &a_id, nullptr, 1, 1, 0));
  EXPECT_FALSE(MpBaseSendMessageFromPeerToPeer(&b, &a_id, reliable, 0, 1, 0));
}

TEST_F(MpBasePair, ClosingFromEitherSideReachesTheOther) {
  MpBasePeerID b_id;
  // Here the ID comes from b's own record instead of from a received packet; it must name the same
  // peer that a sees.
  MpBaseSetPeerIDFromPeer(&b_id, &b);
  LogReset();
  // The side that accepted the connection closes it, and b learns of it through a notification
  // carrying a's GUID.
  ASSERT_TRUE(MpBaseDisconnectPeerFromPeer(&a, &b_id, 1));
  EXPECT_TRUE(LogContains("MpBase> Disconnecting peer from peer ["));
  MpTestPacket p;
  ASSERT_TRUE(MpTestWaitForId(b.net, ID_DISCONNECTION_NOTIFICATION, &p));
  EXPECT_EQ(p.guid, a_id.guid);
  MpBasePeerID none;
  // A reset ID names nobody, so there is nothing to disconnect and the call returns false.
  MpBaseResetPeerID(&none);
  EXPECT_FALSE(MpBaseDisconnectPeerFromPeer(&a, &none, 0));
  EXPECT_FALSE(MpBaseDisconnectPeerFromPeer(nullptr, &b_id, 0));
}

TEST(MpBasePeers, APortMakesAMultiPeerAndNoPortAClientAndASecondSetupLeavesThePeerAlone) {
  MpBaseInit(1);
  MpBasePeer client, multi;
  MpBaseResetPeer(&client);
  MpBaseResetPeer(&multi);
  // The port decides the type: 0 gives a client only, a real port gives a multi peer, which also
  // counts as a host.
  ASSERT_TRUE(MpBaseSetupPeer(&client, 0, 1));
  EXPECT_EQ(client.type, MPBASE_PEER_CLIENT_ONLY);
  EXPECT_TRUE(MpBaseIsPeerAClient(&client));
  EXPECT_FALSE(MpBaseIsPeerAHost(&client));
  const std::uint16_t port = MpTestUnusedPort();
  LogReset();
  ASSERT_TRUE(MpBaseSetupPeer(&multi, port, 2));
  EXPECT_TRUE(LogContains("    GUID: ["));
  EXPECT_EQ(multi.type, MPBASE_PEER_MULTI);
  EXPECT_TRUE(MpBaseIsPeerAMultiPeer(&multi));
  EXPECT_TRUE(MpBaseIsPeerAHost(&multi));
  EXPECT_EQ(multi.net->GetMyBoundAddress().GetPort(), port);
  MpBaseAddress own;
  ASSERT_TRUE(MpBaseFillAddressFromPeersAddress(&own, &multi));
  EXPECT_EQ(own.port, port);

  // The pointer and the GUID are kept to show that the refused second setup neither replaces nor
  // restarts the running peer. A new GUID would make the peer a stranger to those who hold the old
  // one.
  MpNetPeer* before = multi.net;
  const MpNetGuid guid = before->GetMyGUID();
  LogReset();
  EXPECT_FALSE(MpBaseSetupPeer(&multi, port, 2));
  EXPECT_TRUE(LogContains("Already exists."));
  EXPECT_EQ(multi.net, before);
  EXPECT_EQ(multi.net->GetMyGUID(), guid);
  EXPECT_TRUE(MpBaseIsPeerOk(&multi));

  // The port is taken now: another peer on it fails and stays reset.
  MpBasePeer third;
  MpBaseResetPeer(&third);
  LogReset();
  EXPECT_FALSE(MpBaseSetupPeer(&third, port, 2));
  EXPECT_TRUE(LogContains("Could not start peer [SOCKET_PORT_ALREADY_IN_USE]."));
  EXPECT_EQ(third.net, nullptr);
  // The failed start left the record without a peer, so this call gets as far as the check of the
  // connection count.
  EXPECT_FALSE(MpBaseSetupPeer(&third, 0, 0));
  EXPECT_TRUE(LogContains("Need at least 1 incoming connection."));

  // Zero is refused at setup but allowed on a running peer, where it stops new connections from
  // being taken. A negative count is refused.
  EXPECT_TRUE(MpBaseSetPeerNumIncomingConnectionsToAllow(&multi, 0));
  EXPECT_EQ(multi.net->GetMaximumIncomingConnections(), 0);
  EXPECT_FALSE(MpBaseSetPeerNumIncomingConnectionsToAllow(&multi, -1));

  MpBaseSafelyDestroyPeer(&client);
  MpBaseSafelyDestroyPeer(&multi);
  EXPECT_EQ(multi.net, nullptr);
  EXPECT_FALSE(MpBaseIsPeerOk(&multi));
  LogReset();
  // The first destroy cleared net, so a second one finds nothing to free and only logs.
  MpBaseSafelyDestroyPeer(&multi);
  EXPECT_TRUE(LogContains("No host"));
  MpBaseExit();
  EXPECT_FALSE(MpBaseHasBeenInitialised());
}

TEST(MpBasePeers, AHostAcceptsConnectionsUpToItsMaximum) {
  MpBaseHost host;
  MpBaseResetHost(&host);
  // The refused setup leaves the record unused, so the next call may set up the same host.
  EXPECT_FALSE(MpBaseSetupHost(&host, 0, 0));
  ASSERT_TRUE(MpBaseSetupHost(&host, 0, 1));
  EXPECT_TRUE(MpBaseIsHostOk(&host));
  EXPECT_FALSE(MpBaseSetupHost(&host, 0, 1));
  MpTestPeer first, second;
  ASSERT_EQ(first->Connect("127.0.0.1", host.net->GetMyBoundAddress().GetPort()), CONNECTION_ATTEMPT_STARTED);
  // The first peer must hold the single place before the second one tries; otherwise either of
  // them could be the one turned away.
  ASSERT_TRUE(MpTestWaitForId(first.get(), ID_CONNECTION_REQUEST_ACCEPTED));
  ASSERT_EQ(second->Connect("127.0.0.1", host.net->GetMyBoundAddress().GetPort()), CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(MpTestWaitForId(second.get(), ID_NO_FREE_INCOMING_CONNECTIONS));
  MpBasePeerID id;
  MpBaseSetPeerIDFromGuid(&id, first.Guid());
  ASSERT_TRUE(MpBaseDisconnectPeerFromHost(&host, &id, 0));
  ASSERT_TRUE(MpTestWaitForId(first.get(), ID_DISCONNECTION_NOTIFICATION));
  MpBaseSafelyDestroyHost(&host, 0);
  EXPECT_FALSE(MpBaseIsHostOk(&host));
}

TEST(MpBaseIds, GuidsOfValueZeroOrUnassignedAreNotValid) {
  MpBasePeerID id;
  MpBaseResetPeerID(&id);
  EXPECT_FALSE(MpBaseIsPeerIDOk(&id));
  // The zero GUID differs from the unassigned one that a reset gives, and neither counts as a
  // valid ID.
  MpBaseSetPeerIDFromGuid(&id, mpbase_zero_guid);
  EXPECT_FALSE(MpBaseIsPeerIDOk(&id));
  MpBaseSetPeerIDFromGuid(&id, MpNetGuid{7, 0});
  EXPECT_TRUE(MpBaseIsPeerIDOk(&id));
  MpBasePeerID copy;
  MpBaseCopyPeerIDs(&copy, &id);
  EXPECT_TRUE(MpBaseArePeerIDsTheSame(&copy, &id));
  LogReset();
  EXPECT_FALSE(MpBaseIsPeerIDOk(nullptr));
  EXPECT_TRUE(LogContains("Does not exist."));
  // Starts from a valid value, so the check below fails unless the reset really changes it.
  MpNetGuid g = {5, 0};
  MpBaseResetGuid(&g);
  EXPECT_FALSE(MpBaseIsGuidOk(&g));
  MpBasePeer none;
  MpBaseResetPeer(&none);
  // The type alone says host, but there is no peer behind it: the check needs both and logs the
  // missing one.
  none.type = MPBASE_PEER_MULTI;
  LogReset();
  EXPECT_FALSE(MpBaseIsPeerAHost(&none));
  EXPECT_TRUE(LogContains("Does not exist."));
  // The ID still held GUID 7. A record without a peer overwrites it with the unassigned GUID, so
  // no old target remains.
  MpBaseSetPeerIDFromPeer(&id, &none);
  EXPECT_EQ(id.guid, UNASSIGNED_RAKNET_GUID);
  EXPECT_STREQ(MpBaseGetPeersConnectionStateAsString(&none), "(error)");
}

TEST(MpBaseAddresses, PortsWarnAndTextsAreBoundedByTheirFields) {
  MpBaseAddress a;
  LogReset();
  // An unusual port only warns: the call succeeds and 80 is stored. The last argument, when 1,
  // accepts port zero without a warning.
  EXPECT_TRUE(MpBaseFillServerAddress(&a, 80, 0));
  EXPECT_TRUE(LogContains("Warning: Invalid port 80."));
  EXPECT_EQ(a.ip[0], 0);
  EXPECT_EQ(MpBaseGetPortFromAddress(&a), 80);
  LogReset();
  EXPECT_TRUE(MpBaseFillServerAddress(&a, 0, 0));
  EXPECT_TRUE(LogContains("Warning: Port number is zero."));
  LogReset();
  EXPECT_TRUE(MpBaseFillServerAddress(&a, 0, 1));
  EXPECT_FALSE(LogContains("Warning"));
  EXPECT_FALSE(MpBaseIsAddressOk(&a));
  EXPECT_FALSE(MpBaseSetAddressIP(&a, ""));
  EXPECT_FALSE(MpBaseSetAddressIP(&a, nullptr));
  // An overlong text is cut to 44 characters and still accepted, unlike an empty or null one.
  ASSERT_TRUE(MpBaseSetAddressIP(&a, std::string(60, '9').c_str()));
  EXPECT_EQ(strlen(a.ip), 44u);
  ASSERT_TRUE(MpBaseFillClientAddress(&a, "192.168.1.20", 43410));
  EXPECT_TRUE(MpBaseIsAddressOk(&a));
  char buffer[13];
  EXPECT_TRUE(MpBaseGetIPFromAddress(&a, buffer, 13));
  EXPECT_STREQ(buffer, "192.168.1.20");
  LogReset();
  EXPECT_FALSE(MpBaseGetIPFromAddress(&a, buffer, 12));
  EXPECT_TRUE(LogContains("IP too long [192.168.1.20]."));
  EXPECT_STREQ(buffer, "");
  // The number holds the address with its first part in the highest byte: 0x0A000001 is 10.0.0.1.
  MpBaseFillAddressFromSystemAddress(&a, MpNetSystemAddress(0x0A000001, 61122));
  EXPECT_STREQ(a.ip, "10.0.0.1");
  EXPECT_EQ(a.port, 61122);
  EXPECT_TRUE(MpBaseIsSystemAddressOk(MpNetSystemAddress(0x0A000001, 1)));
  EXPECT_FALSE(MpBaseIsSystemAddressOk(MpNetSystemAddress(0x0A000001, 0)));
  EXPECT_FALSE(MpBaseIsSystemAddressOk(UNASSIGNED_SYSTEM_ADDRESS));
}

TEST(MpBaseTexts, TheEnumeratorsHaveTheirNamesAndOthersAQuestionMark) {
  struct Case {
    const char* (*f)(int);
    int value;
    const char* text;
  };
  // The cases take values at the ends of each enumeration and one outside it: startup results end
  // at 11, so 12 gives "?", as does -1 for a connection attempt.
  const Case cases[] = {
      {MpBaseGetStartupResultAsString, 0, "RAKNET_STARTED"},
      {MpBaseGetStartupResultAsString, 5, "SOCKET_PORT_ALREADY_IN_USE"},
      {MpBaseGetStartupResultAsString, 11, "STARTUP_OTHER_FAILURE"},
      {MpBaseGetStartupResultAsString, 12, "?"},
      {MpBaseGetConnectionAttemptResultAsString, 0, "CONNECTION_ATTEMPT_STARTED"},
      {MpBaseGetConnectionAttemptResultAsString, 3, "ALREADY_CONNECTED_TO_ENDPOINT"},
      {MpBaseGetConnectionAttemptResultAsString, 5, "SECURITY_INITIALIZATION_FAILED"},
      {MpBaseGetConnectionAttemptResultAsString, -1, "?"},
      {MpBaseGetConnectionStateAsString, 0, "PENDING"},
      {MpBaseGetConnectionStateAsString, 2, "CONNECTED"},
      {MpBaseGetConnectionStateAsString, 6, "NOT_CONNECTED"},
      {MpBaseGetConnectionStateAsString, 7, "?"},
      {MpBaseGetReadyEventSystemStatusAsString, 0, "Not waiting"},
      {MpBaseGetReadyEventSystemStatusAsString, 4, "Unknown event"},
      {MpBaseGetReadyEventSystemStatusAsString, 5, "?"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.f(c.value), c.text) << c.value;
  EXPECT_STREQ(MpNetMessageIdName(ID_CONNECTION_LOST), "ID_CONNECTION_LOST");
  EXPECT_STREQ(MpNetMessageIdName(ID_NAT_PUNCHTHROUGH_SUCCEEDED), "ID_NAT_PUNCHTHROUGH_SUCCEEDED");
  EXPECT_STREQ(MpNetMessageIdName(ID_FCM2_VERIFIED_JOIN_ACCEPTED), "ID_FCM2_VERIFIED_JOIN_ACCEPTED");
  EXPECT_STREQ(MpNetMessageIdName(198), "ID_USER_PACKET_ENUM");
}

TEST(MpNetTexts, AddressesAndGuidsReadOnlyTheirOwnTextForms) {
  struct Case {
    const char* text;
    bool ok;
    const char* written;  // with the port, when ok
  };
  const Case cases[] = {
      {"127.0.0.1|2994", true, "127.0.0.1|2994"},
      {"10.1.2.3", true, "10.1.2.3|0"},
      {"255.255.255.255|65535", true, "UNASSIGNED_SYSTEM_ADDRESS"},
      {"1.2.3.4|65536", false, nullptr},
      {"1.2.3.4|", false, nullptr},
      {"1.2.3.4|12a", false, nullptr},
      {"1.2.3.4|-1", false, nullptr},
      {"256.1.1.1|1", false, nullptr},
      {"host.example|1", false, nullptr},
      {"UNASSIGNED_SYSTEM_ADDRESS", false, nullptr},
      {"", false, nullptr},
      {"1.2.3.4|1234567890123456789012345678", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MpNetSystemAddress a(0x01020304, 7);
    EXPECT_EQ(a.FromString(c.text), c.ok);
    char out[MPNET_ADDRESS_TEXT_SIZE];
    if (c.ok)
      EXPECT_STREQ(a.ToString(true, out, sizeof(out)), c.written);
    else
      EXPECT_EQ(a, UNASSIGNED_SYSTEM_ADDRESS);
  }
  char out[MPNET_ADDRESS_TEXT_SIZE];
  EXPECT_STREQ(MpNetSystemAddress(0xC0A80001, 80).ToString(false, out, sizeof(out)), "192.168.0.1");
  EXPECT_EQ(sizeof(MpNetSystemAddress), 20u);

  MpNetGuid g;
  // 2^64 - 2 is the largest GUID that is written as a number. The next one, 2^64 - 1, can be read
  // too but is the unassigned value, so it comes back as its name.
  EXPECT_TRUE(g.FromString("18446744073709551614"));
  EXPECT_EQ(g.g, UINT64_MAX - 1);
  EXPECT_STREQ(g.ToString(out, sizeof(out)), "18446744073709551614");
  EXPECT_TRUE(g.FromString("18446744073709551615"));
  EXPECT_STREQ(g.ToString(out, sizeof(out)), "UNASSIGNED_RAKNET_GUID");
  // The first text is 2^64, one more than fits. The last has the value 1 but 21 digits, and a
  // 64-bit number needs at most 20, so it is refused for its length.
  for (const char* bad : {"18446744073709551616", "-1", "12a", "", "000000000000000000001"}) {
    EXPECT_FALSE(g.FromString(bad)) << bad;
    EXPECT_EQ(g, UNASSIGNED_RAKNET_GUID);
  }
}

}  // namespace
