// The deals of the games a room hosts: fresh shuffles for people (the room's
// seed is told to every player), reproducible from the seed only when a tool
// asks for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "Hearts.h"
#include "HeartsMp.h"
#include "HeartsMpRoom.h"
#include "HeartsTestTable.h"
#include "MpPreGame.h"
#include "Scripts.h"

namespace {
class HeartsMpDeals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
};

// The first deal of a game a new room hosts with the given settings.
std::vector<int> FirstDeal(const HeartsMpRoomVars& vars, bool reproducible) {
  eng_main_current_time = 100.0;
  std::unique_ptr<Hearts> table(new Hearts(nullptr));
  for (int s = 0; s < 5; s++) table->SetScriptFolder(s, TestResourceDir().c_str());
  HeartsTableSetup setup;
  HeartsTestTableSetup(vars.seats, -1, nullptr, &setup);
  table->SetSetup(setup);
  MpPreGameControl room(table.get());
  EXPECT_TRUE(room.SetupWithoutNetwork(1, 0, 2));
  for (char p = 0; p < 2; p++) {
    MpPgPlayerDetails* d = room.GetPlayerDetails(p);
    d->state = MP_PG_STATE_COMPLETE;
    d->user_id = static_cast<EngUInt16>(10 + p);
    snprintf(d->name, sizeof(d->name), "Player %d", p + 1);
  }
  HeartsMpRoom mp_room(table.get(), &room);
  mp_room.SetReproducibleDeals(reproducible ? 1 : 0);
  mp_room.SetVars(vars);
  std::vector<int> deck;
  EXPECT_TRUE(mp_room.StartGame());
  const GameServer* server = table->GetGameServer();
  EXPECT_NE(server, nullptr);
  if (server) {
    const GameServerVars* v = server->GetVars();
    for (int i = 0; i < v->deck_count; i++) deck.push_back(v->deck[i].suit * 100 + v->deck[i].rank);
  }
  table->GetMp()->StopGame();
  table->EndGame();
  return deck;
}
}  // namespace

// Two rooms with the same settings, the seed included (a saved game's,
// resumed in a new room): their games deal fresh, different cards; a tool
// that asks for reproducible deals gets the same deal from the same seed.
TEST_F(HeartsMpDeals, ARoomsGamesDealFreshCardsUnlessAToolAsks) {
  HeartsMpRoomVars vars;
  HeartsMpRoomVarsSetDefaults(&vars);
  vars.seed = 4242;
  const std::vector<int> a = FirstDeal(vars, false);
  const std::vector<int> b = FirstDeal(vars, false);
  ASSERT_EQ(a.size(), 52u);
  EXPECT_NE(a, b);
  EXPECT_EQ(FirstDeal(vars, true), FirstDeal(vars, true));
}
