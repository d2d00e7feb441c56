/*
 * Lists the keyboard shortcuts in two columns, action and key, either as a screen of its own or as
 * a page in another window. The controls come from one table, kControls, and its order supplies
 * the indices used later to style and retext them. AddMainWinWindowButtonsToWindowNormal creates
 * them in the window it is given; StartingCB then starts from the first control to find that
 * window and its group, adapts the key texts and passes the list on to be placed. The K key and
 * the hide button both leave through HelpDoneCB.
 */
#include "KeysScreen.h"

#include <cstring>

#include "EngDebug.h"
#include "EngWindow.h"
#include "HeartsLayout.h"
#include "HelpScreen.h"
#include "MWinGroup.h"
#include "OptionsCC.h"

namespace {

struct ControlDef {
  const char* id;
  const char* texbut;
  const char* text;
  float x, y, w, h;
  MWinTextAlign align;
};

const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE, R = MWIN_ALIGN_RIGHT;
const char* kNone = "MWIN_TEXBUT_NONE";

// The order matters: 0 to 2 are the background, the note and the text background, 3 to 9 the
// actions, 10 to 16 their keys. The key for action i is at i + 7, so "Show Options" at 3 belongs
// to "O" at 10. Actions are aligned right and keys left, so they meet at the gap between the
// columns, from 169 + 154.4 = 323.4 to 331.49. A row inserted here shifts the fixed indices used
// below.
const ControlDef kControls[] = {
    {"Bg", "Back1", "", 150, 89, 341, 214.27f, C},
    {"Note", kNone, "The following keys can be used while playing a game:", 157.5f, 92, 325, 18, C},
    {"TextBg", "Back2", "", 159, 111, 323, 186.27f, C},
    {"MainOptions", kNone, "Show Options", 169, 122.8f, 154.4f, 21.47f, R},
    {"Cameras2", kNone, "Select Camera", 169, 146.54f, 154.4f, 21.47f, R},
    {"Boards2", kNone, "Select Board", 169, 170.29f, 154.4f, 21.47f, R},
    {"EditBoard", kNone, "Edit Created Board", 169, 194.03f, 154.4f, 21.47f, R},
    {"EditDeck", kNone, "Edit Created Card Deck", 169, 217.78f, 154.4f, 21.47f, R},
    {"MainMenu", kNone, "Main Menu", 169, 241.52f, 154.4f, 21.47f, R},
    {"Fullscreen", kNone, "Toggle Fullscreen Mode", 169, 265.27f, 154.4f, 21.47f, R},
    {"MainOptionsKey", kNone, "O", 331.49f, 122.8f, 142.59f, 21.47f, L},
    {"Cameras2Key", kNone, "Number Keys", 331.49f, 146.54f, 142.59f, 21.47f, L},
    {"Boards2Key", kNone, "Control + Number Keys", 331.49f, 170.29f, 142.59f, 21.47f, L},
    {"EditBoardKey", kNone, "Shift + B", 331.49f, 194.03f, 142.59f, 21.47f, L},
    {"EditDeckKey", kNone, "Shift + D", 331.49f, 217.78f, 142.59f, 21.47f, L},
    {"MainMenuKey", kNone, "Escape", 331.49f, 241.52f, 142.59f, 21.47f, L},
    {"FullscreenKey", kNone, "Alt + Enter", 331.49f, 265.27f, 142.59f, 21.47f, L},
};
// The number has to equal NUM_CONTROLS, since the creating loop reads that many entries; a shorter
// table would be read past its end.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == 17, "the keys screen's controls");

}  // namespace

// Null gives an empty string. Seven characters are replaced although eight are searched for, so
// the space survives: "Control + Number Keys" becomes "Ctrl + Number Keys". A text without the
// word comes back unchanged.
std::string KeysAdaptText(const char* text) {
  std::string s = text ? text : "";
  const size_t at = s.find("Control ");
  if (at != std::string::npos) s.replace(at, 7, "Ctrl");
  return s;
}

char KeysCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Keys", &spec, this, &collection_);
  if (!MainWin) return 0;
  // Missing buttons are logged and the collection still counts as created. StartingCB checks for
  // the first control and leaves the screen if it is not there.
  if (!AddMainWinWindowButtonsToWindowNormal(MainWin)) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  return 1;
}

// Fills controls_ from the table and returns 1 when the whole set was created. The old pointers
// are cleared first, so a call without a window leaves no control from an earlier window behind.
char KeysCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* win) {
  for (MWinButton*& b : controls_) b = nullptr;
  if (!win) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  char ok = 1;
  for (int i = 0; i < NUM_CONTROLS; i++) {
    const ControlDef& d = kControls[i];
    const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, d.align};
    controls_[i] = HeartsAddStyledButton(win, d.id, MWIN_BT_PUSH, d.texbut, d.text, d.x, d.y, d.w, d.h, &style);
    if (!controls_[i]) ok = 0;
  }
  // The loop carries on after a failed control, but the adjustments below use the pointers
  // unchecked, so they are reached only with the full set.
  if (!ok) return 0;
  controls_[1]->SetTextScale(0.9f, 0.95f);
  controls_[1]->SetButtonColour(1, 1, 1, 0.61f);
  controls_[2]->SetTextScale(0.9f, 0.95f);
  for (int i = 3; i <= 9; i++) controls_[i]->SetButtonColour(1, 1, 1, 0.571f);
  return 1;
}

// Being static, it can be passed as a plain function. The cast is unchecked, so c must really be a
// KeysCollectionController.
char KeysCollectionController::AddPageControls(MWinCollectionController* c, MWinWindow* window) {
  return static_cast<KeysCollectionController*>(c)->AddMainWinWindowButtonsToWindowNormal(window);
}

void KeysCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

KeysCC::KeysCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

// Works from the controls instead of from the window made by CreateCollection, so the same code
// serves both hosts. Setting MainWin here also makes ButtonsCallback compare against the hide
// button of the window that holds the list.
void KeysCC::StartingCB(void*) {
  MWinButton* first = controls_[0];
  if (!first) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button");
    HelpDoneCB(game_);
    return;
  }
  // In the options screen the controls live in the options window, which
  // this controller did not make.
  MainWin = first->GetWindow();
  MWinGroup* group = first->GetGroup();
  DebugAssertAlt(group != nullptr, __PRETTY_FUNCTION__, "No group");
  if (!group) return;
  for (MWinButton* b = group->GetFirstButton(); b; b = b->GetNext()) {
    // In the options window the group also holds controls without a text.
    if (!b->HasText(0)) continue;
    const char* text = b->GetTextP();
    // A text already adapted no longer contains "Control ", so starting the screen again leaves it
    // alone.
    if (text && strstr(text, "Control ")) b->SetText(KeysAdaptText(text).c_str());
  }
  // The full-screen switch is Ctrl + F on this system, as the menus' accelerators.
  if (controls_[16]) controls_[16]->SetText("Ctrl + F");
  // Places the list under the options screen's category choice; does
  // nothing while the list is a screen of its own.
  OptionsControlMoveButtons(game_, first);
}

void KeysCC::TickCB() {
  if (eng_key_down[static_cast<unsigned char>('K')] >= 2) {
    // The entry is cleared so that the same key press does not close a second screen on the next
    // tick.
    eng_key_down[static_cast<unsigned char>('K')] = 0;
    HelpDoneCB(game_);
  }
}

char KeysCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (button && MainWin && button == MainWin->GetHideButton()) {
    HelpDoneCB(game_);
    return 1;
  }
  return 0;
}
