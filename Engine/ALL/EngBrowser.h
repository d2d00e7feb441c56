// An embedded web browser in a window of its own. The sign-in screens open
// it on a page (hidden, or shown at once), tick it every frame, and read the
// page's address, title or HTML until they show the outcome. While its
// window is shown the game's window is hidden (leaving full screen first),
// and it comes back when the browser ends or the player closes the window.
// The platform layer does the work (WebKitGTK on Linux). Main thread only.
#pragma once

#include "EngTypes.h"

class EngBrowser {
 public:
  EngBrowser();
  ~EngBrowser();  // ends an open browser
  EngBrowser(const EngBrowser&) = delete;
  EngBrowser& operator=(const EngBrowser&) = delete;

  // Opens the browser on url (an open one is ended first). With a body the
  // page is loaded by a POST of the body with the content type of post_kind
  // (1 "text/fbml", 2 form, any other "text/html"), else by a GET. A width
  // or height below 0 means the desktop's usable size, 22 taller. 1 on success.
  char Start3(char show_now, int width, int height, const char* url, char post_kind,
              const char* post_body, char* unused);
  char ShowWindow();
  // Services the browser's window; call every frame while it is on.
  void Tick();
  // 1 while on; a window the player closed (noticed from 3 s after it was
  // shown) ends the browser and gives 0.
  char IsOn();
  char WindowStillExists(char report);
  // New copies (free with EngFree) of the page's document.URL, document.title
  // and document.documentElement.outerHTML as engine text; *ok is 1 when a
  // text was got, else 0 with null.
  char* GetURL(char* ok);
  char* GetTitle(char* ok);
  char* GetHtml(char* ok);
  // 1 while on when the page could not be loaded: its server did not
  // answer, refused or was not found (the reason is logged once); 0 while it
  // loads or after it loaded.
  char LoadFailed();
  // Closes the window and restores the game's window.
  void End();

  // The platform layer's side.
  void Create_MAC();
  char Start_MAC(char show, int width, int height, const char* url, char post_kind,
                 const char* post_body, char* unused);
  char LoadURL_MAC(const char* url, char post_kind, const char* post_body, char* unused);
  char ShowWindow_MAC();
  void Tick_MAC();
  char WindowStillExists_MAC(char report);
  char IsOn_MAC();
  char* GetURL_MAC(char* ok);
  char* GetTitle_MAC(char* ok);
  char* GetHtml_MAC(char* ok);
  char LoadFailed_MAC();
  char End_MAC(char show_game_window);
  void Destroy_MAC();

  char IsShown() const { return shown_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

 private:
  char* Evaluate_MAC(const char* script, const char* no_text_message, char* ok,
                     const char* func);

  void* vars_ = nullptr;  // the platform layer's record
  char left_fullscreen_ = 0;
  char on_ = 0;
  char shown_ = 0;
  double time_shown_ = 0;
  char load_failure_logged_ = 0;
  int width_ = 0;
  int height_ = 0;
};
