// Players brought together by address. A seat is for a guest that joined:
// a connection that says no join (a stranger's) takes none and is closed in
// time, and one address holds few such connections. A guest's failed or
// refused connection attempt (on a lossy link the handshake's packets can
// all be lost) is made again until the join's bound in real time, and only
// then does the join fail; a guest told that the room is full ends at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngTestFiles.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"

namespace {

double FakeReal(void* now) { return *static_cast<double*>(now); }

// What the peer layer reports to the guest, as if it came from the host.
void Report(MpDirectGame* guest, unsigned char id, const MpNetGuid& from = UNASSIGNED_RAKNET_GUID) {
  guest->GetPeer()->net->PushLocalPacket(id, from, MpNetSystemAddress());
}

// A stranger: a peer that connects and says nothing of the game's.
struct Stranger {
  explicit Stranger(const char* address) : peer(8, address) {}
  MpTestPeer peer;
  bool accepted = false, closed = false;
  void Poll() {
    while (MpNetPacket* p = peer->Receive()) {
      if (p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED) accepted = true;
      // Closed at once, the host's close may come before our side saw the
      // connection made.
      const unsigned char id = p->data[0];
      if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST || id == ID_CONNECTION_ATTEMPT_FAILED ||
          id == ID_NO_FREE_INCOMING_CONNECTIONS)
        closed = true;
      MpNetPeer::DeallocatePacket(p);
    }
  }
};

TEST(MpDirectGameSeats, StrangersConnectionsTakeNoSeatAndAreClosedWithoutAJoin) {
  MpBaseInit(0);
  double real = 100.0;
  MpDirectGame host;
  host.SetRealClock(FakeReal, &real);
  ASSERT_TRUE(host.Host(0, 2, "Hostess", 1));
  // Five strangers of one address: four wait for their join, the fifth is
  // over the address's bound and goes at once.
  std::vector<std::unique_ptr<Stranger>> strangers;
  for (int i = 0; i < 5; i++) {
    strangers.emplace_back(new Stranger("127.0.0.3"));
    ASSERT_EQ(strangers.back()->peer->Connect("127.0.0.1", host.GetPort()), CONNECTION_ATTEMPT_STARTED);
  }
  auto count = [&](bool Stranger::*what) {
    int n = 0;
    for (auto& s : strangers) n += s.get()->*what ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(MpTestEventually([&] {
    EXPECT_TRUE(host.Tick());
    for (auto& s : strangers) s->Poll();
    int heard = 0;
    for (auto& s : strangers) heard += s->accepted || s->closed ? 1 : 0;
    return heard == 5 && count(&Stranger::closed) == 1;
  }));
  EXPECT_EQ(host.GetNumGuests(), 0);
  EXPECT_FALSE(host.IsReady());

  // The honest guest joins at its first attempt and takes the seat.
  MpDirectGame guest;
  ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), "Guest", 2));
  ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && guest.IsConnected(); }));
  EXPECT_EQ(guest.GetAttempts(), 1);

  // The strangers' time runs out in real time.
  real += MPS_HELLO_SECONDS;
  ASSERT_TRUE(MpTestEventually([&] {
    host.Tick();
    for (auto& s : strangers) s->Poll();
    return count(&Stranger::closed) == 5;
  }));
  ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && host.IsReady() && guest.IsReady(); }));
  EXPECT_EQ(host.GetNumGuests(), 1);
  MpBaseExit();
}

TEST(MpDirectGameJoin, ARefusedOrFailedAttemptIsMadeAgainUntilTheJoinsBoundInRealTime) {
  MpBaseInit(0);
  double real = 100.0;
  struct Case {
    const char* what;
    unsigned char id;  // how the attempt ended
    const char* again;
    const char* end;
    MpDirectJoinFailure failure;
  } cases[] = {
      {"failed", ID_CONNECTION_ATTEMPT_FAILED, "MPDG> The attempt failed: connection attempt 2 to the host.",
       "Could not connect to the host (2 attempts in 30 s).", MP_DIRECT_FAILED_NO_CONNECTION},
      {"no free connection", ID_NO_FREE_INCOMING_CONNECTIONS,
       "MPDG> The host had no free connection: connection attempt 2 to the host.",
       "The host had no room for us (2 attempts in 30 s).", MP_DIRECT_FAILED_FULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The host starts listening only after the guest's first attempt ended.
      const std::uint16_t port = MpTestUnusedPort();
      MpDirectGame guest;
      guest.SetRealClock(FakeReal, &real);
      ASSERT_TRUE(guest.Join("127.0.0.1", port, "Guest", 2));
      Report(&guest, c.id);
      LogReset();
      EXPECT_TRUE(guest.Tick());
      EXPECT_TRUE(LogContains(c.again));
      MpDirectGame host;
      ASSERT_TRUE(host.Host(port, 2, "Hostess", 1));
      EXPECT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && guest.IsReady() && host.IsReady(); }));
    }
    {
      // Nothing listens on the port of a host that is gone.
      EngUInt16 port = 0;
      {
        MpDirectGame gone;
        ASSERT_TRUE(gone.Host(0, 2, "Gone", 1));
        port = gone.GetPort();
      }
      MpDirectGame guest;
      guest.SetRealClock(FakeReal, &real);
      ASSERT_TRUE(guest.Join("127.0.0.1", port, "Guest", 2));
      real += MP_DIRECT_JOIN_SECONDS - 1;
      Report(&guest, c.id);
      EXPECT_TRUE(guest.Tick());
      real += 2;
      Report(&guest, c.id);
      LogReset();
      EXPECT_FALSE(guest.Tick());
      EXPECT_TRUE(LogContains(c.end));
      EXPECT_EQ(guest.GetFailure(), c.failure);
    }
  }
  MpBaseExit();
}

TEST(MpDirectGameJoin, TheHostsAnswersAndHandOverAreTakenOnlyInTheirOrder) {
  MpBaseInit(0);
  struct Case {
    const char* what;
    std::vector<unsigned char> message;  // from the host, byte 0 as on the wire
    const char* log;
    MpDirectJoinFailure failure;
  } cases[] = {
      {"full", {MP_DIRECT_JOIN_ANSWER + MPBASE_MSG_NUM_OFFSET, MP_DIRECT_FULL}, "The host's room is full.",
       MP_DIRECT_FAILED_FULL},
      {"a hand-over before the seat", {MP_DIRECT_HAND_OVER + MPBASE_MSG_NUM_OFFSET, 1, 2}, "Bad hand-over message.",
       MP_DIRECT_FAILED_BAD_MESSAGE},
      {"an answer of another kind", {MP_DIRECT_JOIN_ANSWER + MPBASE_MSG_NUM_OFFSET, 9}, "Bad hand-over message.",
       MP_DIRECT_FAILED_BAD_MESSAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A host of three that never ticks: the guest is connected, not seated.
    MpDirectGame host;
    ASSERT_TRUE(host.Host(0, 3, "Hostess", 1));
    MpDirectGame guest;
    ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), "Guest", 2));
    const MpNetGuid host_guid = host.GetPeer()->net->GetMyGUID();
    ASSERT_TRUE(MpTestEventually([&] {
      guest.Tick();
      return guest.GetPeer()->net->GetConnectionState(MpNetAddressOrGuid(host_guid)) == IS_CONNECTED;
    }));
    EXPECT_FALSE(guest.IsConnected());
    guest.GetPeer()->net->PushLocalPacket(c.message[0], host_guid, MpNetSystemAddress(), c.message.data() + 1,
                                          c.message.size() - 1);
    LogReset();
    EXPECT_TRUE(MpTestEventually([&] { return !guest.Tick(); }));
    EXPECT_TRUE(LogContains(c.log));
    EXPECT_EQ(guest.GetFailure(), c.failure);
    EXPECT_FALSE(guest.IsReady());
  }
  {
    // A host that lets the guest go before seating it is tried again; one
    // that goes after seating it ends the join.
    MpDirectGame host;
    ASSERT_TRUE(host.Host(0, 3, "Hostess", 1));
    MpDirectGame guest;
    ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), "Guest", 2));
    const MpNetGuid host_guid = host.GetPeer()->net->GetMyGUID();
    const MpNetGuid guest_guid = guest.GetPeer()->net->GetMyGUID();
    ASSERT_TRUE(MpTestEventually([&] {
      guest.Tick();
      return guest.GetPeer()->net->GetConnectionState(MpNetAddressOrGuid(host_guid)) == IS_CONNECTED;
    }));
    host.GetPeer()->net->CloseConnection(MpNetAddressOrGuid(guest_guid), true);
    LogReset();
    ASSERT_TRUE(MpTestEventually([&] {
      return guest.Tick() && LogContains("before our join was answered: connection attempt 2 to the host.");
    }));
    ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && guest.IsConnected(); }));
    EXPECT_EQ(host.GetNumGuests(), 1);
    host.GetPeer()->net->CloseConnection(MpNetAddressOrGuid(guest_guid), true);
    EXPECT_TRUE(MpTestEventually([&] { return !guest.Tick(); }));
    EXPECT_EQ(guest.GetFailure(), MP_DIRECT_FAILED_HOST_WENT);
  }
  MpBaseExit();
}

}  // namespace
