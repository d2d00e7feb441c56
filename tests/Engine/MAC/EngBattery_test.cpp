// The battery read from a fake power-supply tree.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EngPower_MAC.h"
#include "EngTestFiles.h"

namespace {

using Supply = std::map<std::string, std::string>;  // file -> contents

// One fake tree and the reading expected from it. The outer map's key is the supply's directory
// name, and an empty map means a root that exists but holds nothing.
struct Case {
  const char* what;
  std::map<std::string, Supply> supplies;
  char has_battery, charging, on_battery;
  int percent, max, current;
};

TEST(BatteryDetails, ReadFromTheFakeTree) {
  // The percentage is current over maximum: 37 of 80 is 46.25 and reads 46, while 1 of 200 is 0.5
  // and reads 0. A maximum of 0 gives -1. An over-full 120 of 100 is capped at 100 percent, but
  // the current capacity stays 120. With only a capacity file, the maximum is taken as 100. Having
  // no battery reads as 100 percent with both capacities 0.
  const Case cases[] = {
      {"desktop: mains only", {{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}}}, 0, 0, 0, 100, 0, 0},
      {"no supplies at all", {}, 0, 0, 0, 100, 0, 0},
      {"full on mains",
       {{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"status", "Full\n"}, {"energy_now", "50000000\n"},
                  {"energy_full", "50000000\n"}}}},
       1, 0, 0, 100, 50000000, 50000000},
      {"charging",
       {{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"status", "Charging\n"}, {"charge_now", "37\n"}, {"charge_full", "80\n"}}}},
       1, 1, 0, 46, 80, 37},
      {"discharging",
       {{"AC", {{"type", "Mains\n"}, {"online", "0\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"status", "Discharging\n"}, {"energy_now", "1000\n"},
                  {"energy_full", "4000\n"}}}},
       1, 0, 1, 25, 4000, 1000},
      {"only a capacity percent, mains off, status unknown",
       {{"AC", {{"type", "Mains\n"}, {"online", "0\n"}}},
        {"BAT1", {{"type", "Battery\n"}, {"status", "Unknown\n"}, {"capacity", "63\n"}}}},
       1, 0, 1, 63, 100, 63},
      {"a maximum of 0", {{"BAT0", {{"type", "Battery\n"}, {"status", "Full\n"}, {"energy_now", "0\n"},
                                    {"energy_full", "0\n"}}}},
       1, 0, 0, -1, 0, 0},
      {"half rounds toward zero", {{"BAT0", {{"type", "Battery\n"}, {"status", "Discharging\n"},
                                             {"energy_now", "1\n"}, {"energy_full", "200\n"}}}},
       1, 0, 1, 0, 200, 1},
      {"no status counts as charging", {{"BAT0", {{"type", "Battery\n"}, {"energy_now", "5\n"}, {"energy_full", "10\n"}}}},
       1, 1, 0, 50, 10, 5},
      {"removed battery and a mouse's battery are not the machine's",
       {{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}},
        {"BAT0", {{"type", "Battery\n"}, {"present", "0\n"}, {"energy_now", "5\n"}, {"energy_full", "10\n"}}},
        {"hidpp_battery_0", {{"type", "Battery\n"}, {"scope", "Device\n"}, {"capacity", "90\n"}}}},
       0, 0, 0, 100, 0, 0},
      {"over-full and negative readings are kept in range",
       {{"BAT0", {{"type", "Battery\n"}, {"status", "Full\n"}, {"charge_now", "120\n"}, {"charge_full", "100\n"}}}},
       1, 0, 0, 100, 100, 120},
      {"unreadable numbers", {{"BAT0", {{"type", "Battery\n"}, {"energy_now", "lots\n"}}}}, 0, 0, 0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so supplies from an earlier one cannot be picked up.
    TempDir root;
    for (const auto& supply : c.supplies) {
      MakeDirs(root / supply.first);
      for (const auto& file : supply.second) WriteFileBytes(root / (supply.first + "/" + file.first), file.second);
    }
    // Must be set again on each pass, because the previous root is removed along with its TempDir.
    BatterySetPowerSupplyRoot_MAC(root.path().c_str());
    BatteryDetails d;
    // A value no case expects, so a percent that the call leaves unwritten is caught even where 0
    // or -1 is the right answer.
    d.percent = 12345;
    // The return value says whether there is a battery, not whether the reading worked, so a
    // desktop on mains returns 0 with its details still filled in.
    EXPECT_EQ(BatteryGetDetails_MAC(&d), c.has_battery);
    EXPECT_EQ(d.has_battery, c.has_battery);
    EXPECT_EQ(d.charging, c.charging);
    EXPECT_EQ(d.on_battery_power, c.on_battery);
    EXPECT_EQ(d.percent, c.percent);
    EXPECT_EQ(d.max_capacity, c.max);
    EXPECT_EQ(d.current_capacity, c.current);
  }
  // A root that does not exist reads like a machine without a battery: 0 is returned and percent
  // is still set to 100.
  BatterySetPowerSupplyRoot_MAC("/nonexistent-power-supply");
  BatteryDetails d;
  EXPECT_EQ(BatteryGetDetails_MAC(&d), 0);
  EXPECT_EQ(d.percent, 100);
  EXPECT_EQ(BatteryGetDetails_MAC(nullptr), 0);
  // The root is set through a free function and outlasts this test, so it must not be left on the
  // nonexistent path.
  BatterySetPowerSupplyRoot_MAC(nullptr);
}

}  // namespace
