// The game's look: every texture button of the table registered as given,
// the standard slots replaced (number 4 left unset), the layout values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "HeartsLook.h"
#include "MWin.h"
#include "MWinTextures.h"
#include "EngTestFiles.h"

namespace {

class HeartsLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    // Tests run beside the executables, where the build puts the resource folder.
    const char* res = std::getenv("FH_RESOURCE_DIR");
    ASSERT_EQ(chdir(res && res[0] ? res : "Resources"), 0);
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
  ASSERT_EQ(n, 51);
  EXPECT_EQ(t->GetNumTextures(), 1);
  for (int i = 0; i < n; i++) {
    const HeartsTexButDef& d = defs[i];
    SCOPED_TRACE(d.id);
    MWinTextureButton* tb = t->GetTexButFromID(d.id);
    ASSERT_NE(tb, nullptr);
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
      EXPECT_EQ(st.texture >= 0, d.has_state[s] != 0);
      if (d.has_state[s]) {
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
  EXPECT_FLOAT_EQ(main->states[MWIN_TEX_STATE_PRESSED].top, 0.13f);
  EXPECT_FLOAT_EQ(main->states[MWIN_TEX_STATE_PRESSED].colour.r, 0.81f);
  MWinTextureButton* arrow_r = t->GetTexButFromID("ArrowR");
  EXPECT_GT(arrow_r->states[0].left, arrow_r->states[0].right);  // drawn mirrored
  EXPECT_EQ(t->GetStandardTexButNum(4), -1);
  EXPECT_EQ(t->GetStandardTexButNum(33), -1);
  EXPECT_STREQ(t->GetStandardTexButID(27), "StdPushButton");
}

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

}  // namespace
