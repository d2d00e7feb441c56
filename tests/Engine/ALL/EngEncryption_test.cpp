/*
 * Checks the encryption functions against published vectors, against libtomcrypt and by round
 * trips. The first group works on records, which are a 16-byte vector followed by the data XORed
 * with an AES counter keystream; these tests share the global key ee_main_key, so their fixture
 * sets it before each test and puts the configured password back afterwards. The second group
 * covers Blowfish, HKDF and HMAC, which get their key with each call and need no fixture. Refusals
 * are checked through the log, which is reset before the call whose message matters.
 */
#include "EngEncryption.h"

#include <gtest/gtest.h>
#include <tomcrypt.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngMemory.h"
#include "EngSettings.h"
#include "EngTestFiles.h"

namespace {

// Turns two digits at a time into one byte, so "ff00" gives 255 and 0. An odd last digit is
// dropped.
std::vector<unsigned char> Hex(const std::string& hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The FIPS-197 appendix B key has no zero byte, so it can be given as a password.
const char kFipsKey[] = "\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c";

// Keystream block i for a vector: decrypting zero bytes yields the keystream.
std::vector<unsigned char> Keystream(const std::vector<unsigned char>& iv, size_t n) {
  // The record is the vector followed by zero bytes. Decryption works in place and moves the plain
  // bytes to the front, over the vector, which is why the first n bytes are the result.
  std::vector<unsigned char> record(iv);
  record.resize(16 + n + 1, 0);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
  // compile in a function that returns a vector.
  EXPECT_TRUE(EngEncryptionDecrypt(record.data(), static_cast<EngUInt32>(n)));
  record.resize(n);
  return record;
}

class EngEncryptionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(EngEncryptionInit(kFipsKey)); }
  // The key is global, so without this the tests that run later in the same process would go on
  // with kFipsKey.
  void TearDown() override {
    EngEncryptionInit(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD,
                                           ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));
  }
};

}  // namespace

// The vector here is the plaintext block of the same FIPS example. Getting its ciphertext back as
// keystream shows that the first block encrypts the vector itself, before any increment.
TEST_F(EngEncryptionTest, FirstKeystreamBlockIsFips197Aes128) {
  EXPECT_EQ(Keystream(Hex("3243f6a8885a308d313198a2e0370734"), 16),
            Hex("3925841d02dc09fbdc118597196a0b32"));
}

// Byte 0 is the lowest byte of the counter, and a carry moves towards byte 15: ff 00 becomes 00
// 01, and ff ff 00 becomes 00 00 01. A counter of all ff bytes wraps to zero. Files already
// written can only be read while this order stays the same.
TEST_F(EngEncryptionTest, CounterIncrementsLittleEndianFromByteZero) {
  struct Case {
    const char* iv;
    const char* next;
  } cases[] = {
      {"ff000000000000000000000000000000", "00010000000000000000000000000000"},
      {"ffff0000000000000000000000000077", "00000100000000000000000000000077"},
      {"05000000000000000000000000000000", "06000000000000000000000000000000"},
      {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    // Bytes 16 to 31 come from the incremented counter, so they must equal the first block
    // produced when that counter is given as the vector.
    std::vector<unsigned char> two = Keystream(Hex(c.iv), 32);
    std::vector<unsigned char> second(two.begin() + 16, two.end());
    EXPECT_EQ(second, Keystream(Hex(c.next), 16)) << c.iv;
  }
  // A 17-byte record uses the first byte of the second block.
  std::vector<unsigned char> part = Keystream(Hex("ff000000000000000000000000000000"), 17);
  EXPECT_EQ(part[16], Keystream(Hex("00010000000000000000000000000000"), 1)[0]);
}

// The password's characters are the key bytes themselves, with no hashing. Shorter passwords are
// filled up with zero bytes, 16 characters fit exactly, and 17 are refused without touching the
// key in use.
TEST_F(EngEncryptionTest, PasswordsFillTheKey) {
  EXPECT_TRUE(EngEncryptionInit("AB"));
  // The 14 elements without an initializer are zero, which is the padding expected after "AB".
  unsigned char expect[16] = {'A', 'B'};
  EXPECT_EQ(memcmp(ee_main_key, expect, 16), 0);
  EXPECT_TRUE(EngEncryptionInit("ABCDEFGHIJKLMNOP"));
  EXPECT_EQ(memcmp(ee_main_key, "ABCDEFGHIJKLMNOP", 16), 0);
  LogReset();
  EXPECT_FALSE(EngEncryptionInit("ABCDEFGHIJKLMNOPQ"));
  EXPECT_TRUE(LogContains("Invalid password"));
  EXPECT_EQ(memcmp(ee_main_key, "ABCDEFGHIJKLMNOP", 16), 0);  // unchanged
}

TEST_F(EngEncryptionTest, RecordsRoundTripWithFreshVectors) {
  const char data[] = "The queen of spades";
  // sizeof counts the closing zero, so 20 bytes go in and the record is 36 bytes long. The caller
  // owns the record and releases it with EngFree.
  unsigned char* a = EngEncryptionEncrypt(data, sizeof(data));
  unsigned char* b = EngEncryptionEncrypt(data, sizeof(data));
  ASSERT_TRUE(a && b);
  // The same data under the same key must give different records, since each call picks its own
  // vector.
  EXPECT_NE(memcmp(a, b, sizeof(data) + 16), 0);
  EngUInt32 plain = 0;
  // This call takes the length of the whole record and returns a new buffer with the plain length,
  // 36 - 16 = 20. EngEncryptionDecrypt below takes the plain length instead and overwrites the
  // record.
  unsigned char* copy = EngEncryptionDecryptData(a, sizeof(data) + 16, &plain);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(plain, sizeof(data));
  EXPECT_STREQ(reinterpret_cast<char*>(copy), data);
  EXPECT_TRUE(EngEncryptionDecrypt(b, sizeof(data)));
  EXPECT_STREQ(reinterpret_cast<char*>(b), data);
  EngFree(a, 1, "t");
  EngFree(b, 1, "t");
  EngFree(copy, 1, "t");

  // One byte is the shortest data accepted; a length of 0 gives null and a log message.
  unsigned char* one = EngEncryptionEncrypt("x", 1);
  ASSERT_NE(one, nullptr);
  EngFree(one, 1, "t");
  LogReset();
  EXPECT_EQ(EngEncryptionEncrypt(data, 0), nullptr);
  EXPECT_TRUE(LogContains("Invalid data"));
}

TEST_F(EngEncryptionTest, FilesHoldOneRecordOrSeveral) {
  TempDir dir;
  std::string path = dir / "profile.usr";
  const char data[] = "0123456789abcdef!";
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(path.c_str(), data, 17));
  // 17 bytes of data plus the 16-byte vector. Callers pass the plain length to the size check and
  // to the read, and the 16 is added inside.
  EXPECT_EQ(ReadFileBytes(path).size(), 33u);
  EXPECT_TRUE(EngEncryptionCheckEncryptedFileSizeOk(path.c_str(), 17));
  EXPECT_FALSE(EngEncryptionCheckEncryptedFileSizeOk(path.c_str(), 16));
  char out[17];
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), out, 17));
  EXPECT_EQ(memcmp(out, data, 17), 0);
  // One byte too few and one too many are both refused before anything is written to the caller's
  // buffer. The size has to match exactly: 17 asks for a file of 33 bytes, 18 for one of 34.
  for (EngUInt32 n : {16u, 18u}) {
    char untouched[18];
    memset(untouched, 'z', sizeof(untouched));
    LogReset();
    EXPECT_FALSE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), untouched, n));
    EXPECT_TRUE(LogContains("Bad size in file <" + path + ">"));
    EXPECT_EQ(untouched[0], 'z');
  }

  // Another password reads n bytes of other content and says nothing.
  EXPECT_TRUE(EngEncryptionInit("OTHER_PASSWORD"));
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), out, 17));
  EXPECT_NE(memcmp(out, data, 17), 0);
  EXPECT_TRUE(EngEncryptionInit(kFipsKey));

  // Several records can follow each other in one open file. The reader has to ask for the same
  // lengths in the same order, here 5 and then 7, because each read starts where the last one
  // stopped.
  std::string multi = dir / "account.dat";
  EngFile f;
  ASSERT_TRUE(f.OpenForWriting(multi.c_str(), 0));
  EXPECT_TRUE(EngEncryptionEncryptAndWriteToOpenFile(&f, "first", 5));
  EXPECT_TRUE(EngEncryptionEncryptAndWriteToOpenFile(&f, "second!", 7));
  f.Close();
  ASSERT_TRUE(f.OpenForReading(multi.c_str(), 0, 1));
  char r1[5], r2[7];
  EXPECT_TRUE(EngEncryptionReadFromOpenFileAndDecrypt(&f, r1, 5));
  EXPECT_TRUE(EngEncryptionReadFromOpenFileAndDecrypt(&f, r2, 7));
  EXPECT_EQ(std::string(r1, 5), "first");
  EXPECT_EQ(std::string(r2, 7), "second!");
}

TEST(EngEncryption, BlowfishPublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
      {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
      {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
  };
  BlowFishCtx ctx;
  for (const Case& c : cases) {
    std::vector<unsigned char> key = Hex(c.key), p = Hex(c.plain), x = Hex(c.cipher);
    BlowFishInit(&ctx, key.data(), static_cast<int>(key.size()));
    // Joins four bytes with the first as the highest, so 01 23 45 67 becomes 0x01234567. The casts
    // come before the shifts because a byte of 0x80 or more, promoted to int, would not fit after
    // a shift by 24.
    auto word = [](const std::vector<unsigned char>& v, int at) {
      return (EngUInt32(v[at]) << 24) | (EngUInt32(v[at + 1]) << 16) | (EngUInt32(v[at + 2]) << 8) | v[at + 3];
    };
    EngUInt32 l = word(p, 0), r = word(p, 4);
    BlowFishEncrypt(&ctx, &l, &r);
    EXPECT_EQ(l, word(x, 0)) << c.key;
    EXPECT_EQ(r, word(x, 4)) << c.key;
    // Decrypts the words just produced, so l and r must return to the plaintext halves.
    BlowFishDecrypt(&ctx, &l, &r);
    EXPECT_EQ(l, word(p, 0));
    EXPECT_EQ(r, word(p, 4));
  }

  // Text keys over buffers: big-endian halves.
  unsigned char block[8];
  // Copies the eight letters without the closing zero, which makes exactly one cipher block.
  memcpy(block, "BLOWFISH", 8);
  ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryption("abcdefghijklmnopqrstuvwxyz", block, 8));
  EXPECT_EQ(std::vector<unsigned char>(block, block + 8), Hex("324ed0fef413a203"));
  std::vector<unsigned char> galt = Hex("fedcba9876543210");
  ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryptionNew("Who is John Galt?", galt.data(), 8));
  EXPECT_EQ(galt, Hex("cc91732b8022f684"));
}

TEST(EngEncryption, BlowfishMatchesTheCipherLibraryAndKeepsTheTail) {
  // Keys up to 56 bytes against libtomcrypt's own Blowfish.
  for (int key_length : {8, 13, 56}) {
    std::string key;
    // The step of 7 letters visits the whole alphabet before it repeats. No zero byte appears,
    // which matters because our function takes the key as a C string.
    for (int i = 0; i < key_length; i++) key += static_cast<char>('A' + (i * 7) % 26);
    symmetric_key lib;
    ASSERT_EQ(blowfish_setup(reinterpret_cast<const unsigned char*>(key.data()), key_length, 0, &lib), CRYPT_OK);
    unsigned char mine[8] = {1, 2, 3, 4, 5, 6, 7, 8}, theirs[8];
    blowfish_ecb_encrypt(mine, theirs, &lib);
    ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryption(key.c_str(), mine, 8));
    EXPECT_EQ(memcmp(mine, theirs, 8), 0) << key_length;
  }

  // Keys longer than the library takes are refused, the buffer untouched.
  LogReset();
  const std::string k57(57, 'k');
  unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(EngEncryptionEncryptDataUsingBlowfishEncryption(k57.c_str(), a, 8));
  EXPECT_TRUE(LogContains("Invalid key."));
  EXPECT_EQ(a[0], 1);

  unsigned char buf[15];
  for (int i = 0; i < 15; i++) buf[i] = static_cast<unsigned char>(i);
  ASSERT_TRUE(EngEncryptionEncryptDataUsingBlowfishEncryption("12345678", buf, 15));
  // 15 bytes hold one full block of 8. The 7 bytes after it stay as they were, in both directions.
  for (int i = 8; i < 15; i++) EXPECT_EQ(buf[i], i);
  // The first three plain bytes combine to 3, so another value shows that the block did change.
  EXPECT_NE(buf[0] | buf[1] | buf[2], 0 | 1 | 2);
  ASSERT_TRUE(EngEncryptionDecryptDataUsingBlowfishEncryption("12345678", buf, 15));
  for (int i = 0; i < 15; i++) EXPECT_EQ(buf[i], i);

  // Lengths 8 to 39 cover one to four full blocks with each possible tail of 0 to 7 bytes.
  for (int n = 8; n < 40; n++) {
    std::vector<unsigned char> v(n), orig;
    for (int i = 0; i < n; i++) v[i] = static_cast<unsigned char>(i * 31 + n);
    orig = v;
    EngEncryptionEncryptDataUsingBlowfishEncryption("a key text", v.data(), n);
    EngEncryptionDecryptDataUsingBlowfishEncryption("a key text", v.data(), n);
    EXPECT_EQ(v, orig) << n;
  }

  LogReset();
  // Less than one block is refused rather than returned unencrypted as if it had worked. Keys need
  // at least 8 characters as well, so "1234567" fails below.
  unsigned char seven[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_FALSE(EngEncryptionEncryptDataUsingBlowfishEncryption("12345678", seven, 7));
  EXPECT_TRUE(LogContains("Invalid data (must be at least 8 bytes long)."));
  EXPECT_EQ(seven[0], 1);
  EXPECT_FALSE(EngEncryptionEncryptDataUsingBlowfishEncryption("1234567", buf, 8));
  EXPECT_TRUE(LogContains("Invalid key."));
}

// RFC 5869's test cases 1 and 3 (no salt, no info): 42 bytes, two blocks.
TEST(EngEncryption, HkdfSha256MatchesThePublishedVectors) {
  struct Case {
    std::string salt, info, hex;
  };
  // The salt starts with a zero byte, so it is built character by character and passed with its
  // size. As a C string it would appear empty.
  std::string salt, info;
  for (int i = 0; i < 13; i++) salt += static_cast<char>(i);
  for (int i = 0xf0; i < 0xfa; i++) info += static_cast<char>(i);
  const Case cases[] = {
      {salt, info, "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {"", "", "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  const std::string key(22, '\x0b');
  for (const Case& c : cases) {
    // SHA-256 gives 32 bytes at a time, so 42 take one whole block and the first 10 bytes of a
    // second.
    unsigned char out[42];
    ASSERT_TRUE(EngEncryptionHkdfSha256(c.salt.data(), c.salt.size(), key.data(), key.size(), c.info.data(),
                                        c.info.size(), out, sizeof(out)));
    std::string hex;
    for (unsigned char b : out) {
      char two[3];
      snprintf(two, sizeof(two), "%02x", b);
      hex += two;
    }
    EXPECT_EQ(hex, c.hex) << c.salt.size();
  }
}

// RFC 4231's test cases 1, 2 and 6 (a key longer than a block).
TEST(EngEncryption, HmacSha256MatchesThePublishedVectors) {
  struct Case {
    // Keys and data go in with explicit sizes. The 131-byte key exceeds SHA-256's 64-byte block,
    // so HMAC hashes it first, a separate path from the two short keys.
    std::string key, data, hex;
  };
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) {
    unsigned char out[kHmacSha256Size];
    ASSERT_TRUE(EngEncryptionHmacSha256(c.key.data(), c.key.size(), c.data.data(), c.data.size(), out));
    std::string hex;
    for (unsigned char b : out) {
      // Two digits and the closing zero that snprintf writes.
      char two[3];
      snprintf(two, sizeof(two), "%02x", b);
      hex += two;
    }
    EXPECT_EQ(hex, c.hex) << c.data;
  }
}
