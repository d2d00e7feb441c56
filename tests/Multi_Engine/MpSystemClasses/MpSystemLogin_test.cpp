// The lobby client's login against the real lobby server on 127.0.0.1: the
// accepted login with its news, each rejection's text, the answers to the
// server's keep-alives, and the logout after 35 s of the server's silence on
// the engine clock with a reconnection that backs off while it fails.
#include <functional>
#include <memory>

#include "LobbyTestServer.h"
#include "MpNetTestPeers.h"
#include "MpSystem.h"

namespace {

// The real clock of the silence rule, moved by the test.
double test_real_now = 0;
double TestRealNow() { return test_real_now; }

class MpSystemLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MpBaseInit(0);
    MpSystemUseStun(0, 0);  // no STUN server here
    // A loopback-only machine: the web service's answer stands for the
    // external address.
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "127.0.0.2");
  }
  void TearDown() override { MpSystemSetLobbyServerPort(0); }
  MpSystemUserInfo Details(const char* name, MpUserID id) {
    MpSystemUserInfo u;
    memset(&u, 0, sizeof(u));
    u.game_type = 10;  // a private room: names as given
    snprintf(u.program_name, sizeof(u.program_name), "Fernhollow Hearts");
    u.version = 2.82f;
    snprintf(u.network_program_name, sizeof(u.network_program_name), "FernhollowHearts");
    snprintf(u.room, sizeof(u.room), "Oak");
    u.server_ip = &server_ip_;
    u.user_id = id;
    snprintf(u.user_name, sizeof(u.user_name), "%s", name);
    snprintf(u.country_code, sizeof(u.country_code), "GB");
    u.port = static_cast<EngUInt16>(MpTestUnusedPort());
    return u;
  }
  MpSystemServerIP server_ip_ = {"127.0.0.1"};
  MpTestClock clock_;
};

TEST_F(MpSystemLoginTest, LoginIsAcceptedOrRejectedWithTheReasonsText) {
  LobbyTestServer server({"--news", "Good evening"});
  ASSERT_NE(server.Port(), 0);
  MpSystemSetLobbyServerPort(server.Port());

  MpSystemUserInfo rowan = Details("Rowan", 301);
  MpSystemUserInfoP p = &rowan;
  MpSystem a("A");
  ASSERT_EQ(a.ControlSetup(&p), 1);
  ASSERT_TRUE(a.ControlLoginUser(1));
  EXPECT_NE(a.GetTableId(), 0);
  EXPECT_EQ(a.GetState(), MPS_STATE_IDLE);
  EXPECT_EQ(a.GetLoginLevel(), 2);
  EXPECT_TRUE(a.ControlIsUserLoggedIn());
  ASSERT_NE(a.GetNews(), nullptr);
  EXPECT_STREQ(a.GetNews(), "Good evening");

  struct Case {
    const char* what;
    void (*change)(MpSystemUserInfo&);
    const char* error;
    char too_old;
  } cases[] = {
      {"unknown game", [](MpSystemUserInfo& u) { snprintf(u.network_program_name, 32, "OtherGame"); },
       "Unknown game specified.", 0},
      {"old version", [](MpSystemUserInfo& u) { u.version = 2.5f; }, "Your version of the game is too old.", 1},
      {"a game type not played", [](MpSystemUserInfo& u) { u.game_type = 7; },
       "This game type is not played on this server.", 0},
      {"already logged in", [](MpSystemUserInfo& u) { snprintf(u.user_name, 64, "rowan"); },
       "You are already logged in.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MpSystemUserInfo u = Details("Ash", 302);
    c.change(u);
    MpSystemUserInfoP up = &u;
    MpSystem b("B");
    ASSERT_EQ(b.ControlSetup(&up), 1);
    EXPECT_FALSE(b.ControlLoginUser(1));
    EXPECT_STREQ(b.GetLastError(), c.error);
    EXPECT_EQ(b.IsVersionTooOld(), c.too_old);
    EXPECT_EQ(b.GetState(), MPS_STATE_DISCONNECTED);
    EXPECT_FALSE(b.ControlIsUserLoggedIn());
  }
}

TEST_F(MpSystemLoginTest, AnUnreachableServerAddressFallsBackToTheBuiltInOne) {
  // Nothing answers on 127.0.0.9: the second attempt uses the built-in
  // address, where the server is, and the record keeps it.
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  MpSystemSetLobbyServerPort(server.Port());
  snprintf(server_ip_.ip, sizeof(server_ip_.ip), "127.0.0.9");
  MpSystemUserInfo rowan = Details("Rowan", 301);
  MpSystemUserInfoP p = &rowan;
  MpSystem a("A");
  ASSERT_EQ(a.ControlSetup(&p), 1);
  ASSERT_TRUE(a.ControlLoginUser(1));
  EXPECT_STREQ(server_ip_.ip, "127.0.0.1");
}

TEST_F(MpSystemLoginTest, KeepAlivesAreAnsweredAndSilenceLogsOutThenReconnectsWithBackOff) {
  // Keep-alives every 0.2 s of the server's time: the client answers each
  // and notes the engine time it heard the server.
  std::unique_ptr<LobbyTestServer> first(new LobbyTestServer({"--keep-alive", "0.2"}));
  LobbyTestServer second;
  ASSERT_NE(first->Port(), 0);
  ASSERT_NE(second.Port(), 0);
  MpSystemSetLobbyServerPort(first->Port());
  MpSystemUserInfo rowan = Details("Rowan", 301);
  MpSystemUserInfoP p = &rowan;
  MpSystem a("A");
  a.SetSilenceRealClock(TestRealNow);
  ASSERT_EQ(a.ControlSetup(&p), 1);
  ASSERT_TRUE(a.ControlLoginUser(1));
  EXPECT_EQ(a.GetLastServerContact(), clock_.Now());
  clock_.Advance(30);
  ASSERT_TRUE(MpTestEventually([&] {
    a.Tick();
    return a.GetLastServerContact() == clock_.Now();
  }));

  // The server goes silent: once what it sent is read, 35 s on the engine
  // clock are not yet too long, a little more is.
  first->Kill();
  for (int i = 0; i < 2000; i++) ASSERT_EQ(a.Tick(), 1);
  const double heard = a.GetLastServerContact();
  clock_.Advance(heard + MPS_SERVER_SILENCE_SECONDS - 0.01 - clock_.Now());
  test_real_now += MPS_SERVER_SILENCE_SECONDS + 1;
  EXPECT_EQ(a.Tick(), 1);
  clock_.Advance(0.5);
  rowan.version = 2.5f;  // the relogins are refused for now
  MpSystemSetLobbyServerPort(second.Port());
  ASSERT_EQ(a.Tick(), MPS_TICK_LOGGED_OUT);
  EXPECT_FALSE(a.ControlIsUserLoggedIn());

  // The first relogin runs at once and fails; the next waits 5 s, then 10 s,
  // not a relogin at every tick.
  a.Tick();
  EXPECT_STREQ(a.GetLastError(), "Reconnect failed.");
  EXPECT_NEAR(a.GetNextReconnectTime(), clock_.Now() + 5, 1e-6);
  clock_.Advance(4.9);
  a.Tick();
  EXPECT_NEAR(a.GetNextReconnectTime(), clock_.Now() + 0.1, 1e-6);
  clock_.Advance(0.1);
  a.Tick();
  EXPECT_NEAR(a.GetNextReconnectTime(), clock_.Now() + 10, 1e-6);
  rowan.version = 2.82f;
  clock_.Advance(10);
  a.Tick();
  EXPECT_TRUE(a.ControlIsUserLoggedIn());
  EXPECT_NE(a.GetTableId(), 0);
}

}  // namespace

namespace {

struct ChatLines {
  std::vector<std::pair<std::string, std::string>> lines;
  static void Add(void* self, const char* name, const char* text) {
    static_cast<ChatLines*>(self)->lines.push_back({name, text});
  }
};

TEST_F(MpSystemLoginTest, ThreeClientsSeeEachOtherJoinLeaveAndChat) {
  LobbyTestServer server({"--welcome", "Welcome to the lobby"});
  ASSERT_NE(server.Port(), 0);
  MpSystemSetLobbyServerPort(server.Port());
  MpSystemUserInfo info[3] = {Details("Rowan", 301), Details("Ash", 302), Details("Birch", 303)};
  std::unique_ptr<MpSystem> clients[3];
  ChatLines chat[3];
  for (int i = 0; i < 3; i++) {
    MpSystemUserInfoP p = &info[i];
    clients[i].reset(new MpSystem(info[i].user_name));
    clients[i]->SetIncomingChatTextCB(ChatLines::Add, &chat[i]);
    ASSERT_EQ(clients[i]->ControlSetup(&p), 1);
    ASSERT_TRUE(clients[i]->ControlLoginUser(1));
  }
  // The last to come lists everyone, itself included and marked.
  ASSERT_TRUE(clients[2]->GetListOfPlayersOnline());
  ASSERT_EQ(clients[2]->GetNumPlayersInList(), 3);
  const int own = clients[2]->GetPlayerNumberFromIDs(clients[2]->GetTableId(), 303, 2, 1);
  ASSERT_GE(own, 0);
  EXPECT_STREQ(clients[2]->GetPlayersListEntry(own, 2)->name, "Birch");
  EXPECT_EQ(clients[2]->GetPlayersListEntry(own, 0), nullptr);
  // The first loads its list by itself at its first tick: the two others
  // joined after it, all three are there.
  auto tick_until = [](MpSystem& c, const std::function<bool()>& done) {
    return MpTestEventually([&] {
      c.Tick();
      return done();
    });
  };
  // A list request that meets another player's arrival first stops waiting
  // and is asked again 3 s later on the engine clock.
  ASSERT_TRUE(MpTestEventually([&] {
    clients[0]->Tick();
    if (clients[0]->GetNumPlayersInList() == 3) return true;
    clock_.Advance(0.1);
    return false;
  }));
  const MpSystemPlayerList* ash =
      clients[0]->GetPlayersListEntry(clients[0]->GetPlayerNumberFromIDs(clients[1]->GetTableId(), 302, 0, 1), 0);
  ASSERT_NE(ash, nullptr);
  EXPECT_STREQ(ash->name, "Ash");
  EXPECT_STREQ(ash->net_ip, "") << "the lists carry no addresses";
  EXPECT_TRUE(MpNetIsGuidValid(ash->guid));

  // Ash's line reaches Rowan under Ash's name, and Ash under his own; the
  // server's welcome came as "System".
  ASSERT_TRUE(clients[1]->SendChatText("Good evening"));
  for (int i : {0, 1}) {
    ASSERT_TRUE(tick_until(*clients[i], [&] {
      for (const auto& l : chat[i].lines)
        if (l.second == "Good evening") return true;
      return false;
    }));
    EXPECT_EQ(chat[i].lines.front(), std::make_pair(std::string("System"), std::string("Welcome to the lobby")));
    EXPECT_EQ(chat[i].lines.back(), std::make_pair(std::string("Ash"), std::string("Good evening")));
  }

  // Ash logs out: Rowan's list drops him.
  const EngUInt16 ash_table_id = clients[1]->GetTableId();
  clients[1]->ControlLogoutUser();
  ASSERT_TRUE(tick_until(*clients[0], [&] { return clients[0]->GetNumPlayersInList() == 2; }));
  EXPECT_LT(clients[0]->GetPlayerNumberFromIDs(ash_table_id, 302, 1, 0), 0);
  EXPECT_STREQ(clients[0]->GetPlayersListEntry(1, 1)->name, "Birch");
}

}  // namespace

namespace {

// An engine clock run ten times faster than real time (as --net-speed 10
// does) passes the 35 s of the server's silence after 3.5 s: while the
// server's keep-alives (every 10 s of its real clock) still come, the login
// must stay.
TEST_F(MpSystemLoginTest, ASilenceOnlyOnTheEngineClockKeepsTheLogin) {
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  MpSystemSetLobbyServerPort(server.Port());
  MpSystemUserInfo rowan = Details("Rowan", 301);
  MpSystemUserInfoP p = &rowan;
  MpSystem a("A");
  a.SetSilenceRealClock(TestRealNow);
  ASSERT_EQ(a.ControlSetup(&p), 1);
  ASSERT_TRUE(a.ControlLoginUser(1));
  test_real_now += 3.6;
  clock_.Advance(MPS_SERVER_SILENCE_SECONDS + 1);
  for (int i = 0; i < 20; i++) ASSERT_EQ(a.Tick(), 1);
  EXPECT_TRUE(a.ControlIsUserLoggedIn());
  // Silent as long on both clocks: logged out.
  test_real_now += MPS_SERVER_SILENCE_SECONDS + 1;
  clock_.Advance(MPS_SERVER_SILENCE_SECONDS + 1);
  EXPECT_EQ(a.Tick(), MPS_TICK_LOGGED_OUT);
}

}  // namespace
