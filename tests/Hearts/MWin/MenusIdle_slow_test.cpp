// The real program's menus under its own idle main loop, on the test's clock:
// a menu at rest draws a frame every few seconds, while what moves on it (the
// main menu's animated label, the awards' fade, a blinking caret) still gets
// its frames. The loop's waits move the test clock instead of sleeping, and
// the frames drawn are counted at the buffer swap.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "AwardsScreens.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "Game.h"
#include "GameUser.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "Program.h"

namespace {

class MenusIdle : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    HeartsProgramWindow::SetUp();
    UseClockPlatform();
  }
  // Frames drawn by the program's own loop over the seconds, with no input.
  int DrawnOver(double seconds) {
    swaps_ = 0;
    const double end = clock_ + seconds;
    while (clock_ < end) EXPECT_EQ(program_->DoConstantFrameRateTick(), 1);
    return swaps_;
  }
  // Lets the second of full-rate frames after the last input run out, then
  // counts the frames of five seconds at rest.
  int DrawnAtRest() {
    DrawnOver(1.5);
    return DrawnOver(5.0);
  }
};

TEST_F(MenusIdle, RestingMenusWaitWhileTheirAnimationsAndCaretStillDraw) {
  Frames(3);
  ASSERT_EQ(Screens()->GetCurrentScreen(), EngFourCharID("uUSR"));
  // The splash picture is held still on the start screen.
  EXPECT_LE(DrawnAtRest(), 2) << "start screen";

  OpenNewPlayerScreen();
  if (game_->GetMWin()->PopupIsOn()) Key(SDLK_ESCAPE);  // the first-start name proposal
  Frames(2);
  EXPECT_LE(DrawnAtRest(), 2) << "new player screen";

  // The name popup's caret blinks every 0.3 s: a frame at each blink, not at
  // the full rate.
  Press("UserNew", "Name");
  ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
  Type("Idle");
  const int caret = DrawnAtRest();
  EXPECT_GE(caret, 12) << "the caret still blinks";
  EXPECT_LE(caret, 24) << "the caret draws at its blink rate";
  Key(SDLK_RETURN);
  Frames(8);
  ASSERT_FALSE(game_->GetMWin()->PopupIsOn());
  Press("UserNew", "Continue");
  ASSERT_EQ(Screens()->GetCurrentScreen(), MAIN_SCREEN_ID);

  // The main menu's "Other Games" label fades in and out until the player
  // has visited it: every frame of the fade is drawn.
  unsigned char* seen = GameUserOtherGamesSeen(game_->GetUser());
  ASSERT_NE(seen, nullptr);
  const unsigned char was_seen = *seen;
  *seen = 0;
  EXPECT_GE(DrawnAtRest(), 250) << "the animated label";
  *seen = was_seen ? was_seen : 14;
  // A screen change is drawn at once, then each menu rests.
  const struct {
    const char* name;
    euint id;
  } kMenus[] = {{"main menu", MAIN_SCREEN_ID}, {"options", OPTIONS_SCREEN_ID}, {"help", HELP_SCREEN_ID},
                {"rules", RULES_SCREEN_ID},    {"statistics", STATS_SCREEN_ID}, {"about", ABOUT_SCREEN_ID}};
  for (const auto& menu : kMenus) {
    Screens()->GotoScreen(menu.id, nullptr);
    ASSERT_EQ(Screens()->GetCurrentScreen(), menu.id) << menu.name;
    EXPECT_GE(DrawnOver(0.05), 1) << menu.name << ": the new screen is drawn at once";
    EXPECT_LE(DrawnAtRest(), 2) << menu.name;
  }
  // The awards screen turns its task column to the other view every 6 s,
  // fading out and in over a second each: a frame for each step of 0.14 of
  // its texts' alpha (0.7 and 0.3: 5 and 2 steps), not every frame of the fade.
  Screens()->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  ASSERT_EQ(Screens()->GetCurrentScreen(), AWARDS_SCREEN_ID);
  const int awards = DrawnOver(9.0);
  EXPECT_GE(awards, 7) << "the awards' fade";
  EXPECT_LE(awards, 12) << "the awards' fade at the steps its texts need";
}

}  // namespace
