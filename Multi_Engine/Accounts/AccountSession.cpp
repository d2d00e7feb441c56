/*
 * Keeps each account's session token in a map in memory, keyed by lower-cased user name or e-mail
 * address, and on request in encrypted persistent storage. A token enters the map through
 * AccountSessionRemember, can be copied to a second name with AccountSessionLink, and reaches
 * storage when AccountSessionKeep is called. AccountSessionGetToken looks in the map first and
 * loads a stored token into it on a miss. One lock covers the map in every function that touches
 * it.
 */
#include "AccountSession.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngPersistentStorage.h"
#include "EngSettings.h"

namespace {

const char* kFolder = "FHs";

std::map<std::string, std::string>& Tokens() {
  static std::map<std::string, std::string> tokens;
  return tokens;
}

// Guards the tokens in memory: the lobby thread copies one for its login's
// ticket while the main thread may change them.
std::recursive_mutex& TokensLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::string Lower(const char* text) {
  std::string out;
  // The cast matters: tolower is undefined for negative char values, which bytes above 127 can be.
  // Null gives an empty string.
  for (const char* p = text; p && *p; ++p) out += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return out;
}

// "Bob" and "BOB" both give "Session bob", so the case typed at sign-in does not matter.
std::string KeychainKey(const char* user_name) { return "Session " + Lower(user_name); }

const char* CipherKey() { return EngSettingsGetString(ACCOUNT_SETTING_SESSION_KEY, ACCOUNT_DEFAULT_SESSION_KEY); }

}  // namespace

char AccountSessionIsTokenValid(const char* token) {
  if (!token || strlen(token) != ACCOUNT_SESSION_TOKEN_LENGTH) return 0;
  for (const char* p = token; *p; ++p) {
    if (!isalnum(static_cast<unsigned char>(*p)) && *p != '.' && *p != '-' && *p != '_') return 0;
  }
  return 1;
}

// Replaces an earlier token of the same name, in memory only.
void AccountSessionRemember(const char* who, const char* token) {
  if (!who || !who[0] || !AccountSessionIsTokenValid(token)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  Tokens()[Lower(who)] = token;
}

// Copies the token, so a later AccountSessionRemember for one name leaves the other unchanged.
// Without a token in memory for who, nothing happens.
void AccountSessionLink(const char* who, const char* other) {
  if (!who || !other || !other[0]) return;
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  auto it = Tokens().find(Lower(who));
  if (it != Tokens().end()) {
    const std::string token = it->second;
    Tokens()[Lower(other)] = token;
  }
}

// The result points into the map: it dangles once the entry is erased and must not be freed.
const char* AccountSessionGetToken(const char* who) {
  if (!who || !who[0]) return nullptr;
  const std::string key = Lower(who);
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  auto it = Tokens().find(key);
  if (it != Tokens().end()) return it->second.c_str();
  // E-mail addresses are never keychain keys: only user names are.
  if (strchr(who, '@')) return nullptr;
  euint length = 0;
  unsigned char* data = EngPersistentStorageReadDataAndDecryptIt(CipherKey(), kFolder, KeychainKey(who).c_str(),
                                                                 1024, &length, 0, 0);
  if (!data) return nullptr;
  std::string token(reinterpret_cast<const char*>(data), length);
  EngFree(data, 1, __PRETTY_FUNCTION__);
  if (!AccountSessionIsTokenValid(token.c_str())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Damaged session item.");
    return nullptr;
  }
  std::string& kept = Tokens()[key];
  kept = token;
  return kept.c_str();
}

// Reads memory only, so a stored session is found here only after AccountSessionGetToken has
// loaded it. On failure out is an empty string, provided it has room for one.
char AccountSessionCopyToken(const char* who, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  // The size must exceed the token length to leave room for the terminator, so the copy below is
  // never cut.
  if (!who || !who[0] || size <= ACCOUNT_SESSION_TOKEN_LENGTH) return 0;
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  auto it = Tokens().find(Lower(who));
  if (it == Tokens().end()) return 0;
  snprintf(out, size, "%s", it->second.c_str());
  return 1;
}

char AccountSessionKeep(const char* user_name) {
  if (!user_name || !user_name[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  auto it = Tokens().find(Lower(user_name));
  if (it == Tokens().end()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No session.");
    return 0;
  }
  return EngPersistentStorageEncryptAndWriteData(CipherKey(), kFolder, KeychainKey(user_name).c_str(),
                                                 it->second.data(), static_cast<EngUInt32>(it->second.size()), 0);
}

void AccountSessionForget(const char* user_name) {
  if (!user_name || !user_name[0]) return;
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  auto it = Tokens().find(Lower(user_name));
  if (it != Tokens().end()) {
    // Every name the same session was known by goes with it.
    const std::string token = it->second;
    // Compares with a copy, because the loop also erases the entry that it points to.
    for (auto t = Tokens().begin(); t != Tokens().end();) t = t->second == token ? Tokens().erase(t) : std::next(t);
  }
  // Runs even when memory held no token, so a session that was only stored is removed too.
  EngPersistentStorageRemoveData(kFolder, KeychainKey(user_name).c_str(), 0);
}

// Stored items stay, and AccountSessionGetToken can load them again.
void AccountSessionForgetAllInMemory() {
  std::lock_guard<std::recursive_mutex> g(TokensLock());
  Tokens().clear();
}
