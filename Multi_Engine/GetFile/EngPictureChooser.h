// EngPictureChooser: lets the player pick one picture file (bmp, jpg, tga,
// png, gif) with the in-game file browser. The owner ticks and draws it every frame,
// polls IsFinishedChoosingPicture, reads the result and deletes it; a chooser
// is not reused.
#pragma once

#include "GetFileWin.h"

class MWin;

class EngPictureChooser {
 public:
  // A null or empty start folder opens the browser in the desktop folder.
  EngPictureChooser(MWin* mwin, const char* title, const char* start_folder);
  ~EngPictureChooser();
  EngPictureChooser(const EngPictureChooser&) = delete;
  EngPictureChooser& operator=(const EngPictureChooser&) = delete;

  void Tick();
  // Draws the chosen picture's preview over the browser window; the owner
  // calls it after the windows are drawn.
  void Render();
  char IsFinishedChoosingPicture() const { return state_ != 0; }
  char GotPictureOk() const;
  const char* GetFilename() const;
  const char* GetDirectory() const;
  GetFileWin* GetWindow() { return window_; }

  void FinishHook(GetFile* browser, char result);

 private:
  MWin* mwin_;
  GetFileWin* window_;
  char* filename_ = nullptr;
  char* directory_ = nullptr;
  signed char state_ = 0;
};
