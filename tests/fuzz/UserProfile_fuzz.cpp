// A player profile (".usr") read as the game reads it: encrypted with the
// plain fallback, checked first and then loaded, legacy fields migrated.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Account.h"
#include "EngEncryption.h"
#include "FuzzSupport.h"
#include "PrefFolder.h"
#include "UserClass.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("XDG_DATA_HOME", (FuzzFolder() + "/data").c_str(), 1);
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  EngEncryptionInit("FuzzPassword");
  Account_SetGlobalVariables(1, 1, 0, 1, 4);
}

// Loading needs a game only to exist.
Game* FuzzGame() {
  static char game;
  return reinterpret_cast<Game*>(&game);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  SetUpOnce();
  std::string users = std::string(PrefFolderGetSubFolder("Users", 1));
  FILE* f = fopen((users + "/Fuzz.usr").c_str(), "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  UserClass user(FuzzGame(), "Hearts", 0, USER_FILE_ENCRYPTED_OR_PLAIN);
  char always = 0, country[3] = {0};
  if (user.LoadUser("Fuzz", 1, &always, country)) {
    user.LoadUser("Fuzz", 0, nullptr, nullptr);
    user.GetGameVersion(nullptr);
  }
  return 0;
}
