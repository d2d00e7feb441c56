// Generated-layout helpers: a screen's desktop controls as a table of rows
// (id, kind, back texture button, text, area, alignment, a scale and a
// language token where the row differs from the page's common style), added
// to a window in order, and the plain 640 x 480 window most pages use.
#pragma once

#include "MWinTypes.h"

class MWinCollection;
class MWinCollectionController;

struct ScreenLayoutRow {
  const char* id;
  MWinButtonType kind;
  const char* texbut;
  const ENG_CHAR* text;
  float x, y, w, h;
  MWinTextAlign align;
  float scale_x, scale_y;  // 0: the common scale
  const char* token;       // null: none
  char hidden;             // hidden at creation
};

struct ScreenLayoutStyle {
  const char* font;
  float r, g, b, a;
  float scale_x, scale_y;
};

// Adds the rows to the window in order (tables, frames and scrollbars as
// their own classes), styling each control made; out[i]
// gets row i's control (null when it could not be made). Logs "No window"
// for a null window and "Could not add button(s) to window" when a control
// was not made; 1 when all were.
char ScreenLayoutAddRows(MWinWindow* window, const ScreenLayoutRow* rows, int count, const ScreenLayoutStyle* style,
                         MWinButton** out);

// Adds the collection (with the toolkit's current screen layout) to the
// desktop, or the MWin's own desktop when null; logs "No mwinp", "Could not
// get default desktop" or "Could not create collection <%s>".
MWinCollection* ScreenLayoutAddCollection(MWin* mwin, MWinDesktop* desktop, const char* name);

// The window "MainWin" over the whole 640 x 480 screen without title bar,
// back or window buttons, controlled by c; logs "Could not add window".
MWinWindow* ScreenLayoutAddPlainWindow(MWinCollection* collection, MWinCollectionController* c);

// The window "MainWin" at (0, 30), 640 wide and height high, of the screens with a title
// bar: the title (and its language token, or null) in white at 0.7, centred,
// at scale 1 x title_scale_y, in font "Main" on "MWIN_TEXBUT_DEFAULT", no
// background, the window's hide button (and token) and, with an extra text,
// its extra button; controlled by c. Logs "Could not add window".
MWinWindow* ScreenLayoutAddTitledWindow(MWinCollection* collection, MWinCollectionController* c, const char* title,
                                        const char* title_token, float title_scale_y, const char* hide_text,
                                        const char* hide_token, const char* extra_text, float height = 450);

// The control with an id among a layout's controls, or null.
MWinButton* ScreenLayoutFind(MWinButton* const* controls, const ScreenLayoutRow* rows, int count, const char* id);
