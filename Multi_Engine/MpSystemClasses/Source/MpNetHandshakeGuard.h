// Limits on new connections for a peer that strangers connect to (the lobby
// server and its punch-through facilitator). ENet's handshake has no cookie:
// every connection request it answers takes a peer slot and makes it send
// its answer, again and again, to wherever the request says it came from.
// The guard sits in front of ENet (its intercept hook sees every datagram)
// and judges the connection requests only:
// - a request is answered only when it comes a second time (ENet resends an
//   unanswered request after about half a second, with the same connect
//   id): a flood of requests sent once, from forged addresses, gets nothing
//   back and takes no slot;
// - a budget of requests answered per second for each address, and one for
//   all addresses together;
// - the peer drops a handshake not completed within a few seconds
//   (MpNetPeer's housekeeping), which also ends ENet's resends of its answer.
// Everything else (datagrams of connections, our own unconnected datagrams)
// passes untouched.
//
// Time is real time in seconds (strangers do not follow the engine clock).
// Not thread-safe: the peer calls it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "MpNetAddressBudget.h"

struct MpNetHandshakeLimits {
  bool enabled = false;
  bool answer_repeats_only = true;
  double per_address_rate = 2, per_address_burst = 8;  // requests answered a second for one address
  double global_rate = 200, global_burst = 200;       // for all addresses together
  double incomplete_seconds = 1.2;  // a handshake not completed by then is dropped (before ENet's second resend)
  size_t remembered = 8192;                            // requests seen once, kept for their repeat
  double remember_seconds = 10;
};

// Reads the start of an ENet datagram: true when it is a connection request
// (the peer id of a system without a connection and a CONNECT command
// first), with the request's connect id.
bool MpNetReadEnetConnect(const std::uint8_t* data, size_t length, std::uint32_t* connect_id);
// The connection request an ENet client sends first (52 bytes into out),
// with the connect id given: for the tools and tests that flood a guarded
// peer.
enum { MPNET_ENET_CONNECT_SIZE = 52 };
void MpNetWriteEnetConnect(std::uint8_t out[MPNET_ENET_CONNECT_SIZE], std::uint32_t connect_id);

class MpNetHandshakeGuard {
 public:
  struct Counters {
    std::uint64_t requests = 0;         // connection requests seen
    std::uint64_t first_seen = 0;       // dropped as seen once
    std::uint64_t over_address = 0;     // dropped over an address's budget
    std::uint64_t over_all = 0;         // dropped over the budget of all addresses
    std::uint64_t not_requests = 0;     // datagrams of no connection that were no request
    std::uint64_t answered = 0;         // passed on to ENet
    std::uint64_t incomplete = 0;       // handshakes dropped as not completed in time
  };

  explicit MpNetHandshakeGuard(const MpNetHandshakeLimits& limits);
  const MpNetHandshakeLimits& Limits() const { return limits_; }
  // A datagram from ip:port before ENet sees it: true when ENet may have it.
  bool Admit(const std::uint8_t* data, size_t length, std::uint32_t ip, std::uint16_t port, double now);
  void CountIncomplete() { counters_.incomplete++; }
  const Counters& GetCounters() const { return counters_; }

 private:
  struct Seen {
    std::uint64_t key;
    std::uint32_t connect_id;
    double when;
  };
  static std::uint64_t KeyOf(std::uint32_t ip, std::uint16_t port) { return (std::uint64_t(ip) << 16) | port; }
  void Forget(double now);

  MpNetHandshakeLimits limits_;
  MpNetAddressBudgets per_address_;
  MpNetTokenBucket all_;
  // Requests seen once, oldest first, and the connect id each address's
  // last one carried.
  std::deque<Seen> order_;
  std::unordered_map<std::uint64_t, Seen> seen_;
  Counters counters_;
};
