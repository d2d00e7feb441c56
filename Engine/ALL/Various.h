// Going online (opening a web address in the user's browser) and the
// clipboard, shared by the screens.
#pragma once

enum { VARIOUS_ONLINE_STR_SIZE = 512, VARIOUS_MAX_URL_LENGTH = 506 };

// The address being opened; it outlives the call because the browser may be
// opened from a popup's answer or after the program has exited.
extern char various_online_str[VARIOUS_ONLINE_STR_SIZE];

class MWin;

// The GUI toolkit's part in going online, registered by the toolkit once it
// is up: an OK/Cancel popup whose answer arrives later through answer (1 for
// OK), the notice "Opening browser..." drawn at once (only when the toolkit
// is on and no popup is showing), and a message the player must read (the
// root may be null: the toolkit's own; 0 when it cannot be shown now).
// Without them no question is asked and nothing is told.
struct VariousGoOnlineGuiHandlers {
  void (*ask)(MWin* root, const char* text, void (*answer)(char ok));
  void (*notice)(MWin* root, const char* text);
  char (*tell)(MWin* root, const char* text);
};
void VariousSetGoOnlineGuiHandlers(const VariousGoOnlineGuiHandlers* handlers);  // null clears

// Opens the address, first asking (with a GUI root and the ask flag of the
// window mode). With the exit-first flag of the window mode the program is
// asked to end once the browser is up, and not at all for an address that
// did not open. When no browser starts the player is told so in the game,
// with the address. An address above 506 characters is refused with "Path
// too long".
void VariousGoOnline(MWin* root, const char* question, const char* url, char ask_in_full_screen,
                     char ask_in_window, char exit_first_in_full_screen, char exit_first_in_window);
// The same for a page of the maker's web site (the setting "WebSiteAddress").
void VariousGoOnlineToFernhollow(MWin* root, const char* question, const char* page,
                                 char ask_in_full_screen, char ask_in_window,
                                 char exit_first_in_full_screen, char exit_first_in_window);

#define VARIOUS_SETTING_WEB_SITE "WebSiteAddress"
#define VARIOUS_DEFAULT_WEB_SITE "https://www.fernhollow.example"

// Opens an http or https address in the default browser now: xdg-open is
// started with the address as its one argument (no shell). Other schemes are
// refused. The child is reaped in the background, so a browser that keeps
// xdg-open waiting does not hold up the game. 1 when xdg-open was started;
// 0, logged, for a refused address or when it could not be started.
char VariousGoOnlineNow(const char* url);
// Called at each tick of the toolkit: follows the last address opened until
// xdg-open reports (or keeps running, 3 s, for a browser that holds it). A
// failure is told to the player; an exit-first open ends the program once
// the browser is up.
void VariousGoOnlineTick(MWin* root);

char VariousAreClipboardFunctionsImplemented();
// Puts the text on the clipboard; a null text logs, an empty one fails quietly.
char VariousCopyClipboardFromString(const char* text);
// The clipboard's text (or "") into the buffer; size must be 2 or more.
char VariousPasteClipboardToString(char* buffer, int size);
