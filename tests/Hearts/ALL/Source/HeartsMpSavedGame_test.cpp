// The saved network game's record: what the host writes reads back as the
// same game, and a damaged or foreign record (a file or a peer's) is refused
// with a log line.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "HeartsMpSavedGame.h"
#include "HeartsTestTable.h"

namespace {

// A four-seat game in its first trick: the host's state with three remote seats.
class HeartsMpSavedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(table.Start(4, {false, true, true, true}, 5));
    table.FinishDeal();
    table.PassFirstCards();
    table.Tick(3.0);
    ASSERT_EQ(table.server->GetVars()->main_state, GS_MS_PLAYING);
    memset(&game, 0, sizeof(game));
    game.players = 4;
    game.has_players = 1;
    const char* names[4] = {"Ann", "Bob", "Cy", "Dee"};
    for (int p = 0; p < 4; p++) {
      snprintf(game.player[p].name, sizeof(game.player[p].name), "%s", names[p]);
      game.player[p].user_id = static_cast<EngUInt16>(100 + p);
    }
    HeartsMpRoomVarsSetDefaults(&game.room);
    game.room.seed = 77;
    game.room.dealer = 2;
    game.room.games_won[1] = 3;
    game.vars = *table.server->GetVars();
    HeartsMpSavedGameWrite(game, record);
  }
  HeartsTestTable table;
  HeartsMpSavedGame game;
  unsigned char record[HEARTS_MP_SAVED_GAME_SIZE];
};

TEST_F(HeartsMpSavedGameTest, ReadsBackTheSameGameAndSettings) {
  // The layout: version, player count, then the settings and the state.
  EXPECT_EQ(MpPgReadBE32(record), static_cast<EngUInt32>(HEARTS_MP_SAVED_GAME_VERSION));
  EXPECT_EQ(record[4], 4);
  unsigned char settings[HEARTS_MP_ROOM_VARS_SIZE];
  HeartsMpRoomVarsWrite(game.room, settings);
  EXPECT_EQ(memcmp(record + 8, settings, sizeof(settings)), 0);

  for (int players : {4, -1}) {
    HeartsMpSavedGame back;
    memset(&back, 0, sizeof(back));
    ASSERT_TRUE(HeartsMpSavedGameRead(record, sizeof(record), players, &back));
    EXPECT_EQ(back.players, 4);
    EXPECT_EQ(memcmp(&back.vars, &game.vars, sizeof(back.vars)), 0);
    EXPECT_EQ(back.room.seed, 77u);
    EXPECT_EQ(back.room.dealer, 2);
    EXPECT_EQ(back.room.games_won[1], 3);
    EXPECT_EQ(memcmp(&back.room.rules, &game.room.rules, sizeof(back.room.rules)), 0);
    EXPECT_EQ(back.has_players, 1);
    EXPECT_STREQ(back.player[2].name, "Cy");
    EXPECT_EQ(back.player[3].user_id, 103);
  }
  // The players follow the state, 68 bytes each: the name, the user id.
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 2388 + 68), "Bob");
  EXPECT_EQ(record[2388 + 68 + 64], 0);
  EXPECT_EQ(record[2388 + 68 + 65], 101);

  // A record of the first version (the same without the players) is still
  // read, but it does not say who played it.
  unsigned char first[HEARTS_MP_SAVED_GAME_FIRST_SIZE];
  memcpy(first, record, sizeof(first));
  MpPgWriteBE32(first, HEARTS_MP_SAVED_GAME_FIRST_VERSION);
  HeartsMpSavedGame old;
  ASSERT_TRUE(HeartsMpSavedGameRead(first, sizeof(first), 4, &old));
  EXPECT_EQ(old.has_players, 0);
  EXPECT_EQ(memcmp(&old.vars, &game.vars, sizeof(old.vars)), 0);
  EXPECT_EQ(HeartsMpSavedGamePlayersProblem(old, game.player, 4),
            "The saved game cannot be resumed: it does not say who played it.");
}

TEST_F(HeartsMpSavedGameTest, OnlyTheSamePlayersInTheirOwnSeatsResumeIt) {
  typedef std::vector<HeartsMpSavedPlayer> Room;
  const Room same(game.player, game.player + 4);
  Room stranger = same, other_id = same, swapped = same, short_room(same.begin(), same.begin() + 3);
  snprintf(stranger[3].name, sizeof(stranger[3].name), "Eve");
  other_id[1].user_id = 7;
  std::swap(swapped[1], swapped[2]);
  Room more = same;
  more.push_back(stranger[3]);
  const struct {
    const char* what;
    Room room;
    const char* problem;
  } cases[] = {
      {"the same players", same, ""},
      {"a stranger in Dee's seat", stranger, "The saved game cannot be resumed: Dee is not here."},
      {"Bob with another id", other_id, "The saved game cannot be resumed: Bob is not here."},
      {"Cy missing", short_room, "The saved game cannot be resumed: Dee is not here."},
      {"one more", more, "The saved game cannot be resumed: Eve did not play it."},
      {"Bob and Cy swapped", swapped, "The saved game cannot be resumed: Cy sat elsewhere."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HeartsMpSavedGamePlayersProblem(game, c.room.data(), static_cast<int>(c.room.size())), c.problem);
  }
}

TEST_F(HeartsMpSavedGameTest, RefusesDamagedAndForeignRecordsWithALogLine) {
  using Bytes = std::vector<unsigned char>;
  struct Case {
    const char* name;
    std::function<void(HeartsMpSavedGame*)> change_game;  // before it is written
    std::function<void(Bytes*)> change_bytes;             // after
    int room_players;
    const char* log;
  };
  const Case cases[] = {
      {"short", nullptr, [](Bytes* r) { r->pop_back(); }, 4, "2675 bytes"},
      {"long", nullptr, [](Bytes* r) { r->push_back(0); }, 4, "2677 bytes"},
      {"version", nullptr, [](Bytes* r) { (*r)[3] ^= 1; }, 4, "version 2803 in 2676 bytes"},
      {"first version's length", nullptr, [](Bytes* r) { r->resize(2388); }, 4, "version 2802 in 2388 bytes"},
      {"second version's length", nullptr, [](Bytes* r) { r->resize(2660); }, 4, "version 2802 in 2660 bytes"},
      {"an identity without an id",
       [](HeartsMpSavedGame* g) {
         g->has_identity = 1;
         g->identity = {0, 2};
       },
       nullptr, 4, "bad identity"},
      {"an identity's last bytes", nullptr, [](Bytes* r) { (*r)[2660 + 15] = 1; }, 4, "bad identity"},
      {"a nameless player", [](HeartsMpSavedGame* g) { g->player[2].name[0] = 0; }, nullptr, 4,
       "bad name of player 2"},
      {"an endless name", nullptr, [](Bytes* r) { memset(r->data() + 2388 + 68, 'x', 64); }, 4,
       "bad name of player 1"},
      {"other room size", nullptr, nullptr, 3, "saved by 4 players, the room has 3"},
      {"no players", [](HeartsMpSavedGame* g) { g->players = 0; }, nullptr, -1, "saved by 0"},
      {"settings", [](HeartsMpSavedGame* g) { g->room.seats = 7; }, nullptr, 4, "bad room settings"},
      {"no state", [](HeartsMpSavedGame* g) { g->vars.valid = 0; }, nullptr, 4, "no game state"},
      {"network version", [](HeartsMpSavedGame* g) { g->vars.network_version = 2700; }, nullptr, 4,
       "network version 2700"},
      {"hand count", [](HeartsMpSavedGame* g) { g->vars.piles[2].hand_count = 40; }, nullptr, 4, "bad hand count"},
      {"leader", [](HeartsMpSavedGame* g) { g->vars.pv.leader = 9; }, nullptr, 4, "refused: bad"},
      {"seats",
       [](HeartsMpSavedGame* g) {
         g->room.seats = 3;
         g->players = 3;
       },
       nullptr, 3, "4 seats in the state, 3 in the settings"},
      {"game over", [](HeartsMpSavedGame* g) { g->vars.game_over = 1; }, nullptr, 4, "game over 1"},
      {"not dealt", [](HeartsMpSavedGame* g) { g->vars.main_state = GS_MS_NOT_SETUP; }, nullptr, 4, "state 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeartsMpSavedGame g = game;
    if (c.change_game) c.change_game(&g);
    Bytes bytes(HEARTS_MP_SAVED_GAME_SIZE);
    HeartsMpSavedGameWrite(g, bytes.data());
    if (c.change_bytes) c.change_bytes(&bytes);
    LogReset();
    HeartsMpSavedGame out;
    memset(&out, 0x5a, sizeof(out));
    EXPECT_FALSE(HeartsMpSavedGameRead(bytes.data(), bytes.size(), c.room_players, &out));
    EXPECT_TRUE(LogContains("Saved network game refused")) << LastLogLine();
    EXPECT_TRUE(LogContains(c.log)) << LastLogLine();
    EXPECT_EQ(out.players, 0x5a5a5a5a);  // untouched
  }
}

// A game's identity travels with its save: a record of this version reads
// back with it; one of the second version (or of zeros where it would be)
// has none.
TEST_F(HeartsMpSavedGameTest, AGamesIdentityReadsBackAndOlderRecordsHaveNone) {
  game.has_identity = 1;
  game.identity = {0x0123456789abcdefull, 3};
  HeartsMpSavedGameWrite(game, record);
  const unsigned char identity[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0, 0, 0, 3, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(record + 2660, identity, sizeof(identity)), 0);
  HeartsMpSavedGame back;
  ASSERT_TRUE(HeartsMpSavedGameRead(record, sizeof(record), 4, &back));
  EXPECT_EQ(back.has_identity, 1);
  EXPECT_EQ(back.identity.id, game.identity.id);
  EXPECT_EQ(back.identity.term, 3u);
  unsigned char second[HEARTS_MP_SAVED_GAME_SECOND_SIZE];
  memcpy(second, record, sizeof(second));
  MpPgWriteBE32(second, HEARTS_MP_SAVED_GAME_SECOND_VERSION);
  ASSERT_TRUE(HeartsMpSavedGameRead(second, sizeof(second), 4, &back));
  EXPECT_EQ(back.has_players, 1);
  EXPECT_EQ(back.has_identity, 0);
  memset(record + 2660, 0, 16);
  ASSERT_TRUE(HeartsMpSavedGameRead(record, sizeof(record), 4, &back));
  EXPECT_EQ(back.has_identity, 0);
  // The host's GAME_TERM carries the same 16 bytes.
  HeartsMpGameIdentity term;
  ASSERT_TRUE(HeartsMpGameIdentityRead(identity, sizeof(identity), &term));
  EXPECT_EQ(term.id, game.identity.id);
  EXPECT_EQ(term.term, 3u);
  for (size_t length : {size_t{15}, size_t{17}}) EXPECT_FALSE(HeartsMpGameIdentityRead(identity, length, &term));
}

// The games a machine knows were played on: a save of a game covered by a
// later term is refused, its own term and other games are not; the highest
// term heard of a game stays, a game heard of again is the most recent, and
// the 33rd game pushes out the one heard of longest ago. The record reads
// back as written, and a damaged one is refused with a log line.
TEST(HeartsMpPlayedPast, KeepsTheLatestTermOfEachGameAndRefusesADamagedRecord) {
  HeartsMpPlayedPast past;
  memset(&past, 0, sizeof(past));
  HeartsMpPlayedPastNote(&past, {7, 2});
  HeartsMpPlayedPastNote(&past, {9, 1});
  HeartsMpPlayedPastNote(&past, {7, 1});  // an older word of game 7
  EXPECT_EQ(past.count, 2);
  EXPECT_TRUE(HeartsMpPlayedPastCovers(past, {7, 0}));
  EXPECT_TRUE(HeartsMpPlayedPastCovers(past, {7, 1}));
  EXPECT_FALSE(HeartsMpPlayedPastCovers(past, {7, 2}));
  EXPECT_FALSE(HeartsMpPlayedPastCovers(past, {8, 0}));
  EXPECT_EQ(past.game[1].id, 7u) << "heard of last";
  for (EngUInt64 id = 100; id < 131; id++) HeartsMpPlayedPastNote(&past, {id, 1});
  EXPECT_EQ(past.count, HEARTS_MP_PLAYED_PAST_MAX);
  EXPECT_FALSE(HeartsMpPlayedPastCovers(past, {9, 0})) << "heard of longest ago, pushed out";
  EXPECT_TRUE(HeartsMpPlayedPastCovers(past, {7, 1}));

  unsigned char record[HEARTS_MP_PLAYED_PAST_SIZE];
  HeartsMpPlayedPastWrite(past, record);
  EXPECT_EQ(memcmp(record, "FHPP\x01\x20\0\0", 8), 0);
  HeartsMpPlayedPast back;
  ASSERT_TRUE(HeartsMpPlayedPastRead(record, sizeof(record), &back));
  EXPECT_EQ(back.count, past.count);
  for (int i = 0; i < HEARTS_MP_PLAYED_PAST_MAX; i++) {
    // Field by field: the entries' padding is not part of the record.
    EXPECT_EQ(back.game[i].id, past.game[i].id) << i;
    EXPECT_EQ(back.game[i].term, past.game[i].term) << i;
  }

  memset(&past, 0, sizeof(past));
  HeartsMpPlayedPastNote(&past, {7, 2});
  HeartsMpPlayedPastNote(&past, {9, 1});
  using Bytes = std::vector<unsigned char>;
  const struct {
    const char* what;
    std::function<void(Bytes*)> change;
  } cases[] = {
      {"short", [](Bytes* r) { r->pop_back(); }},
      {"another magic", [](Bytes* r) { (*r)[0] = 'X'; }},
      {"another version", [](Bytes* r) { (*r)[4] = 2; }},
      {"33 games", [](Bytes* r) { (*r)[5] = 33; }},
      {"a header byte", [](Bytes* r) { (*r)[7] = 1; }},
      {"an unused entry", [](Bytes* r) { (*r)[8 + 2 * 12 + 11] = 1; }},
      {"a game without an id", [](Bytes* r) { memset(r->data() + 8 + 12, 0, 8); }},
      {"a game twice", [](Bytes* r) { memcpy(r->data() + 8 + 12, r->data() + 8, 8); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes(HEARTS_MP_PLAYED_PAST_SIZE);
    HeartsMpPlayedPastWrite(past, bytes.data());
    c.change(&bytes);
    LogReset();
    EXPECT_FALSE(HeartsMpPlayedPastRead(bytes.data(), bytes.size(), &back));
    EXPECT_TRUE(LogContains("Played-past record refused")) << LastLogLine();
  }
}

}  // namespace
