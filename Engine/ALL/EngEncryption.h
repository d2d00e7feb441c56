// The engine's two ciphers.
// AES-128 in counter mode under one process-wide key, for the player's files:
// an encrypted record is a 16-byte initialisation vector followed by the
// cipher text of exactly the plain data's length. The counter block starts as
// the vector and is incremented as a little-endian 128-bit number (byte 0
// first). No header, padding or checksum.
// Blowfish in codebook mode under a caller's key text, in place over whole
// 8-byte blocks (big-endian halves); the last n mod 8 bytes stay plain.
#pragma once

#include <tomcrypt.h>

#include "EngFile.h"
#include "EngTypes.h"

extern unsigned char ee_main_key[16];
extern char ee_setup;

// Sets the key from a password of 1 to 16 characters (zero-padded to 16) and
// registers the cipher. A second call replaces the key.
char EngEncryptionInit(const char* password);
// A new record of n + 16 bytes (free with EngFree), or null.
unsigned char* EngEncryptionEncrypt(const void* data, EngUInt32 n);
// Decrypts a record of n cipher bytes in place: the first n bytes then hold
// the plain data and byte n a zero (the record holds n + 16 bytes).
char EngEncryptionDecrypt(unsigned char* record, EngUInt32 n);
// A new buffer as long as the record holding its plain data and a zero.
unsigned char* EngEncryptionDecryptData(const unsigned char* record, EngUInt32 record_length,
                                        EngUInt32* plain_length);
// Counter mode at a byte offset of a record's cipher text (after its 16-byte
// vector iv): n bytes of in turned into out, either way (the same XOR), so
// that a part of a record can be read or rewritten alone.
char EngEncryptionCryptAt(const unsigned char* iv, EngUInt64 offset, const void* in, void* out, EngUInt32 n);
// One record as the whole file (written through a temporary file).
char EngEncryptionEncryptAndWriteToFile(const ENG_CHAR* path, const void* data, EngUInt32 n);
char EngEncryptionEncryptAndWriteToOpenFile(EngFile* file, const void* data, EngUInt32 n);
// Reads the record filling the file (its size must be n + 16) into dest.
char EngEncryptionReadFromFileAndDecrypt(const ENG_CHAR* path, void* dest, EngUInt32 n);
char EngEncryptionReadFromOpenFileAndDecrypt(EngFile* file, void* dest, EngUInt32 n);
char EngEncryptionCheckEncryptedFileSizeOk(const ENG_CHAR* path, EngUInt32 n);
char EngEncryptionCheckOpenEncryptedFileSizeOk(EngFile* file, EngUInt32 n);

// Blowfish in place; the key is every character of the text, 8 to 56 of them
// (the cipher library's limit; longer keys are refused with "Invalid key.").
char EngEncryptionEncryptDataUsingBlowfishEncryption(const char* key, void* buffer, EngUInt32 n);
char EngEncryptionDecryptDataUsingBlowfishEncryption(const char* key, void* buffer, EngUInt32 n);
char EngEncryptionEncryptDataUsingBlowfishEncryptionNew(const char* key, void* buffer, EngUInt32 n);
char EngEncryptionDecryptDataUsingBlowfishEncryptionNew(const char* key, void* buffer, EngUInt32 n);

enum { kBlowfishMinKey = 8, kBlowfishMaxKey = 56 };

// HMAC-SHA256 of n bytes of data under a key of key_length bytes, the 32
// bytes of the code into out; 0 when the library could not make it.
enum { kHmacSha256Size = 32 };
char EngEncryptionHmacSha256(const void* key, size_t key_length, const void* data, size_t n,
                             unsigned char out[kHmacSha256Size]);
// HKDF-SHA256 (RFC 5869): n bytes (at most 255 x 32) of key derived from
// the input key under a salt and for a purpose (info) into out; 0 when the
// library could not make them.
char EngEncryptionHkdfSha256(const void* salt, size_t salt_length, const void* key, size_t key_length,
                             const void* info, size_t info_length, unsigned char* out, size_t n);
// n bytes from the kernel's generator into out; 0 when it gave none.
char EngEncryptionRandomBytes(void* out, size_t n);

// One Blowfish key state (libtomcrypt's); a key of another length leaves it
// unready, and an unready state leaves blocks as they are.
struct BlowFishCtx {
  symmetric_key key;
  char ready;
};
void BlowFishInit(BlowFishCtx* ctx, const unsigned char* key, int key_length);
void BlowFishEncrypt(BlowFishCtx* ctx, EngUInt32* left, EngUInt32* right);
void BlowFishDecrypt(BlowFishCtx* ctx, EngUInt32* left, EngUInt32* right);
