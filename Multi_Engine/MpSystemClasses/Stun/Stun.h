// The STUN client (classic STUN, RFC 3489): before the lobby peer starts,
// the login asks a public STUN server under which public address and port
// the router shows the lobby's UDP port, and classifies the NAT in between.
//
// MpSystemGetNetAddressFromStunServer is the one entry point the login
// uses; the codec (stunBuildReqSimple, stunEncodeMessage, stunParseMessage),
// the name resolution and the tests (stunNatType) are public so that they
// can be tested on their own. stunParseMessage reads outside input: it
// checks every length against the datagram before it reads.
//
// The two servers are deployment settings ("StunServer1" and "StunServer2"
// in the settings file), each a host name or address with an optional
// ":port" (3478 by default).
//
// Threads: the query blocks for up to about a second (three 150 ms waits
// after the last answer) and is meant for a wait thread. Two queries at once
// would share the ports: the login runs it under its process-wide STUN lock
// (MpSystemLoginStun.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#define STUN_CLIENT_VERSION "0.96"
#define STUN_SETTINGS_SERVER_1 "StunServer1"
#define STUN_SETTINGS_SERVER_2 "StunServer2"
#define STUN_DEFAULT_SERVER_1 "stun1.fernhollow.example"
#define STUN_DEFAULT_SERVER_2 "stun2.fernhollow.example"

enum {
  STUN_PORT = 3478,
  STUN_MAX_STRING = 256,
  STUN_MAX_UNKNOWN_ATTRIBUTES = 8,
  STUN_MAX_MESSAGE_SIZE = 2048,
  STUN_HEADER_SIZE = 20,
};

enum StunMsgType : std::uint16_t {
  BindRequestMsg = 0x0001,
  BindResponseMsg = 0x0101,
  BindErrorResponseMsg = 0x0111,
};

enum StunAttributeType : std::uint16_t {
  MappedAddress = 0x0001,
  ResponseAddress = 0x0002,
  ChangeRequest = 0x0003,
  SourceAddress = 0x0004,
  ChangedAddress = 0x0005,
  Username = 0x0006,
  Password = 0x0007,
  MessageIntegrity = 0x0008,
  ErrorCode = 0x0009,
  UnknownAttribute = 0x000A,
  ReflectedFrom = 0x000B,
  XorMappedAddress = 0x8020,
  // Debian's stund (and RFC 5389) send XOR-MAPPED-ADDRESS under 0x0020; it
  // is read like 0x8020, or every answer of theirs would fail to parse.
  XorMappedAddressRfc5389 = 0x0020,
  XorOnly = 0x0021,
  ServerName = 0x8022,
  SecondaryAddress = 0x8050,
};

enum { ChangeIpFlag = 0x04, ChangePortFlag = 0x02 };

// An IPv4 endpoint; the address in host order (first octet in the top byte).
struct StunAddress4 {
  std::uint16_t port;
  std::uint32_t addr;
};

struct StunAtrAddress4 {
  std::uint8_t pad;
  std::uint8_t family;
  StunAddress4 ipv4;
};

struct StunAtrChangeRequest {
  std::uint32_t value;
};

// A text attribute; a parsed one is NUL-terminated.
struct StunAtrString {
  char value[STUN_MAX_STRING];
  std::uint16_t sizeValue;
};

struct StunAtrError {
  std::uint16_t pad;
  std::uint8_t errorClass;
  std::uint8_t number;
  char reason[STUN_MAX_STRING];
  std::uint16_t sizeReason;
};

struct StunAtrUnknown {
  std::uint16_t attrType[STUN_MAX_UNKNOWN_ATTRIBUTES];
  std::uint16_t numAttributes;
};

struct StunAtrIntegrity {
  char hash[20];
};

struct UInt128 {
  std::uint8_t octet[16];
};

struct StunMsgHdr {
  std::uint16_t msgType;
  std::uint16_t msgLength;
  UInt128 id;
};

struct StunMessage {
  StunMsgHdr msgHdr;
  bool hasMappedAddress;
  StunAtrAddress4 mappedAddress;
  bool hasResponseAddress;
  StunAtrAddress4 responseAddress;
  bool hasChangeRequest;
  StunAtrChangeRequest changeRequest;
  bool hasSourceAddress;
  StunAtrAddress4 sourceAddress;
  bool hasChangedAddress;
  StunAtrAddress4 changedAddress;
  bool hasUsername;
  StunAtrString username;
  bool hasPassword;
  StunAtrString password;
  bool hasMessageIntegrity;
  StunAtrIntegrity messageIntegrity;
  bool hasErrorCode;
  StunAtrError errorCode;
  bool hasUnknownAttributes;
  StunAtrUnknown unknownAttributes;
  bool hasReflectedFrom;
  StunAtrAddress4 reflectedFrom;
  bool hasXorMappedAddress;
  StunAtrAddress4 xorMappedAddress;
  bool xorOnly;
  bool hasServerName;
  StunAtrString serverName;
  bool hasSecondaryAddress;
  StunAtrAddress4 secondaryAddress;
};

enum NatType {
  StunTypeUnknown = 0,
  StunTypeFailure = 1,
  StunTypeOpen = 2,
  StunTypeBlocked = 3,
  StunTypeIndependentFilter = 4,
  StunTypeDependentFilter = 5,
  StunTypePortDependedFilter = 6,
  StunTypeDependentMapping = 7,
  StunTypeFirewall = 8,
};

typedef int StunSocket;
enum : StunSocket { STUN_INVALID_SOCKET = -1 };

// The STUN logging switch.
void MpSystemSetStunDebugOn(char on);
char MpSystemIsStunDebugOn();

// The query the login runs: the chosen server's (which 0: first, else the
// second) view of local_port. True when the server answered and the NAT is
// usable (open, types 4 to 7, firewall); then address (16 chars, may be
// null) and port (may be null) hold the public endpoint. Without an answer
// they hold 0.0.0.0 and the local port.
bool MpSystemGetNetAddressFromStunServer(int local_port, char* address, std::uint16_t* port, char which);

// A host text with an optional ":port" (used only when it is all digits,
// else default_port). False for a port outside 1024..65534, an empty name
// (no lookup then) or a name that does not resolve; else the first address.
bool stunParseHostName(const char* text, std::uint32_t* address, std::uint16_t* port, std::uint16_t default_port,
                       char verbose);
// The same into an endpoint, with the STUN port as default.
bool stunParseServerName(const char* name, StunAddress4* out, char verbose);

// Runs the tests against the server from local_port (0: a random port from
// 16384 to 32767) and local_port + 1 and classifies the NAT. source gives the
// interface (address 0: every one) and receives the mapped public endpoint
// of test 1 when it was answered. Test datagrams go only to the server and
// to its second address (stunIsServersOtherAddress); an answer counts only
// when it carries the transaction id of a request of its test and comes
// from where that test's answer must come (tests 1 and 3 from the server's
// address, test 2 from its other address, test 10 from the address tested):
// any other counts as no answer. hairpin is always false: its test would go to our own mapped
// address, which only an answer names.
NatType stunNatType(const StunAddress4& server, char verbose, bool* preserve_port, bool* hairpin, int local_port,
                    StunAddress4* source);
// The name of a classification for the log.
const char* stunNatTypeName(int type);

// A Binding Request with CHANGE-REQUEST (and USERNAME when given); the
// transaction id is random with id as its first byte.
void stunBuildReqSimple(StunMessage* msg, const StunAtrString* username, bool change_port, bool change_ip,
                        unsigned id);
// Encodes a message; the encoded length, or 0 when it does not fit.
// MESSAGE-INTEGRITY is not written: no request of ours is signed.
unsigned stunEncodeMessage(const StunMessage& msg, char* buffer, unsigned size, const StunAtrString* password,
                           char verbose);
// Reads a message; false (with the reason logged) when any length, family
// or attribute is wrong. Unknown attributes from 0x8000 up are skipped.
bool stunParseMessage(const char* buffer, unsigned size, StunMessage* msg, char verbose);
// One test (1, 2, 3, 4, 5, 10 or 11) to the destination; false when the
// number is unknown or the datagram did not go out. sent_id (may be null)
// receives the request's transaction id.
bool stunSendTest(StunSocket fd, const StunAddress4& dest, const StunAtrString* username,
                  const StunAtrString* password, int test, char verbose, UInt128* sent_id = nullptr);
// Whether an address may be the configured server's second address (where
// an answer's CHANGED-ADDRESS may send test 10, and whence the answers to
// the tests that change the address may come): another host of the
// server's own /24 network, not its network or broadcast address. So a
// private or loopback address passes only for a server on such a network
// itself, and an answer cannot aim the tests at an unrelated host.
bool stunIsServersOtherAddress(std::uint32_t server, std::uint32_t other);
// A random 32-bit value from a generator seeded once from the system.
std::uint32_t stunRand();

// Plain UDP sockets. openPort binds the port on every interface (address 0)
// or the given one; STUN_INVALID_SOCKET on failure.
StunSocket openPort(std::uint16_t port, std::uint32_t interface_address, char verbose);
bool sendMessage(StunSocket fd, const char* buffer, int length, std::uint32_t address, std::uint16_t port,
                 char verbose);
// Receives one datagram (NUL-terminated); *size in: capacity, out: length.
bool getMessage(StunSocket fd, char* buffer, int* size, std::uint32_t* address, std::uint16_t* port, char verbose);
