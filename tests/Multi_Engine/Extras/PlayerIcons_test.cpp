// Player icons: the areas computed from position, size and hair style, and the value checks.
#include <gtest/gtest.h>

#include "EngTestFiles.h"
#include "PlayerIcons.h"

namespace {

// The expected values are worked out in float along another route than the icon's own, so they are
// compared within 0.001 and not exactly.
void ExpectArea(const Dimension& d, float x, float y, float w, float h) {
  EXPECT_NEAR(d.x, x, 1e-3);
  EXPECT_NEAR(d.y, y, 1e-3);
  EXPECT_NEAR(d.width, w, 1e-3);
  EXPECT_NEAR(d.height, h, 1e-3);
}

TEST(PlayerIcons, AreasFollowPositionSizeAndHairStyle) {
  PlayerIcons icons;
  int index = -1;
  PlayerIconsPlayer* p = icons.AddPlayer(&index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(p->body_type, 1);
  EXPECT_EQ(p->hair_colour.r, 0.0f);
  // The middle is 100 + 90 / 2 = 145, and the head measures 50 by 48.5. The body starts 36 below
  // the top (0.3 of 120) and fills the other 84.
  p->SetPosAndSize(100, 50, 90, 120);
  const float hw = 0.5555556f * 90, hh = 0.40416667f * 120;
  ExpectArea(p->body_area, 100, 86, 90, 84);
  ExpectArea(p->head_area, 145 - hw / 2, 50, hw, hh);
  ExpectArea(p->face_area, 145 - 0.276f * hw, 50 + 0.25f * hh, 0.6f * hw, 0.6f * hh);
  ExpectArea(p->badge_area, 145 - 0.225f * 90, 50 + 0.48f * 120, 0.45f * 90, 0.4f * 120);
  ExpectArea(p->hair_area, 145 - hw / 2, 50 - 6, hw, hh);  // style 0: factors 1, no shift
  // Setting a style recomputes the hair at once from the stored position and size: 65 wide and
  // 16.975 high, at x 112.5 and y 44 + 6.305 = 50.305.
  ASSERT_TRUE(p->SetHairStyle(3));  // 1.3 x 0.35, lifted by -0.13
  ExpectArea(p->hair_area, 145 - 1.3f * hw / 2, 50 - 6 + 0.13f * hh, 1.3f * hw, 0.35f * hh);
  ASSERT_TRUE(p->SetHairStyle(10));  // 1.3 x 1.6, shifted right 0.04
  ExpectArea(p->hair_area, 145 - 1.3f * hw / 2 + 0.04f * hw, 50 - 6 - 0.08f * hh, 1.3f * hw, 1.6f * hh);
  // Moving keeps the size, so the body's top is again 36 below the new y.
  p->SetPos(0, 0);
  ExpectArea(p->body_area, 0, 36, 90, 84);
  ASSERT_TRUE(p->SetSkinColour(15, 0.5f));
  EXPECT_FLOAT_EQ(p->skin_colour.r, 75 / 255.0f);
  EXPECT_FLOAT_EQ(p->skin_colour.a, 0.5f);
  ASSERT_TRUE(p->SetHairColour(23, 1));
  EXPECT_FLOAT_EQ(p->hair_colour.g, 82 / 255.0f);
}

// Each refused value is one step outside its range, and its largest accepted neighbour is tried
// here or in the test above (skin 15, hair colour 23). Body type is the exception: only 0 is tried
// as a good value.
TEST(PlayerIcons, OutOfRangeValuesAreRefused) {
  PlayerIcons icons;
  PlayerIconsPlayer* p = icons.AddPlayer();
  LogReset();
  EXPECT_FALSE(p->SetHairStyle(20));
  EXPECT_FALSE(p->SetHairStyle(-1));
  EXPECT_FALSE(p->SetFaceType(9));
  EXPECT_FALSE(p->SetBadge(10));
  EXPECT_FALSE(p->SetBodyType(3));
  EXPECT_FALSE(p->SetSkinColour(16, 1));
  EXPECT_FALSE(p->SetHairColour(24, 1));
  EXPECT_TRUE(LogContains("Bad parameters."));
  EXPECT_TRUE(p->SetHairStyle(19));
  EXPECT_TRUE(p->SetFaceType(8));
  EXPECT_TRUE(p->SetBadge(9));
  EXPECT_TRUE(p->SetBodyType(0));
  LogReset();
  EXPECT_FALSE(ME_GraphicsDrawStar(nullptr, nullptr, 1.0f));
  EXPECT_FALSE(ME_GraphicsDrawHourglass(nullptr, 0, 0, 1, 1, nullptr, 1.0f));
  EXPECT_TRUE(LogContains("No device."));
}

}  // namespace
