// The keychain store on Linux: the Secret Service through libsecret when one
// answers on the session bus, else a file store of 0600 files in a 0700
// folder inside the data folder. Secrets (packed text) are never logged.
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPersistentStorage.h"
#include "EngSettings.h"
#include "EngZlibUtils.h"
#include "PrefFolder.h"
#include "TextFile.h"

namespace {

const char* kEPSRDD = "EPSRDD";

// The items' attributes: the service (the item name) and the account (the key).
const SecretSchema* Schema() {
  // Static, so the pointer handed out stays valid. With SECRET_SCHEMA_NONE libsecret matches the
  // schema's name as well as the attributes, so changing the name or an attribute would leave the
  // items already stored out of reach.
  static const SecretSchema schema = {
      "com.fernhollow.Keychain",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Decided at the first use and then kept until EngKeychainForgetStore_MAC, so that items are not
// written to one store and looked for in the other. es_service is set whenever this is 1.
int es_backend = -1;  // -1 undecided, 0 file store, 1 Secret Service
SecretService* es_service = nullptr;

// Connects without starting a bus: a process with no session bus uses files.
bool ConnectSecretService() {
  const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !bus[0]) return false;
  // Opening the session belongs to the connect, so a service that cannot set one up is noticed
  // here, while the file store can still be chosen.
  GError* error = nullptr;
  // A service object of our own (not libsecret's shared one), so that a
  // later decision can connect afresh.
  es_service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                        nullptr, &error);
  if (!es_service) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "No Secret Service (%s).", error ? error->message : "?");
    if (error) g_error_free(error);
    return false;
  }
  return true;
}

bool UseSecretService() {
  if (es_backend < 0) {
    // "file" never touches the bus. Every other value tries the Secret Service and falls back to
    // files; "secret-service" differs from "auto" only in that the fall-back is logged as an
    // error.
    std::string choice = EngSettingsGetString(ENG_KEYCHAIN_SETTING_STORE, "auto");
    if (choice == "file")
      es_backend = 0;
    else
      es_backend = ConnectSecretService() ? 1 : 0;
    if (choice == "secret-service" && es_backend == 0)
      DebugErrorAlt(__PRETTY_FUNCTION__, "The Secret Service is not available: using files.");
    DebugInfoAlt(__PRETTY_FUNCTION__, "Keychain items are kept %s.",
                 es_backend ? "by the Secret Service" : "in files of the data folder");
  }
  return es_backend == 1;
}

// ---------------------------------------------------------------- file store

std::string FileStoreFolder() {
  return std::string(PrefFolderGetMainFolder()) + "/" + ENG_KEYCHAIN_FILE_FOLDER;
}

// One file per item, named by the item name and account in hexadecimal, so no
// text of theirs can change the path.
std::string ItemPath(const char* service, const char* account) {
  static const char hex[] = "0123456789abcdef";
  std::string name;
  // The line break between the two parts keeps pairs apart that would otherwise run together: "ab"
  // and "c" give 61620a63, "a" and "bc" give 610a6263. Changing this scheme would orphan the files
  // already written.
  for (const char* p : {service, "\n", account})
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(p); *c; ++c) {
      // High half first, so byte 0xc3 becomes "c3". The bytes are read as unsigned because a UTF-8
      // byte above 127 could otherwise be negative and index before the table.
      name += hex[*c >> 4];
      name += hex[*c & 15];
    }
  return FileStoreFolder() + "/" + name + ".item";
}

bool EnsureFolder(const char* func) {
  // A "Keychain" link to a place outside the data folder would send the
  // secrets there (and have its mode changed): refused.
  if (!PrefFolderIsSubFolderUsable(ENG_KEYCHAIN_FILE_FOLDER)) return false;
  std::string folder = FileStoreFolder();
  struct stat st;
  // stat follows links, so a link that passed the check above is judged by the folder it leads to.
  if (stat(folder.c_str(), &st) != 0) {
    if (mkdir(folder.c_str(), 0700) != 0) {
      DebugErrorAlt(func, "Could not create the keychain folder <%s>", folder.c_str());
      return false;
    }
  } else if (!S_ISDIR(st.st_mode)) {
    DebugErrorAlt(func, "<%s> is not a folder", folder.c_str());
    return false;
  }
  // Also for a folder that was there before, whose mode may be wider. The result is not looked at:
  // a failed chmod does not stop the store.
  chmod(folder.c_str(), 0700);
  return true;
}

char FileAdd(const char* service, const char* account, const char* password) {
  const char* func = __PRETTY_FUNCTION__;
  if (!EnsureFolder(func)) return 0;
  std::string text;
  // dump() throws on text that is not valid UTF-8. The service and account arrive converted, but
  // the password is passed on as the caller gave it.
  try {
    nlohmann::json item = {{"service", service}, {"account", account}, {"label", service},
                           {"secret", password}};
    text = item.dump();
  } catch (const nlohmann::json::exception& e) {
    DebugErrorAlt(func, "Could not make the keychain item <%s> (%s).", service, e.what());
    return 0;
  }
  // The path follows from the service and account alone, so writing the same pair again replaces
  // its one file.
  std::string path = ItemPath(service, account);
  if (EngFileReplaceContents(path.c_str(), text.data(), static_cast<EngUInt32>(text.size())) != 0) {
    DebugErrorAlt(func, "Could not write the keychain item <%s>", service);
    return 0;
  }
  // Done after the replacement, as the call that writes the file is given no mode.
  chmod(path.c_str(), 0600);
  return 1;
}

// Whether the item is an object with a text member of that name (equal to
// value when one is given).
bool TextMemberIs(const nlohmann::json& item, const char* name, const char* value) {
  // Also catches text that was not JSON at all: the parse in FileGet then yields a discarded
  // value, which is no object.
  if (!item.is_object()) return false;
  auto it = item.find(name);
  if (it == item.end() || !it->is_string()) return false;
  return !value || it->get_ref<const std::string&>() == value;
}

// Answers 1 with secret set, 0 when there is no such file, and -1 when the folder is refused or
// the file cannot be read or is damaged. SecretGet uses the same codes, so
// EngKeychainGetPasswordEntry_MAC can treat both alike.
signed char FileGet(const char* service, const char* account, std::string* secret) {
  const char* func = __PRETTY_FUNCTION__;
  if (!PrefFolderIsSubFolderUsable(ENG_KEYCHAIN_FILE_FOLDER)) return -1;
  std::string path = ItemPath(service, account);
  if (!EngFileExists(path.c_str(), 0)) return 0;
  EngUInt32 length = 0;
  char* text = EngFileReadFileContentsToMemory(path.c_str(), 0, 1, &length);
  if (!text) return -1;
  // The last argument turns exceptions off, so broken text is reported through the checks below.
  // The service and account are compared although the file's name encodes them: a file renamed to
  // another item's name is refused.
  nlohmann::json item = nlohmann::json::parse(std::string(text, length), nullptr, false);
  EngFree(text, 1, func);
  // Anyone can write this file: every member is checked for its kind before
  // it is read, as a read of the wrong kind would throw.
  if (!TextMemberIs(item, "secret", nullptr) || !TextMemberIs(item, "service", service) ||
      !TextMemberIs(item, "account", account)) {
    DebugErrorAlt(func, "Damaged keychain item <%s>", service);
    return -1;
  }
  *secret = item["secret"].get<std::string>();
  return 1;
}

char FileRemove(const char* service, const char* account) {
  std::string path = ItemPath(service, account);
  return EngFileDeleteIfExists(path.c_str(), 1);
}

// ------------------------------------------------------------ Secret Service

// Storing into a locked keyring would have the Secret Service ask the user
// for its password; the store fails instead.
bool DefaultCollectionIsLocked() {
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(
      es_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  // A failed lookup counts as not locked; the store that follows in SecretAdd then reports its own
  // error.
  if (error) g_error_free(error);
  if (!collection) return false;  // none yet: the service makes one on the first store
  bool locked = secret_collection_get_locked(collection);
  g_object_unref(collection);
  return locked;
}

// Fails on a locked keyring before anything is built. The service doubles as the label that
// keyring programs show for the item.
char SecretAdd(const char* service, const char* account, const char* password) {
  if (DefaultCollectionIsLocked()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The keyring is locked: <%s> not stored.", service);
    return 0;
  }
  GError* error = nullptr;
  // Items with the same attributes are replaced, so a second write updates
  // the one item.
  GHashTable* attributes = secret_attributes_build(Schema(), "service", service, "account",
                                                   account, nullptr);
  // A length of -1 tells libsecret to measure the text up to its closing zero.
  SecretValue* value = secret_value_new(password, -1, "text/plain");
  gboolean ok = secret_service_store_sync(es_service, Schema(), attributes,
                                          SECRET_COLLECTION_DEFAULT, service, value, nullptr,
                                          &error);
  // Both are released before the result is looked at, so success and failure share one clean-up.
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not store the item <%s> (%s).", service,
                  error ? error->message : "?");
    if (error) g_error_free(error);
    return 0;
  }
  return 1;
}

signed char SecretGet(const char* service, const char* account, std::string* secret) {
  GHashTable* attributes = secret_attributes_build(Schema(), "service", service, "account",
                                                   account, nullptr);
  GError* error = nullptr;
  // No unlock flag: a locked keyring is an error here, never a prompt.
  GList* items = secret_service_search_sync(es_service, Schema(), attributes,
                                            SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
  g_hash_table_unref(attributes);
  // The error decides and not the list, since an empty list is also the normal answer for an item
  // that does not exist.
  if (error) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Search failed (%s).", error->message);
    g_error_free(error);
    return -1;
  }
  signed char result = 0;
  // SECRET_SEARCH_ALL is not asked for, so the list holds one match at most and its first entry is
  // the item.
  if (items) {
    SecretItem* item = static_cast<SecretItem*>(items->data);
    SecretValue* value = secret_item_get_secret(item);
    // The item exists but its secret cannot be had. That is -1 and not 0, so that a caller does
    // not take a locked item for a missing one.
    if (!value || secret_item_get_locked(item)) {
      result = -1;
    } else {
      gsize n = 0;
      const gchar* bytes = secret_value_get(value, &n);
      // Copied by length while value is still held, because bytes belongs to value and goes with
      // it.
      secret->assign(bytes, n);
      result = 1;
    }
    if (value) secret_value_unref(value);
  }
  // Drops the list together with the reference to each item in it; an empty list is fine here.
  g_list_free_full(items, g_object_unref);
  return result;
}

char SecretRemove(const char* service, const char* account) {
  GHashTable* attributes = secret_attributes_build(Schema(), "service", service, "account",
                                                   account, nullptr);
  GError* error = nullptr;
  // Judged by the error and not by the return value: when nothing matches, no error is set, so
  // removing an item that does not exist answers 1.
  secret_service_clear_sync(es_service, Schema(), attributes, nullptr, &error);
  g_hash_table_unref(attributes);
  if (error) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not remove the item <%s> (%s).", service,
                  error->message);
    g_error_free(error);
    return 0;
  }
  return 1;
}

}  // namespace

char EngKeychainUsesSecretService_MAC() { return UseSecretService() ? 1 : 0; }

// Lets go of the connection and the decision, so the next keychain call reads the setting again
// and connects afresh. Stored items are not touched.
void EngKeychainForgetStore_MAC() {
  if (es_service) g_object_unref(es_service);
  es_service = nullptr;
  es_backend = -1;
}

// Folder "Fern" and key "login" give "Fern login ", or "Fern login S" with s_flag; without a
// folder it is "login ". The space at the end is part of the stored name, so dropping it would
// lose existing items. The caller frees the result with EngFree.
char* EngPersistentStorageGetNameFromFolderAndKey_MAC(const char* folder, const char* key,
                                                      char s_flag) {
  if (!key || !key[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  std::string name = folder && folder[0] ? std::string(folder) + " " + key + " "
                                         : std::string(key) + " ";
  if (s_flag) name += "S";
  return EngMallocStringFromString(name.c_str(), 1, __PRETTY_FUNCTION__);
}

// Answers 1 with the secret in buffer, 0 when there is no such item, -1 when the store failed and
// -2 for bad parameters or a buffer that is too small. buffer is written only for 1.
signed char EngKeychainGetPasswordEntry_MAC(const char* service, const char* account,
                                            char* buffer, int size, char report) {
  const char* func = __PRETTY_FUNCTION__;
  if (!service || !service[0] || !account || !account[0] || !buffer || size <= 0) {
    DebugStandardError(func, BAPA);
    return -2;
  }
  // Engine texts are Latin-1; both stores keep UTF-8.
  const std::string name = EngTextLatin1ToUtf8(service), key = EngTextLatin1ToUtf8(account);
  std::string secret;
  signed char found = UseSecretService() ? SecretGet(name.c_str(), key.c_str(), &secret)
                                         : FileGet(name.c_str(), key.c_str(), &secret);
  if (found == 0) {
    // A missing item is often an ordinary case, so it is logged only if the caller asks for it.
    if (report) DebugErrorAlt(func, "Item not found.");
    return 0;
  }
  if (found < 0) return -1;
  // size counts the closing zero: a secret of 10 characters needs 11, and with 10 it is refused
  // and not cut.
  if (secret.size() >= static_cast<size_t>(size)) {
    DebugErrorAlt(func, "Length too small [%d < %d].", size, static_cast<int>(secret.size()) + 1);
    return -2;
  }
  memcpy(buffer, secret.c_str(), secret.size() + 1);
  return 1;
}

char EngKeychainAddPasswordEntry_MAC(const char* service, const char* account,
                                     const char* password) {
  // An empty password is refused too, so an item cannot be stored with nothing in it.
  if (!service || !service[0] || !account || !account[0] || !password || !password[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Converted just as in EngKeychainGetPasswordEntry_MAC; the two must agree, or a stored item
  // would not be found again. The password is not converted.
  const std::string name = EngTextLatin1ToUtf8(service), key = EngTextLatin1ToUtf8(account);
  return UseSecretService() ? SecretAdd(name.c_str(), key.c_str(), password)
                            : FileAdd(name.c_str(), key.c_str(), password);
}

char EngKeychainRemovePasswordEntry_MAC(const char* service, const char* account) {
  if (!service || !service[0] || !account || !account[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return UseSecretService() ? SecretRemove(service, account) : FileRemove(service, account);
}

char EngPersistentStorageRemoveData_MAC(const char* folder, const char* key, char s_flag) {
  // The name is built by the same function as for writing and reading, and s_flag has to be the
  // one used when the item was written. The key goes in twice, as part of the name and as the
  // account.
  char* name = EngPersistentStorageGetNameFromFolderAndKey_MAC(folder, key, s_flag);
  if (!name) return 0;
  char ok = EngKeychainRemovePasswordEntry_MAC(name, key);
  EngFree(name, 1, __PRETTY_FUNCTION__);
  return ok;
}

char EngPersistentStorageEncryptAndWriteData_MAC(const char* cipher_key, const char* folder,
                                                 const char* key, const void* data,
                                                 EngUInt32 length, char s_flag) {
  const char* func = __PRETTY_FUNCTION__;
  if (!cipher_key || !cipher_key[0] || !key || !key[0] || !data || length == 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  char* name = EngPersistentStorageGetNameFromFolderAndKey_MAC(folder, key, s_flag);
  if (!name) return 0;
  // The stores take zero-terminated text, so the data, which may hold any bytes, is packed into
  // Base64 first. Nothing is stored when the packing fails, and an item already there stays as it
  // was.
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(cipher_key, data, length, 0);
  if (!packed) {
    EngFree(name, 1, func);
    return 0;
  }
  char ok = EngKeychainAddPasswordEntry_MAC(name, key, packed);
  EngFree(packed, 1, func);
  EngFree(name, 1, func);
  return ok;
}

// Undoes EngPersistentStorageEncryptAndWriteData_MAC and needs the same cipher_key, folder, key
// and s_flag. The returned data belongs to the caller; null stands for bad parameters, no memory,
// a missing item or a failed read alike.
unsigned char* EngPersistentStorageReadDataAndDecryptIt_MAC(const char* cipher_key,
                                                            const char* folder, const char* key,
                                                            int max_length, EngUInt32* length,
                                                            char report_missing, char s_flag) {
  const char* func = __PRETTY_FUNCTION__;
  // Cleared first, so that each early return leaves a length of 0 beside the null.
  if (length) *length = 0;
  if (!cipher_key || !cipher_key[0] || !key || !key[0] || max_length <= 0) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  char* name = EngPersistentStorageGetNameFromFolderAndKey_MAC(folder, key, s_flag);
  if (!name) return nullptr;
  // max_length limits the packed text and its closing zero, not the data that comes out of it:
  // with 100, a packed text of up to 99 characters is read.
  char* buffer = static_cast<char*>(EngMalloc(static_cast<size_t>(max_length) + 1, func, 1));
  if (!buffer) {
    EngFree(name, 1, func);
    return nullptr;
  }
  // Reporting is off in this call because a missing item is logged below, under this function's
  // own tag and only if report_missing is set.
  signed char found = EngKeychainGetPasswordEntry_MAC(name, key, buffer, max_length, 0);
  unsigned char* data = nullptr;
  if (found == 1) {
    data = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(cipher_key, buffer, length);
  } else if (found == 0) {
    if (report_missing) DebugErrorAlt(kEPSRDD, "Not found.");
  } else {
    // The number tells the cases apart: -1 is a failure of the store, -2 a packed text too long
    // for max_length.
    DebugErrorAlt(kEPSRDD, "%d.", found);
  }
  EngFree(buffer, 1, func);
  EngFree(name, 1, func);
  return data;
}

char EngPersistentStorageWriteString_MAC(const char*, const char* key, const char* text) {
  if (!key || !key[0] || !text || !text[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

char* EngPersistentStorageReadString_MAC(const char*, const char* key, int max_length, char) {
  if (!key || !key[0] || max_length <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return nullptr;
}
