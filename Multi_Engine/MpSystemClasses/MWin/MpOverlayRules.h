// The lobby overlay's rules, kept apart from its drawing so the lobby screen
// and the overlay share one copy: which lobby-screen buttons and tables are
// on in each lobby state and what the info line says, the texts of the
// players-online and current-game tables, the overlay's message split, the
// players-online number and the list-text names.
//
// Pure functions; texts answered in static buffers are valid until the next
// call of the same function. Main thread only.
#pragma once

#include "EngTypes.h"

enum MpOverlayLobbyState {
  MPO_OFFLINE = 0,
  MPO_IN_LOBBY = 1,
  MPO_HOSTING = 2,
  MPO_JOINED = 3,
  MPO_STARTING = 4,
};

// What UpdateButtons reads of the lobby client.
struct MpOverlayLobbyView {
  int state = MPO_OFFLINE;
  int players_online = 0;
  int game_players = 0;          // n: players in the current lobby game
  char all_game_players_ready = 0;  // every one hosting (1) or connected (8), and n > 0
  int min_players = 2, max_players = 4;
  int lobby_games = 0;           // rows of the games table
  char game_row_selected = 0;    // its first selected row is a valid game
  char pending_login_message = 0;  // the info line is left alone while one waits
  char local_ready_in_lobby = 1;   // the local player is listed, with details, in the lobby
};

struct MpOverlayButtons {
  char create, join, games_table, game_players_table, invite, start, end, back;
  char players_table;   // enabled and selectable exactly when Invite is on
  char status_hidden;   // offline: the status line is hidden
  const char* info;     // null: leave the info line as it is
};

MpOverlayButtons MpOverlayComputeButtons(const MpOverlayLobbyView& view);

// The players-online table's "Status" cell: details_known 0 gives
// "Unknown"; colour 1 good, 2 neutral, 3 busy, 4 fail.
const char* MpOverlayPlayerStatusText(char details_known, int status, char in_lobby, int* colour);

// The current game's players table: the join status text; colour 1 good,
// 4 fail, 5 throbbing.
const char* MpOverlayJoinStatusText(int status, int failure_reason, int* colour);

// A name in the lobby-games table: longer than 10 characters shows its
// first 8 and "..".
const char* MpOverlayShortGameName(const char* name);

// Splits a one-line message of more than 30 characters at the first space
// at or after position 15 that lies within the first 30; without one the
// first line is its first 29 characters. Each line holds up to 29.
void MpOverlaySplitMessage(const char* text, char first[30], char second[30]);

// The status box's number: "" with the option off, "%d" below 100, else "99".
void MpOverlayNumberText(char show_number, int players_online, char out[32]);

// A list-text name: up to 19 characters; 20 or more become the first 16 and "...".
void MpOverlayListName(const char* name, char out[20]);
