// The game's look: every texture button of the table registered as given,
// the standard slots replaced (number 4 left unset), the layout values; the
// picture dark under the controls' light texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngImageLoad.h"
#include "HeartsLook.h"
#include "MWin.h"
#include "MWinTextures.h"
#include "EngTestFiles.h"

namespace {

// Each test runs inside the resource folder with a cleared log. TearDown goes back to the saved
// folder, so a test may change the folder itself.
class HeartsLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp skips the test body, but TearDown still runs.
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    // Tests run beside the executables, where the build puts the resource folder.
    const char* res = std::getenv("FH_RESOURCE_DIR");
    ASSERT_EQ(chdir(res && res[0] ? res : "Resources"), 0);
    // LogContains then finds only messages logged since this point.
    DebugClearLog(0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }
  char old_dir_[4096];
};

TEST_F(HeartsLookTest, EveryTextureButtonIsRegisteredAsTheTableSays) {
  MWin mwin(nullptr);
  ASSERT_EQ(HeartsMWinSetupTexturesAndTexButs(&mwin), 1);
  MWinTextures* t = mwin.GetTextures();
  int n = 0;
  const HeartsTexButDef* defs = HeartsGetTexButDefs(&n);
  // The count is fixed here so that a row added to or lost from the table is noticed; the loop
  // alone would accept any length.
  ASSERT_EQ(n, 51);
  EXPECT_EQ(t->GetNumTextures(), 1);
  for (int i = 0; i < n; i++) {
    const HeartsTexButDef& d = defs[i];
    SCOPED_TRACE(d.id);
    MWinTextureButton* tb = t->GetTexButFromID(d.id);
    ASSERT_NE(tb, nullptr);
    // A negative std_num means the button fills no standard slot. Otherwise the slot must hold the
    // same number that a lookup by id gives.
    if (d.std_num >= 0) {
      EXPECT_EQ(t->GetStandardTexButNum(d.std_num), t->GetTexButNumFromID(d.id));
    }
    EXPECT_EQ(tb->h_style, d.h_mode);
    EXPECT_FLOAT_EQ(tb->h_fraction, d.h_fraction);
    EXPECT_FLOAT_EQ(tb->h_end_size, d.h_size);
    EXPECT_EQ(tb->v_style, d.v_mode);
    EXPECT_FLOAT_EQ(tb->v_end_size, d.v_size);
    EXPECT_FLOAT_EQ(tb->extra_x, d.extra_w);
    EXPECT_FLOAT_EQ(tb->extra_top, d.extra_top);
    EXPECT_FLOAT_EQ(tb->extra_bottom, d.extra_bottom);
    for (int s = 0; s < 4; s++) {
      const MWinTextureButtonState& st = tb->states[s];
      // A state the table leaves out must have a negative texture number, and a state it gives
      // must have a real one.
      EXPECT_EQ(st.texture >= 0, d.has_state[s] != 0);
      if (d.has_state[s]) {
        // rect holds left, top, right, bottom. Comparing the first and the last entry is enough to
        // notice a shifted or reordered copy.
        EXPECT_FLOAT_EQ(st.left, d.rect[s][0]);
        EXPECT_FLOAT_EQ(st.bottom, d.rect[s][3]);
      }
      EXPECT_EQ(st.colour_set, d.has_colour[s]);
      if (d.has_colour[s]) {
        EXPECT_FLOAT_EQ(st.colour.r, d.colour[s][0]);
      }
    }
  }
  // Spot checks against the published values.
  MWinTextureButton* main = t->GetTexButFromID("Main");
  // The loop compares the buttons with the table, so a wrong number in the table would pass there;
  // these literals check the table's own contents.
  EXPECT_FLOAT_EQ(main->states[MWIN_TEX_STATE_PRESSED].top, 0.13f);
  EXPECT_FLOAT_EQ(main->states[MWIN_TEX_STATE_PRESSED].colour.r, 0.81f);
  MWinTextureButton* arrow_r = t->GetTexButFromID("ArrowR");
  EXPECT_GT(arrow_r->states[0].left, arrow_r->states[0].right);  // drawn mirrored
  EXPECT_EQ(t->GetStandardTexButNum(4), -1);
  EXPECT_EQ(t->GetStandardTexButNum(33), -1);
  EXPECT_STREQ(t->GetStandardTexButID(27), "StdPushButton");
}

// From the root folder the bare name Buttons.png is not found. Setup then returns 0 but still
// registers all 51 buttons, their states carrying texture -1, so lookups by id keep working.
TEST_F(HeartsLookTest, MissingPictureFailsButDefinesEveryButton) {
  ASSERT_EQ(chdir("/"), 0);
  MWin mwin(nullptr);
  EXPECT_EQ(HeartsMWinSetupTexturesAndTexButs(&mwin), 0);
  EXPECT_TRUE(LogContains("Could not load texture <Buttons.png>"));
  EXPECT_EQ(mwin.GetTextures()->GetNumTextureButtons(), 51);
  EXPECT_EQ(mwin.GetTextures()->GetTexButFromID("Back1")->states[0].texture, -1);
  EXPECT_EQ(HeartsMWinSetupTexturesAndTexButs(nullptr), 0);
}

TEST_F(HeartsLookTest, LayoutSettings) {
  MWin mwin(nullptr);
  EXPECT_EQ(HeartsMWinSetMWinSettings(nullptr), 0);
  ASSERT_EQ(HeartsMWinSetMWinSettings(&mwin), 1);
  MWinSettings* s = mwin.GetSettings();
  EXPECT_EQ(s->choice_box_style, 0);
  EXPECT_EQ(s->shrink_text_to_fit, 1);
  MWinLayoutSettings* l = &s->layout_settings[0];
  EXPECT_FLOAT_EQ(l->text_margin, 4.5f);
  EXPECT_FLOAT_EQ(l->two_line_offset, 7.1f);
  EXPECT_FLOAT_EQ(l->horz_thumb_length, 27.1f);
  EXPECT_FLOAT_EQ(l->sidebar_min_thumb_height, 17);
  EXPECT_FLOAT_EQ(l->list_arrow_height, 15.6f);
  EXPECT_FLOAT_EQ(l->checkbox_margin, 3);
  EXPECT_FLOAT_EQ(l->title_bar_height, 30);  // untouched
}

// The screens write light texts on fields, choices, list rows, panels and
// slider thumbs: the picture's middle of each of those, in the state a
// control shows when it is not chosen and tinted by the state's colour, is
// dark (relative luminance at most 0.15; cream was 0.85).
TEST_F(HeartsLookTest, FieldsUnderLightTextsAreDark) {
  int w = 0, h = 0, channels = 0;
  unsigned char* px = SOIL_load_OGL_texture_to_memory("Buttons.png", 4, 0, &w, &h, &channels);
  ASSERT_NE(px, nullptr);
  // Turns an sRGB value from 0 to 1 into linear light, which the luminance weights need: 0.5
  // becomes about 0.214.
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  int n = 0;
  const HeartsTexButDef* defs = HeartsGetTexButDefs(&n);
  const char* const under_text[] = {"StdTextEdit",     "StdChoice",           "Panel",
                                    "Back2",           "StdScrollButton",     "StdVScrollButton",
                                    "StdListOpenMain", "StdTabPanelRowBack1", "StdTabPanelRowBack2",
                                    "StdTabPanelRowSel"};
  for (const char* id : under_text) {
    // The search returns defs + n for an unknown id, so that is ruled out before d is read.
    const HeartsTexButDef* d =
        std::find_if(defs, defs + n, [&](const HeartsTexButDef& e) { return !strcmp(e.id, id); });
    ASSERT_NE(d, defs + n) << id;
    const float* r = d->rect[0];
    // The table gives fractions of the picture, and a mirrored button has left greater than right.
    // Taking min and max keeps the loops running forwards: 0.5 to 0.25 of a width of 512 gives 128
    // to 256.
    const int x0 = static_cast<int>(std::min(r[0], r[2]) * w), x1 = static_cast<int>(std::max(r[0], r[2]) * w);
    const int y0 = static_cast<int>(std::min(r[1], r[3]) * h), y1 = static_cast<int>(std::max(r[1], r[3]) * h);
    double sum[3] = {0, 0, 0};
    int count = 0;
    // A quarter is cut off each side to leave out borders: rows 100 to 140 are read from 110 to
    // 129.
    for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; y++) {
      for (int x = x0 + (x1 - x0) / 4; x < x1 - (x1 - x0) / 4; x++, count++) {
        for (int c = 0; c < 3; c++) sum[c] += px[(static_cast<size_t>(y) * w + x) * 4 + c];
      }
    }
    // An empty rectangle would otherwise divide by zero in the mean.
    ASSERT_GT(count, 0) << id;
    double lum[3];
    for (int c = 0; c < 3; c++) {
      const double tint = d->has_colour[0] ? d->colour[0][c] : 1.0;
      // The tint multiplies the stored value before the conversion: a mean of 102 with tint 0.5
      // gives 0.4 * 0.5 = 0.2, about 0.033 in linear light.
      lum[c] = linear(sum[c] / count / 255.0 * tint);
    }
    EXPECT_LE(0.2126 * lum[0] + 0.7152 * lum[1] + 0.0722 * lum[2], 0.15) << id;
  }
  free(px);
}

}  // namespace
