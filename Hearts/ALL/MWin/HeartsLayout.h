// Building blocks of the game's screen layouts: the collection and its main
// window in the toolkit's generated pattern, and the common control style.
// Every screen builds its "Normal" desktop layout through these, so the
// failure texts and the style calls are written once.
#pragma once

#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinWindow.h"

// The window record of a layout; texts may be null (none).
struct HeartsWindowSpec {
  float x, y, w, h;
  const char* title;        // null: no title bar
  const char* hide_text;    // null: no hide button
  const char* extra_text;   // null: no extra button
  const char* back_texbut;  // "MWIN_TEXBUT_NONE" when null
};

// The control style shared by a layout's controls.
struct HeartsControlStyle {
  float r, g, b, a;
  float scale_x, scale_y;
  MWinTextAlign align;
};

// Adds the collection `name` to the desktop and its window "MainWin" with the
// controller; logs the toolkit's standard texts and answers null on failure.
MWinWindow* HeartsAddCollectionWindow(MWin* mwin, const char* name, const HeartsWindowSpec* spec,
                                      MWinCollectionController* controller, MWinCollection** collection);
// Adds a control and gives it the layout's font "Main" and style.
MWinButton* HeartsAddStyledButton(MWinWindow* win, const char* id, MWinButtonType kind, const char* texbut,
                                  const char* text, float x, float y, float w, float h,
                                  const HeartsControlStyle* style);
void HeartsStyleButton(MWinButton* button, const HeartsControlStyle* style);
