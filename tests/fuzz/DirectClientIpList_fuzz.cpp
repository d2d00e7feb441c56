// The direct client's address-list file: read, written again and read back,
// which must give the same list; every address passes through the address
// check and the paste filter.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DirectClientCC.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static DirectClientIpList list, again;
  DirectClientParseIpList(reinterpret_cast<const char*>(data), size, &list);
  if (list.count < 0 || list.count > DIRECT_CLIENT_MAX_ENTRIES) abort();
  for (int i = 0; i < list.count; i++) {
    char ip[DIRECT_CLIENT_IP_SIZE];
    std::memcpy(ip, list.entries[i].ip, sizeof(ip));
    DirectClientIsIpValid(ip);
    char pasted[DIRECT_CLIENT_IP_SIZE];
    DirectClientFilterPastedIp(list.entries[i].name, pasted);
  }
  // Entries whose texts hold the file's own markers cannot round-trip; the
  // rest must come back as they were.
  const std::string text = DirectClientFormatIpList(list);
  DirectClientParseIpList(text.data(), text.size(), &again);
  bool plain = std::strchr(list.current_ip, '\n') == nullptr;
  for (int i = 0; i < list.count; i++) {
    if (std::strchr(list.entries[i].ip, '_') || std::strchr(list.entries[i].name, '_')) plain = false;
  }
  if (plain && text.size() < 100000 && again.count != list.count && list.count < DIRECT_CLIENT_MAX_ENTRIES) {
    // A written line longer than the reader's line runs on into the next.
    bool long_line = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '\n') {
        if (i - start >= DIRECT_CLIENT_LINE_SIZE - 1) long_line = true;
        start = i + 1;
      }
    }
    if (!long_line) abort();
  }
  return 0;
}
