// The standard decks generated from the real elements: the corner index
// (rank letter and suit pip), which is what shows of a card in the fanned
// hand, is large, clear of the card's edge, and tells clubs from spades; a
// whole deck's generation holds one group of pictures at a time, and makes
// the same files, byte for byte, as the generator always has.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include "CardsDeckChoice.h"
#include "EngTestFiles.h"
#include "EngTga.h"

namespace {

Game* CornerFakeGame() {
  static int token;
  return reinterpret_cast<Game*>(&token);
}

// The dark ink of a face's top-left corner (a quarter of its width and 45 %
// of its height from the top, clear of the main pips).
struct Corner {
  int ink = 0;  // dark pixels
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int pip_top = -1;  // the suit pip: the ink below the rank's last row
  std::string mask;  // one character per pixel, '#' for ink
};

Corner ReadCorner(const EngTga& face) {
  Corner c;
  const int w = static_cast<int>(face.GetWidth()), h = static_cast<int>(face.GetHeight());
  for (int y = 0; y < h * 45 / 100; y++) {
    for (int x = 0; x < w / 4; x++) {
      const EngUInt32 p = face.GetPixel(x, y);
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      const bool ink = r + g + b < 300;
      c.mask += ink ? '#' : '.';
      if (!ink) continue;
      c.ink++;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y);
    }
  }
  // Up from the bottom of the ink to the first row without ink: the pip.
  const int cw = w / 4;
  for (int y = c.bottom; y >= c.top; y--) {
    if (c.mask.compare(static_cast<size_t>(y) * cw, cw, std::string(cw, '.')) == 0) break;
    c.pip_top = y;
  }
  return c;
}

char NoFourColours(void*) { return 0; }
char FourColours(void*) { return 1; }

// The library reads the standard decks from the resource folder as the
// working folder.
class StandardDecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }
  char old_dir_[4096];
};

// Generates standard deck n, in four colours when four is set, under root:
// the folder of its pictures ("" when it failed) and the deck's name.
std::string GenerateStandardDeck(int n, bool four, const std::string& root, std::string* name) {
  Cards cards(CornerFakeGame());
  LoadCards loader(CornerFakeGame(), &cards);
  DeckOptionsNew options;
  DecksSetDefaultOptions(&options, 1);
  options.deck_desktop = n;
  DecksVars vars;
  loader.SetPlayer(&options, &vars);
  loader.SetTextureQuality(1);
  if (loader.Setup(four ? FourColours : NoFourColours, nullptr, root.c_str()) != 1 ||
      loader.GenerateDeckIfNeeded(1, 0, 1) != 1) {
    return "";
  }
  *name = cards.DecksGetDeckNameDesktop(n);
  return cards.GenerateGetGeneratedCardsPath();
}

TEST_F(StandardDecks, CornerIndexIsLargeClearOfTheEdgeAndTellsTheBlackSuitsApart) {
  for (int n = 0; n < 3; n++) {
    TempDir gen;
    std::string name;
    const std::string folder = GenerateStandardDeck(n, false, gen.path(), &name);
    ASSERT_FALSE(folder.empty());
    SCOPED_TRACE(name);
    EngTga clubs, spades;
    ASSERT_EQ(clubs.LoadFromFile((folder + "/2c.tga").c_str(), 1), 1);
    ASSERT_EQ(spades.LoadFromFile((folder + "/2s.tga").c_str(), 1), 1);
    const int w = static_cast<int>(clubs.GetWidth()), h = static_cast<int>(clubs.GetHeight());
    const Corner c = ReadCorner(clubs), s = ReadCorner(spades);
    for (const Corner* k : {&c, &s}) {
      ASSERT_GT(k->ink, 0);
      EXPECT_GE(k->left, w * 3 / 100) << "clear of the card's left edge";
      EXPECT_GE(k->top, h * 3 / 100) << "clear of the card's top edge";
      EXPECT_GE(k->bottom - k->pip_top + 1, h / 10) << "the suit pip a tenth of the card's height";
    }
    int differ = 0;
    for (size_t i = 0; i < c.mask.size(); i++) differ += c.mask[i] != s.mask[i];
    EXPECT_GE(differ, w * h / 1000) << "clubs and spades differ in their corners";
  }
}

// The pictures of a deck's folder by name.
std::map<std::string, std::string> FolderPictures(const std::string& folder) {
  std::map<std::string, std::string> pictures;
  DIR* d = opendir(folder.c_str());
  if (!d) return pictures;
  for (dirent* e = readdir(d); e; e = readdir(d)) {
    if (e->d_name[0] != '.') pictures[e->d_name] = ReadFileBytes(folder + "/" + e->d_name);
  }
  closedir(d);
  return pictures;
}

// A deck is generated with the pictures only a few cards use (aces, courts,
// back and its overlay, side) loaded for those cards alone, so a first start
// holds one such group at a time; and the faces are the same, byte for byte,
// as those of a generation holding every element throughout.
TEST_F(StandardDecks, AWholeDeckHoldsOnePictureGroupAtATimeAndMakesTheSameFaces) {
  TempDir gen, all_at_once;
  Cards cards(CornerFakeGame());
  LoadCards loader(CornerFakeGame(), &cards);
  DeckOptionsNew options;
  DecksSetDefaultOptions(&options, 1);
  DecksVars vars;
  loader.SetPlayer(&options, &vars);
  loader.SetTextureQuality(1);
  ASSERT_EQ(loader.Setup(NoFourColours, nullptr, gen.path().c_str()), 1);
  struct Watch {
    Cards* cards;
    int calls = 0, most_held = 0;
  } watch = {&cards};
  cards.GenerateSetProgressCallback(
      [](int, int, void* context) {
        Watch* w = static_cast<Watch*>(context);
        int held = 0;
        // The back's overlay goes with the back.
        for (int n : {CARDS_ELEMENT_ACES, CARDS_ELEMENT_KINGS, CARDS_ELEMENT_QUEENS, CARDS_ELEMENT_JACKS,
                      CARDS_ELEMENT_BACK, CARDS_ELEMENT_SIDE}) {
          held += w->cards->GenerateGetElement(n)->tga.GetData() != nullptr;
        }
        w->calls++;
        w->most_held = std::max(w->most_held, held);
      },
      &watch);
  ASSERT_EQ(loader.GenerateDeckIfNeeded(1, 0, 0), 1);
  cards.GenerateSetProgressCallback(nullptr, nullptr);
  EXPECT_EQ(watch.calls, 54);
  EXPECT_EQ(watch.most_held, 1) << "pictures held at once";
  const std::map<std::string, std::string> made = FolderPictures(cards.GenerateGetGeneratedCardsPath());
  ASSERT_EQ(made.size(), 54u);

  ASSERT_EQ(cards.GenerateSetGeneratedCardsPath(all_at_once.path().c_str(), "Deck", 1, 1), 1);
  ASSERT_GT(cards.GeneratePrepareForGenerating(), 0);
  for (int s = 0; s < 4; s++) {
    for (int r = 1; r <= 13; r++) EXPECT_EQ(cards.GenerateASingleCard(s, r), 1);
  }
  EXPECT_EQ(cards.GenerateASingleCard(0, 0), 1);
  EXPECT_EQ(cards.GenerateASingleCard(0, -1), 1);
  cards.GenerateCleanupAfterGenerating();
  const std::map<std::string, std::string> reference = FolderPictures(cards.GenerateGetGeneratedCardsPath());
  ASSERT_EQ(reference.size(), 54u);
  for (const auto& picture : reference) EXPECT_TRUE(made.at(picture.first) == picture.second) << picture.first;
}

// FNV-1a (64 bits) over each picture's name and bytes, in name order.
std::string DigestOfPictures(const std::map<std::string, std::string>& pictures) {
  uint64_t h = 14695981039346656037ull;
  const auto add = [&h](const std::string& bytes) {
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ 0xFFu) * 1099511628211ull;
  };
  for (const auto& picture : pictures) {
    add(picture.first);
    add(picture.second);
  }
  char text[17];
  snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The standard decks in two and four colours, generated from the real
// elements, are the files the generator has always made (their digests were
// taken from the generator before it coloured only the cells it draws).
TEST_F(StandardDecks, GeneratedFilesKeepTheirBytes) {
  const char* const expected[3][2] = {{"f172bbf4bb2f4a2a", "9cdf6dc41b8940a3"},
                                      {"28e6ec17f00ef785", "bd64c3aaeb5b278e"},
                                      {"ad1ccba1b97fd9a9", "d749ba490278da6a"}};
  for (int n = 0; n < 3; n++) {
    for (int four = 0; four < 2; four++) {
      TempDir gen;
      std::string name;
      const std::string folder = GenerateStandardDeck(n, four != 0, gen.path(), &name);
      ASSERT_FALSE(folder.empty());
      const std::map<std::string, std::string> made = FolderPictures(folder);
      EXPECT_EQ(made.size(), 54u);
      EXPECT_EQ(DigestOfPictures(made), expected[n][four]) << name << (four ? " in four colours" : " in two colours");
    }
  }
}

}  // namespace
