/*
 * Pins the EngRandom generator to known MT19937 outputs, through both the class and the global
 * functions, then checks the limits of the helpers that turn its words into floats and chances.
 * The EngMisc helpers are checked the same way after srand. The seeds are fixed, so a run repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "EngRandom.h"

TEST(EngRandom, MatchesTheReferenceSequence) {
  // The published MT19937 reference: seed 5489 and the 10,000th output.
  EngRandom r(5489);
  EXPECT_EQ(r.RandomUnsigned(), 3499211612u);
  EXPECT_EQ(r.RandomUnsigned(), 581869302u);
  EXPECT_EQ(r.RandomUnsigned(), 3890346734u);
  EngRandom r2(5489);
  EngUInt32 v = 0;
  for (int i = 0; i < 10000; i++) v = r2.RandomUnsigned();
  EXPECT_EQ(v, 4123659995u);
  EngRandomInitWithSeed(5489);
  EXPECT_EQ(EngRandomUnsigned(), 3499211612u);
}

TEST(EngRandom, RangesAndChances) {
  EngRandom r(42);
  for (int i = 0; i < 2000; i++) {
    const float f = r.RandomFloat(0.005f, 0);
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 0.005f);
    const float g = r.RandomFloat(-2.0f, 0);
    EXPECT_GE(g, 0.0f);
    EXPECT_LT(g, 2.0f);
    EXPECT_FALSE(r.RandomChance(0));
  }
  EXPECT_EQ(r.RandomFloat(0.0000004f, 0), 0.0f);
  EXPECT_EQ(rk_interval(0, r.GetState()), 0ul);
  srand(3);
  for (int i = 0; i < 2000; i++) {
    const int v = EngMiscRandRangeInt(1, 4, 0);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
    const float w = EngMiscRandFloat(150.0f, 0);
    EXPECT_EQ(w, std::floor(w));
    EXPECT_LT(w, 150.0f);
    EXPECT_TRUE(EngMiscRand1InN(1));
  }
  EXPECT_EQ(EngMiscRandRangeFloat(3.0f, 3.0f, 0), 3.0f);
  EXPECT_EQ(EngMiscRandRangeFloat(5.0f, 3.0f, 0), 5.0f);
  int hits = 0;
  for (int i = 0; i < 4000; i++) hits += r.RandomChance(3);
  // An argument of 3 hits three times in four, not one in three; 0.03 is over four standard
  // deviations at 4000 draws.
  EXPECT_NEAR(hits / 4000.0, 0.75, 0.03);
}
