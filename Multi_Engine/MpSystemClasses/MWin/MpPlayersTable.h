// The pre-game room's texts: the status line above the players table, the
// status box drawn over the table during a network game, the players table's
// column widths and its cells. The room fills the inputs from its own state
// and shows what these functions answer; they hold no state of their own.
//
// Main thread only; the answered texts live in static buffers (valid until
// the next call of the same function).
#pragma once

#include "EngTypes.h"

class EngFont;
class EngTexture;
class MWin;
class MWinTabPanel;

// What the room knows when it rebuilds its status line, in the order the
// line checks it.
struct MpPreGameStatusInputs {
  char has_local_player = 1;
  char is_host = 0;
  char host_has_left = 0;          // a guest whose player 0 has left
  char details_complete = 0;       // every player's details are in
  char server_vars_received = 0;
  char host_has_all_avatars = 0;
  char local_has_all_avatars = 0;
  char all_players_have_avatars = 0;  // on the host
  char a_player_has_left = 0;
  int resume_state = 0;
  char local_pressed = 0;          // the local player pressed Resume or Start
  char all_pressed = 0;            // every player pressed it
  // State 9: the settings of the other present players against the host's.
  char settings_pending = 0;       // a player's state below 10, or states or sizes differ
  char settings_differ = 0;        // same sizes, different bytes
};

// The status line's text, or null when the line is hidden (no local
// player). start_enabled (may be null) is cleared when the settings keep the
// Start button off.
const char* MpPreGameStatusLine(const MpPreGameStatusInputs& in, char* start_enabled);

// What the status box over the table needs to know during the game.
struct MpPreGameOverlayInputs {
  char no_internet = 0;
  char local_reconnecting = 0;
  // The local player lost the host and another player lost it too: the
  // game moves to the next host, named (null: the local player).
  char host_left = 0;
  const char* next_host_name = nullptr;
  // The local player took the host's place and the others have not all
  // joined it yet.
  char new_host_waiting = 0;
  int host_reconnecting = 0;              // players the host is reconnecting
  const char* reconnecting_name = nullptr;  // the only one's name, when it has details
  int suspended = 0;                      // players who went away
  const char* suspended_name = nullptr;   // the only one's name, when it has details
  char local_turn_too_long = 0;
};

// The status box's lines: 0 when nothing is shown, else 1 with the first
// line, the second (null for one line) and the light flag (the screen is
// darkened by 0.1 instead of 0.3).
char MpPreGameOverlayText(const MpPreGameOverlayInputs& in, const char** first, const char** second, char* light);

// Draws the status box over the table: the screen darkened by 0.3 (0.1 when
// light), the toolkit's standard box 3 (600 wide, 60 high for two lines, 40
// for one) centred on y 240, the lines in white at 0.8 centred on x 320.
// Nothing without a font or a GUI root.
void MpPreGameRenderStatusText(MWin* mwin, EngFont* font, const char* first, const char* second, char light);

// The players table's widths of columns 0 to 4 in percent; without ratings
// column 2 is hidden (0) and its width goes to columns 0 and 1.
void MpPreGamePlayersColumnWidths(char rated, int widths[5]);

// One players-table row as the room shows it.
struct MpPreGamePlayerRow {
  char details_complete;
  const char* name;
  EngUInt32 rating;
  EngUInt32 previous_rating;
  char has_left;
};

// Cell texts: row -1 is the heading (player_table: -1 for the main table,
// else the player's number); columns 0 and 5 up are the game's own and
// answer null here.
const char* MpPreGamePlayersCell(int row, int column, int player_table, const MpPreGamePlayerRow* player);

// The cell colour: 0 none, 1 departed, 2 rating rose (good), 3 rating fell (bad).
int MpPreGamePlayersCellColour(int row, int column, const MpPreGamePlayerRow* player);

// Drawing into a players table's cell (the table's extra drawing, cropped
// to its rows by the caller); nothing for a row that is not shown.
// A country flag of 18 x 18 units centred in the cell, drawn the same shape
// whatever the window's; nothing for an empty or unknown code (or "??").
void MpPreGameControl_RenderCountryFlagOnTabPanelEntry(MWinTabPanel* table, int row, int column, const char* code,
                                                       float alpha);
// A platform icon of 16 x 18 units; nothing for '?' or a letter of 0 or below.
void MpPreGameControl_RenderPlatformOnTabPanelEntry(MWinTabPanel* table, int row, int column, char platform,
                                                    float alpha);
// A player's picture inset by 2 units, centred and square on the screen.
void MpPreGameRenderAvatarOnTabPanelEntry(MWinTabPanel* table, int row, int column, EngTexture* avatar, float alpha);
