// The checkbox kind (an on/off value with a box beside its text) and the
// choice kind (one of N entries, as a text between two arrows or as a row of
// boxes).
#include <cstring>

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDevice.h"
#include "MWinFonts.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// Horizontal scale for the checkbox parts: the seam's ratio while the owning window auto-resizes,
// otherwise 1, also when there is no window. Callers multiply widths, gaps and margins by it but
// leave heights alone.
float WideRatio(const MWinButton* b) {
  MWinWindow* w = b->GetWindow();
  float r = MWinSeamWidescreenRatio();
  return (w && w->IsAutoResizeOn() && r != 1) ? r : 1.0f;
}

// Stores a value in the registered variable, narrowed to that variable's type, so a selection of
// -1 put in an unsigned char reads back as 255. A null pointer or an unlisted type writes nothing.
void WriteIntVariable(MWinVarType type, void* p, int v) {
  if (!p) return;
  switch (type) {
    case MWIN_VAR_CHAR: *static_cast<char*>(p) = static_cast<char>(v); break;
    case MWIN_VAR_UCHAR: *static_cast<unsigned char*>(p) = static_cast<unsigned char>(v); break;
    case MWIN_VAR_INT: *static_cast<int*>(p) = v; break;
    case MWIN_VAR_INT16: *static_cast<EngInt16*>(p) = static_cast<EngInt16>(v); break;
    case MWIN_VAR_UINT16: *static_cast<EngUInt16*>(p) = static_cast<EngUInt16>(v); break;
    case MWIN_VAR_INT8: *static_cast<signed char*>(p) = static_cast<signed char>(v); break;
    case MWIN_VAR_UINT8: *static_cast<unsigned char*>(p) = static_cast<unsigned char>(v); break;
    case MWIN_VAR_LONG: *static_cast<EngInt32*>(p) = v; break;
    default: break;
  }
}

}  // namespace

// ---- checkbox ----

void MWinButton::CheckboxReset() {
  checkbox_.value = 0;
  // Zero marks the end of the centred text as unmeasured, which makes CheckboxRenderButton measure
  // it itself.
  checkbox_.text_end_x = 0;
  ready_ = 1;
}

// Refuses anything but 0 and 1 before any state changes. The registered variable is written before
// the callback runs, so a handler that reads it finds the new value. With call at 0 the change is
// silent.
char MWinButton::CheckboxSet(char value, char call) {
  if (value < 0 || value > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid check parameter: %d", value);
    return 0;
  }
  // This is only reported; the value is still stored.
  if (choice_.arrows) DebugErrorAlt(__PRETTY_FUNCTION__, "Arrows must be 0");
  checkbox_.value = value;
  if (var_ptr_) {
    if (var_type_ == MWIN_VAR_INT) *static_cast<int*>(var_ptr_) = value;
    if (var_type_ == MWIN_VAR_CHAR) *static_cast<char*>(var_ptr_) = value;
    if (var_type_ == MWIN_VAR_UCHAR) *static_cast<unsigned char*>(var_ptr_) = static_cast<unsigned char>(value);
  }
  if (mwin_) mwin_->RenderNeeded();
  if (call && HasCallback()) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.checkbox_value = value;
    CallCallback(&info);
  }
  return 1;
}

char MWinButton::CheckboxRegisterIntVariable(int* v, char call) {
  // The kind is tested first, so a button of another kind never registers the variable.
  if (kind_ != MWIN_BT_CHECKBOX || !RegisterIntVariable(v, 1)) return 0;
  // The variable's current value becomes the checkbox value. A null pointer leaves the value as it
  // was and still counts as success.
  return v ? CheckboxSet(static_cast<char>(*v), call) : 1;
}

char MWinButton::CheckboxRegisterCharVariable(char* v, char call) {
  if (kind_ != MWIN_BT_CHECKBOX || !RegisterCharVariable(v)) return 0;
  return v ? CheckboxSet(*v, call) : 1;
}

void MWinButton::CheckboxHandleMouseButtonPressed(char button, char down) {
  // Subtracting from 1 flips the value, which works because CheckboxSet accepts only 0 and 1. The
  // release is ignored, so one click flips once.
  if (button == 0 && down) CheckboxSet(static_cast<char>(1 - checkbox_.value), 1);
}

char MWinButton::CheckboxHandleMouseButtonDoubleClicked(char button) {
  if (button != 0) return 0;
  CheckboxSet(static_cast<char>(1 - checkbox_.value), 1);
  return 1;
}

void MWinButton::CheckboxRenderText(MWinTextureState) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  EngFont* font = GetTextFont();
  if (!ls || !font || !mwin_ || !HasText(0)) return;
  float r = WideRatio(this);
  // Room for the box, its outer margin and the gap to the text: box 20, margin 5, gap 3 and ratio
  // 1 give 28.
  float a = (ls->checkbox_width + ls->checkbox_margin + ls->checkbox_gap) * r;
  Dimension area = actual_;
  if (align_ == MWIN_ALIGN_RIGHT) {
    area.width -= a;
    RenderTextLine(texts_[0], &area);
  } else if (align_ == MWIN_ALIGN_CENTRE) {
    // Taking the room from both sides keeps the text centred on the whole button rather than on
    // what the box leaves over.
    area.x += a;
    area.width -= 2 * a;
    RenderTextLine(texts_[0], &area);
    float w = MWinDeviceFontStringWidth(font, texts_[0], 0);
    // Capped at the space inside the text margins, so over-long text cannot push the box further
    // out.
    if (w > area.width - 2 * text_margin_) w = area.width - 2 * text_margin_;
    checkbox_.text_end_x = area.x + area.width / 2 + w / 2;
  } else {
    area.x += a;
    area.width -= a;
    RenderTextLine(texts_[0], &area);
  }
}

// RenderBack calls this before RenderText runs in the same pass, so for centred text the box uses
// the end left by an earlier text pass, or measures it here if there is none.
void MWinButton::CheckboxRenderButton(MWinTextureState state) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinTextures* tex = mwin_ ? mwin_->GetTextures() : nullptr;
  if (!ls || !tex) return;
  float r = WideRatio(this);
  float bw = ls->checkbox_width * r, gap = ls->checkbox_gap * r, margin = ls->checkbox_margin * r;
  float bh = ls->checkbox_height;
  float x;
  if (!HasText(0)) {
    x = actual_.x + (actual_.width - bw) / 2;
  } else if (align_ == MWIN_ALIGN_RIGHT) {
    x = actual_.x + actual_.width - bw - margin;
  } else if (align_ == MWIN_ALIGN_LEFT) {
    x = actual_.x + margin;
  } else {
    if (checkbox_.text_end_x == 0) {
      // The box follows the centred text, which has not been measured yet.
      EngFont* font = GetTextFont();
      if (!font) return;
      // The measured width depends on the font's current scale, so the scale has to be set first.
      UpdateTextFontColourAndScale();
      float a = (ls->checkbox_width + ls->checkbox_margin + ls->checkbox_gap) * r;
      float w = MWinDeviceFontStringWidth(font, texts_[0], 0);
      checkbox_.text_end_x = actual_.x + actual_.width / 2 + w / 2;
      // Text too wide for the space between the two reserved strips is taken to end where the
      // right strip starts. With width 200 and a = 28, any text wider than 144 ends at x + 172.
      if (w > actual_.width - 2 * a) checkbox_.text_end_x = actual_.x + actual_.width - a;
    }
    x = checkbox_.text_end_x + gap;
    if (x > actual_.x + actual_.width - bw - margin) x = actual_.x + actual_.width - bw - margin;
    // The left limit is applied last, so it wins when the button is too narrow to satisfy both.
    if (x < actual_.x + margin) x = actual_.x + margin;
  }
  int num = tex->GetStandardTexButNum(checkbox_.value ? MWIN_STD_TEX_CHECK_BUTTON : MWIN_STD_TEX_UNCHECK_BUTTON);
  tex->DrawTextureButton(num, state, x, actual_.y + (actual_.height - bh) / 2, bw, bh,
                         colour_state_ ? &colour_ : nullptr);
}

// ---- choice ----

void MWinButton::ChoiceReset() {
  std::memset(&choice_, 0, sizeof(choice_));
  choice_.selection = 0;
  // -1 means no entry is highlighted, so moving onto entry 0 still counts as a change.
  choice_.highlighted = -1;
  left_arrow_shown_ = right_arrow_shown_ = 0;
}

void MWinButton::ChoiceUseArrows(char arrows, char) {
  if (arrows == choice_.arrows) return;
  choice_.arrows = arrows;
  ChoiceUpdateArrows();
  ready_ = 1;
}

// Keeps the caller's array pointer, not a copy, so the array must stay alive while it is in use.
// The three string setters replace one another: each sets its own source, clears the other two and
// goes back to entry 0. Bad arguments leave the current source in place.
char MWinButton::ChoiceSetStrings(int n, const ENG_CHAR** strings) {
  if (n < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num %d (ID: %s)", n, m_id);
    return 0;
  }
  if (!strings) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Null strings (ID: %s)", m_id);
    return 0;
  }
  choice_.selection = 0;
  choice_.num_entries = n;
  choice_.strings = strings;
  choice_.str_cb = nullptr;
  choice_.language = 0;
  // Drops any language binding, which RenderNormalText would otherwise draw in preference to the
  // button's own text.
  SetTextLanguageToken(nullptr);
  ready_ = 1;
  ChoiceUpdateArrows();
  return 1;
}

char MWinButton::ChoiceSetStringsCallback(int n, MWIN_STR_CB cb, void* user) {
  // A null user keeps the pointer given by an earlier call.
  if (user) str_cb_user_ = user;
  if (n < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num entries %d (ID: %s)", n, m_id);
    return 0;
  }
  if (!cb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Null callback entry (ID: %s)", m_id);
    return 0;
  }
  choice_.selection = 0;
  choice_.num_entries = n;
  choice_.strings = nullptr;
  choice_.str_cb = cb;
  choice_.language = 0;
  SetTextLanguageToken(nullptr);
  ready_ = 1;
  ChoiceUpdateArrows();
  return 1;
}

char MWinButton::ChoiceSetStringsLanguageToken(int n, const char* token) {
  if (n < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num %d (ID: %s)", n, m_id);
    return 0;
  }
  if (!token || !token[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Null token (ID: %s)", m_id);
    return 0;
  }
  choice_.selection = 0;
  choice_.num_entries = n;
  choice_.strings = nullptr;
  choice_.str_cb = nullptr;
  choice_.language = 1;
  // Here the token is bound instead of dropped, replacing any token bound before.
  SetTextLanguageToken(token);
  ready_ = 1;
  ChoiceUpdateArrows();
  return 1;
}

void MWinButton::ChoiceSetNumItems(int n) {
  choice_.num_entries = n;
  // Selecting the current entry again checks it against the new count and, in arrow mode,
  // refreshes the shown text. The 0 keeps the callback quiet.
  ChoiceSetSel(choice_.selection, 0);
  ChoiceUpdateArrows();
}

// Valid values run from -1, for no entry, to num_entries - 1. With call at 0 the callback stays
// quiet, at 1 it runs even for the same entry, and at 2 only when the entry differs from the old
// one. The variable is written before the callback in each case.
char MWinButton::ChoiceSetSel(int sel, char call) {
  if (sel < -1 || sel > choice_.num_entries - 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid sel : %d (m_id: %s, entries = %d)", sel, m_id, choice_.num_entries);
    return 0;
  }
  int old = choice_.selection;
  choice_.selection = sel;
  // Arrow mode shows the entry as the button's own text, so that text must follow the selection.
  // Box mode asks for the entry texts while drawing.
  if (choice_.arrows) {
    if (sel < 0) {
      SetText(nullptr);
    } else {
      // The entry's text may be the button's own sub-text: copy it before the
      // binding is dropped.
      char copy[MWIN_MAX_TEXT_LENGTH + 1];
      std::strncpy(copy, GetEntryText(sel), sizeof(copy) - 1);
      // strncpy adds no terminator when the source fills the space it was given.
      copy[sizeof(copy) - 1] = 0;
      SetText(copy);
    }
    ChoiceUpdateArrows();
  }
  WriteIntVariable(var_type_, var_ptr_, sel);
  if (mwin_) mwin_->RenderNeeded();
  if ((call == 1 || (call == 2 && sel != old)) && HasCallback()) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.choice_entry = sel;
    info.choice_highlight = 0;
    CallCallback(&info);
  }
  return 1;
}

// The variable's value is adopted as the selection. If it is out of range, ChoiceSetSel refuses it
// and this returns 0.
char MWinButton::ChoiceRegisterCharVariable(char* v, char call) {
  if (kind_ != MWIN_BT_CHOICE || !RegisterCharVariable(v)) return 0;
  return v ? ChoiceSetSel(*v, call) : 1;
}
char MWinButton::ChoiceRegisterCharVariable(signed char* v, char) {
  return ChoiceRegisterCharVariable(reinterpret_cast<char*>(v), 0);
}
char MWinButton::ChoiceRegisterIntVariable(int* v, char call) {
  if (!RegisterIntVariable(v, 1)) return 0;
  return v ? ChoiceSetSel(*v, call) : 1;
}
char MWinButton::ChoiceRegisterInt16Variable(EngInt16* v, char call) {
  if (!RegisterInt16Variable(v, 1)) return 0;
  return v ? ChoiceSetSel(*v, call) : 1;
}
char MWinButton::ChoiceRegisterInt8Variable(signed char* v, char call) {
  if (!RegisterInt8Variable(v)) return 0;
  return v ? ChoiceSetSel(*v, call) : 1;
}
char MWinButton::ChoiceRegisterLongVariable(EngInt32* v, char call) {
  if (!RegisterLongVariable(v, 1)) return 0;
  return v ? ChoiceSetSel(*v, call) : 1;
}

void MWinButton::ChoiceSetSelectionExtraWidthMultiplier(float m) {
  if (m > 1) {
    if (m != 2) DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported yet for other sizes (can be).");
    // ChoiceGetItemWidth looks at this flag alone and gives the selected box two shares.
    choice_.extra_width = 1;
    choice_.extra_width_multiplier = m;
  } else {
    choice_.extra_width = 0;
    choice_.extra_width_multiplier = 0;
  }
}

// Of three entries, the first shows only the right arrow, the middle one both and the last only
// the left. Drawing and the mouse test both read these flags, so they must be refreshed when the
// selection, the count or the mode changes.
void MWinButton::ChoiceUpdateArrows() {
  if (choice_.arrows && enabled_ && shown) {
    left_arrow_shown_ = choice_.selection > 0;
    right_arrow_shown_ = choice_.selection < choice_.num_entries - 1;
  } else {
    left_arrow_shown_ = right_arrow_shown_ = 0;
  }
}

float MWinButton::ChoiceGetItemWidth(int i) const {
  int n = choice_.num_entries;
  if (n <= 1) return actual_.width;
  if (choice_.extra_width) {
    // One share more than there are entries, because the selected box takes two. At width 400 with
    // three entries a share is 100, and the boxes are 200, 100 and 100 if the first is selected.
    float w = actual_.width / static_cast<float>(n + 1);
    return i == choice_.selection ? 2 * w : w;
  }
  return actual_.width / static_cast<float>(n);
}

// Walks the same widths as the drawing code, so hits match the boxes on screen. A position left or
// right of the button gives the first or last entry with clamp, and -1 without. The height is not
// tested.
int MWinButton::ChoiceGetItemFromMousePos(char clamp) const {
  if (choice_.num_entries < 1) {
    if (clamp) DebugErrorAlt(__PRETTY_FUNCTION__, "Empty Choice List (ID =  %s)", m_id);
    return -1;
  }
  float px = 0, py = 0;
  if (mwin_) mwin_->GetMousePos(&px, &py);
  if (px < actual_.x) return clamp ? 0 : -1;
  if (px >= actual_.x + actual_.width) return clamp ? choice_.num_entries - 1 : -1;
  float x = actual_.x;
  for (int i = 0; i < choice_.num_entries; i++) {
    float w = ChoiceGetItemWidth(i);
    // The right edge is excluded, so a shared edge belongs to the box on its right.
    if (px < x + w) return i;
    x += w;
  }
  // Rounding in the summed widths can leave a position just past the last box; it counts as the
  // last entry.
  return choice_.num_entries - 1;
}

void MWinButton::ChoiceRenderBacks(MWinTextureState state) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinTextures* tex = mwin_ ? mwin_->GetTextures() : nullptr;
  if (!ls || !tex) return;
  const ColourRGBA* tint = colour_state_ ? &colour_ : nullptr;
  if (choice_.arrows) {
    RenderNormalBack(state);
    if (!enabled_) return;
    float y = actual_.y + (actual_.height - ls->arrow_height) / 2;
    if (left_arrow_shown_) {
      tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_LEFT_ARROW), state, actual_.x + ls->arrow_margin,
                             y, ls->arrow_width, ls->arrow_height, tint);
    }
    if (right_arrow_shown_) {
      tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_RIGHT_ARROW), state,
                             actual_.x + actual_.width - ls->arrow_width - ls->arrow_margin, y, ls->arrow_width,
                             ls->arrow_height, tint);
    }
    return;
  }
  if (choice_.num_entries <= 0) {
    RenderNormalBack(state);
    return;
  }
  // Style 2 shows no active state. Otherwise, on an active button, style 1 draws the unselected
  // boxes as active and other styles draw them as normal.
  char mode = mwin_->GetSettings()->choice_box_style;
  float x = actual_.x;
  for (int i = 0; i < choice_.num_entries; i++) {
    float w = ChoiceGetItemWidth(i);
    char sel = i == choice_.selection;
    MWinTextureState st;
    if (!enabled_) {
      // Disabled boxes all look alike here; ChoiceRenderText marks the selected one by fading the
      // other texts.
      st = MWIN_TEX_STATE_DISABLED;
    } else if (mode == 2 || !active_) {
      st = sel ? MWIN_TEX_STATE_PRESSED : MWIN_TEX_STATE_NORMAL;
    } else {
      st = sel ? MWIN_TEX_STATE_PRESSED : (mode == 1 ? MWIN_TEX_STATE_ACTIVE : MWIN_TEX_STATE_NORMAL);
    }
    RenderNormalBack(st, x, actual_.y, w, actual_.height);
    x += w;
  }
}

void MWinButton::ChoiceRenderText() {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls || !mwin_) return;
  if (choice_.arrows) {
    // The text keeps clear of both arrows even when one is hidden, so it does not shift. Margin 5
    // and arrow 20 on a button 200 wide leave 150, starting 25 in.
    float cut = ls->arrow_margin + ls->arrow_width;
    Dimension area{actual_.x + cut, actual_.y, actual_.width - 2 * cut, actual_.height};
    if (area.width <= 0) return;
    Dimension keep = actual_;
    // RenderNormalText draws into actual_, so the narrowed area is swapped in for that call and
    // must be put back before returning.
    actual_ = area;
    RenderNormalText();
    actual_ = keep;
    return;
  }
  EngFont* font = GetTextFont();
  if (!font) return;
  ColourRGBA c = GetEffectiveTextColour();
  float x = actual_.x;
  for (int i = 0; i < choice_.num_entries; i++) {
    float w = ChoiceGetItemWidth(i);
    ColourRGBA ec = c;
    if (!enabled_ && i != choice_.selection) ec.a *= 0.5f;
    MWinDeviceFontSetColour(font, ec);
    mwin_->RenderText(font_num_, MWIN_ALIGN_CENTRE, ls->choice_box_text_margin, x, actual_.y, w, actual_.height,
                      nullptr, GetEntryText(i), 0, 1, shrink_to_fit_);
    x += w;
  }
  // Puts back the button's own font colour after the per-entry colours set in the loop.
  UpdateTextFontColourAndScale();
}

void MWinButton::ChoiceHandleMouseMove() {
  if (!choice_.highlight_callbacks) return;
  int e = ChoiceGetItemFromMousePos(0);
  if (e < 0) {
    // Forgetting the entry on leaving lets a return to the same box report again. Leaving itself
    // runs no callback.
    choice_.highlighted = -1;
    return;
  }
  if (e == choice_.highlighted) return;
  // Stored before the callback, so further moves inside the same box stay quiet.
  choice_.highlighted = e;
  if (HasCallback()) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.choice_entry = e;
    info.choice_highlight = 1;
    CallCallback(&info);
  }
}

char MWinButton::ChoiceHandleMouseButtonPressed(char button, char down) {
  if (button != 0 || !down || !mwin_) return 0;
  // ChoiceSetSel may run a callback, so what is needed afterwards is held in locals and no member
  // is read once it returns.
  MWin* mw = mwin_;
  if (choice_.arrows) {
    MWinLayoutSettings* ls = GetLayoutSettings();
    if (!ls) return 0;
    float px = 0, py = 0;
    mw->GetMousePos(&px, &py);
    float top = actual_.y + (actual_.height - ls->arrow_height) / 2;
    char in_rows = py >= top && py <= top + ls->arrow_height;
    // The click zone reaches from the button's edge across the margin to the far side of the
    // arrow, so it is wider than the picture. Its height is that of the arrow.
    float box = ls->arrow_margin + ls->arrow_width;
    int step = 0;
    if (in_rows && px >= actual_.x && px <= actual_.x + box && left_arrow_shown_) step = -1;
    if (in_rows && px >= actual_.x + actual_.width - box && px <= actual_.x + actual_.width && right_arrow_shown_) {
      step = 1;
    }
    int next = choice_.selection + step;
    if (step == 0 || next < 0 || next > choice_.num_entries - 1) return 0;
    FillStillExistsCheckInfo(1);
    ChoiceSetSel(next, 2);
    if (mw->IsOn()) mw->PlaySound(MWIN_SOUND_SELECTION);
    return 1;
  }
  if (choice_.num_entries <= 0) return 0;
  // With clamping and at least one entry the result is a valid index, even at the very edge.
  int e = ChoiceGetItemFromMousePos(1);
  int old = choice_.selection;
  ChoiceSetSel(e, 2);
  if (e != old && mw->IsOn()) mw->PlaySound(MWIN_SOUND_SELECTION);
  return 1;
}

char MWinButton::ChoiceHandleKeyDown(int key) {
  int sel = choice_.selection, n = choice_.num_entries;
  switch (key) {
    case MWIN_KEY_RETURN:
      // Return steps forward and wraps: with three entries, entry 2 goes to 0. The arrow keys stop
      // at the ends but still count as handled there.
      ChoiceSetSel(sel >= n - 1 ? 0 : sel + 1, 2);
      return 1;
    case MWIN_KEY_LEFT:
    case MWIN_KEY_UP:
      if (sel > 0) ChoiceSetSel(sel - 1, 2);
      return 1;
    case MWIN_KEY_RIGHT:
    case MWIN_KEY_DOWN:
      if (sel < n - 1) ChoiceSetSel(sel + 1, 2);
      return 1;
    default:
      return 0;
  }
}
