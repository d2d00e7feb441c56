/*
 * Turns 16- and 32-bit integers, floats and vectors between little-endian host order and
 * big-endian network order by reversing their bytes. The public functions are thin pairs over one
 * swap each; the pointer forms go through a helper that handles null and logs under the public
 * function's name. Reversing twice restores the value, which is why both directions share the same
 * swap.
 */
#include "NetworkConvert.h"

#include <cstring>

#include "EngDebug.h"

// On a big-endian host both orders agree and a swap would corrupt the values, so such a build is
// stopped here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "network conversions assume a little-endian host");

namespace {

// The shift is done in int and the cast drops what passes bit 15: 0x1234 becomes 0x3412.
EngUInt16 Swap16(EngUInt16 v) { return static_cast<EngUInt16>((v >> 8) | (v << 8)); }

// 0x11223344 becomes 0x44332211; unsigned shifts bring in zeros rather than copies of a sign bit.
EngUInt32 Swap32(EngUInt32 v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

EngInt16 SwapInt16(EngInt16 v) {
  return static_cast<EngInt16>(Swap16(static_cast<EngUInt16>(v)));
}

EngInt32 SwapInt32(EngInt32 v) {
  return static_cast<EngInt32>(Swap32(static_cast<EngUInt32>(v)));
}

float SwapFloat(float v) {
  // The bits are reversed as an integer, and memcpy moves them without breaking the aliasing
  // rules.
  EngUInt32 bits;
  std::memcpy(&bits, &v, sizeof(bits));
  bits = Swap32(bits);
  std::memcpy(&v, &bits, sizeof(v));
  return v;
}

// Converts *value in place, or logs under the caller's name for null.
template <typename T>
void InPlace(T* value, T (*swap)(T), const char* func) {
  if (!value) {
    DebugErrorAlt(func, "Bad parameter.");
    return;
  }
  *value = swap(*value);
}

}  // namespace

EngInt16 NetworkConvertInt16HToN(EngInt16 value) { return SwapInt16(value); }
EngInt16 NetworkConvertInt16NToH(EngInt16 value) { return SwapInt16(value); }
// __PRETTY_FUNCTION__ has to be expanded here; inside InPlace it would name the helper.
void NetworkConvertInt16HToN(EngInt16* value) { InPlace(value, SwapInt16, __PRETTY_FUNCTION__); }
void NetworkConvertInt16NToH(EngInt16* value) { InPlace(value, SwapInt16, __PRETTY_FUNCTION__); }

EngInt32 NetworkConvertInt32HToN(EngInt32 value) { return SwapInt32(value); }
EngInt32 NetworkConvertInt32NToH(EngInt32 value) { return SwapInt32(value); }
void NetworkConvertInt32HToN(EngInt32* value) { InPlace(value, SwapInt32, __PRETTY_FUNCTION__); }
void NetworkConvertInt32NToH(EngInt32* value) { InPlace(value, SwapInt32, __PRETTY_FUNCTION__); }

EngUInt32 NetworkConvertUInt32HToN(EngUInt32 value) { return Swap32(value); }
EngUInt32 NetworkConvertUInt32NToH(EngUInt32 value) { return Swap32(value); }
void NetworkConvertUInt32HToN(EngUInt32* value) { InPlace(value, Swap32, __PRETTY_FUNCTION__); }
void NetworkConvertUInt32NToH(EngUInt32* value) { InPlace(value, Swap32, __PRETTY_FUNCTION__); }

float NetworkConvertFloatHToN(float value) { return SwapFloat(value); }
float NetworkConvertFloatNToH(float value) { return SwapFloat(value); }
void NetworkConvertFloatHToN(float* value) { InPlace(value, SwapFloat, __PRETTY_FUNCTION__); }
void NetworkConvertFloatNToH(float* value) { InPlace(value, SwapFloat, __PRETTY_FUNCTION__); }

namespace {
void SwapVector(Vector3d* v, const char* func) {
  if (!v) {
    DebugErrorAlt(func, "Bad parameter.");
    return;
  }
  v->x = SwapFloat(v->x);
  v->y = SwapFloat(v->y);
  v->z = SwapFloat(v->z);
}
}  // namespace

void NetworkConvertVector3dHToN(Vector3d* v) { SwapVector(v, __PRETTY_FUNCTION__); }
void NetworkConvertVector3dNToH(Vector3d* v) { SwapVector(v, __PRETTY_FUNCTION__); }
