/*
 * Checks that integers, floats and vectors change between host and network byte order, by value or
 * in place, by looking at their bytes in memory. The expected values assume a little-endian host.
 * Null pointers must be logged, one message a call.
 */
#include "NetworkConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngDebug.h"

namespace {
void ExpectBytes(const void* p, std::initializer_list<unsigned char> bytes) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  int i = 0;
  // The index has already moved on when the message is built, hence i - 1.
  for (unsigned char expected : bytes) EXPECT_EQ(b[i++], expected) << "byte " << i - 1;
}
}  // namespace

TEST(NetworkConvert, IntegersAreWrittenBigEndian) {
  EXPECT_EQ(NetworkConvertInt16HToN(static_cast<EngInt16>(0x1234)), 0x3412);
  EXPECT_EQ(NetworkConvertInt16NToH(NetworkConvertInt16HToN(static_cast<EngInt16>(0x1234))), 0x1234);
  EngInt16 negative = -2;  // FF FE in network order
  NetworkConvertInt16HToN(&negative);
  ExpectBytes(&negative, {0xFF, 0xFE});

  EngInt32 i = 0x01020304;
  NetworkConvertInt32HToN(&i);
  ExpectBytes(&i, {0x01, 0x02, 0x03, 0x04});
  NetworkConvertInt32NToH(&i);
  EXPECT_EQ(i, 0x01020304);
  // All four bytes are FF, so swapping changes nothing.
  EXPECT_EQ(NetworkConvertInt32HToN(-1), -1);
  EXPECT_EQ(NetworkConvertUInt32HToN(0xA1B2C3D4u), 0xD4C3B2A1u);
  EngUInt32 u = 0xA1B2C3D4u;
  NetworkConvertUInt32HToN(&u);
  ExpectBytes(&u, {0xA1, 0xB2, 0xC3, 0xD4});
  EXPECT_EQ(NetworkConvertUInt32NToH(u), 0xA1B2C3D4u);
}

TEST(NetworkConvert, FloatsAndVectorsReverseTheirBytes) {
  float one = 1.0f;
  ExpectBytes(&one, {0x00, 0x00, 0x80, 0x3F});
  float swapped = NetworkConvertFloatHToN(one);
  // 1.0f is 3F800000. Swapped, it is no longer a meaningful number, so the tests look at its
  // bytes.
  ExpectBytes(&swapped, {0x3F, 0x80, 0x00, 0x00});
  EXPECT_EQ(NetworkConvertFloatNToH(swapped), 1.0f);
  NetworkConvertFloatHToN(&one);
  EXPECT_EQ(std::memcmp(&one, &swapped, 4), 0);

  Vector3d v{1.0f, -2.0f, 0.5f};
  NetworkConvertVector3dHToN(&v);
  // Each component is swapped within its own four bytes; x, y and z keep their places.
  ExpectBytes(&v.x, {0x3F, 0x80, 0x00, 0x00});
  ExpectBytes(&v.y, {0xC0, 0x00, 0x00, 0x00});
  NetworkConvertVector3dNToH(&v);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 0.5f);
}

TEST(NetworkConvert, NullPointersAreReported) {
  DebugClearLog(0);
  // The exact text comparisons below need messages without a time; it is switched on again at the
  // end.
  DebugAddTimeToLogs(0);
  testing::internal::CaptureStderr();
  // The cast picks the pointer overload over the by-value one.
  NetworkConvertInt16HToN(static_cast<EngInt16*>(nullptr));
  NetworkConvertUInt32NToH(static_cast<EngUInt32*>(nullptr));
  NetworkConvertFloatHToN(static_cast<float*>(nullptr));
  NetworkConvertVector3dNToH(nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DebugGetNumMessages(), 4);
  EXPECT_STREQ(DebugGetMessage(0)->text, " <ERROR>  ( NetworkConvertInt16HToN )    Bad parameter.");
  EXPECT_STREQ(DebugGetMessage(3)->text, " <ERROR>  ( NetworkConvertVector3dNToH )    Bad parameter.");
  DebugAddTimeToLogs(1);
}
