// A whole local game in the real program's window: the program, its window
// and device are made as at launch, and the test plays the human seat with
// the pointer through the platform's event handling -- moves and clicks at
// the screen places of the cards, computed from the table layout and the
// camera. It passes, plays every trick, clicks the scores away and reaches
// the final score, saving screenshots at the deal, the pass, a trick and the
// end of a hand. The clock is the test's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include <GL/gl.h>

#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "Resolution.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"
#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "Passing.h"
#include "Playing.h"
#include "Program.h"
#include "StartupSettingsSeed.h"

namespace {

double test_clock = 50.0;
double TestTime(void*) { return test_clock; }

std::string ScreenshotDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
  dir = dir.substr(0, dir.rfind('/'));
  dir = dir.substr(0, dir.rfind('/')) + "/screenshots";
  mkdir(dir.c_str(), 0755);
  return dir;
}

class WindowGame : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (data_.path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (data_.path() + "/config").c_str(), 1);
    SeedStartupSettings(data_.path() + "/data");
    EngMainSetTimeSource(TestTime, nullptr);
    ASSERT_TRUE(EngSDLInitVideo());
    srand(3);
    char arg0[] = "fernhollow-hearts";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(EngMainCreateMainProgram(nullptr, 1, argv), 1);
    ASSERT_EQ(EngMainCreateMainWindow(), 1);
    ASSERT_TRUE(EngMainCreateMainGraphicsDevice());
    program_ = static_cast<Program*>(eng_main_program);
    ASSERT_NE(program_, nullptr);
    game_ = program_->GetGame();
    ASSERT_NE(game_, nullptr);
    hearts_ = game_->GetHearts();
  }
  void TearDown() override {
    EngMainExit(1);
    EngMainSetTimeSource(nullptr, nullptr);
  }

  // One frame of the program: its events, a tick and (every few frames) a drawing.
  void Frame(bool draw) {
    test_clock += 0.05;
    EngMainUpdateCurrentTime();
    program_->GetEvents();
    program_->DoTick();
    if (draw) program_->DoRender2();
  }
  void Send(const SDL_Event& e) { EngSDLHandleEvent(&e); }
  void MoveTo(int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
    e.motion.x = x;
    e.motion.y = y;
    Send(e);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Send(e);
    e.type = SDL_MOUSEBUTTONUP;
    Send(e);
    clicks_++;
  }
  // The window pixel over the visible part of card i of a pile.
  bool CardPixel(HeartsPile* pile, int i, int* x, int* y) {
    const HeartsCardPlace p = pile->GetCardPlace(i);
    const float dx = i + 1 < pile->Count() ? -0.3f * pile->GetCardW() : 0.0f;
    const Vector3d at = {p.pos.x + dx * cosf(p.angle), p.pos.y + dx * sinf(p.angle), 0.0f};
    Vector2d out;
    if (!eng_main_device->Convert3DPointTo2D(&at, &out, 0)) return false;
    *x = static_cast<int>(lroundf(out.x));
    *y = static_cast<int>(lroundf(out.y));
    return true;
  }
  void ClickCard(HeartsPile* pile, int i) {
    int x, y;
    ASSERT_TRUE(CardPixel(pile, i, &x, &y));
    Click(x, y);
  }
  void Screenshot(const char* name) {
    // Drawn into the back buffer and read before any swap.
    game_->Render();
    const int w = eng_main_window_width, h = eng_main_window_height;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4), flipped(rgba.size());
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < h; y++) {
      memcpy(&flipped[static_cast<size_t>(y) * w * 4], &rgba[static_cast<size_t>(h - 1 - y) * w * 4],
             static_cast<size_t>(w) * 4);
    }
    stbi_write_png((ScreenshotDir() + "/" + name).c_str(), w, h, 4, flipped.data(), w * 4);
    // A finished table: cards and plates on the cloth, in many colours.
    std::set<unsigned> colours;
    size_t samples = 0, off_cloth = 0;
    const TestPixel cloth = {flipped[0], flipped[1], flipped[2]};
    for (size_t i = 0; i < flipped.size(); i += 4 * 13) {
      colours.insert(static_cast<unsigned>(flipped[i] << 16 | flipped[i + 1] << 8 | flipped[i + 2]));
      samples++;
      off_cloth += abs(flipped[i] - cloth.r) + abs(flipped[i + 1] - cloth.g) + abs(flipped[i + 2] - cloth.b) > 60;
    }
    EXPECT_GT(colours.size(), 200u) << name;
    EXPECT_GT(off_cloth * 100, samples * 4) << name;
  }

  TempDir data_;
  Program* program_ = nullptr;
  Game* game_ = nullptr;
  Hearts* hearts_ = nullptr;
  int clicks_ = 0;
};

TEST_F(WindowGame, HumanPlaysAWholeGameWithThePointer) {
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  bool shot_deal = false, shot_pass = false, shot_trick = false, shot_hand = false;
  int hands_done = 0, tricks_seen = 0, last_trick = -1;
  double next_action = 0.0;
  long frames = 0;
  const long max_frames = 200000;
  for (; frames < max_frames && hearts_->GetMainState() != TABLE_MS_GAME_OVER; frames++) {
    Frame(frames % 25 == 0);
    const GameServerVars* v = hearts_->GetVars();
    if (!v || test_clock < next_action) continue;
    TableState* st = hearts_->GetState();
    HeartsPile* hand = hearts_->GetPile(0, HEARTS_HAND);
    if (st->main_state == TABLE_MS_DEALING && !shot_deal && hand->Count() >= 6 && hearts_->GetMotion()->GetNumFlights() > 8) {
      Screenshot("table_deal.png");
      shot_deal = true;
    }
    if (st->main_state == TABLE_MS_PASSING) {
      const PassBlock& pb = st->pass;
      const PassSeatRecord& me = pb.seats[0];
      if (pb.phase == PASS_STATE_CHOOSING && me.count < v->cards_to_pass && me.undo_step == 0 &&
          !hearts_->GetMotion()->IsSeatMoving(0) && hearts_->GetPile(0, HEARTS_PASS)->Count() == me.count &&
          hand->Count() > 0) {
        ClickCard(hand, 0);
        next_action = test_clock + 0.3;
      } else if (pb.phase == PASS_STATE_DELIVERING && me.delivery_step == 4) {
        if (!shot_pass) {
          Screenshot("table_pass.png");
          shot_pass = true;
        }
        Click(eng_main_window_width / 2, eng_main_window_height / 2);
        next_action = test_clock + 0.3;
      }
    }
    if (st->main_state == TABLE_MS_PLAYING) {
      const PlayRecord& pr = st->play;
      if (pr.trick_num != last_trick) {
        last_trick = pr.trick_num;
        tricks_seen++;
      }
      int on_table = 0;
      for (int s = 0; s < v->num_players; s++) on_table += hearts_->GetPile(s, HEARTS_PLAY)->Count();
      if (!shot_trick && on_table >= 3 && hands_done == 0) {
        Screenshot("table_trick.png");
        shot_trick = true;
      }
      if (pr.play_state == PLAY_STATE_DOING_ROUND && pr.cur_player == 0 &&
          pr.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED && !hearts_->GetMotion()->IsSeatMoving(0)) {
        int legal = -1;
        for (int i = 0; i < hand->Count() && legal < 0; i++) {
          if (hearts_->GetPlaying()->CanPlayCard(i, 0, -1)) legal = i;
        }
        ASSERT_GE(legal, 0) << "the human always has a legal card";
        ClickCard(hand, legal);
        next_action = test_clock + 0.3;
      }
      if (pr.play_state == PLAY_STATE_AT_ROUND_END && pr.end_state == END_WAIT_FOR_USER_CLICK && !hearts_->IsGameOver()) {
        if (!shot_hand) {
          Screenshot("table_hand_end.png");
          shot_hand = true;
        }
        hands_done++;
        Click(eng_main_window_width / 2, 40);
        next_action = test_clock + 0.5;
      }
    }
  }
  ASSERT_EQ(hearts_->GetMainState(), TABLE_MS_GAME_OVER) << "after " << frames << " frames, " << clicks_ << " clicks";
  Screenshot("table_game_over.png");
  const GameServerVars* v = hearts_->GetVars();
  int highest = 0;
  for (int s = 0; s < v->num_players; s++) highest = std::max(highest, static_cast<int>(v->players[s].total_score));
  EXPECT_GE(highest, RulesGetGameLength(hearts_->Rules()));
  EXPECT_GE(hands_done, 2);
  EXPECT_GE(tricks_seen, 13);
  EXPECT_TRUE(shot_deal && shot_pass && shot_trick && shot_hand);
  EXPECT_NE(std::string(hearts_->GetStatusBarText()).find("won the game"), std::string::npos)
      << hearts_->GetStatusBarText();
}

// Escape at the table saves the local game before leaving it; without the
// menus the table then continues the saved game, with the same hands.
TEST_F(WindowGame, EscapeSavesTheGameAndItContinues) {
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  long frames = 0;
  for (; frames < 20000 && !(hearts_->GetMainState() == TABLE_MS_PASSING &&
                             hearts_->GetPassing()->Block()->phase == PASS_STATE_CHOOSING &&
                             !hearts_->GetMotion()->IsAnyMoving());
       frames++) {
    Frame(false);
  }
  ASSERT_EQ(hearts_->GetMainState(), TABLE_MS_PASSING);
  CardBasic before[17];
  HeartsPile* hand = hearts_->GetPile(0, HEARTS_HAND);
  const int count = hand->Count();
  hand->CopyCards(before, 17);
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.key.keysym.sym = SDLK_ESCAPE;
  Send(e);
  Frame(false);
  e.type = SDL_KEYUP;
  Send(e);
  const std::string saved = data_.path() + "/data/Fernhollow/Fernhollow Hearts/SavedGames/" +
                            std::string(game_->GetPlayerOptions()->name) + ".dat";
  EXPECT_EQ(ReadFileBytes(saved).size(), 684344u) << saved;
  for (int i = 0; i < 5; i++) Frame(false);
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  EXPECT_EQ(hearts_->GetMainState(), TABLE_MS_PASSING);
  ASSERT_EQ(hand->Count(), count);
  CardBasic after[17];
  hand->CopyCards(after, 17);
  EXPECT_EQ(memcmp(before, after, sizeof(CardBasic) * count), 0) << "the same hand after the resume";
}

}  // namespace
