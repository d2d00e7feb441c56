// The repairs a just-loaded player's options get before the game uses them.
#include <gtest/gtest.h>

#include <memory>

#include "Cameras.h"
#include "EngTestFiles.h"
#include "GameUser.h"

namespace {

// Each call builds a new player, so values one case damages can't reach the next.
std::unique_ptr<UserInfo> DefaultPlayer() {
  std::unique_ptr<UserInfo> info(new UserInfo());
  UserInfoSetDefaultOptions(info.get());
  return info;
}

// The battery values sit at the edge of what is accepted, 1 for the flash level and 100 for the
// transparency. The 0 returned goes with cameras left alone.
TEST(GameUserRepair, OptionsOfACurrentProfileStayAsTheyAre) {
  auto info = DefaultPlayer();
  UserOptions& o = info->options;
  o.other_games_seen = 14;
  o.battery_show = 3;
  o.battery_flash_below = 1;
  o.battery_transparency = 100;
  o.current_camera = 7;
  o.player_pictures = 2;
  o.cameras.cam[4].fov = 61.5f;
  EXPECT_EQ(GameUserRepairOptions(info.get(), 2.83f), 0);
  EXPECT_EQ(o.other_games_seen, 14);
  EXPECT_EQ(o.battery_show, 3);
  EXPECT_EQ(o.current_camera, 7);
  EXPECT_EQ(o.player_pictures, 2);
  EXPECT_FLOAT_EQ(o.cameras.cam[4].fov, 61.5f);
}

TEST(GameUserRepair, DamagedValuesGoBackToTheirDefaults) {
  // In these rows the battery options reset when flash_below is outside 1 to 99 or transparency
  // outside 0 to 100: 99 with 0 passes, 100 with 75 does not. other_games is judged apart from
  // them, so the first row turns 3 into 0 yet keeps its battery options.
  const struct {
    int other_games, flash_below, transparency;
    int want_other_games;
    bool battery_reset;
  } cases[] = {
      {3, 15, 75, 0, false},    {0, 15, 75, 0, false},  {14, 0, 75, 14, true},   {14, 100, 75, 14, true},
      {14, 99, 0, 14, false},   {14, 15, -1, 14, true}, {14, 15, 101, 14, true}, {255, -5, 120, 0, true},
  };
  for (const auto& c : cases) {
    auto info = DefaultPlayer();
    UserOptions& o = info->options;
    o.other_games_seen = static_cast<EngUInt8>(c.other_games);
    // Neither 4 nor 1 is the default, so a reset shows. One bad battery value takes all four
    // battery options back together.
    o.battery_show = 4;
    o.battery_position = 1;
    o.battery_flash_below = static_cast<EngInt8>(c.flash_below);
    o.battery_transparency = static_cast<EngInt8>(c.transparency);
    GameUserRepairOptions(info.get(), 2.83f);
    EXPECT_EQ(o.other_games_seen, c.want_other_games) << c.other_games;
    if (c.battery_reset) {
      EXPECT_EQ(o.battery_show, 0) << c.flash_below << " " << c.transparency;
      EXPECT_EQ(o.battery_position, 0);
      EXPECT_EQ(o.battery_flash_below, 15);
      EXPECT_EQ(o.battery_transparency, 75);
    } else {
      EXPECT_EQ(o.battery_show, 4) << c.flash_below << " " << c.transparency;
      EXPECT_EQ(o.battery_flash_below, c.flash_below);
    }
  }
}

TEST(GameUserRepair, AProfileBeforeVersion26GetsTheDefaultCameras) {
  auto info = DefaultPlayer();
  UserOptions& o = info->options;
  CameraOptionsNew defaults;
  CamerasSetDefaultOptions(&defaults, -1);
  o.cameras.cam[0].fov = 10.0f;
  o.cameras.cam[11].side = -4.0f;
  // The camera choice and both picture options also go back, to 1, 1 and 0, not only the camera
  // table.
  o.current_camera = 9;
  o.player_pictures = 0;
  o.picture_position = 2;
  LogReset();
  EXPECT_EQ(GameUserRepairOptions(info.get(), 2.5f), 1);
  EXPECT_TRUE(LogContains("Updating cameras [V2.50]"));
  EXPECT_FLOAT_EQ(o.cameras.cam[0].fov, defaults.cam[0].fov);
  EXPECT_FLOAT_EQ(o.cameras.cam[11].side, defaults.cam[11].side);
  EXPECT_EQ(o.current_camera, 1);
  EXPECT_EQ(o.player_pictures, 1);
  EXPECT_EQ(o.picture_position, 0);
  // A null player gives 0 even at 2.5, the version that gave 1 above.
  EXPECT_EQ(GameUserRepairOptions(nullptr, 2.5f), 0);
}

}  // namespace
