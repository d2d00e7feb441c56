// A whole print run of a standard deck at print size, and a failed run: both
// leave the deck at play quality, in its own folder, with four colours as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "CardsPrint.h"
#include "EngJpeg.h"
#include "EngTestFiles.h"
#include "EngTga.h"

namespace {

// Prints and regenerates a deck in temporary folders and checks what each run leaves behind.
// PrintRun is the shared starting point: it changes into the resource folder, generates the deck
// at texture quality 0 and records the folder it landed in. ExpectRestored then compares the deck
// with that state after a good or a failed print. The game pointer is just the address of a static
// int, a non-null token that must not be read as a Game.
Game* PrintFakeGame() {
  static int token;
  return reinterpret_cast<Game*>(&token);
}

struct PrintRun {
  PrintRun() : lc(PrintFakeGame(), &cards) {
    EXPECT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
    EXPECT_EQ(chdir(TestResourceDir().c_str()), 0);
    DecksSetDefaultOptions(&options, 1);
    lc.SetPlayer(&options, &vars);
    lc.SetTextureQuality(0);
    // The callback answers 1 for four colours, which the "4Cols" folder name and ExpectRestored
    // depend on.
    EXPECT_EQ(lc.Setup([](void*) -> char { return 1; }, nullptr, gen.path().c_str()), 1);
    options.deck_desktop = 0;
    EXPECT_GE(lc.GenerateDeckIfNeeded(1, 0, 1), 0);
    play_folder = cards.GenerateGetGeneratedCardsPath();
  }
  // The working directory belongs to the whole process, so without this later tests would start in
  // the resource folder.
  ~PrintRun() { EXPECT_EQ(chdir(old_dir), 0); }
  void ExpectRestored() {
    EXPECT_EQ(cards.DecksGetFourColourSetting(), 1);
    EXPECT_EQ(std::string(cards.GenerateGetGeneratedCardsPath()), play_folder);
    EXPECT_EQ(cards.GenerateGetTextureSize(), 128);
    EXPECT_FALSE(DirExistsAt(work / "PrintDeck"));
  }
  char old_dir[4096];
  TempDir gen, work, out;
  // Must stay declared before lc, whose constructor takes its address; members are built in
  // declaration order.
  Cards cards{PrintFakeGame()};
  LoadCards lc;
  DeckOptionsNew options;
  DecksVars vars;
  std::string play_folder;
};

}  // namespace

TEST(CardsPrintRun, PrintsSevenSheetsAndRestoresTheDeck) {
  PrintRun r;
  ASSERT_EQ(r.cards.DecksGetFourColourSetting(), 1);
  ASSERT_NE(r.play_folder.find("4Cols"), std::string::npos);
  PrintCardsOptions options{0, 1, 0};
  ASSERT_EQ(PrintDeck(&r.lc, &options, r.work.path().c_str(), r.out.path().c_str(), nullptr, nullptr), 1);
  for (const char* f : {"Card Backs.jpg", "Card Fronts 1.jpg", "Card Fronts 6.jpg"}) {
    int w = 0, h = 0, comps = 0;
    ASSERT_EQ(EngJpegGetFileInfo((r.out / f).c_str(), &w, &h, &comps), 1) << f;
    EXPECT_EQ(w, 2480);
    EXPECT_EQ(h, 3508);
  }
  r.ExpectRestored();
  // A second run overwrites the same files.
  options.size = 1;
  ASSERT_EQ(PrintDeck(&r.lc, &options, r.work.path().c_str(), r.out.path().c_str(), nullptr, nullptr), 1);
  int w = 0, h = 0, comps = 0;
  ASSERT_EQ(EngJpegGetFileInfo((r.out / "Card Fronts 3.jpg").c_str(), &w, &h, &comps), 1);
  // The bare grid without A4 margins: 3 * 732 = 2196 wide and 3 * 1039 = 3117 high.
  EXPECT_EQ(w, 2196);
  EXPECT_EQ(h, 3117);
  r.ExpectRestored();
}

TEST(CardsPrintRun, FailedRunRestoresTheDeck) {
  PrintRun r;
  // One path component of 510 characters exceeds the usual 255-byte limit for a file name, so this
  // work folder cannot be created.
  const std::string long_work = r.work.path() + "/" + std::string(510, 'w');
  PrintCardsOptions options{0, 0, 0};
  EXPECT_EQ(PrintDeck(&r.lc, &options, long_work.c_str(), r.out.path().c_str(), nullptr, nullptr), 0);
  r.ExpectRestored();
  EXPECT_FALSE(FileExistsAt(r.out / "Card Backs.jpg"));
}

TEST(CardsPrintRun, ForcedRegenerationReplacesThePictures) {
  PrintRun r;
  EngTga before;
  ASSERT_EQ(before.LoadFromFile((r.play_folder + "/qc.tga").c_str(), 1), 1);
  r.lc.SetTextureQuality(1);
  r.cards.SetCardsNeedGeneratingFlag();
  LogReset();
  ASSERT_EQ(r.lc.GenerateDeckIfNeeded(1, 0, 1), 1);
  EngTga after;
  ASSERT_EQ(after.LoadFromFile((r.play_folder + "/qc.tga").c_str(), 1), 1);
  EXPECT_NE(after.GetWidth(), before.GetWidth());
  EXPECT_FALSE(LogContains("exists"));
}
