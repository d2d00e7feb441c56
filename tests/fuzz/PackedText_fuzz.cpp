// Packed text (Base64 over deflate over Blowfish) and its partial forms, as
// they come from files and servers.
#include <string>

#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"

namespace {
void Drop(unsigned char* p) {
  if (p) EngFree(p, 1, __PRETTY_FUNCTION__);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();
  const EngUInt32 n = static_cast<EngUInt32>(text.size());
  EngUInt32 length = 0;
  Drop(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt("QZR_FUZZ_01", t, &length));
  Drop(EngZlibDecodeDataFromBase64AndDecrpytIt("QZR_FUZZ_01", t, &length));
  Drop(EngZlibDecodeDataFromBase64AndUncompressIt(t, n, &length));
  Drop(EngZlibDecodeDataFromBase64(t, n, &length));
  Drop(EngZlibDecodeStringFromBase64(t));
  Drop(EngZlibDecryptData("QZR_FUZZ_01", data, n));
  return 0;
}
