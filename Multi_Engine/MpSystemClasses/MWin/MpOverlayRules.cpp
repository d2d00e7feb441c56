/*
 * Decides from a plain view struct which lobby buttons and tables are on and which info line is
 * shown, turns status numbers into text with a colour number, and cuts names and messages to fixed
 * sizes. The functions keep no state apart from the static buffer of MpOverlayShortGameName, so
 * equal input gives equal output. Colour pointers may be null; the output text buffers may not.
 */
#include "MpOverlayRules.h"

#include <cstdio>
#include <cstring>

#include "EngMemory.h"

namespace {

// The checks run from the earliest obstacle to the last, so the order matters. With a minimum of
// 2, a maximum of 4 and others online, 1 player gives the invite line, 2 ready players "play or
// wait", 4 ready players "begin".
const char* HostingInfo(const MpOverlayLobbyView& v) {
  if (v.players_online <= 1) return "Nobody else online yet to join your game.";
  if (v.game_players < v.min_players) return "Invite some players to join your game.";
  if (!v.all_game_players_ready) return "Waiting for players to connect...";
  if (v.game_players < v.max_players) return "Press \"Start\" to play or wait for more players.";
  return "Press \"Start\" to begin the game.";
}

}  // namespace

MpOverlayButtons MpOverlayComputeButtons(const MpOverlayLobbyView& v) {
  MpOverlayButtons b;
  // All switches start off and info starts null, so each case sets only what it turns on.
  std::memset(&b, 0, sizeof(b));
  const int n = v.game_players;
  const char ready = v.all_game_players_ready && n > 0;
  switch (v.state) {
    case MPO_OFFLINE:
      b.status_hidden = 1;
      b.info = "You are offline.";
      b.back = 1;
      return b;
    case MPO_STARTING:
      b.info = "Starting the game...";
      // Returns with no button on at all, not even back or end.
      return b;
    case MPO_HOSTING:
      b.game_players_table = n > 0;
      b.invite = n < v.max_players && v.players_online > 1;
      b.start = ready && n >= v.min_players && n <= v.max_players;
      b.end = 1;
      if (!v.pending_login_message) b.info = HostingInfo(v);
      break;
    case MPO_JOINED:
      b.game_players_table = n > 0;
      b.end = 1;
      if (!v.pending_login_message) {
        if (!ready) b.info = "Waiting for players to connect...";
        else b.info = n < v.max_players ? "Waiting for start or others to join ..." : "Waiting for host to start game...";
      }
      break;
    case MPO_IN_LOBBY:
    default:
      b.create = 1;
      // A single game needs no selection; with two or more a row must be selected.
      b.join = v.lobby_games == 1 || v.game_row_selected;
      b.games_table = v.lobby_games > 0;
      b.back = 1;
      if (!v.pending_login_message) {
        if (v.players_online > 1)
          b.info = v.lobby_games > 0 ? "Create or join a game" : "Create a game for someone to join.";
        else
          b.info = "Nobody else online at the moment.";
      }
      break;
  }
  // Only the hosting case sets invite, so the players table is off in the other states and also
  // once the game is full.
  b.players_table = b.invite;
  if (!v.local_ready_in_lobby) b.create = b.join = 0;
  return b;
}

const char* MpOverlayPlayerStatusText(char details_known, int status, char in_lobby, int* colour) {
  // The fail colour is the default, so "Unknown", "Not set" and "Error" keep it.
  int c = 4;
  const char* text;
  if (!details_known) {
    text = "Unknown";
  } else {
    switch (status) {
      case 0: text = "Not set"; break;
      case 1:
        text = in_lobby ? "In Lobby" : "Online";
        c = in_lobby ? 1 : 2;
        break;
      case 2: text = "Hosting"; c = 3; break;
      case 3: text = "Joining"; c = 3; break;
      case 4: text = "Busy"; c = 3; break;
      default: text = "Error"; break;
    }
  }
  if (colour) *colour = c;
  return text;
}

const char* MpOverlayJoinStatusText(int status, int failure_reason, int* colour) {
  // Starts as throbbing for the statuses still in progress; settled ones override it. The failure
  // reason is read only for status 7.
  int c = 5;
  const char* text;
  switch (status) {
    case 0: text = "(not set)"; c = 4; break;
    case 1: text = "Hosting."; c = 1; break;
    case 2: text = "Initialising..."; break;
    case 3: text = "Connecting..."; break;
    case 4: text = "Establishing..."; break;
    case 5: text = "Waiting..."; break;
    case 6: text = "Awaiting host..."; break;
    case 7:
      c = 4;
      switch (failure_reason) {
        case 2: text = "Problem connecting."; break;
        case 3: text = "Busy with other connection."; break;
        case 4: text = "Does not want to play."; break;
        case 5: text = "Prefers to play later."; break;
        case 6: text = "No response."; break;
        case 7: text = "Could not connect."; break;
        case 8: text = ""; break;
        case 9: text = "Ended the connection."; break;
        default: text = "Unknown Error."; break;
      }
      break;
    case 8: text = "Connected."; c = 1; break;
    case 9: text = "Perparing..."; break;
    case 10: text = "Contacting..."; break;
    default: text = "Unknown"; c = 4; break;
  }
  if (colour) *colour = c;
  return text;
}

// The result lives in a static buffer until the next call. "Christopher" has 11 characters and
// becomes "Christop..", while a name of 10 stays whole.
const char* MpOverlayShortGameName(const char* name) {
  static char out[16];
  if (!name) return "";
  if (strnlen(name, 11) <= 10) {
    EngSafeStrcpy(out, name, 10 + 1);
    return out;
  }
  EngSafeStrcpy(out, name, 8 + 1);
  std::strcat(out, "..");
  return out;
}

void MpOverlaySplitMessage(const char* text, char first[30], char second[30]) {
  first[0] = second[0] = 0;
  if (!text) return;
  const size_t length = strnlen(text, 512);
  if (length <= 30) {
    EngSafeStrcpy(first, text, 29 + 1);
    return;
  }
  // Breaks at the first space from index 15 on and drops that space: "Waiting for the other
  // players to join" becomes "Waiting for the" and "other players to join". Without a space up to
  // index 29 the text is cut and second stays empty.
  for (size_t i = 15; i < 30; i++) {
    if (text[i] != ' ') continue;
    EngSafeStrcpy(first, text, (i < 29 ? i : 29) + 1);
    EngSafeStrcpy(second, text + i + 1, 29 + 1);
    return;
  }
  EngSafeStrcpy(first, text, 29 + 1);
}

void MpOverlayNumberText(char show_number, int players_online, char out[32]) {
  if (!show_number) {
    out[0] = 0;
    return;
  }
  // Capped at two digits: 150 players show as "99".
  std::snprintf(out, 32, "%d", players_online < 100 ? players_online : 99);
}

void MpOverlayListName(const char* name, char out[20]) {
  if (!name) name = "";
  if (strnlen(name, 20) < 20) {
    EngSafeStrcpy(out, name, 19 + 1);
    return;
  }
  // 16 characters, three dots and the terminator fill the 20 bytes of out exactly.
  EngSafeStrcpy(out, name, 16 + 1);
  std::strcat(out, "...");
}
