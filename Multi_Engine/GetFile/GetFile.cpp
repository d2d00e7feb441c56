// The in-game file browser: places, listing, filter, sort, navigation.
#include "GetFile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngWindow.h"
#include "EngFileName.h"

// Keeps the state of a file browser: the places, the current folder with its filtered and sorted
// entries, and the entry highlighted or chosen. Set-up calls come first, since Start builds the
// places from the extension filter and then lists the folder. The window's events enter through
// FilesCB and DriveCB; opening a folder, going up or choosing a place changes current_ and runs
// UpdateFiles, which rebuilds entries_ and drops the old selection. A chosen file leaves through
// the file-selected or finish callback. Stop clears the listing, the filter and some callbacks, so
// results are read before it.
const char* const gf_edit_button_ids[GET_FILE_NUM_EDIT_BUTTONS] = {"GF_EB_CUT",    "GF_EB_COPY",   "GF_EB_PASTE",
                                                                   "GF_EB_DELETE", "GF_EB_RENAME", "GF_EB_NEWDIR"};
// Both tables are indexed by the GET_FILE_EDIT_ values, so their order must follow that enum:
// index 0 pairs GF_EB_CUT with the text Move.
const char* const gf_edit_button_texts[GET_FILE_NUM_EDIT_BUTTONS] = {"Move",   "Copy",   "Paste",
                                                                     "Delete", "Rename", "Create Dir."};

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// examined counts as none.
bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes one slash at most and turns "/" into an empty string, so callers that must keep the
// file-system root check the length first.
void StripTrailingSlash(char* s) {
  size_t n = strlen(s);
  if (n > 0 && s[n - 1] == '/') s[n - 1] = 0;
}

// Needs at least one character before the suffix: "a.app" matches, ".app" alone does not.
bool EndsWithAppIgnoringCase(const char* name) {
  size_t n = strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".app") == 0;
}

}  // namespace

GetFile::GetFile() {
  EngSafeStrcpy(title_, "Select A File", sizeof(title_));
  EngSafeStrcpy(current_, "/", sizeof(current_));
  root_[0] = result_[0] = folder_label_[0] = edit_name_[0] = 0;
  memset(places_, 0, sizeof(places_));
  memset(extensions_, 0, sizeof(extensions_));
  memset(history_, 0, sizeof(history_));
  SetVolumeRoots(nullptr);
}

GetFile::~GetFile() { Stop(); }

void GetFile::SetupButtons(char has_ok, char has_cancel, char has_edit) {
  has_ok_ = has_ok;
  has_cancel_ = has_cancel;
  has_edit_ = has_edit;
  edit_mode_ = 0;
}

// Null restores the default text; a title over 254 characters would not fit title_ with its
// terminator, so the earlier title stays.
void GetFile::SetTitle(const char* title) {
  if (!title) {
    EngSafeStrcpy(title_, "Select A File", sizeof(title_));
  } else if (strlen(title) <= 254) {
    EngSafeStrcpy(title_, title, sizeof(title_));
  }
}

void GetFile::WantDirOnly(char on) {
  dir_only_ = on;
  if (!eng_main_window || eng_main_window->DetectsDoubleClicks()) double_click_ = 1;
}

char GetFile::UseDoubleClick(char on) {
  if (eng_main_window && !eng_main_window->DetectsDoubleClicks()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Double clicks are not enabled");
    return 0;
  }
  double_click_ = on;
  return 1;
}

char GetFile::SetFileSelectedCB(GET_FILE_FILE_SELECTED_FUNC cb) {
  if (!has_ok_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Ok button not in use - Call GetFile::SetupButtons() first.");
    return 0;
  }
  file_selected_cb_ = cb;
  return 1;
}

void GetFile::SetVolumeRoots(const std::vector<std::string>* roots) {
  volume_roots_.clear();
  if (roots) {
    volume_roots_ = *roots;
    return;
  }
  // The folders where removable volumes are mounted for the player (udisks);
  // system mounts such as those under /mnt are no player's volumes.
  const char* user = getenv("USER");
  // The name becomes part of a path, so it has to pass the file name check first. When USER is
  // unset or refused the list stays empty and no volumes are offered.
  if (user && user[0] && EngFileNameIsSafe(user, 255)) {
    volume_roots_.push_back(std::string("/media/") + user);
    volume_roots_.push_back(std::string("/run/media/") + user);
  }
}

// Replaces the earlier filter. A null array, or a null first item, leaves the count at 0, which
// Qualifies takes as every file type.
void GetFile::SetFileExtensionsToSearchFor(const char* const* extensions, int count) {
  num_extensions_ = 0;
  for (int i = 0; extensions && i < count && i < GET_FILE_MAX_EXTENSIONS; i++) {
    // Nine characters and the terminator fill a slot of ten.
    if (!extensions[i] || strlen(extensions[i]) > 9) break;
    EngSafeStrcpy(extensions_[num_extensions_++], extensions[i], GET_FILE_EXTENSION_SIZE);
  }
}

// ---------------------------------------------------------------------------
// Folders

char GetFile::DirPassesRoot(const char* dir) {
  // No root, or "/" as the root, puts no limit on the folder.
  if (!root_[0] || strcmp(root_, "/") == 0) return 1;
  if (strncmp(dir, root_, strlen(root_)) == 0) return 1;
  std::string joined = root_;
  char root_ends = joined.back() == '/' || joined.back() == '\\';
  if (!root_ends && dir[0] != '/' && dir[0] != '\\') joined += "/";
  joined += dir;
  DebugErrorAlt(__PRETTY_FUNCTION__, "tmp: [%s]", joined.c_str());
  return IsDir(joined) ? 1 : 0;
}

namespace {

// A folder the browser can open when the one asked for is missing: the
// user folder the platform gives when it exists, else the home folder.
std::string FolderOrHome(char (*user_folder)(char*, int)) {
  // An empty result means neither folder could be used; both callers accept that and end up at the
  // root folder or "/".
  char buffer[GET_FILE_PATH_SIZE + 1] = "";
  if (user_folder(buffer, sizeof(buffer)) && buffer[0] && IsDir(buffer)) return buffer;
  const char* home = getenv("HOME");
  return home && home[0] == '/' && IsDir(home) ? std::string(home) : std::string();
}

}  // namespace

// Checks against the root in force now, so SetRootDir belongs before it. Returns 0 when the
// requested folder was replaced, even though a usable one was then set. A null or empty folder is
// no error in itself and means the Desktop.
char GetFile::SetStartDir(const char* dir) {
  char ok = 1;
  // Two rounds at most: the folder asked for, then the Desktop; a root that
  // holds neither settles on the root itself.
  for (int round = 0; round < 3; round++) {
    // Declared outside the branch that fills it because use points into its text until the copy
    // into current_.
    std::string desktop;
    const char* use = dir;
    if (use && use[0] && strlen(use) > GET_FILE_PATH_SIZE) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "dir too long");
      use = nullptr;
      ok = 0;
    } else if (use && use[0] && !IsDir(use)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "directory does not exist <%s>", use);
      use = nullptr;
      ok = 0;
    }
    // Reached when both the requested folder and the Desktop were refused. With root "/srv/games"
    // and both refused, current_ becomes "/srv/games" and the result is 0.
    if (round == 2) {
      use = root_;
    } else if (!use || !use[0]) {
      // A player without a Desktop folder starts at home.
      desktop = FolderOrHome(EngMiscGetDesktopDirectory);
      use = desktop.c_str();
    }
    EngSafeStrcpy(current_, use, sizeof(current_));
    // A start folder of "/" becomes empty here; UpdateFiles turns an empty current_ into the root
    // folder, or "/" without one.
    StripTrailingSlash(current_);
    // "." is made absolute because the root check, the folder label and MoveUpADir all work on the
    // text of the path.
    if (strcmp(current_, ".") == 0) {
      char cwd[GET_FILE_PATH_SIZE + 1];
      if (getcwd(cwd, sizeof(cwd))) EngSafeStrcpy(current_, cwd, sizeof(current_));
    }
    if (DirPassesRoot(current_)) return ok;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Start dir <%s> not under root dir <%s>", current_, root_);
    dir = nullptr;
    ok = 0;
  }
  return ok;
}

char GetFile::SetStartDirToDesktopFolder() {
  char buffer[GET_FILE_PATH_SIZE + 1];
  if (!EngMiscGetDesktopDirectory(buffer, sizeof(buffer)) || !buffer[0]) return 0;
  return SetStartDir(buffer);
}

char GetFile::SetStartDirToDocumentsFolder() { return SetStartDirToDesktopFolder(); }

// Null removes the limit. A folder that is too long or missing sets "/" and returns 0, which also
// leaves browsing unlimited, so a caller relying on the limit must check the result.
char GetFile::SetRootDir(const char* dir) {
  if (!dir) {
    root_[0] = 0;
    return 1;
  }
  if (strlen(dir) > GET_FILE_PATH_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "dir too long");
    EngSafeStrcpy(root_, "/", sizeof(root_));
    return 0;
  }
  if (!IsDir(dir)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Directory does not exist <%s>", dir);
    EngSafeStrcpy(root_, "/", sizeof(root_));
    return 0;
  }
  EngSafeStrcpy(root_, dir, sizeof(root_));
  // Stored without a trailing slash so that it can equal current_, which is how Qualifies knows to
  // hide the parent entry.
  if (strlen(root_) > 1) StripTrailingSlash(root_);
  return 1;
}

// ---------------------------------------------------------------------------
// Places

void GetFile::BuildPlaces() {
  num_places_ = 0;
  char buffer[GET_FILE_PATH_SIZE + 1];
  // User folders are stored as two-letter codes that GetPlacePath resolves on each call, so their
  // real paths may be longer than a 64-byte record.
  auto add = [this](const char* record) {
    if (num_places_ < GET_FILE_MAX_PLACES) EngSafeStrcpy(places_[num_places_++], record, GET_FILE_PLACE_NAME_SIZE);
  };
  // A user folder is offered only where it exists: a place that opens
  // nothing is not listed.
  auto add_folder = [&](const char* record, char (*user_folder)(char*, int)) {
    if (user_folder(buffer, sizeof(buffer)) && buffer[0] && IsDir(buffer)) add(record);
  };
  add_folder("DT", EngMiscGetDesktopDirectory);
  add_folder("DO", EngMiscGetDocumentsDirectory);
  bool exe_or_app = num_extensions_ == 1 && (strcmp(extensions_[0], "exe") == 0 || strcmp(extensions_[0], "app") == 0);
  if (!exe_or_app) {
    add_folder("DW", EngMiscGetDownloadsDirectory);
    add_folder("PI", EngMiscGetUserPhotosFolder);
  }
  // At most four places come before this one, so it always finds room among the 30.
  add("/");
  for (const std::string& root : volume_roots_) {
    DIR* d = opendir(root.c_str());
    if (!d) continue;
    for (struct dirent* e = readdir(d); e && num_places_ < GET_FILE_MAX_PLACES; e = readdir(d)) {
      const char* n = e->d_name;
      if (!n[0] || strcmp(n, ".") == 0 || strcmp(n, "..") == 0 || strlen(n) >= GET_FILE_PLACE_NAME_SIZE) continue;
      if (!IsDir(root + "/" + n)) continue;
      // A volume record holds the folder it lies in too, so that it can be opened.
      std::string record = root + "/" + n;
      // The whole path with its terminator must fit the record: 63 characters are kept, 64 are
      // skipped, since a cut path would open the wrong folder or none.
      if (record.size() >= GET_FILE_PLACE_NAME_SIZE) continue;
      add(record.c_str());
    }
    closedir(d);
  }
}

const char* GetFile::GetPlaceName(int n) const {
  if (n < 0 || n >= num_places_) return "";
  const char* p = places_[n];
  if (strcmp(p, "DT") == 0) return "Desktop";
  if (strcmp(p, "DO") == 0) return "Documents";
  if (strcmp(p, "DW") == 0) return "Downloads";
  if (strcmp(p, "PI") == 0) return "Photos";
  if (strcmp(p, "/") == 0) return "/";
  // A volume shows only its last part: "/media/ann/STICK" appears as "STICK".
  const char* slash = strrchr(p, '/');
  return slash ? slash + 1 : p;
}

// The text lives in place_path_ and is replaced by the next call. A bad index or a failed folder
// lookup gives an empty string.
const char* GetFile::GetPlacePath(int n) {
  place_path_.clear();
  if (n < 0 || n >= num_places_) return "";
  const char* p = places_[n];
  char buffer[GET_FILE_PATH_SIZE + 1] = "";
  char ok = 1;
  if (strcmp(p, "DT") == 0) {
    ok = EngMiscGetDesktopDirectory(buffer, sizeof(buffer));
  } else if (strcmp(p, "DO") == 0) {
    ok = EngMiscGetDocumentsDirectory(buffer, sizeof(buffer));
  } else if (strcmp(p, "DW") == 0) {
    ok = EngMiscGetDownloadsDirectory(buffer, sizeof(buffer));
  } else if (strcmp(p, "PI") == 0) {
    ok = EngMiscGetUserPhotosFolder(buffer, sizeof(buffer));
  } else {
    EngSafeStrcpy(buffer, p, sizeof(buffer));
  }
  if (ok) place_path_ = buffer;
  return place_path_.c_str();
}

void GetFile::DriveCB(int place) {
  if (place < 0 || place >= num_places_) return;
  // The path is copied into current_ before UpdateFiles runs, whose label update calls
  // GetPlacePath again and overwrites the returned text.
  SetCurrent(GetPlacePath(place));
  UpdateFiles();
  // The remembered positions belong to the folders walked through before, so they must not be used
  // from the new place.
  depth_ = 0;
  if (new_dir_cb_) new_dir_cb_(this, 1, context_);
}

void GetFile::SetCurrent(const char* dir) {
  EngSafeStrcpy(current_, dir ? dir : "", sizeof(current_));
  if (strlen(current_) > 1) StripTrailingSlash(current_);
}

void GetFile::UpdateFolderLabel() {
  // The first place whose path begins the current folder, the root place last.
  int match = -1, root_place = -1;
  std::string match_path;
  for (int i = 0; i < num_places_; i++) {
    if (strcmp(places_[i], "/") == 0) {
      root_place = i;
      continue;
    }
    // Held as a copy, because the next GetPlacePath call reuses the buffer.
    std::string path = GetPlacePath(i);
    // The character after the match must end the path or be a slash, so "/home/ann/Desktop2" does
    // not count as lying in "/home/ann/Desktop".
    if (!path.empty() && strncmp(current_, path.c_str(), path.size()) == 0 &&
        (current_[path.size()] == 0 || current_[path.size()] == '/')) {
      match = i;
      match_path = path;
      break;
    }
  }
  if (match < 0 && root_place >= 0) {
    match = root_place;
    match_path = "/";
  }
  places_position_ = match < 0 ? 0 : match;
  // Shows the part below the place: with the place "/home/ann/Desktop" and the folder
  // "/home/ann/Desktop/pics", rest is "/pics" and the label "pics". In the place itself the label
  // is empty.
  if (match >= 0 && match != root_place) {
    const char* rest = current_ + match_path.size();
    EngSafeStrcpy(folder_label_, rest[0] ? rest + 1 : "", sizeof(folder_label_));
  } else if (match == root_place && match >= 0) {
    EngSafeStrcpy(folder_label_, current_, sizeof(folder_label_));
  } else if (root_[0]) {
    // Reached only when no place matched and "/" is not listed, as when UpdateFiles runs before
    // Start has built the places.
    size_t n = strlen(root_);
    if (strncmp(current_, root_, n) == 0) {
      EngSafeStrcpy(folder_label_, current_[n] ? current_ + n + 1 : "", sizeof(folder_label_));
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Root dir is not in the start dir");
      DebugErrorAlt(__PRETTY_FUNCTION__, "    Root dir:  <%s>", root_);
      DebugErrorAlt(__PRETTY_FUNCTION__, "    Start dir: <%s>", current_);
      EngSafeStrcpy(folder_label_, current_, sizeof(folder_label_));
    }
  } else {
    EngSafeStrcpy(folder_label_, current_, sizeof(folder_label_));
  }
}

// ---------------------------------------------------------------------------
// Listing

char GetFile::Qualifies(const std::string& name, EngUInt8 kind) const {
  // Tested before the hidden-name rule, which would otherwise drop "..". It is left out at the
  // root folder, or at "/" without one, where there is nothing to go up to.
  if (kind == GET_FILE_KIND_PARENT) {
    if (!dir_access_) return 0;
    if (root_[0] && strcmp(current_, root_) == 0) return 0;
    if (!root_[0] && strcmp(current_, "/") == 0) return 0;
    return 1;
  }
  if (name.empty() || name[0] == '.') return 0;
  if (kind == GET_FILE_KIND_DIR) return dir_access_;
  if (dir_only_) return 0;
  if (num_extensions_ == 0) return 1;
  for (int i = 0; i < num_extensions_; i++) {
    size_t n = strlen(extensions_[i]);
    // The dot is checked apart from the extension: for "a.jpg" and "jpg" the index is 5 - 3 - 1 =
    // 1, the dot. "ajpg" fails there.
    if (name.size() > n && name.size() <= GET_FILE_PATH_SIZE && name[name.size() - n - 1] == '.' &&
        strcasecmp(name.c_str() + name.size() - n, extensions_[i]) == 0) {
      return 1;
    }
  }
  return 0;
}

// Rebuilds the listing from disk; earlier entry numbers and name pointers are invalid afterwards.
// Returns 0 with an empty listing when the folder cannot be opened.
char GetFile::UpdateFiles() {
  entries_.clear();
  marked_.clear();
  listed_ = 0;
  if (!current_[0]) EngSafeStrcpy(current_, root_[0] ? root_ : "/", sizeof(current_));
  if (!IsDir(current_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot access start dir <%s>", current_);
    // The folder may have vanished since it was set, so the listing falls back to Documents, then
    // home, then the root folder or "/".
    const std::string docs = FolderOrHome(EngMiscGetDocumentsDirectory);
    SetCurrent(docs.empty() ? (root_[0] ? root_ : "/") : docs.c_str());
  }
  UpdateFolderLabel();
  DIR* d = opendir(current_);
  if (!d) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open directory");
    return 0;
  }
  for (struct dirent* e = readdir(d); e; e = readdir(d)) {
    const char* n = e->d_name;
    if (strcmp(n, ".") == 0) continue;
    EngUInt8 kind = GET_FILE_KIND_FILE;
    if (strcmp(n, "..") == 0) {
      kind = GET_FILE_KIND_PARENT;
    } else if (IsDir(JoinCurrent(n)) && !EndsWithAppIgnoringCase(n)) {
      kind = GET_FILE_KIND_DIR;
    }
    if (Qualifies(n, kind)) entries_.push_back({n, kind});
  }
  closedir(d);
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    // Relies on the kind values: parent 2, folder 1, file 0, highest first. This also puts the
    // parent at index 0, where FilesKeyDownCB looks for it.
    if (a.kind != b.kind) return a.kind > b.kind;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  // One mark per entry, with the same index; both lists must be resized together.
  marked_.assign(entries_.size(), 0);
  listed_ = 1;
  position_ = -1;
  selected_ = -1;
  UpdateEditButtons();
  return 1;
}

std::string GetFile::JoinCurrent(const std::string& name) const {
  std::string path = current_;
  // Avoids a double slash at the root: "/" and "a" give "/a", "/home" and "a" give "/home/a".
  if (path.empty() || path.back() != '/') path += "/";
  return path + name;
}

// Counts every listed entry, the parent and the folders included, and not files alone.
int GetFile::GetNumFiles() const {
  if (!listed_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not set up.");
    return 0;
  }
  return static_cast<int>(entries_.size());
}

const char* GetFile::GetFileEntry(int n, EngUInt8* kind) const {
  if (n < 0 || n >= static_cast<int>(entries_.size())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num %d", n);
    return nullptr;
  }
  if (kind) *kind = entries_[n].kind;
  return entries_[n].name.c_str();
}

// Shares result_ with GetFilename and its relatives, so each of these calls overwrites the text
// the last one returned.
const char* GetFile::GetFileEntryWithPath(int n) {
  const char* name = GetFileEntry(n, nullptr);
  if (!name) return nullptr;
  EngSafeStrcpy(result_, JoinCurrent(name).c_str(), sizeof(result_));
  return result_;
}

// The parent entry counts as a folder here, and GetDirEntry numbers it the same way.
int GetFile::GetNumDirs() const {
  int count = 0;
  for (const Entry& e : entries_) count += e.kind != GET_FILE_KIND_FILE;
  return count;
}

const char* GetFile::GetDirEntry(int n) const {
  int seen = 0;
  for (const Entry& e : entries_) {
    if (e.kind == GET_FILE_KIND_FILE) continue;
    if (seen++ == n) return e.name.c_str();
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "No directory for entry: %d", n);
  return nullptr;
}

const char* GetFile::FilesFillCB(int n) const {
  if (n < 0 || n >= static_cast<int>(entries_.size())) return "";
  return entries_[n].kind == GET_FILE_KIND_PARENT ? "( Up )" : entries_[n].name.c_str();
}

// ---------------------------------------------------------------------------
// Running

char GetFile::Start() {
  if (on_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already On. Restarting...");
    Stop();
    return 0;
  }
  depth_ = 0;
  // Must precede UpdateFiles, whose label update matches the current folder against the places.
  BuildPlaces();
  on_ = 1;
  preview_state_ = 0;
  // When the listing fails, the assignment switches the browser off again and supplies the 0
  // returned.
  return UpdateFiles() ? 1 : (on_ = 0);
}

void GetFile::Stop() {
  EngSafeStrcpy(title_, "Select File", sizeof(title_));
  // A browser that was neither started nor listed keeps the start folder it was given.
  if (on_ || listed_) SetStartDir(nullptr);
  // The filter and the two callbacks cleared here must be set again before another Start; the root
  // folder and the mode switches stay.
  num_extensions_ = 0;
  new_dir_cb_ = nullptr;
  finish_cb_ = nullptr;
  preview_state_ = 0;
  edit_mode_ = 0;
  depth_ = 0;
  ClearClipboard();
  entries_.clear();
  marked_.clear();
  listed_ = 0;
  on_ = 0;
}

char GetFile::Tick() {
  // The picture itself is decoded and shown by the window (GetFileWin::Tick).
  return on_ ? 1 : 0;
}

void GetFile::Finish(char result) {
  // The callback may stop the browser, which empties the entries, so callers do nothing more after
  // this.
  if (finish_cb_) finish_cb_(this, result, context_);
}

// ---------------------------------------------------------------------------
// Choosing

void GetFile::FilesCB(int position, char double_flag, char kind) {
  position_ = position;
  // In edit mode a click only flips the entry's mark; nothing is opened or reported as chosen.
  if (edit_mode_) {
    if (position >= 0 && position < static_cast<int>(marked_.size())) marked_[position] = !marked_[position];
    UpdateEditButtons();
    return;
  }
  // A new highlight takes back OK until a file is opened through OpenEntry; when choosing folders,
  // OK stays available.
  ok_enabled_ = dir_only_ ? 1 : 0;
  preview_state_ = 1;
  if (position < 0 || position >= static_cast<int>(entries_.size())) return;
  if (double_click_ && double_flag == 0) {
    // Double-click mode: a single event only selects.
    if (entries_[position].kind != GET_FILE_KIND_FILE) {
      // Code 2 reports a moved highlight with the listing unchanged; 0 follows a change of folder
      // and 1 a chosen place.
      if (new_dir_cb_) new_dir_cb_(this, 2, context_);
      return;
    }
    selected_ = position;
    UpdateEditButtons();
    // Result 2 reports a file that is only selected; result 1, from OpenEntry, reports a final
    // choice.
    Finish(2);
    return;
  }
  OpenEntry(position, kind);
}

void GetFile::OpenEntry(int n, char kind_code) {
  const Entry& e = entries_[n];
  if (e.kind == GET_FILE_KIND_PARENT) {
    MoveUpADir();
    return;
  }
  if (e.kind == GET_FILE_KIND_DIR) {
    // The path is built in its own string because UpdateFiles clears entries_, and e refers into
    // it.
    std::string next = JoinCurrent(e.name);
    if (next.empty() || !IsDir(next) || next.size() > GET_FILE_PATH_SIZE) return;
    // Only the first 20 levels are remembered, but depth_ counts on so that going up stays in
    // step.
    if (depth_ < GET_FILE_HISTORY) history_[depth_] = n;
    depth_++;
    SetCurrent(next.c_str());
    UpdateFiles();
    if (new_dir_cb_) new_dir_cb_(this, 0, context_);
    return;
  }
  selected_ = n;
  UpdateEditButtons();
  if (has_ok_) {
    ok_enabled_ = 1;
    // With an OK button the file is only announced and the choice waits, unless the selection kind
    // is 2, as from a double click, which finishes at once.
    if (kind_code != 2) {
      if (file_selected_cb_) file_selected_cb_(this, JoinCurrent(e.name).c_str(), context_);
      return;
    }
  }
  Finish(1);
}

// Cuts the last part of the path, or settles on the root folder when too little is left. Without a
// root, "/home/ann" has two slashes and becomes "/home"; "/home" has one, so current_ becomes
// empty and UpdateFiles makes it "/".
void GetFile::MoveUpADir() {
  size_t len = strlen(current_), root_len = strlen(root_);
  int slashes = 0;
  for (const char* p = current_; *p; p++) slashes += *p == '/';
  if (len > root_len + 1 && slashes >= 2) {
    *strrchr(current_, '/') = 0;
    // Going above the starting folder takes this to -1; the level test then skips the history, and
    // the value is set back to 0 below.
    depth_--;
    UpdateFiles();
    int level = depth_;
    if (level >= 0 && level < GET_FILE_HISTORY) {
      // Highlights the folder just left: opening entry 3 at depth 0 stored history_[0] = 3, and
      // coming back reads it. The index is checked again because the folder's contents may have
      // changed.
      int n = history_[level];
      if (n >= 0 && n < static_cast<int>(entries_.size()) && entries_[n].kind != GET_FILE_KIND_FILE) {
        position_ = n;
        UpdateEditButtons();
        if (new_dir_cb_) new_dir_cb_(this, 2, context_);
        return;
      }
    }
    if (depth_ < 0) depth_ = 0;
    if (new_dir_cb_) new_dir_cb_(this, 0, context_);
    UpdateEditButtons();
    return;
  }
  EngSafeStrcpy(current_, root_, sizeof(current_));
  depth_ = 0;
  UpdateFiles();
  if (new_dir_cb_) new_dir_cb_(this, 0, context_);
}

char GetFile::FilesKeyDownCB(int key) {
  if (key != 127) return 0;
  // A double flag of 1 makes this open the parent even in double-click mode, where 0 would only
  // highlight it.
  if (!entries_.empty() && entries_[0].kind == GET_FILE_KIND_PARENT) FilesCB(0, 1, 0);
  return 1;
}

const char* GetFile::GetFilename() {
  result_[0] = 0;
  int n = selected_;
  // When choosing folders the highlighted entry counts, and with none the current folder itself:
  // in "/home/ann" with "Music" highlighted the result is "/home/ann/Music", otherwise
  // "/home/ann".
  if (dir_only_) {
    n = position_;
    if (n < 0 || n >= static_cast<int>(entries_.size())) {
      EngSafeStrcpy(result_, current_, sizeof(result_));
      return result_;
    }
  }
  // Gives an empty string, not null, when no file is selected.
  if (n < 0 || n >= static_cast<int>(entries_.size())) return result_;
  EngSafeStrcpy(result_, JoinCurrent(entries_[n].name).c_str(), sizeof(result_));
  return result_;
}

const char* GetFile::GetFilenameNoPath() {
  result_[0] = 0;
  if (!dir_only_ && selected_ >= 0 && selected_ < static_cast<int>(entries_.size())) {
    EngSafeStrcpy(result_, entries_[selected_].name.c_str(), sizeof(result_));
  }
  return result_;
}

// Gives the folder only when an entry is highlighted or selected; unlike GetFilename it stays
// empty when choosing folders with no highlight.
const char* GetFile::GetFilenamesPath() {
  result_[0] = 0;
  int n = dir_only_ ? position_ : selected_;
  if (n >= 0 && n < static_cast<int>(entries_.size())) EngSafeStrcpy(result_, current_, sizeof(result_));
  return result_;
}
