// The games list as the lobby client reads it against its players list: a
// list that arrives before the players list is in must not drop the game the
// client hosts (it would then refuse every join as "busy").
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MpBase.h"
#include "MpSystem.h"
#include "MpSystemMessages.h"

class MpSystemTestAccess {
 public:
  // A logged-in client hosting "Standard"; the players list holds only
  // ourselves when loaded, nothing when not.
  static void Host(MpSystem& s, MpSystemUserInfo* info, bool players_loaded) {
    MpSystemUserInfoP p = info;
    s.ControlSetup(&p);
    s.table_id_ = 7;
    s.state_ = MPS_STATE_IDLE;
    s.login_level_ = 2;
    s.players_loaded_ = players_loaded;
    s.num_players_ = 0;
    if (players_loaded) {
      MpSystemPlayerList& e = s.players_[0];
      e = MpSystemPlayerList();
      e.table_id = 7;
      e.user_id = 300;
      e.ourself = 1;
      s.num_players_ = 1;
    }
    s.ZeroCurrentGame();
    snprintf(s.game_.name, sizeof(s.game_.name), "Standard");
    s.game_.num_players = 1;
    s.game_.players[0] = {7, 300, MPS_GP_HOST, 1, 0, 0, 0, {}};
    s.game_.hosting = 1;
    s.created_ = 1;
  }
  static bool Read(MpSystem& s, const std::vector<unsigned char>& m) {
    return s.ProcessGamesList(m.data(), static_cast<EngUInt32>(m.size()));
  }
  static bool Hosting(const MpSystem& s) { return s.created_ != 0; }
  // A logged-in client (a working peer of its own) that asked to create a
  // game, in the given state; Unplug takes the peer away again.
  static bool AskedToCreate(MpSystem& s, MpSystemUserInfo* info, MpSystemState state) {
    Host(s, info, true);
    s.created_ = 0;
    s.ZeroCurrentGame();
    s.state_ = state;
    s.connected_ = 1;
    return MpBaseSetupPeer(&s.peer_, 0, 4);
  }
  static void Unplug(MpSystem& s) {
    s.connected_ = 0;
    MpBaseSafelyDestroyPeer(&s.peer_);
  }
  static int Process(MpSystem& s, const std::vector<unsigned char>& m) {
    return s.LobbyProcessIncomingMessage(nullptr, m[0], m.data(), static_cast<EngUInt32>(m.size()));
  }
  static size_t NumGames(const MpSystem& s) { return s.games_.size(); }
  // A list request just sent: the table is emptied until the response.
  static void ListAskedFor(MpSystem& s) {
    s.ClearListOfPlayersOnline();
    s.players_loaded_ = false;
    s.state_ = MPS_STATE_GETTING_PLAYERS_LIST;
  }
  // The wait for the list given up: what arrived so far stays in the table.
  static void ListGivenUp(MpSystem& s) { s.state_ = MPS_STATE_IDLE; }
  static int ProcessFrom(MpSystem& s, const MpBasePeerID& from, const std::vector<unsigned char>& m) {
    return s.LobbyProcessIncomingMessage(&from, m[0], m.data(), static_cast<EngUInt32>(m.size()));
  }
  static int ProcessPlayers(MpSystem& s, const std::vector<unsigned char>& m) {
    return s.PlayerListProcessIncomingMessage(m[0], m.data(), static_cast<EngUInt32>(m.size()));
  }
  static void LobbyTick(MpSystem& s) { s.LobbyTick(); }
  // What the overlay does whenever it redraws the game we host.
  static void RefreshGameDetails(MpSystem& s) { s.Event(MPS_EVENT_GAME_DETAILS); }
};

namespace {

// One game, "Standard", hosted by 7:300.
std::vector<unsigned char> OurGameListed() {
  FhsLobbyGamesListHeader h;
  memset(&h, 0, sizeof(h));
  h.count.Set(1);
  FhsLobbyGameEntryHeader e;
  memset(&e, 0, sizeof(e));
  snprintf(e.name, sizeof(e.name), "Standard");
  e.num_players.Set(1);
  FhsLobbyGamePlayerRecord r;
  memset(&r, 0, sizeof(r));
  r.table_id.Set(7);
  r.user_id.Set(300);
  r.status = MPS_GP_HOST;
  std::vector<unsigned char> m(sizeof(h) + sizeof(e) + sizeof(r));
  memcpy(m.data(), &h, sizeof(h));
  memcpy(m.data() + sizeof(h), &e, sizeof(e));
  memcpy(m.data() + sizeof(h) + sizeof(e), &r, sizeof(r));
  return m;
}

TEST(MpSystemGamesList, AListBeforeThePlayersListKeepsOurGameAndAListAfterItIsRead) {
  MpSystemUserInfo info;
  memset(&info, 0, sizeof(info));
  info.user_id = 300;
  info.max_players = 4;
  {
    MpSystem s("early", 0);
    MpSystemTestAccess::Host(s, &info, false);
    EXPECT_TRUE(MpSystemTestAccess::Read(s, OurGameListed()));
    EXPECT_TRUE(MpSystemTestAccess::Hosting(s));
  }
  {
    MpSystem s("loaded", 0);
    MpSystemTestAccess::Host(s, &info, true);
    EXPECT_TRUE(MpSystemTestAccess::Read(s, OurGameListed()));
    EXPECT_TRUE(MpSystemTestAccess::Hosting(s));
    EXPECT_EQ(MpSystemTestAccess::NumGames(s), 1u);
  }
}

MpSystemUserInfo RowansInfo() {
  MpSystemUserInfo info;
  memset(&info, 0, sizeof(info));
  info.user_id = 300;
  info.max_players = 4;
  snprintf(info.program_name, sizeof(info.program_name), "Hearts");
  snprintf(info.network_program_name, sizeof(info.network_program_name), "Hearts");
  snprintf(info.user_name, sizeof(info.user_name), "Rowan");
  snprintf(info.country_code, sizeof(info.country_code), "IE");
  info.version = 1.0;
  info.port = 2995;
  return info;
}

// The server's answer to our create request can arrive while a players list
// asked for meanwhile is still coming: it must not be dropped.
TEST(MpSystemGamesList, ACreateResultDuringAPlayersListRequestIsTaken) {
  MpSystemUserInfo info = RowansInfo();
  const std::vector<unsigned char> created = {FHS_LOBBY_CREATE_GAME_RESULT, FHS_CREATE_GAME_OK};
  const struct {
    MpSystemState state;
    bool taken;
  } cases[] = {{MPS_STATE_IDLE, true},
               {MPS_STATE_GETTING_PLAYERS_LIST, true},
               {MPS_STATE_DONE_GETTING_PLAYERS_LIST, true},
               {MPS_STATE_LOGGING_IN, false}};
  MpBaseInit(0);
  for (const auto& c : cases) {
    MpSystem s("create", 0);
    ASSERT_TRUE(MpSystemTestAccess::AskedToCreate(s, &info, c.state));
    MpSystemTestAccess::Process(s, created);
    EXPECT_EQ(MpSystemTestAccess::Hosting(s), c.taken) << "state " << c.state;
    MpSystemTestAccess::Unplug(s);
  }
  MpBaseExit();
}

// Ash (9:301) logging in: the server's PLAYER_JOINED with Ash's connection.
const std::uint64_t kAshGuid = 4242;
std::vector<unsigned char> AshJoinedTheLobby() {
  FhsPlayerRecord r;
  memset(&r, 0, sizeof(r));
  r.number = FHS_PLAYER_JOINED;
  r.table_id.Set(9);
  r.user_id.Set(301);
  snprintf(r.name, sizeof(r.name), "Ash");
  snprintf(r.country_code, sizeof(r.country_code), "GB");
  snprintf(r.guid, sizeof(r.guid), "%llu", static_cast<unsigned long long>(kAshGuid));
  std::vector<unsigned char> m(sizeof(r));
  memcpy(m.data(), &r, sizeof(r));
  return m;
}

// A lobby message between players, from Ash.
std::vector<unsigned char> FromAsh(unsigned char sub_type) {
  FhsExternalMsg h;
  h.number = FHS_EXTERNAL_MESSAGE;
  h.sub_type = sub_type;
  h.table_id.Set(9);
  h.user_id.Set(301);
  std::vector<unsigned char> m(sizeof(h));
  memcpy(m.data(), &h, sizeof(h));
  return m;
}

// A player who logs in while our list is on its way ends the wait for it
// (the list is asked again 3 s later), so the table lacks our own entry
// meanwhile. A guest accepted then must stay behind us, the host: the
// server takes an update of our game only with its creator first.
TEST(MpSystemGamesList, AGuestAcceptedBeforeOurOwnEntryIsListedStaysBehindTheHost) {
  MpSystemUserInfo info = RowansInfo();
  MpBaseInit(0);
  {
    MpSystem s("host", 0);
    ASSERT_TRUE(MpSystemTestAccess::AskedToCreate(s, &info, MPS_STATE_IDLE));
    MpSystemTestAccess::ListAskedFor(s);
    MpSystemTestAccess::Process(s, {FHS_LOBBY_CREATE_GAME_RESULT, FHS_CREATE_GAME_OK});
    EXPECT_EQ(MpSystemTestAccess::ProcessPlayers(s, AshJoinedTheLobby()), MPS_TICK_PLAYER_JOINED);
    MpSystemTestAccess::ListGivenUp(s);
    ASSERT_TRUE(MpSystemTestAccess::Hosting(s));
    ASSERT_LT(s.GetPlayerNumberFromIDs(7, 300, 1, 0), 0) << "our own entry is not listed yet";

    // Ash asks to join over Ash's own connection, and we accept.
    MpBasePeerID ash;
    MpBaseSetPeerIDFromGuid(&ash, MpNetGuid{kAshGuid, 0});
    MpSystemTestAccess::ProcessFrom(s, ash, FromAsh(MPS_EXT_JOIN_CONNECT_3));
    ASSERT_EQ(s.GetIncomingRequest().kind, MPS_REQUEST_JOIN);
    s.LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
    MpSystemTestAccess::LobbyTick(s);

    const MpSystemLobbyGame& g = s.GetCurrentGame();
    ASSERT_EQ(g.num_players, 2);
    EXPECT_EQ(g.players[0].table_id, 7);
    EXPECT_EQ(g.players[0].user_id, 300u);
    EXPECT_EQ(g.players[0].status, MPS_GP_HOST);
    EXPECT_EQ(g.players[1].table_id, 9);
    EXPECT_EQ(g.players[1].status, MPS_GP_CONNECTED);

    // Each list request empties the table until its response: a redraw
    // meanwhile keeps Ash, who is still connected.
    MpSystemTestAccess::ListAskedFor(s);
    MpSystemTestAccess::ListGivenUp(s);
    MpSystemTestAccess::RefreshGameDetails(s);
    EXPECT_EQ(g.num_players, 2);
    EXPECT_TRUE(MpSystemTestAccess::Hosting(s));
    MpSystemTestAccess::Unplug(s);
  }
  MpBaseExit();
}

}  // namespace
