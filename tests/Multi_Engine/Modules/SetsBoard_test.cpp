// Table and background pictures of a board set, built on the CPU: the grey
// start, the eight gradient types at the corner pixels, tiling and mirroring,
// a missing picture and the shape mask.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "EngTestFiles.h"
#include "EngTga.h"
#include "Sets.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb At(const EngTga& t, int x, int y) {
  EngUInt32 w = t.GetPixel(x, y);
  return {static_cast<int>((w >> 16) & 0xFF), static_cast<int>((w >> 8) & 0xFF), static_cast<int>(w & 0xFF)};
}

int AlphaAt(const EngTga& t, int x, int y) { return static_cast<int>(t.GetPixel(x, y) >> 24); }

class SetsBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(old_cwd_, sizeof(old_cwd_)));
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    LogReset();
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd_), 0); }

  char old_cwd_[1024];
};

TEST_F(SetsBoardTest, PictureSizesFollowTheQuality) {
  struct Case {
    int quality, table, background;
  } cases[] = {{0, 512, 256}, {1, 1024, 512}, {2, 2048, 1024}, {7, 2048, 1024}};
  for (const Case& c : cases) {
    Sets sets(nullptr);
    sets.BoardSetupTableAndBackgroundTexturesQuality(c.quality);
    sets.GetCurrentSetDesktop()->table_type = 0;  // plain grey is enough to see the size
    sets.GetCurrentSetDesktop()->table_shape = -1;
    EngTga table, bg;
    ASSERT_EQ(sets.BoardBuildTablePicture(&table), 1);
    ASSERT_EQ(sets.BoardBuildBackgroundPicture(&bg), 1);
    EXPECT_EQ(table.GetWidth(), c.table);
    EXPECT_EQ(table.GetHeight(), c.table);
    EXPECT_EQ(bg.GetWidth(), c.background);
  }
}

TEST_F(SetsBoardTest, GradientTypesAtTheCornerPixels) {
  // Colour 1 red, colour 2 blue over the grey start: a corner's red is w1 and its
  // blue 255 - w1; W = H = 255 for the 256-pixel background.
  struct Case {
    int type;
    int tl, tr, bl, br;  // w1 at the four corners; -1 keeps the grey 128
  } cases[] = {
      {0, -1, -1, -1, -1}, {1, 255, 255, 255, 255}, {2, 0, 0, 255, 255},     {3, 255, 0, 255, 0},
      {4, 127, 0, 255, 127}, {5, 0, 127, 127, 255}, {6, 255, 127, 127, 0},   {7, 127, 255, 0, 127},
      {9, 255, 255, 255, 255},
  };
  for (const Case& c : cases) {
    Sets sets(nullptr);
    SetDesktop* s = sets.GetCurrentSetDesktop();
    s->bg_type = 0;
    s->bg_gradient_type = c.type;
    s->bg_col1[0] = 1;
    s->bg_col1[1] = s->bg_col1[2] = 0;
    s->bg_col2[0] = s->bg_col2[1] = 0;
    s->bg_col2[2] = 1;
    EngTga bg;
    ASSERT_EQ(sets.BoardBuildBackgroundPicture(&bg), 1);
    const int xs[4] = {0, 255, 0, 255}, ys[4] = {0, 0, 255, 255};
    const int want[4] = {c.tl, c.tr, c.bl, c.br};
    for (int k = 0; k < 4; k++) {
      Rgb p = At(bg, xs[k], ys[k]);
      if (want[k] < 0) {
        EXPECT_EQ(p.r, 128) << "type " << c.type;
        EXPECT_EQ(p.b, 128) << "type " << c.type;
      } else {
        EXPECT_EQ(p.r, want[k]) << "type " << c.type << " corner " << k;
        EXPECT_EQ(p.g, 0) << "type " << c.type << " corner " << k;
        EXPECT_EQ(p.b, 255 - want[k]) << "type " << c.type << " corner " << k;
      }
      EXPECT_EQ(AlphaAt(bg, xs[k], ys[k]), 255);
    }
  }
}

TEST_F(SetsBoardTest, GradientLightensOrDarkensAPicture) {
  EngUInt32 px = 0x80406080u;  // alpha 0x80 stays
  const float white[3] = {1, 1, 1}, grey[3] = {0.5f, 0.5f, 0.5f}, black[3] = {0, 0, 0};
  EngUInt32 p = px;
  Sets::BoardAlterDataPart(1, 3, 3, &p, 256, 256, white, black);
  EXPECT_EQ(p, 0x80FFFFFFu);
  p = px;
  Sets::BoardAlterDataPart(1, 3, 3, &p, 256, 256, grey, black);  // m = 127: nearly unchanged
  EXPECT_EQ(p, 0x803F5F7Fu);
  p = px;
  Sets::BoardAlterDataPart(1, 3, 3, &p, 256, 256, black, white);
  EXPECT_EQ(p, 0x80000000u);
  p = px;
  Sets::BoardAlterDataPart(0, 3, 3, &p, 256, 256, white, white);
  EXPECT_EQ(p, px);
}

TEST_F(SetsBoardTest, TilingCopiesAndMirrorsEverySecondCell) {
  TempDir dir;
  std::string file = dir / "quad.tga";
  {
    // Top left red, top right green, bottom left blue, bottom right white.
    EngTga q;
    ASSERT_EQ(q.Create(2, 2, 32), 1);
    q.GetData()[0] = 0xFFFF0000u;
    q.GetData()[1] = 0xFF00FF00u;
    q.GetData()[2] = 0xFF0000FFu;
    q.GetData()[3] = 0xFFFFFFFFu;
    ASSERT_EQ(q.SaveToFile(file.c_str()), 1);
  }
  enum { R, G, B, W, GREY };
  auto colour_of = [](Rgb p) {
    if (p.r > 200 && p.g > 200 && p.b > 200) return int(W);
    if (p.r > 200 && p.g < 50 && p.b < 50) return int(R);
    if (p.g > 200 && p.r < 50) return int(G);
    if (p.b > 200 && p.r < 50) return int(B);
    if (p.r == 128 && p.g == 128 && p.b == 128) return int(GREY);
    return -1;
  };
  struct Case {
    int tx, ty;
    // Colour at the top left corner of each cell in the first row (4 cells of
    // 128 px) and at the top of the second row's first cell (row at 256).
    int row0[4];
    int row1_first;
  } cases[] = {
      {4, 2, {R, G, R, G}, B},          // mirrored across and down
      {3, 1, {R, R, R, R}, R},          // four copies, two rows, no mirroring
      {0, 0, {R, R, G, G}, B},          // one stretched copy
      {2, 0, {R, G, G, R}, B},          // two copies, the second mirrored
      {5, 0, {GREY, GREY, GREY, GREY}, GREY},  // out of range draws nothing
  };
  for (const Case& c : cases) {
    Sets sets(nullptr);
    SetDesktop* s = sets.GetCurrentSetDesktop();
    s->table_type = 2;
    strcpy(s->table_filename, file.c_str());
    s->table_gradient_type = 0;
    s->table_shape = -1;
    s->table_tiling[0] = c.tx;
    s->table_tiling[1] = c.ty;
    EngTga t;
    ASSERT_EQ(sets.BoardBuildTablePicture(&t), 1);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(colour_of(At(t, i * 128 + 1, 1)), c.row0[i]) << "tiling " << c.tx << " " << c.ty << " cell " << i;
    }
    EXPECT_EQ(colour_of(At(t, 1, 257)), c.row1_first) << "tiling " << c.tx << " " << c.ty;
  }
}

TEST_F(SetsBoardTest, MissingPictureLeavesTheGreyTableWithGradientAndShape) {
  Sets sets(nullptr);
  SetDesktop* s = sets.GetCurrentSetDesktop();
  s->table_type = 2;
  strcpy(s->table_filename, "/nonexistent/felt.jpg");
  s->table_gradient_type = 1;
  s->table_col1[0] = 0;
  s->table_col1[1] = 0.5f;
  s->table_col1[2] = 0;
  s->table_shape = 2;  // the oval
  EngTga t;
  ASSERT_EQ(sets.BoardBuildTablePicture(&t), 1);
  EXPECT_TRUE(LogContains("File does not exist: </nonexistent/felt.jpg>"));
  Rgb centre = At(t, 256, 256);
  EXPECT_EQ(centre.r, 0);
  EXPECT_EQ(centre.g, 127);
  EXPECT_EQ(AlphaAt(t, 256, 256), 255);
  EXPECT_EQ(AlphaAt(t, 0, 0), 0) << "outside the oval";
  EXPECT_EQ(AlphaAt(t, 511, 511), 0);
  EXPECT_EQ(AlphaAt(t, 256, 3), 0) << "the oval keeps a margin";
  EXPECT_EQ(AlphaAt(t, 256, 20), 255);
  EXPECT_LT(At(t, 256, 12).g, centre.g) << "the rim is darker";
}

TEST_F(SetsBoardTest, DamagedPictureIsLoggedAndLeavesTheGrey) {
  TempDir dir;
  std::string bad = dir / "broken.jpg";
  WriteFileBytes(bad, std::string("\xFF\xD8\xFF\xE0") + " not really a picture");
  Sets sets(nullptr);
  SetDesktop* s = sets.GetCurrentSetDesktop();
  s->bg_type = 2;
  strcpy(s->bg_filename, bad.c_str());
  s->bg_gradient_type = 0;
  EngTga bg;
  ASSERT_EQ(sets.BoardBuildBackgroundPicture(&bg), 1);
  EXPECT_TRUE(LogContains("Could not load file <" + bad + ">"));
  Rgb p = At(bg, 100, 100);
  EXPECT_EQ(p.r, 128);
  EXPECT_EQ(p.b, 128);
  // A folder or a device is never read as a picture.
  for (const std::string& odd : {dir.path(), std::string("/dev/zero")}) {
    strcpy(s->bg_filename, odd.c_str());
    LogReset();
    ASSERT_EQ(sets.BoardBuildBackgroundPicture(&bg), 1);
    EXPECT_TRUE(LogContains("Could not load file <" + odd + ">")) << odd;
  }
}

TEST_F(SetsBoardTest, BuiltInSetsPaintTheirStandardTextures) {
  for (int n = 0; n < SETS_NUM_BUILT_IN; n++) {
    Sets sets(nullptr);
    ASSERT_EQ(Sets::GetBuiltInSet(n, sets.GetCurrentSetDesktop()), 1);
    LogReset();
    EngTga t;
    ASSERT_EQ(sets.BoardBuildTablePicture(&t), 1);
    EXPECT_FALSE(LogContains("File does not exist")) << n;
    EXPECT_FALSE(LogContains("No shape")) << n;
    Rgb c = At(t, 256, 256);
    EXPECT_FALSE(c.r == 128 && c.g == 128 && c.b == 128) << "set " << n << " kept the grey";
    EXPECT_EQ(AlphaAt(t, 256, 256), 255) << n;
  }
}

}  // namespace
