// The account's session with the web service. Registration and sign-in
// answer with a session token (48 characters of the URL-safe Base64 form);
// every request that changes or reveals an account carries it in its POST
// body. The token is kept in memory under the name or e-mail address that
// signed in (and, once the service named the account, under its user name
// and e-mail too), and in the keychain store under the user name once the
// player is set up, so that the player stays signed in across runs. It is
// never logged, shown or written to the account's files. Main thread only,
// but for AccountSessionCopyToken, which any thread may call (the tokens
// held in memory are guarded by a lock).
#pragma once

#include <cstddef>

enum { ACCOUNT_SESSION_TOKEN_LENGTH = 48 };

// The keychain item's cipher key is a setting; this is its default.
#define ACCOUNT_SETTING_SESSION_KEY "AccountSessionCipherKey"
#define ACCOUNT_DEFAULT_SESSION_KEY "QZR_LANTERN_88"

// 1 for 48 characters of A-Z, a-z, 0-9, '.', '-' and '_'.
char AccountSessionIsTokenValid(const char* token);
// Remembers the token under the name or e-mail (letters' case ignored).
void AccountSessionRemember(const char* who, const char* token);
// The token remembered under who, remembered under other too.
void AccountSessionLink(const char* who, const char* other);
// The token for the name or e-mail: from memory, else from the keychain by
// user name. Null when there is none (the caller's request is then refused).
const char* AccountSessionGetToken(const char* who);
// Any thread: copies the token remembered in memory under who into out
// (size at least 49); 0 when none is (the keychain is the main thread's: a
// token kept only there is loaded by AccountSessionGetToken).
char AccountSessionCopyToken(const char* who, char* out, size_t size);
// Writes the token remembered under the user name to the keychain; 1 on success.
char AccountSessionKeep(const char* user_name);
// Forgets the user name's token, in memory and in the keychain.
void AccountSessionForget(const char* user_name);
// Forgets every token held in memory (the keychain keeps its own).
void AccountSessionForgetAllInMemory();
