// The awards screen drawn in the game's look on a real context, in both
// views; saved as build/screenshots/awards_screen_next.png and _completed.png.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Awards.h"
#include "AwardsScreens.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngGLTestWindow.h"
#include "EngTestGL.h"
#include "EngMainClock.h"
#include "EngPlatform_MAC.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngWindow.h"
#include "HeartsLook.h"
#include "LookScreensTest.h"
#include "MWin.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinScreens.h"
#include "MWinSeam.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "TestStandIns.h"

namespace {

const int kW = 640;  // the screenshot's width
const euint kMain = EngFourCharID("MAIN");

struct Sample {
  const char* id;
  const char* name;
  const char* description;
  int thresholds[4];
  int count;
};

// A player part-way through a game's awards.
const Sample kSamples[] = {
    {"WINS", "Winner", "Win # game$ against the A.I.", {1, 5, 25, 100}, 31},
    {"MOON", "Moonshot", "Shoot the moon # time$", {1, 3, 10, 25}, 4},
    {"QUEN", "Queen Dodger", "Finish # hand$ without the queen", {5, 25, 100, 250}, 260},
    {"CLEN", "Clean Sweep", "Finish # hand$ with no points", {1, 10, 50, 150}, 12},
    {"STRK", "On a Roll", "Win # game$ in a row", {2, 3, 5, 8}, 1},
    {"PLAY", "Regular", "Play # game$", {1, 10, 50, 200}, 0},
    {"NETW", "Sociable", "Win # network game$", {1, 5, 20, 50}, 0},
};

void Check(Awards* awards, void*) {
  for (eint i = 0; i < awards->GetNumTasks(); i++) {
    AwardsTask* t = awards->GetTask(i, 1);
    const int count = kSamples[i].count;
    for (int round = 0; round < 4 && t->level < AWARDS_LEVEL_GOLD; round++) {
      if (count >= t->thresholds[t->level + 1]) t->level++;
    }
    const int next = t->thresholds[t->level < AWARDS_LEVEL_GOLD ? t->level + 1 : 4];
    t->percent = next < 1 ? 0 : count * 100 / next;
  }
}

Awards* GetAwards(void* context) { return static_cast<Awards*>(context); }

class AwardsScreenDrawTest : public LookScreensTest {
 protected:
  void SetUp() override {
    LookScreensTest::SetUp();
    awards_ = new Awards(TestStandInGame(), &font_);
    for (const Sample& s : kSamples) {
      awards_->AddTask(Awards::TextToId(s.id), s.thresholds[0], s.thresholds[1], s.thresholds[2], s.thresholds[3],
                       s.name, s.description);
    }
    awards_->SetCheckTasksCompletedCallback(Check, nullptr);
    awards_->CheckTasksCompleted();
    ASSERT_TRUE(awards_->CreateGraphics());
    registrar_ = new AwardsScreens(screens_, GetAwards, awards_);
    ASSERT_TRUE(registrar_->AddScreens());
    screens_->StartScreen(kMain, -1);
    screens_->GotoScreen(AWARDS_SCREEN_ID, nullptr);
    ASSERT_EQ(screens_->GetCurrentScreen(), AWARDS_SCREEN_ID);
  }
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    screens_ = nullptr;
    delete registrar_;
    awards_->DestroyGraphics();
    delete awards_;
    LookScreensTest::TearDown();
  }
  std::vector<unsigned char> Draw(const char* name) { return LookScreensTest::Draw(name, 0.07f, 0.26f, 0.15f); }
  static const unsigned char* At(const std::vector<unsigned char>& img, int x, int y) {
    return &img[(static_cast<size_t>(y) * kW + x) * 4];
  }
  // The most gold-looking pixel of a cell: red and green well above blue.
  static int GoldPixels(const std::vector<unsigned char>& img, const Dimension& d) {
    int n = 0;
    for (int y = static_cast<int>(d.y); y < static_cast<int>(d.y + d.height); y++) {
      for (int x = static_cast<int>(d.x); x < static_cast<int>(d.x + d.width); x++) {
        const unsigned char* p = At(img, x, y);
        if (p[0] > 180 && p[1] > 120 && p[2] < 90) n++;
      }
    }
    return n;
  }

  Awards* awards_ = nullptr;
  AwardsScreens* registrar_ = nullptr;
};

TEST_F(AwardsScreenDrawTest, BothViewsShowTasksAndMedals) {
  AwardsCC* cc = registrar_->GetController();
  MWinTabPanel* table = cc->GetTasksPanel();
  ASSERT_NE(table, nullptr);
  mwin_->Tick2();
  const std::vector<unsigned char> next = Draw("awards_screen_next.png");

  // Queen Dodger is gold: its medal cell holds gold pixels; Regular is locked: none in its row.
  Dimension gold_cell, locked_cell;
  ASSERT_TRUE(table->GetEntryDisplayedArea(2, 3, &gold_cell));
  ASSERT_TRUE(table->GetEntryDisplayedArea(5, 3, &locked_cell));
  EXPECT_GT(GoldPixels(next, gold_cell), 40);
  EXPECT_EQ(GoldPixels(next, locked_cell), 0);
  // The names, a locked award's too, and the progress read at 4.5:1 at
  // least: measured against the same screen drawn without them.
  std::vector<std::string> names;
  for (int row = 0; row < awards_->GetNumTasks(); row++) {
    AwardsTask* task = awards_->GetTask(row, 0);
    names.push_back(task->name);
    task->name.clear();
    task->next_text.clear();
    task->progress_text.clear();
  }
  const std::vector<unsigned char> bare = Draw("awards_screen_no_names.png");
  // Name, next task and progress of a silver award; name and progress of a
  // locked one; the gold award's name.
  const int cells[][2] = {{0, 0}, {0, 1}, {0, 2}, {5, 0}, {5, 2}, {2, 0}};
  for (const auto& c : cells) {
    Dimension cell;
    ASSERT_TRUE(table->GetEntryDisplayedArea(c[0], c[1], &cell));
    EXPECT_GE(TestTextContrast(next, bare, kW, static_cast<int>(cell.x), static_cast<int>(cell.y),
                               static_cast<int>(cell.x + cell.width), static_cast<int>(cell.y + cell.height)),
              4.5)
        << "row " << c[0] << " column " << c[1];
  }
  for (int row = 0; row < awards_->GetNumTasks(); row++) awards_->GetTask(row, 0)->name = names[row];
  awards_->CheckTasksCompleted();

  // Run to the completed view and draw again.
  for (int i = 0; i < 60 * 8 && cc->GetView() == 0; i++) {
    eng_main_current_time += 1.0 / 60.0;
    cc->TickCB();
  }
  ASSERT_EQ(cc->GetView(), 1);
  for (int i = 0; i < 70; i++) {
    eng_main_current_time += 1.0 / 60.0;
    cc->TickCB();
  }
  mwin_->Tick2();
  Draw("awards_screen_completed.png");
  EXPECT_STREQ(table->GetEntryString(-1, 1), "Completed");
}

// Between two changes of what the toolkit shows only the task texts fade: a
// step of the fade copies the picture of the rest, kept once, and draws the
// fading texts over it, and the frame looks as the whole frame drawn at that
// step does.
TEST_F(AwardsScreenDrawTest, AFadeStepCopiesThePictureOfTheRestAndLooksAsAWholeFrame) {
  AwardsCC* cc = registrar_->GetController();
  mwin_->Tick2();
  int drawn_whole = 0;
  auto rest = [&] {
    drawn_whole++;
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin_->RenderMain();
  };
  const std::string dir = TestResourceDir() + "/../../screenshots/";
  cc->TickCB();
  while (cc->GetFadeState() == 0) {
    eng_main_current_time = cc->GetChangeTime() + 0.01;
    cc->TickCB();
  }
  int steps = 0;
  for (; cc->GetFadeState() != 0 && steps < 20; steps++) {
    SCOPED_TRACE("fade step " + std::to_string(steps));
    // The frame starts cleared, as the game's frame does, and as in the
    // menus no depth is tested.
    eng_main_device->SetViewportFullScreen();
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    cc->RenderFrame(rest, 0);
    const std::vector<unsigned char> stepped =
        TestSaveFramebufferPng(kWidth, kHeight, dir + "awards_fade_step_" + std::to_string(steps) + ".png");
    const std::vector<unsigned char> whole = Draw("awards_fade_whole.png");
    ASSERT_EQ(stepped.size(), whole.size());
    int differ = 0;
    for (size_t i = 0; i < whole.size(); i++) differ += abs(stepped[i] - whole[i]) > 2;
    EXPECT_EQ(differ, 0);
    eng_main_current_time = cc->NextFadeTick();
    cc->TickCB();
  }
  EXPECT_GE(steps, 5);
  EXPECT_EQ(drawn_whole, 1) << "the rest is drawn once for the whole fade";
  EXPECT_EQ(cc->GetStillPicture()->GetCopies(), steps - 1);
  // What the toolkit changes draws the rest again.
  MWinSeamRenderNeeded();
  glDisable(GL_DEPTH_TEST);
  cc->RenderFrame(rest, 0);
  EXPECT_EQ(drawn_whole, 2);
}

// What the window shows, as the platform is told to show it: a swap shows
// the whole back buffer, a rectangle shown in part only that part of it.
std::vector<unsigned char> shown;
int shown_parts = 0;
void ReadBackBuffer(std::vector<unsigned char>* px) {
  px->resize(static_cast<size_t>(eng_main_window_width) * eng_main_window_height * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, eng_main_window_width, eng_main_window_height, GL_RGBA, GL_UNSIGNED_BYTE, px->data());
}
void ShownSwap(EngDeviceGL* device) {
  ReadBackBuffer(&shown);
  EngPlatformGetSDL()->gl_swap_buffers(device);
}
char ShownPart(EngDeviceGL* device, int x, int y, int width, int height) {
  if (!EngPlatformGetSDL()->gl_present_rect(device, x, y, width, height)) return 0;
  std::vector<unsigned char> back;
  ReadBackBuffer(&back);
  shown.resize(back.size());
  for (int row = y; row < y + height; row++) {
    const size_t at = (static_cast<size_t>(row) * eng_main_window_width + x) * 4;
    memcpy(&shown[at], &back[at], static_cast<size_t>(width) * 4);
  }
  shown_parts++;
  return 1;
}

TEST_F(AwardsScreenDrawTest, AFadeStepShowsOnlyTheFadingCellsAndTheWindowShowsTheWholeFrame) {
  EngPlatform recording = *EngPlatformGetSDL();
  recording.gl_swap_buffers = ShownSwap;
  recording.gl_present_rect = ShownPart;
  EngPlatformSet(&recording);
  shown.clear();
  shown_parts = 0;
  AwardsCC* cc = registrar_->GetController();
  mwin_->Tick2();
  int drawn_whole = 0;
  auto rest = [&] {
    drawn_whole++;
    mwin_->RenderMain();
  };
  // The frame drawn whole off the window: the back buffer is the screen's
  // to build on.
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  auto whole_frame = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    eng_main_device->SetViewportFullScreen();
    glClear(GL_COLOR_BUFFER_BIT);
    mwin_->RenderMain();
    std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return px;
  };
  // As in the menus, no depth is tested.
  eng_main_device->TurnOffDepthBuffer();
  auto show = [&](char part_allowed) {
    eng_main_device->SetViewportFullScreen();
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    cc->RenderFrame(rest, 0, part_allowed);
    eng_main_device->SwapBuffers();
  };
  // Colours only: the window's alpha is not shown.
  auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) n += (i % 4) != 3 && abs(a[i] - b[i]) > 2;
    return a.size() == b.size() ? n : -1;
  };
  cc->TickCB();
  while (cc->GetFadeState() == 0) {
    eng_main_current_time = cc->GetChangeTime() + 0.01;
    cc->TickCB();
  }
  // Each frame starts from the device state the drawing between frames
  // leaves, as in the game.
  whole_frame();
  const int parts = cc->GetPartFrames();
  int steps = 0;
  for (; cc->GetFadeState() != 0 && steps < 20; steps++) {
    SCOPED_TRACE("fade step " + std::to_string(steps));
    show(1);
    EXPECT_EQ(differing(shown, whole_frame()), 0);
    eng_main_current_time = cc->NextFadeTick();
    cc->TickCB();
  }
  EXPECT_GE(steps, 5);
  EXPECT_EQ(drawn_whole, 1);
  EXPECT_EQ(cc->GetPartFrames() - parts, steps - 1) << "every step after the first shows its cells only";
  EXPECT_EQ(shown_parts, steps);
  // A frame the caller wants whole, and a frame after a swap of the whole
  // frame, are drawn and shown whole.
  eng_main_current_time = cc->GetChangeTime() + 0.01;
  cc->TickCB();
  show(0);
  EXPECT_EQ(cc->GetPartFrames() - parts, steps - 1);
  EXPECT_EQ(differing(shown, whole_frame()), 0);
  eng_main_device->SwapBuffers();
  eng_main_current_time = cc->NextFadeTick();
  cc->TickCB();
  show(1);
  EXPECT_EQ(cc->GetPartFrames() - parts, steps - 1);
  EXPECT_EQ(differing(shown, whole_frame()), 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  eng_main_device->TurnOnDepthBuffer();
  EngPlatformSet(nullptr);
}

}  // namespace
