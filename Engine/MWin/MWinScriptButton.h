// MWinScriptButton (kind 14): a long word-wrapped text with markup, scrolled
// by its own vertical scrollbar ("Script_VS") when it does not fit.
//
// Markup: a tag is three characters, a delimiter, a digit 0..5 (the style)
// and a delimiter; "<n<" left, "<n>" centred, ">n>" right, ">n<" the button's
// own alignment. A paragraph ends at a line feed (dropped), at the end of the
// text or just before a tag (then the next one continues on the same line).
// Styles 1..4 have their own colour and scale (SetStyle); 0 and 5 use the
// button's. The button keeps its own copy of the text: the caller's text is
// never written to.
#pragma once

#include <string>
#include <vector>

#include "MWinButton.h"

class MWinVertScrollbar;

struct MWinScriptParagraph {
  signed char style;  // 0..5, -1 without a tag
  int align;          // 0 left, 1 centre, 2 right, -1 the button's own
  int start, end;     // [start, end) in the text
  int length;         // the whole text's length
  char line_break;    // 0 when the next paragraph's tag follows directly
  unsigned char lines;
  int first_line;
};

struct MWinScriptStyle {
  float r, g, b, a, scale;
};

class MWinScriptButton : public MWinButton {
 public:
  MWinScriptButton(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, const ENG_CHAR* text, float x,
                   float y, float w, float h);
  ~MWinScriptButton() override;

  // Shows a copy of text from the top (null answers 0).
  char SetTextPointer(const ENG_CHAR* text);
  char SetScriptText(const ENG_CHAR* text) { return text ? SetTextPointer(text) : (ClearText(), 1); }
  char SetTextPointerToButtonText();
  void ClearText();
  void Free();
  void Reload();
  char SetStyle(int n, float r, float g, float b, float a, float scale);
  void SetTextColours(float r, float g, float b, float a) { SetTextColour(r, g, b, a); }

  void ParseText();
  void CalcLinesInPars();
  void GetSideBarDimensions();
  void RenderTexts();

  const std::vector<MWinScriptParagraph>& GetParagraphs() const { return pars_; }
  const std::string& GetScriptText() const { return text_; }
  int GetLinesPerPage() const { return lines_per_page_; }
  int GetTotalLines() const { return total_lines_; }
  char IsSideBarShown() const { return side_bar_shown_; }
  float GetTextAreaWidth() const { return text_area_w_; }
  float GetFirstShownLine() const { return first_line_; }
  void SetFirstShownLine(float l);
  MWinVertScrollbar* GetScrollbar() const { return bar_; }

  void PositionUpdated() override;
  void Render() override;
  char HandleMouseButtonPressed(char button, char down, char c) override;
  char HandleMouseButtonDoubleClicked(char button) override;
  void HandleMouseButtonPressCanceled() override;
  void HandleMouseMove() override;
  char HandleMouseWheel(int amount) override;
  char HandleKeyDown(int key) override;
  char KeepFocusOnMouseMove() override;
  void Activate() override;
  void Deactivate() override;

 private:
  Dimension TextArea() const;
  void ApplyBaseScale(EngFont* font, float* sx, float* sy) const;

  std::string text_;
  char has_text_ = 0;
  std::vector<MWinScriptParagraph> pars_;
  float first_line_ = 0;
  MWinScriptStyle styles_[4];
  float text_area_w_ = 0;
  char side_bar_shown_ = 0;
  float side_bar_w_ = 0;
  int lines_per_page_ = 1;
  int total_lines_ = 0;
  char overflows_ = 0;
  MWinVertScrollbar* bar_ = nullptr;
};
