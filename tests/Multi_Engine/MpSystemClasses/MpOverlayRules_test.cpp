/*
 * Checks the overlay's rules as plain functions: a lobby state goes in, and button flags, texts
 * and colour numbers come out. The button tests fill an MpOverlayLobbyView and compare what
 * MpOverlayComputeButtons returns for it, first over a table of states and then through successive
 * changes to one view. The text tests pin exact strings, with inputs on both sides of the length
 * limits. Texts come back either as a returned pointer or in a buffer owned by the caller, whose
 * size sets the limit.
 */
#include <string>

#include "MpOverlayRules.h"

namespace {

// A null info means the call supplies no new text. It gets a visible marker here because a
// std::string can't be built from null.
std::string Info(const MpOverlayButtons& b) { return b.info ? b.info : "(kept)"; }

TEST(MpOverlayRulesButtons, TheStateTable) {
  struct Case {
    const char* what;
    MpOverlayLobbyView v;
    const char* info;
    // create join games game_players invite start end back
    const char* on;
  };
  // Fields not set here keep the defaults of MpOverlayLobbyView, and the table relies on them: the
  // 2-4 player range, no selected row and a local player who is ready.
  auto view = [](int state, int online, int n, char ready, int games) {
    MpOverlayLobbyView v;
    v.state = state;
    v.players_online = online;
    v.game_players = n;
    v.all_game_players_ready = ready;
    v.lobby_games = games;
    return v;
  };
  // Neighbouring rows differ in little, to isolate one condition. With 3 online and 2 in a ready
  // game, "00011110" enables the game's player table, invite, start and end; clearing ready drops
  // only start, and a full game of 4 drops only invite.
  const Case cases[] = {
      {"offline", view(MPO_OFFLINE, 0, 0, 0, 0), "You are offline.", "00000001"},
      {"starting", view(MPO_STARTING, 3, 2, 1, 0), "Starting the game...", "00000000"},
      {"hosting alone", view(MPO_HOSTING, 1, 1, 1, 0), "Nobody else online yet to join your game.", "00010010"},
      {"hosting below min", view(MPO_HOSTING, 3, 1, 1, 0), "Invite some players to join your game.", "00011010"},
      {"hosting 2 of 2-4 ready", view(MPO_HOSTING, 3, 2, 1, 0), "Press \"Start\" to play or wait for more players.",
       "00011110"},
      {"hosting 4 of 4 ready", view(MPO_HOSTING, 5, 4, 1, 0), "Press \"Start\" to begin the game.", "00010110"},
      {"hosting not ready", view(MPO_HOSTING, 3, 2, 0, 0), "Waiting for players to connect...", "00011010"},
      {"joined ready", view(MPO_JOINED, 3, 2, 1, 0), "Waiting for start or others to join ...", "00010010"},
      {"joined full", view(MPO_JOINED, 5, 4, 1, 0), "Waiting for host to start game...", "00010010"},
      {"joined not ready", view(MPO_JOINED, 3, 2, 0, 0), "Waiting for players to connect...", "00010010"},
      {"lobby alone", view(MPO_IN_LOBBY, 1, 0, 0, 0), "Nobody else online at the moment.", "10000001"},
      {"lobby no games", view(MPO_IN_LOBBY, 3, 0, 0, 0), "Create a game for someone to join.", "10000001"},
      {"lobby one game", view(MPO_IN_LOBBY, 3, 0, 0, 1), "Create or join a game", "11100001"},
      {"lobby two games none selected", view(MPO_IN_LOBBY, 3, 0, 0, 2), "Create or join a game", "10100001"},
  };
  for (const Case& c : cases) {
    const MpOverlayButtons b = MpOverlayComputeButtons(c.v);
    EXPECT_EQ(Info(b), c.info) << c.what;
    // Adding '0' turns a flag of 0 or 1 into its digit, in the column order of the table; the
    // ninth element ends the string.
    const char got[9] = {static_cast<char>('0' + b.create), static_cast<char>('0' + b.join),
                         static_cast<char>('0' + b.games_table), static_cast<char>('0' + b.game_players_table),
                         static_cast<char>('0' + b.invite), static_cast<char>('0' + b.start),
                         static_cast<char>('0' + b.end), static_cast<char>('0' + b.back), 0};
    EXPECT_STREQ(got, c.on) << c.what;
    // The players table has no column of its own because it must follow invite in every state.
    EXPECT_EQ(b.players_table, b.invite) << c.what;
  }
}

TEST(MpOverlayRulesButtons, SelectionLoginMessageAndNotReadyInLobby) {
  MpOverlayLobbyView v;
  v.state = MPO_IN_LOBBY;
  v.players_online = 3;
  v.lobby_games = 2;
  // With two games, join needs a selected row; the table above shows it off without one, and on
  // without a selection when there is just one game.
  v.game_row_selected = 1;
  EXPECT_TRUE(MpOverlayComputeButtons(v).join);
  v.pending_login_message = 1;
  EXPECT_EQ(MpOverlayComputeButtons(v).info, nullptr);
  // The row is still selected, so only the missing readiness can turn join off here. The games
  // table stays enabled.
  v.local_ready_in_lobby = 0;
  const MpOverlayButtons b = MpOverlayComputeButtons(v);
  EXPECT_FALSE(b.create);
  EXPECT_FALSE(b.join);
  EXPECT_TRUE(b.games_table);
}

TEST(MpOverlayRulesTexts, StatusCellsAndJoinStates) {
  int colour = 0;
  // An unknown player wins over status and lobby flag, as the first row shows. The lobby flag
  // turns status 1 from "Online" into "In Lobby".
  const struct {
    char known;
    int status;
    char lobby;
    const char* text;
    int colour;
  } players[] = {{0, 1, 1, "Unknown", 4}, {1, 0, 0, "Not set", 4}, {1, 1, 1, "In Lobby", 1}, {1, 1, 0, "Online", 2},
                 {1, 2, 0, "Hosting", 3}, {1, 3, 0, "Joining", 3},  {1, 4, 0, "Busy", 3},      {1, 5, 0, "Error", 4}};
  for (const auto& p : players) {
    EXPECT_STREQ(MpOverlayPlayerStatusText(p.known, p.status, p.lobby, &colour), p.text);
    EXPECT_EQ(colour, p.colour) << p.text;
  }
  // The reason selects the text for status 7: 3 and 8 have their own, 8 an empty one that still
  // sets colour 4, and 42 falls back to the general error.
  const struct {
    int status, reason;
    const char* text;
    int colour;
  } joins[] = {{0, 0, "(not set)", 4},         {1, 0, "Hosting.", 1},      {3, 0, "Connecting...", 5},
               {7, 3, "Busy with other connection.", 4}, {7, 8, "", 4},    {7, 42, "Unknown Error.", 4},
               {8, 0, "Connected.", 1},        {9, 0, "Perparing...", 5},  {11, 0, "Unknown", 4}};
  for (const auto& j : joins) {
    EXPECT_STREQ(MpOverlayJoinStatusText(j.status, j.reason, &colour), j.text);
    EXPECT_EQ(colour, j.colour) << j.text;
  }
}

TEST(MpOverlayRulesTexts, LongTextsStayInsideTheirBoxes) {
  // Ten characters fit unchanged; eleven become the first eight plus two dots, ten again.
  EXPECT_STREQ(MpOverlayShortGameName("TenLetters"), "TenLetters");
  EXPECT_STREQ(MpOverlayShortGameName("ElevenChars"), "ElevenCh..");

  // Room for 19 characters and the terminator. A name of 20 keeps its first 16 and gets three
  // dots, which fills the buffer exactly.
  char name[20];
  MpOverlayListName("NineteenCharacters1", name);
  EXPECT_STREQ(name, "NineteenCharacters1");
  MpOverlayListName("TwentyCharactersLong", name);
  EXPECT_STREQ(name, "TwentyCharacters...");

  char number[32];
  const struct {
    char option;
    int n;
    const char* text;
  } numbers[] = {{0, 5, ""}, {1, 0, "0"}, {1, 99, "99"}, {1, 100, "99"}, {1, 250, "99"}};
  for (const auto& c : numbers) {
    MpOverlayNumberText(c.option, c.n, number);
    EXPECT_STREQ(number, c.text) << c.n;
  }

  // Each line holds 29 characters and the terminator. A word without a space is cut at 29 and its
  // rest is dropped, leaving the second line empty. The refused message breaks after 22 characters
  // although "has" would end at 26, so the break is not simply the last space that fits the
  // buffer.
  char first[30], second[30];
  const struct {
    const char* text;
    const char *first, *second;
  } splits[] = {
      {"Short message.", "Short message.", ""},
      {"The connection request has been refused.", "The connection request", "has been refused."},
      {"Averyveryverylongwordwithoutspaces here", "Averyveryverylongwordwithouts", ""},
      {"Short start then alongwordwithnospaceatall", "Short start then", "alongwordwithnospaceatall"},
  };
  for (const auto& s : splits) {
    MpOverlaySplitMessage(s.text, first, second);
    EXPECT_STREQ(first, s.first) << s.text;
    EXPECT_STREQ(second, s.second) << s.text;
  }
}

}  // namespace
