/*
 * Gathers helpers for C strings, file names, bounded number parsing, splitting text into lines and
 * fields, byte order, hex and URL codes, colours, sorting and time texts. Results come back in
 * different ways, which decides who releases them: some point into the argument, some sit in
 * static buffers that the next call overwrites, and others are newly allocated and belong to the
 * caller. The URL functions allocate with malloc, the other allocating functions with EngMalloc,
 * so each result needs the matching release. Many functions treat a null and an empty string
 * alike, and the line and field readers share one helper that advances a cursor held by the
 * caller.
 */
#include "EngMiscString.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMath.h"
#include "EngMemory.h"

namespace {

bool Empty(const char* s) { return !s || !s[0]; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// ---------------------------------------------------------------------------
// Strings

const char* EngMiscStrIStr(const char* text, const char* pattern) {
  // An empty pattern finds nothing here, whereas strstr would answer the start of the text.
  if (Empty(text) || Empty(pattern)) return nullptr;
  size_t n = strlen(pattern);
  for (const char* p = text; *p; p++) {
    // The comparison stops at the terminator, so a pattern longer than the rest of the text does
    // not read past its end.
    if (strncasecmp(p, pattern, n) == 0) return p;
  }
  return nullptr;
}

char* EngMiscStrIStr(char* text, const char* pattern) {
  // Casting const away is sound because the caller passed in writable text and the result points
  // into it. The other overload pairs work the same way.
  return const_cast<char*>(EngMiscStrIStr(static_cast<const char*>(text), pattern));
}

const char* EngMiscMatchStringInString(const char* text, const char* pattern, char after) {
  if (Empty(pattern)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  if (Empty(text)) return nullptr;
  const char* found = strstr(text, pattern);
  if (!found) return nullptr;
  // With after set, "key=" found in "key=value" answers "value"; when the pattern ends the text,
  // the result is an empty string and not null.
  return after ? found + strlen(pattern) : found;
}

char* EngMiscMatchStringInString(char* text, const char* pattern, char after) {
  return const_cast<char*>(EngMiscMatchStringInString(static_cast<const char*>(text), pattern, after));
}

char* EngMiscGetStringInBetweenStrings(const char* text, const char* start, const char* end) {
  if (Empty(start) || Empty(end)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  if (Empty(text)) return nullptr;
  const char* from = strstr(text, start);
  if (!from) return nullptr;
  from += strlen(start);
  // The search for the end begins after the start marker, so both markers may be the same: "a|b|c"
  // between "|" and "|" gives "b". Adjacent markers give an allocated empty string, while null
  // means a marker is missing, an argument is empty or memory ran out.
  const char* to = strstr(from, end);
  if (!to) return nullptr;
  size_t n = static_cast<size_t>(to - from);
  char* result = static_cast<char*>(EngMalloc(n + 1, __PRETTY_FUNCTION__, 0));
  if (!result) return nullptr;
  memcpy(result, from, n);
  result[n] = 0;
  return result;
}

int EngMiscGetFirstOccurenceOfCharacterInString(const char* text, char c) {
  if (Empty(text)) return -1;
  const char* p = strchr(text, c);
  // strchr finds the terminator when c is 0, so c is tested to answer -1 in that case.
  return (p && c) ? static_cast<int>(p - text) : -1;
}

char EngMiscRemoveFirstOccurenceOfStringFromString(char* text, const char* pattern,
                                                   const char* replacement) {
  if (Empty(text) || Empty(pattern)) return 0;
  char* found = strstr(text, pattern);
  if (!found) return 0;
  size_t pattern_len = strlen(pattern);
  size_t add_len = replacement ? strlen(replacement) : 0;
  // The edit happens in place and the buffer size is unknown, so the text may shrink but never
  // grow. A longer replacement is logged and dropped, yet the pattern is still removed and 1
  // returned.
  if (add_len > pattern_len) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "str_to_add too long.");
    add_len = 0;
  }
  // Replacing "cd" by "X" in "abcdef" writes X at index 2, then moves "ef" and its terminator to
  // index 3, giving "abXef".
  if (add_len) memcpy(found, replacement, add_len);
  // The tail (with its terminator) moves left over what was removed.
  memmove(found + add_len, found + pattern_len, strlen(found + pattern_len) + 1);
  return 1;
}

char* EngMiscGetStringAfterReplacingStringInStringOnce(const char* text, const char* find,
                                                       const char* replacement, char case_sensitive,
                                                       char whole_word) {
  if (!text || Empty(find) || !replacement) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  if (!text[0]) return nullptr;
  const char* found = case_sensitive ? EngStrStr(text, find, whole_word) : EngStrIStr(text, find, whole_word);
  // Null also means that nothing matched, so the caller has to go on using its own text in that
  // case.
  if (!found) return nullptr;
  size_t before = static_cast<size_t>(found - text), find_len = strlen(find), add_len = strlen(replacement);
  // The sizes assume a match exactly as long as find. Turning "red car" into "blue car" has 0
  // bytes before, 4 added and 4 after, so 9 with the terminator.
  size_t after = strlen(found + find_len);
  char* result = static_cast<char*>(EngMalloc(before + add_len + after + 1, __PRETTY_FUNCTION__, 0));
  if (!result) return nullptr;
  memcpy(result, text, before);
  memcpy(result + before, replacement, add_len);
  memcpy(result + before + add_len, found + find_len, after + 1);
  return result;
}

// Strips any run of trailing CR and LF in whatever order. The result is 1 for every non-empty
// text, even when nothing was removed, so it does not tell whether the text changed.
char EngMiscRemoveAnyCarriageReturnsFromEndOfString(char* text) {
  if (Empty(text)) return 0;
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) text[--n] = 0;
  return 1;
}

char EngMiscRemoveAnySpacesFromStartOrEndOfString(char* text) {
  if (Empty(text)) return 0;
  size_t n = strlen(text);
  char* copy = static_cast<char*>(EngMalloc(n + 1, __PRETTY_FUNCTION__, 0));
  if (!copy) return 0;
  // Working from a copy keeps source and target apart, as memcpy requires. If the copy cannot be
  // allocated, the text stays as it was and 0 is returned; a text of blanks alone becomes empty
  // and gives 1.
  memcpy(copy, text, n + 1);
  const char* start = copy;
  while (*start == ' ' || *start == '\t') start++;
  size_t len = strlen(start);
  while (len > 0 && (start[len - 1] == ' ' || start[len - 1] == '\t')) len--;
  memcpy(text, start, len);
  text[len] = 0;
  EngFree(copy, 0, __PRETTY_FUNCTION__);
  return 1;
}

void EngMiscMakeStringUpperCase(char* text) {
  if (!text) return;
  // toupper accepts only unsigned char values and EOF, so a negative char must be converted first.
  for (char* p = text; *p; p++) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
}

char EngMiscIsCharAlphaNumeric(char c, char space, char dot, char comma, char dash) {
  // Plain ASCII ranges make the answer independent of the locale; accented letters and bytes above
  // 127 are refused.
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 1;
  if ((space && c == ' ') || (dot && c == '.') || (comma && c == ',') || (dash && c == '-')) return 1;
  return 0;
}

char EngMiscIsStringAlphaNumeric(const char* text, char space, char dot, char comma, char dash) {
  if (Empty(text)) return 0;
  for (const char* p = text; *p; p++) {
    if (!EngMiscIsCharAlphaNumeric(*p, space, dot, comma, dash)) return 0;
  }
  return 1;
}

const char* EngMiscGetStringFromInt32(EngInt32 n) {
  // One buffer serves all calls, so two results cannot be used in the same expression. The longest
  // text, "-2147483648", needs 12 bytes with its terminator.
  static char buffer[16];
  snprintf(buffer, sizeof(buffer), "%d", n);
  return buffer;
}

const char* EngMiscGetVersionAsString(float version) {
  static char buffer[24];
  // Splits off the first two decimals. For 1.253, a is 1.25 and the remaining 0.003 becomes a
  // third part, giving "1.25.3"; 1.25 equals its rounded value and prints as "1.25".
  float a = static_cast<float>(EngMathRound(version * 100.0f)) / 100.0f;
  if (version == a) {
    snprintf(buffer, sizeof(buffer), "%.2f", version);
  } else {
    snprintf(buffer, sizeof(buffer), "%.2f.%d", a, EngMathRound((version - a) * 1000.0f));
  }
  return buffer;
}

// The number is ignored. With 8 bits the buffer must hold 9 bytes and receives "Not Supp"; a
// negative count leaves it untouched.
char* EngMiscShowBinary(EngUInt32, int bits, char* out) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported on unix systems yet");
  // The caller's buffer holds the binary text of `bits` digits, so the notice
  // is cut to that size.
  if (out && bits >= 0) snprintf(out, static_cast<size_t>(bits) + 1, "%s", "Not Supported");
  return out;
}

// ---------------------------------------------------------------------------
// File names

namespace {
// The index of the last dot when it is neither first nor last, else -1 (with
// the messages of the extension functions).
long UsableLastDot(const char* name, const char* func) {
  if (Empty(name)) {
    DebugErrorAlt(func, "No filename.");
    return -1;
  }
  const char* dot = strrchr(name, '.');
  size_t len = strlen(name);
  // For "archive.tar.gz" the answer is 11, the last dot; ".profile" and "name." have no usable
  // one.
  if (!dot || dot == name || static_cast<size_t>(dot - name) == len - 1) {
    DebugErrorAlt(func, "No extension in [%s].", name);
    return -1;
  }
  return dot - name;
}
}  // namespace

const char* EngMiscGetExtensionFromFilename(const char* name) {
  long dot = UsableLastDot(name, __PRETTY_FUNCTION__);
  // The result points into name just past the dot, so it lives only as long as name does.
  return dot < 0 ? nullptr : name + dot + 1;
}

char* EngMiscGetExtensionFromFilename(char* name) {
  return const_cast<char*>(EngMiscGetExtensionFromFilename(static_cast<const char*>(name)));
}

char* EngMiscGetBasenameFromFilename(const char* name) {
  long dot = UsableLastDot(name, __PRETTY_FUNCTION__);
  if (dot < 0) return nullptr;
  // The dot's index is also the length of the base: "photo.jpg" gives 5, so 6 bytes are allocated
  // and the terminator goes to index 5. Folders in front stay part of the result.
  char* base = static_cast<char*>(EngMalloc(static_cast<size_t>(dot) + 1, __PRETTY_FUNCTION__, 0));
  if (!base) return nullptr;
  memcpy(base, name, static_cast<size_t>(dot));
  base[dot] = 0;
  return base;
}

const char* EngMiscGetFilenameInPathWithFilenameString(const char* path, int* index, int* length,
                                                       char report) {
  if (Empty(path)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No path");
    return nullptr;
  }
  int len = static_cast<int>(strlen(path));
  if (len < 2) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Path too small");
    return nullptr;
  }
  // A separator in the last place is not taken.
  for (int i = len - 2; i >= 0; i--) {
    if (IsSeparator(path[i])) {
      // The index is that of the separator, and the length is that of the whole path, not of the
      // file name. "maps/a.txt" gives index 4, length 10 and a pointer to "a.txt". Neither is
      // written on failure.
      if (index) *index = i;
      if (length) *length = len;
      return path + i + 1;
    }
  }
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No path/filename found");
  return nullptr;
}

char* EngMiscGetFilenameInPathWithFilenameString(char* path, int* index, int* length, char report) {
  return const_cast<char*>(
      EngMiscGetFilenameInPathWithFilenameString(static_cast<const char*>(path), index, length, report));
}

const char* EngMiscGetRootFolderFromPath(const char* path, int* length, char* allocated) {
  // The flag is required because it alone tells the caller whether the result is a new string to
  // release or the path itself.
  if (!allocated || Empty(path)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  *allocated = 0;
  // A backslash anywhere takes precedence over a slash, even over one that comes earlier.
  const char* sep = strchr(path, '\\');
  if (!sep) sep = strchr(path, '/');
  int len = static_cast<int>(strlen(path));
  // A path without a separator, or whose first one found is its last character, is returned whole,
  // so "maps/" keeps its slash. This test comes before the one for a leading separator, so "/"
  // alone is answered and not refused.
  if (!sep || sep - path == len - 1) {
    if (length) *length = len;
    return path;
  }
  if (sep == path) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return nullptr;
  }
  size_t n = static_cast<size_t>(sep - path);
  char* root = static_cast<char*>(EngMalloc(n + 1, __PRETTY_FUNCTION__, 0));
  if (!root) return nullptr;
  memcpy(root, path, n);
  root[n] = 0;
  if (length) *length = static_cast<int>(n);
  *allocated = 1;
  return root;
}

char EngMiscIsFilenamePicture(const char* name) {
  if (!name || strlen(name) <= 3) return 0;
  const char* dot = strrchr(name, '.');
  // The part after the last dot decides, in either case: "a.JPG" passes, while ".jpg" fails
  // because nothing stands before its dot.
  if (!dot || dot == name || strlen(dot + 1) < 3) return 0;
  static const char* const kPictures[] = {"jpg", "jpeg", "tga", "bmp"};
  for (const char* ext : kPictures) {
    if (strcasecmp(dot + 1, ext) == 0) return 1;
  }
  return 0;
}

const char* EngMiscPrintableExcerpt(const char* text, size_t length, char* out, size_t size) {
  if (!out || size == 0) return out;
  size_t n = 0;
  bool cut = false;
  // Stops at length or at the terminator, whichever comes first, so the text need not be
  // terminated within length. A null text gives an empty result.
  for (size_t i = 0; text && i < length && text[i]; i++) {
    // One byte is kept for the terminator. With size 6, "abcdefgh" is cut to "abcde" and then
    // becomes "ab..."; a buffer under 4 bytes has no room for the dots and gets the cut text
    // alone.
    if (n + 1 >= size) {
      cut = true;
      break;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out[n++] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  out[n] = 0;
  if (cut && n >= 3) memcpy(out + n - 3, "...", 3);
  return out;
}

// ---------------------------------------------------------------------------
// Checks

char EngMiscIsEmailAddressValid(const char* address, int limit) {
  if (!address) return 0;
  size_t len = strlen(address);
  if (len < 3) return 0;
  // The length must stay below the limit, which leaves room for a terminator in a buffer of that
  // size. A limit of 0 or less switches the test off.
  if (limit > 0 && len >= static_cast<size_t>(limit)) return 0;
  const char* at = nullptr;
  for (const char* p = address; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Refuses blanks, control characters and everything outside ASCII.
    if (c < 0x21 || c > 0x7E) return 0;
    if (c == '@') {
      if (at) return 0;  // a second at sign
      at = p;
    }
  }
  if (!at || at == address || !at[1]) return 0;
  // Only the shape is checked: one at sign with text on both sides and a dot somewhere after it.
  return strchr(at + 1, '.') ? 1 : 0;
}

namespace {
char NearlyEqual(float a, float b, float bound) {
  // Handles equal values first, including two zeros, which would otherwise divide 0 by 0.
  if (a == b) return 1;
  // The difference is taken relative to b, or to a when b is 0. Against zero the ratio is then -1,
  // so no other value counts as near zero under the bounds used here.
  float relative = b != 0.0f ? (b - a) / b : (b - a) / a;
  return EngMathFabs(relative) < bound ? 1 : 0;
}
}  // namespace

char EngMiscFloatsAreNearlyEqual(float a, float b) { return NearlyEqual(a, b, 0.001f); }

// Because b is the divisor, the order matters near the bound: 100 against 110 gives 0.091 and
// passes, while 110 against 100 gives 0.1 and fails.
char EngMiscFloatsAreQuiteNearlyEqual(float a, float b) { return NearlyEqual(a, b, 0.1f); }

namespace {
// The decimal value of text as the C library reads it (leading blanks, an
// optional sign, digits up to the first other character; 0 without digits),
// held within the 32-bit range.
long long DecimalValue(const char* text) {
  // strtoll saturates on overflow, so even a very long number ends up at the proper 32-bit limit
  // below.
  long long v = strtoll(text, nullptr, 10);
  if (v < INT_MIN) return INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  return v;
}

// Parses in 64 bits and compares before narrowing, so "300" for an 8-bit unsigned target with
// maximum 255 stores 255 and returns 0 instead of wrapping to 44. Whenever out is given it is
// written, also on failure: with the nearer limit, or with 0 for a missing text, even if 0 lies
// outside the range.
template <typename T>
char BoundedFromString(const char* text, T* out, T min, T max, const char* no_out, const char* func) {
  if (!out) {
    DebugErrorAlt(func, "%s", no_out);
    return 0;
  }
  if (Empty(text)) {
    DebugErrorAlt(func, "No string.");
    *out = 0;
    return 0;
  }
  long long v = DecimalValue(text);
  if (v < static_cast<long long>(min)) {
    DebugErrorAlt(func, "Value too low (%d < %d)", static_cast<int>(v), static_cast<int>(min));
    *out = min;
    return 0;
  }
  if (v > static_cast<long long>(max)) {
    DebugErrorAlt(func, "Value too high (%d > %d)", static_cast<int>(v), static_cast<int>(max));
    *out = max;
    return 0;
  }
  *out = static_cast<T>(v);
  return 1;
}
}  // namespace

char EngMiscGetIntFromString(const char* text, EngInt32* out, EngInt32 min, EngInt32 max) {
  // The public function's name is passed along so that the log shows it and not the shared
  // template.
  return BoundedFromString(text, out, min, max, "No int_out.", __PRETTY_FUNCTION__);
}

char EngMiscGetInt16FromString(const char* text, EngInt16* out, EngInt16 min, EngInt16 max) {
  return BoundedFromString(text, out, min, max, "No out_val.", __PRETTY_FUNCTION__);
}

char EngMiscGetUInt16FromString(const char* text, EngUInt16* out, EngUInt16 min, EngUInt16 max) {
  return BoundedFromString(text, out, min, max, "No out_val.", __PRETTY_FUNCTION__);
}

char EngMiscGetCharFromString(const char* text, EngInt8* out, EngInt8 min, EngInt8 max) {
  return BoundedFromString(text, out, min, max, "No out_val.", __PRETTY_FUNCTION__);
}

char EngMiscGetUCharFromString(const char* text, EngUInt8* out, EngUInt8 min, EngUInt8 max) {
  return BoundedFromString(text, out, min, max, "No out_val.", __PRETTY_FUNCTION__);
}

// ---------------------------------------------------------------------------
// Lines and fields

namespace {
// Copies the text from position up to the separator into out (cut to size - 1
// characters) and moves position past the separator. A line longer than the
// buffer is cut and the rest of it skipped.
int NextPiece(char* data, EngInt64* position, char separator, char* out, size_t size) {
  const char* p = data + *position;
  // At the end the position stays put, so further calls keep answering 0.
  if (!*p) {
    out[0] = 0;
    return 0;
  }
  const char* end = strchr(p, separator);
  size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
  // size - 1 relies on size being at least 1, which both callers check first.
  size_t copy = len < size - 1 ? len : size - 1;
  memcpy(out, p, copy);
  out[copy] = 0;
  if (!end) {
    *position += static_cast<EngInt64>(len);
    return 1;
  }
  *position += static_cast<EngInt64>(len) + 1;
  // 2 marks a piece whose separator ends the data. "a,b," gives "a" with 1, "b" with 2, then 0, so
  // the empty field after the last comma shows only through the 2. An empty piece in the middle
  // returns 1 with an empty out, so loops must test the result and not the text.
  return data[*position] == 0 ? 2 : 1;
}
}  // namespace

int EngMiscGetLineFromData(EngMiscGetLineFromDataInfo* cursor, char* out, size_t size) {
  // The data's length is not known here, so the caller must keep the position within the text;
  // starting at 0 and letting the calls advance it does so.
  if (!cursor || !cursor->data || cursor->position < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (!out || size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No line.");
    return 0;
  }
  // Only the line feed is taken off; a carriage return before it stays in the line.
  return NextPiece(cursor->data, &cursor->position, '\n', out, size);
}

int EngMiscGetFieldFromData(EngMiscGetFieldFromDataInfo* cursor, char* out, size_t size) {
  // A zero separator is refused because strchr would find the terminator and the position would
  // move past the end of the data.
  if (!cursor || !cursor->data || cursor->separator == 0 || cursor->position < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (!out || size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No field.");
    return 0;
  }
  return NextPiece(cursor->data, &cursor->position, cursor->separator, out, size);
}

// ---------------------------------------------------------------------------
// Bytes, codes and URLs

EngUInt32 EngMiscConvertFourCharsToNumber(const char* bytes) {
  if (!bytes) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  EngUInt32 v = 0;
  // The first byte becomes the highest on any machine: 1, 2, 3, 4 give 0x01020304. The unsigned
  // cast stops bytes from 0x80 up from spreading their sign over the bytes already gathered.
  for (int i = 0; i < 4; i++) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

void EngMiscConvertNumberToFourChars(EngUInt32 value, char* bytes) {
  if (!bytes) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  // Fills from the last byte backwards, the inverse of the function above. Exactly four bytes are
  // written, with no terminator.
  for (int i = 3; i >= 0; i--) {
    bytes[i] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

namespace {
void ReverseBytes(void* p, size_t n) {
  if (!p) return;
  unsigned char* b = static_cast<unsigned char*>(p);
  // Swaps pairs from the outside in, so a four-byte value is reversed whole: 0x11223344 becomes
  // 0x44332211.
  for (size_t i = 0; i < n / 2; i++) {
    unsigned char t = b[i];
    b[i] = b[n - 1 - i];
    b[n - 1 - i] = t;
  }
}
}  // namespace

void EngMiscSwapWords(EngUInt32* value) { ReverseBytes(value, 4); }
void EngMiscSwapWords(EngInt32* value) { ReverseBytes(value, 4); }
void EngMiscSwapWords(float* value) { ReverseBytes(value, 4); }
void EngMiscSwapBytes(EngUInt16* value) { ReverseBytes(value, 2); }
void EngMiscSwapBytes(EngInt16* value) { ReverseBytes(value, 2); }

char EngMiscSwapMemory(void* a, void* b, size_t size) {
  if (!a || !b || size == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  void* temp = EngMalloc(size, nullptr, 0);
  // Memory is obtained before anything is written, so a failed swap leaves both blocks as they
  // were.
  if (!temp) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  memcpy(temp, a, size);
  memmove(a, b, size);
  memcpy(b, temp, size);
  EngFree(temp, 0, nullptr);
  return 1;
}

// The mask keeps the index within the 16 digits for any n; 0x2F gives "f".
char EngMiscConvertNumberToHexCharacter(int n) { return "0123456789abcdef"[n & 15]; }

int EngMiscConvertHexCharacterToNumber(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Accepts both cases, so "A" and "a" give 10. Other characters are not rejected and yield
  // numbers outside 0 to 15, so the caller must pass a hex digit.
  return tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

char* EngMiscUrlEncodeString(const char* text) {
  if (!text) return nullptr;
  // In the worst case each byte becomes three characters, as a space becomes "%20".
  char* out = static_cast<char*>(malloc(strlen(text) * 3 + 1));
  if (!out) return nullptr;
  char* o = out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    unsigned char c = *p;
    // Slashes, ampersands and equals signs are escaped as well, so this suits a single component
    // and not a whole URL.
    if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      *o++ = static_cast<char>(c);
    } else {
      *o++ = '%';
      *o++ = EngMiscConvertNumberToHexCharacter(c >> 4);
      *o++ = EngMiscConvertNumberToHexCharacter(c & 15);
    }
  }
  *o = 0;
  return out;
}

char* EngMiscUrlDecodeString(const char* text) {
  if (!text) return nullptr;
  // Decoding never lengthens the text, so its own size is enough.
  char* out = static_cast<char*>(malloc(strlen(text) + 1));
  if (!out) return nullptr;
  char* o = out;
  for (const char* p = text; *p; p++) {
    if (*p == '+') {
      *o++ = ' ';
    } else if (*p == '%') {
      // Both characters are tested before the skip, which keeps p from jumping over the
      // terminator. "%41" gives 4 * 16 + 1 = 65, the letter A.
      if (p[1] && p[2]) {
        int hi = EngMiscConvertHexCharacterToNumber(p[1]), lo = EngMiscConvertHexCharacterToNumber(p[2]);
        *o++ = static_cast<char>((hi << 4) + lo);
        p += 2;
      }
      // A '%' without two characters after it is dropped.
    } else {
      *o++ = *p;
    }
  }
  *o = 0;
  return out;
}

// ---------------------------------------------------------------------------
// Colours, sorting and times

void EngMiscDesaturateColour(ColourRGB* colour, float amount) {
  if (!colour || amount < 0.0f || amount > 1.0f) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  float m = colour->r;
  if (colour->g < m) m = colour->g;
  if (colour->b < m) m = colour->b;
  // Each component is drawn toward the smallest, which itself stays. With 1, 0.5, 0.2 and amount
  // 0.5 the result is 0.6, 0.35, 0.2; amount 1 gives a grey at the smallest component.
  float keep = 1.0f - amount;
  colour->r = m + (colour->r - m) * keep;
  colour->g = m + (colour->g - m) * keep;
  colour->b = m + (colour->b - m) * keep;
}

const ColourRGB* EngMiscHexColourToRGB(EngUInt32 value) {
  static ColourRGB colour;
  // Red lies in bits 16 to 23, and bits above them are ignored: 0xFF8000 gives 1, 0.502, 0. The
  // result is a shared static that the next call overwrites.
  colour.r = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
  colour.g = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
  colour.b = static_cast<float>(value & 0xFF) / 255.0f;
  return &colour;
}

void EngMiscRGB2HSV(float r, float g, float b, float* h, float* s, float* v) {
  float max = r, min = r;
  if (g > max) max = g;
  if (b > max) max = b;
  if (g < min) min = g;
  if (b < min) min = b;
  if (v) *v = max;
  // Black has a maximum of 0, so its saturation is set without dividing.
  if (s) *s = max == 0.0f ? 0.0f : (max - min) / max;
  if (!h) return;
  float d = max - min;
  // Greys have no hue and would divide by zero below, so they get a fixed 0.5.
  if (d == 0.0f) {
    *h = 0.5f;
    return;
  }
  float hue;
  if (max == r) {
    // The hue is counted in sixths of the circle, with red at 0, green at 2 and blue at 4. Adding
    // 6 keeps reds that lean to blue positive: 1, 0, 0.5 gives 5.5, which is 0.917 after the
    // division.
    hue = (g - b) / d + (b > g ? 6.0f : 0.0f);
  } else if (max == g) {
    hue = (b - r) / d + 2.0f;
  } else {
    hue = (r - g) / d + 4.0f;
  }
  *h = hue / 6.0f;
}

void EngMiscInsertionSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  if (!base || count < 2 || size == 0 || !compare) return;
  unsigned char* a = static_cast<unsigned char*>(base);
  unsigned char* item = static_cast<unsigned char*>(EngMalloc(size, __PRETTY_FUNCTION__, 0));
  // Without memory the array stays unsorted, and the caller is not told.
  if (!item) return;
  for (size_t i = 1; i < count; i++) {
    memcpy(item, a + i * size, size);
    size_t j = i;
    // Only past elements that compare greater, which keeps equal ones in order.
    while (j > 0 && compare(a + (j - 1) * size, item) > 0) j--;
    if (j != i) {
      // Shifts the greater elements in one block to open the gap. For 3, 5, 4 the item 4 stops at
      // j = 1, 5 moves one place right and 4 takes its slot.
      memmove(a + (j + 1) * size, a + j * size, (i - j) * size);
      memcpy(a + j * size, item, size);
    }
  }
  EngFree(item, 0, __PRETTY_FUNCTION__);
}

void EngMiscGetTimeStringFromSeconds(EngInt32 seconds, char with_seconds, char* out, size_t size) {
  if (!out || size < 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No out_string.");
    return;
  }
  // Hours are not wrapped at 24: 90061 seconds give "25:01:01". Without seconds the rest is
  // dropped and not rounded, so 59 gives "0:00".
  int hours = seconds / 3600, minutes = (seconds / 60) % 60, secs = seconds % 60;
  if (with_seconds) {
    snprintf(out, size, "%d:%02d:%02d", hours, minutes, secs);
  } else {
    snprintf(out, size, "%d:%02d", hours, minutes);
  }
}
