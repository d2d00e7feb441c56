// GetFileWin: puts one file browser (GetFile) over whatever screen is shown.
// It adds the "GetFile" layout as the collection "GetFileWin", shows the
// browser's title, folder, places and files in its controls, hands clicks to
// the browser, switches the GUI's keyboard input off while it is open, and
// gives the outcome to the caller's callback (which may read GetFilename and
// GetLastDir, and may call Stop). Hosts tick it every frame and call Render
// after the GUI has drawn (the picture preview).
#pragma once

#include "GetFile.h"
#include "ModuleLayouts.h"

class EngTexture;
class GetFileWin;
class MWin;

typedef void (*GFW_AFTER_FILE_CHOSEN_CB)(GetFile* browser, char result, void* context);

// The chooser's screen controller: its layout, with the clicks routed to the window.
class GetFileWinCC : public GetFileCollectionController {
 public:
  explicit GetFileWinCC(GetFileWin* owner) : owner_(owner) { collection_id_ = "GetFileWin"; }
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

 private:
  GetFileWin* owner_;
};

class GetFileWin : public GetFilePopups {
 public:
  GetFileWin();
  ~GetFileWin() override;
  GetFileWin(const GetFileWin&) = delete;
  GetFileWin& operator=(const GetFileWin&) = delete;

  // extensions: count names without the dot. 1 when the browser runs.
  char StartGetFile(MWin* mwin, const char* title, const char* start_dir, char dir_access, char dir_only,
                    GFW_AFTER_FILE_CHOSEN_CB cb, void* context, const char* const* extensions, int count);
  char Tick();
  char IsOn() const { return on_; }
  void Stop();
  void Render();
  const char* GetFilename();
  const char* GetLastDir();
  GetFile* GetBrowser() { return browser_; }
  GetFileWinCC* GetController() { return controller_; }

  void GetFileFinishedCB(char result);
  static void GetFileWinFinishCB(GetFile* browser, char result, void* context);
  // A click on one of the layout's controls.
  char HandleButton(MWinButton* button, MWinButtonCallbackInfo* info);
  // Shows the browser's state in the controls.
  void Refresh();

  // GetFilePopups through the GUI's popups.
  void Notice(const char* title, const char* text, float seconds) override;
  void Message(const char* title, const char* text) override;
  void YesNo(GetFile* browser, const char* title, const char* text, char deleting_folder) override;
  void GetText(GetFile* browser, const char* prompt, int max, char renaming) override;

 private:
  void RemoveCollection();
  void LayOutPanels(char dir_access);
  void ResetVars(char forget_browser);
  void UpdatePreview();
  void EndPreview();

  MWin* mwin_ = nullptr;
  char on_ = 0;
  GetFile* browser_ = nullptr;
  char started_mwin_ = 0;
  char collection_added_ = 0;
  GFW_AFTER_FILE_CHOSEN_CB callback_ = nullptr;
  void* context_ = nullptr;
  int saved_keyboard_ = -1;
  GetFileWinCC* controller_ = nullptr;
  EngTexture* preview_ = nullptr;
  std::string previewed_;
  int loading_frames_ = 0;
  int files_lines_ = 10;
  int places_lines_ = 10;
  float line_pitch_ = 20;
};
