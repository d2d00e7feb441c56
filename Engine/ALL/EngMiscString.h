// Miscellaneous text and number services: searching, trimming, replacing and
// testing strings; file-name parts; e-mail and picture-name checks; bounded
// integers from text; lines and fields read from a text in memory; byte and
// hex helpers; URL coding; tolerant float comparison; colour conversions;
// an insertion sort.
//
// Texts are 8-bit; letters and digits are the ASCII ones. Text results are
// one of: a pointer into the caller's string, a static buffer that the next
// call of the same function overwrites, or a new block that the caller frees
// (EngFree for "EngMalloc" results, free for "malloc" ones). A null or empty
// input gives the "nothing" result without a message unless one is named.
#pragma once

#include <cstddef>

#include "EngTypes.h"

// ---------------------------------------------------------------------------
// Strings

// The first case-insensitive occurrence of pattern, or null (an empty pattern
// finds nothing).
const char* EngMiscStrIStr(const char* text, const char* pattern);
char* EngMiscStrIStr(char* text, const char* pattern);
// The first occurrence, or with after set the character just behind it; null
// when absent. A null or empty pattern logs "Bad parameters.".
const char* EngMiscMatchStringInString(const char* text, const char* pattern, char after);
char* EngMiscMatchStringInString(char* text, const char* pattern, char after);
// New EngMalloc text between the first start and the first end after it
// (possibly empty); null when a marker is missing. Empty markers log "Bad parameters.".
char* EngMiscGetStringInBetweenStrings(const char* text, const char* start, const char* end);
// Index of the first c, or -1.
int EngMiscGetFirstOccurenceOfCharacterInString(const char* text, char c);
// In place: removes the first pattern and puts the replacement (optional, not
// longer than the pattern) there. True when the pattern was found.
char EngMiscRemoveFirstOccurenceOfStringFromString(char* text, const char* pattern,
                                                   const char* replacement);
// New EngMalloc text with the first find replaced; null when text is empty or
// find does not occur.
char* EngMiscGetStringAfterReplacingStringInStringOnce(const char* text, const char* find,
                                                       const char* replacement, char case_sensitive,
                                                       char whole_word);
// Strip trailing CR and LF / leading and trailing blanks and tabs, in place;
// false for a null or empty text.
char EngMiscRemoveAnyCarriageReturnsFromEndOfString(char* text);
char EngMiscRemoveAnySpacesFromStartOrEndOfString(char* text);
void EngMiscMakeStringUpperCase(char* text);
// ASCII letters and digits, and ' ', '.', ',' and '-' when their flag is set.
char EngMiscIsCharAlphaNumeric(char c, char space, char dot, char comma, char dash);
char EngMiscIsStringAlphaNumeric(const char* text, char space, char dot, char comma, char dash);
const char* EngMiscGetStringFromInt32(EngInt32 n);  // static buffer
// "1.20" for 1.2, "1.23.4" for 1.234 (static buffer).
const char* EngMiscGetVersionAsString(float version);
// Not available on this system: logs and writes "Not Supported" (cut to the
// bits + 1 bytes a binary text of that many bits would take) into out.
char* EngMiscShowBinary(EngUInt32 value, int bits, char* out);

// A peer's text made fit for one log line: the first length bytes (up to a
// zero) cut to size - 1 characters, "..." in place of its last three when
// cut, and every byte outside printable ASCII written as '?'. Returns out
// (empty for a null text).
const char* EngMiscPrintableExcerpt(const char* text, size_t length, char* out, size_t size);

// ---------------------------------------------------------------------------
// File names (the last dot counts)

// The text after the last '.'; null with "No extension in [%s]." when there is
// none or the dot is first or last, "No filename." for an empty name.
const char* EngMiscGetExtensionFromFilename(const char* name);
char* EngMiscGetExtensionFromFilename(char* name);
// New EngMalloc text before the last '.', under the same conditions.
char* EngMiscGetBasenameFromFilename(const char* name);
// The text after the last '/' or '\\' before the final character; *index gets
// the separator's index and *length the path's length (both optional).
const char* EngMiscGetFilenameInPathWithFilenameString(const char* path, int* index, int* length,
                                                       char report);
char* EngMiscGetFilenameInPathWithFilenameString(char* path, int* index, int* length, char report);
// The first folder of a path (split at the first '\\', else the first '/'):
// the path itself (*allocated 0) when there is no separator or it is last,
// otherwise a new EngMalloc copy (*allocated 1). *length gets its length.
const char* EngMiscGetRootFolderFromPath(const char* path, int* length, char* allocated);
// jpg, jpeg, tga or bmp after the last dot, in any case.
char EngMiscIsFilenamePicture(const char* name);

// ---------------------------------------------------------------------------
// Checks

// At least 3 printable ASCII characters (none below '!' or above 127), shorter
// than limit when limit > 0, exactly one '@' with a character before it and
// one after it, and a '.' after it.
char EngMiscIsEmailAddressValid(const char* address, int limit);
// Equal, or within a relative 0.001 (0.1 for "quite") of b (of a when b is 0).
char EngMiscFloatsAreNearlyEqual(float a, float b);
char EngMiscFloatsAreQuiteNearlyEqual(float a, float b);

// Decimal integers from text within [min, max]: out of range logs and stores
// the bound, an empty text logs "No string." and stores 0; true only when the
// value was in range. Trailing characters are ignored.
char EngMiscGetIntFromString(const char* text, EngInt32* out, EngInt32 min, EngInt32 max);
char EngMiscGetInt16FromString(const char* text, EngInt16* out, EngInt16 min, EngInt16 max);
char EngMiscGetUInt16FromString(const char* text, EngUInt16* out, EngUInt16 min, EngUInt16 max);
char EngMiscGetCharFromString(const char* text, EngInt8* out, EngInt8 min, EngInt8 max);
char EngMiscGetUCharFromString(const char* text, EngUInt8* out, EngUInt8 min, EngUInt8 max);

// ---------------------------------------------------------------------------
// Lines and fields from a text in memory. Fill data, set position to 0 (and
// the separator), then call repeatedly.

struct EngMiscGetLineFromDataInfo {
  char* data;         // zero-terminated text
  EngInt64 position;  // offset of the next unread character
};

struct EngMiscGetFieldFromDataInfo {
  char* data;
  char separator;
  EngInt64 position;
};

// Copies the next line (without its line feed, cut to size - 1 characters)
// into out: 2 when it ended with a line feed and nothing follows, 1 for any
// other line, 0 when nothing is left (out is then empty).
int EngMiscGetLineFromData(EngMiscGetLineFromDataInfo* cursor, char* out, size_t size);
// The same with the cursor's separator in place of the line feed.
int EngMiscGetFieldFromData(EngMiscGetFieldFromDataInfo* cursor, char* out, size_t size);

// ---------------------------------------------------------------------------
// Bytes, codes and URLs

EngUInt32 EngMiscConvertFourCharsToNumber(const char* bytes);  // first byte most significant
void EngMiscConvertNumberToFourChars(EngUInt32 value, char* bytes);
void EngMiscSwapWords(EngUInt32* value);
void EngMiscSwapWords(EngInt32* value);
void EngMiscSwapWords(float* value);
void EngMiscSwapBytes(EngUInt16* value);
void EngMiscSwapBytes(EngInt16* value);
char EngMiscSwapMemory(void* a, void* b, size_t size);
char EngMiscConvertNumberToHexCharacter(int n);  // lower case
int EngMiscConvertHexCharacterToNumber(char c);  // no validation
// New malloc texts: letters, digits and "-._~" stay, other bytes become %xx
// (lower case); decoding turns '+' into a space and %xx into its byte.
char* EngMiscUrlEncodeString(const char* text);
char* EngMiscUrlDecodeString(const char* text);

// ---------------------------------------------------------------------------
// Colours, sorting and times

// Moves each channel toward the smallest: m + (c - m) * (1 - amount).
void EngMiscDesaturateColour(ColourRGB* colour, float amount);
// 0xRRGGBB as a static colour record (overwritten by the next call).
const ColourRGB* EngMiscHexColourToRGB(EngUInt32 value);
// Hue in [0, 1) (0.5 for a grey), saturation and value; outputs optional.
void EngMiscRGB2HSV(float r, float g, float b, float* h, float* s, float* v);
// A stable ascending insertion sort.
void EngMiscInsertionSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));
// "h:mm:ss", or "h:mm" without seconds.
void EngMiscGetTimeStringFromSeconds(EngInt32 seconds, char with_seconds, char* out, size_t size);
