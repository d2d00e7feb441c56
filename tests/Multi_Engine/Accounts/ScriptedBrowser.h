// A browser for the sign-ins' tests whose page the test sets, so that the
// Facebook and Google state machines can be driven without a window.
#pragma once

#include <cstring>
#include <string>

#include "EngMemory.h"
#include "SignInBrowser.h"

// "" stands for a blank page.
class ScriptedBrowser final : public SignInBrowser {
 public:
  char Start(char show, const char* url) override {
    on = 1;
    shown = show;
    started = url;
    return start_ok;
  }
  char ShowWindow() override { return shown = 1; }
  void Tick() override {}
  char IsOn() override { return on; }
  char* GetURL(char* ok) override { return Copy(url, ok); }
  char* GetTitle(char* ok) override { return title.empty() ? nullptr : Copy(title, ok); }
  char* GetHtml(char* ok) override { return Copy(html, ok); }
  char LoadFailed() override { return on && load_failed; }
  void End() override { on = shown = 0; }

  char on = 0, shown = 0, start_ok = 1, load_failed = 0;
  std::string started, url, title, html;

 private:
  static char* Copy(const std::string& text, char* ok) {
    char* copy = static_cast<char*>(EngMalloc(text.size() + 1, "test", 0));
    memcpy(copy, text.c_str(), text.size() + 1);
    *ok = 1;
    return copy;
  }
};

