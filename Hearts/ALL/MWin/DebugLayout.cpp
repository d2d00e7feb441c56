/*
 * Builds the developers' settings page from a table: one row describes one control, and one loop
 * turns the rows into buttons. CreateCollection makes the collection first, then its window, then
 * the controls, because each step needs the one before. A row's place in kControls is also its
 * control's place in controls_, and Control depends on this when it finds an identifier in one
 * array and answers from the other. RemoveVars clears the pointers and destroys nothing.
 */
#include "DebugLayout.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "HeartsLayout.h"
#include "ScreenLayout.h"

namespace {

// Rows are filled by position, so a field added or moved here must be matched in all rows of
// kControls. No colour is kept, since CreateCollection gives white to all controls and only the
// alpha varies.
struct ControlDef {
  const char* id;
  MWinButtonType kind;
  const char* texbut;
  const char* text;
  float x, y, w, h;
  MWinTextAlign align;
  float sx, sy, a;  // text scale and alpha
};

const char* kDef = "MWIN_TEXBUT_DEFAULT";
const char* kNone = "MWIN_TEXBUT_NONE";
const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE, R = MWIN_ALIGN_RIGHT;

// In creation order.
const ControlDef kControls[] = {
    {"Title", MWIN_BT_PUSH, "Back1", "DEBUG SETTINGS", 120, 60, 400, 36, C, 1.3f, 1.42f, 0.75f},
    {"TypeBg", MWIN_BT_PUSH, "Back1", "", 120, 100, 400, 280, C, 1, 1, 0.7f},
    {"GeneralSettingsText", MWIN_BT_PUSH, kNone, "GENERAL SETTINGS", 125, 105, 140, 20, L, 1, 1, 0.7f},
    {"LayoutsText", MWIN_BT_PUSH, kNone, "Layouts", 285, 105, 110, 25, R, 1, 1, 0.7f},
    {"Layouts", MWIN_BT_CHOICE, kDef, " ", 400, 105, 110, 25, C, 1, 1, 0.7f},
    {"WinSizeText", MWIN_BT_PUSH, kNone, "Window Size", 285, 135, 110, 25, R, 1, 1, 0.7f},
    {"WinSize", MWIN_BT_CHOICE, kDef, " ", 400, 135, 110, 25, C, 1, 1, 0.7f},
    {"StartupSettingsText", MWIN_BT_PUSH, kNone, "STARTUP SETTINGS", 125, 175, 140, 20, L, 1, 1, 0.7f},
    {"StartupText", MWIN_BT_PUSH, kNone, "Startup", 285, 175, 110, 25, R, 1, 1, 0.7f},
    {"Startup", MWIN_BT_LIST, kDef, "Row 1", 400, 175, 110, 25, C, 1, 1, 0.7f},
    {"PlayingSettingsText", MWIN_BT_PUSH, kNone, "PLAYING SETTINGS", 125, 220, 140, 20, L, 1, 1, 0.7f},
    {"InstantAnimsText", MWIN_BT_PUSH, kNone, "Instant Anims", 285, 220, 110, 25, R, 1, 1, 0.7f},
    {"InstantAnims", MWIN_BT_CHOICE, kDef, " ", 400, 220, 110, 25, C, 1, 1, 0.7f},
    {"Done", MWIN_BT_PUSH, kDef, "Done", 265, 385, 110, 35, C, 1, 1, 0.7f},
    {"InstantPlayText", MWIN_BT_PUSH, kNone, "Instant Play", 285, 250, 110, 25, R, 1, 1, 0.7f},
    {"InstantPlay", MWIN_BT_CHOICE, kDef, " ", 400, 250, 110, 25, C, 1, 1, 0.7f},
    {"AutoPlayText", MWIN_BT_PUSH, kNone, "Auto-Play", 285, 280, 110, 25, R, 1, 1, 0.7f},
    {"AutoPlay", MWIN_BT_CHOICE, kDef, " ", 400, 280, 110, 25, C, 1, 1, 0.7f},
    {"SetupDealText", MWIN_BT_PUSH, kNone, "Setup Deal", 285, 310, 110, 25, R, 1, 1, 0.7f},
    {"SetupDeal", MWIN_BT_CHOICE, kDef, "", 400, 310, 110, 25, C, 1, 1, 0.7f},
    {"DealTimes", MWIN_BT_PUSH, kDef, "Deal Times:", 125, 255, 110, 25, C, 1, 1, 0.7f},
    {"PassTimes", MWIN_BT_PUSH, kDef, "Pass Times:", 125, 285, 110, 25, C, 1, 1, 0.7f},
    {"PlayTimes", MWIN_BT_PUSH, kDef, " Play Times:", 125, 315, 110, 25, C, 1, 1, 0.7f},
    {"CardFace", MWIN_BT_PUSH, kDef, "Cards Face:", 125, 345, 110, 25, C, 1, 1, 0.7f},
    {"PauseScriptsText", MWIN_BT_PUSH, kNone, "Pause Scripts", 285, 340, 110, 25, R, 1, 1, 0.7f},
    {"PauseScripts", MWIN_BT_CHOICE, kDef, "", 400, 340, 110, 25, C, 1, 1, 0.7f},
    {"StoreSavedGame", MWIN_BT_PUSH, kDef, "Store SG", 130, 135, 60, 15, C, 0.75f, 0.9f, 0.7f},
    {"Restore Saved Game", MWIN_BT_PUSH, kDef, "Restore SG", 130, 153, 60, 15, C, 0.75f, 0.9f, 0.7f},
};
// The loop in CreateCollection runs to NUM_CONTROLS over both arrays. With 28 in the header, a
// 29th row stops the build here instead of being left out, and a 27-row table cannot be read past
// its end.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == DebugCollectionController::NUM_CONTROLS,
              "one pointer a control");

}  // namespace

// Answers 1 only when the window and all its controls were made. After a 0, the members keep
// whatever was made up to then, since nothing is undone here.
char DebugCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "Debug");
  if (!collection_) return 0;
  // No title bar, hide or extra button: the title and hide texts are kept
  // in the record without showing.
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
  // In these copies sizeof gives the full capacity of the field, which holds only while the fields
  // are arrays. For a pointer it would give the size of the pointer.
  EngSafeStrcpy(info.title_text, "Debug Settings", sizeof(info.title_text));
  EngSafeStrcpy(info.title_texbut, "MWIN_TEXBUT_DEFAULT", sizeof(info.title_texbut));
  EngSafeStrcpy(info.back_texbut, "MWIN_TEXBUT_NONE", sizeof(info.back_texbut));
  EngSafeStrcpy(info.title_font, "MWIN_FONT_DEFAULT", sizeof(info.title_font));
  EngSafeStrcpy(info.hide_text, "Back", sizeof(info.hide_text));
  EngSafeStrcpy(info.hide_texbut, "MWIN_TEXBUT_DEFAULT", sizeof(info.hide_texbut));
  MainWin = collection_->AddWindow("MainWin", &info);
  if (!MainWin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add window");
    return 0;
  }
  MainWin->SetTitleTextColour(0, 0, 0, 1);
  MainWin->SetTitleTextScale(1, 1);
  MainWin->SetTitleTextAlign(MWIN_ALIGN_LEFT);
  MainWin->SetController(this);
  char ok = 1;
  // A control that fails does not end the loop: the others are still made, its own slot holds
  // null, and the failure is logged once after the loop.
  for (int i = 0; i < NUM_CONTROLS; i++) {
    const ControlDef& d = kControls[i];
    // The table puts the scale before the alpha and the style wants the alpha first. The Title
    // row's 1.3, 1.42, 0.75 becomes alpha 0.75 with scale 1.3 by 1.42.
    const HeartsControlStyle style = {1, 1, 1, d.a, d.sx, d.sy, d.align};
    controls_[i] = HeartsAddStyledButton(MainWin, d.id, d.kind, d.texbut, d.text, d.x, d.y, d.w, d.h, &style);
    if (!controls_[i]) ok = 0;
  }
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  return 1;
}

void DebugCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

// The match is exact, with case and blanks: "Restore Saved Game" has blanks but "StoreSavedGame"
// has none. The first match wins, so identifiers must stay unique in the table.
MWinButton* DebugCollectionController::Control(const char* id) const {
  if (!id) return nullptr;
  for (int i = 0; i < NUM_CONTROLS; i++) {
    if (strcmp(kControls[i].id, id) == 0) return controls_[i];
  }
  return nullptr;
}
