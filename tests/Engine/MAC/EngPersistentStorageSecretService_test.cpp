// The keychain store on a real Secret Service: a private session bus with an
// unlocked gnome-keyring, started for this test and stopped after it.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "EngMemory.h"
#include "EngPersistentStorage.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "PrefFolder.h"

namespace {

// How many items of the store carry the item name.
int CountItems(const char* service) {
  // The table is made without free functions, so it borrows both strings and its release leaves
  // them alone.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service));
  GError* error = nullptr;
  // With no schema the search matches on the service attribute alone. SECRET_SEARCH_ALL is what
  // lets a duplicate show: without it one match at most comes back.
  GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL,
                                            nullptr, &error);
  g_hash_table_unref(attributes);
  if (error) {
    g_error_free(error);
    // Keeps a failed search apart from an empty one, which gives 0.
    return -1;
  }
  int n = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return n;
}

// Turns a stored block into a string of its full length, including the zero byte the tests store
// at its end. A null result becomes the text <null>, and the engine's buffer is freed here.
std::string Read(const char* key, char s_flag) {
  euint length = 0;
  unsigned char* data = EngPersistentStorageReadDataAndDecryptIt("QzTarbellMon583", "FHs", key,
                                                                 15251, &length, 1, s_flag);
  if (!data) return "<null>";
  std::string out(reinterpret_cast<char*>(data), length);
  EngFree(data, 1, "test");
  return out;
}

TEST(KeychainSecretService, ItemsLiveInTheKeyringAndUpdateInPlace) {
  // Declared before the session, so it is destroyed after it and the keyring's folder outlasts the
  // session object.
  TempDir home;
  ChildProcess session({TEST_PYTHON, TestHelperScript("secret_service_session.py"), "--home",
                        home.path(), "--max-seconds", "120"});
  // Up to 90 s: a loaded machine starts the bus and the keyring slowly.
  std::string bus = session.WaitForLine("BUS ", 90);
  // Skips before the environment is touched, so there is nothing to put back.
  if (bus.empty()) GTEST_SKIP() << "no private Secret Service (dbus-daemon, gnome-keyring)";
  const char* old_bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because a later setenv may invalidate what getenv returned. The old pointer is used
  // afterwards just to tell unset from empty.
  std::string old_bus_address = old_bus ? old_bus : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  const char* old = getenv("XDG_DATA_HOME");
  std::string old_data_home = old ? old : "";
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  TestSettings settings(home, "{\"" ENG_KEYCHAIN_SETTING_STORE "\": \"secret-service\"}");
  // Called once the bus address and the setting are in place, so that the store is chosen from
  // them and not from an earlier test's choice.
  EngKeychainForgetStore_MAC();
  ASSERT_TRUE(EngKeychainUsesSecretService_MAC());

  const char first[] = "{\"Version\":1,\"Friends\":[]}";
  const char second[] = "{\"Version\":1,\"Friends\":[{\"nm\":\"Bob\"}]}";
  ASSERT_TRUE(EngPersistentStorageEncryptAndWriteData("QzTarbellMon583", "FHs", "DataFrn", first,
                                                      sizeof(first), 0));
  ASSERT_TRUE(EngPersistentStorageEncryptAndWriteData("QzTarbellMon583", "FHs", "DataFrn", second,
                                                      sizeof(second), 0));
  // The same key with the flag set must be an item of its own. Its text differs from the latest
  // one under flag 0, so the reads below would notice if the two shared an item.
  ASSERT_TRUE(EngPersistentStorageEncryptAndWriteData("QzTarbellMon583", "FHs", "DataFrn", first,
                                                      sizeof(first), 1));
  EXPECT_EQ(Read("DataFrn", 0), std::string(second, sizeof(second)));
  EXPECT_EQ(Read("DataFrn", 1), std::string(first, sizeof(first)));
  // The service name is folder, space, key, space and then S for the flag, so the trailing space
  // belongs to the name. Two writes under flag 0 must leave one item.
  EXPECT_EQ(CountItems("FHs DataFrn "), 1);
  EXPECT_EQ(CountItems("FHs DataFrn S"), 1);
  EXPECT_EQ(Read("Missing", 0), "<null>");
  EXPECT_FALSE(FileExistsAt(std::string(PrefFolderGetMainFolder()) + "/" +
                            ENG_KEYCHAIN_FILE_FOLDER))
      << "nothing went to the file store";
  // Drops the chosen store before the bus address changes back, so later code does not go on using
  // this session.
  EngKeychainForgetStore_MAC();
  if (old_bus)
    setenv("DBUS_SESSION_BUS_ADDRESS", old_bus_address.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (old)
    setenv("XDG_DATA_HOME", old_data_home.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
