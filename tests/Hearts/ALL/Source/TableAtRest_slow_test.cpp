// The real program on the test's clock, for what it draws and how often it
// wakes: the first start shows the making of the card pictures as it goes,
// the table's board is drawn once and copied until its view changes, and
// the loop rests while the table waits for the player. The loop's waits move
// the test clock instead of sleeping; frames are counted at the buffer swap.
// The first progress frame goes to build/screenshots.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include <stb_image_write.h>

#include "Cameras.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngScreenCache.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameUser.h"
#include "Hearts.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MainScreen.h"
#include "Program.h"
#include "Sets.h"
#include "UserInfo.h"
#include "UserNew.h"
#include "UserScreens.h"

namespace {

std::vector<unsigned char> progress_frame;  // the first frame drawn while the program started

// Keeps the frame about to be presented, the first time.
void KeepFirstFrame() {
  if (!progress_frame.empty()) return;
  const int w = eng_main_window_width, h = eng_main_window_height;
  std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  progress_frame.resize(raw.size());
  for (int y = 0; y < h; y++) {
    memcpy(&progress_frame[static_cast<size_t>(y) * w * 4], &raw[static_cast<size_t>(h - 1 - y) * w * 4],
           static_cast<size_t>(w) * 4);
  }
  for (size_t i = 3; i < progress_frame.size(); i += 4) progress_frame[i] = 255;
}

class ProgramAtRest : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    // Frames of the start counted too, the first one kept.
    UseClockPlatform();
    progress_frame.clear();
    on_swap_ = KeepFirstFrame;
    HeartsProgramWindow::SetUp();
    on_swap_ = nullptr;
    start_swaps_ = swaps_;
  }
  void ReachTable() {
    NewPlayerAtTheTable("Rester");
    Frames(3);
    ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  }
  // The program's own loop over the seconds: the loops it ran (one tick
  // each) and the frames it drew.
  void RunLoop(double seconds, int* ticks, int* drawn) {
    *ticks = 0;
    const int before = swaps_;
    const double end = clock_ + seconds;
    while (clock_ < end) {
      ASSERT_EQ(program_->DoConstantFrameRateTick(), 1);
      (*ticks)++;
    }
    *drawn = swaps_ - before;
  }
  int start_swaps_ = 0;
};

TEST_F(ProgramAtRest, TheFirstStartShowsTheMakingOfTheCardPicturesAsItGoes) {
  // A fresh data folder: the deck's pictures are made while the program
  // starts, under a notice that counts up, drawn as it goes.
  EXPECT_GE(start_swaps_, 2) << "frames drawn while the card pictures were made";
  ASSERT_FALSE(progress_frame.empty());
  stbi_write_png((ScreenshotDir() + "/first_start_progress.png").c_str(), eng_main_window_width,
                 eng_main_window_height, 4, progress_frame.data(), eng_main_window_width * 4);
  EXPECT_FALSE(game_->GetMWin()->PopupIsOn()) << "the notice is gone once the pictures are made";
}

TEST_F(ProgramAtRest, TheBoardIsDrawnOnceUntilItsViewChanges) {
  ReachTable();
  Hearts* hearts = game_->GetHearts();
  const EngScreenCache* board = hearts->GetBoardCache();
  Frame(true);
  const std::vector<unsigned char> first = Screenshot("board_cache_first.png");
  if (!board->IsValid()) GTEST_SKIP() << "the device cannot keep a picture (no frame buffer objects)";
  const int captures = board->GetCaptures();
  for (int i = 0; i < 3; i++) game_->Render();
  EXPECT_EQ(board->GetCaptures(), captures) << "still frames copy the board";
  EXPECT_GE(board->GetCopies(), 3);
  EXPECT_TRUE(Screenshot("board_cache_copied.png") == first) << "a copied board draws the same frame";
  // A new camera, new lights or a reloaded board set draw it again, once.
  struct Change {
    const char* what;
    void (*apply)(Game*);
  };
  const Change kChanges[] = {
      {"camera",
       [](Game* g) {
         const int current = g->GetCameras()->SetView(-1);
         g->GetCameras()->SetView(current == 1 ? 2 : 1);
         g->CameraChanged();
       }},
      {"lights",
       [](Game* g) {
         g->GetTableOptions()->lights.ambient *= 0.5f;
         g->UpdateLights();
       }},
      {"board set", [](Game* g) { g->GetHearts()->GetSets()->BoardLoadTable(); }},
  };
  for (const Change& c : kChanges) {
    const int before = board->GetCaptures();
    c.apply(game_);
    game_->Render();
    game_->Render();
    EXPECT_EQ(board->GetCaptures(), before + 1) << c.what;
  }
}

TEST_F(ProgramAtRest, TheLoopRestsWhileTheTableWaitsForThePlayer) {
  ReachTable();
  EXPECT_FALSE(game_->TableWaitsForLocalPlayer()) << "the deal runs on its own";
  // On to the pass: the computer seats choose, then only the player is awaited.
  for (int i = 0; i < 2000 && !game_->TableWaitsForLocalPlayer(); i++) Frame(i % 10 == 0);
  ASSERT_TRUE(game_->TableWaitsForLocalPlayer());
  int ticks = 0, drawn = 0;
  RunLoop(1.5, &ticks, &drawn);  // the second of full-rate frames after the last change
  RunLoop(5.0, &ticks, &drawn);
  // A frame a second (the corner clock) and nothing between them.
  EXPECT_GE(drawn, 4);
  EXPECT_LE(drawn, 6);
  EXPECT_LE(ticks, drawn + 2) << "the loop ticks only for the frames it draws";
  // Movement brings the full rate back for a second.
  game_->MovementOccurred();
  RunLoop(0.9, &ticks, &drawn);
  EXPECT_GE(drawn, 40);
  EXPECT_EQ(ticks, drawn);
}

}  // namespace
