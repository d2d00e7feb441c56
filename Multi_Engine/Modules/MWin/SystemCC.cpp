/*
 * Lets the player pick a display mode and queues the switch to it. StartingCB reads the mode list
 * and records the mode in use as the initial values; UpdateButtons then works out the lists and
 * the changed flag by comparing the controls with those values. ChangeCB packs the choice into a
 * request for the main window and closes through DoneCB, which frees the mode list. When the
 * window reports back, ResChangeDoneCB runs StartingCB again if the page is still up, so the mode
 * then in use becomes the new baseline.
 */
#include "SystemCC.h"

#include <cstdio>

#include "EngDebug.h"
#include "EngDisplayModes.h"
#include "EngLanguages.h"
#include "EngWindow.h"
#include "MWinGroup.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "Resolution.h"
#include "ScreenLayout.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
const MWinTextAlign R = MWIN_ALIGN_RIGHT, C = MWIN_ALIGN_CENTRE;
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";

// The rows stand in the order of the control enum, because controls_ is filled from them and read
// by enum value: Mode is 2 and is the third row. A row added or moved here needs the same change
// in the enum.
const ScreenLayoutRow kRows[SystemCollectionController::kNumControls] = {
    {"Bg", MWIN_BT_PUSH, "Back1", "", 145, 130, 350, 220, C, 0, 0, nullptr, 0},
    {"ModeText", MWIN_BT_PUSH, kNone, "Display Mode", 150, 148, 135, 24, R, 0, 0, "Startup_DisplayMode", 0},
    {"Mode", MWIN_BT_CHOICE, kDef, " ", 290, 148, 198.57f, 24, C, 0, 0, nullptr, 0},
    {"Res", MWIN_BT_LIST, kDef, "Row 1", 290, 184.33f, 198.57f, 24, C, 0, 0, nullptr, 0},
    {"FreqText", MWIN_BT_PUSH, kNone, "Frequency", 150, 220.67f, 135, 24, R, 0, 0, "Startup_Frequency", 0},
    {"Freq", MWIN_BT_LIST, kDef, "Row 1", 290, 220.67f, 85.07f, 24, C, 0, 0, nullptr, 0},
    {"AaText", MWIN_BT_PUSH, kNone, "Antialiasing", 150, 257, 135, 24, R, 0, 0, "Startup_Antialiasing", 0},
    {"Aa", MWIN_BT_LIST, kDef, "Row 1", 290, 257, 160, 24, C, 0, 0, nullptr, 0},
    {"AaInfo", MWIN_BT_PUSH, kDef, "?", 455, 257, 29.46f, 24, C, 0, 0, nullptr, 0},
    {"Change", MWIN_BT_PUSH, kDef, "Change", 268.9f, 310.27f, 102.19f, 23.6f, C, 0, 0, "System_Change", 0},
};

// Turns a sample count into a list position: 8 gives 3, 4 gives 2, 2 gives 1. A count outside
// these, such as 1, falls to position 0, so it comes back from AASamplesFromIndex as 0.
int AAIndexFromSamples(int samples) { return samples == 8 ? 3 : samples == 4 ? 2 : samples == 2 ? 1 : 0; }
int AASamplesFromIndex(int index) { return index == 3 ? 8 : index == 2 ? 4 : index == 1 ? 2 : 0; }

}  // namespace

char SystemCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "System");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  // Missing buttons are logged but do not fail the call, which returns 1 once the collection
  // exists. Code that reads a control therefore tests it for null or falls back to the initial
  // values.
  if (MainWin && !AddMainWinWindowButtonsToWindowNormal(MainWin)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  }
  return 1;
}

// Forgets the pointers without deleting what they point to. ResChangeDoneCB relies on the cleared
// Mode control to tell that the page is gone.
void SystemCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

char SystemCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  return ScreenLayoutAddRows(window, kRows, kNumControls, &kStyle, controls_);
}

// The cast is unchecked, so c must be a SystemCollectionController.
char SystemCollectionController::AddPageControls(MWinCollectionController* c, MWinWindow* window) {
  return static_cast<SystemCollectionController*>(c)->AddMainWinWindowButtonsToWindowNormal(window);
}

// The hooks are kept by pointer and used in DoneCB, so they must outlive this object.
SystemCC::SystemCC(MWinScreens* screens, const OptionsGameHooks* hooks) : hooks_(hooks) {
  SetScreens(screens);
  freq_text_[0] = 0;
}

SystemCC::~SystemCC() { delete modes_; }

void SystemCC::StartingCB(void*) {
  // A list still held from an earlier entry is kept; after DoneCB there is none and a new one is
  // read.
  if (!modes_) modes_ = new EngResModes();
  if (!modes_->IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No modes.");
    delete modes_;
    modes_ = nullptr;
    return;
  }
  // Done before the settings are read below, so the sizes and antialiasing taken from them match
  // the mode in use.
  ResolutionUpdateSettingsFromCurrent();
  ResolutionSaveSettings();
  if (MWinButton* b = Control(Mode)) {
    // Entry 0 is full screen and entry 1 windowed, which lets the selection serve directly as the
    // windowed flag in UpdateButtons and ChangeCB.
    b->ChoiceSetStringsCallback(2, DisplayModeStringsCB, this);
    b->ChoiceSetSel(eng_main_window_windowed ? 1 : 0, 0);
  }
  initial_windowed_ = eng_main_window_windowed ? 1 : 0;
  if (MWinButton* b = Control(Res)) b->ListSetStringsCallback(modes_->GetNumModes(), GetFullScreenResModeEntryAsStringCB_Static, this);
  // In a window there is no current full-screen mode to look up, so the list starts at the one
  // matching the saved full-screen size and depth.
  initial_mode_ = initial_windowed_
                      ? modes_->GetFullscreenModeNumberFromSettings(resolution.fullscreen_width, resolution.fullscreen_height,
                                                                    resolution.fullscreen_bit_depth)
                      : modes_->GetFullScreenModeNumberForCurrentFullscreenMode();
  if (Control(Res)) Control(Res)->ListSetPos(initial_mode_, 0);
  changed_ = 0;
  entry_ = initial_windowed_ ? modes_->GetWindowedMode() : modes_->GetMode(initial_mode_);
  // Finds the position of the rate in use: with 60, 75 and 120 listed and 75 running it is 1. A
  // rate that is not listed leaves 0, and of two equal entries the later one wins.
  initial_freq_ = 0;
  for (int i = 0; entry_ && i < entry_->num_refresh_rates && i < ENG_RES_MAX_RATES; i++) {
    if (entry_->refresh_rates[i] == eng_main_window_frequency) initial_freq_ = i;
  }
  freq_index_ = initial_freq_;
  initial_aa_ = AAIndexFromSamples(initial_windowed_ ? resolution.window_aa : resolution.fullscreen_aa);
  aa_index_ = initial_aa_;
  UpdateButtons();
  OptionsControlMoveButtons(game_, Control(Bg));
}

// Recomputes everything from the controls on each call. changed_ starts at 0 again, so putting a
// choice back to its initial value disables Change once more.
void SystemCC::UpdateButtons() {
  if (!modes_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No modes.");
    return;
  }
  changed_ = 0;
  const char windowed = Control(Mode) ? static_cast<char>(Control(Mode)->ChoiceGetSel()) : initial_windowed_;
  if (windowed != initial_windowed_) changed_ = 1;
  // A window takes its size from the settings, so the full-screen list has no say while windowed
  // is selected.
  MWinEnableButton(Control(Res), !windowed);
  const int res_pos = Control(Res) ? Control(Res)->ListGetPos() : initial_mode_;
  // The list position counts here if the program runs full screen. From a window, going to full
  // screen has already set changed_ through the mode comparison.
  if (res_pos != initial_mode_ && !eng_main_window_windowed) changed_ = 1;
  // Set before the two lists are refilled, since their string callbacks read entry_.
  entry_ = windowed ? modes_->GetWindowedMode() : modes_->GetMode(res_pos);
  const int n = entry_ ? entry_->num_refresh_rates : 0;
  if (MWinButton* f = Control(Freq)) {
    if (n >= 1) {
      // The index was chosen for the previous mode and may not fit this one: index 3 with 2 rates
      // becomes 1.
      if (freq_index_ < 0) freq_index_ = 0;
      if (freq_index_ >= n) freq_index_ = n - 1;
      f->ListSetStringsCallback(n, FreqListStringsCB, this);
      f->ListSetPos(freq_index_, 0);
      f->Enable();
    } else {
      f->ListSetStringsCallback(0, FreqListStringsCB, this);
      f->SetText("");
      f->Disable();
      freq_index_ = 0;
    }
  }
  // Compared after the clamp, so an index moved by the clamp counts as a change too.
  if (freq_index_ != initial_freq_) changed_ = 1;
  const int m = entry_ ? modes_->GetNumAAEntriesForMode(entry_) : 0;
  if (MWinButton* a = Control(Aa)) {
    if (m >= 1) {
      // Same clamp as for the rates; with no entries the list is emptied and disabled and the
      // index returns to 0.
      if (aa_index_ < 0) aa_index_ = 0;
      if (aa_index_ >= m) aa_index_ = m - 1;
      a->ListSetStringsCallback(m, AAListStringsCB, this);
      a->ListSetPos(aa_index_, 0);
      a->Enable();
    } else {
      a->ListSetStringsCallback(0, AAListStringsCB, this);
      a->SetText("");
      a->Disable();
      aa_index_ = 0;
    }
  }
  if (aa_index_ != initial_aa_) changed_ = 1;
  MWinEnableButton(Control(Change), changed_);
}

// Returns 1 for a button handled here and 0 for others. Mode and Res need no handler of their own
// because UpdateButtons reads their positions straight from the controls.
char SystemCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  if (button == Control(Mode) || button == Control(Res)) {
    UpdateButtons();
  } else if (button == Control(Aa)) {
    AACB(info);
  } else if (button == Control(Freq)) {
    FreqCB(info);
  } else if (button == Control(AaInfo)) {
    AAInfoCB();
  } else if (button == Control(Change)) {
    ChangeCB();
  } else if (button->GetWindow() && button == button->GetWindow()->GetHideButton()) {
    DoneCB();
  } else {
    return 0;
  }
  return 1;
}

void SystemCC::AACB(MWinButtonCallbackInfo* info) {
  // Without info, or with list_state 0, the stored index stays, and UpdateButtons puts the list
  // back to it.
  if (info && info->list_state != 0 && Control(Aa)) aa_index_ = Control(Aa)->ListGetPos();
  UpdateButtons();
}

// A frequency chosen in the list is taken like an antialiasing choice: it
// counts for Change and is the rate the request carries.
void SystemCC::FreqCB(MWinButtonCallbackInfo* info) {
  if (info && info->list_state != 0 && Control(Freq)) freq_index_ = Control(Freq)->ListGetPos();
  UpdateButtons();
}

void SystemCC::AAInfoCB() {
  if (!mwin_) return;
  mwin_->PopupMessage(EngLanguagesGetString("Startup_Antialiasing"), EngLanguagesGetString("Startup_AntialiasingMessage"));
}

// Builds the request from the controls and the stored indexes. It does nothing while no change is
// pending or there is no main window.
void SystemCC::ChangeCB() {
  if (!changed_ || !eng_main_window) return;
  if (!modes_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No modes.");
    return;
  }
  const char windowed = Control(Mode) ? static_cast<char>(Control(Mode)->ChoiceGetSel()) : initial_windowed_;
  const int res_pos = Control(Res) ? Control(Res)->ListGetPos() : initial_mode_;
  const EngResMode* full = modes_->GetMode(res_pos);
  if (!full) return;
  EngWindowResChangeSettings s{};
  s.windowed = windowed;
  // The page has no control for the window size, so a switch to windowed uses the saved one.
  if (windowed) {
    s.width = resolution.window_width;
    s.height = resolution.window_height;
    s.bit_depth = resolution.window_bit_depth;
  } else {
    s.width = full->width;
    s.height = full->height;
    s.bit_depth = full->bit_depth;
  }
  s.x = resolution.window_x;
  s.y = resolution.window_y;
  s.refresh_rate = freq_index_ >= 0 && freq_index_ < full->num_refresh_rates ? full->refresh_rates[freq_index_] : 0;
  // Turns the list position back into samples, for example 2 into 4.
  s.aa = AASamplesFromIndex(aa_index_);
  s.ms_type = 0;
  s.ms_quality = 0;
  s.valid = 1;
  // The object itself is the callback data, so it must still exist when the change has been
  // carried out. DoneCB comes last because it frees the list that full was taken from.
  eng_main_window->ChangeDeviceResolutionOnNextTick(&s, SystemControlResChangeDoneCB, this);
  DoneCB();
}

// Drops entry_ together with the list it was taken from; the string callbacks then return empty
// text. The hook is optional and is called last, when the state is already cleared.
void SystemCC::DoneCB() {
  changed_ = 0;
  entry_ = nullptr;
  delete modes_;
  modes_ = nullptr;
  if (hooks_ && hooks_->options_screen_done) hooks_->options_screen_done(hooks_->context);
}

// The options screen may have closed before the change was carried out, so the page is read afresh
// just when the screens are on and its controls exist.
void SystemCC::ResChangeDoneCB() {
  if (screens_ && screens_->AreOn() && Control(Mode)) StartingCB(nullptr);
}

void SystemControlResChangeDoneCB(void* system) {
  DebugAssertAlt(system != nullptr, "void SystemControlResChangeDoneCB(void *)", "No data");
  if (system) static_cast<SystemCC*>(system)->ResChangeDoneCB();
}

const ENG_CHAR* SystemCC::DisplayModeStringsCB(int entry, MWinButton*, void*) {
  return EngLanguagesGetString(entry == 1 ? "Startup_Windowed" : "Startup_Fullscreen");
}

const ENG_CHAR* SystemCC::FreqListStringsCB(int entry, MWinButton*, void* system) {
  SystemCC* s = static_cast<SystemCC*>(system);
  if (!s || !s->entry_ || entry < 0 || entry >= s->entry_->num_refresh_rates) return "";
  // The text lives in one buffer of the object, so it holds until the next call. Sixteen bytes
  // take a rate of up to nine digits with " Hertz" and the terminator.
  snprintf(s->freq_text_, sizeof(s->freq_text_), "%d Hertz", s->entry_->refresh_rates[entry]);
  return s->freq_text_;
}

const ENG_CHAR* SystemCC::AAListStringsCB(int entry, MWinButton*, void* system) {
  SystemCC* s = static_cast<SystemCC*>(system);
  // Needs both the list and the current entry, as the texts depend on the mode whose levels are
  // shown.
  if (!s || !s->modes_ || !s->entry_) return "";
  return s->modes_->GetAAEntryForModeAsString(s->entry_, entry);
}

const ENG_CHAR* SystemCC::GetFullScreenResModeEntryAsStringCB_Static(int entry, MWinButton*, void* system) {
  SystemCC* s = static_cast<SystemCC*>(system);
  if (!s || !s->modes_) return "";
  return s->modes_->GetFullScreenResModeEntryAsString(entry);
}
