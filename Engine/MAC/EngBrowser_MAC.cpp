// The embedded browser on WebKitGTK: a web page that loads while hidden and
// is put into a GTK window of its own when shown, through the web-view module
// (EngWebView_MAC.h), which is loaded when a browser is first started. GTK
// and WebKit run on the main thread; the browser's events are serviced by
// Tick and while a script's answer is awaited.
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngBrowser.h"
#include "EngDebug.h"
#include "EngGtk_MAC.h"
#include "EngInternet.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "EngWebView_MAC.h"
#include "EngWindow.h"
#include "TextFile.h"

namespace {

// Seconds after showing before a missing window counts as closed by the player.
const double kCloseGraceSeconds = 3.0;
// The longest one tick services the browser's events.
const double kTickSeconds = 0.1;
// The longest a script's answer is awaited.
const double kScriptSeconds = 10.0;

// The module, once loaded (it stays loaded: WebKit's threads outlive a page).
const EngWebViewApi* web_api = nullptr;

EngWebPage* Page(void* p) { return static_cast<EngWebPage*>(p); }

std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UrlDecode(const std::string& s) {
  char* d = EngInternetURLDecodeString(s.c_str());
  std::string out = d ? d : "";
  free(d);
  return out;
}

// WebKitGTK has no way to give a request a body, so a form POST is a page
// holding the fields as a form that submits itself to the address.
std::string SelfSubmittingForm(const char* url, const char* body) {
  std::string html = "<!DOCTYPE html><html><body onload=\"document.forms[0].submit()\">"
                     "<form method=\"post\" enctype=\"application/x-www-form-urlencoded\" action=\"" +
                     HtmlEscape(url) + "\">";
  std::string fields = body;
  size_t start = 0;
  while (start <= fields.size()) {
    size_t end = fields.find('&', start);
    if (end == std::string::npos) end = fields.size();
    std::string pair = fields.substr(start, end - start);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string name = UrlDecode(pair.substr(0, eq));
      std::string value = eq == std::string::npos ? "" : UrlDecode(pair.substr(eq + 1));
      html += "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" +
              HtmlEscape(value) + "\">";
    }
    start = end + 1;
  }
  return html + "</form></body></html>";
}

}  // namespace

void EngBrowser::Create_MAC() {
  vars_ = nullptr;
  left_fullscreen_ = on_ = shown_ = load_failure_logged_ = 0;
  time_shown_ = 0;
  width_ = height_ = 0;
}

void EngBrowser::Destroy_MAC() {
  if (vars_) End_MAC(0);
}

char EngBrowser::Start_MAC(char show, int width, int height, const char* url, char post_kind,
                           const char* post_body, char* unused) {
  const char* func = __PRETTY_FUNCTION__;
  if (on_) {
    DebugErrorAlt(func, "Warning: Already on");
    End_MAC(0);
  }
  if (!url || !url[0]) {
    DebugErrorAlt(func, "No URL");
    return 0;
  }
  if (vars_) DebugErrorAlt(func, "Vars already setup.");
  width_ = width;
  height_ = height;
  if (width < 0 || height < 0) {
    int w = 640, h = 480;
    EngMiscGetDesktopDimensions(nullptr, nullptr, &w, &h, 1, 1);
    width_ = w;
    height_ = h + 22;
  }
  if (!vars_) {
    const EngWebViewApi* api = SWinGtkInit() ? EngWebViewGetApi_MAC() : nullptr;
    vars_ = api ? api->page_new() : nullptr;
    if (!vars_) {
      DebugErrorAlt(func, "Could not create web view");
      return 0;
    }
  }
  if (!LoadURL_MAC(url, post_kind, post_body, unused)) {
    DebugErrorAlt(func, "EngBrowser::LoadURL_MAC() failed");
    return 0;
  }
  on_ = 1;
  shown_ = 0;
  time_shown_ = 0;
  left_fullscreen_ = 0;
  load_failure_logged_ = 0;
  return show ? ShowWindow_MAC() : 1;
}

char EngBrowser::LoadURL_MAC(const char* url, char post_kind, const char* post_body, char*) {
  const char* func = __PRETTY_FUNCTION__;
  if (!vars_ || !web_api) {
    DebugErrorAlt(func, "Internal Error");
    return 0;
  }
  if (!web_api->view_alive(Page(vars_))) {
    DebugErrorAlt(func, "No web view");
    return 0;
  }
  if (post_body && post_body[0]) {
    if (post_kind != 2) {
      // Only a form's body can be sent, as a form; no caller posts another kind.
      DebugErrorAlt(func, "A POST of kind %d cannot be made by this browser.", post_kind);
      return 0;
    }
    std::string page = SelfSubmittingForm(url, post_body);
    web_api->load_html(Page(vars_), page.c_str(), "about:blank");
    return 1;
  }
  std::string utf8 = EngTextLatin1ToUtf8(url);
  web_api->load_uri(Page(vars_), utf8.c_str());
  return 1;
}

char EngBrowser::ShowWindow_MAC() {
  const char* func = __PRETTY_FUNCTION__;
  if (!vars_ || !web_api) {
    DebugErrorAlt(func, "Internal Error");
    return 0;
  }
  if (!on_) {
    DebugErrorAlt(func, "Browser not on");
    return 0;
  }
  if (shown_) {
    DebugErrorAlt(func, "Already shown");
    return 0;
  }
  if (web_api->has_window(Page(vars_))) {
    DebugErrorAlt(func, "Window already created");
    return 0;
  }
  if (!web_api->view_alive(Page(vars_))) {
    DebugErrorAlt(func, "No web view created");
    return 0;
  }
  if (eng_main_window && !eng_main_window_windowed) {
    eng_main_window->ToggleFullscreenMode(0);
    left_fullscreen_ = 1;
  }
  if (!eng_main_window) {
    DebugErrorAlt(func, "No window");
    return 0;
  }
  int x = 0, y = 0, w = width_, h = height_;
  if (eng_main_window_windowed) {
    int usable_w = 640, usable_h = 480;
    EngMiscGetDesktopDimensions(nullptr, nullptr, &usable_w, &usable_h, 1, 1);
    if (left_fullscreen_) {
      w = usable_w;
      h = usable_h;
    } else {
      int fx = 0, fy = 0;
      eng_main_window->GetWindowPos(&fx, &fy);
      x = fx < 0 ? 0 : fx;
      y = fy < 25 ? 25 : fy;
      w = eng_main_window_width < usable_w ? eng_main_window_width : usable_w;
      h = eng_main_window_height < usable_h ? eng_main_window_height : usable_h;
    }
    eng_main_window->Show(0);
  } else {
    int full_w = 640, full_h = 480;
    EngMiscGetDesktopDimensions(nullptr, nullptr, &full_w, &full_h, 0, 1);
    if (w > full_w) w = full_w;
    if (h > full_h) h = full_h;
  }
  if (!web_api->show(Page(vars_), x, y, w, h)) {
    DebugErrorAlt(func, "Could not create window");
    return 0;
  }
  shown_ = 1;
  time_shown_ = eng_main_current_time;
  return 1;
}

void EngBrowser::Tick_MAC() {
  if (!vars_ || !on_ || !web_api) return;
  // The page and its window are looked at every tenth of a second, also
  // while the main loop rests.
  EngMainTickNeededBy(eng_main_current_time + kTickSeconds);
  // Services what is pending, for at most a tenth of a second.
  web_api->service(kTickSeconds);
  WindowStillExists_MAC(0);
}

char EngBrowser::WindowStillExists_MAC(char report) {
  const char* func = __PRETTY_FUNCTION__;
  if (!on_) {
    DebugStandardError(func, IERR);
    return 0;
  }
  if (!shown_ || eng_main_current_time - time_shown_ < kCloseGraceSeconds) return 1;
  EngWebPage* page = Page(vars_);
  const bool window = page && web_api && web_api->has_window(page);
  const bool view = window && web_api->view_alive(page);
  if (view && web_api->window_visible(page)) return 1;
  if (!window)
    DebugErrorAlt(func, "Window does not exist anymore.");
  else if (!view)
    DebugErrorAlt(func, "WebView does not exist anymore.");
  else if (report)
    DebugErrorAlt(func, "Window is not visible anymore.");
  End_MAC(1);
  return 0;
}

char EngBrowser::IsOn_MAC() { return vars_ && on_ && WindowStillExists_MAC(1) ? 1 : 0; }

char* EngBrowser::Evaluate_MAC(const char* script, const char* no_text_message, char* ok,
                               const char* func) {
  if (!vars_ || !web_api) {
    DebugErrorAlt(func, "Internal Error");
    return nullptr;
  }
  if (!ok) {
    DebugErrorAlt(func, "Parameters error.");
    return nullptr;
  }
  *ok = 0;
  if (!on_) {
    DebugErrorAlt(func, "Browser not on");
    return nullptr;
  }
  if (!web_api->view_alive(Page(vars_))) {
    DebugErrorAlt(func, "No web view");
    return nullptr;
  }
  if (!WindowStillExists_MAC(1)) return nullptr;
  char* answer = nullptr;
  const int got = web_api->evaluate(Page(vars_), script, kScriptSeconds, &answer);
  if (got < 0) {
    DebugErrorAlt(func, "The page did not answer in time.");
    return nullptr;
  }
  if (got == 0 || !answer) return nullptr;
  std::string text = EngTextUtf8ToLatin1(answer);
  web_api->free_text(answer);
  char* copy = static_cast<char*>(EngMalloc(text.size() + 1, func, 0));
  if (!copy) {
    DebugErrorAlt(func, "%s", no_text_message);
    return nullptr;
  }
  memcpy(copy, text.c_str(), text.size() + 1);
  *ok = 1;
  return copy;
}

char* EngBrowser::GetURL_MAC(char* ok) {
  return Evaluate_MAC("document.URL", "No URL from url_ns.", ok, __PRETTY_FUNCTION__);
}

char* EngBrowser::GetTitle_MAC(char* ok) {
  return Evaluate_MAC("document.title", "No URL from title_ns.", ok, __PRETTY_FUNCTION__);
}

char* EngBrowser::GetHtml_MAC(char* ok) {
  return Evaluate_MAC("document.documentElement.outerHTML", "Could not get html_str.", ok,
                      __PRETTY_FUNCTION__);
}

char EngBrowser::LoadFailed_MAC() {
  if (!vars_ || !on_ || !web_api) return 0;
  char reason[256] = {0};
  if (!web_api->load_failed(Page(vars_), reason, sizeof(reason))) {
    load_failure_logged_ = 0;
    return 0;
  }
  if (!load_failure_logged_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The page could not be loaded: %s", EngTextUtf8ToLatin1(reason).c_str());
    load_failure_logged_ = 1;
  }
  return 1;
}

char EngBrowser::End_MAC(char show_game_window) {
  if (vars_) {
    // Closes the window (with the view inside it) and lets GTK finish that.
    if (web_api) web_api->page_free(Page(vars_), kTickSeconds);
    vars_ = nullptr;
  }
  if (shown_ && eng_main_window) {
    eng_main_window->Show(1);
    if (left_fullscreen_) {
      eng_main_window->ToggleFullscreenMode(0);
      left_fullscreen_ = 0;
    } else {
      // The browser's window, closed by the player or here, took the
      // context's window state with it.
      eng_main_window->RecreateDevice();
    }
  }
  shown_ = 0;
  time_shown_ = 0;
  on_ = 0;
  if (show_game_window && eng_main_window) eng_main_window->Show(1);
  return 1;
}

const EngWebViewApi* EngWebViewGetApi_MAC() {
  if (web_api) return web_api;
  typedef const EngWebViewApi* (*ApiFunc)(void);
  ApiFunc get = reinterpret_cast<ApiFunc>(EngLoadModuleFunction_MAC("fernhollow-webview.so", "FhWebViewApi"));
  const EngWebViewApi* api = get ? get() : nullptr;
  if (api && api->version != ENG_WEBVIEW_API_VERSION) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The web view module is not of this program's version.");
    return nullptr;
  }
  web_api = api;
  return web_api;
}
