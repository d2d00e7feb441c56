// The facade's saved players: who played the last competitive or casual
// game and who left it first, kept for the whole program.
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "Account.h"
#include "Mp.h"
#include "MpPreGame.h"
#include "MpSystem.h"
#include "MpSystemSwitches.h"
#include "NetworkGameHost.h"

namespace {
// One record shared by the whole program, not by each Mp object. It is allocated with calloc below
// and so must be released with free.
MpSavedPlayers* mp_saved_players = nullptr;

// Resetting the pointer lets this run again without harm. Pointers handed out earlier by
// GetSavedPlayers dangle afterwards.
void DeleteSavedPlayers() {
  free(mp_saved_players);
  mp_saved_players = nullptr;
}
}  // namespace

void Mp::ClearSavedPlayers() { DeleteSavedPlayers(); }

// The record is returned only while the current user's id, name, program, game type and room all
// equal those it was created with. Otherwise, also when GetDetails fails, it is freed, so a mere
// lookup can destroy it. allow_none only silences the error for a record that was missing from the
// start.
MpSavedPlayers* Mp::GetSavedPlayers(char allow_none) {
  MpSavedPlayers* s = mp_saved_players;
  if (!s) {
    if (!allow_none) DebugErrorAlt(__PRETTY_FUNCTION__, "No saved players.");
    return nullptr;
  }
  MpSystemUserInfo u;
  memset(&u, 0, sizeof(u));
  if (GetDetails(&u) && s->owner_user_id == u.user_id && strcmp(s->owner_user_name, u.user_name) == 0 &&
      strcmp(s->network_program_name, u.network_program_name) == 0 && s->game_type == u.game_type &&
      strcmp(s->room, u.room) == 0 && s->time_stamp > 0)
    return s;
  if (trace_) DebugGameInfo("MP", "Removing old saved players.");
  DeleteSavedPlayers();
  return nullptr;
}

char Mp::SaveCurrentPlayersIfNeeded(char finished, const MpRoomPlayerState* room_players, int count) {
  const char* func = __PRETTY_FUNCTION__;
  if (trace_) DebugGameInfo("MP", "%s", func);
  if (!game_ || !game_->GetUser()) {
    DebugGameError("MP", func, "User not loaded.");
    return 0;
  }
  // Private games are left out quietly, while an unknown game type is logged as an error.
  if (!game_->IsMultiplayerGame() || game_type_ == MP_GAME_TYPE_PRIVATE) return 0;
  if (game_type_ != MP_GAME_TYPE_COMPETITIVE && game_type_ != MP_GAME_TYPE_CASUAL) {
    DebugGameError("MP", func, "Game type: %d.", game_type_);
    return 0;
  }
  if (!room_players) {
    DebugGameError("MP", func, "No mppg");
    return 0;
  }
  if (count < 1 || count > 11) {
    DebugGameError("MP", func, "Internal error.");
    return 0;
  }
  MpSystemUserInfo u;
  memset(&u, 0, sizeof(u));
  if (!GetDetails(&u)) return 0;
  const double now = EngMainUpdateCurrentTime();
  // GetSavedPlayers is called for its side effect too: a record of another room or user is freed
  // there, and the creation step below then starts a new one.
  if (mp_saved_players && GetSavedPlayers(1)) {
    MpSavedPlayers* s = mp_saved_players;
    bool same = true;
    if (s->player_count != count) {
      DebugGameError("MP", func, "NP %d != %d", s->player_count, count);
      same = false;
    }
    for (int i = 0; same && i < count; i++) {
      const char* name = room_players[i].name ? room_players[i].name : "";
      if (strncmp(s->players[i].name, name, sizeof(s->players[i].name)) != 0) {
        DebugGameError("MP", func, "Player name %d [%s] != [%s]", i, s->players[i].name, name);
        same = false;
      }
    }
    // Other players mean another game even in the same room, so the record is dropped and rebuilt
    // in this same call, with finished and all departures reset.
    if (!same) DeleteSavedPlayers();
  }
  if (!mp_saved_players) {
    // The zeroed memory makes finished start at 0.
    MpSavedPlayers* s = static_cast<MpSavedPlayers*>(calloc(1, sizeof(MpSavedPlayers)));
    if (!s) {
      DebugStandardError(func, OMEM);
      return 0;
    }
    s->owner_user_id = u.user_id;
    EngSafeStrcpy(s->owner_user_name, u.user_name, sizeof(s->owner_user_name));
    s->game_type = u.game_type;
    EngSafeStrcpy(s->network_program_name, u.network_program_name, sizeof(s->network_program_name));
    EngSafeStrcpy(s->room, u.room, sizeof(s->room));
    s->player_count = static_cast<signed char>(count);
    for (int i = 0; i < count; i++) {
      EngSafeStrcpy(s->players[i].name, room_players[i].name ? room_players[i].name : "", sizeof(s->players[i].name));
      // Zero already counts as a reason for leaving, so a present player needs -1 rather than the
      // 0 calloc left.
      s->players[i].left_reason = -1;
    }
    s->time_stamp = now;
    mp_saved_players = s;
    if (trace_)
      DebugGameInfo("MP", "Created: [%s:%d] [%s:%s:%d].", s->owner_user_name, s->owner_user_id,
                    s->network_program_name, s->room, s->game_type);
  }
  MpSavedPlayers* s = mp_saved_players;
  // Finished is sticky: once set, later calls return here and departures after the end no longer
  // reach the record.
  if (finished || s->finished) {
    if (s->finished) {
      if (trace_) DebugGameInfo("MP", "Game already finished.");
    } else {
      s->finished = 1;
      if (trace_) DebugGameInfo("MP", "Game is finished.");
    }
    return 1;
  }
  bool anyone_left = false;
  for (int i = 0; i < count; i++) anyone_left = anyone_left || room_players[i].left_reason >= 0;
  if (!anyone_left) {
    if (trace_) DebugGameInfo("MP", "All players present.");
    s->time_stamp = now;
    return 1;
  }
  // One recorded departure closes the list. If players 0 and 2 are first seen gone in the same
  // call, both are stored; player 1 leaving later is not.
  for (int i = 0; i < s->player_count; i++)
    if (s->players[i].left_reason >= 0) {
      if (trace_) DebugGameInfo("MP", "Player %d has already left (r:%d).", i, s->players[i].left_reason);
      s->time_stamp = now;
      return 1;
    }
  // Only the first departures of a game are recorded.
  for (int i = 0; i < count; i++)
    if (room_players[i].left_reason >= 0 && !room_players[i].left_by_agreement) {
      // A player who left by agreement stays at -1 and does not close the list, so a later
      // departure without agreement is still recorded.
      s->players[i].left_reason = room_players[i].left_reason;
      if (trace_) DebugGameInfo("MP", "Player %d has left, reason: %d.", i, room_players[i].left_reason);
    }
  return 1;
}

// Builds the player list from the pre-game and passes it to the overload above. Without a pre-game
// it passes null, which that overload refuses. The name pointers are only borrowed for the
// duration of the call.
char Mp::SaveCurrentPlayersIfNeeded(char finished) {
  MpRoomPlayerState players[MP_PG_MAX_PLAYERS];
  int count = 0;
  if (pre_game_) {
    count = pre_game_->GetNumPlayers();
    if (count > MP_PG_MAX_PLAYERS) count = MP_PG_MAX_PLAYERS;
    for (int i = 0; i < count; i++) {
      const char* name = pre_game_->GetPlayerName(static_cast<char>(i));
      players[i].name = name ? name : "";
      const char left = pre_game_->HasPlayerLeft(static_cast<signed char>(i));
      // The reason is asked for only when the player has left; otherwise -1 marks him as present.
      players[i].left_reason = left ? static_cast<signed char>(pre_game_->GetPlayerLeftReason(i))
                                    : static_cast<signed char>(-1);
      players[i].left_by_agreement = left ? pre_game_->HasPlayerLeftFromAgreement(static_cast<signed char>(i)) : 0;
    }
  }
  return SaveCurrentPlayersIfNeeded(finished, pre_game_ ? players : nullptr, count);
}

char Mp::NetworkGameHasBeenFinished() {
  Account* account = game_ ? game_->GetAccount() : nullptr;
  if (!account) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (game_type_ < MP_GAME_TYPE_COMPETITIVE || game_type_ > 4) return 0;
  // The record is marked finished before the rankings test, so a casual game without rankings is
  // closed as well, though 0 is returned for it.
  SaveCurrentPlayersIfNeeded(1);
  if (game_type_ == MP_GAME_TYPE_CASUAL && !MpSystemDoCasualGamesHaveRankings()) return 0;
  return account->NetworkGameHasBeenFinished(room_, game_type_);
}

// Frees the record without needing an Mp object.
void MpShutdownSavedPlayers() { DeleteSavedPlayers(); }
