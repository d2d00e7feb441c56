// The help screen "HELP" (How to Play): the rules of Hearts and of its
// variations as one scrolling styled text, and HelpDoneCB, the common way out
// of the screens that open both from the menus and from the table.
#pragma once

#include "MWinScreens.h"

class MWinScriptButton;

// The help text in the script markup ("<n>" starts a paragraph in style n).
extern const char kHelpText[];

class HelpCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~HelpCollectionController() = default;
  MWinButton* ScriptBg = nullptr;
  MWinScriptButton* Script = nullptr;
};

class HelpCC final : public HelpCollectionController {
 public:
  explicit HelpCC(MWinScreens* screens);
  ~HelpCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  MWinScriptButton* GetScript() const { return Script; }
};

// Leaves a help-like screen: in the menus (game state 2) back to the previous
// screen; opened from the table, the screens end and the game state becomes 3.
void HelpDoneCB(Game* game);
