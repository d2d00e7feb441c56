// The facade's quit penalty: the record in the player's network options that
// marks a competitive or casual game whose abandonment counts, its clearing
// when the game was lost to a fault, and its report at the next set-up.
#include <cstring>

#include "Account.h"
#include "AccountRatings.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscDate.h"
#include "Mp.h"
#include "MpPreGame.h"
#include "NetworkGameHost.h"
#include "UserClass.h"
#include "UserInfo.h"

// GetQuittingVars lays this record over a raw block of the options, so a size mismatch would make
// the writes below run past the block or miss part of it.
static_assert(sizeof(MpSystemPlayerQuittingGameVars) == sizeof(MpOptions::quitting_game_vars),
              "the quit-penalty record fills its place in the network options");

MpSystemPlayerQuittingGameVars* Mp::GetQuittingVars() const {
  return options_ ? reinterpret_cast<MpSystemPlayerQuittingGameVars*>(options_->quitting_game_vars) : nullptr;
}

// Value 1 writes the mark and 0 wipes it. The force flag lifts only the game type test; a game and
// options are needed either way.
void Mp::UpdateLocalPlayerQuittingVar(char value, char force) {
  MpSystemPlayerQuittingGameVars* q = GetQuittingVars();
  if (!game_ || !q) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return;
  }
  if (game_type_ != MP_GAME_TYPE_COMPETITIVE && game_type_ != MP_GAME_TYPE_CASUAL && !force) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error.");
    return;
  }
  if (value > 1 || value < 0) {
    DebugGameError("MP_LPQV", __PRETTY_FUNCTION__, "Bad value %d.", value);
    return;
  }
  if (value == 0) {
    // Read before the memset wipes it, so that the user is saved only when a mark was really
    // removed.
    const char was_set = q->started != 0;
    memset(q, 0, sizeof(*q));
    // Saved at once, so that a cleared mark is not reported after a crash.
    if (was_set) {
      if (UserClass* user = game_->GetUser()) user->Save(1);
    }
    return;
  }
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  q->started = 1;
  q->game_type = static_cast<EngUInt8>(game_type_);
  EngSafeStrcpy(q->room, room_, sizeof(q->room));
  q->check = MP_QUITTING_CHECK_VALUE;
  // The year is cut to fit one signed byte: 2024 is kept as 24.
  q->year = static_cast<EngInt8>(today.year % 1000);
  q->month = static_cast<EngUInt8>(today.month);
  q->day = static_cast<EngUInt8>(today.day);
  // Saved at once, so that the mark survives a crash or a forced exit.
  if (UserClass* user = game_->GetUser()) user->Save(1);
}

// A bad reason leaves the mark in place for the report at the next set-up; other reasons clear it.
// The clearing is forced, so it does not depend on the current game type.
void Mp::LocalPlayerLeftGame(MpPgPlayerLeftReason reason) {
  MpSystemPlayerQuittingGameVars* q = GetQuittingVars();
  if (!q || q->started == 0) return;
  if (MpPreGameControl::IsLeftReasonABadReason(reason)) {
    DebugInfo("MP> The local player left the game [r:%d]: the quit counts.", reason);
    return;
  }
  DebugInfo("MP> The local player's game ended without a quit [r:%d]: nothing is reported.", reason);
  UpdateLocalPlayerQuittingVar(0, 1);
}

char Mp::PunishLocalPlayerForQuittingIfNeeded() {
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  return PunishLocalPlayerForQuittingIfNeeded(today);
}

// Returns 1 only when a quit was reported and its mark cleared. A record that fails a check stays
// as it is, while one that is too old is cleared without a report.
char Mp::PunishLocalPlayerForQuittingIfNeeded(const EngMiscDate& today) {
  static const char kTag[] = "MP_PLPQ";
  if (!game_) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Internal error.");
    return 0;
  }
  Account* account = game_->GetAccount();
  if (!account) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Internal error 2.");
    return 0;
  }
  if (!account->GetProgramName()[0]) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Internal error 2.");
    return 0;
  }
  MpSystemPlayerQuittingGameVars* q = GetQuittingVars();
  if (!q) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  // This test also lets the unforced clearing of an old mark below get through
  // UpdateLocalPlayerQuittingVar.
  if (game_type_ != MP_GAME_TYPE_COMPETITIVE && game_type_ != MP_GAME_TYPE_CASUAL) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "BGT:%d", game_type_);
    return 0;
  }
  if (q->started == 0) return 0;
  if (q->started != 1) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Started: %d.", q->started);
    return 0;
  }
  if (q->check != MP_QUITTING_CHECK_VALUE) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "extra: %d.", q->check);
    return 0;
  }
  if (q->game_type != MP_GAME_TYPE_COMPETITIVE && q->game_type != MP_GAME_TYPE_CASUAL) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "GameType: %d.", q->game_type);
    return 0;
  }
  // The stored year keeps only its last three digits.
  EngMiscDate set;
  // With today in 2025 and a stored 24, this gives 2025 - 25 + 24 = 2024.
  set.year = today.year - today.year % 1000 + static_cast<EngMiscYear>(q->year);
  set.month = static_cast<EngMiscMonth>(q->month);
  set.day = static_cast<EngInt8>(q->day);
  // A negative stored year needs its own test: in 2025 a stored -1 would give 1999, which can
  // still form a valid date.
  if (q->year < 0 || !EngMiscIsDateValid(&set, 0)) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Date invalid.");
    return 0;
  }
  if (EngMiscDateIsDateLaterThanDate(set, today)) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Date later [%d/%d/%d].", set.day, set.month, static_cast<int>(set.year));
    return 0;
  }
  const EngInt32 days = EngMiscGetDaysFromDate(&today) - EngMiscGetDaysFromDate(&set);
  if (days < 0) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "DSQ: %d.", days);
    return 0;
  }
  // Quits are reported for three days after the game: a mark of the 10th still counts on the 13th
  // and is dropped on the 14th.
  if (days >= 4) {
    UpdateLocalPlayerQuittingVar(0, 0);
    return 0;
  }
  // The stored field may be full to its last byte with no terminator, so the copy has one byte
  // more for the zero.
  char room[sizeof(q->room) + 1];
  memcpy(room, q->room, sizeof(q->room));
  room[sizeof(q->room)] = 0;
  // On failure the mark stays, so a later set-up can try again until the mark is too old.
  if (!Account_ReportQuitter(account->GetUserName(), account->GetProgramName(), room, q->game_type, nullptr)) {
    DebugGameError(kTag, __PRETTY_FUNCTION__, "Failed.");
    return 0;
  }
  UpdateLocalPlayerQuittingVar(0, 1);
  return 1;
}
