// The address book's vCard reader on any text, under every pair of flags.
#include <cstdint>
#include <string>

#include "EngAddressBook_MAC.h"
#include "EngIndexedList.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (char flags = 0; flags < 4; ++flags) {
    EngIndexedList list;
    int invalid = 0;
    EngAddressBookAddVCards_MAC(&list, text, flags & 1, (flags >> 1) & 1, &invalid);
    list.RemoveAllEntries();
  }
  return 0;
}
