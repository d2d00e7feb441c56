/*
 * Hands the connection check and the download unchanged to the platform functions, and converts
 * URL text itself. Both conversions make one pass from the input into a malloc block sized
 * beforehand for the longest possible result, so their loops need no bounds checks.
 */
#include "EngInternet.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"

char EngInternetIsConnected() { return EngInternetIsConnected_MAC(); }

char EngInternetConnectAndReadURL(const char* url, char* buffer, EngUInt32 size,
                                  EngUInt32* length, char* error, const char* prefix,
                                  int time_out, char unused) {
  return EngInternetConnectAndReadURL_MAC(url, buffer, size, length, error, prefix, time_out,
                                          unused);
}

char* EngInternetURLEncodeString(const char* text) {
  if (!text) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  static const char hex[] = "0123456789abcdef";
  size_t n = strlen(text);
  // Each byte can grow to three characters, plus the ending zero: 5 bytes need at most 16.
  char* out = static_cast<char*>(malloc(n * 3 + 1));
  if (!out) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  char* w = out;
  // Read as unsigned so that a byte such as 0xE9 gives the indices 14 and 9 into hex, hence "%e9",
  // instead of negative ones.
  for (const unsigned char* r = reinterpret_cast<const unsigned char*>(text); *r; ++r) {
    unsigned char c = *r;
    if (c < 0x80 && (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')) {
      *w++ = static_cast<char>(c);
    } else if (c == ' ') {
      *w++ = '+';
    } else {
      *w++ = '%';
      *w++ = hex[c >> 4];
      *w++ = hex[c & 15];
    }
  }
  *w = 0;
  return out;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char* EngInternetURLDecodeString(const char* text) {
  if (!text) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  size_t n = strlen(text);
  char* out = static_cast<char*>(malloc(n + 1));
  if (!out) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  char* w = out;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '+') {
      *w++ = ' ';
    } else if (text[i] == '%') {
      if (n - i - 1 < 2) continue;  // fewer than two characters follow: dropped
      // A character that is not a hexadecimal digit counts as 0, so "%4g" gives 0x40.
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      *w++ = static_cast<char>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
      // With the loop's own step this passes all three characters.
      i += 2;
    } else {
      *w++ = text[i];
    }
  }
  *w = 0;
  return out;
}
