// The card engine's settings, the group layouts, squeezing, trailing motion
// and the hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Cards.h"
#include "CardsDeckChoice.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"

namespace {

Game* FakeGame() {
  static int token;
  return reinterpret_cast<Game*>(&token);
}

const float kDeg = 3.14159265f / 180;

struct Fixture {
  Fixture() : cards(FakeGame()) { cards.SetCardModelDimensionsForGame(5.8f, 8.12f, 0.05f, 1, 1, 1); }
  std::unique_ptr<CardGroup> Group(int kind, int n, int spacing, float up_gap, float down_gap, char face_up = 1) {
    std::unique_ptr<CardGroup> g(new CardGroup(&cards, "G"));
    EXPECT_EQ(g->Setup(&cards, "G", 52, 0, face_up, 1, 0, 0, 0, 1, kind, spacing, 0, up_gap, 0, down_gap, 0, 0, 0),
              1);
    for (int i = 0; i < n; i++) g->AddCard(face_up, i % 4, 1 + i % 13, 0, 1);
    return g;
  }
  Cards cards;
};

}  // namespace

TEST(CardsEngine, SettersClampAndKeep) {
  Cards c(FakeGame());
  c.SetCardAlignRandomGapMults(1, 0.5f);
  EXPECT_FALSE(c.IsHorizontalGapRangeOn());
  EXPECT_EQ(c.GetHorizontalGapRange(), 0);
  EXPECT_TRUE(c.IsVerticalGapRangeOn());
  EXPECT_FLOAT_EQ(c.GetVerticalGapRange(), 0.5f);
  c.SetCardModelDimensionsForGame(0, 2, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(c.GetCardWidth(), 1);
  EXPECT_FLOAT_EQ(c.GetCardHeight(), 2);
  EXPECT_FLOAT_EQ(c.GetHalfCardHeight(), 1);
  c.SetEndOfTableX(1, 3);
  c.SetEndOfTableX(0, 5);
  EXPECT_FALSE(c.IsEndOfTableXSet());
  EXPECT_FLOAT_EQ(c.GetEndOfTableX(), 3);
  c.SetCardAlignRandomAngleMultsDeg(10, 0, -1);
  EXPECT_TRUE(c.IsRowAngleRangeOn());
  EXPECT_NEAR(c.GetRowAngleRange(), 10 * kDeg, 1e-6);
  EXPECT_FALSE(c.IsStackAngleRangeOn());
  EXPECT_FALSE(c.IsFanAngleRangeOn());
  EXPECT_FLOAT_EQ(c.GetTopCardHeight(1, 3), 1 + 2 * c.GetCardThickness());
}

TEST(CardsEngine, LoaderCardSizes) {
  Cards c(FakeGame());
  LoadCards lc(FakeGame(), &c);
  lc.SetupDimensions(0, 0);
  EXPECT_FLOAT_EQ(c.GetCardWidth(), 5.8f);
  EXPECT_FLOAT_EQ(c.GetCardHeight(), 8.12f);
  EXPECT_FLOAT_EQ(c.GetCardThickness(), 0.05f);
  lc.SetupDimensions(2, 0);
  EXPECT_FLOAT_EQ(c.GetCardWidth(), 11.6f);
  EXPECT_FLOAT_EQ(c.GetCardHeight(), 8.12f);
  EXPECT_FLOAT_EQ(c.GetCardThickness(), 0.075f);
  EXPECT_EQ(LoadCardsConvertRankToCardsRank(14), 1);
  EXPECT_EQ(LoadCardsConvertRankToCardsRank(13), 13);
}

TEST(CardGroupLayout, KindsPlaceSlots) {
  Fixture f;
  const float w = 5.8f, g = 2.0f;
  // Centred row of 4: -1.5g .. 1.5g.
  auto row = f.Group(CARDS_ALIGN_HORZ_CENTRED, 4, 4, g, g);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(row->GetCard(i)->GetPos()->x, (i - 1.5f) * g, 1e-4) << i;
  // Arcs of 13: slot 0 at +78 degrees, slot 12 at -78; mirrored the reverse.
  auto arc = f.Group(CARDS_ALIGN_ARC, 13, 13, 0, 0);
  auto mirrored = f.Group(CARDS_ALIGN_ARC_MIRRORED, 13, 13, 0, 0);
  EXPECT_NEAR(arc->GetCard(0)->GetRot()->z, 78 * kDeg, 1e-4);
  EXPECT_NEAR(arc->GetCard(12)->GetRot()->z, -78 * kDeg, 1e-4);
  EXPECT_NEAR(mirrored->GetCard(0)->GetRot()->z, -78 * kDeg, 1e-4);
  EXPECT_NEAR(arc->GetCard(6)->GetPos()->y, 0, 1e-4);
  EXPECT_LT(arc->GetCard(0)->GetPos()->y, 0);
  EXPECT_GT(mirrored->GetCard(0)->GetPos()->y, 0);
  // Pile: thickness steps. Row from the left: gap steps; from the right: back.
  auto pile = f.Group(CARDS_ALIGN_STACK, 3, 0, 0, 0);
  EXPECT_NEAR(pile->GetCard(2)->GetPos()->z, 0.1f, 1e-6);
  auto left = f.Group(CARDS_ALIGN_HORZ_LEFT, 3, 0, 1.5f, 0.5f);
  auto right = f.Group(CARDS_ALIGN_HORZ_RIGHT, 3, 0, 1.5f, 0.5f);
  EXPECT_NEAR(left->GetCard(2)->GetPos()->x, 3.0f, 1e-5);
  EXPECT_NEAR(right->GetCard(2)->GetPos()->x, -3.0f, 1e-5);
  // Slots past the count are placed too, so a new card lands in its place.
  EXPECT_NEAR(left->GetCard(10, 1)->GetPos()->x, 15.0f, 1e-4);
  (void)w;
}

TEST(CardGroupLayout, FanCapAndGapRules) {
  Fixture f;
  auto fan = std::unique_ptr<CardGroup>(new CardGroup(&f.cards, "Fan"));
  fan->SetSpreadFanVars(1, 1, 30, -4);
  EXPECT_EQ(fan->GetSpreadFanVars()[3], 1);
  ASSERT_EQ(fan->Setup(&f.cards, "Fan", 13, 0, 1, 1, 0, 0, 0, 1, CARDS_ALIGN_SPREAD_FAN, 13, 0, 0, 0, 0, 0, 0, 0), 1);
  for (int i = 0; i < 13; i++) fan->AddCard(1, 0, i + 1, 0, 1);
  const float step = fan->GetCard(0)->GetRot()->z - fan->GetCard(1)->GetRot()->z;
  EXPECT_NEAR(step, 2.5f * kDeg, 1e-5);
  // Both a multiplier and a gap: refused, nothing changes.
  auto row = f.Group(CARDS_ALIGN_HORZ_LEFT, 3, 0, 1.0f, 1.0f);
  EXPECT_EQ(row->UpdateAlignment(0, 0.5f, 2.0f, 0, 0), 0);
  EXPECT_TRUE(LogContains("Specify only one gap parameter"));
  EXPECT_FLOAT_EQ(row->GetFaceUpGap(), 1.0f);
  // A multiplier follows the card width for rows.
  EXPECT_EQ(row->UpdateAlignment(0, 0.5f, 0, 0, 0), 1);
  EXPECT_FLOAT_EQ(row->GetFaceUpGap(), 2.9f);
  // Kind 8 has no layout: setting it up reports the failed layout, realigning
  // fails, adding a card still adds it.
  CardGroup odd(&f.cards, "Odd");
  EXPECT_EQ(odd.Setup(&f.cards, "Odd", 5, 0, 1, 1, 0, 0, 0, 1, CARDS_ALIGN_VERT_8, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(odd.UpdateAlignment(0, 0, 0, 0, 0), 0);
  EXPECT_EQ(odd.AddCard(1, 0, 5, 0, 1), 1);
  EXPECT_EQ(odd.GetNumCards(), 1);
}

TEST(CardGroupLayout, ColumnsSqueezeAboveTheTableEnd) {
  Fixture f;
  const float h = 8.12f;
  struct Case {
    float end_y, gap;
    float factor;  // expected squeeze of the last card's offset
  } cases[] = {
      {-10.0f, 0.3f, (-10.0f + h) / (-19 * 0.3f)},  // last card one card height above the end
      {-0.5f, 3.0f, 0.1f},                          // would need less than 0.1
  };
  for (const Case& c : cases) {
    f.cards.SetEndOfTableY(1, c.end_y);
    auto col = f.Group(CARDS_ALIGN_VERT, 20, 0, 0, c.gap, 0);
    const float natural = -19 * c.gap;
    EXPECT_NEAR(col->GetCard(19)->GetPos()->y, natural * c.factor, 1e-3) << c.end_y;
    EXPECT_TRUE(col->IsVerticalLimitActive());
  }
}

TEST(CardGroupLayout, HitTestsPickTopCardAndFollowTheGroupTurn) {
  Fixture f;
  auto row = f.Group(CARDS_ALIGN_HORZ_LEFT, 3, 0, 2.0f, 2.0f);
  // Cards at x 0, 2, 4 overlap: x = 3 lies on cards 1 and 2; the later wins.
  EXPECT_EQ(row->GetCardNumberThatPointIsInside(3, 0), 2);
  EXPECT_EQ(row->GetCardNumberThatPointIsInside(-2.0f, 0), 0);
  EXPECT_EQ(row->GetCardNumberThatPointIsInside(7.0f, 0), -1);
  // Unturned edges: lower inclusive, upper exclusive.
  Card* c0 = row->GetCard(0);
  EXPECT_TRUE(c0->IsPointInside(-2.9f, -4.06f));
  EXPECT_FALSE(c0->IsPointInside(-2.9f, 4.06f));
  // A group turned a quarter: its row runs up the table and the hit follows.
  row->SetPos(10, 10, 0);
  row->SetAngle(90 * kDeg);
  EXPECT_EQ(row->GetCardNumberThatPointIsInside(10, 14), 2);
  EXPECT_EQ(row->GetCardNumberThatPointIsInside(15, 10), -1);  // past the turned half height
  EXPECT_EQ(row->GetCardNumberThatPointIsInside(12.5f, 9), 0);
}

TEST(CardGroupLayout, BoundsOfAnEmptyGroupMeasureAFirstCard) {
  Fixture f;
  auto g = f.Group(CARDS_ALIGN_HORZ_LEFT, 0, 0, 1, 1);
  g->SetPos(3, 4, 0);
  float v[4];
  ASSERT_EQ(g->GetMinMaxPoints(&v[0], &v[1], &v[2], &v[3], 2), 1);
  EXPECT_NEAR(v[0], 3 - 2.9f, 1e-4);
  EXPECT_NEAR(v[3], 4 + 4.06f, 1e-4);
  EXPECT_EQ(g->GetNumCards(), 0);
  EXPECT_EQ(g->GetMaxNumCards(), 52);
  ASSERT_EQ(g->GetMinMaxPoints(&v[0], &v[1], &v[2], &v[3], 0), 1);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[2], 0);
}

TEST(CardGroupLayout, TrailingMotionConvergesAndEnds) {
  Fixture f;
  auto row = f.Group(CARDS_ALIGN_HORZ_LEFT, 5, 0, 1, 1);
  eng_main_frames_per_second = 1.0f / 60;
  row->SetPosLoosely(10, 5, 0);
  EXPECT_TRUE(row->IsMovingLoosely());
  // The cards stay where they were on the table at first.
  EXPECT_NEAR(row->GetCard(4)->GetPos()->x + row->GetPos()->x, 4, 1e-4);
  int ticks = 0;
  while (row->IsMovingLoosely() && ticks < 600) {
    row->TickAlignment();
    ticks++;
  }
  EXPECT_FALSE(row->IsMovingLoosely());
  EXPECT_GT(ticks, 5);
  for (int i = 0; i < 5; i++) EXPECT_NEAR(row->GetCard(i)->GetPos()->x, static_cast<float>(i), 0.02f) << i;
}

TEST(CardGroupLayout, RandomLayoutValuesStayInTheirRanges) {
  Fixture f;
  f.cards.SetCardAlignRandomGapMults(0.2f, 0.3f);
  f.cards.SetCardAlignRandomAngleMultsDeg(5, 0, 0);
  auto row = f.Group(CARDS_ALIGN_HORZ_LEFT, 30, 0, 1, 1);
  bool turned = false;
  for (int i = 0; i < 30; i++) {
    const Card* c = row->GetCard(i);
    EXPECT_TRUE((c->GetHGapFactor() > 0.8f && c->GetHGapFactor() <= 1.0f) ||
                (c->GetHGapFactor() >= 1.0f && c->GetHGapFactor() < 1.25f))
        << c->GetHGapFactor();
    EXPECT_LT(std::fabs(c->GetVJitter()), 0.3f);
    EXPECT_LE(std::fabs(c->GetRandomAngle()), 5 * kDeg + 1e-6);
    turned = turned || c->GetRandomAngle() != 0;
  }
  EXPECT_TRUE(turned);
  // Slots keep their layout values: positions follow the factors.
  const float x1 = row->GetCard(1)->GetPos()->x;
  EXPECT_NEAR(x1, row->GetCard(0)->GetHGapFactor(), 1e-5);
}

// A pile or a fan keeps the places it last computed while nothing they depend
// on has changed; after any change of cards, or a card moved off its place
// and the layout declared stale, its cards sit exactly where a freshly laid
// out group puts them.
TEST(CardGroupLayout, KeptPlacesMatchAFreshLayout) {
  Fixture f;
  for (int kind : {CARDS_ALIGN_STACK, CARDS_ALIGN_SPREAD_FAN}) {
    auto make = [&](int n) {
      std::unique_ptr<CardGroup> g(new CardGroup(&f.cards, "G"));
      g->SetSpreadFanVars(0.5f, 16.5f, 0, 0);
      EXPECT_EQ(g->Setup(&f.cards, "G", 17, 0, 1, 1, 0, 0, 0, 1, kind, 13, 0, 0, 0, 0, 0, 0, 0), 1);
      for (int i = 0; i < n; i++) g->AddCard(1, i % 4, 1 + i, 0, 1);
      return g;
    };
    auto g = make(10);
    auto same_as_fresh = [&](const char* step) {
      auto fresh = make(g->GetNumCards());
      for (int i = 0; i < g->GetNumCards(); i++) {
        const Card* a = g->GetCard(i);
        const Card* b = fresh->GetCard(i);
        EXPECT_NEAR(a->GetPos()->x, b->GetPos()->x, 1e-5) << kind << " " << step << " " << i;
        EXPECT_NEAR(a->GetPos()->y, b->GetPos()->y, 1e-5) << kind << " " << step << " " << i;
        EXPECT_NEAR(a->GetPos()->z, b->GetPos()->z, 1e-5) << kind << " " << step << " " << i;
        EXPECT_NEAR(a->GetRot()->z, b->GetRot()->z, 1e-5) << kind << " " << step << " " << i;
      }
    };
    ASSERT_TRUE(g->RemoveCard(3, 1));
    same_as_fresh("removed");
    Card extra;
    extra.Init(&f.cards, 1, 2, 12, 0, 0, 0, 0);
    ASSERT_TRUE(g->InsertCard(&extra, 2, 0, 0, 1));
    same_as_fresh("inserted");
    // A card raised off its place comes back once the layout is declared stale.
    Card* raised = g->GetCard(4);
    raised->SetOrigPos(raised->GetPos()->x, raised->GetPos()->y + 3, raised->GetPos()->z, 1);
    g->InvalidateLayout();
    g->UpdateVars(1);
    same_as_fresh("raised and restored");
    ASSERT_TRUE(g->RemoveAllCards());
    for (int i = 0; i < 6; i++) g->AddCard(0, i % 4, 2 + i, 0, 1);
    same_as_fresh("emptied and refilled");
    // Changes made while places are not computed (no window, no local
    // player) are placed in full once they are computed again.
    f.cards.SetPlacesComputed(0);
    ASSERT_TRUE(g->RemoveCard(0, 1));
    g->AddCard(1, 3, 13, 0, 1);
    f.cards.SetCardModelDimensionsForGame(6.0f, 8.4f, 0.05f, 1, 1, 1);
    g->UpdateVars(1);
    f.cards.SetPlacesComputed(1);
    g->UpdateVars(1);
    same_as_fresh("places computed again");
    // A new card size moves every slot.
    f.cards.SetCardModelDimensionsForGame(6.4f, 9.0f, 0.05f, 1, 1, 1);
    g->UpdateVars(1);
    same_as_fresh("card size");
    f.cards.SetCardModelDimensionsForGame(5.8f, 8.12f, 0.05f, 1, 1, 1);
  }
}
