/*
 * Writes a small tree of deck folders, pictures and settings files, opens a Cards object on it and
 * has that object draw a few faces. The tree's constructor puts the files on disk, Open hands
 * their paths to the Cards object, and the sample generator then works on a deck of an object
 * opened that way. A shared tree and Cards pair is built on first use and kept until the process
 * ends.
 */
#include "CardsTestDeck.h"

#include <cstdlib>

#include "EngTga.h"

namespace {

// A 32-bit TGA of one colour (rows of words, bottom-up as the format keeps them).
void WriteTga(const std::string& path, int w, int h, EngUInt32 word) {
  EngTga t;
  t.CreateWithColour(w, h, 32, 1, 1, 1, 1);
  // Every pixel is overwritten with the exact word, alpha in the top byte, so 0x00FFFFFF gives
  // fully transparent white.
  for (int i = 0; i < w * h; i++) t.GetData()[i] = word;
  t.SaveToFile(path.c_str());
}

}  // namespace

CardsTestDeckTree::CardsTestDeckTree() {
  for (const char* d : {"Elements/Element Shapes", "Elements/Element Bases", "Elements/Element Suits",
                        "Elements/Element Ranks", "Elements/Element Aces", "Elements/Element Courts",
                        "Deck Settings", "Gen", "User0", "User1"}) {
    MakeDirs(dir / d);
  }
  WriteTga(dir / "Elements/Element Shapes/Normal Shape.tga", 64, 64, 0xFFFFFFFF);
  WriteTga(dir / "Elements/Element Bases/Plain Base.tga", 64, 64, 0xFFFFFFFF);
  WriteTga(dir / "Elements/Element Bases/Red Base.tga", 64, 64, 0xFFFF0000);
  // One byte is too short for a TGA header, so this base has a file name but no readable picture.
  WriteFileBytes(dir / "Elements/Element Bases/Print Base.tga", "x");
  WriteFileBytes(dir / "Elements/Element Bases/Blue Base.bmp", "x");
  // Suits: black squares in the four cells on transparent white.
  EngTga suits;
  suits.CreateWithColour(64, 64, 32, 1, 1, 1, 0);
  for (int y = 0; y < 64; y++) {
    for (int x = 0; x < 64; x++) {
      // Each 32-pixel cell gets a 16 by 16 square from 8 to 23: x = 40 gives cx = 8 and is drawn,
      // x = 56 gives cx = 24 and is not.
      const int cx = x % 32, cy = y % 32;
      if (cx >= 8 && cx < 24 && cy >= 8 && cy < 24) suits.GetData()[y * 64 + x] = 0xFF000000u;
    }
  }
  suits.SaveToFile((dir / "Elements/Element Suits/Type 1 Suits.tga").c_str());
  suits.SaveToFile((dir / "Elements/Element Suits/Type 2 Suits.tga").c_str());
  suits.SaveToFile((dir / "Elements/Element Suits/Fancy Suits.tga").c_str());
  WriteTga(dir / "Elements/Element Ranks/Type 1 Ranks.tga", 64, 64, 0x00FFFFFF);
  // The text mixes good lines with a value that is not a number and a line without a colon.
  deck("Blue.dat", "MCG_RANK_X: 0.25\r\nMCG_RANK_Y: abc\r\nno key here\r\nDG_DEFAULT_SUITS_STR: Type 2\r\n");
  // No base picture written above is called "Nowhere".
  deck("Red.DAT", "DG_DEFAULT_BASE_STR: Nowhere\r\nMCG_SIDE_PIPS_ON: 0\r\n");
  WriteFileBytes(dir / "Deck Settings/notes.txt", "not a deck");
}

void CardsTestDeckTree::deck(const std::string& name, const std::string& text) {
  WriteFileBytes(dir / ("Deck Settings/" + name), text);
}

bool CardsTestDeckTree::Open(Cards* c) {
  c->DecksSetUserDecksFolderOverride(0, (dir / "User0").c_str());
  c->DecksSetUserDecksFolderOverride(1, (dir / "User1").c_str());
  return c->DecksSetPaths((dir / "Deck Settings").c_str(), (dir / "Elements").c_str(), nullptr,
                          (dir / "Gen").c_str()) == 1;
}

Game* CardsTestFakeGame() {
  // Only the address matters: it is not null and stays valid for the whole process, but there is
  // no Game behind it to use.
  static int token;
  return reinterpret_cast<Game*>(&token);
}

namespace {

// The order of the members matters: the tree is built before the cards and destroyed after them,
// so the files outlive the object that uses them.
struct SharedDeck {
  CardsTestDeckTree tree;
  Cards cards{CardsTestFakeGame()};
  SharedDeck() {
    if (!tree.Open(&cards)) abort();
  }
};

// Removed with its folder when the process ends.
SharedDeck* Shared() {
  static SharedDeck deck;
  return &deck;
}

}  // namespace

CardsTestDeckTree* CardsTestSharedTree() { return &Shared()->tree; }
Cards* CardsTestSharedCards() { return &Shared()->cards; }

bool CardsTestGenerateSampleFaces(Cards* c, int n) {
  // The smallest faces: every position and size is a factor of the face's
  // measures, so the arithmetic is the same as at full size.
  if (!c->DecksApplyDeckSettings(n, 0) || !c->GenerateSetCardTextureSize(32, 0, 0) ||
      !c->DecksUpdateGeneratedPathForDeck(n)) {
    return false;
  }
  if (c->GeneratePrepareForGenerating() < 0) {
    // A failed preparation is cleaned up as well, so both ways out after the prepare call end with
    // the cleanup.
    c->GenerateCleanupAfterGenerating();
    return false;
  }
  const int sample[][2] = {{CARDS_SUIT_HEARTS, 10}, {CARDS_SUIT_SPADES, 1}, {CARDS_SUIT_DIAMONDS, 13},
                           {CARDS_SUIT_CLUBS, 12}, {CARDS_SUIT_HEARTS, 0}};
  // The results of the single cards are not looked at, so true does not prove that each face was
  // drawn.
  for (const auto& card : sample) c->GenerateASingleCard(card[0], card[1]);
  c->GenerateCleanupAfterGenerating();
  return true;
}
