// The platform side of SWin: a GTK 3 dialog (SWinGtk_MAC) with static
// texts, push buttons and edit texts; other kinds are refused.
#include "EngDebug.h"
#include "SWin.h"
#include "SWinGtk_MAC.h"

namespace {

// The window is kept as an untyped pointer, and the cast holds because CreateMainWindow_MAC stores
// nothing but a SWinGtkDialog there.
SWinGtkDialog* Dialog(void* p) { return static_cast<SWinGtkDialog*>(p); }

// The owner is the SWin that CreateMainWindow_MAC handed over as this, so that object must still
// exist whenever the dialog reports a push.
void OnPush(void* owner, int index) { static_cast<SWin*>(owner)->HandleButtonCallback(index); }

}  // namespace

// On failure platform_window_ is left as it was; it is set only once the dialog exists, which is
// what the null checks in the other methods rely on.
char SWin::CreateMainWindow_MAC(const SWinCreateInfo* info) {
  if (!SWinGtkInit()) return 0;
  SWinGtkDialog* d = SWinGtkCreateDialog(info->title, info->width, info->height, OnPush, this);
  if (!d) return 0;
  platform_window_ = d;
  return 1;
}

void SWin::DestroyMainWindow_MAC() {
  if (platform_window_) SWinGtkDestroy(Dialog(platform_window_));
  // Clearing the pointer makes a second call do nothing and lets the guarded methods answer 0
  // afterwards.
  platform_window_ = nullptr;
}

char SWin::AddButtonToWindow_MAC(SWinButton* b, int index, int x, int y, int width, int height, const char* text) {
  if (!platform_window_) return 0;
  // A kind without a counterpart here goes on under its own number, which leaves the answer to
  // SWinGtkAddControl.
  int type = b->kind == SWIN_TEXT          ? SWIN_GTK_STATIC_TEXT
             : b->kind == SWIN_PUSH_BUTTON ? SWIN_GTK_PUSH_BUTTON
             : b->kind == SWIN_EDIT_TEXT   ? SWIN_GTK_EDIT_TEXT
                                           : static_cast<int>(b->kind);
  if (!SWinGtkAddControl(Dialog(platform_window_), index, type, x, y, width, height, text)) return 0;
  // The dialog itself serves as the control's handle, since a control is addressed by dialog and
  // index together.
  b->platform_control = platform_window_;
  return 1;
}

char SWin::SetButtonText_MAC(int index, const char* text) {
  return SWinGtkSetControlText(Dialog(platform_window_), index, text);
}

char SWin::GetButtonText_MAC(int index, char* buffer, int size) {
  return SWinGtkGetControlText(Dialog(platform_window_), index, buffer, size);
}

char SWin::SetButtonTextAlign_MAC(int index, SWinTextAlign align) {
  return SWinGtkSetControlTextAlign(Dialog(platform_window_), index, static_cast<int>(align));
}

char SWin::ProcessAnyWindowsMessages_MAC() {
  if (!platform_window_) return 0;
  return SWinGtkProcessMessages(Dialog(platform_window_));
}

void SWin::QuitWindowLoop_MAC() {
  if (platform_window_) SWinGtkQuit(Dialog(platform_window_));
}

char SWin::ClickButton_MAC(int index) {
  if (!platform_window_) return 0;
  return SWinGtkClickControl(Dialog(platform_window_), index);
}
