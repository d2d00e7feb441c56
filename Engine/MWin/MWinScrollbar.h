// The value sliders: MWinHorzScrollbar (kind 4) and MWinVertScrollbar (kind
// 5). A track with a draggable thumb, optional arrows and an optional text
// showing the value. The value is a double in minimum..maximum, optionally
// snapped, bound to a caller's variable and (horizontal) mapped on a
// logarithmic scale. The callback record carries the position
// (scrollbar_pos) and the dragging flag (scrollbar); a drag that moved the
// value ends with one more callback with the dragging flag 0.
#pragma once

#include "MWinButton.h"

class MWinScrollbar : public MWinButton {
 public:
  MWinScrollbar(MWin* mwin, const char* id, MWinGroup* group, MWinButtonType kind, const char* texbut,
                const ENG_CHAR* text, float x, float y, float w, float h);
  ~MWinScrollbar() override;

  char IsHorizontal() const { return kind_ == MWIN_BT_HORZ_SCROLLBAR; }
  void Reset();

  // Range: the position goes to the minimum (no callback, no text, no
  // variable). A step of 0 or less takes a tenth (page) or a hundredth (line)
  // of the range; min > max is ignored.
  void SetValues(int min, int max, int page, int line) { SetValuesDouble(min, max, page, line); }
  void SetValuesDouble(double min, double max, double page, double line) { DoSetValuesDouble(min, max, page, line); }
  void DoSetValuesDouble(double min, double max, double page, double line);
  void SetValuesFloat(float min, float max, float page, float line);
  // Only a step of exactly 0 takes the default, as a whole-number quotient.
  void SetValuesLong(int min, int max, int page, int line);

  // The central setter: clamps, snaps, writes the variable, calls back. The
  // same value with force 0 changes nothing but still calls back when asked.
  void SetPosDouble(double value, char dragging, char force, char callback);
  void SetPos(int v, char cb) { SetPosDouble(v, 0, 0, cb); }
  void SetPosLong(int v, char cb) { SetPosDouble(v, 0, 0, cb); }
  void SetPosUnsignedLong(unsigned v, char cb) { SetPosDouble(v, 0, 0, cb); }
  void SetPosFloat(float v, char cb) { SetPosDouble(v, 0, 0, cb); }
  int GetPos() const { return static_cast<int>(pos_); }
  int GetPosLong() const { return static_cast<int>(pos_); }
  double GetPosDouble() const { return pos_; }
  float GetPosFloat() const { return static_cast<float>(pos_); }
  double GetMin() const { return min_; }
  double GetMax() const { return max_; }
  double GetPageStep() const { return page_; }
  double GetLineStep() const { return line_; }

  char RegisterCharVariable(char* v, char cb);
  char RegisterUnsignedCharVariable(unsigned char* v, char cb);
  char RegisterIntVariable(int* v, int mult, char cb);
  char RegisterLongVariable(int* v, int mult, char cb);
  char RegisterUnsignedLongVariable(unsigned* v, unsigned mult, char cb);
  char RegisterFloatVariable(float* v, float mult, char cb);
  void UpdateFromRegisteredVariable(char cb);

  void SetSnapFloat(float step) { snap_ = step; }
  double ApplySnap(double v);
  void SetAutoTextFloat(char on, int places, char keep_text, float mult, char brackets);
  void SetAutoText(char on, char keep_text, char brackets);
  void UseLogScale(char on, float base);
  void TurnOnArrows(char on) { left_arrow_shown_ = right_arrow_shown_ = on; }
  void Jump(int direction);
  void ArrowPress(char up);
  double GetXPosFromScreen(float x) const;
  double GetYPosFromScreen(float y) const { return GetXPosFromScreen(y); }
  // The thumb's start along the axis (screen units) and its length.
  float GetThumbStart() const;
  float GetThumbLength() const;
  char IsDragging() const { return drag_state_ != 0; }

  void Render() override;
  char HandleMouseButtonPressed(char button, char down, char c) override;
  char HandleMouseButtonDoubleClicked(char button) override;
  void HandleMouseButtonPressCanceled() override;
  void HandleMouseMove() override;
  char HandleMouseWheel(int amount) override;
  char HandleKeyDown(int key) override;
  char KeepFocusOnMouseMove() override;
  void Deactivate() override;

 protected:
  void UpdateText();
  void DraggingOver();
  float TrackStart() const;
  float TrackLength() const;
  float ThumbSize() const;
  void SetFromVariable(char cb);

  double pos_ = 0, min_ = 0, max_ = 100, page_ = 10, line_ = 1;
  char log_scale_ = 0;
  float log_base_ = 1;
  char auto_text_ = 0;
  EngInt32 prefix_length_ = 0;
  char prefix_[MWIN_MAX_TEXT_LENGTH + 1];
  float auto_mult_ = 1;
  char brackets_ = 0;
  char changed_while_dragging_ = 0;
  float snap_ = 0;
  float grab_ = 0;
  float last_drag_pointer_ = 0;
};

class MWinHorzScrollbar : public MWinScrollbar {
 public:
  MWinHorzScrollbar(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, const ENG_CHAR* text, float x,
                    float y, float w, float h)
      : MWinScrollbar(mwin, id, group, MWIN_BT_HORZ_SCROLLBAR, texbut, text, x, y, w, h) {}
};

class MWinVertScrollbar : public MWinScrollbar {
 public:
  MWinVertScrollbar(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, const ENG_CHAR* text, float x,
                    float y, float w, float h)
      : MWinScrollbar(mwin, id, group, MWIN_BT_VERT_SCROLLBAR, texbut, text, x, y, w, h) {}
};
