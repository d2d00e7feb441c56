// The lobby screen's tables and buttons from the snapshots: the players,
// games and current-game cells, the lobby state the buttons' rules see, and
// the lobby's title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MpLobbyTables.h"
#include "MpSystemSwitches.h"

namespace {

const EngUInt16 kOurTable = 7;
const MpUserID kOurId = 401;

MpSystemPlayerList Player(const char* name, EngUInt16 table, MpUserID id, int details, int status, int available) {
  MpSystemPlayerList p = MpSystemPlayerList();
  snprintf(p.name, sizeof(p.name), "%s", name);
  p.table_id = table;
  p.user_id = id;
  p.details_state = static_cast<unsigned char>(details);
  p.status = static_cast<unsigned char>(status);
  p.available = static_cast<unsigned char>(available);
  return p;
}

struct Fixture {
  NetworkControlPlayers players;
  NetworkControlLobby lobby;
  Fixture() {
    lobby.mps_state = MPS_STATE_IDLE;
    lobby.logged_in = 1;
    lobby.table_id = kOurTable;
    lobby.user_id = kOurId;
    players.players[0] = Player("Rowan", kOurTable, kOurId, 2, 1, 1);
    players.players[1] = Player("Ash", 8, 402, 2, 2, 0);
    players.players[2] = Player("AVeryLongPlayerName", 9, 403, 0, 1, 1);
    players.players[2].level = 12;
    players.players[1].level = 3;
    players.count = 3;
  }
  MpSystemLobbyGame Game(std::initializer_list<std::pair<EngUInt16, MpUserID>> ids) {
    MpSystemLobbyGame g;
    std::memset(&g, 0, sizeof(g));
    for (const auto& id : ids) {
      g.players[g.num_players].table_id = id.first;
      g.players[g.num_players].user_id = id.second;
      g.players[g.num_players].status = g.num_players == 0 ? MPS_GP_HOST : MPS_GP_CONNECTED;
      g.num_players++;
    }
    return g;
  }
};

std::string S(const char* s) { return s ? s : "(null)"; }

TEST(LobbyTables, PlayersCellsShowNamesLevelsAndStatuses) {
  Fixture f;
  struct Row {
    int row, column;
    const char* text;
    int colour;
  } rows[] = {
      {-1, MPL_PLAYERS_NAME, "Name", 0},
      {-1, MPL_PLAYERS_STATUS, "Status", 0},
      {-1, MPL_PLAYERS_AWARDS, "", 0},  // a private game has no awards column
      {0, MPL_PLAYERS_NAME, "Rowan", 0},
      {0, MPL_PLAYERS_LEVEL, "0", 0},  // level 0, a new player's
      {0, MPL_PLAYERS_STATUS, "In Lobby", 1},
      {1, MPL_PLAYERS_LEVEL, "3", 0},
      {1, MPL_PLAYERS_STATUS, "Hosting", 3},
      {1, MPL_PLAYERS_COUNTRY, "", 0},
      {2, MPL_PLAYERS_LEVEL, "", 0},  // details not known yet
      {2, MPL_PLAYERS_STATUS, "Unknown", 4},
      {3, MPL_PLAYERS_NAME, "(null)", 0},  // past the players online
  };
  for (const Row& r : rows) {
    int colour = -1;
    EXPECT_EQ(S(MpLobbyPlayersCell(f.players, f.lobby, 10, r.row, r.column, &colour)), r.text)
        << r.row << "," << r.column;
    EXPECT_EQ(colour, r.colour) << r.row << "," << r.column;
  }
  EXPECT_EQ(S(MpLobbyPlayersCell(f.players, f.lobby, 2, -1, MPL_PLAYERS_AWARDS, nullptr)), "Awards");
  // Nothing is shown before the lobby client has left UNSET.
  f.lobby.mps_state = MPS_STATE_UNSET;
  EXPECT_EQ(MpLobbyPlayersCell(f.players, f.lobby, 10, 0, MPL_PLAYERS_NAME, nullptr), nullptr);
  // A damaged count never reads past the table.
  f.lobby.mps_state = MPS_STATE_IDLE;
  f.players.count = 500;
  EXPECT_EQ(MpLobbyPlayersCell(f.players, f.lobby, 10, 150, MPL_PLAYERS_NAME, nullptr), nullptr);
}

TEST(LobbyTables, LevelColumnOnlyInRatedGames) {
  MpSystemEnableCompetitiveAndCausalGames(0, 1);
  EXPECT_TRUE(MpLobbyShowsLevel(2));
  EXPECT_FALSE(MpLobbyShowsLevel(10));
  EXPECT_FALSE(MpLobbyShowsLevel(11));
  EXPECT_EQ(MpLobbyShowsLevel(3), MpSystemDoCasualGamesHaveRankings());
}

TEST(LobbyTables, GamesCellsNameHostAndOtherPlayers) {
  Fixture f;
  f.lobby.games.push_back(f.Game({{8, 402}, {kOurTable, kOurId}, {9, 403}, {50, 999}}));
  f.lobby.games.push_back(f.Game({{kOurTable, kOurId}}));
  f.lobby.games.push_back(f.Game({{60, 600}, {8, 402}}));  // host gone from the players list
  f.lobby.games.push_back(f.Game({}));
  MpSystemLobbyGame big = f.Game({{8, 402}});
  for (int i = 1; i < MPS_MAX_GAME_PLAYERS; i++) {
    big.players[i].table_id = kOurTable;
    big.players[i].user_id = kOurId;
  }
  big.num_players = MPS_MAX_GAME_PLAYERS;
  f.lobby.games.push_back(big);
  struct Row {
    int row, column;
    const char* text;
  } rows[] = {
      {-1, 0, "Host"},
      {-1, 1, "Other Players"},
      {0, 0, "Ash"},
      {0, 1, "You, AVeryLon.., ?"},
      {1, 0, "You"},
      {1, 1, ""},
      {2, 0, "?"},
      {2, 1, ""},
      {3, 0, "?"},
      {3, 1, ""},
      {4, 1, "You, You, You, You, You"},  // players 2 to 6 only
      {5, 0, "(null)"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(S(MpLobbyGamesCell(f.players, f.lobby, r.row, r.column)), r.text) << r.row << "," << r.column;
}

TEST(LobbyTables, CurrentGamePlayersWithJoinStatus) {
  Fixture f;
  f.lobby.game = f.Game({{kOurTable, kOurId}, {8, 402}, {70, 700}, {9, 403}});
  f.lobby.game.players[1].status = MPS_GP_CONNECTING;
  f.lobby.game.players[3].status = MPS_GP_FAILED;
  f.lobby.game.players[3].result = 4;
  struct Row {
    int row, column;
    const char* text;
    int colour;
  } rows[] = {
      {-1, 0, "Name", 0},          {0, 0, "You", 0}, {0, 1, "Hosting.", 1},
      {1, 0, "Ash", 0},            {1, 1, "Connecting...", 5},
      {2, 0, "?", 0},              {2, 1, "", 0},  // not in the players list
      {3, 0, "AVeryLongPlayerName", 0}, {3, 1, "Does not want to play.", 4},
      {4, 0, "(null)", 0},
  };
  for (const Row& r : rows) {
    int colour = -1;
    EXPECT_EQ(S(MpLobbyGamePlayersCell(f.players, f.lobby, r.row, r.column, &colour)), r.text)
        << r.row << "," << r.column;
    EXPECT_EQ(colour, r.colour) << r.row << "," << r.column;
  }
  f.lobby.game.num_players = 99;  // a damaged count stays inside the slots
  EXPECT_EQ(MpLobbyGamePlayersCell(f.players, f.lobby, MPS_MAX_GAME_PLAYERS, 0, nullptr), nullptr);
}

TEST(LobbyTables, ButtonsFollowTheLobbyState) {
  Fixture f;
  f.lobby.max_players = 4;
  // In the lobby with one game listed: create on, join on (one row).
  f.lobby.games.push_back(f.Game({{8, 402}}));
  MpOverlayButtons b = MpOverlayComputeButtons(MpLobbyOverlayView(f.players, f.lobby, 0));
  EXPECT_TRUE(b.create);
  EXPECT_TRUE(b.join);
  EXPECT_FALSE(b.start);
  EXPECT_STREQ(b.info, "Create or join a game");

  // Hosting with a connected guest: Start and End on, Create off.
  f.lobby.created = 1;
  f.lobby.game = f.Game({{kOurTable, kOurId}, {8, 402}});
  MpOverlayLobbyView v = MpLobbyOverlayView(f.players, f.lobby, 0);
  EXPECT_EQ(v.state, MPO_HOSTING);
  EXPECT_EQ(v.game_players, 2);
  EXPECT_TRUE(v.all_game_players_ready);
  b = MpOverlayComputeButtons(v);
  EXPECT_FALSE(b.create);
  EXPECT_TRUE(b.start);
  EXPECT_TRUE(b.end);
  EXPECT_TRUE(b.invite);
  // A guest still connecting: not ready, no Start.
  f.lobby.game.players[1].status = MPS_GP_CONNECTING;
  b = MpOverlayComputeButtons(MpLobbyOverlayView(f.players, f.lobby, 0));
  EXPECT_FALSE(b.start);
  EXPECT_STREQ(b.info, "Waiting for players to connect...");

  // The table of states: starting wins over hosting, joined, offline.
  struct Row {
    char logged_in, starting, created, joined;
    int state;
  } rows[] = {{0, 1, 1, 0, MPO_OFFLINE}, {1, 1, 1, 0, MPO_STARTING}, {1, 0, 0, 1, MPO_JOINED}, {1, 0, 0, 0, MPO_IN_LOBBY}};
  for (const Row& r : rows) {
    f.lobby.logged_in = r.logged_in;
    f.lobby.starting = r.starting;
    f.lobby.created = r.created;
    f.lobby.joined = r.joined;
    EXPECT_EQ(MpLobbyOverlayView(f.players, f.lobby, 0).state, r.state);
  }

  // Not listed as in the lobby (our details unknown): no Create or Join.
  f.lobby.logged_in = 1;
  f.lobby.starting = f.lobby.created = f.lobby.joined = 0;
  f.players.players[0].details_state = 0;
  b = MpOverlayComputeButtons(MpLobbyOverlayView(f.players, f.lobby, 1));
  EXPECT_FALSE(b.create);
  EXPECT_FALSE(b.join);
}

TEST(LobbyTables, TitleByGameType) {
  struct Row {
    int type;
    char both, adopted;
    const char* room;
    const char* title;
  } rows[] = {
      {-1, 0, 0, "", "Lobby"},
      {2, 0, 0, "", "Network Games Lobby"},
      {2, 1, 0, "", "Competitive Games Lobby"},
      {3, 1, 0, "", "Casual Games Lobby"},
      {3, 0, 0, "", "Network Games Lobby"},
      {10, 0, 0, "abc", "Private Lobby"},
      {10, 0, 1, "abc", "Lobby for \"abc\""},
      {11, 0, 0, "", "Local Network Games Lobby"},
      {4, 0, 0, "", "Online Lobby"},
  };
  for (const Row& r : rows) EXPECT_STREQ(MpLobbyTitle(r.type, r.both, r.adopted, r.room), r.title) << r.type;
  // A room name as long as the lobby allows stays inside the title's buffer.
  const std::string room(600, 'r');
  EXPECT_EQ(std::strlen(MpLobbyTitle(10, 0, 1, room.c_str())), 511u);
}

}  // namespace
