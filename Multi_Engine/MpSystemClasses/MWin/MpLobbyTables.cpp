/*
 * Turns the lobby's network snapshots into what its tables and buttons show. Cells are answered
 * one at a time by row and column as a string, in some tables with a colour number that
 * MpLobbyTableColour maps to an RGBA value. A player in a game is known by the pair of table id
 * and user id, and MpLobbyFindPlayer links that pair to a name in the players list.
 * MpLobbyOverlayView condenses the same snapshots into the struct the button rules work on. The
 * snapshots are only read; what persists between calls is the text buffers and the throb state.
 */
#include "MpLobbyTables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscMotion.h"
#include "EngTypes.h"
#include "MpSystemSwitches.h"

namespace {

const ColourRGBA kGood = {0.498f, 1.0f, 0.498f, 0.8f};
const ColourRGBA kNeutral = {0.8f, 0.8f, 0.8f, 0.7f};
const ColourRGBA kFail = {1.0f, 0.2824f, 0.2353f, 0.8f};
const ColourRGBA kBusy = {1.0f, 1.0f, 0.3176f, 0.8f};
const ColourRGBA kVerified = {1.0f, 1.0f, 1.0f, 0.8f};
const ColourRGBA kUnverified = {0.8f, 0.8f, 0.8f, 0.7f};
// Rewritten in place by MpLobbyTableColour, so whoever holds its address sees the latest level.
// The alpha stays at 0.7.
ColourRGBA throb = {1.0f, 1.0f, 1.0f, 0.7f};
float throb_phase = 0;
double throb_time = 0;

// The game types 2 (competitive), 3 (casual) and 4 (test).
bool IsRatedType(int game_type) { return game_type == 2 || game_type == 3 || game_type == 4; }

// A player's name as the lobby shows it in a game's cells: "You", the name
// (shortened) or "?" when not in the players list.
std::string GameCellName(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, EngUInt16 table_id,
                         MpUserID user_id) {
  // Tested before the search, so the local player reads "You" even while the players list has no
  // entry for them.
  if (table_id == lobby.table_id && user_id == lobby.user_id) return "You";
  const int n = MpLobbyFindPlayer(players, table_id, user_id);
  if (n < 0) return "?";
  // The short name comes back in a static buffer that the next call overwrites; the returned
  // std::string holds its own copy, so several names can be joined.
  return MpOverlayShortGameName(players.players[n].name);
}

}  // namespace

const ColourRGBA* MpLobbyTableColour(int colour) {
  switch (colour) {
    case 1: return &kGood;
    case 2: return &kNeutral;
    case 3: return &kBusy;
    case 4: return &kFail;
    case 5: {
      // The join statuses in progress pulse on the engine clock.
      const double step = eng_main_current_time - throb_time;
      // Stored on each call, so further throbbing cells at the same clock reading get a step of 0
      // and do not speed up the pulse.
      throb_time = eng_main_current_time;
      // A step that is negative or 1 and more counts as 0, so the pulse does not jump after a long
      // gap between calls.
      const float level = EngMiscThrobEffect(&throb_phase, 3.0f * static_cast<float>(step > 0 && step < 1 ? step : 0),
                                             nullptr);
      // Level 0 gives a grey of 0.6, level 1 full white.
      throb.r = throb.g = throb.b = 0.6f + 0.4f * level;
      return &throb;
    }
    default: return nullptr;
  }
}

const ColourRGBA* MpLobbyNameColour(char verified) { return verified ? &kVerified : &kUnverified; }

// Both ids must match. An entry with an empty name counts as not found, so a caller that gets an
// index has a name to show. The count is capped at the array's size, and a negative one gives -1
// without a loop pass.
int MpLobbyFindPlayer(const NetworkControlPlayers& players, EngUInt16 table_id, MpUserID user_id) {
  const int count = players.count < MPS_MAX_PLAYERS_ONLINE ? players.count : MPS_MAX_PLAYERS_ONLINE;
  for (int i = 0; i < count; i++) {
    const MpSystemPlayerList& p = players.players[i];
    if (p.table_id == table_id && p.user_id == user_id && p.name[0]) return i;
  }
  return -1;
}

char MpLobbyShowsAwards(int game_type) { return game_type == 2 || game_type == 3; }

// Types 2 and 4 show levels in any case, type 3 only while casual games have rankings, other types
// not at all.
char MpLobbyShowsLevel(int game_type) {
  if (!IsRatedType(game_type)) return 0;
  return game_type != 3 || MpSystemDoCasualGamesHaveRankings();
}

// Headings are answered before the lobby state is looked at, so they show even while the rows give
// null. Null means there is no such cell, an empty string a cell without text.
const char* MpLobbyPlayersCell(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, int game_type,
                               int row, int column, int* colour) {
  static const char* const kHeadings[MPL_PLAYERS_COLUMNS] = {"Name", "Level", "Country", "Device", "Awards",
                                                             "Status"};
  static char level[16];
  if (colour) *colour = 0;
  if (column < 0 || column >= MPL_PLAYERS_COLUMNS) return nullptr;
  if (row < 0) {
    if (column == MPL_PLAYERS_AWARDS && !MpLobbyShowsAwards(game_type)) return "";
    return kHeadings[column];
  }
  if (lobby.mps_state == MPS_STATE_UNSET || row >= players.count || row >= MPS_MAX_PLAYERS_ONLINE) return nullptr;
  const MpSystemPlayerList& p = players.players[row];
  const char details_known = p.details_state == 2;
  switch (column) {
    case MPL_PLAYERS_NAME:
      return p.name;
    case MPL_PLAYERS_LEVEL:
      // Level 0 is a level (a new player's): shown as a number like any other.
      if (!details_known) return "";
      snprintf(level, sizeof(level), "%u", static_cast<unsigned>(p.level));
      return level;
    case MPL_PLAYERS_STATUS:
      return MpOverlayPlayerStatusText(details_known, p.status, p.available, colour);
    default:
      return "";
  }
}

const char* MpLobbyGamesCell(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, int row,
                             int column) {
  static char text[128];
  if (row < 0) return column == 0 ? "Host" : column == 1 ? "Other Players" : nullptr;
  if (row >= static_cast<int>(lobby.games.size()) || column < 0 || column > 1) return nullptr;
  const MpSystemLobbyGame& g = lobby.games[static_cast<size_t>(row)];
  // Forced into 0 to the array's size, because it bounds the loop over g.players below.
  const int n = g.num_players < 0 ? 0 : g.num_players > MPS_MAX_GAME_PLAYERS ? MPS_MAX_GAME_PLAYERS : g.num_players;
  if (n == 0) return column == 0 ? "?" : "";
  const MpSystemLobbyGamePlayer& host = g.players[0];
  const bool host_is_us = host.table_id == lobby.table_id && host.user_id == lobby.user_id;
  // A host other than us who is missing from the players list blanks the row: "?" for the host and
  // no other names, even if those could be found.
  if (!host_is_us && MpLobbyFindPlayer(players, host.table_id, host.user_id) < 0) return column == 0 ? "?" : "";
  if (column == 0) {
    EngSafeStrcpy(text, GameCellName(players, lobby, host.table_id, host.user_id).c_str(), sizeof(text));
    return text;
  }
  std::string others;
  // Slot 0 is the host, so the others start at 1. Five names of up to 10 characters and four
  // separators make at most 58 characters, which fits the 128-byte buffer.
  for (int i = 1; i < n && i < 6; i++) {
    if (!others.empty()) others += ", ";
    others += GameCellName(players, lobby, g.players[i].table_id, g.players[i].user_id);
  }
  EngSafeStrcpy(text, others.c_str(), sizeof(text));
  return text;
}

const char* MpLobbyGamePlayersCell(const NetworkControlPlayers& players, const NetworkControlLobby& lobby, int row,
                                   int column, int* colour) {
  static char text[64];
  if (colour) *colour = 0;
  if (row < 0) return column == 0 ? "Name" : column == 1 ? "Status" : nullptr;
  const MpSystemLobbyGame& g = lobby.game;
  if (row >= g.num_players || row >= MPS_MAX_GAME_PLAYERS || column < 0 || column > 1) return nullptr;
  const MpSystemLobbyGamePlayer& p = g.players[row];
  const bool us = p.table_id == lobby.table_id && p.user_id == lobby.user_id;
  // For the local player -1 only means that no search was made, so the code below tests us before
  // n.
  const int n = us ? -1 : MpLobbyFindPlayer(players, p.table_id, p.user_id);
  if (column == 0) {
    EngSafeStrcpy(text, us ? "You" : n >= 0 ? players.players[n].name : "?", sizeof(text));
    return text;
  }
  // Goes with the "?" in the name column: an unknown player gets no status, and *colour stays 0.
  if (!us && n < 0) return "";
  return MpOverlayJoinStatusText(p.status, p.result, colour);
}

// The first matching flag decides the state, so a starting game reads as MPO_STARTING even while
// created or joined is still set.
MpOverlayLobbyView MpLobbyOverlayView(const NetworkControlPlayers& players, const NetworkControlLobby& lobby,
                                      char game_row_selected) {
  MpOverlayLobbyView v;
  if (!lobby.logged_in)
    v.state = MPO_OFFLINE;
  else if (lobby.starting)
    v.state = MPO_STARTING;
  else if (lobby.created)
    v.state = MPO_HOSTING;
  else if (lobby.joined)
    v.state = MPO_JOINED;
  else
    v.state = MPO_IN_LOBBY;
  v.players_online = players.count;
  const MpSystemLobbyGame& g = lobby.game;
  v.game_players = g.num_players < 0 ? 0 : g.num_players > MPS_MAX_GAME_PLAYERS ? MPS_MAX_GAME_PLAYERS : g.num_players;
  // An empty game is not ready; otherwise a single player who is neither host nor connected makes
  // this false.
  bool ready = v.game_players > 0;
  for (int i = 0; i < v.game_players; i++)
    if (g.players[i].status != MPS_GP_HOST && g.players[i].status != MPS_GP_CONNECTED) ready = false;
  v.all_game_players_ready = ready ? 1 : 0;
  v.min_players = lobby.min_players;
  v.max_players = lobby.max_players;
  v.lobby_games = static_cast<int>(lobby.games.size());
  v.game_row_selected = game_row_selected;
  const int us = MpLobbyFindPlayer(players, lobby.table_id, lobby.user_id);
  // The us >= 0 test must come first, since -1 would index before the array.
  // MpOverlayComputeButtons clears create and join while this is 0.
  v.local_ready_in_lobby =
      us >= 0 && players.players[us].details_state == 2 && players.players[us].available ? 1 : 0;
  return v;
}

// Only the adopted room's title is formatted, into a static buffer that cuts it at 511 characters;
// a null room leaves the quotes empty.
const char* MpLobbyTitle(int game_type, char competitive_and_casual, char adopted, const char* room) {
  static char title[512];
  switch (game_type) {
    case -1: return "Lobby";
    case 2: return competitive_and_casual ? "Competitive Games Lobby" : "Network Games Lobby";
    case 3: return competitive_and_casual ? "Casual Games Lobby" : "Network Games Lobby";
    case 10:
      if (!adopted) return "Private Lobby";
      snprintf(title, sizeof(title), "Lobby for \"%s\"", room ? room : "");
      return title;
    case 11: return "Local Network Games Lobby";
    default: return "Online Lobby";
  }
}
