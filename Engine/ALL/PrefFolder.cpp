/*
 * Builds the paths of the program's data folder, the maker-wide common folder and the user's
 * standard folders, creating missing levels where asked. Helpers in the unnamed namespace do the
 * work: a base folder is found first, then a sub-folder and a file name are joined on, and a step
 * that fails gives back the path of the level before. The free functions keep their state in the
 * pf_ globals, so PrefFolderSetup must store a name before the data folder can be found.
 * PrefFolder runs the same helpers on local buffers and hands out heap copies. Locking, clean-up
 * and moving older data also live here.
 */
#include "PrefFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscString.h"

// Starts empty, and while it is empty MainFolder gives "." as the data folder.
char pf_folder_name[PREF_FOLDER_NAME_SIZE];
// The levels of a path lie in different buffers because Join must not read and write the same one:
// the base folder goes to pf_buffer, a sub-folder to pf_buffer2 and a file below that to
// pf_buffer3.
char pf_buffer[PREF_FOLDER_BUFFER_SIZE];
char pf_buffer2[PREF_FOLDER_BUFFER_SIZE];
char pf_buffer3[PREF_FOLDER_BUFFER_SIZE];

static const char* const kLogFileName = "LogFile.txt";
static const char* const kLockFileName = "Running.lock";
static const char* const kCommonName = "Common";
// Size of each block returned by PrefFolder's methods. It is smaller than the 768-byte buffers the
// paths are built in, so HeapCopy must bound its copy by this value and not by the source's size.
static const size_t kClassResultSize = 640;

namespace {

// Accepts 1 to 127 characters, which leaves room for the closing zero in a buffer of
// PREF_FOLDER_NAME_SIZE.
bool NameOk(const char* name) { return name && name[0] && strlen(name) < PREF_FOLDER_NAME_SIZE; }

// parent + "/" + name into the buffer, cut to fit.
char* Join(char* out, size_t size, const char* parent, const char* name) {
  // parent must not lie in out, since snprintf is undefined for overlapping buffers. Callers that
  // go one level deeper switch to another buffer or copy the parent away first.
  snprintf(out, size, "%s/%s", parent, name);
  return out;
}

void SetDot(char* out, size_t size) { EngSafeStrcpy(out, ".", size); }

// A file name of 128 characters or more becomes "Temp.dat".
const char* FileName(const char* file, const char* func) {
  // A name of 127 characters is kept and one of 128 is replaced. file must not be null here;
  // WithFile has sorted out null and empty names before it calls.
  if (strlen(file) >= PREF_FOLDER_NAME_SIZE) {
    DebugErrorAlt(func, "Filename too long");
    return "Temp.dat";
  }
  return file;
}

// application data / name / sub, each level created when missing.
bool CreateAppDataSubSub(const char* name, const char* sub, char* out, size_t size, const char*) {
  return EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded(name, sub, out, static_cast<int>(size)) != 0;
}

// The data folder for a name into out, or "." after logging.
char* MainFolder(const char* name, char* out, size_t size, const char* func) {
  // Every path through here leaves a usable string in out, so callers need no failure check. The
  // "." of the failure cases is relative to the current working directory.
  if (!name || !name[0]) {
    DebugErrorAlt(func, "Folder name is empty");
    SetDot(out, size);
    return out;
  }
  if (!CreateAppDataSubSub(PREF_FOLDER_MAKER_NAME, name, out, size, func)) {
    DebugErrorAlt(func, "Could not create/get directory");
    SetDot(out, size);
  }
  return out;
}

char* CommonFolder(char* out, size_t size, const char* func) {
  if (!CreateAppDataSubSub(PREF_FOLDER_MAKER_NAME, kCommonName, out, size, func)) {
    DebugErrorAlt(func, "Could not create/get directory");
    SetDot(out, size);
  }
  return out;
}

// Whether path, an entry of folder, is not a link or a link that leads to a
// place inside folder. A link that leads nowhere is refused too: what it
// would lead to cannot be checked.
bool LinkStaysInside(const char* folder, const char* path) {
  // lstat looks at the entry itself and not at what a link leads to. An entry that does not exist
  // passes as well, so a sub-folder that is still to be created is not refused.
  struct stat st;
  const std::string os_folder = EngTextToPlatform_MAC(folder), os_path = EngTextToPlatform_MAC(path);
  if (lstat(os_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  // With a null second argument realpath allocates its result, which is why both are released with
  // free. It gives null for a target that does not exist, and inside then stays false.
  char* real_folder = realpath(os_folder.c_str(), nullptr);
  char* real_path = realpath(os_path.c_str(), nullptr);
  bool inside = false;
  if (real_folder && real_path) {
    const size_t n = strlen(real_folder);
    // The '/' test keeps a sibling with the same beginning out: for the folder "/d/Name" n is 7,
    // so "/d/Name/x" passes, while "/d/Name2/x" has a '2' at index 7 and is refused. A link to the
    // folder itself has the closing zero there and is refused too.
    inside = strncmp(real_path, real_folder, n) == 0 && real_path[n] == '/';
  }
  free(real_folder);
  free(real_path);
  return inside;
}

// A sub-folder of the data folder that is a link to a place outside it is
// not used: whatever planted it would receive the player's files there. The
// player is told once per run and folder.
bool RefusedLink(const char* folder, const char* path, const char* func) {
  if (LinkStaysInside(folder, path)) return false;
  static std::set<std::string> told;
  // insert reports true only for a path not yet in the set, so later calls still refuse the link
  // but stay silent. This matters because the paths are asked for again and again.
  if (told.insert(path).second) {
    // The extra 160 characters hold the sentence around a path that may itself fill a whole path
    // buffer.
    char text[PREF_FOLDER_BUFFER_SIZE + 160];
    snprintf(text, sizeof(text),
             "The folder <%s> is a link to a place outside the game's data folder, so the game does not use it.",
             path);
    DebugErrorAlt(func, "%s", text);
    EngMiscTellPlayer("Folder Not Used", text);
  }
  return true;
}

// parent (held in parent_buffer) / sub into out; on a bad name, a failed
// creation or a refused link the parent is returned. Links are checked only
// with check_links (the data folder's own sub-folders).
char* SubFolder(char* parent_buffer, const char* sub, char create, char* out, size_t size,
                const char* bad_name_message, const char* func, bool check_links = false) {
  // The returned pointer tells the outcome: out means the sub-folder's path, parent_buffer means
  // the fallback. PrefFolderGetSubSubFolder and PrefFolderGetMyDocsSubSubFolder compare it to
  // decide whether to go deeper, so keep returning these very pointers. On a refused link or
  // failed creation out still holds the joined path.
  if (!NameOk(sub)) {
    DebugErrorAlt(func, "%s", bad_name_message);
    return parent_buffer;
  }
  Join(out, size, parent_buffer, sub);
  // Checked before the creation, so that no folder is made by way of a refused link.
  if (check_links && RefusedLink(parent_buffer, out, func)) return parent_buffer;
  // Without create the joined path is returned whether or not the folder exists.
  if (create && !EngFileDirectoryExists(out) && !EngFileCreateDirectory(out, 1)) {
    DebugErrorAlt(func, "Could not create directory <%s>", out);
    return parent_buffer;
  }
  return out;
}

// folder / file into out; a missing file name returns the folder itself.
char* WithFile(char* folder, const char* file, char* out, size_t size, const char* func) {
  // The result may therefore lie in folder's buffer instead of out; callers pass the pointer on
  // and do not assume a certain buffer.
  if (!file || !file[0]) {
    DebugErrorAlt(func, "No file specified");
    return folder;
  }
  return Join(out, size, folder, FileName(file, func));
}

// The shape shared by the Documents, Desktop and Downloads queries: buffer and size in, zero on
// failure.
typedef char (*FolderQuery)(char*, int);

char* UserFolder(FolderQuery query, const char* func) {
  if (!query(pf_buffer, sizeof(pf_buffer))) {
    DebugErrorAlt(func, "Could not get directory");
    SetDot(pf_buffer, sizeof(pf_buffer));
  }
  return pf_buffer;
}

// Application Support's "Fernhollow/name" (or Preferences', by the switch).
std::string MakerSubFolder(const char* name) {
  // Only composes the path and does not create the maker or name level, so callers can test
  // whether a folder exists before anything makes it. The result depends on the process-wide
  // Application Support switch at the time of the call; a null name gives the maker's folder, and
  // "" means the base is unknown.
  char base[PREF_FOLDER_BUFFER_SIZE];
  if (!EngMiscGetUserApplicationDataDirectory(base, sizeof(base))) return "";
  std::string path = std::string(base) + "/" + PREF_FOLDER_MAKER_NAME;
  if (name) path += std::string("/") + name;
  return path;
}

// The base name: the entry without its last '.' and what follows (an entry
// without one is logged by the name function and skipped).
bool BaseName(const std::string& entry, std::string* base) {
  char* name = EngMiscGetBasenameFromFilename(entry.c_str());
  if (!name) return false;
  *base = name;
  // The text has been copied into base by now, so the helper's allocation can go.
  EngFree(name, 1, __PRETTY_FUNCTION__);
  return true;
}

// MakerSubFolder follows the switch, so the same name is resolved twice: with the switch on for
// the target and off for the old place. Each way out leaves the switch on. The result 1 says that
// the target was absent, also when there was no old folder to move.
char MoveOldFolder(const char* name, const char* func) {
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
  if (!name || !name[0]) return 0;
  std::string target = MakerSubFolder(name);
  // An existing target is left alone, so data already in the new place is not replaced by the old.
  if (target.empty() || EngFileDirectoryExists(target.c_str())) return 0;
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(0);
  std::string old_folder = MakerSubFolder(name);
  if (!old_folder.empty() && EngFileDirectoryExists(old_folder.c_str())) {
    // The switch goes back on before the maker's folder is created, because a rename needs the
    // target's parent to exist and that parent lies in Application Support.
    EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
    char maker[PREF_FOLDER_BUFFER_SIZE];
    EngMiscCreateUserApplicationDataSubDirectoryIfNeeded(PREF_FOLDER_MAKER_NAME, maker, sizeof(maker));
    DebugInfoAlt(func, "Moving preferences folder from <%s> to <%s>", old_folder.c_str(),
                 target.c_str());
    EngFileRenameDirectory(old_folder.c_str(), target.c_str());
  }
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
  return 1;
}

// The caller owns the block and releases it with EngFree; null means that the allocation failed.
char* HeapCopy(const char* text, const char* func) {
  char* out = static_cast<char*>(EngMalloc(kClassResultSize, func, 1));
  if (out) EngSafeStrcpy(out, text, kClassResultSize);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------

// What setting up the data folder made, so that a start that ends before
// the player agreed to anything can take it away again.
static char pf_made_maker_folder = 0;
// Both flags are set by PrefFolderSetup and used up by PrefFolderLeaveAsFound.
static char pf_made_main_folder = 0;
// Descriptor of the locked file, or -1 when this process holds no lock. It has to stay open, since
// closing it gives up the flock.
static int pf_lock_fd = -1;

ENG_CHAR* PrefFolderSetup(const ENG_CHAR* name, char set_log, const ENG_CHAR* log_name,
                          char use_application_support) {
  // Comes first because the paths worked out below depend on this switch.
  if (use_application_support) EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
  if (NameOk(name)) {
    EngSafeStrcpy(pf_folder_name, name, sizeof(pf_folder_name));
    const std::string maker = MakerSubFolder(nullptr), main = MakerSubFolder(name);
    // The flags have to be taken before PrefFolderSetDebugLogFile or PrefFolderGetMainFolder runs,
    // as both create the folders and would make them look as if they had been there. Each call
    // with a valid name works them out anew.
    pf_made_maker_folder = !maker.empty() && !EngFileDirectoryExists(maker.c_str());
    pf_made_main_folder = !main.empty() && !EngFileDirectoryExists(main.c_str());
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid folder name");
    // With the name emptied, the calls below fall back to ".".
    pf_folder_name[0] = 0;
  }
  if (set_log) PrefFolderSetDebugLogFile(log_name);
  return PrefFolderGetMainFolder();
}

char PrefFolderSetDebugLogFile(const ENG_CHAR* log_name) {
  // Called for its effect of filling pf_buffer, which the next line reads. A caller's earlier
  // results in pf_buffer and pf_buffer2 are overwritten.
  PrefFolderGetMainFolder();
  Join(pf_buffer2, sizeof(pf_buffer2), pf_buffer, log_name ? log_name : kLogFileName);
  return DebugSetLogFilename(pf_buffer2, 1);
}

// Goes through the creation on each call, so a data folder deleted while the program runs is made
// again.
ENG_CHAR* PrefFolderGetMainFolder() {
  return MainFolder(pf_folder_name, pf_buffer, sizeof(pf_buffer), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetMainFolderWithFileAppended(const ENG_CHAR* file) {
  char* main = PrefFolderGetMainFolder();
  return WithFile(main, file, pf_buffer2, sizeof(pf_buffer2), __PRETTY_FUNCTION__);
}

// The result lies in pf_buffer2 on success and in pf_buffer, as the data folder itself, on a
// fallback.
ENG_CHAR* PrefFolderGetSubFolder(const ENG_CHAR* sub, char create) {
  char* main = PrefFolderGetMainFolder();
  return SubFolder(main, sub, create, pf_buffer2, sizeof(pf_buffer2), "Invalid sub folder name",
                   __PRETTY_FUNCTION__, true);
}

char PrefFolderIsSubFolderUsable(const ENG_CHAR* sub) {
  if (!NameOk(sub)) return 0;
  // Local buffers let a caller ask this while still holding a result in one of the shared ones. A
  // sub-folder that does not exist yet counts as usable.
  char folder[PREF_FOLDER_BUFFER_SIZE], path[PREF_FOLDER_BUFFER_SIZE];
  MainFolder(pf_folder_name, folder, sizeof(folder), __PRETTY_FUNCTION__);
  Join(path, sizeof(path), folder, sub);
  return RefusedLink(folder, path, __PRETTY_FUNCTION__) ? 0 : 1;
}

int PrefFolderLockMainFolder() {
  // A flock belongs to one opening of the file, so a second open in this same process would be
  // turned away by the first. Without this test a repeated call would report that another process
  // holds the folder.
  if (pf_lock_fd >= 0) return 1;
  char folder[PREF_FOLDER_BUFFER_SIZE], path[PREF_FOLDER_BUFFER_SIZE];
  MainFolder(pf_folder_name, folder, sizeof(folder), __PRETTY_FUNCTION__);
  Join(path, sizeof(path), folder, kLockFileName);
  // Not inherited by programs the game starts, so the lock ends with this process.
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // O_NOFOLLOW makes a link in the lock file's place end up here as well. The result is then -1
  // and not 0, so it is not mistaken for a second running game.
  if (fd < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open <%s> (%s).", path, strerror(errno));
    return -1;
  }
  // LOCK_NB returns at once instead of waiting for the other process to end. The lock counts and
  // not the file's existence, so a file left by an earlier run does no harm.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may change errno before it is examined.
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return 0;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not lock <%s> (%s).", path, strerror(error));
    return -1;
  }
  pf_lock_fd = fd;
  return 1;
}

// Removes the empty folders under path and path itself when it ends empty;
// files are never touched, so whatever holds one stays.
static void RemoveEmptyFolders(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  // Sub-folders are collected first and entered after closedir, so the folder is not changed while
  // it is being read and only one directory stream is open at a time, however deep the tree.
  std::vector<std::string> subs;
  for (struct dirent* e = readdir(dir); e; e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    const std::string sub = path + "/" + n;
    // lstat keeps a link to a folder from counting as a folder, so the walk does not leave the
    // tree. The link itself remains and keeps its parent in place.
    if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.push_back(sub);
  }
  closedir(dir);
  for (const std::string& sub : subs) RemoveEmptyFolders(sub);
  // rmdir refuses a folder that still holds something; this refusal is what protects files, so the
  // result needs no check.
  rmdir(path.c_str());
}

void PrefFolderLeaveAsFound() {
  char folder[PREF_FOLDER_BUFFER_SIZE], path[PREF_FOLDER_BUFFER_SIZE];
  if (!NameOk(pf_folder_name)) return;
  // MakerSubFolder is used and not MainFolder, which would create the very folder that is to be
  // taken away.
  const std::string main = MakerSubFolder(pf_folder_name);
  if (main.empty()) return;
  EngSafeStrcpy(folder, main.c_str(), sizeof(folder));
  // The lock file has to go before the folders are tried, as it would keep the data folder from
  // being empty.
  if (pf_lock_fd >= 0) {
    // Removed while still held, so no other start can take it in between.
    unlink(Join(path, sizeof(path), folder, kLockFileName));
    close(pf_lock_fd);
    pf_lock_fd = -1;
  }
  if (pf_made_main_folder) RemoveEmptyFolders(main);
  // Comes after the data folder, which lies inside. This plain rmdir does not descend, so a
  // "Common" folder or another program's data beside it keeps the maker's folder.
  if (pf_made_maker_folder) rmdir(MakerSubFolder(nullptr).c_str());
  // Cleared so that a second call removes no folders.
  pf_made_main_folder = pf_made_maker_folder = 0;
}

ENG_CHAR* PrefFolderGetSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* file,
                                                 char create) {
  // When the sub-folder falls back, the file's path is built in the data folder itself. All three
  // shared buffers may be overwritten.
  char* folder = PrefFolderGetSubFolder(sub, create);
  return WithFile(folder, file, pf_buffer3, sizeof(pf_buffer3), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetSubSubFolder(const ENG_CHAR* sub, const ENG_CHAR* sub_sub, char create) {
  char* main = PrefFolderGetMainFolder();
  // Both names are tested before anything is created, so a bad sub_sub does not leave a new sub
  // behind. The calls below can therefore pass an empty message.
  if (!NameOk(sub) || !NameOk(sub_sub)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sub or sub sub folder name");
    return main;
  }
  char* folder = SubFolder(main, sub, create, pf_buffer2, sizeof(pf_buffer2), "", __PRETTY_FUNCTION__, true);
  // Any other pointer means that sub fell back, and sub_sub must not then be created directly in
  // the data folder.
  if (folder != pf_buffer2) return main;
  // Frees pf_buffer2 for the next level. For "Users" and "Old", pf_buffer ends as data folder /
  // Users and pf_buffer2 as data folder / Users / Old. The link check of the second level is thus
  // made against data folder / sub, and its fallback is that folder.
  EngSafeStrcpy(pf_buffer, pf_buffer2, sizeof(pf_buffer));
  return SubFolder(pf_buffer, sub_sub, create, pf_buffer2, sizeof(pf_buffer2), "",
                   __PRETTY_FUNCTION__, true);
}

ENG_CHAR* PrefFolderGetSubSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* sub_sub,
                                                    const ENG_CHAR* file, char create) {
  char* folder = PrefFolderGetSubSubFolder(sub, sub_sub, create);
  return WithFile(folder, file, pf_buffer3, sizeof(pf_buffer3), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetFernhollowCommonFolder() {
  return CommonFolder(pf_buffer, sizeof(pf_buffer), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetFernhollowCommonSubFolder(const ENG_CHAR* sub, char create) {
  char* common = PrefFolderGetFernhollowCommonFolder();
  // No link check here or for the user's standard folders; it applies to the data folder's own
  // sub-folders.
  return SubFolder(common, sub, create, pf_buffer2, sizeof(pf_buffer2), "Invalid sub folder name",
                   __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetMyDocsFolder() {
  return UserFolder(EngMiscGetDocumentsDirectory, __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetMyDocsSubFolder(const ENG_CHAR* sub, char create) {
  char* docs = PrefFolderGetMyDocsFolder();
  return SubFolder(docs, sub, create, pf_buffer2, sizeof(pf_buffer2), "Invalid sub folder name",
                   __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetMyDocsSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* file) {
  // Passes create as 1 because the caller has no way to ask for it. If the sub-folder cannot be
  // made, the file's path is built in Documents itself.
  char* folder = PrefFolderGetMyDocsSubFolder(sub, 1);
  return WithFile(folder, file, pf_buffer3, sizeof(pf_buffer3), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetMyDocsSubSubFolder(const ENG_CHAR* sub, const ENG_CHAR* sub_sub,
                                          char create) {
  char* folder = PrefFolderGetMyDocsSubFolder(sub, create);
  // A pointer other than pf_buffer2 is the Documents folder after a failed first level, and it is
  // returned as it is.
  if (folder != pf_buffer2) return folder;
  if (!NameOk(sub_sub)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sub sub folder name");
    return folder;
  }
  // Needs the third buffer, since folder still points into pf_buffer2.
  Join(pf_buffer3, sizeof(pf_buffer3), folder, sub_sub);
  if (create && !EngFileDirectoryExists(pf_buffer3) && !EngFileCreateDirectory(pf_buffer3, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create directory <%s>", pf_buffer3);
    // A failed creation gives Documents itself, while a bad sub_sub above gives Documents / sub.
    return pf_buffer;
  }
  return pf_buffer3;
}

ENG_CHAR* PrefFolderGetDesktopFolder() {
  return UserFolder(EngMiscGetDesktopDirectory, __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetDesktopFolderWithFileAppended(const ENG_CHAR* file) {
  char* folder = PrefFolderGetDesktopFolder();
  return WithFile(folder, file, pf_buffer2, sizeof(pf_buffer2), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetDesktopSubFolder(const ENG_CHAR* sub, char create) {
  char* folder = PrefFolderGetDesktopFolder();
  return SubFolder(folder, sub, create, pf_buffer2, sizeof(pf_buffer2), "Invalid sub folder name",
                   __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetDownloadsFolder() {
  return UserFolder(EngMiscGetDownloadsDirectory, __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetDownloadsFolderWithFileAppended(const ENG_CHAR* file) {
  char* folder = PrefFolderGetDownloadsFolder();
  return WithFile(folder, file, pf_buffer2, sizeof(pf_buffer2), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolderGetDownloadsSubFolder(const ENG_CHAR* sub, char create) {
  char* folder = PrefFolderGetDownloadsFolder();
  return SubFolder(folder, sub, create, pf_buffer2, sizeof(pf_buffer2), "Invalid sub folder name",
                   __PRETTY_FUNCTION__);
}

char PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC(const ENG_CHAR* name) {
  return MoveOldFolder(name, __PRETTY_FUNCTION__);
}

char PrefFolderMoveOldUsersIfAnyToNewFolder(const ENG_CHAR* old_name, const ENG_CHAR* new_name) {
  if (!old_name || !old_name[0] || !new_name || !new_name[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::string old_folder = MakerSubFolder(old_name);
  if (old_folder.empty() || !EngFileDirectoryExists(old_folder.c_str())) return 0;
  std::string old_users = old_folder + "/Users";
  if (!EngFileDirectoryExists(old_users.c_str())) return 0;
  std::string new_folder = MakerSubFolder(new_name);
  // The new data folder must already exist, so PrefFolderSetup for the new name comes before this
  // call. Both names are resolved with the current Application Support switch.
  if (new_folder.empty() || !EngFileDirectoryExists(new_folder.c_str())) return 0;
  std::string new_users = new_folder + "/Users";
  if (RefusedLink(new_folder.c_str(), new_users.c_str(), __PRETTY_FUNCTION__)) return 0;
  if (!EngFileDirectoryExists(new_users.c_str()) && !EngFileCreateDirectory(new_users.c_str(), 1))
    return 0;

  // Each player's other files move before the profile itself, so a player
  // is never left half-moved behind a profile that says they moved.
  for (int pass = 0; pass < 2; pass++) {
    // Opened anew for each pass, because the first pass has taken files out of the folder.
    DirList list;
    if (!list.OpenDir(old_users.c_str(), nullptr, nullptr) || !list.PrepareToGetFilenamesInDir())
      return 0;
    // An empty name ends the listing.
    for (const ENG_CHAR* n = list.GetNextFilenameInDir(); n[0]; n = list.GetNextFilenameInDir()) {
      std::string entry = n, base;
      if (!BaseName(entry, &base)) continue;
      std::string profile = base + ".usr";
      std::string old_profile = old_users + "/" + profile, new_profile = new_users + "/" + profile;
      std::string old_entry = old_users + "/" + entry, new_entry = new_users + "/" + entry;
      // Skips players the new folder already has, files with no ".usr" profile of their base name,
      // and files that would overwrite one in the new place. The missing new profile also lets a
      // later start go on with a player when an earlier run stopped between the passes.
      if (EngFileExists(new_profile.c_str(), 0) || !EngFileExists(old_profile.c_str(), 0) ||
          !EngFileExists(old_entry.c_str(), 0) || EngFileExists(new_entry.c_str(), 0))
        continue;
      bool is_profile = entry == profile;
      // True for other files in pass 0 and for profiles in pass 1. With "Anna.dat" and "Anna.usr",
      // the first pass moves "Anna.dat" and the second "Anna.usr".
      if ((pass == 0) != is_profile) EngFileMoveFile(old_entry.c_str(), new_entry.c_str());
    }
    list.CleanupAfterGettingFilenamesInDir();
    list.CloseDir();
  }
  return 1;
}

// ---------------------------------------------------------------------------
// PrefFolder

PrefFolder::PrefFolder()
    : folder_name_(static_cast<ENG_CHAR*>(EngMalloc(PREF_FOLDER_NAME_SIZE, __PRETTY_FUNCTION__, 1))) {}

PrefFolder::~PrefFolder() {
  if (folder_name_) EngFree(folder_name_, 1, __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolder::Setup(const ENG_CHAR* name, char set_log, const ENG_CHAR* log_name,
                            char use_application_support) {
  // This switch is process-wide, so it also changes where the free functions and other PrefFolder
  // objects look.
  if (use_application_support) EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
  // Without the name buffer, whose allocation may have failed, MainFolder sees null and gives ".".
  // Unlike PrefFolderSetup this does not note which folders are new, so PrefFolderLeaveAsFound
  // knows nothing of folders made through this class.
  if (folder_name_) {
    if (NameOk(name)) {
      EngSafeStrcpy(folder_name_, name, PREF_FOLDER_NAME_SIZE);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid folder name");
      folder_name_[0] = 0;
    }
  }
  if (set_log) SetDebugLogFile(log_name);
  return GetMainFolder();
}

char PrefFolder::SetDebugLogFile(const ENG_CHAR* log_name) {
  // Built in local buffers, so results of the free functions stay intact.
  char folder[PREF_FOLDER_BUFFER_SIZE], path[PREF_FOLDER_BUFFER_SIZE];
  MainFolder(folder_name_, folder, sizeof(folder), __PRETTY_FUNCTION__);
  Join(path, sizeof(path), folder, log_name ? log_name : kLogFileName);
  return DebugSetLogFilename(path, 1);
}

ENG_CHAR* PrefFolder::GetMainFolder() {
  char folder[PREF_FOLDER_BUFFER_SIZE];
  return HeapCopy(MainFolder(folder_name_, folder, sizeof(folder), __PRETTY_FUNCTION__),
                  __PRETTY_FUNCTION__);
}

// folder / file, or the folder itself for a missing or too long file name.
static ENG_CHAR* HeapWithFile(const char* folder, const char* file, const char* func) {
  char path[PREF_FOLDER_BUFFER_SIZE];
  if (!file || !file[0]) {
    DebugErrorAlt(func, "No file specified");
    return HeapCopy(folder, func);
  }
  // Differs from the free functions, where FileName puts "Temp.dat" in place of such a name.
  if (strlen(file) >= PREF_FOLDER_NAME_SIZE) {
    DebugErrorAlt(func, "Filename too long");
    return HeapCopy(folder, func);
  }
  return HeapCopy(Join(path, sizeof(path), folder, file), func);
}

static ENG_CHAR* HeapSubFolder(const char* parent, const char* sub, char create, const char* func,
                               bool check_links = false) {
  // SubFolder wants a writable parent and returns one of these two local buffers, so its result
  // has to be copied to the heap before this function ends.
  char parent_copy[PREF_FOLDER_BUFFER_SIZE], path[PREF_FOLDER_BUFFER_SIZE];
  EngSafeStrcpy(parent_copy, parent, sizeof(parent_copy));
  return HeapCopy(
      SubFolder(parent_copy, sub, create, path, sizeof(path), "Invalid sub folder name", func, check_links), func);
}

ENG_CHAR* PrefFolder::GetMainFolderWithFileAppended(const ENG_CHAR* file) {
  char folder[PREF_FOLDER_BUFFER_SIZE];
  return HeapWithFile(MainFolder(folder_name_, folder, sizeof(folder), __PRETTY_FUNCTION__), file,
                      __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolder::GetSubFolder(const ENG_CHAR* sub, char create) {
  char folder[PREF_FOLDER_BUFFER_SIZE];
  return HeapSubFolder(MainFolder(folder_name_, folder, sizeof(folder), __PRETTY_FUNCTION__), sub,
                       create, __PRETTY_FUNCTION__, true);
}

ENG_CHAR* PrefFolder::GetSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* file,
                                                   char create) {
  ENG_CHAR* folder = GetSubFolder(sub, create);
  if (!folder) return nullptr;
  ENG_CHAR* result = HeapWithFile(folder, file, __PRETTY_FUNCTION__);
  // The folder was only a step on the way; the result is a block of its own, so the caller has one
  // block to free.
  EngFree(folder, 1, __PRETTY_FUNCTION__);
  return result;
}

ENG_CHAR* PrefFolder::GetFernhollowCommonFolder() {
  char folder[PREF_FOLDER_BUFFER_SIZE];
  return HeapCopy(CommonFolder(folder, sizeof(folder), __PRETTY_FUNCTION__), __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolder::GetFernhollowCommonSubFolder(const ENG_CHAR* sub, char create) {
  char folder[PREF_FOLDER_BUFFER_SIZE];
  return HeapSubFolder(CommonFolder(folder, sizeof(folder), __PRETTY_FUNCTION__), sub, create,
                       __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolder::GetDownloadsFolder() {
  char folder[PREF_FOLDER_BUFFER_SIZE];
  // Asks directly instead of through UserFolder, which would overwrite pf_buffer.
  if (!EngMiscGetDownloadsDirectory(folder, sizeof(folder))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get directory");
    SetDot(folder, sizeof(folder));
  }
  return HeapCopy(folder, __PRETTY_FUNCTION__);
}

ENG_CHAR* PrefFolder::GetDownloadsSubFolder(const ENG_CHAR* sub, char create) {
  ENG_CHAR* folder = GetDownloadsFolder();
  if (!folder) return nullptr;
  ENG_CHAR* result = HeapSubFolder(folder, sub, create, __PRETTY_FUNCTION__);
  EngFree(folder, 1, __PRETTY_FUNCTION__);
  return result;
}

char PrefFolder::MoveOldFolderIfExistsToApplicationSupportFolder_MAC(const ENG_CHAR* name) {
  // Works on the name passed in; the object's own folder name plays no part.
  return MoveOldFolder(name, __PRETTY_FUNCTION__);
}
