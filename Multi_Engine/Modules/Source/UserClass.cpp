/*
 * Finds, reads, checks, writes, renames and deletes the files that carry a player's name, and
 * holds the loaded record that the game works on. A load or a creation fills the record,
 * AfterUserCreatedOrLoaded then hands the player to the game, and Save writes the record, the
 * account's options and the friends list. When the account's name differs from the local one, Save
 * is also where files and record change to it. The free functions that rename and delete work on
 * names alone and do not touch a loaded record. Callbacks, game, player object and GUI root are
 * file-wide state that has to be installed before the lookups by game can answer.
 */
#include "UserClass.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Account.h"
#include "AccountFriends.h"
#include "AccountAvatar.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFileName.h"
#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscString.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "Modules.h"
#include "PrefFolder.h"
#include "Resolution.h"
#include "TextFile.h"
#include "UserNew.h"

namespace {

// Zero-filled, so every entry starts as null; each call through it tests its entry first.
UserGameCallbacks game_cbs = {};
Game* the_game = nullptr;
// Not owned. The destructor of the installed object sets it back to null, so the lookups below do
// not hand out a dead player.
UserClass* the_user = nullptr;
MWin* the_mwin = nullptr;

// The version a profile must carry when the game supplies none. Versions are compared for exact
// equality, so changing this value makes LoadUser refuse the profiles written before.
const float kUserFileVersion = 2.0f;

float GameVersion() {
  if (game_cbs.get_game_version) return game_cbs.get_game_version();
  return res_module_info.game_version;
}

float UserFileVersion() { return game_cbs.get_user_file_version ? game_cbs.get_user_file_version() : kUserFileVersion; }

// Callers add the "/" between this path and a file name themselves.
std::string UsersFolder() { return PrefFolderGetSubFolder("Users", 1); }

// An encrypted profile read into read (zeroed first), or with allow_plain a
// plain one (*plain set, when given): exactly one record of this version.
// Logs nothing; 0 when it does not read.
char ReadEncryptedProfile(const char* path, char allow_plain, UserInfo* read, char* plain = nullptr) {
  // Clears the record first, so that a failure before or during the read does not leave the caller
  // with the previous contents.
  memset(read, 0, sizeof(UserInfo));
  if (plain) *plain = 0;
  // The size is tested before anything is decrypted, so a file that cannot hold one encrypted
  // record goes straight to the plain attempt or to the refusal.
  if (EngEncryptionCheckEncryptedFileSizeOk(path, sizeof(UserInfo)) &&
      EngEncryptionReadFromFileAndDecrypt(path, read, sizeof(UserInfo))) {
    return 1;
  }
  if (!allow_plain) return 0;
  // Starts the plain attempt from zeros, whatever the failed decryption put into the record.
  memset(read, 0, sizeof(UserInfo));
  if (plain) *plain = 1;
  // The order matters: the size must be exactly one record before it is read, and the version is
  // looked at only once the read has filled it.
  return EngFileGetFileSize(path, 0) == sizeof(UserInfo) && EngFileOpenReadAndClose(path, 0, read, sizeof(UserInfo)) &&
         read->version == UserFileVersion();
}

// The extension when file is "<name>.<extension>" with one extension (no
// further dot), so that "Bob" never claims "Bob.Jr.usr"; null otherwise.
const char* OwnExtension(const char* file, const char* name) {
  size_t n = strlen(name);
  // For the name "Bob", "Bob.usr" has its dot at index 3 and gives "usr", while "Bobby.usr" has a
  // "b" there and is refused. The pointer returned points into file and lives only as long as it
  // does.
  if (strncmp(file, name, n) != 0 || file[n] != '.') return nullptr;
  const char* ext = file + n + 1;
  // Refuses "Bob." with nothing after the dot, and anything with a second dot.
  if (!ext[0] || strchr(ext, '.')) return nullptr;
  return ext;
}

// The player's files in the Users folder (names only); 0 when the folder cannot be listed.
char ListPlayerFiles(const char* name, std::vector<std::string>* files) {
  DirList list;
  if (!list.OpenDir(UsersFolder().c_str(), nullptr, nullptr)) return 0;
  if (!list.PrepareToGetFilenamesInDir()) {
    list.CloseDir();
    return 0;
  }
  for (;;) {
    const char* file = list.GetNextFilenameInDir();
    // A null or an empty name ends the listing.
    if (!file || !file[0]) break;
    // Every name stored here has passed OwnExtension, so UserRenameUser can call it again with the
    // same player name and use the result without a null test.
    if (OwnExtension(file, name)) files->push_back(file);
  }
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  return 1;
}

}  // namespace

void UserClassSetGameCallbacks(const UserGameCallbacks* callbacks) {
  if (callbacks)
    game_cbs = *callbacks;
  else
    game_cbs = UserGameCallbacks{};
}

void UserClassSetGameUser(Game* game, UserClass* user, MWin* mwin) {
  the_game = game;
  the_user = user;
  the_mwin = mwin;
}

char UserIsNameSafeForFile(const char* name) { return EngFileNameIsSafe(name, USER_NAME_MAX); }

char UserNameOwnsItsFiles(const char* name) {
  // Null owns nothing. The test is a round trip: the name is turned into its file form and back,
  // and owns its files only when the same text returns.
  if (!name) return 0;
  return EngNameFromPlatform_MAC(EngTextToPlatform_MAC(name).c_str()) == name;
}

char UserIsNameTaken(const char* name) {
  // A missing name counts as not taken, and so does an unsafe one, because UserGetUserFileName
  // gives no path for it below. A 0 is therefore no permission to create the player; the file-name
  // rule has to be tested as well.
  if (!name || !name[0]) return 0;
  if (!UserNameOwnsItsFiles(name)) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "<%s> would name the files of <%s>.", name,
                 EngNameFromPlatform_MAC(EngTextToPlatform_MAC(name).c_str()).c_str());
    return 1;
  }
  char path[USER_FILE_NAME_SIZE];
  return UserGetUserFileName(name, path, nullptr) && EngFileExists(path, 0);
}

char* UserGetUserFileName(const char* name, char* buffer, const char* extension) {
  // The buffer must have USER_FILE_NAME_SIZE bytes, since that size is used below whatever the
  // caller allocated. It is emptied before the name is tested, so a caller that ignores the null
  // result finds an empty string and not an old path.
  if (!buffer) return nullptr;
  buffer[0] = 0;
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No name");
    return nullptr;
  }
  if (!UserIsNameSafeForFile(name)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invlalid name parameter");
    return nullptr;
  }
  // The extension is appended as given and must bring its own dot: "Bob" with ".png" ends in
  // "/Bob.png", and "Bob" with null ends in "/Bob.usr".
  std::string folder = UsersFolder();
  if (extension)
    snprintf(buffer, USER_FILE_NAME_SIZE, "%s%s%s%s", folder.c_str(), "/", name, extension);
  else
    snprintf(buffer, USER_FILE_NAME_SIZE, "%s%s%s.usr", folder.c_str(), "/", name);
  return buffer;
}

char UserRenameUser(const char* old_name, const char* new_name) {
  if (!old_name || !old_name[0] || !new_name || !new_name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  // Equal names are refused here because the test for an existing new profile would otherwise find
  // the player's own file.
  if (strcmp(old_name, new_name) == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Names are the same.");
    return 0;
  }
  char old_path[USER_FILE_NAME_SIZE], new_path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(old_name, old_path, nullptr) || !UserGetUserFileName(new_name, new_path, nullptr))
    return 0;
  if (!EngFileExists(old_path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Old user <%s> does not exist.", old_name);
    return 0;
  }
  if (EngFileExists(new_path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "New user <%s> exists.", new_name);
    return 0;
  }
  DebugInfoAlt(__PRETTY_FUNCTION__, "Renaming user %s to %s", old_name, new_name);
  std::vector<std::string> files;
  // The list is complete before the first move, so renaming does not disturb the walk through the
  // folder.
  if (!ListPlayerFiles(old_name, &files)) return 0;
  std::string folder = UsersFolder() + "/";
  // Files left under the new name (for example by a reset player) are kept:
  // the rename is refused before anything moves.
  for (const std::string& f : files) {
    // Only the part before the dot changes: for "Ann" to "Anna", "Ann.acc" becomes "Anna.acc".
    std::string target = folder + new_name + "." + OwnExtension(f.c_str(), old_name);
    if (EngFileExists(target.c_str(), 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> already exists.", target.c_str());
      return 0;
    }
  }
  char ok = 1;
  for (const std::string& f : files) {
    std::string target = folder + new_name + "." + OwnExtension(f.c_str(), old_name);
    // A failed move does not stop the others. Unlike the refusals above, a 0 from here can come
    // after some files already have the new name.
    if (!EngFileMoveFile((folder + f).c_str(), target.c_str())) ok = 0;
  }
  return ok;
}

char UserDeleteUser(const char* name, char reset_only) {
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  char path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(name, path, nullptr)) return 0;
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User <%s> does not exist.", name);
    return 0;
  }
  // A reset removes the .usr file alone, so the player's other files stay under the name.
  // UserRenameUser looks for such leftovers before it moves another player to that name.
  if (reset_only) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Reseting user %s", name);
    EngFileDelete(path, 1);
  } else {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Deleting user %s", name);
    std::vector<std::string> files;
    ListPlayerFiles(name, &files);
    std::string folder = UsersFolder() + "/";
    for (const std::string& f : files) EngFileDelete((folder + f).c_str(), 1);
  }
  const UserModule& mod = mwm_user_mod.mod;
  // Runs after the player's files have been handled, for a reset as well as for a full delete, and
  // gets reset_only to tell them apart. It is not reached when the profile does not exist.
  if (mod.delete_extra_user_files_cb) mod.delete_extra_user_files_cb(name, reset_only, mod.delete_extra_user_files_context);
  return 1;
}

// ---------------------------------------------------------------------------
// Players whose names share a file

namespace {

// The entries of a folder (a platform path) as the disk names them.
std::vector<std::string> RawEntries(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, the same as an empty folder. Names are
  // returned as raw bytes without conversion, because the caller has to tell Latin-1 names from
  // UTF-8 ones.
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(d);
  }
  return names;
}

// Whether an entry (as the disk names it) is a file of the player whose file
// name is name: the name, a dot and one extension, or the old "<name>Avatar.tga".
bool IsPlayersEntry(const std::string& entry, const std::string& name) {
  // The entry must be longer than the name, so there is something left to judge. For "Bob", the
  // rest of "Bob.usr" is ".usr" and passes; "Bob 2.usr" leaves " 2.usr" and "Bob.Jr.usr" leaves
  // ".Jr.usr", and both are refused.
  if (entry.size() <= name.size() || entry.compare(0, name.size(), name) != 0) return false;
  const std::string rest = entry.substr(name.size());
  if (rest == "Avatar.tga") return true;
  return rest.size() > 1 && rest[0] == '.' && rest.find('.', 1) == std::string::npos;
}

bool AnyPlayersEntry(const std::vector<std::string>& folders, const std::string& name) {
  for (const std::string& folder : folders) {
    for (const std::string& e : RawEntries(folder)) {
      if (IsPlayersEntry(e, name)) return true;
    }
  }
  return false;
}

// A name for a player whose own name another player's files hold: the name
// with " 2", " 3" and on (cut to fit), that passes the player-name rule
// where it can, whose files are its own and that no file of the folders has.
std::string FreeNameLike(const std::string& name, const std::vector<std::string>& folders) {
  // The first pass also asks for the player-name rule of UserNewIsNameOk. Only when none of its 98
  // numbers (2 to 99) gives a usable name does the second pass go through them again without that
  // rule.
  for (int rule = 1; rule >= 0; rule--) {
    for (int k = 2; k < 100; k++) {
      const std::string suffix = " " + std::to_string(k);
      // Makes room for the suffix within USER_NAME_MAX: with 19 bytes allowed, " 2" leaves 17 for
      // the name and " 10" leaves 16. Spaces at the cut are dropped, so that only the suffix's own
      // space stands before the number.
      std::string base = name.substr(0, USER_NAME_MAX - suffix.size());
      while (!base.empty() && base.back() == ' ') base.pop_back();
      const std::string candidate = base + suffix;
      if (!UserIsNameSafeForFile(candidate.c_str()) || !UserNameOwnsItsFiles(candidate.c_str())) continue;
      if (rule && !UserNewIsNameOk(candidate.c_str(), USER_NAME_MAX + 1, nullptr)) continue;
      // Looks for the candidate in both spellings, as UTF-8 and as unconverted engine text,
      // because the folders can still hold Latin-1 file names at this point.
      if (AnyPlayersEntry(folders, EngTextToPlatform_MAC(candidate.c_str())) || AnyPlayersEntry(folders, candidate))
        continue;
      return candidate;
    }
  }
  // Empty means that no name was found; the caller then leaves the player as it is.
  return std::string();
}

// Writes the name into the profile at path in place of the one it holds,
// in the profile's own form (plain or encrypted); 1 when written.
char SetNameInProfile(const std::string& path, const char* name) {
  std::unique_ptr<UserInfo> record(new UserInfo());
  char plain = 0;
  // Accepts both forms whatever file mode the game uses, and remembers in plain which one it was,
  // so that the profile is written back in a form its reader expects.
  if (!ReadEncryptedProfile(path.c_str(), 1, record.get(), &plain)) return 0;
  // Clears the whole field, so no tail of a longer old name stays in the file behind the new one.
  memset(record->name, 0, sizeof(record->name));
  EngSafeStrcpy(record->name, name, USER_NAME_MAX + 1);
  // The two writers report success differently: EngFileReplaceContents with 0, the encrypting one
  // with a nonzero value.
  if (plain) return EngFileReplaceContents(path.c_str(), record.get(), sizeof(UserInfo)) == 0;
  return EngEncryptionEncryptAndWriteToFile(path.c_str(), record.get(), sizeof(UserInfo));
}

}  // namespace

int UserKeepPlayersWhoseNamesShareAFile(const char* data_folder) {
  if (!data_folder || !data_folder[0]) return 0;
  const std::string base = EngTextToPlatform_MAC(data_folder);
  const std::string users = base + "/Users";
  const std::vector<std::string> folders = {users, base + "/SavedGames"};
  // Taken once for both passes. The first pass changes only the contents of profiles and no file
  // names, so the list still holds for the second.
  const std::vector<std::string> entries = RawEntries(users);
  // The size must exceed 4, so a file called just ".usr", which would give an empty player name,
  // is not a profile.
  auto is_profile = [](const std::string& e) { return e.size() > 4 && e.compare(e.size() - 4, 4, ".usr") == 0; };
  char text[512];
  int renamed = 0;
  // A profile named in UTF-8 whose record holds a name that is written as
  // the file's ("JosÃ©" in "José.usr"): that name cannot name it any more,
  // so it takes the one its files have.
  for (const std::string& e : entries) {
    if (!is_profile(e) || !EngTextIsUtf8(e)) continue;
    const std::string file_name = e.substr(0, e.size() - 4);
    const std::string shown = EngNameFromPlatform_MAC(file_name.c_str());
    std::unique_ptr<UserInfo> record(new UserInfo());
    if (!ReadEncryptedProfile((users + "/" + e).c_str(), 1, record.get())) continue;
    char held[USER_NAME_MAX + 1];
    EngSafeStrcpy(held, record->name, sizeof(held));
    // Goes on only when all three hold: the record's name differs from the one the file shows,
    // that name does not survive the round trip, and written to disk it gives exactly this file
    // name. Any other mismatch between record and file is left alone.
    if (shown == held || UserNameOwnsItsFiles(held) || EngTextToPlatform_MAC(held) != file_name) continue;
    if (!SetNameInProfile(users + "/" + e, shown.c_str())) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not rename <%s> in <%s>.", held, e.c_str());
      continue;
    }
    DebugInfo("Users> <%s> is now <%s>, the name of its files.", held, shown.c_str());
    snprintf(text, sizeof(text), "The player \"%s\" of an earlier version is now called \"%s\", the name its files have.",
             held, shown.c_str());
    EngMiscTellPlayer("Player Renamed", text);
    renamed++;
  }
  // A player an earlier version named in Latin-1 whose UTF-8 name is another
  // player's: it moves to a name of its own (with its saved games), since the
  // generic renaming would leave it where both names read the other's files.
  for (const std::string& e : entries) {
    // Only names that are not UTF-8 are of interest here, that is, files still carrying their
    // Latin-1 bytes.
    if (!is_profile(e) || EngTextIsUtf8(e)) continue;
    const std::string name = e.substr(0, e.size() - 4);  // Latin-1, as engine text
    struct stat st;
    // Asks the disk whether the UTF-8 spelling of this name already has a profile. If it has none,
    // the two names do not collide and the generic renaming can take this player.
    if (lstat((users + "/" + EngTextToPlatform_MAC(name.c_str()) + ".usr").c_str(), &st) != 0) continue;
    const std::string fresh = FreeNameLike(name, folders);
    if (fresh.empty()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No free name for <%s>.", name.c_str());
      continue;
    }
    const std::string fresh_os = EngTextToPlatform_MAC(fresh.c_str());
    for (const std::string& folder : folders) {
      // RawEntries returns a finished list, so the renames below do not change what the loop walks
      // over. The test uses the Latin-1 bytes of the name, which keeps the files of the UTF-8
      // player out.
      for (const std::string& f : RawEntries(folder)) {
        if (!IsPlayersEntry(f, name)) continue;
        // Keeps everything after the old name, so "José.usr" becomes "José 2.usr" and
        // "JoséAvatar.tga" becomes "José 2Avatar.tga".
        const std::string to = folder + "/" + fresh_os + f.substr(name.size());
        if (rename((folder + "/" + f).c_str(), to.c_str()) != 0)
          DebugErrorAlt(__PRETTY_FUNCTION__, "Could not rename <%s> (%s).", f.c_str(), strerror(errno));
      }
    }
    // Comes after the moves, since the profile is now found under its new name. The record has to
    // follow because Save builds its path from the name in the record and would otherwise write to
    // the other player's file.
    if (!SetNameInProfile(users + "/" + fresh_os + ".usr", fresh.c_str()))
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not rename <%s> in its profile.", fresh.c_str());
    DebugInfo("Users> <%s> is now <%s>: its name is written as another player's.", name.c_str(), fresh.c_str());
    snprintf(text, sizeof(text),
             "Two players of an earlier version are now both called \"%s\": the second is now \"%s\".",
             name.c_str(), fresh.c_str());
    EngMiscTellPlayer("Player Renamed", text);
    renamed++;
  }
  return renamed;
}

UserClass::UserClass(Game* game, const char* program_name, char save_as_last_player, char file_mode)
    : game_(game),
      program_name_(nullptr),
      info_(nullptr),
      loaded_(0),
      save_as_last_player_(save_as_last_player),
      file_mode_(file_mode),
      account_(nullptr) {
  if (program_name) {
    DebugAssert(EngMiscIsStringAlphaNumeric(program_name, 0, 0, 0, 0), __PRETTY_FUNCTION__, "Bad parameters.");
    program_name_ = EngMallocStringFromString(program_name, 1, "user program name");
    DebugAssert(program_name_ != nullptr, __PRETTY_FUNCTION__, "Out of memory.");
  }
  // Allocated once and kept until the destructor; loading, creating and unloading change only its
  // contents. Pointers from GetInfo and GetOptions therefore stay valid, but show whichever player
  // is loaded.
  info_ = static_cast<UserInfo*>(EngMalloc(sizeof(UserInfo), "user info", 1));
  DebugAssert(info_ != nullptr, __PRETTY_FUNCTION__, "No memory for user");
  if (info_) memset(info_, 0, sizeof(UserInfo));
}

UserClass::~UserClass() {
  // Runs before the record is freed, because Unload still writes zeros into it. Nothing is saved
  // here; unsaved changes are lost.
  Unload();
  EngFree(info_, 1, "user info");
  if (program_name_) EngFree(program_name_, 1, "user program name");
  if (the_user == this) the_user = nullptr;
}

UserInfo* UserClass::GetInfo() {
  DebugAssert(info_ != nullptr, __PRETTY_FUNCTION__, "No user.");
  return info_;
}

UserOptions* UserClass::GetOptions() { return &GetInfo()->options; }

void UserClass::Unload() {
  // Setting the pointer to null afterwards makes a second Unload harmless, such as the one the
  // destructor makes. The record is cleared and not freed.
  delete account_;
  account_ = nullptr;
  if (info_) memset(info_, 0, sizeof(UserInfo));
  loaded_ = 0;
}

char UserClass::DoesUserFileExist(const char* name) {
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No name");
    return 0;
  }
  char path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(name, path, nullptr)) return 0;
  return EngFileExists(path, 0);
}

char UserClass::LoadUser(const char* name, char check_only, char* always_start, char* country_code) {
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No name");
    return 0;
  }
  char path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(name, path, nullptr)) return 0;
  if (!EngFileExists(path, 0)) {
    if (!check_only) DebugErrorAlt(__PRETTY_FUNCTION__, "User file does not exist <%s>", path);
    return 0;
  }
  // The file is read into a separate record, so the loaded player and its account stay untouched
  // until the profile has passed every test.
  UserInfo* read = static_cast<UserInfo*>(EngMalloc(sizeof(UserInfo), "user info read", 1));
  if (!read) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  memset(read, 0, sizeof(UserInfo));
  char ok = 0;
  if (file_mode_ == USER_FILE_ENCRYPTED || file_mode_ == USER_FILE_ENCRYPTED_OR_PLAIN) {
    ok = ReadEncryptedProfile(path, file_mode_ == USER_FILE_ENCRYPTED_OR_PLAIN, read);
    if (!ok) {
      if (check_only)
        DebugNoteAlt(0, __PRETTY_FUNCTION__, "Could not load user file (%s)", path);
      else
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load user file (%s)", path);
    }
  } else {
    EngFile file;
    if (file.OpenForReading(path, 0, 0)) {
      // A plain profile must be exactly one record long; a shorter or longer file is refused
      // before it is read.
      if (file.GetSize() != sizeof(UserInfo)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid user size (%s)", path);
      } else {
        ok = file.Read(read, sizeof(UserInfo), 1);
      }
      file.Close();
    }
  }
  // Checked for every file mode, including the encrypted form, where the size alone does not tell
  // which version the record has.
  if (ok && read->version != UserFileVersion()) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Invalid version in user file (%f not %f) (%s)", read->version,
                 UserFileVersion(), path);
    ok = 0;
  }
  if (!ok) {
    EngFree(read, 1, "user info read");
    return 0;
  }
  // Both migrations work on the copy before anything is handed out, so a check_only call reports
  // the migrated country code too.
  UserInfoMigrateLegacyName(read, path);
  UserInfoMigrateLegacyCountry(read);
  if (always_start) *always_start = static_cast<char>(read->options.always_start);
  // Copies the full width of the field without looking at the caller's buffer, which must be at
  // least that large.
  if (country_code) memcpy(country_code, read->country_code, sizeof(read->country_code));
  if (check_only) {
    EngFree(read, 1, "user info read");
    return 1;
  }
  memcpy(info_, read, sizeof(UserInfo));
  EngFree(read, 1, "user info read");
  // Must be set before the Save below, which returns at once while no player is loaded.
  loaded_ = 1;
  delete account_;
  account_ = NewAccount();
  if (account_) account_->LoadFromUserFileIfExists(info_->name);
  // Writes the migrated record back; the 0 leaves the game version stored in it unchanged. It must
  // come before last_player is cleared, because Save calls RememberAsLastPlayer and would set it
  // again.
  Save(0);
  // The last player is forgotten while one is loaded, so that a profile
  // that brings the program down is not loaded again at the next start.
  resolution.last_player[0] = 0;
  ResolutionSaveSettings();
  return 1;
}

char UserClass::CreateNewUser(const char* name, const char* country_code, char) {
  if (!name || !country_code || strlen(name) > 20 || strlen(country_code) >= 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid name or country");
    return 0;
  }
  // The name is copied before the record is touched, so it may point at the record's own name
  // field, which is cleared further down.
  char kept[USER_NAME_MAX + 1];
  EngSafeStrcpy(kept, name, sizeof(kept));
  if (!UserIsNameSafeForFile(kept)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid name or country");
    return 0;
  }
  // Only the options are cleared as a whole. Fields that nothing below sets keep what the record
  // held, which is zero after Unload.
  memset(&info_->options, 0, sizeof(UserOptions));
  // Stamped before the defaults are chosen, so that the game's callback already finds the version
  // in the record.
  UserInfoStampGameVersion(info_, GameVersion());
  if (game_cbs.set_default_options)
    game_cbs.set_default_options(game_, info_);
  else
    UserInfoSetDefaultOptions(info_);
  if (UserInfoGetGameVersion(info_) <= 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error.");
  delete account_;
  account_ = nullptr;
  info_->version = UserFileVersion();
  // Gives 1 to 30000: a remainder of 0 becomes 1 and 29999 becomes 30000. It is never 0, because
  // AlwaysLoadThisUser takes 0 as a sign that no player is loaded.
  info_->number = static_cast<EngUInt16>(rand() % 30000 + 1);
  memset(info_->name, 0, sizeof(info_->name));
  EngSafeStrcpy(info_->name, kept, sizeof(kept));
  memset(info_->country_code, 0, sizeof(info_->country_code));
  EngSafeStrcpy(info_->country_code, country_code, sizeof(info_->country_code));
  account_ = NewAccount();
  loaded_ = 1;
  return 1;
}

Account* UserClass::NewAccount() {
  // A player object without a program name only reads profiles: it has no
  // online account.
  return program_name_ ? new Account(game_, program_name_) : nullptr;
}

char UserClass::AfterUserCreatedOrLoaded(char created, char flag) {
  // CreateNewUser leaves the player in memory only, so this is where a new one first reaches the
  // disk. The save comes before new_user_just_saved, which therefore runs when the write has
  // already been tried.
  if (created) {
    Save(1);
    if (game_cbs.new_user_just_saved) game_cbs.new_user_just_saved(game_, info_, flag);
  }
  if (game_cbs.after_user_loaded) game_cbs.after_user_loaded(game_);
  if (game_cbs.load_screen_cleanup) game_cbs.load_screen_cleanup(game_);
  if (game_cbs.splash_end) game_cbs.splash_end();
  // The load cleared the last player while the game took the player up; now
  // that it has, the player is remembered at once, not at a later save that
  // a killed or crashed run never makes.
  RememberAsLastPlayer();
  return 1;
}

void UserClass::RememberAsLastPlayer() {
  if (!save_as_last_player_ || !loaded_) return;
  // Clears the whole field first, so the settings do not keep the tail of a longer earlier name.
  memset(resolution.last_player, 0, sizeof(resolution.last_player));
  EngSafeStrcpy(resolution.last_player, info_->name, sizeof(resolution.last_player));
  ResolutionSaveSettings();
}

char UserClass::WriteRecord(const char* path) {
  const char* failure = nullptr;
  // Mode 0 writes the record plain. Modes 1 and 2 both encrypt, so a plain profile loaded in mode
  // 2 becomes encrypted with the Save that LoadUser makes.
  if (file_mode_ == USER_FILE_PLAIN) {
    const int result = EngFileReplaceContents(path, info_, sizeof(UserInfo));
    if (result == 1) failure = "Could not create user file";
    if (result == 2) failure = "Could not write to user file";
  } else if (!EngEncryptionEncryptAndWriteToFile(path, info_, sizeof(UserInfo))) {
    failure = "Error writing to user file";
  }
  if (!failure) return 1;
  // Kept before anything else is called, since logging could change errno and the message to the
  // player still needs the cause.
  const int error = errno;
  DebugErrorAlt(__PRETTY_FUNCTION__, "%s (%s)", failure, strerror(error));
  char whose[USER_NAME_MAX + 48];
  snprintf(whose, sizeof(whose), "The settings of player %s", info_->name);
  EngMiscTellPlayerNotSaved("Player Not Saved", whose, error);
  return 0;
}

char UserClass::Save(char stamp_version) {
  if (!loaded_) return 0;
  // An account that is set up decides the player's name. With the local name "Ann" and the account
  // name "Anna", the files move first and the record follows only if that succeeded; otherwise the
  // save goes on as "Ann".
  if (account_ && account_->IsSetup() && strcmp(account_->GetUserName(), info_->name) != 0) {
    const char* account_name = account_->GetUserName();
    // The account's name becomes the player's only when it fits the record
    // and the file-name rule; otherwise the player keeps the local name.
    if (!UserIsNameSafeForFile(account_name)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Account name <%s> cannot name a player.", account_name);
    } else if (UserRenameUser(info_->name, account_name)) {
      memset(info_->name, 0, sizeof(info_->name));
      EngSafeStrcpy(info_->name, account_name, USER_NAME_MAX + 1);
      memset(info_->country_code, 0, sizeof(info_->country_code));
      EngSafeStrcpy(info_->country_code, account_->GetCountryCode(), sizeof(info_->country_code));
    }
  }
  // Built after the possible rename, so the record goes to the file of the name it now holds.
  char path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(info_->name, path, nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set filename");
    return 0;
  }
  RememberAsLastPlayer();
  if (stamp_version) UserInfoStampGameVersion(info_, GameVersion());
  // When the record cannot be written, the account's options and the friends list are not written
  // either.
  if (!WriteRecord(path)) return 0;
  SaveAccountOptions();
  // The friends list is kept with every save of the player.
  FriendsSaveForGame(game_);
  return 1;
}

void UserClass::AlwaysLoadThisUser(char on) {
  if (!loaded_ || !info_->name[0] || info_->number == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not loaded.");
    return;
  }
  // Changes the record in memory only; it reaches the disk with the next Save.
  info_->options.always_start = on ? 1 : 0;
}

char UserClass::Delete(const char* name, char reset_only) {
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No name");
    return 0;
  }
  // Called before the deletion, while the player's files still exist, and before it is known
  // whether the player exists at all. This method does not unload anything: if the deleted player
  // is the loaded one, a later Save without Unload writes its profile again.
  if (game_cbs.user_about_to_be_deleted) game_cbs.user_about_to_be_deleted(game_, name);
  return UserDeleteUser(name, reset_only);
}

char* UserClass::GetFileName(const char* extension) {
  if (!loaded_ || !info_->name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return nullptr;
  }
  char path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(info_->name, path, extension)) return nullptr;
  // The result belongs to the caller. It has 512 bytes, fewer than the path buffer above, so a
  // longer path is cut.
  char* out = static_cast<char*>(EngMalloc(512, "user file name", 1));
  if (!out) return nullptr;
  EngSafeStrcpy(out, path, 512);
  return out;
}

char UserClass::UpdateCountryCode(const char* code) {
  if (!loaded_ || !info_->name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  if (!code || !code[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  // Record and account are changed together so that they agree; neither is saved here.
  memset(info_->country_code, 0, sizeof(info_->country_code));
  EngSafeStrcpy(info_->country_code, code, sizeof(info_->country_code));
  if (account_) account_->UpdateCountryCode(code);
  return 1;
}

char UserClass::UpdatePhotoFromFile(const char* path) {
  if (!loaded_ || !info_->name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  char png_path[USER_FILE_NAME_SIZE];
  if (!UserGetUserFileName(info_->name, png_path, ".png")) return 0;
  // Stays null unless a new picture has been written, and null is then what the account is told. A
  // missing path removes the present picture, while a photo that cannot be converted leaves the
  // file alone.
  const char* extension = nullptr;
  if (path && path[0]) {
    EngUInt32 size = 0;
    unsigned char* png = Account_GetPngDataFromPhoto(path, &size);
    if (png) {
      // Through a temporary file: a failed write keeps the old picture.
      if (EngFileReplaceContents(png_path, png, size) == 0) extension = "png";
      EngFree(png, 1, "png data");
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get png data.");
    }
  } else {
    EngFileDeleteIfExists(png_path, 0);
  }
  if (account_) account_->UpdateAvatarExtension(extension);
  return 1;
}

char UserClass::CreateGraphics() {
  if (!loaded_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  // Without an account that is set up there is nothing to create, and that counts as success.
  if (account_ && account_->IsSetup()) return account_->CreateGraphics(account_->GetAvatarBlendType());
  return 1;
}

void UserClass::DestroyGraphics() {
  if (account_) account_->DestroyGraphics();
}

void UserClass::SaveAccountOptions() {
  if (loaded_ && account_ && account_->IsSetup()) account_->SaveToUserFile(info_->name);
}

char UserClass::GameSuspended(char saving) {
  // Saves the account's options only; the player's record is not written on suspension.
  if (saving) SaveAccountOptions();
  return 1;
}

// Null asks for the version in this object's own record.
float UserClass::GetGameVersion(const UserInfo* info) { return UserInfoGetGameVersion(info ? info : info_); }

char UserClass::ConnectToOnlineAccount() {
  if (!loaded_ || !info_->name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  // The order matters: Unload discards unsaved changes and clears the name, so the player is saved
  // first. The name is copied after the save, which may have changed it to the account's, and
  // before it is gone.
  Save(0);
  char name[USER_NAME_SIZE];
  EngSafeStrcpy(name, info_->name, sizeof(name));
  Unload();
  return UserConnectToOnlineAccount(game_, name);
}

UserClass* UserFromGame(Game* game) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game.");
  // The game is checked by assertion only, and the installed player is returned whichever game was
  // passed. Code that may run without a player uses UserFromGameIfAny, which answers null instead.
  DebugAssert(the_user != nullptr && game == the_game, __PRETTY_FUNCTION__, "No user.");
  return the_user;
}

UserClass* UserFromGameIfAny(Game* game) { return (game && game == the_game) ? the_user : nullptr; }

MWin* UserMWinFromGameIfAny(Game* game) { return (game && game == the_game) ? the_mwin : nullptr; }

UserClass* UserFromMWin(MWin* mwin) {
  DebugAssert(mwin != nullptr, __PRETTY_FUNCTION__, "No mwinp.");
  return UserFromGame(mwin ? mwin->GetGame(0) : nullptr);
}

UserInfo* UserInfoFromGame(Game* game) { return UserFromGame(game)->GetInfo(); }
UserInfo* UserInfoFromMWin(MWin* mwin) { return UserFromMWin(mwin)->GetInfo(); }
UserOptions* UserOptionsFromGame(Game* game) { return &UserInfoFromGame(game)->options; }

char UserConnectToOnlineAccount(Game* game, const char* name) {
  if (!game || !name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  if (game != the_game || !the_mwin || !the_mwin->GetScreens()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  // Static because the screen receives a pointer to it, which has to stay valid after this
  // function returns. The next call overwrites it.
  static char start_name[USER_NAME_SIZE];
  EngSafeStrcpy(start_name, name, sizeof(start_name));
  the_mwin->GetScreens()->GotoScreen(EngFourCharID("aNSL"), start_name);
  return 1;
}

char UserCreateOrUpdateUserFromNetworkAccount(Game* game, const char* name, const char* old_local_name,
                                              int account_type, const char* password_hash, const char* service_id,
                                              const char* email, const char* country_code, const char* photo_path,
                                              char verified) {
  if (!game || !name || !name[0] || !email || !email[0] || !country_code) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  if (game != the_game || !the_user || !the_mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  UserClass* user = the_user;
  if (user->IsLoaded()) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Already setup.");
    // Clears the record without saving it, so none of the text arguments may point into it. A
    // refusal further down leaves no player loaded.
    user->Unload();
  }
  char has_old = old_local_name && old_local_name[0];
  if (has_old)
    DebugInfoAlt(__PRETTY_FUNCTION__, "Creating or updating player [%s], with new player [%s]", old_local_name, name);
  else
    DebugInfoAlt(__PRETTY_FUNCTION__, "Creating or updating player [%s]", name);
  // Tested only when the names differ, because the later save would then rename the old player's
  // files onto those of an existing one. With equal names an existing profile is the one to
  // update.
  if (has_old && strcmp(old_local_name, name) != 0 && user->DoesUserFileExist(name)) {
    the_mwin->PopupSetErrorColoursForNextPopup();
    the_mwin->PopupNoticeForTime(name, "This player already exists.", 3.0, 0);
    return 0;
  }
  // The check-only call comes first so that a missing or unreadable profile is not logged as an
  // error; only a profile that passes is really loaded.
  if (has_old && user->LoadUser(old_local_name, 1, nullptr, nullptr)) user->LoadUser(old_local_name, 0, nullptr, nullptr);
  // Reached with nothing loaded when there is no old local player or its profile could not be
  // read.
  if (!user->IsLoaded() && user->LoadUser(name, 1, nullptr, nullptr)) user->LoadUser(name, 0, nullptr, nullptr);
  if (!user->IsLoaded()) {
    // The account's player replaces a profile of its name that cannot be
    // read; an unreadable old local player keeps its files.
    if (user->DoesUserFileExist(name)) UserDeleteUser(name, 0);
    if (!user->CreateNewUser(name, country_code, 0)) return 0;
  }
  // Without a photo the player's present picture is deleted. The file goes under the name in the
  // record, which can still be the old local one: for "Ann" becoming "Anna", "Ann.png" is written
  // here and moved to "Anna.png" by the save below.
  user->UpdatePhotoFromFile(photo_path && photo_path[0] ? photo_path : nullptr);
  if (user->GetAccount()) {
    user->GetAccount()->SetupFromNetworkAccount(account_type, name, password_hash, service_id, email, country_code,
                                                verified);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error.");
  }
  // Passes 1 for an updated player too, because that is what makes it save. The account must
  // already carry its new name by then, since Save compares it with the record's to decide on the
  // rename.
  user->AfterUserCreatedOrLoaded(1, 0);
  return 1;
}
