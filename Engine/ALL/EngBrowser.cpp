/*
 * Hands each call straight to the platform layer's _MAC method with no checks of its own, so
 * results and the ownership of returned texts pass through unchanged.
 */
#include "EngBrowser.h"

EngBrowser::EngBrowser() { Create_MAC(); }
EngBrowser::~EngBrowser() { Destroy_MAC(); }

char EngBrowser::Start3(char show_now, int width, int height, const char* url, char post_kind,
                        const char* post_body, char* unused) {
  return Start_MAC(show_now, width, height, url, post_kind, post_body, unused);
}

char EngBrowser::ShowWindow() { return ShowWindow_MAC(); }
void EngBrowser::Tick() { Tick_MAC(); }
char EngBrowser::IsOn() { return IsOn_MAC(); }
char EngBrowser::WindowStillExists(char report) { return WindowStillExists_MAC(report); }
char* EngBrowser::GetURL(char* ok) { return GetURL_MAC(ok); }
char* EngBrowser::GetTitle(char* ok) { return GetTitle_MAC(ok); }
char* EngBrowser::GetHtml(char* ok) { return GetHtml_MAC(ok); }
char EngBrowser::LoadFailed() { return LoadFailed_MAC(); }
// The 1 asks for the game's window back; End_MAC's result is dropped.
void EngBrowser::End() { End_MAC(1); }
