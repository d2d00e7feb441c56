// Button texts, fonts, colours, backs and drawing.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinDevice.h"
#include "MWinFonts.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {
// The process-wide buffer of the printf forms; results are cut at 510 characters.
char printf_buffer[611];
// Stands in for the tint when none is set, so both GetColour forms report plain white at full
// alpha.
const ColourRGBA mwb_no_colour{1, 1, 1, 1};

// Indexed by button kind, so the order must match the kind enum. A kind added without a row here
// would get a zero entry, not an error.
const int kDefaultBack[MWIN_BT_NUM_TYPES] = {
    MWIN_STD_TEX_BUTTON_BACK,   MWIN_STD_TEX_PUSH_BUTTON,  MWIN_STD_TEX_BUTTON_BACK_2,
    MWIN_STD_TEX_TEXT_EDIT,     MWIN_STD_TEX_SCROLL_BACK,  MWIN_STD_TEX_VSCROLL_BACK,
    MWIN_STD_TEX_BUTTON_BACK_2, MWIN_STD_TEX_CHOICE,       MWIN_STD_TEX_PUSH_BUTTON,
    MWIN_STD_TEX_CHOICE,        MWIN_STD_TEX_PANEL,        MWIN_STD_TEX_SCROLL_BACK,
    MWIN_STD_TEX_BUTTON_BACK,   MWIN_STD_TEX_BUTTON_BACK,  MWIN_STD_TEX_BUTTON_BACK,
    MWIN_STD_TEX_BUTTON_BACK_2, MWIN_STD_TEX_BUTTON_BACK,  MWIN_STD_TEX_BUTTON_BACK,
};

void FormatInto(const char* format, va_list a) {
  // vsnprintf stops at the buffer size and terminates the result. The next printf call overwrites
  // the buffer, so callers pass it straight to SetText, which copies it.
  std::vsnprintf(printf_buffer, sizeof(printf_buffer), format, a);
  printf_buffer[510] = 0;
}
}  // namespace

// ---- texts ----

char MWinButton::AllocAndSetText(int n, const ENG_CHAR* text) {
  // There are two texts, 0 and 1; in two-line drawing they are the upper and the lower line.
  if (n < 0 || n > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid text num");
    return 0;
  }
  if (!AreWeStillCreatedOk()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // The old text is freed before the new one is copied, so text must not point into the text being
  // replaced.
  FreeText(n);
  // Null or empty means no text. Nothing is allocated, HasText gives 0 and the call succeeds.
  if (!text || !text[0]) return 1;
  size_t len = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(len + 1));
  if (!copy) {
    DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("MEMO")));
    text_len_[n] = 0;
    return 0;
  }
  std::memcpy(copy, text, len + 1);
  texts_[n] = copy;
  text_len_[n] = static_cast<EngInt32>(len);
  texts_allocated_++;
  // The length is only reported; the whole text is already stored.
  if (len > MWIN_MAX_TEXT_LENGTH) DebugErrorAlt(__PRETTY_FUNCTION__, "String too long");
  return 1;
}

void MWinButton::FreeText(int n) {
  if (n < 0 || n > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid text num");
    return;
  }
  // Freeing an absent text does nothing, which keeps texts_allocated_ in step with the texts held.
  if (!texts_[n]) return;
  std::free(texts_[n]);
  texts_[n] = nullptr;
  text_len_[n] = 0;
  texts_allocated_--;
}

void MWinButton::FreeTexts() {
  FreeText(0);
  FreeText(1);
}

void MWinButton::DoSetText(int n, const ENG_CHAR* text) {
  AllocAndSetText(n, text);
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetText(const ENG_CHAR* text) {
  // RenderNormalText looks at the language binding before the button's own texts, so a binding
  // left in place would hide the new text. Clearing the token also stops NewLanguageSet from
  // binding it again.
  lang_bound_ = 0;
  lang_token_[0] = 0;
  lang_token_num_ = -1;
  DoSetText(0, text);
}

// Leaves a language binding alone, and while one is set the bound strings are drawn instead.
void MWinButton::SetText2(const ENG_CHAR* text) { DoSetText(1, text); }

void MWinButton::SetTexts(const ENG_CHAR* t0, const ENG_CHAR* t1) {
  SetText(t0);
  DoSetText(1, t1);
}

void MWinButton::SetTextPrintf(const char* format, ...) {
  va_list a;
  va_start(a, format);
  FormatInto(format, a);
  va_end(a);
  SetText(printf_buffer);
}

void MWinButton::SetMultilineText(const ENG_CHAR* text) {
  SetText(text);
  // SetText does not touch this flag, so the button stays multiline for later texts until
  // SetTextToMultiline turns it off.
  multiline_ = 1;
}

void MWinButton::SetMultilineTextPrintf(const char* format, ...) {
  va_list a;
  va_start(a, format);
  FormatInto(format, a);
  va_end(a);
  SetMultilineText(printf_buffer);
}

void MWinButton::SetTextToMultiline(char on) {
  multiline_ = on;
  if (mwin_) mwin_->RenderNeeded();
}

char MWinButton::HasText(int n) const {
  if (n < 0 || n > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid text number %d", n);
    return 0;
  }
  return texts_[n] && texts_[n][0];
}

// Asking for a text that is not there is reported as an error, so callers test HasText first. The
// pointer is the button's own storage and dies when that text is replaced or freed.
ENG_CHAR* MWinButton::GetTextP(int n) const {
  if (n < 0 || n > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid text number %d", n);
    return nullptr;
  }
  if (!texts_[n]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, n == 0 ? "No text present. Ensure call HasText() first."
                                              : "No text present. Ensure call HasText2() first.");
    return nullptr;
  }
  return texts_[n];
}

// Binds the button to a language string. It fails when languages are not set up, the token is
// empty or has 64 characters or more, or the lookup finds nothing; any earlier binding is then
// dropped too. The button's own texts are left as they are.
char MWinButton::SetTextLanguageToken(const char* token) {
  if (MWinSeamLanguagesSetup() && token && token[0] && std::strlen(token) < 64) {
    // NewLanguageSet passes lang_token_ itself, and copying a buffer onto itself must be avoided.
    if (token != lang_token_) EngSafeStrcpy(lang_token_, token, sizeof(lang_token_));
    int subs = 0;
    int num = MWinSeamGetTokenNum(lang_token_, &subs);
    if (num >= 0) {
      lang_bound_ = 1;
      lang_token_num_ = num;
      lang_num_sub_texts_ = subs;
      if (mwin_) mwin_->RenderNeeded();
      return 1;
    }
  }
  lang_bound_ = 0;
  lang_token_[0] = 0;
  lang_token_num_ = -1;
  return 0;
}

void MWinButton::NewLanguageSet() {
  // Looks the stored token up again, so the number and the sub-text count come from the language
  // now set.
  if (lang_token_[0]) SetTextLanguageToken(lang_token_);
  if (mwin_) mwin_->RenderNeeded();
}

char MWinButton::SetScrollingText(const ENG_CHAR* text, float speed, char start_outside) {
  // The old scrolling text goes first, so a null or empty text simply turns scrolling off and
  // returns 0.
  if (scroll_text_) std::free(scroll_text_);
  scroll_text_ = nullptr;
  scroll_len_ = 0;
  if (!text || !text[0]) return 0;
  size_t len = std::strlen(text);
  scroll_text_ = static_cast<char*>(std::malloc(len + 1));
  if (!scroll_text_) return 0;
  std::memcpy(scroll_text_, text, len + 1);
  scroll_len_ = static_cast<EngInt32>(len);
  scroll_speed_ = speed;
  // The position is subtracted from the text's x. The negative start puts the text 25 plus the
  // text margin beyond the right edge; 10 starts it close to the left edge.
  scroll_pos_ = start_outside ? -25 - actual_.width : 10;
  align_ = MWIN_ALIGN_LEFT;
  // RenderNormalText prefers the scrolling text, so the fixed texts are given up.
  FreeTexts();
  return 1;
}

// ---- font, scale ----

char MWinButton::SetFont(const char* id) {
  MWinFonts* fonts = mwin_ ? mwin_->GetFonts() : nullptr;
  char ok = 1;
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Font id is empty");
    ok = 0;
  } else if (std::strcmp(id, MWIN_FONT_DEFAULT) == 0) {
    font_num_ = MWIN_FONT_NUM_STANDARD;
  } else if (std::strcmp(id, MWIN_FONT_NONE) == 0) {
    font_num_ = MWIN_FONT_NUM_NONE;
  } else {
    // Without a font table the lookup counts as not found, as for an unknown id.
    int n = fonts ? fonts->FindUserFontNum(id) : -2;
    if (n < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "User font <%s> not found", id);
      ok = 0;
    } else {
      font_num_ = n;
    }
  }
  if (!ok) {
    // Any failure falls back to the standard font, with number and id set together so that they
    // agree. The 0 returned tells the caller that the requested font is not in use.
    font_num_ = MWIN_FONT_NUM_STANDARD;
    MWinCopyID(font_id_, MWIN_FONT_DEFAULT);
    return 0;
  }
  MWinCopyID(font_id_, id);
  return 1;
}

EngFont* MWinButton::GetTextFont() const {
  MWinFonts* fonts = mwin_ ? mwin_->GetFonts() : nullptr;
  return fonts ? fonts->GetFont(font_num_) : nullptr;
}

void MWinButton::SetTextScale(float x, float y) {
  text_scale_x_ = x;
  text_scale_y_ = y;
  if (mwin_) mwin_->RenderNeeded();
}

// Null resets both scales to 1.
void MWinButton::SetTextScale(const Vector2d* v) {
  if (v) {
    SetTextScale(v->x, v->y);
  } else {
    SetTextScale(1, 1);
  }
}

void MWinButton::SetTextScaleRelative(char on, char spare) {
  relative_scale_ = on;
  if (spare) DebugErrorAlt(__PRETTY_FUNCTION__, "Check call.");
}

void MWinButton::GetTextScaleNoOrientation(float* x, float* y) const {
  if (x) *x = text_scale_x_;
  if (y) *y = text_scale_y_;
}

// Layout scales that are zero or negative count as 1. The window's resize ratios, which
// UpdateTextFontColourAndScale applies on top, are not included.
void MWinButton::GetTextScaleIncludingOrientation(float* x, float* y) const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  float lx = ls && ls->text_scale_x > 0 ? ls->text_scale_x : 1;
  float ly = ls && ls->text_scale_y > 0 ? ls->text_scale_y : 1;
  if (x) *x = text_scale_x_ * lx;
  if (y) *y = text_scale_y_ * ly;
}

ColourRGBA MWinButton::GetEffectiveTextColour() const {
  ColourRGBA c = text_colour_;
  // State 1 means the tint also colours the text. State 2, set by giving a text colour after a
  // tint, keeps the tint for the back only. White text under a 0.5 tint is drawn at 0.5; text then
  // set to 0.8 is drawn at 0.8.
  if (colour_state_ == 1) {
    c.r *= colour_.r;
    c.g *= colour_.g;
    c.b *= colour_.b;
    c.a *= colour_.a;
  }
  return c;
}

void MWinButton::UpdateTextFontColour(EngFont* font, const ColourRGBA* colour) {
  if (!font) return;
  float factor = mwin_ ? mwin_->GetSettings()->disabled_text_alpha : 1;
  // A given colour replaces the button's text colour and its tint, but a disabled button still has
  // its alpha reduced.
  ColourRGBA c = colour ? *colour : GetEffectiveTextColour();
  if (!enabled_) c.a *= factor;
  MWinDeviceFontSetColour(font, c);
}

// Colour and scale are set on the font, not passed with each draw, so this has to run before this
// button measures or draws text. Otherwise the settings last put on that font would apply.
void MWinButton::UpdateTextFontColourAndScale() {
  EngFont* font = GetTextFont();
  if (!font) return;
  UpdateTextFontColour(font, nullptr);
  float x = text_scale_x_, y = text_scale_y_;
  MWinLayoutSettings* ls = GetLayoutSettings();
  // The layout scale is used only when both parts are positive.
  if (ls && ls->text_scale_x > 0 && ls->text_scale_y > 0) {
    x *= ls->text_scale_x;
    y *= ls->text_scale_y;
  }
  if (window_ && window_->IsAutoResizeOn()) {
    x *= MWinSeamWidescreenRatio();
    y *= MWinSeamNarrowscreenRatio();
  }
  MWinDeviceFontSetScale(font, x, y);
}

// Gives the width of text 0 on one line at the current scale. Multiline buttons, missing text and
// negative font numbers give 0.
float MWinButton::GetTextWidth() {
  if (multiline_ || !HasText(0) || font_num_ < 0) return 0;
  EngFont* font = GetTextFont();
  if (!font) return 0;
  UpdateTextFontColourAndScale();
  return MWinDeviceFontStringWidth(font, texts_[0], 0);
}

char MWinButton::CalcMultilineTextBoxSize(float* w, float* h) {
  // Cleared first, so a caller that ignores the returned 0 still reads a size of zero.
  if (w) *w = 0;
  if (h) *h = 0;
  EngFont* font = GetTextFont();
  if (!multiline_ || !HasText(0) || !font) return 0;
  UpdateTextFontColourAndScale();
  // The result depends on the button's present width, so it has to be measured again after a
  // resize.
  MWinDeviceFontMeasureMultiline(font, actual_.width, 10000, align_, texts_[0], w, h);
  return 1;
}

void MWinButton::UpdateButtonsTextStylesFromFontStyleID(const char* style) {
  if (MWinIsIDEmpty(style)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  MWinFonts* fonts = mwin_ ? mwin_->GetFonts() : nullptr;
  const MWinFontStyle* s = fonts ? fonts->GetFontsFontStyle(font_num_, style) : nullptr;
  // A style the font does not have leaves scale and colour as they were.
  if (!s) return;
  text_scale_x_ = s->scale_x;
  text_scale_y_ = s->scale_y;
  // Negative components in the style keep the button's present value, as SetTextColour skips them.
  SetTextColour(s->r, s->g, s->b, s->a);
}

char MWinButton::CopyFontFromOtherButton(MWinButton* other, char apply) {
  if (!other) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button.");
    return 0;
  }
  SetFont(other->font_id_);
  text_colour_ = other->text_colour_;
  text_scale_x_ = other->text_scale_x_;
  text_scale_y_ = other->text_scale_y_;
  relative_scale_ = other->relative_scale_;
  align_ = other->align_;
  SetColour(&other->colour_);
  if (apply) UpdateTextFontColourAndScale();
  return 1;
}

// Gives the left and right text limits, always the same distance from both edges. A negative
// margin selects the button's own text margin.
void MWinButton::GetTextXLimits(float* left, float* right, float margin) const {
  float m = margin >= 0 ? margin : text_margin_;
  float l = actual_.x + m, r = actual_.x + actual_.width - m;
  MWinLayoutSettings* ls = GetLayoutSettings();
  // Room for the box comes off the right side, and the steps below copy the larger inset to the
  // other side. Width 200, margin 10, box 20 and gap 5 give a right inset of 60, so the text runs
  // from 60 to 140.
  if (ls && kind_ == MWIN_BT_CHECKBOX) r -= 2 * (ls->checkbox_width + ls->checkbox_gap);
  float lm = l - actual_.x, rm = actual_.x + actual_.width - r;
  if (lm > rm) {
    r = actual_.x + actual_.width - lm;
  } else if (rm > lm) {
    l = actual_.x + rm;
  }
  if (left) *left = l;
  if (right) *right = r;
}

// ---- colours ----

void MWinButton::SetTextColour(float r, float g, float b, float a) {
  // A negative component means keep the present one, so -1, -1, -1, 0.5 changes only the alpha.
  if (r >= 0) text_colour_.r = r;
  if (g >= 0) text_colour_.g = g;
  if (b >= 0) text_colour_.b = b;
  if (a >= 0) text_colour_.a = a;
  // From here on the tint no longer multiplies the text colour; see GetEffectiveTextColour.
  if (colour_state_ == 1) colour_state_ = 2;
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetTextColour(const ColourRGBA* c) {
  if (!c) return;
  text_colour_ = *c;
  if (colour_state_ == 1) colour_state_ = 2;
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetTextColour(const ColourRGB* c) {
  if (!c) return;
  // The alpha is not part of this type and keeps its value.
  text_colour_.r = c->r;
  text_colour_.g = c->g;
  text_colour_.b = c->b;
  if (colour_state_ == 1) colour_state_ = 2;
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetTextTransparency(float a) {
  // Leaves colour_state_ alone, so a tint that colours the text goes on multiplying this alpha.
  text_colour_.a = a;
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::GetTextColour(ColourRGBA* c) const {
  if (c) *c = text_colour_;
}

void MWinButton::SetColour(float r, float g, float b, float a) {
  // State 1 makes the tint apply to the text again, even if a text colour had detached it.
  colour_state_ = 1;
  colour_ = ColourRGBA{r, g, b, a};
  // combined_colour_ is a stored product, so it must be recomputed whenever one of its two factors
  // changes.
  UpdateButtonColour();
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetColour(const ColourRGBA* c) {
  if (!c) {
    colour_state_ = 0;
    return;
  }
  SetColour(c->r, c->g, c->b, c->a);
}

void MWinButton::SetColour(const ColourRGB* c) {
  if (!c) {
    colour_.r = colour_.g = colour_.b = 1;
    colour_state_ = 0;
  } else {
    colour_state_ = 1;
    // Only red, green and blue are set; the alpha stays as SetTransparency or an earlier tint left
    // it.
    colour_.r = c->r;
    colour_.g = c->g;
    colour_.b = c->b;
  }
  UpdateButtonColour();
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetTransparency(float a) {
  // Asking for full opacity on an untinted button keeps the tint off. Any other request turns the
  // tint on, and with it the tinting of the text.
  if (a != 1 || colour_state_ != 0) {
    colour_state_ = 1;
    if (colour_.a == a) return;
    colour_.a = a;
  } else if (colour_.a != 1) {
    colour_.a = 1;
  }
  UpdateButtonColour();
  if (mwin_) mwin_->RenderNeeded();
}

float MWinButton::GetTransparency() const { return colour_state_ ? colour_.a : 1; }

void MWinButton::GetColour(ColourRGBA* c) const {
  if (c) *c = colour_state_ ? colour_ : mwb_no_colour;
}

// The pointer leads either to the button's own colour, which later calls change, or to the shared
// white constant.
const ColourRGBA* MWinButton::GetColour() const { return colour_state_ ? &colour_ : &mwb_no_colour; }

void MWinButton::SetButtonColour(float r, float g, float b, float a) {
  button_colour_set_ = 1;
  button_colour_ = ColourRGBA{r, g, b, a};
  UpdateButtonColour();
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::SetButtonColour(const ColourRGBA* c) {
  if (!c) {
    button_colour_set_ = 0;
    button_colour_ = ColourRGBA{1, 1, 1, 1};
    return;
  }
  SetButtonColour(c->r, c->g, c->b, c->a);
}

// Multiplies the button colour by the tint, so 0.5 red under a 0.5 tint gives 0.25. Without a tint
// the button colour is used as it is.
void MWinButton::UpdateButtonColour() {
  if (!button_colour_set_) return;
  combined_colour_ = button_colour_;
  if (colour_state_) {
    combined_colour_.r *= colour_.r;
    combined_colour_.g *= colour_.g;
    combined_colour_.b *= colour_.b;
    combined_colour_.a *= colour_.a;
  }
}

// A button colour takes precedence, since its product already contains the tint. Null means draw
// the back untinted.
const ColourRGBA* MWinButton::GetBackTint() const {
  if (button_colour_set_) return &combined_colour_;
  if (colour_state_) return &colour_;
  return nullptr;
}

// ---- back ----

char MWinButton::SetBackTexButToTexBut(const char* id) {
  // An empty id is an error, and the button ends up with no back.
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No id");
    SetBackTexButToNone();
    return 0;
  }
  // The default and none ids are reserved words handled here, so they never reach the texture
  // lookup.
  if (std::strcmp(id, MWIN_TEXBUT_DEFAULT) == 0) {
    SetBackTexButToDefault();
    return 1;
  }
  if (std::strcmp(id, MWIN_TEXBUT_NONE) == 0) {
    SetBackTexButToNone();
    return 1;
  }
  MWinCopyID(back_id_, id);
  default_back_ = 0;
  MWinTextures* t = mwin_ ? mwin_->GetTextures() : nullptr;
  // An unknown id, or no texture table, gives a negative number, which RenderNormalBack treats as
  // nothing to draw.
  back_num_ = t ? t->GetTexButNumFromID(id) : -1;
  return back_num_ >= 0;
}

void MWinButton::SetBackTexButToDefault() {
  custom_back_ = 0;
  DestroyCustomTexBut();
  MWinCopyID(back_id_, MWIN_TEXBUT_DEFAULT);
  default_back_ = 1;
  MWinTextures* t = mwin_ ? mwin_->GetTextures() : nullptr;
  back_num_ = -1;
  // The range test guards the table index. A kind outside it keeps -1 and so has no default back.
  if (t && kind_ >= 0 && kind_ < MWIN_BT_NUM_TYPES) back_num_ = t->GetStandardTexButNum(kDefaultBack[kind_]);
}

void MWinButton::SetBackTexButToNone() {
  custom_back_ = 0;
  DestroyCustomTexBut();
  default_back_ = 0;
  MWinCopyID(back_id_, MWIN_TEXBUT_NONE);
  back_num_ = -1;
}

char MWinButton::SetBackTexButToCustom(MWinTextureState state, const char* file, char load_a,
                                       char load_b, char kept, float left, float top, float right,
                                       float bottom, float r, float g, float b, float a) {
  // Every other kind of back is switched off first, so a failure further down leaves the button
  // without a back instead of with the old one.
  custom_back_ = 0;
  default_back_ = 0;
  back_num_ = -1;
  MWinCopyID(back_id_, MWIN_TEXBUT_NONE);
  DestroyCustomTexBut();
  // No file name is a valid way to remove the back, so it counts as success.
  if (!file || !file[0]) return 1;
  if (std::strlen(file) > 255) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid filename");
    return 0;
  }
  // A state outside the range uses slot 0, which is also the slot drawn for states without a
  // picture of their own.
  int s = state < 0 || static_cast<int>(state) >= MWIN_NUM_TEX_STATES ? 0 : state;
  MWinCustomBackState* c = &custom_[s];
  c->load_a = load_a;
  c->load_b = load_b;
  c->kept = kept;
  EngSafeStrcpy(c->file, file, sizeof(c->file));
  c->left = left, c->top = top, c->right = right, c->bottom = bottom;
  c->r = r, c->g = g, c->b = b, c->a = a;
  c->caller = nullptr;
  // Must be set before the next call, which does nothing while the flag is off. The files of the
  // other states are kept, so that call also reloads their textures, freed above.
  custom_back_ = 1;
  return CreateCustomTexBut();
}

char MWinButton::SetBackTexButToCustom(const char* file, char load_a, char load_b, char kept,
                                       float left, float top, float right, float bottom) {
  return SetBackTexButToCustom(MWIN_TEX_STATE_NONE, file, load_a, load_b, kept, left, top, right,
                               bottom, 1, 1, 1, 1);
}

char MWinButton::SetBackTexButToCustom(const char* file, char load_a, char load_b, char kept) {
  return SetBackTexButToCustom(file, load_a, load_b, kept, 0, 0, 1, 1);
}

char MWinButton::SetBackTexButToCustom(const char* file) {
  return SetBackTexButToCustom(file, 0, 0, 0);
}

char MWinButton::SetBackTexButToCustomTexP(MWinTextureState state, EngTexture* texture, char kept,
                                           float left, float top, float right, float bottom,
                                           float r, float g, float b, float a) {
  custom_back_ = 0;
  default_back_ = 0;
  back_num_ = -1;
  MWinCopyID(back_id_, MWIN_TEXBUT_NONE);
  DestroyCustomTexBut();
  int s = state < 0 || static_cast<int>(state) >= MWIN_NUM_TEX_STATES ? 0 : state;
  MWinCustomBackState* c = &custom_[s];
  // An empty file name makes CreateCustomTexBut skip this slot and RenderNormalBack use the
  // caller's texture.
  c->file[0] = 0;
  c->loaded = nullptr;
  // The texture still belongs to the caller: DestroyCustomTexBut frees only loaded ones. It must
  // stay alive as long as the button may draw it.
  c->caller = texture;
  c->load_a = c->load_b = 0;
  c->kept = kept;
  c->left = left, c->top = top, c->right = right, c->bottom = bottom;
  c->r = r, c->g = g, c->b = b, c->a = a;
  custom_back_ = 1;
  return CreateCustomTexBut();
}

char MWinButton::SetBackTexButToCustomTexP(EngTexture* texture) {
  return SetBackTexButToCustomTexP(MWIN_TEX_STATE_NONE, texture, 0, 0, 0, 1, 1, 1, 1, 1, 1);
}

char MWinButton::CreateCustomTexBut() {
  if (!custom_back_) return 1;
  for (int s = 0; s < MWIN_NUM_TEX_STATES; s++) {
    MWinCustomBackState* c = &custom_[s];
    // Slots already loaded are skipped, so calling again loads only what is missing.
    if (!c->file[0] || c->loaded) continue;
    // Without a device nothing is loaded and the call still succeeds; the file names remain for a
    // later call.
    if (!MWinDeviceOn()) continue;
    c->loaded = MWinDeviceLoadTexture(c->file, c->load_a, c->load_b,
                                      mwin_ ? mwin_->GetTextureLoadMode() : 2,
                                      "MWinButton - Custom");
    if (!c->loaded) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load custom texture state %d <%s>", s, c->file);
      // One file that cannot be loaded turns the custom back off for all states.
      custom_back_ = 0;
      return 0;
    }
  }
  return 1;
}

void MWinButton::DestroyCustomTexBut() {
  for (auto& c : custom_) {
    if (c.loaded) MWinDeviceFreeTexture(c.loaded);
    // Cleared so that nothing is freed twice and CreateCustomTexBut knows to load again.
    c.loaded = nullptr;
  }
}

const char* MWinButton::GetBackCustomTexButFilename() const {
  // Reports slot 0 only, and gives an empty string when that slot holds a caller's texture.
  return custom_back_ ? custom_[0].file : nullptr;
}

// ---- drawing ----

char MWinButton::NeedsCrop() const {
  if (!mwin_ || !mwin_->IsCropButtonsOn()) return 0;
  // A static button without a back is not cropped, so its text may run past the button. Setting
  // and lifting the crop both ask this function, so its inputs must not change between the two.
  return !(kind_ == MWIN_BT_STATIC && back_num_ < 0 && !custom_back_);
}

char MWinButton::CropRenderAreaToButtonNew2() {
  // A drawn area without height means there is nothing to show, and the 0 stops the render.
  if (!MWinDeviceOn() || drawn_.height <= 0) return 0;
  if (NeedsCrop()) MWinDeviceCropToArea(drawn_.x, drawn_.y, drawn_.width, drawn_.height);
  return 1;
}

void MWinButton::RestoreAfterRenderAreaCrop() {
  if (MWinDeviceOn() && NeedsCrop()) MWinDeviceCropOff();
}

// Returns 0 when the button is hidden, tinted to zero alpha or has no drawn height. After a 1 the
// crop may be set, and the caller must lift it with RestoreAfterRenderAreaCrop.
char MWinButton::PrepareForRender() {
  if (!shown) return 0;
  if (colour_state_ && colour_.a == 0) return 0;
  return CropRenderAreaToButtonNew2();
}

char MWinButton::CropRenderAreaToWindow() {
  if (!MWinDeviceOn() || !window_) return 0;
  if (mwin_ && mwin_->IsCropButtonsOn()) {
    Dimension* a = window_->GetActualArea();
    MWinDeviceCropToArea(a->x, a->y, a->width, a->height);
  }
  // Returns 1 even when cropping is turned off, as drawing may go ahead either way.
  return 1;
}

char MWinButton::CropRenderAreaToArea(float x, float y, float w, float h) {
  if (!MWinDeviceOn() || !window_) return 0;
  if (mwin_ && mwin_->IsCropButtonsOn()) {
    Dimension* a = window_->GetActualArea();
    if (x < a->x) {
      // Moving the left edge in takes the same amount off the width, so the right edge stays put.
      // With x 90, width 50 and a window starting at 100, the result is x 100 and width 40.
      w -= a->x - x;
      x = a->x;
    }
    if (y < a->y) {
      h -= a->y - y;
      y = a->y;
    }
    MWinDeviceCropToArea(x, y, w, h);
  }
  return 1;
}

char MWinButton::CropRenderAreaToArea(const Dimension* area) {
  if (!area) return CropRenderAreaToWindow();
  return CropRenderAreaToArea(area->x, area->y, area->width, area->height);
}

void MWinButton::Render() {
  if (!on_screen_) return;
  if (!PrepareForRender()) return;
  MWinTextureState state = GetRenderState();
  // The back comes first because the text is drawn over it, and the extra callback draws over both
  // while the crop still applies.
  RenderBack(state);
  RenderText(state);
  if (extra_render_cb_ && kind_ != MWIN_BT_PANEL) {
    extra_render_cb_(this, &actual_, state, extra_render_int_, extra_render_user_);
  }
  RestoreAfterRenderAreaCrop();
}

// Skips the visibility test and leaves the crop alone, so the caller must have set up both.
void MWinButton::RenderNoPrepare() {
  if (!on_screen_) return;
  MWinTextureState state = GetRenderState();
  RenderBack(state);
  RenderText(state);
  if (extra_render_cb_ && kind_ != MWIN_BT_PANEL) {
    extra_render_cb_(this, &actual_, state, extra_render_int_, extra_render_user_);
  }
}

void MWinButton::RenderBack(MWinTextureState state) {
  // These three kinds draw the whole back themselves. The others get the normal back first, then
  // their movable or marked part, and a picture on top.
  switch (kind_) {
    case MWIN_BT_PANEL: PanelRenderBack(state); return;
    case MWIN_BT_CHOICE: ChoiceRenderBacks(state); return;
    case MWIN_BT_LIST: ListRenderBack(state); return;
    default: break;
  }
  RenderNormalBack(state);
  if (kind_ == MWIN_BT_RANGE) RangeRenderButton(state);
  if (kind_ == MWIN_BT_PIE) PieRenderButton(state);
  if (kind_ == MWIN_BT_CHECKBOX) CheckboxRenderButton(state);
  if (picture_.state) PictureDraw();
}

void MWinButton::RenderNormalBack(MWinTextureState state) { RenderNormalBack(state, &actual_); }

void MWinButton::RenderNormalBack(MWinTextureState state, float x, float y, float w, float h) {
  Dimension d{x, y, w, h};
  RenderNormalBack(state, &d);
}

void MWinButton::RenderNormalBack(MWinTextureState state, const Dimension* area) {
  // A null area stands for the button's own area.
  if (!area) area = &actual_;
  if (!mwin_ || !mwin_->GetTextures()) return;
  const ColourRGBA* tint = GetBackTint();
  if (!custom_back_) {
    if (back_num_ >= 0) mwin_->GetTextures()->DrawTextureButton(back_num_, state, area, tint);
    return;
  }
  int s = state >= 0 && static_cast<int>(state) < MWIN_NUM_TEX_STATES ? state : 0;
  const MWinCustomBackState* c = &custom_[s];
  // A state with neither a file nor a caller's texture borrows slot 0, so one picture can serve
  // all states.
  if (!c->file[0] && !c->caller) c = &custom_[0];
  // A file name takes precedence. If its texture has not been loaded, nothing is drawn.
  EngTexture* tex = c->file[0] ? c->loaded : c->caller;
  if (!tex) return;
  ColourRGBA col{c->r, c->g, c->b, c->a};
  if (tint) {
    // The picture's own colour and the tint multiply, so 0.5 and 0.5 give 0.25.
    col.r *= tint->r;
    col.g *= tint->g;
    col.b *= tint->b;
    col.a *= tint->a;
  }
  MWinDeviceDrawTexturePart(tex, area->x, area->y, area->width, area->height, c->left, c->top, c->right,
                            c->bottom, col);
}

void MWinButton::RenderText(MWinTextureState state) {
  // Done once here for all kinds, so the text functions below find the font ready for use.
  UpdateTextFontColourAndScale();
  switch (kind_) {
    case MWIN_BT_TEXT_EDIT: TextEditRenderText(); return;
    case MWIN_BT_LIST: ListRenderText(); return;
    case MWIN_BT_CHECKBOX: CheckboxRenderText(state); return;
    case MWIN_BT_CHOICE: ChoiceRenderText(); return;
    case MWIN_BT_PANEL: PanelRenderText(); return;
    default: break;
  }
  RenderNormalOrMultilineText();
}

void MWinButton::RenderNormalOrMultilineText() {
  if (multiline_) {
    RenderMultilineText();
  } else {
    RenderNormalText();
  }
}

void MWinButton::RenderMultilineText() {
  if (!mwin_ || !HasText(0)) return;
  mwin_->RenderMultilineText(font_num_, align_, text_margin_, &actual_, nullptr, texts_[0], 0, 1, 0);
}

void MWinButton::RenderTextLine(const ENG_CHAR* text, const Dimension* area) {
  if (!mwin_ || !text || !text[0]) return;
  mwin_->RenderText(font_num_, align_, text_margin_, area, nullptr, text, 0, 1, shrink_to_fit_);
}

void MWinButton::RenderNormalText() {
  // The scrolling text wins over a language binding, and a binding wins over the button's own
  // texts.
  if (scroll_text_) {
    RenderScrollingText();
    return;
  }
  MWinLayoutSettings* ls = GetLayoutSettings();
  float o = 0;
  if (ls) {
    o = ls->two_line_offset * text_scale_y_;
    if (ls->text_scale_y > 0) o *= ls->text_scale_y;
  }
  Dimension up = actual_, down = actual_;
  up.y -= o;
  down.y += o;
  if (lang_bound_) {
    // Two sub-texts make two lines and one is centred; any other count draws nothing.
    if (lang_num_sub_texts_ == 2) {
      RenderTextLine(MWinSeamGetLangString(lang_token_num_, 0), &up);
      RenderTextLine(MWinSeamGetLangString(lang_token_num_, 1), &down);
    } else if (lang_num_sub_texts_ == 1) {
      RenderTextLine(MWinSeamGetLangString(lang_token_num_, 0), &actual_);
    }
    return;
  }
  // Text 1 is drawn only together with text 0, never alone.
  if (!HasText(0)) return;
  if (!HasText(1)) {
    RenderTextLine(texts_[0], &actual_);
    return;
  }
  RenderTextLine(texts_[0], &up);
  RenderTextLine(texts_[1], &down);
}

void MWinButton::RenderScrollingText() {
  EngFont* font = GetTextFont();
  if (!font || !scroll_text_ || !MWinDeviceOn()) return;
  float x = actual_.x + text_margin_ - scroll_pos_;
  float width = MWinDeviceFontStringWidth(font, scroll_text_, 0);
  // Once the end of the text is 40 or more beyond the left edge, it starts again beyond the right
  // one. At x 100, width 200 and margin 5 the new start is 330, past the right edge at 300.
  if (x + width <= actual_.x - 40) {
    scroll_pos_ = -25 - actual_.width;
    x = actual_.x + text_margin_ - scroll_pos_;
  }
  // The crop is widened by 40 on each side, so letters slide past the edges before they vanish.
  // That replaces the button's crop, which is set again below for whatever is drawn next.
  MWinDeviceCropToArea(actual_.x - 40, actual_.y, actual_.width + 80, actual_.height);
  MWinDeviceFontDraw(font, x, actual_.y + actual_.height / 2, MWIN_ALIGN_LEFT, scroll_text_, 0);
  if (NeedsCrop()) {
    MWinDeviceCropToArea(drawn_.x, drawn_.y, drawn_.width, drawn_.height);
  } else {
    MWinDeviceCropOff();
  }
}

void MWinButton::ScrollingTextTick() {
  // Only moves the position; wrapping round is left to RenderScrollingText, which knows the text's
  // width.
  scroll_pos_ += scroll_speed_ * 60 * eng_main_frames_per_second;
}

char MWinButton::RenderOnTopOfOtherButtons() {
  if (kind_ != MWIN_BT_LIST || !list_.open || !shown) return 0;
  if (!PrepareForRender()) return 0;
  // An open list reaches beyond its button, so the crop that PrepareForRender set for the button
  // has to go before the list is drawn.
  MWinDeviceCropOff();
  ListRenderOnTopOfOtherButtons(GetRenderState());
  RestoreAfterRenderAreaCrop();
  return 1;
}
