// The network form of numbers, vectors, areas and the compact card records.
#include <cmath>
#include <cstddef>

#include "Card.h"
#include "CardGroup.h"
#include "EngMath.h"
#include "MpSystemByteOrder.h"

namespace {

// The explicit length keeps zero bytes, which would end a plain C string early.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The value is multiplied by 1000 and the fraction dropped: 1.2345 becomes 1234 and returns as
// 1.234, and -0.0015 becomes -1, not -2. Anything finer than a thousandth is lost on the way.
TEST(MpSystemByteOrder, FloatsTravelAsThousandthsTruncatedTowardsZero) {
  struct Case {
    float value;
    const char* wire;  // 4 bytes, big-endian
    float back;
  };
  const Case cases[] = {
      {1.2345f, "\x00\x00\x04\xD2", 1.234f},          // 1234
      {-0.0015f, "\xFF\xFF\xFF\xFF", -0.001f},        // -1
      {0.0009f, "\x00\x00\x00\x00", 0.0f},
      {-1.9999f, "\xFF\xFF\xF8\x31", -1.999f},        // -1999
      {1000000.5f, "\x3B\x9A\xCB\xF4", 1000000.5f},  // 1000000500
      {3.0e9f, "\x7F\xFF\xFF\xFF", 2147483.647f},     // beyond the range: the nearest end
      {-3.0e9f, "\x80\x00\x00\x00", -2147483.648f},
      {NAN, "\x00\x00\x00\x00", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    float f = c.value;
    // The conversion works in place: until it is converted back, f holds the bytes of a big-endian
    // integer and must not be read as a float.
    MpSystemConvertFloatBetweenLocalAndNetwork(&f, 1);
    EXPECT_EQ(Bytes(&f, 4), std::string(c.wire, 4));
    MpSystemConvertFloatBetweenLocalAndNetwork(&f, 0);
    EXPECT_EQ(f, c.back);
  }
}

TEST(MpSystemByteOrder, IntegersAndEnumerationsAreBigEndianBothWays) {
  EngInt16 s16 = 0x1234;
  EngUInt16 u16 = 0xABCD;
  EngInt32 s32 = -2;
  EngUInt32 u32 = 0x01020304;
  // The fixed underlying type makes the enumeration exactly 4 bytes, the size compared below.
  enum E : EngInt32 { SOME = 0x0A0B0C0D } e = SOME;
  MpSystemConvertInt16BetweenLocalAndNetwork(&s16, 1);
  MpSystemConvertUInt16BetweenLocalAndNetwork(&u16, 1);
  MpSystemConvertInt32BetweenLocalAndNetwork(&s32, 1);
  MpSystemConvertUInt32BetweenLocalAndNetwork(&u32, 1);
  MpSystemConvertEnumBetweenLocalAndNetwork(&e, 1);
  // Neither 16-bit value contains a zero byte, so a plain literal can be compared; the 32-bit ones
  // are given an explicit length.
  EXPECT_EQ(Bytes(&s16, 2), "\x12\x34");
  EXPECT_EQ(Bytes(&u16, 2), "\xAB\xCD");
  EXPECT_EQ(Bytes(&s32, 4), std::string("\xFF\xFF\xFF\xFE", 4));
  EXPECT_EQ(Bytes(&u32, 4), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(Bytes(&e, 4), std::string("\x0A\x0B\x0C\x0D", 4));
  MpSystemConvertInt16BetweenLocalAndNetwork(&s16, 0);
  MpSystemConvertInt32BetweenLocalAndNetwork(&s32, 0);
  MpSystemConvertEnumBetweenLocalAndNetwork(&e, 0);
  EXPECT_EQ(s16, 0x1234);
  EXPECT_EQ(s32, -2);
  EXPECT_EQ(e, SOME);
  // Null pointers are ignored by every conversion.
  MpSystemConvertInt16BetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertUInt32BetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertEnumBetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertFloatBetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertVector3dBetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertDimensionBetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertCompactCardBetweenLocalAndNetwork(nullptr, 1);
  MpSystemConvertCompactCardGroupBetweenLocalAndNetwork(nullptr, 1);
}

TEST(MpSystemByteOrder, VectorsAndAreasConvertEachFloatInOrder) {
  Vector3d v = {1.0f, -2.5f, 0.001f};
  Dimension d = {10.0f, 20.0f, 0.5f, 0.25f};
  MpSystemConvertVector3dBetweenLocalAndNetwork(&v, 1);
  MpSystemConvertDimensionBetweenLocalAndNetwork(&d, 1);
  // 1000 is 0x3E8, -2500 is 0xFFFFF63C in two's complement, and 0.001 is the smallest step, 1.
  EXPECT_EQ(Bytes(&v, 12), std::string("\x00\x00\x03\xE8\xFF\xFF\xF6\x3C\x00\x00\x00\x01", 12));
  // 10000, 20000, 500 and 250 in field order, 4 bytes each.
  EXPECT_EQ(Bytes(&d, 16), std::string("\x00\x00\x27\x10\x00\x00\x4E\x20\x00\x00\x01\xF4\x00\x00\x00\xFA", 16));
  MpSystemConvertVector3dBetweenLocalAndNetwork(&v, 0);
  MpSystemConvertDimensionBetweenLocalAndNetwork(&d, 0);
  EXPECT_EQ(v.z, 0.001f);
  EXPECT_EQ(d.width, 0.5f);
}

// A card whose converted fields hold exact thousandths and whose other bytes
// hold a pattern.
CardCompact PatternCard(int seed) {
  CardCompact c;
  unsigned char* b = reinterpret_cast<unsigned char*>(&c);
  // Neighbouring bytes differ by 7 and the seed shifts the whole pattern, so a swapped or
  // misplaced byte shows and cards with different seeds can be told apart.
  for (size_t i = 0; i < sizeof(c); i++) b[i] = static_cast<unsigned char>(i * 7 + static_cast<size_t>(seed));
  // These must replace the pattern, since arbitrary bits read as floats would not survive rounding
  // to thousandths. Each value is exact both in binary and in thousandths, such as 100.125 as
  // 100125.
  const float values[3] = {1.5f, -0.25f, 100.125f};
  for (float* v : {c.home_pos, c.pos, c.trailing_pos, c.home_rot, c.rot, c.scale}) memcpy(v, values, sizeof(values));
  c.h_gap_factor = 0.75f;
  c.v_gap_factor = -3.0f;
  c.texture_num = 0x0102;
  c.spare_word1 = 0x11223344;
  c.spare_word2 = -5;
  return c;
}

// Offsets of a card that stay as they are.
bool CardByteIsConverted(size_t i) {
  // The first range is five vectors of 12 bytes, the second is scale and the two gap factors, then
  // come the 2 bytes of texture_num and the two spare words. A change to the layout of CardCompact
  // has to be followed here.
  return (i >= 8 && i < 68) || (i >= 84 && i < 104) || i == 124 || i == 125 || (i >= 132 && i < 140);
}

TEST(MpSystemByteOrder, ACompactCardConvertsItsListedFieldsOnlyAndComesBack) {
  const CardCompact original = PatternCard(3);
  CardCompact c = original;
  MpSystemConvertCompactCardBetweenLocalAndNetwork(&c, 1);
  const unsigned char* before = reinterpret_cast<const unsigned char*>(&original);
  const unsigned char* after = reinterpret_cast<const unsigned char*>(&c);
  // Walks the whole record, so a conversion that spills into a neighbouring field is caught as
  // well as one that is missing.
  for (size_t i = 0; i < sizeof(c); i++) {
    if (!CardByteIsConverted(i)) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(Bytes(after + 8, 4), std::string("\x00\x00\x05\xDC", 4));     // 1.5 → 1500
  EXPECT_EQ(Bytes(after + 84 + 8, 4), std::string("\x00\x01\x87\x1D", 4));  // scale z 100.125 → 100125
  EXPECT_EQ(Bytes(after + 100, 4), std::string("\xFF\xFF\xF4\x48", 4));   // -3.0 → -3000
  EXPECT_EQ(Bytes(after + 124, 2), "\x01\x02");
  EXPECT_EQ(Bytes(after + 132, 4), "\x11\x22\x33\x44");
  MpSystemConvertCompactCardBetweenLocalAndNetwork(&c, 0);
  // Comparing raw memory works only because PatternCard uses values that return bit for bit.
  EXPECT_EQ(memcmp(&c, &original, sizeof(c)), 0);
}

TEST(MpSystemByteOrder, ACompactCardGroupConvertsItsHeadAndEveryCard) {
  // 124 bytes of head and 156 cards of 140 bytes make nearly 22 KB. Both copies are on the heap
  // and are deleted at the end.
  CardGroupCompact* original = new CardGroupCompact;
  unsigned char* b = reinterpret_cast<unsigned char*>(original);
  // Gives the 124 head bytes the values 1 to 124, all different, before the converted fields are
  // overwritten with exact numbers.
  for (size_t i = 0; i < offsetof(CardGroupCompact, cards); i++) b[i] = static_cast<unsigned char>(i + 1);
  // Each card gets its own seed, so cards written to the wrong place would fail the final
  // comparison.
  for (int k = 0; k < CARDS_GROUP_MAX_CARDS; k++) original->cards[k] = PatternCard(k);
  const float head_floats[] = {0.5f, 2.0f, -1.25f};
  original->max_render_y = head_floats[0];
  original->relative_y_extent = head_floats[1];
  original->max_render_x = head_floats[2];
  original->relative_x_extent = 4.0f;
  memcpy(original->pos, head_floats, sizeof(head_floats));
  original->stack_height = 0.002f;
  original->angle = 90.0f;
  for (float& f : original->fan) f = 0.125f;
  original->face_up_gap = original->face_down_gap = 1.0f;
  original->h_limit = 6.5f;
  original->v_limit = 7.5f;
  original->num_cards = 13;
  original->max_cards = 52;
  CardGroupCompact* g = new CardGroupCompact(*original);
  MpSystemConvertCompactCardGroupBetweenLocalAndNetwork(g, 1);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(g);
  EXPECT_EQ(Bytes(a + 40, 2), std::string("\x00\x0D", 2));  // num_cards
  // Compared with the original's bytes and not with a literal, because this field's order depends
  // on the machine running the test.
  EXPECT_EQ(Bytes(a + 42, 2), Bytes(b + 42, 2)) << "max_cards stays in the sender's order";
  // Samples the edges of the runs that are left alone, where a conversion reaching too far would
  // show first.
  for (size_t i : {0, 19, 28, 31, 94, 95, 110, 111, 116, 119}) EXPECT_EQ(a[i], b[i]) << "byte " << i;
  EXPECT_EQ(Bytes(a + 112, 4), std::string("\x00\x00\x19\x64", 4));  // h_limit 6.5 → 6500
  // 155 is the last index, and offset 8 within a card is its first converted float, 1.5 as 1500.
  EXPECT_EQ(Bytes(a + 124 + 140 * 155 + 8, 4), std::string("\x00\x00\x05\xDC", 4)) << "the last card too";
  MpSystemConvertCompactCardGroupBetweenLocalAndNetwork(g, 0);
  EXPECT_EQ(memcmp(g, original, sizeof(CardGroupCompact)), 0);
  delete g;
  delete original;
}

}  // namespace
