// The settings file, read through the environment's path.
#include <cstdlib>

#include "EngSettings.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string path = FuzzWriteInput("Settings.json", data, size);
  // The last argument of 1 replaces the path an earlier input left in this process, and the
  // variable must be set before the reload that reads it.
  setenv("FH_SETTINGS", path.c_str(), 1);
  EngSettingsReload();
  EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD);
  EngSettingsGetString("Absent", "default");
  EngSettingsGetString("", nullptr);
  return 0;
}
