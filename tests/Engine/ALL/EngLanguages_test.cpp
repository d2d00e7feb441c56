/*
 * Runs the language texts through their whole life: three folders are registered, the files are
 * read, and tokens are looked up, filled with arguments, added and translated. EngLanguagesTest
 * gives each test a temporary working folder, since the library opens its files by relative path,
 * and Write fills it with small text files. StartAll holds the order the library is used in: init,
 * add the common folder, add the cards folder, finish. The loaded languages are global state, so
 * the fixture clears them before and after each test.
 */
#include "EngLanguages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngTestFiles.h"

namespace {

// Works inside a temporary folder holding the three texts folders.
class EngLanguagesTest : public ::testing::Test {
 protected:
  // The old folder is remembered before changing into the new one. Clearing the languages at the
  // end keeps a test from seeing texts loaded by an earlier one.
  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd_, sizeof(old_cwd_)), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    for (const char* f : {"Texts", "CommonTexts", "CardsTexts"}) MakeDirs(dir_ / f);
    EngLanguagesExit();
  }
  // Leaves the temporary folder before dir_ is destroyed, so the process is not left standing in a
  // folder that may be gone.
  void TearDown() override {
    EngLanguagesExit();
    ASSERT_EQ(chdir(old_cwd_), 0);
  }
  void Write(const std::string& file, const std::string& text) { WriteFileBytes(dir_ / file, text); }
  // Reports failure of the first and last steps. The results of the two add calls are ignored here
  // and checked in a separate test.
  char StartAll(const char* language, char english_only) {
    if (!EngLanguagesInit("./Texts", language, english_only)) return 0;
    EngLanguagesInitAddCommonTextsPath();
    EngLanguagesInitAddCardsTextsPath();
    return EngLanguagesInitFinished();
  }
  std::string Sub(const char* token, eint n) { return EngLanguagesGetString(token, n); }

  TempDir dir_;
  char old_cwd_[4096];
};

// One line for each parsing rule: a comment, a section, sub texts split by #, a doubled #, an
// escaped line break, an empty first sub text, an empty token, a line with no separator, a leading
// space and a second equals sign.
const char kEnglishTexts[] =
    "Language=English\r\nFlagCountryCode=GB\r\n"
    "; a comment=not a token\r\n[Section]=no\r\n"
    "A=x#y#z\r\nB=x##y#z\r\nC=x\\ny\r\nD=#b\r\n=bad\r\nno separator\r\n"
    " A=1\r\nE=a=b\r\nShared=from Texts\r\nArgs=%1 of %2\r\nTwice=%1 and %1\r\nThree=%3-%2-%1\r\n";

}  // namespace

TEST_F(EngLanguagesTest, LineRulesAndSubTexts) {
  // Sizes around the limits: a token of 63 characters is kept and one of 64 is dropped, as is a
  // line of 2 + 4094 = 4096 characters.
  std::string t63(63, 't'), t64(64, 'u'), longline = "L=" + std::string(4094, 'l');
  Write("Texts/English.txt", kEnglishTexts + t63 + "=63\r\n" + t64 + "=64\r\n" + longline + "\r\n");
  Write("Texts/French.txt", "Language=Fran\xC3\xA7" "ais\r\nFlagCountryCode=FR\r\n");
  Write("CommonTexts/English.txt", "Shared=from Common\r\nCommonOnly=c\r\n");
  Write("CardsTexts/English.txt", "CardOnly=d\r\n");
  ASSERT_TRUE(StartAll(nullptr, 1));
  // The French file is in the folder but is left out because english_only is 1.
  EXPECT_EQ(EngLanguagesGetNumberOfLanguages(), 1);  // English only
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageNameNative(), "English");
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageFlagCode(), "GB");
  EXPECT_TRUE(EngLangIsCurrentLangEnglish());

  eint n = 0;
  EXPECT_GE(EngLanguagesGetTokenNumAndNumSubTextsForToken("A", &n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Sub("A", 0) + Sub("A", 1) + Sub("A", 2), "xyz");
  // A doubled # stands for a literal one and does not split, so "x##y#z" has two parts, "x#y" and
  // "z".
  EXPECT_EQ(Sub("B", 0), "x#y");
  EXPECT_EQ(Sub("B", 1), "z");
  EXPECT_EQ(Sub("C", 0), "x\ny");
  EXPECT_EQ(Sub("D", 0), "");
  EXPECT_EQ(Sub("D", 1), "b");
  EXPECT_EQ(Sub(" A", 0), "1");  // nothing is trimmed
  // The line is split at its first equals sign, and later ones belong to the text.
  EXPECT_EQ(Sub("E", 0), "a=b");
  EXPECT_EQ(Sub(t63.c_str(), 0), "63");
  EXPECT_FALSE(EngLangTokenExists(t64.c_str()));
  EXPECT_FALSE(EngLangTokenExists("L"));
  EXPECT_FALSE(EngLangTokenExists("; a comment"));
  EXPECT_FALSE(EngLangTokenExists("[Section]"));
  EXPECT_TRUE(EngLangTokenExists("A", 2));
  // Sub texts are counted from zero, so "x#y#z" has 0 to 2.
  EXPECT_FALSE(EngLangTokenExists("A", 3));

  // The first folder wins; later folders add their own tokens.
  EXPECT_STREQ(EngLanguagesGetString("Shared"), "from Texts");
  // "Shared" is in both Texts and CommonTexts, and the folder registered first supplies it.
  EXPECT_STREQ(EngLanguagesGetString("CommonOnly"), "c");
  EXPECT_STREQ(EngLanguagesGetString("CardOnly"), "d");

  // A missing token: the English default quietly, or "" with a message.
  LogReset();
  EXPECT_STREQ(EngLanguagesGetStringIfExists("Missing_Token", "Default text"), "Default text");
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_STREQ(EngLanguagesGetStringIfExists("CardOnly", "Default text"), "d");
  EXPECT_STREQ(EngLanguagesGetString("Missing_Token"), "");
  EXPECT_TRUE(LogContains("Token not found [Missing_Token]."));
  EXPECT_TRUE(LogContains("Token <Missing_Token:0> not found"));
  // A token that exists but lacks the sub text also gives an empty string, with a different
  // message from that of a missing token.
  EXPECT_STREQ(EngLanguagesGetString("A", 5), "");
  EXPECT_TRUE(LogContains("Invalid sub text num 5 for token <A>"));
}

TEST_F(EngLanguagesTest, ArgumentsReplaceTheFirstPlaceholders) {
  Write("Texts/English.txt", kEnglishTexts);
  Write("CommonTexts/English.txt", "");
  Write("CardsTexts/English.txt", "");
  ASSERT_TRUE(StartAll("English", 1));
  char out[64];
  EXPECT_TRUE(EngLanguagesSetStringFromTokenWith2Args("Args", "3", "7", out, sizeof(out)));
  EXPECT_STREQ(out, "3 of 7");
  EXPECT_TRUE(EngLanguagesSetStringFromTokenWithArg("Twice", "x", out, sizeof(out)));
  // One argument replaces one placeholder, so the second %1 stays in the output.
  EXPECT_STREQ(out, "x and %1");
  EXPECT_TRUE(EngLanguagesSetStringFromTokenWith3Args("Three", "a", "b", "c", out, sizeof(out)));
  // Placeholders are matched by number, not by position: %3 comes first in the text and receives
  // the third argument.
  EXPECT_STREQ(out, "c-b-a");
  LogReset();
  // The length check uses the template as it stands, placeholders included: "%1 of %2" has 8
  // characters and 17 - 5 - 5 leaves 7. The call is refused although the finished text, 14
  // characters and a terminator, would fit.
  EXPECT_FALSE(EngLanguagesSetStringFromTokenWith2Args("Args", "12345", "67890", out, 17));
  EXPECT_TRUE(LogContains("Lengths not ok (8 > 17 - 5 - 5)"));
  // This form makes its own room, so there is no size to pass, and the caller frees the result.
  char* heap = EngLanguagesAllocAndSetStringFromTokenWith2Args("Args", "long argument", "another");
  ASSERT_NE(heap, nullptr);
  EXPECT_STREQ(heap, "long argument of another");
  EngFree(heap, 1, "t");
  EXPECT_EQ(EngLanguagesAllocAndSetStringFromTokenWithArg(nullptr, "x"), nullptr);

  char* escaped = EngLangChangeNewLinesToSlashNsInString("a\r\nb\n");
  // Both \r\n and a lone \n become the two characters backslash and n, so the text fits on one
  // line of a file.
  EXPECT_STREQ(escaped, "a\\nb\\n");
  EngFree(escaped, 1, "t");

  // The new token works at once through the returned index and is also written to the English file
  // in Texts.
  eint added = EngLanguagesAddTokenAndTextToAppTexts("New_Token", "Brand new");
  ASSERT_GE(added, 0);
  EXPECT_STREQ(EngLanguagesGetString(added), "Brand new");
  EXPECT_NE(ReadFileBytes(dir_ / "Texts/English.txt").find("New_Token=Brand new\r\n"), std::string::npos);
}

TEST_F(EngLanguagesTest, MissingCardsFileKeepsTheFirstTwoFolders) {
  Write("Texts/English.txt", kEnglishTexts);
  Write("CommonTexts/English.txt", "CommonOnly=c\r\n");
  ASSERT_TRUE(EngLanguagesInit("./Texts", nullptr, 1));
  EXPECT_TRUE(EngLanguagesInitAddCommonTextsPath());
  EXPECT_TRUE(EngLanguagesInitAddCardsTextsPath());
  // Registering a folder a second time fails and is logged; the first registration stays in force.
  EXPECT_FALSE(EngLanguagesInitAddCommonTextsPath());  // already present
  EXPECT_TRUE(LogContains("Path already present <CommonTexts>"));
  LogReset();
  // Finishing reports the missing cards file, yet texts read from the other two folders remain
  // usable. A false result therefore does not mean that nothing was loaded.
  EXPECT_FALSE(EngLanguagesInitFinished());
  EXPECT_TRUE(LogContains("Could not open file <CardsTexts/English.txt>"));
  EXPECT_STREQ(EngLanguagesGetString("CommonOnly"), "c");
  EXPECT_STREQ(EngLanguagesGetString("A"), "x");
}

TEST_F(EngLanguagesTest, TranslationsConvertAndFallBackToEnglish) {
  Write("Texts/English.txt", kEnglishTexts);
  Write("CommonTexts/English.txt", "CommonOnly=c\r\n");
  Write("CardsTexts/English.txt", "CardOnly=d\r\n");
  // The literal is split after \xA7 because the "a" that follows is a hex digit and would be read
  // as part of the escape.
  Write("Texts/French.txt", "Language=Fran\xC3\xA7" "ais\r\nFlagCountryCode=FR\r\nA=Caf\xC3\xA9\r\nPlain=abc\r\n");
  Write("CommonTexts/French.txt", "CommonOnly=commun\r\n");
  Write("CardsTexts/French.txt", "");
  // The language is found although the name is given in lower case.
  ASSERT_TRUE(StartAll("french", 0));
  EXPECT_EQ(EngLanguagesGetNumberOfLanguages(), 2);
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageNameInEnglish(), "French");
  // Texts are stored in UTF-8 and handed out in Latin-1, so C3 A7 becomes the single byte E7.
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageNameNative(), "Fran\xE7" "ais");
  EXPECT_FALSE(EngLangIsCurrentLangEnglish());
  EXPECT_STREQ(EngLanguagesGetString("A"), "Caf\xE9");
  EXPECT_STREQ(EngLanguagesGetString("Plain"), "abc");
  EXPECT_STREQ(EngLanguagesGetString("CommonOnly"), "commun");

  // Not translated: taken from English, once.
  eint english_index = EngLanguagesGetTokenNumForToken("Args", 1);
  // The fallback applies when the current language is not number 0. The first lookup takes the
  // English text over and logs it, and the second must return the same index without adding
  // another entry.
  if (EngLanguagesGetCurrentLanguageNumber() != 0) {
    ASSERT_GE(english_index, 0);
    EXPECT_STREQ(EngLanguagesGetString(english_index), "%1 of %2");
    EXPECT_TRUE(LogContains("Token <Args:0> not translated"));
    EXPECT_EQ(EngLanguagesGetTokenNumForToken("Args", 0), english_index);
  }
  EXPECT_STREQ(EngLanguagesGetStringIfExists("Nowhere", "Default"), "Default");

  ASSERT_TRUE(EngLanguagesSetCurrentLanguage("English"));
  EXPECT_TRUE(EngLangIsCurrentLangEnglish());
  EXPECT_STREQ(EngLanguagesGetString("A"), "x");
  // Two languages are loaded, so number 7 is out of range and is refused with a message.
  EXPECT_FALSE(EngLanguagesSetCurrentLanguage(7));
  EXPECT_TRUE(LogContains("Bad lang num 7."));
  char name[64] = "";
  // With 1 as the second argument the name is filled in; with 0 the call below reports false.
  EXPECT_TRUE(EngLanguagesSetLangNameStringToEnglish(name, 1, 0));
  EXPECT_STREQ(name, "English");
  EXPECT_FALSE(EngLanguagesSetLangNameStringToEnglish(name, 0, 0));
}

TEST_F(EngLanguagesTest, ShippedLanguageFilesLoad) {
  // Switches from the temporary folder to the real resources, so this test depends on the shipped
  // files. TearDown still returns to the old folder.
  ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  LogReset();
  ASSERT_TRUE(StartAll("English", 1));
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageNameNative(), "English");
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageFlagCode(), "GB");
  EXPECT_STREQ(EngLanguagesGetStringIfExists("Misc_GoOnline", ""), "Go Online ?");
  // Catches shipped files that load but log an error on the way, which the result of StartAll
  // alone might not show.
  EXPECT_FALSE(LogContains("ERROR"));
}
