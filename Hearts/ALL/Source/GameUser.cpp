/*
 * Stands between the game and the player object, so callers reach the record without handling an
 * unloaded player themselves. Most calls first pass through GameUserIsLoaded and give back 0, null
 * or an empty string when it fails. The repair functions change the record in memory and report
 * whether they did; saving is a separate call.
 */
#include "GameUser.h"

#include <cstring>

#include "Cameras.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "Players.h"
#include "UserClass.h"

// Implemented by Game (Game.cpp), which cannot include the player record.
void GameAfterUserLoadedCB(Game* game);

UserClass* GameUserCreate(Game* game, MWin* mwin) {
  // The program's name names it to the player's online account.
  UserClass* user = new UserClass(game, "Hearts", 1, 0);
  UserClassSetGameUser(game, user, mwin);
  UserGameCallbacks cbs;
  // Hooks that are not set below stay null.
  memset(&cbs, 0, sizeof(cbs));
  cbs.after_user_loaded = GameAfterUserLoadedCB;
  UserClassSetGameCallbacks(&cbs);
  return user;
}

void GameUserDestroy(UserClass* user) {
  // The hooks are removed before the object is deleted.
  UserClassSetGameCallbacks(nullptr);
  delete user;
}

char GameUserIsLoaded(UserClass* user) { return user && user->IsLoaded(); }

// On a return of 0 none of the output records has been touched, so the caller's earlier values
// remain.
char GameUserCopyOptions(UserClass* user, char* name, int size, GameRules* rules, GamePlayers* players,
                         CameraOptionsNew* cameras, EngInt16* current_camera) {
  if (!GameUserIsLoaded(user)) return 0;
  UserInfo* info = user->GetInfo();
  if (!info) return 0;
  // A damaged profile's seats and personas are brought into range in the
  // profile itself, so the players screen and the table read the same values.
  PlayersCheckSettings(&info->options.players);
  if (name) EngSafeStrcpy(name, info->name, size);
  if (rules) *rules = info->options.rules;
  if (players) *players = info->options.players;
  if (cameras) *cameras = info->options.cameras;
  if (current_camera) *current_camera = info->options.current_camera;
  return 1;
}

// The name is not copied: the pointer leads into the player's record and should not be kept across
// an unload.
const char* GameUserGetName(UserClass* user) {
  if (!GameUserIsLoaded(user) || !user->GetInfo()) return "";
  return user->GetInfo()->name;
}

UserOptions* GameUserGetOptions(UserClass* user) {
  return GameUserIsLoaded(user) ? user->GetOptions() : nullptr;
}

char GameUserRepairOptions(UserInfo* info, float game_version) {
  if (!info) return 0;
  UserOptions* o = &info->options;
  char changed = 0;
  if (o->other_games_seen != 14 && o->other_games_seen != 0) {
    o->other_games_seen = 0;
    changed = 1;
  }
  // One bad value resets all four battery settings: a flash level of 0 also turns the display off
  // and puts the transparency back to 75.
  if (o->battery_flash_below < 1 || o->battery_flash_below > 99 || o->battery_transparency < 0 ||
      o->battery_transparency > 100) {
    o->battery_show = 0;
    o->battery_position = 0;
    o->battery_flash_below = 15;
    o->battery_transparency = 75;
    changed = 1;
  }
  // This depends on the version alone, so a second call with the same old version replaces the
  // cameras again and returns 1 again.
  if (game_version < 2.6f) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Updating cameras [V%.2f]", game_version);
    CamerasSetDefaultOptions(&o->cameras, -1);
    o->current_camera = 1;
    o->player_pictures = 1;
    o->picture_position = 0;
    changed = 1;
  }
  return changed;
}

char GameUserRepairLoadedOptions(UserClass* user) {
  if (!GameUserIsLoaded(user) || !user->GetInfo()) return 0;
  return GameUserRepairOptions(user->GetInfo(), user->GetGameVersion(nullptr));
}

// Gives the address inside the record, so the caller can change the marker in place; null without
// a loaded player.
unsigned char* GameUserOtherGamesSeen(UserClass* user) {
  if (!GameUserIsLoaded(user) || !user->GetOptions()) return nullptr;
  return &user->GetOptions()->other_games_seen;
}

char GameUserSave(UserClass* user) { return GameUserIsLoaded(user) ? user->Save(1) : 0; }

// The order matters: the save needs the record while it is still loaded, so the unload comes last.
// Without a loaded player nothing happens.
void GameUserUnloadForChange(UserClass* user) {
  if (!GameUserIsLoaded(user)) return;
  user->AlwaysLoadThisUser(0);
  user->Save(0);
  user->Unload();
}
