/*
 * Turns GUIDs, IPv4 addresses and numeric codes into text for people to read, and reads GUIDs and
 * addresses back from text. Each parser first sets its object to the unassigned value and
 * overwrites it only when the whole text was good, so a failed parse never leaves a half-read
 * value. Addresses stay in network byte order inside the sockaddr and are converted where a number
 * goes in or out. The text writers fill the caller's buffer and return it, so a call can stand
 * directly among the arguments of a log line.
 */
#include "MpNetTypes.h"

#include <arpa/inet.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

const MpNetGuid UNASSIGNED_RAKNET_GUID = {UINT64_MAX, MPNET_UNASSIGNED_SYSTEM_INDEX};
constexpr MpNetSystemAddress kUnassignedAddress(0xFFFFFFFFu, 0xFFFF);
const MpNetSystemAddress UNASSIGNED_SYSTEM_ADDRESS = kUnassignedAddress;

namespace {

struct IdName {
  unsigned char id;
  const char* name;
};

// The # operator takes the name from the constant's own spelling, so the two cannot drift apart.
#define MPNET_NAME(x) {x, #x}
// Searched by id, so order and gaps do not matter here, unlike in the tables below.
const IdName kIdNames[] = {
    MPNET_NAME(ID_CONNECTED_PING),
    MPNET_NAME(ID_UNCONNECTED_PING),
    MPNET_NAME(ID_UNCONNECTED_PING_OPEN_CONNECTIONS),
    MPNET_NAME(ID_CONNECTED_PONG),
    MPNET_NAME(ID_DETECT_LOST_CONNECTIONS),
    MPNET_NAME(ID_OPEN_CONNECTION_REQUEST_1),
    MPNET_NAME(ID_OPEN_CONNECTION_REPLY_1),
    MPNET_NAME(ID_OPEN_CONNECTION_REQUEST_2),
    MPNET_NAME(ID_OPEN_CONNECTION_REPLY_2),
    MPNET_NAME(ID_CONNECTION_REQUEST),
    MPNET_NAME(ID_REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY),
    MPNET_NAME(ID_OUR_SYSTEM_REQUIRES_SECURITY),
    MPNET_NAME(ID_PUBLIC_KEY_MISMATCH),
    MPNET_NAME(ID_OUT_OF_BAND_INTERNAL),
    MPNET_NAME(ID_SND_RECEIPT_ACKED),
    MPNET_NAME(ID_SND_RECEIPT_LOSS),
    MPNET_NAME(ID_CONNECTION_REQUEST_ACCEPTED),
    MPNET_NAME(ID_CONNECTION_ATTEMPT_FAILED),
    MPNET_NAME(ID_ALREADY_CONNECTED),
    MPNET_NAME(ID_NEW_INCOMING_CONNECTION),
    MPNET_NAME(ID_NO_FREE_INCOMING_CONNECTIONS),
    MPNET_NAME(ID_DISCONNECTION_NOTIFICATION),
    MPNET_NAME(ID_CONNECTION_LOST),
    MPNET_NAME(ID_CONNECTION_BANNED),
    MPNET_NAME(ID_INVALID_PASSWORD),
    MPNET_NAME(ID_INCOMPATIBLE_PROTOCOL_VERSION),
    MPNET_NAME(ID_IP_RECENTLY_CONNECTED),
    MPNET_NAME(ID_TIMESTAMP),
    MPNET_NAME(ID_UNCONNECTED_PONG),
    MPNET_NAME(ID_ADVERTISE_SYSTEM),
    MPNET_NAME(ID_DOWNLOAD_PROGRESS),
    MPNET_NAME(ID_REMOTE_DISCONNECTION_NOTIFICATION),
    MPNET_NAME(ID_REMOTE_CONNECTION_LOST),
    MPNET_NAME(ID_REMOTE_NEW_INCOMING_CONNECTION),
    MPNET_NAME(ID_NAT_TARGET_NOT_CONNECTED),
    MPNET_NAME(ID_NAT_TARGET_UNRESPONSIVE),
    MPNET_NAME(ID_NAT_CONNECTION_TO_TARGET_LOST),
    MPNET_NAME(ID_NAT_ALREADY_IN_PROGRESS),
    MPNET_NAME(ID_NAT_PUNCHTHROUGH_FAILED),
    MPNET_NAME(ID_NAT_PUNCHTHROUGH_SUCCEEDED),
    MPNET_NAME(ID_READY_EVENT_SET),
    MPNET_NAME(ID_READY_EVENT_UNSET),
    MPNET_NAME(ID_READY_EVENT_ALL_SET),
    MPNET_NAME(ID_READY_EVENT_QUERY),
    MPNET_NAME(ID_FCM2_NEW_HOST),
    MPNET_NAME(ID_FCM2_REQUEST_FCMGUID),
    MPNET_NAME(ID_FCM2_RESPOND_CONNECTION_COUNT),
    MPNET_NAME(ID_FCM2_INFORM_FCMGUID),
    MPNET_NAME(ID_FCM2_UPDATE_MIN_TOTAL_CONNECTION_COUNT),
    MPNET_NAME(ID_FCM2_VERIFIED_JOIN_START),
    MPNET_NAME(ID_FCM2_VERIFIED_JOIN_CAPABLE),
    MPNET_NAME(ID_FCM2_VERIFIED_JOIN_FAILED),
    MPNET_NAME(ID_FCM2_VERIFIED_JOIN_ACCEPTED),
    MPNET_NAME(ID_FCM2_VERIFIED_JOIN_REJECTED),
};
#undef MPNET_NAME

// The position in this table and the three after it is the numeric code: an entry inserted or
// moved shifts the name of every code behind it.
const char* const kStartupNames[] = {
    "RAKNET_STARTED",        "RAKNET_ALREADY_STARTED",          "INVALID_SOCKET_DESCRIPTORS",
    "INVALID_MAX_CONNECTIONS", "SOCKET_FAMILY_NOT_SUPPORTED",   "SOCKET_PORT_ALREADY_IN_USE",
    "SOCKET_FAILED_TO_BIND", "SOCKET_FAILED_TEST_SEND",         "PORT_CANNOT_BE_ZERO",
    "FAILED_TO_CREATE_NETWORK_THREAD", "COULD_NOT_GENERATE_GUID", "STARTUP_OTHER_FAILURE",
};
const char* const kAttemptNames[] = {
    "CONNECTION_ATTEMPT_STARTED",   "INVALID_PARAMETER",
    "CANNOT_RESOLVE_DOMAIN_NAME",   "ALREADY_CONNECTED_TO_ENDPOINT",
    "CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS", "SECURITY_INITIALIZATION_FAILED",
};
const char* const kStateNames[] = {
    "PENDING", "CONNECTING", "CONNECTED", "DISCONNECTING", "SILENTLY_DISCONNECTING", "DISCONNECTED", "NOT_CONNECTED",
};
const char* const kReadyNames[] = {"Not waiting", "Waiting", "Ready", "All ready", "Unknown event"};

// N comes from the array itself, so a longer table needs no change here. With the five ready
// names, 4 gives "Unknown event", while 5 and -1 give "?".
template <size_t N>
const char* NameOf(const char* const (&names)[N], int n) {
  return n >= 0 && static_cast<size_t>(n) < N ? names[n] : "?";
}

// Parses a whole dotted IPv4 address of at most 15 characters.
bool ParseIPv4(const char* text, size_t length, in_addr* out) {
  if (length == 0 || length > 15) return false;
  char buffer[16];
  // inet_pton needs a terminated string, but the address may be followed directly by a delimiter
  // and a port, hence the copy.
  memcpy(buffer, text, length);
  buffer[length] = 0;
  return inet_pton(AF_INET, buffer, out) == 1;
}

}  // namespace

const char* MpNetMessageIdName(unsigned char id) {
  // Program messages share one name, whatever their id.
  if (id >= ID_USER_PACKET_ENUM) return "ID_USER_PACKET_ENUM";
  for (const IdName& n : kIdNames)
    if (n.id == id) return n.name;
  return "ID_UNKNOWN";
}

const char* MpNetStartupResultName(int result) { return NameOf(kStartupNames, result); }
const char* MpNetConnectionAttemptResultName(int result) { return NameOf(kAttemptNames, result); }
const char* MpNetConnectionStateName(int state) { return NameOf(kStateNames, state); }
const char* MpNetReadyEventSystemStatusName(int status) { return NameOf(kReadyNames, status); }

// 23 bytes hold every result: the unassigned name has 22 characters, a 64-bit number at most 20
// digits. A smaller buffer gets a cut but terminated text.
const char* MpNetGuid::ToString(char* out, size_t size) const {
  if (!out || size == 0) return "";
  if (*this == UNASSIGNED_RAKNET_GUID)
    snprintf(out, size, "UNASSIGNED_RAKNET_GUID");
  else
    snprintf(out, size, "%" PRIu64, g);
  return out;
}

// Takes decimal digits only, without sign or spaces. The name ToString writes for the unassigned
// GUID returns false, yet leaves that very value in place.
bool MpNetGuid::FromString(const char* text) {
  *this = UNASSIGNED_RAKNET_GUID;
  if (!text || !*text) return false;
  std::uint64_t value = 0;
  size_t n = 0;
  for (; text[n]; n++) {
    if (n >= 20 || text[n] < '0' || text[n] > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(text[n] - '0');
    // Tested before multiplying, since the product would wrap unnoticed. After 1844674407370955161
    // a last digit 5 still fits (UINT64_MAX), but 6 lowers the limit to 1844674407370955160 and is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  g = value;
  systemIndex = MPNET_UNASSIGNED_SYSTEM_INDEX;
  return true;
}

// Zero counts as invalid too, although FromString accepts "0".
bool MpNetIsGuidValid(const MpNetGuid& guid) { return guid != UNASSIGNED_RAKNET_GUID && guid.g != 0; }

std::uint16_t MpNetSystemAddress::GetPort() const { return ntohs(address.sin_port); }

void MpNetSystemAddress::SetPortHostOrder(std::uint16_t port) {
  address.sin_port = htons(port);
  // A host-order copy of the port; comparisons do not look at it.
  debugPort = port;
}

std::uint32_t MpNetSystemAddress::GetBinaryAddressHostOrder() const { return ntohl(address.sin_addr.s_addr); }

bool MpNetSystemAddress::IsLoopback() const { return (GetBinaryAddressHostOrder() >> 24) == 127; }

bool MpNetSystemAddress::EqualsExcludingPort(const MpNetSystemAddress& o) const {
  return address.sin_addr.s_addr == o.address.sin_addr.s_addr;
}

bool MpNetSystemAddress::operator==(const MpNetSystemAddress& o) const {
  return address.sin_addr.s_addr == o.address.sin_addr.s_addr && address.sin_port == o.address.sin_port;
}

const char* MpNetSystemAddress::ToString(bool write_port, char* out, size_t size, char port_delimiter) const {
  if (!out || size == 0) return "";
  // The unassigned address gives its name even when no port was asked for.
  if (*this == UNASSIGNED_SYSTEM_ADDRESS) {
    snprintf(out, size, "UNASSIGNED_SYSTEM_ADDRESS");
    return out;
  }
  char ip[INET_ADDRSTRLEN];
  if (!inet_ntop(AF_INET, &address.sin_addr, ip, sizeof(ip))) ip[0] = 0;
  if (write_port)
    snprintf(out, size, "%s%c%u", ip, port_delimiter, static_cast<unsigned>(GetPort()));
  else
    snprintf(out, size, "%s", ip);
  return out;
}

bool MpNetSystemAddress::FromString(const char* text, char port_delimiter) {
  *this = UNASSIGNED_SYSTEM_ADDRESS;
  if (!text) return false;
  // Looks at 32 characters at most; the longest valid text has 21 (15 for the address, the
  // delimiter, 5 for the port).
  const size_t length = strnlen(text, 32);
  if (length >= 32) return false;
  const char* delimiter = static_cast<const char*>(memchr(text, port_delimiter, length));
  const size_t ip_length = delimiter ? static_cast<size_t>(delimiter - text) : length;
  in_addr ip;
  if (!ParseIPv4(text, ip_length, &ip)) return false;
  unsigned long port = 0;
  if (delimiter) {
    const char* p = delimiter + 1;
    // A delimiter must be followed by a port. Five digits reach 99999 at most, so the sum cannot
    // overflow before the range check.
    if (!*p || strlen(p) > 5) return false;
    for (; *p; p++) {
      if (*p < '0' || *p > '9') return false;
      port = port * 10 + static_cast<unsigned long>(*p - '0');
    }
    if (port > 65535) return false;
  }
  *this = MpNetSystemAddress(ntohl(ip.s_addr), static_cast<std::uint16_t>(port));
  return true;
}

bool MpNetSystemAddress::FromStringExplicitPort(const char* text, std::uint16_t port) {
  *this = UNASSIGNED_SYSTEM_ADDRESS;
  in_addr ip;
  // Text of 16 characters or more counts as 16, which ParseIPv4 refuses. A port within the text
  // fails as well.
  if (!text || !ParseIPv4(text, strnlen(text, 16), &ip)) return false;
  *this = MpNetSystemAddress(ntohl(ip.s_addr), port);
  return true;
}

// The half not given is set to unassigned, here and in the next constructor, which is what
// IsUndefined tests for.
MpNetAddressOrGuid::MpNetAddressOrGuid(const MpNetGuid& guid)
    : rakNetGuid(guid), systemAddress(UNASSIGNED_SYSTEM_ADDRESS) {}

MpNetAddressOrGuid::MpNetAddressOrGuid(const MpNetSystemAddress& address)
    : rakNetGuid(UNASSIGNED_RAKNET_GUID), systemAddress(address) {}

bool MpNetAddressOrGuid::IsUndefined() const {
  return rakNetGuid == UNASSIGNED_RAKNET_GUID && systemAddress == UNASSIGNED_SYSTEM_ADDRESS;
}
