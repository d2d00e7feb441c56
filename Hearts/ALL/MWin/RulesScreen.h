// The rules screen "RULE": a variation (a preset of rules) or each rule one by
// one, and the game length, bound straight into the rules record in force.
// Locked while the player has a saved game; "Change" unlocks it at the price
// of that game. Also the rules in force as text for the network screens.
#pragma once

#include <string>

#include "GameRulesRecord.h"
#include "MWinScreens.h"

class MWinScriptButton;

enum { RULES_NUM_VARIATIONS = 6, RULES_VARIATION_CUSTOM = 5 };
extern const char* const rc_var_strs[RULES_NUM_VARIATIONS];

// The variation whose bytes 1..8 the rules match (byte 3 only counts when
// byte 2 is set); 5 "Custom" when none does.
int RulesVariationFromRules(const GameRules* rules);
// Rewrites bytes 1..8 of the rules with variation v (0..4); 0 for another v.
char RulesApplyVariation(GameRules* rules, int v);
// The rules as lines of text: script text with the style markers "<1<" and
// ">2>" when script is 1, plain text when 0. Built with bounded appends.
std::string RulesTextFor(const GameRules* rules, char script);
// The info popup texts 1..9 ("" for another number).
const char* RulesInfoText(int which);

class RulesCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~RulesCollectionController() = default;
  enum { NUM_CONTROLS = 32 };
  MWinButton* controls_[NUM_CONTROLS] = {};
  MWinButton* Control(const char* id) const;
};

class RulesCC final : public RulesCollectionController {
 public:
  explicit RulesCC(MWinScreens* screens);
  ~RulesCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void UpdateButtons(unsigned char editable, char mode);
  void CheckForVariation();
  void VariationChanged(MWinButtonCallbackInfo* info);
  void ShowInfoPopup(char which);
  void UnlockCB();
  void AfterUnlockPopupCB(char result);
  // 512 bytes from EngMalloc (the caller frees it), or null without rules.
  char* GetRulesAsText(char script);
  void SetScriptButtonWithCurrentRules(MWinScriptButton* button);

  char IsEditable() const { return editable_; }
  // The rules the screen edits instead of the player's own (the network
  // room's, never locked); null goes back to the player's.
  void SetRulesOverride(GameRules* rules) { override_ = rules; }
  GameRules* GetRulesOverride() const { return override_; }
  MWinButton* GetControl(const char* id) const { return Control(id); }

 private:
  GameRules* Rules() const;
  EngInt8* Variation() const;
  char editable_ = 0;
  GameRules* override_ = nullptr;
};
