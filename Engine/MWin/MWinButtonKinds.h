// The kind sections every MWinButton carries; only its kind's section is
// used. The kinds' behaviour lives with the kinds; the base only clears these
// records, frees what they own and keeps them with the button.
#pragma once

#include "MWinTypes.h"

class EngPicture;
class EngTriangleList;


enum MWinButtonTextEditType {
  MWIN_TEXT_EDIT_TEXT = 0,
  MWIN_TEXT_EDIT_NUMBER = 1,
  MWIN_TEXT_EDIT_IP_ADDRESS = 2,
  MWIN_TEXT_EDIT_EMAIL = 3,
};

struct MWinButtonTextEdit {
  char blink_phase;
  char edit_mode;      // 0 not editing, 1 editing with the cursor, 2 handheld popup
  char* buffer;        // heap, max_length + 3 bytes, only while editing
  EngInt32 cursor;
  EngInt32 max_length;  // 511 at reset, never more
  EngInt32 type;        // MWinButtonTextEditType
  void (*start_cb)();
  char clear_on_start, per_key_cb, hidden_letters, first_capital;
  EngInt32 registered_size;  // size of a registered string buffer (0: none)
};

struct MWinButtonList {
  EngInt32 pos;
  EngInt32 num_entries;
  MWIN_STR_CB str_cb;
  const ENG_CHAR** strings;
  char language;
  char open;
  EngInt32 first_shown, end_shown;
  EngInt32 highlighted, anchor;
  float open_top_y, open_height;
  float top_cap_y, top_cap_height;
  float bottom_cap_y, bottom_cap_height;
  float highlight_y;
  char more_above, more_below;
  float up_arrow_y, up_arrow_height, down_arrow_y, down_arrow_height;
  EngInt32 scroll_offset;
  EngInt32 auto_scroll_delay_ms;
  double open_time;
  float anchor_x, anchor_y;
  char touch_state;
};

struct MWinButtonCheckbox {
  char value;
  float text_end_x;
};

struct MWinButtonChoice {
  char arrows;
  EngInt32 selection;
  EngInt32 num_entries;
  MWIN_STR_CB str_cb;
  const ENG_CHAR** strings;
  char language;
  char highlight_callbacks;
  EngInt32 highlighted;
  char extra_width;
  float extra_width_multiplier;
};

struct MWinButtonPanel {
  char allow_no_pos;
  EngInt32 pos;
  EngInt32 anchor;
  char* selected;  // heap, num_entries + 1 bytes, multiple selection only
  EngInt32 num_entries;
  EngInt32 rows_per_page;
  char rows_mode;
  char multiple, toggle_on_press, show_selection;
  MWIN_STR_CB str_cb;
  const ENG_CHAR** strings;
  char language;
  void (*row_render_cb)(MWinButton*, Dimension*, MWinTextureState, int, void*);
  void* row_render_user;
  float display_pos;
  float row_height;
  EngInt32 max_string_length;
  char bar_shown;
  float text_width;
  float bar_x, bar_width, bar_y, bar_height, bar_right, bar_bottom;
  float thumb_x, thumb_width, thumb_top, thumb_bottom, thumb_height, thumb_height_unclamped;
  float track_top, track_bottom, track_length;
  ColourRGBA* entry_colours;  // heap, one per entry, made on first use
};

struct MWinButtonPicture {
  char state;  // 0 none, 2 animated picture, 4 + b texture with blending type b
  EngTexture* texture;
  EngPicture* picture;
  char tick;
  float rect_set;
  float left, top, right, bottom;
  float borders_set;
  float border_left, border_top, border_right, border_bottom;
};

struct MWinButtonPie {
  float value;
  float maximum;
  float colours[3][3];  // value sector, full disc, outer disc
  EngTriangleList* lists[3];
};

struct MWinButtonRange {
  float lower, upper;
  float low, high;
  float min_span;
  char auto_text;
  EngInt32 prefix_length;
  char changed_while_dragging;
  unsigned char drag_part;
  float drag_offset;
};
