/*
 * Signs the player in at Google through a browser window and reads the profile with the access
 * token gained. Connect stores the callback and opens the authorization page; after that Tick
 * drives everything, moving state_ from started, through waiting for the user, to logged in. The
 * approval page's title yields a code, which is exchanged for tokens, and a later poll uses the
 * access token to fill user_. The steps share the tokens, user_ and timeout_, and failures end the
 * browser and set state_ back to idle. The getters give null until the fields they need have been
 * read.
 */
#include "AccountGoogle.h"

#include <cstdio>
#include <cstring>

#include "AccountProviderPictures.h"
#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscMotion.h"
#include "EngMiscString.h"
#include "EngSettings.h"
#include "MWin.h"

namespace {

// Seconds on the engine clock, counted from the last ResetTimeoutTime and not from the start of
// the sign-in.
const double kTimeout = 20.0;
const double kPollSeconds = 0.5;
// Already percent-encoded, because it is pasted as it stands into both the authorization URL and
// the token form. OAuth wants the same redirect address in both requests, so they must go on
// sharing this one constant.
const char* kOob = "urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob";
const char* kAdvice = "\n\nPlease try logging in at Google's web site from your own web browser, then try again.";

// Tick also compares the browser's address with this base, so a changed setting moves both the
// requests and the recognition of the pages.
std::string Accounts() { return SignInSettingAddress(GOOGLE_SETTING_ACCOUNTS, "https://accounts.google.com"); }
std::string Api() { return SignInSettingAddress(GOOGLE_SETTING_API, "https://www.googleapis.com"); }
std::string ClientId() {
  return EngSettingsGetString(GOOGLE_SETTING_CLIENT_ID,
                              "604917283551-7k2m8qpwzrtx41d35v6028hn3fy7c4gs.apps.googleusercontent.com");
}
std::string ClientSecret() { return EngSettingsGetString(GOOGLE_SETTING_CLIENT_SECRET, "FhGoogleSecretPlaceholder"); }

// The text between the first two '"' after the first ':' behind key ("" when absent).
std::string TokenValue(const char* reply, const char* key) {
  // Callers pass the key with its quotes, so a longer key that merely contains the word does not
  // match. For "access_token" : "ab1" the search goes to the colon, then to the quote before ab1,
  // and returns ab1. Escapes are not decoded; a value with a backslash is thrown out by the
  // character check in ReadTokenReply.
  const char* at = strstr(reply, key);
  if (!at) return "";
  at = strchr(at + strlen(key), ':');
  if (!at) return "";
  const char* open = strchr(at, '"');
  if (!open) return "";
  const char* close = strchr(open + 1, '"');
  return close ? std::string(open + 1, close) : "";
}

// A string member of the object, or "" (a member of another kind counts as none).
std::string Member(const json::Object& o, const char* name) {
  const json::UnknownElement* e = EngJsonGetElementFromObject(o, name, 0);
  if (!e || e->GetKind() != json::UnknownElement::kString) return "";
  const std::string& v = static_cast<const json::String&>(*e).Value();
  // The callers copy through c_str(), which would silently cut the text at an embedded zero, so
  // such a value counts as absent.
  return v.find('\0') == std::string::npos ? v : "";
}

// The pointer leads into the parsed document and must not outlive it. Null stands for a missing
// member as well as one of another kind.
const json::Object* ObjectMember(const json::Object& o, const char* name) {
  const json::UnknownElement* e = EngJsonGetElementFromObject(o, name, 0);
  return e && e->GetKind() == json::UnknownElement::kObject ? &static_cast<const json::Object&>(*e) : nullptr;
}

}  // namespace

GPlus::GPlus(const char* program_name, MWin* mwin, EngInt8 debug_level, SignInBrowser* browser)
    : mwin_(mwin), debug_(debug_level), browser_(browser ? browser : new EngSignInBrowser()) {
  if (program_name) EngSafeStrcpy(program_, program_name, sizeof(program_));
}

GPlus::~GPlus() {
  Exit();
  EndBrowser();
}

// A sign-in under way is not stopped by this. If state_ is GP_LOGGED_IN_OK, the next poll finds no
// access token, reports a failure and goes idle.
void GPlus::Exit() {
  user_ = GpUser();
  access_.clear();
  refresh_.clear();
}

void GPlus::ResetTimeoutTime() { timeout_ = eng_main_current_time + kTimeout; }

// The IsOn check lets this be called repeatedly, as ProcessApprovalTitle does before the token
// request and again after it.
void GPlus::EndBrowser() {
  if (browser_ && browser_->IsOn()) browser_->End();
}

void GPlus::Message(const char* title, const char* text) {
  if (!mwin_) return;
  mwin_->PopupTurnOff();
  mwin_->PopupNoticeForTime(title, text, 3.0, 0);
}

bool GPlus::Connect(GP_CONNECTED_CB cb, void* data) {
  callback_ = cb;
  callback_data_ = data;
  return StartBrowserForLoggingIn(GP_ACTION_READ_PROFILE);
}

bool GPlus::StartBrowserForLoggingIn(GpAfterLoginAction action) {
  // response_type=code asks for a code instead of a token, and access_type=offline for a refresh
  // token besides. With the out-of-band redirect no local web server is needed: the code arrives
  // in the title of the approval page, where Tick picks it up.
  const std::string url = Accounts() + "/o/oauth2/auth?scope=email&state=%2Fprofile&redirect_uri=" + kOob +
                          "&response_type=code&access_type=offline&client_id=" + ClientId();
  if (debug_ >= 1) DebugInfoAlt(__PRETTY_FUNCTION__, "GPlus> %s", url.c_str());
  if (!browser_->Start(0, url.c_str())) {
    if (mwin_) {
      mwin_->PopupTurnOff();
      mwin_->PopupMessage("Sorry", "Could not load in-game browser");
    }
    return false;
  }
  state_ = GP_LOGIN_STARTED;
  action_ = action;
  unreachable_ = 0;
  ResetTimeoutTime();
  return true;
}

int GPlus::Tick() {
  const char* func = __PRETTY_FUNCTION__;
  // Runs ahead of the idle check and the half-second limit, so the browser gets its tick on each
  // frame, even when no sign-in is going on.
  browser_->Tick();
  if (state_ == GP_IDLE) return GP_TICK_IDLE;
  static double time_var = 0;
  if (!EngMiscHasTimeRepeated(&time_var, kPollSeconds)) return GP_TICK_RUNNING;

  const bool logging_in = state_ == GP_LOGIN_STARTED || state_ == GP_LOGIN_NEEDS_USER_INPUT;
  if (logging_in && browser_->IsOn() && browser_->LoadFailed()) {
    // The sign-in page did not load: Google did not answer, refused or was
    // not found. Nothing will come of waiting for the time-out.
    DebugInfoAlt(func, "GPlus> The sign-in page could not be loaded [%d]", state_);
    EndBrowser();
    unreachable_ = 1;
    Message("Sorry", SignInUnreachableText("Google").c_str());
    DebugInfoAlt(func, "GPlus> [%d] -> IDLE (G)", state_);
    state_ = GP_IDLE;
    return GP_TICK_FAILED;
  }
  // Must stay ahead of the blank-address return below, or a page that never gets an address would
  // be waited for without end. Polls that see an address while the user is signing in push the
  // limit on: a reset at 100.0 s allows until 120.0 s, so a slow typist is not cut off.
  if (eng_main_current_time >= timeout_) {
    DebugInfoAlt(func, "GPlus> Timeout [%d]", state_);
    EndBrowser();
    // Nothing but a blank page came in the time: Google did not answer.
    unreachable_ = state_ == GP_LOGIN_STARTED;
    // The temporary strings live until the end of this full expression, so their pointers hold for
    // the whole Message call.
    Message(nullptr, unreachable_ ? SignInUnreachableText("Google").c_str()
                                  : (std::string("No response received.") + kAdvice).c_str());
    ResetTimeoutTime();
    DebugInfoAlt(func, "GPlus> [%d] -> IDLE (A)", state_);
    state_ = GP_IDLE;
    return GP_TICK_FAILED;
  }

  std::string url;
  // Two cases are kept apart: false means there is no window to ask any more, while an empty
  // address means that the page has not come up yet and is worth another poll. The logged-in state
  // ignores closed, since the browser has been ended by then.
  const bool closed = !SignInCurrentUrl(browser_.get(), func, &url);
  if (!closed && url.empty()) {
    DebugInfoAlt(func, "GPlus [%d] > Blank url.", state_);
    return GP_TICK_RUNNING;
  }
  const char* u = url.c_str();
  const std::string base = Accounts();
  switch (state_) {
    case GP_LOGIN_STARTED:
      if (closed) {
        DebugInfoAlt(func, "GPlus> Browser closed [%d]", state_);
        EndBrowser();
        DebugInfoAlt(func, "GPlus> [%d] -> IDLE (B)", state_);
        state_ = GP_IDLE;
        // A closed window is the user's own choice, so no message appears and no failure is
        // reported; the caller learns of it from GP_TICK_IDLE on its next Tick.
        return GP_TICK_RUNNING;
      }
      ResetTimeoutTime();
      browser_->ShowWindow();
      // Both branches lead to the same state and differ only in what is logged. The address is
      // printed up to its first '?' or '#', which keeps the query out of the log.
      if (SignInUrlStartsWith(u, base.c_str(), "/o/oauth2/auth?")) {
        DebugInfoAlt(func, "GPlus> [%d] Unexpected URL: <%.*s>", state_, static_cast<int>(strcspn(u, "?#")), u);
        DebugInfoAlt(func, "GPlus> [%d] -> LOGIN_NEEDS_USER_INPUT (B)", state_);
      } else {
        DebugInfoAlt(func, "GPlus> [%d] -> LOGIN_NEEDS_USER_INPUT (A)", state_);
      }
      state_ = GP_LOGIN_NEEDS_USER_INPUT;
      return GP_TICK_RUNNING;
    case GP_LOGIN_NEEDS_USER_INPUT:
      if (closed) {
        DebugInfoAlt(func, "GPlus> Browser closed [%d]", state_);
        EndBrowser();
        DebugInfoAlt(func, "GPlus> [%d] -> IDLE (D)", state_);
        state_ = GP_IDLE;
        return GP_TICK_RUNNING;
      }
      ResetTimeoutTime();
      if (SignInUrlStartsWith(u, base.c_str(), "/o/oauth2/auth?")) {
        if (debug_ >= 1) DebugInfoAlt(func, "GPlus> User is authorizing...");
      } else if (SignInUrlStartsWith(u, base.c_str(), "/ServiceLogin?") ||
                 SignInUrlStartsWith(u, base.c_str(), "/ServiceLoginAuth?")) {
        if (debug_ >= 1) DebugInfoAlt(func, "GPlus> User is interacting with Google");
      } else if (SignInUrlStartsWith(u, base.c_str(), "/o/oauth2/approval?")) {
        char ok = 0;
        // The title is a buffer that this code must free, and only after ProcessApprovalTitle has
        // finished with its pointers into it. Without a title the state stays, so the next poll
        // tries again.
        char* title = browser_->GetTitle(&ok);
        if (!title) {
          DebugErrorAlt(func, "Could not get title.");
          return GP_TICK_RUNNING;
        }
        ProcessApprovalTitle(title);
        EngFree(title, 1, func);
      } else {
        DebugInfoAlt(func, "GPlus> [%d] URL: <%.*s>", state_, static_cast<int>(strcspn(u, "?#")), u);
      }
      return GP_TICK_RUNNING;
    case GP_LOGGED_IN_OK:
      // Any other action needs only the tokens, so the sign-in ends here without reading a
      // profile.
      if (action_ != GP_ACTION_READ_PROFILE) {
        DebugInfoAlt(func, "GPlus> [%d] -> IDLE (F)", state_);
        state_ = GP_IDLE;
        return GP_TICK_RUNNING;
      }
      return ReadProfileStep();
    default:
      return GP_TICK_RUNNING;
  }
}

// Takes everything behind "code=" to the end of the title as the code, provided "Success" comes
// first: "Success code=4/ab" gives a form that starts with "code=4/ab&client_id=". The old tokens
// are cleared at once, so an access token found further down can only come from this exchange.
int GPlus::ProcessApprovalTitle(const char* title) {
  const char* func = __PRETTY_FUNCTION__;
  access_.clear();
  refresh_.clear();
  const char* success = title ? EngMiscMatchStringInString(title, "Success", 1) : nullptr;
  const char* code = success ? EngMiscMatchStringInString(success, "code=", 1) : nullptr;
  if (code && code[0]) {
    const std::string body = std::string("code=") + code + "&client_id=" + ClientId() +
                             "&client_secret=" + ClientSecret() + "&redirect_uri=" + kOob +
                             "&grant_type=authorization_code";
    EndBrowser();
    CurlInterface curl("GpGetT");
    const std::string url = Accounts() + "/o/oauth2/token?";
    if (curl.DownloadFromUrlUsingPost(url.c_str(), nullptr, 4096, body.data(), static_cast<EngUInt32>(body.size()),
                                      0, 15, nullptr)) {
      const char* reply = curl.GetDownloadedData();
      // The result can be ignored, because the test of access_ below covers a refused token, a
      // failed download and a title without a code alike.
      if (reply) ReadTokenReply(reply);
    }
  }
  // Only the access token is needed: Google gives the refresh token only at
  // the first consent, so a later sign-in comes without one.
  if (!access_.empty()) {
    // Gives the profile step a full time-out of its own; otherwise the check at the top of the
    // next poll could end the sign-in before the profile is asked for.
    ResetTimeoutTime();
    if (debug_ >= 1) DebugInfoAlt(func, "GPlus> Tokens received (%s refresh token).", refresh_.empty() ? "no" : "a");
    EndBrowser();
    DebugInfoAlt(func, "GPlus> [%d] -> LOGGED_IN_OK", state_);
    state_ = GP_LOGGED_IN_OK;
    return GP_TICK_RUNNING;
  }
  // A reply may hold a refresh token but no usable access token; dropping it keeps HasRefreshToken
  // from reporting one after a failed sign-in.
  refresh_.clear();
  // The title is only shown up to its code: the code is a secret too.
  DebugErrorAlt(func, "GPlus> [%d] Got unexpected title: [%.*s]", state_,
                title ? static_cast<int>(code ? code - title : strlen(title)) : 0, title ? title : "");
  EndBrowser();
  DebugInfoAlt(func, "GPlus> [%d] -> IDLE (C)", state_);
  state_ = GP_IDLE;
  Message("Sorry", "Did not login ok at Google.");
  return GP_TICK_RUNNING;
}

bool GPlus::ReadTokenReply(const char* reply) {
  if (!reply) return false;
  access_ = TokenValue(reply, "\"access_token\"");
  refresh_ = TokenValue(reply, "\"refresh_token\"");
  // A token is sent on in a URL and a form: only URL-safe characters are taken.
  for (std::string* t : {&access_, &refresh_}) {
    // A bad token is dropped whole, not trimmed, as a part of it would be worthless. In "ab&c" the
    // '&' would begin a new parameter in the request, so the token becomes empty.
    if (t->size() > 2048 || t->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/+=") !=
                                std::string::npos)
      t->clear();
  }
  return !access_.empty();
}

// The record is cleared first, so nothing of an earlier user survives a bad reply. A false result
// can still leave it partly filled: a profile without a usable address keeps its id and name.
bool GPlus::ReadProfile(const char* reply) {
  const char* func = __PRETTY_FUNCTION__;
  user_ = GpUser();
  json::Object doc;
  if (!reply || !EngJsonReadObjectFromString(&doc, reply)) return false;
  const std::string id = Member(doc, "id");
  // A longer id would be cut into another user's: refused whole.
  if (id.size() >= sizeof(user_.id)) {
    DebugErrorAlt(func, "Google id too long (%zu characters).", id.size());
    return false;
  }
  EngSafeStrcpy(user_.id, id.c_str(), sizeof(user_.id));
  EngSafeStrcpy(user_.name, Member(doc, "displayName").c_str(), sizeof(user_.name));
  const json::UnknownElement* emails = EngJsonGetElementFromObject(doc, "emails", 0);
  // The first valid address that fits wins. Entries that are no objects or whose address is too
  // long are passed over, so a later one still has its chance.
  if (emails && emails->GetKind() == json::UnknownElement::kArray) {
    const json::Array& list = *emails;
    for (json::Array::const_iterator it = list.Begin(); it != list.End(); ++it) {
      if (it->GetKind() != json::UnknownElement::kObject) continue;
      const std::string value = Member(*it, "value");
      if (value.size() < sizeof(user_.email) && EngMiscIsEmailAddressValid(value.c_str(), 100)) {
        EngSafeStrcpy(user_.email, value.c_str(), sizeof(user_.email));
        break;
      }
    }
  }
  if (const json::Object* name = ObjectMember(doc, "name")) {
    EngSafeStrcpy(user_.last_name, Member(*name, "familyName").c_str(), sizeof(user_.last_name));
    EngSafeStrcpy(user_.first_name, Member(*name, "givenName").c_str(), sizeof(user_.first_name));
  }
  if (const json::Object* image = ObjectMember(doc, "image")) {
    std::string url = Member(*image, "url");
    // The picture download adds its own "size=" query, so the one that came with the address is
    // dropped. Without a '?' find gives npos, and substr then keeps the whole text.
    url = url.substr(0, url.find('?'));
    const size_t https = url.find("https");
    if (https != std::string::npos) url.erase(https + 4, 1);
    if (url.size() < sizeof(user_.image_url)) EngSafeStrcpy(user_.image_url, url.c_str(), sizeof(user_.image_url));
  }
  if (debug_ >= 1) {
    DebugInfoAlt(func, "ID:         [%s]\nName:       [%s]\nEmail:      [%s]\nFirst Name: [%s]\nLast Name:  [%s]\n"
                 "Image:      [%s]",
                 user_.id, user_.name, user_.email, user_.first_name, user_.last_name, user_.image_url);
  }
  // First name, last name and picture are optional; their absence does not fail the sign-in.
  return user_.id[0] && user_.name[0] && user_.email[0];
}

// On success state_ stays GP_LOGGED_IN_OK, so later polls read the profile anew and run the
// callback each time. On failure the state goes idle and the token is left in place.
int GPlus::ReadProfileStep() {
  const char* func = __PRETTY_FUNCTION__;
  ResetTimeoutTime();
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Retrieving Information...");
  user_ = GpUser();
  bool ok = false;
  if (!access_.empty()) {
    // The token goes into the query unescaped, which relies on the character check in
    // ReadTokenReply.
    const std::string url = Api() + "/plus/v1/people/me?access_token=" + access_;
    CurlInterface curl("GpGetD");
    if (curl.DownloadFromUrl(url.c_str(), nullptr, 4096, 0, 15, nullptr)) {
      const char* reply = curl.GetDownloadedData();
      if (debug_ >= 2 && reply) DebugInfoAlt(func, "GPlus> Profile: %s", reply);
      ok = reply && ReadProfile(reply);
    }
  }
  EndBrowser();
  if (ok) {
    // By now user_ is filled, so the callback can use the getters.
    if (callback_) callback_(callback_data_);
    return GP_TICK_GOT_PROFILE;
  }
  DebugErrorAlt(func, "Could not get data");
  Message(nullptr, (std::string("An error occurred while connecting.") + kAdvice).c_str());
  DebugInfoAlt(func, "GPlus> [%d] -> IDLE (E)", state_);
  state_ = GP_IDLE;
  return GP_TICK_FAILED;
}

// The getters hand out pointers into user_, whose contents change with Exit and with the next
// profile read, so a caller that keeps the text must copy it.
const char* GPlus::GetUserId() {
  if (!user_.name[0] || !user_.id[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not setup.");
    return nullptr;
  }
  return user_.id;
}

// With warn at 0 a caller can ask whether a user is present without an error in the log.
const char* GPlus::GetUserName(char warn) {
  if (!user_.name[0] || !user_.id[0]) {
    if (warn) DebugErrorAlt(__PRETTY_FUNCTION__, "User not setup.");
    return nullptr;
  }
  return user_.name;
}

const char* GPlus::GetUserImageUrl(char warn) {
  if (!user_.image_url[0] || !user_.id[0]) {
    if (warn) DebugErrorAlt(__PRETTY_FUNCTION__, "User not setup.");
    return nullptr;
  }
  return user_.image_url;
}

const char* GPlus::GetUserEmail(char warn) {
  if (!user_.email[0] || !user_.id[0]) {
    if (warn) DebugErrorAlt(__PRETTY_FUNCTION__, "User not setup.");
    return nullptr;
  }
  return user_.email;
}

bool GPlus::DownloadUsersPictureToFile(const char* path, EngInt16 size) {
  if (!path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  if (!user_.id[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return false;
  }
  // A profile without a picture is an ordinary case, so it fails without a log entry, unlike the
  // two misuses above.
  if (!user_.image_url[0]) return false;
  return GPlus_DownloadUsersPictureToFile(user_.image_url, path, size);
}
