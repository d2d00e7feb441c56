// A card table on a real context (Mesa under Xvfb): the deck loader generates
// the new player's deck from the shipped elements, a pile deals four hands,
// the hands fan and turn over, a card flies to the middle. Frames are read
// back, checked and saved as build/screenshots/cards_*.png. Also generates
// every standard deck and checks its 54 pictures.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "CardsDeckChoice.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngGLTestWindow.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngTga.h"
#include "EngWindow.h"

namespace {

const int kW = 960, kH = 720;

struct Shot {
  std::vector<unsigned char> rgba;  // top row first
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kW + x) * 4]; }
};

Shot Grab() {
  Shot s;
  std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  s.rgba.resize(raw.size());
  for (int y = 0; y < kH; y++) {
    std::copy(raw.begin() + static_cast<long>(y) * kW * 4, raw.begin() + static_cast<long>(y + 1) * kW * 4,
              s.rgba.begin() + static_cast<long>(kH - 1 - y) * kW * 4);
  }
  for (size_t i = 3; i < s.rgba.size(); i += 4) s.rgba[i] = 255;
  return s;
}

void Save(const Shot& s, const char* name) {
  const std::string dir = TestResourceDir() + "/../../screenshots";
  mkdir(dir.c_str(), 0755);
  const std::string out = dir + "/" + name;
  EXPECT_NE(stbi_write_png(out.c_str(), kW, kH, 4, s.rgba.data(), kW * 4), 0) << out;
}

char NoFourColours(void*) { return 0; }

class CardsDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestOpenProgramWindow(&program_, kW, kH, "Cards demo"); }
  static void TearDownTestSuite() { TestCloseProgramWindow(&program_); }
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }

  static EngProgram* program_;
  char old_dir_[4096];
};

EngProgram* CardsDemoTest::program_ = nullptr;

// The game object is opaque to the card library; any address stands for it.
Game* FakeGame() {
  static int token;
  return reinterpret_cast<Game*>(&token);
}

void SetupCamera() {
  eng_main_device->SetViewportFullScreen();
  eng_main_device->TurnOffLighting();
  eng_main_device->SetPerspectiveFOV(45, 0);
  eng_main_device->SetPerspectiveAspect(static_cast<float>(kW) / kH, 0);
  eng_main_device->SetPerspectiveNearAndFarPlanes(1, 400, 0);
  eng_main_device->UpdatePerspectiveMatrix();
  const Vector3d eye = {0, -42, 64}, target = {0, -3, 0}, up = {0, 1, 0};
  eng_main_device->SetupLookAtViewAxisUp(&eye, &target, &up);
}

struct Table {
  explicit Table(Cards* c)
      : deck(c, "Deck"), south(c, "South"), west(c, "West"), north(c, "North"), east(c, "East"), trick(c, "Trick") {
    CardGroup* hands[4] = {&south, &west, &north, &east};
    deck.Setup(c, "Deck", 52, 52, 0, 1, 0, 0, 0, 1, CARDS_ALIGN_STACK, 0, 0, 0, 0, 0, 1, 0, 0);
    deck.ShuffleNew(1, 2026, 0);
    const float pos[4][3] = {{0, -21, 0}, {-30, 2, 0}, {0, 19, 0}, {30, 2, 0}};
    const float angles[4] = {0, -1.5707963f, 3.1415926f, 1.5707963f};
    for (int i = 0; i < 4; i++) {
      const int kind = i == 0 ? CARDS_ALIGN_SPREAD_FAN : CARDS_ALIGN_HORZ_CENTRED;
      hands[i]->SetSpreadFanVars(0.42f, 2.2f, 80, 0);
      hands[i]->Setup(c, nullptr, 13, 0, i == 0, 1, pos[i][0], pos[i][1], pos[i][2], 1, kind, 13,
                      i == 0 ? 0.3f : 0.22f, 0, 0.22f, 0, 0, i, 0);
      hands[i]->SetAngle(angles[i]);
    }
    trick.Setup(c, "Trick", 4, 0, 1, 1, 0, 0, 0, 1, CARDS_ALIGN_HORZ_CENTRED, 4, 0.6f, 0, 0.6f, 0, 0, 9, 0);
  }
  void Render(Cards* c) {
    glClearColor(0.09f, 0.36f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Groups draw in order, later cards over earlier ones, as on a table.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    c->PrepareToRender();
    for (CardGroup* g : {&deck, &south, &west, &north, &east, &trick}) c->RenderCardGroup(g);
    c->AnimRender();
    c->RestoreAfterRendering();
    glFinish();
  }
  CardGroup deck, south, west, north, east, trick;
};

// Runs the animations at 60 frames a second until they end or time runs out.
void RunAnims(Cards* c, float seconds) {
  eng_main_frames_per_second = 1.0f / 60;
  for (int f = 0; f < static_cast<int>(seconds * 60) && c->AnimAreAnyAnimsOn(); f++) c->AnimTick();
}

// Share of pixels of a rectangle that are not the felt.
float Covered(const Shot& s, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const unsigned char* p = s.At(x, y);
      if (std::abs(p[0] - 23) + std::abs(p[1] - 92) + std::abs(p[2] - 51) > 40) n++;
    }
  }
  return static_cast<float>(n) / static_cast<float>((x1 - x0) * (y1 - y0));
}

}  // namespace

TEST_F(CardsDemoTest, GeneratesDealsFansFlipsAndMoves) {
  TempDir gen;
  // FH_CARDS_DEMO_GEN keeps the generated pictures for a look.
  const char* keep = getenv("FH_CARDS_DEMO_GEN");
  const std::string gen_root = keep && keep[0] ? keep : gen.path();
  Cards cards(FakeGame());
  LoadCards loader(FakeGame(), &cards);
  DeckOptionsNew options;
  DecksSetDefaultOptions(&options, 1);
  options.back_desktop = 7;
  DecksVars vars;
  loader.SetPlayer(&options, &vars);
  loader.SetTextureQuality(2);
  ASSERT_EQ(loader.Setup(NoFourColours, nullptr, gen_root.c_str()), 1);
  ASSERT_GE(cards.DecksGetNumStandardDecks(), 2);
  LogReset();
  ASSERT_EQ(loader.CreateGraphics(), 1);
  EXPECT_FALSE(LogContains("rror")) << "the deck generated and loaded without an error line";
  EXPECT_STREQ(vars.deck_name, cards.DecksGetDeckNameDesktop(1));
  ASSERT_NE(cards.GetCardFaceTexture(CardsGetNumberFromSuitAndRank(CARDS_SUIT_SPADES, 12), 1), nullptr);

  SetupCamera();
  Table t(&cards);
  // Deal: the pile gives one card at a time to each hand in turn.
  CardGroup* hands[4] = {&t.south, &t.west, &t.north, &t.east};
  for (int round = 0; round < 13; round++) {
    for (int h = 0; h < 4; h++) {
      ASSERT_EQ(cards.AnimMoveSingleCardFromGroupToGroup(&t.deck, hands[h], h == 0 ? 1 : 0, 3.0f, nullptr, nullptr,
                                                         0),
                1);
      if (round == 6 && h == 2) {
        eng_main_frames_per_second = 1.0f / 60;
        for (int f = 0; f < 9; f++) cards.AnimTick();
        t.Render(&cards);
        Save(Grab(), "cards_deal.png");
      }
      RunAnims(&cards, 2);
    }
  }
  for (CardGroup* h : hands) EXPECT_EQ(h->GetNumCards(), 13);
  EXPECT_EQ(t.deck.GetNumCards(), 0);
  t.Render(&cards);
  Shot dealt = Grab();
  Save(dealt, "cards_hands.png");
  // The fanned hand covers the bottom middle; the felt shows in the corners.
  EXPECT_GT(Covered(dealt, 330, 560, 630, 640), 0.8f);
  EXPECT_LT(Covered(dealt, 0, 0, 60, 60), 0.05f);

  // Picking: the window pixel over the top card of the fan finds that card.
  {
    EngMatrix m = *t.south.GetMatrix();
    m.PreMultiplyByMatrix(t.south.GetCard(12)->GetMatrix());
    Vector3d centre = {0, 1.5f, 0};
    m.TransformVectorByMatrix(&centre);
    Vector2d px;
    ASSERT_EQ(eng_main_device->Convert3DPointTo2D(&centre, &px, 0), 1);
    EXPECT_EQ(t.south.GetCardNumberThatCursorIsInside(static_cast<int>(px.x), static_cast<int>(px.y)), 12)
        << px.x << "," << px.y;
    EXPECT_EQ(t.south.GetCardNumberThatCursorIsInside(5, 5), -1);
  }

  // North turns its cards over in place.
  ASSERT_EQ(cards.AnimRelaignCardsInGroup(&t.north, 1.5f, 3, nullptr, nullptr, 0, 0, 0, 0, 0, 0), 1);
  for (int f = 0; f < 20; f++) cards.AnimTick();
  t.Render(&cards);
  Save(Grab(), "cards_flip.png");
  RunAnims(&cards, 3);
  EXPECT_TRUE(t.north.AreAllCardsFaceUp());

  // The middle card of the south hand flies to the trick.
  const Card moving = *t.south.GetCard(6);
  ASSERT_EQ(cards.AnimMoveSingleCardFromGroupToGroup(&t.south, &t.trick, 6, 1, 1.0f, nullptr, nullptr, 0), 1);
  for (int f = 0; f < 30; f++) cards.AnimTick();
  t.Render(&cards);
  Save(Grab(), "cards_move.png");
  RunAnims(&cards, 3);
  ASSERT_EQ(t.trick.GetNumCards(), 1);
  EXPECT_TRUE(t.trick.GetCard(0)->Is(moving.GetSuit(), moving.GetRank()));
  EXPECT_EQ(t.south.GetNumCards(), 12);
  t.Render(&cards);
  Save(Grab(), "cards_table.png");
  loader.DestroyGraphics();
}

TEST_F(CardsDemoTest, EveryStandardDeckGeneratesAllPictures) {
  TempDir gen;
  Cards cards(FakeGame());
  LoadCards loader(FakeGame(), &cards);
  DeckOptionsNew options;
  DecksSetDefaultOptions(&options, 1);
  DecksVars vars;
  loader.SetPlayer(&options, &vars);
  loader.SetTextureQuality(0);
  ASSERT_EQ(loader.Setup(NoFourColours, nullptr, gen.path().c_str()), 1);
  // Generation reports its progress after every picture, so the caller can
  // redraw the window.
  int progress = 0;
  cards.GenerateSetProgressCallback([](int done, int total, void* ctx) {
    EXPECT_EQ(total, 54);
    *static_cast<int*>(ctx) = done;
  }, &progress);
  for (int d = 0; d < cards.DecksGetNumStandardDecks(); d++) {
    SCOPED_TRACE(cards.DecksGetDeckNameDesktop(d));
    options.deck_desktop = static_cast<EngInt16>(d);
    LogReset();
    ASSERT_EQ(loader.GenerateDeckIfNeeded(1, 0, 1), 1);
    EXPECT_FALSE(LogContains("rror"));
    const std::string folder = cards.GenerateGetGeneratedCardsPath();
    int files = 0;
    for (int s = 0; s < 4; s++) {
      for (int r = -1; r <= 13; r++) {
        if (r <= 0 && s > 0) continue;
        const std::string f = folder + "/" + cards.GetCardFilenameLetters(s, r) + ".tga";
        EngTga tga;
        if (tga.LoadFromFile(f.c_str(), 1) && tga.GetWidth() == 64) files++;
      }
    }
    EXPECT_EQ(files, 54);
    EXPECT_EQ(progress, 54);
    // Composed beside the deck's folder and moved in: nothing is left there.
    EXPECT_FALSE(DirExistsAt(folder + ".partial"));
    progress = 0;
    // Up to date now: a second call generates nothing.
    EXPECT_EQ(loader.GenerateDeckIfNeeded(1, 0, 1), 0);
  }
}
