// One-call deflate and inflate of memory blocks (zlib format, or gzip with
// the flag).
#pragma once

#include "EngTypes.h"

// The largest output inflate will produce; bigger streams are refused.
enum : EngUInt32 { ENG_ZLIB_MAX_INFLATED_SIZE = 16u * 1024u * 1024u };

// Deflates in one pass into the caller's buffer; *room holds the room on
// entry and the deflated length on success. A negative level means 9.
char EngZlibDeflateData(const void* input, EngUInt32 input_length, void* output,
                        unsigned int* room, int level, char gzip);
// A new buffer (free with EngFree) holding the inflated data and a zero byte;
// the length is stored (0 on failure). Null on failure.
unsigned char* EngZlibInflateData(const void* input, EngUInt32 input_length, EngUInt32* length,
                                  char gzip);
