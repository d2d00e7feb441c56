/*
 * Runs three menu screens: an About page whose window comes from a supplied build function, a
 * scripted text page, and a set of feature pages with picture, arrows and an action button. About
 * finds its buttons by ID and treats them as optional, while the other two create theirs from row
 * tables into controls_. The features screen keeps its pages in a list and the shown one in
 * current_; starting or stepping reloads the picture and then refreshes the buttons. Its back
 * button can be held for a time, which TickCB counts down. Leaving the text or features screen
 * clears its content, so it has to be supplied again before the next visit.
 */
#include "InfoScreens.h"

#include <cstring>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMiscMotion.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinScriptButton.h"
#include "MWinWindow.h"
#include "ScreenLayout.h"
#include "Various.h"

namespace {

const euint kAboutScreen = EngFourCharID("ABOT");
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";
const MWinTextAlign C = MWIN_ALIGN_CENTRE;

const ScreenLayoutStyle kInfoStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
// The rows fill controls_, which is read back through names such as Title and Text, so the order
// here must match those indices. The text area sits 8 inside its frame on every side: 83 = 75 + 8
// and 474 = 490 - 16.
const ScreenLayoutRow kInfoRows[InfoCollectionController::kNumControls] = {
    {"Title", MWIN_BT_PUSH, kNone, "TITLE", 80, 18, 480, 18, C, 1.3f, 1.42f, nullptr, 0},
    {"Back", MWIN_BT_PUSH, kDef, "Back", 270, 435, 100, 35, C, 0, 0, "Common_ButtonGoBack", 0},
    {"TextFrame", MWIN_BT_PUSH, "Back3", "", 75, 45, 490, 380, C, 0, 0, nullptr, 0},
    {"Text", MWIN_BT_SCRIPT, kNone, nullptr, 83, 53, 474, 364, C, 0, 0, nullptr, 0},
};

const ScreenLayoutStyle kFeaturesStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
// The picture lies inside its frame with a margin of 1 at the sides and 3 above and below, so the
// two rows must be moved together. The heading fills the space between the arrows, with a gap of 5
// at either end.
const ScreenLayoutRow kFeaturesRows[FeaturesCollectionController::kNumControls] = {
    {"Title", MWIN_BT_STATIC, "Back1", "FEATURE", 55, 15, 530, 45, C, 1.6f, 1.74f, nullptr, 0},
    {"Bg", MWIN_BT_PUSH, "Back1", "", 55, 65, 530, 400, C, 0.9f, 1.8f, nullptr, 0},
    {"Heading", MWIN_BT_STATIC, "Black", "Heading", 105, 75, 430, 35, C, 1.3f, 1.42f, nullptr, 0},
    {"PicFrame", MWIN_BT_STATIC, "Back3", "", 74, 127, 492, 281, C, 0, 0, nullptr, 0},
    {"Pic", MWIN_BT_STATIC, "Black", "", 75, 130, 490, 275, C, 0, 0, nullptr, 0},
    {"Prev", MWIN_BT_PUSH, kDef, "<", 75, 75, 25, 35, C, 0, 0, nullptr, 0},
    {"Next", MWIN_BT_PUSH, kDef, ">", 540, 75, 25, 35, C, 0, 0, nullptr, 0},
    {"Action", MWIN_BT_PUSH, kDef, "Action", 65, 425, 125, 30, C, 0, 0, nullptr, 0},
    {"Done", MWIN_BT_PUSH, kDef, "Back", 515, 425, 60, 30, C, 0, 0, nullptr, 0},
};

// Returns null without touching *window when the collection cannot be made, so callers test the
// result before they use the window.
MWinCollection* BuildPlainScreen(MWin* mwin, const char* name, MWinCollectionController* c, MWinWindow** window) {
  MWinCollection* coll = ScreenLayoutAddCollection(mwin, nullptr, name);
  if (!coll) return nullptr;
  *window = ScreenLayoutAddPlainWindow(coll, c);
  return coll;
}

}  // namespace

// ---- About ----

AboutCC::AboutCC(MWinScreens* screens, BuildLayout build, const AboutGameHooks* hooks) : build_(build), hooks_(hooks) {
  SetScreens(screens);
}

char AboutCC::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  if (!build_) return 0;
  MainWin = build_(mwin, this, &collection_);
  return collection_ != nullptr;
}

void AboutCC::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
}

// Gives null for a missing window as well, so callers need one test for both cases.
MWinButton* AboutCC::Find(const char* id) const { return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr; }

// A true result also proves that hooks_ is set, which lets ButtonsCallback use hooks_ without
// testing it again.
char AboutCC::InGame() const { return hooks_ && hooks_->game_mode && hooks_->game_mode(hooks_->context) == 3; }

void AboutCC::StartingCB(void*) {
  // Despite its name, first_start_ marks a start that is under way. From the menus the first pass
  // sets it and goes to the main screen and back here; the second pass finds it set, skips this
  // block, fills in the buttons and clears it. Without the flag the detour would repeat without
  // end. In a game there is no detour: the buttons are centred and the same pass carries on.
  if (!first_start_) {
    first_start_ = 1;
    if (!InGame()) {
      // Opened from the menus: the main screen becomes the one Back returns to.
      if (screens_) {
        screens_->GotoScreen(EngFourCharID("MAIN"), nullptr);
        screens_->GotoScreen(kAboutScreen, nullptr);
      }
      return;
    }
    if (MainWin) MainWin->CenterAllShownButtons(1, 1);
  }
  // Escape goes to the Done button if the layout has one, otherwise to the window's hide button.
  // ButtonsCallback treats the two alike.
  if (MWinButton* done = Find("Done")) {
    done->SetEscapeButtonForParentWindow();
  } else if (MainWin && MainWin->GetHideButton()) {
    MainWin->SetEscapeButton(MainWin->GetHideButton());
  }
  if (MWinButton* v = Find("Version")) {
    // The number is padded to six characters with two decimals, so 1.5 is shown as 1.50 with extra
    // spaces before it.
    v->SetTextPrintf("%s %6.2f", EngLanguagesGetString("Startup_Version"), static_cast<double>(MainGetGameVersion()));
  }
  if (MWinButton* t = Find("Title")) t->SetText(MainGetGameName());
  first_start_ = 0;
}

char AboutCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  const char* id = button->GetID();
  if ((MainWin && button == MainWin->GetHideButton()) || strcmp(id, "Done") == 0) {
    // In a game, closing is left to the game's hook and the screen is not changed here; from the
    // menus it leads to the main screen.
    if (InGame()) {
      if (hooks_->options_screen_done) hooks_->options_screen_done(hooks_->context);
    } else if (screens_) {
      screens_->GotoScreen(EngFourCharID("MAIN"), nullptr);
    }
    return 1;
  }
  if (strcmp(id, "Home") == 0 || strcmp(id, "Forums") == 0) {
    VariousGoOnlineToFernhollow(mwin_, nullptr, strcmp(id, "Home") == 0 ? "hearts" : "hearts/forum", 0, 0, 1, 0);
    return 1;
  }
  if (strcmp(id, "Logs") == 0) {
    if (screens_) screens_->GotoScreen(EngFourCharID("mLOG"), nullptr);
    return 1;
  }
  return 0;
}

// ---- Information ----

char InfoCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = BuildPlainScreen(mwin, "Info", this, &MainWin);
  if (!collection_) return 0;
  // A failure here is logged but the screen is still created, which is why later code tests the
  // controls before using them.
  if (!ScreenLayoutAddRows(MainWin, kInfoRows, kNumControls, &kInfoStyle, controls_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  }
  if (controls_[Title]) controls_[Title]->SetTextColour(1, 1, 1, 0.75f);
  return 1;
}

void InfoCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

void InfoCC::StartingCB(void*) {
  // The cast relies on the Text row being of type MWIN_BT_SCRIPT; changing that type in the table
  // would make it invalid.
  if (auto* s = static_cast<MWinScriptButton*>(Control(Text))) {
    s->SetStyle(1, 1, 1, 1, 0.9f, 1.2f);
    s->SetStyle(2, 1, 1, 0.3176f, 0.9f, 1.1f);
    s->SetStyle(3, 1, 0.9255f, 0.8902f, 0.8f, 1);
    s->SetScriptText(script_);
  }
  if (Control(Title)) Control(Title)->SetText(title_ ? title_ : "");
  if (Control(Back)) Control(Back)->SetEscapeButtonForParentWindow();
}

char InfoCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button || button != Control(Back)) return 0;
  // Both pointers are dropped, not freed, so the caller keeps ownership of the texts. If the
  // screen is opened again without new ones, the title is empty.
  title_ = nullptr;
  script_ = nullptr;
  if (screens_) screens_->GoBack();
  return 1;
}

// ---- Features ----

char FeaturesCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = BuildPlainScreen(mwin, "Features", this, &MainWin);
  if (!collection_) return 0;
  if (!ScreenLayoutAddRows(MainWin, kFeaturesRows, kNumControls, &kFeaturesStyle, controls_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  }
  if (controls_[Title]) controls_[Title]->SetTextColour(1, 1, 1, 0.8f);
  if (controls_[Bg]) controls_[Bg]->SetTextColour(0, 0, 0, 0.7f);
  if (controls_[Heading]) controls_[Heading]->SetTextColour(1, 1, 1, 0.75f);
  return 1;
}

void FeaturesCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

FeaturesCC::FeaturesCC(MWinScreens* screens) { SetScreens(screens); }

// This reaches the Pic button through DestroyGraphics, so the controls must still exist or have
// been cleared by RemoveVars by then.
FeaturesCC::~FeaturesCC() { RemoveAllFeatures(); }

void FeaturesCC::Setup(char keep_arrows_enabled, char later_wording) {
  keep_arrows_ = keep_arrows_enabled;
  later_wording_ = later_wording;
}

// Appends a page and copies its texts, so the caller's strings need not last. The id is not
// checked for duplicates.
char FeaturesCC::AddFeature(euint id, const ENG_CHAR* title, const ENG_CHAR* heading, const ENG_CHAR* picture,
                            const ENG_CHAR* action, const ENG_CHAR* address) {
  FeatureInfo f;
  // The index equals the place in the list. That holds because pages are added at the end and
  // removed all together; removing a single one would break Step and the arrow tests.
  f.index = static_cast<EngInt32>(features_.size());
  f.id = id;
  // The order of this array fixes the meaning of has[]: 0 title, 1 heading, 2 picture, 3 action, 4
  // address. It must match fields below and the numbers used by the other methods. has[] records
  // whether a text was given at all, which an empty string could not show.
  const ENG_CHAR* texts[5] = {title, heading, picture, action, address};
  std::string* fields[5] = {&f.title, &f.heading, &f.picture, &f.action, &f.address};
  for (int i = 0; i < 5; i++) {
    f.has[i] = texts[i] != nullptr;
    if (texts[i]) *fields[i] = texts[i];
  }
  features_.push_back(std::move(f));
  return 1;
}

void FeaturesCC::RemoveAllFeatures() {
  features_.clear();
  DestroyGraphics();
  current_ = -1;
}

// The first page with the id wins. Like SetCurrentFeatureNum it changes current_ alone; the
// picture and buttons follow when the screen starts. An unknown id leaves the current page as it
// was.
char FeaturesCC::SetCurrentFeatureFromID(euint id) {
  for (const FeatureInfo& f : features_) {
    if (f.id == id) {
      current_ = f.index;
      return 1;
    }
  }
  // Unpacks the id for the log from the top byte down, so 0x41424344 is written as ABCD.
  const char text[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                        static_cast<char>(id), 0};
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find feature <%s>.", text);
  return 0;
}

char FeaturesCC::SetCurrentFeatureNum(int index) {
  if (index < 0 || index >= GetNumFeatures()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid feature number %d.", index);
    return 0;
  }
  current_ = index;
  return 1;
}

// The pointer leads into the vector, so it must not be kept across AddFeature or
// RemoveAllFeatures. An index of -1, meaning no page chosen, gives null.
const FeatureInfo* FeaturesCC::GetFeature(int index) const {
  for (const FeatureInfo& f : features_) {
    if (f.index == index) return &f;
  }
  return nullptr;
}

// Must be called once the features screen is showing. A wait of 5 set at time 100 stores 105 in
// back_enabled_at_; zero there means no wait, and a zero or negative wait ends a running one.
void FeaturesCC::SetTimeToWaitBeforeBackButtonEnabled(double seconds) {
  if (!screens_ || !screens_->AreOn() || screens_->GetCurrentScreen() != FEATURES_SCREEN_ID) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not in features screen.");
    return;
  }
  if (seconds <= 0) {
    if (Control(Done)) Control(Done)->Enable();
    back_enabled_at_ = 0;
  } else {
    if (Control(Done)) Control(Done)->Disable();
    back_enabled_at_ = eng_main_current_time + seconds;
  }
}

char FeaturesCC::CreateGraphics() {
  const FeatureInfo* f = GetFeature(current_);
  // A page without a picture counts as success. This returns before the old picture is destroyed,
  // so a caller changing pages must call DestroyGraphics first, as Step does.
  if (!f || !f->has[2] || f->picture.empty()) return 1;
  DestroyGraphics();
  picture_ = new EngTexture();
  if (!picture_->LoadFromFile(f->picture.c_str(), 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load <%s>.", f->picture.c_str());
    DestroyGraphics();
    return 0;
  }
  return 1;
}

void FeaturesCC::DestroyGraphics() {
  // The button lets go of the texture before it is deleted, so it is not left pointing at freed
  // memory.
  if (MWinButton* pic = Control(Pic)) pic->PictureReset();
  delete picture_;
  picture_ = nullptr;
}

void FeaturesCC::StartingCB(void*) {
  // With no page chosen the first is shown. If the list is empty, GetFeature(0) gives null and
  // UpdateButtons shows blank texts without arrows.
  if (current_ < 0) current_ = 0;
  CreateGraphics();
  if (MWinButton* done = Control(Done)) {
    done->SetText(later_wording_ ? "Maybe Later" : "Back");
    const Dimension* a = done->GetOrigArea();
    // The right edge is kept while the width follows the new text. From x 515 and width 60 the
    // edge is 575; a text 80 wide gives a width of 110 and an x of 465. The text must be set
    // before it is measured.
    const float right = a->x + a->width;
    const float w = done->GetTextWidth() + 30;
    done->SetOrigPos(right - w, a->y, w, a->height);
    done->SetEscapeButtonForParentWindow();
  }
  // With one page or none the arrows are hidden, and the action button is lined up with the place
  // where the left one stood.
  if (GetNumFeatures() <= 1 && Control(Action) && Control(Prev)) {
    Control(Action)->SetOrigXPos(Control(Prev)->GetOrigArea()->x);
  }
  UpdateButtons();
}

void FeaturesCC::UpdateButtons() {
  const FeatureInfo* f = GetFeature(current_);
  if (Control(Title)) Control(Title)->SetText(f && f->has[0] ? f->title.c_str() : "");
  if (Control(Heading)) Control(Heading)->SetText(f && f->has[1] ? f->heading.c_str() : "");
  if (MWinButton* a = Control(Action)) {
    if (f && f->has[3] && !f->action.empty()) {
      a->SetText(f->action.c_str());
      a->SetOrigWidth(a->GetTextWidth() + 30);
      a->Show();
    } else {
      a->SetText("");
      a->Hide();
    }
  }
  MWinButton* prev = Control(Prev);
  MWinButton* next = Control(Next);
  if (!f || GetNumFeatures() < 2) {
    if (prev) prev->Hide();
    if (next) next->Hide();
  } else {
    if (prev) prev->Show();
    if (next) next->Show();
    // Without keep_arrows_ the arrows stop at the first and last page. With it they are left
    // enabled there, and Step wraps round.
    if (!keep_arrows_) {
      if (prev) {
        if (current_ == 0) prev->Disable(); else prev->Enable();
      }
      if (next) {
        if (current_ == GetNumFeatures() - 1) next->Disable(); else next->Enable();
      }
    }
  }
  if (MWinButton* pic = Control(Pic)) {
    pic->SetBackTexButToNone();
    if (picture_ && picture_->IsOk()) {
      pic->PictureAttachTextureToButton(picture_, 0);
    } else {
      pic->PictureReset();
    }
  }
}

void FeaturesCC::TickCB() {
  if (back_enabled_at_ == 0) return;
  MWinButton* action = Control(Action);
  if (eng_main_current_time >= back_enabled_at_) {
    if (Control(Done)) Control(Done)->Enable();
    back_enabled_at_ = 0;
    // The throb can end at any strength, so full opacity is restored when the wait is over.
    if (action) action->SetTransparency(1);
  } else {
    // The action throbs every frame until the back button comes.
    if (action) {
      action->SetTransparency(0.7f + 0.3f * EngMiscThrobEffect(&throb_phase_, 3 * eng_main_frames_per_second, nullptr));
    }
    // With an action button a tick is asked for at once to keep the throb moving; without one, the
    // end of the wait is soon enough.
    EngMainTickNeededBy(action ? eng_main_current_time : back_enabled_at_);
  }
}

void FeaturesCC::Step(int direction) {
  const int n = GetNumFeatures();
  if (n < 1) return;
  // Adding n keeps the sum from going negative. With three pages, going back from 0 gives (0 - 1 +
  // 3) % 3 = 2, and going on from 2 gives 6 % 3 = 0. The test above prevents division by zero.
  current_ = (current_ + direction + n) % n;
  DestroyGraphics();
  CreateGraphics();
  UpdateButtons();
}

char FeaturesCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == Control(Done)) {
    // During the wait the press is taken as handled but does nothing, so the screen stays open
    // even if the event arrives while the button is disabled.
    if (back_enabled_at_ != 0) return 1;
    RemoveAllFeatures();
    if (screens_) screens_->GoBack();
    return 1;
  }
  if (button == Control(Prev) || button == Control(Next)) {
    Step(button == Control(Prev) ? -1 : 1);
    return 1;
  }
  if (button == Control(Action)) {
    const FeatureInfo* f = GetFeature(current_);
    // A page without an address still counts the press as handled. Going online does not leave the
    // screen or end the wait.
    if (f && f->has[4] && !f->address.empty()) VariousGoOnline(mwin_, nullptr, f->address.c_str(), 0, 0, 1, 0);
    return 1;
  }
  return 0;
}
