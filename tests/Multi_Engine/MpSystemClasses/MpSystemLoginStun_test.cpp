// The login's STUN step against Debian's STUN server (stund) and the lobby
// server on 127.0.0.1: the public address found travels in LOGIN_V6 (as the
// accepted login sent it; the lobby's lists carry no addresses), a login
// without an answering STUN server still succeeds, and a process asks at
// most twice and never again after a success.
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "LobbyTestServer.h"
#include "MpNetTestPeers.h"
#include "MpSystem.h"
#include "Stun.h"
#include "StunTestServer.h"

namespace {

class MpSystemLoginStunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MpBaseInit(0);
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "127.0.0.2");
    MpSystemResetStunState();
    MpSystemUseStun(1, 0);
    MpSystemSetStunDebugOn(1);
  }
  void TearDown() override {
    MpSystemSetLobbyServerPort(0);
    MpSystemSetStunDebugOn(0);
    MpSystemResetStunState();
  }
};

// What one login of a row should show.
struct Login {
  bool queried;           // the login asked the STUN servers
  const char* stun_ip;    // the STUN address the login sent
  bool first_login_port;  // the STUN port is the first login's lobby port (else 0)
};

TEST_F(MpSystemLoginStunTest, TheStunAddressTravelsInTheLoginAndIsAskedForAtMostTwice) {
  if (!StundInstalled()) GTEST_SKIP() << "stund (Debian's stun-server) is not installed";
  StundOnLoopback stund("127.0.0.1", "127.0.0.2");
  ASSERT_TRUE(stund.Answers()) << "stund did not answer on 127.0.0.1";
  LobbyTestServer lobby;
  ASSERT_NE(lobby.Port(), 0);
  MpSystemSetLobbyServerPort(lobby.Port());
  const std::string answering = "127.0.0.1:" + std::to_string(stund.port());
  const std::string silent = "127.0.0.1:" + std::to_string(MpTestUnusedPort());

  struct Case {
    const char* what;
    std::string server1, server2;
    std::vector<Login> logins;
  } cases[] = {
      {"the first server answers", answering, silent, {{true, "127.0.0.1", true}}},
      // The second server is asked when the first fails; after a success
      // no login asks again, and each sends the address found.
      {"the second server answers", "", answering, {{true, "127.0.0.1", true}, {false, "127.0.0.1", true}}},
      // Without a server name the query fails at once; the login goes on.
      {"no server named", "", "", {{true, "", false}, {true, "", false}, {false, "", false}}},
      // A server that never answers leaves the address 0.
      {"nobody answers", silent, "", {{true, "0.0.0.0", false}, {true, "0.0.0.0", false}, {false, "0.0.0.0", false}}},
  };
  MpUserID id = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MpSystemResetStunState();
    TempDir dir;
    TestSettings settings(dir, "{\"StunServer1\": \"" + c.server1 + "\", \"StunServer2\": \"" + c.server2 + "\"}");
    EngUInt16 first_port = 0;
    for (size_t n = 0; n < c.logins.size(); n++) {
      SCOPED_TRACE("login " + std::to_string(n + 1));
      const Login& want = c.logins[n];
      MpSystemServerIP server_ip = {"127.0.0.1"};
      const std::string name = "Stun" + std::to_string(id);
      MpSystemUserInfo u = LobbyTestUserDetails(name.c_str(), ++id, &server_ip);
      if (n == 0) first_port = u.port;
      MpSystemUserInfoP p = &u;
      MpSystem client("S");
      ASSERT_EQ(client.ControlSetup(&p), 1);
      LogReset();
      ASSERT_TRUE(client.ControlLoginUser(1)) << client.GetLastError();
      EXPECT_EQ(LogContains("MPS> Getting STUN address..."), want.queried);
      if (want.queried && want.first_login_port) {
        EXPECT_TRUE(LogContains("MPS> Got STUN address:  127.0.0.1:" + std::to_string(first_port)));
      }
      EXPECT_EQ(LogContains("MPS> Could not get STUN address."), want.queried && !want.first_login_port);

      const FhsLoginV6Msg& sent = client.GetLoginMessage();
      char stun_ip[16];
      MpsReadText(stun_ip, sent.stun_ip);
      EXPECT_STREQ(stun_ip, want.stun_ip);
      EXPECT_EQ(sent.stun_port.Get(), want.first_login_port ? first_port : 0);
    }
  }
}

TEST_F(MpSystemLoginStunTest, SwitchedOffTheLoginAsksNobody) {
  LobbyTestServer lobby;
  ASSERT_NE(lobby.Port(), 0);
  MpSystemSetLobbyServerPort(lobby.Port());
  LogReset();
  MpSystemUseStun(0, 1);
  EXPECT_TRUE(LogContains("MPS> *** Not using STUN ***"));
  MpSystemServerIP server_ip = {"127.0.0.1"};
  MpSystemUserInfo u = LobbyTestUserDetails("Nostun", 450, &server_ip);
  MpSystemUserInfoP p = &u;
  MpSystem client("S");
  ASSERT_EQ(client.ControlSetup(&p), 1);
  ASSERT_TRUE(client.ControlLoginUser(1)) << client.GetLastError();
  EXPECT_FALSE(LogContains("STUN address"));
  char ip[16] = "x";
  EngUInt16 port = 1;
  EXPECT_FALSE(MpSystemGetStunAddress(ip, &port));
  EXPECT_STREQ(ip, "");
  EXPECT_EQ(port, 0);
}

}  // namespace
