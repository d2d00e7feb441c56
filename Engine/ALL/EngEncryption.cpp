/*
 * Encrypts and decrypts buffers and files with AES in counter mode, runs Blowfish over whole
 * blocks, and wraps the library's HMAC and HKDF functions and the kernel's random source. The AES
 * calls share one key and one setup flag, so EngEncryptionInit must succeed before them; the
 * Blowfish, HMAC, HKDF and random functions need neither. Whole records pass through
 * EngEncryptionEncrypt or EngEncryptionDecrypt, and parts of a record through
 * EngEncryptionCryptAt, all of which end in CtrCrypt. The file functions put a read or write of n
 * + 16 bytes around a whole record.
 */
#include "EngEncryption.h"

#include <sys/random.h>
#include <tomcrypt.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "EngDebug.h"
#include "EngMemory.h"

// The password's bytes followed by zeros; CtrCrypt reads all 16 bytes at every call, so a new key
// applies from the next call on.
unsigned char ee_main_key[16];
// Becomes 1 only after the cipher is registered and the key filled, and nothing here sets it back
// to 0.
char ee_setup = 0;

namespace {

// Fresh vectors come from the kernel's generator, never from rand().
bool FillRandom(unsigned char* out, size_t n) {
  // getrandom may deliver fewer bytes than asked for, so the loop goes on from what has arrived; n
  // of 0 succeeds without a call.
  size_t done = 0;
  while (done < n) {
    ssize_t got = getrandom(out + done, n - done, 0);
    if (got < 0) {
      // A signal interrupted the call before any byte came, which is no failure, so the same
      // request is repeated.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

// Counter mode over n bytes (encryption and decryption are the same XOR);
// in and out may be the same buffer.
bool CtrCrypt(const unsigned char* iv, const unsigned char* in, unsigned char* out, EngUInt32 n,
              bool encrypt, const char* func) {
  // The index is -1 while the cipher is not registered; ctr_start then refuses it, and the error
  // is logged under the calling function's name.
  int cipher = find_cipher("aes");
  symmetric_CTR ctr;
  int err = ctr_start(cipher, iv, ee_main_key, 16, 0, CTR_COUNTER_LITTLE_ENDIAN, &ctr);
  if (err != CRYPT_OK) {
    DebugErrorAlt(func, "ctr_start error: %s", error_to_string(err));
    return false;
  }
  // Sets the counter back to the vector and drops any part-used key stream, so the first byte of
  // in meets the first byte of the stream.
  err = ctr_setiv(iv, 16, &ctr);
  if (err != CRYPT_OK) {
    DebugErrorAlt(func, "ctr_setiv error: %s", error_to_string(err));
    ctr_done(&ctr);
    return false;
  }
  // Both calls apply the same XOR; the flag chooses the matching library call and, below, the
  // error text.
  err = encrypt ? ctr_encrypt(in, out, n, &ctr) : ctr_decrypt(in, out, n, &ctr);
  if (err != CRYPT_OK) {
    DebugErrorAlt(func, encrypt ? "ctr_encrypt error: %s" : "ctr_decrypt error: %s",
                  error_to_string(err));
    ctr_done(&ctr);
    return false;
  }
  err = ctr_done(&ctr);
  if (err != CRYPT_OK) {
    DebugErrorAlt(func, "ctr_done error: %s", error_to_string(err));
    return false;
  }
  return true;
}

bool CheckSetup(const char* func) {
  if (!ee_setup) {
    DebugErrorAlt(func, "Encryption not setup");
    return false;
  }
  return true;
}

}  // namespace

// Unlike the record functions this works before EngEncryptionInit, as it uses no key.
char EngEncryptionRandomBytes(void* out, size_t n) {
  if (!out) return 0;
  if (FillRandom(static_cast<unsigned char*>(out), n)) return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "getrandom failed: %s", strerror(errno));
  return 0;
}

namespace {

// libtomcrypt's index of SHA-256, registered once; -1 when it is missing.
int Sha256Index() {
  static std::once_flag registered;
  // Static, so the lambda can assign it without a capture; a failed registration is remembered as
  // -1 and not tried again.
  static int hash = -1;
  std::call_once(registered, [] { hash = register_hash(&sha256_desc); });
  return hash;
}

}  // namespace

char EngEncryptionHkdfSha256(const void* salt, size_t salt_length, const void* key, size_t key_length,
                             const void* info, size_t info_length, unsigned char* out, size_t n) {
  const int hash = Sha256Index();
  // HKDF numbers its 32-byte output blocks with a single byte, so 255 x 32 = 8160 bytes is the
  // most it can give. Salt and info may be null only with a length of 0, while the input key must
  // not be empty.
  if (hash < 0 || !key || key_length == 0 || !out || n == 0 || n > 255 * kHmacSha256Size ||
      (!salt && salt_length > 0) || (!info && info_length > 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, hash < 0 ? "SHA-256 is not available." : "Bad parameters.");
    return 0;
  }
  // The library takes info before the input key, the reverse of this function's own order.
  const int err = hkdf(hash, static_cast<const unsigned char*>(salt), static_cast<unsigned long>(salt_length),
                       static_cast<const unsigned char*>(info), static_cast<unsigned long>(info_length),
                       static_cast<const unsigned char*>(key), static_cast<unsigned long>(key_length), out,
                       static_cast<unsigned long>(n));
  if (err != CRYPT_OK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "hkdf error: %s", error_to_string(err));
    return 0;
  }
  return 1;
}

char EngEncryptionHmacSha256(const void* key, size_t key_length, const void* data, size_t n,
                             unsigned char out[kHmacSha256Size]) {
  const int hash = Sha256Index();
  if (hash < 0 || !key || key_length == 0 || (!data && n > 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, hash < 0 ? "SHA-256 is not available." : "No key.");
    return 0;
  }
  // Goes in as the room in out and comes back as the number of bytes written, which must still be
  // 32 for the code to count as complete.
  unsigned long size = kHmacSha256Size;
  const int err = hmac_memory(hash, static_cast<const unsigned char*>(key), static_cast<unsigned long>(key_length),
                              static_cast<const unsigned char*>(data), static_cast<unsigned long>(n), out, &size);
  if (err != CRYPT_OK || size != kHmacSha256Size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "hmac_memory error: %s", error_to_string(err));
    return 0;
  }
  return 1;
}

char EngEncryptionInit(const char* password) {
  size_t len = password ? strlen(password) : 0;
  // A longer password is refused, not cut, because the key holds only 16 bytes. A refused call
  // returns before touching the key, so an earlier key stays in force.
  if (len == 0 || len > 16) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid password");
    return 0;
  }
  // Registering a cipher that is already registered gives its existing index, so a second call to
  // this function passes here too.
  if (register_cipher(&aes_desc) == -1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error registering cipher.");
    return 0;
  }
  // Zeroing first clears the tail of a longer earlier password: after one of 10 characters, one of
  // 3 must leave 13 zero bytes and not 7 old ones.
  memset(ee_main_key, 0, sizeof(ee_main_key));
  memcpy(ee_main_key, password, len);
  ee_setup = 1;
  return 1;
}

unsigned char* EngEncryptionEncrypt(const void* data, EngUInt32 n) {
  if (!CheckSetup(__PRETTY_FUNCTION__)) return nullptr;
  if (!data || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data");
    return nullptr;
  }
  // The sum is made in size_t, so n near the 32-bit limit does not wrap to a tiny block.
  unsigned char* record =
      static_cast<unsigned char*>(EngMalloc(static_cast<size_t>(n) + 16, __PRETTY_FUNCTION__, 0));
  if (!record) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  // The vector is drawn anew for each record, since counter mode under one key repeats its key
  // stream when a vector repeats. It is stored in front because decryption needs the same 16
  // bytes.
  if (!FillRandom(record, 16)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get random bytes");
    EngFree(record, 1, __PRETTY_FUNCTION__);
    return nullptr;
  }
  if (!CtrCrypt(record, static_cast<const unsigned char*>(data), record + 16, n, true,
                __PRETTY_FUNCTION__)) {
    EngFree(record, 1, __PRETTY_FUNCTION__);
    return nullptr;
  }
  return record;
}

char EngEncryptionDecrypt(unsigned char* record, EngUInt32 n) {
  if (!CheckSetup(__PRETTY_FUNCTION__)) return 0;
  // n counts the cipher bytes without the vector, so a record of 116 bytes is passed with n = 100.
  if (!record || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data");
    return 0;
  }
  unsigned char iv[16];
  memcpy(iv, record, 16);
  if (!CtrCrypt(iv, record + 16, record + 16, n, false, __PRETTY_FUNCTION__)) return 0;
  // Closes the gap left by the vector; source and destination overlap when n is above 16, hence
  // memmove and not memcpy.
  memmove(record, record + 16, n);
  // Index n lies inside the record's n + 16 bytes, so text can be used as a string without a
  // larger buffer.
  record[n] = 0;
  return 1;
}

char EngEncryptionCryptAt(const unsigned char* iv, EngUInt64 offset, const void* in, void* out, EngUInt32 n) {
  if (!CheckSetup(__PRETTY_FUNCTION__)) return 0;
  if (!iv || !in || !out || n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data");
    return 0;
  }
  // The counter of the offset's block: the vector plus the block number, as
  // a little-endian 128-bit number.
  unsigned char counter[16];
  // Offset 40 gives block number 2, with 8 bytes to skip inside that block.
  EngUInt64 blocks = offset / 16;
  unsigned carry = 0;
  // Adds byte by byte from the lowest, as the cipher counts. With iv[0] = 0xFF and block number 2
  // the sum is 0x101, so counter[0] becomes 1 and 1 is carried into byte 1. After eight rounds the
  // block number is used up and only the carry goes on.
  for (int i = 0; i < 16; i++) {
    const unsigned sum = iv[i] + static_cast<unsigned>(blocks & 0xFF) + carry;
    counter[i] = static_cast<unsigned char>(sum);
    carry = sum >> 8;
    blocks >>= 8;
  }
  const size_t skip = static_cast<size_t>(offset % 16);
  // The skipped bytes stand as zeros in front, so they use up the start of the block's key stream.
  // Offset 40 with n = 10 makes an 18-byte buffer whose last 10 bytes are the data.
  std::vector<unsigned char> buffer(skip + n, 0);
  memcpy(&buffer[skip], in, n);
  if (!CtrCrypt(counter, buffer.data(), buffer.data(), static_cast<EngUInt32>(buffer.size()), true,
                __PRETTY_FUNCTION__)) {
    return 0;
  }
  // The result goes out only after the whole run succeeded, so out keeps its content on failure,
  // and in and out may be the same memory.
  memcpy(out, &buffer[skip], n);
  return 1;
}

unsigned char* EngEncryptionDecryptData(const unsigned char* record, EngUInt32 record_length,
                                        EngUInt32* plain_length) {
  if (plain_length) *plain_length = 0;
  if (!CheckSetup(__PRETTY_FUNCTION__)) return nullptr;
  // A record of exactly 16 bytes would be a vector without data, and is refused like a shorter
  // one.
  if (!record || record_length <= 16) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data");
    return nullptr;
  }
  unsigned char* out =
      static_cast<unsigned char*>(EngMalloc(record_length, __PRETTY_FUNCTION__, 0));
  if (!out) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return nullptr;
  }
  // Works on a copy because EngEncryptionDecrypt changes its record in place and this caller's
  // record is const.
  memcpy(out, record, record_length);
  if (!EngEncryptionDecrypt(out, record_length - 16)) {
    EngFree(out, 1, __PRETTY_FUNCTION__);
    return nullptr;
  }
  if (plain_length) *plain_length = record_length - 16;
  return out;
}

char EngEncryptionEncryptAndWriteToFile(const ENG_CHAR* path, const void* data, EngUInt32 n) {
  if (!path || !path[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename specified");
    return 0;
  }
  unsigned char* record = EngEncryptionEncrypt(data, n);
  if (!record) return 0;
  // Through a temporary file, so a failed write keeps the old file.
  int r = EngFileReplaceContents(path, record, n + 16);
  // The reason stays in errno for the caller's own report.
  const int error = errno;
  // Freeing and logging may change errno, so it is saved before them and put back after them.
  EngFree(record, 1, __PRETTY_FUNCTION__);
  if (r == 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s> (%s)", path, strerror(error));
  if (r == 2) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file <%s> (%s)", path, strerror(error));
  errno = error;
  return r == 0 ? 1 : 0;
}

char EngEncryptionEncryptAndWriteToOpenFile(EngFile* file, const void* data, EngUInt32 n) {
  if (!file) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  unsigned char* record = EngEncryptionEncrypt(data, n);
  if (!record) return 0;
  // Written at the file's current position, so several records can follow one another; a reader
  // must ask for them in the same order with the same n.
  char ok = file->Write(record, n + 16);
  EngFree(record, 1, __PRETTY_FUNCTION__);
  return ok;
}

// Reads one record from the current position through a scratch buffer, so dest receives exactly n
// bytes and no closing zero, and stays untouched when reading or decrypting fails.
static char ReadRecord(EngFile* file, void* dest, EngUInt32 n, const char* func) {
  unsigned char* buf =
      static_cast<unsigned char*>(EngMalloc(static_cast<size_t>(n) + 17, func, 0));
  if (!buf) {
    DebugStandardError(func, OMEM);
    return 0;
  }
  char ok = file->Read(buf, n + 16, 1) && EngEncryptionDecrypt(buf, n);
  if (ok) memcpy(dest, buf, n);
  EngFree(buf, 1, func);
  return ok;
}

char EngEncryptionReadFromFileAndDecrypt(const ENG_CHAR* path, void* dest, EngUInt32 n) {
  if (!path || !path[0] || n == 0 || !dest) return 0;
  if (!CheckSetup(__PRETTY_FUNCTION__)) return 0;
  // Compared in 64 bits so that n + 16 cannot wrap; for n = 100 the file must hold exactly 116
  // bytes. There is no checksum, so the size is the only test made of the content.
  if (EngFileGetFileSize(path, 0) != static_cast<EngUInt64>(n) + 16) {
    DebugErrorAlt("EERFD", "Bad size in file <%s>", path);
    return 0;
  }
  EngFile f;
  if (!f.OpenForReading(path, 0, 1)) return 0;
  return ReadRecord(&f, dest, n, __PRETTY_FUNCTION__);
}

// Makes no size check, since the record may be one of several in the file; a short read still
// fails in EngFile::Read.
char EngEncryptionReadFromOpenFileAndDecrypt(EngFile* file, void* dest, EngUInt32 n) {
  if (!file || !dest || n == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!CheckSetup(__PRETTY_FUNCTION__)) return 0;
  return ReadRecord(file, dest, n, __PRETTY_FUNCTION__);
}

char EngEncryptionCheckEncryptedFileSizeOk(const ENG_CHAR* path, EngUInt32 n) {
  EngFile f;
  if (!f.OpenForReading(path, 0, 1)) return 0;
  return EngEncryptionCheckOpenEncryptedFileSizeOk(&f, n);
}

char EngEncryptionCheckOpenEncryptedFileSizeOk(EngFile* file, EngUInt32 n) {
  if (!file) return 0;
  return file->GetSize() == static_cast<EngUInt64>(n) + 16 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Blowfish

// The cipher is libtomcrypt's (the published algorithm and tables); it takes
// keys of 8 to 56 bytes, which holds for every key the program uses.

void BlowFishInit(BlowFishCtx* ctx, const unsigned char* key, int key_length) {
  // Cleared first, so a failed set-up of a context that was ready before does not leave it usable
  // with its old key.
  ctx->ready = 0;
  if (!key || key_length < kBlowfishMinKey || key_length > kBlowfishMaxKey) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid key length %d.", key_length);
    return;
  }
  if (blowfish_setup(key, key_length, 0, &ctx->key) != CRYPT_OK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Key setup failed.");
    return;
  }
  ctx->ready = 1;
}

// One block through the library, whose blocks are the same big-endian halves.
static void BlowFishBlock(BlowFishCtx* ctx, EngUInt32* left, EngUInt32* right, bool encrypt) {
  if (!ctx->ready) return;
  unsigned char in[8], out[8];
  // Lays each half out with its highest byte first whatever the machine's own order: left =
  // 0x01020304 gives in[0..3] = 01 02 03 04.
  for (int i = 0; i < 4; i++) {
    in[i] = static_cast<unsigned char>(*left >> (24 - 8 * i));
    in[4 + i] = static_cast<unsigned char>(*right >> (24 - 8 * i));
  }
  if (encrypt) {
    blowfish_ecb_encrypt(in, out, &ctx->key);
  } else {
    blowfish_ecb_decrypt(in, out, &ctx->key);
  }
  *left = (EngUInt32(out[0]) << 24) | (EngUInt32(out[1]) << 16) | (EngUInt32(out[2]) << 8) | out[3];
  *right = (EngUInt32(out[4]) << 24) | (EngUInt32(out[5]) << 16) | (EngUInt32(out[6]) << 8) | out[7];
}

void BlowFishEncrypt(BlowFishCtx* ctx, EngUInt32* left, EngUInt32* right) { BlowFishBlock(ctx, left, right, true); }

void BlowFishDecrypt(BlowFishCtx* ctx, EngUInt32* left, EngUInt32* right) { BlowFishBlock(ctx, left, right, false); }

// The four public Blowfish functions end here, so the New pair gives the same result as the other
// pair. The key is set up afresh at each call and nothing is kept between calls.
static char BlowfishBuffer(const char* key, void* buffer, EngUInt32 n, bool encrypt,
                           const char* func) {
  if (!buffer || n < 8) {
    DebugErrorAlt(func, "Invalid data (must be at least 8 bytes long).");
    return 0;
  }
  const size_t key_length = key ? strlen(key) : 0;
  // Checked as size_t before the cast to int below, so a very long text cannot turn into a valid
  // length.
  if (key_length < static_cast<size_t>(kBlowfishMinKey) || key_length > static_cast<size_t>(kBlowfishMaxKey)) {
    DebugErrorAlt(func, "Invalid key.");
    return 0;
  }
  symmetric_key ks;
  if (blowfish_setup(reinterpret_cast<const unsigned char*>(key), static_cast<int>(key_length), 0, &ks) != CRYPT_OK) {
    DebugErrorAlt(func, "Invalid key.");
    return 0;
  }
  unsigned char* p = static_cast<unsigned char*>(buffer);
  // With n = 20 two blocks are changed and the last 4 bytes stay as they were; encryption and
  // decryption must therefore be given the same n.
  for (EngUInt32 block = 0; block < n / 8; block++, p += 8) {
    unsigned char out[8];
    if (encrypt) {
      blowfish_ecb_encrypt(p, out, &ks);
    } else {
      blowfish_ecb_decrypt(p, out, &ks);
    }
    memcpy(p, out, 8);
  }
  // Wipes the expanded key from the stack before returning.
  zeromem(&ks, sizeof(ks));
  return 1;
}

char EngEncryptionEncryptDataUsingBlowfishEncryption(const char* key, void* buffer, EngUInt32 n) {
  return BlowfishBuffer(key, buffer, n, true, __PRETTY_FUNCTION__);
}

char EngEncryptionDecryptDataUsingBlowfishEncryption(const char* key, void* buffer, EngUInt32 n) {
  return BlowfishBuffer(key, buffer, n, false, __PRETTY_FUNCTION__);
}

char EngEncryptionEncryptDataUsingBlowfishEncryptionNew(const char* key, void* buffer,
                                                        EngUInt32 n) {
  return BlowfishBuffer(key, buffer, n, true, __PRETTY_FUNCTION__);
}

char EngEncryptionDecryptDataUsingBlowfishEncryptionNew(const char* key, void* buffer,
                                                        EngUInt32 n) {
  return BlowfishBuffer(key, buffer, n, false, __PRETTY_FUNCTION__);
}
