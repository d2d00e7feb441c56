/*
 * Builds a toolkit and drives it by calling MWin::ProcessInput directly, so input takes effect
 * before each helper returns. Key state, screen ratios and the time source live outside the
 * object, so two roots alive at once would disturb each other.
 */
#include "MWinTestRoot.h"

#include "EngMainClock.h"
#include "EngProgram.h"
#include "MWinFonts.h"
#include "MWinSeam.h"

namespace {
double TestClock(void* data) { return *static_cast<double*>(data); }
}  // namespace

MWinTestRoot::MWinTestRoot(Game* game) {
  for (int k = 0; k < 256; k++) MWinSeamSetKeyDown(k, 0);
  MWinSeamSetScreenRatios(1, 1);
  // The time source keeps the address of now, so it has to be taken out again before this object
  // goes.
  EngMainSetTimeSource(TestClock, &now);
  SetTime(now);
  for (int c = 1; c < 256; c++) font.SetCharWidthForLayout(static_cast<ENG_CHAR>(c), 10, 20);
  mwin = new MWin(game);
  mwin->Startup();
  mwin->GetFonts()->AddUserFontPointer("Main", &font);
  mwin->PopupSetupTexturesAndFonts("", "", "Main", "", "Main");
  coll = mwin->GetDesktop()->AddCollection("Screen");
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
  win = coll->AddWindow("MainWin", &info);
}

MWinTestRoot::~MWinTestRoot() {
  // The toolkit holds a pointer to font, so it goes first; the members are destroyed only after
  // this body.
  delete mwin;
  EngMainSetTimeSource(nullptr, nullptr);
  for (int k = 0; k < 256; k++) MWinSeamSetKeyDown(k, 0);
}

void MWinTestRoot::SetTime(double t) {
  // Stored first, because the update reads the time back through TestClock.
  now = t;
  EngMainUpdateCurrentTime();
}

void MWinTestRoot::MoveTo(float x, float y) {
  mwin->ProcessInput(ENG_INPUT_MOUSE_MOVE, EngInputParmFromFloat(x), EngInputParmFromFloat(y));
}

void MWinTestRoot::MoveTo(MWinButton* b) {
  // A button at x 100 with width 60 is aimed at x 130.
  Dimension* a = b->GetActualArea();
  MoveTo(a->x + a->width / 2, a->y + a->height / 2);
}

void MWinTestRoot::Press() { mwin->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1); }
void MWinTestRoot::Release() { mwin->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0); }
void MWinTestRoot::DoubleClick() { mwin->ProcessInput(ENG_INPUT_DOUBLE_CLICK, 0, 0); }

char MWinTestRoot::Key(int key) {
  // Only the key-down result is returned; that of the key-up is dropped.
  char r = mwin->ProcessInput(ENG_INPUT_KEY_DOWN, key, 0);
  mwin->ProcessInput(ENG_INPUT_KEY_UP, key, 0);
  return r;
}

char MWinTestRoot::Char(unsigned char c) { return mwin->ProcessInput(ENG_INPUT_CHARACTER, c, 0); }

void MWinTestRoot::Type(const char* text) {
  for (const char* p = text; *p; p++) Char(static_cast<unsigned char>(*p));
}

char MWinTestRoot::Wheel(int amount) { return mwin->ProcessInput(ENG_INPUT_WHEEL, amount, 0); }

void MWinTestRoot::Hold(int key, char down) { MWinSeamSetKeyDown(key, down ? 2 : 0); }

std::string MWinTestPopup(MWin* mwin) {
  // No popup gives "", while an open one with neither title nor MSG text gives "|".
  if (!mwin || !mwin->PopupIsOn()) return "";
  MWinWindow* w = mwin->PopupGetWindow();
  MWinButton* msg = w ? w->GetButtonFromID("MSG", 0) : nullptr;
  const std::string title = w && w->GetTitleText() ? w->GetTitleText() : "";
  return title + "|" + (msg && msg->GetTextP() ? msg->GetTextP() : "");
}
