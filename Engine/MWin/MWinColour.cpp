/*
 * Implements a colour picker button that mixes a colour from three horizontal scrollbars for hue,
 * saturation and brightness, each lying on a generated gradient strip. Moving a bar leads from the
 * bars through these parts to the colour, while Set splits a new colour into parts and moves the
 * bars. Both ways end in UpdateFromCurrentValues, which repaints the strips, recomputes the colour
 * and writes the registered variable. The colour is held unscaled; mult_ and offset_ apply where
 * it is exchanged with callers. The pickers share the hue table and the strip textures.
 */
#include "MWinColour.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "EngDebug.h"
#include "EngMiscString.h"
#include "MWin.h"
#include "MWinDevice.h"
#include "MWinScrollbar.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// The width must not exceed the 256 entries of the hue table, because the hue strip reads one
// entry per column.
enum { kStripW = 256, kStripH = 32 };

ColourRGB hue_table[256];
char hue_table_made = 0;

// The shared strip textures, made on the first draw and freed with the last picker.
EngTexture* strip_textures[3] = {nullptr, nullptr, nullptr};
int pickers = 0;

// The clamp has to come before the cast, as a float outside the byte range has no defined result.
// Fractions are dropped: 0.5 gives 127.
EngUInt8 Byte(float v) {
  if (v < 0) v = 0;
  if (v > 1) v = 1;
  return static_cast<EngUInt8>(v * 255);
}

}  // namespace

void MWinColour_ScrollbarsCallback(MWin*, MWinButtonCallbackInfo*, int, int, void* picker) {
  static_cast<MWinColour*>(picker)->UpdateFromScrollbars(1);
}

// Built on the first call from six ramps: red, magenta, blue, cyan, green, yellow and back to red.
// This is the reverse of the usual hue order, which is why UpdatePartsFromValue uses 1 - h.
const ColourRGB* MWinColourHueTable() {
  if (!hue_table_made) {
    for (int j = 0; j < 256; j++) {
      float f = static_cast<float>(j);
      ColourRGB& c = hue_table[j];
      if (j <= 42) {
        c = ColourRGB{1, 0, f / 42};
      } else if (j <= 84) {
        c = ColourRGB{1 - (f - 43) / 41, 0, 1};
      } else if (j <= 127) {
        c = ColourRGB{0, (f - 85) / 42, 1};
      } else if (j <= 170) {
        c = ColourRGB{0, 1, 1 - (f - 128) / 42};
      } else if (j <= 212) {
        c = ColourRGB{(f - 171) / 42, 1, 0};
      } else {
        c = ColourRGB{1, 1 - (f - 213) / 42, 0};
      }
    }
    hue_table_made = 1;
  }
  return hue_table;
}

MWinColour::MWinColour(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, const ENG_CHAR* text, float x,
                       float y, float w, float h)
    : MWinButton(mwin, id, group, MWIN_BT_COLOUR, texbut, text, x, y, w, h) {
  pickers++;
  // Reset has to come first, because CreateScrollbarsIfNeeded derives the bar positions from the
  // colour it leaves.
  Reset();
  CreateScrollbarsIfNeeded();
  ready_ = 1;
}

MWinColour::~MWinColour() {
  for (int i = 0; i < 3; i++) {
    delete bars_[i];
    std::free(strips_[i]);
  }
  if (--pickers == 0) {
    for (EngTexture*& t : strip_textures) {
      MWinDeviceFreeTexture(t);
      t = nullptr;
    }
  }
}

void MWinColour::Reset() {
  r_ = g_ = b_ = 0.5f;
  mult_ = 1;
  offset_ = 0;
  hue_ = 127.5f;
  sat_ = 0.5f;
  bright_ = 0.5f;
  dragging_ = 0;
  // Replaces the grey set above with the colour of the parts: hue 127 is cyan (0, 1, 1), which at
  // half saturation and half brightness gives (0.25, 0.5, 0.5).
  CalcCurrentColour();
}

void MWinColour::CreateScrollbarsIfNeeded() {
  // Without a window manager, textures or group the bars are removed, but the strip pixels are
  // kept. A later call builds only what is missing.
  if (!mwin_ || !mwin_->GetTextures() || !group_) {
    for (MWinHorzScrollbar*& b : bars_) {
      delete b;
      b = nullptr;
    }
    return;
  }
  for (int i = 0; i < 3; i++) {
    if (bars_[i]) continue;
    char id[32];
    std::snprintf(id, sizeof(id), "Colour_HS_%d", i);
    bars_[i] = new MWinHorzScrollbar(mwin_, id, group_, MWIN_TEXBUT_NONE, nullptr, 0, 0, 10, 10);
    bars_[i]->SetValuesDouble(0, i == 0 ? 255 : 1, 0, 0);
    bars_[i]->SetCallback(MWinColour_ScrollbarsCallback, i, 0, this, 0);
    bars_[i]->SetTransparency(0.6f);
    if (!strips_[i]) {
      strips_[i] = static_cast<EngUInt8*>(std::calloc(kStripW * kStripH * 3, 1));
      if (!strips_[i]) DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    }
  }
  PositionUpdated();
  UpdatePartsFromValue();
}

void MWinColour::CalcCurrentColour() {
  const ColourRGB& h = MWinColourHueTable()[static_cast<int>(hue_) & 255];
  // Table entries have a component at 1, so w comes out as 0. Blue (0, 0, 1) with saturation 0.5
  // and brightness 0.8 gives (0.4, 0.4, 0.8).
  float w = 1 - std::max(h.r, std::max(h.g, h.b));
  r_ = ((h.r + w) * sat_ + (1 - sat_)) * bright_;
  g_ = ((h.g + w) * sat_ + (1 - sat_)) * bright_;
  b_ = ((h.b + w) * sat_ + (1 - sat_)) * bright_;
}

void MWinColour::UpdatePartsFromValue() {
  float h = 0, s = 0, v = 0;
  EngMiscRGB2HSV(r_, g_, b_, &h, &s, &v);
  // Grey has no hue and black has neither hue nor saturation, so the old parts are kept there; the
  // bars then don't jump when a colour passes through grey or black.
  if (v != 0) {
    if (s != 0) hue_ = (1 - h) * 255;
    sat_ = s;
    bright_ = v;
  } else {
    bright_ = 0;
  }
  if (bars_[0] && bars_[1] && bars_[2]) {
    bars_[0]->SetPosDouble(hue_, 0, 0, 0);
    bars_[1]->SetPosDouble(sat_, 0, 0, 0);
    bars_[2]->SetPosDouble(bright_, 0, 0, 0);
  }
  // This recomputes r_, g_ and b_ from the parts, with the hue cut to a whole table index, so the
  // stored colour can differ slightly from the one set.
  UpdateFromCurrentValues(0);
}

void MWinColour::WriteVariable() {
  if (var_type_ != MWIN_VAR_COLOUR_RGB || !var_ptr_) return;
  ColourRGB* v = static_cast<ColourRGB*>(var_ptr_);
  *v = ColourRGB{r_ * mult_ + offset_, g_ * mult_ + offset_, b_ * mult_ + offset_};
}

void MWinColour::Callback() {
  if (!HasCallback()) return;
  MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  info.colour = dragging_;
  CallCallback(&info);
}

char MWinColour::Set(float r, float g, float b, char callback) {
  // With a registered variable the input is in the variable's units and isn't range checked: mult
  // 2 and offset -1 turn 0.5 into 0.75. Without one, a part outside 0 to 1 returns 0 and changes
  // nothing.
  if (var_type_ == MWIN_VAR_COLOUR_RGB && var_ptr_) {
    float m = mult_ == 0 ? 0.0001f : mult_;
    r = (r - offset_) / m;
    g = (g - offset_) / m;
    b = (b - offset_) / m;
  } else if (r < 0 || r > 1 || g < 0 || g > 1 || b < 0 || b > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid col R:%f G:%f B:%f (ID: %s)", r, g, b, m_id);
    return 0;
  }
  if (r != r_ || g != g_ || b != b_) {
    r_ = r;
    g_ = g;
    b_ = b;
    UpdatePartsFromValue();
  }
  WriteVariable();
  if (callback) {
    dragging_ = 0;
    Callback();
  }
  return 1;
}

char MWinColour::Set(const ColourRGB* c, char callback) {
  return c ? Set(c->r, c->g, c->b, callback) : Set(1, 1, 1, callback);
}

void MWinColour::Get(ColourRGB* c) const {
  if (c) *c = ColourRGB{r_ * mult_ + offset_, g_ * mult_ + offset_, b_ * mult_ + offset_};
}

void MWinColour::Get(float* r, float* g, float* b) const {
  ColourRGB c;
  Get(&c);
  if (r) *r = c.r;
  if (g) *g = c.g;
  if (b) *b = c.b;
}

char MWinColour::RegisterVariableMult(ColourRGB* v, float mult, float offset) {
  if (!v) {
    RegisterColourRGBVariable(nullptr);
    mult_ = 1;
    offset_ = 0;
    return 1;
  }
  RegisterColourRGBVariable(v);
  // Both must be set before Set, which uses them to turn *v back into the unscaled colour. A mult
  // of 0 is replaced because Set divides by it.
  mult_ = mult == 0 ? 0.00001f : mult;
  offset_ = offset;
  return Set(v->r, v->g, v->b, 0);
}

char MWinColour::UpdateFromRegisteredVariable(char callback) {
  if (var_type_ != MWIN_VAR_COLOUR_RGB || !var_ptr_) return 0;
  return Set(static_cast<ColourRGB*>(var_ptr_), callback);
}

void MWinColour::UpdateFromScrollbars(char forced) {
  if (!bars_[0] || !bars_[1] || !bars_[2]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No scrollbars");
    return;
  }
  float h = bars_[0]->GetPosFloat(), s = bars_[1]->GetPosFloat(), v = bars_[2]->GetPosFloat();
  if (h < 0) h = 0;
  if (h > 255) h = 255;
  if (h == hue_ && s == sat_ && v == bright_ && !forced) return;
  hue_ = h;
  sat_ = s;
  bright_ = v;
  UpdateFromCurrentValues(forced);
}

void MWinColour::UpdateFromCurrentValues(char callback) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinSettings* st = mwin_ ? mwin_->GetSettings() : nullptr;
  int bw = ls ? ls->colour_strip_border_width : 0, bh = ls ? ls->colour_strip_border_height : 0;
  float border[3] = {0, 0, 0};
  if (st) {
    for (int i = 0; i < 3; i++) border[i] = st->colour_strip_border[i];
  }
  const ColourRGB* table = MWinColourHueTable();
  const ColourRGB& hc = table[static_cast<int>(hue_) & 255];
  for (int i = 0; i < 3; i++) {
    EngUInt8* px = strips_[i];
    if (!px) continue;
    for (int j = 0; j < kStripW; j++) {
      float o = static_cast<float>(j) / 255;
      float c[3];
      if (i == 0) {
        c[0] = table[j].r;
        c[1] = table[j].g;
        c[2] = table[j].b;
      } else if (i == 1) {
        // Runs from a grey of the current brightness on the left to the pure hue on the right.
        c[0] = hc.r * o + (1 - o) * bright_;
        c[1] = hc.g * o + (1 - o) * bright_;
        c[2] = hc.b * o + (1 - o) * bright_;
      } else {
        c[0] = (hc.r * sat_ + (1 - sat_)) * o;
        c[1] = (hc.g * sat_ + (1 - sat_)) * o;
        c[2] = (hc.b * sat_ + (1 - sat_)) * o;
      }
      for (int k = 0; k < kStripH; k++) {
        char is_border = (bw > 0 && (j < bw || j >= kStripW - bw)) || (bh > 0 && (k < bh || k >= kStripH - bh));
        EngUInt8* p = px + (k * kStripW + j) * 3;
        for (int n = 0; n < 3; n++) p[n] = Byte(is_border ? border[n] : c[n]);
      }
    }
  }
  CalcCurrentColour();
  // The variable is written before the callback, so the callback finds the new colour in it.
  WriteVariable();
  if (mwin_) mwin_->RenderNeeded();
  if (callback) {
    dragging_ = 0;
    for (MWinHorzScrollbar* b : bars_) {
      if (b && b->IsDragging()) dragging_ = 1;
    }
    Callback();
  }
}

void MWinColour::PositionUpdated() {
  // Two gaps of 2 separate the three bars: a height of 34 gives bars of 10, at offsets 0, 12 and
  // 24.
  float h = (orig_.height - 4) / 3;
  for (int i = 0; i < 3; i++) {
    if (bars_[i]) bars_[i]->SetOrigPos(orig_.x, orig_.y + i * (h + 2), orig_.width, h);
  }
  MWinButton::PositionUpdated();
}

void MWinColour::Render() {
  if (!on_screen_ || !mwin_ || !mwin_->GetTextures() || !PrepareForRender()) return;
  RenderNormalBack(GetRenderState());
  for (int i = 0; i < 3; i++) {
    if (!bars_[i]) continue;
    bars_[i]->UpdateActualArea();
    if (MWinDeviceOn() && !strip_textures[i]) strip_textures[i] = MWinDeviceCreateTexture(kStripW, kStripH);
    if (strip_textures[i] && strips_[i]) {
      // The pixels are uploaded on each draw, because another picker may have put its own into the
      // shared texture.
      MWinDeviceUploadTexturePixels(strip_textures[i], strips_[i]);
      Dimension* a = bars_[i]->GetActualArea();
      MWinDeviceDrawTexturePart(strip_textures[i], a->x, a->y, a->width, a->height, 0, 0, 1, 1,
                                ColourRGBA{1, 1, 1, 1});
    }
    bars_[i]->Render();
  }
  RestoreAfterRenderAreaCrop();
}

char MWinColour::HandleMouseButtonPressed(char button, char down, char c) {
  char r = 0, was_dragging = 0;
  for (MWinHorzScrollbar* b : bars_) {
    if (!b) continue;
    // A dragged bar gets the event even with the mouse outside it, so the release reaches it. The
    // drag state is read before the event is passed on, since the event may end it.
    if (b->IsDragging() || b->IsMouseVieportCursorInButton()) {
      was_dragging |= b->IsDragging();
      b->Activate();
      r |= b->HandleMouseButtonPressed(button, down, c);
    }
  }
  // The end of a drag is reported once more with the dragging marker off.
  if (was_dragging && !down) UpdateFromCurrentValues(1);
  return r;
}

char MWinColour::HandleMouseButtonDoubleClicked(char button) {
  char r = 0;
  for (MWinHorzScrollbar* b : bars_) {
    if (b && b->IsMouseVieportCursorInButton()) {
      b->Activate();
      r |= b->HandleMouseButtonDoubleClicked(button);
    }
  }
  return r;
}

void MWinColour::HandleMouseButtonPressCanceled() {
  for (MWinHorzScrollbar* b : bars_) {
    if (b) b->HandleMouseButtonPressCanceled();
  }
}

void MWinColour::HandleMouseMove() {
  // During a drag only the dragged bar follows the mouse; the others neither gain nor lose
  // activation.
  for (MWinHorzScrollbar* b : bars_) {
    if (b && b->IsDragging()) {
      b->HandleMouseMove();
      return;
    }
  }
  for (MWinHorzScrollbar* b : bars_) {
    if (!b) continue;
    if (b->IsMouseVieportCursorInButton()) {
      if (!b->IsActive()) b->Activate();
      b->HandleMouseMove();
    } else if (b->IsActive()) {
      b->Deactivate();
    }
  }
}

char MWinColour::HandleMouseWheel(int amount) {
  char r = 0;
  for (MWinHorzScrollbar* b : bars_) {
    // The wheel goes to the active bar, which HandleMouseMove keeps in step with the mouse
    // position.
    if (b && b->IsActive()) r |= b->HandleMouseWheel(amount);
  }
  return r;
}

char MWinColour::KeepFocusOnMouseMove() {
  for (MWinHorzScrollbar* b : bars_) {
    if (b && b->KeepFocusOnMouseMove()) return 1;
  }
  return 0;
}

void MWinColour::Deactivate() {
  for (MWinHorzScrollbar* b : bars_) {
    if (b) b->Deactivate();
  }
  MWinButton::Deactivate();
}
