// The table's cards drawn in one batch from an atlas of the deck's pictures,
// with the parts of covered cards left out, against the same table drawn
// card by card with the library's own textures: at the deal, the pass and a
// few tricks into play the two pictures agree: card borders differ by a few
// levels (bilinear filtering reads a neighbour in the atlas where a card's
// own texture wraps round), the faces' details by up to about 30 levels (the
// atlas is read from the one mipmap level nearest to a card's size, a card's
// own texture from the two around it), and a pixel or two on a card's
// outline may fall the other way (the corners are placed by the processor,
// not by the device's matrices).
// Screenshots of both go to build/screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngProgram.h"
#include "Game.h"
#include "Hearts.h"
#include "Cards.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MainScreen.h"
#include "Passing.h"
#include "Playing.h"
#include "TableCardPoints.h"
#include "UserNew.h"
#include "UserScreens.h"

namespace {

// Pixels allowed to differ by more than a little: a strip left out or a card
// drawn wrong changes thousands.
const int kFewPixels = 8;

class TableCardsBatch : public HeartsProgramWindow {
 protected:
  // Draws the table both ways and answers how many pixels differ by more
  // than a little, and the largest difference.
  void Compare(const std::string& name, int* differing, int* largest) {
    Cards* cards = game_->GetHearts()->GetCards();
    cards->RenderSetBatchAllowed(0);
    const std::vector<unsigned char> single = Screenshot((name + "_single.png").c_str());
    cards->RenderSetBatchAllowed(1);
    const std::vector<unsigned char> batch = Screenshot((name + "_batch.png").c_str());
    EXPECT_TRUE(cards->RenderHasBatchAtlas()) << "the batch is drawn from the atlas";
    ASSERT_EQ(single.size(), batch.size());
    *differing = 0;
    *largest = 0;
    for (size_t i = 0; i < single.size(); i += 4) {
      int d = 0;
      for (int c = 0; c < 3; c++) d = std::max(d, std::abs(single[i + c] - batch[i + c]));
      if (d > 48) (*differing)++;
      *largest = std::max(*largest, d);
    }
  }
};

TEST_F(TableCardsBatch, BatchDrawsTheSamePictureAsCardByCard) {
  NewPlayerAtTheTable("Tester");
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  Hearts* hearts = game_->GetHearts();
  CardGroup* hand = hearts->GetCardGroup(0, HEARTS_HAND);
  bool shot_pass = false;
  int compared = 0;
  for (int frame = 0; frame < 8000 && compared < 3; frame++) {
    Frame(false);
    TableState* st = hearts->GetState();
    const bool still = !hearts->IsAnyMoving();
    if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_CHOOSING && still) {
      if (!shot_pass) {
        // Every hand full: 52 cards in four fans.
        int differing = 0, largest = 0;
        Compare("batch_deal", &differing, &largest);
        EXPECT_LE(differing, kFewPixels) << "largest difference " << largest;
        shot_pass = true;
        compared++;
      }
      float x = 0.0f, y = 0.0f;
      if (st->pass.seats[0].count < 3 && hearts->GetCardGroup(0, HEARTS_PASS)->GetNumCards() == st->pass.seats[0].count &&
          TableCardPoint(hand, hand->GetNumCards() - 1, &x, &y)) {
        hearts->MoveMouseOnTable(x, y);
        hearts->MouseButtonPressed(0, 1);
      }
    }
    if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_DELIVERING &&
        st->pass.seats[0].delivery_step == 4) {
      hearts->MouseButtonPressed(0, 1);
    }
    if (st->main_state != TABLE_MS_PLAYING || !still) continue;
    const PlayRecord& pr = st->play;
    if (pr.cur_player == 0 && pr.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED) {
      // Compared at the first trick and once won tricks lie in piles.
      if ((compared == 1 && pr.trick_num == 0) || (compared == 2 && pr.trick_num >= 4)) {
        int differing = 0, largest = 0;
        Compare(compared == 1 ? "batch_trick" : "batch_later", &differing, &largest);
        EXPECT_LE(differing, kFewPixels) << "largest difference " << largest;
        compared++;
      }
      for (int i = 0; i < hand->GetNumCards(); i++) {
        float x = 0.0f, y = 0.0f;
        if (hearts->GetPlaying()->CanPlayCard(i, 0, -1) && TableCardPoint(hand, i, &x, &y)) {
          // On the part of the card the next one leaves uncovered.
          hearts->MoveMouseOnTable(x, y);
          hearts->MouseButtonPressed(0, 1);
          break;
        }
      }
      Frames(30);
    }
  }
  EXPECT_EQ(compared, 3);
}

}  // namespace
