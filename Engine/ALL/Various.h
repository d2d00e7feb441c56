// Going online (opening a web address in the user's browser) and the
// clipboard, shared by the screens.
#pragma once

enum { VARIOUS_ONLINE_STR_SIZE = 512, VARIOUS_MAX_URL_LENGTH = 506 };

// The address being opened; it outlives the call because the browser may be
// opened from a popup's answer or after the program has exited.
extern char various_online_str[VARIOUS_ONLINE_STR_SIZE];

// Opens an http or https address in the default browser now: xdg-open is
// started with the address as its one argument (no shell). Other schemes are
// refused. The child is reaped in the background, so a browser that keeps
// xdg-open waiting does not hold up the game.
void VariousGoOnlineNow(const char* url);

char VariousAreClipboardFunctionsImplemented();
// Puts the text on the clipboard; a null text logs, an empty one fails quietly.
char VariousCopyClipboardFromString(const char* text);
// The clipboard's text (or "") into the buffer; size must be 2 or more.
char VariousPasteClipboardToString(char* buffer, int size);
