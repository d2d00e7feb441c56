// Small data blocks kept outside the data folder, in the user's keychain:
// each block is one item named "<folder> <key> " ("<key> " without a folder;
// "S" appended with the S flag), whose account is the key and whose secret is
// the block as packed text under the caller's cipher key. The platform layer
// keeps the items (the Secret Service, or 0600 files in a 0700 folder of the
// data folder where no Secret Service runs). Main thread only.
#pragma once

#include "EngTypes.h"

// Packs the block and adds the item, or replaces the secret of the existing
// one. 1 on success, 0 on failure (a failed update is a failure).
char EngPersistentStorageEncryptAndWriteData(const char* cipher_key, const char* folder,
                                             const char* key, const void* data, EngUInt32 length,
                                             char s_flag);
// A new heap block (free with EngFree) holding the unpacked block and a zero;
// *length (when given) its length. Null when missing ("Not found." with
// report_missing), unreadable, or when the stored text is not shorter than
// max_length.
unsigned char* EngPersistentStorageReadDataAndDecryptIt(const char* cipher_key,
                                                        const char* folder, const char* key,
                                                        int max_length, euint* length,
                                                        char report_missing, char s_flag);
// Removes the item; 1 when it is gone (also when there was none).
char EngPersistentStorageRemoveData(const char* folder, const char* key, char s_flag);
// Plain strings are not kept in the store on this platform.
char EngPersistentStorageWriteString(const char* folder, const char* key, const char* text);
char* EngPersistentStorageReadString(const char* folder, const char* key, int max_length,
                                     char unused);

// The platform layer's side.
char EngPersistentStorageEncryptAndWriteData_MAC(const char* cipher_key, const char* folder,
                                                 const char* key, const void* data,
                                                 EngUInt32 length, char s_flag);
unsigned char* EngPersistentStorageReadDataAndDecryptIt_MAC(const char* cipher_key,
                                                            const char* folder, const char* key,
                                                            int max_length, EngUInt32* length,
                                                            char report_missing, char s_flag);
char EngPersistentStorageRemoveData_MAC(const char* folder, const char* key, char s_flag);
char EngPersistentStorageWriteString_MAC(const char* folder, const char* key, const char* text);
char* EngPersistentStorageReadString_MAC(const char* folder, const char* key, int max_length,
                                         char unused);
// The item name (new text, free with EngFree), or null for an empty key.
char* EngPersistentStorageGetNameFromFolderAndKey_MAC(const char* folder, const char* key,
                                                      char s_flag);
// Reads the secret of the item (service, account) into buffer: 1 found, 0 no
// such item, -1 a keychain error, -2 bad parameters or a secret that does not
// fit (it must be shorter than size).
signed char EngKeychainGetPasswordEntry_MAC(const char* service, const char* account,
                                            char* buffer, int size, char report);
// Adds the item or replaces its secret; 1 on success.
char EngKeychainAddPasswordEntry_MAC(const char* service, const char* account,
                                     const char* password);
// Removes the item; 1 when it is gone (also when there was none).
char EngKeychainRemovePasswordEntry_MAC(const char* service, const char* account);

// Where items are kept: the setting "KeychainStore" is "auto" (the Secret
// Service when one answers on the session bus, else the file store), "file"
// or "secret-service".
#define ENG_KEYCHAIN_SETTING_STORE "KeychainStore"
// The file store's folder inside the data folder.
#define ENG_KEYCHAIN_FILE_FOLDER "Keychain"
// 1 when the Secret Service is in use (decided once, at the first use).
char EngKeychainUsesSecretService_MAC();
// Forgets that choice, so the next use decides again (after the settings or
// the session bus changed).
void EngKeychainForgetStore_MAC();
