// The Base64 coder (RFC 4648 alphabet, "=" padding) under the zlib helpers.
#pragma once

class Base64 {
 public:
  // A new coder; the caller deletes it.
  static Base64* getInstance();
  static int getEncodeLength(int n);          // 4 * ceil(n / 3)
  static int getDecodeLength(int n);          // floor(3n / 4)
  static int getNumberOfPaddingChars(int n);  // 3 - n mod 3, or 0
  // Writes 4 * ceil(n / 3) characters, no terminator.
  void Encode(const unsigned char* data, int n, char* text);
  // Decodes a text whose length is a multiple of 4; otherwise writes nothing
  // and leaves length as it was. Characters outside the alphabet count as 0.
  void Decode(const char* text, int text_length, unsigned char* data, int& length);
  void Decode(const char* text, int text_length, unsigned char* data);
};
