// Two lobby clients, each behind its own home router (nftables masquerade in
// network namespaces), with the lobby server and its punch-through
// facilitator "on the internet" between the routers: one creates a game and
// the other joins it from the games list. With ports kept, the joiner's
// punch-through finds the host's router (the host, whose player has not
// answered yet, punches only the endpoint the facilitator saw), search 1
// connects through the hole and the host keeps the joiner's address too; with
// random ports the punch-through fails, no search gets through and the
// joiner's slot fails with result 7 (timed out).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "EngTestFiles.h"
#include "LobbyTestServer.h"
#include "MpNetNatPunchthrough.h"
#include "MpNetTestPeers.h"
#include "MpSystem.h"
#include "MpSystemJoinSearch.h"
#include "TestNetLab.h"

namespace {

class LobbyNatScenario {
 public:
  explicit LobbyNatScenario(const char* masquerade) {
    MpBaseInit(0);
    MpSystemUseStun(0, 0);  // no STUN server in the lab
    if (!lab.ok()) return;
    ok = TestNetLabHomeRouters(lab, masquerade, {"--keep-alive", "0.5"}, &a, &b);
    MpSystemSetLobbyServerPort(2994);
    MpSystemSetNatPunchthroughServerPort(61122);
  }
  ~LobbyNatScenario() {
    // The clients' peers live in the namespaces: gone before the lab.
    for (auto& c : clients) c.reset();
    MpSystemSetLobbyServerPort(0);
    MpSystemSetNatPunchthroughServerPort(0);
    mps_external_public_ip[0] = 0;
  }
  // Logs a player in from inside its namespace; its router's WAN address
  // stands for what the web service would tell it.
  bool Login(int i, const std::string& ns, const char* name, const char* router_wan) {
    MpSystemUserInfo& u = info[i];
    memset(&u, 0, sizeof(u));
    u.game_type = 10;
    snprintf(u.room, sizeof(u.room), "Oak");
    snprintf(u.program_name, sizeof(u.program_name), "Fernhollow Hearts");
    u.version = 2.82f;
    snprintf(u.network_program_name, sizeof(u.network_program_name), "FernhollowHearts");
    u.server_ip = &server_ip[i];
    u.user_id = static_cast<MpUserID>(401 + i);
    snprintf(u.user_name, sizeof(u.user_name), "%s", name);
    snprintf(u.country_code, sizeof(u.country_code), "GB");
    u.port = 43410;
    u.min_players = 2;
    u.max_players = 4;
    clients[i].reset(new MpSystem(name));
    MpSystemUserInfoP p = &u;
    if (clients[i]->ControlSetup(&p) != 1) return false;
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "%s", router_wan);
    bool in = false;
    lab.RunInside(ns, [&] { in = clients[i]->ControlLoginUser(1); });
    return in;
  }
  // Ticks both clients until done, the engine clock running at three times
  // real time: the time-outs come in seconds while real packets still have
  // their time on a loaded machine.
  bool Pump(const std::function<bool()>& done, double seconds = 60.0) {
    auto last = std::chrono::steady_clock::now();
    return MpTestEventually([&] {
      const auto now = std::chrono::steady_clock::now();
      clock.Advance(3.0 * std::chrono::duration<double>(now - last).count());
      last = now;
      for (auto& c : clients) c->Tick();
      return done();
    }, seconds);
  }
  std::string Log() { return ReadFileBytes(lab.dir() + "/lobby.log"); }

  TestNetLab lab;
  std::string a, b;
  bool ok = false;
  MpTestClock clock;
  MpSystemServerIP server_ip[2] = {{"5.9.1.1"}, {"5.9.1.1"}};
  MpSystemUserInfo info[2];
  std::unique_ptr<MpSystem> clients[2];
};

int Status(const MpSystem& c, int slot) {
  const MpSystemLobbyGame& g = c.GetCurrentGame();
  return slot < g.num_players ? g.players[slot].status : 0;
}

TEST(MpSystemJoinNat, AJoinFromTheListFindsTheHostThroughPunchThroughOrReportsTheTimeOut) {
  struct Case {
    const char* masquerade;
    bool through;
  } cases[] = {{"masquerade", true}, {"masquerade random", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masquerade);
    LobbyNatScenario s(c.masquerade);
    if (!s.lab.ok()) GTEST_SKIP() << s.lab.why();
    ASSERT_TRUE(s.ok) << "the namespaces could not be set up";
    ASSERT_TRUE(s.Login(0, s.a, "Ash", "5.9.1.2")) << s.clients[0]->GetLastError() << "\n" << s.Log();
    ASSERT_TRUE(s.Login(1, s.b, "Rowan", "5.9.2.2")) << s.clients[1]->GetLastError() << "\n" << s.Log();
    MpSystem& joiner = *s.clients[0];
    MpSystem& host = *s.clients[1];
    ASSERT_TRUE(s.Pump([&] {
      return joiner.GetNumPlayersInList() == 2 && host.GetNumPlayersInList() == 2 &&
             joiner.GetNatPunchthroughClient() && joiner.GetNatPunchthroughClient()->IsConnectedToFacilitator() &&
             host.GetNatPunchthroughClient() && host.GetNatPunchthroughClient()->IsConnectedToFacilitator();
    })) << s.Log();
    // The players list carries no addresses: the lobby gives the host's
    // (as it saw it, at its router) only to a join's players.
    const MpSystemPlayerList* host_entry =
        joiner.GetPlayersListEntry(joiner.GetPlayerNumberFromIDs(host.GetTableId(), 402, 0, 0), 1);
    ASSERT_NE(host_entry, nullptr);
    EXPECT_STREQ(host_entry->net_ip, "");
    EXPECT_STREQ(host_entry->lan_ip, "");

    host.LobbyRequestCreateGame();
    ASSERT_TRUE(s.Pump([&] { return host.LobbyHasCreatedGame() && joiner.GetNumGames() == 1; }));
    joiner.LobbyRequestJoinGame(0);
    if (c.through) {
      ASSERT_TRUE(s.Pump([&] { return host.GetIncomingRequest().kind == MPS_REQUEST_JOIN; })) << s.Log();
      host.LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
      ASSERT_TRUE(s.Pump([&] {
        const MpSystemLobbyGamePlayer* ours = joiner.LobbyGetOurPlayerInCurrentGame(0);
        return ours && ours->status == MPS_GP_CONNECTED && Status(joiner, 0) == MPS_GP_HOST;
      }));
      const MpSystemLobbyGame& g = joiner.GetCurrentGame();
      EXPECT_EQ(g.players[0].connect_type, 0) << "search 1, through the punched hole";
      EXPECT_STREQ(g.host_ip, "5.9.2.2") << "the host's router";
      EXPECT_EQ(Status(host, 1), MPS_GP_CONNECTED);
      // The host did not ask for the punch-through, yet keeps the joiner's
      // router address for a later search 1.
      const MpSystemPlayerList* joiner_entry =
          host.GetPlayersListEntry(host.GetPlayerNumberFromIDs(joiner.GetTableId(), 401, 0, 0), 1);
      ASSERT_NE(joiner_entry, nullptr);
      char text[MPNET_ADDRESS_TEXT_SIZE];
      EXPECT_STREQ(host.GetJoinSearch()->GetNatPTEntryForGUID(joiner_entry->guid).ToString(false, text, sizeof(text)),
                   "5.9.1.2");
    } else {
      ASSERT_TRUE(s.Pump([&] {
        const MpSystemLobbyGamePlayer* ours = joiner.LobbyGetOurPlayerInCurrentGame(0);
        return ours && ours->status == MPS_GP_FAILED;
      })) << s.Log();
      EXPECT_EQ(joiner.LobbyGetOurPlayerInCurrentGame(0)->result, FHS_JOIN_TIMED_OUT);
      EXPECT_EQ(host.GetIncomingRequest().kind, MPS_REQUEST_NONE) << "the host never heard of the join";
      EXPECT_EQ(host.GetJoinSearch()->NumNatPTEntries(), 0);
    }
  }
}

}  // namespace
