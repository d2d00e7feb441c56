// The keychain store on its file back end (the one CI has): item names,
// updates in place, length limits, failures and what reaches the log.
#include "EngPersistentStorage.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "EngZlibUtils.h"
#include "PrefFolder.h"

namespace {

const char* kCipher = "QzTarbellMon583";

// Two lower-case digits a byte, so F (0x46) becomes 46. The loop variable is unsigned because a
// byte such as 0xC3 could otherwise be negative and index before the digits.
std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Counts entries whose names do not begin with a dot. A folder that cannot be opened counts as 0.
int CountFiles(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// Runs each test on the file store under a data folder of its own. The folder and the setting have
// to be in place before the store is forgotten, because the next use chooses it again. Tests write
// and read through the engine's functions and compare with the item files on the disk.
class KeychainFileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("XDG_DATA_HOME");
    had_data_home_ = old != nullptr;
    if (old) old_data_home_ = old;
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    settings_.reset(new TestSettings(home_, "{\"" ENG_KEYCHAIN_SETTING_STORE "\": \"file\"}"));
    EngKeychainForgetStore_MAC();
    // Stops the test here if the setting was not taken, before anything could be written to a real
    // keyring.
    ASSERT_FALSE(EngKeychainUsesSecretService_MAC());
    LogReset();
  }
  void TearDown() override {
    settings_.reset();
    EngKeychainForgetStore_MAC();
    // Unset and empty are different states of the variable, so a flag records which one to
    // restore.
    if (had_data_home_)
      setenv("XDG_DATA_HOME", old_data_home_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  std::string Folder() const {
    return std::string(PrefFolderGetMainFolder()) + "/" + ENG_KEYCHAIN_FILE_FOLDER;
  }
  // The file name is the hex of service, newline and account. For the service "Alone " and the
  // account "Alone" that is 416c6f6e65200a416c6f6e65.item, with 20 for the space and 0a for the
  // newline.
  std::string ItemFile(const std::string& service, const std::string& account) const {
    return Folder() + "/" + Hex(service + "\n" + account) + ".item";
  }
  static std::string Read(const char* folder, const char* key, int max, char s_flag) {
    euint length = 0;
    unsigned char* data =
        EngPersistentStorageReadDataAndDecryptIt(kCipher, folder, key, max, &length, 1, s_flag);
    if (!data) return "<null>";
    std::string out(reinterpret_cast<char*>(data), length);
    EngFree(data, 1, "test");
    return out;
  }
  static bool Write(const char* folder, const char* key, const std::string& data, char s_flag) {
    return EngPersistentStorageEncryptAndWriteData(kCipher, folder, key, data.c_str(),
                                                   static_cast<EngUInt32>(data.size() + 1),
                                                   s_flag);
  }

  // Declared first and so destroyed last, after the settings object that was given it.
  TempDir home_;
  std::unique_ptr<TestSettings> settings_;
  bool had_data_home_ = false;
  std::string old_data_home_;
};

TEST_F(KeychainFileStore, ItemsAreNamedByFolderKeyAndFlagAndKeptPrivate) {
  const std::string friends = R"({"Version":1,"Friends":[{"nm":"Bob","em":"b@x.test","st":1}]})";
  ASSERT_TRUE(Write("FHs", "DataFrn", friends, 0));
  ASSERT_TRUE(Write("FHs", "DataFrn", "the S item's data", 1));
  // Without a folder the service is just the key and a space, with no space in front.
  ASSERT_TRUE(Write(nullptr, "Alone", "no folder at all", 0));

  struct Case {
    const char* service;
    const char* account;
  } items[] = {{"FHs DataFrn ", "DataFrn"}, {"FHs DataFrn S", "DataFrn"}, {"Alone ", "Alone"}};
  for (const Case& c : items) {
    std::string path = ItemFile(c.service, c.account);
    ASSERT_TRUE(FileExistsAt(path)) << c.service;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.service;
    auto item = nlohmann::json::parse(ReadFileBytes(path));
    EXPECT_EQ(item["service"], c.service);
    EXPECT_EQ(item["label"], c.service);
    EXPECT_EQ(item["account"], c.account);
  }
  struct stat st;
  ASSERT_EQ(stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The secret is the packed block, not the block.
  auto item = nlohmann::json::parse(ReadFileBytes(ItemFile("FHs DataFrn ", "DataFrn")));
  std::string secret = item["secret"];
  // The secret must not show the plain text, and must unpack with the same cipher to exactly the
  // block written, including the zero byte that Write adds through size() + 1.
  EXPECT_EQ(secret.find("Bob"), std::string::npos);
  EngUInt32 n = 0;
  unsigned char* plain =
      EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kCipher, secret.c_str(), &n);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), n), friends + '\0');
  EngFree(plain, 1, "test");

  EXPECT_EQ(Read("FHs", "DataFrn", 15251, 0), friends + '\0');
  EXPECT_EQ(Read("FHs", "DataFrn", 15251, 1), std::string("the S item's data") + '\0');
  EXPECT_EQ(Read(nullptr, "Alone", 15251, 0), std::string("no folder at all") + '\0');
  EXPECT_FALSE(LogContains(secret)) << "the packed text never reaches the log";
}

TEST_F(KeychainFileStore, ASecondWriteUpdatesTheOneItem) {
  ASSERT_TRUE(Write("FHs", "DataFrn", "first block of data", 0));
  ASSERT_TRUE(Write("FHs", "DataFrn", "second block of data", 0));
  EXPECT_EQ(Read("FHs", "DataFrn", 15251, 0), std::string("second block of data") + '\0');
  // One file also means that the update left no second file under a visible name.
  EXPECT_EQ(CountFiles(Folder()), 1);
}

TEST_F(KeychainFileStore, ReadsRefuseShortLimitsAndMissingItems) {
  ASSERT_TRUE(Write("FHs", "DataFrn", "a block to read back", 0));
  auto item = nlohmann::json::parse(ReadFileBytes(ItemFile("FHs DataFrn ", "DataFrn")));
  int packed = static_cast<int>(std::string(item["secret"]).size());
  // The limit is measured against the packed text, not the block, and must be larger than it: a
  // limit equal to the packed size is refused and one more byte is enough.
  EXPECT_EQ(Read("FHs", "DataFrn", packed, 0), "<null>");
  EXPECT_TRUE(LogContains("Length too small"));
  EXPECT_NE(Read("FHs", "DataFrn", packed + 1, 0), "<null>");

  LogReset();
  // With the sixth argument 0 a missing item is not logged, and a null length pointer is accepted.
  // Read passes 1 there, so the same miss is logged below.
  EXPECT_EQ(EngPersistentStorageReadDataAndDecryptIt(kCipher, "FHs", "Missing", 100, nullptr, 0, 0),
            nullptr);
  EXPECT_FALSE(LogContains("Not found."));
  EXPECT_EQ(Read("FHs", "Missing", 100, 0), "<null>");
  EXPECT_TRUE(LogContains("Not found."));
}

TEST_F(KeychainFileStore, AFailedWriteIsAFailure) {
  ASSERT_TRUE(Write("FHs", "DataFrn", "stored before", 0));
  // An item path that cannot be replaced: a folder with something in it.
  std::string path = ItemFile("FHs DataFrn S", "DataFrn");
  MakeDirs(path + "/blocker");
  EXPECT_FALSE(Write("FHs", "DataFrn", "cannot land", 1));
  // The failed write was for the S item, so the item without the flag must still read as before.
  EXPECT_EQ(Read("FHs", "DataFrn", 15251, 0), std::string("stored before") + '\0');
  // A damaged item reads as an error, not as data.
  WriteFileBytes(ItemFile("FHs DataFrn ", "DataFrn"), "{broken");
  EXPECT_EQ(Read("FHs", "DataFrn", 15251, 0), "<null>");
  EXPECT_TRUE(LogContains("-1."));
}

// Item files anyone can write: members of the wrong kind read as a damaged
// item, never as an exception.
TEST_F(KeychainFileStore, ItemsOfTheWrongShapeAreDamagedNotFatal) {
  ASSERT_TRUE(Write("FHs", "DataFrn", "a block to read back", 0));
  const std::string path = ItemFile("FHs DataFrn ", "DataFrn");
  auto item = nlohmann::json::parse(ReadFileBytes(path));
  const std::string secret = item["secret"];
  // The first three shapes hold a member of the wrong kind, the fourth lacks the account and the
  // fifth is well formed but names another service. The last two are not objects at all. Wherever
  // a secret belongs, all but the third carry the real one, so the refusal comes from the shape
  // and not from a bad secret.
  const nlohmann::json shapes[] = {
      {{"service", 7}, {"account", "DataFrn"}, {"secret", secret}},
      {{"service", "FHs DataFrn "}, {"account", nlohmann::json::array({1})}, {"secret", secret}},
      {{"service", "FHs DataFrn "}, {"account", "DataFrn"}, {"secret", 5}},
      {{"service", "FHs DataFrn "}, {"secret", secret}},
      {{"service", "Other "}, {"account", "DataFrn"}, {"secret", secret}},
      nlohmann::json::array({"FHs DataFrn ", "DataFrn", secret}),
      nullptr,
  };
  for (const nlohmann::json& shape : shapes) {
    WriteFileBytes(path, shape.dump());
    // Cleared for each shape, so that the message looked for belongs to this one.
    LogReset();
    EXPECT_EQ(Read("FHs", "DataFrn", 15251, 0), "<null>") << shape.dump();
    EXPECT_TRUE(LogContains("Damaged keychain item")) << shape.dump();
  }
}

// Engine texts are Latin-1: a key with a letter outside ASCII is stored as
// UTF-8 and reads back.
TEST_F(KeychainFileStore, KeysOutsideAsciiRoundTrip) {
  ASSERT_TRUE(Write("FHs", "Jos\xe9", "Jos\xe9's block", 0));
  EXPECT_EQ(Read("FHs", "Jos\xe9", 15251, 0), std::string("Jos\xe9's block") + '\0');
  // The name on the disk is the hex of the UTF-8 text, so it holds c3a9 where the engine's key has
  // the one byte e9. The block itself is not converted and comes back byte for byte.
  auto item = nlohmann::json::parse(ReadFileBytes(ItemFile("FHs Jos\xc3\xa9 ", "Jos\xc3\xa9")));
  EXPECT_EQ(item["account"], "Jos\xc3\xa9");
}

// A "Keychain" link planted in the data folder to a place outside it is
// refused: no secret lands there, none is read from it, its mode stays.
TEST_F(KeychainFileStore, AKeychainLinkOutOfTheDataFolderIsRefused) {
  // Makes the folder with one valid item, which is then moved outside and linked back. Reading
  // null afterwards therefore means the link was refused, not that the item was missing.
  ASSERT_TRUE(Write("FHs", "DataFrn", "a secret", 0));
  TempDir outside;
  const std::string moved = outside / "kc";
  ASSERT_EQ(rename(Folder().c_str(), moved.c_str()), 0);
  // Differs from the 0700 the store gives its own folder, so a mode change made through the link
  // would show.
  chmod(moved.c_str(), 0755);
  ASSERT_EQ(symlink(moved.c_str(), Folder().c_str()), 0);
  EXPECT_EQ(Read("FHs", "DataFrn", 15251, 0), "<null>");
  EXPECT_FALSE(Write("FHs", "Other", "another secret", 0));
  // Just the item moved here earlier: the refused write added nothing.
  EXPECT_EQ(CountFiles(moved), 1);
  struct stat st;
  ASSERT_EQ(stat(moved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_TRUE(LogContains("outside the game's data folder"));
}

TEST_F(KeychainFileStore, BadParametersAndPlainStrings) {
  // Each call breaks one rule: an empty key, an empty cipher, a length of 0 and, for the read, a
  // limit of 0.
  EXPECT_FALSE(EngPersistentStorageEncryptAndWriteData(kCipher, "FHs", "", "12345678", 8, 0));
  EXPECT_FALSE(EngPersistentStorageEncryptAndWriteData("", "FHs", "K", "12345678", 8, 0));
  EXPECT_FALSE(EngPersistentStorageEncryptAndWriteData(kCipher, "FHs", "K", "12345678", 0, 0));
  EXPECT_EQ(EngPersistentStorageReadDataAndDecryptIt(kCipher, "FHs", "K", 0, nullptr, 1, 0),
            nullptr);
  EXPECT_TRUE(LogContains("Bad parameters."));
  LogReset();
  // The plain string functions store nothing on this platform: the write reports failure, the read
  // gives null, and the log says why.
  EXPECT_FALSE(EngPersistentStorageWriteString("FHs", "K", "text"));
  EXPECT_EQ(EngPersistentStorageReadString("FHs", "K", 10, 0), nullptr);
  EXPECT_TRUE(LogContains("Not implemented."));
}

}  // namespace
