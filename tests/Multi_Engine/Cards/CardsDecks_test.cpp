// The deck catalogue on temporary folders, the settings file, the deck choice
// operations, and the face generator on a small synthetic deck.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CardsDeckChoice.h"
#include "CardsGenSettings.h"
#include "CardsTestDeck.h"
#include "EngFile.h"
#include "EngTestFiles.h"
#include "EngTga.h"

namespace {

Game* FakeGame() { return CardsTestFakeGame(); }

typedef CardsTestDeckTree Tree;

}  // namespace

TEST(CardsDecks, ListsElementsAndDecksSorted) {
  Tree t;
  MakeDirs(t.dir / "User0/Mine");
  WriteFileBytes(t.dir / "User0/Old.dat", "x");
  MakeDirs(t.dir / "User1/0123456789012345678901234567890X");  // 32 characters
  MakeDirs(t.dir / "User1/Alpha");
  MakeDirs(t.dir / "User1/Beta.partial");
  MakeDirs(t.dir / "User1/.hidden");
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  // Bases: Plain first, then Red; print variants and other extensions left out.
  ASSERT_EQ(CardsDecksGetNumStandardType(1), 2);
  EXPECT_STREQ(CardsDecksGetTypeStr(1, 0), "Plain");
  EXPECT_STREQ(CardsDecksGetTypeStr(1, 1), "Red");
  // Suits: the "Type " names first.
  EXPECT_STREQ(CardsDecksGetTypeStr(2, 2), "Fancy");
  EXPECT_STREQ(CardsDecksGetTypeStr(4, 0), "Use Suits");
  EXPECT_STREQ(CardsDecksGetTypeStr(5, 0), "None");
  EXPECT_STREQ(CardsDecksGetTypeStr(5, 1), "???");
  // Decks: two standard ones, then Mine (kind 0), then Alpha (kind 1).
  ASSERT_EQ(c.DecksGetNumStandardDecks(), 2);
  ASSERT_EQ(c.DecksGetNumDecks(), 4);
  EXPECT_STREQ(c.DecksGetDeckNameDesktop(0), "Blue");
  EXPECT_STREQ(c.DecksGetDeckNameDesktop(1), "Red");
  EXPECT_STREQ(c.DecksGetDeckNameDesktop(2), "Mine");
  EXPECT_STREQ(c.DecksGetDeckNameDesktop(3), "Alpha");
  EXPECT_STREQ(c.DecksGetDeckNameDesktop(4), "???");
  EXPECT_EQ(c.DecksGetDeckKind(3), 1);
}

TEST(CardsDecks, SettingsFileReadsKeysLineByLine) {
  Tree t;
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  ASSERT_EQ(c.DecksLoadDeckSettings(0), 1);
  EXPECT_FLOAT_EQ(c.DecksGetCurrentSettings()->rank_x, 0.25f);
  EXPECT_FLOAT_EQ(c.DecksGetCurrentSettings()->rank_y, m_default_gen_settings.rank_y);
  EXPECT_EQ(c.DecksGetCurrentChoices()->suits, 1);
  // "Red.DAT" is listed but the loader names it "Red.dat": on Linux that
  // file does not exist, and the failed load leaves the defaults.
  EXPECT_EQ(c.DecksLoadDeckSettings(1), 0);
  EXPECT_TRUE(LogContains("Settings file does not exist"));
  EXPECT_EQ(memcmp(c.DecksGetCurrentSettings(), &m_default_gen_settings, sizeof(CardsGenSettings)), 0);
  t.deck("Red.dat", "DG_DEFAULT_BASE_STR: Nowhere\r\nMCG_SIDE_PIPS_ON: 0\r\n");
  ASSERT_EQ(c.DecksLoadDeckSettings(1), 1);
  EXPECT_EQ(c.DecksGetCurrentSettings()->side_pips_on, 0);
  EXPECT_EQ(c.DecksGetCurrentChoices()->base, 0);
  EXPECT_FLOAT_EQ(c.DecksGetCurrentSettings()->court_h, 0.742f);
  // Standard decks are never written.
  LogReset();
  EXPECT_EQ(c.DecksSaveDeckSettings(0), 0);
  EXPECT_TRUE(LogContains("Cannot change standard deck (0)"));
}

// A shared deck's settings file with numbers beyond their range (a pip
// position of 1e30, "inf", "nan", a colour above 1) keeps those fields; the
// deck then generates as usual.
TEST(CardsDecks, SettingsFileNumbersOutOfRangeKeepTheirField) {
  Tree t;
  t.deck("Blue.dat",
         "MCG_MAIN_PIPS_X: 1e30\r\nMCG_RANK_W: inf\r\nMCG_SIDE_PIPS_H: nan\r\nMCG_COURT_PIPS_Y: -17\r\n"
         "MCG_HEARTS_COL: 1e30 0 0\r\nMCG_SPADES_COL: 0.1 0.1 1.5\r\nMCG_COURT_CARDS_WIDTH: 0.7\r\n"
         "MCG_CLUBS_COL: 0 0.5 1\r\n");
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  LogReset();
  ASSERT_EQ(c.DecksLoadDeckSettings(0), 1);
  const CardsGenSettings* s = c.DecksGetCurrentSettings();
  const CardsGenSettings& d = m_default_gen_settings;
  EXPECT_EQ(s->main_pips_x, d.main_pips_x);
  EXPECT_EQ(s->rank_w, d.rank_w);
  EXPECT_EQ(s->side_h, d.side_h);
  EXPECT_EQ(s->court_pips_y, d.court_pips_y);
  EXPECT_EQ(memcmp(s->hearts_col, d.hearts_col, sizeof(d.hearts_col)), 0);
  EXPECT_EQ(memcmp(s->spades_col, d.spades_col, sizeof(d.spades_col)), 0);
  EXPECT_FLOAT_EQ(s->court_w, 0.7f);
  EXPECT_FLOAT_EQ(s->clubs_col[2], 1.0f);
  EXPECT_EQ(LogCount("Value out of range"), 6);
  EXPECT_TRUE(LogContains("Value out of range for MCG_MAIN_PIPS_X"));
}

// The generator itself holds whatever settings it is handed inside its
// picture: huge, infinite and NaN positions, sizes, fades and colours.
TEST(CardsGenerate, ExtremeSettingsStayInsideThePicture) {
  Tree t;
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  ASSERT_EQ(c.DecksLoadDeckSettings(0), 1);
  c.DecksGetCurrentChoices()->suits = 0;
  const float nan = std::nanf("");
  const float values[] = {1e30f, -1e30f, INFINITY, nan, 3e9f, -3e9f};
  for (float v : values) {
    SCOPED_TRACE(v);
    CardsGenSettings* s = c.DecksGetCurrentSettings();
    *s = m_default_gen_settings;
    for (float* f : {&s->main_pips_x, &s->main_pips_y, &s->main_pip_w, &s->main_pips_h, &s->side_x, &s->side_w,
                     &s->rank_y, &s->rank_h, &s->court_pips_x, &s->court_pips_w, &s->court_x, &s->court_y,
                     &s->fade_level, &s->hearts_col[0], &s->spades_col[2], &s->ace_pip_offsets[0]}) {
      *f = v;
    }
    s->side_pips_on = 3;
    s->ranks_on = 2;
    s->add_pips_to_courts = 1;
    ASSERT_EQ(c.DecksApplyDeckSettings(0, 0), 1);
    ASSERT_EQ(c.DecksSetDeckTextureQuality(0, 0), 1);
    ASSERT_EQ(c.DecksUpdateGeneratedPathForDeck(0), 1);
    EXPECT_EQ(c.GenerateAllCards(), 1);
  }
}

TEST(CardsDecks, UserDeckSettingsRoundTripWithAll56Keys) {
  Tree t;
  MakeDirs(t.dir / "User1/Mine");
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  ASSERT_EQ(c.DecksGetNumDecks(), 3);
  c.DecksLoadDeckSettings(2);
  c.DecksGetCurrentSettings()->rank_w = 0.75f;
  c.DecksGetCurrentSettings()->spades_col[1] = 0.5f;
  c.DecksGetCurrentChoices()->base = 1;
  ASSERT_EQ(c.DecksSaveDeckSettings(2), 1);
  const std::string first = ReadFileBytes(t.dir / "User1/Mine/Settings.dat");
  int lines = 0;
  for (size_t i = 0; i + 1 < first.size(); i++) lines += first[i] == '\r' && first[i + 1] == '\n';
  EXPECT_EQ(lines, 56);
  EXPECT_EQ(first.substr(0, 24), "MCG_FADE_LEVEL: 0.00000\r");
  EXPECT_NE(first.find("DG_DEFAULT_BASE_STR: Red\r\n"), std::string::npos);
  ASSERT_EQ(c.DecksLoadDeckSettings(2), 1);
  EXPECT_FLOAT_EQ(c.DecksGetCurrentSettings()->rank_w, 0.75f);
  EXPECT_EQ(c.DecksGetCurrentChoices()->base, 1);
  ASSERT_EQ(c.DecksSaveDeckSettings(2), 1);
  EXPECT_EQ(ReadFileBytes(t.dir / "User1/Mine/Settings.dat"), first);
}

TEST(CardsDecks, AcesRulesAndFourColourFolders) {
  Tree t;
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  c.DecksLoadDeckSettings(0);
  c.DecksGetCurrentSettings()->num_aces_pics = 4;
  c.DecksGetCurrentSettings()->aces_center_pip = 0;
  c.DecksGetAcesTypeAndCenterPipSettingsForCurrentDeckSettings();  // "Use Suits"
  EXPECT_EQ(c.DecksGetCurrentSettings()->num_aces_pics, 0);
  EXPECT_EQ(c.DecksGetCurrentSettings()->aces_center_pip, 1);
  c.DecksGetCurrentChoices()->aces_type = 1;
  c.DecksGetAcesTypeAndCenterPipSettingsForCurrentDeckSettings();
  EXPECT_EQ(c.DecksGetCurrentSettings()->num_aces_pics, 1);
  const std::string two = c.DecksGetDeckGenPath();
  EXPECT_EQ(two.substr(two.size() - 6), "/2Cols");
  EXPECT_EQ(c.DecksSetFourColourSetting(1), 1);
  EXPECT_EQ(std::string(c.DecksGetDeckGenPath()), two.substr(0, two.size() - 6) + "/4Cols");
  EXPECT_EQ(c.DecksSetFourColourSetting(1), 0);
}

// A deck name becomes a folder: only names that stay inside their folder pass.
TEST(CardsDecks, DeckNameAllowList) {
  const std::string longest(31, 'd');
  const std::string too_long(32, 'd');
  const struct {
    const char* name;
    char ok;
  } cases[] = {
      {"My Deck", 1},        {"Deck.2", 1},     {"a", 1},          {longest.c_str(), 1},
      {"Caf\xe9", 1},        {"", 0},           {nullptr, 0},      {too_long.c_str(), 0},
      {".hidden", 0},        {".", 0},          {"..", 0},         {"a..b", 0},
      {"../Escape", 0},      {"a/b", 0},        {"a\\b", 0},       {"tab\there", 0},
      {"line\nbreak", 0},    {"del\x7f", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CardsIsDeckNameSafe(c.name), c.ok) << (c.name ? c.name : "(null)");
  }
}

TEST(CardsDecks, DeckChoiceCreatesAndDeletesUserDecksSafely) {
  Tree t;
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  LoadCards lc(FakeGame(), &c);
  DeckOptionsNew options;
  memset(&options, 0x5A, sizeof(options));
  DecksSetDefaultOptions(&options, 1);
  EXPECT_EQ(options.deck_desktop, 1);
  EXPECT_EQ(options.back_desktop, 0);
  EXPECT_EQ(options.custom_backs[11][0], 0);
  DecksVars vars;
  lc.SetPlayer(&options, &vars);
  // The template of a new deck lives in the working folder's Elements.
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
  ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  EXPECT_EQ(DeckGenCreateNewDeck(&lc, "../Escape"), 0);
  EXPECT_EQ(DeckGenCreateNewDeck(&lc, ".hidden"), 0);
  EXPECT_EQ(DeckGenCreateNewDeck(&lc, "My Deck"), 1);
  EXPECT_EQ(DeckGenCreateNewDeck(&lc, "My Deck"), -1);
  ASSERT_EQ(chdir(old_dir), 0);
  for (const char* f : {"Settings.dat", "Base.jpg", "Suits.jpg", "Ranks.jpg", "Aces.jpg", "Kings.jpg", "Queens.jpg",
                        "Jacks.jpg"}) {
    EXPECT_TRUE(FileExistsAt(t.dir / (std::string("User1/My Deck/") + f))) << f;
  }
  EXPECT_FALSE(DirExistsAt(t.dir / "User1/My Deck.partial"));
  EXPECT_FALSE(DirExistsAt(t.dir / "Escape"));
  DeckGenSearchForDecks(&lc);
  ASSERT_EQ(DeckGenGetDeckNumFromName(&lc, "My Deck"), 2);
  // A standard deck is never deleted.
  options.deck_desktop = 1;
  EXPECT_EQ(DeckGenDeleteCurrentDeck(&lc), 0);
  EXPECT_EQ(c.DecksGetNumDecks(), 3);
  // Deleting the last deck moves the choice to the new last deck.
  options.deck_desktop = 2;
  EXPECT_EQ(DeckGenDeleteCurrentDeck(&lc), 1);
  EXPECT_FALSE(DirExistsAt(t.dir / "User1/My Deck"));
  EXPECT_EQ(options.deck_desktop, 1);
  // Card back numbers: standard, custom, bad.
  options.back_desktop = -1;
  LogReset();
  DecksSetupElementPathsForCardBackAndDeckSide(&lc, 1);
  EXPECT_TRUE(LogContains("Bad cur back desktop -1."));
  EXPECT_EQ(options.back_desktop, 0);
  EXPECT_STREQ(cards_standard_backs[0], "Back Indo Black");
  EXPECT_STREQ(cards_standard_sides[0], "Side Dark Gray");
  EXPECT_EQ(DecksGetNumStandardCardBacksDesktop(), 20);
}

// ---------------------------------------------------------------------------
// The face generator.

TEST(CardsGenerate, ColouringFollowsTheSuitColours) {
  Cards c(FakeGame());
  CardsGenSettings s = m_default_gen_settings;
  c.GenerateSetSettings(&s);
  EngTga src, dst;
  src.CreateWithColour(2, 2, 32, 1, 1, 1, 1);
  src.GetData()[0] = 0xFF000000u;  // black
  src.GetData()[1] = 0x80FFFFFFu;  // white, half alpha
  dst.CreateFromOtherTga(&src, 1);
  ASSERT_EQ(c.GenerateOverwriteDataColourWhiteTrans(1.0f, 0.3f, 0.2f, &src, &dst), 1);
  EXPECT_EQ(dst.GetData()[0], 0xFFFF4C33u);  // 255, trunc(76.5), trunc(51)
  EXPECT_EQ(dst.GetData()[1], 0x80FFFFFFu);
}

TEST(CardsGenerate, TextureSizesAndBlur) {
  Cards c(FakeGame());
  struct Case {
    int quality, print, size, halvings, blur;
  } cases[] = {{1, 0, 256, 1, 0}, {2, 0, 512, 1, 0}, {3, 0, 512, 1, 1}, {0, 0, 128, 1, 0}, {2, 3, 1024, 0, 2}};
  for (const Case& k : cases) {
    ASSERT_EQ(c.DecksSetDeckTextureQuality(k.quality, k.print), 1);
    EXPECT_EQ(c.GenerateGetTextureSize(), k.size);
    EXPECT_EQ(c.GenerateGetHalvings(), k.halvings);
    EXPECT_EQ(c.GenerateGetBlurLevel(), k.blur);
  }
  LogReset();
  EXPECT_EQ(c.GenerateSetCardTextureSize(100, 1, 0), 0);
  EXPECT_TRUE(LogContains("Size not ok (100)"));
  // One pass over a single opaque corner: (255 x 1) / 2.25 in the corner.
  EngTga pic;
  pic.CreateWithColour(64, 64, 32, 0, 0, 0, 0);
  pic.GetData()[0] = 0xFFFFFFFFu;
  ASSERT_EQ(CardsGenerateApplyBlurToData(1, &pic), 1);
  EXPECT_EQ(pic.GetData()[0] & 0xFF, static_cast<EngUInt32>(255 / 2.25));
  EXPECT_EQ(pic.GetData()[1] & 0xFF, static_cast<EngUInt32>(255 * 0.5 / 3.0));
}

TEST(CardsGenerate, SyntheticDeckComposesColoursSizesAndNeedCheck) {
  Tree t;
  Cards c(FakeGame());
  ASSERT_TRUE(t.Open(&c));
  ASSERT_EQ(c.DecksLoadDeckSettings(0), 1);
  c.DecksGetCurrentChoices()->suits = 0;
  ASSERT_EQ(c.DecksApplyDeckSettings(0, 0), 1);
  ASSERT_EQ(c.DecksSetDeckTextureQuality(1, 0), 1);  // 256 composed, 128 saved
  ASSERT_EQ(c.DecksUpdateGeneratedPathForDeck(0), 1);
  EXPECT_EQ(c.GenerateDoCardsNeedGenerating(), 1);
  LogReset();
  ASSERT_EQ(c.GenerateAllCards(), 1);
  const std::string folder = c.GenerateGetGeneratedCardsPath();
  EngTga two_h, two_s, two_d;
  ASSERT_EQ(two_h.LoadFromFile((folder + "/2h.tga").c_str(), 1), 1);
  ASSERT_EQ(two_s.LoadFromFile((folder + "/2s.tga").c_str(), 1), 1);
  ASSERT_EQ(two_d.LoadFromFile((folder + "/2d.tga").c_str(), 1), 1);
  EXPECT_EQ(two_h.GetWidth(), 128);
  // The rank-2 pip at (0.5, 0.29) of the card: suit colour in the middle of
  // the pip, hearts red (and diamonds too with two colours), spades dark.
  auto pip = [](const EngTga& p) { return p.GetPixel(64, 37); };
  EXPECT_GT((pip(two_h) >> 16) & 0xFF, 200u);
  EXPECT_LT((pip(two_h) >> 8) & 0xFF, 120u);
  EXPECT_EQ(pip(two_d), pip(two_h));
  EXPECT_LT((pip(two_s) >> 16) & 0xFF, 60u);
  // Away from the pips the paper stays white.
  EXPECT_EQ(two_h.GetPixel(64, 64) & 0xFFFFFF, 0xFFFFFFu);
  // Up to date now; a missing king or a new quality makes it stale.
  EXPECT_EQ(c.GenerateDoCardsNeedGenerating(), 0);
  ASSERT_EQ(EngFileDelete((folder + "/kh.tga").c_str(), 1), 1);
  EXPECT_EQ(c.GenerateDoCardsNeedGenerating(), 1);
  ASSERT_EQ(c.GenerateAllCards(), 1);
  EXPECT_EQ(c.GenerateDoCardsNeedGenerating(), 0);
  ASSERT_EQ(c.DecksSetDeckTextureQuality(2, 0), 1);
  EXPECT_EQ(c.GenerateDoCardsNeedGenerating(), 1);
  // Four colours: diamonds take their own colour.
  c.DecksSetFourColourSetting(1);
  ASSERT_EQ(c.DecksUpdateGeneratedPathForDeck(0), 1);
  ASSERT_EQ(c.GenerateAllCards(), 1);
  EngTga green;
  ASSERT_EQ(green.LoadFromFile((std::string(c.GenerateGetGeneratedCardsPath()) + "/2d.tga").c_str(), 1), 1);
  const EngUInt32 g = green.GetPixel(128, 74);
  EXPECT_GT((g >> 8) & 0xFF, (g >> 16) & 0xFF);
}

TEST(CardsGenerate, SettingsRecordImageIsFieldByField) {
  EngUInt8 bytes[CARDS_GEN_SETTINGS_SIZE], again[CARDS_GEN_SETTINGS_SIZE];
  CardsGenSettingsToBytes(&m_default_gen_settings, bytes);
  auto f32 = [&](int off) {
    float v;
    memcpy(&v, bytes + off, 4);
    return v;
  };
  EXPECT_FLOAT_EQ(f32(20), 0.5f);     // court width
  EXPECT_FLOAT_EQ(f32(80), 1.0f);     // hearts red
  EXPECT_FLOAT_EQ(f32(104), 0.1f);    // spades red
  EXPECT_FLOAT_EQ(f32(168), 0.85f);   // main pips spread
  EXPECT_FLOAT_EQ(f32(200), 1.0f);    // side pips height
  EXPECT_EQ(bytes[38], 1);            // pips on courts
  EXPECT_EQ(bytes[128], 1);
  EXPECT_EQ(bytes[129], 1);
  EXPECT_EQ(bytes[184], 2);           // side pips mode
  for (int pad : {5, 6, 7, 39, 61, 62, 63, 153, 154, 155}) EXPECT_EQ(bytes[pad], 0) << pad;
  CardsGenSettings back;
  EXPECT_EQ(CardsGenSettingsFromBytes(&back, bytes), 1);
  CardsGenSettingsToBytes(&back, again);
  EXPECT_EQ(memcmp(bytes, again, sizeof(bytes)), 0);

  // A record from outside with values beyond their range takes the defaults
  // for them and says so.
  auto put = [&](int off, float v) { memcpy(bytes + off, &v, 4); };
  put(176, 1e30f);          // main pips x
  put(84, std::nanf(""));   // hearts green
  put(200, -INFINITY);      // side pips height
  put(136, 0.25f);          // rank x, in range
  LogReset();
  EXPECT_EQ(CardsGenSettingsFromBytes(&back, bytes), 0);
  EXPECT_EQ(back.main_pips_x, m_default_gen_settings.main_pips_x);
  EXPECT_EQ(back.hearts_col[1], m_default_gen_settings.hearts_col[1]);
  EXPECT_EQ(back.side_h, m_default_gen_settings.side_h);
  EXPECT_FLOAT_EQ(back.rank_x, 0.25f);
  EXPECT_TRUE(LogContains("3 value(s) out of range"));
}

TEST(CardsDecks, DeckChangeActsOnlyWhenSomethingChanged) {
  TempDir gen;
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
  ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  {
    Cards c(FakeGame());
    LoadCards lc(FakeGame(), &c);
    DeckOptionsNew options;
    DecksSetDefaultOptions(&options, 1);
    DecksVars vars;
    lc.SetPlayer(&options, &vars);
    lc.SetTextureQuality(0);
    ASSERT_EQ(lc.Setup([](void*) -> char { return 0; }, nullptr, gen.path().c_str()), 1);
    std::vector<int> notices;
    auto notice = [](int mode, char on, void* ctx) {
      static_cast<std::vector<int>*>(ctx)->push_back(on ? mode + 10 : -(mode + 10));
    };
    LogReset();
    DecksCheckIfDeckChanged(&lc, 0, notice, &notices);  // nothing made ready yet: acts
    DecksCheckIfDeckChanged(&lc, 0, notice, &notices);  // same deck and quality: nothing
    DecksCheckIfDeckChanged(&lc, 2, notice, &notices);  // a new back: always acts
    lc.SetTextureQuality(1);
    DecksCheckIfDeckChanged(&lc, 0, notice, &notices);  // quality changed: acts
    const std::vector<int> expected = {10, -10, 12, -12, 10, -10};
    EXPECT_EQ(notices, expected);
    EXPECT_FALSE(LogContains("Alpha not supported yet")) << "the deck side asks for what the model has";
    EXPECT_EQ(vars.deck_num, 1);
    EXPECT_EQ(vars.quality, 1);
    // The generated folder of the chosen deck holds its back and side.
    EXPECT_NE(lc.GetMcTextureFilenameCB(0, nullptr), nullptr);
    EXPECT_NE(lc.GetMcTextureFilenameCB(3, nullptr), nullptr);
    EXPECT_STREQ(lc.GetMcTextureFilenameCB(1, nullptr), "Back Blue.jpg");
  }
  ASSERT_EQ(chdir(old_dir), 0);
}

TEST(CardsDecks, NewBackIsSharedWithEveryGeneratedDeck) {
  TempDir gen;
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
  ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  {
    Cards c(FakeGame());
    LoadCards lc(FakeGame(), &c);
    DeckOptionsNew options;
    DecksSetDefaultOptions(&options, 1);
    DecksVars vars;
    lc.SetPlayer(&options, &vars);
    lc.SetTextureQuality(0);
    ASSERT_EQ(lc.Setup([](void*) -> char { return 0; }, nullptr, gen.path().c_str()), 1);
    options.deck_desktop = 0;
    ASSERT_EQ(lc.GenerateDeckIfNeeded(1, 0, 1), 1);
    const std::string deck0 = c.GenerateGetGeneratedCardsPath();
    options.deck_desktop = 1;
    options.back_desktop = 13;
    ASSERT_EQ(lc.GenerateDeckIfNeeded(1, 0, 1), 1);
    const std::string deck1 = c.GenerateGetGeneratedCardsPath();
    ASSERT_NE(ReadFileBytes(deck0 + "/ba.tga"), ReadFileBytes(deck1 + "/ba.tga"));
    ASSERT_EQ(c.DecksUpdateCardBacksAndSidesForAllDecksWithCurrentDecksCardBack(), 1);
    EXPECT_EQ(ReadFileBytes(deck0 + "/ba.tga"), ReadFileBytes(deck1 + "/ba.tga"));
    EXPECT_EQ(ReadFileBytes(deck0 + "/ds.tga"), ReadFileBytes(deck1 + "/ds.tga"));
    // Decks never generated get nothing.
    EXPECT_FALSE(FileExistsAt(gen / ("2Cols/" + std::string(c.DecksGetDeckNameDesktop(2)) + "/ba.tga")));
    EXPECT_EQ(std::string(c.GenerateGetGeneratedCardsPath()), deck1);
  }
  ASSERT_EQ(chdir(old_dir), 0);
}
