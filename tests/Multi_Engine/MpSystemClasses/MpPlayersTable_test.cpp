/*
 * Pins the texts, widths and colours of a pre-game players table by passing hand-filled input
 * structs to plain functions and comparing what comes back. The status tests start from AllReady
 * and change single fields, so each row shows which condition wins over the ones tested after it.
 * The overlay test does the same with a struct of its own and reads its texts through
 * out-parameters. The cell test passes row and column numbers with one player record, which it
 * alters step by step. The tests share no state, so their order does not matter.
 */
#include <string>
#include <vector>

#include "MpPlayersTable.h"

namespace {

// Sets the flags that would otherwise each yield an earlier status line, so the outcome depends on
// resume_state alone: 9 gives the Start prompt, 8 the Resume prompt. Fields not set here keep the
// struct's defaults, and the cases rely on has_local_player being non-zero among them.
MpPreGameStatusInputs AllReady(int resume_state) {
  MpPreGameStatusInputs in;
  in.details_complete = in.server_vars_received = 1;
  in.host_has_all_avatars = in.local_has_all_avatars = in.all_players_have_avatars = 1;
  in.resume_state = resume_state;
  return in;
}

// A null result becomes "(hidden)", because a std::string cannot be built from null and because it
// must stay distinct from the empty text that states 5 and 6 give.
std::string Line(const MpPreGameStatusInputs& in, char* start = nullptr) {
  const char* t = MpPreGameStatusLine(in, start);
  return t ? t : "(hidden)";
}

// The order of the checks is what matters here. Default inputs alone give "Communicating with
// other players...", yet adding host_has_left gives "Host has left.", so that check has to come
// before the one for details.
TEST(MpPlayersTableStatus, TheFirstConditionThatHoldsWins) {
  struct Case {
    const char* what;
    MpPreGameStatusInputs in;
    const char* text;
  };
  // The inputs are taken by value, so each change edits a copy and no row can affect another.
  auto with = [](MpPreGameStatusInputs in, auto change) {
    change(in);
    return in;
  };
  const Case cases[] = {
      {"no local player", with(AllReady(9), [](auto& i) { i.has_local_player = 0; }), "(hidden)"},
      {"host left beats details",
       with(MpPreGameStatusInputs(), [](auto& i) { i.host_has_left = 1; }), "Host has left."},
      {"the host ignores its own flag", with(AllReady(9), [](auto& i) { i.is_host = i.host_has_left = 1; }),
       "Press the \"Start\" button to play."},
      {"details", MpPreGameStatusInputs(), "Communicating with other players..."},
      {"server vars", with(AllReady(9), [](auto& i) { i.server_vars_received = 0; }), "Communicating with host..."},
      {"host avatars on host", with(AllReady(9), [](auto& i) { i.is_host = 1, i.host_has_all_avatars = 0; }),
       "Getting players' avatars..."},
      {"host avatars on guest", with(AllReady(9), [](auto& i) { i.host_has_all_avatars = 0; }),
       "Waiting for host to get avatars..."},
      {"own avatars", with(AllReady(9), [](auto& i) { i.local_has_all_avatars = 0; }), "Getting avatars..."},
      {"players' avatars on host", with(AllReady(9), [](auto& i) { i.is_host = 1, i.all_players_have_avatars = 0; }),
       "Waiting for players to get avatars..."},
      {"players' avatars ignored on guest", with(AllReady(9), [](auto& i) { i.all_players_have_avatars = 0; }),
       "Press the \"Start\" button to play."},
      {"player left", with(AllReady(9), [](auto& i) { i.a_player_has_left = 1; }), "A player has left."},
      {"state 0", AllReady(0), "Initializing..."},
      {"state 1", AllReady(1), "Checking..."},
      {"state 2", AllReady(2), "Waiting for other players..."},
      {"state 3", AllReady(3), "Checking if a previous game exists..."},
      {"state 4", AllReady(4), "Communicating..."},
      {"state 5", AllReady(5), ""},
      {"state 6", AllReady(6), ""},
      {"state 7", AllReady(7), "Waiting to resume game..."},
      {"resume", AllReady(8), "Press the \"Resume\" button to resume the game."},
      {"resume pressed", with(AllReady(8), [](auto& i) { i.local_pressed = 1; }),
       "Waiting for other players to resume..."},
      {"resume all", with(AllReady(8), [](auto& i) { i.local_pressed = i.all_pressed = 1; }), "Resuming the game..."},
      {"start pressed", with(AllReady(9), [](auto& i) { i.local_pressed = 1; }),
       "Waiting for other players to start..."},
      {"start all", with(AllReady(9), [](auto& i) { i.local_pressed = i.all_pressed = 1; }), "Starting the game..."},
      {"other state", AllReady(12), "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.in), c.text) << c.what;
}

TEST(MpPlayersTableStatus, DifferingSettingsKeepStartOff) {
  MpPreGameStatusInputs in = AllReady(9);
  in.settings_differ = 1;
  // Set to 1 before each call, so a 0 afterwards can only have been written by the function.
  char start = 1;
  EXPECT_EQ(Line(in, &start), "Please agree on the game settings.");
  EXPECT_EQ(start, 0);
  // settings_differ is still 1 from above, so this also shows that pending settings win over
  // differing ones.
  in.settings_pending = 1;
  start = 1;
  EXPECT_EQ(Line(in, &start), "Waiting for players' settings...");
  EXPECT_EQ(start, 0);
  // With both flags clear the caller's 1 must survive, as nothing blocks the start.
  in.settings_pending = in.settings_differ = 0;
  start = 1;
  EXPECT_EQ(Line(in, &start), "Press the \"Start\" button to play.");
  EXPECT_EQ(start, 1);
}

TEST(MpPlayersTableOverlay, NamesOnePlayerAndCountsSeveral) {
  struct Case {
    MpPreGameOverlayInputs in;
    const char *first, *second;
    char light;
  };
  // Every row is a copy of this default struct, which must itself yield no overlay; otherwise a
  // row could pass because of a default and not because of the field it sets.
  MpPreGameOverlayInputs none;
  MpPreGameOverlayInputs net = none, local = none, one = none, two = none, nameless = none, away = none,
                         aways = none, slow = none, moving = none, taking = none, waiting = none;
  net.no_internet = local.local_reconnecting = 1;
  local.no_internet = 0;
  // The host lost to another player too: the game moves to the next host.
  moving.local_reconnecting = moving.host_left = 1;
  // The name decides the second line: with one, that player takes over; the next row leaves it
  // unset and gets "You are taking over the game...".
  moving.next_host_name = "Dana";
  taking.local_reconnecting = taking.host_left = 1;
  waiting.new_host_waiting = 1;
  // Two players are reconnecting as well, which alone would read "Connection to some players
  // lost."; the new host's text has to win.
  waiting.host_reconnecting = 2;
  one.host_reconnecting = 1;
  one.reconnecting_name = "Bob";
  two.host_reconnecting = 2;
  // A name is present but the count is 2, so it must not appear in the text.
  two.reconnecting_name = "Bob";
  // A count of 1 without a name cannot name the player and falls back to the wording for several.
  nameless.host_reconnecting = 1;
  away.suspended = 1;
  away.suspended_name = "Carol";
  aways.suspended = 3;
  slow.local_turn_too_long = 1;
  const Case cases[] = {
      {net, "You have lost internet access.", "Check your internet connection.", 0},
      {local, "Connection to the host player lost.", "Trying to reconnect...", 0},
      {moving, "The host player has left the game.", "Dana is taking over the game...", 0},
      {taking, "The host player has left the game.", "You are taking over the game...", 0},
      {waiting, "You are now the host.", "Waiting for the other players to join you...", 0},
      {one, "Connection to Bob lost.", "Trying to reconnect...", 0},
      {two, "Connection to some players lost.", "Trying to reconnect...", 0},
      {nameless, "Connection to some players lost.", "Trying to reconnect...", 0},
      {away, "Carol has gone away.", "Waiting a bit for player to come back...", 0},
      {aways, "Some players have gone away.", "Waiting a bit for them to come back...", 0},
      {slow, "Please play or you will quit the game.", nullptr, 1},
  };
  for (const Case& c : cases) {
    const char *first = nullptr, *second = nullptr;
    // 9 is neither of the expected values, so the function has to write light on each success.
    char light = 9;
    ASSERT_TRUE(MpPreGameOverlayText(c.in, &first, &second, &light)) << c.first;
    EXPECT_STREQ(first, c.first);
    // EXPECT_STREQ treats two null pointers as equal, which the one-line overlay needs for its
    // missing second line.
    EXPECT_STREQ(second, c.second);
    EXPECT_EQ(light, c.light) << c.first;
  }
  // Left unset on purpose: after a false result the outputs are not read.
  const char *first, *second;
  char light;
  EXPECT_FALSE(MpPreGameOverlayText(none, &first, &second, &light));
  // A long name stays inside the 76-byte line.
  const std::string long_name(200, 'n');
  one.reconnecting_name = long_name.c_str();
  // The fixed words take 14 and 6 characters, so the whole line would be 220 long; it is cut to 75
  // characters plus the terminator.
  ASSERT_TRUE(MpPreGameOverlayText(one, &first, &second, &light));
  EXPECT_EQ(std::string(first).size(), 75u);
}

TEST(MpPlayersTableCells, HeadingsWidthsRatingsAndDepartures) {
  int w[5];
  // Both layouts add up to 90. Without the third column its 16 and 5 from the first go to the
  // second: 31 + 16 + 5 = 52.
  MpPreGamePlayersColumnWidths(1, w);
  EXPECT_EQ((std::vector<int>{w[0], w[1], w[2], w[3], w[4]}), (std::vector<int>{18, 31, 16, 12, 13}));
  MpPreGamePlayersColumnWidths(0, w);
  EXPECT_EQ((std::vector<int>{w[0], w[1], w[2], w[3], w[4]}), (std::vector<int>{13, 52, 0, 12, 13}));

  // Row -1 is the heading row. There the third argument adds a number counted from 1, so 2 gives
  // "Player 3", while -1 leaves the plain heading.
  EXPECT_STREQ(MpPreGamePlayersCell(-1, 0, -1, nullptr), "Player");
  EXPECT_STREQ(MpPreGamePlayersCell(-1, 0, 2, nullptr), "Player 3");
  EXPECT_STREQ(MpPreGamePlayersCell(-1, 2, -1, nullptr), "Level");
  MpPreGamePlayerRow p{1, "Bob", 1500, 1490, 0};
  EXPECT_STREQ(MpPreGamePlayersCell(0, 1, -1, &p), "Bob");
  EXPECT_STREQ(MpPreGamePlayersCell(0, 2, -1, &p), "1500");
  // The colour compares the rating with the record's fourth value, 1490: 1500 is above it and
  // gives 2, 1400 is below and gives 3, and an equal rating gives 0.
  EXPECT_EQ(MpPreGamePlayersCellColour(0, 2, &p), 2);
  p.rating = 1400;
  EXPECT_EQ(MpPreGamePlayersCellColour(0, 2, &p), 3);
  p.rating = 1490;
  EXPECT_EQ(MpPreGamePlayersCellColour(0, 2, &p), 0);
  p.rating = 0;
  EXPECT_STREQ(MpPreGamePlayersCell(0, 2, -1, &p), "0") << "level 0, a new player's";
  p.has_left = 1;
  // A departure overrides the rating colour too: in column 2 a rating of 0 against 1490 would
  // otherwise give 3.
  for (int c = 0; c < 6; c++) EXPECT_EQ(MpPreGamePlayersCellColour(0, c, &p), 1) << c;
  // has_left is still 1, so this shows that incomplete details come first: the name is blank and
  // the colour drops back to 0.
  p.details_complete = 0;
  EXPECT_STREQ(MpPreGamePlayersCell(0, 1, -1, &p), "");
  EXPECT_EQ(MpPreGamePlayersCellColour(0, 1, &p), 0);
}

}  // namespace
