// The rules screen's variations, the rules as text and the info popups.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngLanguages.h"
#include "GameRulesRecord.h"
#include "HelpScreen.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"
#include "RulesScreen.h"

namespace {

// Checks how the leading rule bytes map to a named variation and back, how rules are spelled out
// as text, and how the info texts read and sit in their popup. The cases build their rules from
// raw bytes with Make, which zeroes the record first: bytes left out of a list read as 0 and two
// whole records can be compared with memcmp. A list must fit in the record. The tests on the
// RulesText fixture share one load of the English language files; the plain tests do not ask for
// it.
GameRules Make(std::initializer_list<int> bytes) {
  GameRules r;
  memset(&r, 0, sizeof(r));
  unsigned char* p = reinterpret_cast<unsigned char*>(&r);
  int i = 0;
  for (int b : bytes) p[i++] = static_cast<unsigned char>(b);
  return r;
}

class RulesText : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The language files are named by a relative path, so
  // the process moves into the resource folder for the load; the old folder is kept first, because
  // the way back is lost after chdir.
  static void SetUpTestSuite() {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    // An unset and an empty variable both fall back to "Resources" under the current folder.
    const char* res = std::getenv("FH_RESOURCE_DIR");
    ASSERT_EQ(chdir(res && res[0] ? res : "Resources"), 0);
    ASSERT_TRUE(EngLanguagesInit("./Texts", "English", 1));
    ASSERT_TRUE(EngLanguagesInitAddCommonTextsPath());
    EngLanguagesInitFinished();
    // The working directory belongs to the whole process, so later tests would look up their
    // relative paths in the resource folder without this.
    ASSERT_EQ(chdir(old), 0);
  }
  static void TearDownTestSuite() { EngLanguagesExit(); }
};

// The first two rows differ only in byte 0, the game length, and both give 0: length does not
// count towards the variation. Byte 3, the queen rule, separates 0 from 5 in the third row, yet
// with the black maria bytes either value gives 2. Rules that fit no named variation give 5.
TEST(RulesVariation, MatchesTheVariationTable) {
  const struct {
    const char* label;
    GameRules rules;
    int variation;
  } cases[] = {
      {"new player's rules are standard", Make({2, 0, 1, 1, 0, 0, 0, 0, 0}), 0},
      {"standard, any length", Make({0, 0, 1, 1, 0, 0, 0, 0, 0}), 0},
      {"the queen not breaking hearts", Make({2, 0, 1, 0, 0, 0, 0, 0, 0}), 5},
      {"spot", Make({1, 1, 1, 1, 0, 0, 0, 0, 0}), 1},
      {"black maria", Make({2, 1, 0, 0, 0, 1, 1, 1, 0}), 2},
      {"black maria ignores the queen rule", Make({2, 1, 0, 1, 0, 1, 1, 1, 0}), 2},
      {"omnibus", Make({2, 0, 1, 1, 1, 0, 0, 0, 0}), 3},
      {"omnibus spot", Make({2, 1, 1, 1, 1, 0, 0, 0, 0}), 4},
      {"ten of diamonds bonus", Make({2, 0, 1, 1, 2, 0, 0, 0, 0}), 5},
      {"new moon", Make({2, 0, 1, 0, 0, 0, 0, 0, 1}), 5},
      {"spare bytes do not count", Make({2, 0, 1, 1, 0, 0, 0, 0, 0, 9, 9}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RulesVariationFromRules(&c.rules), c.variation) << c.label;
}

TEST(RulesVariation, AVariationRewritesBytesOneToEightOnly) {
  // The start values differ from variation 1 in bytes 1, 2, 3, 4, 5, 6, 7 and 8, so each of them
  // has to be written. Byte 0 keeps its 1 and the bytes from 9 on keep their 7s.
  GameRules r = Make({1, 0, 0, 0, 2, 1, 1, 2, 2, 7, 7, 7, 7, 7, 7, 7, 7});
  ASSERT_EQ(RulesApplyVariation(&r, 1), 1);
  const GameRules want = Make({1, 1, 1, 1, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7});
  EXPECT_EQ(memcmp(&r, &want, sizeof(r)), 0);
  EXPECT_EQ(RulesVariationFromRules(&r), 1);
  EXPECT_EQ(RulesApplyVariation(&r, 5), 0);  // "Custom" changes nothing
  EXPECT_EQ(RulesApplyVariation(&r, -1), 0);
  // Compared again because a return of 0 alone would not show that the two refused calls left the
  // record as it was.
  EXPECT_EQ(memcmp(&r, &want, sizeof(r)), 0);
}

// A '#' in the language file separates a text's parts: the refused-name
// message doubles it and so lists every refused character.
TEST_F(RulesText, TheRefusedNameMessageListsEveryCharacter) {
  const std::string text = EngLanguagesGetString("UserNew_InvalidPlayerName");
  EXPECT_NE(text.find("' \" @ # $ % ^ & * ( ) _ + ! ? , ; : < > / | [ ] { } and the backslash."), std::string::npos)
      << text;
}

// Together the two cases give every rule byte but the queen's two different values. After the
// length and variation, the lines follow the byte order: in the first case bytes 1 to 3 are 1, 1,
// 1 and read Spot, Yes, Yes, and the zeros after them read Off, No, Two of Clubs, Alternate and
// Old Moon.
TEST_F(RulesText, PlainAndScriptTextsOfTheRules) {
  const GameRules spot = Make({2, 1, 1, 1, 0, 0, 0, 0, 0});
  EXPECT_EQ(RulesTextFor(&spot, 0),
            "Game length: 500\n"
            "\n"
            "Variation: Spot Hearts\n"
            "\n"
            "Penalty points: Spot\n"
            "Hearts must be broken: Yes\n"
            "QS breaks hearts: Yes\n"
            "Bonus card: Off\n"
            "Play point card in first trick: No\n"
            "Starter: Two of Clubs\n"
            "Passing: Alternate\n"
            "Shoot The Moon scoring: Old Moon");
  // Without the hearts-broken rule there is no queen line.
  const GameRules maria = Make({0, 1, 0, 1, 2, 1, 1, 1, 2});
  // With 1 as second argument each label stands between <1< and >2> and its value follows; an
  // empty line keeps the marks with nothing between them. The space after 200 is part of the
  // expected text. Byte 3 is 1 here but byte 2 is 0, so the queen line is dropped.
  EXPECT_EQ(RulesTextFor(&maria, 1),
            "<1<Game length: >2>200 \n"
            "<1<>2>\n"
            "<1<Variation: >2>Custom\n"
            "<1<>2>\n"
            "<1<Penalty points: >2>Spot\n"
            "<1<Hearts must be broken: >2>No\n"
            "<1<Bonus card: >2>Ten of Diamonds\n"
            "<1<Play point card in first trick: >2>Yes\n"
            "<1<Starter: >2>Player on Dealer's Left\n"
            "<1<Passing: >2>Left\n"
            "<1<Shoot The Moon scoring: >2>Ask");
}

TEST(RulesInfo, TextsKeepTheirWordingAndTheFirstTrickTextMatchesTheControl) {
  EXPECT_NE(std::string(RulesInfoText(9)).find("Choose the number of points"), std::string::npos);
  EXPECT_NE(std::string(RulesInfoText(8)).find("Players are asked"), std::string::npos);
  EXPECT_NE(std::string(RulesInfoText(5)).find("can be played in the first trick"), std::string::npos);
  // Alternate passing has a hand without a pass (left, right, across, none).
  EXPECT_NE(std::string(RulesInfoText(7)).find("For the next deal cards are not passed at all."), std::string::npos);
  // Numbers just outside 1 to 9 give an empty string, not a null pointer, which EXPECT_STREQ would
  // tell apart.
  EXPECT_STREQ(RulesInfoText(0), "");
  EXPECT_STREQ(RulesInfoText(10), "");
}

// The texts players read say "led" where a card was led, and both the rules
// and How to Play say that a queen of spades that breaks hearts is not led
// before hearts are broken, as the game plays it.
TEST(RulesInfo, TextsSayLedAndTheQueenOfSpadesRule) {
  const struct {
    const char* label;
    std::string text;
    std::vector<const char*> says;
  } cases[] = {
      {"hearts must be broken", RulesInfoText(2), {"a Heart cannot be led until", "A Heart can also be led if"}},
      {"the queen breaks hearts",
       RulesInfoText(3),
       {"the Queen of Spades then cannot be led until Hearts are \"Broken\" either"}},
      {"game length", RulesInfoText(9), {"Choose the number of points that ends the game when a player reaches it."}},
      {"How to Play",
       kHelpText,
       {"This is a group of cards", "the same suit as the first card led if", "highest card of the suit led.",
        "A heart card cannot be led until", "so it cannot be led before hearts are broken either"}},
  };
  for (const auto& c : cases) {
    // Adds the text's label to failures in both inner loops, whose own messages give only the
    // phrase.
    SCOPED_TRACE(c.label);
    for (const char* phrase : c.says) EXPECT_NE(c.text.find(phrase), std::string::npos) << phrase;
    // Every misspelling is looked for in every text, not only where its corrected phrase stands.
    for (const char* typo : {" be lead", "card lead ", "suit lead", "Chooes", "is group", "players hand"}) {
      EXPECT_EQ(c.text.find(typo), std::string::npos) << typo;
    }
  }
}

TEST(RulesInfo, ParagraphAndListTextsAreLeftAligned) {
  MWinTestRoot root;
  MWinScreens screens(root.mwin, 0);
  RulesCC rules(&screens);
  for (int n = 1; n <= 9; n++) {
    // The number goes in as the value 1 to 9, not as a digit character.
    rules.ShowInfoPopup(static_cast<char>(n));
    ASSERT_TRUE(root.mwin->PopupIsOn()) << n;
    const MWinButton* msg = root.mwin->PopupGetState()->msg;
    ASSERT_NE(msg, nullptr) << n;
    EXPECT_STREQ(msg->GetTextP(), RulesInfoText(static_cast<char>(n))) << n;
    // Texts 1, 2, 7 and 8 are the paragraphs and lists; 3, 4, 5, 6 and 9 stay centred.
    const bool left = n == 1 || n == 2 || n == 7 || n == 8;
    EXPECT_EQ(msg->GetTextAlign(), left ? MWIN_ALIGN_LEFT : MWIN_ALIGN_CENTRE) << n;
    // Closed in each round, so that the next PopupIsOn check cannot pass on a popup left from the
    // round before.
    root.mwin->PopupTurnOff();
  }
}

}  // namespace
