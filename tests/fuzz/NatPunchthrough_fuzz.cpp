// The punch-through messages a client or the facilitator reads from another
// system: facilitator messages (byte 0 of 240) and punch datagrams. A
// message that reads is written again and must give the same bytes.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "MpNetNatPunchthrough.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  MpNatMessage m;
  const char* why = nullptr;
  if (MpNatRead(data, size, &m, &why)) {
    std::uint8_t again[64];
    const size_t n = MpNatWrite(m, again, sizeof(again));
    if (n != size || memcmp(again, data, n) != 0) abort();
  } else if (!why) {
    abort();  // a refusal always says why
  }
  MpNatPunch p;
  if (MpNatReadPunch(data, size, &p, &why)) {
    std::uint8_t again[MPNAT_PUNCH_SIZE];
    if (MpNatWritePunch(p, again, sizeof(again)) != size || memcmp(again, data, size) != 0) abort();
  }
  return 0;
}
