// The tournament script's replies: the list's JSON and a creation's answer.
#include <cstdint>
#include <string>

#include "EngIndexedList.h"
#include "FuzzSupport.h"
#include "Tours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string input(reinterpret_cast<const char*>(data), size);
  EngIndexedList list;
  if (ToursReadListJson(input.c_str(), &list)) {
    for (eint i = 0; i < list.GetNumEntries(); i++) {
      const TourInfo* t = static_cast<const TourInfo*>(list.GetEntryData(i, nullptr));
      // An accepted entry must have its data and a zero in the last byte of both arrays, so text
      // that fills an array without a terminator traps here.
      if (!t || t->name[sizeof(t->name) - 1] || t->settings[sizeof(t->settings) - 1]) __builtin_trap();
      ToursGetTypeAsString(t->type);
    }
  }
  // This runs whether or not the list was read. The size counts the bytes after an embedded zero
  // too.
  ToursJudgeCreateReply(input.c_str(), static_cast<EngUInt32>(size));
  return 0;
}
