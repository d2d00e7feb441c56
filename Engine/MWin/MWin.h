// MWin: the root of the retained-mode GUI toolkit. It owns the desktop, the
// texture registry, the font registry and the settings, keeps the pointer
// position in the 640 x 480 ratioed space, routes every input event, runs the
// one-slot message queue of deferred button callbacks and draws the GUI.
#pragma once

#include "EngProgram.h"
#include "MWinPopup.h"
#include "MWinTypes.h"

class MWin {
 public:
  explicit MWin(Game* game);
  ~MWin();
  void Destroy();

  char Startup();
  char Shutdown();
  char CreateGraphicsObjects();
  void DestroyGraphicsObjects();

  void SetScreens(MWinScreens* screens);
  MWinScreens* GetScreens() const;
  char AreScreensOn() const;
  char IsOn() const;
  euint GetCurrentScreen() const;
  euint GetPreviousScreen() const;
  euint GetFromScreen() const;
  Game* GetGame(char allow_null) const;
  MWinDesktop* GetDesktop() const { return desktop_; }
  MWinTextures* GetTextures() const { return textures_; }
  MWinFonts* GetFonts() const { return fonts_; }

  // Settings and layout metrics.
  void SetupStandardSettings(char full);
  void SetStandardButtonsWidthAndHeightAndMargins(float w, float h, float m, float m2);
  void SetControlledFromMainSettings(char a, char b, char c, char d);
  void GetSettings(MWinSettings* out) const;
  MWinSettings* GetSettings() { return &settings_; }
  void SetSettings(const MWinSettings* in);
  MWinLayoutSettings* GetLayoutSettings() { return &current_layout_settings_[layout_]; }
  MWinLayoutSettings* GetLayoutSettingsOf(EngLayout layout);
  void SetScreenLayout(EngLayout layout);
  EngLayout GetScreenLayout() const { return layout_; }
  void UpdateLayoutSettings();
  void UpdateOrientation();
  void SetWidescreenAdjust(char on) { widescreen_adjust_ = on; }
  char IsWidescreenAdjustOn() const { return widescreen_adjust_; }
  int GetTextureLoadMode() const { return texture_load_mode_; }
  char SetClearMethod(MWinClearMethod method, const char* file);
  char CreateBgClearImage();
  void SetSoundPlayCallback(void (*cb)(MWinSoundEvent, void*), void* user);
  void PlaySound(MWinSoundEvent e);
  void BounceButtons(char on) { bounce_buttons_ = on; }
  char AreButtonsBouncing() const { return bounce_buttons_; }
  char IsCropButtonsOn() const { return crop_buttons_; }
  void SetRenderOn(char on) { render_on_ = on; }

  // Input.
  char ProcessInput(EngDesktopInputType type, EngInputParm1 p1, EngInputParm2 p2);
  char MoveMouse(float x, float y);
  char MoveMouse(int x, int y) { return MoveMouse(static_cast<float>(x), static_cast<float>(y)); }
  char ButtonPressed(char button, char down, char c);
  char ButtonDoubleClicked(char button);
  char MouseWheelMoved(int delta);
  char KeyDown(int key);
  char KeyUp(int key);
  char KeyDownUChar(unsigned char c);
  void AllowInput(char allow);
  void AllowKeyboardInput(char allow) { allow_keyboard_input_ = allow; }
  char IsKeyboardInputAllowed() const { return allow_keyboard_input_; }
  void CancelMouseButtonDown();
  void WindowDeactivated() { CancelMouseButtonDown(); }
  void SetGetCursorPosCB(void (*cb)(int*, int*, void*, void*), void* a, void* b);
  char GetMousePos(float* x, float* y) const;
  void GetScreenMousePos(float* x, float* y) const {
    if (x) *x = screen_mouse_x_;
    if (y) *y = screen_mouse_y_;
  }
  void SetCurrentActiveViewport(const MWinViewportRect* vp);
  void UpdateViewportMousePos();
  char IsMouseViewportCursorInArea(const Dimension* area, const Dimension* offset) const;
  char IsMouseScreenCursorInArea(const Dimension* area, const Dimension* offset) const;
  char IsMouseCursorInViewport(const MWinViewportRect* vp) const;

  // Look-up.
  MWinCollection* GetCollectionFromID(const char* id, char report) const;
  MWinWindow* GetWindowFromIDs(const char* collection, const char* window, char report) const;
  MWinButton* GetButtonFromIDs(const char* collection, const char* window, const char* button,
                               char report) const;
  char SetButtonCallback(const char* collection, const char* window, const char* button,
                         MWIN_BUTTON_CB cb, int i1, int i2);

  // Messages and tick.
  char AddMessageToQueue(const char* collection, const char* window, const char* button,
                         MWinMessageNum num);
  char ProcessQueueMessages();
  void RemoveAnyQueuedMessagesForButton(MWinButton* b, MWinWindow* w, MWinCollection* c);
  int GetNumQueuedMessages() const { return num_messages_; }
  char Tick2();

  // Drawing.
  void RenderMain();
  char RenderPopups();
  void RenderText(int font, MWinTextAlign align, float margin, const Dimension* area,
                  const Dimension* offset, const ENG_CHAR* text, char c, char prepare, char fit);
  void RenderText(int font, MWinTextAlign align, float margin, float x, float y, float w, float h,
                  const Dimension* offset, const ENG_CHAR* text, char c, char prepare, char fit);
  void RenderTextPart(int font, MWinTextAlign align, float margin, float x, float y, float w,
                      float h, const Dimension* offset, const ENG_CHAR* text, int count, char c,
                      char prepare, char fit);
  void RenderMultilineText(int font, MWinTextAlign align, float margin, const Dimension* area,
                           const Dimension* offset, const ENG_CHAR* text, char c, char prepare,
                           char d);
  void RenderNeeded();

  // Other.
  void ButtonsChanged();
  void NewLanguageSet();
  char IsTextBeingEdited() const;
  void WindowResized();
  // Registers "MWinDefaultFont.ttf" as the toolkit's standard font (the game
  // registers its own font instead and never calls this).
  char SetupDefaultFont();
  void AdjustAllButtonsTextScalesForOrientation() {}
  void AdjustWindowButtonsTextScalesForOrientation(MWinWindow*) {}

  // ---- Popups (MWinPopup.cpp): at most one modal popup at a time. ----
  // Every variant answers 1 when the popup is shown and 0 on failure (logged:
  // toolkit off, a popup already shown, no desktop, ...). A refused popup
  // leaves the shown one and the next-popup settings untouched. The callback
  // runs after the popup has closed, with 1 (OK/Yes), 2 (the separate No
  // button), 0 (Cancel, and the No of a two-button Yes/No popup) or 3 (Extra).
  void PopupInit();
  void PopupInitButtonSizes();
  char PopupTick();
  char IsPopupOn() const { return popup_collection_ != nullptr; }
  char PopupIsOn() const { return popup_.on; }
  MWinCollection* GetPopupCollection() const { return popup_collection_; }
  void SetPopupCollection(MWinCollection* c) { popup_collection_ = c; }
  MWinWindow* PopupGetWindow() const { return popup_.window; }
  const MWinPopupState* PopupGetState() const { return &popup_; }

  char PopupMessage(const ENG_CHAR* title, const ENG_CHAR* msg, MWIN_POPUP_CALLBACK cb, void* data);
  char PopupMessage(const ENG_CHAR* title, const ENG_CHAR* msg) { return PopupMessage(title, msg, nullptr, nullptr); }
  char PopupMessage(const ENG_CHAR* msg) { return PopupMessage(nullptr, msg, nullptr, nullptr); }
  char PopupMessagePrintf(MWIN_POPUP_CALLBACK cb, void* data, const ENG_CHAR* title, const char* format, ...)
      ENG_PRINTF(5, 6);
  char PopupErrorMessage(const ENG_CHAR* title, const ENG_CHAR* msg, MWIN_POPUP_CALLBACK cb, void* data);
  char PopupErrorMessage(const ENG_CHAR* title, const ENG_CHAR* msg) {
    return PopupErrorMessage(title, msg, nullptr, nullptr);
  }
  char PopupErrorMessage(const ENG_CHAR* msg) { return PopupErrorMessage(nullptr, msg, nullptr, nullptr); }
  char PopupOkCancel(const ENG_CHAR* title, const ENG_CHAR* msg, MWIN_POPUP_CALLBACK cb, void* data);
  char PopupYesNo(const ENG_CHAR* title, const ENG_CHAR* msg, MWIN_POPUP_CALLBACK cb, void* data);
  char PopupYesNoCancel(const ENG_CHAR* title, const ENG_CHAR* msg, MWIN_POPUP_CALLBACK cb, void* data);
  char PopupYesNoCancelExtra(const ENG_CHAR* title, const ENG_CHAR* msg, MWIN_POPUP_CALLBACK cb, void* data);
  // The edited text is copied into buf bounded by len (the buffer's size).
  char PopupGetText(const ENG_CHAR* title, const ENG_CHAR* msg, MWinCharArray buf, int len,
                    MWIN_POPUP_CALLBACK cb, void* data);
  // count entries, count2 rows per page (see MWinButton::PanelSetStringsCallback),
  // a w x h panel; *sel receives the selection.
  char PopupPanel(const ENG_CHAR* title, const ENG_CHAR* msg, int count, int count2, float w, float h,
                  MWIN_STR_CB str_cb, char ok_kind, MWIN_POPUP_INT_P sel, MWIN_POPUP_SEL_CB sel_cb,
                  MWIN_POPUP_CALLBACK cb, void* data);
  // A w x h styled text (its own copy of text; null: filled later through
  // PopupGetState()->script).
  char PopupScript(const ENG_CHAR* title, const ENG_CHAR* msg, const ENG_CHAR* text, const char* texbut, float w,
                   float h, char ok_kind, char cancel_kind, char no, MWIN_POPUP_CALLBACK cb, void* data);
  char PopupNotice(const ENG_CHAR* title, const ENG_CHAR* msg);
  // Blocks for seconds while the notice shows (frames are drawn and swapped
  // here; no events are pumped).
  char PopupNoticeForTime(const ENG_CHAR* title, const ENG_CHAR* msg, double seconds, char fade);
  char PopupNoticeShowItAndRemoveIt(const ENG_CHAR* title, const ENG_CHAR* msg);
  // A notice of how far a piece of work that blocks the main loop has come:
  // the message followed by the percentage done. Each call draws a frame at
  // once, at most every kProgressFrameSeconds, or four times a frame's own
  // length on a slow renderer (the first and the last always);
  // PopupNoticeProgressEnd takes the notice down.
  char PopupNoticeProgress(const ENG_CHAR* msg, int done, int total);
  void PopupNoticeProgressEnd();
  static constexpr double kProgressFrameSeconds = 0.1;
  char PopupTurnOff();
  char PopupTurnOffAndCallOkCB();
  char PopupTurnOffAndCallCancelOrNoCB();
  void PopupSetWindowYPos(float y);
  void PopupSetTransparency(float t);
  void PopupRemoveMessageAfterTime(double seconds);
  void PopupSetGoodColoursForNextPopup() { popup_.next_colours = 1; }
  void PopupSetErrorColoursForNextPopup() { popup_.next_colours = -1; }
  void PopupDontLetNextPopupDarkenScreen() { popup_.next_no_dim = 1; }
  void PopupSetSizeOfBoxForNextPopup(float w, float h) {
    popup_.next_box_w = w;
    popup_.next_box_h = h;
  }
  void PopupChangeButtonTextsForNextPopup(const ENG_CHAR* ok, const ENG_CHAR* cancel);
  void PopupChangeButtonTextsForNextPopup(const ENG_CHAR* ok, const ENG_CHAR* no, const ENG_CHAR* cancel);
  void PopupChangeButtonTextsForNextPopup(const ENG_CHAR* ok, const ENG_CHAR* no, const ENG_CHAR* cancel,
                                          const ENG_CHAR* extra);
  void PopupSetupTexturesAndFonts(const char* back, const char* title, const char* title_font, const char* button,
                                  const char* button_font, float br, float bg, float bb, float ba, float bsx,
                                  float bsy, float tr, float tg, float tb, float ta, float tsx, float tsy,
                                  int title_align);
  void PopupSetupTexturesAndFonts(const char* back, const char* title, const char* title_font, const char* button,
                                  const char* button_font);
  void PopupSetupTexturesAndFonts(const char* back, const char* title, const char* title_font);
  void PopupSetDefaultBoxAndButtonSizesDesktop(float min_w, float max_w, float button_w, float button_h);
  void PopupSetupButtonSizesDesktop(float min_w, float max_w, float button_w, float button_h);
  void PopupSetupButtonWidthsDesktop(float w) { PopupSetupButtonSizesDesktop(0, 0, w, 0); }
  void PopupSetupButtonWidths(float desktop_w, float, float) { PopupSetupButtonWidthsDesktop(desktop_w); }
  void PopupMakeButtonsWide();
  void PopupMakeButtonsExtraWide();
  void PopupRestoreButtonWidths();
  // Handheld settings of the text popup; stored and consumed by the next text popup.
  void PopupGetTextSetType_Mobile(int type, char a, char b) {
    popup_.mobile_type = type;
    popup_.mobile_flags[0] = a;
    popup_.mobile_flags[1] = b;
  }
  // Internal steps, public for the popup button callbacks.
  char PopupCloseCollection();
  MWinButton* PopupGetButton(const char* id) const;

 private:
  // A press outside the text edit being edited ends its editing first; 0
  // when that changed the screens (the press is then taken by nobody).
  char EndEditingForPressElsewhere();
  Game* game_;
  MWinID queue_collection_;
  MWinID queue_window_;
  MWinID queue_button_;
  MWinMessageNum queue_num_ = 0;
  EngInt32 num_messages_ = 0;
  char allow_input_ = 1;
  char allow_keyboard_input_ = 1;
  EngLayout layout_ = 0;
  void (*sound_cb_)(MWinSoundEvent, void*) = nullptr;
  void* sound_user_ = nullptr;
  char render_on_ = 1;
  char crop_buttons_ = 1;
  char bounce_buttons_ = 0;
  MWinScreens* screens_ = nullptr;
  MWinSettings settings_;
  MWinLayoutSettings current_layout_settings_[ENG_NUM_LAYOUTS];
  char is_on_ = 0;
  MWinDesktop* desktop_ = nullptr;
  MWinTextures* textures_ = nullptr;
  MWinFonts* fonts_ = nullptr;
  EngTexture* clear_image_ = nullptr;
  char clear_image_file_[256];
  float screen_mouse_x_ = -1, screen_mouse_y_ = -1;
  float viewport_mouse_x_ = -1, viewport_mouse_y_ = -1;
  char viewport_on_ = 0;
  MWinViewportRect viewport_{0, 0, 640, 480};
  float std_button_w_ = 12, std_button_h_ = 12, std_margin_ = 3, std_margin2_ = 3;
  char texture_load_mode_ = 2;
  float virtual_sizes_[ENG_NUM_LAYOUTS][2];
  char widescreen_adjust_ = 1;
  void (*cursor_cb_)(int*, int*, void*, void*) = nullptr;
  void* cursor_a_ = nullptr;
  void* cursor_b_ = nullptr;
  MWinCollection* popup_collection_ = nullptr;
  MWinPopupState popup_;

  char PopupCreateCollection();
  char PopupSetupDefaultButtons(const ENG_CHAR* title, const ENG_CHAR* msg, char ok_kind, char cancel_kind, char no,
                                char extra, float extra_w, float extra_h);
  char PopupSetupButton(MWinButton* b);
  void PopupCompleteSetup(MWIN_POPUP_CALLBACK cb, void* data);
  char PopupShow(const ENG_CHAR* title, const ENG_CHAR* msg, char ok_kind, char cancel_kind, char no, char extra,
                 MWIN_POPUP_CALLBACK cb, void* data);
  void PopupFailed();
};

// A ready-made popup callback that closes the program when result is 0.
void MWinCloseProgramCB(char result, void* user);
