// GetFile: the in-game file and folder browser. It lists the places (Desktop,
// Documents, Downloads, Photos, the file-system root and each mounted volume
// under /media/$USER and /mnt) and the current folder (the parent entry, the
// folders and the files that pass the extension filter, hidden names never),
// sorted parent first, then folders, then files, each by name ignoring case;
// it opens folders, goes up (never above a root folder when one is set) and
// reports the chosen file through the finish callback.
//
// Its edit mode moves, copies, pastes, deletes and renames files and creates
// folders, all in-process; a typed name is checked, and nothing is written
// over an existing file or folder.
//
// The browser state and rules live here; the window that shows it hands the
// player's actions in (FilesCB, DriveCB, the edit actions) and shows the
// notices and questions the browser asks through GetFilePopups. Paths are
// 8-bit texts used unchanged. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "EngTypes.h"

class GetFile;

enum {
  GET_FILE_PATH_SIZE = 1024,
  GET_FILE_MAX_PLACES = 30,
  GET_FILE_PLACE_NAME_SIZE = 64,
  GET_FILE_MAX_EXTENSIONS = 10,
  GET_FILE_EXTENSION_SIZE = 10,
  GET_FILE_HISTORY = 20,
  GET_FILE_EDIT_NAME_SIZE = 128,
};

// Entry kinds.
enum { GET_FILE_KIND_FILE = 0, GET_FILE_KIND_DIR = 1, GET_FILE_KIND_PARENT = 2 };

// The edit buttons, in order.
enum {
  GET_FILE_EDIT_MOVE = 0,
  GET_FILE_EDIT_COPY = 1,
  GET_FILE_EDIT_PASTE = 2,
  GET_FILE_EDIT_DELETE = 3,
  GET_FILE_EDIT_RENAME = 4,
  GET_FILE_EDIT_NEWDIR = 5,
  GET_FILE_NUM_EDIT_BUTTONS = 6,
};

extern const char* const gf_edit_button_ids[GET_FILE_NUM_EDIT_BUTTONS];
extern const char* const gf_edit_button_texts[GET_FILE_NUM_EDIT_BUTTONS];

// What the browser asks of the window it is shown in. A question's answer
// comes back through the browser's After...PopupCB functions.
class GetFilePopups {
 public:
  virtual ~GetFilePopups() = default;
  // A notice shown for the given seconds (title may be null).
  virtual void Notice(const char* title, const char* text, float seconds) = 0;
  // A message box with an OK button.
  virtual void Message(const char* title, const char* text) = 0;
  // A Yes/No question; the answer goes to AfterDeleteDirectoryPopupCB or
  // AfterDeleteFilePopupCB as the question says.
  virtual void YesNo(GetFile* browser, const char* title, const char* text, char deleting_folder) = 0;
  // A text entry into the browser's edit-name buffer (max characters); the
  // answer goes to AfterRenamePopupCB or AfterNewDirPopupCB.
  virtual void GetText(GetFile* browser, const char* prompt, int max, char renaming) = 0;
};

typedef void (*GET_FILE_FINISH_CB)(GetFile* browser, char result, void* context);
typedef void (*GET_FILE_NEW_DIR_CB)(GetFile* browser, char code, void* context);
typedef void (*GET_FILE_FILE_SELECTED_FUNC)(GetFile* browser, const char* path, void* context);
typedef void (*GET_FILE_EDIT_MODE_CB)(GetFile* browser, char edit, void* context);
typedef void (*GET_FILE_MOVE_OR_COPY_CB)(char moved, const char* from, const char* to);

class GetFile {
 public:
  GetFile();
  ~GetFile();
  GetFile(const GetFile&) = delete;
  GetFile& operator=(const GetFile&) = delete;

  // ---- Set-up (before Start) ----
  // Whether an OK button, a Cancel button and an Edit button are shown by the host.
  void SetupButtons(char has_ok, char has_cancel, char has_edit);
  void SetPopups(GetFilePopups* popups) { popups_ = popups; }
  void SetTitle(const char* title);
  const char* GetTitle() const { return title_; }
  char SetStartDir(const char* dir);
  char SetStartDirToDesktopFolder();
  char SetStartDirToDocumentsFolder();
  char SetRootDir(const char* dir);
  // Up to ten extensions without the dot, ending at the first null or
  // over-long (over 9 characters) one.
  void SetFileExtensionsToSearchFor(const char* const* extensions, int count);
  void AllowDirAccess(char on) { dir_access_ = on; }
  // Files are not listed when on; every call also turns double-click mode on
  // when the engine window detects double clicks (or there is none).
  void WantDirOnly(char on);
  // Refused with "Double clicks are not enabled" when the engine window does
  // not detect double clicks. In double-click mode a single click only selects.
  char UseDoubleClick(char on);
  void AllowMultipleFilesToBeSelected(char on) { multi_select_ = on; }
  void ShrinkFilePanelLongStrings(char on) { shrink_long_ = on; }
  void CaptureKeyEventsFroEntireWindow(char on) { whole_window_keys_ = on; }
  void SetFilesMaxStringLength(int n) { max_string_length_ = n < 0 ? 0 : n; }
  void SetTextScale(float x, float y) {
    text_scale_x_ = x;
    text_scale_y_ = y;
  }
  // A negative width gives 90, a gap that is not positive 5 (ratioed units).
  void SetDrivesPanelWidthAndXGap(float width, float gap) {
    drives_width_ = width < 0 ? 90 : width;
    drives_gap_ = gap <= 0 ? 5 : gap;
  }
  // 0 or less: automatic (20 on the desktop).
  void SetPanelEntryHeight(float h) { entry_height_ = h; }
  char IsDoubleClickMode() const { return double_click_; }
  char IsDirOnly() const { return dir_only_; }
  char IsShrinkingLongStrings() const { return shrink_long_; }
  char IsCapturingWindowKeys() const { return whole_window_keys_; }
  int GetFilesMaxStringLength() const { return max_string_length_; }
  float GetTextScaleX() const { return text_scale_x_; }
  float GetTextScaleY() const { return text_scale_y_; }
  float GetDrivesPanelWidth() const { return drives_width_; }
  float GetDrivesPanelGap() const { return drives_gap_; }
  float GetPanelEntryHeight() const { return entry_height_ > 0 ? entry_height_ : 20; }
  void SetContext(void* context) { context_ = context; }
  void SetFinishCB(GET_FILE_FINISH_CB cb) { finish_cb_ = cb; }
  void SetNewDirOrDriveSelectedCB(GET_FILE_NEW_DIR_CB cb) { new_dir_cb_ = cb; }
  char SetFileSelectedCB(GET_FILE_FILE_SELECTED_FUNC cb);
  void SetEditModeChangedCB(GET_FILE_EDIT_MODE_CB cb) { edit_mode_cb_ = cb; }
  void SetMoveOrCopyCB(GET_FILE_MOVE_OR_COPY_CB cb) { move_copy_cb_ = cb; }
  // The folders whose sub-folders are offered as volumes (default /media/$USER
  // and /mnt); null restores the default.
  void SetVolumeRoots(const std::vector<std::string>* roots);

  // ---- Running ----
  char Start();
  void Stop();
  char IsOn() const { return on_; }
  char Tick();
  void Finish(char result);

  // ---- What the window hands in ----
  // A change of the files panel's position: double flag and selection kind as
  // the panel reports them (mouse 0/1, double click 1/2, Return 1/0, arrows 0/2).
  void FilesCB(int position, char double_flag, char kind);
  // A place chosen in the places panel.
  void DriveCB(int place);
  // A key on the files panel; 127 (Delete) goes up when the parent is listed.
  char FilesKeyDownCB(int key);
  void MoveUpADir();

  // ---- Results (valid until the next call) ----
  const char* GetFilename();
  const char* GetLastDir() const { return current_; }
  const char* GetFilenameNoPath();
  const char* GetFilenamesPath();
  int GetNumFiles() const;
  const char* GetFileEntry(int n, EngUInt8* kind) const;
  const char* GetFileEntryWithPath(int n);
  int GetNumDirs() const;
  const char* GetDirEntry(int n) const;
  int GetSelected() const { return selected_; }
  int GetPosition() const { return position_; }
  const char* GetFolderLabel() const { return folder_label_; }
  // The text the files panel shows for an entry.
  const char* FilesFillCB(int n) const;

  // Places.
  int GetNumPlaces() const { return num_places_; }
  const char* GetPlaceName(int n) const;  // the panel text
  const char* GetPlacePath(int n);        // the folder the place opens
  int GetPlacesPosition() const { return places_position_; }

  // OK enabled (outside edit mode).
  char IsOkEnabled() const { return ok_enabled_; }
  // The preview: 0 idle, 1 the selection changed, 2 a picture was decoded and
  // waits to be shown. The window that shows the picture moves it on.
  char GetPreviewState() const { return preview_state_; }
  void SetPreviewState(char state) { preview_state_ = state; }

  // ---- Edit mode ----
  void EditCB();
  void EditButtonsCB(int index);
  char IsEditMode() const { return edit_mode_; }
  char IsEditButtonEnabled(int index) const;
  // In edit mode a click toggles an item; these read and set the selection.
  char IsItemSelected(int n) const;
  void SelectItem(int n, char on);
  int GetClipboardMode() const { return clipboard_mode_; }
  char* GetEditNameBuffer() { return edit_name_; }
  void AfterDeleteDirectoryPopupCB(char result);
  void AfterDeleteFilePopupCB(char result);
  void AfterRenamePopupCB(char result);
  void AfterNewDirPopupCB(char result);

  // Lists the current folder again.
  char UpdateFiles();

 private:
  struct Entry {
    std::string name;
    EngUInt8 kind;
  };

  void SetCurrent(const char* dir);
  char DirPassesRoot(const char* dir);
  void BuildPlaces();
  void UpdateFolderLabel();
  char Qualifies(const std::string& name, EngUInt8 kind) const;
  void OpenEntry(int n, char kind_code);
  void UpdateEditButtons();
  void CutOrCopyCB(char move);
  void PasteCB();
  void DeleteCB();
  void RenameCB();
  void NewDirCB();
  void ClearClipboard();
  void Notice(const char* title, const char* text, float seconds);
  std::string JoinCurrent(const std::string& name) const;
  static char NameHasRefusedCharacter(const char* name);

  char on_ = 0;
  char title_[255];
  char current_[GET_FILE_PATH_SIZE + 1];
  char root_[GET_FILE_PATH_SIZE + 1];
  char result_[GET_FILE_PATH_SIZE + 2];
  char folder_label_[GET_FILE_PATH_SIZE + 1];
  GetFilePopups* popups_ = nullptr;
  void* context_ = nullptr;
  GET_FILE_FINISH_CB finish_cb_ = nullptr;
  GET_FILE_NEW_DIR_CB new_dir_cb_ = nullptr;
  GET_FILE_FILE_SELECTED_FUNC file_selected_cb_ = nullptr;
  GET_FILE_EDIT_MODE_CB edit_mode_cb_ = nullptr;
  GET_FILE_MOVE_OR_COPY_CB move_copy_cb_ = nullptr;

  std::vector<Entry> entries_;
  char listed_ = 0;
  int selected_ = -1;
  int position_ = -1;
  std::vector<char> marked_;  // edit mode's multi-selection

  char places_[GET_FILE_MAX_PLACES][GET_FILE_PLACE_NAME_SIZE];
  int num_places_ = 0;
  int places_position_ = 0;
  std::vector<std::string> volume_roots_;
  std::string place_path_;

  char extensions_[GET_FILE_MAX_EXTENSIONS][GET_FILE_EXTENSION_SIZE];
  int num_extensions_ = 0;

  char dir_access_ = 1;
  char dir_only_ = 0;
  char multi_select_ = 0;
  char double_click_ = 0;
  char shrink_long_ = 1;
  char whole_window_keys_ = 0;
  int max_string_length_ = 0;
  float text_scale_x_ = 0, text_scale_y_ = 0;
  float drives_width_ = 90, drives_gap_ = 5;
  float entry_height_ = 0;
  char has_ok_ = 0, has_cancel_ = 0, has_edit_ = 0;
  char ok_enabled_ = 0;

  int history_[GET_FILE_HISTORY];
  int depth_ = 0;

  char edit_mode_ = 0;
  char edit_enabled_[GET_FILE_NUM_EDIT_BUTTONS] = {0, 0, 0, 0, 0, 0};
  std::string clip_folder_;
  std::vector<Entry> clipboard_;
  int clipboard_mode_ = 0;
  char quiet_ = 0;
  char edit_name_[GET_FILE_EDIT_NAME_SIZE];
  int pending_ = -1;  // the entry a rename or a delete question is about

  char preview_state_ = 0;
};
