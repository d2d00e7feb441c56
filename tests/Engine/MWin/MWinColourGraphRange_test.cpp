// The colour picker, the graph's geometry, the range, the pie and the
// picture borders, without a graphics device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "MWinColour.h"
#include "MWinGraph.h"
#include "MWinScrollbar.h"
#include "MWinTestRoot.h"

namespace {

std::vector<int> dragging_flags;
void RangeCB(MWin*, MWinButtonCallbackInfo* i, int, int) { dragging_flags.push_back(i->range_dragging); }

class MWinColourGraphRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DebugClearLog(0);
    dragging_flags.clear();
  }
  MWinTestRoot root_;
};

TEST_F(MWinColourGraphRangeTest, ColourPickerPartsAndBoundVariable) {
  MWinColour* c = root_.win->AddColour("Col", MWIN_TEXBUT_DEFAULT, nullptr, 20, 20, 256, 64);
  ASSERT_NE(c, nullptr);
  ColourRGB got;
  c->Get(&got);
  // After a reset: hue 127 (cyan) at saturation and brightness 0.5.
  EXPECT_NEAR(got.r, 0.25f, 1e-5);
  EXPECT_NEAR(got.g, 0.5f, 1e-5);
  EXPECT_NEAR(got.b, 0.5f, 1e-5);
  struct Row {
    float r, g, b;
    float hue, sat, bright;
  };
  const Row rows[] = {{1, 0, 0, 255, 1, 1}, {0, 0, 1, 85, 1, 1}, {0.5f, 0.25f, 0.5f, 42.5f, 0.5f, 0.5f}};
  for (const Row& r : rows) {
    ASSERT_EQ(c->Set(r.r, r.g, r.b, 0), 1);
    EXPECT_NEAR(c->GetHue(), r.hue, 1e-3) << r.r << r.g << r.b;
    EXPECT_NEAR(c->GetSaturation(), r.sat, 1e-5);
    EXPECT_NEAR(c->GetBrightness(), r.bright, 1e-5);
    EXPECT_NEAR(c->GetScrollbar(0)->GetPosDouble(), r.hue, 1e-3);
  }
  c->Set(1, 0, 0, 0);
  c->Get(&got);
  EXPECT_NEAR(got.r, 1, 1e-5);
  EXPECT_NEAR(got.g, 0, 1e-5);
  // Black keeps hue and saturation; only the brightness drops.
  c->Set(0, 0, 0, 0);
  EXPECT_NEAR(c->GetHue(), 255, 1e-3);
  EXPECT_NEAR(c->GetSaturation(), 1, 1e-5);
  EXPECT_NEAR(c->GetBrightness(), 0, 1e-5);
  EXPECT_EQ(c->Set(1.5f, 0, 0, 0), 0);
  EXPECT_TRUE(LogContains("invalid col R:1.500000"));
  // A variable bound with multiplier 255 holds 0..255.
  ColourRGB var{0, 255, 0};
  c->RegisterVariableMult(&var, 255, 0);
  EXPECT_NEAR(c->GetHue(), 170, 1.0);
  c->Set(255, 0, 0, 0);
  EXPECT_NEAR(var.r, 255, 1e-3);
  EXPECT_NEAR(var.g, 0, 1e-3);
  // Moving the saturation bar recomputes the colour and the variable.
  c->GetScrollbar(1)->SetPosDouble(0, 0, 0, 1);
  EXPECT_NEAR(var.r, 255, 1e-2);
  EXPECT_NEAR(var.g, 255, 1e-2) << "no saturation: grey at full brightness";
  // The hue strip's pixels hold the hue table.
  const EngUInt8* px = c->GetStripPixels(0);
  ASSERT_NE(px, nullptr);
  int mid = (16 * 256 + 128) * 3;
  EXPECT_EQ(px[mid], 0);
  EXPECT_EQ(px[mid + 1], 255);
}

TEST_F(MWinColourGraphRangeTest, GraphBarsSegmentsAndGridLines) {
  MWinGraph* g = root_.win->AddGraph("G", MWIN_TEXBUT_NONE, 20, 20, 400, 200);
  g->SetStyle(MWIN_GRAPH_BARS, 1, 2, 0, 4, 2, 2, 4, 0);
  ASSERT_EQ(g->SetMarks(0, 4, 5, 0, 50, 2), 1);
  for (int k = 0; k < 5; k++) g->SetMarkValue(k, k * 10);
  EXPECT_EQ(g->GetData().Count(), 10) << "five bars of two triangles";
  // A bar of value vmin has no height; the tallest reaches the frame's top.
  const std::vector<float>& xy = g->GetData().xy;
  EXPECT_FLOAT_EQ(xy[1], xy[5]) << "bar 0: top = bottom";
  g->SetMarkValue(4, 80);
  EXPECT_TRUE(LogContains("Warning - Invalid vert val 80.000000 - cropping"));
  EXPECT_DOUBLE_EQ(g->GetVertMarkValue(4), 50);
  // The thick line: N - 1 segments.
  g->SetStyle(MWIN_GRAPH_LINE, -1, -1, -1, -1, -1, -1, -1, -1);
  g->SetMarks(0, 4, 5, 0, 50, 2);
  EXPECT_EQ(g->GetData().Count(), 8);
  EXPECT_EQ(g->SetMarks(0, 4, 1, 0, 50, 2), 0);
  EXPECT_TRUE(LogContains("Invalid Parameters"));
  // Grid lines follow the range: 50 gives a line every 10 (10 to 40 inside the
  // frame), 300 every 100, 0.002 none.
  struct Row {
    double vmin, vmax;
    int lines;
  };
  const Row rows[] = {{0, 50, 4}, {0, 0.002, 0}, {0, 300, 2}, {0, 1900, 18}};
  MWinGraphVerticalLinesInfo info{};
  info.on = 1;
  info.thickness = 1;
  for (const Row& r : rows) {
    g->SetMarks(0, 4, 5, r.vmin, r.vmax, 2);
    g->SetVerticalLinesSettings(&info);
    EXPECT_EQ(static_cast<int>(g->GetGridLines().size()), r.lines) << r.vmax;
  }
  g->SetMarks(0, 4, 5, 0, 50, 2);
  ASSERT_EQ(g->GetGridLines().size(), 4u);
  EXPECT_STREQ(g->GetGridLines()[0].label, "10");
}

TEST_F(MWinColourGraphRangeTest, RangeClampsSpansAndSendsOneFinalCallbackAfterADrag) {
  MWinButton* r = root_.win->AddButton("R", MWIN_BT_RANGE, MWIN_TEXBUT_DEFAULT, "Age", 20, 20, 300, 24, RangeCB, 0, 0);
  ASSERT_EQ(r->RangeSetLimits(0, 1, 0.1f), 1);
  struct Row {
    float low, high, want_low, want_high;
  };
  const Row rows[] = {{0.5f, 0.5f, 0.45f, 0.55f}, {0.95f, 1.5f, 0.9f, 1.0f}, {-1, 0.02f, 0, 0.1f}, {0.2f, 0.7f, 0.2f, 0.7f}};
  for (const Row& row : rows) {
    r->RangeSetRange(row.low, row.high, 0, 0);
    EXPECT_NEAR(r->range_.low, row.want_low, 1e-5) << row.low << "," << row.high;
    EXPECT_NEAR(r->range_.high, row.want_high, 1e-5) << row.low << "," << row.high;
  }
  // At the minimum span the range is one value, and the text shows one number.
  r->RangeSetAutoText(1, 2, 1);
  r->RangeSetRange(0.5f, 0.5f, 0, 0);
  float lo = 0, hi = 0;
  EXPECT_EQ(r->RangeGetRange(&lo, &hi), 1);
  EXPECT_FLOAT_EQ(lo, hi);
  EXPECT_STREQ(r->GetTextP(), "Age [0.50]");
  r->RangeSetRange(0.2f, 0.7f, 0, 0);
  EXPECT_STREQ(r->GetTextP(), "Age [0.20,0.70]");
  // Up collapses the range onto 0.
  root_.MoveTo(r);
  root_.Key(MWIN_KEY_UP);
  EXPECT_NEAR(r->range_.low, 0, 1e-5);
  EXPECT_NEAR(r->range_.high, 0.1f, 1e-5);
  r->RangeSetRange(0.3f, 0.6f, 0, 0);
  dragging_flags.clear();
  float lx = 0, hx = 0;
  r->RangeGetScreenXPos(&lx, &hx);
  float mid = (lx + hx) / 2;
  root_.MoveTo(mid, 32);
  root_.Press();
  root_.MoveTo(mid + 20, 32);
  root_.MoveTo(mid + 40, 32);
  root_.Release();
  ASSERT_GE(dragging_flags.size(), 2u);
  EXPECT_EQ(dragging_flags.back(), 0);
  for (size_t i = 0; i + 1 < dragging_flags.size(); i++) EXPECT_EQ(dragging_flags[i], 1);
  EXPECT_GT(r->range_.low, 0.3f);
  EXPECT_NEAR(r->range_.high - r->range_.low, 0.3f, 1e-4) << "a middle drag keeps the width";
  EXPECT_EQ(r->RangeSetLimits(1, 0, 0), 0);
}

TEST_F(MWinColourGraphRangeTest, PieSectorAndPictureBorders) {
  MWinButton* p = root_.win->AddButton("Pie", MWIN_BT_PIE, MWIN_TEXBUT_NONE, "", 100, 100, 100, 100);
  ASSERT_EQ(p->PieSetValuesFloat(0.25f, 1), 1);
  EXPECT_EQ(p->PieSetValuesFloat(2, 1), 0);
  std::vector<float> xy;
  p->PieGetTriangles(2, &xy);
  ASSERT_EQ(xy.size(), 64u * 6);
  float cx = 150, cy = 150;
  // The quarter runs from the left of the centre up to the top.
  EXPECT_LT(xy[2], cx - 40);
  EXPECT_NEAR(xy[3], cy, 1e-3);
  size_t last = 63 * 6;
  EXPECT_NEAR(xy[last + 4], cx, 1e-3);
  EXPECT_LT(xy[last + 5], cy - 40);

  MWinButton* b = root_.win->AddButton("Pic", MWIN_BT_STATIC, MWIN_TEXBUT_NONE, "", 10, 10, 200, 100);
  b->PictureSetBorders(10);
  b->SetOrigPos(10, 10, 400, 300);
  EXPECT_FLOAT_EQ(b->picture_.border_left, 20);
  EXPECT_FLOAT_EQ(b->picture_.border_top, 10);
  EXPECT_EQ(b->PictureAttachTextureToButton(nullptr, 0), 0);
  EXPECT_TRUE(LogContains("No texture"));
  b->PictureSetBlendType(1);
  EXPECT_TRUE(LogContains("No picture attached."));
}

}  // namespace
