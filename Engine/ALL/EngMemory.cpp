/*
 * Wraps heap and string calls so that bad arguments and failures are logged and answered with
 * null, 0 or no action. The allocation functions log under the caller's name when one is given and
 * otherwise under their own. Two kinds of string holder build on this: EngMemAnsiString calls
 * calloc and free itself and can be reallocated, while EngSimpleMemoryAnsiString gets one buffer
 * from EngMalloc in its constructor. The four-character id text and the character returned for a
 * refused index are static and shared between calls.
 */
#include "EngMemory.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"

// Logs a failure under the caller's name with the caller's prefix, or under
// this module's own name when the caller gave none.
static void ReportUnder(const char* name, const char* own_func, const char* with_name,
                        const char* without_name) {
  if (name) {
    // The text goes through "%s" so that a percent sign in it is never read as a format.
    DebugError(name, "%s", with_name);
  } else {
    DebugError(own_func, "%s", without_name);
  }
}

// The caller owns the block. Unless zero is set, its contents are indeterminate and must be
// written before they are read.
void* EngMalloc(size_t size, const char* name, char zero) {
  if (size == 0) {
    ReportUnder(name, __PRETTY_FUNCTION__, "EngMalloc: Zero size", "Zero size");
    return nullptr;
  }
  void* block = malloc(size);
  if (!block) {
    if (name) {
      DebugError(name, "EngMalloc: No memory");
    } else {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    }
    return nullptr;
  }
  if (zero) memset(block, 0, size);
  return block;
}

// On every null answer the old block is untouched and still belongs to the caller, so keep the old
// pointer until the result has been checked. Unlike realloc, a null block is refused rather than
// treated as a new allocation. Bytes gained by growing are not cleared.
void* EngRealloc(void* block, size_t size, const char* name) {
  if (size == 0) {
    ReportUnder(name, __PRETTY_FUNCTION__, "EngRealloc: Zero size", "Zero size");
    return nullptr;
  }
  if (!block) {
    ReportUnder(name, __PRETTY_FUNCTION__, "EngRealloc: No old memory pointer", "No old memory pointer");
    return nullptr;
  }
  void* moved = realloc(block, size);
  if (!moved) {
    if (name) {
      DebugError(name, "EngRealloc: No memory");
    } else {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    }
    return nullptr;
  }
  return moved;
}

void EngFree(void* block, char report, const char* name) {
  if (!block) {
    if (report) ReportUnder(name, __PRETTY_FUNCTION__, "EngFree: Zero size", "Zero size");
    return;
  }
  free(block);
}

// With strict set, null and empty text are both logged and refused. Without it, null quietly gives
// null and "" gives a one-byte copy holding just the terminator. The caller owns the copy.
char* EngMallocStringFromString(const char* text, char strict, const char* name) {
  if (!text) {
    if (strict) DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  if (!text[0] && strict) {
    DebugStandardError(__PRETTY_FUNCTION__, NVAL);
    return nullptr;
  }
  size_t len = strlen(text);
  char* copy = static_cast<char*>(EngMalloc(len + 1, name, 0));
  if (!copy) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  memcpy(copy, text, len + 1);
  return copy;
}

void EngZeroMemory(void* block, size_t size) {
  if (!block || size == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  memset(block, 0, size);
}

// The two ranges must not overlap, since memcpy does the work.
void EngCopyMemory(void* to, const void* from, size_t size) {
  if (!to || !from || size == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  memcpy(to, from, size);
}

// size is the whole capacity of the destination, terminator included: with size 4, "abcdef" is
// stored as "abc". For a shorter text strncpy fills the rest with zeros, so the cost follows size
// and not the text length.
ENG_CHAR* EngSafeStrcpy(ENG_CHAR* to, const ENG_CHAR* from, size_t size) {
  if (!to) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return nullptr;
  }
  // Must come before any use of size - 1, which would wrap to a huge index for 0.
  if (size == 0) return to;
  if (!from || !from[0]) {
    to[0] = 0;
    to[size - 1] = 0;
    return to;
  }
  // A text copied onto itself (a setter given its own buffer) stays; strncpy
  // on overlapping memory is undefined.
  if (to != from) strncpy(to, from, size - 1);
  to[size - 1] = 0;
  return to;
}

// Only white space and the end of the text end a word; punctuation does not, so "cat" is no
// whole-word match in "cat,".
static bool EndsWord(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Tries each start position in turn and returns the first match. whole_word tests only the
// character after the match: "cat" is refused in "cats" but found at index 3 of "bobcat". func
// carries the public function's name into the log.
static const char* Search(const char* haystack, const char* needle, char whole_word, bool ignore_case,
                          const char* func) {
  if (!haystack || !needle || !needle[0]) {
    DebugErrorAlt(func, "Invalid parameters");
    return nullptr;
  }
  if (!haystack[0]) return nullptr;
  size_t n = strlen(needle);
  for (const char* p = haystack; *p; p++) {
    bool match = ignore_case ? strncasecmp(p, needle, n) == 0 : strncmp(p, needle, n) == 0;
    // Reading p[n] stays in bounds because a match means n non-zero characters precede it, so it
    // is at most the terminator.
    if (match && (!whole_word || EndsWord(p[n]))) return p;
  }
  return nullptr;
}

const char* EngStrStr(const char* haystack, const char* needle, char whole_word) {
  return Search(haystack, needle, whole_word, false, __PRETTY_FUNCTION__);
}

char* EngStrStr(char* haystack, const char* needle, char whole_word) {
  // Casting const away is sound here because the result points into the caller's own writable
  // haystack.
  return const_cast<char*>(Search(haystack, needle, whole_word, false, __PRETTY_FUNCTION__));
}

const char* EngStrIStr(const char* haystack, const char* needle, char whole_word) {
  return Search(haystack, needle, whole_word, true, __PRETTY_FUNCTION__);
}

char* EngStrIStr(char* haystack, const char* needle, char whole_word) {
  return const_cast<char*>(Search(haystack, needle, whole_word, true, __PRETTY_FUNCTION__));
}

const char* EngReturnSafeString(const char* text) { return text ? text : "(none)"; }

static char eng_four_char_id_str[5] = "XXXX";

// The highest byte comes first: 0x41424344 gives "ABCD". The next call overwrites the returned
// text, so copy it if it must last.
const char* EngGetFourCharIDAsString(EngUInt32 id) {
  eng_four_char_id_str[0] = static_cast<char>((id >> 24) & 0xFF);
  eng_four_char_id_str[1] = static_cast<char>((id >> 16) & 0xFF);
  eng_four_char_id_str[2] = static_cast<char>((id >> 8) & 0xFF);
  eng_four_char_id_str[3] = static_cast<char>(id & 0xFF);
  eng_four_char_id_str[4] = 0;
  return eng_four_char_id_str;
}

// The inverse of EngGetFourCharIDAsString: "ABCD" builds 0x41, 0x4142, 0x414243, then 0x41424344.
// An accepted string has four non-zero bytes, so 0 can only mean failure.
EngUInt32 EngGetFourCharStringAsID(const char* text) {
  if (!text) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (strlen(text) != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad 4-char string [%s]", text);
    return 0;
  }
  EngUInt32 id = 0;
  // Without the unsigned cast a character such as 0xE9 would be sign-extended and set all the
  // higher bits of id.
  for (int i = 0; i < 4; i++) id = (id << 8) | static_cast<unsigned char>(text[i]);
  return id;
}

void EngSetColourRGB(ColourRGB* c, float r, float g, float b) {
  if (!c) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  c->r = r;
  c->g = g;
  c->b = b;
}

void EngSetColourRGBA(ColourRGBA* c, float r, float g, float b, float a) {
  if (!c) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  c->r = r;
  c->g = g;
  c->b = b;
  c->a = a;
}

void EngMainCheckInternals() {
  DebugAssertAlt(sizeof(EngInt8) == 1, __PRETTY_FUNCTION__, "sizeof(EngInt8) == 1");
  DebugAssertAlt(sizeof(EngUInt8) == 1, __PRETTY_FUNCTION__, "sizeof(EngUInt8) == 1");
  DebugAssertAlt(sizeof(EngInt16) == 2, __PRETTY_FUNCTION__, "sizeof(EngInt16) == 2");
  DebugAssertAlt(sizeof(EngUInt16) == 2, __PRETTY_FUNCTION__, "sizeof(EngUInt16) == 2");
  DebugAssertAlt(sizeof(EngInt32) == 4, __PRETTY_FUNCTION__, "sizeof(EngInt32) == 4");
  DebugAssertAlt(sizeof(EngUInt32) == 4, __PRETTY_FUNCTION__, "sizeof(EngUInt32) == 4");
  // SetChar and GetChar return -1 in a plain char, which would read as 255 if char were unsigned.
  DebugAssertAlt(CHAR_MIN < 0, __PRETTY_FUNCTION__, "char is not signed.");
}

// ---- EngMemAnsiString

static char eng_mem_ascii_string_ret_char = 0;

EngMemAnsiString::EngMemAnsiString(int max_length, const char* name) {
  if (max_length > 0) Alloc(max_length, name);
}

EngMemAnsiString::~EngMemAnsiString() { Free(); }

// The old buffer goes first, so even a failed call leaves the holder empty and earlier pointers
// from Get invalid. max_length counts the terminator: 8 leaves room for 7 characters. calloc's
// zeros make the new text an empty string.
char EngMemAnsiString::Alloc(int max_length, const char* name) {
  Free();
  if (max_length < 1) {
    if (name) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid max length (%s)", name);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid max length");
    }
    return 0;
  }
  text_ = static_cast<char*>(calloc(static_cast<size_t>(max_length), 1));
  if (!text_) {
    if (name) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (%s)", name);
    } else {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    }
    return 0;
  }
  max_length_ = max_length;
  return 1;
}

void EngMemAnsiString::Free() {
  free(text_);
  text_ = nullptr;
  max_length_ = 0;
}

// The holder keeps ownership; the pointer lasts until the next Alloc or Free, or the holder's
// destruction.
char* EngMemAnsiString::Get() {
  DebugAssertAlt(text_ != nullptr, __PRETTY_FUNCTION__, "No string");
  DebugAssertAlt(max_length_ > 0, __PRETTY_FUNCTION__, "Bad max length");
  return text_;
}

void EngMemAnsiString::Set(const char* text) {
  if (!text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return;
  }
  EngSafeStrcpy(text_, text, static_cast<size_t>(max_length_));
}

int EngMemAnsiString::Length() {
  if (!text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return 0;
  }
  return static_cast<int>(strlen(text_));
}

void EngMemAnsiString::Clear() {
  if (!text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return;
  }
  // Only the first byte changes. After clearing "abc", SetChar(0, 'x', 0) makes the text "xbc".
  text_[0] = 0;
}

// Returns 1 when stored, 0 for no buffer or an index outside it, and -1 when within_text is set
// and the index is at or past the terminator. As -1 also tests true, compare with 1. With "abc" in
// a buffer of 8, index 3 gives -1 if within_text is set and is written otherwise.
char EngMemAnsiString::SetChar(int index, char c, char within_text) {
  if (!text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return 0;
  }
  if (index < 0 || index >= max_length_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad char num %d (%d)", index, max_length_);
    return 0;
  }
  if (within_text && index >= static_cast<int>(strlen(text_))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Char num not in string %d (%d)", index, static_cast<int>(strlen(text_)));
    return -1;
  }
  text_[index] = c;
  return 1;
}

char EngMemAnsiString::GetChar(int index, char within_text) {
  if (!text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return -1;
  }
  if (index < 0 || index >= max_length_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad char num %d (%d)", index, max_length_);
    return -1;
  }
  if (within_text && index >= static_cast<int>(strlen(text_))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Char num not in string %d (%d)", index, static_cast<int>(strlen(text_)));
    return -1;
  }
  return text_[index];
}

char& EngMemAnsiString::operator[](int index) {
  if (!text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    // A reference must refer to something, so refused accesses share this one character; a value
    // written to it is seen by later refused reads.
    return eng_mem_ascii_string_ret_char;
  }
  if (index < 0 || index >= max_length_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad char num %d (%d)", index, max_length_);
    return eng_mem_ascii_string_ret_char;
  }
  return text_[index];
}

// ---- Simple string holders

EngSimpleMemoryAnsiString::EngSimpleMemoryAnsiString(EngInt16 size)
    : EngSimpleMemoryAnsiString(size, "EngSimpleMemoryAnsiString") {}

EngSimpleMemoryAnsiString::EngSimpleMemoryAnsiString(EngInt16 size, const char* name) {
  if (size <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  buffer_ = static_cast<char*>(EngMalloc(static_cast<size_t>(size), name, 1));
  // ok_ must agree with buffer_: the destructor frees by ok_, and GetString logs an internal error
  // when the two differ.
  ok_ = buffer_ ? 1 : 0;
}

EngSimpleMemoryAnsiString::~EngSimpleMemoryAnsiString() {
  if (ok_) EngFree(buffer_, 0, "EngSimpleMemoryAnsiString");
}

// A missing buffer gives null or a shared empty string, as null_when_missing chooses. That string
// has room for its terminator alone, so callers must not write text into it.
char* EngSimpleMemoryAnsiString::GetString(char null_when_missing, char report_missing) {
  static char empty[1] = "";
  if (buffer_) {
    if (!ok_) DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return buffer_;
  }
  if (ok_) DebugStandardError(__PRETTY_FUNCTION__, IERR);
  if (report_missing) DebugStandardError(__PRETTY_FUNCTION__, DNEX);
  return null_when_missing ? nullptr : empty;
}

char* EngSimpleMemoryAnsiString::Get(char report_missing) { return GetString(1, report_missing); }

EngSimpleMemoryString::EngSimpleMemoryString(EngInt16 size)
    : EngSimpleMemoryAnsiString(size, "EngSimpleMemoryString") {}
