/*
 * Regroups bytes into 5-bit values and back, five bytes to eight values at a time, with a separate
 * pass between values and the caller's alphabet. Text is made by Encode32 followed by Map32, and
 * read by Unmap32 followed by Decode32. No state is kept between calls, and the caller provides
 * the output buffers, sized by the two length functions.
 */
#include "Base32.h"

#include <cstring>

int Base32::GetEncode32Length(int n) { return n <= 0 ? 0 : (8 * n + 4) / 5; }

int Base32::GetDecode32Length(int n) { return n <= 0 ? 0 : (5 * n) / 8; }

char Base32::Encode32(const unsigned char* bytes, int n, unsigned char* symbols) {
  if (!bytes || !symbols || n <= 0) return 0;
  int out = 0;
  for (int i = 0; i < n; i += 5) {
    int b = n - i < 5 ? n - i : 5;
    unsigned long long v = 0;
    for (int k = 0; k < 5; k++) v = (v << 8) | (k < b ? bytes[i + k] : 0);
    // A short last block keeps just the values that carry data: one byte gives (8 + 4) / 5 = 2, so
    // 0xFF becomes 31 and 28.
    int keep = (8 * b + 4) / 5;
    for (int k = 0; k < keep; k++) symbols[out++] = static_cast<unsigned char>((v >> (35 - 5 * k)) & 31);
  }
  return 1;
}

char Base32::Decode32(const unsigned char* symbols, int n, unsigned char* bytes) {
  if (!symbols || !bytes || n <= 0) return 0;
  int out = 0;
  for (int i = 0; i < n; i += 8) {
    int a = n - i < 8 ? n - i : 8;
    unsigned long long v = 0;
    for (int k = 0; k < 8; k++) {
      unsigned char s = k < a ? symbols[i + k] : 0;
      if (s > 31) return 0;
      v = (v << 5) | s;
    }
    // Left-over bits are dropped: two values hold 10 bits and yield one byte.
    int keep = (5 * a) / 8;
    for (int k = 0; k < keep; k++) bytes[out++] = static_cast<unsigned char>(v >> (32 - 8 * k));
  }
  return 1;
}

char Base32::Map32(unsigned char* values, int n, const char* alphabet) {
  if (!values || !alphabet || n <= 0) return 0;
  for (int i = 0; i < n; i++) {
    if (values[i] > 31) return 0;
    values[i] = static_cast<unsigned char>(alphabet[values[i]]);
  }
  return 1;
}

char Base32::Unmap32(unsigned char* text, int n, const char* alphabet) {
  if (!text || !alphabet || n <= 0) return 0;
  for (int i = 0; i < n; i++) {
    // Searches exactly 32 characters, so the alphabet needs no terminator.
    const char* at = static_cast<const char*>(memchr(alphabet, text[i], 32));
    text[i] = at ? static_cast<unsigned char>(at - alphabet) : 0;
  }
  return 1;
}
