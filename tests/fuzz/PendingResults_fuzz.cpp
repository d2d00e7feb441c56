// The file of results not yet submitted, as a killed run or a damaged disk
// may leave it: any bytes. What the reader accepts must write back to a file
// it reads again as the same results.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MpResultOutbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  std::vector<MpPendingResult> read;
  if (!MpResultOutboxParse(reinterpret_cast<const char*>(data), size, &read)) return 0;
  if (read.size() > MP_RESULT_OUTBOX_MAX) __builtin_trap();
  const std::string again = MpResultOutboxText(read);
  std::vector<MpPendingResult> back;
  if (!MpResultOutboxParse(again.data(), again.size(), &back) || back.size() != read.size()) __builtin_trap();
  for (size_t i = 0; i < read.size(); i++) {
    if (back[i].gid != read[i].gid || back[i].account != read[i].account || !MpResultIsGameIdValid(back[i].gid.c_str()))
      __builtin_trap();
  }
  return 0;
}
