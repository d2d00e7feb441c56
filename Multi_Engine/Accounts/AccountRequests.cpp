/*
 * Carries the player's account requests to the web service: registration, sign-in, lobby tickets,
 * changes of details and sign-out. A request checks its arguments, builds a form or packed JSON
 * body, posts it, and either compares the short reply with known codes or gives it to a reader;
 * replies starting with "Y" mean success and those starting with "X" name a refusal. Registration
 * and sign-in remember a session token under the name or address used, and later requests look it
 * up there, so those that carry a token need an earlier sign-in. Failures are mostly logged, and
 * shown as popups where a window is given.
 */
#include "AccountRequests.h"

#include <tomcrypt.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Account.h"
#include "AccountAvatar.h"
#include "AccountSession.h"
#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngSettings.h"
#include "EngTexture.h"
#include "EngZlibUtils.h"
#include "MWin.h"
#include "UserClass.h"
#include "UserNew.h"

namespace {

const char* kLoginPath = "/cgi-bin/network/AccountsLogin.cgi";
const char* kDetailsPath = "/cgi-bin/network/UpdateDetailsIG.cgi";
const char* kEmailPath = "/cgi-bin/network/ChangeEmail.cgi";
const char* kLobbyTicketPath = "/cgi-bin/network/LobbyTicket.cgi";
const EngUInt32 kShortReplySize = 16;

// One AccountsLogin.cgi action: its fields as the form body.
AccountWebReply Login(const char* tag, const std::string& form) {
  return AccountWebPost(tag, kLoginPath, form.data(), static_cast<EngUInt32>(form.size()), ACCOUNT_LOGIN_REPLY_SIZE,
                        1);
}

// The name-or-e-mail field by the at-sign rule.
std::string WhoField(const char* who) {
  return std::string(strchr(who, '@') ? "em=" : "un=") + AccountWebBase64(who);
}

// The session token field of the account's requests ("" without a session:
// the service then refuses the request).
std::string TokenField(const char* who) {
  // The field brings its own "&", so it has to follow another field, as in "ac=10&tk=...".
  const char* token = AccountSessionGetToken(who);
  return token ? std::string("&tk=") + token : std::string();
}

// Logs the text and, with popups, shows it as an error popup.
void Refuse(MWin* popups, const char* func, const char* text) {
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  DebugErrorAlt(func, "%s", text);
  if (popups) popups->PopupErrorMessage(text);
}

void Notice(MWin* popups, const char* text) {
  if (popups) popups->PopupNoticeShowItAndRemoveIt(nullptr, text);
}

// True for a reply with text; otherwise logs why there is none.
bool Answered(const AccountWebReply& r, const char* func) {
  if (!r.connected) {
    DebugErrorAlt(func, "Problem connecting to server.");
    return false;
  }
  if (r.text.empty()) {
    DebugErrorAlt(func, "No data received from server.");
    return false;
  }
  return true;
}

// Gives 1 for "Y", 0 for "N" and -1 for no usable answer. Callers must compare with 1, as a plain
// truth test would take a failure for a yes.
int Availability(const AccountWebReply& r, const char* func) {
  if (!Answered(r, func)) return -1;
  if (r.text == "Y") return 1;
  if (r.text == "N") return 0;
  DebugErrorAlt(func, r.text == "X NODB" ? "Could not connect to server." : "Unknown data returned from the server.");
  return -1;
}

// Plain ranges keep the rule independent of the locale and avoid isalpha's undefined behaviour for
// negative char values.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Two letters (country codes are sent as they are).
bool IsCountryCode(const char* code) { return code && IsLetter(code[0]) && IsLetter(code[1]) && !code[2]; }

// A JSON text member of at most size - 1 characters into out (when given).
bool TakeMember(const json::Object& doc, const char* name, char* out, size_t size, const char* func) {
  const json::UnknownElement* e = EngJsonGetElementFromObject(doc, name, 0);
  // The kind has to be checked first, since the static_cast below is valid only for a string
  // element.
  if (!e || e->GetKind() != json::UnknownElement::kString) {
    DebugErrorAlt(func, "json::Exception <%s>", "Bad member");
    return false;
  }
  const std::string& text = static_cast<const json::String&>(*e).Value();
  // Text that is too long is refused, not cut: a 3-byte buffer takes two characters and the
  // terminator. An embedded NUL is refused because the C copy would end before the text that was
  // checked.
  if (text.size() >= size || text.find('\0') != std::string::npos) {
    DebugErrorAlt(func, "Bad data from server [%s].", name);
    return false;
  }
  if (out) EngSafeStrcpy(out, text.c_str(), size);
  return true;
}

}  // namespace

// ---- rules and the hash

char Account_IsEmailAddressValid(const char* email) { return EngMiscIsEmailAddressValid(email, 100); }

char Account_IsStringValid(const char* text, char, char) {
  if (!text || !text[0]) return 0;
  const size_t n = strlen(text);
  for (size_t i = 0; i < n; i++) {
    const char c = text[i];
    if (IsLetter(c) || (c >= '0' && c <= '9')) continue;
    // Spaces are allowed only inside, so "Red 7" passes while " Red" and "Red " fail.
    if (c == ' ' && i != 0 && i != n - 1) continue;
    return 0;
  }
  return 1;
}

char Account_IsPasswordValid(const char* password) {
  // strchr is reached only after the first test has refused a null password.
  return Account_IsStringValid(password, 0, 1) && !strchr(password, ' ');
}

// Returns 48 characters of base64 in a block from EngMalloc, which the caller releases with
// EngFree; null on failure. The random letters around the digest normally make two results for one
// password differ, so the texts cannot be compared with each other.
char* Account_GetPasswordHashFromPassword(const char* password) {
  if (!password || !password[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No password.");
    return nullptr;
  }
  // 2 letters + 32 digest bytes + 2 letters. Being a multiple of 3, 36 bytes encode to exactly 48
  // characters without padding, which with the terminator gives the 49 used below.
  unsigned char raw[36];
  // Two letters, the digest, two letters; each letter's case from one rand()
  // (odd: lower case) and the letter from a second.
  auto letter = []() {
    const char base = (rand() & 1) ? 'a' : 'A';
    return static_cast<unsigned char>(base + rand() % 26);
  };
  raw[0] = letter();
  raw[1] = letter();
  hash_state md;
  sha256_init(&md);
  sha256_process(&md, reinterpret_cast<const unsigned char*>(password), static_cast<unsigned long>(strlen(password)));
  // The digest fills raw[2] to raw[33], which is why the closing letters start at 34.
  sha256_done(&md, raw + 2);
  raw[34] = letter();
  raw[35] = letter();
  char* text = EngZlibEncodeDataToBase64(raw, sizeof(raw));
  if (!text) return nullptr;
  char* hash = static_cast<char*>(EngMalloc(49, __PRETTY_FUNCTION__, 1));
  if (hash) {
    memset(hash, 0, 49);
    EngSafeStrcpy(hash, text, 49);
  }
  // Runs even when the allocation above failed, so the encoded text does not leak; hash is then
  // null.
  EngFree(text, 1, __PRETTY_FUNCTION__);
  return hash;
}

// ---- replies

char Account_ReadUserInfoReply(const char* reply, const char* func, char* user_name, char* email,
                               char* country_code, char* avatar_ext) {
  // The length test also guarantees at least one character of JSON after "Y ".
  if (!reply || strlen(reply) < 3 || reply[0] != 'Y' || reply[1] != ' ') {
    DebugErrorAlt(func, "No data received from server.");
    return 0;
  }
  json::Object doc;
  if (!EngJsonReadObjectFromString(&doc, reply + 2)) return 0;
  // Everything is read into locals first, so the caller's buffers stay untouched unless all four
  // members pass.
  char un[ACCOUNT_USER_NAME_SIZE], em[ACCOUNT_EMAIL_SIZE], cc[3], ave[5];
  // Each member must be present, but the country and the avatar extension may be empty, as the
  // checks below allow.
  if (!TakeMember(doc, "un", un, sizeof(un), func) || !TakeMember(doc, "em", em, sizeof(em), func) ||
      !TakeMember(doc, "cc", cc, sizeof(cc), func) || !TakeMember(doc, "ave", ave, sizeof(ave), func))
    return 0;
  // The name and the extension become file names, the address a profile's.
  if (!Account_IsStringValid(un, 1, 0)) {
    DebugErrorAlt(func, "Bad data from server [%s].", "un");
    return 0;
  }
  if (ave[0] && !EngMiscIsStringAlphaNumeric(ave, 0, 0, 0, 0)) {
    DebugErrorAlt(func, "Bad data from server [%s].", "ave");
    return 0;
  }
  if (cc[0] && !IsCountryCode(cc)) {
    DebugErrorAlt(func, "Bad data from server [%s].", "cc");
    return 0;
  }
  if (!Account_IsEmailAddressValid(em)) {
    DebugErrorAlt(func, "Bad data from server [%s].", "em");
    return 0;
  }
  // The outs may be null; those given need at least the sizes named here, 3 bytes for the country
  // and 5 for the extension.
  if (user_name) EngSafeStrcpy(user_name, un, ACCOUNT_USER_NAME_SIZE);
  if (email) EngSafeStrcpy(email, em, ACCOUNT_EMAIL_SIZE);
  if (country_code) EngSafeStrcpy(country_code, cc, 3);
  if (avatar_ext) EngSafeStrcpy(avatar_ext, ave, 5);
  return 1;
}

// Returns 1 for a digit with a session token, 2 for a digit alone and 0 for anything else. "Y 1"
// gives 2 with status 1 and leaves token untouched; "Y 1 " followed by a valid token gives 1.
int Account_ReadPasswordCheckReply(const char* reply, char* status, char* token) {
  // The characters are tested in order, so a short reply stops at its terminator and nothing
  // beyond it is read.
  if (!reply || reply[0] != 'Y' || reply[1] != ' ' || !isdigit(static_cast<unsigned char>(reply[2]))) return 0;
  if (reply[3] == 0) {
    // Stored as the number 0 to 9, not as the digit's character.
    if (status) *status = static_cast<char>(reply[2] - '0');
    return 2;
  }
  if (reply[3] != ' ' || !AccountSessionIsTokenValid(reply + 4)) return 0;
  if (status) *status = static_cast<char>(reply[2] - '0');
  if (token) EngSafeStrcpy(token, reply + 4, ACCOUNT_SESSION_TOKEN_LENGTH + 1);
  return 1;
}

char Account_ReadRegisterReply(const char* reply, char* token, char* mail_unsent) {
  // Cleared before parsing, because a bare "Y" is a success without a session; the caller tells it
  // by the empty token.
  if (token) token[0] = 0;
  if (mail_unsent) *mail_unsent = 0;
  if (!reply || reply[0] != 'Y') return 0;
  if (reply[1] == 0) return 1;
  if (reply[1] != ' ') return 0;
  // The session, and " NOMAIL" when the activation mail could not be sent now.
  std::string session(reply + 2);
  const std::string unsent = " NOMAIL";
  // The suffix must follow some text, so " NOMAIL" alone is not taken for a session with a note.
  const bool no_mail =
      session.size() > unsent.size() && session.compare(session.size() - unsent.size(), unsent.size(), unsent) == 0;
  // Removed before the token check, which would otherwise see the suffix as part of the token.
  if (no_mail) session.resize(session.size() - unsent.size());
  if (!AccountSessionIsTokenValid(session.c_str())) return 0;
  if (token) EngSafeStrcpy(token, session.c_str(), ACCOUNT_SESSION_TOKEN_LENGTH + 1);
  if (mail_unsent) *mail_unsent = no_mail ? 1 : 0;
  return 1;
}

// ---- AccountsLogin.cgi

char Account_ReadLobbyTicketReply(const char* reply, char* ticket) {
  if (!reply || !ticket || reply[0] != 'Y' || reply[1] != ' ') return 0;
  // The scan is bounded: a result equal to the size means the ticket and its terminator do not
  // fit, and the reply is refused.
  const size_t n = strnlen(reply + 2, ACCOUNT_LOBBY_TICKET_SIZE);
  if (n == 0 || n >= ACCOUNT_LOBBY_TICKET_SIZE) return 0;
  for (size_t i = 0; i < n; i++) {
    const char c = reply[2 + i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.')) return 0;
  }
  // n + 1 takes the terminator along; it fits because n is below the ticket size.
  memcpy(ticket, reply + 2, n + 1);
  return 1;
}

char Account_GetLobbyTicket(const char* user_name, char* ticket) {
  const char* func = __PRETTY_FUNCTION__;
  if (!user_name || !user_name[0] || !ticket) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  // Emptied early, so a failure past this point leaves an empty ticket and not an old one.
  ticket[0] = 0;
  char token[ACCOUNT_SESSION_TOKEN_LENGTH + 1];
  if (!AccountSessionCopyToken(user_name, token, sizeof(token))) {
    DebugErrorAlt(func, "No session of the account.");
    return 0;
  }
  const std::string form = "un=" + AccountWebBase64(user_name) + "&tk=" + token;
  const AccountWebReply r = AccountWebPost("AccLobTk", kLobbyTicketPath, form.data(),
                                           static_cast<EngUInt32>(form.size()), ACCOUNT_LOBBY_TICKET_SIZE + 8, 0);
  if (!Answered(r, func)) return 0;
  if (Account_ReadLobbyTicketReply(r.text.c_str(), ticket)) return 1;
  // Known refusals are logged by name or with a fuller text; other replies are logged only as
  // unknown, without their content.
  DebugErrorAlt(func, "%s",
                r.text == "X TOKEN"   ? "X TOKEN"
                : r.text == "X LIMIT" ? "Too many lobby logins from this account or network: please try again in "
                                        "two minutes."
                                      : "Unknown data returned from the server.");
  return 0;
}

int Account_IsEmailAvaliable(const char* email) {
  const char* func = __PRETTY_FUNCTION__;
  if (!email || !email[0]) {
    DebugErrorAlt(func, "No email.");
    return -1;
  }
  // An address the local rule refuses is not sent, and gives the same -1 as a failed request.
  if (!Account_IsEmailAddressValid(email)) {
    DebugErrorAlt(func, "Invalid email.");
    return -1;
  }
  return Availability(Login("Accounts", "ac=0&em=" + AccountWebBase64(email)), func);
}

int Account_IsUserNameAvaliable(const char* name) {
  const char* func = __PRETTY_FUNCTION__;
  if (!name || !name[0]) {
    DebugErrorAlt(func, "The name was not valid.");
    return -1;
  }
  // The same action as for addresses; the field sent, "un" or "em", tells the service which one is
  // asked about.
  return Availability(Login("Accounts", "ac=0&un=" + AccountWebBase64(name)), func);
}

namespace {

// Registration; an account of a provider carries the provider's access
// token, which the service checks with the provider.
char RegisterNewUser(const char* func, int type, const char* user_name, const char* password,
                     const char* service_id, const char* provider_token, const char* email,
                     const char* country_code, char* email_in_use, MWin* mwin, char show_popups) {
  if (email_in_use) *email_in_use = 0;
  const bool has_password = password && password[0];
  const bool has_service_id = service_id && service_id[0];
  // Exactly one kind of credential is accepted: a password for an own account, a service id for a
  // provider's. Carrying both or neither is refused.
  if (type == ACCOUNT_TYPE_OWN) {
    if (!has_password || has_service_id) {
      DebugStandardError(func, BAPA);
      return 0;
    }
  } else if (type == ACCOUNT_TYPE_FACEBOOK || type == ACCOUNT_TYPE_GOOGLE) {
    if (has_password || !has_service_id) {
      DebugStandardError(func, BAPA);
      return 0;
    }
  } else {
    DebugStandardError(func, IERR);
    return 0;
  }
  // Set up after the type and credential checks, so those mistakes are logged without a popup.
  MWin* popups = AccountWebPopups(mwin, show_popups, func);
  if (!user_name || !user_name[0] || !email || !email[0] || !country_code || !country_code[0]) {
    DebugStandardError(func, BAPA);
    if (popups) popups->PopupErrorMessage("An internal error occurred.");
    return 0;
  }
  std::string form = "ac=1&un=" + AccountWebBase64(user_name);
  if (type == ACCOUNT_TYPE_OWN) {
    // Hashed only when the password passes the rule; a refused password and a failed hash then
    // take the same error path.
    char* hash = Account_IsPasswordValid(password) ? Account_GetPasswordHashFromPassword(password) : nullptr;
    if (!hash) {
      DebugErrorAlt(func, "Error processing password.");
      if (popups) popups->PopupErrorMessage("There was an error processing your password.");
      return 0;
    }
    form += std::string("&ph=") + hash;
    // The form holds its own copy by now. Freeing here means the early returns below have nothing
    // to release.
    EngFree(hash, 1, func);
  } else {
    form += "&fb=" + AccountWebBase64(service_id);
    // The id's first letter names the provider, so an id starting "G_" sends "pv=G". Without an
    // access token both fields are left out.
    if (provider_token && provider_token[0])
      form += std::string("&pv=") + service_id[0] + "&at=" + AccountWebUrlEncode(provider_token);
  }
  if (!UserNewIsNameOk(user_name, ACCOUNT_USER_NAME_SIZE, nullptr)) {
    DebugErrorAlt(func, "Invalid username.");
    if (popups) popups->PopupErrorMessage("The username is invalid.");
    return 0;
  }
  // The code is joined to the form unencoded, so only two plain letters may pass.
  if (!IsCountryCode(country_code)) {
    DebugStandardError(func, BAPA);
    if (popups) popups->PopupErrorMessage("An internal error occurred.");
    return 0;
  }
  form += "&em=" + AccountWebBase64(email) + "&cc=" + country_code;
  Notice(popups, "Contacting server...");
  const AccountWebReply r = Login("AccRNU", form);
  char token[ACCOUNT_SESSION_TOKEN_LENGTH + 1];
  char mail_unsent = 0;
  // The reader clears both outs on entry, but it runs only when connected, so token must not be
  // used outside this branch.
  if (r.connected && Account_ReadRegisterReply(r.text.c_str(), token, &mail_unsent)) {
    // A missing session does not undo the registration: the result is still 1, but requests that
    // need a token will not find one until the player signs in.
    if (token[0]) {
      // Kept under both the name and the address, since later requests may look it up by either.
      AccountSessionRemember(user_name, token);
      AccountSessionRemember(email, token);
    } else {
      DebugErrorAlt(func, "No session from the server.");
    }
    if (mail_unsent) {
      // The account is made; its activation mail waits for a later request.
      DebugErrorAlt(func, "The server could not send the activation mail now.");
      Notice(popups, "Your account is made, but its activation e-mail could not be sent now. Ask for it again "
                     "later from your profile.");
    }
    return 1;
  }
  static const struct {
    const char* reply;
    const char* popup;
  } kReplies[] = {
      {"X email", "That e-mail address is already associated with an account."},
      {"X bad_email", "That e-mail address is not acceptable."},
      {"X uname", "That username is already associated with an account."},
      {"X bad_uname", "That user name is not acceptable."},
      {"X NODB", "Could not connect to server."},
      {"X PWBD", "The name or password entered was not correct."},
      {"X UNUN", "The name or password entered was not correct."},
      // The service's bounds on new accounts: its hashes of new passwords
      // had no room within their wait, or the network made its share.
      {"X BUSY", "The service is busy; please try again in a minute."},
      {"X LIMIT", "Too many accounts were made from your network; please try again later."},
  };
  // A general text is chosen first, and an exact match in the table then replaces it; unknown
  // codes keep the general one.
  const char* popup = !r.connected ? "Problem connecting to server."
                      : r.text.empty() ? "No data received from server."
                                       : "Problem reading data from the server.";
  for (const auto& row : kReplies) {
    if (r.text == row.reply) popup = row.popup;
  }
  // Only a taken address sets the flag; a taken name, "X uname", gets a popup alone.
  if (r.text == "X email" && email_in_use) *email_in_use = 1;
  if (r.text == "X PROVIDER") popup = "The sign-in could not be confirmed.";
  Refuse(popups, func, popup);
  return 0;
}

}  // namespace

char Account_RegisterNewUser(int type, const char* user_name, const char* password, const char* service_id,
                             const char*, const char* email, const char* country_code, char* email_in_use,
                             MWin* mwin, char show_popups) {
  // Passes no access token, so a provider account registered this way is sent with its service id
  // only.
  return RegisterNewUser(__PRETTY_FUNCTION__, type, user_name, password, service_id, nullptr, email, country_code,
                         email_in_use, mwin, show_popups);
}

char Account_RegisterWithProvider(const char* provider_token, int type, const char* user_name,
                                  const char* service_id, const char* email, const char* country_code, MWin* mwin,
                                  char show_popups) {
  if (!provider_token || !provider_token[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // With the null password, ACCOUNT_TYPE_OWN is refused by the credential check, so only provider
  // types get through.
  return RegisterNewUser(__PRETTY_FUNCTION__, type, user_name, nullptr, service_id, provider_token, email,
                         country_code, nullptr, mwin, show_popups);
}

char Account_SignInWithProvider(const char* provider_token, const char* service_id, const char* email,
                                char* status) {
  const char* func = __PRETTY_FUNCTION__;
  // The id must start with "F_" or "G_". The first letter is checked before the second character
  // is read, so an empty id is refused without reading past its end.
  if (!provider_token || !provider_token[0] || !service_id || (service_id[0] != 'F' && service_id[0] != 'G') ||
      service_id[1] != '_' || !email || !email[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  const std::string form = std::string("ac=9&pv=") + service_id[0] + "&at=" + AccountWebUrlEncode(provider_token) +
                           "&em=" + AccountWebBase64(email) + "&fb=" + AccountWebBase64(service_id);
  const AccountWebReply r = Login("AccSWP", form);
  char token[ACCOUNT_SESSION_TOKEN_LENGTH + 1];
  char verified = 0;
  // Only result 1 will do: a digit without a token is a failure here, as there would be no session
  // to keep.
  if (r.connected && Account_ReadPasswordCheckReply(r.text.c_str(), &verified, token) == 1) {
    // Kept under the address only; Account_GetUserInfoFromServer later links the account's name to
    // it.
    AccountSessionRemember(email, token);
    if (status) *status = verified;
    return 1;
  }
  if (!r.connected)
    DebugErrorAlt(func, "Problem connecting to server.");
  else if (r.text == "X PROVIDER" || r.text == "X UNUN" || r.text == "X NODB")
    DebugErrorAlt(func, "%s", r.text.c_str());
  else
    DebugErrorAlt(func, "Unknown data returned from the server.");
  return 0;
}

char Account_CheckUserAndPassword(MWin* mwin, const char* name_or_email, const char* password, char* status,
                                  char show_popups) {
  const char* func = __PRETTY_FUNCTION__;
  MWin* popups = AccountWebPopups(mwin, show_popups, func);
  if (!name_or_email || !name_or_email[0] || !password || !password[0]) {
    Refuse(popups, func, "The name, email or password entered was not valid.");
    return 0;
  }
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(password); *p; ++p) {
    // Takes printable ASCII without the space, which is wider than the registration rule: "a-b"
    // may be tried here although Account_IsPasswordValid refuses it.
    if (*p < 33 || *p > 126) {
      Refuse(popups, func, "Invalid password entered.");
      return 0;
    }
  }
  char* hash = Account_GetPasswordHashFromPassword(password);
  if (!hash) return 0;
  const std::string form = "ac=2&" + WhoField(name_or_email) + "&ph=" + hash;
  // form already holds a copy of the hash, so it can be freed before the request.
  EngFree(hash, 1, func);
  const AccountWebReply r = Login("AccCUP", form);
  if (!r.connected) {
    Refuse(popups, func, "Problem connecting to server.");
    return 0;
  }
  if (r.text.empty()) {
    Refuse(popups, func, "No data received from server.");
    return 0;
  }
  if (r.text.compare(0, 2, "Y ") != 0) {
    Refuse(popups, func,
           // The service answers an unknown name as it answers a wrong password.
           r.text == "X NODB"                           ? "Could not connect to server."
           : r.text == "X UNUN" || r.text == "X PWBD" ? "The name or password entered was not correct."
           : r.text == "X LIMIT" ? "Too many failed sign-ins. Please wait a few minutes and try again."
                                 : "Problem reading data from the server.");
    return 0;
  }
  char digit = 0;
  char token[ACCOUNT_SESSION_TOKEN_LENGTH + 1] = {0};
  // The reply starts with "Y " by now, but the reader still has to accept the digit and the token.
  switch (Account_ReadPasswordCheckReply(r.text.c_str(), &digit, token)) {
    case 1:
      // Remembered under exactly what the player typed, name or address.
      AccountSessionRemember(name_or_email, token);
      if (status) *status = digit;
      return 1;
    // A digit without a token: no session is stored and status stays as it was.
    case 2:
      Refuse(popups, func, "This account needs to connected using Google+ or Facebook.");
      return 0;
    default:
      Refuse(popups, func, "Incorrect data returned from the server.");
      return 0;
  }
}

char Account_GetStatusOnServerAndSendEmailIfNotVerified(const char* name_or_email, char* status) {
  const char* func = __PRETTY_FUNCTION__;
  // Cleared before the argument check, so a given status reads 0 after any failure.
  if (status) *status = 0;
  if (!name_or_email || !name_or_email[0] || !status) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  const AccountWebReply r = Login("AccGS", "ac=6&" + WhoField(name_or_email));
  if (r.connected && r.text.empty()) {
    DebugErrorAlt(func, "No data received from server.");
    return 0;
  }
  // The size test comes first so that the third character exists; "Y 1" gives status 1.
  if (r.text.size() < 3 || r.text.compare(0, 2, "Y ") != 0 || !isdigit(static_cast<unsigned char>(r.text[2])))
    return 0;
  *status = static_cast<char>(r.text[2] - '0');
  return 1;
}

char Account::ReSendActivationEmail(MWin* mwin, char show_popups) {
  const char* func = __PRETTY_FUNCTION__;
  if (show_popups && !mwin) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  // From here a null popups means log only, so the branches below need no second look at
  // show_popups.
  MWin* popups = show_popups ? mwin : nullptr;
  if (!options_.user_name[0]) {
    DebugErrorAlt(func, "No user name");
    if (popups) popups->PopupErrorMessage(EngLanguagesGetStringIfExists("Common_Error", "Error"), "Internal Error (NUN).");
    return 0;
  }
  const AccountWebReply r = Login("AccRSAE", "ac=3&un=" + AccountWebBase64(options_.user_name));
  if (r.text == "Y") return 1;
  const char* popup;
  if (!r.connected) {
    popup = "Could not connect to the server.";
  } else if (r.text.empty()) {
    popup = "No data was received from the server.";
  } else if (r.text == "X NODB") {
    popup = "Server could not connect to the database.";
  } else if (r.text == "X UNUN") {
    DebugErrorAlt(func, "%s", r.text.c_str());
    popup = "Internal Error (NU).";
  } else {
    DebugErrorAlt(func, "Read %lu bytes: [ %s ]", static_cast<unsigned long>(r.text.size()), r.text.c_str());
    // The letters in brackets differ for each internal error, so the popup's text alone shows
    // which branch was taken.
    popup = "Internal Error (BD).";
  }
  Refuse(popups, func, popup);
  return 0;
}

char Account_UpdateUserNameOnServer(MWin* mwin, const char* old_name, const char* new_name) {
  const char* func = __PRETTY_FUNCTION__;
  if (!old_name || !old_name[0] || !new_name || !new_name[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  Notice(mwin, "Contacting server...");
  // The token is looked up under the old name, because the session is not yet known under the new
  // one.
  const AccountWebReply r = Login("AccUUNS", "ac=8&un=" + AccountWebBase64(old_name) + "&nun=" +
                                                 AccountWebBase64(new_name) + TokenField(old_name));
  if (r.text == "Y") {
    // Lets later requests under the new name find the session. The name kept in an Account's
    // options_ is not changed here.
    AccountSessionLink(old_name, new_name);
    return 1;
  }
  if (r.text == "X UNUN" || r.text == "X TOKEN") {
    // An expired session is healed the same way: by signing in again.
    DebugErrorAlt(func, "Username [%s] does not exist", old_name);
    if (mwin) mwin->PopupMessage("An error occurred.\n\nYou may need to disconnect and connect again.");
  } else if (r.text == "X NUNE") {
    // For these two refusals the popup takes the place of the log line; without a window the log
    // line is written instead.
    if (mwin)
      mwin->PopupMessage("That username is already taken.");
    else
      DebugErrorAlt(func, "Username [%s] taken already", new_name);
  } else if (r.text == "X UNCB") {
    if (mwin)
      mwin->PopupErrorMessage("You have already changed your username.");
    else
      DebugErrorAlt(func, "Username changed already");
  } else {
    // The same four cases are worded twice, for the log and for the player; a new reply code needs
    // an entry in both.
    const char* log = !r.connected        ? "Problem connecting to server."
                      : r.text.empty()    ? "No data received from server."
                      : r.text == "X NODB" ? "Could not connect to server."
                                           : "Unknown data returned from the server.";
    const char* popup = !r.connected        ? "There was a problem connecting to the server."
                        : r.text.empty()    ? "No data was returned from the server."
                        : r.text == "X NODB" ? "Could not connect to the server."
                                             : "An error occurred at the server.";
    DebugErrorAlt(func, "%s", log);
    if (mwin) mwin->PopupErrorMessage(popup);
  }
  return 0;
}

char Account_ChangeEmailAddress(MWin* mwin, const char* user_name, const char* old_email, const char* new_email) {
  const char* func = __PRETTY_FUNCTION__;
  if (!user_name || !user_name[0] || !old_email || !old_email[0] || !new_email || !new_email[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  if (!Account_IsEmailAddressValid(old_email) || !Account_IsEmailAddressValid(new_email)) {
    DebugStandardError(func, IERR);
    if (mwin)
      mwin->PopupErrorMessage(Account_IsEmailAddressValid(old_email) ? "Your new email address is not valid."
                                                                     : "Your old email address is not valid.");
    return 0;
  }
  Notice(mwin, "Contacting server...");
  json::Object request;
  request["v"] = json::Number(1);
  request["un"] = json::String(user_name);
  request["oe"] = json::String(old_email);
  request["ne"] = json::String(new_email);
  const char* token = AccountSessionGetToken(user_name);
  // Without a session the member is still sent, as an empty text.
  request["tk"] = json::String(token ? token : "");
  const AccountWebReply r = AccountWebPostPackedJson(
      "AccChEm", kEmailPath, EngSettingsGetString(ACCOUNT_SETTING_EMAIL_KEY, ACCOUNT_DEFAULT_EMAIL_KEY), request,
      kShortReplySize, func);
  if (r.connected && r.text.compare(0, 2, "Y ") == 0) return 1;
  if (r.connected) {
    // The service's answer goes to the log only; the player sees one general text whatever the
    // reason.
    DebugErrorAlt(func, "Error changing email [%s].", r.text.empty() ? "(no data)" : r.text.c_str());
  } else {
    DebugErrorAlt(func, "Problem reporting.");
  }
  if (mwin) mwin->PopupErrorMessage("A problem occurred at the server.");
  return 0;
}

namespace {

// The details script: "_<A>_:a_<B>_:b_#_" zero-padded to the lengths + 20,
// packed whole after "b=", and the session token in the same form body.
char UpdateDetails(const char* tag, const char* func, const char* kind_a, const char* a, const char* kind_b,
                   const char* b, const char* token_of) {
  // The fixed characters and two kinds of two letters take 13, so 20 leaves room for the
  // terminator and some zeros: a 3-letter name with a 2-letter code makes 18 characters in 25
  // bytes. Longer kinds would use up that spare room, and past it snprintf would cut the text.
  std::vector<char> buffer(strlen(a) + strlen(b) + 20, 0);
  snprintf(buffer.data(), buffer.size(), "_%s_:%s_%s_:%s_#_", kind_a, a, kind_b, b);
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(
      EngSettingsGetString(ACCOUNT_SETTING_DETAILS_KEY, ACCOUNT_DEFAULT_DETAILS_KEY), buffer.data(),
      static_cast<EngUInt32>(buffer.size()), 0, 2, "b=");
  if (!packed) {
    DebugStandardError(func, IERR);
    return 0;
  }
  // The token stays outside the packed part, as a form field of its own.
  const std::string form = packed + TokenField(token_of);
  EngFree(packed, 1, func);
  const AccountWebReply r =
      AccountWebPost(tag, kDetailsPath, form.data(), static_cast<EngUInt32>(form.size()), kShortReplySize, 0);
  if (!r.connected) {
    DebugErrorAlt(func, "Problem uploading details.");
    return 0;
  }
  if (r.text.compare(0, 2, "Y ") != 0) {
    DebugErrorAlt(func, "Error uploading details.");
    return 0;
  }
  return 1;
}

}  // namespace

char Account_UpdateCountryCodeOnServer(const char* user_name, const char* country_code) {
  if (!user_name || !user_name[0] || !country_code || !country_code[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The name serves twice: as the "UN" value and as the key under which the session token is
  // looked up.
  return UpdateDetails("AccUpDet", __PRETTY_FUNCTION__, "UN", user_name, "CC", country_code, user_name);
}

char Account_UpdateFacebookOrGoogleIdOnServer(const char* name_or_email, const char* service_id) {
  if (!name_or_email || !name_or_email[0] || !service_id || !service_id[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Follows the same at-sign rule as WhoField, but with the upper-case kinds of the packed text.
  // The id goes under "FB" for either provider.
  return UpdateDetails("AccUFGID", __PRETTY_FUNCTION__, strchr(name_or_email, '@') ? "EM" : "UN", name_or_email,
                       "FB", service_id, name_or_email);
}

char Account_GetUserInfoFromServer(const char* name_or_email, char* user_name, char* email, char* country_code,
                                   char* avatar_ext) {
  const char* func = __PRETTY_FUNCTION__;
  if (!name_or_email || !name_or_email[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  // The token is looked up by name_or_email, so a session must already be stored under that same
  // text.
  const AccountWebReply r =
      Login("AccGUI", "ac=5&" + WhoField(name_or_email) + TokenField(name_or_email));
  if (!r.connected) {
    DebugErrorAlt(func, "Problem connecting to server.");
    return 0;
  }
  if (r.text.size() <= 2) {
    DebugErrorAlt(func, "No data received from server.");
    return 0;
  }
  if (r.text.compare(0, 2, "Y ") != 0) {
    if (r.text == "X NODB" || r.text == "X UNUN" || r.text == "X TOKEN")
      DebugErrorAlt(func, "%s", r.text.c_str());
    else
      DebugErrorAlt(func, "Read %lu bytes: [ %s ]", static_cast<unsigned long>(r.text.size()), r.text.c_str());
    return 0;
  }
  // Read into locals because both are needed for the links below even when the caller passes null
  // outs.
  char un[ACCOUNT_USER_NAME_SIZE], em[ACCOUNT_EMAIL_SIZE];
  // The country and extension go straight to the caller's buffers, which the reader fills only
  // when the whole reply is valid.
  if (!Account_ReadUserInfoReply(r.text.c_str(), func, un, em, country_code, avatar_ext)) return 0;
  // The session is known under the account's name and address from now on.
  AccountSessionLink(name_or_email, un);
  AccountSessionLink(name_or_email, em);
  if (user_name) EngSafeStrcpy(user_name, un, ACCOUNT_USER_NAME_SIZE);
  if (email) EngSafeStrcpy(email, em, ACCOUNT_EMAIL_SIZE);
  return 1;
}

// ---- the account's own requests

char Account::GetUserInfoFromServer() {
  const char* func = __PRETTY_FUNCTION__;
  if (!options_.user_name[0]) {
    DebugErrorAlt(func, "No user name");
    return 0;
  }
  // Bytes 96 to 268: set-up byte, e-mail, country, avatar and the reserved bytes after them.
  memset(reinterpret_cast<char*>(&options_) + offsetof(AccountOptions, setup), 0,
         269 - offsetof(AccountOptions, setup));
  // Writes straight into options_, whose fields were just zeroed; a failed request therefore
  // leaves them empty and the account not set up.
  if (!Account_GetUserInfoFromServer(options_.user_name, nullptr, options_.email, options_.country_code,
                                     options_.avatar_ext))
    return 0;
  if (options_.avatar_ext[0]) {
    options_.setup = 1;
    const char* name = GetAvatarFilename();
    char path[USER_FILE_NAME_SIZE];
    std::string extension = std::string(".") + options_.avatar_ext;
    // The order matters: the path is built only when there is a name, and the download runs only
    // once the path is filled.
    if (!name || !UserGetUserFileName(options_.user_name, path, extension.c_str()) ||
        !Account_DownloadAvatarToFile(name, path)) {
      // With the extension emptied, Disconnect will not look for an avatar file that was never
      // completed.
      options_.avatar_ext[0] = 0;
      DebugErrorAlt(func, "Problem downloading avatar.");
      options_.setup = 0;
      // A failed avatar fails the whole call, although the address and country already read stay
      // in options_.
      return 0;
    }
  }
  options_.setup = 1;
  FillExtraUserInfo();
  return 1;
}

char Account::Disconnect() {
  const char* func = __PRETTY_FUNCTION__;
  if (avatar_texture_) avatar_texture_->Destroy();
  // Has to come before options_ is zeroed below, since the test needs the extension stored there.
  if (IsSetup() && options_.avatar_ext[0]) {
    char* path = GetAvatarFullFilename();
    if (path) {
      EngFileDeleteIfExists(path, 1);
      EngFree(path, 1, func);
    }
  }
  // The session ends on the service too, so a token copied from this
  // machine is worth nothing once the player signed out. Forgotten here
  // whatever the service answers.
  if (options_.user_name[0]) {
    // Without a token there is no session to end, so no request is made.
    if (AccountSessionGetToken(options_.user_name)) {
      const AccountWebReply r = Login("AccSignOut", "ac=10" + TokenField(options_.user_name));
      if (!r.connected || r.text != "Y") DebugErrorAlt(func, "The service did not end the session.");
    }
    // Must follow the request, as TokenField needs the stored token to build it.
    AccountSessionForget(options_.user_name);
  }
  memset(&options_, 0, sizeof(options_));
  next_info_refresh_ = 0;
  UserClass* user = UserFromGameIfAny(game_);
  char* acc = user ? user->GetFileName(".acc") : nullptr;
  // The session and options are already gone at this point, so a result of 0 means only that the
  // account file was not dealt with.
  if (!acc) {
    DebugErrorAlt(func, "No user.");
    return 0;
  }
  EngFileDeleteIfExists(acc, 1);
  EngFree(acc, 1, func);
  return 1;
}

char Account::AddGameToNetUsersDbIfNeeded() {
  const char* func = __PRETTY_FUNCTION__;
  if (!IsSetup() || !options_.email[0]) return 0;
  // Also 1 when the setting turns the feature off: nothing needs to be sent, which counts as done.
  if (options_.program_added || account_store_program_in_user_account == 0) return 1;
  // The account is named by its address here, while the token is looked up by user name.
  const AccountWebReply r = Login("Accounts", std::string("ac=7&pr=") + program_name_ + "&em=" +
                                                  AccountWebBase64(options_.email) + TokenField(options_.user_name));
  // -1 marks no answer and 0 a refusal or an account that is not set up; a plain truth test would
  // take -1 for success.
  if (!Answered(r, func)) return -1;
  if (r.text != "Y") {
    DebugErrorAlt(func, "unexpected data: [%s].", r.text.c_str());
    return 0;
  }
  // Set only after a "Y", so a failed attempt is made again on the next call.
  options_.program_added = 1;
  return 1;
}
