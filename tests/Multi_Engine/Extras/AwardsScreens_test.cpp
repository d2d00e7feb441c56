// The awards screen: its cells by view and level, colours, the alternating
// views on a set clock, Transfer shown only with a callback, Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Awards.h"
#include "AwardsScreens.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "TestStandIns.h"

namespace {

const euint kMain = EngFourCharID("MAIN");

class MainCC final : public MWinCollectionController {
 public:
  explicit MainCC(MWinScreens* s) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection("Main");
    MWinWindowCreateInfo info;
    MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
    MainWin = collection_->AddWindow("MainWin", &info);
    return 1;
  }
  void RemoveVars() override {
    collection_ = nullptr;
    MainWin = nullptr;
  }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

int transfers = 0;
void Transfer(Awards*, void*) { transfers++; }
void Nothing(Awards*, void*) {}

Awards* GetAwards(void* context) { return static_cast<Awards*>(context); }

class AwardsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_main_current_time = 30.0;
    transfers = 0;
    awards.AddTask(1, 1, 3, 10, 25, "Locked", "Win # game$");
    awards.AddTask(2, 1, 3, 10, 25, "Unlocked", "Win # game$");
    awards.AddTask(3, 1, 3, 10, 25, "Silver", "Win # game$");
    awards.AddTask(4, 1, 3, 10, 25, "Gold", "Win # game$");
    awards.SetCheckTasksCompletedCallback(Nothing, nullptr);
    const int levels[4] = {0, 1, 3, 4};
    const int percents[4] = {0, 33, 80, 100};
    for (int i = 0; i < 4; i++) {
      awards.GetTask(i, 1)->level = levels[i];
      awards.GetTask(i, 1)->percent = percents[i];
    }
    awards.CheckTasksCompleted();  // builds the texts
    mwin = new MWin(nullptr);
    screens = new MWinScreens(mwin, 0);
    ASSERT_EQ(screens->SetupAllScreens(), 1);
    main_cc = new MainCC(screens);
    screens->AddScreen(kMain, main_cc);
    registrar = new AwardsScreens(screens, GetAwards, &awards);
    ASSERT_TRUE(registrar->AddScreens());
    cc = registrar->GetController();
    screens->StartScreen(kMain, -1);
  }
  void TearDown() override {
    delete screens;
    delete registrar;
    delete main_cc;
    delete mwin;
  }
  void RunUntil(double t) {
    while (eng_main_current_time < t - 1e-9) {
      eng_main_current_time += 1.0 / 60.0;
      cc->TickCB();
    }
  }
  EngFont font;
  Awards awards{TestStandInGame(), &font};
  MWin* mwin = nullptr;
  MWinScreens* screens = nullptr;
  MainCC* main_cc = nullptr;
  AwardsScreens* registrar = nullptr;
  AwardsCC* cc = nullptr;
};

TEST_F(AwardsScreenTest, CellsByViewAndLevel) {
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  ASSERT_EQ(screens->GetCurrentScreen(), AWARDS_SCREEN_ID);
  ASSERT_EQ(cc->GetNumColumns(), 4);
  MWinTabPanel* table = cc->GetTasksPanel();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetNumRows(), 4);
  EXPECT_EQ(table->GetNumColumns(), 4);
  EXPECT_EQ(table->GetRowsPerPage(), static_cast<int>(table->GetRowsArea()->height / 50));
  EXPECT_GE(table->GetRowsPerPage(), 1);
  EXPECT_STREQ(table->GetEntryString(1, 1), "Win 3 games");  // the table asks the screen
  struct Case {
    int view, row, column;
    const char* text;
  } cases[] = {
      {0, -1, 0, "Name"}, {0, -1, 1, "Next Task"}, {0, -1, 2, "Progress"}, {0, -1, 3, "Medal"},
      {1, -1, 1, "Completed"}, {1, -1, 2, ""},
      {0, 0, 0, "Locked"}, {0, 0, 1, ""}, {0, 0, 2, " 0%"}, {1, 0, 1, ""},
      {0, 1, 1, "Win 3 games"}, {0, 1, 2, " 33%"}, {1, 1, 1, "Win 1 game"},
      {0, 2, 1, "Win 25 games"}, {1, 2, 1, "Win 10 games"}, {1, 2, 2, ""},
      {0, 3, 1, ""}, {0, 3, 2, ""}, {1, 3, 1, "Win 25 games"}, {0, 3, 3, ""},
      {0, 9, 0, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.view) + " " + std::to_string(c.row) + " " + std::to_string(c.column));
    while (cc->GetView() != c.view) RunUntil(eng_main_current_time + 1.0);
    EXPECT_STREQ(cc->EntryText(c.row, c.column), c.text);
  }
}

TEST_F(AwardsScreenTest, ColoursScalesAndMedals) {
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  const ColourRGBA* locked = cc->TextColour(0, 0);
  ASSERT_NE(locked, nullptr);
  EXPECT_FLOAT_EQ(locked->r, 0.72f);  // dimmer than a name, readable
  const ColourRGBA* gold = cc->TextColour(3, 0);
  ASSERT_NE(gold, nullptr);
  EXPECT_FLOAT_EQ(gold->g, 1.0f);
  EXPECT_FLOAT_EQ(gold->r, 0.498f);
  EXPECT_EQ(cc->TextColour(1, 0), nullptr);  // the panel's own colour
  // The progress goes from the bad colour to the good one, lightened by 30 %
  // towards white so that it reads on the dark rows.
  auto light = [](float c) { return c + (1.0f - c) * 0.3f; };
  const ColourRGBA none = *cc->TextColour(0, 2);  // 0 %: the bad colour
  EXPECT_FLOAT_EQ(none.r, 1.0f);
  EXPECT_NEAR(none.g, light(0.2824f), 1e-4);
  EXPECT_FLOAT_EQ(none.a, 1.0f);
  const ColourRGBA most = *cc->TextColour(2, 2);  // 80 %: most of the way to good
  EXPECT_NEAR(most.r, light(1.0f + (0.498f - 1.0f) * 0.8f), 1e-4);
  EXPECT_NEAR(most.g, light(0.2824f + (1.0f - 0.2824f) * 0.8f), 1e-4);
  EXPECT_FLOAT_EQ(cc->TextColour(1, 1)->a, 0.85f);
  EXPECT_FLOAT_EQ(cc->TextScale(0, 1)->x, 0.8f);
  EXPECT_FLOAT_EQ(cc->TextScale(0, 2)->y, 0.8f);
  EXPECT_EQ(cc->TextScale(0, 0), nullptr);

  const Dimension task = {100, 200, 260, 50}, medal = {500, 200, 118, 50};
  float x, y, size;
  EXPECT_EQ(cc->MedalForRow(0, &task, &medal, &x, &y, &size), 0);  // locked: in the task cell
  EXPECT_FLOAT_EQ(x, 230.0f);
  EXPECT_FLOAT_EQ(y, 225.0f);
  EXPECT_FLOAT_EQ(size, 50.0f);
  EXPECT_EQ(cc->MedalForRow(1, &task, &medal, &x, &y, &size), -1);  // unlocked: no medal
  EXPECT_EQ(cc->MedalForRow(3, &task, &medal, &x, &y, &size), AWARDS_LEVEL_GOLD);
  EXPECT_FLOAT_EQ(x, 559.0f);
  EXPECT_EQ(cc->MedalForRow(7, &task, &medal, &x, &y, &size), -1);
}

TEST_F(AwardsScreenTest, ViewsAlternateEverySixSecondsAndSurviveAVisit) {
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  cc->TickCB();
  EXPECT_DOUBLE_EQ(cc->GetChangeTime(), 30.0 + 6.0);
  RunUntil(35.98);
  EXPECT_EQ(cc->GetFadeState(), 0);
  RunUntil(36.02);
  EXPECT_EQ(cc->GetFadeState(), -1);  // fading out for a second
  EXPECT_EQ(cc->GetView(), 0);
  RunUntil(37.05);
  EXPECT_EQ(cc->GetView(), 1);  // flipped, fading in
  EXPECT_EQ(cc->GetFadeState(), 1);
  EXPECT_LT(cc->GetFadeAlpha(), 0.2f);
  RunUntil(38.1);
  EXPECT_EQ(cc->GetFadeState(), 0);
  EXPECT_FLOAT_EQ(cc->GetFadeAlpha(), 1.0f);
  RunUntil(42.1);
  EXPECT_EQ(cc->GetFadeState(), -1);  // the next change 6 s after the last began

  // Leave and come back later: the view is kept and a passed change starts at once.
  RunUntil(44.5);
  const char view = cc->GetView();
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), kMain);
  eng_main_current_time = 100.0;
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  EXPECT_EQ(cc->GetView(), view);
  cc->TickCB();
  EXPECT_TRUE(cc->GetFadeState() == 0 || cc->GetFadeState() == -1);
  const double change = cc->GetChangeTime();
  EXPECT_LE(change, 106.0);
}

// A resting loop ticks the screen only when the fade asks: each tick then
// shows a new step of the texts' alpha (or the change of view, or the end),
// and the change still takes a second each way.
TEST_F(AwardsScreenTest, TheFadeTicksOnlyAtItsSteps) {
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  cc->TickCB();
  RunUntil(36.02);
  ASSERT_EQ(cc->GetFadeState(), -1);
  int ticks = 0;
  std::vector<int> levels = {cc->FadeLevel()};
  while (cc->GetFadeState() != 0 && ticks < 50) {
    const double next = cc->NextFadeTick();
    ASSERT_GT(next, eng_main_current_time) << "tick " << ticks;
    eng_main_current_time = next;
    cc->TickCB();
    ticks++;
    levels.push_back(cc->GetView() * 10 + cc->FadeLevel());
  }
  EXPECT_EQ(cc->GetView(), 1);
  EXPECT_FLOAT_EQ(cc->GetFadeAlpha(), 1.0f);
  EXPECT_NEAR(eng_main_current_time, 38.02, 0.05);
  // Out from 5 steps of the next-goal texts, the change of view, in to the
  // 2 steps of the completed texts and the end.
  EXPECT_EQ(levels, (std::vector<int>{4, 3, 2, 1, 0, 10, 11, 12, 12}));
  EXPECT_LE(ticks, 10);
}

TEST_F(AwardsScreenTest, TransferOnlyWithACallbackAndBackGoesBack) {
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  MWinWindow* win = cc->GetMainWin();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(win->GetTitleText(), "Awards");
  ASSERT_NE(win->GetExtraButton(), nullptr);
  EXPECT_FALSE(cc->IsTransferShown());
  EXPECT_FALSE(win->GetExtraButton()->shown);
  EXPECT_NE(mwin->GetDesktop()->GetCollectionFromID("Awards", 0), nullptr);
  EXPECT_NE(mwin->GetDesktop()->GetCollectionFromID("Awards", 0)->GetButtonFromIDs("MainWin", "Bg", 0), nullptr);

  screens->GoBack();
  awards.SetTransferCallback(Transfer, nullptr);
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  win = cc->GetMainWin();
  EXPECT_TRUE(cc->IsTransferShown());
  EXPECT_TRUE(win->GetExtraButton()->shown);
  EXPECT_EQ(cc->ButtonsCallback(win->GetExtraButton(), nullptr), 1);
  EXPECT_EQ(transfers, 1);
  EXPECT_EQ(cc->ButtonsCallback(win->GetHideButton(), nullptr), 1);
  EXPECT_EQ(screens->GetCurrentScreen(), kMain);
}

}  // namespace
