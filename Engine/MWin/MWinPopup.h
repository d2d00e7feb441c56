// The popup state kept in MWin and the popup callback types. A popup is the
// collection "MWIN_POPUP" holding the window "MWIN_POPUP_WIN"; it is built on
// demand (its geometry measured from the font), shown modally over the dimmed
// GUI and destroyed when it closes.
#pragma once

#include <vector>

#include "MWinTypes.h"

class MWinScriptButton;

// Result 1 = OK or Yes, 2 = the separate No button, 0 = Cancel (also the No
// of a two-button Yes/No popup), 3 = Extra. Callers treat anything but 1 as No.
typedef void (*MWIN_POPUP_CALLBACK)(MWin* mwin, signed char result, void* data);
typedef void (*MWIN_POPUP_SEL_CB)(MWin* mwin, int selected, void* data);
typedef int* MWIN_POPUP_INT_P;
typedef char* MWinCharArray;

enum { MWIN_POPUP_CUSTOM_TEXT_SIZE = 64 };

struct MWinPopupState {
  signed char on;
  signed char saved_pointer_activation;  // -1 when nothing is saved
  signed char menu_flag;                 // 1 when the popup disabled the engine menu
  MWinID back_texbut, title_texbut, title_font, button_texbut, button_font;
  ColourRGBA button_text_colour;
  float button_text_scale_x, button_text_scale_y;
  ColourRGBA title_text_colour;
  float title_text_scale_x, title_text_scale_y;
  // Current and default sizes (the desktop keeps one orientation).
  float min_box_w, max_box_w;
  float default_min_box_w, default_max_box_w, default_button_w, default_button_h;
  float button_w, button_h;
  float next_box_w, next_box_h;
  signed char next_colours;  // 1 good, -1 error, 0 ordinary
  char next_no_dim;
  double auto_close_time;
  MWinCollection* progress_collection;  // the popup PopupNoticeProgress shows, while it is up
  double progress_next;                 // the clock time its next frame may be drawn
  MWinTextAlign title_align;
  char custom_texts[4][MWIN_POPUP_CUSTOM_TEXT_SIZE];  // OK, CANCEL, NO, EXTRA
  int mobile_type;
  char mobile_flags[2];
  MWIN_POPUP_CALLBACK callback;
  void* user_data;
  MWinCollection* collection;
  MWinWindow* window;
  MWinButton *msg, *ok, *cancel, *no, *extra, *panel;
  MWIN_POPUP_SEL_CB panel_sel_cb;
  MWinScriptButton* script;
  // What the popup deactivated, restored when it closes.
  struct Saved {
    MWinCollection* collection;
    char active;
    std::vector<MWinWindow*> active_windows;
  };
  std::vector<Saved> saved;
};

// The callbacks of the popup's buttons (the user data is the MWin).
void MWinPopupOkCallback(void* mwin);
void MWinPopupNoCallback(void* mwin);
void MWinPopupCancelCallback(void* mwin);
void MWinPopupExtraCallback(void* mwin);

// Lets going online ask its question in an OK/Cancel popup, show its
// "Opening browser..." notice and tell the player that no browser started
// (the toolkit that started; null when it stopped).
void MWinPopupRegisterGoOnlineHandlers(MWin* mwin);
