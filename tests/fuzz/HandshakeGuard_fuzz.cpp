// The handshake guard's judgement of datagrams before ENet sees them, and
// the reader of the cookie answers it sends: any bytes from any of eight
// addresses at moving times. Input: records of [flags and address 0-7][time
// step in 10 ms][length][bytes]; with flag 0x80 the record is a connection
// request (connect id from its first bytes) that returns the last cookie
// the guard gave its address, so that the budgets behind the cookie are
// reached. A datagram of a connection always passes; every request is
// passed, dropped over a budget or answered with a cookie answer that
// reads back, smaller than the request.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "MpNetHandshakeGuard.h"
#include "MpNetLinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static const std::uint8_t kSecret[32] = {7};
  MpNetHandshakeLimits l;
  l.cookie_seconds = 1.0;
  MpNetHandshakeGuard guard(l, kSecret);
  std::uint32_t last_cookie[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double now = 1000;
  size_t at = 0;
  while (at + 3 <= size) {
    const int slot = data[at] & 7;
    const bool returns_cookie = (data[at] & 0x80) != 0;
    const std::uint32_t ip = 0x7F000001u + static_cast<std::uint32_t>(slot);
    const std::uint16_t port = static_cast<std::uint16_t>(4000 + (data[at] & 0x18));
    now += data[at + 1] * 0.01;
    const size_t length = data[at + 2];
    at += 3;
    const size_t n = length < size - at ? length : size - at;
    std::vector<std::uint8_t> d(data + at, data + at + n);
    at += n;
    // The reader of cookie answers takes any payload.
    std::uint32_t read_id = 0, read_cookie = 0;
    if (MpNetReadCookieAnswer(d.data(), d.size(), &read_id, &read_cookie) && read_cookie == 0) abort();
    if (returns_cookie) {
      std::uint32_t id = 0;
      if (!d.empty()) memcpy(&id, d.data(), d.size() < 4 ? d.size() : 4);
      d.assign(MPNET_ENET_CONNECT_SIZE, 0);
      MpNetWriteEnetConnect(d.data(), id, last_cookie[slot]);
    }
    const bool connection = d.size() >= 2 && ((d[0] << 8 | d[1]) & 0x0FFF) != 0x0FFF;
    std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE];
    size_t answer_length = 0;
    const MpNetHandshakeGuard::Verdict v = guard.Admit(d.data(), d.size(), ip, port, now, answer, &answer_length);
    if (connection && v != MpNetHandshakeGuard::PASS) abort();
    if (v == MpNetHandshakeGuard::ANSWER) {
      std::uint32_t request_id = 0, id = 0, cookie = 0;
      std::uint8_t kind = 0;
      const std::uint8_t* payload = nullptr;
      size_t payload_length = 0;
      if (answer_length != MPNET_COOKIE_ANSWER_SIZE || answer_length >= d.size() ||
          !MpNetReadEnetConnect(d.data(), d.size(), &request_id) ||
          MpNetReadUnconnected(answer, answer_length, &kind, &payload, &payload_length, nullptr) != 1 ||
          kind != MPNET_UNCONNECTED_COOKIE || !MpNetReadCookieAnswer(payload, payload_length, &id, &cookie) ||
          id != request_id)
        abort();
      last_cookie[slot] = cookie;
    }
    const MpNetHandshakeGuard::Counters& c = guard.GetCounters();
    if (c.answered + c.cookies_sent + c.over_endpoint + c.over_address + c.over_all != c.requests ||
        c.stale_cookies > c.cookies_sent)
      abort();
  }
  return 0;
}
