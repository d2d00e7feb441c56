// The toolkit's logic without a graphics device: object tree, message queue,
// routing, keyboard, lifetime, settings and registries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngLayouts.h"
#include "EngWhichDevice.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinFrameButton.h"
#include "MWinGroup.h"
#include "MWinTextures.h"
#include "MWinWindow.h"
#include "EngTestFiles.h"

namespace {

// The callbacks below are plain functions and cannot reach the fixture, so they write through this
// pointer. SetUp aims it at the fixture's log_, and TearDown clears it only after the MWin is
// deleted.
std::vector<std::string>* calls = nullptr;

void RecordCB(MWin*, MWinButtonCallbackInfo* info, int i1, int) {
  // The entry joins the button's id and the first callback number, so Push("A", 10, 10, RecordCB,
  // 1) logs "A:1". One comparison then checks the button, its parameter and the number of calls.
  calls->push_back(std::string(info->button_id) + ":" + std::to_string(i1));
}

// A callback that removes the button it belongs to.
void DeleteSelfCB(MWin*, MWinButtonCallbackInfo* info, int, int) {
  calls->push_back("delete");
  MWinButton* b = info->button;
  // The removal comes last because the button is gone afterwards: neither b nor the window is
  // touched again here.
  b->GetWindow()->RemoveButton(b);
}

// A callback that removes the whole collection (a screen change).
MWin* the_mwin = nullptr;
// Removes the window and the button whose callback is still running, so the log entry is made
// first and nothing of theirs is used afterwards.
void RemoveCollectionCB(MWin*, MWinButtonCallbackInfo*, int, int) {
  calls->push_back("remove-collection");
  the_mwin->GetDesktop()->RemoveAllCollections();
}

int sounds = 0;
// Counts press sounds and ignores other sound events. SetUp registers it and sets the count back
// to zero.
void SoundCB(MWinSoundEvent e, void*) {
  if (e == MWIN_SOUND_PRESS) sounds++;
}

// Gives each test a started MWin without a device, holding one collection "Screen" with one 400 x
// 300 window at (100, 100). A button's actual position is therefore its own position plus 100, as
// long as the window is neither moved nor scrolled.
class MWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = &log_;
    sounds = 0;
    // Key states and screen ratios are set outside the MWin and outlive it. The Escape test, for
    // one, ends with Command still down, which would change how the next test's keys are handled.
    for (int k = 0; k < 256; k++) MWinSeamSetKeyDown(k, 0);
    MWinSeamSetScreenRatios(1, 1);
    DebugClearLog(0);
    mwin_ = new MWin(nullptr);
    the_mwin = mwin_;
    mwin_->Startup();
    mwin_->SetSoundPlayCallback(SoundCB, nullptr);
    coll_ = mwin_->GetDesktop()->AddCollection("Screen");
    MWinWindowCreateInfo info;
    MWinInitWindowCreateInfo(&info, 100, 100, 400, 300);
    win_ = coll_->AddWindow("MainWin", &info);
  }
  void TearDown() override {
    // The MWin goes first, while calls still points at log_: a callback run during its destruction
    // would still have somewhere to write.
    delete mwin_;
    calls = nullptr;
  }
  // The id doubles as the button's text. Size and callback have defaults, so a test states only
  // the position and, where the log must tell buttons apart, i1.
  MWinButton* Push(const char* id, float x, float y, MWIN_BUTTON_CB cb = RecordCB, int i1 = 0) {
    return win_->AddButton(id, MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, id, x, y, 80, 20, cb, i1, 0);
  }
  void MoveTo(MWinButton* b) {
    Dimension* a = b->GetActualArea();
    // Aims at the centre of the actual area, so scrolling and window moves are taken into account.
    // Coordinates travel as integer parameters, hence the conversion from float. A button or modal
    // window lying over that point gets the move instead.
    mwin_->ProcessInput(ENG_INPUT_MOUSE_MOVE, EngInputParmFromFloat(a->x + a->width / 2),
                        EngInputParmFromFloat(a->y + a->height / 2));
  }
  // Presses (1) and releases (0) wherever the pointer was last put, so a test must move the
  // pointer first.
  void Click() {
    mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1);
    mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0);
  }
  // Sends only the key going down and returns whether it was handled. Modifiers are not part of
  // the event: a test sets them with MWinSeamSetKeyDown beforehand.
  char Key(int k) { return mwin_->ProcessInput(ENG_INPUT_KEY_DOWN, k, 0); }

  std::vector<std::string> log_;
  MWin* mwin_ = nullptr;
  MWinCollection* coll_ = nullptr;
  MWinWindow* win_ = nullptr;
};

TEST_F(MWinTest, ClickCallsAtOnceOnReleaseAndKeyboardGoesThroughTheQueue) {
  MWinButton* a = Push("A", 10, 10, RecordCB, 1);
  MWinButton* b = Push("B", 10, 50, RecordCB, 2);
  MoveTo(a);
  EXPECT_TRUE(a->IsActive());
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1);
  // The press alone calls nothing. The callback runs inside the ProcessInput call of the release,
  // with no tick needed.
  EXPECT_TRUE(log_.empty());
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0);
  EXPECT_EQ(log_, std::vector<std::string>{"A:1"});
  EXPECT_EQ(sounds, 1);

  // Return on the default button and Escape on the escape button are queued;
  // the second message of the frame is dropped.
  win_->SetDefaultButton(a);
  win_->SetEscapeButton(b);
  log_.clear();
  EXPECT_EQ(Key(MWIN_KEY_RETURN), 1);
  // The result is 1 although this message is dropped: it says that the key was handled, not that
  // its message was queued. The log line is the only sign of the loss.
  EXPECT_EQ(Key(MWIN_KEY_ESCAPE), 1);
  EXPECT_TRUE(LogContains("Queue not empty"));
  EXPECT_TRUE(log_.empty());
  // Tick2 returns 1 when it took a message off the queue and 0 when there was none, so the second
  // tick below must not call A again.
  EXPECT_EQ(mwin_->Tick2(), 1);
  EXPECT_EQ(log_, std::vector<std::string>{"A:1"});
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 0);
  EXPECT_EQ(mwin_->Tick2(), 0);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(MWinTest, SpaceOnPushButtonCallsAtOnceAndCallOnPressCallsTwice) {
  MWinButton* a = Push("A", 10, 10);
  MoveTo(a);
  EXPECT_EQ(Key(MWIN_KEY_SPACE), 1);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 0);
  // With this flag the callback runs on the press and again on the release, so one click logs two
  // entries.
  a->call_on_press = 1;
  log_.clear();
  Click();
  EXPECT_EQ(log_.size(), 2u);
  // A double click is a second full click.
  a->call_on_press = 0;
  log_.clear();
  Click();
  // This single event stands for a whole press and release: together with the Click before it the
  // log holds two entries.
  mwin_->ProcessInput(ENG_INPUT_DOUBLE_CLICK, 0, 0);
  EXPECT_EQ(log_.size(), 2u);
  // A right press is not handled.
  EXPECT_EQ(a->HandleMouseButtonPressed(1, 1, 0), 0);
}

TEST_F(MWinTest, QueuedMessageOfDeletedButtonGoesWithIt) {
  MWinButton* a = Push("A", 10, 10);
  win_->SetDefaultButton(a);
  EXPECT_EQ(Key(MWIN_KEY_RETURN), 1);
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 1);
  // Removing the button also takes back its queued message and clears the window's default button,
  // so neither the next tick nor the next Return can reach a deleted object.
  win_->RemoveButton(a);
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 0);
  EXPECT_EQ(win_->GetDefaultButton(), nullptr);

  // Ids that name no button: dropped with the error line, desktop ticked.
  DebugClearLog(0);
  // Ids are not looked up when a message is queued, so an unknown name is accepted with 1 and the
  // failure shows only in Tick2. An empty id, as further down, is refused at once with 0.
  EXPECT_EQ(mwin_->AddMessageToQueue("Screen", "MainWin", "Nobody", 0), 1);
  mwin_->Tick2();
  EXPECT_TRUE(LogContains("[Screen, MainWin, Nobody]"));
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 0);

  // A message number other than 0 is consumed without a call.
  MWinButton* b = Push("B", 10, 50);
  (void)b;
  EXPECT_EQ(mwin_->AddMessageToQueue("Screen", "MainWin", "B", 3), 1);
  EXPECT_EQ(mwin_->Tick2(), 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(mwin_->AddMessageToQueue("", "MainWin", "B", 0), 0);
  EXPECT_TRUE(LogContains("ID(s) invalid"));
}

TEST_F(MWinTest, CallbackDeletingItsOwnButtonStopsCleanly) {
  MWinButton* a = Push("A", 10, 10, DeleteSelfCB);
  // Taken after the button is added, so that a count lower by one proves the button was destroyed
  // and not just unlinked from its group.
  int before = MWinButton::GetNumButtonsCreated();
  MoveTo(a);
  Click();
  EXPECT_EQ(log_, std::vector<std::string>{"delete"});
  EXPECT_EQ(MWinButton::GetNumButtonsCreated(), before - 1);
  EXPECT_EQ(win_->GetNumButtons(), 0);
  // The same click on a surviving button plays the press sound once. Here the callback deleted the
  // button, and the click handling stops before it gets to the sound.
  EXPECT_EQ(sounds, 0);

  // The same through the keyboard and through the queue.
  log_.clear();
  MWinButton* b = Push("B", 10, 10, DeleteSelfCB);
  MoveTo(b);
  EXPECT_EQ(Key(MWIN_KEY_SPACE), 1);
  EXPECT_EQ(win_->GetNumButtons(), 0);
  MWinButton* c = Push("C", 10, 10, DeleteSelfCB);
  win_->SetDefaultButton(c);
  Key(MWIN_KEY_RETURN);
  mwin_->Tick2();
  EXPECT_EQ(win_->GetNumButtons(), 0);
  // One entry comes from Space on B, called at once, and one from Return on C, called by Tick2.
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(MWinTest, KeyHandlerRemovingItsCollectionStopsTheWalk) {
  // A second collection added later would see the key unless the walk stops.
  MWinButton* a = Push("A", 10, 10, RemoveCollectionCB);
  MoveTo(a);
  // The result still has to come back as 1 through a button, window and collection that the
  // callback has just removed.
  EXPECT_EQ(Key(MWIN_KEY_SPACE), 1);
  EXPECT_EQ(log_, std::vector<std::string>{"remove-collection"});
  EXPECT_EQ(mwin_->GetDesktop()->GetNumCollections(), 0);
}

TEST_F(MWinTest, HitTestingFromTheLastAddedButton) {
  MWinButton* under = Push("Under", 10, 10, RecordCB, 1);
  MWinButton* over = Push("Over", 20, 10, RecordCB, 2);
  Dimension* a = over->GetActualArea();
  // "Under" spans x 110..190 and "Over" 120..200, so the point (125, 115) lies in both and the
  // button added last wins.
  mwin_->MoveMouse(a->x + 5, a->y + 5);  // inside both
  EXPECT_TRUE(over->IsActive());
  EXPECT_FALSE(under->IsActive());
  Click();
  EXPECT_EQ(log_, std::vector<std::string>{"Over:2"});
  // Duplicate ids are kept; look-ups find the first added.
  MWinButton* dup = Push("Under", 10, 200);
  // A repeated id is no error for buttons, but the id then reaches only the first one. Collections
  // differ: a second one with the same id is refused.
  EXPECT_NE(dup, under);
  EXPECT_EQ(win_->GetButtonFromID("Under"), under);
}

TEST_F(MWinTest, LeavingThePressedButtonCallsNothing) {
  MWinButton* a = Push("A", 10, 10);
  MoveTo(a);
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1);
  EXPECT_TRUE(a->pressed);
  // The point (5, 5) is outside the window. Leaving drops the pressed state, so the release that
  // follows has no button to call.
  mwin_->MoveMouse(5.0f, 5.0f);
  EXPECT_FALSE(a->pressed);
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(MWinTest, TabAndShiftTabWalkWithWrap) {
  MWinButton* a = Push("A", 10, 10);
  MWinButton* s = win_->AddButton("S", MWIN_BT_STATIC, MWIN_TEXBUT_DEFAULT, "s", 10, 40, 80, 20);
  MWinButton* b = Push("B", 10, 70);
  win_->CreateNewGroup();
  // Groups count from zero and the window starts with one, so index 1 is the group just created. C
  // shows that Tab crosses from one group into the next.
  MWinButton* c = win_->GetNthGroup(1)->AddButton("C", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "C", 10,
                                                  100, 80, 20, RecordCB, 0, 0);
  (void)s;
  MoveTo(a);
  ASSERT_TRUE(a->IsActive());
  // The static S between A and B is no tab stop and is passed over. After C the walk wraps to A,
  // and it ends on B, which is where the backward list below starts.
  const MWinButton* forward[] = {b, c, a, b};
  for (const MWinButton* want : forward) {
    EXPECT_EQ(Key(MWIN_KEY_TAB), 1);
    EXPECT_EQ(win_->GetActiveButton(), want);
  }
  MWinSeamSetKeyDown(MWIN_KEY_SHIFT, 1);
  const MWinButton* backward[] = {a, c, b};
  for (const MWinButton* want : backward) {
    EXPECT_EQ(Key(MWIN_KEY_TAB), 1);
    EXPECT_EQ(win_->GetActiveButton(), want);
  }
  MWinSeamSetKeyDown(MWIN_KEY_SHIFT, 0);
  // A hidden group is not walked.
  win_->GetNthGroup(1)->Hide();
  // From B the next stop would be C, but its group is hidden, so Tab wraps straight to A.
  MoveTo(b);
  Key(MWIN_KEY_TAB);
  EXPECT_EQ(win_->GetActiveButton(), a);
}

TEST_F(MWinTest, TabWithOneTabStopStaysAndEmptyGroupEndsTheWalk) {
  MWinButton* a = Push("A", 10, 10);
  MoveTo(a);
  EXPECT_EQ(Key(MWIN_KEY_TAB), 1);
  EXPECT_EQ(win_->GetActiveButton(), a);
  // The empty group is not skipped: the walk ends there and the key is reported as not handled,
  // although A is still a tab stop.
  win_->CreateNewGroup();  // empty
  EXPECT_EQ(Key(MWIN_KEY_TAB), 0);
}

TEST_F(MWinTest, EscapeFallsBackToHideButtonAndKeyCallback) {
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 100, 10, 300, 200);
  info.has_title_bar = 1;
  info.has_hide_button = 1;
  std::strcpy(info.hide_text, "Back");
  // The title bar and hide button are asked for when a window is created, so the fixture's window
  // is replaced by one with the same id.
  coll_->RemoveWindow(win_);
  win_ = coll_->AddWindow("MainWin", &info);
  EXPECT_FLOAT_EQ(win_->GetOrigArea()->y, 30);  // kept below the title bar
  static int hidden = 0;
  // The callback is a plain function pointer, so the lambda cannot capture and the counter has to
  // be static. It is reset here because a static keeps its value when the test is repeated in one
  // process.
  hidden = 0;
  win_->SetHideButtonPlainCallback([](void*) { hidden++; }, nullptr);
  MWinButton* a = Push("A", 10, 10);
  MoveTo(a);
  EXPECT_EQ(Key(MWIN_KEY_ESCAPE), 1);
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 1);
  mwin_->Tick2();
  EXPECT_EQ(hidden, 1);

  // Without escape and hide buttons: the active button, then the key callback.
  win_->RemoveHideButton();
  static int keys = 0;
  keys = 0;
  win_->SetKeyDownCB([](int k, MWinWindow*) -> char {
    keys += k == MWIN_KEY_ESCAPE;
    // The 1 returned here becomes the result of Key below. The callback is called directly, so
    // nothing is queued.
    return 1;
  });
  EXPECT_EQ(Key(MWIN_KEY_ESCAPE), 1);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 0);
  // Nothing while Command is held.
  MWinSeamSetKeyDown(MWIN_KEY_COMMAND, 1);
  EXPECT_EQ(Key(MWIN_KEY_ESCAPE), 0);
}

// A controller whose title-bar Back removes its own collection, as a screen
// change does.
class ClosesItself final : public MWinCollectionController {
 public:
  char CreateCollection(MWin*) override { return 1; }
  void RemoveVars() override {}
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* b, MWinButtonCallbackInfo*) override {
    // MainWin is null once the controller has closed, so a later call is turned away before it is
    // used. Other buttons get 0, meaning not handled here.
    if (!MainWin || b != MainWin->GetHideButton()) return 0;
    mwin_->GetDesktop()->RemoveAllCollections();
    // The window went with the collections, so the pointer is cleared at once. The test reads it
    // back through GetMainWin.
    MainWin = nullptr;
    return 1;
  }
  // CreateCollection above builds nothing, because the fixture has already made the window. This
  // hands the controller the pointers it needs and must be called before the first click.
  void Use(MWin* mwin, MWinWindow* win) {
    mwin_ = mwin;
    MainWin = win;
  }
};

TEST_F(MWinTest, ABackButtonWhoseControllerRemovesTheWindowIsSafe) {
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 100, 40, 300, 200);
  info.has_title_bar = 1;
  info.has_hide_button = 1;
  std::strcpy(info.hide_text, "Back");
  coll_->RemoveWindow(win_);
  win_ = coll_->AddWindow("MainWin", &info);
  ClosesItself controller;
  controller.Use(mwin_, win_);
  win_->SetController(&controller);
  MoveTo(win_->GetHideButton());
  Click();  // under AddressSanitizer a read of the deleted window fails here
  EXPECT_EQ(mwin_->GetDesktop()->GetNumCollections(), 0);
  EXPECT_EQ(controller.GetMainWin(), nullptr);
}

TEST_F(MWinTest, InputIgnoredWhenOffOrDisallowed) {
  Push("A", 10, 10);
  mwin_->AllowKeyboardInput(0);
  EXPECT_EQ(Key(MWIN_KEY_TAB), 0);
  mwin_->AllowKeyboardInput(1);
  mwin_->AllowInput(0);
  EXPECT_EQ(mwin_->ProcessInput(ENG_INPUT_MOUSE_MOVE, EngInputParmFromFloat(150), EngInputParmFromFloat(150)), 0);
  mwin_->AllowInput(1);
  // Shutdown empties the desktop and turns input off, but the object itself stays until TearDown
  // deletes it.
  mwin_->Shutdown();
  EXPECT_EQ(mwin_->ProcessInput(ENG_INPUT_MOUSE_MOVE, EngInputParmFromFloat(150), EngInputParmFromFloat(150)), 0);
  EXPECT_EQ(mwin_->GetDesktop()->GetNumCollections(), 0);
}

TEST_F(MWinTest, ModalWindowShutsOutTheOtherOne) {
  MWinButton* a = Push("A", 10, 10);
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 500, 300, 100, 100);
  info.type = MWIN_WINDOW_MODAL;
  MWinWindow* modal = coll_->AddWindow("Modal", &info);
  EXPECT_TRUE(coll_->HasModal());
  EXPECT_TRUE(modal->IsActive());
  // A's centre (150, 120) is well outside the modal window, so the pointer really is over the
  // other window, and still neither that window nor A becomes active.
  MoveTo(a);
  EXPECT_FALSE(win_->IsActive());
  EXPECT_FALSE(a->IsActive());
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1);
  EXPECT_EQ(mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0), 0);
  EXPECT_TRUE(log_.empty());
  // Hiding is enough to lift the restriction: a hidden modal window does not count, and it need
  // not be removed.
  modal->Hide();
  EXPECT_FALSE(coll_->HasModal());
  MoveTo(a);
  EXPECT_TRUE(a->IsActive());
}

TEST_F(MWinTest, LastAddedCollectionTakesEventsAndAreasRestrictIt) {
  MWinButton* a = Push("A", 10, 10);
  MWinCollection* top = mwin_->GetDesktop()->AddCollection("Top");
  EXPECT_TRUE(top->IsActive());
  EXPECT_FALSE(coll_->IsActive());
  MoveTo(a);  // "Top" has no area and no windows: it stays the one under the pointer
  EXPECT_TRUE(top->IsActive());
  EXPECT_FALSE(a->IsActive());
  // With an area set, "Top" takes only what falls inside 0..50. A's centre (150, 120) is outside,
  // so the move goes to the collection below.
  Dimension area{0, 0, 50, 50};
  top->SetArea(&area);
  MoveTo(a);
  EXPECT_TRUE(coll_->IsActive());
  EXPECT_TRUE(a->IsActive());
  EXPECT_EQ(mwin_->GetDesktop()->AddCollection("Top"), nullptr);
  // A double click with no active window counts as taken; a wheel step does not.
  mwin_->GetDesktop()->SetActiveCollection("Top");
  EXPECT_EQ(mwin_->ProcessInput(ENG_INPUT_DOUBLE_CLICK, 0, 0), 1);
  EXPECT_EQ(mwin_->ProcessInput(ENG_INPUT_WHEEL, 1, 0), 0);
}

TEST_F(MWinTest, WindowPlacementCentringAndTitleButtons) {
  // An x of -9999 asks for centring on a screen 640 wide: (640 - 200) / 2 = 220. A width of -5 is
  // replaced by 100 before centring, giving (640 - 100) / 2 = 270. Ordinary values pass unchanged.
  struct Case {
    float x, w, want_x, want_w;
  } cases[] = {{-9999, 200, 220, 200}, {-9999, -5, 270, 100}, {15, 50, 15, 50}};
  int n = 0;
  for (const Case& c : cases) {
    MWinWindowCreateInfo info;
    MWinInitWindowCreateInfo(&info, c.x, 10, c.w, 50);
    std::string id = "W" + std::to_string(n++);
    MWinWindow* w = coll_->AddWindow(id.c_str(), &info);
    EXPECT_FLOAT_EQ(w->GetOrigArea()->x, c.want_x);
    EXPECT_FLOAT_EQ(w->GetOrigArea()->width, c.want_w);
  }
  // Extra button size 2: 50 x 22 becomes 30 x 13.2, one margin in.
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 100, 100, 300, 200);
  info.has_title_bar = 1;
  info.has_extra_button = 1;
  MWinWindow* w = coll_->AddWindow("Titled", &info);
  MWinButton* extra = w->GetExtraButton();
  ASSERT_NE(extra, nullptr);
  // Copied by value so that the old measures are still there to compare with once the button has
  // been shrunk.
  Dimension before = *extra->GetOrigArea();
  EXPECT_FLOAT_EQ(before.width, 50);
  EXPECT_FLOAT_EQ(before.x, 300 - 5 - 50);
  w->MakeExtraButtonSmaller(2);
  Dimension* after = extra->GetOrigArea();
  EXPECT_FLOAT_EQ(after->width, 30);
  EXPECT_NEAR(after->height, 13.2f, 1e-4);
  // The right edge moves from 295 to 290, so the smaller button sits one margin further in and
  // starts at x = 260.
  EXPECT_FLOAT_EQ(after->x + after->width, before.x + before.width - 5);
  EXPECT_EQ(w->GetButtonFromID("STD_EXTRA"), extra);
}

TEST_F(MWinTest, ButtonGeometryDefaultsAndBoundingBox) {
  // A width of -1 gives the default 60, a height below the minimum is raised to 2, and an x of -1
  // centres the button in the window at 170.
  MWinButton* b = win_->AddButton("B", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "", -1, 10, -1, 0.5f);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->width, 60);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->height, 2);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->x, (400 - 60) / 2.0f);
  b->SetOrigPos(10, 20, 80, 40);
  // The order is left, top, right, bottom, and -9999 leaves a side alone. Only the vertical extent
  // changes: 10 to 40 gives y 10 and height 30, while x and width keep 10 and 80.
  b->SetOrigBoundingBox(-9999, 10, -9999, 40);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->x, 10);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->width, 80);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->y, 10);
  EXPECT_FLOAT_EQ(b->GetOrigArea()->height, 30);
  EXPECT_FLOAT_EQ(b->GetActualArea()->x, 110);
  // A type out of range is not just refused: the button loses its earlier type and becomes
  // invalid.
  EXPECT_EQ(b->SetType(static_cast<MWinButtonType>(18)), 0);
  EXPECT_EQ(b->GetType(), MWIN_BT_INVALID);
  int v = 0;
  EXPECT_EQ(b->RegisterIntVariable(&v, 0), 0);
  EXPECT_TRUE(LogContains("0 val passed as mult"));
  EXPECT_EQ(b->RegisterIntVariable(&v, 2), 1);
  EXPECT_EQ(b->GetVarType(), MWIN_VAR_INT);
}

TEST_F(MWinTest, TextsAndColourRules) {
  MWinButton* b = Push("B", 10, 10);
  std::string long_text(600, 'x');
  b->SetTextPrintf("%s", long_text.c_str());
  EXPECT_EQ(std::strlen(b->GetTextP()), 510u);
  b->SetTexts("one", "two");
  EXPECT_TRUE(b->HasText2());
  b->SetText(nullptr);
  EXPECT_FALSE(b->HasText());
  // Colour then text colour: back tinted, text not. Text colour then colour: both.
  b->SetColour(0.5f, 0.5f, 0.5f, 1);
  b->SetTextColour(1, 0, 0, 1);
  ASSERT_NE(b->GetBackTint(), nullptr);
  EXPECT_FLOAT_EQ(b->GetEffectiveTextColour().g, 0);
  EXPECT_FLOAT_EQ(b->GetEffectiveTextColour().r, 1);
  // The later call wins: setting the colour again also replaces the red text colour, so r falls
  // from 1 to 0.5.
  b->SetColour(0.5f, 0.5f, 0.5f, 1);
  EXPECT_FLOAT_EQ(b->GetEffectiveTextColour().r, 0.5f);
  MWinButton* c = Push("C", 10, 40);
  // Full opacity sets no text colour, so the button keeps its default drawing. Any value kept
  // apart from 1, such as 0.5 below, is stored as one.
  c->SetTransparency(1);
  EXPECT_EQ(c->HasTextColour(), 0);
  c->SetTransparency(0.5f);
  EXPECT_EQ(c->HasTextColour(), 1);
  EXPECT_FLOAT_EQ(c->GetTransparency(), 0.5f);
}

TEST_F(MWinTest, FrameButtonCloseBoxOnReleaseAndEscapeOnlyWithItsFlag) {
  MWinFrameButton* f = win_->AddFrameButton("F", MWIN_TEXBUT_DEFAULT, "Frame", 10, 10, 200, 150);
  EXPECT_FALSE(f->IsReady());
  EXPECT_FALSE(f->IsATabStop());
  static int closed = 0;
  closed = 0;
  f->AddCloseButton([]() { closed++; }, 0);
  Dimension hit = f->GetCloseBoxHitArea();
  EXPECT_FLOAT_EQ(hit.width, 30);
  EXPECT_FLOAT_EQ(hit.height, 30);
  mwin_->MoveMouse(hit.x + 5, hit.y + 5);
  EXPECT_TRUE(f->IsCloseBoxHovered());
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1);
  EXPECT_EQ(closed, 0);
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0);
  EXPECT_EQ(closed, 1);
  f->SetOrigPos(12, 10, 200, 150);
  // The pointer was 5 inside the old box and the frame moved by 2, so it would still be inside the
  // new one. The hover is cleared by the move all the same.
  EXPECT_FALSE(f->IsCloseBoxHovered());
  // The close button was added with 0 as its second argument, so Escape is left unhandled and the
  // count stays at 1.
  EXPECT_EQ(f->HandleKeyDown(MWIN_KEY_ESCAPE), 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(MWinTest, WindowContentScrolling) {
  win_->SetExtraSize(0, 300);
  win_->SetOrigPos(100, 100, 400, 200);
  const MWinWindowScrollbar* v = win_->GetExtraScrollbar(1);
  // The content is 200 + 300 = 500 high and 200 of it shows, hence 0.4. The thumb takes the same
  // share of the height: 0.4 * 200 = 80.
  EXPECT_FLOAT_EQ(v->visible_ratio, 0.4f);
  EXPECT_FLOAT_EQ(v->thumb.height, 80);
  EXPECT_EQ(win_->ExtraSizeScrollbarsHandleMouseWheel(-1), 1);
  EXPECT_FLOAT_EQ(v->pos, 6);
  MWinButton* b = Push("B", 10, 10);
  EXPECT_FLOAT_EQ(b->GetActualArea()->y, 100 + 10 - 6);
  // A press below the thumb pages by the window height on release.
  mwin_->MoveMouse(490.0f, 280.0f);
  EXPECT_EQ(win_->ExtraSizeScrollbarsHandleButtonPressed(0, 1, 0, 0), 1);
  EXPECT_EQ(win_->ExtraSizeScrollbarsHandleButtonPressed(0, 0, 0, 0), 1);
  // The wheel step had left the position at 6, and one page is the window height of 200, so it
  // becomes 206, within the 300 of extra size.
  EXPECT_FLOAT_EQ(v->pos, 206);
}

TEST_F(MWinTest, GroupAndIdHelpers) {
  MWinButton* a = Push("A", 10, 10);
  MWinButton* b = Push("B", 10, 40);
  MWinButton* c = Push("C", 10, 70);
  EXPECT_EQ(MWinGetNextButton(a, 0), a);
  EXPECT_EQ(MWinGetNextButton(a, 2), c);
  EXPECT_EQ(MWinGetNextButton(a, 5), nullptr);
  EXPECT_TRUE(LogContains("Next button not found"));
  MWinGroup* g = win_->GetFirstGroup();
  // B and C are deleted here, so their pointers must not be used after this line.
  EXPECT_EQ(g->RemoveAllButtonsAfterButton(a), 1);
  EXPECT_EQ(g->GetNumButtons(), 1);
  (void)b;
  MWinID id = "keep";
  // An id holds up to 31 characters. One of 32 is refused whole, not cut, and the destination
  // keeps what it had.
  std::string s31(31, 'a'), s32(32, 'b');
  EXPECT_EQ(MWinCopyID(id, s31.c_str()), 1);
  EXPECT_EQ(std::string(id), s31);
  EXPECT_EQ(MWinCopyID(id, s32.c_str()), 0);
  EXPECT_EQ(std::string(id), s31);
  // Two empty ids do not count as equal, so an object without an id cannot be matched by an empty
  // name.
  EXPECT_FALSE(MWinAreIDsTheSame("", ""));
  EXPECT_STREQ(MWinDisplayID(nullptr), "(empty id)");
}

TEST_F(MWinTest, ButtonsChangedActivatesWhatLiesUnderThePointer) {
  mwin_->MoveMouse(150.0f, 115.0f);
  MWinButton* a = Push("A", 10, 10);  // 110..190 x 110..130
  // Adding a button does not test it against a resting pointer. ButtonsChanged does that, so it
  // has to be called after buttons are added or moved under the pointer.
  EXPECT_FALSE(a->IsActive());
  mwin_->ButtonsChanged();
  EXPECT_TRUE(a->IsActive());
  // A disabled button under the pointer becomes active again when enabled.
  a->Disable();
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(a->GetRenderState(), MWIN_TEX_STATE_DISABLED);
  a->Enable();
  EXPECT_TRUE(a->IsActive());
  EXPECT_EQ(a->GetRenderState(), MWIN_TEX_STATE_ACTIVE);
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1);
  EXPECT_EQ(a->GetRenderState(), MWIN_TEX_STATE_PRESSED);
  // An override wins over the real state: the mouse button is still down on A, yet it is drawn as
  // normal.
  a->SetOverrideRenderState(MWIN_TEX_STATE_NORMAL);
  EXPECT_EQ(a->GetRenderState(), MWIN_TEX_STATE_NORMAL);
}

TEST_F(MWinTest, CentringSpacingAndDragging) {
  MWinButton* a = Push("A", 0, 0);
  MWinButton* b = Push("B", 100, 30);
  MWinButton* c = Push("C", 300, 40);
  win_->CenterAllShownButtons(1, 1);
  // Bounding box 0..380 x 0..60 centred in 400 x 300.
  EXPECT_FLOAT_EQ(a->GetOrigArea()->x, 10);
  EXPECT_FLOAT_EQ(a->GetOrigArea()->y, 120);
  win_->SpaceAllShownButtons(1, 0);
  // Gaps 20 and 120 average to 70.
  EXPECT_FLOAT_EQ(b->GetOrigArea()->x, 10 + 80 + 70);
  EXPECT_FLOAT_EQ(c->GetOrigArea()->x, 10 + 80 + 70 + 80 + 70);

  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 100, 100, 200, 100);
  info.has_title_bar = 1;
  info.drag_mode = 1;
  MWinWindow* w = coll_->AddWindow("Drag", &info);
  mwin_->MoveMouse(150.0f, 85.0f);  // in the title bar (70..100)
  EXPECT_EQ(mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 1), 1);
  EXPECT_TRUE(w->IsBeingDragged());
  mwin_->MoveMouse(170.0f, 95.0f);
  EXPECT_FLOAT_EQ(w->GetActualArea()->x, 120);
  EXPECT_FLOAT_EQ(w->GetActualArea()->y, 110);
  mwin_->MoveMouse(170.0f, 0.0f);  // would lift the title bar off the screen
  // Following the pointer would put the window at y 15 and its title bar at -15. The vertical move
  // is refused as a whole, so y stays at 110 and is not clamped to the nearest allowed place.
  EXPECT_FLOAT_EQ(w->GetActualArea()->y, 110);
  mwin_->ProcessInput(ENG_INPUT_MOUSE_BUTTON, 0, 0);
  EXPECT_FALSE(w->IsBeingDragged());
}

TEST(MWinSettingsTest, WidescreenAdaptationOfTheWideFieldsOnly) {
  MWinSeamSetScreenRatios(1, 1);
  MWin mwin(nullptr);
  MWinLayoutSettings* s = mwin.GetLayoutSettingsOf(0);
  EXPECT_FLOAT_EQ(s->title_text_margin, 7);
  EXPECT_EQ(s->colour_strip_border_width, 2);
  // This comes to 0.5625 * 4 / 3 = 0.75. Margins are scaled by it, 7 to 5.25 and 5 to 3.75, while
  // the bar height and the button width are not.
  MWinSeamSetScreenRatios(720.0f / 1280.0f * 4.0f / 3.0f, 1);
  mwin.UpdateLayoutSettings();
  EXPECT_FLOAT_EQ(s->title_text_margin, 5.25f);
  EXPECT_FLOAT_EQ(s->title_bar_height, 30);
  EXPECT_FLOAT_EQ(s->title_button_margin, 3.75f);
  EXPECT_FLOAT_EQ(s->title_button_width, 50);
  EXPECT_EQ(s->colour_strip_border_width, 1);  // 1.5 rounds toward zero
  // A width of 200 shrinks to 150 at this ratio, and x moves right by half of the 50 lost, so the
  // centre stays at 200.
  EXPECT_FLOAT_EQ(MWinApplyWidescreenRatioToXPos(100, 200), 125);
  // These tests have no fixture to reset the ratio, so it is put back by hand before it can affect
  // the next one.
  MWinSeamSetScreenRatios(1, 1);

  // A partial reset keeps the fields marked "full" and rebuilds the derived ones.
  mwin.GetSettings()->layout_settings[0].title_bar_height = 44;
  mwin.SetStandardButtonsWidthAndHeightAndMargins(0, 20, -1, 2);
  MWinLayoutSettings* d = &mwin.GetSettings()->layout_settings[0];
  EXPECT_FLOAT_EQ(d->title_bar_height, 44);
  EXPECT_FLOAT_EQ(d->arrow_width, 12);
  EXPECT_FLOAT_EQ(d->arrow_height, 20);
  EXPECT_FLOAT_EQ(d->horz_thumb_length, 40);
  EXPECT_FLOAT_EQ(d->text_margin, 3);
  EXPECT_FLOAT_EQ(d->vert_scroll_margin, 2);
}

TEST(MWinSettingsTest, DesktopModeSwitchesTheGuiToTheDesktopLayout) {
  MWin mwin(nullptr);
  mwin.SetScreenLayout(ENG_LAYOUT_TABLET_LANDSCAPE);
  // Makes sure the tablet layout really was in force, so that the check after the switch proves a
  // change.
  ASSERT_EQ(mwin.GetScreenLayout(), ENG_LAYOUT_TABLET_LANDSCAPE);
  EngWhichDeviceSetDesktopMode(&mwin);
  EXPECT_EQ(mwin.GetScreenLayout(), ENG_LAYOUT_DESKTOP);
}

TEST(MWinTexturesTest, RegistryLimitsAndStandardSlots) {
  MWin mwin(nullptr);
  MWinTextures* t = mwin.GetTextures();
  // AddTexture refuses a path that does not exist, so a real file is needed, but an empty one will
  // do. mkstemp writes the final name into the array, which is why it is not a string constant.
  char path[] = "/tmp/mwin_texture_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string file = path;
  for (int i = 0; i < 64; i++) ASSERT_EQ(t->AddTexture(("T" + std::to_string(i)).c_str(), file.c_str()), 1);
  DebugClearLog(0);
  EXPECT_EQ(t->AddTexture("T64", file.c_str()), 0);
  EXPECT_TRUE(LogContains("Too many textures"));
  EXPECT_EQ(t->AddTexture("X", "/nonexistent/file.png"), 0);
  for (int i = 0; i < 256; i++) {
    ASSERT_NE(t->AddTextureButton(("B" + std::to_string(i)).c_str(), "T0"), nullptr);
  }
  EXPECT_EQ(t->AddTextureButton("B256", "T0"), nullptr);
  EXPECT_TRUE(LogContains("Too many texture buttons"));
  // The registry is full at this point and must be emptied, or "Dup" would be refused for lack of
  // room and not for its repeated name.
  t->RemoveAllTexButs();
  EXPECT_NE(t->AddTextureButton("Dup", "T0"), nullptr);
  EXPECT_EQ(t->AddTextureButton("Dup", "T0"), nullptr);
  EXPECT_TRUE(LogContains("Texture button alread exits <Dup>"));
  ASSERT_NE(t->AddStandardTextureButton(27, "StdPushButton", "T0", 0, 0, 1, 1, "", 0, 0, 0, 0, "",
                                        0, 0, 0, 0, "", 0, 0, 0, 0),
            nullptr);
  int n = t->GetStandardTexButNum(27);
  EXPECT_STREQ(t->GetIDFromTexButNum(n, 0), MWIN_TEXBUT_DEFAULT);
  EXPECT_STREQ(t->GetIDFromTexButNum(n, 1), "StdPushButton");
  // A state without a texture draws the normal state.
  EXPECT_EQ(t->GetDrawState(n, MWIN_TEX_STATE_ACTIVE), t->GetDrawState(n, MWIN_TEX_STATE_NORMAL));
  EXPECT_EQ(t->RemoveStandardTextureButton(27), 1);
  // Removing the slot also removes the button registered under its own id, so both look-ups give
  // -1.
  EXPECT_EQ(t->GetStandardTexButNum(27), -1);
  EXPECT_EQ(t->GetTexButNumFromID("StdPushButton"), -1);
  unlink(path);
}

TEST(MWinTexturesTest, NineSlicePieceRectangles) {
  MWinTextureButton tb;
  std::memset(&tb, 0, sizeof(tb));
  tb.h_style = 2;
  tb.h_end_size = 12;
  tb.h_fraction = 0.16f;
  tb.v_style = 1;
  MWinTextureButtonState st{0, 0.5f, 0.0f, 1.0f, 0.5f, 0, {1, 1, 1, 1}};
  MWinTexButPiece p[9];
  // End pieces are 12 times the ratio wide: at 0.75 they take 9 each and leave 82 of 100. A width
  // of 20 cannot hold two ends of 12, so the whole area becomes one piece.
  struct Case {
    float ratio, w;
    int pieces;
    float widths[3];
  } cases[] = {{1, 100, 3, {12, 76, 12}}, {0.75f, 100, 3, {9, 82, 9}}, {1, 20, 1, {20, 0, 0}}};
  for (const Case& c : cases) {
    int n = MWinTexturesComputePieces(&tb, &st, 0, 0, c.w, 30, c.ratio, 1, p);
    ASSERT_EQ(n, c.pieces);
    for (int i = 0; i < n; i++) EXPECT_FLOAT_EQ(p[i].width, c.widths[i]);
  }
  int n = MWinTexturesComputePieces(&tb, &st, 0, 0, 100, 30, 1, 1, p);
  ASSERT_EQ(n, 3);
  // The state covers 0.5 to 1.0 of the texture, so the fraction applies to that half: the left end
  // stops at 0.58 and the right end starts at 0.92.
  EXPECT_FLOAT_EQ(p[0].right, 0.5f + 0.16f * 0.5f);
  EXPECT_FLOAT_EQ(p[2].left, 0.5f + 0.84f * 0.5f);
  // Both axes: nine pieces; extras enlarge the area.
  tb.v_style = 2;
  tb.v_end_size = 3;
  tb.v_fraction = 0.25f;
  tb.extra_x = 4;
  tb.extra_top = 3;
  tb.extra_bottom = 3;
  n = MWinTexturesComputePieces(&tb, &st, 10, 10, 100, 30, 1, 1, p);
  ASSERT_EQ(n, 9);
  // The extra 4 in x is shared by both sides, so the area starts at 8 and is 104 wide. Top and
  // bottom extras are added in full: it starts at 7 and is 30 + 3 + 3 = 36 high.
  EXPECT_FLOAT_EQ(p[0].x, 8);
  EXPECT_FLOAT_EQ(p[0].y, 7);
  EXPECT_FLOAT_EQ(p[0].height, 4);
  EXPECT_FLOAT_EQ(p[8].x + p[8].width - p[0].x, 104);
  EXPECT_FLOAT_EQ(p[8].y + p[8].height - p[0].y, 36);
}

TEST(MWinFontsTest, EntriesAreReusedAndNamesResolve) {
  MWin mwin(nullptr);
  MWinFonts* f = mwin.GetFonts();
  // These addresses point at no font. The test only has them stored and handed back, so nothing
  // may read through them.
  EngFont* fake_a = reinterpret_cast<EngFont*>(0x10);
  EngFont* fake_b = reinterpret_cast<EngFont*>(0x20);
  EngFont* fake_c = reinterpret_cast<EngFont*>(0x30);
  EXPECT_EQ(f->AddUserFontPointer("Main", fake_a), 0);
  EXPECT_EQ(f->AddUserFontPointer("Second", fake_b), 1);
  DebugClearLog(0);
  EXPECT_EQ(f->AddUserFontPointer("Main", fake_c), -2);
  EXPECT_TRUE(LogContains("Font <Main> already created"));
  EXPECT_EQ(f->RemoveUserFont("Main"), 1);
  // The freed entry 0 is used again while "Second" keeps number 1, so font numbers already handed
  // out stay valid when another font is removed.
  EXPECT_EQ(f->AddUserFontPointer("Third", fake_c), 0);
  EXPECT_EQ(f->GetFontNumFromID("Second"), 1);
  EXPECT_EQ(f->GetFont(0), fake_c);
  DebugClearLog(0);
  // No font and an unknown name both give -2, but only the unknown name writes to the log, which
  // is why the log is cleared first and its count checked.
  EXPECT_EQ(f->GetFontNumFromID(MWIN_FONT_NONE), -2);
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_EQ(f->GetFontNumFromID(MWIN_FONT_DEFAULT), -1);
  EXPECT_EQ(f->GetFontNumFromID("Nope"), -2);
  EXPECT_TRUE(LogContains("Font <Nope> does not exist"));
  EXPECT_EQ(f->GetFont(-1), nullptr);
  // A refused style gives -1 and takes no entry, so the next one added is still number 0.
  EXPECT_EQ(f->AddFontStyleToFont(1, "Big", 0, 1, 1, 1, 1, 1), -1);
  EXPECT_EQ(f->AddFontStyleToFont(1, "Big", 2, 2, 1, 1, 1, 1), 0);
  EXPECT_NE(f->GetFontsFontStyle(1, "Big"), nullptr);
  EXPECT_EQ(f->GetFontsFontStyle(1, "Small"), nullptr);
  // The made-up pointers are taken out of the registry before mwin is destroyed at the end of the
  // test.
  f->RemoveAllFonts();
}

}  // namespace
