// What players see, in the real program at 1280 x 800, where layout units are
// wider than tall: measured from the pixels of screenshots saved in
// build/screenshots. The picture chooser keeps a round picture round and
// offers only folders that exist, a popup's title box stands clear of its
// message box, the paused network screen's slider knobs leave their names
// alone, an empty rankings table says why, an award's popup leaves the
// table's Scores button free, and the flag beside "Continue Player" stands
// clear of the button.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AccRankingsCC.h"
#include "AccRegCC.h"
#include "AccountScreens.h"
#include "Awards.h"
#include "EngPictureChooser.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameMisc.h"
#include "GetFile.h"
#include "GetFileWin.h"
#include "HeartsAwards.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "ModuleLayouts.h"
#include "PausedMpGameScreen.h"
#include "UserClass.h"
#include "UserInfo.h"

namespace {

typedef std::vector<unsigned char> Pixels;

class LooksWalk : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    window_width_ = 1280;
    window_height_ = 800;
    HeartsProgramWindow::SetUp();
  }
  MWin* Win() { return game_->GetMWin(); }
  // A control's area in window pixels: left, top, right, bottom.
  struct Box {
    int x0, y0, x1, y1;
  };
  static Box PixelsOf(const Dimension& d) {
    return {static_cast<int>(d.x * eng_main_window_x_ratio), static_cast<int>(d.y * eng_main_window_y_ratio),
            static_cast<int>((d.x + d.width) * eng_main_window_x_ratio),
            static_cast<int>((d.y + d.height) * eng_main_window_y_ratio)};
  }
  static const unsigned char* At(const Pixels& shot, int x, int y) {
    return &shot[(static_cast<size_t>(y) * eng_main_window_width + x) * 4];
  }
  // Pixels of a box whose three channels are all above the level: light
  // text on the game's dark greens and browns.
  static int Light(const Pixels& shot, const Box& b, int level) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, eng_main_window_height); y++)
      for (int x = std::max(b.x0, 0); x < std::min(b.x1, eng_main_window_width); x++) {
        const unsigned char* p = At(shot, x, y);
        n += std::min(p[0], std::min(p[1], p[2])) > level;
      }
    return n;
  }
  static bool Gold(const unsigned char* p) { return p[0] > 140 && p[1] > 110 && p[2] < 140 && p[0] > p[2] + 40; }
};

TEST_F(LooksWalk, ThePictureChooserKeepsARoundPictureRoundAndOffersOnlyFoldersThatExist) {
  // A round picture in the player's Pictures folder; no Desktop, Documents
  // or Downloads folder.
  MakeDirs(data_ / "Pictures");
  const int side = 120;
  std::vector<unsigned char> rgb(static_cast<size_t>(side) * side * 3, 255);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      const float dx = x + 0.5f - side / 2.0f, dy = y + 0.5f - side / 2.0f;
      if (dx * dx + dy * dy > (side / 2.0f - 1) * (side / 2.0f - 1)) continue;
      unsigned char* p = &rgb[(static_cast<size_t>(y) * side + x) * 3];
      p[0] = 200;
      p[1] = p[2] = 30;
    }
  ASSERT_TRUE(stbi_write_png((data_ / "Pictures/round.png").c_str(), side, side, 3, rgb.data(), side * 3));
  Frames(3);
  Press("Users", "New");
  Press("AccNewSel", "Create");
  Frames(2);
  Press("AccReg", "Photo");
  Frames(3);
  AccRegCC* reg = Screens()->GetAccountScreens()->GetRegistration();
  ASSERT_NE(reg->GetChooser(), nullptr);
  GetFileWin* chooser = reg->GetChooser()->GetWindow();
  GetFile* browser = chooser->GetBrowser();
  std::vector<std::string> places;
  for (int i = 0; i < browser->GetNumPlaces(); i++) places.push_back(browser->GetPlaceName(i));
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(places.begin(), places.begin() + 2), (std::vector<std::string>{"Photos", "/"}));
  browser->DriveCB(0);
  browser->UseDoubleClick(0);
  MWinButton* files = chooser->GetController()->Control(get_file_layout::Files);
  int row = -1;
  for (int i = 0; i < files->PanelGetNumEntries(); i++)
    if (std::string(files->PanelGetStringAtPos(i)) == "round.png") row = i;
  ASSERT_GE(row, 0);
  files->PanelSetPos(row, 1, 1);
  Frames(6);
  const Pixels shot = Screenshot("looks_chooser_round_picture.png");
  // The disc's extent in pixels, from its red inside the preview's box.
  const Box box = PixelsOf(*chooser->GetController()->Control(get_file_layout::Preview)->GetActualArea());
  int left = box.x1, right = -1, top = box.y1, bottom = -1;
  for (int y = box.y0; y < box.y1; y++)
    for (int x = box.x0; x < box.x1; x++) {
      const unsigned char* p = At(shot, x, y);
      if (p[0] < 150 || p[1] > 80 || p[2] > 80) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, left) << "no picture in the preview";
  const int width = right - left + 1, height = bottom - top + 1;
  EXPECT_NEAR(width, height, 0.04 * height) << "a round picture drawn " << width << " x " << height << " pixels";
}

// The title box of a popup ("Error", "Sorry") and the box of its message
// stand apart: between the title's gold frame and the message box's lie
// rows of neither.
TEST_F(LooksWalk, APopupsTitleBoxStandsClearOfItsMessageBox) {
  NewPlayerToMainMenu("Ann");
  const struct {
    const char* title;
    const char* text;
    bool notice;
    const char* shot;
  } popups[] = {{"Error", "The name or password entered was not correct.", false, "looks_popup_error.png"},
                {"Sorry", "Could not complete registration.", true, "looks_popup_sorry.png"}};
  for (const auto& p : popups) {
    SCOPED_TRACE(p.title);
    Win()->PopupSetErrorColoursForNextPopup();
    // The notice of a failed registration, without its two seconds' wait.
    ASSERT_TRUE(p.notice ? Win()->PopupNotice(p.title, p.text) : Win()->PopupErrorMessage(p.title, p.text));
    Frames(3);
    const Pixels shot = Screenshot(p.shot);
    const Box body = PixelsOf(*Win()->PopupGetWindow()->GetActualArea());
    // Up a column inside the frames, past their rounded corners, from inside
    // the message box: its top border, the clear rows above it, and then the
    // title box's bottom border (touching, the two borders are one run and
    // the next gold above is the title box's top, far up).
    const int x = body.x0 + 20;
    int y = body.y0 + 8;
    while (y > body.y0 - 20 && !Gold(At(shot, x, y))) y--;
    ASSERT_TRUE(Gold(At(shot, x, y))) << "no top border of the message box";
    while (Gold(At(shot, x, y))) y--;
    const int clear_from = y;
    const int limit = y - static_cast<int>(15 * eng_main_window_y_ratio);
    while (y > limit && !Gold(At(shot, x, y))) y--;
    EXPECT_TRUE(Gold(At(shot, x, y))) << "no bottom border of the title box just above the message box";
    EXPECT_GE(clear_from - y, 4) << "rows between the title box and the message box";
    Win()->PopupTurnOff();
    Frames(2);
  }
}

// The paused network screen's sliders: each slider's name stands above it,
// where the knob never runs over it; the bar holds no letters.
TEST_F(LooksWalk, ThePausedScreensSliderKnobsLeaveTheirNamesAlone) {
  NewPlayerToMainMenu("Ann");
  Screens()->GotoScreen(PAUSED_MP_GAME_SCREEN_ID, nullptr);
  Frames(3);
  const Pixels shot = Screenshot("looks_paused_network_sliders.png");
  PausedMpGameCC* paused = Screens()->GetPausedMpGameCC();
  ASSERT_NE(paused, nullptr);
  typedef PausedMpGameCollectionController P;
  const struct {
    int bar, name;
  } sliders[] = {{P::ChatSize, P::ChatSizeText}, {P::ChatAlpha, P::ChatAlphaText}};
  for (const auto& s : sliders) {
    ASSERT_NE(paused->Control(s.bar), nullptr);
    EXPECT_EQ(Light(shot, PixelsOf(*paused->Control(s.bar)->GetActualArea()), 150), 0) << "letters on the bar";
    ASSERT_NE(paused->Control(s.name), nullptr);
    EXPECT_GT(Light(shot, PixelsOf(*paused->Control(s.name)->GetActualArea()), 150), 50) << "the slider's name";
  }
}

// The rankings table without rows (here the service cannot be reached)
// says so over the table.
TEST_F(LooksWalk, AnEmptyRankingsTableSaysWhy) {
  NewPlayerToMainMenu("Ann");
  Screens()->GotoScreen(ACC_RANKINGS_SCREEN_ID, nullptr);
  Frames(3);
  if (Win()->PopupIsOn()) Win()->PopupTurnOff();
  Frames(3);
  const Pixels shot = Screenshot("looks_rankings_empty.png");
  AccRankingsCC* rankings = Screens()->GetAccountScreens()->GetRankings();
  ASSERT_EQ(rankings->GetTable()->GetNumRows(), 0);
  EXPECT_STREQ(rankings->GetEmptyText(), "The rankings could not be read.");
  // Below the headings: the text is drawn.
  Box table = PixelsOf(*rankings->GetTable()->GetActualArea());
  table.y0 += static_cast<int>(40 * eng_main_window_y_ratio);
  EXPECT_GT(Light(shot, table, 170), 200) << "no text over the empty table";
}

// An award's popup at the table stacks below the Scores button, which stays
// to be seen and pressed: the button's pixels are the same with the popup
// shown and without it.
TEST_F(LooksWalk, AnAwardPopupLeavesTheScoresButtonFree) {
  NewPlayerAtTheTable("Ann");
  Frames(40);
  Awards* awards = game_->GetAwards()->GetAwards();
  AwardsTask* task = awards->GetTask(0, 1);
  ASSERT_NE(task, nullptr);
  task->level = 1;
  ASSERT_TRUE(awards->AddAwardPopup(task));
  // It fades in 5 s after it is announced and shows for 6 s.
  for (int i = 0; i < 300 && (awards->GetNumPopups() == 0 || awards->GetPopup(0)->alpha < 1.0f); i++) Frames(1);
  ASSERT_EQ(awards->GetNumPopups(), 1);
  ASSERT_GE(awards->GetPopup(0)->alpha, 1.0f);
  const Pixels with = Screenshot("looks_award_popup_at_table.png");
  awards->RemoveAllTasks();  // the popup goes, nothing else changes
  const Pixels without = Screenshot("looks_award_popup_gone.png");
  const Box scores = PixelsOf(game_->GetMisc()->GetCorner(GAME_MISC_SCORES));
  int covered = 0;
  for (int y = std::max(scores.y0, 0); y < scores.y1; y++)
    for (int x = scores.x0; x < std::min(scores.x1, eng_main_window_width); x++) {
      const unsigned char *a = At(with, x, y), *b = At(without, x, y);
      covered += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) > 24;
    }
  EXPECT_EQ(covered, 0) << "pixels of the Scores button under the award's popup";
  // The popup was drawn, below the button.
  int drawn = 0;
  for (size_t i = 0; i < with.size(); i += 4) drawn += with[i] != without[i];
  EXPECT_GT(drawn, 1000);
}

// The last player's flag beside "Continue Player" stands clear of the
// button's frame: along the button's middle row, rows of the background lie
// between the frame and the flag.
TEST_F(LooksWalk, TheFlagBesideContinuePlayerStandsClearOfTheButton) {
  NewPlayerToMainMenu("Ann");
  // A player of a country (the test machine's locale names none).
  memcpy(game_->GetUser()->GetInfo()->country_code, "NZ", 3);
  ASSERT_TRUE(game_->GetUser()->Save(0));
  RestartProgram();
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  MWinButton* button = Button("Users", "Continue");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->shown);
  const Pixels shot = Screenshot("looks_continue_player_flag.png");
  const Box box = PixelsOf(*button->GetActualArea());
  const int y = (box.y0 + box.y1) / 2;
  // The table's dark green, not the button's lighter frame or a flag.
  auto background = [](const unsigned char* p) { return p[0] < 25 && p[1] > 35 && p[1] < 70 && p[2] < 45; };
  int x = box.x1 - 2;
  while (x < box.x1 + 20 && !background(At(shot, x, y))) x++;
  const int clear_from = x;
  while (x < box.x1 + 60 && background(At(shot, x, y))) x++;
  ASSERT_LT(x, box.x1 + 60) << "no flag beside the button";
  EXPECT_GE(x - clear_from, 8) << "background pixels between the button's frame and the flag";
}

}  // namespace
