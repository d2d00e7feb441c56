// The address book read from a vCard fixture: which contacts are listed
// under each pair of flags, their display names, and a log without addresses.
#include "EngAddressBook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"

namespace {

// Without FH_SOURCE_DIR the path is relative to the working directory, so the test must then be
// run from the root of the source tree.
std::string Fixture() {
  const char* src = getenv("FH_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/Engine/MAC/data/Contacts.vcf";
}

// Any '@' in any stored message counts as an address, so a log text that uses the sign for
// something else would also fail the test.
bool LogHasAnAddress() {
  for (int i = 0; i < DebugGetNumMessages(); ++i)
    if (DebugMessage* m = DebugGetMessage(i))
      if (strchr(m->text, '@')) return true;
  return false;
}

class EngAddressBookVCard : public ::testing::Test {
 protected:
  void SetUp() override { LogReset(); }
  // Call this before constructing the book whose file it chooses. The path goes into the JSON text
  // unescaped, so it must not contain quotes or backslashes.
  void Use(const std::string& file) {
    settings_.reset(new TestSettings(dir_, "{\"" ENG_ADDRESS_BOOK_SETTING_FILE "\": \"" + file +
                                               "\"}"));
  }
  // With 0 as the second argument a bad index yields null, which a std::string cannot be built
  // from, so the loop must stay below GetNumContacts.
  static std::vector<std::string> Names(EngAddressBook& book) {
    std::vector<std::string> names;
    for (eint i = 0; i < book.GetNumContacts(); ++i)
      names.push_back(book.GetContactDisplayName(i, 0));
    return names;
  }
  TempDir dir_;
  // Declared after dir_ so that it is destroyed first, while the directory it was given still
  // exists.
  std::unique_ptr<TestSettings> settings_;
};

TEST_F(EngAddressBookVCard, TheFlagsChooseWhoIsListedAndUnderWhichName) {
  Use(Fixture());
  // The fourth contact appears as "Acme, Ltd" when organisations are used and under its address
  // otherwise. Carl has no address, so he is listed only when need_email is 0, which moves Dana
  // Ray from index 4 to 5. The names are expected in Latin-1, where \xEB is a single byte.
  struct Case {
    char use_organisation, need_email;
    std::vector<std::string> names;
  } cases[] = {
      {1, 1, {"Ann Smith", "Smith", "only@example.test", "Acme, Ltd", "Dana Ray", "Zo\xEBl Ng"}},
      {0, 1,
       {"Ann Smith", "Smith", "only@example.test", "orders@acme.example", "Dana Ray",
        "Zo\xEBl Ng"}},
      {1, 0,
       {"Ann Smith", "Smith", "only@example.test", "Acme, Ltd", "Carl", "Dana Ray", "Zo\xEBl Ng"}},
  };
  for (const Case& c : cases) {
    EngAddressBook book(c.use_organisation, c.need_email);
    EXPECT_EQ(Names(book), c.names) << int(c.use_organisation) << int(c.need_email);
    EXPECT_EQ(book.GetUserDetails(), nullptr);
  }
  // Same flags as the third case, so index 4 is Carl and index 6 is the last of seven contacts.
  EngAddressBook book(1, 0);
  // The last valid address counts; one too long for the field is not valid.
  EXPECT_STREQ(book.GetContact(0)->email, "ann@example.test");
  EXPECT_STREQ(book.GetContact(4)->first_name, "Carl");
  EXPECT_STREQ(book.GetContact(4)->email, "");
  EXPECT_STREQ(book.GetContact(6)->email, "zoe@example.test");
  EXPECT_TRUE(LogContains("contacts listed, 3 addresses not valid."));
  EXPECT_FALSE(LogHasAnAddress()) << "contacts' addresses never reach the log";

  // The constructor has already filled the list, so a second fill is refused and the seven
  // contacts stay, as the count in the message below shows.
  EXPECT_FALSE(book.FillList_Mac(1, 0));
  EXPECT_TRUE(LogContains("Already setup."));
  // The second argument picks the result for a bad index: 1 gives an empty string, 0 gives null.
  EXPECT_STREQ(book.GetContactDisplayName(99, 1), "");
  EXPECT_EQ(book.GetContactDisplayName(-1, 0), nullptr);
  EXPECT_TRUE(LogContains("Bad contact num 99 (7)"));
}

TEST_F(EngAddressBookVCard, NoBookOrAnEmptyOneListsNobody) {
  for (const std::string& file : {std::string(""), dir_ / "missing.vcf", dir_.path()}) {
    // Cleared on each pass, or a message from the previous file would satisfy the checks below.
    LogReset();
    Use(file);
    EngAddressBook book(1, 1);
    EXPECT_EQ(book.GetNumContacts(), 0);
    EXPECT_TRUE(LogContains("No address book.")) << file;
    EXPECT_EQ(book.GetContact(0), nullptr);
    EXPECT_TRUE(LogContains("Not setup."));
  }
  WriteFileBytes(dir_ / "empty.vcf", "");
  Use(dir_ / "empty.vcf");
  EngAddressBook book(1, 1);
  EXPECT_EQ(book.GetNumContacts(), 0);
  EXPECT_STREQ(book.GetContactDisplayName(0, 1), "");
}

TEST_F(EngAddressBookVCard, DisplayNamesFollowWhatTheContactHas) {
  struct Case {
    const char *first, *last, *email, *display;
  } cases[] = {{"Ann", "Smith", "", "Ann Smith"},
               {"", "Smith", "s@x.test", "Smith"},
               {"Ann", "", "a@x.test", "Ann"},
               {"", "", "a@x.test", "a@x.test"},
               {"", "", "", ""}};
  EngAddressBook book(0, 0);
  for (const Case& c : cases) {
    EngAddressBookPerson p = {};
    strcpy(p.first_name, c.first);
    strcpy(p.last_name, c.last);
    strcpy(p.email, c.email);
    book.SetDisplayName(&p);
    EXPECT_STREQ(p.display_name, c.display);
  }
  EXPECT_TRUE(LogContains("Internal error."));
  // The zeroed struct supplies the terminators after 63 characters. The joined name is 63 + 1 + 63
  // = 127 characters, so display_name needs 128 bytes.
  EngAddressBookPerson p = {};
  memset(p.first_name, 'F', 63);
  memset(p.last_name, 'L', 63);
  book.SetDisplayName(&p);
  EXPECT_EQ(strlen(p.display_name), 127u);
}

}  // namespace
