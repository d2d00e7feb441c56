/*
 * Forwards each storage call to its counterpart with the _MAC suffix, so callers use names that
 * are free of the platform. No state is kept and no argument is checked or changed here; results
 * come back exactly as the counterpart gives them.
 */
#include "EngPersistentStorage.h"

#include "EngDebug.h"

char EngPersistentStorageEncryptAndWriteData(const char* cipher_key, const char* folder,
                                             const char* key, const void* data, EngUInt32 length,
                                             char s_flag) {
  return EngPersistentStorageEncryptAndWriteData_MAC(cipher_key, folder, key, data, length,
                                                     s_flag);
}

// The returned pointer is handed on without a copy, and length goes straight through, so whatever
// the counterpart requires of either applies to callers of this function too.
unsigned char* EngPersistentStorageReadDataAndDecryptIt(const char* cipher_key,
                                                        const char* folder, const char* key,
                                                        int max_length, euint* length,
                                                        char report_missing, char s_flag) {
  return EngPersistentStorageReadDataAndDecryptIt_MAC(cipher_key, folder, key, max_length, length,
                                                      report_missing, s_flag);
}

char EngPersistentStorageRemoveData(const char* folder, const char* key, char s_flag) {
  return EngPersistentStorageRemoveData_MAC(folder, key, s_flag);
}

char EngPersistentStorageWriteString(const char* folder, const char* key, const char* text) {
  return EngPersistentStorageWriteString_MAC(folder, key, text);
}

// Despite its name, the last argument is still passed on to the counterpart.
char* EngPersistentStorageReadString(const char* folder, const char* key, int max_length,
                                     char unused) {
  return EngPersistentStorageReadString_MAC(folder, key, max_length, unused);
}
