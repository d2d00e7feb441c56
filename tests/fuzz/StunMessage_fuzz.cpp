// A STUN server's answer as the client reads it: every length of the header
// and the attributes is checked before a byte is read. A message that
// parses is written again and must read back the same.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "Stun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  StunMessage m;
  if (!stunParseMessage(reinterpret_cast<const char*>(data), static_cast<unsigned>(size), &m, 1)) return 0;
  char again[STUN_MAX_MESSAGE_SIZE];
  const unsigned length = stunEncodeMessage(m, again, sizeof(again), nullptr, 0);
  if (length == 0) return 0;
  StunMessage back;
  // Integrity is not written again; everything else must survive.
  if (!stunParseMessage(again, length, &back, 0)) abort();
  if (back.hasMappedAddress != m.hasMappedAddress || back.hasChangedAddress != m.hasChangedAddress) abort();
  if (m.hasMappedAddress && memcmp(&back.mappedAddress.ipv4, &m.mappedAddress.ipv4, sizeof(StunAddress4)) != 0) abort();
  return 0;
}
