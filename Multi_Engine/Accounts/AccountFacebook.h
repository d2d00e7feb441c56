// The Facebook sign-in: Facebook's OAuth page in the embedded browser (the
// user-agent flow, which hands the access token back in the address of the
// login-success page), then the player's details (id, name, first and last
// name, e-mail) and friend list from the Graph interface's "/me".
//
// The hosts and the application id are settings ("FacebookGraphAddress",
// "FacebookWebAddress", "FacebookMobileAddress", "FacebookAppId"). The
// access token is held in memory only and never logged; the account service
// checks it with Facebook itself before it binds or signs in an account.
// Tick polls the browser (at most every 2 seconds; a 30-second time-out on
// the engine clock). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngTypes.h"
#include "SignInBrowser.h"

class MWin;
class MWinButton;

#define FACEBOOK_SETTING_GRAPH "FacebookGraphAddress"
#define FACEBOOK_SETTING_WEB "FacebookWebAddress"
#define FACEBOOK_SETTING_MOBILE "FacebookMobileAddress"
#define FACEBOOK_SETTING_APP_ID "FacebookAppId"

typedef void (*FB_AFTER_UPDATE_CB)(void*);

enum FbAfterLoginAction { FB_ACTION_UPDATE = 1, FB_ACTION_INVITE = 2, FB_ACTION_LOGIN_ONLY = 3 };
enum FbTickResult {
  FB_TICK_IDLE = 0,
  FB_TICK_RUNNING = 1,
  FB_TICK_FAILED = 2,
  FB_TICK_GOT_DETAILS = 3,
  FB_TICK_OTHER_ACCOUNT = 4,
  FB_TICK_INVITED = 6,
};
enum FbState { FB_IDLE = 0, FB_LOGIN_STARTED = 1, FB_LOGIN_NEEDS_USER_INPUT = 2, FB_LOGGED_IN_OK = 3, FB_INVITING = 5 };

enum { FB_MAX_FRIENDS = 300, FB_ID_SIZE = 20, FB_NAME_SIZE = 64, FB_FIRST_NAME_SIZE = 32, FB_EMAIL_SIZE = 100 };

struct FbFriend {
  std::string name;  // at most 64 characters
  std::string id;    // at most 128 characters
  EngInt8 status = 0;
  EngUInt16 value1 = 0, value2 = 0;
};

// The player's Facebook details as "/me" gives them.
struct FbUser {
  char name[FB_NAME_SIZE] = {0};
  char id[FB_ID_SIZE] = {0};
  char first_name[FB_FIRST_NAME_SIZE] = {0};
  char last_name[FB_FIRST_NAME_SIZE] = {0};
  char email[FB_EMAIL_SIZE] = {0};
};

// The Facebook logo sheet for buttons (its left half the normal logo, its
// top-right quarter the small one).
bool FacebookCreateGraphics(const char* path);
void FacebookDestroyGraphics();
bool FacebookAttachLogoToButton(MWinButton* button, char small);

class Facebook {
 public:
  // browser: the window to drive (owned); null for the embedded browser.
  Facebook(const char* program_name, MWin* mwin, EngInt8 debug_level, SignInBrowser* browser = nullptr);
  ~Facebook();
  Facebook(const Facebook&) = delete;
  Facebook& operator=(const Facebook&) = delete;

  // Frees the friends, the details and the token; the state stays.
  void Exit();
  void FreeFriendsList();

  // Start a login (true when the browser started): read details and friends
  // (calling cb with data once the details request has been answered),
  // invite friends, or only log in.
  bool UpdateFriendsList(FB_AFTER_UPDATE_CB cb, void* data);
  bool InviteFriends();
  bool LoginOnly();
  bool StartBrowserForLoggingIn(FbAfterLoginAction action);
  // Every frame while a login may run: an FbTickResult.
  int Tick();
  void ResetTimeoutTime();

  // Null (logged "Not setup." when warned) when the field or the id is empty.
  const char* GetUserId();
  const char* GetUserName(char warn);
  const char* GetUserEmail(char warn);
  // The access token of the finished login, for the account service (never
  // logged or stored); null when none is held.
  const char* GetAccessToken() const { return token_.empty() ? nullptr : token_.c_str(); }

  const FbFriend* GetFriend(int n) const;
  int GetNumFriends() const { return static_cast<int>(friends_.size()); }
  int GetNumConnectedFriends() const;
  int GetNumConnectedFriendsAfterUser() const;
  const FbFriend* GetConnectedFriend(int n) const;
  const FbFriend* GetConnectedFriendAfterUser(int n) const;
  bool HaveAnyFriendsConnectedAfterUser() const;
  int GetFriendNumFromID(const char* id) const;

  // The steps of Tick, public for tests and the fuzzer.
  // The address of the login-success page: takes the token (running to '&'
  // or the end of the address) and moves to LOGGED_IN_OK.
  int ProcessLoginSuccessUrl(const char* url);
  // The reply of "/me": the details and friends (FbTickResult).
  int ProcessUpdatingHtml(const char* text);
  int ProcessInvitingState(const char* url);
  // Whether url is a page of Facebook's main or mobile web host at path;
  // *end (optional) gets the length of host and path, or -1.
  bool IsFbUrl(const char* url, const char* path, int* end) const;
  // "\u00e9" escapes decoded to Latin-1 ('?' above 255) into dest of size bytes.
  static void CopyUnicodeString(char* dest, const char* source, size_t size);

  // The online list on the maker's web host (scripts "cgi-bin/common/fb/"):
  // adds or updates the user with two values, reads them back, and marks
  // which friends are in it (status 1, or 2 when their first number is 1 or
  // more; 1 done, 0 failed, -1 the user is not in the list).
  bool AddUserToOnlineList(EngUInt16 value1, EngUInt16 value2);
  bool GetUsersOnlineValues(EngUInt16* value1, EngUInt16* value2);
  int GetFriendsInOnlineList(char value);
  // True when a list reply is an error (its message into message, 160
  // bytes, when given; shown with a GUI).
  bool CheckForWebResultError(int code, int length, const char* reply, char* message);
  // The user and friends as "KEY: value" lines.
  bool SaveUserAndFriendsToFile(const char* path, char warn);
  bool LoadUserAndFriendsFromFile(const char* path, char warn);
  bool ShowPrivacyMessage();

  int GetState() const { return state_; }
  double GetTimeout() const { return timeout_; }
  // Whether the last login failed because Facebook could not be reached:
  // its sign-in page did not load, or nothing loaded before the time-out.
  char WasUnreachable() const { return unreachable_; }
  const FbUser& GetUser() const { return user_; }
  FbFriend* GetFriendForUpdate(int n) { return n >= 0 && n < GetNumFriends() ? &friends_[n] : nullptr; }
  SignInBrowser* GetBrowser() const { return browser_.get(); }

 private:
  int LoggedIn();
  int Fail(const char* title, const char* message);
  void Popup(const char* title, const char* message);
  void Notice(const char* message);
  void EndBrowser();
  bool GuiReady(const char* func) const;
  bool ListRequestAllowed(const char* func);
  std::string ListAddress(const char* script) const;

  char program_[8] = {0};
  MWin* mwin_;
  EngInt8 debug_;
  int state_ = FB_IDLE;
  int action_ = 0;
  char unreachable_ = 0;
  std::string token_;
  FbUser user_;
  std::vector<FbFriend> friends_;
  double timeout_ = 0;
  std::unique_ptr<SignInBrowser> browser_;
  FB_AFTER_UPDATE_CB callback_ = nullptr;
  void* callback_data_ = nullptr;
  double state_log_ = 0;
};
