#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "EngDebug.h"
#include "EngTestFiles.h"

void FuzzQuietLog() {
  // Damaged inputs are logged by the thousand: keep the log out of the way.
  DebugSetLevel(DEBUG_LEVEL_SILENT);
}

const std::string& FuzzFolder() {
  static TempDir folder;  // removed with its files when the run ends
  return folder.path();
}

std::string FuzzWriteInput(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    perror(path.c_str());
    abort();
  }
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  return path;
}
