// Helpers over deflate, Blowfish and Base64. Packed text is: Blowfish under
// the caller's key (whole 8-byte blocks), deflate (zlib format, level 9),
// Base64 with "=", "/" and "+" written as "_", "." and "-", optionally after a
// plain prefix. Every result is a new heap block with a zero byte after its
// data, freed with EngFree; failures return null and store 0 as the length.
#pragma once

#include "EngTypes.h"

char* EngZlibEncryptCompressAndEncodeToBase64Data(const char* key, const void* data, EngUInt32 n,
                                                  char unused, EngUInt32 prefix_length = 0,
                                                  const char* prefix = nullptr);
unsigned char* EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(const char* key,
                                                                   const char* text,
                                                                   EngUInt32* length);
char* EngZlibEncryptAndEncodeToBase64Data(const char* key, const void* data, EngUInt32 n,
                                          EngUInt32 prefix_length = 0,
                                          const char* prefix = nullptr);
unsigned char* EngZlibDecodeDataFromBase64AndDecrpytIt(const char* key, const char* text,
                                                       EngUInt32* length);
char* EngZlibCompressAndEncodeToBase64Data(const void* data, EngUInt32 n, char unused);
unsigned char* EngZlibDecodeDataFromBase64AndUncompressIt(const char* text, EngUInt32 text_length,
                                                          EngUInt32* length);
// URL-safe Base64 of the bytes.
char* EngZlibEncodeDataToBase64(const void* data, EngUInt32 n);
char* EngZlibGetBase64StringForData(const void* data, EngUInt32 n);
// Of the text's characters, without its terminating zero.
char* EngZlibGetBase64StringForString(const char* text);
// Of the text and its terminating zero.
char* EngZlibEncodeStringToBase64(const char* text);
unsigned char* EngZlibDecodeDataFromBase64(const char* text, EngUInt32 text_length,
                                           EngUInt32* length);
unsigned char* EngZlibDecodeStringFromBase64(const char* text);
// Blowfish then deflate (room 2n); the deflated bytes.
unsigned char* EngZlibEncryptAndCompressData(const char* key, const void* data, EngUInt32 n,
                                             EngUInt32* length, char unused);
// Deflate only, into a room of 2n + 100 bytes.
unsigned char* EngZlibCompressData(const void* data, EngUInt32 n, EngUInt32* length, char unused);
unsigned char* EngZlibUncompressData(const void* data, EngUInt32 n, EngUInt32* length);
unsigned char* EngZlibUncompressDataAndDecrpytIt(const char* key, const void* data, EngUInt32 n,
                                                 EngUInt32* length);
// A Blowfish-enciphered (deciphered) copy: n bytes and a zero.
unsigned char* EngZlibEncryptData(const char* key, const void* data, EngUInt32 n);
unsigned char* EngZlibDecryptData(const char* key, const void* data, EngUInt32 n);
// In place: "=" <-> "_", "/" <-> ".", "+" <-> "-".
void EngZlibConvertBase64CharsToUrlFriendlyChars(char* text);
void EngZlibConvertUrlFriendlyCharsToBase64Chars(char* text);
