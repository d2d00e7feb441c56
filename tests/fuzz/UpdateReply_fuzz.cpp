// The version check's reply: its markers, the link and the link's file name.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Updater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string input(reinterpret_cast<const char*>(data), size);
  UpdaterReply reply;
  UpdaterParseReply(input.c_str(), static_cast<EngUInt32>(size), &reply);
  char name[UPDATER_LINK_SIZE];
  if (reply.has_link) UpdaterGetLinkFilename(reply.link, name, sizeof(name));
  UpdaterGetLinkFilename(input.c_str(), name, sizeof(name));
  return 0;
}
