// The game's side of the player record: it creates the player object, hands
// the loaded player's options to the table and reaches the record for the
// menus. The table's seat and camera records and the player record's are
// byte-equal but declared apart, so only GameUser.cpp includes the record.
#pragma once

class Game;
class MWin;
class UserClass;

// The player object of the game, installed for UserFromGame; the game's
// after-load hook becomes Game::AfterUserLoaded.
UserClass* GameUserCreate(Game* game, MWin* mwin);
void GameUserDestroy(UserClass* user);
char GameUserIsLoaded(UserClass* user);
// The loaded player's name (at most size - 1 bytes), and its rules (17 bytes),
// seats (38 bytes) and cameras (twelve 32-byte records and the 16-bit current
// camera) copied into the given records; 0 without a loaded player.
char GameUserCopyOptions(UserClass* user, char* name, int size, void* rules, void* players, void* cameras);
const char* GameUserGetName(UserClass* user);  // "" without a loaded player
// The main menu's "Other Games" marker and entry of the record.
unsigned char* GameUserOtherGamesSeen(UserClass* user);
// Clears the always-load byte, saves and unloads the player.
void GameUserUnloadForChange(UserClass* user);
