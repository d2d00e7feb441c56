// The GTK side of the platform layer (the native dialogs and alerts of
// SWinGtk_MAC.h and the start-up display window of EngResDialog_MAC.h) is a
// module of its own, "fernhollow-gtk.so" beside the executable, loaded when a
// dialog, an alert or the start-up window is first wanted: GTK and the
// libraries it needs are neither linked nor loaded at a start that shows
// none of them. The functions those headers declare forward to the module's
// table below (EngGtk_MAC.cpp); the pending-event and shown-window queries
// answer "none" without loading it. The module uses only the engine
// functions that the executables export to it (cmake/LoadedModules.dynlist).
#pragma once

#include "EngResDialog_MAC.h"
#include "SWinGtk_MAC.h"

// Changed whenever the table below changes, so that a stale module is refused.
#define ENG_GTK_API_VERSION 2

// X(return type, name, parameters, arguments, answer when the module cannot
// be loaded): the functions that load the module when called.
#define ENG_GTK_LOADING_FUNCTIONS(X)                                                                          \
  X(char, SWinGtkInit, (), (), 0)                                                                             \
  X(SWinGtkDialog*, SWinGtkCreateDialog,                                                                      \
    (const char* title, int width, int height, SWinGtkButtonFunc func, void* owner),                          \
    (title, width, height, func, owner), nullptr)                                                             \
  X(char, SWinGtkAddControl,                                                                                  \
    (SWinGtkDialog * dialog, int index, int type, int x, int y, int width, int height, const char* text),     \
    (dialog, index, type, x, y, width, height, text), 0)                                                      \
  X(char, SWinGtkSetControlText, (SWinGtkDialog * dialog, int index, const char* text), (dialog, index, text), \
    0)                                                                                                        \
  X(char, SWinGtkSetControlTextAlign, (SWinGtkDialog * dialog, int index, int align), (dialog, index, align), \
    0)                                                                                                        \
  X(char, SWinGtkGetControlText, (SWinGtkDialog * dialog, int index, char* buffer, int size),                 \
    (dialog, index, buffer, size), 0)                                                                         \
  X(char, SWinGtkClickControl, (SWinGtkDialog * dialog, int index), (dialog, index), 0)                      \
  X(char, SWinGtkProcessMessages, (SWinGtkDialog * dialog), (dialog), 0)                                      \
  X(void, SWinGtkQuit, (SWinGtkDialog * dialog), (dialog), (void)0)                                           \
  X(void, SWinGtkDestroy, (SWinGtkDialog * dialog), (dialog), (void)0)                                        \
  X(void, SWinGtkGetSize, (SWinGtkDialog * dialog, int* width, int* height), (dialog, width, height), (void)0) \
  X(int, SWinGtkShowAlert, (int type, const char* title, const char* text, const char* first, const char* second), \
    (type, title, text, first, second), -1)                                                                   \
  X(unsigned, SWinGtkEndDialogOnStopSignal, (void* dialog), (dialog), 0u)                                     \
  X(void, SWinGtkEndWatch, (unsigned watch), (watch), (void)0)                                                \
  X(void, EngMisc_ShowNativePopupAsSheet_MAC, (void* window, int type, const char* title, const char* text),  \
    (window, type, title, text), (void)0)                                                                     \
  X(char, EngGuiEnableControl_MAC, (void* control, char enable), (control, enable), 0)                       \
  X(char, EngGuiDisableControl_MAC, (void* control), (control), 0)                                            \
  X(char, EngGuiRefreshControl_MAC, (void* control), (control), 0)                                            \
  X(int, EngGuiGetMenuCount_MAC, (void* popup), (popup), 0)                                                   \
  X(void, EngGuiResetMenu_MAC, (void* popup), (popup), (void)0)                                               \
  X(void, EngGuiAddStringToMenu_MAC, (void* popup, const char* text), (popup, text), (void)0)                 \
  X(void, EngGuiGetMenuItemString_MAC, (void* popup, int index, char* buffer, int length),                    \
    (popup, index, buffer, length), (void)0)                                                                  \
  X(void, EngGuiSetPopupControlCurrentSelection_MAC, (void* popup, int index), (popup, index), (void)0)       \
  X(int, EngGuiGetPopupControlCurrentSelection_MAC, (void* popup), (popup), -1)                               \
  X(void, EngGuiGetPopupMenuCurrentText_MAC, (void* menu, void* popup, char* buffer, int length),             \
    (menu, popup, buffer, length), (void)0)                                                                   \
  X(void, EngGuiSyncPopupButtonToMenu_MAC, (void* popup), (popup), (void)0)                                   \
  X(void, EngGuiSetStaticTextString_MAC, (void* label, const char* text), (label, text), (void)0)            \
  X(void, EngGuiSetBevelButtonTextString_MAC, (void* button, const char* text), (button, text), (void)0)      \
  X(char, EngGuiSetHiViewControlsPicture_MAC, (void* image, const char* file, const void* unused_tex_coords), \
    (image, file, unused_tex_coords), 0)                                                                      \
  X(void, EngGuiShowControl_MAC, (void* control, char show), (control, show), (void)0)                       \
  X(void, EngGuiHideControl_MAC, (void* control), (control), (void)0)

// The start-up windows (EngResDialog_MAC.h): they load the module in the
// process that shows them, this one or one of their own
// (EngResDialogsInOwnProcess_MAC); the driver is kept here until then.
#define ENG_GTK_START_UP_FUNCTIONS(X)                                                                           \
  X(int, EngResDialogRun_MAC, (const EngResDialogConfig* config, EngResDialogValues* values, EngResModes* modes), \
    (config, values, modes), ENG_RES_DIALOG_NO_WINDOW)                                                        \
  X(int, EngResLicenseDialog_MAC, (const char* ui_file, const char* title, const char* text),                 \
    (ui_file, title, text), -1)                                                                               \
  X(void, EngResDialogSetDriver_MAC, (EngResDialogDriver driver, void* data), (driver, data), (void)0)

// The queries of the main loop's event pass: "none" while no GTK window was
// ever wanted, without loading the module.
#define ENG_GTK_QUERY_FUNCTIONS(X)                             \
  X(void, SWinGtkProcessPendingEvents, (), (), (void)0)        \
  X(char, SWinGtkAnyWindowShown, (), (), 0)                    \
  X(char, SWinGtkEventsPending, (), (), 0)

struct EngGtkApi {
  int version;
#define ENG_GTK_MEMBER(ret, name, params, args, fail) ret(*name) params;
  ENG_GTK_LOADING_FUNCTIONS(ENG_GTK_MEMBER)
  ENG_GTK_START_UP_FUNCTIONS(ENG_GTK_MEMBER)
  ENG_GTK_QUERY_FUNCTIONS(ENG_GTK_MEMBER)
#undef ENG_GTK_MEMBER
};

// The module's one exported symbol: the table above.
extern "C" const EngGtkApi* FhGtkApi(void);

// Whether the module has been loaded (tests).
char EngGtkIsLoaded_MAC();

// The start-up windows (the agreement and the start-up display window) are
// shown by a child process of their own, forked for each window, which
// hands back the answer and the values chosen: GTK and what it loads never
// take the game's memory at a start that shows them (they would stay beside
// the game's window and device). The driver, the links' function and the
// modes are the child's copies of this process's. A stop signal to this
// process closes the window as the player's close does. Off: the window is
// shown by this process (tests that look into its widgets).
void EngResDialogsInOwnProcess_MAC(char on);

// Loads a module beside the executable and answers its exported function
// named symbol (to be called through its own type), or null with the reason
// logged (the module stays loaded once loaded).
void* EngLoadModuleFunction_MAC(const char* file_name, const char* symbol);
