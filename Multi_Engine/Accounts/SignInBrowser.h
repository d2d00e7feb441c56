// The browser window the Facebook and Google sign-ins drive: the embedded
// browser (EngBrowser) behind a small interface, so that the sign-ins' state
// machines can also be driven by a scripted sequence of addresses. Main
// thread only.
#pragma once

#include <memory>
#include <string>

#include "EngBrowser.h"

class SignInBrowser {
 public:
  virtual ~SignInBrowser() = default;
  // Opens the page hidden (show 0) or shown at once, sized to the screen.
  virtual char Start(char show, const char* url) = 0;
  virtual char ShowWindow() = 0;
  virtual void Tick() = 0;
  virtual char IsOn() = 0;
  // New copies (free with EngFree) of the page's address, title and HTML.
  virtual char* GetURL(char* ok) = 0;
  virtual char* GetTitle(char* ok) = 0;
  virtual char* GetHtml(char* ok) = 0;
  // 1 when the page could not be loaded (its server did not answer, refused
  // or was not found).
  virtual char LoadFailed() = 0;
  virtual void End() = 0;
};

// The embedded browser itself.
class EngSignInBrowser final : public SignInBrowser {
 public:
  char Start(char show, const char* url) override { return browser_.Start3(show, -1, -1, url, 0, nullptr, nullptr); }
  char ShowWindow() override { return browser_.ShowWindow(); }
  void Tick() override { browser_.Tick(); }
  char IsOn() override { return browser_.IsOn(); }
  char* GetURL(char* ok) override { return browser_.GetURL(ok); }
  char* GetTitle(char* ok) override { return browser_.GetTitle(ok); }
  char* GetHtml(char* ok) override { return browser_.GetHtml(ok); }
  char LoadFailed() override { return browser_.LoadFailed(); }
  void End() override { browser_.End(); }

 private:
  EngBrowser browser_;
};

// What the sign-ins tell a player whose provider could not be reached: the
// provider's sign-in page did not load, or nothing loaded before the time-out.
std::string SignInUnreachableText(const char* provider);

// Settings shared by both sign-ins: a provider's address (scheme, host and
// port, no trailing '/') from the setting, or the default.
const char* SignInSettingAddress(const char* setting, const char* default_value);
// True when url begins with base followed by path (a path starting with '/').
bool SignInUrlStartsWith(const char* url, const char* base, const char* path);
// The open window's page address into *url (empty for a page not loaded
// yet); false when the window is closed or its address cannot be read, which
// the sign-ins take as the player having closed it.
bool SignInCurrentUrl(SignInBrowser* browser, const char* func, std::string* url);
