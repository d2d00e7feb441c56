// The connected-game record: its empty form and the room's refusals, with
// the host's connected systems taken from a real peer.
#include <functional>
#include <memory>

#include "EngTestFiles.h"
#include "MpNetTestPeers.h"
#include "MpSystemConnectedGame.h"

namespace {

// A host's record for itself and two guests connected to it.
class MpSystemConnectedGameTest : public ::testing::Test {
 protected:
  // Both guests must be connected before the host's system list is taken, as that list is what the
  // room check compares the players with. The record filled here is valid, and each test starts
  // from it.
  void SetUp() override {
    Connect(guest1);
    Connect(guest2);
    host->GetSystemList(nullptr, &connected);
    ASSERT_EQ(connected.size(), 2u);
    // The reset has to come first: it would wipe the fields set below, and it gives defined values
    // to the ones that are not set.
    MpSystemConnectedGameReset(&game);
    strcpy(game.game_name, "Friday");
    game.hosting = 1;
    game.host_peer_id.guid = host.Guid();
    game.local_player_id = 1005;
    game.local_user_id = 77;
    strcpy(game.local_user_name, "Alice");
    game.local_player_num = 0;
    game.num_players = 3;
    // The host is player 0 and is not in its own list of two systems, yet the record passes, so
    // only the guests are looked up there.
    game.players[0].peer_id.guid = host.Guid();
    game.players[1].peer_id.guid = guest1.Guid();
    game.players[2].peer_id.guid = guest2.Guid();
  }
  void Connect(MpTestPeer& guest) {
    ASSERT_TRUE(guest.ConnectTo(host));
    // Waits for the host's own notice of the connection; the guest's side can finish earlier, and
    // the host's list could then lack it.
    ASSERT_TRUE(MpTestWaitForId(host.get(), ID_NEW_INCOMING_CONNECTION));
  }
  char Check() { return MpSystemConnectedGameCheckForRoom(&game, connected.data(), static_cast<int>(connected.size())); }

  MpTestPeer host, guest1, guest2;
  std::vector<MpNetGuid> connected;
  MpSystemConnectedGame game;
};

TEST_F(MpSystemConnectedGameTest, TheEmptyRecordHasUnassignedIdsAndDefaultAddresses) {
  MpSystemConnectedGame empty;
  // Filled with a non-zero pattern, so a field that the reset leaves out would not look empty by
  // chance.
  memset(static_cast<void*>(&empty), 0xAB, sizeof(empty));
  MpSystemConnectedGameReset(&empty);
  EXPECT_EQ(empty.host_peer_id.guid, UNASSIGNED_RAKNET_GUID);
  for (const MpSystemConnectedGamePlayer& p : empty.players) {
    EXPECT_EQ(p.peer_id.guid, UNASSIGNED_RAKNET_GUID);
    EXPECT_EQ(p.system_address, MpNetSystemAddress());
    EXPECT_EQ(p.player_id, 0);
    EXPECT_EQ(p.name[0], 0);
  }
  EXPECT_EQ(empty.lobby_peer.net, nullptr);
  EXPECT_EQ(empty.num_players, 0);
}

TEST_F(MpSystemConnectedGameTest, TheRoomRefusesRecordsItCannotPlayWith) {
  // The unchanged record has to pass, or the refusals below would prove nothing about the single
  // change in each row.
  ASSERT_TRUE(Check());
  struct Case {
    const char* name;
    std::function<void(MpSystemConnectedGame&)> change;
    std::string message;
  };
  // The 999 reappears in the expected message, which names both the player number and the GUID.
  const MpNetGuid stranger = {999, 0};
  const Case cases[] = {
      {"a guest without the host's id",
       [](MpSystemConnectedGame& g) {
         g.hosting = 0;
         // 1 is a valid number for a guest, so the missing host id is the only thing left to
         // refuse.
         g.local_player_num = 1;
         MpBaseResetPeerID(&g.host_peer_id);
       },
       "No host peer ID set"},
      {"a host player not among the connected systems",
       [&](MpSystemConnectedGame& g) { g.players[2].peer_id.guid = stranger; },
       "Could not find player 2 (999)."},
      {"a player without a GUID", [](MpSystemConnectedGame& g) { g.players[1].peer_id.guid = mpbase_zero_guid; },
       "Player 1 has not GUID"},
      {"the local player not found", [](MpSystemConnectedGame& g) { g.local_player_num = -1; },
       "Bad local player num -1"},
      {"a host that is not player 0", [](MpSystemConnectedGame& g) { g.local_player_num = 1; },
       "Bad local player num 1"},
      {"a guest as player 0",
       [](MpSystemConnectedGame& g) {
         g.hosting = 0;
         g.local_player_num = 0;
       },
       "Bad local player num 0"},
      {"no players", [](MpSystemConnectedGame& g) { g.num_players = 0; }, "Bad num players: 0"},
      {"twelve players", [](MpSystemConnectedGame& g) { g.num_players = 12; }, "Bad num players: 12"},
      {"a player id without the lobby's 1000", [](MpSystemConnectedGame& g) { g.local_player_id = 1000; },
       "Bad local player (pid: 1000, uid: 77, name: Alice)"},
      {"user id 0", [](MpSystemConnectedGame& g) { g.local_user_id = 0; },
       "Bad local player (pid: 1005, uid: 0, name: Alice)"},
      {"no name", [](MpSystemConnectedGame& g) { g.local_user_name[0] = 0; },
       "Bad local player (pid: 1005, uid: 77, name: )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each change edits the shared record, so it is saved here and put back after the checks.
    MpSystemConnectedGame saved = game;
    c.change(game);
    // Cleared for each row, as several expect similar messages and an earlier one could otherwise
    // satisfy the search.
    LogReset();
    EXPECT_FALSE(Check());
    EXPECT_TRUE(LogContains(c.message)) << c.message;
    game = saved;
  }
  // A guest needs only its own identity and the host's id; a name that fills
  // its field without a terminator is read within the field.
  game.hosting = 0;
  game.local_player_num = 2;
  memset(game.local_user_name, 'x', sizeof(game.local_user_name));
  // A guest passes with no list at all, so its check does not depend on connected systems.
  EXPECT_TRUE(MpSystemConnectedGameCheckForRoom(&game, nullptr, 0));
  // An id of 0 forces a refusal, since it is the refusal that logs the name.
  game.local_player_id = 0;
  LogReset();
  EXPECT_FALSE(MpSystemConnectedGameCheckForRoom(&game, nullptr, 0));
  // The closing bracket right after 64 letters shows that reading stops at the end of the field.
  EXPECT_TRUE(LogContains("name: " + std::string(64, 'x') + ")"));
}

}  // namespace
