// The log screen 'mLOG': the debug log as a scrolling list of its last
// 20,000 lines, copied (all or the selected ones) to the clipboard with a
// header naming the game, its version, the device and the time, and
// cleared. Opened from the about screen. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "MWinScreens.h"

enum : euint { LOG_SCREEN_ID = 0x6D4C4F47u };  // 'mLOG'

class LogCollectionController : public MWinCollectionController {
 public:
  enum { Log, CopySel, CopyAll, Help, Clear, kNumControls };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinCollection* AddCollectionToDesktop(MWin* mwin, MWinDesktop* desktop);
  MWinWindow* AddMainWinWindowToCollectionNormal(MWinCollection* collection);
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~LogCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class LogCC final : public LogCollectionController {
 public:
  enum { kMaxLines = 20000 };
  explicit LogCC(MWinScreens* screens);
  ~LogCC() = default;

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // Reads the log file (or, when it cannot be opened, the in-memory ring).
  void LoadLogs();
  int GetNumLogEntries() const { return static_cast<int>(lines_.size()); }
  const char* GetLogEntry(int index) const;
  const char* FillLogPanel(int index) const;
  // The clipboard text: the header, a blank line, then each chosen line and
  // "\n"; empty when there is nothing to copy.
  std::string BuildCopyText(char selected_only);
  void DoCopy(char selected_only);
  void ClearCB();
  void Exit() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};
