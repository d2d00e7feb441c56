// The account record and its two files byte for byte, the login states, the
// ratings list, the name and password rules, the password hash, and the
// readers of the service's replies (details, password check, registration,
// ratings and recent games).
#include "Account.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../Modules/ModulesTestFolder.h"
#include "AccountRatings.h"
#include "AccountRequests.h"
#include "Country.h"
#include "DataQuery.h"
#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"

namespace {

// Blocks and WriteRatingsFile undo each other: n plain bytes take n + 16 bytes in a file, and
// blocks follow one another with nothing between them. The sizes passed to Blocks must therefore
// match the file's layout in order, or decryption starts at the wrong place.
class AccountFiles : public ModulesDataFolderTest {
 protected:
  std::unique_ptr<Account> NewAccount() { return std::unique_ptr<Account>(new Account(TestGame(), "Hearts")); }
  // The plain bytes of the encrypted blocks of a file, each n bytes long.
  std::vector<std::string> Blocks(const std::string& path, const std::vector<size_t>& sizes) {
    std::string file = ReadFileBytes(path);
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t n : sizes) {
      // A file that is too short ends the loop, so fewer blocks than sizes can come back. Callers
      // use at(0) or compare the count before they index.
      if (pos + n + 16 > file.size()) break;
      std::string record = file.substr(pos, n + 16) + std::string(1, '\0');
      // Decryption works in place and leaves the plain bytes in the first n of the buffer. This is
      // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value, so a
      // failed block is reported and still added.
      EXPECT_TRUE(EngEncryptionDecrypt(reinterpret_cast<unsigned char*>(&record[0]), static_cast<EngUInt32>(n)));
      out.push_back(record.substr(0, n));
      pos += n + 16;
    }
    return out;
  }
  // A ratings file made of the given blocks.
  void WriteRatingsFile(const std::string& path, const std::vector<std::string>& blocks) {
    std::string file;
    for (const std::string& b : blocks) {
      // The encrypted copy is 16 bytes longer than the block. It belongs to the caller, which
      // frees it with EngFree once it has been appended.
      unsigned char* r = EngEncryptionEncrypt(b.data(), static_cast<EngUInt32>(b.size()));
      file.append(reinterpret_cast<char*>(r), b.size() + 16);
      EngFree(r, 1, "test");
    }
    WriteFileBytes(path, file);
  }
  // Gives the value's bytes in memory order, so on a little-endian machine 1000 becomes E8 03 00
  // 00.
  static std::string Int32(EngInt32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
  // Builds the full image of a rating as it is stored. The memset also clears the padding and all
  // fields not set here, so the bytes are the same on every run. The room must fit room_name with
  // its terminator.
  static std::string Entry(const char* room, EngInt8 type) {
    AccountRating r;
    memset(&r, 0, sizeof(r));
    strcpy(r.room_name, room);
    r.game_type = type;
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
  }
};

TEST_F(AccountFiles, NewAccountIsEmptyAndItsFileIsTheVersionAndZeros) {
  auto account = NewAccount();
  LogReset();
  EXPECT_FALSE(account->IsSetup());
  EXPECT_EQ(LastLogLine(), "") << "an empty record answers silently";
  const std::string path = Users("New.acc");
  MakeDirs(Data("Users"));
  ASSERT_TRUE(account->SaveToFile(path.c_str()));
  // The 336-byte record plus the 16 bytes that encryption adds.
  EXPECT_EQ(ReadFileBytes(path).size(), 352u);
  const std::string plain = Blocks(path, {336}).at(0);
  EXPECT_EQ(plain.substr(0, 4), Int32(100));
  // 4 version bytes and 332 zeros make up the 336, so a stray default or uncleared padding byte in
  // a new record fails here.
  EXPECT_EQ(plain.substr(4), std::string(332, '\0'));
}

TEST_F(AccountFiles, RecordAndRatingsRoundTripAtTheirOffsets) {
  auto account = NewAccount();
  // The extension and blend type are set before the sign-in on purpose: the checks after it show
  // that SetupFromNetworkAccount leaves both alone.
  account->UpdateAvatarExtension("png");
  account->GetOptions()->avatar_blend = 3;
  ASSERT_TRUE(account->SetupFromNetworkAccount(3, "Ann", "HASH", "G_1234", "ann@example.test", "GB", 1));
  EXPECT_STREQ(account->GetAvatarExtension(), "png") << "kept through the sign-in";
  EXPECT_EQ(account->GetAvatarBlendType(), 3);
  EXPECT_STREQ(account->GetCountryName(), CountryGetCountryNameFromCode("GB"));
  for (int i = 0; i < 3; i++) {
    const std::string room = "Room " + std::to_string(i);
    // Each new room adds an entry and makes it current, so GetCurrentRating below returns the
    // entry just made. The game types come out as 2, 3, 2, and the values that depend on i tell
    // the entries apart in the file.
    ASSERT_TRUE(account->SetCurrentRoomAndGameType(room.c_str(), 2 + i % 2));
    AccountRating* r = account->GetCurrentRating(1);
    r->played = 10 + i;
    r->won = 3;
    r->lost = 2;
    r->level = static_cast<EngUInt16>(1500 + i);
    r->num_games = 1;
    r->games[0].num_players = 2;
    strcpy(r->games[0].date, "2026-03-14");
    strcpy(r->games[0].players[1].name, "Bob");
    // A negative score shows that the sign survives the two-byte field checked below.
    r->games[0].players[1].score = -26;
  }
  ASSERT_TRUE(account->SaveToUserFile("Ann"));

  const std::string acc = Blocks(Users("Ann.acc"), {336}).at(0);
  EXPECT_EQ(ReadFileBytes(Users("Ann.acc")).size(), 352u);
  // Offsets into the decrypted record. They follow from the field widths: 4 + 20 for the name
  // gives 24, 24 + 49 gives 73, 97 + 100 gives 197, 197 + 3 gives 200 and 200 + 5 gives 205.
  // Moving a field breaks account files already saved.
  struct Field {
    size_t offset;
    std::string bytes;
  } fields[] = {
      {0, Int32(100)},
      {4, std::string("Ann\0", 4)},
      {24, std::string(49, '\0')},  // the hash is a password to the service: not kept
      {73, std::string("G_1234\0", 7)},
      {95, "\x01\x01"},
      {97, std::string("ann@example.test\0", 17)},
      {197, std::string("GB\0", 3)},
      {200, std::string("png\0", 4)},
      {205, "\x03"},
      {270, std::string("\x03\0", 2)},
  };
  // Strings built with an explicit length include their zero, so the terminator is compared as
  // well as the text.
  for (const Field& f : fields) EXPECT_EQ(acc.substr(f.offset, f.bytes.size()), f.bytes) << f.offset;

  EXPECT_EQ(ReadFileBytes(Users("Ann.acr")).size(), 20044u) << "20 + 20 + 3 x 6,668";
  // The version and the count are encrypted as blocks of their own, followed by one block of 6,652
  // bytes for each rating.
  auto blocks = Blocks(Users("Ann.acr"), {4, 4, 6652, 6652, 6652});
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0], Int32(1000));
  EXPECT_EQ(blocks[1], Int32(3));
  // Block 3 is the second rating, i = 1: type 2 + 1 % 2 = 3, played 10 + 1 = 11, level 1501 =
  // 0x05DD, low byte first.
  const std::string& e = blocks[3];
  EXPECT_EQ(e.substr(0, 7), std::string("Room 1\0", 7));
  EXPECT_EQ(e[64], 3);
  EXPECT_EQ(e.substr(68, 4), Int32(11));
  EXPECT_EQ(e.substr(80, 2), std::string("\xDD\x05", 2));  // 1501
  // Nothing in this test writes needs_update, so the 1 comes from the account's own handling of
  // the entry.
  EXPECT_EQ(e[82], 1) << "needs an update";
  EXPECT_EQ(e.substr(84, 4), Int32(1));
  EXPECT_EQ(e[88], 2);
  // The games start at 88. A game has 2 bytes before its players, and a player takes 26 bytes with
  // the score 20 bytes in, so players[1] is at 88 + 2 + 26. The date at 106 comes after four
  // players: 2 + 4 x 26.
  EXPECT_EQ(e.substr(88 + 2 + 26, 4), std::string("Bob\0", 4));
  EXPECT_EQ(e.substr(88 + 2 + 26 + 20, 2), std::string("\xE6\xFF", 2));  // -26
  EXPECT_EQ(e.substr(88 + 106, 11), std::string("2026-03-14\0", 11));

  auto loaded = NewAccount();
  ASSERT_TRUE(loaded->LoadFromUserFileIfExists("Ann"));
  // The whole records must match although the file holds zeros for the hash, so after the save the
  // hash must not be in the account's options either.
  EXPECT_EQ(memcmp(loaded->GetOptions(), account->GetOptions(), sizeof(AccountOptions)), 0);
  ASSERT_EQ(loaded->GetNumRatings(), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(memcmp(loaded->GetRating(i), account->GetRating(i), sizeof(AccountRating)), 0);
  EXPECT_TRUE(loaded->IsSetup());
  EXPECT_TRUE(loaded->IsVerified());
  EXPECT_STREQ(loaded->GetCountryName(), CountryGetCountryNameFromCode("GB"));
}

TEST_F(AccountFiles, DamagedFilesAreDeletedAndTheOtherFileStillLoads) {
  MakeDirs(Data("Users"));
  AccountOptions record;
  memset(&record, 0, sizeof(record));
  // Name and setup flag are consistent, which leaves the version, 99 instead of 100, as the reason
  // for refusing this record.
  record.version = 99;
  strcpy(record.user_name, "Ann");
  record.setup = 1;
  const std::string foreign(reinterpret_cast<const char*>(&record), sizeof(record));
  const std::string good_acr_count = Int32(1);
  // An empty acc list keeps the good account file written by the loop. The kept flags tell which
  // files must still exist after the load, and ratings is the number of entries then in memory. It
  // is 0 for the refused ratings files, even where the first entry was good: the list loads whole
  // or not at all.
  struct Case {
    const char* name;
    std::vector<std::string> acc;  // one block, or raw bytes when it is the only element and not 336 long
    std::vector<std::string> acr;
    bool acc_kept, acr_kept;
    int ratings;
    const char* logged;
  } cases[] = {
      {"version 99", {foreign}, {Int32(1000), good_acr_count, Entry("R", 2)}, false, true, 1,
       "Deleting invalid account file."},
      {"short account file", {"abc"}, {Int32(1000), Int32(0)}, false, true, 0, "Deleting invalid account file."},
      {"ratings version 999", {}, {Int32(999), Int32(0)}, true, false, 0, "Version mismatch [999 != 1000]."},
      {"negative count", {}, {Int32(1000), Int32(-1)}, true, false, 0, "Num ratings read problem."},
      {"count beyond the file", {}, {Int32(1000), Int32(5), Entry("R", 2)}, true, false, 0,
       "Num ratings read problem."},
      {"invalid entry", {}, {Int32(1000), Int32(2), Entry("R", 2), Entry("S", -1)}, true, false, 0,
       "Rating 1 read problem."},
      {"no entries", {}, {Int32(1000), Int32(0)}, true, true, 0, nullptr},
  };
  // The cases share the same two paths and a load may delete either file, so both are written
  // again each time round.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good account file unless the case brings its own.
    auto writer = NewAccount();
    ASSERT_TRUE(writer->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));
    ASSERT_TRUE(writer->SaveToFile(Users("Ann.acc").c_str()));
    if (!c.acc.empty()) {
      // The size decides how the block is written: a full record is encrypted like a real file,
      // while "abc" goes out raw and is far shorter than the 352 bytes of an account file.
      if (c.acc[0].size() == sizeof(AccountOptions))
        WriteRatingsFile(Users("Ann.acc"), c.acc);
      else
        WriteFileBytes(Users("Ann.acc"), c.acc[0]);
    }
    WriteRatingsFile(Users("Ann.acr"), c.acr);
    // Cleared after the files are written, so that a message found below comes from the load.
    LogReset();
    auto account = NewAccount();
    // The result follows the account file alone. With a refused ratings file the load still
    // returns 1, and with version 99 it returns 0 although the one rating was loaded.
    EXPECT_EQ(account->LoadFromUserFileIfExists("Ann"), c.acc_kept ? 1 : 0);
    EXPECT_EQ(FileExistsAt(Users("Ann.acc")), c.acc_kept);
    EXPECT_EQ(FileExistsAt(Users("Ann.acr")), c.acr_kept);
    EXPECT_EQ(account->IsSetup(), c.acc_kept ? 1 : 0);
    EXPECT_EQ(account->GetNumRatings(), c.ratings);
    if (c.logged) {
      EXPECT_TRUE(LogContains(c.logged)) << c.logged;
    }
  }
}

TEST_F(AccountFiles, IsSetupReportsInconsistentRecords) {
  // Two states are consistent: setup 1 with a name, and setup 0 without one. Anything else answers
  // 0 and logs, including a flag of 2, so the flag is not read as plain true or false.
  struct Case {
    EngUInt8 setup;
    const char* name;
    char answer;
    const char* logged;
  } cases[] = {
      {1, "Ann", 1, nullptr},
      {0, "", 0, nullptr},
      {1, "", 0, "Internal error."},
      {2, "Ann", 0, "Internal error."},
      {0, "Ann", 0, "Internal error 2."},
  };
  auto account = NewAccount();
  for (const Case& c : cases) {
    // The fields are written straight into the options because SetupFromNetworkAccount refuses an
    // empty name and could not produce these records.
    account->GetOptions()->setup = c.setup;
    strcpy(account->GetOptions()->user_name, c.name);
    LogReset();
    EXPECT_EQ(account->IsSetup(), c.answer) << int(c.setup) << " " << c.name;
    if (c.logged)
      EXPECT_TRUE(LogContains(c.logged)) << c.logged;
    else
      EXPECT_EQ(LastLogLine(), "");
  }
}

TEST_F(AccountFiles, SetupFromNetworkAccountRefusesMissingFieldsAndChangesNothing) {
  auto account = NewAccount();
  ASSERT_TRUE(account->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));
  // An empty room name is accepted and makes an entry, unlike the null one refused in the next
  // test. The entry is there to show whether a refused sign-in touches the ratings.
  ASSERT_TRUE(account->SetCurrentRoomAndGameType("", 2));
  AccountOptions before = *account->GetOptions();
  // Each call lacks one required field: the address, the name, then the country. The hash and
  // service id may be null, as the accepted call above shows.
  EXPECT_FALSE(account->SetupFromNetworkAccount(1, "Bob", nullptr, nullptr, "", "GB", 0));
  EXPECT_FALSE(account->SetupFromNetworkAccount(1, "", nullptr, nullptr, "b@example.test", "GB", 0));
  EXPECT_FALSE(account->SetupFromNetworkAccount(1, "Bob", nullptr, nullptr, "b@example.test", nullptr, 0));
  EXPECT_EQ(memcmp(&before, account->GetOptions(), sizeof(before)), 0);
  EXPECT_EQ(account->GetNumRatings(), 1);
  // A service id only for Facebook and Google accounts; a new sign-in empties the ratings.
  ASSERT_TRUE(account->SetupFromNetworkAccount(1, "Bob", nullptr, "F_1", "b@example.test", "FR", 0));
  // An id passed with account type 1 does not fail the sign-in. It is logged and dropped, and the
  // rest is stored.
  EXPECT_STREQ(account->GetOptions()->service_id, "");
  EXPECT_TRUE(LogContains("Unexpected account type 1."));
  EXPECT_EQ(account->GetNumRatings(), 0);
  EXPECT_FALSE(account->IsVerified());
}

TEST_F(AccountFiles, RatingEntriesAreFoundMadeCurrentAndMarked) {
  auto account = NewAccount();
  EXPECT_EQ(account->GetCurrentRating(0), nullptr);
  ASSERT_TRUE(account->NetworkGameHasBeenFinished("Lounge", 2));
  AccountRating* r = account->GetCurrentRating(1);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->room_name, "Lounge");
  EXPECT_EQ(r->needs_update, 1);
  // Cleared by hand so that the next finished game in this room has to set it again.
  r->needs_update = 0;
  ASSERT_TRUE(account->SetCurrentRoomAndGameType("lounge", 2));  // case counts: a second entry
  EXPECT_EQ(account->GetNumRatings(), 2);
  // The current entry is now the second one, "lounge". The search finds the first entry, marks it
  // and makes it current without adding a third.
  ASSERT_TRUE(account->NetworkGameHasBeenFinished("Lounge", 2));
  EXPECT_EQ(account->GetNumRatings(), 2);
  EXPECT_EQ(account->GetCurrentRatingIndex(), 0);
  EXPECT_EQ(account->GetCurrentRating(1)->needs_update, 1);
  EXPECT_FALSE(account->SetCurrentRoomAndGameType(nullptr, 2));
  EXPECT_FALSE(account->NetworkGameHasBeenFinished("Lounge", -1));
  // After the two refused calls no entry is current, so a caller cannot go on updating the room
  // chosen before them.
  EXPECT_EQ(account->GetCurrentRatingIndex(), -1);
  // An entry made invalid is dropped when it is read as the current one.
  ASSERT_TRUE(account->SetCurrentRoomAndGameType("Lounge", 2));
  account->GetRating(0)->game_type = -1;
  LogReset();
  // Reading the current entry changes the list here: the count falls from 2 to 1, and indexes
  // taken before the call no longer hold.
  EXPECT_EQ(account->GetCurrentRating(1), nullptr);
  EXPECT_TRUE(LogContains("Invalid rating 0."));
  EXPECT_EQ(account->GetNumRatings(), 1);
}

// ---- rules and the hash

TEST(AccountRules, NamesAndPasswordsFollowTheirRules) {
  // Both rules allow ASCII letters and digits and refuse an empty text. A name may also have
  // spaces inside it but not at either end, so "Ann Lee" is the one text where the two answers
  // differ.
  struct Case {
    const char* text;
    bool name_ok, password_ok;
  } cases[] = {
      {"Ann", true, true},         {"Ann Lee", true, false}, {"A", true, true},
      {" Ann", false, false},      {"Ann ", false, false},   {"Ann_Lee", false, false},
      {"", false, false},          {"abc123", true, true},   {"caf\xE9", false, false},
      {"a/b", false, false},       {"..", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Account_IsStringValid(c.text, 1, 0), c.name_ok) << c.text;
    EXPECT_EQ(Account_IsPasswordValid(c.text), c.password_ok) << c.text;
  }
  EXPECT_FALSE(Account_IsStringValid(nullptr, 1, 0));
}

TEST(AccountRules, PasswordHashIsUrlSafeAndCarriesTheDigest) {
  // Hashing does not apply the password rule: texts with spaces, punctuation or bytes above 127
  // still get a hash.
  for (const char* password : {"a", "secret1", "with spaces and !?", "\xE9\xFF"}) {
    char* hash = Account_GetPasswordHashFromPassword(password);
    ASSERT_NE(hash, nullptr);
    const std::string h = hash;
    EngFree(hash, 1, "test");
    // The raw data is 2 letters, a 32-byte digest and 2 letters, 36 bytes. Base64 turns 3 bytes
    // into 4 characters, so 36 / 3 x 4 = 48 with no padding.
    EXPECT_EQ(h.size(), 48u) << password;
    EXPECT_EQ(h.find_first_of("+/="), std::string::npos) << h;
    EngUInt32 n = 0;
    unsigned char* raw = EngZlibDecodeDataFromBase64(h.c_str(), 48, &n);
    ASSERT_EQ(n, 36u);
    for (int i : {0, 1, 34, 35}) EXPECT_TRUE(isalpha(raw[i])) << i;
    EngFree(raw, 1, "test");
  }
  char* a = Account_GetPasswordHashFromPassword("secret1");
  char* b = Account_GetPasswordHashFromPassword("secret1");
  EngUInt32 n = 0;
  unsigned char* ra = EngZlibDecodeDataFromBase64(a, 48, &n);
  unsigned char* rb = EngZlibDecodeDataFromBase64(b, 48, &n);
  // The comparison skips the two letters at each end, so a caller cannot count on two hashes of
  // one password being equal as strings.
  EXPECT_EQ(memcmp(ra + 2, rb + 2, 32), 0) << "the digest is the password's";
  for (void* p : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(ra), static_cast<void*>(rb)})
    EngFree(p, 1, "test");
  // An empty password gives null, so there is no buffer to free.
  EXPECT_EQ(Account_GetPasswordHashFromPassword(""), nullptr);
}

// ---- the replies

TEST(AccountReplies, DetailsAreCheckedBeforeTheyBecomeNamesAndFiles) {
  // The name and the extension become parts of file names, hence the refusal of "../x" and "p/g".
  // Lengths must leave room for the terminator: the 20-character name does not fit un[20], nor
  // does "jpeg2" fit ave[5]. Country and extension may be empty, but a missing key is an error.
  struct Case {
    const char* reply;
    bool ok;
  } cases[] = {
      {R"(Y {"un":"Ann Lee","em":"ann@example.test","cc":"GB","ave":"png"})", true},
      {R"(Y {"un":"Ann","em":"ann@example.test","cc":"","ave":""})", true},
      {R"(Y {"un":"Ann","em":"ann@example.test","cc":"GB"})", false},  // no "ave"
      {R"(Y {"un":"../x","em":"ann@example.test","cc":"GB","ave":"png"})", false},
      {R"(Y {"un":"Ann","em":"ann@example.test","cc":"GB","ave":"p/g"})", false},
      {R"(Y {"un":"Ann","em":"ann@example.test","cc":"GB","ave":"jpeg2"})", false},
      {R"(Y {"un":"A2345678901234567890","em":"ann@example.test","cc":"GB","ave":""})", false},
      {R"(Y {"un":"Ann","em":"not an address","cc":"GB","ave":""})", false},
      {R"(Y {"un":"Ann","em":"ann@example.test","cc":"G1","ave":""})", false},
      {R"(Y {"un":5,"em":"ann@example.test","cc":"GB","ave":""})", false},
      {R"(Y [1,2])", false},
      {"Y {", false},
      {"Y ", false},
      {"X UNUN", false},
  };
  for (const Case& c : cases) {
    // The sizes are those the reader expects for each output. The "x" shows whether a refused
    // reply wrote to the name before the check failed.
    char un[20] = "x", em[100] = "x", cc[3] = "x", ave[5] = "x";
    EXPECT_EQ(Account_ReadUserInfoReply(c.reply, "test", un, em, cc, ave), c.ok ? 1 : 0) << c.reply;
    if (!c.ok) {
      EXPECT_STREQ(un, "x") << "nothing stored: " << c.reply;
    }
  }
  char un[20], ave[5];
  // Outputs the caller does not need may be null, as the address and country are here.
  ASSERT_TRUE(Account_ReadUserInfoReply(cases[0].reply, "test", un, nullptr, nullptr, ave));
  EXPECT_STREQ(un, "Ann Lee");
  EXPECT_STREQ(ave, "png");
}

TEST(AccountReplies, PasswordCheckAndRegistrationReplies) {
  const std::string token(48, 'T');
  // The same replies go to both readers, and none is accepted by both. The password check answers
  // 1 for a status with a token, 2 for a status alone and 0 for a refusal. A token is exactly 48
  // characters, and one containing "/" is refused, in line with the URL-safe hash above.
  struct Case {
    std::string reply;
    int check;  // Account_ReadPasswordCheckReply
    int status;
    int registered;  // Account_ReadRegisterReply
  } cases[] = {
      {"Y 1 " + token, 1, 1, 0}, {"Y 0 " + token, 1, 0, 0}, {"Y 1", 2, 1, 0},
      {"Y 1 " + token.substr(1), 0, -1, 0}, {"Y 1 " + token + "x", 0, -1, 0},
      {"Y x " + token, 0, -1, 0}, {"Y 1 " + std::string(47, 'T') + "/", 0, -1, 0},
      {"Y " + token, 0, -1, 1}, {"Y", 0, -1, 1}, {"Y " + token + " ", 0, -1, 0}, {"X PWBD", 0, -1, 0},
      {"Y " + token + " NOMAIL", 0, -1, 1}, {"Y " + token + " NOMAILS", 0, -1, 0}, {"Y NOMAIL", 0, -1, 0},
  };
  for (const Case& c : cases) {
    // Stays -1 when the reply is refused, which keeps a bad reply apart from a valid status 0.
    char status = -1;
    char got[49] = {0};
    EXPECT_EQ(Account_ReadPasswordCheckReply(c.reply.c_str(), &status, got), c.check) << c.reply;
    EXPECT_EQ(status, c.status) << c.reply;
    if (c.check == 1) {
      EXPECT_EQ(got, token);
    }
    char unsent = -1;
    EXPECT_EQ(Account_ReadRegisterReply(c.reply.c_str(), got, &unsent), c.registered) << c.reply;
    // A bare "Y" is accepted but carries no token, so there is nothing to compare for it.
    if (c.registered && c.reply.size() > 2) {
      EXPECT_EQ(got, token) << c.reply;
      EXPECT_EQ(unsent, c.reply.find("NOMAIL") != std::string::npos ? 1 : 0) << c.reply;
    }
  }
}

// A data query's result made from the JSON table as the scripts send it.
struct Result {
  // Packs the text with its terminator, hence size + 1, and puts "Y " in front as in a successful
  // reply. Packing and reading must use the same key string.
  explicit Result(const std::string& json) {
    const std::string text = json;
    char* packed = EngZlibEncryptCompressAndEncodeToBase64Data("QZR_CANOPY_72", text.c_str(),
                                                               static_cast<EngUInt32>(text.size() + 1), 0);
    const std::string reply = std::string("Y ") + packed;
    EngFree(packed, 1, "test");
    r = DataQueryResultFromReply(reply.c_str(), static_cast<EngUInt32>(reply.size()), "QZR_CANOPY_72", 65536);
  }
  // The result is owned here and freed with the object, so a Result is used as a local and not
  // copied.
  ~Result() { DataFreeQueryResult(r); }
  DataQueryResult* r;
};

// Row({"Ann", "5"}) gives {"_0":"Ann","_1":"5"}. Numbers are sent as strings too, and nothing is
// escaped, so a value must not contain quotes or backslashes.
std::string Row(const std::vector<std::string>& cols) {
  std::string out = "{";
  for (size_t i = 0; i < cols.size(); i++) out += (i ? ",\"_" : "\"_") + std::to_string(i) + "\":\"" + cols[i] + "\"";
  return out + "}";
}

// rc and num_cols are written as given and not counted from the rows, so the caller must keep them
// in step with the data unless a mismatch is wanted.
std::string Table(int rc, int num_cols, const std::vector<std::string>& rows) {
  std::string out = "{\"rc\":" + std::to_string(rc) + ",\"num_cols\":" + std::to_string(num_cols) + ",\"rows\":[";
  for (size_t i = 0; i < rows.size(); i++) out += (i ? "," : "") + rows[i];
  return out + "]}";
}

TEST(AccountReplies, RatingsResultTakesOneRowOfNumbers) {
  // Column 1 is the level and column 2 the games played. 70000 is refused because the level is a
  // 16-bit number with a maximum of 65535, and "-2" because the counts are unsigned.
  struct Case {
    std::string json;
    bool ok;
    EngUInt32 played;
    EngUInt16 level;
    const char* logged;
  } cases[] = {
      {Table(0, 5, {}), true, 7, 7, nullptr},  // no rating yet: outs untouched
      {Table(1, 5, {Row({"Ann", "1510", "40", "22", "18"})}), true, 40, 1510, nullptr},
      {Table(1, 5, {Row({"Ann", "1", "2", "3", "4"}), Row({"Ann", "1", "2", "3", "4"})}), false, 7, 7, "Rows: 2."},
      {Table(1, 4, {Row({"Ann", "1", "2", "3"})}), false, 7, 7, "Cols: 4."},
      {Table(1, 5, {Row({"Ann", "1", "x", "3", "4"})}), false, 7, 7, "Problem in data"},
      {Table(1, 5, {Row({"Ann", "70000", "2", "3", "4"})}), false, 7, 7, "Problem in data"},
      {Table(1, 5, {Row({"Ann", "1", "-2", "3", "4"})}), false, 7, 7, "Problem in data"},
  };
  for (const Case& c : cases) {
    Result result(c.json);
    ASSERT_NE(result.r, nullptr) << c.json;
    // The 7s show what was written. In the "x" row the level "1" is valid and comes first, yet
    // level must still be 7: nothing is stored until the whole row has been read.
    EngUInt32 played = 7, won = 7, lost = 7;
    EngUInt16 level = 7;
    LogReset();
    EXPECT_EQ(Account_ReadRatingsResult(result.r, "test", &played, &won, &lost, &level), c.ok ? 1 : 0) << c.json;
    EXPECT_EQ(played, c.played);
    EXPECT_EQ(level, c.level);
    if (c.logged) {
      EXPECT_TRUE(LogContains(c.logged)) << c.logged;
    }
  }
}

TEST(AccountReplies, RecentGamesRowsBecomeGames) {
  // Columns 0 to 3 are names, 4 to 7 scores, 8 the date and 10 a bit mask of the players who left.
  // Mask 2 is binary 0010, player 1; 15 is all four players, so 99 is out of range, while an empty
  // mask is accepted.
  std::vector<std::string> rows = {
      Row({"Ann", "Bob", "Cy", "Di", "10", "45", "60", "80", "2026-03-14 21:05:00", "", "2"}),
      Row({"Ann", "Bob", "", "Di", "5", "7", "", "9", "2013-01-02 01:00:00", "", ""}),  // player 3 missing
      Row({"", "Bob", "Cy", "Di", "1", "2", "3", "4", "2026-01-01 00:00:00", "", "0"}),  // no first player
      Row({"Ann", "Bob", "Cy", "Di", "1", "x", "3", "4", "2026-01-01 00:00:00", "", "0"}),  // a score not a number
      Row({"Ann", "Bob", "Cy", "Di", "1", "2", "3", "4", "2026-01-01 00:00:00", "", "99"}),  // a mask out of range
      Row({"Zed", "Ann", "Cy", "Di", "0", "0", "0", "0", "2026-01-01", "", "15"}),  // everybody left
      Row({"Ann"}),  // a short row
  };
  Result result(Table(static_cast<int>(rows.size()), 11, rows));
  ASSERT_NE(result.r, nullptr);
  AccountRating rating;
  // Filled with a non-zero pattern so that a field the reader forgets to set does not pass as 0.
  memset(&rating, 0x5A, sizeof(rating));
  ASSERT_TRUE(Account_ReadNetGamesResult(result.r, "Ann", &rating));
  // Rows 0, 1 and 5 survive. A bad row is skipped without failing the read, so games[2] is the row
  // that starts with Zed.
  ASSERT_EQ(rating.num_games, 3);
  const AccountNetGame& g = rating.games[0];
  EXPECT_EQ(g.num_players, 4);
  // Cut to the first 10 characters, which drops the time of day.
  EXPECT_STREQ(g.date, "2026-03-14");
  // The lowest score is top and the highest bottom, among players who stayed. Bob left, so his 45
  // is ignored: of 10, 60 and 80, Ann's 10 is top and Di's 80 is bottom.
  struct Flags {
    int left, me, top, bottom;
  } want[4] = {{0, 1, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(g.players[i].left, want[i].left) << i;
    EXPECT_EQ(g.players[i].me, want[i].me) << i;
    EXPECT_EQ(g.players[i].top, want[i].top) << i;
    EXPECT_EQ(g.players[i].bottom, want[i].bottom) << i;
  }
  EXPECT_EQ(g.players[2].score, 60);
  // Players are taken up to the first empty name, so Di in the fourth place is not counted after
  // the gap in the third.
  EXPECT_EQ(rating.games[1].num_players, 2);
  EXPECT_STREQ(rating.games[1].players[1].name, "Bob");
  EXPECT_EQ(rating.games[2].players[1].me, 1);
  EXPECT_EQ(rating.games[2].players[0].top, 1) << "every player left: both compare with 0";
  EXPECT_EQ(rating.games[2].players[3].bottom, 1);

  // Sixty rows keep the first fifty.
  std::vector<std::string> many;
  // Ann's score is the row number, so the score 49 in games[49] proves that the rows are kept from
  // the start and in order.
  for (int i = 0; i < 60; i++) many.push_back(Row({"Ann", "Bob", "", "", std::to_string(i), "1", "", "", "2026-01-01", "", "0"}));
  Result sixty(Table(60, 11, many));
  // The same rating is filled a second time: its 3 games are replaced, not added to.
  ASSERT_TRUE(Account_ReadNetGamesResult(sixty.r, "Ann", &rating));
  EXPECT_EQ(rating.num_games, 50);
  EXPECT_EQ(rating.games[49].players[0].score, 49);
}

}  // namespace
