// A board-set file (".brd") read as the player's current set and written
// back, and its colours painted over a picture as the board builder does.
#include <cstdlib>
#include <string>

#include "EngFile.h"
#include "EngTga.h"
#include "FuzzSupport.h"
#include "PrefFolder.h"
#include "Sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static std::string boards;
  if (boards.empty()) {
    setenv("HOME", FuzzFolder().c_str(), 1);
    setenv("XDG_DATA_HOME", (FuzzFolder() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FuzzFolder() + "/config").c_str(), 1);
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    boards = PrefFolderGetSubFolder("Boards", 1);
  }
  std::string input(reinterpret_cast<const char*>(data), size);
  EngFileReplaceContents((boards + "/Fuzz.brd").c_str(), input.data(), static_cast<EngUInt32>(input.size()));
  Sets sets(nullptr);
  *sets.GetCurSetVarDesktop() = 9;
  sets.GetSetsDesktop();
  sets.SaveCurSetDesktop();
  EngTga picture;
  if (picture.CreateWithColour(256, 256, 32, 0.5f, 0.5f, 0.5f, 1)) {
    sets.BoardApplyGradientToData(1, &picture);
    sets.BoardApplyGradientToData(0, &picture);
  }
  return 0;
}
