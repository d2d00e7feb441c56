// An item of the keychain's file store (a 0600 file in the data folder that
// anything running as the player can write): the input is the item file of
// the friends list's item, read back and unpacked as the game reads it.
#include <cstdlib>
#include <string>

#include "EngFile.h"
#include "EngMemory.h"
#include "EngPersistentStorage.h"
#include "EngSettings.h"
#include "FuzzSupport.h"
#include "PrefFolder.h"

namespace {

const char kCipher[] = "QzTarbellMon583";

// The item's file: its service and account in hexadecimal, as the store names it.
std::string ItemPath() {
  static const char hex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : std::string("FHs DataFrn \nDataFrn")) {
    name += hex[c >> 4];
    name += hex[c & 15];
  }
  return std::string(PrefFolderGetMainFolder()) + "/" + ENG_KEYCHAIN_FILE_FOLDER + "/" + name + ".item";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static std::string path;
  if (path.empty()) {
    setenv("XDG_DATA_HOME", (FuzzFolder() + "/data").c_str(), 1);
    const std::string settings = FuzzFolder() + "/Settings.json";
    const std::string text = "{\"" ENG_KEYCHAIN_SETTING_STORE "\": \"file\"}";
    EngFileReplaceContents(settings.c_str(), text.data(), static_cast<EngUInt32>(text.size()));
    setenv("FH_SETTINGS", settings.c_str(), 1);
    EngSettingsReload();
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    // A first write makes the folder the store keeps its items in.
    EngPersistentStorageEncryptAndWriteData(kCipher, "FHs", "DataFrn", "seed data", 10, 0);
    path = ItemPath();
  }
  EngFileReplaceContents(path.c_str(), data, static_cast<EngUInt32>(size));
  EngUInt32 length = 0;
  unsigned char* plain = EngPersistentStorageReadDataAndDecryptIt(kCipher, "FHs", "DataFrn", 15251, &length, 1, 0);
  if (plain) EngFree(plain, 1, "fuzz");
  return 0;
}
