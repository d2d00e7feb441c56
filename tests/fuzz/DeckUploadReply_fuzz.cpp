// The deck scripts' replies: the check and the final request, judged as the
// upload screen judges them.
#include <cstdint>
#include <string>

#include "CardsPublish.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string input(reinterpret_cast<const char*>(data), size);
  PublishOutcome out;
  PublishJudgeCheckReply(input.c_str(), static_cast<EngUInt32>(size), &out);
  if (out.ok && out.show_startup_window) __builtin_trap();
  PublishJudgeFinalReply(input.c_str(), static_cast<EngUInt32>(size), &out);
  return 0;
}
