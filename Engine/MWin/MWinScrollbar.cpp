/*
 * Turns mouse, wheel, key and bound-variable input into one position value and draws the thumb
 * where that value falls on the track. Apart from setting a range, which puts the position at the
 * minimum directly, changes go through SetPosDouble, which updates the text, the variable and the
 * callback in that order. GetThumbStart maps value to screen and GetXPosFromScreen maps back, so
 * the two must stay inverses of each other. One set of code serves both directions, with
 * IsHorizontal choosing the axis and the layout sizes. A callback may destroy the scrollbar, hence
 * the existence checks around several calls. Set the range before binding a variable.
 */
#include "MWinScrollbar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {
// e - 1, the factor that makes log(1 + factor * t) run from exactly 0 to 1 while t runs from 0 to
// 1.
const double kEMinus1 = 1.718281828459045;
}

MWinScrollbar::MWinScrollbar(MWin* mwin, const char* id, MWinGroup* group, MWinButtonType kind, const char* texbut,
                             const ENG_CHAR* text, float x, float y, float w, float h)
    : MWinButton(mwin, id, group, kind, texbut, text, x, y, w, h) {
  prefix_[0] = 0;
  Reset();
}

MWinScrollbar::~MWinScrollbar() = default;

// Restores the range, steps, text mode, snapping and arrows, but leaves the variable binding,
// ready_ and a drag in progress as they are.
void MWinScrollbar::Reset() {
  pos_ = 0;
  min_ = 0;
  max_ = 100;
  page_ = 10;
  line_ = 1;
  log_scale_ = 0;
  log_base_ = 1;
  auto_text_ = 0;
  prefix_length_ = 0;
  prefix_[0] = 0;
  auto_mult_ = 1;
  brackets_ = 0;
  changed_while_dragging_ = 0;
  snap_ = 0;
  left_arrow_shown_ = right_arrow_shown_ = 0;
}

void MWinScrollbar::DoSetValuesDouble(double min, double max, double page, double line) {
  if (min > max) return;
  min_ = min;
  max_ = max;
  page_ = page > 0 ? page : (max - min) / 10;
  line_ = line > 0 ? line : (max - min) / 100;
  pos_ = min;
  // The mouse move and press-cancel handlers do nothing until a range has been accepted and this
  // flag is set.
  ready_ = 1;
}

// The default steps are worked out in float before widening, so 0..1 gives a page of 0.1f rather
// than the double 0.1.
void MWinScrollbar::SetValuesFloat(float min, float max, float page, float line) {
  if (min > max) return;
  float p = page > 0 ? page : (max - min) / 10.0f;
  float l = line > 0 ? line : (max - min) / 100.0f;
  DoSetValuesDouble(min, max, p, l);
}

// Integer division drops the remainder: 0..250 with both steps 0 gives a page of 25 and a line of
// 2.
void MWinScrollbar::SetValuesLong(int min, int max, int page, int line) {
  if (min > max) return;
  int p = page == 0 ? (max - min) / 10 : page;
  int l = line == 0 ? (max - min) / 100 : line;
  min_ = min;
  max_ = max;
  page_ = p;
  line_ = l;
  pos_ = min;
  ready_ = 1;
}

// Rounds to a whole number of steps by scaling up, rounding and scaling back: 3.14159 with a step
// of 0.01f becomes 314, then about 3.14. The exact float comparisons work because a step set from
// the same float literal has the same bits. A vertical bar has no steps of 0.0001 or 10.
double MWinScrollbar::ApplySnap(double v) {
  if (snap_ <= 0) return v;
  if (snap_ == 1.0f) return EngMathRoundDouble(v);
  if (snap_ == 0.1f) return EngMathRoundDouble(v * 10) * static_cast<double>(snap_);
  if (snap_ == 0.01f) return EngMathRoundDouble(v * 100) * static_cast<double>(snap_);
  if (snap_ == 0.001f) return EngMathRoundDouble(v * 1000) * static_cast<double>(snap_);
  if (IsHorizontal() && snap_ == 0.0001f) return EngMathRoundDouble(v * 10000) * static_cast<double>(snap_);
  if (IsHorizontal() && snap_ == 10.0f) return EngMathRoundDouble(v / 10) * 10.0;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported snap value %f", snap_);
  // Turning snapping off here means an unsupported step is reported once and not on every later
  // change.
  snap_ = 0;
  return v;
}

void MWinScrollbar::SetPosDouble(double value, char dragging, char force, char callback) {
  if (kind_ != MWIN_BT_HORZ_SCROLLBAR && kind_ != MWIN_BT_VERT_SCROLLBAR) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a scrollbar [%s]", m_id);
    return;
  }
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  auto call = [&](double v) {
    if (!callback || !HasCallback()) return;
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.scrollbar = dragging;
    info.scrollbar_pos = v;
    CallCallback(&info);
  };
  // The comparison uses the clamped but not yet snapped value. At position 3 with a step of 1, a
  // request for 3.2 therefore takes the full path below and lands on 3 again, with a callback.
  if (!force && value == pos_) {
    call(value);
    return;
  }
  pos_ = ApplySnap(value);
  UpdateText();
  if (var_ptr_) {
    switch (var_type_) {
      case MWIN_VAR_CHAR: {
        int r = EngMathRoundDouble(pos_);
        // The signed range is kept symmetric, so -128 is never stored.
        if (r < -127) r = -127;
        if (r > 127) r = 127;
        *static_cast<char*>(var_ptr_) = static_cast<char>(r);
        break;
      }
      case MWIN_VAR_UCHAR: {
        int r = EngMathRoundDouble(pos_);
        if (r < 0) r = 0;
        if (r > 255) r = 255;
        *static_cast<unsigned char*>(var_ptr_) = static_cast<unsigned char>(r);
        break;
      }
      case MWIN_VAR_INT:
      case MWIN_VAR_LONG:
        *static_cast<int*>(var_ptr_) = EngMathRoundLong(pos_ / var_mult_int_);
        break;
      case MWIN_VAR_ULONG:
        *static_cast<unsigned*>(var_ptr_) = static_cast<unsigned>(EngMathRoundLong(pos_ / var_mult_int_));
        break;
      case MWIN_VAR_FLOAT:
        *static_cast<float*>(var_ptr_) =
            static_cast<float>(var_mult_float_ > 0 ? pos_ / var_mult_float_ : pos_);
        break;
      default:
        break;
    }
  }
  if (mwin_) mwin_->RenderNeeded();
  // The callback may delete this object, so members are touched afterwards only if the check
  // passes. Slot 1 is used because HandleKeyDown and Deactivate hold slot 0 open while they call
  // into here.
  FillStillExistsCheckInfo(1);
  call(pos_);
  if (dragging && DoWeStillExist(1)) changed_while_dragging_ = 1;
}

// Pulls the variable's value into the position. SetPosDouble clamps it, and when the position
// changes it also writes the clamped result back to the variable.
void MWinScrollbar::SetFromVariable(char cb) {
  if (!var_ptr_) return;
  double v;
  switch (var_type_) {
    case MWIN_VAR_CHAR: v = *static_cast<char*>(var_ptr_); break;
    case MWIN_VAR_UCHAR: v = *static_cast<unsigned char*>(var_ptr_); break;
    case MWIN_VAR_INT:
    case MWIN_VAR_LONG: v = static_cast<double>(*static_cast<int*>(var_ptr_)) * var_mult_int_; break;
    case MWIN_VAR_ULONG: v = static_cast<double>(*static_cast<unsigned*>(var_ptr_)) * var_mult_int_; break;
    case MWIN_VAR_FLOAT: v = static_cast<double>(*static_cast<float*>(var_ptr_)) * var_mult_float_; break;
    default: return;
  }
  SetPosDouble(v, 0, 0, cb);
}

// Like the other Register methods, takes over the variable's value as soon as the base class
// accepts the binding. The value is clamped to the range in force at that moment, and a range set
// later moves the position to its minimum without reading the variable.
char MWinScrollbar::RegisterCharVariable(char* v, char cb) {
  if (!MWinButton::RegisterCharVariable(v)) return 0;
  SetFromVariable(cb);
  return 1;
}
char MWinScrollbar::RegisterUnsignedCharVariable(unsigned char* v, char cb) {
  if (!MWinButton::RegisterUnsignedCharVariable(v)) return 0;
  SetFromVariable(cb);
  return 1;
}
char MWinScrollbar::RegisterIntVariable(int* v, int mult, char cb) {
  if (!MWinButton::RegisterIntVariable(v, mult)) return 0;
  SetFromVariable(cb);
  return 1;
}
char MWinScrollbar::RegisterLongVariable(int* v, int mult, char cb) {
  if (!MWinButton::RegisterLongVariable(v, mult)) return 0;
  SetFromVariable(cb);
  return 1;
}
char MWinScrollbar::RegisterUnsignedLongVariable(unsigned* v, unsigned mult, char cb) {
  if (!MWinButton::RegisterUnsignedLongVariable(v, mult)) return 0;
  SetFromVariable(cb);
  return 1;
}
char MWinScrollbar::RegisterFloatVariable(float* v, float mult, char cb) {
  if (!MWinButton::RegisterFloatVariable(v, mult)) return 0;
  SetFromVariable(cb);
  return 1;
}
void MWinScrollbar::UpdateFromRegisteredVariable(char cb) { SetFromVariable(cb); }

void MWinScrollbar::SetAutoTextFloat(char on, int places, char keep_text, float mult, char brackets) {
  int max_places = IsHorizontal() ? 4 : 3;
  if (places > max_places) DebugErrorAlt(__PRETTY_FUNCTION__, "Decimal places=%d not supported", places);
  // Stores places + 1 so that 0 can mean off: 2 places give mode 3, which prints "%.2f". A
  // negative or too large count falls back to mode 1, no decimals.
  auto_text_ = on ? static_cast<char>(places < 0 || places > max_places ? 1 : places + 1) : 0;
  auto_mult_ = mult == 0 ? 1 : mult;
  brackets_ = IsHorizontal() ? brackets : 1;
  prefix_length_ = 0;
  prefix_[0] = 0;
  // The current text must be saved as the prefix before UpdateText replaces it with prefix and
  // value.
  if (keep_text && HasText(0)) {
    EngSafeStrcpy(prefix_, GetTextP(0), sizeof(prefix_));
    prefix_length_ = static_cast<EngInt32>(std::strlen(prefix_));
  }
  UpdateText();
}

void MWinScrollbar::SetAutoText(char on, char keep_text, char brackets) {
  if (!IsHorizontal()) return;
  SetAutoTextFloat(on, 0, keep_text, 1, brackets);
  // Mode 100 prints the position cast to int, so 2.7 shows as 2 where the "%.0f" of mode 1 would
  // show 3. The float setter is called first only to set up the prefix and brackets, so the text
  // has to be built again here.
  if (on) auto_text_ = 100;
  UpdateText();
}

void MWinScrollbar::UseLogScale(char on, float base) {
  if (!IsHorizontal()) return;
  log_scale_ = on;
  log_base_ = base;
  if (base != 1) DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("NIMP")));
}

void MWinScrollbar::UpdateText() {
  if (!auto_text_) return;
  char buf[MWIN_MAX_TEXT_LENGTH + 40];
  const char* fmts[6][3] = {{"%.0f", "%s %.0f", "%s [%.0f]"}, {"%.0f", "%s %.0f", "%s [%.0f]"},
                            {"%.1f", "%s %.1f", "%s [%.1f]"}, {"%.2f", "%s %.2f", "%s [%.2f]"},
                            {"%.3f", "%s %.3f", "%s [%.3f]"}, {"%.4f", "%s %.4f", "%s [%.4f]"}};
  // Picks the format column: value alone, prefix and value, or prefix with the value in brackets.
  // Prefix "Speed", mode 2 and value 3.14159 with brackets give "Speed [3.1]".
  int col = prefix_length_ == 0 ? 0 : (brackets_ ? 2 : 1);
  if (auto_text_ == 100) {
    const char* f = col == 0 ? "%d" : col == 1 ? "%s %d" : "%s [%d]";
    if (col == 0) {
      std::snprintf(buf, sizeof(buf), f, static_cast<int>(pos_));
    } else {
      std::snprintf(buf, sizeof(buf), f, prefix_, static_cast<int>(pos_));
    }
  } else {
    int mode = auto_text_;
    if (mode < 1 || mode > 5 || (!IsHorizontal() && mode > 4)) mode = 1;
    double v = IsHorizontal() ? pos_ * auto_mult_ : static_cast<double>(static_cast<float>(pos_) * auto_mult_);
    if (col == 0) {
      std::snprintf(buf, sizeof(buf), fmts[mode][0], v);
    } else {
      std::snprintf(buf, sizeof(buf), fmts[mode][col], prefix_, v);
    }
  }
  SetText(buf);
}

float MWinScrollbar::ThumbSize() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return 0;
  return IsHorizontal() ? ls->horz_thumb_length * GetAutoResizeScaleX() : ls->vert_thumb_length;
}

float MWinScrollbar::TrackStart() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return 0;
  float start = IsHorizontal() ? actual_.x + ls->horz_scroll_margin : actual_.y + ls->vert_scroll_margin;
  if (left_arrow_shown_) start += ls->arrow_width;
  return start;
}

// The distance the thumb's leading edge can travel, which is why the thumb's own size is taken
// off. A bar 200 wide with a thumb of 20 and margins of 5 leaves 170, so at the maximum the thumb
// covers 175..195 and stops at the margin.
float MWinScrollbar::TrackLength() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return 0;
  float len = IsHorizontal() ? actual_.width - ThumbSize() - 2 * ls->horz_scroll_margin
                             : actual_.height - ThumbSize() - 2 * ls->vert_scroll_margin;
  if (left_arrow_shown_) len -= 2 * ls->arrow_width;
  return len;
}

float MWinScrollbar::GetThumbStart() const {
  float s = TrackStart();
  // An empty range would divide by zero below, so the thumb rests at the start of the track.
  if (max_ == min_) return s;
  double f = pos_ - min_;
  if (IsHorizontal() && log_scale_ && min_ < max_) {
    double t = (pos_ - min_) / (max_ - min_);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    // The logarithmic curve spreads out the low values: halfway through the range, t = 0.5 gives
    // log(1.859), about 0.62 of the track.
    f = t == 0 ? 0 : std::log(1 + kEMinus1 * t) * (max_ - min_);
  }
  return s + static_cast<float>(f * TrackLength() / (max_ - min_));
}

float MWinScrollbar::GetThumbLength() const { return ThumbSize(); }

// Treats x as the thumb's centre, hence the half thumb taken off. With the 200 wide bar above,
// range 0..100 and x 100 units from its left edge, (100 - 10 - 5) / 170 gives 50.
double MWinScrollbar::GetXPosFromScreen(float x) const {
  float len = TrackLength();
  if (len == 0) return 0;
  float lo = IsHorizontal() ? actual_.x : actual_.y;
  float size = IsHorizontal() ? actual_.width : actual_.height;
  double v = min_ + (x - ThumbSize() / 2 - TrackStart()) * (max_ - min_) / len;
  // Over the margins and arrows the value is held at the nearest end. Beyond the bar a linear
  // value may leave the range, and SetPosDouble clamps it during a drag.
  if (x >= lo && v < min_) v = min_;
  if (x < lo + size && v > max_) v = max_;
  if (IsHorizontal() && log_scale_ && min_ < max_) {
    double t = (v - min_) / (max_ - min_);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    // Inverse of the curve in GetThumbStart: t = 0.62 gives (1.859 - 1) / 1.718, back to 0.5.
    v = t == 0 ? min_ : min_ + (std::exp(t) - 1) / kEMinus1 * (max_ - min_);
  }
  return v;
}

// Only the sign of direction counts. A page that would pass an end is cut to that end by the clamp
// in SetPosDouble.
void MWinScrollbar::Jump(int direction) {
  double v = direction > 0 ? pos_ + page_ : pos_ - page_;
  SetPosDouble(v, 0, 0, 1);
}

// Here "up" means towards the maximum. Unlike Jump, a step that would pass the end is not taken:
// at 95 with a line of 10 and a maximum of 100 the position stays at 95.
void MWinScrollbar::ArrowPress(char up) {
  if (up) {
    if (pos_ + line_ <= max_) SetPosDouble(pos_ + line_, 0, 0, 1);
  } else {
    if (pos_ - line_ >= min_) SetPosDouble(pos_ - line_, 0, 0, 1);
  }
}

// Both flags are cleared before the closing callback, since that callback may re-enter or delete
// the scrollbar. Passing the unchanged position makes SetPosDouble only call back, with dragging
// 0.
void MWinScrollbar::DraggingOver() {
  drag_state_ = 0;
  if (changed_while_dragging_) {
    changed_while_dragging_ = 0;
    SetPosDouble(pos_, 0, 0, 1);
  }
}

char MWinScrollbar::HandleMouseButtonPressed(char button, char down, char c) {
  if (!ShouldHandleMouseButtonPressed(button, down, c)) {
    // A release the base class would not give to this button, such as one outside the bar, must
    // still end a running drag.
    if (ready_ && (!down || button != 0) && drag_state_) {
      DraggingOver();
      return 1;
    }
    return 0;
  }
  if (!down || button != 0) {
    char was = drag_state_ != 0;
    if (was) DraggingOver();
    return was;
  }
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls || !mwin_) return 0;
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  float p = IsHorizontal() ? px : py;
  float lo = IsHorizontal() ? actual_.x : actual_.y;
  float size = IsHorizontal() ? actual_.width : actual_.height;
  if (p < lo || p > lo + size) return 0;
  float a = ls->arrow_width, off = ls->arrow_margin;
  if (left_arrow_shown_ && p >= lo + off && p <= lo + off + a) {
    ArrowPress(0);
    return 1;
  }
  if (right_arrow_shown_ && p <= lo + size - off && p >= lo + size - off - a) {
    ArrowPress(1);
    return 1;
  }
  float ts = GetThumbStart(), tl = ThumbSize();
  if (p >= ts && p <= ts + tl) {
    drag_state_ = 1;
    // Remembers how far from the thumb's centre it was gripped, so it does not jump on the first
    // move. On a thumb at 100..120 a press at 115 stores 5, and HandleMouseMove subtracts it
    // again.
    grab_ = p - (ts + tl / 2);
    last_drag_pointer_ = p;
    return 1;
  }
  double v = GetXPosFromScreen(p);
  if (v < min_ || v > max_) return 0;
  // A press on the bare track moves one page towards the pointer, not straight to it.
  SetPosDouble(v > pos_ ? pos_ + page_ : pos_ - page_, 0, 0, 1);
  return 1;
}

// The second press of a fast pair counts as an ordinary press, so quick clicks on an arrow or the
// track each take a step.
char MWinScrollbar::HandleMouseButtonDoubleClicked(char button) {
  return HandleMouseButtonPressed(button, 1, 0);
}

void MWinScrollbar::HandleMouseButtonPressCanceled() {
  if (!ready_) return;
  pressed = 0;
  if (drag_state_) DraggingOver();
}

void MWinScrollbar::HandleMouseMove() {
  if (!ready_ || !shown || !drag_state_ || !mwin_) return;
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  float p = IsHorizontal() ? px : py;
  // The same pointer position reported again (several layers pass a move on)
  // is not a move.
  if (p == last_drag_pointer_) return;
  last_drag_pointer_ = p;
  SetPosDouble(GetXPosFromScreen(p - grab_), 1, 0, 1);
  if (mwin_) mwin_->RenderNeeded();
}

char MWinScrollbar::HandleMouseWheel(int amount) {
  if (!ShouldHandleMouseWheel()) return 0;
  double before = pos_;
  MWin* mw = mwin_;
  int n = amount > 0 ? amount : -amount;
  // A positive amount steps towards the minimum, one line per unit, and each step taken makes its
  // own callback.
  for (int i = 0; i < n; i++) ArrowPress(amount > 0 ? 0 : 1);
  if (pos_ != before && mw) mw->PlaySound(MWIN_SOUND_KEY);
  return 1;
}

char MWinScrollbar::HandleKeyDown(int key) {
  if (!ShouldHandleKeyDown()) return 0;
  // The directions differ between the bars: +1 line up, -1 line down,
  // +2 page up, -2 page down.
  int move = 0;
  char h = IsHorizontal();
  switch (key) {
    case MWIN_KEY_LEFT: move = h ? -1 : -2; break;
    case MWIN_KEY_RIGHT: move = h ? 1 : 2; break;
    case MWIN_KEY_UP: move = h ? -2 : -1; break;
    case MWIN_KEY_DOWN: move = h ? 2 : 1; break;
    case MWIN_KEY_PAGE_UP: move = -2; break;
    case MWIN_KEY_PAGE_DOWN: move = 2; break;
    default: return PostHandleKeyDown(key, 0);
  }
  FillStillExistsCheckInfo(0);
  if (move == 1 || move == -1) {
    ArrowPress(move > 0);
  } else {
    Jump(move);
  }
  // After the callback the object may be gone, so the key is reported as handled without touching
  // any member.
  if (!DoWeStillExist(0)) return 1;
  return PostHandleKeyDown(key, 1);
}

char MWinScrollbar::KeepFocusOnMouseMove() { return ShouldKeepFocusOnMouseMove() && drag_state_; }

void MWinScrollbar::Deactivate() {
  if (drag_state_) {
    FillStillExistsCheckInfo(0);
    // The drag is closed first so its final callback comes before the base class deactivates the
    // button, which is skipped if that callback deleted it.
    DraggingOver();
    if (!DoWeStillExist(0)) return;
  }
  MWinButton::Deactivate();
}

void MWinScrollbar::Render() {
  // The final RestoreAfterRenderAreaCrop belongs to a successful PrepareForRender, so any new exit
  // after this line must restore too.
  if (!on_screen_ || !PrepareForRender()) return;
  MWinTextures* tex = mwin_ ? mwin_->GetTextures() : nullptr;
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinTextureState state = GetRenderState();
  RenderBack(state);
  if (tex && ls) {
    const ColourRGBA* tint = colour_state_ ? &colour_ : nullptr;
    float a = ls->arrow_width, off = ls->arrow_margin;
    if (IsHorizontal()) {
      float bh = ls->horz_bar_height * GetAutoResizeScaleY();
      float y = actual_.y + (actual_.height - bh) / 2;
      if (left_arrow_shown_) {
        tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_LEFT_ARROW), state, actual_.x + off,
                               actual_.y + (actual_.height - ls->horz_bar_height) / 2, a, ls->horz_bar_height, tint);
        tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_RIGHT_ARROW), state,
                               actual_.x + actual_.width - off - a,
                               actual_.y + (actual_.height - ls->horz_bar_height) / 2, a, ls->horz_bar_height, tint);
      }
      // Drawn after the background and arrows and before the text, so the value stays readable on
      // top of the thumb.
      tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_SCROLL_BUTTON), MWIN_TEX_STATE_NORMAL,
                             GetThumbStart(), y, ThumbSize(), bh, tint);
    } else {
      float bw = ls->sidebar_width * MWinSeamWidescreenRatio();
      float x = actual_.x + (actual_.width - bw) / 2;
      if (left_arrow_shown_) {
        tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_LEFT_ARROW), state, x, actual_.y + off, bw, a,
                               tint);
        tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_RIGHT_ARROW), state, x,
                               actual_.y + actual_.height - off - a, bw, a, tint);
      }
      tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BUTTON), MWIN_TEX_STATE_NORMAL, x,
                             GetThumbStart(), bw, ThumbSize(), tint);
    }
  }
  RenderText(state);
  RestoreAfterRenderAreaCrop();
}
