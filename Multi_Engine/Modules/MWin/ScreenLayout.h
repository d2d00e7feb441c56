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

// The window "MainWin" of the screens with a title bar: the area, the title
// (texture button "MWIN_TEXBUT_DEFAULT", font "Main", colour (1, 1, 1, 0.7),
// scale 1 x 1.1, centred), no back texture, the hide button with its text
// when hide_text is given, controlled by c; logs "Could not add window".
MWinWindow* ScreenLayoutAddTitledWindow(MWinCollection* collection, MWinCollectionController* c, float x, float y,
                                        float w, float h, const char* title, const char* hide_text);

// The control with an id among a layout's controls, or null.
MWinButton* ScreenLayoutFind(MWinButton* const* controls, const ScreenLayoutRow* rows, int count, const char* id);
