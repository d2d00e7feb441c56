// The card atlas on a real context (Mesa under Xvfb): built from a generated
// deck, every face and the back keep their texels, the engine's corner
// mapping of faces and backs holds in the atlas, and a reload of the
// library's pictures makes the atlas stale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "CardsAtlas.h"
#include "CardsDeckChoice.h"
#include "EngGLTestWindow.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngTexturePixels.h"

namespace {

char NoFourColoursForAtlas(void*) { return 0; }

Game* AtlasFakeGame() {
  static int token;
  return reinterpret_cast<Game*>(&token);
}

// A texture's pixels (RGBA rows as OpenGL keeps them) and size.
struct Pixels {
  std::vector<unsigned char> data;
  int w = 0, h = 0;
  const unsigned char* At(float s, float t) const {
    int x = static_cast<int>(floorf(s * static_cast<float>(w)));
    int y = static_cast<int>(floorf(t * static_cast<float>(h)));
    x = std::min(std::max(x, 0), w - 1);
    y = std::min(std::max(y, 0), h - 1);
    return &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
  }
};

Pixels Read(EngTexture* t) {
  Pixels p;
  EngTextureGetPixelDataInfo info = {};
  if (!t->PrepareToGetPixelData(&info)) return p;
  p.w = t->GetWidth();
  p.h = t->GetHeight();
  const unsigned char* d = t->GetPixelDataBuffer(&info);
  p.data.assign(d, d + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4);
  t->RestoreAfterGettingPixelData(&info);
  return p;
}

class CardsAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestOpenProgramWindow(&program_, 320, 240, "Cards atlas"); }
  static void TearDownTestSuite() { TestCloseProgramWindow(&program_); }
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }

  static EngProgram* program_;
  char old_dir_[4096];
};

EngProgram* CardsAtlasTest::program_ = nullptr;

TEST_F(CardsAtlasTest, HoldsEveryPictureWhereTheEngineMapsIt) {
  TempDir gen;
  Cards cards(AtlasFakeGame());
  LoadCards loader(AtlasFakeGame(), &cards);
  DeckOptionsNew options;
  DecksSetDefaultOptions(&options, 1);
  DecksVars vars;
  loader.SetPlayer(&options, &vars);
  loader.SetTextureQuality(1);
  ASSERT_EQ(loader.Setup(NoFourColoursForAtlas, nullptr, gen.path().c_str()), 1);
  ASSERT_EQ(loader.CreateGraphics(), 1);

  CardsAtlas atlas;
  EXPECT_TRUE(atlas.IsStale(&cards));
  ASSERT_TRUE(atlas.Build(&cards));
  EXPECT_TRUE(atlas.IsReady());
  EXPECT_FALSE(atlas.IsStale(&cards));
  EXPECT_TRUE(atlas.IsOpaqueInside()) << "generated cards are opaque inside their border";
  const Pixels all = Read(atlas.GetTexture());
  ASSERT_GT(all.w, 0);

  // Points of a card (u across, v up) and the texel the engine's own quad
  // shows there: a face spans (-w/2, -h/2) to (w/2, h/2) with its texture
  // turned half round, a back the other way up.
  const float points[][2] = {{-0.4f, -0.4f}, {0.3f, -0.2f}, {0.0f, 0.0f}, {-0.2f, 0.35f}, {0.42f, 0.44f}};
  for (int n = -1; n < 56; n++) {
    if (n >= 0 && n % 14 == 0) {
      float s, t;
      EXPECT_FALSE(atlas.GetTexCoords(n, 0, 0, &s, &t)) << n;
      continue;
    }
    SCOPED_TRACE(n);
    EngTexture* own = n < 0 ? cards.GetBackTexture() : cards.GetCardFaceTexture(n, 1);
    ASSERT_NE(own, nullptr);
    const Pixels mine = Read(own);
    float s0, t0, s1, t1;
    own->GetTCs(&s0, &t0, &s1, &t1);
    for (const auto& p : points) {
      const float u = p[0], v = p[1];
      // The engine's quad: corner b takes (s0, t0), corner a (s1, t1).
      const float s = s0 + (0.5f - u) * (s1 - s0);
      const float t = n < 0 ? t0 + (v + 0.5f) * (t1 - t0) : t0 + (0.5f - v) * (t1 - t0);
      float as, at;
      ASSERT_TRUE(atlas.GetTexCoords(n, u, v, &as, &at));
      const unsigned char* a = all.At(as, at);
      const unsigned char* b = mine.At(s, t);
      EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4)) << "at " << u << ", " << v;
    }
  }

  // A new back (the library reloads its pictures) makes the atlas stale.
  ASSERT_TRUE(loader.LoadCardBack());
  EXPECT_TRUE(atlas.IsStale(&cards));
  ASSERT_TRUE(atlas.Build(&cards));
  EXPECT_FALSE(atlas.IsStale(&cards));
  loader.DestroyGraphics();
  EXPECT_TRUE(atlas.IsStale(&cards));
  EXPECT_FALSE(atlas.Build(&cards)) << "no pictures, no atlas";
  EXPECT_FALSE(atlas.IsReady());
}

}  // namespace
