// Platform queries and program control: native popups, ending the program,
// sleeping, drawing a frame during a long operation, the desktop's size, the
// user's standard folders, the user's name and a few diagnostics. Most
// functions forward to their _MAC counterparts in Engine/MAC.
#pragma once

#include "EngTypes.h"

typedef EngInt32 EngMiscPopupType;  // 2 warning, 3 error (critical), anything else informational

struct EngMiscCursorSpeed {
  double trackpad;
  double mouse;
};

// Popups and ending the program.
void EngMiscSetPopupMessageTexts(EngMiscPopupType type, const char* title, const char* text);
char EngMiscArePopupMessageTextsSet();
// Stores and shows a modal alert; with type 0 and null texts shows the stored
// one. While a graphics device exists the program is ended first.
void EngMiscShowPopupMessage(EngMiscPopupType type, const char* title, const char* text);
// Ends the program now. With return_after set answers 0 when a full-screen
// device survived; without it pumps events for 4 s and ends the process (0).
char EngMiscExitProgramNow(char return_after);
// Asks the program to end at the next frame.
void EngMiscCloseProgram();

// Messages for the player: a failure they must learn of where they are (a
// save that did not reach the disk, a damaged file set aside). The text is
// logged as an error at once and kept (up to 16; a text already waiting is
// not kept twice) until the program shows it: the game takes kept messages one at a
// time into its own popups while its window is up, and
// EngMiscShowKeptPlayerMessages shows what is left as native alerts where no
// game window can (before the window exists, at exit).
void EngMiscTellPlayer(const char* title, const char* text);
// A save that failed: "<what> could not be saved (<the error's text>)." and
// what the player can do about it, titled by the title.
void EngMiscTellPlayerNotSaved(const char* title, const char* what, int error);
// The oldest kept message, removed from the list; 0 when none is kept.
char EngMiscTakePlayerMessage(char* title, int title_size, char* text, int text_size);
void EngMiscShowKeptPlayerMessages();

// Time (EngMiscCallPlatformSleepFunc is in EngMiscSleep.h).
char EngMiscSleep(double seconds);
void EngMiscSleepWithHang(double seconds);
void EngMiscRenderAndSwapBuffers(char render, char count_frame);

// Desktop, folders and names: paths written into the caller's buffer; 1 on success.
char EngMiscGetDesktopDimensions(int* x, int* y, int* width, int* height, char less_dock, char current_screen);
char EngMiscGetDesktopDirectory(char* buffer, int size);
char EngMiscGetDocumentsDirectory(char* buffer, int size);
char EngMiscGetApplicationsDirectory(char* buffer, int size);
char EngMiscGetTrashDirectory(char* buffer, int size);
char EngMiscGetUserPhotosFolder(char* buffer, int size);
char EngMiscGetDownloadsDirectory(char* buffer, int size);
void EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(char use);
char EngMiscIsApplicationsSupportDirectoryBeingUsed();
char EngMiscGetUserApplicationDataDirectory(char* buffer, int size);
char EngMiscGetUserApplicationDataSubDirectory(const char* name, char* buffer, int size);
char EngMiscGetUserApplicationDataSubSubDirectory(const char* name, const char* sub, char* buffer, int size);
// The same paths, each folder on the way created when it does not exist (the
// application data folder too, with its missing parents). 0 when the path
// does not fit or a folder cannot be made ("Could not create dir <%s>").
char EngMiscCreateUserApplicationDataSubDirectoryIfNeeded(const char* name, char* buffer, int size);
char EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded(const char* name, const char* sub, char* buffer, int size);
char EngMiscGetCurrentDirectory(char* buffer, int size);
void EngMiscOutputCurrentDirectory();
char EngMiscGetDefaultUsersName(char* buffer, int size);

// Diagnostics and pointer speed.
char EngMiscGetProgramsMemoryUsageMB(float* megabytes);
void EngMiscOutputFrameRatePeriodically();
void EngMiscOutputLongString(const char* text, int chunk, char first_only);
char EngMiscMoveMainWindow(int x, int y);
char EngMiscGetCursorSpeed(EngMiscCursorSpeed* speed);
char EngMiscChangeCursorSpeed(EngMiscCursorSpeed* speed, int steps);
char EngMiscSetCursorSpeed(EngMiscCursorSpeed speed);

// Platform layer (Engine/MAC).
void EngMiscShowPopupMessage_MAC(EngMiscPopupType type, const char* title, const char* text);
void EngMisc_ShowNativePopup_MAC(EngMiscPopupType type, const char* title, const char* text);
// Two buttons ("Ok" and "Cancel" for null texts); 1 when the first was pressed.
char EngMisc_ShowNativeOkCancelPopup_MAC(EngMiscPopupType type, const char* title, const char* text,
                                         const char* first, const char* second);
char EngMiscGetDesktopDimensions_MAC(int* x, int* y, int* width, int* height, char less_dock, char current_screen);
char EngMiscGetDesktopDirectory_MAC(char* buffer, int size);
char EngMiscGetDocumentsDirectory_MAC(char* buffer, int size);
char EngMiscGetApplicationsDirectory_MAC(char* buffer, int size);
char EngMiscGetTrashDirectory_MAC(char* buffer, int size);
char EngMiscGetUserPhotosFolder_Mac(char* buffer, int size);
char EngMiscGetUserFontsDirectory_MAC(char* buffer, int size);
char EngMiscGetDownloadsDirectory_MAC(char* buffer, int size);
void EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(char use);
char EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC();
char EngMiscGetUserApplicationDataDirectory_MAC(char* buffer, int size);
char EngMiscGetCurrentDirectory_MAC(char* buffer, int size);
char EngMiscGetDefaultUsersName_MAC(char* buffer, int size);
long EngMiscGetOsxVersion_MAC_Limited();
char EngMiscGetCursorSpeed_MAC(EngMiscCursorSpeed* speed);
char EngMiscSetCursorSpeed_MAC(EngMiscCursorSpeed speed);
char EngMiscChangeCursorSpeed_MAC(EngMiscCursorSpeed* speed, int steps);
// The translating event pump without a window object (used by the forced exit).
char EngWindow_EventsRunLoop_MAC();
void EngWindow_EventsProcessAnyExisting_MAC(double seconds);
