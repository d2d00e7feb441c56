/*
 * Holds buttons in a doubly linked list, in order of adding, and owns them: removing a button
 * deletes it. The Add methods build a button and hand it to CompleteAddButton, which appends it at
 * last_ and tells the window. Graphics, area, language, tick and render calls are passed along the
 * list from first_. Centring and spacing are left to the window, and the free functions at the end
 * step along the links or switch single buttons.
 */
#include "MWinGroup.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinFrameButton.h"
#include "MWinWindow.h"

MWinGroup::MWinGroup(MWin* mwin, MWinWindow* window) : mwin_(mwin), window_(window) {
  DebugAssertAlt(mwin != nullptr, __PRETTY_FUNCTION__, "No mw");
  created_ = 1;
}

MWinGroup::~MWinGroup() {
  RemoveAllButtons();
  created_ = 0;
}

void MWinGroup::PreAddButton(const char* id) {
  // Ids need not be unique: the look-up reports nothing and adding goes on.
  if (window_) window_->GetButtonFromID(id, 0);
}

// The place in the list sets the drawing order. The window hears of the change once the links are
// complete.
MWinButton* MWinGroup::CompleteAddButton(MWinButton* button) {
  if (!button) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button (no memory)");
    return nullptr;
  }
  if (last_) {
    last_->SetNext(button);
    button->SetPrev(last_);
  } else {
    first_ = button;
  }
  last_ = button;
  if (window_) window_->ButtonsChanged();
  return button;
}

MWinButton* MWinGroup::AddButton(const char* id, MWinButtonType kind, const char* texbut,
                                 const ENG_CHAR* text, float x, float y, float w, float h) {
  // These kinds have classes of their own. The message does not stop the call: a plain MWinButton
  // of that kind is still added.
  if (kind == MWIN_BT_HORZ_SCROLLBAR || kind == MWIN_BT_VERT_SCROLLBAR || kind == MWIN_BT_GRAPH ||
      kind == MWIN_BT_TAB_PANEL) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Use individual class buttons instead");
  }
  PreAddButton(id);
  return CompleteAddButton(new MWinButton(mwin_, id, this, kind, texbut, text, x, y, w, h));
}

MWinButton* MWinGroup::AddButton(const char* id, MWinButtonType kind, const char* texbut,
                                 const ENG_CHAR* text, float x, float y, float w, float h,
                                 MWIN_BUTTON_CB cb, int i1, int i2) {
  MWinButton* b = AddButton(id, kind, texbut, text, x, y, w, h);
  if (b) b->SetCallback(cb, i1, i2, 1);
  return b;
}

MWinButton* MWinGroup::AddButton(const char* id, MWinButtonType kind, const char* texbut,
                                 const ENG_CHAR* text, float x, float y, float w, float h,
                                 MWIN_BUTTON_PLAIN_CB cb) {
  MWinButton* b = AddButton(id, kind, texbut, text, x, y, w, h);
  if (b) b->SetPlainCallback(cb);
  return b;
}

MWinButton* MWinGroup::AddButton(MWinButton* model) {
  if (!model) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  PreAddButton(model->GetID());
  Dimension* o = model->GetOrigArea();
  // The copy is a plain MWinButton even when the model is of a derived class. It gets the model's
  // id, type, back and original area here; the rest is left to CopyFromOtherButton.
  MWinButton* b = new MWinButton(mwin_, model->GetID(), this, model->GetType(),
                                 model->GetBackTexButID(), nullptr, o->x, o->y, o->width, o->height);
  CompleteAddButton(b);
  b->CopyFromOtherButton(model, 1);
  return b;
}

MWinFrameButton* MWinGroup::AddFrameButton(const char* id, const char* texbut, const ENG_CHAR* text,
                                           float x, float y, float w, float h) {
  // Add a frame before the buttons it should lie behind, since Render draws in order of adding.
  PreAddButton(id);
  MWinFrameButton* b = new MWinFrameButton(mwin_, id, this, texbut, text, x, y, w, h);
  CompleteAddButton(b);
  return b;
}

// Compares addresses, so another button with the same id does not count.
char MWinGroup::ContainsButton(const MWinButton* button) const {
  if (!button) return 0;
  for (MWinButton* b = first_; b; b = b->GetNext()) {
    if (b == button) return 1;
  }
  return 0;
}

char MWinGroup::RemoveButton(MWinButton* button) {
  if (!ContainsButton(button)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Button <%s> not in window <%s>",
                  button ? button->GetID() : "(null)", window_ ? window_->GetID() : "(none)");
    return 0;
  }
  // Both neighbours are read now because the button is gone by the time they are joined.
  MWinButton* prev = button->GetPrev();
  MWinButton* next = button->GetNext();
  if (prev && prev->GetNext() != button) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error A");
    button->SetPrev(nullptr);
    button->SetNext(nullptr);
    return 0;
  }
  if (next && next->GetPrev() != button) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error B");
    button->SetPrev(nullptr);
    button->SetNext(nullptr);
    return 0;
  }
  // The window refers to these two by pointer and would be left pointing at a deleted button.
  if (window_) {
    if (window_->GetEscapeButton() == button) window_->SetEscapeButton(nullptr);
    if (window_->GetDefaultButton() == button) window_->SetDefaultButton(nullptr);
  }
  // The button stays linked while it is deleted so that its queue clean-up
  // can still find it by its ids.
  delete button;
  if (prev) {
    prev->SetNext(next);
  } else {
    first_ = next;
  }
  if (next) next->SetPrev(prev);
  // Walking from first_ finds the new end whether the first, a middle or the last button went; an
  // empty list leaves last_ null.
  last_ = first_;
  while (last_ && last_->GetNext()) last_ = last_->GetNext();
  if (window_) window_->ButtonsChanged();
  return 1;
}

char MWinGroup::RemoveAllButtonsAfterButton(MWinButton* button) {
  if (!ContainsButton(button)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Button <%s> not in window <%s>",
                  button ? button->GetID() : "(null)", window_ ? window_->GetID() : "(none)");
    return 0;
  }
  // Works back from the end, and the given button itself stays: for A, B, C, D and button B it
  // removes D, then C. A failed removal ends the loop.
  while (last_ && last_ != button) {
    if (!RemoveButton(last_)) break;
  }
  if (window_) window_->ButtonsChanged();
  return 1;
}

// Deletes from the end backwards and tells the window once, where RemoveButton would do so for
// each button. The previous button's link is cut after the delete, so a button can still be found
// in the list while it is destroyed.
void MWinGroup::RemoveAllButtons() {
  while (last_) {
    MWinButton* b = last_;
    MWinButton* prev = b->GetPrev();
    if (window_) {
      if (window_->GetEscapeButton() == b) window_->SetEscapeButton(nullptr);
      if (window_->GetDefaultButton() == b) window_->SetDefaultButton(nullptr);
    }
    delete b;
    if (prev) prev->SetNext(nullptr);
    last_ = prev;
  }
  first_ = nullptr;
  if (window_) window_->ButtonsChanged();
}

// Counts by walking the list. To visit the buttons follow GetNext, as calling GetNthButton for
// each number walks from the start again.
int MWinGroup::GetNumButtons() const {
  int n = 0;
  for (MWinButton* b = first_; b; b = b->GetNext()) n++;
  return n;
}

// n counts from 0; a negative or too large n runs off the end and gives null with a log line.
MWinButton* MWinGroup::GetNthButton(int n) const {
  if (!first_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No buttons.");
    return nullptr;
  }
  int i = 0;
  for (MWinButton* b = first_; b; b = b->GetNext(), i++) {
    if (i == n) return b;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Button %d not found.", n);
  return nullptr;
}

char MWinGroup::CreateGraphicsObjects() {
  char ok = 1;
  for (MWinButton* b = first_; b; b = b->GetNext()) {
    // A failure does not stop the loop: the remaining buttons still try to create their objects,
    // and the result is 0 if one failed.
    if (!b->CreateGraphicsObjects()) ok = 0;
  }
  return ok;
}

void MWinGroup::DestroyGraphicsObjects() {
  for (MWinButton* b = first_; b; b = b->GetNext()) b->DestroyGraphicsObjects();
}

void MWinGroup::UpdateButtonsActualAreas() {
  for (MWinButton* b = first_; b; b = b->GetNext()) b->UpdateActualArea();
}

void MWinGroup::NewLanguageSet() {
  for (MWinButton* b = first_; b; b = b->GetNext()) b->NewLanguageSet();
}

void MWinGroup::UpdateButtonsTextStylesFromFontStyleID(const char* style) {
  if (MWinIsIDEmpty(style)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  for (MWinButton* b = first_; b; b = b->GetNext()) b->UpdateButtonsTextStylesFromFontStyleID(style);
}

char MWinGroup::Tick() {
  if (!shown_) return 0;
  char r = 0;
  for (MWinButton* b = first_; b; b = b->GetNext()) {
    // There is no early exit, so the enabled buttons after one that returned true still get their
    // tick. Disabled buttons are passed over, and a hidden group ticks none.
    if (b->IsEnabled() && b->Tick()) r = 1;
  }
  return r;
}

// Two passes: what the buttons draw on top comes after the last normal Render, so it also covers
// buttons added later. A button that is not created properly ends the drawing of the whole group,
// second pass included.
void MWinGroup::Render() {
  if (!created_ || !window_ || !mwin_ || !mwin_->GetTextures() || !shown_ || !first_) return;
  for (MWinButton* b = first_; b; b = b->GetNext()) {
    if (!b->AreWeStillCreatedOk()) {
      DebugStandardError(__PRETTY_FUNCTION__, IERR);
      return;
    }
    b->Render();
  }
  for (MWinButton* b = first_; b; b = b->GetNext()) b->RenderOnTopOfOtherButtons();
}

MWinLayoutSettings* MWinGroup::GetScreenLayout() const {
  if (!window_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return window_->GetScreenLayout();
}

// The pointers are borrowed, so an entry holds good until its button is removed.
std::vector<MWinButton*> MWinGroup::ShownButtons() const {
  std::vector<MWinButton*> v;
  for (MWinButton* b = first_; b; b = b->GetNext()) {
    if (b->shown) v.push_back(b);
  }
  return v;
}

void MWinGroup::CenterAllShownButtons(char h, char v) {
  if (!window_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  window_->CenterGroupOfButtons(ShownButtons(), h, v);
}

// Takes the caller's own choice of buttons; shown is not looked at here, unlike in
// CenterAllShownButtons.
void MWinGroup::CenterGroupOfButtons(MWinButton** list, char h, char v) {
  if (!window_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  window_->CenterGroupOfButtons(list, h, v);
}

void MWinGroup::SpaceAllShownButtons(char h, char v) {
  if (!window_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  window_->SpaceGroupOfButtons(ShownButtons(), h, v);
}

void MWinGroup::SpaceGroupOfButtons(MWinButton** list, char h, char v) {
  if (!window_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  window_->SpaceGroupOfButtons(list, h, v);
}

// ---- helpers ----

MWinButton* MWinGetNextButton(MWinButton* b, int n) {
  if (!b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button");
    return nullptr;
  }
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num ahead number");
    return nullptr;
  }
  // n is the number of steps: 0 gives b itself, and 2 from A in A, B, C gives C. Running off the
  // end gives null with a log line.
  for (int i = 0; i < n; i++) {
    b = b->GetNext();
    if (!b) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Next button not found");
      return nullptr;
    }
  }
  return b;
}

MWinButton* MWinGetPrevButton(MWinButton* b, int n) {
  if (!b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button");
    return nullptr;
  }
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num ahead number");
    return nullptr;
  }
  // The same walk backwards: 2 from C in A, B, C gives A.
  for (int i = 0; i < n; i++) {
    b = b->GetPrev();
    if (!b) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Prev button not found");
      return nullptr;
    }
  }
  return b;
}

// Showing just sets the flag, but hiding goes through Hide, so clearing shown directly is not the
// same. A null button is ignored.
void MWinShowButton(MWinButton* b, char show) {
  if (!b) return;
  if (show) {
    b->shown = 1;
  } else {
    b->Hide();
  }
}

void MWinHideButton(MWinButton* b) { MWinShowButton(b, 0); }

void MWinEnableButton(MWinButton* b, char enable) {
  if (!b) return;
  if (enable) {
    b->Enable();
  } else {
    b->Disable();
  }
}

void MWinDisableButton(MWinButton* b) { MWinEnableButton(b, 0); }
