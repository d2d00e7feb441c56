// SWin: dialogs in a window of the desktop rather than inside the game's
// OpenGL window. One window, controls placed in pixels from its top left,
// push-button callbacks and an event pass the caller repeats until a callback
// calls QuitWindowLoop. This front keeps the geometry and the controls; the
// platform side (SWin_MAC.cpp, GTK 3) makes the window, static texts, push
// buttons and edit texts. Kinds the platform does not make (group frames,
// choices, lists, pictures) are refused there, so adding them answers -1.
// Results are 1 for success and 0 for failure unless stated; operations that
// are not built answer 0. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "EngTypes.h"

class SWin;

enum SWinButtonType {
  SWIN_GROUP_FRAME = 0,
  SWIN_TEXT = 1,
  SWIN_PUSH_BUTTON = 2,
  SWIN_EDIT_TEXT = 3,
  SWIN_CHOICE = 4,
  SWIN_LIST = 6,
  SWIN_PICTURE = 7,
};
enum SWinTextAlign { SWIN_ALIGN_LEFT = 0, SWIN_ALIGN_CENTRE = 1, SWIN_ALIGN_RIGHT = 2 };

typedef void (*SWIN_PUSH_CB)(SWin* swin, void* context);
typedef void (*SWIN_LIST_CB)(SWin* swin, int selection, void* context);
typedef void (*SWIN_LIST_CHAR_CB)(SWin* swin, char selection, void* context);
typedef const char* (*SWIN_STR_CB)(int entry, void* context);
typedef void (*SWIN_MENU_CB)(SWin* swin, int command, void* context);

struct IDimension {
  int x, y, width, height;
};

struct SWinButton {
  SWinButtonType kind;
  int x, y, width, height;
  SWIN_PUSH_CB push_cb;
  SWIN_LIST_CB list_cb;
  SWIN_LIST_CHAR_CB list_char_cb;
  int selection;
  int* int_var;
  char* char_var;
  void* platform_control;
};

struct SWinMenuRow {
  std::string text;
  int command;
};
struct SWinMenuCol {
  std::string title;
  std::vector<SWinMenuRow> rows;
};

struct SWinCreateInfo {
  char unused[2];
  char title[256];  // UTF-8
  int x, y;         // negative: centred on the desktop
  int width, height;
  float colour[3];  // not used on this platform
};

class SWin {
 public:
  SWin();
  ~SWin();

  // 0 with a null record, a window already made, or a window the platform
  // could not make (the created flag then stays clear).
  char CreateMainWindow(const SWinCreateInfo* info);
  char DestroyMainWindow();
  char IsWindowCreated() const { return created_; }
  char GetSize(int* width, int* height) const;
  void GetArea(float* x, float* y, float* w, float* h) const;

  // Each answers the control's number or -1.
  int AddButtonToWindow(SWinButtonType kind, int x, int y, int width, int height, const char* text);
  int AddGroupFrameToWindow(int x, int y, int width, int height, const char* text);
  int AddTextButtonToWindow(int x, int y, int width, int height, const char* text, SWinTextAlign align);
  int AddEditTextButtonToWindow(int x, int y, int width, int height, const char* text);
  int AddPushButtonToWindow(int x, int y, int width, int height, const char* text, SWIN_PUSH_CB cb);
  int AddListButtonToWindow(int x, int y, int width, int height, int count, const char (*entries)[256],
                            SWIN_LIST_CB cb);
  int AddChoiceButtonToWindow(int x, int y, int width, int height, int count, const char (*entries)[256],
                              SWIN_LIST_CHAR_CB cb);
  int AddPictureButtonToWindow(int x, int y, int width, int height, const char* file);
  int AddTextButtonToWindow(const IDimension& d, const char* text, SWinTextAlign align) {
    return AddTextButtonToWindow(d.x, d.y, d.width, d.height, text, align);
  }
  int AddPushButtonToWindow(const IDimension& d, const char* text, SWIN_PUSH_CB cb) {
    return AddPushButtonToWindow(d.x, d.y, d.width, d.height, text, cb);
  }
  int AddEditTextButtonToWindow(const IDimension& d, const char* text) {
    return AddEditTextButtonToWindow(d.x, d.y, d.width, d.height, text);
  }
  int GetNumControls() const { return static_cast<int>(controls_.size()); }
  const SWinButton* GetControl(int index) const;

  char PushButtonSetCallback(int index, SWIN_PUSH_CB cb);
  char ListSetCallback(int index, SWIN_LIST_CB cb);
  char ListSetCharCallback(int index, SWIN_LIST_CHAR_CB cb);
  char ListSetStrs(int index, int count, const char (*entries)[256]);
  char ListSetStrsCallback(int index, int count, SWIN_STR_CB cb);
  char ListSetSel(int index, int selection);
  int ListGetSel(int index) const;
  char ListRegisterIntVariable(int index, int* v);
  char ListRegisterCharVariable(int index, char* v);
  char ChoiceSetStrs(int index, int count, const char (*entries)[256]) { return ListSetStrs(index, count, entries); }
  char ChoiceSetCallback(int index, SWIN_LIST_CHAR_CB cb) { return ListSetCharCallback(index, cb); }
  char ChoiceSetSel(int index, int selection, char) { return ListSetSel(index, selection); }
  char ChoiceGetSel(int index) const { return static_cast<char>(ListGetSel(index)); }
  char ChoiceRegisterCharVariable(int index, char* v) { return ListRegisterCharVariable(index, v); }
  char ChoiceCleanup() { return 1; }
  char PictureSetFromFile(int index, const char* file);

  char SetButtonText(int index, const char* text);
  char GetButtonText(int index, char* buffer, int size);
  char SetButtonTextAlign(int index, SWinTextAlign align);
  char GetButtonPos(int index, int* x, int* y, int* width, int* height) const;
  // The stored area changes; the platform control does not move (0: not built).
  char MoveButton(int index, int x, int y, int width, int height);
  // Not built on this platform: each logs "Not implemented." and answers 0.
  char EnableButton(int index, char on);
  char EnableButton(int index) { return EnableButton(index, 1); }
  char DisableButton(int index) { return EnableButton(index, 0); }
  char Show(int index, char on);
  char Show(int index) { return Show(index, 1); }
  char HideButton(int index) { return Show(index, 0); }
  char SetDefaultPushButton(int index);
  char RunWindowLoop();

  // One pass of the window's events: 1 while the dialog goes on, 0 once a
  // quit was requested or the window was closed.
  char ProcessAnyWindowsMessages();
  char QuitWindowLoop();
  char IsQuitRequested() const { return quit_; }
  void HandleButtonCallback(int index);
  void SetContextsForAllCallbacks(void* context) { context_ = context; }
  void SetMenuCommandCallback(SWIN_MENU_CB cb) { menu_cb_ = cb; }
  int AddMenuColumn(const char* title);
  int AddMenuRow(int column, const char* text, int command);
  void AdjustSizeForFontScale(const char* text, IDimension* d, int window_w, int window_h, char around_origin);
  void SetFontScale(float s) { font_scale_ = s; }

  // The platform side (SWin_MAC.cpp).
  char CreateMainWindow_MAC(const SWinCreateInfo* info);
  void DestroyMainWindow_MAC();
  char AddButtonToWindow_MAC(SWinButton* b, int index, int x, int y, int width, int height, const char* text);
  char SetButtonText_MAC(int index, const char* text);
  char GetButtonText_MAC(int index, char* buffer, int size);
  char SetButtonTextAlign_MAC(int index, SWinTextAlign align);
  char ProcessAnyWindowsMessages_MAC();
  void QuitWindowLoop_MAC();
  // Clicks a push button as the player would (tests).
  char ClickButton_MAC(int index);

 private:
  char NeedWindow(const char* func) const;
  SWinButton* Control(int index);
  const SWinButton* Control(int index) const;
  SWinButton* ListControl(int index, const char* func);

  char created_ = 0;
  float x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  float font_scale_ = 1;
  char quit_ = 0;
  std::vector<SWinButton> controls_;
  void* context_ = nullptr;
  std::vector<SWinMenuCol> menus_;
  SWIN_MENU_CB menu_cb_ = nullptr;
  void* platform_controller_ = nullptr;
  void* platform_window_ = nullptr;
  void* platform_modal_ = nullptr;
};
