/*
 * Reads and writes text files as ANSI, UTF-8 or UTF-16 while handing the caller 8-bit text, in
 * which a byte stands for the code point of the same value. TextFile::Open picks a reader from the
 * requested encoding or the mark at the start of the file, or a writer from the encoding, and the
 * later calls pass through that object. Readers and writers share the TextFile's one EngFile and
 * buffer its bytes, so Close has to flush the writer before the file is closed. Lines are returned
 * in growable blocks, which carry their length and capacity in a header in front of the data and
 * are reused from call to call. Beside this stand Latin-1 and UTF-8 conversions, small string and
 * error helpers, and EngUnicode, which holds a string in narrow and wide form.
 */
#include "TextFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "EngDebug.h"
#include "EngMemory.h"

// Used when a caller passes a size of zero or less. It is even, as the UTF-16 reader requires.
static const int kDefaultBufferSize = 4096;
static const char* const kReporter = "TextFile";

// ---------------------------------------------------------------------------
// Latin-1 and UTF-8

std::string EngTextLatin1ToUtf8(const std::string& s) {
  // The reserve is only a lower bound, since each byte from 0x80 up becomes two.
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes are enough for values up to 0xFF. For 0xE9 the lead is 0xC0 | 3 = 0xC3 and the
      // second byte 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// The Latin-1 letter of each code point of Latin Extended-A and -B and of
// Latin Extended Additional, 0 for none.
const unsigned char kLatin1Letters[] = {
#include "TextLatin1Letters.inc"
};
// Both ranges are half-open. The table holds them back to back, 0x150 entries and then 0x100, 592
// in all, so changing a bound means changing the included table too.
const unsigned long kExtendedFirst = 0x0100, kExtendedEnd = 0x0250;
const unsigned long kAdditionalFirst = 0x1E00, kAdditionalEnd = 0x1F00;
static_assert(sizeof(kLatin1Letters) == (kExtendedEnd - kExtendedFirst) + (kAdditionalEnd - kAdditionalFirst),
              "one entry per code point of the two ranges");

}  // namespace

// Returns one or two Latin-1 characters for a code point, or an empty string when there is no
// counterpart. Code point 0 gives a string of one zero byte, which is not empty, so callers can
// test empty() for "none".
std::string EngTextLatin1ForCodePoint(unsigned long cp) {
  if (cp <= 0xFF) return std::string(1, static_cast<char>(cp));
  // These need two letters, which a table of single bytes cannot hold, so they are settled before
  // the lookup.
  switch (cp) {
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0132: return "IJ";
    case 0x0133: return "ij";
    default: break;
  }
  unsigned char letter = 0;
  if (cp >= kExtendedFirst && cp < kExtendedEnd) {
    letter = kLatin1Letters[cp - kExtendedFirst];
  } else if (cp >= kAdditionalFirst && cp < kAdditionalEnd) {
    // The second range starts after the 0x150 entries of the first, so U+1E00 is entry 336.
    letter = kLatin1Letters[(kExtendedEnd - kExtendedFirst) + (cp - kAdditionalFirst)];
  }
  return letter ? std::string(1, static_cast<char>(letter)) : std::string();
}

// Decodes UTF-8 to Latin-1, with "?" for a code point that has no counterpart. Text that fails
// EngTextIsUtf8 comes back unchanged, so a string already in Latin-1 usually survives. Latin-1
// bytes that happen to form valid sequences are decoded all the same.
std::string EngTextUtf8ToLatin1(const std::string& s) {
  if (!EngTextIsUtf8(s)) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The check above has already refused stray continuation bytes and bad leads, so plain upper
    // limits are enough to find the sequence length.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // Keeps the payload bits of the lead byte; the loop then shifts in six bits per continuation
    // byte. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    unsigned long cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); k++)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    const std::string latin1 = EngTextLatin1ForCodePoint(cp);
    out += latin1.empty() ? std::string("?") : latin1;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Checks lead bytes and the continuation bytes they call for. Empty and pure ASCII strings pass,
// so a true result does not mean that the text has any multi-byte character.
bool EngTextIsUtf8(const std::string& s) {
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    // Leads 0xC0 and 0xC1 could only encode values below 0x80, and leads from 0xF5 up lie beyond
    // U+10FFFF, so both groups fall through to the refusal.
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c < 0xE0) extra = 1;
    else if (c >= 0xE0 && c < 0xF0) extra = 2;
    else if (c >= 0xF0 && c < 0xF5) extra = 3;
    else return false;
    // Refuses a sequence cut off by the end of the string before the loop below reads its bytes.
    if (i + extra >= n && extra > 0) return false;
    for (size_t k = 1; k <= extra; k++)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}


// ---------------------------------------------------------------------------
// Growable blocks

namespace {

// Marks a header written by alloc_block, so that HeaderOf can tell a text block from another
// pointer.
const unsigned kBlockSignature = 0x54464c42;  // "TFLB"

// Sits directly in front of the data the callers see. The length is what the caller asked for, and
// the capacity is what can be used without another realloc.
struct BlockHeader {
  unsigned signature;
  size_t capacity;
  size_t length;
};

// Steps back from the data to its header. It reads the memory in front of the pointer, so only
// null or a pointer obtained from alloc_block may be passed. Null gives null without a report.
BlockHeader* HeaderOf(const void* block) {
  if (!block) return nullptr;
  BlockHeader* h = reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                                  sizeof(BlockHeader));
  if (h->signature != kBlockSignature) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a text block");
    return nullptr;
  }
  return h;
}

}  // namespace

// Creates a block when given null, otherwise resizes it and keeps its content. The block may move,
// so the caller has to replace its pointer with the result. On failure the result is null and the
// old block is still valid and still the caller's. Added bytes are not initialised.
void* alloc_block(void* block, size_t length) {
  BlockHeader* h = block ? HeaderOf(block) : nullptr;
  if (block && !h) return nullptr;
  // A block that is large enough is never shrunk, only its length changes. This lets the line
  // buffers be emptied and refilled without a new allocation.
  if (h && h->capacity >= length) {
    h->length = length;
    return block;
  }
  // Rounds up to a multiple of 1024, so 1025 becomes 2048. Length 0 would give 0 and is raised to
  // 1024, which StartLine relies on for its terminator.
  size_t capacity = (length + 1023) / 1024 * 1024;
  if (capacity == 0) capacity = 1024;
  BlockHeader* grown = static_cast<BlockHeader*>(realloc(h, sizeof(BlockHeader) + capacity));
  if (!grown) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  // realloc carries the old header along, so the signature is needed only for a new block.
  if (!h) grown->signature = kBlockSignature;
  grown->capacity = capacity;
  grown->length = length;
  // One header past the start is the first data byte, the inverse of the step in HeaderOf.
  return grown + 1;
}

// Null is ignored. The header is the address that realloc returned, so that is what goes to free,
// not the data pointer.
void free_block(void* block) {
  BlockHeader* h = HeaderOf(block);
  if (!h) return;
  h->signature = 0;
  free(h);
}

// Resizes the target to the source's length and copies the data. The target may be null to make a
// new block, and a null source gives length 0. The target may move, so use the result.
void* copy_block(void* to, const void* from) {
  size_t n = get_blocklen(from);
  void* out = alloc_block(to, n);
  if (out && n) memcpy(out, from, n);
  return out;
}

// Null and pointers without the signature count as length 0.
size_t get_blocklen(const void* block) {
  BlockHeader* h = HeaderOf(block);
  return h ? h->length : 0;
}

size_t get_buflen(const void* block) {
  BlockHeader* h = HeaderOf(block);
  return h ? h->capacity : 0;
}

// ---------------------------------------------------------------------------
// Small helpers

static char* last_error_string = nullptr;

// Null is copied as an empty string, so a null result means only that memory ran out. The caller
// releases the copy with free, not free_block.
char* copy_string(const char* text) {
  const char* s = text ? text : "";
  char* out = static_cast<char*>(malloc(strlen(s) + 1));
  if (out) strcpy(out, s);
  return out;
}

char* AtoA(const char* text) { return copy_string(text); }

// Formats into a fixed buffer, so the result is cut to DEBUG_FORMAT_SIZE - 1 characters. The
// caller frees the returned copy.
char* vFormatPString(const char* fmt, va_list args) {
  char buffer[DEBUG_FORMAT_SIZE];
  vsnprintf(buffer, sizeof(buffer), fmt ? fmt : "", args);
  return copy_string(buffer);
}

char* FormatPString(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char* out = vFormatPString(fmt, args);
  va_end(args);
  return out;
}

void vLogError(const char* fmt, va_list args) {
  char buffer[DEBUG_FORMAT_SIZE];
  vsnprintf(buffer, sizeof(buffer), fmt ? fmt : "", args);
  // The finished text goes through "%s" so that percent signs in it are not read as format
  // directives a second time.
  DebugError("vLogError", "%s", buffer);
}

void LogError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vLogError(fmt, args);
  va_end(args);
}

// Keeps its own copy and drops the previous one, so pointers from GetLastErrorString end here. The
// old text is freed before the new one is copied, and the argument must therefore not be that
// pointer. Null clears the message.
void SetLastErrorString(const char* text) {
  free(last_error_string);
  last_error_string = text ? copy_string(text) : nullptr;
}

const char* GetLastErrorString() { return last_error_string ? last_error_string : ""; }

char* LookupSystemError(int) { return copy_string(""); }

// Widens text into a reusable block, which may be null at first. The result is the same pointer as
// *block and belongs to whoever owns that block. The block length counts bytes and includes the
// terminator.
wchar_t* linebuf_AtoU(const char* text, wchar_t** block) {
  size_t n = text ? strlen(text) : 0;
  wchar_t* out = static_cast<wchar_t*>(alloc_block(*block, (n + 1) * sizeof(wchar_t)));
  if (!out) return nullptr;
  *block = out;
  // The cast to unsigned char keeps 0xE9 as 0x00E9; a signed char would be sign-extended.
  for (size_t i = 0; i < n; i++) out[i] = static_cast<unsigned char>(text[i]);
  out[n] = 0;
  return out;
}

// The reverse of linebuf_AtoU, with the same block handling. Characters above 0xFF become "?", for
// example U+20AC.
char* linebuf_UtoA(const wchar_t* text, char** block) {
  size_t n = text ? wcslen(text) : 0;
  char* out = static_cast<char*>(alloc_block(*block, n + 1));
  if (!out) return nullptr;
  *block = out;
  for (size_t i = 0; i < n; i++) out[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
  out[n] = 0;
  return out;
}

// Appends bytes to a growable line block (kept terminated).
static bool Append(char** block, const void* bytes, size_t n) {
  size_t old = *block ? get_blocklen(*block) : 0;
  // One byte more than the data is requested for the terminator, and the length is set back
  // afterwards. That second call finds enough capacity, so it neither moves the block nor fails.
  char* grown = static_cast<char*>(alloc_block(*block, old + n + 1));
  if (!grown) return false;
  *block = grown;
  if (n) memcpy(grown + old, bytes, n);
  grown[old + n] = 0;
  // The length counts the data, not the terminator.
  alloc_block(grown, old + n);
  return true;
}

// Empties a line block but keeps its memory, creating the block if the pointer is null.
static bool StartLine(char** block) {
  char* b = static_cast<char*>(alloc_block(*block, 0));
  if (!b) return false;
  *block = b;
  // alloc_block leaves at least 1024 bytes, so the terminator fits.
  b[0] = 0;
  return true;
}

// Code point to the engine's 8-bit text: U+0000..U+00FF as the byte of that
// value, anything else as the replacement text ("?" when none is set).
static bool AppendCodePoint(char** line, unsigned long cp, const char* unknown, char* used) {
  if (cp <= 0xFF) {
    char c = static_cast<char>(cp);
    return Append(line, &c, 1);
  }
  // Lets the caller know that text was lost. The flag is only set here, never cleared, so the
  // caller must reset it.
  if (used) *used = 1;
  const char* r = unknown ? unknown : "?";
  return Append(line, r, strlen(r));
}

// ---------------------------------------------------------------------------
// Readers

TextFileReader::TextFileReader(const char* name, EngFile* file, int buffer_size)
    : name_(name),
      file_(file),
      buffer_size_(buffer_size > 0 ? buffer_size : kDefaultBufferSize),
      buffer_(static_cast<unsigned char*>(malloc(static_cast<size_t>(buffer_size_)))),
      position_(0),
      count_(0),
      end_reached_(0),
      pending_cr_(0) {}

// Frees only the buffer. The file stays open, as it belongs to the object that created the reader.
TextFileReader::~TextFileReader() { free(buffer_); }

// The base class reports the end at once. TextFile::Open uses it as the reader of an empty file.
int TextFileReader::ReadChar() { return -1; }

int TextFileReader::ReadLine(char**, int, const char*, char*) { return -1; }

// Makes sure there is an unread byte in the buffer. Returns 0 when there is one, -1 at the end or
// without a buffer, and -2 on a read error. The old content is overwritten only once position_ has
// reached count_.
int TextFileReader::Fill() {
  if (position_ < count_) return 0;
  if (end_reached_ || !buffer_) return -1;
  position_ = count_ = 0;
  EngUInt32 got = file_->FRead(buffer_, static_cast<EngUInt32>(buffer_size_));
  if (got == 0) {
    if (file_->GetStream() && ferror(file_->GetStream())) {
      DebugError(kReporter, "FileReadError (%s)", name_ ? name_ : "");
      return -2;
    }
    // Remembered so that later calls return -1 without asking the file again.
    end_reached_ = 1;
    return -1;
  }
  count_ = static_cast<int>(got);
  return 0;
}

// Collects one line of undecoded bytes in raw, without its line end, from as many buffers as it
// takes. The unit size is 1 or 2 bytes. Returns 0 for a line, which may be empty, and -1 when
// nothing is left. LF and CR LF end a line, and so does a CR when no LF is in the rest of the
// buffer.
int TextFileReader::ReadUnits(int unit_size, bool big_endian, char** raw) {
  if (!StartLine(raw)) return -1;
  auto unit_at = [&](int at) -> unsigned {
    if (unit_size == 1) return buffer_[at];
    return big_endian ? (buffer_[at] << 8) | buffer_[at + 1] : buffer_[at] | (buffer_[at + 1] << 8);
  };
  bool appended = false;
  for (;;) {
    if (position_ >= count_ && Fill() != 0) {
      pending_cr_ = 0;
      // A last line without a line end still counts as a line; the call after it returns -1.
      return appended ? 0 : -1;
    }
    // The previous line ended on a CR in the last unit of a buffer. An LF at the start of the next
    // one belongs to that line end and is dropped, as it would otherwise yield an extra empty
    // line.
    if (pending_cr_) {
      pending_cr_ = 0;
      if (unit_at(position_) == 0x0A) {
        position_ += unit_size;
        continue;
      }
    }
    int found = -1;
    for (int at = position_; at + unit_size <= count_; at += unit_size)
      if (unit_at(at) == 0x0A) {
        found = at;
        break;
      }
    // CR is tried only after the rest of the buffer has shown no LF. In "a\rb\n" the LF therefore
    // ends the line and the CR stays inside it.
    if (found < 0)
      for (int at = position_; at + unit_size <= count_; at += unit_size)
        if (unit_at(at) == 0x0D) {
          found = at;
          break;
        }
    // Without a line end the whole rest is taken, less a trailing part of a unit: 5 bytes of
    // 2-byte units give 4.
    int end = found >= 0 ? found : count_ - (count_ - position_) % unit_size;
    int piece = end - position_;
    // Drops the CR of a CR LF. For "ab\r\n" found is 3 and the piece shrinks from 3 to 2. The test
    // for a positive piece keeps it from looking at bytes before position_.
    if (piece > 0 && unit_at(end - unit_size) == 0x0D) piece -= unit_size;
    if (!Append(raw, buffer_ + position_, static_cast<size_t>(piece))) return -1;
    appended = true;
    if (found >= 0) {
      position_ = found + unit_size;
      // Whether an LF follows cannot be seen until the next buffer is read, so the question is
      // left to the next call.
      if (unit_at(found) == 0x0D && position_ >= count_) pending_cr_ = 1;
      return 0;
    }
    position_ = count_;
  }
}

ANSI_TextFileReader::ANSI_TextFileReader(const char* name, EngFile* file, int buffer_size,
                                         TextFile* owner)
    : TextFileReader(name, file, buffer_size), owner_(owner) {}

// Skips CR, so CR LF arrives as a single LF. Negative results are those of Fill, -1 for the end
// and -2 for an error, and cannot be mistaken for a byte.
int ANSI_TextFileReader::ReadChar() {
  for (;;) {
    int r = Fill();
    if (r != 0) return r;
    int c = buffer_[position_++];
    if (c != 0x0D) return c;
  }
}

int ANSI_TextFileReader::ReadLine(char** line, int, const char*, char*) {
  // The bytes are already the 8-bit text wanted, so they go straight into the caller's block.
  return ReadUnits(1, false, line);
}

UTF8_TextFileReader::UTF8_TextFileReader(const char* name, EngFile* file, int buffer_size)
    : TextFileReader(name, file, buffer_size), raw_(nullptr), wide_(nullptr) {}

UTF8_TextFileReader::~UTF8_TextFileReader() {
  if (raw_) free_block(raw_);
  if (wide_) free_block(wide_);
}

int UTF8_TextFileReader::ReadChar() {
  for (;;) {
    int r = Fill();
    if (r != 0) return r;
    int c = buffer_[position_++];
    if (c != 0x0D) return c;
  }
}

// Fetches the whole line into raw_ first and decodes it afterwards, so a sequence split between
// two file buffers is in one piece again. raw_ is kept between calls to reuse its memory.
int UTF8_TextFileReader::ReadLine(char** line, int, const char* unknown, char* used_unknown) {
  int r = ReadUnits(1, false, &raw_);
  if (r != 0) return r;
  if (!StartLine(line)) return -2;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(raw_);
  size_t n = get_blocklen(raw_);
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    int extra;
    unsigned long cp;
    if (c < 0x80) {
      extra = 0;
      cp = c;
    } else if (c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c <= 0xF7) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // No sequence starts with 0xF8 or more. U+FFFD lies above 0xFF, so it comes out as the
      // replacement text, and decoding goes on with the next byte.
      AppendCodePoint(line, 0xFFFD, unknown, used_unknown);
      i++;
      continue;
    }
    // For E2 82 at the end of a line of 3 bytes, i is 1 and 1 + 2 >= 3, so the rest becomes one
    // replacement.
    if (extra > 0 && i + static_cast<size_t>(extra) >= n) {
      // Cut short by the end of the line.
      AppendCodePoint(line, 0xFFFD, unknown, used_unknown);
      break;
    }
    // E2 82 AC gives 2, then 0x82, then 0x20AC, which is above 0xFF and becomes the replacement
    // text. C3 A9 gives 0xE9 and is kept as one byte.
    for (int k = 1; k <= extra; k++) cp = (cp << 6) | (s[i + k] & 0x3F);
    AppendCodePoint(line, cp, unknown, used_unknown);
    i += static_cast<size_t>(extra) + 1;
  }
  return 0;
}

UTF16_TextFileReader::UTF16_TextFileReader(const char* name, EngFile* file, int buffer_size,
                                           bool big_endian)
    : TextFileReader(name, file, buffer_size), big_endian_(big_endian), units_(nullptr) {
  // With an even size a full buffer ends on a unit boundary. An odd one would split a unit between
  // two buffers.
  DebugAssertAlt(buffer_size_ % 2 == 0, __PRETTY_FUNCTION__, "Buffer size must be even (%d)",
                 buffer_size_);
}

UTF16_TextFileReader::~UTF16_TextFileReader() {
  if (units_) free_block(units_);
}

int UTF16_TextFileReader::ReadChar() {
  for (;;) {
    int r = Fill();
    if (r != 0) return r;
    if (position_ + 2 > count_) {
      // Marking the buffer as used up makes the next turn call Fill, which reads on or reports the
      // end.
      position_ = count_;  // an odd byte at the end is no unit
      continue;
    }
    int a = buffer_[position_], b = buffer_[position_ + 1];
    position_ += 2;
    int unit = big_endian_ ? (a << 8) | b : a | (b << 8);
    if (unit != 0x0D) return unit;
  }
}

// Works like the UTF-8 version: the raw units of a line are gathered in units_ and then turned
// into 8-bit text one by one.
int UTF16_TextFileReader::ReadLine(char** line, int, const char* unknown, char* used_unknown) {
  int r = ReadUnits(2, big_endian_, &units_);
  if (r != 0) return r;
  if (!StartLine(line)) return -2;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(units_);
  size_t n = get_blocklen(units_) / 2;
  for (size_t i = 0; i < n; i++) {
    unsigned long u = big_endian_ ? (s[2 * i] << 8) | s[2 * i + 1] : s[2 * i] | (s[2 * i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) i++;  // a pair is one character beyond U+FFFF
    AppendCodePoint(line, u, unknown, used_unknown);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Writers

TextFileWriter::TextFileWriter(const char* name, EngFile* file, int buffer_size)
    : name_(name),
      file_(file),
      buffer_size_(buffer_size > 0 ? buffer_size : kDefaultBufferSize),
      buffer_(static_cast<unsigned char*>(malloc(static_cast<size_t>(buffer_size_)))),
      count_(0) {}

// Does not write what is still buffered, so Flush has to come first, as TextFile::Close does.
TextFileWriter::~TextFileWriter() { free(buffer_); }

int TextFileWriter::WriteChar(unsigned int, int, const char*, char*) {
  DebugAssertAlt(0, __PRETTY_FUNCTION__, "Base text writer called");
  return -2;
}

int TextFileWriter::WriteString(const char*, int, int, const char*, char*) {
  DebugAssertAlt(0, __PRETTY_FUNCTION__, "Base text writer called");
  return -2;
}

// Writing nothing counts as success, so TextFile can ask for a mark without knowing which writer
// it holds.
int TextFileWriter::WriteBOM() { return 0; }

// Hands the buffered bytes to the file. An empty buffer is a success without a write.
int TextFileWriter::Flush() {
  if (count_ == 0) return 0;
  int n = count_;
  // The buffer is emptied before the write, so bytes of a failed write are dropped and not sent
  // again by the next Flush.
  count_ = 0;
  if (!file_->Write(buffer_, static_cast<EngUInt32>(n))) {
    DebugError(kReporter, "FileWriteError (%s)", name_ ? name_ : "");
    return -2;
  }
  return 0;
}

// Copies into the buffer and flushes only when it is full and more bytes are waiting. With size
// 4096, 4000 bytes held and 200 to add, 96 are copied, the buffer is written, and 104 start the
// next one. A write error may thus surface only in a later call or in Close.
int TextFileWriter::PutBytes(const void* bytes, int n) {
  if (!buffer_) return -2;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  while (n > 0) {
    if (count_ == buffer_size_ && Flush() != 0) return -2;
    int room = buffer_size_ - count_;
    int take = n < room ? n : room;
    memcpy(buffer_ + count_, p, static_cast<size_t>(take));
    count_ += take;
    p += take;
    n -= take;
  }
  return 0;
}

int ANSI_TextFileWriter::WriteChar(unsigned int c, int, const char*, char*) {
  unsigned char b = static_cast<unsigned char>(c & 0xFF);
  return PutBytes(&b, 1);
}

int ANSI_TextFileWriter::WriteString(const char* text, int length, int, const char*, char*) {
  return PutBytes(text, length);
}

// Writes 1 to 4 bytes and returns their number, so out needs room for 4. U+20AC takes the third
// form and gives E2 82 AC.
static int EncodeUtf8(unsigned int c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

// Takes a full code point, unlike WriteString, which takes each byte of the text as one character
// up to 0xFF.
int UTF8_TextFileWriter::WriteChar(unsigned int c, int, const char*, char*) {
  unsigned char out[4];
  return PutBytes(out, EncodeUtf8(c, out));
}

int UTF8_TextFileWriter::WriteString(const char* text, int length, int, const char*, char*) {
  for (int i = 0; i < length; i++) {
    unsigned char out[4];
    if (PutBytes(out, EncodeUtf8(static_cast<unsigned char>(text[i]), out)) != 0) return -2;
  }
  return 0;
}

int UTF8_TextFileWriter::WriteBOM() {
  static const unsigned char bom[3] = {0xEF, 0xBB, 0xBF};
  return PutBytes(bom, 3);
}

UTF16_TextFileWriter::UTF16_TextFileWriter(const char* name, EngFile* file, int buffer_size,
                                           bool big_endian)
    : TextFileWriter(name, file, buffer_size), big_endian_(big_endian) {}

// Orders the bytes explicitly, so the result does not depend on the machine. The mark 0xFEFF comes
// out as FF FE for little endian and FE FF for big endian, the pairs that Open looks for.
int UTF16_TextFileWriter::PutUnit(unsigned int unit) {
  unsigned char b[2];
  b[big_endian_ ? 0 : 1] = static_cast<unsigned char>(unit >> 8);
  b[big_endian_ ? 1 : 0] = static_cast<unsigned char>(unit & 0xFF);
  return PutBytes(b, 2);
}

int UTF16_TextFileWriter::WriteChar(unsigned int c, int code_page, const char* unknown, char* used) {
  char one = static_cast<char>(c & 0xFF);
  return WriteString(&one, 1, code_page, unknown, used);
}

int UTF16_TextFileWriter::WriteString(const char* text, int length, int, const char*, char*) {
  for (int i = 0; i < length; i++)
    if (PutUnit(static_cast<unsigned char>(text[i])) != 0) return -2;
  return 0;
}

int UTF16_TextFileWriter::WriteBOM() { return PutUnit(0xFEFF); }

// ---------------------------------------------------------------------------
// TextFile

TextFile::TextFile()
    : file_name_(nullptr),
      mode_(0),
      encoding_(0),
      options_(0),
      ansi_pass_thru_(0),
      buffer_size_(0),
      reader_(nullptr),
      writer_(nullptr),
      bom_pending_(0),
      code_page_(0),
      unknown_(nullptr) {}

TextFile::~TextFile() {
  Close();
  // The replacement text is not touched by Close, so it lasts over several Open calls and is
  // released only here.
  free(unknown_);
}

// Closes whatever was open, then returns 0 or -2. For reading, encoding 0 means to detect the
// encoding from the mark. After a failure there is no reader or writer, so later read and write
// calls are refused.
int TextFile::Open(const char* path, int mode, int encoding, int buffer_size) {
  Close();
  // The low byte selects the encoding. options_ keeps the whole value, and the option bits are
  // tested there.
  int enc = encoding & 0xFF;
  options_ = encoding;
  ansi_pass_thru_ = 0;
  buffer_size_ = buffer_size;
  int size = buffer_size > 0 ? buffer_size : kDefaultBufferSize;
  file_name_ = copy_string(path);
  if (mode == TF_READ) {
    if (enc != 0 && enc != TF_ANSI) {
      DebugAssertAlt(0, __PRETTY_FUNCTION__, "Reading takes encoding 0 or TF_ANSI (%d)", enc);
      return -2;
    }
    if (!file_.OpenForReading(path, 1, 1)) {
      DebugError(kReporter, "OpenFileError (%s)", path ? path : "");
      return -2;
    }
    mode_ = TF_READ;
    if (enc == TF_ANSI) {
      encoding_ = TF_ANSI;
      reader_ = new ANSI_TextFileReader(file_name_, &file_, size, this);
      return 0;
    }
    unsigned char b[3];
    auto next = [&](unsigned char* out) -> int {  // 1 byte, 0 end, -1 error
      // Reading byte by byte leaves the file just behind a complete mark, so the reader created
      // below starts with the text.
      if (file_.FRead(out, 1) == 1) return 1;
      return ferror(file_.GetStream()) ? -1 : 0;
    };
    int r = next(&b[0]);
    if (r < 0) {
      DebugError(kReporter, "FileReadError (1byte: %s)", file_name_);
      return -2;
    }
    if (r == 0) {
      encoding_ = 0;
      reader_ = new TextFileReader(file_name_, &file_, size);
      return 0;
    }
    int chosen = 0;
    // A mark counts only when it is complete. EF BB 41 leaves chosen at 0, and so does a file that
    // ends after EF BB; both are read as ANSI.
    if (b[0] == 0xEF) {
      r = next(&b[1]);
      if (r > 0 && b[1] == 0xBB) {
        r = next(&b[2]);
        if (r > 0 && b[2] == 0xBF) chosen = TF_UTF8;
      }
    } else if (b[0] == 0xFE || b[0] == 0xFF) {
      r = next(&b[1]);
      if (r > 0 && b[0] == 0xFE && b[1] == 0xFF) chosen = TF_UTF16BE;
      if (r > 0 && b[0] == 0xFF && b[1] == 0xFE) chosen = TF_UTF16LE;
    }
    if (r < 0) {
      DebugError(kReporter, "FileReadError (1byte: %s)", file_name_);
      return -2;
    }
    encoding_ = chosen ? chosen : TF_ANSI;
    switch (encoding_) {
      case TF_UTF8: reader_ = new UTF8_TextFileReader(file_name_, &file_, size); break;
      case TF_UTF16BE: reader_ = new UTF16BE_TextFileReader(file_name_, &file_, size); break;
      case TF_UTF16LE: reader_ = new UTF16LE_TextFileReader(file_name_, &file_, size); break;
      default:
        // No mark, or one that broke off: the bytes as they stand from byte 0.
        file_.Rewind();
        reader_ = new ANSI_TextFileReader(file_name_, &file_, size, this);
        break;
    }
    return 0;
  }

  if (mode != TF_WRITE && mode != TF_APPEND) {
    DebugAssertAlt(0, __PRETTY_FUNCTION__, "Bad file mode %d", mode);
    return -2;
  }
  if (enc == 0) enc = TF_ANSI;
  bool opened = mode == TF_WRITE ? file_.OpenForWriting(path, 1) : file_.OpenForAppending(path, 1);
  if (!opened) {
    DebugError(kReporter, "OpenFileError (%s) for writing", path ? path : "");
    return -2;
  }
  mode_ = mode;
  encoding_ = enc;
  // The mark is written with the first text, so a file opened and closed without a write stays
  // empty.
  bom_pending_ = 1;
  // Text that is already there keeps its beginning; a mark in the middle would be read as content.
  if (mode == TF_APPEND && file_.GetSize() > 0) {
    file_.MoveToEnd();
    bom_pending_ = 0;
  }
  switch (enc) {
    case TF_UTF8: writer_ = new UTF8_TextFileWriter(file_name_, &file_, size); break;
    case TF_UTF16LE: writer_ = new UTF16LE_TextFileWriter(file_name_, &file_, size); break;
    case TF_UTF16BE: writer_ = new UTF16BE_TextFileWriter(file_name_, &file_, size); break;
    default: writer_ = new ANSI_TextFileWriter(file_name_, &file_, size); break;
  }
  return 0;
}

// Returns the result of the last flush, so a caller that cares about lost output has to check it.
// The file is closed and the state reset even when the flush failed.
int TextFile::Close() {
  int result = 0;
  // The writer still needs the open file here, so this comes before file_.Close().
  if (writer_) result = writer_->Flush();
  file_.Close();
  mode_ = 0;
  delete reader_;
  delete writer_;
  reader_ = nullptr;
  writer_ = nullptr;
  // Freed after the reader and writer, which were constructed with this name for their error
  // messages.
  free(file_name_);
  file_name_ = nullptr;
  return result;
}

// The line pointer must refer to null or to a block from alloc_block; it is reused and updated,
// and the caller releases it with free_block. Returns 0 for a line, -1 at the end and -2 when not
// open for reading.
int TextFile::ReadLine(char* error_text, char** line) {
  if (error_text) error_text[0] = 0;
  if (mode_ != TF_READ || !reader_ || !line) {
    DebugAssertAlt(0, __PRETTY_FUNCTION__, "File is not open for reading");
    return -2;
  }
  return reader_->ReadLine(line, code_page_, unknown_, nullptr);
}

int TextFile::ReadChar() {
  if (mode_ != TF_READ || !reader_) {
    DebugAssertAlt(0, __PRETTY_FUNCTION__, "File is not open for reading");
    return -2;
  }
  return reader_->ReadChar();
}

// Writes text with each LF turned into CR LF, unless TF_OPTION_NO_CR is set. Callers pass a bare
// LF, because a CR already in front of it is written as well.
int TextFile::WriteString(char* error_text, const char* text) {
  if (error_text) error_text[0] = 0;
  if ((mode_ != TF_WRITE && mode_ != TF_APPEND) || !writer_) {
    DebugAssertAlt(0, __PRETTY_FUNCTION__, "File is not open for writing");
    return -2;
  }
  if (bom_pending_) {
    // Cleared before the attempt, so the mark is tried only once. It is written even when the text
    // is null or empty.
    bom_pending_ = 0;
    if (writer_->WriteBOM() != 0) return -2;
  }
  if (!text) return 0;
  if (options_ & TF_OPTION_NO_CR)
    return writer_->WriteString(text, static_cast<int>(strlen(text)), code_page_, unknown_, nullptr);
  const char* start = text;
  // For "a\nb" this writes "a" and a CR LF, and the final call writes "b". That last piece may be
  // empty.
  for (const char* lf = strchr(start, '\n'); lf; lf = strchr(start, '\n')) {
    if (writer_->WriteString(start, static_cast<int>(lf - start), code_page_, unknown_, nullptr) != 0 ||
        writer_->WriteString("\r\n", 2, code_page_, unknown_, nullptr) != 0)
      return -2;
    start = lf + 1;
  }
  return writer_->WriteString(start, static_cast<int>(strlen(start)), code_page_, unknown_, nullptr);
}

int TextFile::WriteChar(char* error_text, unsigned int c) {
  // Takes the string route so that a single LF gets the same line end treatment.
  if (c == '\n') return WriteString(error_text, "\n");
  if (error_text) error_text[0] = 0;
  if ((mode_ != TF_WRITE && mode_ != TF_APPEND) || !writer_) {
    DebugAssertAlt(0, __PRETTY_FUNCTION__, "File is not open for writing");
    return -2;
  }
  if (bom_pending_) {
    bom_pending_ = 0;
    if (writer_->WriteBOM() != 0) return -2;
  }
  return writer_->WriteChar(c, code_page_, unknown_, nullptr);
}

// Formatted text is subject to the length limit of vFormatPString; use WriteString for longer
// text.
int TextFile::vFormatString(char* error_text, const char* fmt, va_list args) {
  char* text = vFormatPString(fmt, args);
  if (!text) return -2;
  int r = WriteString(error_text, text);
  free(text);
  return r;
}

int TextFile::FormatString(char* error_text, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int r = vFormatString(error_text, fmt, args);
  va_end(args);
  return r;
}

// Moves buffered bytes to the file object; with no writer there is nothing to do and the result is
// 0.
int TextFile::Flush() { return writer_ ? writer_->Flush() : 0; }

int TextFile::Rewind() {
  if (!file_.IsOpen()) return 0;
  if (!file_.GetStream() || fseek(file_.GetStream(), 0, SEEK_SET) != 0) {
    DebugError("TextFile::Rewind", "Error rewinding file");
    return -2;
  }
  return 0;
}

// Stores a copy, so the argument may go away. Null returns to the "?" that AppendCodePoint falls
// back on.
void TextFile::SetUnknownChar(const char* text) {
  free(unknown_);
  unknown_ = text ? copy_string(text) : nullptr;
}

// Call it after Open, which resets the flag and settles the encoding checked here.
void TextFile::SetAnsiPassThru(char flag) {
  DebugAssertAlt(mode_ == TF_READ, __PRETTY_FUNCTION__, "Pass-through is for reading");
  DebugAssertAlt(!flag || encoding_ == TF_ANSI, __PRETTY_FUNCTION__, "Pass-through needs TF_ANSI");
  ansi_pass_thru_ = flag ? 1 : 0;
}

// ---------------------------------------------------------------------------
// EngUnicode

EngUnicode::EngUnicode(const char* text, char no_conversion)
    : owns_wide_(0),
      owns_ansi_(0),
      wide_copy_(nullptr),
      ansi_copy_(nullptr),
      wide_given_(nullptr),
      no_conversion_(no_conversion),
      ansi_given_(text && text[0] ? text : nullptr) {
  // Empty text is treated like null. Otherwise the narrow pointer is kept without a copy and has
  // to outlive the object. With no_conversion there is no wide copy, and GetUnicodeString finds no
  // string.
  if (!ansi_given_ || no_conversion) return;
  size_t n = strlen(ansi_given_);
  wide_copy_ = static_cast<wchar_t*>(EngMalloc((n + 1) * sizeof(wchar_t), __PRETTY_FUNCTION__, 0));
  if (!wide_copy_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (A2U)");
    return;
  }
  owns_wide_ = 1;
  if (!EngUnicodeConvertAnsiStrToUnicode(ansi_given_, wide_copy_, static_cast<int>(n + 1)))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not convert string to unicode");
}

EngUnicode::EngUnicode(const wchar_t* text, char flag)
    : owns_wide_(0),
      owns_ansi_(0),
      wide_copy_(nullptr),
      ansi_copy_(nullptr),
      wide_given_(text),
      no_conversion_(0),
      ansi_given_(nullptr) {
  if (flag) DebugErrorAlt(__PRETTY_FUNCTION__, "Should never be called with only flag set");
  if (!text || !text[0]) return;
  size_t n = wcslen(text);
  // The conversion writes one byte per wide character, so n + 1 would be enough and the result is
  // not cut off.
  size_t size = n * 2 + 2;
  ansi_copy_ = static_cast<char*>(EngMalloc(size, __PRETTY_FUNCTION__, 0));
  if (!ansi_copy_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (U2A)");
    return;
  }
  owns_ansi_ = 1;
  if (!EngUnicodeConvertUnicodeStrToAnsi(text, ansi_copy_, static_cast<int>(size)))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not convert string to ascii");
  // The wide text is kept as a copy so that it outlives the caller's.
  wide_copy_ = static_cast<wchar_t*>(EngMalloc((n + 1) * sizeof(wchar_t), __PRETTY_FUNCTION__, 0));
  if (wide_copy_) {
    wmemcpy(wide_copy_, text, n + 1);
    owns_wide_ = 1;
  }
}

// The ownership flags are set only after a successful allocation, so given pointers are never
// freed.
EngUnicode::~EngUnicode() {
  if (owns_wide_) EngFree(wide_copy_, 1, __PRETTY_FUNCTION__);
  if (owns_ansi_) EngFree(ansi_copy_, 1, __PRETTY_FUNCTION__);
}

// Prefers the caller's own text over the converted copy. Without either it returns null if
// allowed, else an empty string, so callers that pass 0 need no null check. The result must not be
// freed.
const char* EngUnicode::GetAsciiString(char allow_null, char report) {
  if (ansi_given_ && ansi_given_[0]) return ansi_given_;
  if (ansi_copy_) return ansi_copy_;
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
  return allow_null ? nullptr : "";
}

const char* EngUnicode::GetString(char allow_null, char report) {
  return GetAsciiString(allow_null, report);
}

const wchar_t* EngUnicode::GetUnicodeString(char allow_null, char report) {
  if (wide_copy_) return wide_copy_;
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
  return allow_null ? nullptr : L"";
}

// Widens byte by byte and returns 1 only when the whole text fitted. The output is terminated in
// either case: "abc" with capacity 3 gives "ab" and 0. Null pointers or a capacity below 1 return
// 0 and write nothing.
char EngUnicodeConvertAnsiStrToUnicode(const char* text, wchar_t* out, int capacity) {
  if (!text || !out || capacity <= 0) return 0;
  int i = 0;
  for (; text[i] && i < capacity - 1; i++) out[i] = static_cast<unsigned char>(text[i]);
  out[i] = 0;
  return text[i] == 0 ? 1 : 0;
}

char EngUnicodeConvertUnicodeStrToAnsi(const wchar_t* text, char* out, int capacity) {
  if (!text || !out || capacity <= 0) return 0;
  int i = 0;
  for (; text[i] && i < capacity - 1; i++)
    out[i] = static_cast<unsigned long>(text[i]) <= 0xFF ? static_cast<char>(text[i]) : '?';
  out[i] = 0;
  return text[i] == 0 ? 1 : 0;
}

// Compares byte values after folding A to Z only, so accented letters differ by case. Returns -1,
// 0 or 1. A null on either side gives -1, and a count of zero or less gives 0.
int EngAnsiStrnicmp(const char* a, const char* b, int n) {
  if (!a || !b) return -1;
  for (int i = 0; i < n; i++) {
    int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
