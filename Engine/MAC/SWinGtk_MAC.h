// The native dialog windows behind SWin (GTK 3): a titled window of a given
// size with static texts, push buttons and read-only text fields placed in
// pixels from its top-left corner, run as a modal session that the caller
// pumps. Push-button clicks come back through a function with the control's
// index. Texts are engine text (Latin-1). Main thread only.
#pragma once

struct SWinGtkDialog;

typedef void (*SWinGtkButtonFunc)(void* owner, int index);

enum {
  SWIN_GTK_STATIC_TEXT = 1,
  SWIN_GTK_PUSH_BUTTON = 2,
  SWIN_GTK_EDIT_TEXT = 3,
};
enum { SWIN_GTK_ALIGN_LEFT = 0, SWIN_GTK_ALIGN_CENTRE = 1, SWIN_GTK_ALIGN_RIGHT = 2 };

// Starts GTK once; 0 when no display can be opened.
char SWinGtkInit();
// Passes GTK's pending events on (the main loop's event pass calls it).
void SWinGtkProcessPendingEvents();
// 1 while a GTK window (a native dialog, an alert, the browser) is shown:
// its events do not wake the SDL event wait, so the wait looks at GTK often.
char SWinGtkAnyWindowShown();
// 1 when GTK has events waiting.
char SWinGtkEventsPending();

// Makes the dialog (200 x 200 when a size is not positive) and begins its
// modal session; null on failure (logged).
SWinGtkDialog* SWinGtkCreateDialog(const char* title, int width, int height, SWinGtkButtonFunc func, void* owner);
// Adds a control of a kind above under the caller's index; other kinds log
// "|%s|Type %d not implemented yet." and answer 0.
char SWinGtkAddControl(SWinGtkDialog* dialog, int index, int type, int x, int y, int width, int height,
                       const char* text);
// 0 when there is no such control or it has no text.
char SWinGtkSetControlText(SWinGtkDialog* dialog, int index, const char* text);
char SWinGtkSetControlTextAlign(SWinGtkDialog* dialog, int index, int align);
// Copies at most size - 1 characters of the control's text, terminated.
char SWinGtkGetControlText(SWinGtkDialog* dialog, int index, char* buffer, int size);
// Clicks a push button as the player would (tests and keyboard shortcuts).
char SWinGtkClickControl(SWinGtkDialog* dialog, int index);
// One pass of the session: 1 while the dialog is open, 0 once it was closed.
char SWinGtkProcessMessages(SWinGtkDialog* dialog);
// Ends the session (the window stays until destroyed).
void SWinGtkQuit(SWinGtkDialog* dialog);
// Closes the window and frees the dialog.
void SWinGtkDestroy(SWinGtkDialog* dialog);
// The window's size in pixels (tests).
void SWinGtkGetSize(SWinGtkDialog* dialog, int* width, int* height);

// A modal alert (3 error, 2 warning, else information) with one button, or
// two when second is given; answers 1 when the first button was pressed, 0
// for the second or when the alert was closed, -1 when no display could be
// opened (nothing was shown). Ended like a close by SIGINT or SIGTERM.
int SWinGtkShowAlert(int type, const char* title, const char* text, const char* first, const char* second);
// Makes a modal GTK dialog answer GTK_RESPONSE_DELETE_EVENT once SIGINT or
// SIGTERM asked the program to stop; end the watch after its run.
unsigned SWinGtkEndDialogOnStopSignal(void* dialog);
void SWinGtkEndWatch(unsigned watch);

// A one-button alert that does not block: it stays until answered while the
// program runs on.
void EngMisc_ShowNativePopupAsSheet_MAC(void* window, int type, const char* title, const char* text);
