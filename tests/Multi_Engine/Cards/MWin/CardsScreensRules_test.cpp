// The deck screens' rules: back panel geometry, deck page buttons, the
// generator's shown and enabled controls, the settle rule, the file watch on
// a set clock, and the outside editor started without a shell.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "CardsScreensRules.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"

namespace {

// Ids are compared by their text, not by pointer, because std::string's == reads the characters,
// so a literal here matches an id built elsewhere. The id must not be null.
bool Has(const std::vector<std::string>& v, const char* id) { return std::find(v.begin(), v.end(), id) != v.end(); }

}  // namespace

TEST(DecksScreenRules, BackPanelGeometry) {
  // The area starts 10 below the set bar (20 + 27 + 10 = 57) and ends 10 above the background's
  // bottom edge (57 + 255 = 312, against 10 + 312 = 322).
  const Dimension bg{88, 10, 465, 312}, set{99, 20, 443, 27};
  DecksBackPanel p;
  DecksLayOutBackPanel(&bg, &set, &p);
  EXPECT_FLOAT_EQ(p.area.x, 98);
  EXPECT_FLOAT_EQ(p.area.y, 57);
  EXPECT_FLOAT_EQ(p.area.width, 445);
  EXPECT_FLOAT_EQ(p.area.height, 255);
  // Eight cells with gaps of 5 and a margin of 12.5 at both ends fill the area: 8 * 48.125 + 7 * 5
  // + 25 = 445. Down the panel, 4 * 53.75 + 3 * 5 + 25 = 255.
  EXPECT_FLOAT_EQ(p.cell_w, 48.125f);
  EXPECT_FLOAT_EQ(p.cell_h, 53.75f);
  // Slots run left to right, eight to a row, so the column is slot % 8 and the row slot / 8: slot
  // 31 is column 7, row 3. The steps of 53.125 and 58.75 are the cell size plus the gap of 5.
  struct Case {
    int slot;
    float x, y;
  } cases[] = {{0, 110.5f, 69.5f}, {7, 110.5f + 7 * 53.125f, 69.5f}, {8, 110.5f, 69.5f + 58.75f},
               {31, 110.5f + 7 * 53.125f, 69.5f + 3 * 58.75f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(p.slot[c.slot].x, c.x) << c.slot;
    EXPECT_FLOAT_EQ(p.slot[c.slot].y, c.y) << c.slot;
  }
  // Own-back buttons: a third of the cell width in the bottom-right corner, slots 20..31 only.
  EXPECT_FLOAT_EQ(p.own_button[19].width, 0);
  EXPECT_FLOAT_EQ(p.own_button[20].width, 48.125f / 3);
  // The button is placed from its far edges, so its right and bottom edges must meet those of the
  // slot whatever size the button has.
  EXPECT_FLOAT_EQ(p.own_button[20].x + p.own_button[20].width, p.slot[20].x + p.slot[20].width);
  EXPECT_FLOAT_EQ(p.own_button[20].y + p.own_button[20].height, p.slot[20].y + p.slot[20].height);
  const Dimension frame = DecksChosenBackFrame(&p, 5);
  // The frame stands out by 2 at the left and right and by 3 at the top and bottom, which is why
  // the width grows by 4 and the height by 6.
  EXPECT_FLOAT_EQ(frame.x, p.slot[5].x - 2);
  EXPECT_FLOAT_EQ(frame.y, p.slot[5].y - 3);
  EXPECT_FLOAT_EQ(frame.width, p.cell_w + 4);
  EXPECT_FLOAT_EQ(frame.height, p.cell_h + 6);
  // A back number outside the slots frames slot 0.
  EXPECT_FLOAT_EQ(DecksChosenBackFrame(&p, 40).x, p.slot[0].x - 2);
}

// A new deck is allowed below 50 decks. Edit, delete and upload go together and need a deck number
// from standard up to decks - 1: with 3 decks of which 2 are standard, only deck 2 qualifies, and
// deck 3 is past the end.
TEST(DecksScreenRules, PageButtons) {
  struct Case {
    int decks, standard, deck;
    char new_on, own;
  } cases[] = {{49, 2, 0, 1, 0}, {50, 2, 0, 0, 0}, {50, 2, 49, 0, 1}, {3, 2, 2, 1, 1}, {3, 2, 1, 1, 0},
               {3, 2, 3, 1, 0}};
  for (const Case& c : cases) {
    const DecksPageButtons b = DecksGetPageButtons(c.decks, c.standard, c.deck);
    EXPECT_EQ(b.new_on, c.new_on) << c.decks << " " << c.deck;
    EXPECT_EQ(b.edit_on, c.own);
    EXPECT_EQ(b.delete_on, c.own);
    EXPECT_EQ(b.upload_on, c.own);
  }
}

TEST(DeckGenRules, PreviewTables) {
  // One count per selection, in selection order. The loop below indexes this array up to
  // DECKGEN_NUM_SELECTIONS, so a new selection needs an entry here too.
  const int counts[] = {4, 2, 6, 4, 13, 4, 4, 4, 4};
  for (int s = 0; s < DECKGEN_NUM_SELECTIONS; s++) EXPECT_EQ(DeckGenGetNumPreviewCards(s), counts[s]);
  EXPECT_STREQ(DeckGenGetPreviewCard(0, 3), "kh");
  EXPECT_STREQ(DeckGenGetPreviewCard(4, 12), "ks");
  // Selection 1 has two preview cards, so index 2 is the first one past its end and must give an
  // empty string.
  EXPECT_STREQ(DeckGenGetPreviewCard(1, 2), "");
  // Selection 0 has no element of its own, which is reported as -1.
  EXPECT_EQ(DeckGenGetSelectionElement(0), -1);
  EXPECT_EQ(DeckGenGetSelectionElement(8), CARDS_ELEMENT_JACKS);
}

TEST(DeckGenRules, ShownAndEnabledControls) {
  struct Case {
    const char* what;
    int selection;
    // Only the rows for selections 2, 5 and 8 pass this on to the deck choices; for the others the
    // switch below ignores it.
    int own_type;  // element type of the selection's element
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*tweak)(CardsGenSettings*, CardsDeckChoices*);
    char four;
    // These lists name samples, not the full set: a control missing from all three is not checked
    // for its state.
    std::vector<const char*> shown_enabled, shown_disabled, hidden;
  };
  auto none = [](CardsGenSettings*, CardsDeckChoices*) {};
  const std::vector<Case> cases = {
      {"pips on", 0, 0, none, 0, {"MainPipW", "SidePipsH"}, {}, {"ElemName", "SysShape", "Kings"}},
      {"pips off", 0, 0,
       [](CardsGenSettings* s, CardsDeckChoices*) {
         // With the pips off, their type controls stay usable while the position controls remain
         // on show but disabled.
         s->main_pips_on = 0;
         s->side_pips_on = 0;
       },
       0, {"MainPipsType", "SidePipsType"}, {"MainPipsY", "SidePipsX"}, {}},
      {"shape", 1, 0, none, 0, {"SysShape", "ShapeText"}, {}, {"Shape", "ElemName", "EditElem"}},
      {"standard base", 2, 0, none, 0, {"SysBase", "Base"}, {}, {"ElemName", "EditElem"}},
      {"own base", 2, 1, [](CardsGenSettings* s, CardsDeckChoices*) { s->use_base_col = 1; }, 0,
       {"ElemName", "EditElem", "BaseCol"}, {}, {"SysBase"}},
      {"base colour off", 2, 0, [](CardsGenSettings* s, CardsDeckChoices*) { s->use_base_col = 0; }, 0,
       {"UseBaseCol"}, {"BaseCol"}, {}},
      {"suits two colours", 3, 0, [](CardsGenSettings* s, CardsDeckChoices*) { s->suits_no_colours = 0; }, 0,
       {"HeartsCol", "SpadesCol"}, {"DiamondsCol", "ClubsCol"}, {"DiamondsLock", "ClubsLock"}},
      {"suits four colours", 3, 0, [](CardsGenSettings* s, CardsDeckChoices*) { s->suits_no_colours = 0; }, 1,
       {"HeartsCol", "DiamondsCol", "ClubsCol"}, {}, {"ClubsLock"}},
      {"suits keep colours", 3, 0, [](CardsGenSettings* s, CardsDeckChoices*) { s->suits_no_colours = 1; }, 1,
       {"SuitCols"}, {"HeartsCol", "SpadesCol", "DiamondsCol", "ClubsCol"}, {}},
      {"ranks off", 4, 0, [](CardsGenSettings* s, CardsDeckChoices*) { s->ranks_on = 0; }, 0, {"RanksOn"},
       {"RankX", "RankH"}, {}},
      {"standard aces", 5, 0, none, 0, {"Aces", "SysAces"}, {"AcesCenterPip", "AcesCenterPipText"}, {}},
      {"own aces", 5, 2, none, 0, {"AcesCenterPip", "EditElem"}, {}, {"SysAces"}},
      {"queens", 7, 0, none, 0, {"SysQueens", "QueensText", "Queens", "CourtPipsH"}, {},
       {"SysKings", "Kings", "JacksText", "ElemName"}},
      {"own jacks", 8, 1, none, 0, {"Jacks", "JacksText", "ElemName"}, {}, {"SysJacks", "SysQueens", "Kings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CardsGenSettings s = m_default_gen_settings;
    CardsDeckChoices d = m_default_deck_settings;
    // A known starting state, so that the shipped defaults for these fields cannot decide a
    // result. Colour options are not set here; the rows that depend on them set them in their
    // tweak.
    s.main_pips_on = s.side_pips_on = s.ranks_on = 1;
    d.base_type = d.suits_type = d.ranks_type = d.aces_type = d.kings_type = d.queens_type = d.jacks_type = 0;
    switch (c.selection) {
      case 2: d.base_type = c.own_type; break;
      case 5: d.aces_type = c.own_type; break;
      case 8: d.jacks_type = c.own_type; break;
      default: break;
    }
    // The tweak must run after the common values are set, or a row such as "ranks off" would have
    // its change overwritten.
    c.tweak(&s, &d);
    const DeckGenControlState st = DeckGenGetControlState(c.selection, &d, &s, c.four);
    for (const char* id : c.shown_enabled) {
      EXPECT_TRUE(Has(st.shown, id)) << id;
      EXPECT_TRUE(Has(st.enabled, id)) << id;
    }
    for (const char* id : c.shown_disabled) {
      EXPECT_TRUE(Has(st.shown, id)) << id;
      EXPECT_FALSE(Has(st.enabled, id)) << id;
    }
    for (const char* id : c.hidden) EXPECT_FALSE(Has(st.shown, id)) << id;
    // Only the current panel's controls (and the element picture's) show.
    for (const std::string& id : st.shown) {
      // The id list is not asked for by selection, so this catches ids unknown to the panels; the
      // hidden lists above cover controls that belong to another selection.
      EXPECT_TRUE(Has(DeckGenGetPanelControlIds(), id.c_str()) || id == "ElemName" || id == "EditElem") << id;
    }
  }
}

TEST(DeckGenRules, SettleSkipsDragSteps) {
  // The braces zero the fields, so the first check sees neither a held scrollbar nor a colour
  // change.
  MWinButtonCallbackInfo info{};
  EXPECT_EQ(DeckGenIsSettled(&info, 0), 1);  // a click, an arrow, a key, a release
  info.scrollbar = 1;
  EXPECT_EQ(DeckGenIsSettled(&info, 0), 0);  // thumb held
  info.scrollbar = 0;
  info.colour = 1;
  EXPECT_EQ(DeckGenIsSettled(&info, 1), 0);  // colour slider held
  EXPECT_EQ(DeckGenIsSettled(nullptr, 0), 1);
  EXPECT_EQ(DeckGenIsSettled(nullptr, 1), 0);  // the base colour needs information
}

TEST(DeckGenRules, FileWatchReportsOneChangeWithinASecond) {
  TempDir dir;
  const std::string pic = dir / "Kings.png";
  WriteFileBytes(pic, "one");
  // Sets the access and modification times to a whole second, so the test need not wait for real
  // time to pass. The ASSERT leaves only this lambda, not the test.
  auto set_time = [&](time_t t) {
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, pic.c_str(), times, 0), 0);
  };
  set_time(1000000);
  // The clock is a global shared with other tests, so it is put back at the end.
  const double saved_clock = eng_main_current_time;
  eng_main_current_time = 50.0;
  DeckGenFileWatch w;
  w.Reset(pic.c_str());
  EXPECT_EQ(w.GetStoredTime(), 1000000u);
  EXPECT_EQ(w.Tick(pic.c_str()), 0);  // the first frame checks: no change
  set_time(1000005);                   // saved in the editor
  eng_main_current_time = 50.5;
  EXPECT_EQ(w.Tick(pic.c_str()), 0);  // not yet a second
  // Exactly one second after the check at 50.0, so the interval counts as over at 1.0, not only
  // beyond it. The report also stores 1000005, which keeps the check at 52.0 quiet.
  eng_main_current_time = 51.0;
  EXPECT_EQ(w.Tick(pic.c_str()), 1);  // within the second
  eng_main_current_time = 52.0;
  EXPECT_EQ(w.Tick(pic.c_str()), 0);  // once only
  // An older time is a change too; a reset takes the new time as the base.
  set_time(999000);
  // The reset stores 999000, so the tick at 53.0 finds the file's time equal to the stored one.
  w.Reset(pic.c_str());
  eng_main_current_time = 53.0;
  EXPECT_EQ(w.Tick(pic.c_str()), 0);
  eng_main_current_time = saved_clock;
}

TEST(DeckGenRules, EditorStartsWithAnArgumentVector) {
  const std::vector<std::string> chosen = {"/usr/bin/gimp", "/d/My Deck/Kings.png"};
  // Program and path are separate entries, so the space in "My Deck" needs no quoting. An empty
  // program name falls back to xdg-open.
  EXPECT_EQ(DeckGenEditorArguments("/usr/bin/gimp", "/d/My Deck/Kings.png"), chosen);
  const std::vector<std::string> fallback = {"xdg-open", "/d/Kings.png"};
  EXPECT_EQ(DeckGenEditorArguments("", "/d/Kings.png"), fallback);
  // Quotes and command substitution in a deck's path stay one argument.
  TempDir dir;
  const std::string odd = dir / "a\" $(touch x) `y`.png";
  // touch stands in for an editor: it creates the file it is given, so a file with exactly this
  // name shows that the path arrived whole. The return value of 1 reports the start, not the end,
  // of the program, hence the wait below.
  ASSERT_EQ(DeckGenOpenInEditor("touch", odd.c_str()), 1);
  // Up to 60 s: the editor is started apart, late on a loaded machine.
  for (int i = 0; i < 6000 && !FileExistsAt(odd); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(FileExistsAt(odd));
  EXPECT_FALSE(FileExistsAt(dir / "x"));
  // A program that cannot be started and an empty path both return 0.
  EXPECT_EQ(DeckGenOpenInEditor("fh-no-such-editor", odd.c_str()), 0);
  EXPECT_EQ(DeckGenOpenInEditor("touch", ""), 0);
}
