// The start-up settings file ("Resolution.dat") loaded and applied as at the
// game's start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "PrefFolder.h"
#include "Resolution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static bool set_up = false;
  // One process runs many inputs, so the folders and the module are set up on the first one only.
  if (!set_up) {
    set_up = true;
    setenv("XDG_DATA_HOME", (FuzzFolder() + "/data").c_str(), 1);
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    static const char kFlags[5] = {0, 0, 1, 1, 1};
    static const char* const kNames[5] = {"T", "A", "Agreement.txt", "Resolution", "Title.png"};
    ResolutionSetupModule(7, 0, 2.832f, 2.7f, nullptr, kFlags, kNames);
  }
  // Opening with "wb" empties the file, so an empty input is loaded as an empty file and not as
  // the previous input's bytes. The close must come before the load, since it flushes what was
  // written.
  FILE* f = fopen(ResolutionGetSettingsPath(), "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  char loaded = ResolutionLoadSettings();
  ResolutionShouldShowStartupWindow(loaded);
  ResolutionIsAgreementPending();
  return 0;
}
