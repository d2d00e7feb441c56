// A window of a collection: title bar with a hide and an extra button, a back
// texture, groups of buttons, keyboard handling (Escape, Return, Tab) and
// content larger than itself scrolled by two built-in scrollbars.
#pragma once

#include <vector>

#include "MWinTypes.h"

class MWinFrameButton;
class MWinHorzScrollbar;
class MWinVertScrollbar;
class MWinScriptButton;
class MWinTabPanel;
class MWinColour;
class MWinGraph;

struct MWinWindowCreateInfo {
  EngInt32 type;
  float x, y, w, h;
  EngInt32 drag_mode;
  char has_hide_button;
  char has_extra_button;
  char has_title_bar;
  char title_text[256];
  MWinID title_texbut;
  MWinID back_texbut;
  MWinID title_font;
  char hide_text[32];
  MWinID hide_texbut;
  char extra_text[32];
  MWinID extra_texbut;
  char title_token[64];
  char hide_token[64];
  char extra_token[64];
};

// A create info with the defaults: ordinary window, no title bar, default
// texture buttons and font.
void MWinInitWindowCreateInfo(MWinWindowCreateInfo* info, float x, float y, float w, float h);

// One of the window's own scrollbars.
struct MWinWindowScrollbar {
  Dimension bar;
  Dimension thumb;
  float visible_ratio;
  float track;
  float pos;
  char dragging;
  float grab_pos;
  float grab_pointer;
  int paging;
};

class MWinWindow {
 public:
  MWinWindow(MWin* mwin, const char* id, MWinCollection* collection,
             const MWinWindowCreateInfo* info);
  ~MWinWindow();

  // Appearance.
  void SetTitleText(const ENG_CHAR* text);
  void SetTitleLangToken(const char* token);
  void NewLanguageSet();
  const char* GetTitleText() const { return info_.title_text; }
  char SetTitleTexButToTexBut(const char* id);
  void SetTitleTexButToDefault();
  void SetTitleTexButToNone();
  char SetBackTexButToTexBut(const char* id);
  void SetBackTexButToDefault();
  void SetBackTexButToNone();
  char SetHideTexButToTexBut(const char* id);
  void SetHideTexButToDefault();
  void SetHideTexButToNone();
  char SetExtraTexButToTexBut(const char* id);
  void SetExtraTexButToDefault();
  void SetExtraTexButToNone();
  void SetTitleFontFromFontID(const char* id, char keep);
  int GetTitleFontNum() const { return title_font_; }
  void SetTitleTextColour(float r, float g, float b, float a);
  void SetTitleTextColour(const ColourRGBA* c);
  void SetTitleTextScale(float x, float y);
  void SetTitleTextAlign(MWinTextAlign a) { title_align_ = a; }
  // A gap (layout units) between the title bar and the window below it, so
  // that the two framed boxes stand apart instead of one border lying over
  // the other (the popups'); 0 by default.
  void SetTitleBarGap(float gap);
  void SetColour(const ColourRGBA* c);
  void SetColour(float r, float g, float b, float a);
  void SetColour(const ColourRGB* c);
  void SetTransparency(float a);
  const ColourRGBA* GetColour() const;
  float GetTransparency() const;
  void MakeExtraButtonSmaller(char size);
  void RemoveHideButton();
  void RemoveExtraButton();
  void SetHideButtonPlainCallback(void (*cb)(void*), void* user);
  void SetExtraButtonPlainCallback(void (*cb)(void*), void* user);
  int GetBackTexButNum() const { return back_texbut_; }
  int GetTitleTexButNum() const { return title_texbut_; }

  // Geometry.
  void SetOrigPos(float x, float y, float w, float h);
  void SetOrigArea(Dimension d) { SetOrigPos(d.x, d.y, d.width, d.height); }
  void SetOrigArea(const Dimension* d) {
    if (d) SetOrigPos(d->x, d->y, d->width, d->height);
  }
  void SetOrigPos(float x, float y);
  void SetOrigPos() { SetOrigPos(orig_.x, orig_.y, orig_.width, orig_.height); }
  void GetOrigPos(float* x, float* y, float* w, float* h) const;
  void GetOrigArea(Dimension* d) const {
    if (d) *d = orig_;
  }
  Dimension* GetOrigArea() { return &orig_; }
  void GetActualPos(float* x, float* y, float* w, float* h) const;
  void GetActualArea(Dimension* d) const {
    if (d) *d = actual_;
  }
  Dimension* GetActualArea() { return &actual_; }
  Dimension* GetTitleBarArea() { return &title_bar_; }
  Dimension* GetTitleTextArea() { return &title_text_area_; }
  Dimension* GetClientArea() { return &client_; }
  Vector2d GetVirtualPos() const { return Vector2d{content_offset_x_, content_offset_y_}; }
  void GetVirtualSize(float* w, float* h, char c) const;
  float GetAutoResizeScaleX() const;
  float GetAutoResizeScaleY() const;
  char IsAutoResizeOn() const { return auto_resize_; }
  void UpdateAutoResizeFlag();
  char EnsureOnScreen();
  void UpdateTitleBar(char keep_buttons);
  void UpdateHideAndExtraButtons(char remove_hide, char remove_extra, char c);
  void UseWindowMarginsForCroppingButtons(char on) { crop_with_margins_ = on; }
  char IsCroppingWithMargins() const { return crop_with_margins_; }
  MWinLayoutSettings* GetScreenLayout() const;
  char HasTitleBar() const { return info_.has_title_bar; }

  // State.
  MWinWindowType GetType() const { return static_cast<MWinWindowType>(type_); }
  void SetType(MWinWindowType t);
  void Show(char show);
  void Hide() { Show(0); }
  char IsShown() const { return shown_; }
  char IsActive() const { return active_; }
  void Activate();
  void Deactivate();
  void ActivateButtonUnderMouse() { HandleMouseMove(); }
  void SetController(MWinCollectionController* c);
  void UseCallbacks() { use_controller_ = 0; }
  MWinCollectionController* GetController(char must) const;
  void SetEscapeButton(MWinButton* b);
  MWinButton* GetEscapeButton() const { return escape_button_; }
  void SetDefaultButton(MWinButton* b) { default_button_ = b; }
  MWinButton* GetDefaultButton() const { return default_button_; }
  void SetKeyDownCB(char (*cb)(int, MWinWindow*)) { key_cb_ = cb; }
  void SetEmptyPressCB(char (*cb)(MWinWindow*, void*), void* user) {
    empty_press_cb_ = cb;
    empty_press_user_ = user;
  }
  MWinButton* GetHideButton() const { return hide_button_; }
  MWinButton* GetExtraButton() const { return extra_button_; }
  char IsBeingDragged() const { return dragging_; }
  char IsCreated() const { return created_; }

  // Buttons and groups. A kind with a class of its own (scrollbars, colour
  // picker, frame) is made as that class.
  MWinButton* AddButton(const char* id, MWinButtonType kind, const char* texbut,
                        const ENG_CHAR* text, float x, float y, float w, float h);
  MWinButton* AddButton(const char* id, MWinButtonType kind, const char* texbut,
                        const ENG_CHAR* text, float x, float y, float w, float h, MWIN_BUTTON_CB cb,
                        int i1, int i2);
  MWinButton* AddButton(const char* id, MWinButtonType kind, const char* texbut,
                        const ENG_CHAR* text, float x, float y, float w, float h,
                        MWIN_BUTTON_PLAIN_CB cb);
  MWinFrameButton* AddFrameButton(const char* id, const char* texbut, const ENG_CHAR* text,
                                  float x, float y, float w, float h);
  // The controls with a class of their own (MWinWindowAdd.cpp); null when the
  // window has no group.
  MWinHorzScrollbar* AddHorzScrollbar(const char* id, const char* texbut, const ENG_CHAR* text, float x, float y,
                                      float w, float h);
  MWinVertScrollbar* AddVertScrollbar(const char* id, const char* texbut, const ENG_CHAR* text, float x, float y,
                                      float w, float h);
  MWinScriptButton* AddScriptButton(const char* id, const char* texbut, float x, float y, float w, float h);
  MWinTabPanel* AddTabPanel(const char* id, const char* texbut, float x, float y, float w, float h);
  MWinGraph* AddGraph(const char* id, const char* texbut, float x, float y, float w, float h);
  MWinColour* AddColour(const char* id, const char* texbut, const ENG_CHAR* text, float x, float y, float w,
                        float h);
  char RemoveButton(MWinButton* b);
  char RemoveAllButtonsAfterButton(MWinButton* b);
  void RemoveAllButtons();
  int CreateNewGroup();
  int GetNumGroups() const;
  MWinGroup* GetNthGroup(int n) const;
  MWinGroup* GetFirstGroup() const { return first_group_; }
  int GetNumButtons() const;
  MWinButton* GetNthButton(int n) const;
  MWinButton* GetFirstButton() const;
  MWinButton* GetLastButton() const;
  MWinButton* GetNextButton(const MWinButton* b) const;
  MWinButton* GetPrevButton(const MWinButton* b) const;
  MWinButton* GetButtonFromID(const char* id, char report) const;
  MWinButton* GetButtonFromID(const char* id) const { return GetButtonFromID(id, 1); }
  char ContainsButton(const MWinButton* b) const;  // in a group or a title button
  char SetButtonCallback(const char* id, MWIN_BUTTON_CB cb, int i1, int i2);
  // After Return ended the text edit of this window: a form (a window with
  // a default button) is submitted when it can be, its default button's
  // message queued (shown and enabled, nothing queued yet); while the default
  // button is disabled the caret goes on to the next enabled text edit after
  // the edit, as Tab takes it there (none after it: nothing).
  void ReturnEndedEdit(MWinButton* edit);
  MWinButton* GetActiveButton() const;
  char KeepFocusOnMouseMove() const;
  void ButtonsChanged();
  void UpdateButtonsTextStylesFromFontStyleID(const char* style);
  void CenterAllShownButtons(char h, char v);
  void CenterGroupOfButtons(MWinButton** list, char h, char v);
  void CenterGroupOfButtons(const std::vector<MWinButton*>& list, char h, char v);
  void SpaceAllShownButtons(char h, char v);
  void SpaceGroupOfButtons(MWinButton** list, char h, char v);
  void SpaceGroupOfButtons(const std::vector<MWinButton*>& list, char h, char v);
  char SendButtonCallCallbackMessage(MWinButton* b, char report);

  // Events.
  char HandleMouseMove();
  char HandleButtonPressed(char button, char down, char c, char d);
  char HandleMouseButtonDoubleClicked(char button);
  char HandleMouseWheel(int delta);
  void HandleMouseButtonPressCanceled();
  char HandleKeyDown(int key);
  char HandleKeyDownUChar(unsigned char c);
  char HandleKeyUp(int key);
  char IsMouseCursorInWindow() const;

  // Content scrolling.
  void SetExtraSize(float w, float h);
  Vector2d GetExtraSize() const { return Vector2d{extra_w_, extra_h_}; }
  char IsExtraOn() const { return extra_on_; }
  void ScrollToBottom();
  void UpdateExtraSizeInfo();
  void UpdateExtraPos(int axis, char c);
  const MWinWindowScrollbar* GetExtraScrollbar(int axis) const { return &scroll_[axis ? 1 : 0]; }
  char ExtraSizeScrollbarsHandleButtonPressed(char button, char down, char c, char d);
  char ExtraSizeScrollbarsHandleMouseMove();
  char ExtraSizeScrollbarsHandleMouseWheel(int delta);

  // Per frame.
  char Tick();
  void Render();
  char CreateGraphicsObjects();
  void DestroyGraphicsObjects();
  void UpdateTitleFontColourAndScale();

  const char* GetID() const { return id_; }
  MWinCollection* GetCollection() const { return collection_; }
  MWin* GetMWin() const { return mwin_; }
  MWinWindow* GetNext() const { return next_; }
  MWinWindow* GetPrev() const { return prev_; }
  void SetNext(MWinWindow* w) { next_ = w; }
  void SetPrev(MWinWindow* w) { prev_ = w; }

 private:
  char TitleButtonsTakeMove();
  MWinButton* TabWalk(char backwards);
  // The pointer and the focus to the button, editing started on a text edit
  // (the Tab key's move).
  void MoveFocusTo(MWinButton* next);
  // The first enabled, shown text edit after the button in the tab order,
  // without wrapping to the window's start; null for none.
  MWinButton* NextTextEditAfter(MWinButton* from) const;
  void DeleteTitleButton(MWinButton** b);
  void RenderExtraScrollbars();
  char ExtraOnAxis(int axis) const { return axis ? extra_h_ > 0 : extra_w_ > 0; }
  void MakeTitleButton(MWinButton** b, const char* id, int texbut_num);

  MWin* mwin_;
  EngInt32 type_ = 0;
  char created_ = 0;
  MWinButton* hide_button_ = nullptr;
  MWinButton* extra_button_ = nullptr;
  char extra_button_size_ = 0;
  char active_ = 0;
  char shown_ = 1;
  EngInt32 title_token_num_ = -1;
  char dragging_ = 0;
  float drag_pointer_x_ = 0, drag_pointer_y_ = 0, drag_win_x_ = 0, drag_win_y_ = 0;

  float extra_w_ = 0, extra_h_ = 0;
  char extra_on_ = 0;
  MWinWindowScrollbar scroll_[2];
  float content_offset_x_ = 0, content_offset_y_ = 0;

  char (*key_cb_)(int, MWinWindow*) = nullptr;
  void (*hide_plain_cb_)(void*) = nullptr;
  void* hide_plain_user_ = nullptr;
  void (*extra_plain_cb_)(void*) = nullptr;
  void* extra_plain_user_ = nullptr;
  char (*empty_press_cb_)(MWinWindow*, void*) = nullptr;
  void* empty_press_user_ = nullptr;

  MWinCollectionController* controller_ = nullptr;
  char use_controller_ = 0;
  MWinGroup* first_group_ = nullptr;
  MWinGroup* last_group_ = nullptr;
  MWinID id_;
  MWinCollection* collection_;
  MWinWindow* prev_ = nullptr;
  MWinWindow* next_ = nullptr;
  MWinWindowCreateInfo info_;

  EngInt32 title_font_ = -1;
  EngInt32 title_texbut_ = -1, hide_texbut_ = -1, extra_texbut_ = -1, back_texbut_ = -1;
  Dimension orig_{0, 0, 0, 0};
  Dimension actual_{0, 0, 0, 0};
  Dimension title_bar_{0, 0, 0, 0};
  Dimension title_text_area_{0, 0, 0, 0};
  Dimension client_{0, 0, 0, 0};
  char auto_resize_ = 1;
  ColourRGBA title_colour_{0, 0, 0, 1};
  float title_scale_x_ = 1, title_scale_y_ = 1;
  MWinTextAlign title_align_ = MWIN_ALIGN_LEFT;
  float title_gap_ = 0;
  // How far above the window its title bar reaches: its height and the gap.
  float TitleBarReach(const MWinLayoutSettings* ls) const { return ls->title_bar_height + title_gap_; }
  char colour_set_ = 0;
  ColourRGBA colour_{1, 1, 1, 1};
  MWinButton* escape_button_ = nullptr;
  MWinButton* default_button_ = nullptr;
  char crop_with_margins_ = 0;
};
