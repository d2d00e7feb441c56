// The other-games screen 'GADS' on a real context in the game's look: the
// rows' titles, pictures (two, one centred, one with alpha, scaled), the
// pulsing download button or the home page, Prev, Next and the arrow keys.
// Screenshots go to build/screenshots/gads_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "GameAds.h"
#include "GameAdsCC.h"
#include "LookScreensTest.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinSeam.h"
#include "MWinWindow.h"

namespace {

// Width in pixels of the picture that Draw returns; Painted uses it as the row length, so the two
// must agree.
const int kW = 640;
const euint kMain = EngFourCharID("MAIN");

class GameAdsScreenTest : public LookScreensTest {
 protected:
  // The main screen is started first so that the ads screen has one to return to. The row variable
  // is filled and handed over before GotoScreen, because opening the screen picks its row from it.
  void SetUp() override {
    LookScreensTest::SetUp();
    cc_ = new GameAdsCC(screens_);
    screens_->AddScreen(GAME_ADS_SCREEN_ID, cc_);
    screens_->StartScreen(kMain, -1);
    // As the main menu opens it, on the row stored in the player's record.
    GameAdsSetupAdsToBeIncluded();
    cc_->UseBrowseStyle();
    cc_->CustomiseAppearence(0, 1.0f, 0.75f);
    stored_ = GAME_ADS_ALL_IN_ONE_AD;
    GameAdsSetGameAdInt16Variable(&stored_);
    screens_->GotoScreen(GAME_ADS_SCREEN_ID, nullptr);
    ASSERT_EQ(screens_->GetCurrentScreen(), GAME_ADS_SCREEN_ID);
  }
  // The order matters. The list is told to forget stored_ before this object goes, and the screens
  // are ended and deleted before the screen object they were given. screens_ is then nulled so
  // that the base class does not meet a deleted pointer.
  void TearDown() override {
    GameAdsSetGameAdInt16Variable(nullptr);
    screens_->End(0);
    delete screens_;
    screens_ = nullptr;
    delete cc_;
    GameAdsExit();
    LookScreensTest::TearDown();
  }
  MWinButton* B(const char* id) { return cc_->GetControl(id); }
  void Press(MWinButton* b) {
    ASSERT_NE(b, nullptr);
    cc_->ButtonsCallback(b, nullptr);
    cc_->TickCB();  // presses are handled in the next tick
  }
  // Choosing a row does not refresh the screen by itself; running its start callback again loads
  // the pictures and lays out the buttons for that row.
  void ShowRow(int row) {
    GameAdsSetCurGameAd(row);
    cc_->StartingCB(nullptr);
  }
  static Dimension Area(MWinButton* b) {
    Dimension d;
    b->GetOrigArea(&d);
    return d;
  }
  // The clear colour given here, times 255, is the 26, 31, 51 that Painted compares with. Change
  // both together.
  std::vector<unsigned char> Draw(const char* name) {
    mwin_->Tick2();
    return LookScreensTest::Draw(name, 0.10f, 0.12f, 0.20f);
  }
  // How many of the area's pixels differ from the clear colour by far.
  static int Painted(const std::vector<unsigned char>& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        // Four bytes a pixel, rows from y 0 on: pixel (60, 160) starts at (160 * 640 + 60) * 4 =
        // 409840.
        const unsigned char* p = &img[(static_cast<size_t>(y) * kW + x) * 4];
        // The differences of the three colours are added and alpha is left out. A pixel 20 off in
        // each colour gives 60 and is not counted; 61 is. The right and lower bounds are
        // exclusive.
        if (abs(p[0] - 26) + abs(p[1] - 31) + abs(p[2] - 51) > 60) n++;
      }
    return n;
  }

  GameAdsCC* cc_ = nullptr;
  EngInt16 stored_ = 0;
};

TEST_F(GameAdsScreenTest, TwoPicturesAPulsingDownloadAndStepping) {
  EXPECT_STREQ(B("Title")->GetTextP(), "Fernhollow Games Collection");
  EXPECT_STREQ(B("Desc1")->GetTextP(), "Every Fernhollow card and table game in one download.");
  for (const char* id : {"Pic1Bg", "Pic1", "Pic2Bg", "Pic2", "Prev", "Next"}) EXPECT_TRUE(B(id)->shown) << id;
  EXPECT_FALSE(B("PicCen")->shown);
  EXPECT_TRUE(GameAdsGetAdTex1P()->IsOk());
  EXPECT_TRUE(GameAdsGetAdTex2P()->IsOk());
  EXPECT_STREQ(B("Download")->GetTextP(), "Instant Download");
  EXPECT_TRUE(cc_->IsThrobbing());
  // The pulse stays between 70 % and 100 %.
  float low = 1, high = 0;
  // 120 ticks of 1/60 s make two seconds of pulsing. Despite its name, the global is given the
  // length of a frame here, not a rate.
  for (int i = 0; i < 120; i++) {
    eng_main_frames_per_second = 1.0f / 60.0f;
    cc_->TickCB();
    low = std::min(low, B("Download")->GetTransparency());
    high = std::max(high, B("Download")->GetTransparency());
  }
  // The lower limit leaves a little room under 70 % for rounding. The other two checks prove that
  // the value really swings and does not just stay inside the range.
  EXPECT_GE(low, 0.69f);
  EXPECT_LT(low, 0.8f);
  EXPECT_GT(high, 0.95f);
  const std::vector<unsigned char> img = Draw("gads_collection.png");
  // The area is 240 by 240, 57600 pixels, so a bit over a third of it must be painted.
  EXPECT_GT(Painted(img, 60, 160, 300, 400), 20000) << "the first picture";
  EXPECT_GT(Painted(img, 340, 160, 580, 400), 20000) << "the second picture";

  // The collection is the last row shown, so Next wraps round to row 0 and Prev wraps back.
  Press(B("Next"));
  EXPECT_EQ(GameAdsGetCurGameAd(), 0);
  EXPECT_EQ(stored_, 0) << "the player's record follows";
  EXPECT_STREQ(B("Title")->GetTextP(), "Fernhollow Spades");
  Press(B("Prev"));
  EXPECT_EQ(GameAdsGetCurGameAd(), GAME_ADS_ALL_IN_ONE_AD);
  MWinSeamSetKeyDown(MWIN_KEY_LEFT, 2);
  cc_->TickCB();
  EXPECT_EQ(GameAdsGetCurGameAd(), 11);
  // The tick uses up the key press, so one press moves one row and does not repeat in the next
  // tick.
  EXPECT_FALSE(MWinSeamIsKeyDown(MWIN_KEY_LEFT));
  MWinSeamSetKeyDown(MWIN_KEY_RIGHT, 2);
  cc_->TickCB();
  EXPECT_EQ(GameAdsGetCurGameAd(), GAME_ADS_ALL_IN_ONE_AD);

  Press(cc_->GetMainWin()->GetHideButton());
  EXPECT_EQ(screens_->GetCurrentScreen(), kMain);
}

TEST_F(GameAdsScreenTest, OnePictureIsCentredAndAlphaHidesItsPanel) {
  ShowRow(2);
  EXPECT_STREQ(B("Title")->GetTextP(), "Fernhollow Backgammon");
  for (const char* id : {"Pic1Bg", "Pic1", "Pic2Bg", "Pic2"}) EXPECT_FALSE(B(id)->shown) << id;
  EXPECT_TRUE(B("PicCen")->shown);
  EXPECT_TRUE(GameAdsGetAdTex1P()->IsOk());
  // The screen opened on the collection with both textures loaded, so this also shows that
  // changing the row drops the second one.
  EXPECT_FALSE(GameAdsGetAdTex2P()->IsOk()) << "only the one picture is loaded";
  EXPECT_FALSE(GameAdsGetCurrentGameAdVars()->has_alpha);
  const std::vector<unsigned char> img = Draw("gads_backgammon.png");
  EXPECT_GT(Painted(img, 140, 150, 500, 400), 50000);

  ShowRow(6);  // a PNG with alpha
  EXPECT_TRUE(GameAdsGetCurrentGameAdVars()->has_alpha);
  EXPECT_TRUE(B("PicCen")->shown);
  Draw("gads_tiles.png");
}

TEST_F(GameAdsScreenTest, ScaledPicturesKeepTheirCentreAndComeBack) {
  // Taken while the collection is shown, as the reference for both the scaled and the restored
  // area.
  const Dimension layout = Area(B("Pic1"));
  ShowRow(7);  // pictures at 0.85
  const Dimension scaled = Area(B("Pic1"));
  EXPECT_NEAR(scaled.width, layout.width * 0.85f, 0.01f);
  EXPECT_NEAR(scaled.height, layout.height * 0.85f, 0.01f);
  EXPECT_NEAR(scaled.x + scaled.width / 2, layout.x + layout.width / 2, 0.01f);
  EXPECT_NEAR(scaled.y + scaled.height / 2, layout.y + layout.height / 2, 0.01f);
  Draw("gads_euchre.png");
  // The size must be worked out from the layout and not from the last area. Otherwise 0.85 would
  // stay in force, or multiply with each scaled row.
  ShowRow(8);
  const Dimension back = Area(B("Pic1"));
  EXPECT_FLOAT_EQ(back.width, layout.width);
  EXPECT_FLOAT_EQ(back.x, layout.x);
}

TEST_F(GameAdsScreenTest, RowWithoutDownloadOffersTheHomePage) {
  ShowRow(11);
  EXPECT_STREQ(B("Download")->GetTextP(), "Home Page");
  EXPECT_FALSE(cc_->IsThrobbing());
  // The screen opened on a pulsing row, so a button left half faded would show here. After a tick
  // it must be fully opaque.
  cc_->TickCB();
  EXPECT_FLOAT_EQ(B("Download")->GetTransparency(), 1.0f);
  Draw("gads_bridge.png");
}

TEST_F(GameAdsScreenTest, OneRowHidesStepping) {
  // The current row, the collection, is excluded too, so the restart has to move on to 7.
  for (int i = 0; i < NUM_GAME_ADS; i++) GameAdsIncludeAd(i, i == 7);
  cc_->StartingCB(nullptr);
  EXPECT_EQ(GameAdsGetCurGameAd(), 7);
  EXPECT_FALSE(B("Prev")->shown);
  EXPECT_FALSE(B("Next")->shown);
  MWinSeamSetKeyDown(MWIN_KEY_RIGHT, 2);
  cc_->TickCB();
  EXPECT_EQ(GameAdsGetCurGameAd(), 7);
}

TEST_F(GameAdsScreenTest, StoredRowNotShownMovesOnAndIsStored) {
  // The screen is left first, so that GotoScreen opens it afresh and reads the stored row again.
  screens_->GoBack();
  stored_ = 9;  // this game's own Lite row
  GameAdsSetGameAdInt16Variable(&stored_);
  screens_->GotoScreen(GAME_ADS_SCREEN_ID, nullptr);
  EXPECT_EQ(GameAdsGetCurGameAd(), 10);
  EXPECT_EQ(stored_, 10);
  EXPECT_STREQ(B("Title")->GetTextP(), "Fernhollow Rummy");
}

}  // namespace
