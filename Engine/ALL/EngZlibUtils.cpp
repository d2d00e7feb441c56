/*
 * Turns memory blocks into URL-safe Base64 text and back, with optional Blowfish and deflate steps
 * between. Pack encrypts, deflates and encodes; Unpack decodes, inflates and decrypts, so the two
 * orders must stay mirrored or stored data can't be read back. Most public functions only choose
 * the flags for these two, while the ones that give or take raw binary call the single steps
 * directly. Buffers pass from step to step by hand, and a successful result belongs to the caller.
 * The func argument carries the public function's name down, so log lines name the entry point and
 * not the helper.
 */
#include "EngZlibUtils.h"

#include <cstring>
#include <memory>

#include "Base64.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngZlib.h"

namespace {

// A buffer and its length on the way between steps. There is no destructor, and a copy shares the
// same memory, so exactly one holder may free it. A null p means that no step has produced a
// buffer.
struct Block {
  unsigned char* p = nullptr;
  EngUInt32 n = 0;
};

// Callers ask for one byte more than their data needs, as the spare place for a closing zero.
unsigned char* Alloc(size_t size, const char* func) {
  return static_cast<unsigned char*>(EngMalloc(size, func, 1));
}

// Null is accepted, so Pack can release its current buffer even when no step has made one.
void Free(void* p, const char* func) {
  if (p) EngFree(p, 1, func);
}

// The length pointer is optional; EngZlibDecodeStringFromBase64 passes null.
void StoreLength(EngUInt32* length, EngUInt32 value) {
  if (length) *length = value;
}

// Copy into n + 1 zeroed bytes and Blowfish it.
unsigned char* EncryptCopy(const char* key, const void* data, EngUInt32 n, bool encrypt,
                           const char* func) {
  unsigned char* copy = Alloc(static_cast<size_t>(n) + 1, func);
  if (!copy) return nullptr;
  memcpy(copy, data, n);
  // The cipher works in place on the copy, so the caller's data stays as it was. The length stays
  // n, which is why no new length is returned. Key and data must already have been checked for
  // null.
  char ok = encrypt ? EngEncryptionEncryptDataUsingBlowfishEncryption(key, copy, n)
                    : EngEncryptionDecryptDataUsingBlowfishEncryption(key, copy, n);
  if (!ok) {
    DebugErrorAlt(func, encrypt ? "Could not encrpyt data." : "Could not decrpyt data.");
    Free(copy, func);
    return nullptr;
  }
  return copy;
}

// Deflate at level 9 into a zeroed room of the given size.
bool Deflate(const unsigned char* data, EngUInt32 n, size_t room, Block* out, const char* func) {
  out->p = Alloc(room + 1, func);
  if (!out->p) return false;
  // got goes in as the room without the spare byte and comes out as the deflated length.
  unsigned int got = static_cast<unsigned int>(room);
  // The last argument picks the zlib format, the same one Finish and EngZlibUncompressData expect.
  // On failure the block is emptied again; the input is left for the caller to free.
  if (!EngZlibDeflateData(data, n, out->p, &got, 9, 0) || got == 0) {
    DebugErrorAlt(func, "Could not delfate data.");
    Free(out->p, func);
    out->p = nullptr;
    return false;
  }
  out->n = got;
  return true;
}

// URL-safe Base64 after an optional plain prefix.
char* Encode(const unsigned char* data, EngUInt32 n, EngUInt32 prefix_length, const char* prefix,
             const char* func) {
  std::unique_ptr<Base64> coder(Base64::getInstance());
  if (!coder) {
    DebugErrorAlt(func, "No base64.");
    return nullptr;
  }
  int length = Base64::getEncodeLength(static_cast<int>(n));
  if (length <= 0) {
    DebugErrorAlt(func, "No encoded data.");
    return nullptr;
  }
  char* text = reinterpret_cast<char*>(Alloc(static_cast<size_t>(prefix_length) + length + 1, func));
  if (!text) return nullptr;
  // Exactly prefix_length bytes are taken: "abcdef" with length 3 puts "abc" in front.
  if (prefix_length) memcpy(text, prefix, prefix_length);
  coder->Encode(data, static_cast<int>(n), text + prefix_length);
  // The zero has to be in place before the conversion, which runs until it meets one. The
  // conversion starts behind the prefix, so a '/' or '=' in the prefix is kept.
  text[prefix_length + length] = 0;
  EngZlibConvertBase64CharsToUrlFriendlyChars(text + prefix_length);
  return text;
}

// Length and pointer must be given together or not at all, so even "" with length 0 is refused.
// The strlen test keeps Encode's memcpy inside the prefix string.
bool CheckPrefix(EngUInt32 prefix_length, const char* prefix, const char* func) {
  if ((prefix_length == 0) != (prefix == nullptr) ||
      (prefix && strlen(prefix) < prefix_length)) {
    DebugStandardError(func, BAPA);
    return false;
  }
  return true;
}

// Decodes URL-safe Base64. Returns false after logging; true with a null
// block when the length is not a multiple of 4 (quiet failure).
bool Decode(const char* text, size_t text_length, Block* out, const char* func) {
  std::unique_ptr<Base64> coder(Base64::getInstance());
  if (!coder) {
    DebugErrorAlt(func, "No base64.");
    return false;
  }
  // The character conversion writes in place and the text is const, so it needs a copy.
  char* copy = reinterpret_cast<char*>(Alloc(text_length + 1, func));
  if (!copy) return false;
  memcpy(copy, text, text_length);
  EngZlibConvertUrlFriendlyCharsToBase64Chars(copy);
  // Four characters carry three bytes: 16 characters give room for 12, and padding only lowers the
  // real count. A single character gives 0 and is refused.
  size_t room = (3 * text_length) / 4;
  if (room == 0) {
    DebugErrorAlt(func, "No decoded data.");
    Free(copy, func);
    return false;
  }
  out->p = Alloc(room + 1, func);
  if (!out->p) {
    Free(copy, func);
    return false;
  }
  int decoded = 0;
  coder->Decode(copy, static_cast<int>(text_length), out->p, decoded);
  Free(copy, func);
  if (decoded <= 0) {
    Free(out->p, func);
    out->p = nullptr;
    return true;
  }
  out->n = static_cast<EngUInt32>(decoded);
  return true;
}

// Looks at the first byte only. Anything from 0x80 up lies outside ASCII and so can't begin Base64
// text.
bool TextOk(const char* text, const char* func) {
  if (!text || !text[0] || static_cast<unsigned char>(text[0]) >= 0x80) {
    DebugErrorAlt(func, "No data.");
    return false;
  }
  return true;
}

// The steps that follow decoding: inflate and/or Blowfish.
unsigned char* Finish(const char* key, Block decoded, bool inflate, bool decrypt,
                      EngUInt32* length, const char* func) {
  Block cur = decoded;
  if (inflate) {
    EngUInt32 got = 0;
    unsigned char* inflated = EngZlibInflateData(cur.p, cur.n, &got, 0);
    // Freed before the result is tested, so success and failure both release the input.
    Free(cur.p, func);
    if (!inflated) {
      DebugErrorAlt(func, "Could not inflate data.");
      return nullptr;
    }
    cur.p = inflated;
    cur.n = got;
  }
  // Decrypts in place, so the buffer and its length carry over from the step before.
  if (decrypt && !EngEncryptionDecryptDataUsingBlowfishEncryption(key, cur.p, cur.n)) {
    DebugErrorAlt(func, "Could not decrpyt data.");
    Free(cur.p, func);
    return nullptr;
  }
  // Stored only once everything has worked; until then the 0 set by the caller of Finish stands.
  StoreLength(length, cur.n);
  return cur.p;
}

// The whole packing path: encrypt (with a key), deflate (when asked), encode.
char* Pack(const char* key, bool encrypt, bool deflate, const void* data, EngUInt32 n,
           EngUInt32 prefix_length, const char* prefix, const char* func) {
  // A key matters only when encrypting; the plain variants pass null.
  if (encrypt && !key) {
    DebugErrorAlt(func, "No cipher");
    return nullptr;
  }
  if (!data || n == 0) {
    DebugErrorAlt(func, "No data.");
    return nullptr;
  }
  if (!CheckPrefix(prefix_length, prefix, func)) return nullptr;
  Block cur;
  if (encrypt) {
    cur.p = EncryptCopy(key, data, n, true, func);
    if (!cur.p) return nullptr;
    cur.n = n;
  }
  if (deflate) {
    Block packed;
    // Without encryption cur.p is null and the caller's data is read directly, with no copy made.
    // n fits both cases because encryption keeps the length. For 1000 bytes the room is 2000.
    bool ok = Deflate(cur.p ? cur.p : static_cast<const unsigned char*>(data), n,
                      2 * static_cast<size_t>(n), &packed, func);
    // Releases the encrypted copy, if there is one, before ok is looked at, so neither outcome
    // leaks it.
    Free(cur.p, func);
    if (!ok) return nullptr;
    cur = packed;
  }
  // cur.p is null only when neither step ran; then the caller's data is encoded as it is and there
  // is nothing to free.
  char* text = cur.p ? Encode(cur.p, cur.n, prefix_length, prefix, func)
                     : Encode(static_cast<const unsigned char*>(data), n, prefix_length, prefix, func);
  Free(cur.p, func);
  return text;
}

// Reverses Pack, with flags that must match those used for packing. It starts at the first
// character, so a prefix added by Pack has to be skipped by the caller.
unsigned char* Unpack(const char* key, bool decrypt, bool inflate, const char* text,
                      size_t text_length, EngUInt32* length, const char* func) {
  StoreLength(length, 0);
  if (decrypt && !key) {
    DebugErrorAlt(func, "No cipher");
    return nullptr;
  }
  if (!TextOk(text, func)) return nullptr;
  Block decoded;
  // The second test catches Decode's quiet failure, which returns true with a null block.
  if (!Decode(text, text_length, &decoded, func) || !decoded.p) return nullptr;
  return Finish(key, decoded, inflate, decrypt, length, func);
}

}  // namespace

char* EngZlibEncryptCompressAndEncodeToBase64Data(const char* key, const void* data, EngUInt32 n,
                                                  char, EngUInt32 prefix_length,
                                                  const char* prefix) {
  return Pack(key, true, true, data, n, prefix_length, prefix, __PRETTY_FUNCTION__);
}

unsigned char* EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(const char* key,
                                                                   const char* text,
                                                                   EngUInt32* length) {
  // A null text must not reach strlen; it goes on with length 0 and TextOk reports it.
  return Unpack(key, true, true, text, text ? strlen(text) : 0, length, __PRETTY_FUNCTION__);
}

// Leaves out the deflate step, so the text must be read back with
// EngZlibDecodeDataFromBase64AndDecrpytIt, which doesn't inflate.
char* EngZlibEncryptAndEncodeToBase64Data(const char* key, const void* data, EngUInt32 n,
                                          EngUInt32 prefix_length, const char* prefix) {
  return Pack(key, true, false, data, n, prefix_length, prefix, __PRETTY_FUNCTION__);
}

unsigned char* EngZlibDecodeDataFromBase64AndDecrpytIt(const char* key, const char* text,
                                                       EngUInt32* length) {
  return Unpack(key, true, false, text, text ? strlen(text) : 0, length, __PRETTY_FUNCTION__);
}

char* EngZlibCompressAndEncodeToBase64Data(const void* data, EngUInt32 n, char) {
  return Pack(nullptr, false, true, data, n, 0, nullptr, __PRETTY_FUNCTION__);
}

// The length comes from the caller and strlen is not used, so a part of a longer text can be
// decoded.
unsigned char* EngZlibDecodeDataFromBase64AndUncompressIt(const char* text, EngUInt32 text_length,
                                                          EngUInt32* length) {
  return Unpack(nullptr, false, true, text, text_length, length, __PRETTY_FUNCTION__);
}

char* EngZlibEncodeDataToBase64(const void* data, EngUInt32 n) {
  return Pack(nullptr, false, false, data, n, 0, nullptr, __PRETTY_FUNCTION__);
}

char* EngZlibGetBase64StringForData(const void* data, EngUInt32 n) {
  return Pack(nullptr, false, false, data, n, 0, nullptr, __PRETTY_FUNCTION__);
}

// Encodes the characters without the closing zero, so "abc" is 3 bytes. An empty string passes the
// null test but is refused by Pack as no data.
char* EngZlibGetBase64StringForString(const char* text) {
  if (!text) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string.");
    return nullptr;
  }
  return Pack(nullptr, false, false, text, static_cast<EngUInt32>(strlen(text)), 0, nullptr,
              __PRETTY_FUNCTION__);
}

char* EngZlibEncodeStringToBase64(const char* text) {
  if (!text || !text[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  // The + 1 puts the closing zero into the encoded data: "abc" is sent as 4 bytes, and the decoded
  // buffer is a complete C string.
  return Pack(nullptr, false, false, text, static_cast<EngUInt32>(strlen(text) + 1), 0, nullptr,
              __PRETTY_FUNCTION__);
}

unsigned char* EngZlibDecodeDataFromBase64(const char* text, EngUInt32 text_length,
                                           EngUInt32* length) {
  return Unpack(nullptr, false, false, text, text_length, length, __PRETTY_FUNCTION__);
}

// Reports no length, so the caller finds the end by the zero that EngZlibEncodeStringToBase64
// encoded with the text.
unsigned char* EngZlibDecodeStringFromBase64(const char* text) {
  if (!text || !text[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  return Unpack(nullptr, false, false, text, strlen(text), nullptr, __PRETTY_FUNCTION__);
}

// Gives raw binary that may hold zero bytes, so the caller needs the stored length to use it.
// EngZlibUncompressDataAndDecrpytIt undoes it.
unsigned char* EngZlibEncryptAndCompressData(const char* key, const void* data, EngUInt32 n,
                                             EngUInt32* length, char) {
  StoreLength(length, 0);
  if (!key) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cipher");
    return nullptr;
  }
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  unsigned char* copy = EncryptCopy(key, data, n, true, __PRETTY_FUNCTION__);
  if (!copy) return nullptr;
  Block packed;
  bool ok = Deflate(copy, n, 2 * static_cast<size_t>(n), &packed, __PRETTY_FUNCTION__);
  Free(copy, __PRETTY_FUNCTION__);
  if (!ok) return nullptr;
  StoreLength(length, packed.n);
  return packed.p;
}

unsigned char* EngZlibCompressData(const void* data, EngUInt32 n, EngUInt32* length, char) {
  StoreLength(length, 0);
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  Block packed;
  // The zlib wrapper and block codes can make tiny input grow: one byte deflates to 9, more than
  // twice its size. The extra 100 bytes cover that.
  if (!Deflate(static_cast<const unsigned char*>(data), n, 2 * static_cast<size_t>(n) + 100,
               &packed, __PRETTY_FUNCTION__))
    return nullptr;
  StoreLength(length, packed.n);
  return packed.p;
}

unsigned char* EngZlibUncompressData(const void* data, EngUInt32 n, EngUInt32* length) {
  StoreLength(length, 0);
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  // Expects the zlib format, so a gzip stream fails here.
  unsigned char* out = EngZlibInflateData(data, n, length, 0);
  if (!out) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not inflate data.");
  return out;
}

unsigned char* EngZlibUncompressDataAndDecrpytIt(const char* key, const void* data, EngUInt32 n,
                                                 EngUInt32* length) {
  StoreLength(length, 0);
  if (!key) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cipher");
    return nullptr;
  }
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  // Finish frees the buffer it is given, so it must get a copy and not the caller's data.
  Block copy;
  copy.p = Alloc(static_cast<size_t>(n) + 1, __PRETTY_FUNCTION__);
  if (!copy.p) return nullptr;
  memcpy(copy.p, data, n);
  copy.n = n;
  return Finish(key, copy, true, true, length, __PRETTY_FUNCTION__);
}

// Has no length output because the result is as long as the input, n bytes.
unsigned char* EngZlibEncryptData(const char* key, const void* data, EngUInt32 n) {
  if (!key) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cipher");
    return nullptr;
  }
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  return EncryptCopy(key, data, n, true, __PRETTY_FUNCTION__);
}

unsigned char* EngZlibDecryptData(const char* key, const void* data, EngUInt32 n) {
  if (!key) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cipher");
    return nullptr;
  }
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  return EncryptCopy(key, data, n, false, __PRETTY_FUNCTION__);
}

// Swaps one character for one, so the length stays the same: "ab+/cd==" becomes "ab-.cd__". The
// common URL-safe alphabet uses '_' for '/', while here '_' stands for the padding, so the two
// can't be mixed.
void EngZlibConvertBase64CharsToUrlFriendlyChars(char* text) {
  if (!text) return;
  for (char* p = text; *p; p++) {
    if (*p == '=') *p = '_';
    else if (*p == '/') *p = '.';
    else if (*p == '+') *p = '-';
  }
}

// Must stay the exact reverse of the function above. Ordinary Base64 has none of these three
// characters and passes through unchanged, so the decoders accept both forms.
void EngZlibConvertUrlFriendlyCharsToBase64Chars(char* text) {
  if (!text) return;
  for (char* p = text; *p; p++) {
    if (*p == '_') *p = '=';
    else if (*p == '.') *p = '/';
    else if (*p == '-') *p = '+';
  }
}
