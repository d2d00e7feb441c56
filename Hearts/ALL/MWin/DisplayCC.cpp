/*
 * Lays out the display options page and ties its controls to the fields of the user's option
 * record. The collection controller makes the controls from kRows. StartingCB then gives them
 * their strings or ranges, registers the option fields with them and sets the first state. After
 * that ButtonsCallback picks a handler by comparing button pointers, and the handlers read the
 * option fields afresh, adjust dependent controls and tell the game through the hooks. The
 * controls must therefore exist before StartingCB runs, and the option record must stay in place
 * while they are in use.
 */
#include "DisplayCC.h"

#include <cstdio>

#include "Battery.h"
#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinScrollbar.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "ScreenLayout.h"
#include "UserInfo.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1.1f, 1.2f};
const MWinTextAlign R = MWIN_ALIGN_RIGHT, C = MWIN_ALIGN_CENTRE;
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";

// The size comes from kNumControls, so a surplus row fails to compile, but a missing one leaves a
// zero-filled row at the end without any message.
const ScreenLayoutRow kRows[DisplayCollectionController::kNumControls] = {
    {"Bg", MWIN_BT_STATIC, "Back1", "", 81, 86, 478, 309, C, 0, 0, nullptr, 0},
    {"ShowTimeText", MWIN_BT_PUSH, kNone, "Game Time", 105, 90, 210, 25, R, 0, 0, nullptr, 0},
    {"ShowTime", MWIN_BT_CHOICE, kDef, " ", 320, 90, 170, 25, C, 0, 0, nullptr, 0},
    {"TimeFormatText", MWIN_BT_PUSH, kNone, "Game Time Format", 105, 115, 210, 25, R, 0, 0, nullptr, 0},
    {"TimeFormat", MWIN_BT_CHOICE, kDef, " ", 320, 115, 170, 25, C, 0, 0, nullptr, 0},
    {"ShowClockText", MWIN_BT_PUSH, kNone, "Clock", 105, 140, 210, 25, R, 0, 0, nullptr, 0},
    {"ShowClock", MWIN_BT_CHOICE, kDef, " ", 320, 140, 170, 25, C, 0, 0, nullptr, 0},
    {"HideMenuText", MWIN_BT_PUSH, kNone, "Auto Hide Corner Buttons", 105, 165, 210, 25, R, 0, 0, nullptr, 0},
    {"HideMenu", MWIN_BT_CHOICE, kDef, " ", 320, 165, 170, 25, C, 0, 0, nullptr, 0},
    {"ScoresTimeBlendText", MWIN_BT_PUSH, kNone, "Transparency", 105, 190, 210, 25, R, 0, 0, nullptr, 0},
    {"ScoresTimeBlend", MWIN_BT_HORZ_SCROLLBAR, kDef, " ", 320, 190, 170, 25, C, 0, 0, nullptr, 0},
    {"ShowPics", MWIN_BT_CHOICE, kDef, " ", 320, 225, 170, 25, C, 1, 1.1f, nullptr, 0},
    {"ShowPicsText", MWIN_BT_STATIC, kNone, "Player Pictures", 105, 225, 210, 25, R, 1, 1.1f, nullptr, 0},
    {"OwnPicText", MWIN_BT_STATIC, kNone, "Your Picture Position", 105, 250, 210, 25, R, 1, 1.1f, nullptr, 0},
    {"OwnPicPos", MWIN_BT_CHOICE, kDef, " ", 320, 250, 170, 25, C, 1, 1.1f, nullptr, 0},
    {"ShowBatteryText", MWIN_BT_PUSH, kNone, "Show Battery Indicator", 105, 285, 210, 25, R, 0, 0, nullptr, 0},
    {"ShowBattery", MWIN_BT_LIST, kDef, "Row 1", 320, 285, 220, 25, C, 0, 0, nullptr, 0},
    {"BatteryPosText", MWIN_BT_PUSH, kNone, "Battery Indicator Position", 105, 310, 210, 25, R, 0, 0, nullptr, 0},
    {"BatteryPos", MWIN_BT_CHOICE, kDef, " ", 320, 310, 220, 25, C, 0, 0, nullptr, 0},
    {"FlashBatteryText", MWIN_BT_PUSH, kNone, "Flash Indicator When Less Than", 105, 335, 210, 25, R, 0, 0, nullptr,
     0},
    {"FlashBattery", MWIN_BT_HORZ_SCROLLBAR, kDef, " N %", 320, 335, 220, 25, C, 0, 0, nullptr, 0},
    {"BatteryTransText", MWIN_BT_PUSH, kNone, "Battery Indicator Transparency", 105, 360, 210, 25, R, 0, 0, nullptr,
     0},
    {"BatteryTrans", MWIN_BT_HORZ_SCROLLBAR, kDef, " ", 320, 360, 220, 25, C, 0, 0, nullptr, 0},
};

const ENG_CHAR* kOffOnStrs[] = {"Off", "On"};
const ENG_CHAR* kTimeFormatStrs[] = {"Seconds", "Minutes"};
const ENG_CHAR* kShowBatteryStrs[] = {"When Draining", "When Draining and Less Than 50%",
                                      "When Draining and Less Than 25%", "Always", "Never (Flash Only)", "Never"};
// The place of a string is the value kept in the option, and ShowBatteryCB uses the same number as
// an index into kPlaces. Reordering the strings would change what stored options mean, as it would
// for kShowPicsStrs, where ShowPicsCB tests for 1, "On".
const ENG_CHAR* kBatteryPosStrs[] = {"Bottom", "Top", "Left", "Right"};
const ENG_CHAR* kShowPicsStrs[] = {"Off", "On", "Others"};
const ENG_CHAR* kOwnPicPosStrs[] = {"Centre", "Left", "Right"};

// The option fields are unsigned bytes while the register calls take char pointers. Both types
// read 0 to 127 alike, and the choices registered through here have at most six entries.
char* AsChar(EngUInt8* v) { return reinterpret_cast<char*>(v); }

}  // namespace

// The flag is a static inside the function, so all instances share it and it starts at 0 in each
// run of the program. Answering a reference lets callers set it as well as read it.
char& DisplayCC::PopupShown() {
  static char popup_shown = 0;
  return popup_shown;
}

// Answers 0 only for a null manager or a collection that could not be made. A missing window or a
// failed row still gives 1, so StartingCB and the handlers test a control for null before calling
// it.
char DisplayCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "Display");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (MainWin && !AddMainWinWindowButtonsToWindowNormal(MainWin)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  }
  return 1;
}

void DisplayCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

char DisplayCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  return ScreenLayoutAddRows(window, kRows, kNumControls, &kStyle, controls_);
}

// The cast is not checked at run time: c must really be a DisplayCollectionController, or the
// control pointers would be written into some other object. The window is the caller's and need
// not be one made by CreateCollection.
char DisplayCollectionController::AddPageControls(MWinCollectionController* c, MWinWindow* window) {
  return static_cast<DisplayCollectionController*>(c)->AddMainWinWindowButtonsToWindowNormal(window);
}

// Only the pointer to the hooks is kept, so they must outlive this object. Null is allowed:
// without hooks there are no options, and the handlers then do nothing.
DisplayCC::DisplayCC(MWinScreens* screens, const OptionPageHooks* hooks) : hooks_(hooks) { SetScreens(screens); }

void DisplayCC::StartingCB(void*) {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o) {
    DebugErrorAlt("UserOptions *Game::GetUserOptions(char)", "No user options");
    return;
  }
  // AddPageControls may have put the rows in another window, so the window is taken from a control
  // that sits in it. ButtonsCallback needs it to recognise the hide button.
  if (Control(ShowTime)) MainWin = Control(ShowTime)->GetWindow();
  if (MWinButton* b = Control(ShowBattery)) {
    // The count is written by hand and must follow the length of the string array, as must the 4,
    // 3 and 2 in the calls below.
    b->ListSetStrings(6, kShowBatteryStrs);
    b->ListRegisterCharVariable(AsChar(&o->battery_show));
  }
  if (MWinButton* b = Control(BatteryPos)) {
    b->ChoiceSetStrings(4, kBatteryPosStrs);
    b->ChoiceRegisterCharVariable(AsChar(&o->battery_position), 0);
  }
  // The cast relies on the row's kind in kRows being MWIN_BT_HORZ_SCROLLBAR. Changing that kind
  // means changing this code too, as for the other two scrollbars.
  if (auto* s = static_cast<MWinScrollbar*>(Control(FlashBattery))) {
    s->SetValues(1, 95, 0, 0);
    s->RegisterCharVariable(reinterpret_cast<char*>(&o->battery_flash_below), 1);
  }
  if (auto* s = static_cast<MWinScrollbar*>(Control(BatteryTrans))) {
    s->SetValues(0, 100, 0, 0);
    s->RegisterCharVariable(reinterpret_cast<char*>(&o->battery_transparency), 1);
  }
  const struct {
    int control;
    const ENG_CHAR** strs;
    EngUInt8* var;
  } kChoices[] = {{ShowTime, kOffOnStrs, &o->game_time_shown},
                  {TimeFormat, kTimeFormatStrs, &o->game_time_format},
                  {ShowClock, kOffOnStrs, &o->clock_shown},
                  {HideMenu, kOffOnStrs, &o->auto_hide_corner_buttons}};
  // One count of 2 serves the whole table, so an option with three strings cannot be added to it
  // and needs its own block, as ShowPics has.
  for (const auto& c : kChoices) {
    if (MWinButton* b = Control(c.control)) {
      b->ChoiceSetStrings(2, c.strs);
      b->ChoiceRegisterCharVariable(AsChar(c.var), 0);
    }
  }
  if (auto* s = static_cast<MWinScrollbar*>(Control(ScoresTimeBlend))) {
    s->SetValuesFloat(0.1f, 1, 0, 0);
    s->RegisterFloatVariable(&o->corner_transparency, 1, 1);
    // The corner transparency can be set only while auto-hide is off. HideMenuCB applies the same
    // rule when the choice changes, so the two must be kept alike.
    if (o->auto_hide_corner_buttons) {
      s->Disable();
    } else {
      s->Enable();
    }
  }
  // The time format can be chosen only while the game time is shown; ShowTimeCB repeats this test
  // after each change.
  if (MWinButton* b = Control(TimeFormat)) {
    if (o->game_time_shown) {
      b->Enable();
    } else {
      b->Disable();
    }
  }
  if (MWinButton* b = Control(ShowPics)) {
    b->ChoiceSetStrings(3, kShowPicsStrs);
    b->ChoiceRegisterCharVariable(AsChar(&o->player_pictures), 0);
  }
  if (MWinButton* b = Control(OwnPicPos)) {
    b->ChoiceSetStrings(3, kOwnPicPosStrs);
    b->ChoiceRegisterCharVariable(AsChar(&o->picture_position), 0);
  }
  // The scrollbar reports its stored value only when it changes: the
  // threshold's text is written here so it shows at once.
  FlashBatteryCB();
  // Copies the stored battery position and transparency into battery_render_settings, so they hold
  // before the player touches a control. The handler reads neither argument, so null will do.
  ShowBatteryCB(nullptr, 1);
  // The 1 sets the state of the picture position choice without calling the hook that loads the
  // player textures.
  ShowPicsCB(1);
  OptionsControlMoveButtons(game_, Control(Bg));
}

char DisplayCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  // Besides guarding the call, this keeps a null button from matching a control that was never
  // made, as Control would be null for it too.
  if (!button) return 0;
  if (button == Control(ShowTime)) {
    ShowTimeCB();
  } else if (button == Control(TimeFormat)) {
    TimeFormatCB();
  } else if (button == Control(ShowClock)) {
    if (hooks_) hooks_->Call(hooks_->update_button_positions);
  } else if (button == Control(HideMenu)) {
    HideMenuCB();
  } else if (button == Control(ShowBattery) || button == Control(BatteryPos) || button == Control(BatteryTrans)) {
    ShowBatteryCB(info, 0);
  } else if (button == Control(FlashBattery)) {
    FlashBatteryCB();
  } else if (button == Control(ShowPics) || button == Control(OwnPicPos)) {
    ShowPicsCB(0);
  } else if (MainWin && MainWin->GetHideButton() && button == MainWin->GetHideButton()) {
    if (hooks_) hooks_->Call(hooks_->help_done);
  } else {
    return 0;
  }
  return 1;
}

void DisplayCC::ShowTimeCB() {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o) return;
  if (MWinButton* b = Control(TimeFormat)) {
    if (o->game_time_shown) {
      b->Enable();
    } else {
      b->Disable();
    }
  }
  // No test of hooks_ is needed here: null hooks give null options, and the method has already
  // returned.
  hooks_->Call(hooks_->update_button_positions);
}

void DisplayCC::TimeFormatCB() {
  if (hooks_) hooks_->Call(hooks_->update_time_text);
}

void DisplayCC::HideMenuCB() {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o) return;
  // Comes before the position update, so that the update runs with the menu button already turned
  // on.
  if (!o->auto_hide_corner_buttons) hooks_->Call(hooks_->turn_on_menu_button);
  hooks_->Call(hooks_->update_button_positions);
  if (MWinButton* s = Control(ScoresTimeBlend)) {
    if (o->auto_hide_corner_buttons) {
      s->Disable();
    } else {
      s->Enable();
    }
  }
  // The hint appears at most once while the flag stays set. The flag is set first, so the hint
  // counts as given even when there is no mwin_ to show it.
  if (o->auto_hide_corner_buttons && !PopupShown()) {
    PopupShown() = 1;
    if (mwin_) mwin_->PopupMessage("Click anywhere while playing to show the corner buttons.");
  }
}

void DisplayCC::ShowBatteryCB(MWinButtonCallbackInfo*, char) {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o) return;
  struct Place {
    char horizontal;
    float x, y, w, h;
  };
  // Indexed by the battery position: bottom, top, left, right. The places suit an area of 640 by
  // 480: the bottom one is centred at 300 + 40 / 2 = 320, and the right one ends at 622 + 14 =
  // 636.
  static const Place kPlaces[4] = {
      {1, 300, 463, 40, 14}, {1, 300, 2, 40, 14}, {0, 4, 220, 14, 40}, {0, 622, 220, 14, 40}};
  // The position is unsigned, so one comparison covers all bad values: a stored 7 is drawn at
  // place 3, the right edge, instead of reading past the table.
  const Place& p = kPlaces[o->battery_position < 3 ? o->battery_position : 3];
  battery_render_settings.horizontal = p.horizontal;
  battery_render_settings.x = p.x;
  battery_render_settings.y = p.y;
  battery_render_settings.w = p.w;
  battery_render_settings.h = p.h;
  // Turns the stored percentage into a fraction: 70 becomes 0.7.
  battery_render_settings.a = static_cast<float>(o->battery_transparency) / 100.0f;
  BatteryRequestRefresh();
}

void DisplayCC::FlashBatteryCB() {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o || !Control(FlashBattery)) return;
  // The doubled sign prints a single one, so a threshold of 20 shows as "20 %".
  Control(FlashBattery)->SetTextPrintf("%d %%", o->battery_flash_below);
}

void DisplayCC::ShowPicsCB(char at_start) {
  UserOptions* o = hooks_ ? hooks_->Options() : nullptr;
  if (!o) return;
  if (!at_start) hooks_->Call(hooks_->load_player_textures);
  if (Control(OwnPicText)) Control(OwnPicText)->Enable();
  if (MWinButton* b = Control(OwnPicPos)) {
    // Only 1, "On", enables the position choice; 0, "Off", and 2, "Others", disable it. Its label
    // is enabled in all three cases.
    if (o->player_pictures == 1) {
      b->Enable();
    } else {
      b->Disable();
    }
  }
}
