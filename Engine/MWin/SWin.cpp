/*
 * Keeps the platform-neutral side of a simple native window: its area, its list of controls, its
 * menu columns and the callbacks, while the methods ending in _MAC do the native work. Menus have
 * to be added before CreateMainWindow, controls after it. Adding a control returns its index in
 * controls_, and later calls name the control by that index. Control() is the common gate for
 * these calls: it refuses a bad index and any index while no window exists. User actions come in
 * through HandleButtonCallback, which updates registered variables and calls the stored callbacks
 * with context_.
 */
#include "SWin.h"

#include <sys/stat.h>

#include "EngDebug.h"
#include "EngMisc.h"

namespace {
// Only reports, under the name of the calling method; the caller carries on and picks its own
// return value.
void NotImplemented(const char* func) {
  DebugStandardError(func, DebugStandardErrorNumber(EngFourCharID("NIMP")));
}
}  // namespace

SWin::SWin() = default;

SWin::~SWin() {
  // The test keeps an object without a window from reporting "No window" through NeedWindow.
  if (created_) DestroyMainWindow();
}

char SWin::NeedWindow(const char* func) const {
  if (created_) return 1;
  DebugErrorAlt(func, "No window");
  return 0;
}

// Gives null without a report, so callers just return their failure value. The created_ test
// matters because controls_ keeps its old entries after DestroyMainWindow. The pointer is good
// only until controls_ next grows or is cleared, so keep the index rather than the pointer.
SWinButton* SWin::Control(int index) {
  if (!created_ || index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
  return &controls_[static_cast<size_t>(index)];
}

const SWinButton* SWin::Control(int index) const {
  if (!created_ || index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
  return &controls_[static_cast<size_t>(index)];
}

const SWinButton* SWin::GetControl(int index) const { return Control(index); }

// A bad index fails silently, but a control of another kind is reported under the name passed in
// func, so the message points at the public method that was called.
SWinButton* SWin::ListControl(int index, const char* func) {
  SWinButton* b = Control(index);
  if (!b) return nullptr;
  if (b->kind != SWIN_LIST) {
    DebugErrorAlt(func, "Not a list button");
    return nullptr;
  }
  return b;
}

char SWin::CreateMainWindow(const SWinCreateInfo* info) {
  if (!info) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No info specified");
    return 0;
  }
  if (created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Window already created");
    return 0;
  }
  // These sizes stand in if the desktop query leaves its outputs untouched.
  int dx = 0, dy = 0, dw = 1280, dh = 1024;
  EngMiscGetDesktopDimensions(&dx, &dy, &dw, &dh, 1, 1);
  float W = static_cast<float>(dw), H = static_cast<float>(dh);
  // The size is capped to the desktop, and the height asked for is first cut by 30: 630 gives 600.
  float w = W < info->width ? W : static_cast<float>(info->width);
  float h = H < info->height - 30 ? H : static_cast<float>(info->height - 30);
  // A negative coordinate asks for centring on that axis: a width of 480 on a 1280 desktop gives x
  // = 400.
  float x = info->x < 0 ? (W - w) / 2 : static_cast<float>(info->x);
  float y = info->y < 0 ? (H - h) / 2 : static_cast<float>(info->y);
  // Pushes a window that would cross the right or bottom edge back inside. As w is at most W here,
  // x cannot turn negative by this: x = 1000 with w = 480 on 1280 becomes 800.
  if (x + w > W) x = W - w;
  if (y + h > H) y = H - h;
  if (font_scale_ > 1) {
    w *= font_scale_;
    h *= font_scale_;
    // A given position is scaled by its distance from the desktop's centre, so a window grows
    // around that centre. With a scale of 1.5 on 1280, x = 400 and w = 480 become 280 and 720, and
    // the middle stays at 640.
    if (info->x >= 0) x = W / 2 - (W / 2 - x) * font_scale_;
    if (info->y >= 0) y = H / 2 - (H / 2 - y) * font_scale_;
  }
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  // Drops the controls of an earlier window, so indices start at 0 again.
  controls_.clear();
  // A window the platform could not make is a failure, not a dialog.
  if (!CreateMainWindow_MAC(info)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create the window");
    return 0;
  }
  created_ = 1;
  // Clears the mark left by an earlier QuitWindowLoop; otherwise ProcessAnyWindowsMessages would
  // return 0 at once for the new window.
  quit_ = 0;
  return 1;
}

char SWin::DestroyMainWindow() {
  if (!NeedWindow(__PRETTY_FUNCTION__)) return 0;
  DestroyMainWindow_MAC();
  // From here on Control() refuses every index, though the entries stay in controls_ until the
  // next CreateMainWindow.
  created_ = 0;
  return 1;
}

char SWin::GetSize(int* width, int* height) const {
  if (!NeedWindow(__PRETTY_FUNCTION__)) return 0;
  if (width) *width = static_cast<int>(w_);
  if (height) *height = static_cast<int>(h_);
  return 1;
}

// Unlike GetSize this needs no window: after DestroyMainWindow it still gives the last area. Null
// outputs are skipped.
void SWin::GetArea(float* x, float* y, float* w, float* h) const {
  if (x) *x = x_;
  if (y) *y = y_;
  if (w) *w = w_;
  if (h) *h = h_;
}

// Returns the new control's index, or -1 on failure. The size is capped to the window, a negative
// x or y centres on that axis, and a control crossing the right or bottom edge is moved back in.
// In a window 400 wide without font scaling, a width of 100 gives 150 for x = -1 and 300 for x =
// 350.
int SWin::AddButtonToWindow(SWinButtonType kind, int x, int y, int width, int height, const char* text) {
  if (!NeedWindow(__PRETTY_FUNCTION__)) return -1;
  float W = w_, H = h_;
  float w = W < width ? W : static_cast<float>(width);
  float fx = x < 0 ? W / 2 - w / 2 : static_cast<float>(x);
  if (fx + w > W) fx = W - w;
  float h = H < height ? H : static_cast<float>(height);
  float fy = y < 0 ? H / 2 - h / 2 : static_cast<float>(y);
  if (fy + h > H) fy = H - h;
  if (font_scale_ > 1) {
    w *= font_scale_;
    h *= font_scale_;
    if (fx >= 0) fx *= font_scale_;
    if (fy >= 0) fy *= font_scale_;
  }
  SWinButton b{};
  b.kind = kind;
  b.x = static_cast<int>(fx);
  b.y = static_cast<int>(fy);
  b.width = static_cast<int>(w);
  b.height = static_cast<int>(h);
  int index = static_cast<int>(controls_.size());
  // The platform call gets the address of a local, which is good only during the call; what it
  // writes into b is kept by the copy below. Pushing only after success means a failed add uses up
  // no index.
  if (!AddButtonToWindow_MAC(&b, index, x, y, width, height, text)) return -1;
  controls_.push_back(b);
  return index;
}

int SWin::AddGroupFrameToWindow(int x, int y, int width, int height, const char* text) {
  return AddButtonToWindow(SWIN_GROUP_FRAME, x, y, width, height, text);
}

int SWin::AddTextButtonToWindow(int x, int y, int width, int height, const char* text, SWinTextAlign align) {
  int i = AddButtonToWindow(SWIN_TEXT, x, y, width, height, text);
  // The alignment's result is not checked: the text control exists by now and its index is
  // returned either way.
  if (i >= 0) SetButtonTextAlign(i, align);
  return i;
}

int SWin::AddEditTextButtonToWindow(int x, int y, int width, int height, const char* text) {
  return AddButtonToWindow(SWIN_EDIT_TEXT, x, y, width, height, text);
}

int SWin::AddPushButtonToWindow(int x, int y, int width, int height, const char* text, SWIN_PUSH_CB cb) {
  int i = AddButtonToWindow(SWIN_PUSH_BUTTON, x, y, width, height, text);
  if (i >= 0 && !PushButtonSetCallback(i, cb)) return -1;
  return i;
}

int SWin::AddListButtonToWindow(int x, int y, int width, int height, int count, const char (*entries)[256],
                                SWIN_LIST_CB cb) {
  int i = AddButtonToWindow(SWIN_LIST, x, y, width, height, "");
  if (i < 0 || !ListSetStrs(i, count, entries) || !ListSetCallback(i, cb)) return -1;
  return i;
}

int SWin::AddChoiceButtonToWindow(int x, int y, int width, int height, int count, const char (*entries)[256],
                                  SWIN_LIST_CHAR_CB cb) {
  int i = AddButtonToWindow(SWIN_CHOICE, x, y, width, height, "");
  if (i < 0 || !ListSetStrs(i, count, entries) || !ListSetCharCallback(i, cb)) return -1;
  return i;
}

int SWin::AddPictureButtonToWindow(int x, int y, int width, int height, const char* file) {
  int i = AddButtonToWindow(SWIN_PICTURE, x, y, width, height, "");
  if (i < 0 || !PictureSetFromFile(i, file)) return -1;
  return i;
}

char SWin::PushButtonSetCallback(int index, SWIN_PUSH_CB cb) {
  SWinButton* b = Control(index);
  if (!b) return 0;
  if (b->kind != SWIN_PUSH_BUTTON) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a push button");
    return 0;
  }
  // A null callback is accepted and simply makes presses do nothing, since HandleButtonCallback
  // tests for it.
  b->push_cb = cb;
  return 1;
}

char SWin::ListSetCallback(int index, SWIN_LIST_CB cb) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b) return 0;
  b->list_cb = cb;
  return 1;
}

char SWin::ListSetCharCallback(int index, SWIN_LIST_CHAR_CB cb) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b) return 0;
  b->list_char_cb = cb;
  return 1;
}

char SWin::ListSetStrs(int index, int count, const char (*entries)[256]) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b) return 0;
  if (count <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No entries");
    return 0;
  }
  if (!entries) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No strings");
    return 0;
  }
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::ListSetStrsCallback(int index, int count, SWIN_STR_CB cb) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b) return 0;
  if (count <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No entries");
    return 0;
  }
  if (!cb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No strings callback");
    return 0;
  }
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::ListSetSel(int index, int selection) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b) return 0;
  b->selection = selection;
  // The selection is kept and reported; the platform shows no list.
  NotImplemented(__PRETTY_FUNCTION__);
  // Copied before list_cb runs, because that callback may destroy the window or add controls,
  // which would leave b dangling. For the same reason the index is looked up again before the
  // second call, and b is not used after the first.
  SWIN_LIST_CHAR_CB char_cb = b->list_char_cb;
  if (b->list_cb) b->list_cb(this, selection, context_);
  if (char_cb && Control(index)) char_cb(this, static_cast<char>(selection), context_);
  return 1;
}

// Returns -1 without a report for a bad index or a control that is not a list.
int SWin::ListGetSel(int index) const {
  const SWinButton* b = Control(index);
  if (!b || b->kind != SWIN_LIST) return -1;
  return b->selection;
}

// Keeps the caller's pointer, which has to stay valid as long as the control can be used. The
// variable's current value becomes the selection through ListSetSel, so callbacks already set run
// during this call. Later HandleButtonCallback writes the selection back to the variable.
char SWin::ListRegisterIntVariable(int index, int* v) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b || !v) return 0;
  b->int_var = v;
  ListSetSel(index, *v);
  return 1;
}

char SWin::ListRegisterCharVariable(int index, char* v) {
  SWinButton* b = ListControl(index, __PRETTY_FUNCTION__);
  if (!b || !v) return 0;
  b->char_var = v;
  ListSetSel(index, *v);
  return 1;
}

char SWin::PictureSetFromFile(int index, const char* file) {
  SWinButton* b = Control(index);
  if (!b) return 0;
  if (b->kind != SWIN_PICTURE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a picture button");
    return 0;
  }
  if (!file || !file[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("BAPA")));
    return 0;
  }
  struct stat st;
  if (stat(file, &st) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> does not exist", file);
    return 0;
  }
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::SetButtonText(int index, const char* text) {
  // The index is checked here so that the platform method is reached only for an existing control;
  // the reading and alignment methods below do the same.
  if (!Control(index)) return 0;
  return SetButtonText_MAC(index, text);
}

char SWin::GetButtonText(int index, char* buffer, int size) {
  if (!Control(index)) return 0;
  return GetButtonText_MAC(index, buffer, size);
}

char SWin::SetButtonTextAlign(int index, SWinTextAlign align) {
  if (!Control(index)) return 0;
  return SetButtonTextAlign_MAC(index, align);
}

// Reads the stored record, so the values are those after capping, centring and font scaling, not
// the ones passed when adding. Null outputs are skipped.
char SWin::GetButtonPos(int index, int* x, int* y, int* width, int* height) const {
  const SWinButton* b = Control(index);
  if (!b) return 0;
  if (x) *x = b->x;
  if (y) *y = b->y;
  if (width) *width = b->width;
  if (height) *height = b->height;
  return 1;
}

char SWin::MoveButton(int index, int x, int y, int width, int height) {
  SWinButton* b = Control(index);
  if (!b) return 0;
  // A negative argument keeps the stored value, so one field can be changed alone.
  if (x >= 0) b->x = x;
  if (y >= 0) b->y = y;
  if (width >= 0) b->width = width;
  if (height >= 0) b->height = height;
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::EnableButton(int index, char) {
  if (!Control(index)) return 0;
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::Show(int index, char) {
  if (!Control(index)) return 0;
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::SetDefaultPushButton(int index) {
  SWinButton* b = Control(index);
  if (!b) return 0;
  if (b->kind != SWIN_PUSH_BUTTON) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a push button");
    return 0;
  }
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::RunWindowLoop() {
  if (!NeedWindow(__PRETTY_FUNCTION__)) return 0;
  NotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char SWin::ProcessAnyWindowsMessages() {
  if (!NeedWindow(__PRETTY_FUNCTION__)) return 0;
  // Once QuitWindowLoop has run, this returns 0 without asking the platform, so a caller looping
  // on the result stops.
  if (quit_) return 0;
  return ProcessAnyWindowsMessages_MAC();
}

// Ends message handling only; the window and its controls remain until DestroyMainWindow.
char SWin::QuitWindowLoop() {
  if (!NeedWindow(__PRETTY_FUNCTION__)) return 0;
  quit_ = 1;
  QuitWindowLoop_MAC();
  return 1;
}

void SWin::HandleButtonCallback(int index) {
  SWinButton* b = Control(index);
  if (!b) return;
  if (b->kind == SWIN_PUSH_BUTTON) {
    // The callback may destroy the window, so nothing touches b after it.
    if (b->push_cb) b->push_cb(this, context_);
    return;
  }
  if (b->kind == SWIN_LIST) {
    NotImplemented(__PRETTY_FUNCTION__);
    int sel = b->selection;
    // The registered variables are written before the callbacks, so a callback reading them sees
    // the current selection.
    if (b->int_var) *b->int_var = sel;
    // Only a selection that fits a char survives the cast: 300 would arrive as 44.
    if (b->char_var) *b->char_var = static_cast<char>(sel);
    SWIN_LIST_CHAR_CB char_cb = b->list_char_cb;
    if (b->list_cb) b->list_cb(this, sel, context_);
    if (char_cb && Control(index)) char_cb(this, static_cast<char>(sel), context_);
  }
}

// Returns the column number that AddMenuRow expects, counted from 0, or -1 on failure.
// CreateMainWindow clears controls_ but not menus_, which is what lets columns be added ahead of
// it.
int SWin::AddMenuColumn(const char* title) {
  if (created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Call before creating window.");
    return -1;
  }
  if (!title || !title[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("BAPA")));
    return -1;
  }
  menus_.push_back(SWinMenuCol{title, {}});
  return static_cast<int>(menus_.size()) - 1;
}

int SWin::AddMenuRow(int column, const char* text, int command) {
  if (created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Call before creating window.");
    return -1;
  }
  if (column < 0 || column >= static_cast<int>(menus_.size())) {
    DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("BAPA")));
    return -1;
  }
  std::vector<SWinMenuRow>& rows = menus_[static_cast<size_t>(column)].rows;
  // A null text becomes an empty string, as the row's text is built from it. The returned row
  // number counts within its own column.
  rows.push_back(SWinMenuRow{text ? text : "", command});
  return static_cast<int>(rows.size()) - 1;
}

// Scales a rectangle in place; a null rectangle or a scale of 1 or less changes nothing. Negative
// positions are left alone, as they mean centring elsewhere in this class.
void SWin::AdjustSizeForFontScale(const char*, IDimension* d, int window_w, int window_h, char around_origin) {
  if (!d || font_scale_ <= 1) return;
  float s = font_scale_;
  d->width = static_cast<int>(d->width * s);
  d->height = static_cast<int>(d->height * s);
  if (d->x >= 0) {
    // Around the origin the position is just multiplied; otherwise its distance from the window's
    // middle is. With a scale of 1.5, x = 200 in a window 800 wide becomes 300 the first way and
    // 100 the second, where a width of 400 grown to 600 keeps its middle at 400.
    d->x = around_origin ? static_cast<int>(d->x * s)
                         : static_cast<int>(window_w / 2.0f - (window_w / 2.0f - d->x) * s);
  }
  if (d->y >= 0) {
    d->y = around_origin ? static_cast<int>(d->y * s)
                         : static_cast<int>(window_h / 2.0f - (window_h / 2.0f - d->y) * s);
  }
}
