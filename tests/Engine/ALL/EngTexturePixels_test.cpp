/*
 * Checks the halving of 32-bit and 24-bit pixel buffers, from one step by direction up to the loop
 * that repeats it until both sides fit a maximum, and the two-pixel average. The step tests use
 * tiny blocks whose results can be worked out by hand, and refusals are told apart by their log
 * text.
 */
#include "EngTexturePixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "EngImageTestSupport.h"

TEST(EngTexturePixels, ReduceHalvesUntilTheMaximumFits) {
  EngTextureReduceTextureDataSizeParms parms;
  parms.width = 1000;
  parms.height = 300;
  EngUInt32* pixels = static_cast<EngUInt32*>(malloc(1000 * 300 * 4));
  for (int i = 0; i < 1000 * 300; i++) pixels[i] = 0x80402010;
  parms.pixels = pixels;
  DebugClearLog(0);
  ASSERT_TRUE(EngTexture_ReduceTextureDataSizeIfNeeded(&parms, 256));
  EXPECT_EQ(parms.width, 250);
  EXPECT_EQ(parms.height, 75);
  EXPECT_EQ(static_cast<EngUInt32*>(parms.pixels)[250 * 75 - 1], 0x80402010u);
  EXPECT_TRUE(EngImageLogHas("Reducing size to 500x150 as 1000x300 is too big (256)."));
  EXPECT_TRUE(EngImageLogHas("Reducing size to 250x75 as 500x150 is too big (256)."));
  free(parms.pixels);

  // The pixels were freed above, so this refusal must come before any of them is read.
  EXPECT_FALSE(EngTexture_ReduceTextureDataSizeIfNeeded(&parms, 0));
  EXPECT_TRUE(EngImageLogHas("No max texture size."));
  EXPECT_FALSE(EngTexture_ReduceTextureDataSizeIfNeeded(nullptr, 256));
  EXPECT_TRUE(EngImageLogHas("Bad parameters."));
}

TEST(EngTexturePixels, HalvingStepsByDirection) {
  const EngUInt32 block[4] = {0x00000010, 0x00000020, 0x00000030, 0x00000041};
  EngUInt32 out[4] = {0};
  ASSERT_TRUE(EngTexture_ReducePixelsDataSize(2, 2, block, 1, 1, out));
  // Each row is averaged first and truncated, then the two results: 24 and 56 give 40.
  EXPECT_EQ(out[0], ((0x10u + 0x20u) / 2 + (0x30u + 0x41u) / 2) / 2);
  ASSERT_TRUE(EngTexture_ReducePixelsDataSize(2, 2, block, 1, 2, out));
  EXPECT_EQ(out[0], 0x18u);
  EXPECT_EQ(out[1], 0x38u);
  ASSERT_TRUE(EngTexture_ReducePixelsDataSize(2, 2, block, 2, 1, out));
  EXPECT_EQ(out[0], 0x20u);
  EXPECT_EQ(out[1], 0x30u);
  DebugClearLog(0);
  EXPECT_FALSE(EngTexture_ReducePixelsDataSize(2, 2, block, 2, 2, out));
  EXPECT_TRUE(EngImageLogHas("Nothing to do."));
  // Though the call answers false, the block has been copied across: out[3] was 0 before it.
  EXPECT_EQ(out[3], 0x41u);

  EngTextureReduceTextureDataSizeParms rgb;
  rgb.width = 4;
  rgb.height = 2;
  EngTextureRGBPixel* p = static_cast<EngTextureRGBPixel*>(malloc(8 * sizeof(EngTextureRGBPixel)));
  for (int i = 0; i < 8; i++) p[i] = {static_cast<EngUInt8>(i * 10), 100, 255};
  rgb.pixels = p;
  ASSERT_TRUE(EngTexture_Reduce24BitTextureDataSizeIfNeeded(&rgb, 2));
  EXPECT_EQ(rgb.width, 2);
  EXPECT_EQ(rgb.height, 1);
  EngTextureRGBPixel* q = static_cast<EngTextureRGBPixel*>(rgb.pixels);
  // Output pixel 1 covers columns 2 and 3 of both rows: 25 and 65 give 45.
  EXPECT_EQ(q[1].r, ((20 + 30) / 2 + (60 + 70) / 2) / 2);
  EXPECT_EQ(q[1].b, 255);
  free(rgb.pixels);

  // The channels are averaged apart with no carry between them: 255 and 1 give 0x80, 0 and 255
  // give 0x7F.
  EXPECT_EQ(EngTexture_AverageTwoPixels(0xFF00FF01u, 0x01FF0003u), 0x807F7F02u);
}
