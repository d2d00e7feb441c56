// The table layout file: the shipped file loads whole, a mis-sized or missing
// array fails the load but keeps every other value, and places left at (0, 0)
// are completed by mirroring.
#include <gtest/gtest.h>

#include <string>

#include "EngJson.h"
#include "EngTestFiles.h"
#include "PlatformVars.h"

namespace {
// Each test edits the text of the shipped PVars.json, parses it and loads the result into a
// PlatformVars, so a case differs from real data only in the arrays it replaces. Loading and
// completing are separate steps: PlatformVarsFinalAdjustments works on values already loaded, so
// it runs after PlatformVarsLoadFromObject. Places are stored as x, y pairs in seat order.
std::string ShippedText() { return ReadFileBytes(TestResourceDir() + "/PVars.json"); }

// A parse failure is recorded with EXPECT because gtest's ASSERT macros return without a value and
// so can't be used in a function that returns one.
json::Object Parse(const std::string& text) {
  json::Object o;
  EXPECT_TRUE(EngJsonReadObjectFromString(&o, text.c_str()));
  return o;
}

// Replaces the numbers of one key's array in the file text.
std::string WithArray(std::string text, const std::string& key, const std::string& array) {
  // The quotes are part of the search, so a key can't match inside a longer one. The span runs to
  // the first closing bracket, which suits flat arrays only, and the replacement must bring its
  // own brackets.
  const size_t k = text.find("\"" + key + "\"");
  EXPECT_NE(k, std::string::npos) << key;
  const size_t open = text.find('[', k), close = text.find(']', k);
  return text.replace(open, close - open + 1, array);
}
}  // namespace

TEST(PlatformVars, ShippedFileHoldsEveryKeyWithItsCount) {
  PlatformVars pv;
  ASSERT_TRUE(PlatformVarsLoadFromFile(&pv, (TestResourceDir() + "/PVars.json").c_str()));
  int n = 0;
  const PlatformVarsKey* keys = PlatformVarsGetKeys(&n);
  EXPECT_EQ(n, 91);
  const json::Object root = Parse(ShippedText());
  for (int i = 0; i < n; i++) {
    json::Object part;
    // The key's common flag picks the section it must be found in.
    ASSERT_TRUE(EngJsonGetObjectFromObject(&part, root, keys[i].common ? "Common" : "Desktop"));
    EXPECT_TRUE(EngJsonDoesElementExistInObject(part, keys[i].name, 0)) << keys[i].name;
  }
  EXPECT_FLOAT_EQ(pv.card_scale_4.x, 1.0f);
  EXPECT_FLOAT_EQ(pv.status_bg_box_values_2[4], 57.0f);
}

TEST(PlatformVars, AMisSizedOrMissingArrayFailsButKeepsTheRest) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string base = ShippedText();
  std::string missing = base;
  // 15 is the length of the key with both quotes; the new name is as long, so only the lookup by
  // name fails.
  missing.replace(missing.find("\"buttons_sizes\""), 15, "\"buttons_sizeX\"");
  const Case cases[] = {
      {"short", WithArray(base, "players_hand_pos_4", "[1, 2, 3, 4, 5, 6]")},
      {"long", WithArray(base, "players_play_pile_ang_3", "[1, 2, 3, 4]")},
      {"missing", missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogReset();
    PlatformVars pv;
    // Zeroed first, so the nonzero values checked below can only come from the load.
    memset(&pv, 0, sizeof(pv));
    EXPECT_FALSE(PlatformVarsLoadFromObject(Parse(c.text), &pv));
    EXPECT_TRUE(LogContains("All vars did not load properly."));
    // Keys read after the broken one are still there.
    EXPECT_FLOAT_EQ(pv.status_bg_box_values_1[4], 217.0f);
    EXPECT_FLOAT_EQ(pv.players_name_status_bg_dim.width, 9.0f);
  }
  PlatformVars pv;
  EXPECT_FALSE(PlatformVarsLoadFromObject(Parse("{\"Desktop\": {}}"), &pv));
  EXPECT_TRUE(LogContains("Common layout not found."));
}

TEST(PlatformVars, ZeroPlacesAreMirrored) {
  std::string text = ShippedText();
  // The fourth pair is the unset one: seat 1 at (-29, 1.5) should give seat 3 (29, 1.5), with only
  // x negated.
  text = WithArray(text, "players_hand_pos_4", "[0, -17, -29, 1.5, 0, 19, 0, 0]");
  text = WithArray(text, "players_win_pile_pos_4", "[4, 0, 0.5, -1.6, -4, 0, 0, 0]");
  text = WithArray(text, "players_hand_pos_3", "[0, -17, -25, 9, 0, 0]");
  // Angles mirror by sign, so 12 at seat 1 becomes -12 at seat 3.
  text = WithArray(text, "players_name_pos_ang_add_4", "[0, 12, 0, 0]");
  text = WithArray(text, "local_player_passing_right_rec_pos_4", "[0, 0]");
  text = WithArray(text, "player_own_picture_side_pos_4", "[0, 0, 0, 0, 0, 0, 0, 0]");
  text = WithArray(text, "players_hand_spread_down_3", "[0, 0, 0, 0]");
  PlatformVars pv;
  memset(&pv, 0, sizeof(pv));
  ASSERT_TRUE(PlatformVarsLoadFromObject(Parse(text), &pv));
  PlatformVarsFinalAdjustments(&pv, 0);
  EXPECT_FLOAT_EQ(pv.players_hand_pos_4[3].x, 29.0f);
  EXPECT_FLOAT_EQ(pv.players_hand_pos_4[3].y, 1.5f);
  EXPECT_FLOAT_EQ(pv.players_win_pile_pos_4[3].x, -0.5f);  // (-x, -y) for win piles
  EXPECT_FLOAT_EQ(pv.players_win_pile_pos_4[3].y, 1.6f);
  EXPECT_FLOAT_EQ(pv.players_hand_pos_3[2].x, 25.0f);
  EXPECT_FLOAT_EQ(pv.players_hand_pos_3[2].y, 9.0f);
  EXPECT_FLOAT_EQ(pv.players_name_pos_ang_add_4[3], -12.0f);
  EXPECT_FLOAT_EQ(pv.local_player_passing_right_rec_pos_4.x, -pv.local_player_passing_left_rec_pos_4.x);
  // With all its places zero, this array is filled from the name positions: place 0 takes seat 0's
  // x and place 1 its negative.
  EXPECT_FLOAT_EQ(pv.player_own_picture_side_pos_4[0].x, pv.players_name_pos_4[0].x);
  EXPECT_FLOAT_EQ(pv.player_own_picture_side_pos_4[1].x, -pv.players_name_pos_4[0].x);
  EXPECT_FLOAT_EQ(pv.players_hand_spread_down_3[0], pv.players_hand_spread_down_4[0]);
  // A place that is set is left alone, and the derived picture area follows.
  EXPECT_FLOAT_EQ(pv.players_hand_pos_4[1].x, -29.0f);
  EXPECT_FLOAT_EQ(pv.picture_area.width, pv.player_picture_sizes[0] * pv.player_picture_sizes[2]);
  EXPECT_FLOAT_EQ(pv.picture_area.y, -pv.picture_area.height);
}
