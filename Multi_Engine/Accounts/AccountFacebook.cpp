/*
 * Signs the player in to Facebook in a browser inside the game and then either fetches the
 * player's details and friends, shows the invitation page, or just keeps the access token. A
 * public call starts the browser and records what is to follow the sign-in; from then on Tick must
 * be called regularly, since it polls the browser's address and moves state_ along until it is
 * FB_IDLE again. The token is cut out of the success address, and the answer to the details
 * request is searched as plain text for its keys. Address helpers at the top serve a second
 * sign-in as well.
 */
#include "AccountFacebook.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscMotion.h"
#include "EngMiscString.h"
#include "EngSettings.h"
#include "EngWhichDevice.h"
#include "MWin.h"

namespace {

// Seconds without progress before Tick gives up. ResetTimeoutTime starts the count afresh, so this
// limits one stretch of waiting and not the whole sign-in.
const double kTimeout = 30.0;
const double kPollSeconds = 2.0;
// This begins with kSuccess, so an address that matches it matches kSuccess too; Tick tests this
// longer form first.
const char* kSuccessToken = "connect/login_success.html#access_token=";
const char* kSuccess = "connect/login_success.html";
const char* kNoResponse =
    "No response received.\n\nPlease try logging in at Facebook's web site from your own web browser, then try "
    "again.";

// These return std::string and so copy the text at once. SignInSettingAddress hands back one
// shared buffer, and an expression that joins Graph() and Web() would otherwise see the second
// address twice.
std::string Graph() { return SignInSettingAddress(FACEBOOK_SETTING_GRAPH, "https://graph.facebook.com"); }
std::string Web() { return SignInSettingAddress(FACEBOOK_SETTING_WEB, "https://www.facebook.com"); }
std::string Mobile() { return SignInSettingAddress(FACEBOOK_SETTING_MOBILE, "https://m.facebook.com"); }
std::string AppId() { return EngSettingsGetString(FACEBOOK_SETTING_APP_ID, "951386047621905"); }

// The host (and port) of an address, without its scheme.
std::string HostOf(const std::string& address) {
  const size_t at = address.find("://");
  return at == std::string::npos ? address : address.substr(at + 3);
}

// The text of the value after key (the id rule: from the first '"' after the
// key to the next '"', or a link's text when the value holds "<a href=").
std::string IdValue(const std::string& text, const char* key) {
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  // The search starts behind the key, so the key's own quotes are not taken for the value's. In
  // "id":"123" with the key "id": the next quote opens the value and 123 is returned.
  at = text.find('"', at + strlen(key));
  if (at == std::string::npos) return "";
  const std::string rest = text.substr(at + 1);
  const char* link = EngMiscStrIStr(rest.c_str(), "<a href=");
  if (link) {
    const char* gt = strchr(link, '>');
    const char* end = gt ? EngMiscStrIStr(gt, "</a>") : nullptr;
    return end ? std::string(gt + 1, end) : "";
  }
  const size_t end = rest.find('"');
  // A value whose closing quote is missing counts as absent, so a text cut off in the middle never
  // yields half an id.
  return end == std::string::npos ? "" : rest.substr(0, end);
}

// The text between the first two '"' after key ("" when absent).
std::string QuotedValue(const std::string& text, const char* key) {
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t open = text.find('"', at + strlen(key));
  if (open == std::string::npos) return "";
  const size_t close = text.find('"', open + 1);
  return close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

// Reads four hexadecimal digits, "00e9" giving 14 * 16 + 9 = 233. The first character that is not
// a digit gives -1, and as a terminating zero is such a character, a short string is not read past
// its end.
int HexValue(const char* digits) {
  int v = 0;
  for (int i = 0; i < 4; i++) {
    const char c = digits[i];
    if (!isxdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 16 + (isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10));
  }
  return v;
}

}  // namespace

// ---- shared by both sign-ins

const char* SignInSettingAddress(const char* setting, const char* default_value) {
  // An empty setting falls back to the default as a missing one does. Trailing slashes go because
  // callers append paths that begin with one. The result points into a static string and holds
  // only until the next call.
  const char* value = EngSettingsGetString(setting, default_value);
  static std::string trimmed;
  trimmed = value && value[0] ? value : default_value;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  return trimmed.c_str();
}

// Two outcomes must be kept apart: false means that the browser is off or gave no address, true
// with an empty url means that it is open on a blank page. Tick ends a sign-in on the first and
// goes on waiting on the second.
bool SignInCurrentUrl(SignInBrowser* browser, const char* func, std::string* url) {
  url->clear();
  if (!browser->IsOn()) return false;
  char ok = 0;
  char* text = browser->GetURL(&ok);
  if (!text) return false;
  *url = text;
  // GetURL hands its text over to the caller, so it is freed here once copied.
  EngFree(text, 1, func);
  if (*url == "about:blank") url->clear();
  return true;
}

std::string SignInUnreachableText(const char* provider) {
  return std::string(provider) + " could not be reached.\n\nPlease check your connection to the internet, then try again.";
}

bool SignInUrlStartsWith(const char* url, const char* base, const char* path) {
  if (!url || !base || !path) return false;
  const size_t b = strlen(base), p = strlen(path);
  // The second comparison may start at url + b only because the first has shown that url has at
  // least b characters; the order of the two matters.
  return strncmp(url, base, b) == 0 && strncmp(url + b, path, p) == 0;
}

// ---- Facebook

Facebook::Facebook(const char* program_name, MWin* mwin, EngInt8 debug_level, SignInBrowser* browser)
    : mwin_(mwin), debug_(debug_level), browser_(browser ? browser : new EngSignInBrowser()) {
  if (program_name) EngSafeStrcpy(program_, program_name, sizeof(program_));
}

Facebook::~Facebook() {
  Exit();
  EndBrowser();
}

void Facebook::FreeFriendsList() { friends_.clear(); }

// Forgets the account but leaves the browser and state_ alone. With the id gone, the next details
// are accepted from any account, where ProcessUpdatingHtml would otherwise insist on the same one.
void Facebook::Exit() {
  FreeFriendsList();
  user_ = FbUser();
  token_.clear();
}

void Facebook::ResetTimeoutTime() { timeout_ = eng_main_current_time + kTimeout; }

void Facebook::EndBrowser() {
  // The IsOn test lets the paths that finish a step call this without knowing whether an earlier
  // step has already ended the browser.
  if (browser_ && browser_->IsOn()) browser_->End();
}

void Facebook::Popup(const char* title, const char* message) {
  if (!mwin_) return;
  // A popup already showing, such as the "Connecting" notice, is taken down first so that the new
  // message replaces it.
  mwin_->PopupTurnOff();
  mwin_->PopupMessage(title, message);
}

void Facebook::Notice(const char* message) {
  if (!mwin_) return;
  mwin_->PopupTurnOff();
  mwin_->PopupNotice(nullptr, message);
  // The frames are drawn here because the callers go straight on to slow work, such as the
  // download in LoggedIn, and the main loop would not get to show the notice before it.
  EngMiscRenderAndSwapBuffers(1, 0);
  EngMiscRenderAndSwapBuffers(1, 0);
}

// The common end of a failed step: browser closed, message shown if there is one, state_ idle. It
// returns the failure code so that callers can write "return Fail(...)".
int Facebook::Fail(const char* title, const char* message) {
  EndBrowser();
  if (message) Popup(title, message);
  state_ = FB_IDLE;
  return FB_TICK_FAILED;
}

bool Facebook::GuiReady(const char* func) const {
  // With no MWin there is nothing to wait for and the check passes. With one, it must be on and
  // show no popup, since Notice would take that popup down.
  if (mwin_ && (!mwin_->IsOn() || mwin_->PopupIsOn())) {
    DebugErrorAlt(func, "MWin not ready");
    return false;
  }
  return true;
}

// True means only that the sign-in has begun; the result comes later through Tick and the
// callback. A second request is refused while state_ is not FB_IDLE.
bool Facebook::UpdateFriendsList(FB_AFTER_UPDATE_CB cb, void* data) {
  if (!GuiReady(__PRETTY_FUNCTION__) || state_ != FB_IDLE) return false;
  callback_ = cb;
  callback_data_ = data;
  Notice(EngLanguagesGetStringIfExists("Friends_ConnectingToFacebook", "Connecting to Facebook..."));
  if (StartBrowserForLoggingIn(FB_ACTION_UPDATE)) return true;
  // No sign-in is under way, so the callback is dropped here and cannot be called by a later one.
  callback_ = nullptr;
  callback_data_ = nullptr;
  if (mwin_) {
    mwin_->PopupTurnOff();
    mwin_->PopupMessage("Error starting browser.");
  }
  return false;
}

bool Facebook::InviteFriends() {
  if (!GuiReady(__PRETTY_FUNCTION__) || state_ != FB_IDLE) return false;
  Notice(EngLanguagesGetStringIfExists("Friends_ConnectingToFacebook", "Connecting to Facebook..."));
  return StartBrowserForLoggingIn(FB_ACTION_INVITE);
}

// Ends with the token stored and no details fetched, so the user and friend getters gain nothing
// from it.
bool Facebook::LoginOnly() {
  if (!GuiReady(__PRETTY_FUNCTION__) || state_ != FB_IDLE) return false;
  Notice(EngLanguagesGetStringIfExists("Friends_ConnectingToFacebook", "Connecting to Facebook..."));
  return StartBrowserForLoggingIn(FB_ACTION_LOGIN_ONLY);
}

bool Facebook::StartBrowserForLoggingIn(FbAfterLoginAction action) {
  // Facebook sends the browser on to the redirect address with the token attached. That page is
  // the one Tick looks for, so its path here and kSuccess must stay the same.
  const std::string url = Graph() + "/oauth/authorize?client_id=" + AppId() + "&scope=email,user_friends" +
                          "&redirect_uri=" + Web() + "/connect/login_success.html" + "&type=user_agent&" +
                          (IS_MOBILE() ? "display=touch" : "display=page");
  if (debug_ >= 1) fprintf(stderr, "Facebook> %s\n", url.c_str());
  if (!browser_->Start(0, url.c_str())) {
    Popup("Sorry", "Could not load in-game browser");
    return false;
  }
  // The state changes only once the browser has started; after a failed start it is still FB_IDLE
  // and a new attempt is possible.
  state_ = FB_LOGIN_STARTED;
  action_ = action;
  unreachable_ = 0;
  ResetTimeoutTime();
  return true;
}

bool Facebook::IsFbUrl(const char* url, const char* path, int* end) const {
  if (end) *end = -1;
  if (!url) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  if (!path) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return false;
  }
  const std::string hosts[2] = {HostOf(Web()), HostOf(Mobile())};
  for (const std::string& host : hosts) {
    for (const char* scheme : {"http://", "https://"}) {
      // The closing slash makes the whole host name count, so a longer name that merely begins
      // with the same letters does not match.
      const std::string prefix = scheme + host + "/";
      if (strlen(url) > prefix.size() && strncmp(url, prefix.c_str(), prefix.size()) == 0 &&
          strncmp(url + prefix.size(), path, strlen(path)) == 0) {
        if (end) *end = static_cast<int>(prefix.size() + strlen(path));
        return true;
      }
    }
  }
  return false;
}

int Facebook::Tick() {
  const char* func = __PRETTY_FUNCTION__;
  // The browser is served on each call, also when idle; the state machine below runs only once in
  // two seconds.
  browser_->Tick();
  if (state_ == FB_IDLE) return FB_TICK_IDLE;
  if (debug_ >= 2) DebugInfoPeriodically(&state_log_, 2.0, "Facebook> State: %d", state_);
  static double time_var = 0;
  if (!EngMiscHasTimeRepeated(&time_var, kPollSeconds)) return FB_TICK_RUNNING;

  const bool logging_in = state_ == FB_LOGIN_STARTED || state_ == FB_LOGIN_NEEDS_USER_INPUT;
  if (logging_in && browser_->IsOn() && browser_->LoadFailed()) {
    // The sign-in page did not load: Facebook did not answer, refused or was
    // not found. Nothing will come of waiting for the time-out.
    DebugInfoAlt(func, "Facebook> The sign-in page could not be loaded [%d]", state_);
    unreachable_ = 1;
    return Fail("Sorry", SignInUnreachableText("Facebook").c_str());
  }
  // Example: a sign-in started at 100 runs out at 130. A page address read at 110 moves that to
  // 140, while a blank page moves nothing.
  if (eng_main_current_time >= timeout_) {
    DebugInfoAlt(func, "Facebook> Timeout [%d]", state_);
    EndBrowser();
    // Nothing but a blank page came in the time: Facebook did not answer.
    unreachable_ = state_ == FB_LOGIN_STARTED;
    Popup(nullptr, unreachable_ ? SignInUnreachableText("Facebook").c_str() : kNoResponse);
    ResetTimeoutTime();
    state_ = FB_IDLE;
    return FB_TICK_FAILED;
  }

  std::string url;
  // A closed browser is not dealt with here but in the single states. In FB_LOGGED_IN_OK it is
  // normal, as ProcessLoginSuccessUrl has ended the browser itself, and LoggedIn must still run.
  const bool closed = !SignInCurrentUrl(browser_.get(), func, &url);
  if (!closed && url.empty()) {
    DebugInfoAlt(func, "Facebook [%d] > Blank url.", state_);
    return FB_TICK_RUNNING;
  }
  const char* u = url.c_str();

  switch (state_) {
    case FB_LOGIN_STARTED:
    case FB_LOGIN_NEEDS_USER_INPUT: {
      // The player closing the window is no failure: there is no message, this call still returns
      // FB_TICK_RUNNING, and the next one returns FB_TICK_IDLE.
      if (closed) {
        DebugInfoAlt(func, "Facebook> Browser closed [%d]", state_);
        EndBrowser();
        if (mwin_) mwin_->PopupTurnOff();
        state_ = FB_IDLE;
        return FB_TICK_RUNNING;
      }
      if (IsFbUrl(u, kSuccessToken, nullptr)) return ProcessLoginSuccessUrl(u);
      if (IsFbUrl(u, kSuccess, nullptr)) {
        // The player refused, or Facebook could not sign the player in.
        if (strstr(u, "error=")) return Fail("Sorry", "Did not login ok at Facebook.");
        // Catches a token that is not the first item behind the '#', as in
        // "#state=1&access_token=ABC", which kSuccessToken does not match.
        if (strstr(u, "access_token=")) return ProcessLoginSuccessUrl(u);
      } else if (IsFbUrl(u, "login.php", nullptr)) {
        ResetTimeoutTime();
        if (debug_ >= 1) DebugInfoAlt(func, "Facebook> User is logging in...");
      } else if (IsFbUrl(u, "connect/uiserver.php", nullptr)) {
        ResetTimeoutTime();
        if (debug_ >= 1) DebugInfoAlt(func, "Facebook> User is interacting with Facebook");
      } else {
        ResetTimeoutTime();
        // Only the host and path: an address may carry a token.
        DebugInfoAlt(func, "Facebook> [%d] %s <%.*s>", state_,
                     state_ == FB_LOGIN_STARTED ? "Unexpected URL:" : "URL:",
                     static_cast<int>(strcspn(u, "?#")), u);
      }
      // Reached once, at the first real address that did not finish the sign-in. A player whom
      // Facebook recognises straight away has left through ProcessLoginSuccessUrl above and is not
      // shown a login window here.
      if (state_ == FB_LOGIN_STARTED) {
        browser_->ShowWindow();
        state_ = FB_LOGIN_NEEDS_USER_INPUT;
      }
      return FB_TICK_RUNNING;
    }
    case FB_LOGGED_IN_OK:
      return LoggedIn();
    case FB_INVITING:
      return ProcessInvitingState(closed ? nullptr : u);
    default:
      return FB_TICK_RUNNING;
  }
}

// Carries out the action chosen when the sign-in began. It runs on the poll after the token was
// stored, with the browser already ended.
int Facebook::LoggedIn() {
  const char* func = __PRETTY_FUNCTION__;
  if (action_ == FB_ACTION_UPDATE) {
    ResetTimeoutTime();
    Notice("Retrieving Information...");
    if (token_.empty()) {
      DebugErrorAlt(func, "No access token");
      return Fail(nullptr,
                  "An error occurred while connecting.\n\nPlease try logging in at Facebook's web site from your own "
                  "web browser, then try again.");
    }
    const std::string url = Graph() + "/me?method=get&access_token=" + token_ +
                            "&fields=id,name,first_name,last_name,email,friends";
    EndBrowser();
    CurlInterface curl("FbTick");
    if (!curl.DownloadFromUrl(url.c_str(), nullptr, 4096, 0, 15, nullptr)) {
      DebugErrorAlt(func, "Could not get data from Facebook");
      return Fail("Sorry", "Could not get data from Facebook");
    }
    const char* data = curl.GetDownloadedData();
    // The answer must be used before curl.Exit(), as data belongs to curl. A null answer is passed
    // on as an empty text, which counts as a failure.
    const int result = ProcessUpdatingHtml(data ? data : "");
    curl.Exit();
    if (callback_) {
      DebugInfoAlt(func, "Calling after update cb.");
      // The callback is copied and cleared before it is called, so it may itself start another
      // update without its new callback being wiped afterwards. It is called whatever result the
      // answer gave, but not after a failed download, which has returned above.
      FB_AFTER_UPDATE_CB cb = callback_;
      void* data_ptr = callback_data_;
      callback_ = nullptr;
      callback_data_ = nullptr;
      cb(data_ptr);
    }
    return result;
  }
  if (action_ == FB_ACTION_INVITE) {
    ResetTimeoutTime();
    Notice("Inviting...");
    // Once the player is done, the dialog goes on to invite2.php at the maker's site;
    // ProcessInvitingState recognises the end by that address.
    const std::string url = "http://" + HostOf(IS_MOBILE() ? Mobile() : Web()) + "/dialog/apprequests?app_id=" +
                            AppId() + "&redirect_uri=" +
                            EngSettingsGetString("WebSiteAddress", "https://www.fernhollow.example") +
                            "/facebook/fernhollow_app/invite2.php" +
                            "&message=This+is+an+excellent+game+-+you+have+to+try+it.+%3a-)%0d%0a";
    if (!browser_->Start(1, url.c_str())) return Fail("Sorry", "Could not load in-game browser");
    state_ = FB_INVITING;
    return FB_TICK_RUNNING;
  }
  // Only the plain login is left here. The token stays in token_.
  state_ = FB_IDLE;
  DebugInfoAlt(func, "Login done.");
  return FB_TICK_RUNNING;
}

// Stores the token and moves to FB_LOGGED_IN_OK; the action itself waits for the next poll.
// "#access_token=ABC&expires_in=60" gives the token ABC.
int Facebook::ProcessLoginSuccessUrl(const char* url) {
  const char* func = __PRETTY_FUNCTION__;
  if (!url || !url[0]) {
    DebugStandardError(func, IERR);
    return FB_TICK_FAILED;
  }
  ResetTimeoutTime();
  // The token follows "access_token="; it runs to the next '&' or the end.
  const char* at = strstr(url, "access_token=");
  std::string token;
  if (at) {
    at += strlen("access_token=");
    token.assign(at, strcspn(at, "&"));
  }
  // An overlong token is refused and not shortened, since a part of a token would be useless. The
  // old one is cleared too, so nothing goes on with it.
  if (token.empty() || token.size() > 511) {
    DebugErrorAlt(func, "Facebook> No usable access token.");
    token_.clear();
    return Fail("Sorry", "Did not login ok at Facebook.");
  }
  token_ = token;
  // Only the length is logged, which keeps the token itself out of the log.
  if (debug_ >= 1) DebugInfoAlt(func, "Facebook> ACCESS TOKEN: <%zu characters>", token_.size());
  EndBrowser();
  if (mwin_) mwin_->PopupTurnOff();
  state_ = FB_LOGGED_IN_OK;
  return FB_TICK_RUNNING;
}

void Facebook::CopyUnicodeString(char* dest, const char* source, size_t size) {
  const char* func = __PRETTY_FUNCTION__;
  if (!dest || !source || size == 0 || !source[0]) {
    DebugStandardError(func, BAPA);
    return;
  }
  size_t n = 0;
  const size_t len = strlen(source);
  // n + 1 < size keeps a byte free for the terminating zero; a longer source is cut off.
  for (size_t i = 0; i < len && n + 1 < size; i++) {
    if (source[i] == '\\' && source[i + 1] == 'u') {
      // An escape needs six characters. When fewer are left the copy stops, and dest keeps what
      // came before.
      if (i + 6 > len) {
        DebugErrorAlt(func, "Problem in string [%d][%s]", static_cast<int>(i), source);
        break;
      }
      const int v = HexValue(source + i + 2);
      // This covers both the -1 for bad digits and control characters, a zero among them, which
      // would end the string early.
      if (v < 32) {
        DebugErrorAlt(func, "Problem in string [%d][%s][%d][%s]", static_cast<int>(i), source, v, source + i);
        continue;  // the backslash is dropped; 'u' and the digits follow as they are
      }
      if (v > 255) {
        DebugErrorAlt(func, "Warning: Not supporting unicode character %d in string [%s].", v, source);
        dest[n++] = '?';
      } else {
        dest[n++] = static_cast<char>(v);
      }
      // Five here and one from the loop step over the six characters of the escape.
      i += 5;
      continue;
    }
    dest[n++] = source[i];
  }
  dest[n] = 0;
}

// Takes over the details and friends from Facebook's answer. An answer that holds an id ends the
// sign-in: state_ is idle from there on, whether the details are then accepted or not.
int Facebook::ProcessUpdatingHtml(const char* text) {
  const char* func = __PRETTY_FUNCTION__;
  if (!text || !text[0]) return FB_TICK_FAILED;
  if (debug_ >= 2) DebugInfoAlt(func, "HTML: [%s]", text);
  const std::string all = text;
  if (all.find("\"id\":") == std::string::npos) {
    if (all.find("OAuthException") != std::string::npos) {
      DebugErrorAlt(func, "Exception:\n%s\n", text);
      return Fail(nullptr,
                  "Could not get information from Facebook.\n\nPlease make sure you are logged in at Facebook's web "
                  "site in your web browser, then try again.");
    }
    return FB_TICK_RUNNING;
  }
  ResetTimeoutTime();
  EndBrowser();
  if (mwin_) mwin_->PopupTurnOff();
  state_ = FB_IDLE;
  if (debug_ >= 1) DebugInfoAlt(func, "Facebook> Got information ok");

  // The text is split at the friends so that a field missing from the user's part, such as the
  // email, is not picked up from a friend. Without a friends key the whole text is the user's.
  const size_t cut = all.find("\"friends\":");
  const std::string user = all.substr(0, cut);
  const std::string friends = cut == std::string::npos ? "" : all.substr(cut);

  const std::string id = IdValue(user, "\"id\":");
  // A longer id than the record holds would be cut into another user's id.
  if (id.size() >= FB_ID_SIZE) {
    DebugErrorAlt(func, "Facebook id too long (%zu characters).", id.size());
    return FB_TICK_FAILED;
  }
  // Once an id is known, only the same account may refresh it. Another one leaves the stored
  // details and friends untouched.
  if (user_.id[0] && id != user_.id) {
    Popup(nullptr, "The Facebook account logged in is not yours.\n\nPress \"Change\" to login to your Facebook account.");
    return FB_TICK_OTHER_ACCOUNT;
  }
  // Starting from an empty record makes a field that is missing now come out empty and not keep
  // its former value.
  user_ = FbUser();
  const struct {
    const char* key;
    char* dest;
    size_t size;
  } fields[] = {{nullptr, user_.id, sizeof(user_.id)},
                {"\"name\":", user_.name, sizeof(user_.name)},
                {"\"first_name\":", user_.first_name, sizeof(user_.first_name)},
                {"\"last_name\":", user_.last_name, sizeof(user_.last_name)},
                {"\"email\":", user_.email, sizeof(user_.email)}};
  for (const auto& f : fields) {
    const std::string value = f.key ? QuotedValue(user, f.key) : id;
    if (!value.empty()) CopyUnicodeString(f.dest, value.c_str(), f.size);
  }
  if (debug_ >= 1) {
    DebugInfoAlt(func, "Facebook> Your details:\n   ID:         [%s]\n   Name:       [%s]\n   First Name: [%s]\n"
                 "   Last Name:  [%s]\n   Email:      [%s]",
                 user_.id, user_.name, user_.first_name, user_.last_name, user_.email);
  }

  // Cleared before the list is looked for, so an answer without one leaves no friends from an
  // earlier update.
  FreeFriendsList();
  size_t at = friends.find("\"data\"");
  if (at != std::string::npos) at = friends.find(':', at);
  if (at != std::string::npos) at = friends.find('[', at);
  if (at == std::string::npos) return FB_TICK_GOT_DETAILS;
  // The objects, each from a '{' to the next '}'.
  std::vector<std::string> objects;
  for (size_t open = friends.find('{', at); open != std::string::npos; open = friends.find('{', open + 1)) {
    const size_t close = friends.find('}', open);
    if (close == std::string::npos) break;
    objects.push_back(friends.substr(open, close - open + 1));
    // The next search goes on behind this object's '}', so a '{' inside it does not start another
    // one.
    open = close;
  }
  size_t count = 0;
  // Adds one for each object with an id. The loop below skips the same objects without an id, so
  // slot and count go by the same rule.
  for (const std::string& o : objects) count += !IdValue(o, "\"id\":").empty();
  if (count > FB_MAX_FRIENDS) count = FB_MAX_FRIENDS;
  friends_.assign(count, FbFriend());
  size_t slot = 0;
  for (const std::string& o : objects) {
    if (slot >= count) break;
    const std::string fid = IdValue(o, "\"id\":");
    if (fid.empty()) continue;
    const std::string name = QuotedValue(o, "\"name\":");
    // The limits match the buffer: 128 characters and a zero fill its 129 bytes, and the name's 64
    // and a zero make the 65 passed below. Nothing that passes here is cut.
    if (name.empty() || fid.size() > 128 || name.size() > 64) {
      DebugStandardError(func, IERR);
      continue;
    }
    char buffer[129];
    CopyUnicodeString(buffer, fid.c_str(), sizeof(buffer));
    friends_[slot].id = buffer;
    CopyUnicodeString(buffer, name.c_str(), 65);
    friends_[slot].name = buffer;
    slot++;
  }
  if (debug_ >= 2) {
    for (const FbFriend& f : friends_) DebugInfoAlt(func, "Friend [%s] [%s]", f.id.c_str(), f.name.c_str());
  }
  return FB_TICK_GOT_DETAILS;
}

// Decides whether the invitation is over. The page's text is asked first and the address second;
// sent is -1 while unknown, 0 for none and 1 for sent. A null url means that the browser was
// closed, which ends the step without a message.
int Facebook::ProcessInvitingState(const char* url) {
  const char* func = __PRETTY_FUNCTION__;
  if (!url) {
    DebugInfoAlt(func, "Facebook> Inviting: Browser closed [%d]", state_);
    EndBrowser();
    if (mwin_) mwin_->PopupTurnOff();
    state_ = FB_IDLE;
    return FB_TICK_RUNNING;
  }
  char ok = 0;
  char* html = browser_->GetHtml(&ok);
  int sent = -1;
  if (html) {
    if (EngMiscStrIStr(html, "<body><center>Thanks!</center>")) sent = 1;
    else if (EngMiscStrIStr(html, "<body><center>No invitations were sent")) sent = 0;
    EngFree(html, 1, func);
  }
  const std::string maker = EngSettingsGetString("WebSiteAddress", "https://www.fernhollow.example");
  // Compared without the scheme, so http and https addresses of the maker's site both match.
  const std::string invite = HostOf(maker) + "/facebook/fernhollow_app/invite";
  const char* host = strstr(url, "://");
  const std::string rest = host ? host + 3 : url;
  if (sent < 0) {
    // invite.size() + 4 takes in the ".php", which tells this page from invite2.php, where a '2'
    // stands in that place.
    if (rest.compare(0, invite.size() + 4, invite + ".php") == 0) {
      if (debug_ >= 1) DebugInfoAlt(func, "Facebook> Inviting: Waiting for user input [%d]", state_);
      ResetTimeoutTime();
      return FB_TICK_RUNNING;
    }
    if (IsFbUrl(url, "dialog/apprequests", nullptr)) {
      ResetTimeoutTime();
      return FB_TICK_RUNNING;
    }
    if (rest.compare(0, invite.size() + 5, invite + "2.php") != 0) {
      ResetTimeoutTime();
      DebugInfoAlt(func, "Facebook> Inviting: URL <%.*s>", static_cast<int>(strcspn(url, "?#")), url);
      return FB_TICK_RUNNING;
    }
    // The dialog has reached its redirect address and the page did not say that none were sent, so
    // the invitations count as sent.
    sent = 1;
  }
  ResetTimeoutTime();
  EndBrowser();
  if (sent) {
    Popup("Inviting Complete",
          "Thanks for inviting your friends!\n\nIn order for your friends to appear here,\nthey must connect from "
          "within the game also.");
  } else {
    Popup(nullptr, "No invitations were sent.");
  }
  DebugInfoAlt(func, "Facebook> Inviting done.");
  state_ = FB_IDLE;
  // Also returned when no invitations were sent; it says that the step is finished, and only the
  // popup tells the two apart.
  return FB_TICK_INVITED;
}

// ---- the details

const char* Facebook::GetUserId() {
  if (!user_.name[0] || !user_.id[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return user_.id;
}

const char* Facebook::GetUserName(char warn) {
  if (!user_.name[0] || !user_.id[0]) {
    if (warn) DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return user_.name;
}

// Goes by email and id, not by name. The email can be missing from a good answer, and a warn of 0
// lets a caller ask without an error in the log.
const char* Facebook::GetUserEmail(char warn) {
  if (!user_.email[0] || !user_.id[0]) {
    if (warn) DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return user_.email;
}

// n runs from 0 to GetNumFriends() - 1. The pointer leads into friends_ and must not be kept over
// an update or Exit, which rebuild or empty the list.
const FbFriend* Facebook::GetFriend(int n) const {
  if (friends_.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No friends.");
    return nullptr;
  }
  if (n < 0 || n >= GetNumFriends()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid friend num %d (%d)", n, GetNumFriends());
    return nullptr;
  }
  return &friends_[n];
}

// Counts any status but 0. ProcessUpdatingHtml fills in only id and name, so after an update the
// statuses are those of a fresh FbFriend until something else sets them.
int Facebook::GetNumConnectedFriends() const {
  int n = 0;
  for (const FbFriend& f : friends_) n += f.status != 0;
  return n;
}

int Facebook::GetNumConnectedFriendsAfterUser() const {
  int n = 0;
  for (const FbFriend& f : friends_) n += f.status == 2;
  return n;
}

// n counts the connected friends only, not places in the list: with statuses 0, 1, 2, n = 1 gives
// the third friend.
const FbFriend* Facebook::GetConnectedFriend(int n) const {
  int i = 0;
  for (const FbFriend& f : friends_) {
    // i moves on only for a connected friend, because && skips i++ when the status is 0.
    if (f.status != 0 && i++ == n) return &f;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid connected friend num %d (%d)", n, GetNumConnectedFriends());
  return nullptr;
}

// The same count over status 2 alone: with statuses 2, 1, 2, n = 1 gives the third friend.
const FbFriend* Facebook::GetConnectedFriendAfterUser(int n) const {
  int i = 0;
  for (const FbFriend& f : friends_) {
    if (f.status == 2 && i++ == n) return &f;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num %d (%d)", n, GetNumConnectedFriendsAfterUser());
  return nullptr;
}

bool Facebook::HaveAnyFriendsConnectedAfterUser() const {
  return user_.name[0] && user_.id[0] && GetNumConnectedFriendsAfterUser() > 0;
}

// Returns the place for GetFriend, or -1 with a log entry. The ids are compared as whole texts,
// and of two equal ones the first is found.
int Facebook::GetFriendNumFromID(const char* id) const {
  const char* func = __PRETTY_FUNCTION__;
  if (!id || !id[0]) {
    DebugErrorAlt(func, "No id");
    return -1;
  }
  if (friends_.empty()) {
    DebugErrorAlt(func, "No friends");
    return -1;
  }
  for (size_t i = 0; i < friends_.size(); i++) {
    if (friends_[i].id == id) return static_cast<int>(i);
  }
  DebugErrorAlt(func, "Friend <%s> not found", id);
  return -1;
}
