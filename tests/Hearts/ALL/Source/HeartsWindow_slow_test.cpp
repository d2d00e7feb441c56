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
#include "ScoresClass.h"
#include "Playing.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MainScreen.h"
#include "Program.h"
#include "TableCardPoints.h"
#include "UserNew.h"
#include "UserScreens.h"

namespace {

class WindowGame : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    HeartsProgramWindow::SetUp();
    hearts_ = game_->GetHearts();
  }
  // A new player through the new player screen, then "New Game" on the main menu.
  void ReachTable() {
    HeartsScreens* screens = static_cast<HeartsScreens*>(game_->GetScreens());
    UserNewCC* user_new = screens->GetUserScreens()->GetUserNewCC();
    user_new->SetName("Tester");
    ASSERT_EQ(user_new->ContinueCB(0), 1);
    ASSERT_EQ(screens->GetCurrentScreen(), MAIN_SCREEN_ID);
    screens->GetMainCC()->DoNewGameCB();
  }
  // The window pixel over the visible part of card i of a group.
  bool CardPixel(CardGroup* group, int i, int* x, int* y) {
    float tx = 0.0f, ty = 0.0f;
    if (!TableCardPoint(group, i, &tx, &ty)) return false;
    const Vector3d at = {tx, ty, 0.0f};
    Vector2d out;
    if (!eng_main_device->Convert3DPointTo2D(&at, &out, 0)) return false;
    *x = static_cast<int>(lroundf(out.x));
    *y = static_cast<int>(lroundf(out.y));
    return true;
  }
  void ClickCard(CardGroup* group, int i) {
    int x, y;
    ASSERT_TRUE(CardPixel(group, i, &x, &y));
    Click(x, y);
  }
  void TableShot(const char* name) {
    const std::vector<unsigned char> flipped = Screenshot(name);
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

  Hearts* hearts_ = nullptr;
};

TEST_F(WindowGame, HumanPlaysAWholeGameWithThePointer) {
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_USERS);
  ReachTable();
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  bool shot_deal = false, shot_pass = false, shot_trick = false, shot_hand = false;
  int hands_done = 0, tricks_seen = 0, last_trick = -1;
  double next_action = 0.0;
  long frames = 0;
  const long max_frames = 200000;
  for (; frames < max_frames && hearts_->GetMainState() != TABLE_MS_GAME_OVER; frames++) {
    Frame(frames % 25 == 0);
    const GameServerVars* v = hearts_->GetVars();
    if (!v || clock_ < next_action) continue;
    TableState* st = hearts_->GetState();
    CardGroup* hand = hearts_->GetCardGroup(0, HEARTS_HAND);
    if (st->main_state == TABLE_MS_DEALING && !shot_deal && hand->GetNumCards() >= 6 &&
        TableCardsInFlight(hearts_->GetCards()) > 8) {
      TableShot("table_deal.png");
      shot_deal = true;
    }
    if (st->main_state == TABLE_MS_PASSING) {
      const PassBlock& pb = st->pass;
      const PassSeatRecord& me = pb.seats[0];
      if (pb.phase == PASS_STATE_CHOOSING && me.count < v->cards_to_pass && me.undo_step == 0 &&
          !hearts_->IsSeatMoving(0) && hearts_->GetCardGroup(0, HEARTS_PASS)->GetNumCards() == me.count &&
          hand->GetNumCards() > 0) {
        ClickCard(hand, 0);
        next_action = clock_ + 0.3;
      } else if (pb.phase == PASS_STATE_DELIVERING && me.delivery_step == 4) {
        if (!shot_pass) {
          TableShot("table_pass.png");
          shot_pass = true;
        }
        Click(eng_main_window_width / 2, eng_main_window_height / 2);
        next_action = clock_ + 0.3;
      }
    }
    if (st->main_state == TABLE_MS_PLAYING) {
      const PlayRecord& pr = st->play;
      if (pr.trick_num != last_trick) {
        last_trick = pr.trick_num;
        tricks_seen++;
      }
      int on_table = 0;
      for (int s = 0; s < v->num_players; s++) on_table += hearts_->GetCardGroup(s, HEARTS_PLAY)->GetNumCards();
      if (!shot_trick && on_table >= 3 && hands_done == 0) {
        TableShot("table_trick.png");
        shot_trick = true;
      }
      if (pr.play_state == PLAY_STATE_DOING_ROUND && pr.cur_player == 0 &&
          pr.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED && !hearts_->IsSeatMoving(0)) {
        int legal = -1;
        for (int i = 0; i < hand->GetNumCards() && legal < 0; i++) {
          if (hearts_->GetPlaying()->CanPlayCard(i, 0, -1)) legal = i;
        }
        ASSERT_GE(legal, 0) << "the human always has a legal card";
        ClickCard(hand, legal);
        next_action = clock_ + 0.3;
      }
      if (pr.play_state == PLAY_STATE_AT_ROUND_END && pr.end_state == END_WAIT_FOR_USER_CLICK && !hearts_->IsGameOver()) {
        if (!shot_hand) {
          // Once the score table has faded in over the won cards.
          if (game_->GetScores()->GetMainFade() < 1.0f) continue;
          TableShot("table_hand_end.png");
          shot_hand = true;
        }
        hands_done++;
        Click(eng_main_window_width / 2, 40);
        next_action = clock_ + 0.5;
      }
    }
  }
  ASSERT_EQ(hearts_->GetMainState(), TABLE_MS_GAME_OVER) << "after " << frames << " frames, " << clicks_ << " clicks";
  TableShot("table_game_over.png");
  const GameServerVars* v = hearts_->GetVars();
  int highest = 0;
  for (int s = 0; s < v->num_players; s++) highest = std::max(highest, static_cast<int>(v->players[s].total_score));
  EXPECT_GE(highest, RulesGetGameLength(hearts_->Rules()));
  EXPECT_GE(hands_done, 2);
  EXPECT_GE(tricks_seen, 13);
  EXPECT_TRUE(shot_deal && shot_pass && shot_trick && shot_hand);
  EXPECT_NE(std::string(hearts_->GetStatusBarText()).find("won the game"), std::string::npos)
      << hearts_->GetStatusBarText();
  // The final score stays until the player leaves with Escape, as its prompt says.
  Click(eng_main_window_width / 2, 40);
  Frames(5);
  EXPECT_EQ(hearts_->GetMainState(), TABLE_MS_GAME_OVER);
  Key(SDLK_ESCAPE);
  Frames(5);
  EXPECT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
}

// Escape at the table saves the local game before leaving it for the main
// menu, whose Continue Game brings back the table with the same hands.
TEST_F(WindowGame, EscapeSavesTheGameAndItContinues) {
  ReachTable();
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  long frames = 0;
  for (; frames < 20000 && !(hearts_->GetMainState() == TABLE_MS_PASSING &&
                             hearts_->GetPassing()->Block()->phase == PASS_STATE_CHOOSING &&
                             !hearts_->IsAnyMoving());
       frames++) {
    Frame(false);
  }
  ASSERT_EQ(hearts_->GetMainState(), TABLE_MS_PASSING);
  CardGroup* hand = hearts_->GetCardGroup(0, HEARTS_HAND);
  const int count = hand->GetNumCards();
  const std::vector<CardBasic> before = TableCards(hand);
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.key.keysym.sym = SDLK_ESCAPE;
  EngSDLHandleEvent(&e);
  Frame(false);
  e.type = SDL_KEYUP;
  EngSDLHandleEvent(&e);
  const std::string saved = data_.path() + "/data/Fernhollow/Fernhollow Hearts/SavedGames/" +
                            std::string(game_->GetPlayerOptions()->name) + ".dat";
  EXPECT_EQ(ReadFileBytes(saved).size(), 684344u) << saved;
  for (int i = 0; i < 5; i++) Frame(false);
  HeartsScreens* screens = static_cast<HeartsScreens*>(game_->GetScreens());
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_MENUS);
  ASSERT_EQ(screens->GetCurrentScreen(), MAIN_SCREEN_ID);
  ASSERT_TRUE(game_->IsSavedGameOk());
  screens->GetMainCC()->DoContinueGameCB();
  for (int i = 0; i < 5; i++) Frame(false);
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  EXPECT_EQ(hearts_->GetMainState(), TABLE_MS_PASSING);
  ASSERT_EQ(hand->GetNumCards(), count);
  const std::vector<CardBasic> after = TableCards(hand);
  EXPECT_EQ(memcmp(before.data(), after.data(), sizeof(CardBasic) * count), 0) << "the same hand after the resume";
}

// The Display page's pictures option moves hands and plates at once: with
// pictures off every hand lies by its "no pictures" offset, with its cards.
TEST_F(WindowGame, PicturesOptionMovesTheHandsWithTheirCards) {
  ReachTable();
  for (long frames = 0; frames < 20000 && !(hearts_->GetMainState() == TABLE_MS_PASSING &&
                                            !hearts_->IsAnyMoving());
       frames++) {
    Frame(false);
  }
  ASSERT_EQ(hearts_->GetMainState(), TABLE_MS_PASSING);
  UserOptions* o = game_->GetTableOptions();
  ASSERT_EQ(o->player_pictures, 1);
  const PlatformVars* pv = game_->GetPlatformVars();
  for (int seat = 0; seat < 4; seat++) {
    CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
    const int count = hand->GetNumCards();
    const float x = hand->GetPos()->x, y = hand->GetPos()->y;
    o->player_pictures = 0;
    game_->PicturesOptionChanged();
    const int place = hearts_->GetPlayerRenderNum(seat);
    EXPECT_NEAR(hand->GetPos()->x, pv->players_hand_pos_4[place].x + pv->players_hand_pos_add_no_pics_4[place].x, 1e-4)
        << seat;
    EXPECT_NEAR(hand->GetPos()->y, pv->players_hand_pos_4[place].y + pv->players_hand_pos_add_no_pics_4[place].y, 1e-4)
        << seat;
    EXPECT_EQ(hand->GetNumCards(), count);
    o->player_pictures = 1;
    game_->PicturesOptionChanged();
    EXPECT_FLOAT_EQ(hand->GetPos()->x, x);
    EXPECT_FLOAT_EQ(hand->GetPos()->y, y);
  }
  o->player_pictures = 0;
  game_->PicturesOptionChanged();
  TableShot("table_no_pictures.png");
}

}  // namespace
