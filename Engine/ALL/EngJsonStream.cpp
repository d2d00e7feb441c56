#include "EngJsonStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <streambuf>
#include <vector>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "TextFile.h"

namespace {

const size_t kPiece = 64 * 1024;
const int kMaxDepth = 256;
const unsigned char kSyncMarker[4] = {0x00, 0x00, 0xFF, 0xFF};
const EngUInt32 kAdlerBase = 65521;

// Inflates a zlib stream a piece at a time: the text up to its zero (or the
// stream's end); the stream is read to its end for its checksum. What
// follows the stream is not read.
class Inflater {
 public:
  Inflater(const unsigned char* data, size_t length) : length_(length) {
    memset(&z_, 0, sizeof(z_));
    z_.next_in = const_cast<unsigned char*>(data);
    z_.avail_in = static_cast<uInt>(length);
    ok_ = inflateInit(&z_) == Z_OK;
    done_ = !ok_;
  }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The next piece of text into piece; empty at the text's end. False once
  // the stream is damaged or cut short.
  bool Next(std::string* piece) {
    piece->clear();
    while (!done_ && piece->empty()) {
      unsigned char out[kPiece];
      z_.next_out = out;
      z_.avail_out = sizeof(out);
      const int r = inflate(&z_, Z_NO_FLUSH);
      const size_t made = sizeof(out) - z_.avail_out;
      const void* zero = text_done_ ? nullptr : memchr(out, 0, made);
      if (!text_done_) {
        piece->assign(reinterpret_cast<char*>(out), zero ? static_cast<const unsigned char*>(zero) - out : made);
      }
      if (zero) text_done_ = true;
      if (r == Z_STREAM_END) {
        done_ = true;
      } else if (r != Z_OK || (made == 0 && z_.avail_in == 0)) {
        // A damaged stream, or one that ends before its end (its checksum
        // included, also after the text's zero).
        done_ = true;
        failed_ = true;
        piece->clear();
        return false;
      }
      // After the zero the rest of the stream is read for its checksum only.
      if (text_done_ && !piece->empty()) return true;
    }
    return !failed_;
  }
  bool Failed() const { return failed_ || !ok_; }
  // The share of the stream inflated so far.
  double Done() const { return length_ ? static_cast<double>(z_.total_in) / static_cast<double>(length_) : 1.0; }

 private:
  size_t length_;
  z_stream z_;
  bool ok_ = false;
  bool done_ = false;
  bool text_done_ = false;
  bool failed_ = false;
};

// The share of a reading's time the first pass takes (it inflates only; the
// second pass inflates and parses), for the progress reported.
const double kFirstPassShare = 0.2;

// Whether the whole text is UTF-8 (EngTextIsUtf8's rules, across pieces).
bool TextIsUtf8(const unsigned char* data, size_t length, bool* utf8, EngJsonEvents* events) {
  Inflater in(data, length);
  std::string piece;
  int expected = 0;
  bool valid = true;
  while (in.Next(&piece) && !piece.empty()) {
    events->Progress(kFirstPassShare * in.Done());
    for (size_t i = 0; i < piece.size() && valid; i++) {
      const unsigned char c = static_cast<unsigned char>(piece[i]);
      if (expected > 0) {
        valid = (c & 0xC0) == 0x80;
        expected--;
      } else if (c >= 0x80) {
        expected = (c >= 0xC2 && c < 0xE0) ? 1 : (c >= 0xE0 && c < 0xF0) ? 2 : (c >= 0xF0 && c < 0xF5) ? 3 : -1;
        valid = expected > 0;
      }
    }
  }
  // A stream cut short may end inside a letter: the text before it decides.
  *utf8 = valid && (expected == 0 || in.Failed());
  return !in.Failed();
}

// The text as a stream for the parser, a piece at a time; an older file's
// Latin-1 text becomes UTF-8 on the way, as the whole-text reader makes it.
class TextBuffer : public std::streambuf {
 public:
  TextBuffer(Inflater* in, bool latin1, EngJsonEvents* events) : in_(in), latin1_(latin1), events_(events) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::string piece;
    if (!in_->Next(&piece) || piece.empty()) return traits_type::eof();
    events_->Progress(kFirstPassShare + (1.0 - kFirstPassShare) * in_->Done());
    text_ = latin1_ ? EngTextLatin1ToUtf8(piece) : std::move(piece);
    setg(&text_[0], &text_[0], &text_[0] + text_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  Inflater* in_;
  bool latin1_;
  EngJsonEvents* events_;
  std::string text_;
};

// The parser's events handed on as engine text.
class ToEvents : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ToEvents(EngJsonEvents* events) : events_(events) {}
  bool null() override { return events_->Null() != 0; }
  bool boolean(bool v) override { return events_->Boolean(v ? 1 : 0) != 0; }
  bool number_integer(number_integer_t v) override { return events_->Number(static_cast<double>(v)) != 0; }
  bool number_unsigned(number_unsigned_t v) override { return events_->Number(static_cast<double>(v)) != 0; }
  bool number_float(number_float_t v, const string_t&) override { return events_->Number(v) != 0; }
  bool string(string_t& v) override { return events_->String(EngTextUtf8ToLatin1(v)) != 0; }
  bool binary(binary_t&) override { return false; }
  bool key(string_t& v) override { return events_->Key(EngTextUtf8ToLatin1(v)) != 0; }
  bool start_object(std::size_t) override { return Deeper() && events_->StartObject() != 0; }
  bool end_object() override {
    depth_--;
    return events_->EndObject() != 0;
  }
  bool start_array(std::size_t) override { return Deeper() && events_->StartArray() != 0; }
  bool end_array() override {
    depth_--;
    return events_->EndArray() != 0;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  // Nesting without end would only grow the reader's own state: refused.
  bool Deeper() {
    if (++depth_ <= kMaxDepth) return true;
    error_ = "Nesting too deep";
    return false;
  }
  EngJsonEvents* events_;
  int depth_ = 0;
  std::string error_;
};

char ReadZlib(const unsigned char* data, size_t length, EngJsonEvents* events, const char* func) {
  bool utf8 = true;
  // A damaged stream (one cut short) is parsed all the same up to its
  // damage, so that the reader has what came whole before it; the reading
  // fails in the end.
  const bool whole = TextIsUtf8(data, length, &utf8, events);
  Inflater in(data, length);
  TextBuffer buffer(&in, !utf8, events);
  std::istream text(&buffer);
  ToEvents sax(events);
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(text, &sax);
  } catch (const std::exception& e) {
    DebugErrorAlt(func, "json::Exception <%s>", e.what());
    return 0;
  }
  if (!whole || in.Failed()) {
    DebugErrorAlt(func, "Could not inflate data.");
    return 0;
  }
  if (!parsed) {
    if (!sax.Error().empty()) DebugErrorAlt(func, "json::Exception <%s>", sax.Error().c_str());
    return 0;
  }
  return 1;
}

void PutBigEndian(std::vector<unsigned char>* out, EngUInt32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

// The final stored block holding the document's close and its zero.
std::vector<unsigned char> FinalBlock(const char* close) {
  const size_t n = strlen(close) + 1;
  std::vector<unsigned char> block(5 + n);
  block[0] = 0x01;  // the final block, stored
  block[1] = static_cast<unsigned char>(n);
  block[2] = static_cast<unsigned char>(n >> 8);
  block[3] = static_cast<unsigned char>(~n);
  block[4] = static_cast<unsigned char>(~n >> 8);
  memcpy(&block[5], close, n);
  return block;
}

// Deflates text into out, ending in a sync point (a byte boundary and an
// empty stored block): a raw stream with zlib off, else with its header.
bool DeflateToSyncPoint(z_stream* z, const std::string& text, int flush, std::vector<unsigned char>* out) {
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z->avail_in = static_cast<uInt>(text.size());
  unsigned char piece[kPiece];
  do {
    z->next_out = piece;
    z->avail_out = sizeof(piece);
    const int r = deflate(z, flush);
    if (r != Z_OK && r != Z_BUF_ERROR) return false;
    out->insert(out->end(), piece, piece + (sizeof(piece) - z->avail_out));
  } while (z->avail_out == 0 || z->avail_in > 0);
  return true;
}

// The checksum of a text without its last bytes (Adler-32 taken apart).
EngUInt32 AdlerWithoutEnd(EngUInt32 adler, const unsigned char* end, size_t n) {
  long long a = adler & 0xFFFF, b = adler >> 16;
  long long sum = 0, weighted = 0;
  for (size_t j = 0; j < n; j++) {
    sum += end[j];
    weighted += static_cast<long long>(n - j) * end[j];
  }
  a = ((a - sum) % kAdlerBase + kAdlerBase) % kAdlerBase;
  b = ((b - static_cast<long long>(n) * a - weighted) % kAdlerBase + kAdlerBase) % kAdlerBase;
  return static_cast<EngUInt32>(b << 16 | a);
}

bool ReadAt(int fd, void* buffer, size_t n, off_t at) {
  return pread(fd, buffer, n, at) == static_cast<ssize_t>(n);
}

bool WriteAt(int fd, const void* buffer, size_t n, off_t at) {
  return pwrite(fd, buffer, n, at) == static_cast<ssize_t>(n);
}

}  // namespace

char EngJsonStreamReadData(const void* data, euint length, EngJsonEvents* events) {
  if (!data || length == 0 || !events) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return ReadZlib(static_cast<const unsigned char*>(data), length, events, __PRETTY_FUNCTION__);
}

char EngJsonStreamReadFile(const ENG_CHAR* path, EngJsonEvents* events) {
  if (!path || !path[0] || !events) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", path);
    return 0;
  }
  const EngUInt32 size = EngFileGetFileSize(path, 0);
  if (size <= 16) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data to read.");
    return 0;
  }
  // The compressed stream is held (a small part of the text it holds).
  unsigned char* data = static_cast<unsigned char*>(EngMalloc(size - 16, __PRETTY_FUNCTION__, 0));
  if (!data) return 0;
  const char ok = EngEncryptionReadFromFileAndDecrypt(path, data, size - 16) &&
                  ReadZlib(data, size - 16, events, __PRETTY_FUNCTION__);
  EngFree(data, 1, __PRETTY_FUNCTION__);
  return ok;
}

std::string EngJsonStreamQuote(const char* text) {
  const std::string utf8 = EngTextLatin1ToUtf8(text ? text : "");
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

struct EngJsonStreamWriter::State {
  z_stream z;
  bool ok = false;
  uLong adler = adler32(0L, Z_NULL, 0);
  std::vector<unsigned char> out;
};

EngJsonStreamWriter::EngJsonStreamWriter() : state_(new State) {
  memset(&state_->z, 0, sizeof(state_->z));
  state_->ok = deflateInit(&state_->z, Z_DEFAULT_COMPRESSION) == Z_OK;
  if (!state_->ok) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start deflating.");
}

EngJsonStreamWriter::~EngJsonStreamWriter() {
  deflateEnd(&state_->z);
  delete state_;
}

char EngJsonStreamWriter::Add(const std::string& text) {
  if (!state_->ok) return 0;
  state_->adler = adler32(state_->adler, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  state_->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  state_->z.avail_in = static_cast<uInt>(text.size());
  unsigned char piece[kPiece];
  while (state_->z.avail_in > 0) {
    state_->z.next_out = piece;
    state_->z.avail_out = sizeof(piece);
    if (deflate(&state_->z, Z_NO_FLUSH) != Z_OK) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not deflate.");
      state_->ok = false;
      return 0;
    }
    state_->out.insert(state_->out.end(), piece, piece + (sizeof(piece) - state_->z.avail_out));
  }
  return 1;
}

unsigned char* EngJsonStreamWriter::Finish(const char* close, euint* length) {
  if (length) *length = 0;
  if (!state_->ok || !close || !length || strlen(close) >= 0xFFFF) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  if (!DeflateToSyncPoint(&state_->z, std::string(), Z_SYNC_FLUSH, &state_->out)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not deflate.");
    return nullptr;
  }
  const std::vector<unsigned char> block = FinalBlock(close);
  state_->out.insert(state_->out.end(), block.begin(), block.end());
  state_->adler = adler32(state_->adler, reinterpret_cast<const Bytef*>(close), static_cast<uInt>(strlen(close) + 1));
  PutBigEndian(&state_->out, static_cast<EngUInt32>(state_->adler));
  unsigned char* data = static_cast<unsigned char*>(EngMalloc(state_->out.size(), __PRETTY_FUNCTION__, 0));
  if (!data) return nullptr;
  memcpy(data, state_->out.data(), state_->out.size());
  *length = static_cast<euint>(state_->out.size());
  return data;
}

char EngJsonStreamWriter::FinishToFile(const ENG_CHAR* path, const char* close) {
  euint length = 0;
  unsigned char* data = Finish(close, &length);
  if (!data) return 0;
  const char ok = EngEncryptionEncryptAndWriteToFile(path, data, length);
  const int error = errno;  // a failed write's reason, for the caller
  EngFree(data, 1, __PRETTY_FUNCTION__);
  errno = error;
  return ok;
}

char EngJsonStreamInsertBeforeClose(const ENG_CHAR* path, const char* close, const std::string& text) {
  errno = 0;
  if (!path || !path[0] || !close || strlen(close) >= 0xFFFF || text.empty()) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const std::vector<unsigned char> block = FinalBlock(close);
  const size_t old_end = block.size() + 4;           // final block and checksum
  const size_t checked = sizeof(kSyncMarker) + old_end;  // what the file must end with
  const int fd = open(EngTextToPlatform_MAC(path).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    const int error = errno;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open <%s> (%s).", path, strerror(error));
    errno = error;
    return 0;
  }
  struct stat st;
  unsigned char iv[16];
  std::vector<unsigned char> cipher(checked), plain(checked);
  bool ours = fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= 16 + 2 + checked &&
              ReadAt(fd, iv, sizeof(iv), 0);
  const size_t zlib_length = ours ? static_cast<size_t>(st.st_size) - 16 : 0;
  ours = ours && ReadAt(fd, cipher.data(), checked, static_cast<off_t>(16 + zlib_length - checked)) &&
         EngEncryptionCryptAt(iv, zlib_length - checked, cipher.data(), plain.data(), static_cast<EngUInt32>(checked));
  ours = ours && memcmp(plain.data(), kSyncMarker, sizeof(kSyncMarker)) == 0 &&
         memcmp(plain.data() + sizeof(kSyncMarker), block.data(), block.size()) == 0;
  if (!ours) {
    ::close(fd);
    errno = 0;
    return 0;
  }
  const unsigned char* sum = plain.data() + checked - 4;
  const EngUInt32 old_adler = static_cast<EngUInt32>(sum[0]) << 24 | sum[1] << 16 | sum[2] << 8 | sum[3];
  // The new end: the text deflated alone (no back references into what is
  // already there) to a sync point, the close again, the new checksum.
  const size_t close_length = strlen(close) + 1;
  uLong adler = AdlerWithoutEnd(old_adler, reinterpret_cast<const unsigned char*>(close), close_length);
  adler = adler32(adler, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  adler = adler32(adler, reinterpret_cast<const Bytef*>(close), static_cast<uInt>(close_length));
  std::vector<unsigned char> end;
  z_stream z;
  memset(&z, 0, sizeof(z));
  bool made = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  made = made && DeflateToSyncPoint(&z, text, Z_SYNC_FLUSH, &end);
  deflateEnd(&z);
  end.insert(end.end(), block.begin(), block.end());
  PutBigEndian(&end, static_cast<EngUInt32>(adler));
  const size_t at = zlib_length - old_end;
  std::vector<unsigned char> end_cipher(end.size());
  made = made && EngEncryptionCryptAt(iv, at, end.data(), end_cipher.data(), static_cast<EngUInt32>(end.size()));
  if (!made) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not deflate.");
    ::close(fd);
    errno = 0;
    return 0;
  }
  // What lies beyond the old end goes first: until the old close is
  // overwritten the file reads as before, and a failure there is undone by
  // cutting the file back.
  const off_t file_at = static_cast<off_t>(16 + at);
  bool written = WriteAt(fd, end_cipher.data() + old_end, end_cipher.size() - old_end,
                         static_cast<off_t>(16 + zlib_length)) &&
                 fdatasync(fd) == 0;
  written = written && WriteAt(fd, end_cipher.data(), old_end, file_at) && fsync(fd) == 0;
  const int error = errno;
  if (!written) {
    // The old close back over whatever was written of the new one.
    if (!WriteAt(fd, cipher.data() + sizeof(kSyncMarker), old_end, file_at) || ftruncate(fd, st.st_size) != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not put <%s> back as it was.", path);
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write <%s> (%s).", path, strerror(error));
  }
  ::close(fd);
  errno = written ? 0 : error;
  return written ? 1 : 0;
}
