// Three small facilities of the button: a picture over any button's back,
// the pie (kind 12) and the two-handle range (kind 16).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDevice.h"
#include "MWinTextures.h"

// ---- picture ----

void MWinButton::PictureReset() {
  // The state is 0 for nothing, 2 for a picture object and 4 plus the blend type for a texture.
  // The other methods rely on these values.
  picture_.state = 0;
  // Only the pointers are dropped. The texture and picture are not freed here, so they remain the
  // caller's to release.
  picture_.texture = nullptr;
  picture_.picture = nullptr;
  picture_.tick = 0;
  picture_.rect_set = 0;
  picture_.borders_set = 0;
}

// Replaces whatever was attached. A null texture also removes the present one and returns 0.
// Borders set earlier are kept, but the texture rectangle goes back to the full image.
char MWinButton::PictureAttachTextureToButton(EngTexture* tex, char blend) {
  if (!tex) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture");
    PictureReset();
    return 0;
  }
  // A texture that is not loaded gets a message only and is attached all the same.
  if (MWinDeviceOn() && !MWinDeviceTextureOk(tex)) DebugErrorAlt(__PRETTY_FUNCTION__, "Warning: texture is not loaded");
  picture_.state = static_cast<char>(4 + blend);
  picture_.texture = tex;
  picture_.picture = nullptr;
  picture_.rect_set = 0;
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

// Same rules as for a texture, with state 2 and no blend type. The tick flag decides whether
// PictureTick advances the picture.
char MWinButton::PictureAttachPictureToButton(EngPicture* pic, char tick) {
  if (!pic) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No picture");
    PictureReset();
    return 0;
  }
  picture_.state = 2;
  picture_.picture = pic;
  picture_.tick = tick;
  picture_.texture = nullptr;
  picture_.rect_set = 0;
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

// States 0 and 2 have no blend type, so a texture must be attached first. No redraw is requested,
// so the change shows at the next draw.
void MWinButton::PictureSetBlendType(char blend) {
  if (picture_.state <= 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No picture attached.");
    return;
  }
  picture_.state = static_cast<char>(4 + blend);
}

// Coordinates are fractions of the texture, 0 to 1 being all of it. Call this after attaching,
// because attaching clears rect_set.
char MWinButton::PictureSetTextureCoordinates(float left, float top, float right, float bottom) {
  if (picture_.state <= 2 || !picture_.texture || (MWinDeviceOn() && !MWinDeviceTextureOk(picture_.texture))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture Not Ok");
    return 0;
  }
  picture_.rect_set = 1;
  picture_.left = left;
  picture_.top = top;
  picture_.right = right;
  picture_.bottom = bottom;
  return 1;
}

// The arguments are percentages, but distances are stored: a left of 5 on a button 200 wide is
// kept as 10. They do not follow a later change of size, so they must then be set again.
void MWinButton::PictureSetBorders(float left, float top, float right, float bottom) {
  picture_.borders_set = 1;
  picture_.border_left = left * actual_.width / 100;
  picture_.border_top = top * actual_.height / 100;
  picture_.border_right = right * actual_.width / 100;
  picture_.border_bottom = bottom * actual_.height / 100;
}

// Advances an attached picture only if it was attached with tick set, and returns 1 when it did
// so.
char MWinButton::PictureTick() {
  if (picture_.state != 2 || !picture_.picture || !picture_.tick) return 0;
  MWinDeviceTickPicture(picture_.picture);
  return 1;
}

// Returns 1 if something was drawn. The borders shrink the area from both sides, so the width
// loses left and right together.
char MWinButton::PictureDraw() {
  if (!MWinDeviceOn() || !picture_.state) return 0;
  Dimension area = actual_;
  if (picture_.borders_set) {
    area.x += picture_.border_left;
    area.y += picture_.border_top;
    area.width -= picture_.border_left + picture_.border_right;
    area.height -= picture_.border_top + picture_.border_bottom;
  }
  if (picture_.state == 2) {
    // -1 tells the device that the button has no colour of its own, as opposed to an alpha of 0.
    MWinDeviceDrawPicture(picture_.picture, &area, colour_state_ ? colour_.a : -1.0f);
    return 1;
  }
  ColourRGBA c = colour_state_ ? colour_ : ColourRGBA{1, 1, 1, 1};
  if (picture_.rect_set) {
    // The device receives the stored state, with its offset of 4, and not the bare blend type.
    MWinDeviceDrawTextureBlend(picture_.texture, &area, picture_.left, picture_.top, picture_.right, picture_.bottom,
                               c, picture_.state);
  } else {
    MWinDeviceDrawTextureBlend(picture_.texture, &area, 0, 0, 1, 1, c, picture_.state);
  }
  return 1;
}

// ---- pie ----

void MWinButton::PieReset() {
  // Starts half full, with a maximum above 0 so that the angle can be computed at once.
  pie_.value = 0.5f;
  pie_.maximum = 1.0f;
  MWinSettings* s = mwin_ ? mwin_->GetSettings() : nullptr;
  for (int i = 0; i < 3; i++) {
    // The settings hold nine numbers in a row, three for each colour, so green of the second
    // colour is number 4. Without settings the colours are white.
    for (int k = 0; k < 3; k++) pie_.colours[i][k] = s ? s->pie_colours[i * 3 + k] : 1;
  }
  ready_ = 1;
}

// Values out of range are refused, not limited, and the old ones stay. This keeps the maximum
// above 0 and the sector within one turn.
char MWinButton::PieSetValuesFloat(float value, float max) {
  if (value < 0 || max <= 0 || value > max) return 0;
  pie_.value = value;
  pie_.maximum = max;
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

// Reads the variable once straight away, so the pie does not show its old value until the next
// update.
char MWinButton::PieRegisterFloatVariable(float* v, float mult) {
  if (!RegisterFloatVariable(v, mult)) return 0;
  PieUpdateFromRegisteredVariable(0);
  return 1;
}

// Unlike PieSetValuesFloat this limits the value to 0 and the maximum. A variable of 30 with a
// multiplier of 0.01 and a maximum of 1 gives 0.3.
void MWinButton::PieUpdateFromRegisteredVariable(char) {
  if (var_type_ == MWIN_VAR_FLOAT && var_ptr_) {
    float v = *static_cast<float*>(var_ptr_) * var_mult_float_;
    if (v < 0) v = 0;
    if (v > pie_.maximum) v = pie_.maximum;
    pie_.value = v;
  }
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::PieSetColours(float r1, float g1, float b1, float r2, float g2, float b2, float r3, float g3,
                               float b3) {
  const float in[3][3] = {{r1, g1, b1}, {r2, g2, b2}, {r3, g3, b3}};
  for (int i = 0; i < 3; i++) {
    // A negative red leaves that whole colour unchanged; green and blue are not tested.
    if (in[i][0] < 0) continue;
    for (int k = 0; k < 3; k++) pie_.colours[i][k] = in[i][k];
  }
  if (mwin_) mwin_->RenderNeeded();
}

// Builds one shape as a fan of 64 triangles, six floats each: n = 0 is the outer disc, 1 the inner
// full disc and 2 the value sector. The list is left empty when the shape is switched off or n is
// out of range.
void MWinButton::PieGetTriangles(int n, std::vector<float>* xy) const {
  xy->clear();
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinSettings* s = mwin_ ? mwin_->GetSettings() : nullptr;
  if (!ls || n < 0 || n > 2 || (s && !s->pie_flags[n])) return;
  float cx = actual_.x + actual_.width / 2, cy = actual_.y + actual_.height / 2;
  // Insets are fractions of the box, and the inner shapes add a second one. A width of 100 with an
  // inset of 0.05 gives a radius of 45. The floor of 1 stops a large inset from turning the shape
  // inside out.
  float inset = ls->pie_outer_inset + (n > 0 ? ls->pie_inner_inset : 0);
  float rx = actual_.width / 2 - inset * actual_.width, ry = actual_.height / 2 - inset * actual_.height;
  if (rx < 1) rx = 1;
  if (ry < 1) ry = 1;
  const float kPi = 3.14159265358979f;
  float theta = 2 * kPi;
  // The sector takes the value's share of a full turn, so 0.25 of 1 is a quarter circle.
  if (n == 2) theta = pie_.maximum > 0 ? 2 * kPi * pie_.value / pie_.maximum : 0;
  for (int k = 0; k < 64; k++) {
    // Starts at the left edge and runs through the smallest y first, so a quarter ends straight
    // above the centre. The end angle of each step is the start of the next, which leaves no gaps.
    float a0 = -(kPi / 2 + static_cast<float>(k) * theta / 64);
    float a1 = -(kPi / 2 + static_cast<float>(k + 1) * theta / 64);
    const float t[6] = {cx, cy, cx + std::sin(a0) * rx, cy + std::cos(a0) * ry, cx + std::sin(a1) * rx,
                        cy + std::cos(a1) * ry};
    xy->insert(xy->end(), t, t + 6);
  }
}

// Each shape has a single colour, repeated for every triangle. The alpha comes from the button's
// colour if one is set and is otherwise 1.
void MWinButton::PieRenderButton(MWinTextureState) {
  if (!MWinDeviceOn()) return;
  float alpha = colour_state_ ? colour_.a : 1;
  for (int n = 0; n < 3; n++) {
    std::vector<float> xy;
    PieGetTriangles(n, &xy);
    int count = static_cast<int>(xy.size() / 6);
    if (count == 0) continue;
    // The colours are kept as value sector, full disc, outer disc; the discs
    // are drawn outer first.
    const float* rgb = pie_.colours[2 - n];
    std::vector<ColourRGBA> c(static_cast<size_t>(count), ColourRGBA{rgb[0], rgb[1], rgb[2], alpha});
    MWinDeviceDrawTriangles(xy.data(), c.data(), count);
  }
}

// ---- range ----

void MWinButton::RangeReset() {
  // Limits of 0 and 1 with the handles at a quarter and three quarters. Drag part 254 is none of
  // the parts that can be dragged.
  range_.lower = 0;
  range_.upper = 1;
  range_.low = 0.25f;
  range_.high = 0.75f;
  range_.min_span = 0.1f;
  range_.auto_text = 0;
  range_.prefix_length = 0;
  range_.changed_while_dragging = 0;
  range_.drag_part = 254;
  range_.drag_offset = 0;
}

// A span of 0 means a tenth of the limits' distance, so 0 to 10 gives 1. The limits must lie
// further apart than the span, because RangeSetRange needs room to fit it in. The handles stay
// where they are until the next RangeSetRange.
char MWinButton::RangeSetLimits(float min, float max, float span) {
  if (span == 0) span = (max - min) / 10;
  if (max < min || max - min <= span) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  range_.lower = min;
  range_.upper = max;
  range_.min_span = span;
  left_arrow_shown_ = right_arrow_shown_ = 0;
  ready_ = 1;
  return 1;
}

void MWinButton::RangeSetAutoText(char on, char decimals, char keep_prefix) {
  // The length of the present text marks it as the prefix that RangeUpdateText keeps in front of
  // the numbers.
  range_.prefix_length = keep_prefix && HasText(0) ? text_len_[0] : 0;
  if (decimals < 1 || decimals > 3) DebugErrorAlt(__PRETTY_FUNCTION__, "Decimal places=%d not supported", decimals);
  // Stored as decimals plus one, so that 0 can mean off: two decimals are kept as 3. A count such
  // as 5 is only logged, and one decimal is then printed.
  range_.auto_text = on ? static_cast<char>(decimals + 1) : 0;
  RangeUpdateText();
}

// Handles at their minimum distance stand for a single value, and the return is 1. With limits 0
// to 10 and a span of 1, handles at 0 and 1 mean 0, at 9 and 10 mean 10, and at 4 and 5 mean 4.5.
// Without this the limits could not be reached as single values. The factor allows for float
// rounding.
char MWinButton::RangeGetAcualRangeValues(float* low, float* high) const {
  if (range_.high - range_.low <= range_.min_span * 1.00001f) {
    float v = range_.low == range_.lower   ? range_.lower
              : range_.high == range_.upper ? range_.upper
                                            : (range_.low + range_.high) / 2;
    if (low) *low = v;
    if (high) *high = v;
    return 1;
  }
  if (low) *low = range_.low;
  if (high) *high = range_.high;
  return 0;
}

// Does nothing unless the button already has a text. With the prefix "Size" the result looks like
// "Size [2.50,7.50]", or "Size [4.50]" for a single value.
void MWinButton::RangeUpdateText() {
  if (!range_.auto_text || !HasText(0)) return;
  int dec = range_.auto_text == 3 ? 2 : range_.auto_text == 4 ? 3 : 1;
  float lo = 0, hi = 0;
  char one = RangeGetAcualRangeValues(&lo, &hi);
  char value[96];
  if (one) {
    std::snprintf(value, sizeof(value), "[%.*f]", dec, lo);
  } else {
    std::snprintf(value, sizeof(value), "[%.*f,%.*f]", dec, lo, dec, hi);
  }
  char buf[MWIN_MAX_TEXT_LENGTH + 100];
  int n = range_.prefix_length < text_len_[0] ? range_.prefix_length : text_len_[0];
  if (n > MWIN_MAX_TEXT_LENGTH) n = MWIN_MAX_TEXT_LENGTH;
  if (n > 0) {
    std::snprintf(buf, sizeof(buf), "%.*s %s", n, texts_[0], value);
  } else {
    std::snprintf(buf, sizeof(buf), "%s", value);
  }
  // The prefix length is put back after the text changes, because the next update must cut the
  // same prefix from the new text and not carry the old numbers along. The new text is built in a
  // separate buffer since it is read from the text being replaced.
  EngInt32 keep = range_.prefix_length;
  DoSetText(0, buf);
  range_.prefix_length = keep;
}

// All changes of the range pass through here. Low and high are put in order and inside the limits,
// and the minimum distance is enforced before anything is stored.
void MWinButton::RangeSetRange(float low, float high, char dragging, char call) {
  float nh = high < range_.upper ? high : range_.upper;
  float nl = low < high ? low : high;
  if (nl < range_.lower) nl = range_.lower;
  // A range that is too narrow grows evenly round its middle and is then shifted inside the
  // limits. With limits 0 to 10 and a span of 1, a request for 0 and 0 becomes -0.5 to 0.5 and
  // then 0 to 1.
  if (range_.min_span > nh - nl) {
    float half = (range_.min_span - (nh - nl)) / 2;
    nl -= half;
    nh += half;
  }
  if (nl < range_.lower) {
    nh += range_.lower - nl;
    nl = range_.lower;
  } else if (nh > range_.upper) {
    nl -= nh - range_.upper;
    nh = range_.upper;
  }
  auto callback = [&]() {
    if (!call || !HasCallback()) return;
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.range_dragging = dragging;
    CallCallback(&info);
  };
  // Unchanged values still run the callback. RangeDraggingOver depends on this to report the end
  // of a drag.
  if (nl == range_.low && nh == range_.high) {
    callback();
    return;
  }
  range_.low = nl;
  range_.high = nh;
  RangeUpdateText();
  if (var_type_ == MWIN_VAR_TWO_FLOATS && var_ptr_ && var_ptr2_) {
    float lo = 0, hi = 0;
    RangeGetAcualRangeValues(&lo, &hi);
    // The variables hold the values before multiplication, so 5 with a multiplier of 0.1 is
    // written as 50. A multiplier of 0 is taken as 1 to avoid dividing by it.
    float m = var_mult_float_ != 0 ? var_mult_float_ : 1;
    *static_cast<float*>(var_ptr_) = lo / m;
    *static_cast<float*>(var_ptr2_) = hi / m;
  }
  if (mwin_) mwin_->RenderNeeded();
  // The callback may destroy the button, so the check is prepared before it, and the drag flag is
  // set only if the button is still there.
  FillStillExistsCheckInfo(1);
  callback();
  if (dragging && DoesButtonStillExist(1, this)) range_.changed_while_dragging = 1;
}

char MWinButton::RangeRegisterTwoFloatVariables(float* low, float* high, float mult, char call) {
  if (!RegisterTwoFloatVariables(low, high, mult)) return 0;
  RangeUpdateFromRegisteredVariables(call);
  return 1;
}

// Both variables may hold the same number, as they do after a single value was stored.
// RangeSetRange then opens the handles round it again, so 4.5 with a span of 1 gives 4 to 5.
void MWinButton::RangeUpdateFromRegisteredVariables(char call) {
  if (var_type_ != MWIN_VAR_TWO_FLOATS || !var_ptr_ || !var_ptr2_) return;
  RangeSetRange(*static_cast<float*>(var_ptr_) * var_mult_float_, *static_cast<float*>(var_ptr2_) * var_mult_float_,
                0, call);
}

// Gives the outer edges of the thumb. For a width of 220, a margin of 10, an allowance of 20 and
// limits 0 to 10, one unit is 18 wide; 2.5 to 7.5 then runs from 55 to 165 past the button's left
// edge.
void MWinButton::RangeGetScreenXPos(float* low_x, float* high_x) const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  float M = ls ? ls->arrow_margin : 0, A = ls ? ls->range_handle_allowance : 0;
  float x = actual_.x, w = actual_.width;
  float lx = x + M, hx = x + M + A;
  // Equal limits would divide by zero, so the thumb keeps its smallest size at the left end.
  if (range_.upper != range_.lower) {
    float f = (w - 2 * M - A) / (range_.upper - range_.lower);
    lx = x + M + (range_.low - range_.lower) * f;
    hx = x + M + (range_.high - range_.lower) * f + A;
  }
  if (low_x) *low_x = lx;
  if (high_x) *high_x = hx;
}

// Returns the value under the cursor and names the part hit. From left to right these are 253
// outside, 254 before the thumb, 255 low handle, 0 middle, 1 high handle, 2 after the thumb and 3
// outside.
float MWinButton::RangeGetXPosFromScreen(float px, unsigned char* part) const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  float M = ls ? ls->arrow_margin : 0, H = ls ? ls->range_handle_width : 0;
  float x = actual_.x, w = actual_.width;
  float lx = 0, hx = 0;
  RangeGetScreenXPos(&lx, &hx);
  unsigned char p;
  if (px < x) {
    p = 253;
  } else if (px >= x + w) {
    p = 3;
  } else if (px < lx) {
    p = 254;
  } else if (px >= hx) {
    p = 2;
  } else if (px < lx + H) {
    p = 255;
  } else if (px >= hx - H) {
    p = 1;
  } else {
    p = 0;
  }
  if (part) *part = p;
  // The value scale begins and ends one handle width inside the margins. While a handle is dragged
  // the cursor is shifted by that width, so the handle's outer edge can reach the limit.
  if (drag_state_ && range_.drag_part == 255) px += H;
  if (drag_state_ && range_.drag_part == 1) px -= H;
  float span = w - 2 * M - 2 * H;
  float v = range_.lower;
  if (span != 0) v = range_.lower + (range_.upper - range_.lower) * (px - (x + M + H)) / span;
  // The value is held to the limits only while the position is within the button. Past its edges
  // it may run on, and RangeSetRange confines it later.
  if (px >= x && v < range_.lower) v = range_.lower;
  if (px < x + w && v > range_.upper) v = range_.upper;
  return v;
}

void MWinButton::RangeHandleMouseButtonPressed(char button, char down) {
  if (button != 0 || !down) {
    RangeDraggingOver();
    return;
  }
  if (!mwin_) return;
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  unsigned char part = 0;
  float v = RangeGetXPosFromScreen(px, &part);
  if (part == 0 || part == 1 || part == 255) {
    range_.drag_part = part;
    // Distance from the grabbed point to the low value. Dragging the middle adds it back, so the
    // thumb does not jump to the cursor.
    range_.drag_offset = range_.low - v;
    drag_state_ = 1;
    RangeHandleDragging();
  } else if (part == 254) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "JUMP LEFT");
  } else if (part == 2) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "JUMP RIGHT");
  }
}

// A dragged handle pushes the other one along when they would come closer than the minimum: with
// low at 4, a span of 1 and the high handle taken to 4.5, low moves to 3.5.
void MWinButton::RangeHandleDragging() {
  if (!mwin_) return;
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  float v = RangeGetXPosFromScreen(px, nullptr);
  float low = range_.low, high = range_.high;
  if (range_.drag_part == 1) {
    high = v;
    if (v - low < range_.min_span) low = v - range_.min_span;
  } else if (range_.drag_part == 255) {
    low = v;
    if (high - v < range_.min_span) high = v + range_.min_span;
  } else {
    float width = high - low;
    low = range_.drag_offset + v;
    high = low + width;
    // When the middle is dragged against a limit both ends are moved together, so the width stays
    // the same. RangeSetRange alone would clip one end.
    if (low < range_.lower) {
      low = range_.lower;
      high = low + width;
    }
    if (high > range_.upper) {
      high = range_.upper;
      low = high - width;
    }
  }
  RangeSetRange(low, high, 1, 1);
}

// Runs on each release. The flag is cleared before the last callback, which may remove the button,
// and a drag that changed nothing sends no such callback.
void MWinButton::RangeDraggingOver() {
  drag_state_ = 0;
  if (range_.changed_while_dragging) {
    range_.changed_while_dragging = 0;
    // The same values: only the final callback (dragging flag 0) runs.
    RangeSetRange(range_.low, range_.high, 0, 1);
  }
}

char MWinButton::RangeHandleKeyDown(int key) {
  float s = (range_.upper - range_.lower) / 100;
  float low = range_.low, high = range_.high;
  switch (key) {
    // Centres the range and keeps its width: 2 to 4 within 0 to 10 becomes 4 to 6.
    case MWIN_KEY_DOWN: {
      float width = high - low;
      low = (range_.lower + range_.upper) / 2 - width / 2;
      high = low + width;
      break;
    }
    case MWIN_KEY_UP:
      // Asks for an empty range at 0, which RangeSetRange widens to the minimum distance and moves
      // inside the limits.
      low = high = 0;
      break;
    case MWIN_KEY_LEFT:
    case MWIN_KEY_RIGHT: {
      float d = key == MWIN_KEY_LEFT ? -s : s;
      // One step is a hundredth of the limits' distance. Control moves the low end only, Shift the
      // high end only, and neither key moves both.
      if (MWinSeamIsKeyDown(MWIN_KEY_CONTROL)) {
        low += d;
      } else if (MWinSeamIsKeyDown(MWIN_KEY_SHIFT)) {
        high += d;
      } else {
        low += d;
        high += d;
      }
      break;
    }
    default:
      return 0;
  }
  RangeSetRange(low, high, 0, 1);
  return 1;
}

// Draws the thumb from one texture in three pieces. The outer quarters keep the handle width and
// only the middle half is stretched, so the ends look the same at any range.
void MWinButton::RangeRenderButton(MWinTextureState state) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinTextures* tex = mwin_ ? mwin_->GetTextures() : nullptr;
  if (!ls || !tex) return;
  float bh = ls->horz_bar_height, H = ls->range_handle_width, M = ls->arrow_margin;
  float lx = 0, hx = 0;
  RangeGetScreenXPos(&lx, &hx);
  if (bh <= 0 || hx <= lx) return;
  float y = actual_.y + (actual_.height - bh) / 2;
  const ColourRGBA* tint = colour_state_ ? &colour_ : nullptr;
  int thumb = tex->GetStandardTexButNum(MWIN_STD_TEX_SCROLL_BUTTON);
  // The middle is left out when the two handles already fill the thumb.
  if (hx - lx > 2 * H) tex->DrawTextureButtonPart(thumb, state, lx + H, y, hx - lx - 2 * H, bh, 0.25f, 0, 0.75f, 1, tint);
  if (H > 0) {
    tex->DrawTextureButtonPart(thumb, state, lx, y, H, bh, 0, 0, 0.25f, 1, tint);
    tex->DrawTextureButtonPart(thumb, state, hx - H, y, H, bh, 0.75f, 0, 1, 1, tint);
  }
  // The arrows sit inside the handles with a margin on each side and are skipped when a handle is
  // too small for them.
  if (bh > 4 && H > 4) {
    tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_LEFT_ARROW), state, lx + M, y + M, H - 2 * M,
                           bh - 2 * M, tint);
    tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_RIGHT_ARROW), state, hx - H + M, y + M,
                           H - 2 * M, bh - 2 * M, tint);
  }
}
