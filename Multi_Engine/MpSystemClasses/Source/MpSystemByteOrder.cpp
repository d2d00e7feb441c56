/*
 * Converts values in place between the machine's own layout and the network form. The exported
 * functions skip null pointers and pass raw bytes to the local helpers, which read and write
 * through memcpy, so alignment does not matter. Compact cards and groups are driven by tables of
 * byte offsets, so a change to either struct's layout needs its table changed too. Convert each
 * value once per direction, since a second pass would scale floats again and swap integers back.
 */
#include "MpSystemByteOrder.h"

#include <cmath>
#include <cstring>

#include "Card.h"
#include "CardGroup.h"
#include "EngMath.h"

namespace {

void Swap16(unsigned char* p) {
  EngUInt16 v;
  memcpy(&v, p, 2);
  v = __builtin_bswap16(v);
  memcpy(p, &v, 2);
}

void Swap32(unsigned char* p) {
  EngUInt32 v;
  memcpy(&v, p, 4);
  v = __builtin_bswap32(v);
  memcpy(p, &v, 4);
}

// The range is tested in double before the cast, because casting NaN or an out-of-range value to
// an integer is undefined. 1.2345 gives 1234, -0.0015 gives -1, and 3000000.0 scales to 3e9 and
// gives INT32_MAX.
EngInt32 FixedPointOf(float f) {
  const double scaled = static_cast<double>(f) * 1000.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return static_cast<EngInt32>(scaled);  // truncates towards zero
}

// The 4 bytes at p hold a float (local form) or a big-endian fixed-point
// number (network form).
void ConvertFloatAt(unsigned char* p, char to_network) {
  if (to_network) {
    float f;
    memcpy(&f, p, 4);
    // The swapped number stays in an integer and is copied as bytes, as it is no longer a
    // meaningful float. 1.5 becomes 1500, stored as 00 00 05 DC.
    EngUInt32 bits = static_cast<EngUInt32>(FixedPointOf(f));
    bits = __builtin_bswap32(bits);
    memcpy(p, &bits, 4);
  } else {
    EngUInt32 bits;
    memcpy(&bits, p, 4);
    const EngInt32 fixed = static_cast<EngInt32>(__builtin_bswap32(bits));
    // A float holds 24 significant bits, so a fixed value beyond 16777216 (about 16777 before
    // scaling) may lose its last digits here.
    const float f = static_cast<float>(fixed) / 1000.0f;
    memcpy(p, &f, 4);
  }
}

void ConvertVectorAt(unsigned char* p, char to_network) {
  for (int i = 0; i < 3; i++) ConvertFloatAt(p + 4 * i, to_network);
}

enum Kind { INT16, INT32, FLOAT, VECTOR };
struct Field {
  int offset;
  Kind kind;
};

const Field kCardFields[] = {{8, VECTOR},  {20, VECTOR}, {32, VECTOR}, {44, VECTOR}, {56, VECTOR}, {84, VECTOR},
                             {96, FLOAT},  {100, FLOAT}, {124, INT16}, {132, INT32}, {136, INT32}};
// Bytes between entries pass unchanged, such as 28 to 31 and 116 to 119. An INT16 entry touches
// two bytes only, so 42 and 43 stay as they are too.
const Field kGroupFields[] = {{20, FLOAT}, {24, FLOAT}, {32, FLOAT}, {36, FLOAT},  {40, INT16},  {44, VECTOR},
                              {56, FLOAT}, {60, INT32}, {64, FLOAT}, {68, FLOAT},  {72, FLOAT},  {76, FLOAT},
                              {80, FLOAT}, {84, FLOAT}, {88, FLOAT}, {92, INT16},  {96, INT32},  {100, INT32},
                              {104, INT32}, {108, INT16}, {112, FLOAT}, {120, FLOAT}};
const int kGroupHeadSize = 124;

// N is deduced from the table, so a new row needs no separate count.
template <size_t N>
void ConvertFields(unsigned char* base, const Field (&fields)[N], char to_network) {
  for (const Field& f : fields) {
    unsigned char* p = base + f.offset;
    switch (f.kind) {
      case INT16: Swap16(p); break;
      case INT32: Swap32(p); break;
      case FLOAT: ConvertFloatAt(p, to_network); break;
      case VECTOR: ConvertVectorAt(p, to_network); break;
    }
  }
}

}  // namespace

void MpSystemConvertInt16BetweenLocalAndNetwork(EngInt16* value, char) {
  if (value) Swap16(reinterpret_cast<unsigned char*>(value));
}

void MpSystemConvertUInt16BetweenLocalAndNetwork(EngUInt16* value, char) {
  if (value) Swap16(reinterpret_cast<unsigned char*>(value));
}

void MpSystemConvertInt32BetweenLocalAndNetwork(EngInt32* value, char) {
  if (value) Swap32(reinterpret_cast<unsigned char*>(value));
}

void MpSystemConvertUInt32BetweenLocalAndNetwork(EngUInt32* value, char) {
  if (value) Swap32(reinterpret_cast<unsigned char*>(value));
}

void MpSystemConvertEnumBetweenLocalAndNetwork(void* value, char) {
  if (value) Swap32(static_cast<unsigned char*>(value));
}

void MpSystemConvertFloatBetweenLocalAndNetwork(float* value, char to_network) {
  if (value) ConvertFloatAt(reinterpret_cast<unsigned char*>(value), to_network);
}

void MpSystemConvertVector3dBetweenLocalAndNetwork(Vector3d* value, char to_network) {
  if (value) ConvertVectorAt(reinterpret_cast<unsigned char*>(value), to_network);
}

void MpSystemConvertDimensionBetweenLocalAndNetwork(Dimension* value, char to_network) {
  if (!value) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(value);
  // Treats the value as four consecutive floats, 16 bytes in all.
  for (int i = 0; i < 4; i++) ConvertFloatAt(p + 4 * i, to_network);
}

void MpSystemConvertCompactCardBetweenLocalAndNetwork(CardCompact* card, char to_network) {
  if (card) ConvertFields(reinterpret_cast<unsigned char*>(card), kCardFields, to_network);
}

void MpSystemConvertCompactCardGroupBetweenLocalAndNetwork(CardGroupCompact* group, char to_network) {
  if (!group) return;
  unsigned char* base = reinterpret_cast<unsigned char*>(group);
  ConvertFields(base, kGroupFields, to_network);
  // Every slot is converted, used or not, so the result does not depend on a card count that may
  // itself already be swapped.
  for (int i = 0; i < CARDS_GROUP_MAX_CARDS; i++)
    MpSystemConvertCompactCardBetweenLocalAndNetwork(&group->cards[i], to_network);
  // The last head entry is a FLOAT at 120, ending at 124 where the cards start; the build stops if
  // they move.
  static_assert(offsetof(CardGroupCompact, cards) == kGroupHeadSize, "the cards follow the 124-byte head");
}
