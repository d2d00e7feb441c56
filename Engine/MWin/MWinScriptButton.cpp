/*
 * Shows a long text with inline tags for colour, size and alignment, and scrolls it when it does
 * not fit. ParseText cuts the text into paragraphs, CalcLinesInPars wraps them to count lines and
 * detect overflow, and GetSideBarDimensions shows or hides the scrollbar from those counts, so the
 * three run in that order whenever the text or the area changes. RenderTexts starts at
 * first_line_, which the scrollbar changes directly. Mouse, wheel and key input goes to the
 * scrollbar while it is shown.
 */
#include "MWinScriptButton.h"

#include <cstring>

#include "EngDebug.h"
#include "MWin.h"
#include "MWinDevice.h"
#include "MWinScrollbar.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// Shared by all script buttons. Drawing repeats often, so the message stops after five reports
// instead of flooding the log.
int multiline_warnings = 0;

char IsDelim(char c) { return c == '<' || c == '>'; }

// 1 when a tag starts at i; style and alignment come back.
char TagAt(const std::string& t, size_t i, signed char* style, int* align) {
  if (i + 3 > t.size()) return 0;
  // A tag is three characters, a digit from 0 to 5 between two delimiters. The digit is the style
  // and the delimiters give the alignment: <1< is left, <1> centred, >1> right, and >1< leaves it
  // to the button.
  if (!IsDelim(t[i]) || !IsDelim(t[i + 2]) || t[i + 1] < '0' || t[i + 1] > '5') return 0;
  *style = static_cast<signed char>(t[i + 1] - '0');
  if (t[i] == '<') {
    *align = t[i + 2] == '<' ? 0 : 1;
  } else {
    *align = t[i + 2] == '>' ? 2 : -1;
  }
  return 1;
}

}  // namespace

MWinScriptButton::MWinScriptButton(MWin* mwin, const char* id, MWinGroup* group, const char* texbut,
                                   const ENG_CHAR* text, float x, float y, float w, float h)
    : MWinButton(mwin, id, group, MWIN_BT_SCRIPT, texbut, nullptr, x, y, w, h) {
  // White, with a scale of 0, which RenderTexts takes as "use the base scale".
  for (MWinScriptStyle& s : styles_) s = MWinScriptStyle{1, 1, 1, 1, 0};
  // Without textures or a group there is no scrollbar, so every use of bar_ has to allow for null.
  if (mwin && mwin->GetTextures() && group) {
    bar_ = new MWinVertScrollbar(mwin, "Script_VS", group, MWIN_TEXBUT_DEFAULT, nullptr, 0, 0, 10, 10);
    bar_->SetValuesDouble(0, 1, 0, 0);
    bar_->SetPosDouble(0, 0, 0, 0);
    bar_->Hide();
  }
  ready_ = 1;
  if (text) SetTextPointer(text);
  GetSideBarDimensions();
}

MWinScriptButton::~MWinScriptButton() { delete bar_; }

// Despite the name the text is copied, so the caller may free its own. Scrolling goes back to the
// top; null is refused and the old text stays.
char MWinScriptButton::SetTextPointer(const ENG_CHAR* text) {
  if (!text) return 0;
  text_ = text;
  has_text_ = 1;
  first_line_ = 0;
  ParseText();
  left_arrow_shown_ = right_arrow_shown_ = 0;
  ready_ = 1;
  GetSideBarDimensions();
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

char MWinScriptButton::SetTextPointerToButtonText() {
  if (!HasText(0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return 0;
  }
  std::string copy = GetTextP(0);
  return SetTextPointer(copy.c_str());
}

// Drops only the paragraphs. The text itself stays, so Reload can parse it again.
void MWinScriptButton::Free() { pars_.clear(); }

void MWinScriptButton::ClearText() {
  pars_.clear();
  first_line_ = 0;
  total_lines_ = 0;
  overflows_ = 0;
  GetSideBarDimensions();
  if (mwin_) mwin_->RenderNeeded();
}

void MWinScriptButton::Reload() {
  first_line_ = 0;
  if (has_text_) ParseText();
  GetSideBarDimensions();
}

char MWinScriptButton::SetStyle(int n, float r, float g, float b, float a, float scale) {
  if (n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Style 0 is the button style and cannot be changed");
    return 0;
  }
  if (n < 1 || n > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid style num %d", n);
    return 0;
  }
  // Styles 1 to 4 sit at indexes 0 to 3. The scale multiplies the button's base scale.
  styles_[n - 1] = MWinScriptStyle{r, g, b, a, scale};
  return 1;
}

// The position may be fractional: 1.5 starts halfway down the second line. It is not clamped here.
void MWinScriptButton::SetFirstShownLine(float l) {
  first_line_ = l;
  if (bar_ && side_bar_shown_) bar_->SetPosDouble(l, 0, 0, 0);
  if (mwin_) mwin_->RenderNeeded();
}

// Each round takes an optional tag and then the text up to a newline, another tag or the end.
// "<1<Hi<2<yo\nok" gives "Hi" in style 1 without a line break, "yo" in style 2 with one, and "ok"
// with no style.
void MWinScriptButton::ParseText() {
  pars_.clear();
  if (!has_text_) return;
  const std::string& t = text_;
  const int len = static_cast<int>(t.size());
  size_t i = 0;
  while (static_cast<int>(i) < len) {
    MWinScriptParagraph p;
    // -1 means no tag. Style and alignment start afresh with each paragraph, so a tag holds only
    // up to the next newline or tag.
    p.style = -1;
    p.align = -1;
    p.length = len;
    p.lines = 1;
    p.first_line = 0;
    // Stepping over the tag here is what guarantees progress, since the scan below stops in front
    // of a tag without consuming it.
    if (TagAt(t, i, &p.style, &p.align)) i += 3;
    p.start = static_cast<int>(i);
    p.line_break = 1;
    signed char s;
    int a;
    size_t j = i;
    for (;; j++) {
      if (static_cast<int>(j) >= len) {
        p.end = len;
        i = j;
        break;
      }
      if (t[j] == '\n') {
        p.end = static_cast<int>(j);
        i = j + 1;
        break;
      }
      if (TagAt(t, j, &s, &a)) {
        p.end = static_cast<int>(j);
        // The next paragraph continues on the same line, as only its tag separates the two.
        p.line_break = 0;
        i = j;
        break;
      }
    }
    pars_.push_back(p);
  }
  CalcLinesInPars();
}

// The area inside the margins. It does not take off the scrollbar's width; callers do that
// themselves.
Dimension MWinScriptButton::TextArea() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  float mx = ls ? ls->script_margin_x : 0, my = ls ? ls->script_margin_y : 0;
  return Dimension{actual_.x + mx, actual_.y + my, actual_.width - 2 * mx, actual_.height - 2 * my};
}

void MWinScriptButton::ApplyBaseScale(EngFont* font, float* sx, float* sy) const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  float x = text_scale_x_, y = text_scale_y_;
  if (ls && ls->text_scale_x > 0 && ls->text_scale_y > 0) {
    x *= ls->text_scale_x;
    y *= ls->text_scale_y;
  }
  *sx = x;
  *sy = y;
  // This changes the font itself, so callers have to put its scale back when they are done.
  MWinDeviceFontSetScale(font, x, y);
}

void MWinScriptButton::CalcLinesInPars() {
  EngFont* font = GetTextFont();
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!has_text_ || !font || !ls) return;
  float keep_x = 1, keep_y = 1;
  MWinDeviceFontGetScale(font, &keep_x, &keep_y);
  float sx, sy;
  ApplyBaseScale(font, &sx, &sy);
  Dimension area = TextArea();
  std::string plain;
  for (const MWinScriptParagraph& p : pars_) {
    plain.append(text_, static_cast<size_t>(p.start), static_cast<size_t>(p.end - p.start));
    if (p.line_break) plain += '\n';
  }
  float fh = MWinDeviceFontHeight(font);
  // The first pass wraps the whole text at full width to learn whether a scrollbar is needed. Only
  // then are the paragraphs counted, at the narrower width if it is.
  int whole = MWinDeviceFontCountLines(font, area.width, plain.c_str());
  // With a height of 200, a margin of 10 and a font height of 20 this gives 180 / 20 = 9 lines.
  lines_per_page_ = fh > 0 ? static_cast<int>((actual_.height - 2 * ls->script_margin_y) / fh) : 1;
  if (lines_per_page_ < 1) lines_per_page_ = 1;
  overflows_ = fh > 0 && static_cast<float>(whole) * fh > area.height;
  if (overflows_) area.width -= ls->sidebar_total_width;
  if (fh <= 0) {
    total_lines_ = 0;
    MWinDeviceFontSetScale(font, keep_x, keep_y);
    return;
  }
  int line = 0;
  for (size_t k = 0; k < pars_.size(); k++) {
    MWinScriptParagraph& p = pars_[k];
    std::string part = text_.substr(static_cast<size_t>(p.start), static_cast<size_t>(p.end - p.start));
    int n = 1;
    if (!part.empty()) {
      n = MWinDeviceFontCountLines(font, area.width, part.c_str());
      if (n == 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num lines for string <%s>", part.c_str());
        n = 1;
      }
    }
    // The last line of such a paragraph is shared with the next one and is counted there. Three
    // wrapped lines count as 2, and a single line counts as 0.
    if (!p.line_break) n--;
    // Clamped because the field holds only 0 to 255.
    p.lines = static_cast<unsigned char>(n < 0 ? 0 : (n > 255 ? 255 : n));
    p.first_line = line;
    line += p.lines;
  }
  total_lines_ = line;
  MWinDeviceFontSetScale(font, keep_x, keep_y);
  // A paragraph may start at the very end (a text ending in a tag): that is a
  // valid empty paragraph, not a reason to drop the whole text.
  char bad = 0;
  for (size_t k = 0; k < pars_.size(); k++) {
    const MWinScriptParagraph& p = pars_[k];
    if (p.start > p.length) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "%d: Bad start pos %d (%d).", static_cast<int>(k), p.start, p.length);
      bad = 1;
    }
    if (p.end > p.length) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "%d: Bad end pos %d (%d).", static_cast<int>(k), p.end, p.length);
      bad = 1;
    }
  }
  if (bad) ClearText();
}

void MWinScriptButton::GetSideBarDimensions() {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return;
  if (overflows_ && total_lines_ > 0 && lines_per_page_ < total_lines_ && !pars_.empty()) {
    side_bar_shown_ = 1;
    side_bar_w_ = ls->sidebar_total_width;
    text_area_w_ = actual_.width - side_bar_w_;
    if (bar_) {
      Dimension* o = GetOrigArea();
      bar_->SetOrigPos(o->x + o->width - ls->sidebar_total_width, o->y, ls->sidebar_total_width, o->height);
      bar_->Show();
      // The range ends where the last page is full: 30 lines with 9 to a page end at 21.
      bar_->SetValuesDouble(-0.1, total_lines_ - lines_per_page_, lines_per_page_, 1);
      // The scrollbar gets the address of first_line_, so moving it scrolls the text without a
      // callback.
      bar_->RegisterFloatVariable(&first_line_, 1, 0);
    }
  } else {
    side_bar_shown_ = 0;
    side_bar_w_ = 0;
    text_area_w_ = actual_.width;
    if (bar_) bar_->Hide();
  }
}

void MWinScriptButton::PositionUpdated() {
  // A new width changes the wrapping, so the lines are counted again before the scrollbar is
  // decided from them.
  CalcLinesInPars();
  GetSideBarDimensions();
  MWinButton::PositionUpdated();
}

void MWinScriptButton::RenderTexts() {
  EngFont* font = GetTextFont();
  if (pars_.empty() || !font || !mwin_) return;
  Dimension area = TextArea();
  // Takes both margins off the width left beside the scrollbar: 300 wide with margins of 10 and a
  // bar of 20 gives 280 - 20 = 260.
  area.width = text_area_w_ - (actual_.width - TextArea().width);
  float base_x, base_y;
  ApplyBaseScale(font, &base_x, &base_y);
  float fh = MWinDeviceFontHeight(font);
  int first = static_cast<int>(first_line_ < 0 ? 0 : first_line_);
  size_t k = 0;
  for (size_t i = 0; i < pars_.size(); i++) {
    // Paragraphs that share a line have the same first_line, and the last of them wins.
    if (pars_[i].first_line <= first) k = i;
  }
  int skip = first - pars_[k].first_line;
  if (skip >= pars_[k].lines && pars_[k].lines > 0 && k + 1 < pars_.size()) {
    k++;
    skip = 0;
  }
  if (skip < 0) skip = 0;
  if (k > 0 && !pars_[k - 1].line_break) {
    k--;
    skip = pars_[k].lines > 0 ? pars_[k].lines : 0;
    if (skip > first - pars_[k].first_line) skip = first - pars_[k].first_line;
    if (skip < 0) skip = 0;
  }
  float frac = first_line_ - static_cast<float>(static_cast<int>(first_line_));
  // A fractional position lifts the text by part of a line: 2.5 with a font height of 20 moves it
  // up by 10.
  float pen = area.y - (frac > 0 ? frac * fh : 0);
  if (mwin_->IsCropButtonsOn()) MWinDeviceCropToArea(area.x, TextArea().y, area.width, TextArea().height);
  MWinDeviceFontPrepare();
  float bottom = area.y + area.height;
  for (size_t i = k; i < pars_.size() && pen < bottom + 2 * fh; i++) {
    const MWinScriptParagraph& p = pars_[i];
    ColourRGBA c = GetEffectiveTextColour();
    float scale = 0;
    // No tag, style 0 and style 5 all keep the button's own colour and base scale.
    if (p.style >= 1 && p.style <= 4) {
      const MWinScriptStyle& s = styles_[p.style - 1];
      c = ColourRGBA{s.r, s.g, s.b, s.a};
      scale = s.scale;
    }
    MWinDeviceFontSetColour(font, c);
    if (scale > 0) {
      MWinDeviceFontSetScale(font, base_x * scale, base_y * scale);
    } else {
      MWinDeviceFontSetScale(font, base_x, base_y);
    }
    // The tag's alignment comes first, then the button's, then left.
    int align = p.align >= 0 && p.align <= 2 ? p.align : (align_ >= 0 && align_ <= 2 ? align_ : 0);
    float ax = align == 0 ? area.x : align == 1 ? area.x + area.width / 2 : area.x + area.width;
    std::string part = text_.substr(static_cast<size_t>(p.start), static_cast<size_t>(p.end - p.start));
    float h = 0;
    int lines = 0;
    char complete = 1;
    if (!part.empty()) {
      MWinDeviceFontMultilineFrom(font, ax, pen, area.width, bottom - pen + 2 * fh, align, part.c_str(),
                                  i == k ? skip : 0, &h, &lines, &complete);
      if ((lines == 0 || h <= 0) && multiline_warnings < 5) {
        multiline_warnings++;
        DebugErrorAlt(__PRETTY_FUNCTION__, "Multi-line not working for paragraph %d: <%s>", static_cast<int>(i),
                      part.c_str());
      }
    } else {
      // An empty paragraph still takes up one line, which makes blank lines visible.
      h = MWinDeviceFontHeight(font);
      lines = 1;
    }
    pen += h;
    // Moves back up one line so that the next paragraph continues on the last one drawn: three
    // lines of 20 advance by 60 - 20 = 40.
    if (!p.line_break) pen -= lines > 1 ? h / static_cast<float>(lines) : h;
    if (!complete) break;
  }
  MWinDeviceFontRestore();
  if (mwin_->IsCropButtonsOn()) MWinDeviceCropOff();
  UpdateTextFontColourAndScale();
}

void MWinScriptButton::Render() {
  if (!on_screen_ || !PrepareForRender()) return;
  MWinTextureState state = GetRenderState();
  if (side_bar_shown_) {
    RenderNormalBack(state, actual_.x, actual_.y, actual_.width - side_bar_w_, actual_.height);
  } else {
    RenderNormalBack(state);
  }
  RenderTexts();
  // The crop ends before the scrollbar is drawn, so it cannot cut the bar off.
  RestoreAfterRenderAreaCrop();
  if (bar_ && bar_->shown) {
    bar_->UpdateActualArea();
    bar_->Render();
  }
}

char MWinScriptButton::HandleMouseButtonPressed(char button, char down, char c) {
  if (!bar_ || !bar_->shown) return 0;
  // During a drag the scrollbar gets the event even if the cursor has left it, so that letting go
  // of the button still reaches it.
  if (bar_->IsDragging() || bar_->IsMouseVieportCursorInButton()) {
    bar_->Activate();
    char r = bar_->HandleMouseButtonPressed(button, down, c);
    drag_state_ = bar_->IsDragging();
    return r;
  }
  return 0;
}

char MWinScriptButton::HandleMouseButtonDoubleClicked(char button) {
  if (!bar_ || !bar_->shown || !bar_->IsMouseVieportCursorInButton()) return 0;
  bar_->Activate();
  return bar_->HandleMouseButtonDoubleClicked(button);
}

void MWinScriptButton::HandleMouseButtonPressCanceled() {
  if (bar_) bar_->HandleMouseButtonPressCanceled();
  drag_state_ = 0;
}

void MWinScriptButton::HandleMouseMove() {
  if (bar_ && bar_->IsDragging()) bar_->HandleMouseMove();
}

char MWinScriptButton::HandleMouseWheel(int amount) {
  if (!bar_ || !bar_->shown) return 0;
  float before = first_line_;
  bar_->Activate();
  char r = bar_->HandleMouseWheel(amount);
  if (amount > 0 && before > 0 && first_line_ == before) SetFirstShownLine(0);
  return r;
}

char MWinScriptButton::HandleKeyDown(int key) {
  if (!bar_ || !bar_->shown) return PostHandleKeyDown(key, 0);
  bar_->Activate();
  return bar_->HandleKeyDown(key);
}

// Keeps the focus during a drag, so the pointer may leave the button without breaking it off.
char MWinScriptButton::KeepFocusOnMouseMove() { return bar_ && bar_->IsDragging(); }

void MWinScriptButton::Activate() {
  MWinButton::Activate();
  if (bar_) bar_->Activate();
}

void MWinScriptButton::Deactivate() {
  if (bar_) bar_->Deactivate();
  drag_state_ = 0;
  MWinButton::Deactivate();
}
