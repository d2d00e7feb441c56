// NAT punch-through on the peer layer: a client plug-in for a player's
// lobby peer (NatPunchthroughClient) and the messages it exchanges with the
// facilitator that the lobby server runs on its second port (61122).
//
// How a punch-through runs:
// 1. At login the client connects its lobby peer (the same UDP socket that
//    later connects to other players) to the facilitator and registers its
//    LAN endpoint. The facilitator notes the public endpoint it sees.
// 2. OpenNAT(target) asks the facilitator. It refuses when the target is not
//    registered (ID_NAT_TARGET_NOT_CONNECTED) or either side already runs a
//    punch-through (ID_NAT_ALREADY_IN_PROGRESS); otherwise both sides get
//    each other's endpoints and a start time.
// 3. From the start both sides send one punch with a time-to-live of 2
//    (it opens their own router and dies before the other's), then, half
//    a second later, punch datagrams every 0.1 s, only to
//    the endpoint the facilitator saw and, a few times, to the other's LAN
//    endpoint when that is a private address on one of our own networks
//    (never anywhere a peer merely claims). A
//    punch from one of those endpoints is answered; the first punch or
//    answer that arrives gives ID_NAT_PUNCHTHROUGH_SUCCEEDED, whose packet
//    carries the other side's GUID and the endpoint that worked, and byte 1
//    = 1 for the side that asked. Nothing within the punch time gives
//    ID_NAT_PUNCHTHROUGH_FAILED (byte 1 as above).
// 4. The target's loss during a punch-through gives the asker
//    ID_NAT_CONNECTION_TO_TARGET_LOST.
// A client punches only where its player wants to go: as the asker only
// towards a target it asked for (OpenNAT), as the target only towards a
// partner its owner named (SetPartners: the players of the joins its
// player asked for or accepted) and, when its owner hosts a game open to
// joins, towards another player's endpoint that the facilitator saw (never
// the LAN endpoint that player declared). Any other session the
// facilitator names is ignored.
// Results 62 to 65 carry the target's GUID (8 bytes, big-endian) after byte 0.
//
// Every message is read by one function here (MpNatRead, MpNatReadPunch)
// that checks its kind and exact size before anything uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "MpNetAddressBudget.h"
#include "MpNetLinks.h"
#include "MpNetPeer.h"
#include "MpNetTypes.h"

enum {
  MPNAT_FACILITATOR_PORT = 61122,
  MPNAT_MESSAGE = 240,  // byte 0 of every facilitator message (above the lobby's program messages)
  MPNAT_PUNCH_KIND = MPNET_UNCONNECTED_FIRST_PLUGIN_KIND,  // the unconnected datagram kind of punches
  MPNAT_MAX_SESSIONS = 8,        // punch-throughs at once, per client
  MPNAT_MAX_TARGETS = 2,         // endpoints punched per punch-through
};

enum MpNatKind : std::uint8_t {
  MPNAT_REGISTER = 1,    // client -> facilitator: its LAN endpoint
  MPNAT_OPEN = 2,        // client -> facilitator: punch through to a GUID
  MPNAT_CONNECT_AT = 3,  // facilitator -> both sides: the other side and when to start
  MPNAT_REFUSED = 4,     // facilitator -> asker: a result of 62 to 65 for a GUID
};

enum {
  MPNAT_REGISTER_SIZE = 8,     // [0] 240 [1] 1 [2..5] LAN IPv4 [6..7] LAN port
  MPNAT_OPEN_SIZE = 10,        // [0] 240 [1] 2 [2..9] target GUID
  MPNAT_CONNECT_AT_SIZE = 27,  // [0] 240 [1] 3 [2..9] other GUID [10..13] seen IPv4 [14..15] seen port
                               // [16..19] LAN IPv4 [20..21] LAN port [22] initiator [23..24] session
                               // [25..26] start delay in ms
  MPNAT_REFUSED_SIZE = 11,     // [0] 240 [1] 4 [2..9] target GUID [10] result id (62..65)
  MPNAT_PUNCH_SIZE = 19,       // [0] 1 punch / 2 answer [1..8] from GUID [9..16] to GUID [17..18] session
};

// One facilitator message; the fields its kind uses are set.
struct MpNatMessage {
  std::uint8_t kind = 0;
  MpNetGuid guid = UNASSIGNED_RAKNET_GUID;  // the target or the other side
  std::uint32_t seen_ip = 0;                // host order
  std::uint16_t seen_port = 0;
  std::uint32_t lan_ip = 0;
  std::uint16_t lan_port = 0;
  std::uint8_t initiator = 0;
  std::uint16_t session = 0;
  std::uint16_t delay_ms = 0;
  std::uint8_t result = 0;
};

struct MpNatPunch {
  std::uint8_t type = 0;  // 1 punch, 2 answer
  MpNetGuid from = UNASSIGNED_RAKNET_GUID;
  MpNetGuid to = UNASSIGNED_RAKNET_GUID;
  std::uint16_t session = 0;
};

// The message's bytes into out; its size, or 0 for an unknown kind or a small buffer.
size_t MpNatWrite(const MpNatMessage& m, std::uint8_t* out, size_t capacity);
// Reads a message: false with *why set for a wrong byte 0, kind or size, a
// GUID that is not valid, or a result outside 62..65.
bool MpNatRead(const std::uint8_t* data, size_t length, MpNatMessage* out, const char** why);
size_t MpNatWritePunch(const MpNatPunch& p, std::uint8_t* out, size_t capacity);
bool MpNatReadPunch(const std::uint8_t* data, size_t length, MpNatPunch* out, const char** why);
// True for 10/8, 172.16/12 and 192.168/16 (host order).
bool MpNatIsPrivateAddress(std::uint32_t ip);
// True when the address (host order) lies on one of this machine's own
// networks: the network of an interface that is up, loopback included.
// A LAN address another player declares is of use only there; anywhere else
// it names a machine of somebody else's network, or of ours. The interfaces
// are read again every few seconds. Any thread.
bool MpNatIsOnOwnNetwork(std::uint32_t ip);
// The networks MpNatIsOnOwnNetwork takes instead of the machine's (address
// and mask, host order), for tests; null gives the machine's back.
void MpNatSetOwnNetworks(const std::vector<std::pair<std::uint32_t, std::uint32_t>>* networks);

// The datagrams a player's game sends to a LAN endpoint another player
// declared (its join's hole punching): only to a private address on one of
// our own networks, and a few a minute for each endpoint. Not thread-safe.
class MpNatDeclaredLan {
 public:
  // True (and counted) when a datagram may go to ip:port now (real seconds).
  bool MayTry(std::uint32_t ip, std::uint16_t port, double now);

 private:
  MpNetAddressBudgets tries_{3.0 / 60.0, 3.0};
};

class NatPunchthroughClient : public MpNetPlugin {
 public:
  // How long both sides punch before giving up (engine seconds).
  static constexpr double kPunchSeconds = 10.0;
  // Punches to the other side's LAN endpoint, the opening one included: a
  // machine on our own network answers the first of them.
  static constexpr int kLanPunches = 3;
  static constexpr double kPunchInterval = 0.1;
  // The opening punches: a time-to-live that passes our router and dies
  // before the other side's, and the time both sides wait after them.
  static constexpr int kOpeningTtl = 2;
  static constexpr double kOpeningSeconds = 0.5;

  NatPunchthroughClient() = default;
  ~NatPunchthroughClient() override;

  // Connects the attached peer to the facilitator and registers; true when
  // the attempt started (or the facilitator is already connected).
  bool ConnectToFacilitator(const MpNetSystemAddress& facilitator);
  // Asks the facilitator (connecting first when needed) for a punch-through
  // to target; false when no peer is attached, the GUID is not valid or
  // the facilitator cannot be reached. The result arrives as a packet.
  bool OpenNAT(const MpNetGuid& target, const MpNetSystemAddress& facilitator);
  // The players this client may punch towards when they ask, and whether
  // it answers others at the endpoint the facilitator saw only (any thread;
  // nobody by default).
  void SetPartners(const std::vector<MpNetGuid>& partners, bool others_seen_only);
  // Punch-throughs in progress.
  size_t NumSessions() const;
  // Connected to the facilitator (and registered there).
  bool IsConnectedToFacilitator() const;

  void OnAttach(MpNetPeer* peer) override;
  void OnDetach(MpNetPeer* peer) override;
  void Update(MpNetPeer* peer, double now) override;
  double NextUpdateTime(double now) override;
  bool OnUnconnectedDatagram(MpNetPeer* peer, const MpNetSystemAddress& from, std::uint8_t kind,
                             const std::uint8_t* payload, size_t length) override;
  void OnConnectionPacket(MpNetPeer* peer, unsigned char id, const MpNetGuid& guid,
                          const MpNetSystemAddress& address) override;
  bool OnMessage(MpNetPeer* peer, const MpNetGuid& guid, const MpNetSystemAddress& address,
                 const std::uint8_t* data, size_t length) override;

 private:
  struct Session {
    MpNetGuid other;
    std::uint16_t id;
    bool initiator;
    std::vector<MpNetSystemAddress> targets;  // the endpoint the facilitator saw, then the LAN one
    int lan_punches;
    double start, deadline, next_send;
    bool opened_own;
    bool done;
    double forget_at;
  };
  static void SendTo(MpNetPeer* peer, const MpNetGuid& to, const MpNatMessage& m);
  // From the peer's service thread only (the peer's lock held).
  void SendToFacilitator(const MpNatMessage& m);
  // The registration and the requests waiting for it (this client's lock held).
  std::vector<MpNatMessage> Registration(const MpNetSystemAddress& own, std::uint16_t bound_port);
  void Report(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address, std::uint8_t byte1);
  void ReportWithGuid(unsigned char id, const MpNetGuid& guid);
  void StartSession(const MpNatMessage& m);
  void SendPunch(const Session& s, std::uint8_t type, const MpNetSystemAddress& to, int ttl = 0);
  // A punch to each target: the LAN endpoint's only kLanPunches times.
  void SendPunches(Session& s, int ttl);
  Session* FindSession(const MpNetGuid& other, std::uint16_t id);

  // The state below is shared by the peer's service thread (the plug-in
  // calls, with the peer's lock held) and the caller's. The caller's side
  // never calls into the peer while holding it, so the two locks are always
  // taken peer first.
  mutable std::recursive_mutex lock_;
  MpNetPeer* peer_ = nullptr;
  MpNetSystemAddress facilitator_ = UNASSIGNED_SYSTEM_ADDRESS;
  MpNetGuid facilitator_guid_ = UNASSIGNED_RAKNET_GUID;
  bool facilitator_connected_ = false;
  std::vector<MpNetGuid> pending_;  // OpenNAT waiting for the facilitator
  std::vector<MpNetGuid> asked_;    // OpenNAT targets whose session has not begun
  std::vector<MpNetGuid> partners_;
  bool others_seen_only_ = false;
  std::vector<Session> sessions_;
};
