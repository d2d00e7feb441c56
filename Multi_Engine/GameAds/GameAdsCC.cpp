/*
 * Lays out the other-games screen from a table of controls and runs it for the list's current row.
 * StartingCB fills the screen: it looks up the controls, sets the texts, loads and attaches the
 * pictures and picks the download button's label. Stepping to another row moves the list and then
 * runs StartingCB again on the same controls. A button press is only stored by ButtonsCallback;
 * the next TickCB passes it to ProcessButtonCallback, which steps, leaves the screen or starts a
 * link action. The control pointers hold from StartingCB until Back or RemoveVars clears them, and
 * a layout may lack some of the controls.
 */
#include "GameAdsCC.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngLayouts.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscMotion.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "GameAds.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinSeam.h"
#include "MWinWindow.h"
#include "ScreenLayout.h"

namespace {

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const char* const NONE = "MWIN_TEXBUT_NONE";
const MWinTextAlign C = MWIN_ALIGN_CENTRE;

// The desktop layout. Pictures are plain controls that show a texture.
const ScreenLayoutRow kRows[] = {
    {"Title", MWIN_BT_PUSH, NONE, "GAME TITLE", 150, 0, 341, 35, C, 1.6f, 1.74f, nullptr, 0},
    {"Pic1Bg", MWIN_BT_PUSH, "Back1", "", 50, 115, 261, 266, C, 1, 1, nullptr, 0},
    {"Pic1", MWIN_BT_PLAIN, "Back3", "", 52, 117, 257, 262, C, 1, 1, nullptr, 0},
    {"Pic2Bg", MWIN_BT_PUSH, "Back1", "", 327, 115, 261, 266, C, 1, 1, nullptr, 0},
    {"Pic2", MWIN_BT_PLAIN, NONE, "", 329, 117, 257, 262, C, 1, 1, nullptr, 0},
    {"PicCen", MWIN_BT_PLAIN, "Back1", "", 125, 102, 390, 290, C, 1, 1, nullptr, 0},
    {"Desc1", MWIN_BT_PUSH, NONE, "Line 1 of the game description text.", 25, 40, 590, 16, C, 1, 1, nullptr, 0},
    {"Desc2", MWIN_BT_PUSH, NONE, "Line 2 of the game description text.", 25, 60, 590, 16, C, 1, 1, nullptr, 0},
    {"Desc3", MWIN_BT_PUSH, NONE, "Line 3 of the game description text.", 25, 80, 590, 16, C, 1, 1, nullptr, 0},
    {"Download", MWIN_BT_PUSH, DEF, "Instant Download", 77.88f, 400, 130, 30, C, 1, 1, "GameAds_Download", 0},
    {"TellAFriend", MWIN_BT_PUSH, DEF, "Tell A Friend", 219.76f, 400, 130, 30, C, 1, 1, "GameAds_TellAFriend", 0},
    {"Prev", MWIN_BT_PUSH, DEF, "Prev", 361.38f, 400, 95, 30, C, 1, 1, "Common_Previous", 0},
    {"Next", MWIN_BT_PUSH, DEF, "Next", 467.12f, 400, 95, 30, C, 1, 1, "Common_Next", 0},
};
// Also the length of the array of made buttons in CreateCollection, where entry i belongs to
// kRows[i].
const int kNumRows = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));

// The picture controls in the order of GameAdsCC::pics_.
const char* const kPictureIds[6] = {"Pic1Bg", "Pic1", "Pic2Bg", "Pic2", "PicCen", "PicCenBg"};
// Indexes into pics_, in step with kPictureIds. The desktop table above has no PicCenBg row, so
// code using that slot must accept null.
enum { PIC1_BG = 0, PIC1 = 1, PIC2_BG = 2, PIC2 = 3, PIC_CEN = 4, PIC_CEN_BG = 5 };

const char* Text(const char* token, const char* english) { return EngLanguagesGetStringIfExists(token, english); }

// Accepts null, so callers can pass controls that the current layout does not have.
void Show(MWinButton* b, bool on) {
  if (!b) return;
  if (on) {
    b->Show();
  } else {
    b->Hide();
  }
}

// The result indexes the five rows of areas_; a layout number outside 0..4 shares row 0.
int Layout() {
  const int layout = EngLayoutsGetLayout(ENG_LAYOUT_CURRENT);
  return layout >= 0 && layout < 5 ? layout : 0;
}

// A zero or negative scale in the table counts as unset and gives 1, so a picture cannot shrink to
// nothing.
float Scale(float s) { return s <= 0 || s == 1.0f ? 1.0f : s; }

}  // namespace

// ---- the layout

char GameAdsCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "GameAds");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Also by Fernhollow", "GameAds_AlsoText", 1.0f, "Back",
                                        "Common_ButtonGoBack", nullptr);
  if (!MainWin) return 0;
  const ScreenLayoutStyle style = {"Main", 1, 1, 1, 0.7f, 1, 1};
  MWinButton* made[kNumRows];
  if (!ScreenLayoutAddRows(MainWin, kRows, kNumRows, &style, made)) return 0;
  for (int i = 0; i < kNumRows; i++) {
    MWinButton* b = made[i];
    const char* id = kRows[i].id;
    if (!strcmp(id, "Title")) {
      b->SetTextColour(1, 1, 1, 0.8f);
    } else if (!strncmp(id, "Pic", 3)) {
      // The prefix matches the pictures and their background panels alike.
      b->SetTextColour(0, 0, 0, 0.7f);
    } else if (!strncmp(id, "Desc", 4)) {
      b->SetTextColour(0.7f, 0.7f, 0.7f, 1);
    }
  }
  return 1;
}

void GameAdsCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
}

// ---- the handler

GameAdsCC::GameAdsCC(MWinScreens* screens) { SetScreens(screens); }

void GameAdsCC::RemoveVars() {
  GameAdsCollectionController::RemoveVars();
  // A press waiting for the tick belongs to controls that are gone.
  pending_ = nullptr;
  prev_ = next_ = back_ = tell_ = download_ = exit_ = nullptr;
  for (MWinButton*& p : pics_) p = nullptr;
}

void GameAdsCC::CustomiseAppearence(char note_text, float value1, float value2) {
  if (note_text >= 0) note_text_ = note_text;
  if (value1 >= 0) appearance_[0] = value1;
  if (value2 >= 0) appearance_[1] = value2;
}

MWinButton* GameAdsCC::GetControl(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

void GameAdsCC::FindControls() {
  prev_ = GetControl("Prev");
  next_ = GetControl("Next");
  back_ = GetControl("Back");
  tell_ = GetControl("TellAFriend");
  download_ = GetControl("Download");
  // A layout may offer HomePage in place of Download; it then takes the same role, label and
  // action.
  if (!download_) download_ = GetControl("HomePage");
  exit_ = GetControl("Exit");
  for (int i = 0; i < 6; i++) pics_[i] = GetControl(kPictureIds[i]);
}

void GameAdsCC::StartingCB(void*) {
  // Setting the row to itself looks redundant, but it moves an excluded row on to the next
  // included one. If row 5 is current but excluded and row 6 is included, the screen shows row 6.
  GameAdsSetCurGameAd(GameAdsGetCurGameAd());
  const GameAdTexts* texts = GameAdsGetCurrentGameAdTexts();
  const GameAdFilenames* files = GameAdsGetCurrentGameAdFilenames();
  if (!texts || !files || !MainWin) {
    if (screens_) screens_->GoBack();
    return;
  }
  FindControls();
  if (MWinButton* title = GetControl("Title")) {
    const char* suffix = GameAdsIsCurrentAdAnIPhoneApp()        ? "  (iPhone)"
                         : GameAdsIsCurrentAdAnIPadApp()         ? "  (iPad)"
                         : GameAdsIsCurrentAdAnAndroidApp()      ? "  (Android)"
                         : GameAdsIsCurrentAdABlackBerryApp()    ? "  (BlackBerry)"
                                                                 : "";
    // A title holds at most 31 characters and the longest suffix 14, so 45 and the terminator fit.
    char text[64];
    snprintf(text, sizeof(text), "%s%s", texts->title, suffix);
    title->SetText(text);
  }
  for (int i = 0; i < 3; i++) {
    char id[8];
    snprintf(id, sizeof(id), "Desc%d", i + 1);
    if (MWinButton* b = GetControl(id)) b->SetText(texts->lines[i]);
  }

  // Must come before the textures are attached and before the has-alpha test below, because
  // loading a picture can set that flag.
  CreateGraphics();
  // Start from the two-picture arrangement, since the previous row may have hidden these controls;
  // a row with one picture switches to the centred control further down.
  for (int i : {PIC1_BG, PIC1, PIC2_BG, PIC2}) Show(pics_[i], true);
  Show(pics_[PIC_CEN], false);
  Show(pics_[PIC_CEN_BG], false);
  EngTexture* tex1 = GameAdsGetAdTex1P();
  EngTexture* tex2 = GameAdsGetAdTex2P();
  if (pics_[PIC1]) {
    if (tex1->IsOk()) {
      pics_[PIC1]->PictureAttachTextureToButton(tex1, 0);
    } else {
      pics_[PIC1]->PictureReset();
    }
  }
  if (pics_[PIC2]) {
    if (tex2->IsOk()) {
      pics_[PIC2]->PictureAttachTextureToButton(tex2, 0);
    } else {
      pics_[PIC2]->PictureReset();
    }
  }

  if (browse_style_) {
    // Without a Back button in the layout, the window's own hide button does its work.
    if (!back_) back_ = MainWin->GetHideButton();
    if (back_) {
      back_->SetEscapeButtonForParentWindow();
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No back button");
    }
  } else if (exit_) {
    // The timed style: Exit counts down from 3 s, the first time disabled.
    if (!seen_) {
      exit_start_ = eng_main_current_time;
      exit_->Disable();
    } else {
      // A start time 3 s in the past leaves nothing to count, so the next tick enables Exit at
      // once.
      exit_start_ = eng_main_current_time - 3.0;
    }
  }

  throb_ = 0;
  if (download_) {
    if (!colour_saved_) {
      download_->GetTextColour(&download_colour_);
      colour_saved_ = 1;
    }
    // Without a link the label says where the product is found. The tests run in the same order as
    // in ProcessButtonCallback, so label and action agree; change both together.
    if (!GameAdsGetDownloadLinkForCurrentAd()) {
      if (GameAdsIsCurrentAdAnIOSApp()) {
        download_->SetText(Text("GameAds_AppStore", "App Store"));
      } else if (GameAdsIsCurrentAdAnAndroidApp()) {
        download_->SetText(Text("GameAds_PlayStore", "Play Store"));
      } else if (GameAdsIsCurrentAdABlackBerryApp()) {
        download_->SetText(Text("GameAds_BlackBerryWorld", "BlackBerry World"));
      } else {
        download_->SetText(Text("Startup_HomePage", "Home Page"));
      }
    } else if (!download_->GetTextP() || strcmp(download_->GetTextP(), "Download") != 0) {
      // Reached when the button's text is anything but exactly "Download"; a button with that text
      // keeps it and does not pulse.
      download_->SetText(Text("GameAds_Download", "Instant Download"));
      throb_ = 1;
    }
    // A pulse on the previous row may have left the button partly faded.
    download_->SetTransparency(1.0f);
  }

  if (!files->pic2[0]) {
    for (int i : {PIC1_BG, PIC1, PIC2_BG, PIC2}) Show(pics_[i], false);
    Show(pics_[PIC_CEN], true);
    Show(pics_[PIC_CEN_BG], true);
    if (pics_[PIC_CEN]) {
      if (tex1->IsOk()) pics_[PIC_CEN]->PictureAttachTextureToButton(tex1, 0);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No center pic button");
    }
  }
  // Set after the Exit timer was chosen above, so only the first start counts down.
  seen_ = 1;
  // Runs once it is settled which pictures show, because hidden controls are not resized.
  SizePictures();

  // A picture with alpha is drawn without its panel, so the panel of each picture on show is
  // hidden.
  if (GameAdsGetCurrentGameAdVars()->has_alpha) {
    const int pairs[3][2] = {{PIC1_BG, PIC1}, {PIC2_BG, PIC2}, {PIC_CEN_BG, PIC_CEN}};
    for (const auto& p : pairs)
      if (pics_[p[1]] && pics_[p[1]]->shown) Show(pics_[p[0]], false);
  }
  if (GameAdsGetNumAdsIncluded() < 2) {
    Show(prev_, false);
    Show(next_, false);
  } else {
    Show(prev_, true);
    Show(next_, true);
  }
}

void GameAdsCC::SizePictures() {
  const GameAdFilenames* files = GameAdsGetCurrentGameAdFilenames();
  const float sx = Scale(files->width_scale), sy = Scale(files->height_scale);
  Dimension* remembered = areas_[Layout()];
  for (int i = 0; i < 6; i++) {
    MWinButton* b = pics_[i];
    if (!b) continue;
    // Width 0 means not remembered yet. This comes before the hidden test and before any resizing,
    // so the layout's own area is what gets stored.
    if (remembered[i].width == 0) b->GetOrigArea(&remembered[i]);
    if (!b->shown) continue;
    Dimension now;
    b->GetOrigArea(&now);
    const float cx = now.x + now.width / 2, cy = now.y + now.height / 2;
    const float w = remembered[i].width * sx, h = remembered[i].height * sy;
    b->SetOrigPos(cx - w / 2, cy - h / 2, w, h);
  }
}

void GameAdsCC::CreateGraphics() {
  // The old textures go in any case; new ones are loaded only while this screen is the one
  // showing.
  GameAdsDestroyGraphics();
  if (screens_ && screens_->AreScreensOn() && screens_->GetCurrentScreen() == GAME_ADS_SCREEN_ID)
    GameAdsCreateGraphics(0);
}

void GameAdsCC::DestroyGraphics() {
  if (screens_ && screens_->AreScreensOn() && screens_->GetCurrentScreen() == GAME_ADS_SCREEN_ID && MainWin) {
    // Detach the textures before they are freed, so that no control still refers to one.
    for (int i : {PIC1, PIC2, PIC_CEN})
      if (pics_[i]) pics_[i]->PictureReset();
  }
  GameAdsDestroyGraphics();
}

void GameAdsCC::ChangeRow(int direction) {
  // The old row's pictures are released before the list moves on; StartingCB loads the new ones.
  DestroyGraphics();
  if (direction < 0) {
    GameAdsGoToPrevAdNum();
  } else {
    GameAdsGoToNextAdNum();
  }
  StartingCB(nullptr);
}

// Handles one press or key per tick and then returns, as either may have changed the row or left
// the screen.
void GameAdsCC::TickCB() {
  if (pending_) {
    MWinButton* b = pending_;
    // Cleared before the handling, so the press runs once.
    pending_ = nullptr;
    ProcessButtonCallback(b);
    return;
  }
  if (MWinSeamIsKeyDown(MWIN_KEY_LEFT)) {
    // Clearing the key keeps the same press from stepping again in the next tick.
    MWinSeamSetKeyDown(MWIN_KEY_LEFT, 0);
    ChangeRow(-1);
    return;
  }
  if (MWinSeamIsKeyDown(MWIN_KEY_RIGHT)) {
    MWinSeamSetKeyDown(MWIN_KEY_RIGHT, 0);
    ChangeRow(1);
    return;
  }
  if (!browse_style_ && exit_) {
    // Seconds left, shown rounded up: 0.4 s after the start 2.6 remain and the text is "Exit (3)",
    // after 2.5 s it is "Exit (1)". From 3 s on the plain word shows and the button is enabled.
    const double left = 3.0 - (eng_main_current_time - exit_start_);
    const char* word = Text("Common_ButtonExit", "Exit");
    if (left > 0) {
      char text[64];
      snprintf(text, sizeof(text), "%s (%d)", word, static_cast<int>(left) + 1);
      exit_->SetText(text);
    } else {
      exit_->SetText(word);
      exit_->Enable();
    }
  }
  if (download_ && download_->shown && throb_) {
    // An effect value of 0 gives 0.7 and a value of 1 gives full 1.0.
    download_->SetTransparency(0.7f + 0.3f * EngMiscThrobEffect(&throb_angle_, 4.0f * eng_main_frames_per_second,
                                                                  nullptr));
    // A pulse moves on its own: every frame of it is drawn.
    if (eng_main_program) eng_main_program->RenderNeeded();
  }
}

char GameAdsCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // Only one press is kept; a second one before the tick replaces the first.
  pending_ = button;
  return 1;
}

void GameAdsCC::ProcessButtonCallback(MWinButton* b) {
  if (!b || !MainWin) return;
  // b is not null here, so a missing control, whose pointer is null, never matches.
  if (b == prev_) {
    ChangeRow(-1);
  } else if (b == next_) {
    ChangeRow(1);
  } else if (b == back_ || b == MainWin->GetHideButton()) {
    // The pointers are dropped before leaving; the next StartingCB looks them up again.
    prev_ = next_ = back_ = tell_ = download_ = exit_ = nullptr;
    for (MWinButton*& p : pics_) p = nullptr;
    if (screens_) screens_->GoBack();
    if (done_cb_) {
      void (*done)() = done_cb_;
      // Cleared before the call, so it runs once and the callback may set a new one.
      done_cb_ = nullptr;
      done();
    }
  } else if (b == tell_) {
    GameAdsTellAFriendCB();
  } else if (b == download_) {
    if (GameAdsGetDownloadLinkForCurrentAd()) {
      GameAdsDownloadCB();
    } else if (!mwin_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    } else if (GameAdsIsCurrentAdAnIOSApp()) {
      mwin_->PopupMessage(GameAdsIsCurrentAdAnIPadApp()
                              ? "Search the App Store on your iPad for \"Fernhollow\" to find the app."
                              : "Search the App Store on your iPhone for \"Fernhollow\" to find the app.");
    } else if (GameAdsIsCurrentAdAnAndroidApp()) {
      mwin_->PopupMessage("Search Google Play on your Android phone\nor tablet for \"Fernhollow\" to find the app.");
    } else if (GameAdsIsCurrentAdABlackBerryApp()) {
      mwin_->PopupMessage(
          "To get the app, search in the BlackBerry World app\non your BlackBerry device for \"Fernhollow\".");
    } else {
      // Desktop and all-in-one rows without a download link open the product's home page.
      GameAdsHomePageCB();
    }
  } else if (b == exit_) {
    // Only raises the program's exit flag; nothing is torn down from inside this handler.
    if (eng_main_program) eng_main_program->SetExitingFlag();
  }
}
