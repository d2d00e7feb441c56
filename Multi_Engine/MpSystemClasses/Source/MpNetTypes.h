// The values the peer layer passes around: a system's 64-bit GUID, a UDP
// system address with its text forms, the target of a send or close (an
// address or a GUID), a received packet, and the numbers of the connection
// packets, start-up results, connection attempts and connection states with
// their log names. The numbers are those of RakNet 4 (the identifiers below
// ID_USER_PACKET_ENUM, 134, and the enumerations), so that messages and logs
// read as the multiplayer system expects; the layer itself runs over ENet
// (MpNetPeer.h).
//
// Everything here is plain data and pure functions: safe from any thread.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the peer layer is written for little-endian machines");

// Connection packets and other identifiers in byte 0 of a packet. Only the
// layer makes the connection packets (16 to 22): a byte below
// ID_USER_PACKET_ENUM never arrives from another system. The others are the
// numbers the multiplayer system dispatches on or names in its logs.
enum MpNetMessageId : unsigned char {
  ID_CONNECTED_PING = 0,
  ID_UNCONNECTED_PING = 1,
  ID_UNCONNECTED_PING_OPEN_CONNECTIONS = 2,
  ID_CONNECTED_PONG = 3,
  ID_DETECT_LOST_CONNECTIONS = 4,
  ID_OPEN_CONNECTION_REQUEST_1 = 5,
  ID_OPEN_CONNECTION_REPLY_1 = 6,
  ID_OPEN_CONNECTION_REQUEST_2 = 7,
  ID_OPEN_CONNECTION_REPLY_2 = 8,
  ID_CONNECTION_REQUEST = 9,
  ID_REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY = 10,
  ID_OUR_SYSTEM_REQUIRES_SECURITY = 11,
  ID_PUBLIC_KEY_MISMATCH = 12,
  ID_OUT_OF_BAND_INTERNAL = 13,
  ID_SND_RECEIPT_ACKED = 14,
  ID_SND_RECEIPT_LOSS = 15,
  ID_CONNECTION_REQUEST_ACCEPTED = 16,    // our Connect succeeded
  ID_CONNECTION_ATTEMPT_FAILED = 17,      // our Connect failed (no answer, refused)
  ID_ALREADY_CONNECTED = 18,              // the other side already has a connection with our GUID
  ID_NEW_INCOMING_CONNECTION = 19,        // another system connected to us
  ID_NO_FREE_INCOMING_CONNECTIONS = 20,   // the other side takes no more incoming connections
  ID_DISCONNECTION_NOTIFICATION = 21,     // the other side closed the connection
  ID_CONNECTION_LOST = 22,                // the other side fell silent (time-out)
  ID_CONNECTION_BANNED = 23,
  ID_INVALID_PASSWORD = 24,
  ID_INCOMPATIBLE_PROTOCOL_VERSION = 25,
  ID_IP_RECENTLY_CONNECTED = 26,
  ID_TIMESTAMP = 27,
  ID_UNCONNECTED_PONG = 28,
  ID_ADVERTISE_SYSTEM = 29,
  ID_DOWNLOAD_PROGRESS = 30,
  ID_REMOTE_DISCONNECTION_NOTIFICATION = 31,
  ID_REMOTE_CONNECTION_LOST = 32,
  ID_REMOTE_NEW_INCOMING_CONNECTION = 33,
  // The punch-through client's results (its hooks: MpNetPlugin).
  ID_NAT_TARGET_NOT_CONNECTED = 62,
  ID_NAT_TARGET_UNRESPONSIVE = 63,
  ID_NAT_CONNECTION_TO_TARGET_LOST = 64,
  ID_NAT_ALREADY_IN_PROGRESS = 65,
  ID_NAT_PUNCHTHROUGH_FAILED = 66,
  ID_NAT_PUNCHTHROUGH_SUCCEEDED = 67,
  ID_READY_EVENT_SET = 68,
  ID_READY_EVENT_UNSET = 69,
  ID_READY_EVENT_ALL_SET = 70,
  ID_READY_EVENT_QUERY = 71,
  ID_FCM2_NEW_HOST = 82,
  ID_FCM2_REQUEST_FCMGUID = 83,
  ID_FCM2_RESPOND_CONNECTION_COUNT = 84,
  ID_FCM2_INFORM_FCMGUID = 85,
  ID_FCM2_UPDATE_MIN_TOTAL_CONNECTION_COUNT = 86,
  ID_FCM2_VERIFIED_JOIN_START = 87,
  ID_FCM2_VERIFIED_JOIN_CAPABLE = 88,
  ID_FCM2_VERIFIED_JOIN_FAILED = 89,
  ID_FCM2_VERIFIED_JOIN_ACCEPTED = 90,
  ID_FCM2_VERIFIED_JOIN_REJECTED = 91,
  // The first program message byte: program message n travels as n + 100.
  ID_USER_PACKET_ENUM = 134,
};

// The name of an identifier for the log ("ID_CONNECTION_LOST"); identifiers
// without a name here give "ID_UNKNOWN", user packets "ID_USER_PACKET_ENUM".
const char* MpNetMessageIdName(unsigned char id);

enum MpNetStartupResult {
  RAKNET_STARTED,
  RAKNET_ALREADY_STARTED,
  INVALID_SOCKET_DESCRIPTORS,
  INVALID_MAX_CONNECTIONS,
  SOCKET_FAMILY_NOT_SUPPORTED,
  SOCKET_PORT_ALREADY_IN_USE,
  SOCKET_FAILED_TO_BIND,
  SOCKET_FAILED_TEST_SEND,
  PORT_CANNOT_BE_ZERO,
  FAILED_TO_CREATE_NETWORK_THREAD,
  COULD_NOT_GENERATE_GUID,
  STARTUP_OTHER_FAILURE,
};

enum MpNetConnectionAttemptResult {
  CONNECTION_ATTEMPT_STARTED,
  INVALID_PARAMETER,
  CANNOT_RESOLVE_DOMAIN_NAME,
  ALREADY_CONNECTED_TO_ENDPOINT,
  CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS,
  SECURITY_INITIALIZATION_FAILED,
};

enum MpNetConnectionState {
  IS_PENDING,          // a connection attempt is about to start
  IS_CONNECTING,       // the attempt runs, or the GUIDs are being exchanged
  IS_CONNECTED,        // both sides know each other's GUID
  IS_DISCONNECTING,    // closing with a notification
  IS_SILENTLY_DISCONNECTING,
  IS_DISCONNECTED,
  IS_NOT_CONNECTED,    // no connection with that system
};

// Send priorities are accepted for the callers' sake; every send goes out at once.
enum PacketPriority { IMMEDIATE_PRIORITY, HIGH_PRIORITY, MEDIUM_PRIORITY, LOW_PRIORITY };

enum PacketReliability {
  UNRELIABLE,            // may be lost or arrive out of order
  UNRELIABLE_SEQUENCED,  // may be lost; older ones than the newest received are dropped
  RELIABLE,
  RELIABLE_ORDERED,      // arrives, in the order sent (per ordering channel)
  RELIABLE_SEQUENCED,
};

// RakNet's ready-event states, named in the multiplayer system's logs.
enum MpNetReadyEventSystemStatus { RES_NOT_WAITING, RES_WAITING, RES_READY, RES_ALL_READY, RES_UNKNOWN_EVENT };

// The enumerators' names ("RAKNET_STARTED", "CONNECTION_ATTEMPT_STARTED",
// "PENDING" ... "NOT_CONNECTED", "Not waiting" ...); "?" out of range.
const char* MpNetStartupResultName(int result);
const char* MpNetConnectionAttemptResultName(int result);
const char* MpNetConnectionStateName(int state);
const char* MpNetReadyEventSystemStatusName(int status);

typedef std::uint16_t MpNetSystemIndex;
enum : MpNetSystemIndex { MPNET_UNASSIGNED_SYSTEM_INDEX = 0xFFFF };

enum {
  MPNET_GUID_TEXT_SIZE = 64,     // room for any GUID text
  MPNET_ADDRESS_TEXT_SIZE = 64,  // room for any address text with its port
};

// Another system's identity: a random 64-bit number chosen by that system at
// start-up and exchanged when two systems connect. Equality compares the
// number only.
struct MpNetGuid {
  std::uint64_t g;
  MpNetSystemIndex systemIndex;

  bool operator==(const MpNetGuid& o) const { return g == o.g; }
  bool operator!=(const MpNetGuid& o) const { return g != o.g; }
  bool operator<(const MpNetGuid& o) const { return g < o.g; }

  // The number in decimal, or "UNASSIGNED_RAKNET_GUID"; into out (size >= 21
  // bytes is always enough), which is returned.
  const char* ToString(char* out, size_t size) const;
  // Decimal digits only (at most 20, no overflow); anything else leaves the
  // GUID unassigned and gives false.
  bool FromString(const char* text);
};

extern const MpNetGuid UNASSIGNED_RAKNET_GUID;  // number all ones
// Valid: neither unassigned nor of number 0.
bool MpNetIsGuidValid(const MpNetGuid& guid);

// A UDP endpoint, IPv4. 20 bytes, laid out as the records that carry it expect.
struct MpNetSystemAddress {
  sockaddr_in address;  // family, port and address in network order
  std::uint16_t debugPort;
  MpNetSystemIndex systemIndex;

  // 0.0.0.0 port 0, or the given address and port (constant, so that the
  // unassigned address is ready before any other object is built).
  constexpr MpNetSystemAddress() : MpNetSystemAddress(0, 0) {}
  constexpr MpNetSystemAddress(std::uint32_t host_order_ip, std::uint16_t port)
      : address{AF_INET, __builtin_bswap16(port), {__builtin_bswap32(host_order_ip)}, {0}},
        debugPort(port),
        systemIndex(MPNET_UNASSIGNED_SYSTEM_INDEX) {}

  std::uint16_t GetPort() const;
  void SetPortHostOrder(std::uint16_t port);
  std::uint32_t GetBinaryAddressHostOrder() const;
  bool IsLoopback() const;
  bool EqualsExcludingPort(const MpNetSystemAddress& o) const;
  bool operator==(const MpNetSystemAddress& o) const;
  bool operator!=(const MpNetSystemAddress& o) const { return !(*this == o); }

  // "a.b.c.d" or, with write_port, "a.b.c.d<delimiter>port"; the unassigned
  // address gives "UNASSIGNED_SYSTEM_ADDRESS". Into out (MPNET_ADDRESS_TEXT_SIZE
  // is enough), which is returned.
  const char* ToString(bool write_port, char* out, size_t size, char port_delimiter = '|') const;
  // A dotted IPv4 address, optionally followed by the delimiter and a port
  // of 0 to 65535 (0 when absent). Anything else (names, extra characters,
  // "UNASSIGNED_SYSTEM_ADDRESS") leaves the address unassigned and gives false.
  bool FromString(const char* text, char port_delimiter = '|');
  // A dotted IPv4 address and a separate port.
  bool FromStringExplicitPort(const char* text, std::uint16_t port);
};
static_assert(sizeof(MpNetSystemAddress) == 20, "a system address is 20 bytes");

extern const MpNetSystemAddress UNASSIGNED_SYSTEM_ADDRESS;  // 255.255.255.255 port 65535

// The target of a send, a close or a state query: a GUID when it is valid,
// otherwise the system address.
struct MpNetAddressOrGuid {
  MpNetGuid rakNetGuid;
  MpNetSystemAddress systemAddress;

  MpNetAddressOrGuid(const MpNetGuid& guid);                   // NOLINT: converts like RakNet's
  MpNetAddressOrGuid(const MpNetSystemAddress& address);       // NOLINT
  bool IsUndefined() const;
};

// A packet handed to the caller by MpNetPeer::Receive: a program message
// from another system, or a connection packet made by the layer (one byte,
// wasGeneratedLocally set). Give it back with DeallocatePacket (or
// PushBackPacket); data stays valid until then.
struct MpNetPacket {
  MpNetSystemAddress systemAddress;  // the sender's address
  MpNetGuid guid;                    // the sender's GUID (unassigned when not known)
  unsigned int length;
  unsigned int bitSize;
  unsigned char* data;
  bool wasGeneratedLocally;
  void* owner_;  // the layer's own storage behind data
};
