/*
 * Builds the general options page from a table of rows and ties its controls to the player's
 * options. A collection creator or the options screen's page hook lays the controls into a window
 * and fills one array, which the rest of the code reads by enum value. StartingCB then needs those
 * controls in place: it binds them to the option fields, hides the ones not wanted and fits the
 * backdrop to what remains. Bound controls need no code when they change, so ButtonsCallback deals
 * with just the hide button and the rotation choice, and DoneCB has the sounds applied on the way
 * out.
 */
#include "GeneralCC.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinScrollbar.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "ScreenLayout.h"
#include "Sounds.h"
#include "UserInfo.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
const MWinTextAlign R = MWIN_ALIGN_RIGHT, C = MWIN_ALIGN_CENTRE;
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";

// The rows stand in the order of the enum in the header, because Control(n) looks up the array
// filled from them by that enum. A row added, removed or moved here needs the same change there,
// otherwise StartingCB binds an option to the wrong control.
const ScreenLayoutRow kRows[GeneralCollectionController::kNumControls] = {
    {"Bg", MWIN_BT_STATIC, "Back1", "", 101, 114, 438, 253, C, 0, 0, nullptr, 0},
    {"ConfirmInputText", MWIN_BT_STATIC, kNone, "Confirm Card Selection", 15, 20, 60, 27, R, 0, 0, nullptr, 1},
    {"ConfirmInput", MWIN_BT_CHOICE, kDef, " ", 70, 20, 60, 27, C, 0, 0, nullptr, 1},
    {"RotationText", MWIN_BT_STATIC, kNone, "Rotation", 116.95f, 410, 90, 27, R, 0, 0, nullptr, 1},
    {"Rotation", MWIN_BT_CHOICE, kDef, " ", 210, 410, 315, 27, C, 0, 0, nullptr, 1},
    {"CardSoundsText", MWIN_BT_STATIC, kNone, "Card Sounds", 116.95f, 130, 90, 27, R, 0, 0, nullptr, 0},
    {"CardSounds", MWIN_BT_CHOICE, kDef, " ", 210, 130, 315, 27, C, 0, 0, nullptr, 0},
    {"CardSoundsVolText", MWIN_BT_STATIC, kNone, "Volume", 116.95f, 165, 90, 27, R, 0, 0, nullptr, 0},
    {"CardSoundsVol", MWIN_BT_HORZ_SCROLLBAR, kDef, " ", 210, 160, 315, 27, C, 0, 0, nullptr, 0},
    {"GameSoundsText", MWIN_BT_STATIC, kNone, "Game Sounds", 116.95f, 205, 90, 27, R, 0, 0, nullptr, 0},
    {"GameSounds", MWIN_BT_CHOICE, kDef, " ", 210, 205, 315, 27, C, 0, 0, nullptr, 0},
    {"GameSoundsVolText", MWIN_BT_STATIC, kNone, "Volume", 116.95f, 240, 90, 27, R, 0, 0, nullptr, 0},
    {"GameSoundsVol", MWIN_BT_HORZ_SCROLLBAR, kDef, " ", 210, 235, 315, 27, C, 0, 0, nullptr, 0},
    {"EffectsText", MWIN_BT_STATIC, kNone, "Effects", 116.95f, 285, 90, 27, R, 0, 0, nullptr, 0},
    {"Effects", MWIN_BT_CHOICE, kDef, " ", 210, 285, 315, 27, C, 0, 0, nullptr, 0},
    {"Device", MWIN_BT_PUSH, kDef, "Device", 465, 325, 60, 30, C, 0, 0, nullptr, 0},
    {"HybridModeText", MWIN_BT_PUSH, kNone, "Mode", 180, 265, 50, 25, R, 0, 0, nullptr, 1},
    {"HybridMode", MWIN_BT_CHOICE, kDef, " ", 275, 265, 50, 25, C, 0, 0, nullptr, 1},
    {"HybridModeInfo", MWIN_BT_PUSH, kDef, "?", 440, 265, 50, 25, C, 0, 0, nullptr, 1},
};

// StartingCB passes the count 3 by hand, so a string added here needs that number changed too.
const ENG_CHAR* const kRotationStrs[3] = {"Auto", "Portrait", "Landscape"};

}  // namespace

// Answers 0 only without a toolkit or a collection. If the window is missing or its buttons fail,
// the answer is still 1, so callers can't take 1 as proof that the controls exist; hence the null
// checks on Control() further down.
char GeneralCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "General");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (MainWin && !AddMainWinWindowButtonsToWindowNormal(MainWin)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  }
  return 1;
}

// Only forgets the pointers and destroys nothing. Afterwards Control() answers null for every
// control until a layout fills the array again.
void GeneralCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

char GeneralCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  return ScreenLayoutAddRows(window, kRows, kNumControls, &kStyle, controls_);
}

// The controller handed in must really be a GeneralCollectionController, as the cast is unchecked.
char GeneralCollectionController::AddPageControls(MWinCollectionController* c, MWinWindow* window) {
  return static_cast<GeneralCollectionController*>(c)->AddMainWinWindowButtonsToWindowNormal(window);
}

GeneralCC::GeneralCC(MWinScreens* screens, const OptionPageHooks* hooks) : hooks_(hooks) { SetScreens(screens); }

// Fetches the options anew at each start, so the controls are bound to the record the hooks give
// at that moment. Without options it leaves before anything is bound, hidden or resized.
void GeneralCC::StartingCB(void*) {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o) {
    DebugErrorAlt("UserOptions *Game::GetUserOptions(char)", "No user options");
    return;
  }
  // As a page the controls stand in the options screen's window and CreateCollection may not have
  // set MainWin, so it is taken from a control. ButtonsCallback compares against this window's
  // hide button.
  if (Control(CardSoundsText)) MainWin = Control(CardSoundsText)->GetWindow();
  if (MWinButton* b = Control(Rotation)) {
    b->ChoiceSetStrings(3, const_cast<const ENG_CHAR**>(kRotationStrs));
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->screen_rotation), 0);
  }
  // Confirming a card selection is a handheld option.
  if (Control(ConfirmInputText)) Control(ConfirmInputText)->Disable();
  if (Control(ConfirmInput)) Control(ConfirmInput)->Disable();
  if (MWinButton* b = Control(CardSounds)) {
    b->ChoiceSetStringsLanguageToken(2, "Common_OffOnList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->card_sounds), 0);
  }
  // The casts hold because both rows are made as MWIN_BT_HORZ_SCROLLBAR; changing that kind in the
  // table would break them.
  MWinScrollbar* vols[2] = {static_cast<MWinScrollbar*>(Control(CardSoundsVol)),
                            static_cast<MWinScrollbar*>(Control(GameSoundsVol))};
  float* vol_vars[2] = {&o->card_sounds_volume, &o->game_sounds_volume};
  for (int i = 0; i < 2; i++) {
    if (!vols[i]) continue;
    vols[i]->UseLogScale(1, 1);
    // The range starts just above zero because a logarithmic scale has no value for 0.
    vols[i]->SetValuesFloat(0.0001f, 1, 0, 0);
    vols[i]->RegisterFloatVariable(vol_vars[i], 1, 1);
  }
  if (MWinButton* b = Control(GameSounds)) {
    b->ChoiceSetStringsLanguageToken(2, "Common_OffOnList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&o->game_sounds), 0);
  }
  if (MWinButton* b = Control(Effects)) {
    b->ChoiceSetStringsLanguageToken(4, "General_EffectsList");
    b->ChoiceRegisterInt16Variable(&o->table_effects, 0);
  }
  // With the sound off the choices and volumes stay visible but disabled, and keep their bindings.
  if (!SoundIsOn()) {
    for (int n : {CardSounds, CardSoundsVol, GameSounds, GameSoundsVol}) {
      if (Control(n)) Control(n)->Disable();
    }
  }
  if (Control(Device)) Control(Device)->Hide();
  MWinButton* bg = Control(Bg);
  if (MWinButton* hybrid = Control(HybridMode)) {
    // The height is taken off only while the mode row is still shown, so a second start with the
    // row already hidden doesn't shrink the backdrop again. With the table's numbers, 253 less 25
    // gives 228.
    if (hybrid->shown) {
      const float h = hybrid->GetOrigArea()->height;
      for (int n : {HybridMode, HybridModeText, HybridModeInfo}) {
        if (Control(n)) Control(n)->Hide();
      }
      if (bg && (!Control(Device) || !Control(Device)->shown)) bg->SetOrigHeight(bg->GetOrigArea()->height - h);
    }
  }
  MWinButton* effects = Control(Effects);
  if (Control(HybridMode) && !Control(HybridMode)->shown && Control(Device) && !Control(Device)->shown && bg &&
      bg->shown && effects && effects->shown) {
    const Dimension* e = effects->GetOrigArea();
    // Ends the backdrop 15 below the Effects control, replacing whatever height the step above
    // left. With Effects at 285 and 27 high, that is 285 + 27 + 15 - 114 = 213. The 101, 114 and
    // 438 repeat the Bg row and must change with it.
    bg->SetOrigPos(101, 114, 438, e->y + e->height + 15 - 114);
  }
  // Comes last, so the backdrop is handed over at its final size.
  OptionsControlMoveButtons(game_, bg);
}

char GeneralCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // Without this check a null button would equal a missing Rotation control and be reported as
  // handled.
  if (!button) return 0;
  if (MainWin && button == MainWin->GetHideButton()) {
    DoneCB(1);
    return 1;
  }
  if (button == Control(Rotation)) {
    RotationCB();
    return 1;
  }
  return 0;
}

// The sounds are applied in either case. With leave 0, as PageDone calls it, the page ends but the
// screen stays; the hide button passes 1 and also leaves through help_done.
void GeneralCC::DoneCB(char leave) {
  if (hooks_) hooks_->Call(hooks_->apply_sounds);
  if (leave && hooks_) hooks_->Call(hooks_->help_done);
}

// Rotation is a handheld option: nothing to change on the desktop.
void GeneralCC::RotationCB() {
  if (!game_) DebugStandardError("void GeneralCC::RotationCB()", NOGM);
}
