// The start-up display window (GTK 3, built from a GtkBuilder file whose
// widget ids are the dialog's outlet names) and the agreement window shown
// before it. The window edits a copy of the start-up display values: windowed
// or full screen, the full-screen mode and refresh rate, anti-aliasing, sounds
// and the two texture qualities. It runs its own modal loop before the game's
// window exists. Main thread only.
//
// The value mappings and the mode choice are kept apart from the widgets
// (EngResDialogMap*), so they can be checked without a display.
#pragma once

#include "EngTypes.h"

class EngResModes;

struct EngResDialogValues {
  char windowed;
  int fullscreen_width, fullscreen_height, fullscreen_bit_depth, fullscreen_frequency;
  int window_aa, fullscreen_aa;  // 0, 2, 4 or 8
  char table_tex_quality;        // 0..2
  char card_tex_quality;         // 0..3
  char sounds_on;
};

struct EngResDialogConfig {
  const char* ui_file;        // the GtkBuilder file
  const char* window_title;   // null keeps the file's
  const char* title_picture;  // shown at the top when the file exists
  const char* version_text;   // the version label
  char offer_music, offer_sounds, offer_table_tex, offer_card_tex;
  // List entries (engine text): 4 anti-aliasing names, "Off"/"On", 3 table and 4 card qualities.
  const char* aa_list[4];
  const char* off_on_list[2];
  const char* table_tex_list[3];
  const char* card_tex_list[4];
  const char* aa_info_title;
  const char* aa_info_message;
  char offer_home_page, offer_forums;
  // Opens the home page (ENG_RES_DIALOG_HOME_PAGE) or the forums
  // (ENG_RES_DIALOG_FORUMS) in the browser. Null when the browser started:
  // the window then closes with that outcome. Otherwise the message to show
  // (engine text, titled no_browser_title), and the window stays. Without
  // the function the window closes with the outcome for the caller to open.
  const char* (*open_link)(int link);
  const char* no_browser_title;
};

// How the window was left.
enum : int {
  ENG_RES_DIALOG_NO_WINDOW = 0,  // the window could not be made
  ENG_RES_DIALOG_START = 1,
  ENG_RES_DIALOG_CLOSED = -1,
  ENG_RES_DIALOG_HOME_PAGE = -2,
  ENG_RES_DIALOG_FORUMS = -3,
  ENG_RES_DIALOG_CHECK_VERSION = -4,
};

// Runs the window until it closes; the values are changed in place by every
// control at once. Modes may be null or empty ("No Resolution Modes").
int EngResDialogRun_MAC(const EngResDialogConfig* config, EngResDialogValues* values, EngResModes* modes);

// Shows the agreement text (engine text) in the window "LicenseDialog" of
// the GtkBuilder file: 1 "I Agree", 0 "I Do Not Agree" or closed, -1 when the
// window could not be made.
int EngResLicenseDialog_MAC(const char* ui_file, const char* title, const char* text);

// A driver that tests install: called about every 50 ms while a window is
// open, with the GtkBuilder (as void*) and the window's id; it answers 0 when
// it needs no further calls.
typedef char (*EngResDialogDriver)(void* builder, const char* window_id, void* data);
void EngResDialogSetDriver_MAC(EngResDialogDriver driver, void* data);

// Value mappings between list index and value.
int EngResDialogMapAaIndexToValue(int index);      // 0, 1, 2, 3 -> 0, 2, 4, 8
int EngResDialogMapAaValueToIndex(int value);      // 2, 4, 8 -> 1, 2, 3; else 0
char EngResDialogMapSoundsIndexToValue(int index); // 1 -> on, else off
int EngResDialogMapSoundsValueToIndex(char on);
char EngResDialogMapTableIndexToValue(int index);  // 1, 2 kept, else 0
int EngResDialogMapTableValueToIndex(char value);
char EngResDialogMapCardIndexToValue(int index);   // 0, 2, 3 kept, else 1
int EngResDialogMapCardValueToIndex(char value);

// The thin control functions the start-up window fills and reads its
// controls through. A control is a GTK widget passed untyped; pop-ups are
// GtkComboBoxText. Texts are engine text (Latin-1).
char EngGuiEnableControl_MAC(void* control, char enable);  // "No control." and 0 for null
char EngGuiDisableControl_MAC(void* control);
char EngGuiRefreshControl_MAC(void* control);               // nothing; 1
int EngGuiGetMenuCount_MAC(void* popup);                     // 0 for null
void EngGuiResetMenu_MAC(void* popup);
void EngGuiAddStringToMenu_MAC(void* popup, const char* text);
// The title of entry index cut to length characters (the buffer holds
// length + 1); empty when the entry is missing.
void EngGuiGetMenuItemString_MAC(void* popup, int index, char* buffer, int length);
void EngGuiSetPopupControlCurrentSelection_MAC(void* popup, int index);
int EngGuiGetPopupControlCurrentSelection_MAC(void* popup);  // "No control." and -1 for null
// The text of the entry after the pop-up's selection (selection + 1), as the
// interface this stands in for answers.
void EngGuiGetPopupMenuCurrentText_MAC(void* menu, void* popup, char* buffer, int length);
void EngGuiSyncPopupButtonToMenu_MAC(void* popup);  // nothing
void EngGuiSetStaticTextString_MAC(void* label, const char* text);
void EngGuiSetBevelButtonTextString_MAC(void* button, const char* text);
// Shows the picture file in an image control; 0 with the reason logged.
char EngGuiSetHiViewControlsPicture_MAC(void* image, const char* file, const void* unused_tex_coords);
void EngGuiShowControl_MAC(void* control, char show);
void EngGuiHideControl_MAC(void* control);
