// The web view behind the embedded browser (EngBrowser_MAC): WebKitGTK pages
// in GTK windows, built as a module of its own ("fernhollow-webview.so"
// beside the executable) that is loaded when the browser is first opened, so
// that WebKit and what it needs are neither linked nor loaded at start.
// The module uses no engine code: texts are UTF-8, failures are answers, and
// the engine side logs them. GTK must be set up (SWinGtkInit) before a page
// is made. Main thread only.
#pragma once

struct EngWebPage;

// Changed whenever the table below changes, so that a stale module is refused.
#define ENG_WEBVIEW_API_VERSION 2

struct EngWebViewApi {
  int version;
  // A hidden web view of its own (not in a window yet); null when WebKit
  // could not make one.
  EngWebPage* (*page_new)(void);
  // Closes the page's window, destroys its view and frees it; services the
  // closing for at most the seconds.
  void (*page_free)(EngWebPage* page, double seconds);
  // Loads an address, or a page from text with the given base address.
  void (*load_uri)(EngWebPage* page, const char* uri);
  void (*load_html)(EngWebPage* page, const char* html, const char* base_uri);
  // 1 when the last page could not be loaded (its server did not answer,
  // refused or was not found, or its certificate is not trusted), with the
  // reason as UTF-8 text; 0 while it loads or after it loaded.
  int (*load_failed)(EngWebPage* page, char* reason, int size);
  // Puts the view into a new window at (x, y) of w x h and shows it; 0 when
  // there is a window already, the view is gone or no window could be made.
  int (*show)(EngWebPage* page, int x, int y, int w, int h);
  // What is left of the page: the view (GTK destroys it with its window
  // when the player closes that), its window and whether that is visible.
  int (*view_alive)(EngWebPage* page);
  int (*has_window)(EngWebPage* page);
  int (*window_visible)(EngWebPage* page);
  // Services the pending events of the pages and their windows for at most
  // the seconds.
  void (*service)(double seconds);
  // Runs a script in the page and waits at most the seconds for its answer,
  // servicing events meanwhile: 1 with a text (*text, freed with free_text),
  // 0 when the answer has no text (undefined, null or an error), -1 when it
  // did not come in time (the script's end is then awaited before this
  // returns, since its callback refers to this call).
  int (*evaluate)(EngWebPage* page, const char* script, double seconds, char** text);
  void (*free_text)(char* text);
};

// The module's one exported symbol: the table above.
extern "C" const EngWebViewApi* FhWebViewApi(void);

// The module's table, loaded on the first call (from the executable's folder);
// null, with the reason logged, when it cannot be loaded.
const EngWebViewApi* EngWebViewGetApi_MAC();
