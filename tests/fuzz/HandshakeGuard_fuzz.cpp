// The handshake guard's judgement of datagrams before ENet sees them: any
// bytes from any of eight addresses at moving times. Input: records of
// [address 0-7][time step in 10 ms][length][bytes]. A datagram of a
// connection always passes; a request is answered at most once for each
// time it was seen before, and never more often than the budgets allow.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "MpNetHandshakeGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  MpNetHandshakeLimits l;
  l.enabled = true;
  l.remembered = 16;
  MpNetHandshakeGuard guard(l);
  double now = 1000;
  size_t at = 0;
  while (at + 3 <= size) {
    const std::uint32_t ip = 0x7F000001u + (data[at] & 7);
    now += data[at + 1] * 0.01;
    const size_t length = data[at + 2];
    at += 3;
    const size_t n = length < size - at ? length : size - at;
    std::vector<std::uint8_t> d(data + at, data + at + n);
    at += n;
    const bool connection = n >= 2 && ((d[0] << 8 | d[1]) & 0x0FFF) != 0x0FFF;
    const bool passed = guard.Admit(d.data(), d.size(), ip, static_cast<std::uint16_t>(4000 + (ip & 7)), now);
    if (connection && !passed) abort();
    const MpNetHandshakeGuard::Counters& c = guard.GetCounters();
    if (c.answered > c.requests || c.answered + c.first_seen + c.over_address + c.over_all != c.requests) abort();
  }
  return 0;
}
