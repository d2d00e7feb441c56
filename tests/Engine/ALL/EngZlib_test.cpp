/*
 * Runs the compression, cipher and text-coding helpers on fixed inputs and compares the results
 * with known strings, or turns them back into what went in. Packing enciphers, deflates and then
 * codes to Base64; unpacking undoes those steps in reverse. Buffers handed back by the helpers are
 * released with EngFree, either directly or through Take. Failure cases check the null or false
 * result together with the shared log, so LogReset runs before a group of log checks to drop older
 * messages.
 */
#include "EngZlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base32.h"
#include "Base64.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "EngZlibUtils.h"

namespace {
// Copies the text before freeing it, so a result can be compared inside one EXPECT_EQ without
// leaking. Null becomes "<null>", which equals none of the expected texts, so a failed call shows
// as a mismatch.
std::string Take(char* text) {
  std::string s = text ? text : "<null>";
  if (text) EngFree(text, 1, "t");
  return s;
}
}  // namespace

TEST(EngZlib, Base64VectorsInTheUrlSafeForm) {
  struct Case {
    // A std::string carries its own length, which the row ending in a zero byte needs. For FB FF
    // the six-bit groups are 62, 63 and 60, written '-', '.' and '8', and '_' is the padding.
    std::string data;
    const char* text;
  } cases[] = {
      {"abc", "YWJj"},   {"f", "Zg__"},          {"fo", "Zm8_"},
      {"foo", "Zm9v"},   {"foobar", "Zm9vYmFy"}, {std::string("\xfb\xff", 2), "-.8_"},
      {std::string("abc\0", 4), "YWJjAA__"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Take(EngZlibEncodeDataToBase64(c.data.data(), static_cast<EngUInt32>(c.data.size()))), c.text);
    EngUInt32 length = 0;
    unsigned char* back = EngZlibDecodeDataFromBase64(c.text, static_cast<EngUInt32>(strlen(c.text)), &length);
    ASSERT_NE(back, nullptr) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), length), c.data);
    // The decoder adds a zero after the counted bytes, so decoded text also works as a C string.
    EXPECT_EQ(back[length], 0);
    EngFree(back, 1, "t");
  }
  // This call codes the terminator too, so four bytes give eight characters; the next one codes
  // just the three letters.
  EXPECT_EQ(Take(EngZlibEncodeStringToBase64("abc")), "YWJjAA__");
  EXPECT_EQ(Take(EngZlibGetBase64StringForString("abc")), "YWJj");

  // A length that is not a multiple of 4 decodes to nothing, quietly.
  LogReset();
  // Starts at 7 so that the zero below shows the failed call wrote to it.
  EngUInt32 length = 7;
  EXPECT_EQ(EngZlibDecodeDataFromBase64("YWJ", 3, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(DebugGetNumMessages(), 0);

  EXPECT_EQ(Base64::getEncodeLength(0), 0);
  // Four bytes need two groups of three, hence 8 characters. The decode length takes no account of
  // padding: 8 characters ask for 6 bytes of room even if fewer come out.
  EXPECT_EQ(Base64::getEncodeLength(4), 8);
  EXPECT_EQ(Base64::getDecodeLength(8), 6);
  EXPECT_EQ(Base64::getNumberOfPaddingChars(4), 2);
  EXPECT_EQ(Base64::getNumberOfPaddingChars(6), 0);
}

TEST(EngZlib, PackedTextKnownAnswerAndRoundTrip) {
  const char* key = "abcdefghijklmnopqrstuvwxyz";
  // Blowfish("BLOWFISH") is 324ed0fef413a203; deflated at level 9 and coded.
  EXPECT_EQ(Take(EngZlibEncryptCompressAndEncodeToBase64Data(key, "BLOWFISH", 8, 0)),
            "eNoz8rvw74vwImYAEuAD-w__");
  // The ninth byte is the terminator, a tail shorter than a cipher block, and it passes through
  // unenciphered. The checksum shows it: its low half is 03FB in both results, so the added byte
  // is zero.
  EXPECT_EQ(Take(EngZlibEncryptCompressAndEncodeToBase64Data(key, "BLOWFISH", 9, 0)),
            "eNoz8rvw74vwImYGABbbA.s_");
  // The last two arguments put the first 2 characters of "c=xyz" in front of the coded text, which
  // is otherwise unchanged.
  EXPECT_EQ(Take(EngZlibEncryptCompressAndEncodeToBase64Data(key, "BLOWFISH", 8, 0, 2, "c=xyz")),
            "c=eNoz8rvw74vwImYAEuAD-w__");

  std::string json = "{\"rc\":1,\"rows\":[{\"_0\":\"Ann\"}]}";
  // The terminator is packed as well, 31 bytes in all: three cipher blocks of 8 and a tail of 7.
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(key, json.c_str(),
                                                             static_cast<EngUInt32>(json.size() + 1), 0);
  ASSERT_NE(packed, nullptr);
  for (const char* p = packed; *p; p++)
    EXPECT_TRUE(isalnum(static_cast<unsigned char>(*p)) || strchr("-._", *p)) << *p;
  EngUInt32 length = 0;
  unsigned char* back = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key, packed, &length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(length, json.size() + 1);
  EXPECT_STREQ(reinterpret_cast<char*>(back), json.c_str());
  EngFree(back, 1, "t");

  // Inflating comes before deciphering, so another key gives scrambled bytes
  // of the same length, which the caller's parse then refuses.
  back = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt("another key", packed, &length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(length, json.size() + 1);
  // Compares one whole cipher block, since tail bytes can come through the same under either key.
  EXPECT_NE(memcmp(back, json.c_str(), 8), 0);
  EngFree(back, 1, "t");
  EngFree(packed, 1, "t");

  LogReset();
  // Seven bytes do not fill one cipher block, so there is nothing to encipher and the call
  // refuses.
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data(key, "1234567", 7, 0), nullptr);
  EXPECT_TRUE(LogContains("Could not encrpyt data."));
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data("1234567", "12345678", 8, 0), nullptr);
  EXPECT_TRUE(LogContains("Invalid key."));
  // A prefix length of 2 with no prefix text is refused.
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data(key, "12345678", 8, 0, 2, nullptr), nullptr);
  EXPECT_TRUE(LogContains("Bad parameters."));
  // Four characters satisfy the multiple-of-4 rule, so it is the byte E9, outside the alphabet,
  // that makes decoding fail.
  EXPECT_EQ(EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key, "\xe9xyz", &length), nullptr);
  EXPECT_TRUE(LogContains("No data."));

  // The other helper pairs.
  char* plain = EngZlibCompressAndEncodeToBase64Data("hello, hello, hello", 19, 0);
  back = EngZlibDecodeDataFromBase64AndUncompressIt(plain, static_cast<EngUInt32>(strlen(plain)), &length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), length), "hello, hello, hello");
  EngFree(back, 1, "t");
  EngFree(plain, 1, "t");
  // Ten bytes are one block and a tail of two, and the length survives the round trip without
  // padding.
  char* ciphered = EngZlibEncryptAndEncodeToBase64Data(key, "0123456789", 10);
  back = EngZlibDecodeDataFromBase64AndDecrpytIt(key, ciphered, &length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), length), "0123456789");
  EngFree(back, 1, "t");
  EngFree(ciphered, 1, "t");
  // The result is binary and may contain zeros, so its length has to travel with it into the next
  // call.
  unsigned char* squeezed = EngZlibEncryptAndCompressData(key, "0123456789abcdef", 16, &length, 0);
  ASSERT_NE(squeezed, nullptr);
  EngUInt32 out_length = 0;
  back = EngZlibUncompressDataAndDecrpytIt(key, squeezed, length, &out_length);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), out_length), "0123456789abcdef");
  EngFree(back, 1, "t");
  EngFree(squeezed, 1, "t");
}

TEST(EngZlib, InflateChecksHeadersAndCapsTheOutput) {
  LogReset();
  // 0x7800 is 30720, which leaves 30 when divided by 31; a second byte of 1 would make a valid
  // header.
  unsigned char bad[] = {0x78, 0x00, 1, 2, 3};  // 0x7800 is not a multiple of 31
  EngUInt32 length = 5;
  EXPECT_EQ(EngZlibInflateData(bad, sizeof(bad), &length, 0), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(LogContains("inflate() error -3 [incorrect header check]"));
  EXPECT_FALSE(LogContains("zlib version"));  // the library we built against passes silently

  // Small, very compressible data is accepted (far above 100 times its input).
  std::vector<unsigned char> zeros(4 * 1024 * 1024, 0);
  EngUInt32 packed_length = 0;
  unsigned char* packed = EngZlibCompressData(zeros.data(), static_cast<EngUInt32>(zeros.size()), &packed_length, 0);
  ASSERT_NE(packed, nullptr);
  // With 4194304 bytes in, this holds when the packed form is at most 41943 bytes.
  EXPECT_LT(packed_length * 100u, zeros.size());
  unsigned char* back = EngZlibInflateData(packed, packed_length, &length, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(length, zeros.size());
  EXPECT_EQ(memcmp(back, zeros.data(), zeros.size()), 0);
  EXPECT_EQ(back[length], 0);
  EngFree(back, 1, "t");

  // A truncated stream fails.
  LogReset();
  // A cut stream logs the same text as a full output buffer does further down, so the message
  // alone does not separate the two.
  EXPECT_EQ(EngZlibInflateData(packed, packed_length / 2, &length, 0), nullptr);
  EXPECT_TRUE(LogContains("out buffer not big enough"));
  EngFree(packed, 1, "t");

  // Output above the fixed cap is refused.
  std::vector<unsigned char> big(ENG_ZLIB_MAX_INFLATED_SIZE + 4096, 'a');
  // Room goes in as the capacity and comes back as the size used. The stream is complete and
  // valid, so what the inflater objects to is its size.
  uLongf room = compressBound(static_cast<uLong>(big.size()));
  std::vector<unsigned char> stream(room);
  ASSERT_EQ(compress2(stream.data(), &room, big.data(), static_cast<uLong>(big.size()), 9), Z_OK);
  LogReset();
  EXPECT_EQ(EngZlibInflateData(stream.data(), static_cast<EngUInt32>(room), &length, 0), nullptr);
  EXPECT_TRUE(LogContains("buffer overrun"));

  // Deflate into a room that is too small; gzip round trip.
  unsigned char tiny[4];
  // Four bytes cannot even hold the zlib header and checksum, which take six.
  unsigned int tiny_room = sizeof(tiny);
  EXPECT_FALSE(EngZlibDeflateData("some data to deflate", 20, tiny, &tiny_room, -1, 0));
  EXPECT_TRUE(LogContains("out buffer not big enough"));
  unsigned char gz[128];
  unsigned int gz_room = sizeof(gz);
  // The final 1 selects the gzip wrapper, whose first byte is 1F, and the inflater is told the
  // same.
  ASSERT_TRUE(EngZlibDeflateData("gzip text", 9, gz, &gz_room, 9, 1));
  EXPECT_EQ(gz[0], 0x1f);
  back = EngZlibInflateData(gz, gz_room, &length, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(back), "gzip text");
  EngFree(back, 1, "t");
}

// Coding takes two steps: Encode32 splits bytes into values 0 to 31, and Map32 replaces them in
// place with letters. Unmap32 and Decode32 go back the same way. No padding is written.
TEST(EngZlib, Base32GroupsAndAlphabet) {
  const char* rfc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  struct Case {
    const char* data;
    const char* text;
  } cases[] = {{"f", "MY"}, {"fo", "MZXQ"}, {"foo", "MZXW6"}, {"foob", "MZXW6YQ"},
               {"fooba", "MZXW6YTB"}, {"foobar", "MZXW6YTBOI"}};
  for (const Case& c : cases) {
    int n = static_cast<int>(strlen(c.data));
    // The count rounds up: "fo" is 16 bits and needs four symbols of 5 bits.
    int m = Base32::GetEncode32Length(n);
    ASSERT_EQ(m, static_cast<int>(strlen(c.text)));
    std::vector<unsigned char> sym(m);
    ASSERT_TRUE(Base32::Encode32(reinterpret_cast<const unsigned char*>(c.data), n, sym.data()));
    ASSERT_TRUE(Base32::Map32(sym.data(), m, rfc));
    EXPECT_EQ(std::string(sym.begin(), sym.end()), c.text);
    ASSERT_TRUE(Base32::Unmap32(sym.data(), m, rfc));
    // The count rounds down: seven symbols carry 35 bits, which is four bytes and three spare
    // bits.
    std::vector<unsigned char> bytes(Base32::GetDecode32Length(m));
    ASSERT_EQ(static_cast<int>(bytes.size()), n);
    ASSERT_TRUE(Base32::Decode32(sym.data(), m, bytes.data()));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.data);
  }
  EXPECT_EQ(Base32::GetEncode32Length(1), 2);
  EXPECT_EQ(Base32::GetEncode32Length(5), 8);
  EXPECT_EQ(Base32::GetEncode32Length(6), 10);
  EXPECT_EQ(Base32::GetDecode32Length(2), 1);
  unsigned char bad[2] = {1, 32};
  unsigned char out[1];
  // Decoding runs first because Map32 changes the array even when it fails. The value 32 is one
  // past the top of the range.
  EXPECT_FALSE(Base32::Decode32(bad, 2, out));
  EXPECT_FALSE(Base32::Map32(bad, 2, rfc));
  EXPECT_EQ(bad[0], 'B');  // values before the bad one are already mapped
}
