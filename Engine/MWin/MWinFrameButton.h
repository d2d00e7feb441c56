// A frame drawn behind a group of other buttons: with a text, a heading strip
// carrying the text above a main panel; without, one plain back. It can carry
// a close box "X" fired by a click or by Escape.
#pragma once

#include "MWinButton.h"

class MWinFrameButton : public MWinButton {
 public:
  MWinFrameButton(MWin* mwin, const char* id, MWinGroup* group, const char* back_texbut,
                  const ENG_CHAR* text, float x, float y, float w, float h);
  ~MWinFrameButton() override;

  void Reset();
  char AddCloseButton(MWIN_BUTTON_PLAIN_CB cb, char escape);
  char AddCloseButton(MWIN_BUTTON_CB cb, char escape);
  char HasCloseBox() const { return has_close_; }
  char IsCloseBoxHovered() const { return close_hovered_; }
  // The close box's drawn area and its hit area (the whole heading height).
  Dimension GetCloseBoxArea() const;
  Dimension GetCloseBoxHitArea() const;
  float GetHeadingHeight() const;

  void PositionUpdated() override;
  void Render() override;
  char HandleMouseButtonPressed(char button, char down, char c) override;
  void HandleMouseButtonPressCanceled() override {}
  void HandleMouseMove() override;
  char HandleKeyDown(int key) override;
  char KeepFocusOnMouseMove() override { return 0; }

 private:
  void CallClose();

  char has_close_ = 0;
  MWIN_BUTTON_PLAIN_CB close_plain_cb_ = nullptr;
  MWIN_BUTTON_CB close_cb_ = nullptr;
  char close_on_escape_ = 0;
  char close_hovered_ = 0;
};
