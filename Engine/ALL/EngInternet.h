// The engine's internet facade: a blocking HTTP GET into a caller's buffer
// (done by the platform layer) and URL encoding of texts.
#pragma once

#include "EngTypes.h"

enum { ENG_INTERNET_ERROR_TEXT_SIZE = 128 };

// Whether the internet can be reached; the platform layer always answers 1.
char EngInternetIsConnected();
// GET of url into buffer (at most size - 1 bytes and a zero); *length (when
// given) receives the bytes read. Answers 1 when the reply was read, -1 when
// reading failed after the connection ("Download Problem"), 0 on any other
// failure. error (at least 128 bytes, or null) receives the failure's text,
// after "<prefix> - " when a prefix is given. A time-out below 1 means 10 s.
char EngInternetConnectAndReadURL(const char* url, char* buffer, EngUInt32 size,
                                  EngUInt32* length, char* error, const char* prefix,
                                  int time_out, char unused);
char EngInternetIsConnected_MAC();
char EngInternetConnectAndReadURL_MAC(const char* url, char* buffer, EngUInt32 size,
                                      EngUInt32* length, char* error, const char* prefix,
                                      int time_out, char unused);

// New texts allocated with malloc (release with free), or null.
// Letters, digits, "-", ".", "_" and "~" stay, a space becomes "+", every
// other byte "%" and two lower-case hexadecimal digits.
char* EngInternetURLEncodeString(const char* text);
// "+" becomes a space and "%xx" its byte (either case); a "%" with fewer
// than two characters after it is dropped.
char* EngInternetURLDecodeString(const char* text);
