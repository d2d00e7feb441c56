// The screen manager: start, change and go-back chains, unknown ids, the
// TurnOn/TurnOff modes and the fade steps, without a graphics device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MWin.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinWindow.h"

namespace {

// One list for all the controllers, so that it shows the order of calls between screens as well as
// within one.
std::vector<std::string> events;

// A controller that does nothing but write down what the manager asks of it. Its collection
// carries the controller's name, which lets the tests find out through the desktop which screen is
// up.
class TestCC final : public MWinCollectionController {
 public:
  TestCC(MWinScreens* s, const char* name) : name_(name) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection(name_.c_str());
    MWinWindowCreateInfo info;
    MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
    // "MainWin" is also the window id that the queued message in the tick test is addressed to.
    MainWin = collection_->AddWindow("MainWin", &info);
    events.push_back("create " + name_);
    return collection_ != nullptr;
  }
  // Only forgets the pointers and deletes nothing.
  void RemoveVars() override {
    collection_ = nullptr;
    MainWin = nullptr;
    events.push_back("remove " + name_);
  }
  void StartingCB(void* data) override {
    // Notes just whether data was passed; the pointer itself is never followed.
    events.push_back("start " + name_ + (data ? " data" : ""));
  }
  void TickCB() override {
    ticks++;
    // Ends the screens from inside their own tick, the case in which the manager must not carry on
    // with the GUI.
    if (end_on_tick) GetScreens()->End(0);
  }
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 1; }

  int ticks = 0;
  bool end_on_tick = false;

 private:
  std::string name_;
};

const euint A = EngFourCharID("AAAA"), B = EngFourCharID("BBBB"), C = EngFourCharID("CCCC");

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    DebugClearLog(0);
    mwin_ = new MWin(nullptr);
    screens_ = new MWinScreens(mwin_, 0);
    // The manager is set up before the screens are added to it.
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    a_ = new TestCC(screens_, "A");
    b_ = new TestCC(screens_, "B");
    c_ = new TestCC(screens_, "C");
    screens_->AddScreen(A, a_);
    screens_->AddScreen(B, b_);
    screens_->AddScreen(C, c_);
  }
  void TearDown() override {
    // The manager goes first, then the GUI it was given, and the controllers last, so neither is
    // left with pointers to deleted controllers. The test deletes the controllers itself, since
    // AddScreen does not take them over.
    delete screens_;
    delete mwin_;
    delete a_;
    delete b_;
    delete c_;
  }
  MWin* mwin_;
  MWinScreens* screens_;
  TestCC *a_, *b_, *c_;
};

TEST_F(ScreensTest, ChangesAndGoBackChains) {
  // An id that is already registered is refused with 0.
  EXPECT_EQ(screens_->AddScreen(A, a_), 0);
  screens_->StartScreen(A, -1);
  EXPECT_TRUE(mwin_->IsOn());
  EXPECT_EQ(screens_->GetCurrentScreen(), A);
  EXPECT_NE(mwin_->GetDesktop()->GetCollectionFromID("A", 0), nullptr);
  // The address of the list serves only as some pointer that is not null; it shows up as "start B
  // data".
  screens_->GotoScreen(B, &events);
  screens_->GotoScreen(C, nullptr);
  EXPECT_EQ(mwin_->GetDesktop()->GetNumCollections(), 1);
  EXPECT_NE(mwin_->GetDesktop()->GetCollectionFromID("C", 0), nullptr);
  EXPECT_EQ(screens_->GetPreviousScreen(), B);
  EXPECT_EQ(screens_->GoBack(), 1);
  EXPECT_EQ(screens_->GetCurrentScreen(), B);
  // Going back unwinds the chain A, B, C: B's previous screen is A again and not C, so a second
  // GoBack reaches A instead of bouncing to C. The screen just left is kept apart, as the
  // from-screen.
  EXPECT_EQ(screens_->GetPreviousScreen(), A);
  EXPECT_EQ(screens_->GetFromScreen(), C);
  EXPECT_EQ(screens_->GoBack(), 1);
  EXPECT_EQ(screens_->GetCurrentScreen(), A);
  EXPECT_EQ(screens_->GetFromScreen(), B);
  // A has no previous screen: logged and stays.
  EXPECT_EQ(screens_->GoBack(), 0);
  EXPECT_EQ(screens_->GetCurrentScreen(), A);
  // In each change the old screen is removed before the new one is created. The second "start B"
  // has no data: going back does not pass on what GotoScreen was given.
  const std::vector<std::string> want = {
      "create A", "start A",  "remove A", "create B", "start B data", "remove B",
      "create C", "start C",  "remove C", "create B", "start B",      "remove B",
      "create A", "start A"};
  EXPECT_EQ(events, want);
}

TEST_F(ScreensTest, UnknownIdChangesNothingAndSameIdRebuilds) {
  screens_->StartScreen(A, -1);
  events.clear();
  screens_->GotoScreen(EngFourCharID("ZZZZ"), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), A);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(mwin_->GetDesktop()->GetCollectionFromID("A", 0), nullptr);
  // Going to the current screen is a real change: it is torn down and built again, and becomes its
  // own previous and from-screen.
  screens_->GotoScreen(A, nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"remove A", "create A", "start A"}));
  EXPECT_EQ(screens_->GetPreviousScreen(), A);
  EXPECT_EQ(screens_->GetFromScreen(), A);
}

TEST_F(ScreensTest, TickEndingTheScreensSkipsTheGuiTick) {
  screens_->StartScreen(A, -1);
  // The message is there as a probe: a GUI tick would take it out of the queue.
  ASSERT_EQ(mwin_->AddMessageToQueue("A", "MainWin", "X", 0), 1);
  a_->end_on_tick = true;
  EXPECT_EQ(screens_->Tick(), 0);
  EXPECT_EQ(a_->ticks, 1);
  // The queued message was not processed: Tick2 did not run.
  EXPECT_EQ(mwin_->GetNumQueuedMessages(), 1);
  EXPECT_FALSE(screens_->AreScreensOn());
}

TEST_F(ScreensTest, TurnOnAndOffModes) {
  mwin_->Startup();
  EngScreens* es = screens_->GetEngScreens();
  es->SetCurrentScreenID(A);
  // With -1 for both calls, TurnOff undoes only what TurnOn did. The GUI was already on here and
  // stays on; after the Shutdown below, TurnOn starts it and TurnOff stops it.
  es->TurnOn(-1);
  es->TurnOff(-1);
  EXPECT_TRUE(mwin_->IsOn());  // it was on before: left on
  mwin_->Shutdown();
  es->TurnOn(-1);
  EXPECT_TRUE(mwin_->IsOn());
  es->TurnOff(-1);
  EXPECT_FALSE(mwin_->IsOn());
  es->TurnOn(1);
  // Here TurnOff with 0 leaves the GUI on, and with 2 further down it turns it off.
  es->TurnOff(0);
  EXPECT_TRUE(mwin_->IsOn());
  es->TurnOn(0);
  es->TurnOff(2);
  EXPECT_FALSE(mwin_->IsOn());
  EXPECT_EQ(es->GetCurrentScreenID(), 0u);
}

double fake_now = 0;
double FakeClock(void*) { return fake_now; }
// Time moves only when a frame is rendered, by a sixtieth of a second, so the number of steps does
// not depend on the speed of the machine.
void FrameAdvancesClock(void*) { fake_now += 1.0 / 60.0; }

TEST_F(ScreensTest, FadeTakesAboutNineStepsAtSixtyFrames) {
  EngMainSetTimeSource(FakeClock, nullptr);
  MWinSeamSetProgramRenderCB(FrameAdvancesClock, nullptr);
  float old_rate = eng_main_frame_rate;
  eng_main_frame_rate = 60;
  // 0.15 seconds at 60 frames a second is 9 steps.
  EXPECT_EQ(screens_->DoFade(-1, 0.15), 9);
  EXPECT_EQ(screens_->DoFade(1, 0), 0);
  eng_main_frame_rate = 1;
  // At 1 frame a second, 0.15 seconds is less than one whole step, so none is made.
  EXPECT_EQ(screens_->DoFade(1, 0.15), 0);
  // The frame rate, the render callback and the time source are global, and are put back for the
  // tests that follow.
  eng_main_frame_rate = old_rate;
  MWinSeamSetProgramRenderCB(nullptr, nullptr);
  EngMainSetTimeSource(nullptr, nullptr);
}

}  // namespace
