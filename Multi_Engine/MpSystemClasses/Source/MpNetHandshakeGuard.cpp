#include "MpNetHandshakeGuard.h"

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

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

bool MpNetReadEnetConnect(const std::uint8_t* data, size_t length, std::uint32_t* connect_id) {
  if (!data || length < 2) return false;
  const std::uint16_t field = Get16(data);
  if ((field & kPeerIdMask) != kNoPeer || (field & kFlagCompressed)) return false;
  const size_t header = (field & kFlagSentTime) ? 4 : 2;
  if (length < header + kConnectSize) return false;
  const std::uint8_t* command = data + header;
  if ((command[0] & kCommandMask) != kCommandConnect) return false;
  const std::uint8_t* id = command + kConnectIdOffset;
  // ENet writes the connect id as it is in memory: only its identity matters here.
  if (connect_id) *connect_id = (std::uint32_t(id[0]) << 24) | (std::uint32_t(id[1]) << 16) | (std::uint32_t(id[2]) << 8) | id[3];
  return true;
}

void MpNetWriteEnetConnect(std::uint8_t out[MPNET_ENET_CONNECT_SIZE], std::uint32_t connect_id) {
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
  put32(0);                                      // data
}

MpNetHandshakeGuard::MpNetHandshakeGuard(const MpNetHandshakeLimits& limits)
    : limits_(limits), per_address_(limits.per_address_rate, limits.per_address_burst) {}

void MpNetHandshakeGuard::Forget(double now) {
  while (!order_.empty() && (now - order_.front().when >= limits_.remember_seconds || order_.size() > limits_.remembered)) {
    const Seen& old = order_.front();
    auto it = seen_.find(old.key);
    if (it != seen_.end() && it->second.when == old.when && it->second.connect_id == old.connect_id) seen_.erase(it);
    order_.pop_front();
  }
}

bool MpNetHandshakeGuard::Admit(const std::uint8_t* data, size_t length, std::uint32_t ip, std::uint16_t port,
                                double now) {
  if (!limits_.enabled || !data || length < 2 || (Get16(data) & kPeerIdMask) != kNoPeer) return true;
  std::uint32_t connect_id = 0;
  if (!MpNetReadEnetConnect(data, length, &connect_id)) {
    // A datagram of no connection that is no request: ENet would drop it.
    counters_.not_requests++;
    return false;
  }
  counters_.requests++;
  if (limits_.answer_repeats_only) {
    Forget(now);
    const std::uint64_t key = KeyOf(ip, port);
    auto it = seen_.find(key);
    if (it == seen_.end() || it->second.connect_id != connect_id) {
      const Seen s{key, connect_id, now};
      seen_[key] = s;
      order_.push_back(s);
      counters_.first_seen++;
      return false;
    }
    seen_.erase(it);
  }
  if (!per_address_.Take(ip, now)) {
    counters_.over_address++;
    return false;
  }
  if (!all_.Take(limits_.global_rate, limits_.global_burst, now)) {
    counters_.over_all++;
    return false;
  }
  counters_.answered++;
  return true;
}
