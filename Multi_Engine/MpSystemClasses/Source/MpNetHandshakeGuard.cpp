#include "MpNetHandshakeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "MpNetLinks.h"

namespace {

// ENet's protocol: a datagram starts with the peer id (12 bits) and flags,
// then the sent time when its flag is set, then the commands, each with a
// 4-byte header whose low four bits of byte 0 are the command.
const std::uint16_t kPeerIdMask = 0x0FFF;
const std::uint16_t kNoPeer = 0x0FFF;
const std::uint16_t kFlagSentTime = 0x8000;
const std::uint16_t kFlagCompressed = 0x4000;
const std::uint8_t kCommandMask = 0x0F;
const std::uint8_t kCommandConnect = 2;
const size_t kConnectSize = 48;         // the CONNECT command with its header
const size_t kConnectIdOffset = 40;     // within the command
const size_t kConnectDataOffset = 44;   // the request's data: our cookie

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Get32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

MpNetHandshakeLimits MpNetServerHandshakeLimits() {
  MpNetHandshakeLimits l;
  // A restart brings every player back at once: a thousand handshakes in a
  // burst (ENet resends a request only 0.5, 1.5 and 3.5 s after it, so a
  // smaller burst left a third of them to fail their first attempt).
  l.global_rate = 200;
  l.global_burst = 1000;
  return l;
}

bool MpNetIsEnetConnectionless(const std::uint8_t* data, size_t length) {
  return data && length >= 2 && (Get16(data) & kPeerIdMask) == kNoPeer;
}

bool MpNetReadEnetConnect(const std::uint8_t* data, size_t length, std::uint32_t* connect_id, std::uint32_t* cookie) {
  if (!data || length < 2) return false;
  const std::uint16_t field = Get16(data);
  if ((field & kPeerIdMask) != kNoPeer || (field & kFlagCompressed)) return false;
  const size_t header = (field & kFlagSentTime) ? 4 : 2;
  if (length < header + kConnectSize) return false;
  const std::uint8_t* command = data + header;
  if ((command[0] & kCommandMask) != kCommandConnect) return false;
  // ENet writes the connect id as it is in memory: only its identity matters here.
  if (connect_id) *connect_id = Get32(command + kConnectIdOffset);
  if (cookie) *cookie = Get32(command + kConnectDataOffset);
  return true;
}

void MpNetWriteEnetConnect(std::uint8_t out[MPNET_ENET_CONNECT_SIZE], std::uint32_t connect_id, std::uint32_t cookie) {
  std::uint8_t* p = out;
  auto put16 = [&p](std::uint16_t v) {
    *p++ = static_cast<std::uint8_t>(v >> 8);
    *p++ = static_cast<std::uint8_t>(v);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(static_cast<std::uint16_t>(v >> 16));
    put16(static_cast<std::uint16_t>(v));
  };
  put16(kNoPeer | kFlagSentTime);
  put16(0);                                      // sent time
  *p++ = kCommandConnect | 0x80;                 // acknowledge flag
  *p++ = 0xFF;                                   // channel
  put16(1);                                      // reliable sequence number
  put16(0);                                      // outgoing peer id
  *p++ = 0xFF;                                   // incoming session
  *p++ = 0xFF;                                   // outgoing session
  put32(1392);                                   // mtu
  put32(65536);                                  // window size
  put32(2);                                      // channel count
  put32(0);                                      // incoming bandwidth
  put32(0);                                      // outgoing bandwidth
  put32(5000);                                   // throttle interval
  put32(2);                                      // throttle acceleration
  put32(2);                                      // throttle deceleration
  put32(connect_id);
  put32(cookie);                                 // data
}

size_t MpNetWriteCookieAnswer(std::uint8_t out[MPNET_COOKIE_ANSWER_SIZE], std::uint32_t connect_id,
                              std::uint32_t cookie) {
  std::uint8_t payload[8];
  Put32(payload, connect_id);
  Put32(payload + 4, cookie);
  return MpNetWriteUnconnected(out, MPNET_COOKIE_ANSWER_SIZE, MPNET_UNCONNECTED_COOKIE, payload, sizeof(payload));
}

bool MpNetReadCookieAnswer(const std::uint8_t* payload, size_t length, std::uint32_t* connect_id,
                           std::uint32_t* cookie) {
  if (!payload || length != 8 || Get32(payload + 4) == 0) return false;
  if (connect_id) *connect_id = Get32(payload);
  if (cookie) *cookie = Get32(payload + 4);
  return true;
}

MpNetHandshakeGuard::MpNetHandshakeGuard(const MpNetHandshakeLimits& limits, const std::uint8_t* secret)
    : limits_(limits),
      per_endpoint_(limits.per_endpoint_rate, limits.per_endpoint_burst, 16384,
                    static_cast<size_t>(std::max(1, limits.max_endpoints_per_address)), 16),
      per_address_(limits.per_address_rate, limits.per_address_burst) {
  if (limits_.cookie_seconds <= 0) limits_.cookie_seconds = 10.0;
  if (secret) {
    memcpy(secret_, secret, sizeof(secret_));
  } else if (!EngEncryptionRandomBytes(secret_, sizeof(secret_))) {
    // Without the kernel's generator the cookies stay unguessable to an
    // attacker who never saw one only by the address of this object and
    // the time: the failure is logged, and connections still work.
    DebugErrorAlt(__PRETTY_FUNCTION__, "MpNet> No random secret for the handshake cookies.");
    memset(secret_, 0, sizeof(secret_));
    const std::uint64_t mix = reinterpret_cast<std::uintptr_t>(this) ^ static_cast<std::uint64_t>(limits.global_rate);
    memcpy(secret_, &mix, sizeof(mix));
  }
}

std::uint32_t MpNetHandshakeGuard::CookieOfPeriod(std::uint32_t ip, std::uint16_t port, std::uint32_t connect_id,
                                                  std::int64_t period) const {
  std::uint8_t message[18];
  for (int i = 0; i < 8; i++) message[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(period) >> (56 - 8 * i));
  Put32(message + 8, ip);
  message[12] = static_cast<std::uint8_t>(port >> 8);
  message[13] = static_cast<std::uint8_t>(port);
  Put32(message + 14, connect_id);
  std::uint8_t mac[kHmacSha256Size];
  if (!EngEncryptionHmacSha256(secret_, sizeof(secret_), message, sizeof(message), mac)) return 1;
  const std::uint32_t cookie = Get32(mac);
  // 0 is a request without a cookie.
  return cookie ? cookie : 1;
}

std::uint32_t MpNetHandshakeGuard::CookieFor(std::uint32_t ip, std::uint16_t port, std::uint32_t connect_id,
                                             double now) const {
  return CookieOfPeriod(ip, port, connect_id, static_cast<std::int64_t>(std::floor(now / limits_.cookie_seconds)));
}

MpNetHandshakeGuard::Verdict MpNetHandshakeGuard::Admit(const std::uint8_t* data, size_t length, std::uint32_t ip,
                                                        std::uint16_t port, double now,
                                                        std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE],
                                                        size_t* answer_length) {
  if (answer_length) *answer_length = 0;
  if (!limits_.enabled || !MpNetIsEnetConnectionless(data, length)) return PASS;
  std::uint32_t connect_id = 0, cookie = 0;
  if (!MpNetReadEnetConnect(data, length, &connect_id, &cookie)) {
    // A datagram of no connection that is no request: ENet would drop it.
    counters_.not_requests++;
    return DROP;
  }
  counters_.requests++;
  const std::int64_t period = static_cast<std::int64_t>(std::floor(now / limits_.cookie_seconds));
  const std::uint32_t current = CookieOfPeriod(ip, port, connect_id, period);
  const bool valid =
      cookie != 0 && (cookie == current || cookie == CookieOfPeriod(ip, port, connect_id, period - 1));
  if (!valid) {
    // Stateless: the answer is all that a request without a valid cookie
    // costs, and it is smaller than the request.
    if (cookie != 0) counters_.stale_cookies++;
    counters_.cookies_sent++;
    if (!answer || !answer_length) return DROP;
    *answer_length = MpNetWriteCookieAnswer(answer, connect_id, current);
    return *answer_length ? ANSWER : DROP;
  }
  // The source is real: its budgets, the endpoint's first, so that the
  // players behind one router do not spend each other's.
  if (!per_endpoint_.Take((std::uint64_t(ip) << 16) | port, now)) {
    counters_.over_endpoint++;
    return DROP;
  }
  if (!per_address_.Take(ip, now)) {
    counters_.over_address++;
    return DROP;
  }
  if (!all_.Take(limits_.global_rate, limits_.global_burst, now)) {
    counters_.over_all++;
    return DROP;
  }
  counters_.answered++;
  return PASS;
}
