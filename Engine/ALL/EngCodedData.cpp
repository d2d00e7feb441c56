/*
 * The constructor does all the work in stages (check, pad, encipher, encode) and returns at the
 * first failure, which leaves coded_ null and length_ 0. The destructor frees the one buffer the
 * object owns.
 */
#include "EngCodedData.h"

#include <cstring>
#include <vector>

#include "Base32.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMemory.h"

EngCodedData::EngCodedData(const char* key, const char* text, const char* alphabet) {
  const char* func = __PRETTY_FUNCTION__;
  if (!key || !alphabet || strlen(alphabet) != 32) {
    DebugStandardError(func, BAPA);
    return;
  }
  if (!text) text = "";
  const size_t n = strlen(text);
  // Rounds up to whole blocks: 0 gives 8, 8 stays 8 and 9 gives 16.
  const size_t padded = n < 8 ? 8 : (n + 7) / 8 * 8;
  if (padded > (1u << 20)) {
    DebugErrorAlt(func, "Text too long (%lu).", static_cast<unsigned long>(n));
    return;
  }
  std::vector<unsigned char> buffer(padded, 0);
  memcpy(buffer.data(), text, n);
  if (!EngEncryptionEncryptDataUsingBlowfishEncryption(key, buffer.data(), static_cast<EngUInt32>(padded))) {
    DebugErrorAlt(func, "Could not encipher.");
    return;
  }
  const int symbols = Base32::GetEncode32Length(static_cast<int>(padded));
  coded_ = static_cast<char*>(EngMalloc(static_cast<size_t>(symbols) + 1, func, 1));
  if (!coded_) {
    DebugErrorAlt(func, "No memory");
    return;
  }
  unsigned char* out = reinterpret_cast<unsigned char*>(coded_);
  // Encodes into the buffer, then maps the symbols in place; 16 bytes give 26 symbols. Mapping is
  // skipped when encoding fails.
  if (!Base32::Encode32(buffer.data(), static_cast<int>(padded), out) || !Base32::Map32(out, symbols, alphabet)) {
    DebugErrorAlt(func, "Could not encode.");
    EngFree(coded_, 1, func);
    coded_ = nullptr;
    return;
  }
  coded_[symbols] = 0;
  length_ = symbols;
}

EngCodedData::~EngCodedData() {
  if (coded_) EngFree(coded_, 1, __PRETTY_FUNCTION__);
}
