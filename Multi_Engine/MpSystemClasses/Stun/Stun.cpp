/*
 * Speaks STUN over UDP to learn the public address and port behind a local port, and to classify
 * the NAT in between. The last function drives it: it takes a server name from the settings,
 * resolves it, runs the classification and turns the result into text. The classification sends
 * numbered test requests from two neighbouring ports and matches answers by transaction id and
 * source. Addresses and ports stay in host byte order in the structures, and are converted at the
 * socket calls or by the big-endian helpers. The state kept between calls is a logging flag and a
 * random generator seeded once.
 */
#include "Stun.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

#include "EngDebug.h"
#include "EngSettings.h"

namespace {

// Read only by MpSystemGetNetAddressFromStunServer. The lower-level functions take their own
// verbose argument, which that caller passes as 0, so switching this on does not make them talk
// more.
char stun_debug_on = 0;

// Blocks the calling thread. stunSendTest runs it after each attempt, sent or not, so requests
// leave at least 10 ms apart.
void Pause10ms() { usleep(10 * 1000); }

// Reads a big-endian 16-bit value.
std::uint16_t Read16(const char* p) {
  // The bytes go through uint8_t first because plain char may be signed, and a byte such as 0x80
  // would otherwise smear ones over the high half. Bytes 0x01 0x02 give 258.
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(p[0]) << 8) | static_cast<std::uint8_t>(p[1]));
}
std::uint32_t Read32(const char* p) {
  // The high half is widened before the shift, since shifting a promoted 16-bit value into the
  // sign bit of an int must be avoided.
  return (static_cast<std::uint32_t>(Read16(p)) << 16) | Read16(p + 2);
}

// Writes big-endian and returns the position just past the value, so calls chain without separate
// offset counting. The caller guarantees the room.
char* Write16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v >> 8);
  p[1] = static_cast<char>(v & 0xFF);
  return p + 2;
}
char* Write32(char* p, std::uint32_t v) {
  p = Write16(p, static_cast<std::uint16_t>(v >> 16));
  return Write16(p, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Takes the attribute body without its 4-byte header: one pad byte, one family byte, two of port
// and four of address, hence exactly 8. On a refused family, pad and family are already stored but
// the address is untouched.
bool ParseAtrAddress(const char* body, unsigned hdr_len, StunAtrAddress4* out) {
  if (hdr_len != 8) {
    std::clog << "hdrLen wrong for Address" << std::endl;
    return false;
  }
  out->pad = static_cast<std::uint8_t>(body[0]);
  out->family = static_cast<std::uint8_t>(body[1]);
  if (out->family == 2) {
    std::clog << "ipv6 not supported" << std::endl;
    return false;
  }
  if (out->family != 1) {
    std::clog << "bad address family: " << static_cast<int>(out->family) << std::endl;
    return false;
  }
  out->ipv4.port = Read16(body + 2);
  out->ipv4.addr = Read32(body + 4);
  return true;
}

bool ParseAtrString(const char* body, unsigned hdr_len, StunAtrString* out) {
  // The strict bound keeps the terminator's index, hdr_len, at STUN_MAX_STRING - 1 or lower.
  if (hdr_len >= STUN_MAX_STRING) {
    std::clog << "String is too large" << std::endl;
    return false;
  }
  if (hdr_len % 4 != 0) {
    std::clog << "Bad length string " << hdr_len << std::endl;
    return false;
  }
  out->sizeValue = static_cast<std::uint16_t>(hdr_len);
  memcpy(out->value, body, hdr_len);
  out->value[hdr_len] = 0;
  return true;
}

// The first 4 bytes are padding, class and number, and the rest is the reason text. A body of 12
// bytes gives a reason of 8, and one of exactly 4 gives an empty, still terminated reason.
bool ParseAtrError(const char* body, unsigned hdr_len, StunAtrError* out) {
  if (hdr_len > 261) {
    std::clog << "head on Error too large" << std::endl;
    return false;
  }
  if (hdr_len < 4) {
    std::clog << "Error attribute too short" << std::endl;
    return false;
  }
  out->pad = Read16(body);
  out->errorClass = static_cast<std::uint8_t>(body[2]);
  out->number = static_cast<std::uint8_t>(body[3]);
  out->sizeReason = static_cast<std::uint16_t>(hdr_len - 4);
  memcpy(out->reason, body + 4, out->sizeReason);
  out->reason[out->sizeReason] = 0;
  return true;
}

bool ParseAtrUnknown(const char* body, unsigned hdr_len, StunAtrUnknown* out) {
  // The first test holds the count to STUN_MAX_UNKNOWN_ATTRIBUTES at most, which bounds the loop
  // below. With 2 bytes for a type, a body of 8 bytes holds 4 of them, and the multiple of 4 makes
  // the count even.
  if (hdr_len >= 2 * STUN_MAX_UNKNOWN_ATTRIBUTES + 2 || hdr_len % 4 != 0) {
    std::clog << "Bad length for UnknownAttributes" << std::endl;
    return false;
  }
  out->numAttributes = static_cast<std::uint16_t>(hdr_len / 2);
  for (unsigned i = 0; i < out->numAttributes; i++) out->attrType[i] = Read16(body + 2 * i);
  return true;
}

// Takes 12 bytes: a 4-byte attribute header and an 8-byte body. The family is written as 1, IPv4,
// whatever a.family holds, so a caller may leave that field unset.
char* EncodeAtrAddress(char* p, std::uint16_t type, const StunAtrAddress4& a) {
  p = Write16(p, type);
  p = Write16(p, 8);
  *p++ = static_cast<char>(a.pad);
  *p++ = 1;
  p = Write16(p, a.ipv4.port);
  return Write32(p, a.ipv4.addr);
}

// Copies sizeValue bytes as they stand, without a terminator. The size is not checked here;
// stunEncodeMessage tests it against STUN_MAX_STRING before each call.
char* EncodeAtrString(char* p, std::uint16_t type, const StunAtrString& s) {
  p = Write16(p, type);
  p = Write16(p, s.sizeValue);
  memcpy(p, s.value, s.sizeValue);
  return p + s.sizeValue;
}

// Expects host byte order, with the first printed number in the top byte. The longest result is 15
// characters, so 16 bytes hold it with its terminator.
void AddressText(std::uint32_t a, char* out, size_t size) {
  snprintf(out, size, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
}

}  // namespace

void MpSystemSetStunDebugOn(char on) { stun_debug_on = on; }
char MpSystemIsStunDebugOn() { return stun_debug_on; }

// Seeds the process-wide random() generator on the first call. call_once makes threads that arrive
// together wait for that one seeding instead of repeating it.
std::uint32_t stunRand() {
  static std::once_flag seeded;
  std::call_once(seeded, [] {
    unsigned char seed[8] = {0};
    if (getrandom(seed, sizeof(seed), 0) != static_cast<ssize_t>(sizeof(seed))) {
      // No system randomness: the time still varies the ids between runs.
      const unsigned t = static_cast<unsigned>(time(nullptr));
      memcpy(seed, &t, sizeof(t));
    }
    unsigned s;
    memcpy(&s, seed, sizeof(s));
    srandom(s);
  });
  return static_cast<std::uint32_t>(random());
}

// Succeeds only if the header and each attribute are well formed. On failure msg may hold the
// attributes read up to that point, so callers must look at the result before using the fields.
bool stunParseMessage(const char* buffer, unsigned size, StunMessage* msg, char verbose) {
  if (!buffer || !msg) return false;
  // Zeroing clears the has flags, so an attribute that does not occur reads as absent.
  memset(msg, 0, sizeof(*msg));
  if (size < STUN_HEADER_SIZE) {
    std::clog << "Bad message" << std::endl;
    return false;
  }
  msg->msgHdr.msgType = Read16(buffer);
  msg->msgHdr.msgLength = Read16(buffer + 2);
  memcpy(msg->msgHdr.id.octet, buffer + 4, 16);
  // The length field leaves out the header, so the sum must match the datagram exactly. Both
  // trailing bytes and a cut-off message are refused.
  if (static_cast<unsigned>(msg->msgHdr.msgLength) + STUN_HEADER_SIZE != size) {
    std::clog << "Message header length doesn't match message size: " << msg->msgHdr.msgLength << " - " << size
              << std::endl;
    return false;
  }
  const char* body = buffer + STUN_HEADER_SIZE;
  unsigned rest = msg->msgHdr.msgLength;
  // Invariant: rest is the number of bytes left from body to the end of the message. Each pass
  // consumes at least the 4-byte attribute header, so the loop ends even when attributes are
  // empty.
  while (rest > 0) {
    if (rest < 4) {
      std::clog << "claims attribute is larger than size of message (attribute header)" << std::endl;
      return false;
    }
    const std::uint16_t type = Read16(body);
    const unsigned len = Read16(body + 2);
    // Checked before the value is touched, so the parsers below can read len bytes. With rest at
    // 12, a len of 8 just fits and 9 is refused.
    if (len + 4 > rest) {
      std::clog << "claims attribute is larger than size of message (attribute type=" << type << ")" << std::endl;
      return false;
    }
    const char* value = body + 4;
    bool ok = true;
    switch (type) {
      case MappedAddress:
        // The has flag and ok get the same result: a bad body leaves the flag false and also ends
        // the parse. When an attribute is repeated, the later one overwrites the earlier.
        ok = msg->hasMappedAddress = ParseAtrAddress(value, len, &msg->mappedAddress);
        break;
      case ResponseAddress:
        ok = msg->hasResponseAddress = ParseAtrAddress(value, len, &msg->responseAddress);
        break;
      case ChangeRequest:
        if (len != 4) {
          std::clog << "Incorrect size for ChangeRequest" << std::endl;
          ok = false;
        } else {
          msg->hasChangeRequest = true;
          msg->changeRequest.value = Read32(value);
        }
        break;
      case SourceAddress:
        ok = msg->hasSourceAddress = ParseAtrAddress(value, len, &msg->sourceAddress);
        break;
      case ChangedAddress:
        ok = msg->hasChangedAddress = ParseAtrAddress(value, len, &msg->changedAddress);
        break;
      case Username:
        ok = msg->hasUsername = ParseAtrString(value, len, &msg->username);
        break;
      case Password:
        ok = msg->hasPassword = ParseAtrString(value, len, &msg->password);
        break;
      case MessageIntegrity:
        if (len != 20) {
          std::clog << "MessageIntegrity must be 20 bytes" << std::endl;
          ok = false;
        } else {
          msg->hasMessageIntegrity = true;
          memcpy(msg->messageIntegrity.hash, value, 20);
        }
        break;
      case ErrorCode:
        ok = msg->hasErrorCode = ParseAtrError(value, len, &msg->errorCode);
        break;
      case UnknownAttribute:
        ok = msg->hasUnknownAttributes = ParseAtrUnknown(value, len, &msg->unknownAttributes);
        break;
      case ReflectedFrom:
        ok = msg->hasReflectedFrom = ParseAtrAddress(value, len, &msg->reflectedFrom);
        break;
      case XorMappedAddress:
      case XorMappedAddressRfc5389:
        ok = msg->hasXorMappedAddress = ParseAtrAddress(value, len, &msg->xorMappedAddress);
        break;
      case XorOnly:
        msg->xorOnly = true;
        break;
      case ServerName:
        ok = msg->hasServerName = ParseAtrString(value, len, &msg->serverName);
        break;
      case SecondaryAddress:
        ok = msg->hasSecondaryAddress = ParseAtrAddress(value, len, &msg->secondaryAddress);
        break;
      default:
        // STUN reserves the lower half of the type range for attributes the receiver must
        // understand, so an unknown one there fails the whole message.
        if (type <= 0x7FFF) {
          if (verbose) std::clog << "Unknown attribute: " << type << std::endl;
          return false;
        }
        break;  // optional attributes may be skipped
    }
    if (!ok) return false;
    body += 4 + len;
    rest -= 4 + len;
  }
  return true;
}

// Builds the message in a local buffer large enough for the attributes and copies it out only when
// complete. Returns the length in bytes, or 0 with the caller's buffer untouched when it is null
// or too small.
unsigned stunEncodeMessage(const StunMessage& msg, char* buffer, unsigned size, const StunAtrString* password,
                           char verbose) {
  (void)password;  // requests are never signed (see the header)
  (void)verbose;
  // The largest message: the header, eight addresses, three texts and the rest.
  char scratch[STUN_HEADER_SIZE + 8 * 12 + 3 * (4 + STUN_MAX_STRING) + 8 + 4 + 4 + 265 + 4 + 20];
  char* p = Write16(scratch, msg.msgHdr.msgType);
  // The body length is not known until the attributes are written, so its place is remembered,
  // filled with 0 and overwritten at the end.
  char* length_at = p;
  p = Write16(p, 0);
  memcpy(p, msg.msgHdr.id.octet, 16);
  p += 16;
  if (msg.hasMappedAddress) p = EncodeAtrAddress(p, MappedAddress, msg.mappedAddress);
  if (msg.hasResponseAddress) p = EncodeAtrAddress(p, ResponseAddress, msg.responseAddress);
  if (msg.hasChangeRequest) {
    p = Write16(p, ChangeRequest);
    p = Write16(p, 4);
    p = Write32(p, msg.changeRequest.value);
  }
  if (msg.hasSourceAddress) p = EncodeAtrAddress(p, SourceAddress, msg.sourceAddress);
  if (msg.hasChangedAddress) p = EncodeAtrAddress(p, ChangedAddress, msg.changedAddress);
  // A text whose size is out of range is left out of the message without failing the encoding,
  // because copying it could overrun both the source and the scratch buffer.
  if (msg.hasUsername && msg.username.sizeValue < STUN_MAX_STRING) p = EncodeAtrString(p, Username, msg.username);
  if (msg.hasPassword && msg.password.sizeValue < STUN_MAX_STRING) p = EncodeAtrString(p, Password, msg.password);
  if (msg.hasErrorCode && msg.errorCode.sizeReason < STUN_MAX_STRING) {
    p = Write16(p, ErrorCode);
    p = Write16(p, static_cast<std::uint16_t>(4 + msg.errorCode.sizeReason));
    p = Write16(p, 0);
    *p++ = static_cast<char>(msg.errorCode.errorClass);
    *p++ = static_cast<char>(msg.errorCode.number);
    memcpy(p, msg.errorCode.reason, msg.errorCode.sizeReason);
    p += msg.errorCode.sizeReason;
  }
  if (msg.hasUnknownAttributes && msg.unknownAttributes.numAttributes <= STUN_MAX_UNKNOWN_ATTRIBUTES) {
    // Padded to a multiple of 4 by repeating the last type, as RFC 3489 asks.
    const unsigned n = msg.unknownAttributes.numAttributes;
    // Rounds up to an even count, as two 2-byte types fill 4 bytes. Three types give 4, with the
    // third written twice; none gives 0 and an empty attribute.
    const unsigned padded = (n + 1) / 2 * 2;
    p = Write16(p, UnknownAttribute);
    p = Write16(p, static_cast<std::uint16_t>(2 * padded));
    for (unsigned i = 0; i < padded; i++)
      p = Write16(p, n ? msg.unknownAttributes.attrType[i < n ? i : n - 1] : 0);
  }
  if (msg.hasReflectedFrom) p = EncodeAtrAddress(p, ReflectedFrom, msg.reflectedFrom);
  if (msg.hasXorMappedAddress) p = EncodeAtrAddress(p, XorMappedAddress, msg.xorMappedAddress);
  // A bare flag: its presence is the message, so the body length is 0.
  if (msg.xorOnly) {
    p = Write16(p, XorOnly);
    p = Write16(p, 0);
  }
  if (msg.hasServerName && msg.serverName.sizeValue < STUN_MAX_STRING) p = EncodeAtrString(p, ServerName, msg.serverName);
  if (msg.hasSecondaryAddress) p = EncodeAtrAddress(p, SecondaryAddress, msg.secondaryAddress);
  const unsigned length = static_cast<unsigned>(p - scratch);
  // The header itself is not counted, matching the check in stunParseMessage.
  Write16(length_at, static_cast<std::uint16_t>(length - STUN_HEADER_SIZE));
  if (!buffer || length > size) return 0;
  memcpy(buffer, scratch, length);
  return length;
}

// Fills a binding request with a random 16-byte transaction id. The result is only a structure;
// stunEncodeMessage turns it into bytes.
void stunBuildReqSimple(StunMessage* msg, const StunAtrString* username, bool change_port, bool change_ip,
                        unsigned id) {
  memset(msg, 0, sizeof(*msg));
  msg->msgHdr.msgType = BindRequestMsg;
  for (int i = 0; i < 16; i += 4) {
    const std::uint32_t r = stunRand();
    memcpy(msg->msgHdr.id.octet + i, &r, 4);
  }
  // The first id byte carries the test number, which is how stunNatType tells from an answer alone
  // which test it belongs to. An id of 0 keeps that byte random.
  if (id != 0) msg->msgHdr.id.octet[0] = static_cast<std::uint8_t>(id);
  // The attribute goes into the request even when neither flag is set; its value is then 0, asking
  // for an answer from the address and port that were addressed.
  msg->hasChangeRequest = true;
  msg->changeRequest.value = (change_ip ? ChangeIpFlag : 0) | (change_port ? ChangePortFlag : 0);
  if (username && username->sizeValue > 0 && username->sizeValue < STUN_MAX_STRING) {
    msg->hasUsername = true;
    msg->username = *username;
  }
}

// True for a different host in the same block of 256 addresses. For a server whose last byte is
// 10, last byte 11 passes, while 10 itself, 0, 255 and anything with other upper bytes fail. This
// confines where test 10 is sent and which sources may answer test 2.
bool stunIsServersOtherAddress(std::uint32_t server, std::uint32_t other) {
  const std::uint32_t host = other & 0xFF;
  return other != server && (other >> 8) == (server >> 8) && host != 0 && host != 255;
}

// Builds, encodes and sends one request. Tests 2 and 4 ask the server to answer from its other
// address, 3 from its other port, and the rest ask for no change. For a known test, sent_id is
// filled even when sending fails, so it means something only together with a true result.
bool stunSendTest(StunSocket fd, const StunAddress4& dest, const StunAtrString* username,
                  const StunAtrString* password, int test, char verbose, UInt128* sent_id) {
  bool change_port = false, change_ip = false;
  switch (test) {
    case 1:
    case 5:
    case 10:
    case 11:
      break;
    case 2:
    case 4:
      change_ip = true;
      break;
    case 3:
      change_port = true;
      break;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Test %d is unknown.", test);
      return false;
  }
  StunMessage req;
  stunBuildReqSimple(&req, username, change_port, change_ip, static_cast<unsigned>(test));
  if (sent_id) *sent_id = req.msgHdr.id;
  char buffer[STUN_MAX_MESSAGE_SIZE];
  const unsigned length = stunEncodeMessage(req, buffer, sizeof(buffer), password, verbose);
  const bool sent = length && sendMessage(fd, buffer, static_cast<int>(length), dest.addr, dest.port, verbose);
  Pause10ms();
  return sent;
}

// Accepts "host" or "host:port" and writes the outputs only on success, the address in host byte
// order. The lookup can block for as long as the resolver takes.
bool stunParseHostName(const char* text, std::uint32_t* address, std::uint16_t* port, std::uint16_t default_port,
                       char verbose) {
  if (!text || !address || !port) return false;
  char host[512];
  snprintf(host, sizeof(host), "%s", text);
  int port_number = default_port;
  if (char* colon = strchr(host, ':')) {
    *colon = 0;
    const char* digits = colon + 1;
    // The limit of 6 digits keeps atoi within int. Port text that is empty, longer or not all
    // digits is ignored in favour of the default port, so "host:abc" acts like "host".
    bool all_digits = *digits != 0 && strlen(digits) <= 6;
    for (const char* c = digits; *c && all_digits; c++) all_digits = isdigit(static_cast<unsigned char>(*c)) != 0;
    if (all_digits) port_number = atoi(digits);
  }
  // Applies to the default port as well as to one in the text. "host:80" therefore fails instead
  // of falling back to the default.
  if (port_number < 1024 || port_number > 65534) return false;
  // No name means no server: fail without asking the resolver.
  if (!host[0]) return false;
  if (verbose) std::clog << "STUN> Getting host name..." << std::endl;
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  // Restricting the lookup to IPv4 is what allows the result to be read as a sockaddr_in below.
  // The first entry is used.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int err = getaddrinfo(host, nullptr, &hints, &found);
  if (verbose) std::clog << "STUN> Done getting host name." << std::endl;
  if (err != 0 || !found) {
    std::cerr << "error was " << err << std::endl;
    return false;
  }
  *address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  *port = static_cast<std::uint16_t>(port_number);
  freeaddrinfo(found);
  return true;
}

bool stunParseServerName(const char* name, StunAddress4* out, char verbose) {
  if (!name || !out) return false;
  return stunParseHostName(name, &out->addr, &out->port, STUN_PORT, verbose);
}

// Returns a bound UDP socket that the caller must close, or STUN_INVALID_SOCKET. Port 0 lets the
// system choose one, and interface address 0 listens on all interfaces.
StunSocket openPort(std::uint16_t port, std::uint32_t interface_address, char verbose) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    std::cerr << "Could not create a UDP socket:" << errno << std::endl;
    return STUN_INVALID_SOCKET;
  }
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = interface_address ? htonl(interface_address) : htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    // Saved at once, because the stream output and close() below may change errno.
    const int e = errno;
    if (e == EADDRINUSE) {
      std::cerr << "Port " << port << " for receiving UDP is in use" << std::endl;
    } else if (e == EADDRNOTAVAIL) {
      // Quiet unless verbose, because the probe in stunNatType meets this error in the ordinary
      // case of a machine behind a NAT.
      if (verbose) std::cerr << "Cannot assign requested address" << std::endl;
    } else {
      std::cerr << "Could not bind UDP receive port" << "Error=" << e << " " << strerror(e) << std::endl;
    }
    close(fd);
    return STUN_INVALID_SOCKET;
  }
  return fd;
}

// Takes address and port in host byte order and returns true only if the whole datagram was handed
// to the system, which says nothing about its arrival.
bool sendMessage(StunSocket fd, const char* buffer, int length, std::uint32_t address, std::uint16_t port,
                 char verbose) {
  (void)verbose;
  if (fd < 0 || !buffer || length <= 0) return false;
  sockaddr_in to;
  memset(&to, 0, sizeof(to));
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  const ssize_t sent = sendto(fd, buffer, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  if (sent < 0) {
    const int e = errno;
    // An unreachable or refusing host is an ordinary network condition, so it is reported through
    // the result without a log line.
    if (e == ECONNREFUSED || e == EHOSTDOWN || e == EHOSTUNREACH || e == ENETUNREACH) return false;
    if (e == EAFNOSUPPORT)
      std::cerr << "err EAFNOSUPPORT in send" << std::endl;
    else
      std::cerr << "err " << e << " " << strerror(e) << " in send" << std::endl;
    return false;
  }
  if (sent == 0) {
    std::cerr << "no data sent in send" << std::endl;
    return false;
  }
  if (sent != length) {
    std::cerr << "only " << sent << " out of " << length << " bytes sent" << std::endl;
    return false;
  }
  return true;
}

// On entry size is the buffer's capacity; after a receive it is the datagram's length, or 0 on
// failure. The socket may block here, so stunNatType calls this only for sockets that select
// reported readable.
bool getMessage(StunSocket fd, char* buffer, int* size, std::uint32_t* address, std::uint16_t* port, char verbose) {
  (void)verbose;
  if (fd < 0 || !buffer || !size || *size < 2) return false;
  const int capacity = *size;
  sockaddr_in from;
  socklen_t from_len = sizeof(from);
  const ssize_t got = recvfrom(fd, buffer, static_cast<size_t>(capacity), 0, reinterpret_cast<sockaddr*>(&from),
                               &from_len);
  *size = 0;
  if (got < 0) {
    const int e = errno;
    if (e == ECONNREFUSED || e == ECONNRESET)
      std::cerr << "Error connection reset - host not reachable" << std::endl;
    else if (e == ENOTSOCK)
      std::cerr << "Error fd not a socket" << std::endl;
    else
      std::cerr << "Socket Error=" << e << std::endl;
    return false;
  }
  if (got == 0) {
    std::cerr << "socket closed? zero len" << std::endl;
    return false;
  }
  // A datagram that fills the buffer cannot be told from one that was cut, so both are refused.
  // This also leaves a free byte for the terminator below.
  if (got >= capacity) {
    std::cerr << "Received a message that was too large" << std::endl;
    return false;
  }
  *size = static_cast<int>(got);
  buffer[got] = 0;
  if (address) *address = ntohl(from.sin_addr.s_addr);
  if (port) *port = ntohs(from.sin_port);
  return true;
}

// On entry source->addr names the local interface, 0 for any; the first answer to test 1 replaces
// it and the port with the mapped ones. Without that answer source stays as given. hairpin and
// preserve_port may be null, source may not.
NatType stunNatType(const StunAddress4& server, char verbose, bool* preserve_port, bool* hairpin, int local_port,
                    StunAddress4* source) {
  if (!server.addr || !server.port || !source) return StunTypeFailure;
  if (hairpin) *hairpin = false;
  if (preserve_port) *preserve_port = false;
  // Picks a port from 16384 to 32767: the mask leaves 14 random bits and the OR adds 16384.
  if (local_port == 0) local_port = static_cast<int>(stunRand() & 0x3FFF) | 0x4000;
  // The upper limit leaves room for the second socket, which uses local_port + 1.
  if (local_port < 1 || local_port > 65534) return StunTypeFailure;
  const std::uint32_t interface_ip = source->addr;
  const StunSocket fd1 = openPort(static_cast<std::uint16_t>(local_port), interface_ip, verbose);
  const StunSocket fd2 = openPort(static_cast<std::uint16_t>(local_port + 1), interface_ip, verbose);
  if (fd1 == STUN_INVALID_SOCKET || fd2 == STUN_INVALID_SOCKET) {
    std::cerr << "Some problem opening port/interface to send on" << std::endl;
    if (fd1 != STUN_INVALID_SOCKET) close(fd1);
    if (fd2 != STUN_INVALID_SOCKET) close(fd2);
    return StunTypeFailure;
  }

  bool resp1 = false, resp2 = false, resp3 = false, resp10 = false;
  // Starts true, so when test 10 is never sent or answered the mapping counts as independent and
  // the filter tests decide.
  bool same_mapping = true;
  StunAddress4 mapped1 = {0, 0}, changed1 = {0, 0};
  // The transaction ids sent, by test: an answer must carry one of them.
  std::vector<UInt128> sent[11];
  // A repeated test gets a fresh random id, so all ids of a test are kept and a late answer to an
  // earlier round still counts.
  auto send = [&](StunSocket fd, const StunAddress4& to, int test) {
    UInt128 id;
    if (stunSendTest(fd, to, nullptr, nullptr, test, verbose, &id)) sent[test].push_back(id);
  };
  int count = 0;
  // Each round waits 150 ms (the first none) by the clock, however much
  // else arrives meanwhile: datagrams that are no answer never hold the
  // query up.
  auto now_ms = [] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  // Already due, so the first pass skips select and sends straight away.
  double round_end = now_ms();
  // The loop ends as soon as the third round has been sent, so a full run holds two waits of 150
  // ms. The answer to test 1 sets the count back to 0 once.
  while (count < 3) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd1, &readable);
    FD_SET(fd2, &readable);
    const double left = round_end - now_ms();
    timeval wait;
    wait.tv_sec = 0;
    wait.tv_usec = left > 0 ? static_cast<long>(left * 1000) : 0;
    // With the round over, select is skipped and 0 stands for a timeout. readable then still has
    // both bits set, but that branch continues before they are looked at.
    const int ready = left > 0 ? select((fd1 > fd2 ? fd1 : fd2) + 1, &readable, nullptr, nullptr, &wait) : 0;
    if (ready < 0) {
      const int e = errno;
      // A signal only restarts the pass: the sets are rebuilt and the remaining time is taken from
      // the clock again, so interruptions do not lengthen the round.
      if (e == EINTR) continue;
      std::cerr << "Error " << e << " " << strerror(e) << " in select" << std::endl;
      close(fd1);
      close(fd2);
      return StunTypeFailure;
    }
    if (ready == 0) {
      if (!resp1) {
        send(fd1, server, 1);
      } else if (!resp10 && changed1.addr && changed1.port) {
        // The server's second address only: never where an answer merely points.
        const StunAddress4 other = {server.port, changed1.addr};
        if (stunIsServersOtherAddress(server.addr, changed1.addr)) send(fd1, other, 10);
      }
      // Tests 2 and 3 leave from fd2, which never sends to the other address. Had they used fd1,
      // test 10 could itself open the NAT for answers from there and falsify the filter result.
      if (!resp2) send(fd2, server, 2);
      if (!resp3) send(fd2, server, 3);
      count++;
      round_end = now_ms() + 150;
      continue;
    }
    for (const StunSocket fd : {fd1, fd2}) {
      if (!FD_ISSET(fd, &readable)) continue;
      char buffer[STUN_MAX_MESSAGE_SIZE];
      int size = sizeof(buffer);
      std::uint32_t from_addr = 0;
      std::uint16_t from_port = 0;
      // A failed receive costs only this datagram; the other socket and the running round go on.
      if (!getMessage(fd, buffer, &size, &from_addr, &from_port, verbose)) continue;
      StunMessage resp;
      const bool parsed = stunParseMessage(buffer, static_cast<unsigned>(size), &resp, verbose);
      if (!parsed && verbose) std::clog << "STUN> Could not parse an answer." << std::endl;
      // The id is read straight from the buffer below, even for an answer that failed to parse, so
      // the header must be there in full.
      if (size < STUN_HEADER_SIZE) continue;
      // The test an answer belongs to is the first byte of its transaction
      // id; it counts only with the whole id of one of that test's requests
      // and from where that test's answer comes.
      const int test = static_cast<std::uint8_t>(buffer[4]);
      // Keeps the index inside the sent array, which has entries 0 to 10.
      if (test < 1 || test > 10) continue;
      bool ours = false;
      for (const UInt128& id : sent[test]) ours = ours || memcmp(id.octet, buffer + 4, 16) == 0;
      // Tests 1 and 3 are answered from the server's address, test 2 (its
      // address changed) from its other one, test 10 by that other one.
      const bool from_server = from_addr == server.addr;
      const bool expected = test == 1 ? from_server && from_port == server.port
                            : test == 3 ? from_server
                            : test == 10 ? from_addr == changed1.addr
                                         : stunIsServersOtherAddress(server.addr, from_addr);
      if (!ours || !expected) {
        if (verbose) std::clog << "STUN> An answer from an unexpected source or of no request of ours." << std::endl;
        continue;
      }
      switch (test) {
        case 1:
          // Only the first answer sets the addresses and restarts the count; duplicates from
          // repeated requests would otherwise prolong the query.
          if (!resp1) {
            resp1 = true;
            if (parsed && resp.hasMappedAddress) mapped1 = resp.mappedAddress.ipv4;
            if (parsed && resp.hasChangedAddress) changed1 = resp.changedAddress.ipv4;
            if (preserve_port) *preserve_port = mapped1.port == local_port;
            source->addr = mapped1.addr;
            source->port = mapped1.port;
            // Test 10 goes out at once, and the rounds start again for it.
            count = 0;
            round_end = now_ms();
          }
          break;
        case 2:
          // Arrival is the whole result for tests 2 and 3, so the content of the answer is not
          // consulted.
          resp2 = true;
          break;
        case 3:
          resp3 = true;
          break;
        case 10:
          if (!resp10) {
            resp10 = true;
            // An answer without a usable mapped address compares as 0:0, and so differs from a
            // real first mapping and counts as a dependent one.
            const StunAddress4 m = parsed && resp.hasMappedAddress ? resp.mappedAddress.ipv4 : StunAddress4{0, 0};
            same_mapping = m.addr == mapped1.addr && m.port == mapped1.port;
          }
          break;
        default:
          break;
      }
    }
  }

  // A socket bound to the mapped address means this machine owns it: no NAT.
  bool is_nat = true;
  // The address must not be 0 here: openPort takes that as any interface, and the bind would
  // succeed on a machine behind a NAT too.
  if (resp1 && mapped1.addr) {
    const StunSocket probe = openPort(0, mapped1.addr, 0);
    if (probe != STUN_INVALID_SOCKET) {
      is_nat = false;
      close(probe);
    }
  }
  close(fd1);
  close(fd2);
  if (verbose)
    std::clog << "STUN> test I=" << resp1 << " II=" << resp2 << " III=" << resp3 << " I2=" << resp10
              << " same mapping=" << same_mapping << " nat=" << is_nat << std::endl;
  // The order matters. Without test 1 the other results mean nothing, the cases without a NAT come
  // next, and a mapping that varies outranks the filter. Then the least strict filter is tried
  // first: an answer from the other address, next one from another port, and neither leaves the
  // port-dependent case.
  if (!resp1) return StunTypeBlocked;
  if (!is_nat) return resp2 ? StunTypeOpen : StunTypeFirewall;
  if (!same_mapping) return StunTypeDependentMapping;
  if (resp2) return StunTypeIndependentFilter;
  if (resp3) return StunTypeDependentFilter;
  return StunTypePortDependedFilter;
}

// Returns constant strings that must not be freed, or null for a value outside the list, which the
// caller then logs as a number.
const char* stunNatTypeName(int type) {
  switch (type) {
    case StunTypeUnknown:
      return "STUN> Some unknown type error detetecting NAT type";
    case StunTypeFailure:
      return "STUN> Some stun error detetecting NAT type";
    case StunTypeOpen:
      return "STUN> Open";
    case StunTypeBlocked:
      return "STUN> Blocked or could not reach STUN server";
    case StunTypeIndependentFilter:
      return "STUN> Independent Mapping, Independent Filter";
    case StunTypeDependentFilter:
      return "STUN> Independent Mapping, Address Dependendent Filter";
    case StunTypePortDependedFilter:
      return "STUN> Independent Mapping, Port Dependent Filter";
    case StunTypeDependentMapping:
      return "STUN> Dependent Mapping";
    case StunTypeFirewall:
      return "STUN> Firewall";
    default:
      return nullptr;
  }
}

// Runs one blocking query. A missing server, a failed lookup or StunTypeFailure returns false with
// the outputs untouched; other results write them, even when the return value is false. If given,
// address must hold 16 bytes.
bool MpSystemGetNetAddressFromStunServer(int local_port, char* address, std::uint16_t* port, char which) {
  const bool log = stun_debug_on != 0;
  if (log) DebugInfo("STUN> Client version: %s", STUN_CLIENT_VERSION);
  const char* name = which ? EngSettingsGetString(STUN_SETTINGS_SERVER_2, STUN_DEFAULT_SERVER_2)
                           : EngSettingsGetString(STUN_SETTINGS_SERVER_1, STUN_DEFAULT_SERVER_1);
  // A deployment without STUN servers (a LAN) names none: said as such,
  // not as an error of the program.
  if (!name || !name[0]) {
    DebugInfo("STUN> No STUN server is set (%s).", which ? STUN_SETTINGS_SERVER_2 : STUN_SETTINGS_SERVER_1);
    return false;
  }
  StunAddress4 server = {0, 0};
  if (!stunParseServerName(name, &server, 0) || server.addr == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not use the STUN server <%s>.", name);
    return false;
  }
  // The port comes first in this structure. Address 0 lets stunNatType bind to any interface, and
  // the mapped address replaces it when test 1 is answered.
  StunAddress4 source = {static_cast<std::uint16_t>(local_port), 0};
  bool preserve_port = false, hairpin = false;
  const NatType type = stunNatType(server, 0, &preserve_port, &hairpin, local_port, &source);
  if (log) {
    DebugInfo("STUN> Primary");
    if (const char* text = stunNatTypeName(type))
      DebugInfo("%s", text);
    else
      DebugInfo("STUN> Unknown NAT type: %d", type);
  }
  // For a port-dependent filter these lines go to the log even without STUN logging.
  if (type >= StunTypeIndependentFilter && type <= StunTypeDependentMapping &&
      (log || type == StunTypePortDependedFilter)) {
    DebugInfo("%s", preserve_port ? "STUN> preserves ports" : "STUN> random port");
    DebugInfo("%s", hairpin ? "STUN> will hairpin" : "STUN> no hairpin");
  }
  if (type == StunTypeFailure) return false;
  // Everything but a blocked or unknown result is usable, including a dependent mapping, although
  // the port found then holds for this server and may differ towards other peers.
  const bool usable = type == StunTypeOpen || type == StunTypeFirewall ||
                      (type >= StunTypeIndependentFilter && type <= StunTypeDependentMapping);
  if (!usable) {
    // No answer leaves the address 0 with the local port.
    source.addr = 0;
    source.port = static_cast<std::uint16_t>(local_port);
  }
  if (log)
    DebugInfo("STUN> Got address: [ %d.%d.%d.%d : %d ]", (source.addr >> 24) & 0xFF, (source.addr >> 16) & 0xFF,
              (source.addr >> 8) & 0xFF, source.addr & 0xFF, source.port);
  if (address) AddressText(source.addr, address, 16);
  if (port) *port = source.port;
  return usable;
}
