// The Google sign-in: OAuth 2.0 for installed applications in the embedded
// browser. The flow ends on an approval page whose title holds "Success"
// followed by "code="; the code is exchanged at the token endpoint for an
// access token, which reads the player's profile (id, display name, e-mail,
// given and family name, picture address).
//
// The hosts and the application's credentials are settings
// ("GoogleAccountsAddress", "GoogleApiAddress", "GoogleClientId",
// "GoogleClientSecret"). Tokens are held in memory only and never logged;
// the account service checks the access token with Google itself before it
// binds or signs in an account. Tick polls the browser (at most twice a
// second; a 20-second time-out on the engine clock). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "EngTypes.h"
#include "SignInBrowser.h"

class MWin;

#define GOOGLE_SETTING_ACCOUNTS "GoogleAccountsAddress"
#define GOOGLE_SETTING_API "GoogleApiAddress"
#define GOOGLE_SETTING_CLIENT_ID "GoogleClientId"
#define GOOGLE_SETTING_CLIENT_SECRET "GoogleClientSecret"

enum GpAfterLoginAction { GP_ACTION_READ_PROFILE = 1 };
enum GpTickResult { GP_TICK_IDLE = 0, GP_TICK_RUNNING = 1, GP_TICK_FAILED = 2, GP_TICK_GOT_PROFILE = 4 };
enum GpState { GP_IDLE = 0, GP_LOGIN_STARTED = 1, GP_LOGIN_NEEDS_USER_INPUT = 2, GP_LOGGED_IN_OK = 3 };

struct GpUser {
  char name[64] = {0};
  char id[20] = {0};
  char first_name[32] = {0};
  char last_name[32] = {0};
  char email[100] = {0};
  char image_url[512] = {0};
};

typedef void (*GP_CONNECTED_CB)(void*);

class GPlus {
 public:
  // browser: the window to drive (owned); null for the embedded browser.
  GPlus(const char* program_name, MWin* mwin, EngInt8 debug_level, SignInBrowser* browser = nullptr);
  ~GPlus();
  GPlus(const GPlus&) = delete;
  GPlus& operator=(const GPlus&) = delete;

  // Clears the profile and frees both tokens; the state stays.
  void Exit();
  // Starts the sign-in; cb(data) runs each time the profile has been read.
  bool Connect(GP_CONNECTED_CB cb, void* data);
  bool StartBrowserForLoggingIn(GpAfterLoginAction action);
  // Every frame: a GpTickResult.
  int Tick();
  void ResetTimeoutTime();

  const char* GetUserId();
  const char* GetUserName(char warn);
  const char* GetUserImageUrl(char warn);
  const char* GetUserEmail(char warn);
  // The access token, for the account service (never logged or stored).
  const char* GetAccessToken() const { return access_.empty() ? nullptr : access_.c_str(); }
  bool DownloadUsersPictureToFile(const char* path, EngInt16 size);

  // The steps of Tick, public for tests and the fuzzer.
  // The approval page's title: the code, exchanged for the tokens.
  int ProcessApprovalTitle(const char* title);
  // The token endpoint's reply: 1 with an access token taken.
  bool ReadTokenReply(const char* reply);
  // The profile's JSON into the record: 1 when id, name and e-mail are set.
  bool ReadProfile(const char* reply);

  int GetState() const { return state_; }
  double GetTimeout() const { return timeout_; }
  // Whether the last login failed because Google could not be reached: its
  // sign-in page did not load, or nothing loaded before the time-out.
  char WasUnreachable() const { return unreachable_; }
  const GpUser& GetUser() const { return user_; }
  bool HasRefreshToken() const { return !refresh_.empty(); }
  SignInBrowser* GetBrowser() const { return browser_.get(); }

 private:
  int ReadProfileStep();
  void EndBrowser();
  void Message(const char* title, const char* text);

  char program_[8] = {0};
  MWin* mwin_;
  EngInt8 debug_;
  int state_ = GP_IDLE;
  char unreachable_ = 0;
  int action_ = 0;
  std::string access_, refresh_;
  GpUser user_;
  double timeout_ = 0;
  std::unique_ptr<SignInBrowser> browser_;
  GP_CONNECTED_CB callback_ = nullptr;
  void* callback_data_ = nullptr;
};
