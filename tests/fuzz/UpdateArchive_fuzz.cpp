// A downloaded archive unpacked into a fresh folder inside this process's
// temporary folder, with small limits; nothing may appear outside it.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "UpdaterArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string base = FuzzFolder() + "/archive";
  const std::string folder = base + "/in";
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  std::filesystem::create_directories(folder, ec);
  const UpdaterUnpackLimits limits = {256u * 1024, 32};
  UpdaterUnpackArchiveFromMemory(data, size, folder.c_str(), &limits, nullptr, 0);
  // Everything written stays inside the folder.
  for (const auto& entry : std::filesystem::directory_iterator(base, ec))
    if (entry.path().filename() != "in") __builtin_trap();
  std::filesystem::remove_all(base, ec);
  return 0;
}
