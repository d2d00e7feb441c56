// Limits on new connections of a peer that other systems connect to (every
// peer of ours: the lobby server's two ports, game hosts, the players'
// lobby peers). ENet's handshake has no cookie: every connection request it
// takes holds a peer slot and makes it send its answer, again and again, to
// wherever the request says it came from. The guard sits in front of ENet
// (its intercept hook sees every datagram) and judges the connection
// requests only:
// - a request whose data field does not hold a valid cookie is answered with
//   one and goes no further: a stateless token, a keyed hash of a secret of
//   the guard's, the request's source address and port, its connect id and
//   the time, in a datagram of ours of MPNET_COOKIE_ANSWER_SIZE bytes (less
//   than the request's 52). Only a system that receives at the address it
//   sends from can return it, so a request with a forged source address
//   spends nothing but that answer, and nothing is remembered of it;
// - a request that returns a valid cookie (of this period or the one
//   before) passes to ENet within budgets: one for its endpoint (one
//   player's socket; an address has at most a few dozen of them), a larger
//   one for its address (the players behind one router share it) and one
//   for all addresses together;
// - the peer drops a handshake not completed within a few seconds
//   (MpNetPeer's housekeeping), which also ends ENet's resends of its answer.
// Everything else (datagrams of connections, our own unconnected datagrams)
// passes untouched.
//
// The client's side is MpNetApplyCookie (MpNetPeer.h): a peer puts the
// cookie into the request it is resending and sends it again at once. A
// lost answer thus costs ENet's next resend of the request, and a cookie
// that expired on a slow link a fresh answer, never the attempt.
//
// Time is real time in seconds (strangers do not follow the engine clock).
// Not thread-safe: the peer calls it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MpNetAddressBudget.h"

struct MpNetHandshakeLimits {
  bool enabled = true;
  // Requests with a valid cookie passed on a second: for one endpoint, for
  // one address, and for all together (a peer's first bursts).
  double per_endpoint_rate = 1, per_endpoint_burst = 6;
  double per_address_rate = 8, per_address_burst = 32;
  double global_rate = 10, global_burst = 10;
  // Endpoints of one address that have a budget of their own (the players
  // behind one router, each socket its own); the address's further
  // endpoints share one, so that the ports of one address cannot fill the
  // endpoints' table.
  int max_endpoints_per_address = 64;
  double incomplete_seconds = 4.0;  // a handshake not completed by then is dropped
  double cookie_seconds = 10.0;     // a cookie holds for its period and the next
};

// The limits of a server that many strangers connect to (the lobby server
// and its punch-through facilitator).
MpNetHandshakeLimits MpNetServerHandshakeLimits();

enum {
  MPNET_ENET_CONNECT_SIZE = 52,    // the connection request an ENet client sends first
  MPNET_COOKIE_ANSWER_SIZE = 16,   // our unconnected header, then connect id 4 and cookie 4
  MPNET_UNCONNECTED_COOKIE = 255,  // the unconnected datagram kind of a cookie answer (the layer's own)
};

// True when an ENet datagram carries no connection's peer id (a connection
// request, or a stray ENet drops): the only datagrams the guard judges.
bool MpNetIsEnetConnectionless(const std::uint8_t* data, size_t length);
// Reads the start of an ENet datagram: true when it is a connection request
// (the peer id of a system without a connection and a CONNECT command
// first), with the request's connect id and the cookie its data field
// carries (each as the 4 bytes on the wire, first byte highest; 0: none).
bool MpNetReadEnetConnect(const std::uint8_t* data, size_t length, std::uint32_t* connect_id,
                          std::uint32_t* cookie = nullptr);
// The connection request an ENet client sends first (52 bytes into out),
// with the connect id and cookie given: for the tools and tests that flood
// a guarded peer.
void MpNetWriteEnetConnect(std::uint8_t out[MPNET_ENET_CONNECT_SIZE], std::uint32_t connect_id,
                           std::uint32_t cookie = 0);

// The cookie answer to a request: the datagram into out, its size.
size_t MpNetWriteCookieAnswer(std::uint8_t out[MPNET_COOKIE_ANSWER_SIZE], std::uint32_t connect_id,
                              std::uint32_t cookie);
// Reads the payload of an unconnected datagram of kind
// MPNET_UNCONNECTED_COOKIE: false unless it is exactly a connect id and a
// cookie that is not 0.
bool MpNetReadCookieAnswer(const std::uint8_t* payload, size_t length, std::uint32_t* connect_id,
                           std::uint32_t* cookie);

class MpNetHandshakeGuard {
 public:
  struct Counters {
    std::uint64_t requests = 0;       // connection requests seen
    std::uint64_t cookies_sent = 0;   // answered with a cookie (no valid one returned)
    std::uint64_t stale_cookies = 0;  // of those: a cookie returned that was not valid (expired or wrong)
    std::uint64_t over_endpoint = 0;  // valid cookie, dropped over an endpoint's budget
    std::uint64_t over_address = 0;   // valid cookie, dropped over an address's budget
    std::uint64_t over_all = 0;       // valid cookie, dropped over the budget of all addresses
    std::uint64_t not_requests = 0;   // datagrams of no connection that were no request
    std::uint64_t answered = 0;       // passed on to ENet
    std::uint64_t incomplete = 0;     // handshakes dropped as not completed in time
  };
  enum Verdict {
    PASS,    // ENet may have the datagram
    DROP,    // nobody gets it
    ANSWER,  // dropped, and the answer written is sent back to its source
  };

  // secret: 32 bytes, or null for fresh random ones (tests give their own).
  explicit MpNetHandshakeGuard(const MpNetHandshakeLimits& limits, const std::uint8_t* secret = nullptr);
  const MpNetHandshakeLimits& Limits() const { return limits_; }
  // A datagram from ip:port before ENet sees it; with ANSWER the datagram to
  // send back is in answer (MPNET_COOKIE_ANSWER_SIZE bytes, *answer_length).
  Verdict Admit(const std::uint8_t* data, size_t length, std::uint32_t ip, std::uint16_t port, double now,
                std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE], size_t* answer_length);
  // The cookie of a request from ip:port with this connect id at time now.
  std::uint32_t CookieFor(std::uint32_t ip, std::uint16_t port, std::uint32_t connect_id, double now) const;
  void CountIncomplete() { counters_.incomplete++; }
  const Counters& GetCounters() const { return counters_; }

 private:
  std::uint32_t CookieOfPeriod(std::uint32_t ip, std::uint16_t port, std::uint32_t connect_id,
                               std::int64_t period) const;

  MpNetHandshakeLimits limits_;
  std::uint8_t secret_[32];
  MpNetAddressBudgets per_endpoint_, per_address_;
  MpNetTokenBucket all_;
  Counters counters_;
};
