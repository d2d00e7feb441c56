/*
 * Draws a panel behind other buttons, topped by a heading strip when it has a text, and runs an
 * optional close box. AddCloseButton stores a callback and whether Escape fires it. Mouse moves
 * set close_hovered_ from the hit area; a release while that flag is set, or Escape, ends in
 * CallClose. Render reads the same flag and layout sizes to draw the box.
 */
#include "MWinFrameButton.h"

#include "MWin.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

MWinFrameButton::MWinFrameButton(MWin* mwin, const char* id, MWinGroup* group,
                                 const char* back_texbut, const ENG_CHAR* text, float x, float y,
                                 float w, float h)
    : MWinButton(mwin, id, group, MWIN_BT_FRAME, back_texbut, text, x, y, w, h) {
  if (GetLayoutSettings()) Reset();
}

MWinFrameButton::~MWinFrameButton() { Reset(); }

void MWinFrameButton::Reset() {
  has_close_ = 0;
  close_plain_cb_ = nullptr;
  close_cb_ = nullptr;
  close_on_escape_ = 0;
  close_hovered_ = 0;
}

// A callback set through the other overload stays in place. CallClose tries close_cb_ first, so
// once both are set this plain one is not called.
char MWinFrameButton::AddCloseButton(MWIN_BUTTON_PLAIN_CB cb, char escape) {
  has_close_ = 1;
  close_plain_cb_ = cb;
  close_on_escape_ = escape;
  ready_ = 1;
  return 1;
}

char MWinFrameButton::AddCloseButton(MWIN_BUTTON_CB cb, char escape) {
  has_close_ = 1;
  close_cb_ = cb;
  close_on_escape_ = escape;
  ready_ = 1;
  return 1;
}

float MWinFrameButton::GetHeadingHeight() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  return ls ? ls->frame_heading_height * MWinSeamNarrowscreenRatio() : 0;
}

Dimension MWinFrameButton::GetCloseBoxArea() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return Dimension{0, 0, 0, 0};
  float h = GetHeadingHeight();
  // A heading of 20 with a margin of 3 leaves a box 14 high. A margin above half the heading makes
  // this negative, which Render tests for before drawing.
  float inner = h - 2 * ls->frame_close_margin_y;
  return Dimension{actual_.x + actual_.width - ls->frame_close_width - ls->frame_close_gap,
                   actual_.y + ls->frame_close_margin_y, ls->frame_close_width, inner};
}

Dimension MWinFrameButton::GetCloseBoxHitArea() const {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return Dimension{0, 0, 0, 0};
  return Dimension{actual_.x + actual_.width - ls->frame_close_width - ls->frame_close_gap, actual_.y,
                   ls->frame_close_width, GetHeadingHeight()};
}

// The box moves with the frame, so the old hover no longer holds; a later mouse move works it out
// again.
void MWinFrameButton::PositionUpdated() { close_hovered_ = 0; }

void MWinFrameButton::HandleMouseMove() {
  if (!ShouldHandleMouseMove() || !has_close_ || !window_ || !mwin_) return;
  Dimension hit = GetCloseBoxHitArea();
  close_hovered_ = mwin_->IsMouseViewportCursorInArea(&hit, nullptr);
}

void MWinFrameButton::CallClose() {
  if (close_cb_) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    close_cb_(mwin_, &info, 0, 0);
  } else if (close_plain_cb_) {
    close_plain_cb_();
  }
}

// Relies on the hover flag from the last mouse move, not on a fresh position test. The press is
// taken without further effect and the close fires on release.
char MWinFrameButton::HandleMouseButtonPressed(char button, char down, char c) {
  if (!ShouldHandleMouseButtonPressed(button, down, c) || !close_hovered_) return 0;
  if (!down) CallClose();
  return 1;
}

char MWinFrameButton::HandleKeyDown(int key) {
  if (!ShouldHandleKeyDown()) return 0;
  if (key == MWIN_KEY_ESCAPE && close_on_escape_) {
    CallClose();
    return 1;
  }
  return PostHandleKeyDown(key, 0);
}

void MWinFrameButton::Render() {
  MWinTextures* t = mwin_ ? mwin_->GetTextures() : nullptr;
  MWinLayoutSettings* ls = GetLayoutSettings();
  // PrepareForRender comes last in the test, so nothing has to be restored when textures or layout
  // are missing.
  if (!t || !ls || !PrepareForRender()) return;
  float h = GetHeadingHeight();
  const ColourRGBA* tint = colour_state_ ? &colour_ : nullptr;
  if (HasText(0)) {
    CropRenderAreaToWindow();
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_BACK_HEADING), MWIN_TEX_STATE_NORMAL,
                         actual_.x, actual_.y, actual_.width, h, tint);
    CropRenderAreaToButtonNew2();
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_BACK_MAIN), MWIN_TEX_STATE_NORMAL,
                         actual_.x, actual_.y + h, actual_.width, actual_.height - h, tint);
    UpdateTextFontColourAndScale();
    Dimension head{actual_.x, actual_.y, actual_.width, h};
    RenderTextLine(texts_[0], &head);
  } else {
    CropRenderAreaToWindow();
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_BUTTON_BACK), MWIN_TEX_STATE_NORMAL,
                         &actual_, tint);
    CropRenderAreaToButtonNew2();
  }
  if (has_close_ && window_) {
    Dimension box = GetCloseBoxArea();
    if (box.height >= 0) {
      t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_PUSH_BUTTON),
                           close_hovered_ ? MWIN_TEX_STATE_ACTIVE : MWIN_TEX_STATE_NORMAL, &box,
                           tint);
      // With a text the heading has already set the font; without one it has to be set before the
      // X is drawn.
      if (!HasText(0)) UpdateTextFontColourAndScale();
      if (mwin_) {
        mwin_->RenderText(font_num_, MWIN_ALIGN_CENTRE, 0, &box, nullptr, "X", 0, 1, 0);
      }
    }
  }
  RestoreAfterRender();
}
