// Bytes to 5-bit symbol values (RFC 4648 base32 grouping, no padding) and
// through a caller's 32-character alphabet to text.
#pragma once

class Base32 {
 public:
  static int GetEncode32Length(int n);  // ceil(8n / 5)
  static int GetDecode32Length(int n);  // floor(5n / 8)
  // Writes ceil(8n / 5) values; 0 for null or n <= 0.
  static char Encode32(const unsigned char* bytes, int n, unsigned char* symbols);
  // 0 when a value is above 31.
  static char Decode32(const unsigned char* symbols, int n, unsigned char* bytes);
  // Values to alphabet characters in place; a value above 31 stops with 0.
  static char Map32(unsigned char* values, int n, const char* alphabet);
  // Characters to values in place; unknown characters become 0.
  static char Unmap32(unsigned char* text, int n, const char* alphabet);
};
