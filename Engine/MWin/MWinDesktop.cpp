/*
 * Keeps a two-level tree of doubly linked lists: the desktop owns collections, and each collection
 * owns one list of windows per screen layout. Input enters at the desktop, goes first to a button
 * whose list is open, and otherwise to a collection, its active window and that window's buttons.
 * Activation is a flag at each level, and activating a collection deactivates its siblings. Adding
 * or removing windows must be followed by WindowsChanged, which recomputes the modal flag that
 * rendering and input rely on. Lists are appended at the tail, and an object is deleted before it
 * is unlinked.
 */
#include "MWinDesktop.h"

#include <sys/stat.h>

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDevice.h"
#include "MWinWindow.h"

// ======================= MWinCollection =======================

MWinCollection::MWinCollection(MWin* mwin, const char* id, MWinDesktop* desktop)
    : mwin_(mwin), desktop_(desktop) {
  if (!mwin) DebugExitPopupAlt(__PRETTY_FUNCTION__, "Internal Error (MWinCollection)");
  background_file_[0] = 0;
  id_[0] = 0;
  MWinCopyID(id_, id);
  layout_ = mwin ? mwin->GetScreenLayout() : 0;
}

// RemoveAllWindows ends in WindowsChanged, which can go on to read the MWin settings and cursor,
// so a non-null mwin_ must still be usable when a collection is destroyed. By the time
// DestroyGraphicsObjects runs there are no windows left, and just the background texture remains
// to be freed.
MWinCollection::~MWinCollection() {
  RemoveAllWindows();
  DestroyGraphicsObjects();
}

// Picks which of the per-layout window lists is in use. Until SetScreenLayout gives the collection
// its own layout, it follows the MWin's current one, so a layout change there switches the visible
// list at once. An out-of-range value is logged and mapped to 0, which keeps the array access in
// Head and HeadConst within bounds.
int MWinCollection::LayoutIndex() const {
  EngLayout l = own_layout_ ? layout_ : (mwin_ ? mwin_->GetScreenLayout() : 0);
  if (l < 0 || l >= ENG_NUM_LAYOUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid screen layout %d", l);
    return 0;
  }
  return l;
}

// Returns a reference to the list head of the current layout, so assigning through it relinks the
// list. A reference taken before a layout change still refers to the old layout's list.
MWinWindow*& MWinCollection::Head() { return windows_[LayoutIndex()]; }
MWinWindow* MWinCollection::HeadConst() const { return windows_[LayoutIndex()]; }

EngLayout MWinCollection::GetScreenLayout() const { return LayoutIndex(); }

MWinWindow* MWinCollection::GetFirstWindow() const { return HeadConst(); }

// Keeps at most one collection of the desktop active by deactivating the others first. It sets the
// flag only and activates no window; callers that want one use ActivateWindowUnderMouse.
void MWinCollection::Activate() {
  if (desktop_) {
    for (MWinCollection* c = desktop_->GetFirstCollection(); c; c = c->GetNext()) {
      if (c != this && c->active_) c->Deactivate();
    }
  }
  active_ = 1;
}

// Walks the current layout's windows only, which is why SetScreenLayout calls it before switching
// layouts.
void MWinCollection::Deactivate() {
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
    if (w->IsActive()) w->Deactivate();
  }
  active_ = 0;
}

// Compares pointers without dereferencing w, so it can be asked about a window that may already
// have been deleted. Windows of other layouts are not found.
char MWinCollection::ContainsWindow(const MWinWindow* w) const {
  if (!w) return 0;
  for (MWinWindow* x = HeadConst(); x; x = x->GetNext()) {
    if (x == w) return 1;
  }
  return 0;
}

MWinWindow* MWinCollection::AddWindow(const char* id, const MWinWindowCreateInfo* info) {
  if (GetWindowFromID(id, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Window with id [%s] already exists.", MWinDisplayID(id));
  }
  // The window is constructed before it is linked, so the first WindowsChanged call below still
  // sees the old list.
  MWinWindow* w = new MWinWindow(mwin_, id, this, info);
  WindowsChanged();
  MWinWindow*& head = Head();
  MWinWindow* last = nullptr;
  for (MWinWindow* x = head; x; x = x->GetNext()) {
    if (x->IsActive()) x->Deactivate();
    last = x;
  }
  if (last) {
    last->SetNext(w);
    w->SetPrev(last);
  } else {
    head = w;
  }
  // The new window starts inactive so that WindowsChanged can settle the modal flag and title bars
  // with it in the list. Its own activation comes last, so that call cannot undo it.
  w->Deactivate();
  WindowsChanged();
  w->Activate();
  return w;
}

// Works only on windows of the current layout; one from another layout is logged and refused with
// 0.
char MWinCollection::RemoveWindow(MWinWindow* w) {
  if (!ContainsWindow(w)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Window <%s> not in collection <%s>",
                  w ? w->GetID() : "(null)", id_);
    return 0;
  }
  MWinWindow*& head = Head();
  // Both neighbours are read before the delete, because w's links are gone afterwards. The window
  // stays linked during its destructor, as in RemoveAllWindows.
  MWinWindow* prev = w->GetPrev();
  MWinWindow* next = w->GetNext();
  // Dropped before the delete so that HandleKeyDown does not keep a pointer to a dead window.
  if (escape_window_ == w) escape_window_ = nullptr;
  delete w;
  if (prev) {
    prev->SetNext(next);
  } else {
    head = next;
  }
  if (next) next->SetPrev(prev);
  WindowsChanged();
  return 1;
}

// Empties the lists of all layouts, not just the current one. The tail is searched again from the
// head for each window, so the loop holds no pointer across a deletion except prev.
void MWinCollection::RemoveAllWindows() {
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    // Delete from the last window; each is unlinked once its deletion is over,
    // so the queue clean-up of its buttons can still find them.
    while (windows_[l]) {
      MWinWindow* last = windows_[l];
      while (last->GetNext()) last = last->GetNext();
      MWinWindow* prev = last->GetPrev();
      delete last;
      if (prev) {
        prev->SetNext(nullptr);
      } else {
        windows_[l] = nullptr;
      }
    }
  }
  escape_window_ = nullptr;
  WindowsChanged();
}

// Brings the collection back to a consistent state after its window list or a window's visibility
// has changed. It recomputes has_modal_, then makes sure a shown modal window holds the focus, or,
// without one, that some window is active if the mouse allows it. Unlike LayoutIndex, an invalid
// layout ends it early instead of falling back to 0.
void MWinCollection::WindowsChanged() {
  EngLayout l = own_layout_ ? layout_ : (mwin_ ? mwin_->GetScreenLayout() : 0);
  if (l < 0 || l >= ENG_NUM_LAYOUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid screen layout %d", l);
    return;
  }
  bounce_timer_ = 0;
  bounce_window_ = nullptr;
  // Remembered before the title bars and buttons are refreshed, so that the check further down can
  // tell whether focus was held by a modal window that is now hidden.
  MWinWindow* was_active = GetActiveWindow();
  has_modal_ = 0;
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
    w->UpdateTitleBar(0);
    if (w->IsShown() && w->GetType() == MWIN_WINDOW_MODAL) has_modal_ = 1;
    w->ButtonsChanged();
  }
  // While a modal window is shown, other shown windows lose activation. If that leaves nothing
  // active, or a window was just deactivated, the first shown modal window that is not yet active
  // is activated.
  if (has_modal_) {
    char deactivated = 0;
    char any_active = 0;
    for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
      if (w->IsActive() && w->IsShown() && w->GetType() != MWIN_WINDOW_MODAL) {
        w->Deactivate();
        deactivated = 1;
      }
      if (w->IsActive()) any_active = 1;
    }
    if (!any_active || deactivated) {
      for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
        if (w->IsShown() && w->GetType() == MWIN_WINDOW_MODAL && !w->IsActive()) {
          w->Activate();
          break;
        }
      }
    }
    return;
  }
  MWinWindow* active = GetActiveWindow();
  if (active) {
    // An active window normally keeps its focus. The exception is a modal window that has been
    // hidden: it still counts as active, so the focus is handed to whatever lies under the mouse.
    if (!(was_active && was_active->GetType() == MWIN_WINDOW_MODAL && !was_active->IsShown())) {
      return;
    }
  }
  ActivateWindowUnderMouse();
}

// Searches the current layout only and returns the first match. With report at 0 a miss or an
// empty id is silent, which suits existence checks.
MWinWindow* MWinCollection::GetWindowFromID(const char* id, char report) const {
  if (MWinIsIDEmpty(id)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No Window ID");
    return nullptr;
  }
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
    if (std::strcmp(w->GetID(), id) == 0) return w;
  }
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Window <%s> not found in collection <%s>", id, id_);
  return nullptr;
}

// Counts from 0 in list order, so n = 0 is the oldest window of the current layout. A negative n
// or one past the end is logged and gives nullptr.
MWinWindow* MWinCollection::GetNthWindow(int n) const {
  int i = 0;
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext(), i++) {
    if (i == n) return w;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "No %d'th window found.", n);
  return nullptr;
}

int MWinCollection::GetNumWindows() const {
  int n = 0;
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) n++;
  return n;
}

MWinWindow* MWinCollection::GetActiveWindow() const {
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
    if (w->IsActive()) return w;
  }
  return nullptr;
}

MWinButton* MWinCollection::GetButtonFromIDs(const char* window, const char* button,
                                             char report) const {
  MWinWindow* w = GetWindowFromID(window, report);
  return w ? w->GetButtonFromID(button, report) : nullptr;
}

// Reuses HandleMouseMove to do the picking by switching the focus-follows-mouse setting on for one
// call and then restoring it. The setting is shared through the MWin, so the restore must not be
// skipped.
void MWinCollection::ActivateWindowUnderMouse() {
  if (!mwin_) return;
  MWinSettings* s = mwin_->GetSettings();
  char old = s->activate_window_under_mouse;
  s->activate_window_under_mouse = 1;
  HandleMouseMove();
  s->activate_window_under_mouse = old;
  // Where focus does not follow the mouse, a lone window in an active collection is activated even
  // if the cursor is elsewhere. With two or more windows none is chosen.
  if (!GetActiveWindow() && !old && active_ && GetNumWindows() == 1) HeadConst()->Activate();
}

void MWinCollection::SetScreenLayout(EngLayout layout) {
  if (layout < 0 || layout >= ENG_NUM_LAYOUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid screen layout %d", layout);
    layout = 0;
  }
  char was_active = active_;
  // Deactivation has to come before layout_ changes, since Deactivate walks the current layout;
  // otherwise windows of the old layout would stay flagged active. Activate afterwards restores
  // the collection's flag but no window's.
  if (was_active) Deactivate();
  layout_ = layout;
  own_layout_ = 1;
  if (was_active) Activate();
}

// Sets both the drawing viewport and the mouse area to the same rectangle, so an area set earlier
// through SetArea is replaced. Nothing changes and 0 is returned while the device is off or when
// the width or height is not positive.
char MWinCollection::SetViewportRatioed(int x, int y, int w, int h, char) {
  if (!MWinDeviceOn()) return 0;
  if (w <= 0 || h <= 0) return 0;
  viewport_ratioed_ = MWinViewportRect{static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(w), static_cast<float>(h)};
  viewport_ = viewport_ratioed_;
  area_ = Dimension{viewport_ratioed_.x, viewport_ratioed_.y, viewport_ratioed_.width,
                    viewport_ratioed_.height};
  viewport_set_ = 1;
  area_set_ = 1;
  return 1;
}

// A null rectangle means the whole 640 x 480 space. Otherwise fractions are cut off by the casts,
// so an x of 10.9 becomes 10.
char MWinCollection::SetViewportRatioed(const Dimension* d, char below_menu) {
  if (!d) return SetViewportRatioed(0, 0, 640, 480, below_menu);
  return SetViewportRatioed(static_cast<int>(d->x), static_cast<int>(d->y), static_cast<int>(d->width),
                            static_cast<int>(d->height), below_menu);
}

// A null area removes the limit, and IsUnderMouse then answers 1 wherever the cursor is.
void MWinCollection::SetArea(const Dimension* d) {
  if (!d) {
    area_set_ = 0;
    return;
  }
  area_ = *d;
  area_set_ = 1;
}

// Takes a copy of the window's area, so later moves or resizes of the window are not followed. If
// there is no n'th window the limit is removed, as with SetArea on null.
char MWinCollection::SetOverallAreaToSizeOfNthWindow(int n) {
  MWinWindow* w = nullptr;
  int i = 0;
  for (MWinWindow* x = HeadConst(); x; x = x->GetNext(), i++) {
    if (i == n) w = x;
  }
  if (!w) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window.");
    area_set_ = 0;
    return 0;
  }
  area_ = *w->GetActualArea();
  area_set_ = 1;
  return 1;
}

// Windows of all layouts take the new flag, while title bars are refreshed for the current layout
// only.
void MWinCollection::CollectionSetAutoResizeFlag(char on) {
  auto_resize_ = on;
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    for (MWinWindow* w = windows_[l]; w; w = w->GetNext()) w->UpdateAutoResizeFlag();
  }
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) w->UpdateTitleBar(0);
}

// Null or an empty name removes the background and counts as success. The longest accepted name
// has 255 characters, leaving room for the terminator in 256 bytes.
char MWinCollection::SetBackgroundTextureFilename(const char* file, char a, char b, char c) {
  if (!file || !file[0]) {
    DestroyBgTexture();
    background_file_[0] = 0;
    return 1;
  }
  if (std::strlen(file) >= 256) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Filename too long");
    DestroyBgTexture();
    return 0;
  }
  struct stat st;
  if (stat(file, &st) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", file);
    DestroyBgTexture();
    return 0;
  }
  // Naming the file already in use returns early, so the texture is not reloaded and the flags
  // passed with this call are not taken over.
  if (std::strcmp(background_file_, file) == 0) return 1;
  EngSafeStrcpy(background_file_, file, sizeof(background_file_));
  bg_flags_[0] = a;
  bg_flags_[1] = b;
  bg_flags_[2] = c;
  // While the MWin is off only the name and flags are stored; CreateGraphicsObjects loads the
  // texture later.
  if (mwin_ && mwin_->IsOn()) return CreateBgTexture();
  return 1;
}

// Having no file name is a success, so callers can run it on every collection. The old texture is
// freed before the new one is loaded, and a failed load clears the name so that later calls do not
// try the same file again.
char MWinCollection::CreateBgTexture() {
  if (!background_file_[0]) return 1;
  DestroyBgTexture();
  background_ = MWinDeviceLoadTexture(background_file_, bg_flags_[0], bg_flags_[1],
                                      mwin_ ? mwin_->GetTextureLoadMode() : 2, "MWinCollection bg");
  if (!background_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load bg texture file <%s>", background_file_);
    background_file_[0] = 0;
    return 0;
  }
  return 1;
}

void MWinCollection::DestroyBgTexture() {
  if (background_) MWinDeviceFreeTexture(background_);
  background_ = nullptr;
}

// Covers the windows of all layouts, so a layout switch needs no new graphics objects. A failure
// is remembered in the result but does not stop the remaining windows from being created.
char MWinCollection::CreateGraphicsObjects() {
  char ok = 1;
  if (background_file_[0] && MWinDeviceOn() && !CreateBgTexture()) ok = 0;
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    for (MWinWindow* w = windows_[l]; w; w = w->GetNext()) {
      if (!w->CreateGraphicsObjects()) ok = 0;
    }
  }
  return ok;
}

void MWinCollection::DestroyGraphicsObjects() {
  DestroyBgTexture();
  for (int l = 0; l < ENG_NUM_LAYOUTS; l++) {
    for (MWinWindow* w = windows_[l]; w; w = w->GetNext()) w->DestroyGraphicsObjects();
  }
}

char MWinCollection::Tick() {
  char r = 0;
  for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
    if (w->IsActive() && w->Tick()) r = 1;
  }
  return r;
}

void MWinCollection::RenderTexture(EngTexture* tex, float x, float y, float w, float h) {
  if (tex) MWinDeviceDrawTexturePart(tex, x, y, w, h, 0, 0, 1, 1, ColourRGBA{1, 1, 1, 1});
}

// Draws in layers: background, ordinary windows, optional darkening, modal windows. The early
// return sits before the crop is switched on, so each crop has its matching CropOff.
void MWinCollection::Render() {
  if (!MWinDeviceOn() || !HeadConst()) return;
  if (viewport_set_) MWinDeviceCropToArea(viewport_ratioed_.x, viewport_ratioed_.y,
                                          viewport_ratioed_.width, viewport_ratioed_.height);
  if (background_) RenderTexture(background_, 0, 0, 640, 480);
  for (int pass = 0; pass < 2; pass++) {
    for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
      if (w->GetType() == MWIN_WINDOW_MODAL || !w->IsShown()) continue;
      // Pass 0 draws the inactive windows and pass 1 the active ones, which puts the active window
      // on top. In pass 0 the left side is true, so a window is drawn when !IsActive() is true; in
      // pass 1 the left side is false and the test is reversed.
      if ((pass == 0) == !w->IsActive()) w->Render();
    }
  }
  if (has_modal_) {
    if (dim_behind_modal_) MWinDeviceDarkenScreen(0.5f);
    for (int pass = 0; pass < 2; pass++) {
      for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
        if (w->GetType() != MWIN_WINDOW_MODAL || !w->IsShown()) continue;
        if ((pass == 0) == !w->IsActive()) w->Render();
      }
    }
  }
  if (viewport_set_) MWinDeviceCropOff();
}

char MWinCollection::IsUnderMouse() const {
  if (!area_set_) return 1;
  return mwin_ && mwin_->IsMouseScreenCursorInArea(&area_, nullptr);
}

// While a modal window is shown, only modal windows may take input. It relies on has_modal_ as
// last computed by WindowsChanged.
char MWinCollection::WindowMayTakeInput(const MWinWindow* w) const {
  return !has_modal_ || w->GetType() == MWIN_WINDOW_MODAL;
}

// Settles which window has the focus, then passes the move to it. The order matters: the active
// window's extra size scrollbars come first and can end the handling, then focus may follow the
// mouse, and last a modal window can claim the focus.
char MWinCollection::HandleMouseMove() {
  if (!input_enabled_ || !mwin_) return 0;
  MWinWindow* active = GetActiveWindow();
  if (active && active->ExtraSizeScrollbarsHandleMouseMove()) return 1;
  // Focus stays put while the active window asks to keep it or is being dragged, so a fast drag
  // that leaves the window does not hand it to a neighbour.
  if (mwin_->GetSettings()->activate_window_under_mouse &&
      !(active && (active->KeepFocusOnMouseMove() || active->IsBeingDragged()))) {
    MWinWindow* under = nullptr;
    for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
      if (!w->IsShown()) continue;
      if (has_modal_ && w->GetType() != MWIN_WINDOW_MODAL) continue;
      // No break here: the last matching window in the list wins, which among inactive windows is
      // the one drawn on top.
      if (w->IsMouseCursorInWindow()) under = w;
    }
    if (under) {
      for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
        if (w != under && w->IsActive()) w->Deactivate();
      }
      if (!under->IsActive()) under->Activate();
    }
    MWinWindow* now = GetActiveWindow();
    // The calls above may have changed the list, so the old pointer is checked for membership
    // before it is used.
    if (active && now != active && ContainsWindow(active)) active->Deactivate();
    active = now;
  }
  if (!active) return 0;
  // With a modal window shown, an active ordinary window gives way to the first shown modal
  // window, which also receives this move.
  if (has_modal_ && active->GetType() != MWIN_WINDOW_MODAL) {
    active->Deactivate();
    for (MWinWindow* w = HeadConst(); w; w = w->GetNext()) {
      if (w->IsShown() && w->GetType() == MWIN_WINDOW_MODAL) {
        w->Activate();
        return w->HandleMouseMove();
      }
    }
    return 0;
  }
  return active->HandleMouseMove();
}

char MWinCollection::HandleMouseButtonDoubleClicked(char button) {
  if (!input_enabled_) return 0;
  MWinWindow* w = GetActiveWindow();
  // Without an active window the double click is reported as handled, unlike the other handlers
  // here, which return 0.
  if (!w) return 1;
  return w->HandleMouseButtonDoubleClicked(button);
}

char MWinCollection::HandleMouseWheel(int delta) {
  if (!input_enabled_) return 0;
  MWinWindow* w = GetActiveWindow();
  if (!w) return 0;
  return w->HandleMouseWheel(delta) != 0;
}

// Offers a key in turn to the key callback, the escape button and the active window. A non-zero
// result from the callback consumes the key.
char MWinCollection::HandleKeyDown(int key) {
  if (!mwin_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!input_enabled_) return 0;
  if (key_cb_ && key_cb_(key, key_cb_user_)) return 1;
  // Escape triggers the escape window's button even if another window, or none, is active. It is
  // held back while text is being edited or the active button has its list open, so the key can
  // reach them instead. The window must belong to the current layout.
  if (key == MWIN_KEY_ESCAPE && escape_window_ && ContainsWindow(escape_window_)) {
    MWinButton* esc = escape_window_->GetEscapeButton();
    MWinButton* ab = mwin_->GetDesktop() ? mwin_->GetDesktop()->GetActiveButton() : nullptr;
    if (esc && esc->shown && !mwin_->IsTextBeingEdited() && !(ab && ab->IsListOpen())) {
      MWinSeamSetKeyDown(MWIN_KEY_ESCAPE, 0);
      escape_window_->SendButtonCallCallbackMessage(esc, 1);
      return 1;
    }
  }
  MWinWindow* w = GetActiveWindow();
  if (!w || !mwin_->IsOn()) return 0;
  return w->HandleKeyDown(key);
}

char MWinCollection::HandleKeyDownUChar(unsigned char c) {
  if (!input_enabled_) return 0;
  MWinWindow* w = GetActiveWindow();
  if (!w || !mwin_ || !mwin_->IsOn()) return 0;
  return w->HandleKeyDownUChar(c);
}

char MWinCollection::HandleKeyUp(int key) {
  if (!input_enabled_) return 0;
  MWinWindow* w = GetActiveWindow();
  if (!w || !mwin_ || !mwin_->IsOn()) return 0;
  return w->HandleKeyUp(key);
}

// ======================= MWinDesktop =======================

MWinDesktop::MWinDesktop(MWin* mwin) : mwin_(mwin) {
  if (!mwin) DebugExitPopupAlt(__PRETTY_FUNCTION__, "Internal Error (MWinDesktop)");
}

MWinDesktop::~MWinDesktop() {
  alive_ = 0;
  // Collections go last first, each unlinked after its deletion.
  while (first_) {
    MWinCollection* last = first_;
    while (last->GetNext()) last = last->GetNext();
    MWinCollection* prev = last->GetPrev();
    delete last;
    if (prev) {
      prev->SetNext(nullptr);
    } else {
      first_ = nullptr;
    }
  }
}

char MWinDesktop::ContainsCollection(const MWinCollection* c) const {
  if (!c) return 0;
  for (MWinCollection* x = first_; x; x = x->GetNext()) {
    if (x == c) return 1;
  }
  return 0;
}

int MWinDesktop::GetNumCollections() const {
  int n = 0;
  for (MWinCollection* x = first_; x; x = x->GetNext()) n++;
  return n;
}

// An id already in use is refused with nullptr, so callers must check the result. The new
// collection goes to the tail and becomes the active one.
MWinCollection* MWinDesktop::AddCollection(const char* id) {
  if (GetCollectionFromID(id, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Collection already exists <%s>", MWinDisplayID(id));
    return nullptr;
  }
  MWinCollection* c = new MWinCollection(mwin_, id, this);
  for (MWinCollection* x = first_; x; x = x->GetNext()) {
    if (x->IsActive()) x->Deactivate();
  }
  if (!first_) {
    first_ = c;
  } else {
    MWinCollection* last = first_;
    while (last->GetNext()) last = last->GetNext();
    last->SetNext(c);
    c->SetPrev(last);
  }
  c->Activate();
  return c;
}

char MWinDesktop::DoesCollectionExist(const char* id) const {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Collection ID");
    return 0;
  }
  return GetCollectionFromID(id, 0) != nullptr;
}

MWinCollection* MWinDesktop::GetCollectionFromID(const char* id, char report) const {
  if (MWinIsIDEmpty(id)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No Collection ID");
    return nullptr;
  }
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (std::strcmp(c->GetID(), id) == 0) return c;
  }
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "ID <%s> not found", id);
  return nullptr;
}

char MWinDesktop::RemoveCollection(const char* id) {
  MWinCollection* c = GetCollectionFromID(id, 0);
  if (!c) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find collection");
    return 0;
  }
  // The MWin's popup pointer is cleared while the collection still exists, so it is not left
  // pointing at freed memory. The windows are then removed while the collection is still linked
  // and can be found by id.
  if (mwin_ && mwin_->GetPopupCollection() == c) mwin_->SetPopupCollection(nullptr);
  c->DestroyGraphicsObjects();
  c->RemoveAllWindows();
  MWinCollection* prev = c->GetPrev();
  MWinCollection* next = c->GetNext();
  delete c;
  if (prev) {
    prev->SetNext(next);
  } else {
    first_ = next;
  }
  if (next) next->SetPrev(prev);
  return 1;
}

void MWinDesktop::RemoveAllCollections() {
  // The popup is turned off before the loop, which reads first_ afresh on each round and so copes
  // with collections that went away in the meantime.
  if (mwin_ && mwin_->IsPopupOn()) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Popup was on - turning it off");
    mwin_->PopupTurnOff();
  }
  while (first_) {
    MWinCollection* last = first_;
    while (last->GetNext()) last = last->GetNext();
    MWinCollection* prev = last->GetPrev();
    delete last;
    if (prev) {
      prev->SetNext(nullptr);
    } else {
      first_ = nullptr;
    }
  }
  if (mwin_) mwin_->RenderNeeded();
}

char MWinDesktop::SetActiveCollection(const char* id) {
  MWinCollection* c = GetCollectionFromID(id, 0);
  if (!c) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find collection %s", MWinDisplayID(id));
    return 0;
  }
  if (!c->IsActive()) c->Activate();
  return 1;
}

// The last match in the list wins. A collection without an area matches any cursor position, so
// when added last it hides the earlier ones from the mouse.
MWinCollection* MWinDesktop::CollectionUnderMouse() const {
  MWinCollection* found = nullptr;
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (c->IsUnderMouse()) found = c;
  }
  return found;
}

// Moves the focus to the collection under the mouse and to a window inside it. If the cursor is
// over none, all collections are deactivated and 0 is returned.
char MWinDesktop::DoActivateCollectionUnderMouse() {
  MWinCollection* c = CollectionUnderMouse();
  if (c) {
    if (!c->IsActive()) c->Activate();
    c->ActivateWindowUnderMouse();
    return 1;
  }
  for (MWinCollection* x = first_; x; x = x->GetNext()) {
    if (x->IsActive()) x->Deactivate();
  }
  return 0;
}

// Deactivating everything first also clears the active windows, so the window is chosen afresh
// even if the same collection is picked again.
char MWinDesktop::ActivateCollectionUnderMouse() {
  for (MWinCollection* x = first_; x; x = x->GetNext()) {
    if (x->IsActive()) x->Deactivate();
  }
  return DoActivateCollectionUnderMouse();
}

MWinCollection* MWinDesktop::GetActiveCollection() const {
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (c->IsActive()) return c;
  }
  return nullptr;
}

MWinWindow* MWinDesktop::GetActiveWindow() const {
  MWinCollection* c = GetActiveCollection();
  return c ? c->GetActiveWindow() : nullptr;
}

MWinButton* MWinDesktop::GetActiveButton() const {
  MWinWindow* w = GetActiveWindow();
  return w ? w->GetActiveButton() : nullptr;
}

// An open list captures the input: the desktop's handlers ask here first and send the event
// straight to that button, bypassing collections, areas and modal checks.
MWinButton* MWinDesktop::OpenListButton() const {
  MWinButton* b = GetActiveButton();
  return b && b->IsListOpen() ? b : nullptr;
}

char MWinDesktop::CreateGraphicsObjects() {
  char ok = 1;
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (!c->CreateGraphicsObjects()) ok = 0;
  }
  return ok;
}

void MWinDesktop::DestroyGraphicsObjects() {
  for (MWinCollection* c = first_; c; c = c->GetNext()) c->DestroyGraphicsObjects();
}

char MWinDesktop::CreateBgTextures() {
  char ok = 1;
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (!c->CreateBgTexture()) ok = 0;
  }
  return ok;
}

void MWinDesktop::DestroyBgTextures() {
  for (MWinCollection* c = first_; c; c = c->GetNext()) c->DestroyBgTexture();
}

char MWinDesktop::Tick() {
  char r = 0;
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (c->IsActive() && c->Tick()) r = 1;
  }
  return r;
}

// Inactive collections are drawn first, then the optional dimming, then the active ones, so
// dimming affects only what lies behind the active collection. The popup is left out and drawn by
// RenderPopupCollection.
void MWinDesktop::RenderAllExceptPopupCollection() {
  MWinCollection* popup = mwin_ ? mwin_->GetPopupCollection() : nullptr;
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (!c->IsActive() && c != popup) c->Render();
  }
  if (dim_) MWinDeviceDarkenScreen(dim_level_);
  for (MWinCollection* c = first_; c; c = c->GetNext()) {
    if (c->IsActive() && c != popup) c->Render();
  }
}

char MWinDesktop::RenderPopupCollection() {
  MWinCollection* popup = mwin_ ? mwin_->GetPopupCollection() : nullptr;
  if (!popup) return 0;
  // Only a collection whose id starts with 'M' is accepted as the popup; another one is logged and
  // not drawn.
  if (popup->GetID()[0] != 'M') {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid popup collection");
    return 0;
  }
  popup->Render();
  return 1;
}

char MWinDesktop::HandleMouseMove() {
  MWinButton* list = OpenListButton();
  if (list) {
    list->HandleMouseMove();
    return 1;
  }
  if (mwin_ && mwin_->GetSettings()->activate_collection_under_mouse) {
    // With no collection under the mouse all have just been deactivated, so nobody is left to
    // receive the move.
    if (!DoActivateCollectionUnderMouse()) return 0;
  }
  MWinCollection* c = GetActiveCollection();
  return c ? c->HandleMouseMove() : 0;
}

// Sends a press or release to the active window when the cursor is over it. Otherwise it first
// ends what that window was doing, and then a press of button 0 may activate another window. That
// click only moves the focus: it returns 1 without passing the press on to the newly activated
// window.
char MWinDesktop::HandleButtonPressed(char button, char down, char cflag) {
  MWinButton* list = OpenListButton();
  if (list) return list->HandleMouseButtonPressed(button, down, cflag);
  MWinCollection* c = CollectionUnderMouse();
  if (!c) return 0;
  if (!c->IsActive()) c->Activate();
  if (!c->IsInputEnabled()) return 0;
  if (c->IsAreaSet() && !mwin_->IsMouseViewportCursorInArea(c->GetArea(), nullptr)) return 0;
  MWinWindow* active = c->GetActiveWindow();
  if (active) {
    if (active->IsMouseCursorInWindow() && c->WindowMayTakeInput(active)) {
      return active->HandleButtonPressed(button, down, cflag, 0);
    }
    // A dragged window gets an event with button 0 and down 0 whatever the real event was, and the
    // event ends there.
    if (active->IsBeingDragged()) {
      active->HandleButtonPressed(0, 0, cflag, 0);
      return 1;
    }
    active->HandleMouseButtonPressCanceled();
    MWinButton* ab = active->GetActiveButton();
    if (ab) ab->Deactivate();
  }
  if (!down || button != 0) return 0;
  // A modal window keeps its activation when the click hits nothing; it gives way further down
  // only if another window that may take input is hit.
  if (active && active->GetType() != MWIN_WINDOW_MODAL) active->Deactivate();
  for (MWinWindow* w = c->GetFirstWindow(); w; w = w->GetNext()) {
    if (w->IsShown() && w->IsMouseCursorInWindow() && c->WindowMayTakeInput(w)) {
      if (active && active != w && active->IsActive()) active->Deactivate();
      w->Activate();
      return 1;
    }
  }
  return 0;
}

// kind: 0 double click, 1 wheel, 2 key down, 3 character, 4 key up.
char MWinDesktop::WalkCollections(int kind, int value, char sum_positive) {
  int sum = 0;
  char last = 0;
  MWinCollection* c = first_;
  while (c) {
    if (!ContainsCollection(c)) return 1;
    MWinCollection* next = c->GetNext();
    if (c->IsActive()) {
      MWinID id;
      // The id is copied because c may be deleted by the handler and cannot be asked for it
      // afterwards.
      MWinCopyID(id, c->GetID());
      char r = 0;
      switch (kind) {
        case 0: r = c->HandleMouseButtonDoubleClicked(static_cast<char>(value)); break;
        case 1: r = c->HandleMouseWheel(value); break;
        case 2: r = c->HandleKeyDown(value); break;
        case 3: r = c->HandleKeyDownUChar(static_cast<unsigned char>(value)); break;
        default: r = c->HandleKeyUp(value); break;
      }
      // If the MWin went off or the collection is gone, the walk stops and reports the event as
      // handled. Both the id and the pointer must still be found before c is used again.
      if (alive_ != 1 || !mwin_ || !mwin_->IsOn() || !GetCollectionFromID(id, 0) ||
          !ContainsCollection(c)) {
        return 1;
      }
      sum += r;
      last = r;
      // Read again after the handler, which may have added or removed the neighbour that next
      // pointed to.
      next = c->GetNext();
    }
    c = next;
  }
  // A double click reports the last active collection's result, so results 1 then 0 give 0. The
  // other kinds add them up, and the same two results give 1.
  if (kind == 0) return last;
  return sum_positive ? sum > 0 : sum != 0;
}

char MWinDesktop::HandleMouseButtonDoubleClicked(char button) {
  MWinButton* list = OpenListButton();
  if (list) return list->HandleMouseButtonDoubleClicked(button);
  return WalkCollections(0, button, 0);
}

char MWinDesktop::HandleMouseWheel(int delta) {
  MWinButton* list = OpenListButton();
  if (list) return list->HandleMouseWheel(delta);
  return WalkCollections(1, delta, 1);
}

char MWinDesktop::HandleKeyDown(int key) {
  MWinButton* list = OpenListButton();
  if (list) return list->HandleKeyDown(key);
  return WalkCollections(2, key, 0);
}

char MWinDesktop::HandleKeyDownUChar(unsigned char c) {
  MWinButton* list = OpenListButton();
  if (list) return list->HandleKeyDownUChar(c);
  return WalkCollections(3, c, 0);
}

char MWinDesktop::HandleKeyUp(int key) {
  MWinButton* list = OpenListButton();
  if (list) return list->HandleKeyUp(key);
  return WalkCollections(4, key, 0);
}
