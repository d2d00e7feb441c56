/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time, through one
 * alphabet string and a reverse table built from it at start-up. The coder holds no state, so one
 * object serves repeated calls. Callers size the output with the length functions; getDecodeLength
 * ignores padding and so gives an upper bound, while the four-argument Decode reports the exact
 * count.
 */
#include "Base64.h"

namespace {

const char kAlphabet[66] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Character to value: the 64 characters map to 0..63, '=' to 64, every other
// character to 0.
struct ReverseTable {
  unsigned char value[256];
  ReverseTable() : value() {
    // Stops at 65 entries, so '=' gets 64 and the string's terminator is left out.
    for (int i = 0; i < 65; i++) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  }
};
const ReverseTable kReverse;

}  // namespace

Base64* Base64::getInstance() { return new Base64(); }

int Base64::getEncodeLength(int n) { return n <= 0 ? 0 : 4 * ((n + 2) / 3); }

// Multiplies in 64 bits, because 3 * n can exceed an int.
int Base64::getDecodeLength(int n) { return n <= 0 ? 0 : static_cast<int>((3LL * n) / 4); }

int Base64::getNumberOfPaddingChars(int n) { return n % 3 == 0 ? 0 : 3 - n % 3; }

void Base64::Encode(const unsigned char* data, int n, char* text) {
  if (!data || n <= 0 || !text) return;
  int out = 0;
  for (int i = 0; i < n; i += 3) {
    unsigned v = static_cast<unsigned>(data[i]) << 16;
    if (i + 1 < n) v |= static_cast<unsigned>(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    text[out++] = kAlphabet[(v >> 18) & 63];
    text[out++] = kAlphabet[(v >> 12) & 63];
    text[out++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    text[out++] = i + 2 < n ? kAlphabet[v & 63] : '=';
  }
}

void Base64::Decode(const char* text, int text_length, unsigned char* data, int& length) {
  if (!text || !data || text_length < 0 || text_length % 4 != 0) return;
  length = 0;
  for (int i = 0; i < text_length; i += 4) {
    unsigned c[4];
    for (int k = 0; k < 4; k++) c[k] = kReverse.value[static_cast<unsigned char>(text[i + k])];
    bool last = i + 4 == text_length;
    // '=' is padding only in the last group's third and fourth places.
    int keep = 3;
    // "QQ==" has both places padded, so one byte is kept: 'A'.
    if (last && c[3] == 64) keep = c[2] == 64 ? 1 : 2;
    // A 64 left in place would spill into the neighbouring six-bit field, so '=' counts as zero
    // bits.
    for (int k = 0; k < 4; k++)
      if (c[k] == 64) c[k] = 0;
    unsigned v = (c[0] << 18) | (c[1] << 12) | (c[2] << 6) | c[3];
    data[length++] = static_cast<unsigned char>(v >> 16);
    if (keep > 1) data[length++] = static_cast<unsigned char>(v >> 8);
    if (keep > 2) data[length++] = static_cast<unsigned char>(v);
  }
}

void Base64::Decode(const char* text, int text_length, unsigned char* data) {
  int length = 0;
  Decode(text, text_length, data, length);
}
