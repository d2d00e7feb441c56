#include "EngResampler.h"

#include <gtest/gtest.h>

#include <vector>

#include "EngImageTestSupport.h"

namespace {

typedef C2PassScale<CBilinearFilter> Scaler;

std::vector<EngInt32> Weights(const LineContribType* table, int i) {
  const ContributionType& c = table->ContribRow[i];
  return std::vector<EngInt32>(c.Weights, c.Weights + (c.Right - c.Left + 1));
}

}  // namespace

TEST(EngResampler, WeightTables) {
  Scaler scaler(3);
  // Growing 2 to 4: output 0 takes input 0 alone, output 1 half of 0 and 1.
  LineContribType* up = scaler.CalcContributions(4, 2, 2.0);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->WindowSize, 4u);
  EXPECT_EQ(up->ContribRow[0].Left, 0);
  EXPECT_EQ(up->ContribRow[0].Right, 0);
  EXPECT_EQ(Weights(up, 0), std::vector<EngInt32>({65535}));
  EXPECT_EQ(up->ContribRow[1].Left, 0);
  EXPECT_EQ(up->ContribRow[1].Right, 1);
  EXPECT_EQ(Weights(up, 1), std::vector<EngInt32>({32767, 32767}));
  scaler.FreeContributions(up);

  // Shrinking 4 to 2: the filter widens to 2, window 6; output 0 is 2/3 of
  // input 0 and 1/3 of input 1.
  LineContribType* down = scaler.CalcContributions(2, 4, 0.5);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->WindowSize, 6u);
  EXPECT_EQ(down->ContribRow[0].Left, 0);
  EXPECT_EQ(down->ContribRow[0].Right, 1);
  EXPECT_EQ(Weights(down, 0), std::vector<EngInt32>({43690, 21845}));
  scaler.FreeContributions(down);
}

// Each pass that resamples loses one step from white (its weights sum to 65535,
// not 65536): one pass gives 254, two give 253.
TEST(EngResampler, UniformWhiteLosesOneStepPerPassAndChannelsStaySeparate) {
  struct Case {
    int sw, sh, dw, dh, pixel, white;
  };
  const Case cases[] = {{4, 4, 8, 4, 1, 254}, {3, 5, 3, 6, 2, 254}, {16, 16, 4, 4, 3, 253}, {5, 3, 8, 8, 4, 253}};
  for (const Case& c : cases) {
    std::vector<EngUInt8> src(static_cast<size_t>(c.sw) * c.sh * c.pixel);
    for (size_t i = 0; i < src.size(); i++) src[i] = (i % c.pixel == 0) ? 255 : 0;
    std::vector<EngUInt8> dst(static_cast<size_t>(c.dw) * c.dh * c.pixel, 1);
    Scaler scaler(3);
    ASSERT_EQ(scaler.Scale(src.data(), c.pixel, c.sw, c.sw * c.pixel, c.sh, dst.data(), c.dw, c.dw * c.pixel, c.dh, 0),
              dst.data());
    for (size_t i = 0; i < dst.size(); i++) EXPECT_EQ(dst[i], (i % c.pixel == 0) ? c.white : 0) << c.pixel << " " << i;
  }
}

TEST(EngResampler, EqualSizesCopyOrFlip) {
  const EngUInt8 src[6] = {10, 20, 30, 40, 50, 60};  // two rows of one RGB pixel
  EngUInt8 dst[6] = {0};
  Scaler scaler(3);
  ASSERT_NE(scaler.Scale(src, 3, 1, 3, 2, dst, 1, 3, 2, 0), nullptr);
  for (int i = 0; i < 6; i++) EXPECT_EQ(dst[i], src[i]);
  // The flip runs through the weight table, so values lose one step.
  ASSERT_NE(scaler.Scale(src, 3, 1, 3, 2, dst, 1, 3, 2, 1), nullptr);
  const EngUInt8 flipped[6] = {39, 49, 59, 9, 19, 29};
  for (int i = 0; i < 6; i++) EXPECT_EQ(dst[i], flipped[i]) << i;
}

TEST(EngResampler, RefusesWidePixelsAndHonoursCancel) {
  EngUInt8 src[20] = {0}, dst[20] = {0};
  Scaler scaler(3);
  DebugClearLog(0);
  EXPECT_EQ(scaler.Scale(src, 5, 2, 10, 2, dst, 2, 10, 2, 0), nullptr);
  EXPECT_TRUE(EngImageLogHas("size of pixel is too big"));

  Scaler cancelling(3, [](EngUInt8) { return false; });
  EXPECT_EQ(cancelling.Scale(src, 1, 4, 4, 4, dst, 2, 2, 2, 0), nullptr);
  EXPECT_TRUE(cancelling.IsCancelled());
}
