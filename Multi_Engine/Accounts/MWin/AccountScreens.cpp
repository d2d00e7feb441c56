/*
 * Builds the account choice screen, provides the window-building and picture-fitting helpers, and
 * owns the controllers of the account screens. AddScreens hands those controllers to the screen
 * manager under their ids. The choice screen starts in StartingCB, which keeps the player's name;
 * a handled button press then frees the shared players graphics and moves on, with that name as
 * data for the online screens. Its layout is a row table, which AccountScreensBuild turns into
 * controls whose pointers land in the controller's members.
 */
#include "AccountScreens.h"

#include <vector>

#include "AccLoginCC.h"
#include "AccProfileCC.h"
#include "AccRankingsCC.h"
#include "AccRegCC.h"
#include "AccSocialCC.h"
#include "EngDebug.h"
#include "EngWindow.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngTexture.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "ScreenLayout.h"
#include "Screens/ScreenSlots.h"
#include "UserClass.h"
#include "UsersScreen.h"

namespace {

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const MWinTextAlign C = MWIN_ALIGN_CENTRE;

// The row order must match the slots array in CreateCollection, which pairs control and member by
// index. The choice buttons are centred in a layout 640 units wide, as 237.5 + 165 / 2 = 320.
const ScreenLayoutRow kChoiceRows[] = {
    {"TitlePic", MWIN_BT_PUSH, "Back2", "", 170, 10, 300, 90, C, 0.7f, 1, nullptr, 0},
    {"Create", MWIN_BT_PUSH, DEF, "Create account", 237.5f, 170, 165, 35, C, 0, 0, nullptr, 0},
    {"Login", MWIN_BT_PUSH, DEF, "Sign in", 237.5f, 220, 165, 35, C, 0, 0, nullptr, 0},
    {"LoginFacebook", MWIN_BT_PUSH, DEF, "Sign in with Facebook", 237.5f, 270, 165, 35, C, 0, 0, nullptr, 0},
    {"LoginGoogle", MWIN_BT_PUSH, DEF, "Sign in with Google", 237.5f, 320, 165, 35, C, 0, 0, nullptr, 0},
    {"CreateLocal", MWIN_BT_PUSH, DEF, "Create offline account", 237.5f, 370, 165, 35, C, 0, 0, nullptr, 0},
    {"Back", MWIN_BT_PUSH, DEF, "Back", 535, 430, 90, 35, C, 0, 0, nullptr, 0},
};
const int kChoiceCount = sizeof(kChoiceRows) / sizeof(kChoiceRows[0]);
// The style every control of the account screens shares.
const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};

}  // namespace

char AccountScreensBuild(MWin* mwin, MWinCollectionController* controller, const char* collection_id,
                         const char* title, float height, const ScreenLayoutRow* rows, int count,
                         MWinButton** const* slots, MWinCollection** collection, MWinWindow** window,
                         const char* extra_text) {
  *collection = ScreenLayoutAddCollection(mwin, nullptr, collection_id);
  *window = title ? ScreenLayoutAddTitledWindow(*collection, controller, title, nullptr, 1.1f, "Back", nullptr,
                                                extra_text, height)
                  : ScreenLayoutAddPlainWindow(*collection, controller);
  if (title && *window) (*window)->SetExtraSize(0, 0);
  // Without a window each slot is set to null, so the callers' null tests on their members hold
  // instead of meeting pointers from an earlier build.
  if (!*window) {
    for (int i = 0; i < count; i++) *slots[i] = nullptr;
    return 0;
  }
  std::vector<MWinButton*> controls(static_cast<size_t>(count), nullptr);
  const char ok = ScreenLayoutAddRows(*window, rows, count, &kStyle, controls.data());
  for (int i = 0; i < count; i++) *slots[i] = controls[static_cast<size_t>(i)];
  return ok;
}

// ---- the choice screen

char AccNewSelCollectionController::CreateCollection(MWin* mwin) {
  // Same order as kChoiceRows. The assert compares only the counts, so a swapped pair would still
  // compile and put a control in the wrong member.
  MWinButton** slots[] = {&TitlePic, &Create, &Login, &LoginFacebook, &LoginGoogle, &CreateLocal, &Back};
  static_assert(sizeof(slots) / sizeof(slots[0]) == kChoiceCount, "one slot per control");
  const char ok = AccountScreensBuild(mwin, this, "AccNewSel", nullptr, 480, kChoiceRows, kChoiceCount, slots,
                                      &collection_, &MainWin);
  if (TitlePic) TitlePic->SetTextColour(0, 0, 0, 0.7f);
  return ok;
}

// Forgets the pointers without deleting anything. The player's name is not touched, which lets
// StartingCB keep the earlier one when it gets null.
void AccNewSelCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  TitlePic = Create = Login = LoginFacebook = LoginGoogle = CreateLocal = Back = nullptr;
}

AccNewSelCC::AccNewSelCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

MWinButton* AccNewSelCC::GetButton(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

void AccNewSelCC::StartingCB(void* data) {
  const char* name = static_cast<const char*>(data);
  if (name && name[0]) {
    EngSafeStrcpy(player_name_, name, sizeof(player_name_));
    DebugInfoAlt(__PRETTY_FUNCTION__, "Connecting [%s].", player_name_);
  } else if (name) {
    player_name_[0] = 0;
  }
  UsersControlCreateGraphics();
  UsersControlSetupTitleButton(TitlePic, 0);
  if (LoginFacebook) {
    LoginFacebook->SetButtonColour(0.3493421f, 0.52697366f, 0.9f, 1);
    LoginFacebook->SetTextColour(1, 1, 1, 0.7f);
  }
  if (LoginGoogle) {
    LoginGoogle->SetButtonColour(1, 0.07042254f, 0.17370893f, 1);
    LoginGoogle->SetTextColour(1, 1, 1, 0.7f);
  }
  if (Back) Back->SetEscapeButtonForParentWindow();
  // A name means the player already exists locally, so the offer to create an offline one is
  // withdrawn.
  if (CreateLocal && player_name_[0]) CreateLocal->Hide();
}

void AccNewSelCC::Goto(euint id, void* data) {
  if (!screens_) return;
  int index = -1;
  // The lookup comes first so that an id with no registered screen ends in a message, not in a
  // switch.
  if (!screens_->GetEngScreens()->GetScreenFromID(id, &index)) {
    // The rankings screen is not part of this build.
    DebugInfoAlt(__PRETTY_FUNCTION__, "Screen '%s' is not available.", EngGetFourCharIDAsString(id));
    if (mwin_) mwin_->PopupMessage(DebugGetStringFromErrorNumber(NAVL));
    return;
  }
  screens_->GotoScreen(id, data);
}

void AccNewSelCC::BackCB() {
  if (!screens_) return;
  UserClass* user = UserFromGameIfAny(game_);
  if (!player_name_[0] && user && user->IsLoaded()) {
    screens_->GoBack();
  } else {
    screens_->GotoScreen(EngFourCharID("uUSR"), nullptr);
  }
}

char AccNewSelCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  // Worked out before anything is freed: a press on another control, such as TitlePic, returns 0
  // and leaves the graphics in place.
  const bool handled = button == Create || button == Login || button == LoginFacebook || button == LoginGoogle ||
                       button == CreateLocal || button == Back ||
                       (MainWin && button == MainWin->GetHideButton());
  if (!handled) return 0;
  UsersControlDestroyGraphics();
  if (button == Create) {
    // Passes the member buffer itself, which lives as long as this controller. For a new player it
    // is an empty string, not null.
    Goto(ACC_REG_SCREEN_ID, player_name_);
  } else if (button == Login) {
    Goto(ACC_LOGIN_SCREEN_ID, player_name_);
  } else if (button == LoginFacebook) {
    Goto(ACC_FACEBOOK_SCREEN_ID, player_name_);
  } else if (button == LoginGoogle) {
    Goto(ACC_GOOGLE_SCREEN_ID, player_name_);
  } else if (button == CreateLocal) {
    Goto(EngFourCharID("uNEW"), nullptr);
  } else {
    BackCB();
  }
  return 1;
}

// ---- the registrar

AccountScreens::AccountScreens(MWinScreens* screens)
    : screens_(screens),
      choice_(new AccNewSelCC(screens)),
      registration_(new AccRegCC(screens)),
      login_(new AccLoginCC(screens)),
      profile_(new AccProfileCC(screens)),
      rankings_(new AccRankingsCC(screens)),
      facebook_(new AccFacebookCC(screens)),
      google_(new AccGoogleCC(screens)) {
  DebugAssert(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
}

// The controllers are owned here, and copying is disabled so that they are deleted once. Deleting
// needs their full types, which the header only forward declares.
AccountScreens::~AccountScreens() {
  delete rankings_;
  delete google_;
  delete facebook_;
  delete profile_;
  delete login_;
  delete registration_;
  delete choice_;
}

char AccountScreens::AddScreens() {
  const std::vector<ScreenSlot> slots = {
      {ACC_NEW_SEL_SCREEN_ID, "AccNewSelCC", choice_, nullptr},
      {ACC_REG_SCREEN_ID, "AccRegCC", registration_, nullptr},
      {ACC_LOGIN_SCREEN_ID, "AccLoginCC", login_, nullptr},
      {ACC_FACEBOOK_SCREEN_ID, "AccFacebookCC", facebook_, nullptr},
      {ACC_GOOGLE_SCREEN_ID, "AccGoogleCC", google_, nullptr},
      {ACC_PROFILE_SCREEN_ID, "AccProfileCC", profile_, nullptr},
      {ACC_RANKINGS_SCREEN_ID, "AccRankingsCC", rankings_, nullptr},
  };
  return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, slots);
}

void AccountScreens::CreateGraphics() {
  if (!screens_) return;
  const euint current = screens_->GetCurrentScreen();
  if (current == ACC_REG_SCREEN_ID) registration_->CreateGraphics();
  if (current == ACC_LOGIN_SCREEN_ID) login_->CreateGraphics();
}

void AccountScreens::DestroyGraphics() {
  // Both are told, whichever screen is shown, because the current screen may have changed since
  // CreateGraphics ran.
  registration_->DestroyGraphics();
  login_->DestroyGraphics();
}

void AccountScreensAttachPicture(MWinButton* button, EngTexture* texture) {
  if (!button || !texture) return;
  button->PictureAttachTextureToButton(texture, 0);
  const Dimension* area = button->GetActualArea();
  const float tw = static_cast<float>(texture->GetOrigWidth()), th = static_cast<float>(texture->GetOrigHeight());
  // Keeps the divisions below away from zero. The picture is attached by then, so such a case only
  // skips the borders.
  if (tw <= 0 || th <= 0 || area->width <= 0 || area->height <= 0) return;
  // Borders in percent of the button on the two sides the picture does not
  // fill. The box's shape is the one on the screen, which differs from its
  // shape in layout units in a window that is not 4:3.
  const float picture = tw / th;
  const float box = EngWindowRatioedToPixelsX(area->width) / EngWindowRatioedToPixelsY(area->height);
  if (picture > box) {
    // A 200 x 100 picture has shape 2; in a box of shape 1 the border is (1 - 1 / 2) * 50 = 25, so
    // 25 percent stays free above and below and the picture takes the middle half.
    const float border = (1 - box / picture) * 50;
    button->PictureSetBorders(0, border, 0, border);
  } else {
    // A square picture in a box of shape 4 gives (1 - 1 / 4) * 50 = 37.5 percent left and right,
    // leaving a quarter of the width. Equal shapes come here too and give 0.
    const float border = (1 - picture / box) * 50;
    button->PictureSetBorders(border, 0, border, 0);
  }
}
