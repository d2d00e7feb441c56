// The peer layer's own protocol and the bookkeeping of one peer's links,
// kept apart from the sockets so that every decision about what another
// system sent can be tested and fuzzed on its own.
//
// The protocol on top of ENet:
// - Channel 1 carries the layer's control messages. Right after ENet
//   connects, each side sends a hello with its GUID; the connection reaches
//   the caller (ID_CONNECTION_REQUEST_ACCEPTED or ID_NEW_INCOMING_CONNECTION)
//   only when the other side's hello arrived and passed its checks.
// - Channel 0 carries program messages. Only messages whose byte 0 is
//   ID_USER_PACKET_ENUM or more are accepted: the connection packets below
//   134 are made by the layer alone, so no system can fake them.
// - A close carries a reason code in ENet's disconnect data.
// - Datagrams outside any connection (hole punching, the punch-through
//   client) start with a magic that no ENet datagram to our hosts can start
//   with, and never reach ENet.
//
// MpNetLinks holds one entry per ENet peer slot and turns the events of
// ENet into actions (send a hello, deliver, hold, close, report a connection
// packet), which it asks of its MpNetLinkActions. One GUID has at most one
// connected link: a second link with a GUID already connected is refused,
// unless it comes from the same address: the other half of two systems
// connecting to each other at the same moment, where both sides keep the
// link started by the system with the lower GUID, or the system connecting
// to us again after it let go of its old link, where the new link takes the
// old one's place (the old one is reported lost, the new one connected). Time-outs run on the engine clock, with a floor
// of real time, so that a test can move the clock without waiting and a
// jump of the clock alone never ends a live link; a connection attempt (or a
// hello awaited) lasts its whole time in real time as well, and a connected
// link is lost only after its whole silence in real time (a slow link is
// not a lost one, however fast the engine clock runs).
//
// Not thread-safe: the peer calls it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MpNetTypes.h"

enum {
  MPNET_CHANNEL_DATA = 0,
  MPNET_CHANNEL_CONTROL = 1,
  MPNET_CHANNEL_COUNT = 2,
  MPNET_PROTOCOL_VERSION = 1,
  MPNET_HELLO_SIZE = 14,           // magic 4, version, kind, GUID 8 (big-endian)
  MPNET_CONTROL_HELLO = 1,
  MPNET_UNCONNECTED_HEADER = 8,    // magic 6, version, kind
  MPNET_UNCONNECTED_MAX_PAYLOAD = 1200,
  MPNET_UNCONNECTED_MESSAGE = 1,   // a program message sent to an address (hole punching)
  MPNET_UNCONNECTED_FIRST_PLUGIN_KIND = 2,
  MPNET_HOLD_MAX_PACKETS = 64,     // program messages held until the hello arrives
  // A deadline on the engine clock is looked at again after at most this
  // many milliseconds of real time: the engine clock may run faster than
  // real time (or be moved on by a test), so its seconds say only roughly
  // when the deadline comes.
  MPNET_ENGINE_RECHECK_MS = 50,
};

// Reasons carried by a close.
enum MpNetCloseCode : std::uint32_t {
  MPNET_CLOSE_TIMEOUT = 0,  // ENet's own time-out or reset
  MPNET_CLOSE_BYE = 0x46480001,
  MPNET_CLOSE_NO_FREE = 0x46480002,
  MPNET_CLOSE_ALREADY_CONNECTED = 0x46480003,
  MPNET_CLOSE_BAD_HELLO = 0x46480004,
  MPNET_CLOSE_SUPERSEDED = 0x46480005,
  MPNET_CLOSE_FLOOD = 0x46480006,
};

// Time-outs (seconds of the engine clock; milliseconds of real time).
struct MpNetTimeouts {
  double connection_lost = 10.0;  // silence after which a connection counts as lost
  double closing = 3.0;           // a close that is not acknowledged is dropped
  std::uint32_t real_floor_ms = 2000;
  // A connection's silence must also last this long in real time: a link
  // that slows down is silent for as long as its new delay, and a lossy one
  // longer, whatever the engine clock says; a loss drops what was under way.
  std::uint32_t connection_lost_real_ms = 10000;
};

// The hello: 14 bytes into out.
void MpNetWriteHello(std::uint8_t out[MPNET_HELLO_SIZE], const MpNetGuid& guid);
// Reads a hello; false with *why set when it is not one (size, magic,
// version, kind, GUID 0 or unassigned).
bool MpNetReadHello(const std::uint8_t* data, size_t length, MpNetGuid* guid, const char** why);

// An unconnected datagram of the kind with its payload into out; its size, or
// 0 when the payload is empty or too big or out too small.
size_t MpNetWriteUnconnected(std::uint8_t* out, size_t capacity, std::uint8_t kind, const void* payload,
                             size_t length);
// Classifies a datagram: -1 not ours (leave it to ENet), 0 ours but bad
// (*why set), 1 ours and well formed (kind, payload and its length set). A
// program message (kind 1) must begin with a byte of 134 or more.
int MpNetReadUnconnected(const std::uint8_t* data, size_t length, std::uint8_t* kind, const std::uint8_t** payload,
                         size_t* payload_length, const char** why);

// What the links ask of the peer.
class MpNetLinkActions {
 public:
  virtual ~MpNetLinkActions() = default;
  virtual void SendHello(int slot) = 0;
  virtual void CloseLink(int slot, MpNetCloseCode code) = 0;  // graceful, with the code
  virtual void ResetLink(int slot) = 0;                        // at once, nothing sent
  // A connection packet (one byte) for the caller.
  virtual void Report(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address) = 0;
  // A program message for the caller; ownership of the handle passes.
  virtual void Deliver(void* handle, const MpNetGuid& guid, const MpNetSystemAddress& address) = 0;
  virtual void Drop(void* handle) = 0;
};

class MpNetLinks {
 public:
  enum State : std::uint8_t {
    FREE,
    CONNECTING,  // our ENet connect runs
    HELLO,       // ENet connected; waiting for the other side's hello
    CONNECTED,
    ALIAS,       // the second link of a GUID (both systems connected at once): still delivers, closes soon
    CLOSING,     // closed by us or refused; no more events
  };

  struct Link {
    State state = FREE;
    bool incoming = false;
    MpNetGuid guid = UNASSIGNED_RAKNET_GUID;
    MpNetSystemAddress address;
    double start_time = 0;       // engine seconds: attempt, connect or close started
    double heard_time = 0;       // engine seconds: last sign of life
    std::uint32_t start_real = 0;
    std::uint32_t heard_real = 0;
    std::uint32_t enet_stamp = 0;  // ENet's last-receive stamp seen by CheckTimeouts
    double attempt_limit = 6.0;    // seconds for an outgoing attempt
    std::vector<void*> held;       // program messages that came before the hello
  };

  MpNetLinks(MpNetLinkActions* actions, size_t slots, const MpNetGuid& own_guid, unsigned max_connections);

  void SetMaxIncoming(unsigned n) { max_incoming_ = n; }
  unsigned GetMaxIncoming() const { return max_incoming_; }
  unsigned GetMaxConnections() const { return max_connections_; }
  void SetTimeouts(const MpNetTimeouts& t) {
    timeouts_ = t;
    generation_++;
  }
  const MpNetGuid& OwnGuid() const { return own_; }

  // Our attempt on a slot ENet gave us; attempt_limit in seconds.
  void OutgoingStarted(int slot, const MpNetSystemAddress& address, double attempt_limit, double now,
                       std::uint32_t real_ms);
  // ENet's connect event on a slot (ours or another system's).
  void EnetConnected(int slot, const MpNetSystemAddress& address, double now, std::uint32_t real_ms);
  void ControlReceived(int slot, const std::uint8_t* data, size_t length, double now, std::uint32_t real_ms);
  // A message on the data channel; handle is the peer's packet.
  void DataReceived(int slot, void* handle, const std::uint8_t* data, size_t length, bool reliable);
  void EnetDisconnected(int slot, std::uint32_t code);
  // Our own close of a slot: with notify the other side gets a close with
  // MPNET_CLOSE_BYE, otherwise the link (even one already closing) is reset.
  // Nothing is reported.
  void CloseByUs(int slot, bool notify, double now, std::uint32_t real_ms);
  // enet_stamps[slot]: ENet's last-receive stamp of each slot.
  void CheckTimeouts(double now, std::uint32_t real_ms, const std::uint32_t* enet_stamps);
  // Milliseconds of real time until CheckTimeouts could next act (a time-out
  // needs both its engine seconds and its real time: the floor, an
  // attempt's whole time; see
  // MPNET_ENGINE_RECHECK_MS), 0 when it could act now, -1 when no link has
  // a time-out running. A link whose ENet stamp moved on counts as heard now.
  int NextCheckMs(double now, std::uint32_t real_ms, const std::uint32_t* enet_stamps) const;
  // Changes with every change that could bring NextCheckMs's answer nearer
  // (a link's state, an attempt or a close started, the time-outs checked or
  // set): while it stays the same, an answer given earlier still holds,
  // counted down in real time. A message heard only puts a time-out later.
  std::uint64_t Generation() const { return generation_; }
  // A link that must go at once (flooding): closed, reported as lost when it was connected.
  void Expel(int slot, MpNetCloseCode code, double now, std::uint32_t real_ms);

  const Link& Get(int slot) const { return links_[static_cast<size_t>(slot)]; }
  size_t Slots() const { return links_.size(); }
  // Every slot at or above this one is FREE: the scans stop there (a
  // server's slots beside its connections, for handshakes under way, are
  // mostly free).
  size_t InUse() const { return in_use_; }
  // The connected slot of a GUID, or -1.
  int FindConnected(const MpNetGuid& guid) const;
  // The slot of an address in any state but FREE and CLOSING (connected first), or -1.
  int FindByAddress(const MpNetSystemAddress& address) const;
  unsigned CountIncoming() const;
  unsigned CountActive() const;  // every link that is not FREE or CLOSING

 private:
  void StartClosing(int slot, MpNetCloseCode code, double now, std::uint32_t real_ms);
  void Free(int slot);
  void Take(int slot);  // the slot is no longer FREE
  void Connect(int slot);
  void FailOutgoing(int slot, unsigned char id);
  bool KeepsNewLink(const Link& fresh) const;

  MpNetLinkActions* actions_;
  std::vector<Link> links_;
  size_t in_use_ = 0;
  std::uint64_t generation_ = 0;
  MpNetGuid own_;
  unsigned max_connections_;
  unsigned max_incoming_;
  MpNetTimeouts timeouts_;
};
