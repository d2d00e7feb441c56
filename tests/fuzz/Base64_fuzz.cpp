// The Base64 and Base32 decoders on any text.
#include <cstring>
#include <memory>
#include <vector>

#include "Base32.h"
#include "Base64.h"
#include "FuzzSupport.h"

// Feeds the same input to both decoders, with output buffers sized by their own length functions,
// so a decoder that writes past its stated length shows up as a memory error under a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const int n = static_cast<int>(size);
  std::unique_ptr<Base64> coder(Base64::getInstance());
  // The extra byte keeps the buffer non-empty for empty input.
  std::vector<unsigned char> bytes(static_cast<size_t>(Base64::getDecodeLength(n)) + 1);
  int length = 0;
  coder->Decode(reinterpret_cast<const char*>(data), n, bytes.data(), length);

  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::vector<unsigned char> symbols(data, data + size);
  Base32::Unmap32(symbols.data(), n, kAlphabet);
  std::vector<unsigned char> decoded(static_cast<size_t>(Base32::GetDecode32Length(n)) + 1);
  Base32::Decode32(symbols.data(), n, decoded.data());
  // Also decoded without Unmap32, so bytes outside the symbol range reach Decode32.
  std::vector<unsigned char> raw(data, data + size);
  Base32::Decode32(raw.data(), n, decoded.data());
  return 0;
}
