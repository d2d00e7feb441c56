// The game's look of the GUI toolkit: the texture "Buttons" with the game's
// texture buttons, the replacement of the toolkit's standard texture buttons,
// and the layout settings.
#pragma once

class EngFont;
class MWin;

// Registers the texture and every texture button; 1 when every step worked.
// A failed step is logged, remembered and the next step runs regardless.
char HeartsMWinSetupTexturesAndTexButs(MWin* mwin);

// Writes the game's general and layout settings; 0 only for a null MWin.
char HeartsMWinSetMWinSettings(MWin* mwin);

// Creates font number 0 (the only one), the program's font "Main", from a
// TrueType file into the given font; 1 on success.
char HeartsMWinCreateFontApart(int font_num, const char* file, EngFont* font);

// One row of the game's texture-button table (HeartsLookTable.h).
struct HeartsTexButDef {
  const char* id;
  int std_num;           // -1 for the game's own buttons
  const char* std_name;  // the standard number's enumerator name
  char has_state[4];
  float rect[4][4];
  int h_mode;
  float h_fraction, h_size;
  int v_mode;
  float v_fraction, v_size;
  float extra_w, extra_top, extra_bottom;
  char has_colour[4];
  float colour[4][4];
};

// The table, in definition order.
const HeartsTexButDef* HeartsGetTexButDefs(int* count);
