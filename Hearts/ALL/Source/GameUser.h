// The game's side of the player record: it creates the player object, hands
// the loaded player's options to the table and reaches the record for the
// menus.
#pragma once

#include "UserInfo.h"

class Game;
class MWin;
class UserClass;

// The player object of the game, installed for UserFromGame; the game's
// after-load hook becomes Game::AfterUserLoaded.
UserClass* GameUserCreate(Game* game, MWin* mwin);
void GameUserDestroy(UserClass* user);
char GameUserIsLoaded(UserClass* user);
// The loaded player's name (at most size - 1 bytes), rules, seats, cameras
// and current camera copied into the given records (each may be null); 0
// without a loaded player. The profile's seats are first brought into range
// (PlayersCheckSettings).
char GameUserCopyOptions(UserClass* user, char* name, int size, GameRules* rules, GamePlayers* players,
                         CameraOptionsNew* cameras, EngInt16* current_camera);
const char* GameUserGetName(UserClass* user);
// The loaded player's options record, or null without a loaded player.
UserOptions* GameUserGetOptions(UserClass* user);  // "" without a loaded player
// Repairs a just-loaded player's options the way the game expects them: the
// other-games marker is 14 or 0, battery settings out of range go back to
// their defaults, and a profile of a version before 2.6 gets the default
// cameras (camera 1 current) with every seat's picture on the plates. 1 when
// anything changed.
char GameUserRepairOptions(UserInfo* info, float game_version);
// The same on the loaded player's record, with the version it was saved by.
char GameUserRepairLoadedOptions(UserClass* user);
// The main menu's "Other Games" marker and entry of the record.
unsigned char* GameUserOtherGamesSeen(UserClass* user);
// Saves the loaded player's profile with the program's version stamped (and
// the player as the last player); 0 without a loaded player.
char GameUserSave(UserClass* user);
// Clears the always-load byte, saves and unloads the player.
void GameUserUnloadForChange(UserClass* user);
