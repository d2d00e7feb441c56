// The frame of the full-screen text-entry page that handheld and tablet
// devices show when the toolkit asks for a text: title, optional message,
// the text being typed, the area for the key buttons, Done, Shift and
// Delete. The desktop takes typing from the keyboard and never builds it;
// the layouts are kept for the other devices. The collection, its window
// and its eight buttons are published through ten shared pointers.
#pragma once

#include "MWinScreens.h"

extern MWinCollection* mwinKeyInputCollection;
extern MWinWindow* mwinKeyInputMainWinWindow;
extern MWinButton* mwinKeyInputMainWinBgButton;
extern MWinButton* mwinKeyInputMainWinTitleButton;
extern MWinButton* mwinKeyInputMainWinMessageButton;
extern MWinButton* mwinKeyInputMainWinTextButton;
extern MWinButton* mwinKeyInputMainWinKeysBackButton;
extern MWinButton* mwinKeyInputMainWinDoneButton;
extern MWinButton* mwinKeyInputMainWinShiftButton;
extern MWinButton* mwinKeyInputMainWinDelButton;

class KeyInputCollectionController final : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  // Layout 1 handheld portrait, 2 handheld landscape, 3 tablet portrait,
  // 4 tablet landscape; any other the handheld portrait one.
  MWinCollection* AddCollectionToDesktop(MWin* mwin, MWinDesktop* desktop);
  MWinWindow* AddMainWinWindowToCollectionIPhonePortrait(MWinCollection* c) { return AddWindow(c, 1); }
  MWinWindow* AddMainWinWindowToCollectionIPhoneLandscape(MWinCollection* c) { return AddWindow(c, 2); }
  MWinWindow* AddMainWinWindowToCollectionIPadPortrait(MWinCollection* c) { return AddWindow(c, 3); }
  MWinWindow* AddMainWinWindowToCollectionIPadLandscape(MWinCollection* c) { return AddWindow(c, 4); }
  char AddMainWinWindowButtonsToWindow(MWinWindow* window, int layout);
  void RemoveVars() override;
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }

 private:
  MWinWindow* AddWindow(MWinCollection* collection, int layout);
};
