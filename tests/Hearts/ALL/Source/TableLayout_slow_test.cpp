// Where the won-tricks piles fall on the screen, in the real program's
// window, under every camera the player can choose and with every pictures
// option: each seat's pile keeps clear of the other piles, of every hand, of
// the played cards, of the rows of counted cards at a hand's end and of every
// name plate and portrait, inside the window, at tables of four and of three.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CardGroup.h"
#include "Cameras.h"
#include "EngDevice.h"
#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MainScreen.h"
#include "Passing.h"
#include "UserNew.h"
#include "UserScreens.h"

namespace {

const EngInt8 kCounted = 8;

struct Quad {
  Vector2d p[4];
  std::string what;
};

// The distance between two convex quads along the axis that separates them
// best (negative when they overlap).
float Gap(const Quad& a, const Quad& b) {
  float best = -1e9f;
  for (const Quad* q : {&a, &b}) {
    for (int i = 0; i < 4; i++) {
      const Vector2d& u = q->p[i];
      const Vector2d& v = q->p[(i + 1) % 4];
      float nx = u.y - v.y, ny = v.x - u.x;
      const float len = sqrtf(nx * nx + ny * ny);
      if (len <= 0.0f) continue;
      nx /= len;
      ny /= len;
      float amin = 1e9f, amax = -1e9f, bmin = 1e9f, bmax = -1e9f;
      for (int k = 0; k < 4; k++) {
        const float da = a.p[k].x * nx + a.p[k].y * ny, db = b.p[k].x * nx + b.p[k].y * ny;
        amin = std::min(amin, da);
        amax = std::max(amax, da);
        bmin = std::min(bmin, db);
        bmax = std::max(bmax, db);
      }
      best = std::max(best, std::max(bmin - amax, amin - bmax));
    }
  }
  return best;
}

class TableLayout : public HeartsProgramWindow, public ::testing::WithParamInterface<int> {
 protected:
  // A new player, a new game at a table of the given size, the deal played
  // out to the choice of the cards to pass.
  void ReachPassing(int seats) {
    HeartsScreens* screens = static_cast<HeartsScreens*>(game_->GetScreens());
    UserNewCC* user_new = screens->GetUserScreens()->GetUserNewCC();
    user_new->SetName("Tester");
    ASSERT_EQ(user_new->ContinueCB(0), 1);
    game_->GetTableOptions()->players.num_seats = static_cast<EngUInt8>(seats);
    screens->GetMainCC()->DoNewGameCB();
    hearts_ = game_->GetHearts();
    for (int i = 0; i < 4000 && !(hearts_->GetMainState() == TABLE_MS_PASSING &&
                                  hearts_->GetPassing()->Block()->phase == PASS_STATE_CHOOSING && !hearts_->IsAnyMoving());
         i++) {
      Frame(false);
    }
    ASSERT_EQ(hearts_->GetMainState(), TABLE_MS_PASSING);
    ASSERT_EQ(hearts_->GetVars()->num_players, seats);
  }
  // A card's outline on the screen, in window pixels.
  Quad CardQuad(Card* card, const std::string& what) {
    Quad q;
    q.what = what;
    Vector2d c[4];
    card->GetCornerPoints(&c[0], &c[1], &c[2], &c[3]);
    for (int i = 0; i < 4; i++) {
      const Vector3d at = {c[i].x, c[i].y, 0.0f};
      eng_main_device->Convert3DPointTo2D(&at, &q.p[i], 0);
    }
    // Around the outline, in the order of their angles about the centre.
    const float mx = (q.p[0].x + q.p[1].x + q.p[2].x + q.p[3].x) / 4, my = (q.p[0].y + q.p[1].y + q.p[2].y + q.p[3].y) / 4;
    std::sort(q.p, q.p + 4, [mx, my](const Vector2d& a, const Vector2d& b) {
      return atan2f(a.y - my, a.x - mx) < atan2f(b.y - my, b.x - mx);
    });
    return q;
  }
  // A box of the virtual screen, where plates and portraits are drawn, in
  // window pixels.
  Quad Box(float x, float y, float w, float h, const std::string& what) {
    const float rx = eng_main_window_x_ratio, ry = eng_main_window_y_ratio;
    Quad q;
    q.what = what;
    q.p[0] = {x * rx, y * ry};
    q.p[1] = {(x + w) * rx, y * ry};
    q.p[2] = {(x + w) * rx, (y + h) * ry};
    q.p[3] = {x * rx, (y + h) * ry};
    return q;
  }
  // Every seat's hand, played card, counted cards, plate and portrait (the
  // portrait box wherever the option may show one) under the current camera.
  std::vector<Quad> TableItems() {
    std::vector<Quad> out;
    const int n = hearts_->GetVars()->num_players;
    const int pics = game_->GetPicturesOption();
    for (int s = 0; s < n; s++) {
      const std::string seat = "seat " + std::to_string(s) + " ";
      const char* names[HEARTS_NUM_SEAT_GROUPS] = {"hand card ", "", "", "played card ", "", "counted card "};
      for (int t : {HEARTS_HAND, HEARTS_PLAY, HEARTS_SCORE}) {
        CardGroup* g = hearts_->GetCardGroup(s, t);
        for (int i = 0; i < g->GetNumCards(); i++) out.push_back(CardQuad(g->GetCard(i), seat + names[t] + std::to_string(i)));
      }
      // The plate's box and the portrait above it, as the table draws them.
      float px, py, pa;
      hearts_->GetPlatePlace(s, &px, &py, &pa);
      const Vector3d p = {px, py, 0.0f};
      Vector2d at;
      eng_main_device->Convert3DPointTo2D(&p, &at, 1);
      out.push_back(Box(at.x - 48.0f, at.y - 11.0f, 96.0f, 22.0f, seat + "name plate"));
      if (pics == 1 || (pics == 2 && s != hearts_->GetLocalSeat())) {
        out.push_back(Box(at.x - 26.0f, at.y - 61.0f, 52.0f, 52.0f, seat + "portrait"));
      }
    }
    return out;
  }

  Hearts* hearts_ = nullptr;
};

TEST_P(TableLayout, WonTricksPilesKeepClearUnderEveryCameraAndPicturesOption) {
  ReachPassing(GetParam());
  const int n = hearts_->GetVars()->num_players;
  // A full hand in every seat, a card played by each and a trick won by each.
  const int per_hand = hearts_->GetVars()->cards_per_hand;
  for (int s = 0; s < n; s++) {
    CardBasic hand[GS_MAX_CARDS_IN_HAND];
    for (int i = 0; i < per_hand; i++) hand[i] = {static_cast<EngInt8>(i % 4), static_cast<EngInt8>(2 + i / 4)};
    hearts_->GetCardGroup(s, HEARTS_PASS)->RemoveAllCards();
    ASSERT_TRUE(Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_HAND), hand,
                                                   static_cast<EngInt8>(per_hand), s == hearts_->GetLocalSeat()));
    const CardBasic one[1] = {{CARDS_SUIT_CLUBS, 2}};
    ASSERT_TRUE(Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_PLAY), one, 1, 1));
    ASSERT_TRUE(Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_WIN), one, 1, 0));
    // The counted cards at a hand's end: rows of up to eight keep clear too.
    ASSERT_TRUE(Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_SCORE), hand, kCounted, 1));
  }
  // Pictures on, off and for the others only, with the own picture on its
  // plate or at either side.
  const int options[7][2] = {{1, 0}, {0, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
  int checked = 0;
  for (const auto& option : options) {
    game_->GetTableOptions()->player_pictures = static_cast<EngUInt8>(option[0]);
    game_->GetTableOptions()->picture_position = static_cast<EngUInt8>(option[1]);
    game_->PicturesOptionChanged();
    for (int camera = 0; camera < 10; camera++) {
      ASSERT_EQ(game_->GetCameras()->SetView(camera), camera);
      const std::string view = "camera " + std::to_string(camera) + ", pictures " + std::to_string(option[0]) +
                               ", own picture " + std::to_string(option[1]) + ": ";
      const std::vector<Quad> items = TableItems();
      std::vector<Quad> piles;
      for (int s = 0; s < n; s++) {
        piles.push_back(CardQuad(hearts_->GetCardGroup(s, HEARTS_WIN)->GetCard(0), "seat " + std::to_string(s) + " won pile"));
      }
      for (size_t i = 0; i < piles.size(); i++) {
        for (const Vector2d& p : piles[i].p) {
          EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= eng_main_window_width && p.y <= eng_main_window_height)
              << view << piles[i].what << " leaves the window";
        }
        for (size_t j = i + 1; j < piles.size(); j++) {
          EXPECT_GT(Gap(piles[i], piles[j]), 2.0f) << view << piles[i].what << " over " << piles[j].what;
        }
        for (const Quad& item : items) {
          EXPECT_GT(Gap(piles[i], item), 2.0f) << view << piles[i].what << " over " << item.what;
          checked++;
        }
      }
    }
  }
  EXPECT_GT(checked, 7 * 10 * n * (n * 14));
  // The default camera with pictures on, to look at.
  game_->GetTableOptions()->player_pictures = 1;
  game_->GetTableOptions()->picture_position = 0;
  game_->PicturesOptionChanged();
  game_->GetCameras()->SetView(1);
  Screenshot(("table_won_piles_" + std::to_string(n) + ".png").c_str());
}

INSTANTIATE_TEST_SUITE_P(Seats, TableLayout, ::testing::Values(4, 3));

}  // namespace
