// The account requests to the web service (the setting "WebSiteAddress"):
// availability checks, registration, the password check, the activation
// mail, the account's details, its verification status, the program's
// registration with the account, rename, e-mail change, country and service
// id, and the password hash and the name and password rules.
//
// Every request is one blocking HTTP POST (libcurl, 15 seconds, HTTPS peers
// verified) on the main thread. The actions of "cgi-bin/network/
// AccountsLogin.cgi" send their fields ("ac=..&un=..") as the form body,
// never in the address, so a password hash or a session token reaches
// neither a URL nor a log. Requests that change or reveal an account carry
// the account's session token ("tk", AccountSession.h); the service answers
// "X TOKEN" to a missing or expired one.
//
// Results are 1 for success and 0 for failure unless said otherwise; every
// failure is logged under the function's name and, where the caller allows
// popups, shown with the texts of the game's design. Main thread only.
#pragma once

#include "EngTypes.h"

class MWin;

// The scripts' cipher keys are settings; these are their defaults.
#define ACCOUNT_SETTING_DETAILS_KEY "AccountDetailsCipherKey"
#define ACCOUNT_DEFAULT_DETAILS_KEY "QZR_FABLE_63"
#define ACCOUNT_SETTING_EMAIL_KEY "AccountEmailCipherKey"
#define ACCOUNT_DEFAULT_EMAIL_KEY "QZR_T_MORSE_28"

// Longest reply of AccountsLogin.cgi taken (a longer one is cut there).
enum { ACCOUNT_LOGIN_REPLY_SIZE = 1024 };

// The e-mail rule: EngMiscIsEmailAddressValid with 100 characters at most.
char Account_IsEmailAddressValid(const char* email);
// Names: non-empty; letters A-Z, a-z, digits, and spaces that are neither
// first nor last. The two flags change nothing.
char Account_IsStringValid(const char* text, char flag1, char flag2);
// The one password rule of registration and sign-in: letters and digits
// only (the sign-in refuses every space, so no password may hold one).
char Account_IsPasswordValid(const char* password);

// The 48-character hash of a password: URL-safe Base64 of two random
// letters, the SHA-256 digest of the password and two more letters. A new
// 49-byte text (free with EngFree), or null ("No password.").
char* Account_GetPasswordHashFromPassword(const char* password);

// 1 free, 0 taken, -1 failure.
int Account_IsEmailAvaliable(const char* email);
int Account_IsUserNameAvaliable(const char* name);

// Creates an account (type 1 with a password, 2 and 3 with a service id).
// On success the service's session token is remembered under the user name.
char Account_RegisterNewUser(int type, const char* user_name, const char* password, const char* service_id,
                             const char* picture_source, const char* email, const char* country_code,
                             char* email_in_use, MWin* mwin, char show_popups);

// Registration of an account bound to a Facebook or Google identity (type
// 2 or 3, service id "F_<id>" or "G_<id>"): the service checks the
// provider's access token with the provider, which must vouch for the id and
// the e-mail address. On success the session is remembered as above.
char Account_RegisterWithProvider(const char* provider_token, int type, const char* user_name,
                                  const char* service_id, const char* email, const char* country_code, MWin* mwin,
                                  char show_popups);
// A sign-in through Facebook or Google: the service checks the provider's
// access token with the provider and signs in the account whose e-mail
// address the provider has verified, binding the service id to it. The
// session is remembered under the e-mail address; status gets the account's
// verification status. 1 when signed in.
char Account_SignInWithProvider(const char* provider_token, const char* service_id, const char* email,
                                char* status);

// The password check of a sign-in: the service compares the hash and, when
// it matches, answers the verification status and a session token, which is
// remembered under the name or e-mail. 1 when the password was accepted.
char Account_CheckUserAndPassword(MWin* mwin, const char* name_or_email, const char* password, char* status,
                                  char show_popups);

char Account_GetStatusOnServerAndSendEmailIfNotVerified(const char* name_or_email, char* status);
char Account_UpdateUserNameOnServer(MWin* mwin, const char* old_name, const char* new_name);
char Account_ChangeEmailAddress(MWin* mwin, const char* user_name, const char* old_email, const char* new_email);
char Account_UpdateCountryCodeOnServer(const char* user_name, const char* country_code);
char Account_UpdateFacebookOrGoogleIdOnServer(const char* name_or_email, const char* service_id);

// The account's details (each out may be null; sizes 20, 100, 3 and 5).
// The name and extension are checked before use: they become file names.
char Account_GetUserInfoFromServer(const char* name_or_email, char* user_name, char* email, char* country_code,
                                   char* avatar_ext);

// A lobby ticket and its terminator fit this many bytes.
enum { ACCOUNT_LOBBY_TICKET_SIZE = 256 };

// A fresh lobby ticket for the account's login to a lobby room:
// "cgi-bin/network/LobbyTicket.cgi" with the account's name and session
// ("un=<URL-safe Base64 of the name>&tk=<token>", as the account's own
// AccountsLogin.cgi requests send them); the service answers "Y <ticket>"
// (the text the lobby server checks, MpSystemLobbyTicket.h: single use,
// valid for 120 s) or "X TOKEN". ticket gets the ticket and its terminator
// (ACCOUNT_LOBBY_TICKET_SIZE bytes at most). The session must be in memory
// (AccountSessionCopyToken). Any thread: the lobby thread asks right before
// each login.
char Account_GetLobbyTicket(const char* user_name, char* ticket);

// The readers of the replies, for the requests and the fuzzer; each checks
// what it takes and logs under func.
// The lobby ticket's "Y <ticket>" (1 to 255 characters of digits, 'a' to 'f'
// and '.'): 1 with ticket (ACCOUNT_LOBBY_TICKET_SIZE bytes) filled, 0 for
// any other text.
char Account_ReadLobbyTicketReply(const char* reply, char* ticket);
// "Y " + {"un","em","cc","ave"}: 1 with the outs filled (each may be null).
char Account_ReadUserInfoReply(const char* reply, const char* func, char* user_name, char* email,
                               char* country_code, char* avatar_ext);
// The password check's "Y d TOKEN" / "Y d": 1 accepted (status and token
// filled; token 49 bytes), 2 an account without a password, 0 malformed.
int Account_ReadPasswordCheckReply(const char* reply, char* status, char* token);
// Registration's "Y TOKEN" (or a bare "Y"; "Y TOKEN NOMAIL" when the service
// could not send the activation mail now, *mail_unsent then 1): 1 with the
// token filled (empty for a bare "Y"), 0 for any other text.
char Account_ReadRegisterReply(const char* reply, char* token, char* mail_unsent = nullptr);
