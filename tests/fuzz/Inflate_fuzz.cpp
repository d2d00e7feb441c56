// Inflate of zlib and gzip streams, and the helpers over it.
#include "EngMemory.h"
#include "EngZlib.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"

// The low bit of byte 0 is the gzip flag of the first call only; all three calls read the same
// bytes from offset 1. Each result is released before the next call reuses the pointer and length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const char gzip = data[0] & 1;
  EngUInt32 length = 0;
  unsigned char* out = EngZlibInflateData(data + 1, static_cast<EngUInt32>(size - 1), &length, gzip);
  if (out) EngFree(out, 1, __PRETTY_FUNCTION__);
  out = EngZlibUncompressData(data + 1, static_cast<EngUInt32>(size - 1), &length);
  if (out) EngFree(out, 1, __PRETTY_FUNCTION__);
  out = EngZlibUncompressDataAndDecrpytIt("QZR_FUZZ_01", data + 1, static_cast<EngUInt32>(size - 1), &length);
  if (out) EngFree(out, 1, __PRETTY_FUNCTION__);
  return 0;
}
