// The picture chooser.
#include "EngPictureChooser.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMisc.h"

namespace {

// Runs a GetFileWin browser until it reports a result, then keeps private copies of the chosen
// name and folder. The constructor starts the window with Hook and its own address as the context;
// Hook hands the result to FinishHook, which fills filename_ and directory_, stops the window and
// moves state_. state_ is 0 while choosing, 1 after result 1, and -1 after a failed start or
// another result. The getters log an error and give nothing while it is 0.
const char* const kExtensions[] = {"bmp", "jpg", "tga", "png", "gif"};

void Hook(GetFile* browser, char result, void* context) {
  if (context) static_cast<EngPictureChooser*>(context)->FinishHook(browser, result);
}

char* Copy(const char* text) { return text ? EngMallocStringFromString(text, 0, __PRETTY_FUNCTION__) : nullptr; }

}  // namespace

EngPictureChooser::EngPictureChooser(MWin* mwin, const char* title, const char* start_folder)
    : mwin_(mwin), window_(new GetFileWin()) {
  char* desktop = nullptr;
  if (!start_folder || !start_folder[0]) {
    desktop = static_cast<char*>(EngMalloc(512, __PRETTY_FUNCTION__, 1));
    if (desktop && !EngMiscGetDesktopDirectory(desktop, 512)) desktop[0] = 0;
    start_folder = desktop;
  }
  // The 5 is the length of kExtensions and has to change with it.
  if (!window_->StartGetFile(mwin_, title, start_folder, 1, 0, Hook, this, kExtensions, 5)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "StartGetFile() failed.");
    // -1 counts as finished, so an owner polling IsFinishedChoosingPicture does not wait for a
    // window that never started.
    state_ = -1;
  }
  if (desktop) EngFree(desktop, 0, __PRETTY_FUNCTION__);
}

EngPictureChooser::~EngPictureChooser() {
  delete window_;
  if (filename_) EngFree(filename_, 0, __PRETTY_FUNCTION__);
  if (directory_) EngFree(directory_, 0, __PRETTY_FUNCTION__);
}

void EngPictureChooser::Tick() {
  if (window_) window_->Tick();
}

void EngPictureChooser::Render() {
  if (window_ && state_ == 0) window_->Render();
}

void EngPictureChooser::FinishHook(GetFile* browser, char result) {
  if (!window_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (filename_) EngFree(filename_, 0, __PRETTY_FUNCTION__);
  if (directory_) EngFree(directory_, 0, __PRETTY_FUNCTION__);
  filename_ = directory_ = nullptr;
  signed char state = -1;
  if (result == 1) {
    if (!browser) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No get file");
      DebugErrorAlt(__PRETTY_FUNCTION__, "No get file");
    } else {
      // Copied before the window stops: the browser's GetFilename returns a buffer it reuses, and
      // GetFile::Stop resets the current folder.
      filename_ = Copy(browser->GetFilename());
      directory_ = Copy(browser->GetLastDir());
    }
    state = 1;
  }
  window_->Stop();
  // Set last, so the chooser reads as finished only once the copies exist and the window has
  // stopped.
  state_ = state;
}

char EngPictureChooser::GotPictureOk() const {
  if (state_ == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Still choosing a picture.");
    return 0;
  }
  return state_ == 1;
}

const char* EngPictureChooser::GetFilename() const {
  if (state_ == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Still choosing a picture.");
    return nullptr;
  }
  if (state_ != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Did not get a picture.");
    return nullptr;
  }
  return filename_;
}

const char* EngPictureChooser::GetDirectory() const {
  if (state_ == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Still choosing a picture.");
    return nullptr;
  }
  if (state_ != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Did not get a picture.");
    return nullptr;
  }
  return directory_;
}
