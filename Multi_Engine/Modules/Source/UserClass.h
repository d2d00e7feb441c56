// The local player: the one player whose profile is loaded and whose options
// the whole game reads. A profile is the file "<name>.usr" in the "Users"
// folder of the data folder; every other file of the player there begins with
// the player's name followed by a dot and one extension (".acc", ".acr",
// ".png", ".sta", ".awd"), or is the old "<name>Avatar.tga".
//
// Promises:
// - The record (UserInfo.h) is allocated zero-filled at construction and kept
//   for the object's life; it is all zero while no player is loaded.
// - Profiles are written whole (12,824 bytes) through a temporary file and a
//   rename: plain with file mode 0, encrypted with modes 1 and 2 (mode 2 also
//   loads a plain version-2.0 profile). A failed write leaves the old file.
// - A damaged or foreign profile is refused with a logged reason; a failed
//   load leaves the object as it was and never writes anything.
// - A player name becomes part of a path only when it passes the file-name
//   rule (EngFileName.h) with at most 19 bytes; every create, load, rename
//   and delete checks it first.
// - Deleting or renaming player N touches only N's own files ("Bob" never
//   touches player "Bob.Jr"'s "Bob.Jr.usr"), and a rename never replaces a
//   file that already exists under the new name.
// Every operation logs its failure and returns 0; none ends the program.
// Main thread only.
#pragma once

#include "EngTypes.h"
#include "UserInfo.h"

class Game;
class MWin;
class Account;

enum { USER_FILE_NAME_SIZE = 1025 };

// File modes.
enum { USER_FILE_PLAIN = 0, USER_FILE_ENCRYPTED = 1, USER_FILE_ENCRYPTED_OR_PLAIN = 2 };

// What the game does around the player's life cycle. Missing entries do
// nothing, except set_default_options, which falls back to
// UserInfoSetDefaultOptions, and the two versions, which fall back to the
// start-up settings' game version and the user-file version 2.0.
struct UserGameCallbacks {
  void (*set_default_options)(Game* game, UserInfo* info);
  void (*new_user_just_saved)(Game* game, UserInfo* info, char flag);
  void (*after_user_loaded)(Game* game);
  void (*user_about_to_be_deleted)(Game* game, const char* name);
  void (*load_screen_cleanup)(Game* game);
  void (*splash_end)();
  float (*get_game_version)();
  float (*get_user_file_version)();
};
void UserClassSetGameCallbacks(const UserGameCallbacks* callbacks);  // null clears them

// The game's player object and GUI root, installed by the game (UserFromGame and friends).
void UserClassSetGameUser(Game* game, class UserClass* user, MWin* mwin);

// The path "<Users folder>/<name>.usr", or "<Users folder>/<name><extension>",
// cut at 1024 characters into a buffer of 1025. An empty name logs "No name";
// a name that breaks the file-name rule logs "Invlalid name parameter"; both
// empty the buffer and answer null.
char* UserGetUserFileName(const char* name, char* buffer, const char* extension);
// The file-name rule for player names (1..19 bytes).
char UserIsNameSafeForFile(const char* name);
// Whether the name's files are its own: file names are UTF-8 and engine text
// Latin-1, and a name whose letters spell UTF-8 ("JosÃ©") is written as the
// name they spell ("José"), whose files it would share.
char UserNameOwnsItsFiles(const char* name);
// Whether a new player may not take the name: its profile exists, or its
// files would be another name's.
char UserIsNameTaken(const char* name);
// Before the data folder's Latin-1 file names take their UTF-8 ones
// (EngFolderRenameLatin1Names_MAC): keeps apart the players of earlier
// versions whose names now share a file. A profile whose record holds a
// name written as its file's takes the name its files have; a player named
// in Latin-1 whose UTF-8 name is another player's moves, with its saved
// games, to a new name ("José 2"). Each is told (EngMiscTellPlayer). The
// number of players renamed.
int UserKeepPlayersWhoseNamesShareAFile(const char* data_folder);

// Moves every file of the old player (old name + "." + one extension) to the
// new name. Refuses when the names are missing, equal or unsafe, when the old
// profile is missing, the new profile exists, or any target file exists.
char UserRenameUser(const char* old_name, const char* new_name);
// Reset only: deletes the profile alone. Otherwise every file of the player.
// Then calls the module settings' delete-extra-files callback.
char UserDeleteUser(const char* name, char reset_only);

class UserClass {
 public:
  // A program name must be alphanumeric; a null one (temporary objects used
  // only to check profiles) skips the check, and such an object has no
  // online account.
  UserClass(Game* game, const char* program_name, char save_as_last_player, char file_mode);
  ~UserClass();

  static EngInt32 GetUserInfoSize() { return USER_INFO_SIZE; }
  UserInfo* GetInfo();
  UserOptions* GetOptions();
  char IsLoaded() const { return loaded_; }
  Account* GetAccount() const { return account_; }
  char GetFileMode() const { return file_mode_; }

  char DoesUserFileExist(const char* name);
  // Loads (or with check_only only tests) a profile; 1 on success.
  char LoadUser(const char* name, char check_only, char* always_start, char* country_code);
  // A new player in memory (not saved): 0 for a missing, unsafe or too long
  // (over 20 bytes; 20 are kept as 19) name or a country code of 4 or more.
  char CreateNewUser(const char* name, const char* country_code, char unused);
  // Hands a created or loaded player to the game; once the game has taken
  // it, the player is the last player of the start-up settings (written at
  // once, so that a start after a crash or a kill continues it).
  char AfterUserCreatedOrLoaded(char created, char flag);
  char Save(char stamp_version);
  void AlwaysLoadThisUser(char on);
  void Unload();
  char Delete(const char* name, char reset_only);
  // A new 512-character path of the loaded player's file (free with EngFree).
  char* GetFileName(const char* extension);

  char UpdateCountryCode(const char* code);
  char UpdatePhotoFromFile(const char* path);
  char CreateGraphics();
  void DestroyGraphics();
  void SaveAccountOptions();
  char GameSuspended(char saving);
  float GetGameVersion(const UserInfo* info);

  char ConnectToOnlineAccount();

 private:
  char WriteRecord(const char* path);
  Account* NewAccount();
  // With the flag set: the loaded player's name as the last player of the
  // start-up settings, which are saved.
  void RememberAsLastPlayer();

  Game* game_;
  char* program_name_;
  UserInfo* info_;
  char loaded_;
  char save_as_last_player_;
  char file_mode_;
  Account* account_;
};

UserClass* UserFromGame(Game* game);
// The game's player object, or null when none is installed (no assertion).
UserClass* UserFromGameIfAny(Game* game);
// The game's GUI root as installed with its player, or null (no assertion).
MWin* UserMWinFromGameIfAny(Game* game);
UserClass* UserFromMWin(MWin* mwin);
UserInfo* UserInfoFromGame(Game* game);
UserInfo* UserInfoFromMWin(MWin* mwin);
UserOptions* UserOptionsFromGame(Game* game);

// Opens the account new-or-select screen 'aNSL' with the name as its start parameter.
char UserConnectToOnlineAccount(Game* game, const char* name);

// After a registration, a login or a sign-in: loads the old local player (or
// the account's player), or creates the account's player, sets its photo,
// fills its account and saves it, which renames the old local player's
// files to the account's name. 0 with the notice "This player already
// exists." when the old local player would be renamed over an existing one.
char UserCreateOrUpdateUserFromNetworkAccount(Game* game, const char* name, const char* old_local_name,
                                              int account_type, const char* password_hash, const char* service_id,
                                              const char* email, const char* country_code, const char* photo_path,
                                              char verified);
