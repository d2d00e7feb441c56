// The lobby screen's three tables and its buttons as texts and switches,
// computed from NetworkControl's snapshots (the players online and the
// lobby): the players-online table's cells, the lobby games' "Host" and
// "Other Players" cells, the current game's players with their join
// statuses, the overlay's view for the buttons' rules and the lobby's title.
//
// Pure functions; answered texts live in static buffers valid until the
// next call of the same function. Main thread only.
#pragma once

#include "MpOverlayRules.h"
#include "NetworkControl.h"

// Table colours (RGBA), as the overlay's rules number them: 1 good,
// 2 neutral, 3 busy, 4 fail, 5 throbbing; verified and unverified names.
struct ColourRGBA;
const ColourRGBA* MpLobbyTableColour(int colour);
const ColourRGBA* MpLobbyNameColour(char verified);

// The players table's columns.
enum { MPL_PLAYERS_NAME = 0, MPL_PLAYERS_LEVEL, MPL_PLAYERS_COUNTRY, MPL_PLAYERS_DEVICE, MPL_PLAYERS_AWARDS,
       MPL_PLAYERS_STATUS, MPL_PLAYERS_COLUMNS };

// Row -1 is the heading. Null before the lobby client left state UNSET or
// for a row outside the table; *colour (may be null) as above, 0 for none.
const char* MpLobbyPlayersCell(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, int game_type,
                               int row, int column, int* colour);
// Whether the players table shows the "Level" column for the game type.
char MpLobbyShowsLevel(int game_type);
// Whether it shows the "Awards" column (competitive and casual games).
char MpLobbyShowsAwards(int game_type);

// The lobby games table: column 0 the host ("You", the name, "?"), column 1
// players 2 to 6 joined by ", "; names over 10 characters as 8 and "..".
const char* MpLobbyGamesCell(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, int row,
                             int column);
// The current game's players: "You", the name or "?" and the join status.
const char* MpLobbyGamePlayersCell(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, int row,
                                   int column, int* colour);

// The overlay's view of the lobby for the buttons' rules.
MpOverlayLobbyView MpLobbyOverlayView(const NetworkControlPlayers& players, const NetworkControlLobby& lobby,
                                      char game_row_selected);

// The lobby's title for a game type (-1: no facade), whether competitive
// and casual games are told apart, and the lobby client's adopted room.
const char* MpLobbyTitle(int game_type, char competitive_and_casual, char adopted, const char* room);

// The user's row in the players table, or -1.
int MpLobbyFindPlayer(const NetworkControlPlayers& players, EngUInt16 table_id, MpUserID user_id);
