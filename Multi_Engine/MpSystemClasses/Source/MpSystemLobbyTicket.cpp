/*
 * Signs, parses and checks the one-line tickets that stand for a login. A check runs from cheap to
 * dear: the form first, with no hashing, then a MAC recomputed over the received characters, and
 * last the time window. Making a ticket goes through the same MAC helper, so both sides hash the
 * same bytes. The functions keep no state between calls, and an empty string from the key and MAC
 * helpers means failure.
 */
#include "MpSystemLobbyTicket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngEncryption.h"
#include "MpSystemMessages.h"

namespace {

// Hashed in front of the signed part, so that a MAC made under the same key for another kind of
// text does not fit a ticket.
const char kDomain[] = "fernhollow lobby ticket\n";

bool IsHexDigits(const std::string& s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return !s.empty();
}

// A decimal of 1 to 18 digits without a leading zero (fits an int64).
bool ReadDecimal(const std::string& s, std::int64_t* out) {
  // "0" passes and "007" does not, so each number has one spelling. With at most 18 digits the sum
  // below stays under 10^18 and cannot overflow.
  if (s.empty() || s.size() > 18 || (s[0] == '0' && s.size() > 1)) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

std::string Hex(const unsigned char* data, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

std::string Mac(const std::string& key, const std::string& signed_part) {
  const std::string message = kDomain + signed_part;
  unsigned char mac[kHmacSha256Size];
  // An empty result must be tested before it is compared; LobbyCheckTicket treats it as a bad
  // signature.
  if (key.empty() || !EngEncryptionHmacSha256(key.data(), key.size(), message.data(), message.size(), mac))
    return std::string();
  return Hex(mac, sizeof(mac));
}

// Equal texts, compared in a time that does not depend on where they differ.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  // Gathers the differing bits of every pair and has no early exit; one mismatch anywhere leaves d
  // nonzero.
  for (size_t i = 0; i < a.size(); i++) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

std::string DerivedKey(const std::string& shared_key, const char* job) {
  static const char kSalt[] = "fernhollow lobby";
  unsigned char key[kHmacSha256Size];
  if (shared_key.empty() || !EngEncryptionHkdfSha256(kSalt, sizeof(kSalt) - 1, shared_key.data(), shared_key.size(),
                                                      job, strlen(job), key, sizeof(key)))
    return std::string();
  // The hexadecimal text itself, not the raw bytes behind it, is what serves as the key later.
  return Hex(key, sizeof(key));
}

}  // namespace

std::string LobbyTicketKey(const std::string& shared_key) { return DerivedKey(shared_key, "ticket signing"); }

std::string LobbyBearerKey(const std::string& shared_key) { return DerivedKey(shared_key, "bearer token"); }

bool LobbyParseTicket(const std::string& text, LobbyTicket* out, std::string* signed_part, std::string* mac,
                      const char** why) {
  if (why) *why = "form";
  if (text.empty() || text.size() >= MPS_TICKET_SIZE) return false;
  // Starting with one empty field makes n dots give n + 1 fields, so seven fields mean exactly six
  // dots, and two dots in a row leave an empty field.
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '.')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  if (fields.size() != 7 || fields[0] != "1") return false;
  LobbyTicket t;
  const std::string& name_hex = fields[5];
  // The name's 2 to 126 digits are 1 to 63 bytes, which leaves room for a terminator in a slot of
  // MPS_NAME_SIZE.
  if (!ReadDecimal(fields[1], &t.account_id) || t.account_id < 1 || !ReadDecimal(fields[2], &t.expires) ||
      (fields[3] != "0" && fields[3] != "1") || fields[4].size() != 16 || !IsHexDigits(fields[4]) ||
      name_hex.size() < 2 || name_hex.size() > 126 || name_hex.size() % 2 != 0 || !IsHexDigits(name_hex) ||
      fields[6].size() != 2 * kHmacSha256Size || !IsHexDigits(fields[6]))
    return false;
  t.verified = fields[3] == "1";
  t.nonce = fields[4];
  for (size_t i = 0; i < name_hex.size(); i += 2) {
    const char pair[3] = {name_hex[i], name_hex[i + 1], 0};
    // Each pair of digits becomes one byte: "4a" is 74, the letter J.
    t.name += static_cast<char>(strtol(pair, nullptr, 16));
  }
  if (out) *out = t;
  // Cuts off the mac and the dot before it. The signature covers the text as received, not one
  // rebuilt from the fields.
  if (signed_part) *signed_part = text.substr(0, text.size() - fields[6].size() - 1);
  if (mac) *mac = fields[6];
  if (why) *why = nullptr;
  return true;
}

bool LobbyCheckTicket(const std::string& text, const std::string& key, double unix_now, LobbyTicket* out,
                      const char** why) {
  // Parsed into a local, so out stays untouched unless every check passes.
  LobbyTicket t;
  std::string signed_part, mac;
  if (!LobbyParseTicket(text, &t, &signed_part, &mac, why)) return false;
  const std::string expected = Mac(key, signed_part);
  if (expected.empty() || !SameText(mac, expected)) {
    if (why) *why = "signature";
    return false;
  }
  const double expires = static_cast<double>(t.expires);
  // At unix_now 1000, expiries from 970 to 1150 pass: 30 seconds of skew below, 120 + 30 above.
  // The upper bound refuses even a correctly signed ticket that would live too long.
  if (expires + kLobbyTicketSkewSeconds < unix_now || expires > unix_now + kLobbyTicketSeconds + kLobbyTicketSkewSeconds) {
    if (why) *why = "expired";
    return false;
  }
  if (out) *out = t;
  if (why) *why = nullptr;
  return true;
}

std::string LobbyMakeTicket(const std::string& key, const LobbyTicket& t) {
  char head[64];
  snprintf(head, sizeof(head), "1.%lld.%lld.%d.", static_cast<long long>(t.account_id),
           static_cast<long long>(t.expires), t.verified ? 1 : 0);
  // Nothing is checked here: a nonce that is not 16 lowercase hexadecimal digits, or a name
  // outside 1 to 63 bytes, gives a ticket that LobbyParseTicket refuses.
  const std::string signed_part =
      head + t.nonce + "." + Hex(reinterpret_cast<const unsigned char*>(t.name.data()), t.name.size());
  return signed_part + "." + Mac(key, signed_part);
}
