// Settings, layout metrics, widescreen adaptation and the small id and area
// helpers of the toolkit.
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinDesktop.h"

namespace {

// The layout fields that follow the window's widescreen ratio (horizontal sizes).
const int kWideFields[] = {1,  4,  11, 12, 17, 20, 21, 23, 26, 28, 32, 34, 35, 37, 38,
                           39, 40, 43, 49, 50, 51, 53, 54, 55, 56, 58, 61, 64, 65};

// W and H size the arrows, checkboxes and bars, M and M2 the margins. With W = 20 the sidebar
// takes 25 in total and the checkbox gap is 5; with H = 21 a range handle is 14 wide. The four
// fields under full are left as they are on a partial refill.
void FillLayoutDefaults(MWinLayoutSettings* s, float W, float H, float M, float M2, char full) {
  if (full) {
    s->title_bar_height = 30;
    s->title_text_margin = 7;
    s->default_button_width = 60;
    s->default_button_height = 20;
  }
  s->title_button_width = 50;
  s->title_button_height = 22;
  s->title_button_margin = 5;
  s->title_button_y_offset = 0;
  s->title_buttons_swapped = 0;
  std::memset(s->title_buttons_swapped_pad, 0, sizeof(s->title_buttons_swapped_pad));
  s->window_crop_margin_x = 3;
  s->window_crop_margin_y = 3;
  s->extra_vert_bar_width = 30;
  s->extra_vert_thumb_width = 28;
  s->extra_horz_bar_height = 30;
  s->extra_horz_thumb_height = 28;
  s->text_scale_x = 0;
  s->text_scale_y = 0;
  s->text_margin = M;
  s->text_margin_fraction = 0;
  s->two_line_offset = 10;
  s->panel_text_margin = 3;
  s->arrow_width = W;
  s->arrow_height = H;
  s->arrow_margin = M;
  s->horz_bar_height = H;
  s->horz_thumb_length = 2 * H;
  s->sidebar_width = W;
  s->vert_thumb_length = 2 * W;
  s->sidebar_total_width = 1.25f * W;
  s->sidebar_min_thumb_height = 3;
  s->horz_scroll_margin = M;
  s->vert_scroll_margin = M2;
  s->list_arrow_width = W;
  s->list_arrow_height = H;
  s->list_margin = M;
  s->checkbox_width = W;
  s->checkbox_height = H;
  s->checkbox_gap = 0.25f * W;
  s->checkbox_margin = M;
  s->choice_box_text_margin = 3;
  s->script_margin_x = 5;
  s->script_margin_y = 5;
  s->tab_heading_height = 20;
  s->tab_divider_width = 2;
  s->tab_divider_top_inset = 1;
  s->tab_divider_bottom_inset = 0;
  s->pie_outer_inset = 0;
  s->pie_inner_inset = 0.05f;
  s->graph_inset = 0;
  s->graph_line_thickness = 4;
  s->graph_axis_thickness = 2;
  s->graph_tick_thickness = 2;
  s->graph_tick_length = 8;
  s->range_value_53 = 2 * H / 3;
  s->range_handle_width = 2 * H / 3;
  s->range_handle_allowance = 2 * H;
  s->layout_value_56 = 0;
  s->layout_value_57 = 0;
  s->layout_value_58 = 1;
  s->colour_strip_border_width = 2;
  s->colour_strip_border_height = 2;
  s->layout_value_61 = 12;
  s->layout_value_62 = 4;
  s->frame_heading_height = 30;
  s->frame_close_width = 30;
  s->frame_close_gap = 3;
  s->frame_close_margin_y = 5;
}

}  // namespace

// Treats the struct as 4-byte slots, so n = 10 is the float at byte 40, and moving a field in the
// struct shifts every later number. Null comes back for a bad n and for slots 6, 59 and 60;
// UpdateLayoutSettings uses the result unchecked, so kWideFields must not list those.
float* MWinLayoutSettingsField(MWinLayoutSettings* s, int n) {
  if (!s || n < 0 || n >= 67 || n == 6 || n == 59 || n == 60) return nullptr;
  return reinterpret_cast<float*>(reinterpret_cast<char*>(s) + n * 4);
}

// A full setup wipes settings_ first, so a field not named below ends up as 0. With full off, just
// the layout fields are refilled and the rest of settings_ survives. Both end by rebuilding the
// scaled copies.
void MWin::SetupStandardSettings(char full) {
  if (full) {
    std::memset(&settings_, 0, sizeof(settings_));
    for (char& c : settings_.controlled_from_main) c = 1;
    settings_.activate_collection_under_mouse = 1;
    settings_.activate_window_under_mouse = 1;
    settings_.clear_method = MWIN_CLEAR_NONE;
    settings_.background_image_file[0] = 0;
    settings_.background_texture = nullptr;
    settings_.disabled_text_alpha = 1;
    settings_.shrink_text_to_fit = 1;
    settings_.choice_box_style = 2;
    for (char& c : settings_.tab_panel_flags) c = 1;
    for (char& c : settings_.pie_flags) c = 1;
    settings_.pie_blend_type = -1;
    const float pie[9] = {0.8f, 0.3984f, 0.3984f, 0.3984f, 0.8f, 0.3984f, 0, 0, 0};
    std::memcpy(settings_.pie_colours, pie, sizeof(pie));
    const float graph[9] = {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 1, 1, 1};
    std::memcpy(settings_.graph_colours, graph, sizeof(graph));
    settings_.graph_style = 0;
    settings_.graph_frame = 1;
    settings_.graph_marks = 1;
  }
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    FillLayoutDefaults(&settings_.layout_settings[l], std_button_w_, std_button_h_, std_margin_,
                       std_margin2_, full);
  }
  UpdateLayoutSettings();
}

// Sizes must be above 0 and margins may be 0; any other value keeps the present one, so -1 skips a
// parameter. The refill overwrites layout fields that were changed by hand, apart from the four
// that need a full setup.
void MWin::SetStandardButtonsWidthAndHeightAndMargins(float w, float h, float m, float m2) {
  if (w > 0) std_button_w_ = w;
  if (h > 0) std_button_h_ = h;
  if (m >= 0) std_margin_ = m;
  if (m2 >= 0) std_margin2_ = m2;
  SetupStandardSettings(0);
}

void MWin::SetControlledFromMainSettings(char a, char b, char c, char d) {
  settings_.controlled_from_main[0] = a;
  settings_.controlled_from_main[1] = b;
  settings_.controlled_from_main[2] = c;
  settings_.controlled_from_main[3] = d;
}

void MWin::GetSettings(MWinSettings* out) const {
  if (out) *out = settings_;
}

// The scaled copies in current_layout_settings_ keep their old values until UpdateLayoutSettings
// next runs, for instance through SetScreenLayout.
void MWin::SetSettings(const MWinSettings* in) {
  if (in) settings_ = *in;
}

// Hands out the scaled copy, so a change written through the pointer is lost at the next
// UpdateLayoutSettings. A bad layout number gives layout 0, never null.
MWinLayoutSettings* MWin::GetLayoutSettingsOf(EngLayout layout) {
  if (layout < 0 || layout >= ENG_NUM_LAYOUTS) layout = 0;
  return &current_layout_settings_[layout];
}

// Each run starts again from the unscaled settings_. Scaling the copies in place would compound:
// two updates at ratio 0.75 would leave 0.5625 of the width.
void MWin::UpdateLayoutSettings() {
  float r = MWinSeamWidescreenRatio();
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    MWinLayoutSettings* s = &current_layout_settings_[l];
    *s = settings_.layout_settings[l];
    if (!widescreen_adjust_ || r == 1.0f) continue;
    for (int f : kWideFields) *MWinLayoutSettingsField(s, f) *= r;
    // This width is rounded after scaling, so it can't go through the float loop: 2 at ratio 0.6
    // is 1.2 before rounding.
    s->colour_strip_border_width =
        EngMathRound(static_cast<float>(s->colour_strip_border_width) * r);
  }
}

// The active collection is deactivated while the old layout still holds and activated again once
// all collections have switched. A bad layout number is reported and replaced by 0.
void MWin::SetScreenLayout(EngLayout layout) {
  if (layout < 0 || layout >= ENG_NUM_LAYOUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid screen layout %d", layout);
    layout = 0;
  }
  UpdateLayoutSettings();
  MWinCollection* active = desktop_ ? desktop_->GetActiveCollection() : nullptr;
  if (active) active->Deactivate();
  layout_ = layout;
  if (desktop_) {
    for (MWinCollection* c = desktop_->GetFirstCollection(); c; c = c->GetNext()) {
      c->SetScreenLayout(layout);
    }
  }
  // Looked up again because the collection may have left the desktop since it was deactivated.
  if (active && desktop_ && desktop_->ContainsCollection(active)) active->Activate();
}

void MWin::UpdateOrientation() { SetScreenLayout(0); }

// ---- id and area helpers ----

char MWinCopyID(char* dst, const char* src) {
  if (!dst) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Dest ID");
    return 0;
  }
  if (!src) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Source ID");
    return 0;
  }
  // The length must stay below MWIN_ID_SIZE to leave room for the closing zero. On failure dst is
  // untouched.
  if (std::strlen(src) >= MWIN_ID_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Source string Too Long <%s>", src);
    return 0;
  }
  // memmove allows the two ids to overlap.
  std::memmove(dst, src, std::strlen(src) + 1);
  return 1;
}

char MWinIsIDEmpty(const char* id) { return !id || !id[0]; }

// An empty or null id matches nothing, not even another empty id.
char MWinAreIDsTheSame(const char* a, const char* b) {
  if (MWinIsIDEmpty(a) || MWinIsIDEmpty(b)) return 0;
  return std::strncmp(a, b, MWIN_ID_SIZE) == 0;
}

const char* MWinDisplayID(const char* id) { return MWinIsIDEmpty(id) ? "(empty id)" : id; }

Dimension* MWinCopyArea(Dimension* dst, const Dimension* src) {
  if (!dst || !src) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameter Error");
    return nullptr;
  }
  *dst = *src;
  return dst;
}

Dimension* MWinSetArea(Dimension* dst, float x, float y, float w, float h) {
  if (!dst) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameter Error");
    return nullptr;
  }
  *dst = Dimension{x, y, w, h};
  return dst;
}

// Shifts x so that an item narrowed to r * w stays centred in its old width: x = 10, w = 100 and r
// = 0.75 give 22.5.
float MWinApplyWidescreenRatioToXPos(float x, float w) {
  float r = MWinSeamWidescreenRatio();
  if (r == 1.0f) return x;
  return x + (w - r * w) / 2;
}

// The exact inverse for the same w: 22.5 goes back to 10.
float MWinUnapplyWidescreenRatioToXPos(float x, float w) {
  float r = MWinSeamWidescreenRatio();
  if (r == 1.0f) return x;
  return x - (w - r * w) / 2;
}

// The same centring for heights: y = 20, h = 50 and r = 0.8 give 25.
float MWinApplyNarrowscreenRatioToYPos(float y, float h) {
  float r = MWinSeamNarrowscreenRatio();
  if (r == 1.0f) return y;
  return y + (h - r * h) / 2;
}
