// The tournament client: names and texts it accepts, the coded values, the
// list and creation replies, and both requests against the web service.
#include "Tours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Account.h"
#include "Base32.h"
#include "EngEncryption.h"
#include "EngIndexedList.h"
#include "EngMemory.h"
#include "MWinTestRoot.h"
#include "TestStandIns.h"
#include "WebServiceHome.h"

namespace {


// Tests the tournament client from its text helpers up to whole requests. The first three tests
// run tables of input through the name and text checks, the coding and the reply readers, and need
// no service. The service tests send records made by ALeague through a Tours object, then read the
// popup, the log and the fetched list. ALeague zeroes the record first, so the id, the counts and
// the password start empty and a test sets only the fields it is about.
TourInfo ALeague(const char* name) {
  TourInfo t;
  memset(&t, 0, sizeof(t));
  EngSafeStrcpy(t.name, name, sizeof(t.name));
  EngSafeStrcpy(t.desc1, "Friday nights, all welcome!", sizeof(t.desc1));
  t.type = TOURS_TYPE_LEAGUE;
  EngSafeStrcpy(t.settings, "212", sizeof(t.settings));
  return t;
}

}  // namespace

TEST(ToursClient, NamesTextsAndTypes) {
  // A program name has 3 to 16 plain letters or digits: lengths 3 and 16 pass, 2 and 17 fail, and
  // so do a space and an accented letter. Each case gets a new list, so a refused name must leave
  // null and cannot hide behind an earlier one.
  struct NameCase {
    const char* name;
    char ok;
  } names[] = {{"Abc", 1}, {"Hearts2", 1}, {"ABCDEFGHIJKLMNOP", 1}, {"Ab", 0}, {"ABCDEFGHIJKLMNOPQ", 0},
               {"Hea rts", 0}, {"Heärts", 0}, {nullptr, 0}};
  for (const NameCase& c : names) {
    ToursList list;
    EXPECT_EQ(list.SetProgramName(c.name), c.ok) << (c.name ? c.name : "null");
    if (c.ok) {
      EXPECT_STREQ(list.GetProgramName(), c.name);
    } else {
      EXPECT_EQ(list.GetProgramName(), nullptr);
    }
  }
  // Letters, digits and spaces pass without a flag, and punctuation needs allow_extra. A percent
  // sign and a tab are refused even then. Empty text depends on allow_empty alone, while null is
  // refused with both flags set.
  struct TextCase {
    const char* text;
    char allow_empty, allow_extra, ok;
  } texts[] = {
      {"Winter Cup 2", 0, 0, 1}, {"   ", 0, 0, 1},          {"", 0, 1, 0},
      {"", 1, 0, 1},             {"Hi!", 0, 0, 0},          {"Hi! @#$&*()-=_+/:;\"',.<>?", 0, 1, 1},
      {"50%", 0, 1, 0},          {"tab\there", 0, 1, 0},    {nullptr, 1, 1, 0},
  };
  for (const TextCase& c : texts)
    EXPECT_EQ(ToursIsStringValid(c.text, c.allow_empty, c.allow_extra), c.ok) << (c.text ? c.text : "null");
  const char* types[] = {"Cup", "League", "Knockout", "Ladder", "Unknown", "Unknown"};
  // Values 0 to 3 have names; 4 and, below, -1 fall back to Unknown.
  for (int t = 0; t < 5; t++) EXPECT_STREQ(ToursGetTypeAsString(t), types[t]);
  EXPECT_STREQ(ToursGetTypeAsString(-1), "Unknown");
}

TEST(ToursClient, CodedValuesAreBlowfishThenBase32) {
  // Text is padded with zeros to blocks of 8 bytes and each symbol carries 5 bits. Five characters
  // fill one block, 64 bits, which takes 13 symbols; nine need two blocks, 128 bits, which take
  // 26. Empty text still gives one block, and exactly eight characters add no second one.
  struct Case {
    const char* text;
    size_t length;
  } cases[] = {{"abcde", 13}, {"abcdefghi", 26}, {"", 13}, {"12345678", 13}};
  for (const Case& c : cases) {
    char coded[128];
    ASSERT_TRUE(ToursCodeValue(c.text, coded, sizeof(coded))) << c.text;
    EXPECT_EQ(strlen(coded), c.length) << c.text;
    // Decoded through the same alphabet and key: the zero-padded text.
    std::vector<unsigned char> symbols(coded, coded + strlen(coded));
    Base32::Unmap32(symbols.data(), static_cast<int>(symbols.size()), TOURS_DEFAULT_ALPHABET);
    // Rounding down drops the padding bits: 13 symbols hold 65 bits, which makes 8 bytes, and 26
    // hold 130, which makes 16. The decryption below works in place on whole blocks, hence the
    // check that the size divides by 8.
    std::vector<unsigned char> bytes(Base32::GetDecode32Length(static_cast<int>(symbols.size())));
    ASSERT_TRUE(Base32::Decode32(symbols.data(), static_cast<int>(symbols.size()), bytes.data()));
    ASSERT_EQ(bytes.size() % 8, 0u);
    EngEncryptionDecryptDataUsingBlowfishEncryption(TOURS_DEFAULT_KEY, bytes.data(),
                                                    static_cast<EngUInt32>(bytes.size()));
    // A text of whole blocks has no terminator of its own.
    const char* plain = reinterpret_cast<const char*>(bytes.data());
    EXPECT_EQ(std::string(plain, strnlen(plain, bytes.size())), c.text);
  }
  // Nine characters code to 26 symbols, so ten bytes cannot hold them and the call must fail.
  char small[10];
  EXPECT_FALSE(ToursCodeValue("abcdefghi", small, sizeof(small)));
}

TEST(ToursClient, ListAndCreationReplies) {
  EngIndexedList list;
  // The two literals join into one reply. Numbers arrive as quoted text and are converted, and the
  // unknown member in the second entry does not make the reply fail.
  const std::string two =
      R"({"ToursList":[{"id":"4","na":"Spring League","ty":"1","np":"6","gp":"12","se":"212"},)"
      R"({"id":"9","na":"Knock","ty":"2","np":"0","gp":"0","se":"1","extra":"x"}]})";
  ASSERT_TRUE(ToursReadListJson(two.c_str(), &list));
  ASSERT_EQ(list.GetNumEntries(), 2);
  const TourInfo* t = static_cast<const TourInfo*>(list.GetEntryData(0, nullptr));
  EXPECT_EQ(t->id, 4);
  EXPECT_STREQ(t->name, "Spring League");
  EXPECT_EQ(t->type, 1);
  EXPECT_EQ(t->num_players, 6);
  EXPECT_EQ(t->num_games_played, 12);
  EXPECT_STREQ(t->settings, "212");
  // A long name is cut to 63 characters.
  const std::string long_name = R"({"ToursList":[{"id":"1","na":")" + std::string(90, 'n') +
                                R"(","ty":"0","np":"0","gp":"0","se":")" + std::string(40, 's') + R"("}]})";
  ASSERT_TRUE(ToursReadListJson(long_name.c_str(), &list));
  // Reading again replaced the earlier entries, so the pointer is fetched anew. The 40 characters
  // of settings are cut to 31 in the same way as the name.
  t = static_cast<const TourInfo*>(list.GetEntryData(0, nullptr));
  EXPECT_EQ(strlen(t->name), 63u);
  EXPECT_EQ(strlen(t->settings), 31u);

  for (const char* bad : {"", "[]", "{}", R"({"ToursList":{}})", R"({"ToursList":[1]})",
                          R"({"ToursList":[{"id":4,"na":"a","ty":"1","np":"0","gp":"0","se":"1"}]})",
                          R"({"ToursList":[{"id":"4","na":"a","ty":"x","np":"0","gp":"0","se":"1"}]})",
                          R"({"ToursList":[{"id":"4","na":"a","ty":"1","np":"0","gp":"0"}]})", "{bad"}) {
    // Refills the list with two entries before each bad reply, so that a count of 0 shows the
    // failed read emptied it. Among the bad replies are an id without quotes, a type that is no
    // number and an entry without settings.
    ASSERT_TRUE(ToursReadListJson(two.c_str(), &list));
    LogReset();
    EXPECT_FALSE(ToursReadListJson(bad, &list)) << bad;
    EXPECT_EQ(list.GetNumEntries(), 0) << bad;
    EXPECT_TRUE(LogContains("json::Exception")) << bad;
  }
  // The match is exact: a Y needs a number after it to count as created, and one extra character
  // after X EXISTS makes the reply unexpected.
  struct Reply {
    const char* text;
    ToursCreateResult result;
  } replies[] = {{"Y 12", TOURS_CREATED}, {"", TOURS_EMPTY_REPLY},   {"X EXISTS", TOURS_EXISTS},
                 {"Y", TOURS_UNEXPECTED}, {"X EXISTS!", TOURS_UNEXPECTED}, {"N", TOURS_UNEXPECTED}};
  for (const Reply& r : replies)
    EXPECT_EQ(ToursJudgeCreateReply(r.text, static_cast<EngUInt32>(strlen(r.text))), r.result) << r.text;
  // Null with length 0 is judged like an empty reply.
  EXPECT_EQ(ToursJudgeCreateReply(nullptr, 0), TOURS_EMPTY_REPLY);
}

class ToursService : public WebServiceHomeTest {
 protected:
  MWinTestRoot root_;
  // The account settings the game makes at its start, before any account.
  const bool account_settings_ = (Account_SetGlobalVariables(1, 1, 0, 1, 4), true);
  // Stays below account_settings_, since members are initialised in declaration order. Neither
  // test logs this account in, and creating and listing work all the same.
  Account account_{TestStandInGame(), "Hearts"};
};

TEST_F(ToursService, CreatesAndListsTournaments) {
  Tours tours(TestStandInGame(), &account_, "Hearts");
  // An empty list is a success with no entries, unlike a failed request, which returns false.
  EXPECT_TRUE(tours.GetToursList());
  EXPECT_EQ(tours.GetNumTours(), 0);
  TourInfo league = ALeague("Winter League");
  league.access = TOURS_ACCESS_RESTRICTED;
  EngSafeStrcpy(league.password, "Secret", sizeof(league.password));
  EXPECT_TRUE(tours.CreateNewTour(root_.mwin, &league));
  EXPECT_FALSE(root_.mwin->PopupIsOn());
  char coded[64];
  // Codes the password as the client does, so that the log can be searched for that form; the
  // logged request shows an asterisk in its place.
  ASSERT_TRUE(ToursCodeValue("Secret", coded, sizeof(coded)));
  EXPECT_TRUE(LogContains("&pa=*&d1="));
  EXPECT_FALSE(LogContains(coded)) << "the password stays out of the log";
  EXPECT_FALSE(tours.CreateNewTour(root_.mwin, &league));
  EXPECT_EQ(MWinTestPopup(root_.mwin), "Error|A tournament with this name already exists.");
  root_.mwin->PopupTurnOff();
  // The list is fetched again because the count is read from the last list received.
  ASSERT_TRUE(tours.GetToursList());
  ASSERT_EQ(tours.GetNumTours(), 1);
  EXPECT_STREQ(tours.GetTour(0)->name, "Winter League");
  EXPECT_STREQ(tours.GetTour(0)->settings, "212");
  EXPECT_EQ(tours.GetTour(0)->type, TOURS_TYPE_LEAGUE);
  // An index one past the last entry gives null.
  EXPECT_EQ(tours.GetTour(1), nullptr);
  // Another program's list is its own.
  Tours other(TestStandInGame(), &account_, "Spades");
  ASSERT_TRUE(other.GetToursList());
  EXPECT_EQ(other.GetNumTours(), 0);
}

TEST_F(ToursService, EveryReplyHasItsMessage) {
  Tours tours(TestStandInGame(), &account_, "Hearts");
  TourInfo league = ALeague("Summer League");
  struct Case {
    const char* seed;
    const char* popup;
  } cases[] = {
      {R"({"tours_reply":"Y"})", "Error|Un unexpected result was received from the server."},
      {R"({"tours_reply":""})", "Error|No data returned from the server."},
      {R"({"tours_reply":"X FULL"})", "Error|Un unexpected result was received from the server."},
      {R"({"tours_reply":"X EXISTS"})", "Error|A tournament with this name already exists."},
  };
  for (const Case& c : cases) {
    // Seeds the text the service will answer with, so each judgement of a reply can be met without
    // building up the state behind it.
    SeedExtras(c.seed);
    EXPECT_FALSE(tours.CreateNewTour(root_.mwin, &league)) << c.seed;
    EXPECT_EQ(MWinTestPopup(root_.mwin), c.popup) << c.seed;
    root_.mwin->PopupTurnOff();
  }
  // A list reply needs a Y followed by readable JSON. Another first letter, broken JSON and a bare
  // Y each fail and leave no tournaments.
  for (const char* list : {R"({"tours_reply":"N nope"})", R"({"tours_reply":"Y {bad"})",
                           R"({"tours_reply":"Y"})"}) {
    SeedExtras(list);
    EXPECT_FALSE(tours.GetToursList()) << list;
    EXPECT_EQ(tours.GetNumTours(), 0) << list;
  }
  EXPECT_TRUE(LogContains("Error returned from internet: <N nope>"));

  // The record is checked before anything is sent.
  TourInfo bad = league;
  // A new tournament cannot have players yet, so a count of 3 is refused with its own code, NT2.
  bad.num_players = 3;
  EXPECT_FALSE(tours.CreateNewTour(root_.mwin, &bad));
  EXPECT_EQ(MWinTestPopup(root_.mwin), "Error|Internal Error (NT2)");
  root_.mwin->PopupTurnOff();
  // This program name is too short and has a character that is not allowed, so creation stops with
  // NT1.
  Tours unnamed(TestStandInGame(), &account_, "x!");
  EXPECT_FALSE(unnamed.CreateNewTour(root_.mwin, &league));
  EXPECT_EQ(MWinTestPopup(root_.mwin), "Error|Internal Error (NT1)");
  root_.mwin->PopupTurnOff();

  // Ends the service to test a request that gets no answer. It comes last because the steps above
  // need the service running.
  service_.reset();
  EXPECT_FALSE(tours.CreateNewTour(root_.mwin, &league));
  EXPECT_EQ(MWinTestPopup(root_.mwin), "Error|Could not get data from the server.");
}
