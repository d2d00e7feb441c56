/*
 * Runs the start screen "uUSR", which offers to continue with the last player, and supplies the
 * title picture, title button and language flag code that the other player screens call.
 * StartingCB asks UserLoadCC about the last player, sets the buttons to match, places the splash
 * and may set auto_continue_time_. TickCB then calls ContinueCB when that time comes, the same
 * path as the Continue button. The title graphics are two globals shared by the screens:
 * UsersControlCreateGraphics loads them when they are not there yet, and
 * UsersControlSetupTitleButton attaches whichever is loaded, so it has to come second.
 */
#include "UsersScreen.h"

#include <cstdio>
#include <cstring>

#include "Country.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngLayouts.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngPicture.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "Modules.h"
#include "Resolution.h"
#include "Splash.h"
#include "UserClass.h"
#include "UserLoad.h"
#include "UserNew.h"
#include "UserScreens.h"
#include "ScreenLayout.h"

// Shared by every screen that calls UsersControlSetupTitleButton. Buttons are given the address of
// these objects, so destroying the graphics affects all of them at once.
EngTexture uc_title_text_tex("UC Title");
EngPicture uc_title_text_epic;

namespace {

// Layout units added to the Continue button's width before its flag is
// placed beside it.
const float kFlagClearance = 5.0f;

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

// Bridges the button's plain callback to the UsersCC that StartingCB registered as user data.
void ContinueExtraRenderCB(MWinButton* button, Dimension*, MWinTextureState, int, void* user) {
  DebugAssertAlt(user != nullptr, __PRETTY_FUNCTION__, "No user data");
  if (user) static_cast<UsersCC*>(user)->ContinueExtraRenderCB(button);
}

// Compares the end of the name without regard to case: for "title.JPG" and ".jpg" it starts at 9 -
// 4 = 5. The length test comes first, as n - e would wrap around for a name shorter than the
// extension.
char HasExtension(const char* file, const char* ext) {
  const size_t n = strlen(file), e = strlen(ext);
  return n >= e && strcasecmp(file + n - e, ext) == 0;
}

void ShowIf(MWinButton* b, char on) {
  if (!b) return;
  if (on) {
    b->Show();
  } else {
    b->Hide();
  }
}

// The splash picture names its own files, which the modules' picture table
// does not know: they are loaded as they are named.
char KeepSplashFilesCB(const ENG_CHAR*, const ENG_CHAR* filename, ENG_CHAR* out, EngInt32 out_size) {
  if (!filename || strncmp(filename, "Splash", 6) != 0) return 0;
  // The caller may pass no buffer; the name still counts as handled.
  if (out && out_size > 0) EngSafeStrcpy(out, filename, static_cast<size_t>(out_size));
  return 1;
}

}  // namespace

// ---- the title graphics

char UsersControlCreateGraphics() {
  const UserModule& mod = mwm_user_mod.mod;
  // Set before SplashCreateGraphics below, so that the splash file names are already kept when its
  // pictures are loaded.
  ModulesSetEngPictureTextureFileOverwriteCB(KeepSplashFilesCB);
  if (mod.title_kind == 1 && mwm_get_item_filename_cb) {
    const char* file = mwm_get_item_filename_cb(MODULES_ITEM_TITLE_PICTURE);
    // The IsOk test makes repeated calls harmless: each screen calls this when it starts, and a
    // texture that is already loaded is not read again.
    if (file && file[0] && !uc_title_text_tex.IsOk()) {
      if (mod.title_alpha) {
        // The extension picks the last argument: "title.jpg" is loaded with 3, "title.png" with 2.
        // JPEG files carry no alpha channel of their own.
        const char plain = HasExtension(file, ".jpg") || HasExtension(file, ".jpeg") || HasExtension(file, ".bmp");
        uc_title_text_tex.LoadFromFile(file, 1, plain ? 3 : 2);
      } else {
        uc_title_text_tex.LoadFromFile(file, 0, 0);
      }
    }
  } else if (mod.title_kind == 2 && mwm_get_item_filename_cb) {
    const char* file = mwm_get_item_filename_cb(MODULES_ITEM_TITLE_ANIMATED);
    if (file && file[0] && uc_title_text_epic.GetNumSets() == 0) {
      // The graphics are created only from a picture that loaded; after a failure there are still
      // no sets, so the next call tries again.
      if (uc_title_text_epic.LoadFromFile(nullptr, file, 0, 0)) uc_title_text_epic.CreateGraphics();
    }
  }
  if (mod.show_splash) SplashCreateGraphics();
  return 1;
}

// Frees the splash as well as both title forms. The loading guards see empty objects afterwards,
// so UsersControlCreateGraphics can load them anew.
void UsersControlDestroyGraphics() {
  uc_title_text_tex.Destroy();
  uc_title_text_epic.DestroyGraphics();
  uc_title_text_epic.Destroy();
  SplashDestroyGraphics();
}

// Gives the title button its picture, place and optional text. A rectangle from the module wins
// outright; otherwise size comes from the current layout and the title is centred on x = 320. With
// keep_position set, only the button's present y is kept, since x, width and height are replaced
// in either case.
void UsersControlSetupTitleButton(MWinButton* button, char keep_position) {
  if (!button) return;
  const UserModule& mod = mwm_user_mod.mod;
  button->SetBackTexButToNone();
  // The texture is preferred; the animated picture is used only without one. With neither, the
  // button stays without a picture and may still get a text below.
  if (uc_title_text_tex.IsOk()) {
    button->PictureAttachTextureToButton(&uc_title_text_tex, 0);  // alpha blending: the title has its own alpha
  } else if (uc_title_text_epic.GetNumSets() > 0) {
    button->PictureAttachPictureToButton(&uc_title_text_epic, 1);
  }
  // Width and height must both be positive for the rectangle to count, so an unset one falls
  // through to the computed place.
  if (mod.title_rect[2] > 0 && mod.title_rect[3] > 0) {
    button->SetOrigPos(mod.title_rect[0], mod.title_rect[1], mod.title_rect[2], mod.title_rect[3]);
  } else {
    static const float widths[5] = {400, 620, 400, 460, 360};
    static const float heights[5] = {90, 65, 90, 60, 75};
    if (!keep_position) button->SetOrigPos(110, 0, 420, 80);
    Dimension d;
    button->GetOrigArea(&d);
    int layout = EngLayoutsGetLayout(ENG_LAYOUT_CURRENT);
    // Keeps the index within the five table entries; an unknown layout uses the first.
    if (layout < 0 || layout > 4) layout = 0;
    d.width = widths[layout];
    d.height = heights[layout];
    if (mod.title_width_factor > 0) d.width *= mod.title_width_factor;
    if (mod.title_height_factor > 0) {
      const float h = d.height * mod.title_height_factor;
      // Shrinks or grows around the middle: from y = 0 and height 90, a factor of 0.5 gives height
      // 45 and y = 22.5.
      d.y += (d.height - h) / 2;
      d.height = h;
    }
    // Done after the width factor, or the title would be off centre. A width of 620 gives x = 10,
    // one of 400 gives x = 120.
    d.x = 320 - d.width / 2;
    button->SetOrigPos(d.x, d.y, d.width, d.height);
  }
  if (mod.title_on_texture_button) {
    // Undoes the reset to no background at the top, and so has to come after it.
    if (mod.title_texture_button[0]) button->SetBackTexButToTexBut(mod.title_texture_button);
    const char* text = mwm_get_item_filename_cb ? mwm_get_item_filename_cb(MODULES_ITEM_TITLE_TEXT) : nullptr;
    if (text) button->SetText(text);
    if (mod.title_text_scale[0] != 0) button->SetTextScale(mod.title_text_scale[0], mod.title_text_scale[1]);
    // An alpha of 0 means that no colour was given, and the button keeps the one it has.
    if (mod.title_text_colour[3] > 0)
      button->SetTextColour(mod.title_text_colour[0], mod.title_text_colour[1], mod.title_text_colour[2],
                            mod.title_text_colour[3]);
  }
}

// Shows the flag of the current language, or hides the button when there is no choice of language
// to offer. A language without a known flag leaves the button visible but without a picture.
void UsersUpdateFlag(MWin* mwin, MWinButton* button) {
  if (!mwin || !button) return;
  if (!mwm_user_mod.mod.show_language_button || EngLanguagesGetNumberOfLanguages() < 2) {
    button->Hide();
    return;
  }
  button->Show();
  const int num = CountryGetCountryNumFromCode(EngLanguagesGetCurrentLanguageFlagCode(), 0);
  if (num < 0) {
    button->PictureReset();
    return;
  }
  TexCoords tc;
  button->PictureAttachTextureToButton(CountryGetFlagsTexture(), 0);
  // The flags share one texture, so the attached texture must be narrowed to the part that holds
  // this flag.
  if (CountryGetFlagTextureCoordinates(num, &tc)) button->PictureSetTextureCoordinates(tc.s0, tc.t0, tc.s1, tc.t1);
}

char UsersControlSplashWaitCB(double, void*) { return 0; }

// ---- the layout

char UsersCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "Users");
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (!MainWin) return 0;
  const char* def = "MWIN_TEXBUT_DEFAULT";
  Continue = MainWin->AddButton("Continue", MWIN_BT_PUSH, def, Text("Common_ButtonContinue", "Continue"), 215, 430, 210,
                                35);
  New = MainWin->AddButton("New", MWIN_BT_PUSH, def, Text("Users_New", "Setup Player"), 15, 430, 120, 35);
  Manage = MainWin->AddButton("Manage", MWIN_BT_PUSH, def, Text("Users_Load", "Load Player"), 15, 385, 120, 35);
  Device = MainWin->AddButton("Device", MWIN_BT_PUSH, def, Text("Users_Device", "Device"), 505, 385, 120, 35);
  Exit = MainWin->AddButton("Exit", MWIN_BT_PUSH, def, Text("Users_Exit", "Exit Game"), 505, 430, 120, 35);
  TitlePic = MainWin->AddButton("TitlePic", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE", "", 170, 10, 300, 90);
  // The place given here is temporary: StartingCB lays this button over Continue.
  LoadProgress = MainWin->AddButton("LoadProgress", MWIN_BT_PUSH, "Back3", Text("Common_Loading", "Loading: 0%"), 375,
                                    445, 75, 30);
  AlwaysLoad = MainWin->AddButton("AlwaysLoad", MWIN_BT_CHECKBOX, "MWIN_TEXBUT_NONE",
                                  Text("Users_AlwaysLoad", "Always Load This Player:"), 215, 410, 210, 15);
  LangFlag = MainWin->AddButton("LangFlag", MWIN_BT_PUSH, "Main", "", 595, 5, 40, 35);
  if (!Continue || !New || !Manage || !Device || !Exit || !TitlePic || !LoadProgress || !AlwaysLoad || !LangFlag) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  for (MWinButton* b : {Continue, New, Manage, Device, Exit, TitlePic, LoadProgress, AlwaysLoad, LangFlag}) {
    b->SetFont("Main");
    b->SetTextColour(1, 1, 1, 0.7f);
    b->SetTextScale(1, 1);
    b->SetTextAlign(MWIN_ALIGN_CENTRE);
  }
  TitlePic->SetTextColour(0, 0, 0, 0.7f);
  TitlePic->SetTextScale(0.7f, 1);
  AlwaysLoad->SetTextScale(0.9f, 0.95f);
  AlwaysLoad->SetButtonColour(1, 1, 1, 0.354f);
  LangFlag->SetTextAlign(MWIN_ALIGN_RIGHT);
  return 1;
}

// Leaves the buttons themselves alone and only drops the pointers to them.
void UsersCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Continue = New = Manage = Device = Exit = TitlePic = LoadProgress = AlwaysLoad = LangFlag = nullptr;
}

// ---- the handler

UsersCC::UsersCC(MWinScreens* screens, UserScreens* users) : users_(users) {
  SetScreens(screens);
  DebugAssert(users != nullptr, "UsersCC::UsersCC(MWinScreens *, UserScreens *)", "No user screens");
  RemoveVars();
}

void UsersCC::StartingCB(void*) {
  // 0.0 means that no automatic continue is pending. Reset before the early return below, so a
  // time left from an earlier visit cannot fire.
  auto_continue_time_ = 0.0;
  const UserModule& mod = mwm_user_mod.mod;
  if (!mwm_get_item_filename_cb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Users module is not setup");
    return;
  }
  if (AlwaysLoad) AlwaysLoad->CheckboxSet(0, 0);
  if (!Continue) DebugErrorAlt(__PRETTY_FUNCTION__, "No continue button.");
  if (!LoadProgress) DebugErrorAlt(__PRETTY_FUNCTION__, "No load progress button.");
  if (Continue) {
    // The leading :: is needed: inside the class, the plain name would find the member function
    // and not the callback above.
    Continue->SetExtraRenderCB(::ContinueExtraRenderCB, 0, this);
    if (LoadProgress) {
      Dimension d;
      Continue->GetOrigArea(&d);
      // One unit larger on each side, so that it covers Continue fully: 215, 430, 210, 35 becomes
      // 214, 429, 212, 37.
      LoadProgress->SetOrigPos(d.x - 1, d.y - 1, d.width + 2, d.height + 2);
    }
  }
  UserLoadCC* load = users_ ? users_->GetUserLoadCC() : nullptr;
  char always = 0;
  char last_ok = 0;
  if (load) {
    load->SetupUserNameList();
    if (Manage) {
      if (load->GetNumUsers() > 0) {
        Manage->Enable();
      } else {
        Manage->Disable();
      }
    }
    // Fills always and country_code_ as well, so both are read only after this call.
    last_ok = load->IsLastUserLoadedOk(&always, country_code_);
    // Looked up here rather than at every frame drawn, so that a code without
    // a flag (a player of no country) is logged once.
    country_num_ = country_code_[0] ? CountryGetCountryNumFromCode(country_code_, 1) : -1;
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No ul_cc.");
  }
  if (last_ok) {
    // One byte longer than the stored name, which may have no closing zero.
    char last[sizeof(resolution.last_player) + 1];
    memcpy(last, resolution.last_player, sizeof(resolution.last_player));
    last[sizeof(resolution.last_player)] = 0;
    char text[128];
    snprintf(text, sizeof(text), "%s: %s", Text("Users_ContinuePlayer", "Continue Player"), last);
    if (Continue) {
      Continue->SetText(text);
      Continue->Show();
    }
    ShowIf(AlwaysLoad, 1);
  } else {
    if (Continue) {
      Continue->SetText(Text("Users_ContinuePlayer", "Continue User"));
      Continue->Hide();
    }
    ShowIf(AlwaysLoad, 0);
  }
  // A splash that is already on is left running and is not set up or started again.
  if (!SplashIsOn() && mod.show_splash) {
    SplashSetupPicture(nullptr, "Splash.ttx", nullptr, nullptr, 0, 0, nullptr, UsersControlSplashWaitCB, nullptr,
                       this);
    const float w = 240 * eng_main_window_x_widescreen_ratio, h = 240;
    float top = 0, bottom = 480;
    Dimension d;
    if (TitlePic && TitlePic->GetOrigArea(&d)) top = d.y + d.height;
    if (AlwaysLoad && AlwaysLoad->GetOrigArea(&d)) bottom = d.y;
    // Centres the 240-unit-high splash between the title and the always-load box. With a title
    // ending at 100 and the box at 410, the top is 100 + 155 - 120 = 135. The width follows the
    // widescreen ratio and is centred on 320.
    SplashSetPictureDimension(320 - w / 2, top + (bottom - top) / 2 - 120, w, h, 1);
    SplashStart();
    SplashShowNow();
  }
  // The language flag takes the flags picture as its own; the last player's
  // flag beside Continue loads it when first drawn.
  if (mod.show_language_button && EngLanguagesGetNumberOfLanguages() >= 2) CountryCreateGraphics();
  UsersControlCreateGraphics();
  UsersControlSetupTitleButton(TitlePic, 0);
  UsersUpdateFlag(mwin_, LangFlag);
  ShowIf(LoadProgress, 0);
  ShowIf(Device, 0);
  if (last_ok && always) {
    // The player is about to be loaded unasked, so everything that could start another action is
    // hidden first.
    for (MWinButton* b : {Manage, Exit, Device, New, Continue, LangFlag}) ShowIf(b, 0);
    if (AlwaysLoad) {
      // Ticked although hidden, because ContinueCB reads the box to decide whether the player
      // stays marked for automatic loading.
      AlwaysLoad->CheckboxSet(1, 0);
      AlwaysLoad->Hide();
    }
    SplashShowNow();
    auto_continue_time_ = EngMainUpdateCurrentTime() + 0.1;
  } else if (AlwaysLoad) {
    AlwaysLoad->CheckboxSet(0, 0);
  }
}

void UsersCC::TickCB() {
  // Another screen may be current while a time is still pending; nothing is loaded or advanced
  // then.
  if (!screens_ || screens_->GetCurrentScreen() != EngFourCharID("uUSR")) return;
  SplashTick();
  if (auto_continue_time_ != 0.0 && eng_main_current_time >= auto_continue_time_) {
    // Cleared before the call, so a load that fails is not tried again on every tick.
    auto_continue_time_ = 0.0;
    ContinueCB();
  } else if (auto_continue_time_ != 0.0) {
    // Asks for a tick when the time is due, so that the wait ends even if nothing else happens.
    EngMainTickNeededBy(auto_continue_time_);
  }
}

void UsersCC::RenderCB(MWinRenderStage stage) {
  // Draws in one render stage only, and only while this screen is the current one; the splash
  // would otherwise be drawn over other screens.
  if (stage != 1 || !screens_ || screens_->GetCurrentScreen() != EngFourCharID("uUSR")) return;
  SplashRender(0);
}

char UsersCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // A null button would match any member that RemoveVars has cleared.
  if (!button) return 0;
  if (button == Continue) {
    ContinueCB();
  } else if (button == New) {
    NewCB();
  } else if (button == Manage) {
    LoadCB();
  } else if (button == LangFlag) {
    return 1;  // the language button is off in this game (one language)
  } else if (button == Exit) {
    SplashEnd();
    EngMiscCloseProgram();
  } else {
    return 0;
  }
  return 1;
}

// Loads the last player, for the button as well as for the automatic continue. Success ends the
// splash and clears the input, so that a key or click meant for this screen does not reach the
// game.
void UsersCC::ContinueCB() {
  const char always = AlwaysLoad ? AlwaysLoad->CheckboxGet() : 0;
  char last[sizeof(resolution.last_player) + 1];
  memcpy(last, resolution.last_player, sizeof(resolution.last_player));
  last[sizeof(resolution.last_player)] = 0;
  UserClass* user = UserFromGame(game_);
  // The name comes from stored settings and leads to a file, so it has to pass the same rule as a
  // typed name before LoadUser sees it. The tests stop at the first failure.
  if (user && UserNewIsNameOk(last, 20, nullptr) && user->LoadUser(last, 0, nullptr, nullptr)) {
    if (!user->IsLoaded()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "User is not loaded.");
      return;
    }
    user->AfterUserCreatedOrLoaded(0, 0);
    if (always) {
      // Marked only after the load, and only when the box is ticked; an unticked box does not take
      // the mark away.
      UserClass* current = UserFromMWin(mwin_);
      if (current) current->AlwaysLoadThisUser(1);
    }
    SplashEnd();
    if (eng_main_program) eng_main_program->ClearInput();
    return;
  }
  // A failed load (also after an automatic continue) brings the screen back.
  if (Manage) Manage->Enable();
  for (MWinButton* b : {Exit, New, Continue}) ShowIf(b, 1);
}

// Ends the splash before leaving, since TickCB and RenderCB no longer serve it once another screen
// is current.
void UsersCC::NewCB() {
  SplashEnd();
  if (!screens_) return;
  // The account choice screen leads to the new player screen; without the
  // accounts subsystem its local-player choice is taken at once.
  int index = -1;
  if (screens_->GetEngScreens()->GetScreenFromID(EngFourCharID("aNSL"), &index)) {
    // Static, because the screen receives this pointer and may hold it after the method has
    // returned.
    static char empty[1] = {0};
    screens_->GotoScreen(EngFourCharID("aNSL"), empty);
  } else {
    screens_->GotoScreen(EngFourCharID("uNEW"), nullptr);
  }
}

void UsersCC::LoadCB() {
  SplashEnd();
  if (screens_) screens_->GotoScreen(EngFourCharID("uLOD"), nullptr);
}

// Draws the last player's flag beside the Continue button. A negative country_num_ means no
// country or no flag, and nothing is drawn.
void UsersCC::ContinueExtraRenderCB(MWinButton* button) {
  if (!button || country_num_ < 0) return;
  // The flag lies outside the button, where drawing is cropped, so the crop is lifted for it and
  // set again at the end for whatever is drawn next.
  button->RestoreAfterRenderAreaCrop();
  // The button's frame is drawn a little outside its area: the flag keeps
  // its distance from the frame, where it looked glued to the button.
  Dimension area = *button->GetActualArea();
  // Works on a copy, so the button itself does not grow: a width of 210 becomes 215 for placing
  // the flag only.
  area.width += kFlagClearance;
  CountryDrawFlagOnOutsideRightOfButton(country_num_, &area);
  button->CropRenderAreaToButtonNew2();
}
