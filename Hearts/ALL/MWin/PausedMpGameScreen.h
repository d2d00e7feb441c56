// The paused network game screen "PSMP": shown when the player leaves the
// table of a running network game through the game menu. The game goes on
// for the others (the room is still ticked by the game); the screen shows the
// rules, the chat's size and opacity (the player's options), opens the
// options and log screens, and asks the room to end the game or let the
// player leave ("End / Quit"). "Back" returns to the table.
//
// Main thread only.
#pragma once

#include "MWinScreens.h"

class PausedMpGameCollectionController : public MWinCollectionController {
 public:
  enum {
    Options, ChatInfo, RulesFrame, RulesTitle, Rules, Pics, ChatSize, ChatAlpha, Logs, QuitGame,
    ChatSizeText, ChatAlphaText, kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~PausedMpGameCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class PausedMpGameCC final : public PausedMpGameCollectionController {
 public:
  explicit PausedMpGameCC(MWinScreens* screens);
  ~PausedMpGameCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void ResumeCB();
  void EndOrQuitGameCB();
  void AfterEndOrQuitGameMsgCB(char result);
  void UpdateChatTextsCB();
  // "End / Quit" is on while the room exists and no end or leave request is open.
  void UpdateButtons();
};
