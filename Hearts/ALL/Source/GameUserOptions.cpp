/*
 * Gives the table the few player settings it needs as a plain record, and gives the game clock its
 * place in the player's record. Settings are copied, so a later change in the profile reaches the
 * table only through another call; the clock fields are handed out as pointers into the live
 * record.
 */
#include "GameUserOptions.h"

#include <cstring>

#include "UserClass.h"

namespace {
void Copy(const UserOptions& o, GameTableUserOptions* out) {
  out->effects = o.table_effects;
  out->card_sounds = static_cast<char>(o.card_sounds);
  out->show_time = static_cast<char>(o.game_time_shown);
  out->time_format = static_cast<char>(o.game_time_format);
  out->show_clock = static_cast<char>(o.clock_shown);
  out->hide_menu = static_cast<char>(o.auto_hide_corner_buttons);
  out->scores_always_shown = static_cast<char>(o.scores_always_shown);
  out->corner_opacity = o.corner_transparency;
  out->battery_show = o.battery_show;
  out->battery_warning = o.battery_flash_below;
  out->battery_alpha = o.battery_transparency;
}
}  // namespace

// The output is filled in either case; 0 only says that the values are the defaults and not a
// player's. Those are built on the first such call and reused.
char GameGetTableUserOptions(Game* game, GameTableUserOptions* out) {
  UserClass* user = UserFromGameIfAny(game);
  if (user && user->IsLoaded()) {
    Copy(user->GetInfo()->options, out);
    return 1;
  }
  static UserInfo defaults;
  static char made = 0;
  if (!made) {
    memset(&defaults, 0, sizeof(defaults));
    UserInfoSetDefaultOptions(&defaults);
    made = 1;
  }
  Copy(defaults.options, out);
  return 0;
}

// Changes the record in memory only, with no save here, and is ignored without a loaded player.
void GameSetScoresAlwaysShown(Game* game, char on) {
  UserClass* user = UserFromGameIfAny(game);
  if (user && user->IsLoaded()) user->GetInfo()->options.scores_always_shown = on ? 1 : 0;
}

char GameGetUserClockFields(Game* game, EngUInt32** seconds, const EngUInt8** format) {
  *seconds = nullptr;
  *format = nullptr;
  // Both pointers are already null here, which makes GameTime count in its own field with format
  // 0.
  UserClass* user = UserFromGameIfAny(game);
  if (!user || !user->IsLoaded()) return 0;
  *seconds = &user->GetInfo()->game_clock;
  *format = &user->GetInfo()->options.game_time_format;
  return 1;
}
