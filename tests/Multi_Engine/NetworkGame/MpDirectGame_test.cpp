// Players brought together by address: a guest's failed connection attempt
// (on a lossy link the handshake's packets can all be lost) is made again
// until the join's bound in real time, and only then does the join fail.
#include <gtest/gtest.h>

#include "EngTestFiles.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"

namespace {

double FakeReal(void* now) { return *static_cast<double*>(now); }

// An attempt of the guest fails as the peer layer reports it.
void FailAnAttempt(MpDirectGame* guest) {
  guest->GetPeer()->net->PushLocalPacket(ID_CONNECTION_ATTEMPT_FAILED, UNASSIGNED_RAKNET_GUID, MpNetSystemAddress());
}

TEST(MpDirectGameJoin, AFailedAttemptIsMadeAgainUntilTheJoinsBoundInRealTime) {
  MpBaseInit(0);
  double real = 100.0;
  {
    MpDirectGame host;
    ASSERT_TRUE(host.Host(0, 2, "Hostess", 1));
    MpDirectGame guest;
    guest.SetRealClock(FakeReal, &real);
    ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), "Guest", 2));
    FailAnAttempt(&guest);
    LogReset();
    EXPECT_TRUE(guest.Tick());
    EXPECT_TRUE(LogContains("MPDG> Connection attempt 2 to the host."));
    EXPECT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && guest.IsReady() && host.IsReady(); }));
  }
  {
    // A host that sends a broken hand-over ends the join at once.
    MpDirectGame host;
    ASSERT_TRUE(host.Host(0, 3, "Hostess", 1));
    MpDirectGame guest;
    ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), "Guest", 2));
    ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && guest.IsConnected(); }));
    const unsigned char bad[1] = {1};  // the player number, and no count
    const MpNetGuid host_guid = host.GetPeer()->net->GetMyGUID();
    guest.GetPeer()->net->PushLocalPacket(MP_DIRECT_HAND_OVER + MPBASE_MSG_NUM_OFFSET, host_guid,
                                          MpNetSystemAddress(), bad, sizeof(bad));
    LogReset();
    EXPECT_FALSE(guest.Tick());
    EXPECT_TRUE(LogContains("Bad hand-over message."));
    EXPECT_FALSE(guest.IsReady());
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
    FailAnAttempt(&guest);
    EXPECT_TRUE(guest.Tick());
    real += 2;
    FailAnAttempt(&guest);
    LogReset();
    EXPECT_FALSE(guest.Tick());
    EXPECT_TRUE(LogContains("Could not connect to the host (2 attempts in 30 s)."));
  }
  MpBaseExit();
}

}  // namespace
