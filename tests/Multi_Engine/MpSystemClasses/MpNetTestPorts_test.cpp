// The tests' free ports: a port handed to one test is never handed to
// another while it runs (nor its neighbour, which the STUN query binds too),
// however long the test takes to bind it.
#include <gtest/gtest.h>

#include <set>

#include "MpNetTestPeers.h"

namespace {

TEST(MpNetTestPorts, APortAndItsNeighbourAreNeverHandedOutTwice) {
  std::set<int> taken;
  for (int i = 0; i < 250; i++) {
    const int port = MpTestUnusedPort();
    ASSERT_GT(port, 0);
    // Nothing bound yet: only the reservation keeps the next answers away.
    EXPECT_TRUE(taken.insert(port).second) << port << " handed out again";
    EXPECT_TRUE(taken.insert(port + 1).second) << port + 1 << " handed out again";
  }
}

}  // namespace
