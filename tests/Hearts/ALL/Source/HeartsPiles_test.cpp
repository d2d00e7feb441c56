// Cards moving between the table's piles: a tick before anything is due
// returns at once, so these check that what is due still lands on time,
// whatever order the moves were made in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngMainClock.h"
#include "HeartsPiles.h"

namespace {

class HeartsMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_time_ = eng_main_current_time;
    eng_main_current_time = 10.0;
    from_.Setup("from", 52, HEARTS_PILE_STACK, 0);
    to_.Setup("to", 52, HEARTS_PILE_STACK, 1);
    for (int r = 2; r <= 6; r++) from_.Add({0, static_cast<EngInt8>(r)}, 1);
  }
  void TearDown() override { eng_main_current_time = saved_time_; }

  // Ticks at each time, recording what landed or settled at which.
  std::string TickAt(std::initializer_list<double> times) {
    std::string out;
    for (double t : times) {
      landed_.clear();
      const char changed = motion_.Tick(t);
      out += std::to_string(std::lround(t * 10)) + ":" + (changed ? landed_ : "-") + " ";
    }
    return out;
  }
  HeartsMotion::Done Note(const char* what) {
    return [this, what] { landed_ += what; };
  }

  double saved_time_ = 0.0;
  HeartsPile from_, to_;
  HeartsMotion motion_;
  std::string landed_;
};

// Speed 1 is half a second in the air.
TEST_F(HeartsMotionTest, EachMoveLandsAtItsOwnTimeWhateverTheOrderItWasMadeIn) {
  ASSERT_TRUE(motion_.Fly(&from_, 0, &to_, -1, 1, 1.0, 0, 1.0, Note("a")));  // lands at 11.5
  ASSERT_TRUE(motion_.Fly(&from_, 0, &to_, -1, 1, 1.0, 0, 0.0, Note("b")));  // lands at 10.5
  motion_.Settle(1, 2.0, Note("s"));                                          // settles at 10.25
  EXPECT_EQ(TickAt({10.0, 10.2, 10.3, 10.4, 10.5, 11.0, 11.5, 12.0}), "100:- 102:- 103:s 104:- 105:b 110:- 115:a 120:- ");
  EXPECT_EQ(to_.Count(), 2);
  EXPECT_FALSE(motion_.IsAnyMoving());
}

// A move made by a landing's callback, due before the moves still in the air.
TEST_F(HeartsMotionTest, AMoveStartedByALandingIsDueAtItsOwnTime) {
  ASSERT_TRUE(motion_.Fly(&from_, 0, &to_, -1, 1, 1.0, 0, 5.0, Note("late")));  // 15.5
  ASSERT_TRUE(motion_.Fly(&from_, 0, &to_, -1, 1, 1.0, 0, 0.0, [this] {
    landed_ += "first";
    eng_main_current_time = 10.5;
    motion_.Fly(&from_, 0, &to_, -1, 1, 1.0, 0, 0.0, Note("next"));  // 11.0
  }));
  EXPECT_EQ(TickAt({10.5, 10.9, 11.0, 15.0, 15.5}), "105:first 109:- 110:next 150:- 155:late ");
}

}  // namespace
