// Shared types of the GUI toolkit: ids, enumerations, callback types, the
// callback record and the settings records, and the small id and area helpers.
#pragma once

#include <cstddef>

#include "EngDebug.h"
#include "EngTypes.h"
#include "MWinSeam.h"

class MWin;
class MWinDesktop;
class MWinCollection;
class MWinWindow;
class MWinGroup;
class MWinButton;
class MWinTextures;
class MWinFonts;
class MWinScreens;
class MWinCollectionController;
class EngTexture;
class EngFont;
class Game;

// Every GUI object is named by an id of at most 31 characters; empty = none.
enum { MWIN_ID_SIZE = 32 };
typedef char MWinID[MWIN_ID_SIZE];

#define MWIN_TEXBUT_DEFAULT "MWIN_TEXBUT_DEFAULT"
#define MWIN_TEXBUT_NONE "MWIN_TEXBUT_NONE"
#define MWIN_FONT_DEFAULT "MWIN_FONT_DEFAULT"
#define MWIN_FONT_NONE "MWIN_FONT_NONE"
#define MWIN_POPUP_COLLECTION_ID "MWIN_POPUP"

typedef int EngLayout;  // 0 desktop, 1..4 handheld and tablet layouts (never used here)
enum { ENG_NUM_LAYOUTS = 5 };

enum MWinSoundEvent {
  MWIN_SOUND_PRESS = 0,
  MWIN_SOUND_KEY = 1,
  MWIN_SOUND_SELECTION = 2,
  MWIN_SOUND_OVER = 3,
};

// A viewport rectangle in window pixels.
struct MWinViewportRect {
  float x, y, width, height;
};

typedef EngInt32 MWinMessageNum;
typedef EngInt32 MWinRenderStage;

enum MWinTextAlign { MWIN_ALIGN_LEFT = 0, MWIN_ALIGN_CENTRE = 1, MWIN_ALIGN_RIGHT = 2 };

enum MWinTextureState {
  MWIN_TEX_STATE_NONE = -1,
  MWIN_TEX_STATE_NORMAL = 0,
  MWIN_TEX_STATE_ACTIVE = 1,
  MWIN_TEX_STATE_PRESSED = 2,
  MWIN_TEX_STATE_DISABLED = 3,
};
constexpr int MWIN_NUM_TEX_STATES = 4;

enum MWinButtonType {
  MWIN_BT_INVALID = -1,
  MWIN_BT_PLAIN = 0,
  MWIN_BT_PUSH = 1,
  MWIN_BT_STATIC = 2,
  MWIN_BT_TEXT_EDIT = 3,
  MWIN_BT_HORZ_SCROLLBAR = 4,
  MWIN_BT_VERT_SCROLLBAR = 5,
  MWIN_BT_DISPLAY = 6,
  MWIN_BT_LIST = 7,
  MWIN_BT_CHECKBOX = 8,
  MWIN_BT_CHOICE = 9,
  MWIN_BT_PANEL = 10,
  MWIN_BT_COLOUR = 11,
  MWIN_BT_PIE = 12,
  MWIN_BT_GRAPH = 13,
  MWIN_BT_SCRIPT = 14,
  MWIN_BT_TAB_PANEL = 15,
  MWIN_BT_RANGE = 16,
  MWIN_BT_FRAME = 17,
  MWIN_BT_NUM_TYPES = 18,
};

enum MWinWindowType { MWIN_WINDOW_NORMAL = 0, MWIN_WINDOW_MODAL = 1 };

enum MWinClearMethod {
  MWIN_CLEAR_NONE = 0,
  MWIN_CLEAR_COLOUR = 1,
  MWIN_CLEAR_COLOUR_AND_DEPTH = 2,
  MWIN_CLEAR_BACKGROUND = 3,
};

// The record passed to every button callback; only the firing kind's fields are set.
struct MWinButtonCallbackInfo {
  MWinID button_id;
  MWinID window_id;
  MWinButton* button;
  char text_edit_key;
  char scrollbar;
  double scrollbar_pos;
  char list_state;
  EngInt32 list_pos;
  char checkbox_value;
  EngInt32 choice_entry;
  char choice_highlight;
  EngInt32 panel_activation;
  EngInt32 panel_pos;
  char panel_source;
  char colour;
  EngInt32 tab_panel_row;
  char tab_panel_flags[3];
  char range_dragging;
};

typedef void (*MWIN_BUTTON_CB)(MWin*, MWinButtonCallbackInfo*, int, int);
typedef void (*MWIN_BUTTON_CB_2)(MWin*, MWinButtonCallbackInfo*, int, int, void*);
typedef void (*MWIN_BUTTON_PLAIN_CB)();
typedef void (*MWIN_BUTTON_PLAIN_CB_2)(void*);
// The text of entry n of a choice, list or panel.
typedef const ENG_CHAR* (*MWIN_STR_CB)(int entry, MWinButton* button, void* user);

// The 67 layout metrics of one screen layout (floats unless stated).
struct MWinLayoutSettings {
  float title_bar_height;            // 0
  float title_text_margin;           // 1
  float title_button_width;          // 2
  float title_button_height;         // 3
  float title_button_margin;         // 4
  float title_button_y_offset;       // 5
  char title_buttons_swapped;        // 6
  char title_buttons_swapped_pad[3];
  float default_button_width;        // 7
  float default_button_height;       // 8
  float window_crop_margin_x;        // 9
  float window_crop_margin_y;        // 10
  float extra_vert_bar_width;        // 11
  float extra_vert_thumb_width;      // 12
  float extra_horz_bar_height;       // 13
  float extra_horz_thumb_height;     // 14
  float text_scale_x;                // 15
  float text_scale_y;                // 16
  float text_margin;                 // 17
  float text_margin_fraction;        // 18
  float two_line_offset;             // 19
  float panel_text_margin;           // 20
  float arrow_width;                 // 21
  float arrow_height;                // 22
  float arrow_margin;                // 23
  float horz_bar_height;             // 24
  float horz_thumb_length;           // 25
  float sidebar_width;               // 26
  float vert_thumb_length;           // 27
  float sidebar_total_width;         // 28
  float sidebar_min_thumb_height;    // 29
  float horz_scroll_margin;          // 30
  float vert_scroll_margin;          // 31
  float list_arrow_width;            // 32
  float list_arrow_height;           // 33
  float list_margin;                 // 34
  float checkbox_width;              // 35
  float checkbox_height;             // 36
  float checkbox_gap;                // 37
  float checkbox_margin;             // 38
  float choice_box_text_margin;      // 39
  float script_margin_x;             // 40
  float script_margin_y;             // 41
  float tab_heading_height;          // 42
  float tab_divider_width;           // 43
  float tab_divider_top_inset;       // 44
  float tab_divider_bottom_inset;    // 45
  float pie_outer_inset;             // 46
  float pie_inner_inset;             // 47
  float graph_inset;                 // 48
  float graph_line_thickness;        // 49
  float graph_axis_thickness;        // 50
  float graph_tick_thickness;        // 51
  float graph_tick_length;           // 52
  float range_value_53;              // 53
  float range_handle_width;          // 54
  float range_handle_allowance;      // 55
  float layout_value_56;             // 56
  float layout_value_57;             // 57
  float layout_value_58;             // 58
  EngInt32 colour_strip_border_width;   // 59
  EngInt32 colour_strip_border_height;  // 60
  float layout_value_61;             // 61
  float layout_value_62;             // 62
  float frame_heading_height;        // 63
  float frame_close_width;           // 64
  float frame_close_gap;             // 65
  float frame_close_margin_y;        // 66
};
static_assert(sizeof(MWinLayoutSettings) == 67 * 4, "67 four-byte values");
static_assert(offsetof(MWinLayoutSettings, default_button_width) == 7 * 4, "field 7");
static_assert(offsetof(MWinLayoutSettings, colour_strip_border_width) == 59 * 4, "field 59");
static_assert(offsetof(MWinLayoutSettings, frame_close_margin_y) == 66 * 4, "field 66");

// Field n of a layout record as a float (the two integer fields excepted).
float* MWinLayoutSettingsField(MWinLayoutSettings* s, int n);

struct MWinSettings {
  char controlled_from_main[4];
  char activate_collection_under_mouse;
  char activate_window_under_mouse;
  EngInt32 clear_method;
  char background_image_file[256];
  EngTexture* background_texture;
  char panel_back_flags[3];
  float disabled_text_alpha;
  char shrink_text_to_fit;
  char choice_box_style;
  char tab_panel_flags[4];
  char pie_flags[3];
  signed char pie_blend_type;
  float pie_colours[9];
  float graph_colours[9];
  char graph_style;
  char graph_frame;
  char graph_marks;
  float colour_strip_border[3];
  MWinLayoutSettings layout_settings[ENG_NUM_LAYOUTS];
};

// Id helpers. MWinCopyID refuses a null destination or source and a source of
// 32 characters or more (the destination is then unchanged).
char MWinCopyID(char* dst, const char* src);
char MWinIsIDEmpty(const char* id);
char MWinAreIDsTheSame(const char* a, const char* b);  // both non-empty and equal
const char* MWinDisplayID(const char* id);             // "(empty id)" for none

// Area helpers; a null pointer logs "Parameter Error" and gives null.
Dimension* MWinCopyArea(Dimension* dst, const Dimension* src);
Dimension* MWinSetArea(Dimension* dst, float x, float y, float w, float h);

// Keeps a band of width w centred when it shrinks to the widescreen ratio.
float MWinApplyWidescreenRatioToXPos(float x, float w);
float MWinUnapplyWidescreenRatioToXPos(float x, float w);
float MWinApplyNarrowscreenRatioToYPos(float y, float h);
