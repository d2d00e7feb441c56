/*
 * Wraps zlib to deflate or inflate a whole memory block in one call. Both public functions check
 * their arguments and the zlib version, set up a stream on the stack, run it with Z_FINISH, and
 * close it on each way out once it has been opened. Deflating writes into the caller's buffer and
 * fails when that is too small, while inflating grows a buffer of its own and hands it to the
 * caller on success. No state is kept between calls.
 */
#include "EngZlib.h"

#include <zlib.h>

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"

// The library must be of the major version the program was built against; a
// different minor version only earns a warning.
static bool CheckVersion(const char* func, const char* fatal_format) {
  const char* version = zlibVersion();
  // Only the first character counts, so "1.2.11" against "1.3.1" passes with a warning.
  if (version[0] != ZLIB_VERSION[0]) {
    DebugErrorAlt(func, fatal_format, version, ZLIB_VERSION);
    return false;
  }
  if (strcmp(version, ZLIB_VERSION) != 0)
    DebugWarning(func, "warning: different zlib version (%s vs %s)", version, ZLIB_VERSION);
  return true;
}

char EngZlibDeflateData(const void* input, EngUInt32 input_length, void* output,
                        unsigned int* room, int level, char gzip) {
  if (!input || !output || !room) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!CheckVersion(__PRETTY_FUNCTION__, "incopatible zlib versions (%s vs %s)")) return 0;
  z_stream zs;
  // Null allocator fields make zlib use its own allocator, and inflateInit() also reads the input
  // fields, so none may hold stack garbage.
  memset(&zs, 0, sizeof(zs));
  if (level < 0) level = 9;
  // Window bits 31 are the full 15 plus 16, which asks zlib for a gzip wrapper; deflateInit()
  // writes the zlib one.
  int err = gzip ? deflateInit2(&zs, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY)
                 : deflateInit(&zs, level);
  if (err != Z_OK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "deflateInit() error %d", err);
    return 0;
  }
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  zs.avail_in = input_length;
  zs.next_out = static_cast<Bytef*>(output);
  zs.avail_out = *room;
  // All the input and all the room are offered at once, so anything short of Z_STREAM_END is a
  // failure; Z_OK or Z_BUF_ERROR means the room ran out.
  err = deflate(&zs, Z_FINISH);
  if (err == Z_STREAM_END) {
    if (zs.avail_in != 0) {
      deflateEnd(&zs);
      DebugErrorAlt(__PRETTY_FUNCTION__, "deflate() internal error 1");
      return 0;
    }
    uLong total = zs.total_out;
    err = deflateEnd(&zs);
    if (err != Z_OK) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "deflateEnd() error: %d", err);
      return 0;
    }
    // *room is written only after this last check, so a failed call leaves the caller's capacity
    // in it.
    if (total > *room) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "deflate() internal error 2");
      return 0;
    }
    *room = static_cast<unsigned int>(total);
    return 1;
  }
  // The result is dropped on purpose: err must keep the deflate() code for the messages below.
  deflateEnd(&zs);
  if (err == Z_OK || err == Z_BUF_ERROR)
    DebugErrorAlt(__PRETTY_FUNCTION__, "out buffer not big enough");
  else
    DebugErrorAlt(__PRETTY_FUNCTION__, "deflate() error %d", err);
  return 0;
}

unsigned char* EngZlibInflateData(const void* input, EngUInt32 input_length, EngUInt32* length,
                                  char gzip) {
  if (length) *length = 0;
  if (!input || input_length == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  if (!CheckVersion(__PRETTY_FUNCTION__, "innormalatible zlib versions (%s vs %s)")) return nullptr;
  z_stream zs;
  memset(&zs, 0, sizeof(zs));
  int err = gzip ? inflateInit2(&zs, 31) : inflateInit(&zs);
  if (err != Z_OK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "inflateInit() error %d", err);
    return nullptr;
  }
  const size_t kStep = 1024;
  size_t capacity = kStep;  // output room; one spare byte is kept for the zero
  unsigned char* out = static_cast<unsigned char*>(EngMalloc(capacity + 1, __PRETTY_FUNCTION__, 0));
  if (!out) {
    inflateEnd(&zs);
    return nullptr;
  }
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  zs.avail_in = input_length;
  zs.next_out = out;
  zs.avail_out = static_cast<uInt>(capacity);
  // For 3000 bytes of output the room goes 1024, 2048, 4096; fourteen doublings reach the 16 MiB
  // cap exactly. Every exit except a finished stream leaves err different from Z_STREAM_END, which
  // the cleanup below relies on.
  for (;;) {
    err = inflate(&zs, Z_FINISH);
    if (err == Z_STREAM_END) break;
    if ((err == Z_BUF_ERROR || err == Z_OK) && zs.avail_out == 0) {
      // A fixed cap instead of a ratio to the input: small, very compressible
      // data is valid, and a truncated stream still stops here.
      if (capacity >= ENG_ZLIB_MAX_INFLATED_SIZE) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "buffer overrun");
        break;
      }
      // The room doubles (from 1 KiB) so that large data costs few copies.
      size_t used = capacity;
      size_t grown_capacity = capacity * 2;
      if (grown_capacity > ENG_ZLIB_MAX_INFLATED_SIZE) grown_capacity = ENG_ZLIB_MAX_INFLATED_SIZE;
      unsigned char* grown = static_cast<unsigned char*>(
          EngRealloc(out, grown_capacity + 1, __PRETTY_FUNCTION__));
      // out still holds the old block here, and the cleanup after the loop frees it.
      if (!grown) break;
      out = grown;
      capacity = grown_capacity;
      // The write position is rebuilt from the offset, since the block may have moved.
      zs.next_out = out + used;
      zs.avail_out = static_cast<uInt>(capacity - used);
      continue;
    }
    if (err == Z_OK || err == Z_BUF_ERROR) {
      // Input used up before the stream's end: a truncated stream.
      DebugErrorAlt(__PRETTY_FUNCTION__, "out buffer not big enough");
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "inflate() error %d [%s]", err,
                    zs.msg ? zs.msg : "");
    }
    break;
  }
  if (err != Z_STREAM_END) {
    inflateEnd(&zs);
    EngFree(out, 1, __PRETTY_FUNCTION__);
    return nullptr;
  }
  // Bytes after the stream's end are refused, so two gzip members joined together fail too.
  if (zs.avail_in != 0) {
    inflateEnd(&zs);
    EngFree(out, 1, __PRETTY_FUNCTION__);
    DebugErrorAlt(__PRETTY_FUNCTION__, "inflate() internal error 1");
    return nullptr;
  }
  size_t total = zs.total_out;
  err = inflateEnd(&zs);
  if (err != Z_OK) {
    EngFree(out, 1, __PRETTY_FUNCTION__);
    DebugErrorAlt(__PRETTY_FUNCTION__, "inflateEnd() error: %d", err);
    return nullptr;
  }
  // total is at most capacity and the block has capacity + 1 bytes, so this fits. The zero is not
  // counted in the length.
  out[total] = 0;
  if (length) *length = static_cast<EngUInt32>(total);
  return out;
}
