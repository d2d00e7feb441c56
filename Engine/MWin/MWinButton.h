// MWinButton: the one widget class of the toolkit. Every control of a window
// is a button of some kind held in a group; the window routes input to it and
// the group ticks and draws it. The kinds without a class of their own are
// selected by the kind number; seven classes derive from it.
#pragma once

#include <vector>

#include "MWinButtonKinds.h"
#include "MWinTypes.h"

// Declares one widget whose behaviour is picked by kind_: the common part holds placement, texts,
// colours, back and callbacks, while the kinds without their own class keep their data in sections
// such as list_ or panel_. A layout is given in design units in orig_, and UpdateActualArea brings
// the rest of the button in line with it. The flags ready_, active_, enabled_ and shown are shared
// state that decides whether input and ticks are taken. A value may be tied to a variable of the
// owner through the Register methods. A callback may delete its button, so a still-exists slot is
// filled before the call and checked after it.
struct MWinCustomBackState {
  char load_a, load_b, kept;
  char file[256];
  float left, top, right, bottom;
  float r, g, b, a;
  EngTexture* loaded;
  EngTexture* caller;
};

// Tags the type behind var_ptr_, which is a void pointer and cannot tell by itself how many bytes
// to read or write. LONG and ULONG stand for the engine's 32-bit integers, as their Register
// methods show, not for the C type long, whose size differs between platforms. TWO_FLOATS is the
// one tag whose registration takes two pointers.
enum MWinVarType {
  MWIN_VAR_NONE = 0,
  MWIN_VAR_CHAR = 1,
  MWIN_VAR_UCHAR = 2,
  MWIN_VAR_INT = 3,
  MWIN_VAR_INT16 = 4,
  MWIN_VAR_UINT16 = 5,
  MWIN_VAR_INT8 = 6,
  MWIN_VAR_UINT8 = 7,
  MWIN_VAR_LONG = 8,
  MWIN_VAR_ULONG = 9,
  MWIN_VAR_FLOAT = 10,
  MWIN_VAR_TWO_FLOATS = 11,
  MWIN_VAR_COLOUR_RGB = 12,
  MWIN_VAR_STRING = 13,
};

// The text limit counts letters without the terminator, so a buffer for the longest text needs 511
// + 1 = 512 elements. The four still-exists slots are numbered 0 to 3.
enum { MWIN_MAX_TEXT_LENGTH = 511, MWIN_STILL_EXISTS_SLOTS = 4 };

class MWinButton {
 public:
  MWinButton(MWin* mwin, const char* id, MWinGroup* group, MWinButtonType kind,
             const char* back_texbut, const ENG_CHAR* text, float x, float y, float w, float h);
  // Virtual so that deleting a derived button through a MWinButton pointer, which is how the list
  // links and groups refer to it, also runs the derived destructor.
  virtual ~MWinButton();

  // Virtual operations in slot order.
  virtual char CreateGraphicsObjects();
  virtual void DestroyGraphicsObjects();
  virtual void PositionUpdated();
  virtual char Tick();
  virtual void Render();
  // The handlers return a char used as a flag, not a character. The parameter c is separate from
  // button and down, so an override must keep all three to replace this slot and not merely hide
  // it.
  virtual char HandleMouseButtonPressed(char button, char down, char c);
  virtual char HandleMouseButtonDoubleClicked(char button);
  virtual void HandleMouseButtonPressCanceled();
  virtual void HandleMouseMove();
  virtual char HandleMouseWheel(int amount);
  virtual char HandleKeyDown(int key);
  virtual char HandleKeyDownUChar(unsigned char c);
  virtual char HandleKeyUp(int key);
  // Asked separately from HandleMouseMove because a button may need to hold the focus while the
  // cursor is elsewhere, for example during a drag.
  virtual char KeepFocusOnMouseMove();
  virtual void Activate();
  virtual void Deactivate();

  // Kind and identity.
  char SetType(MWinButtonType kind);
  MWinButtonType GetType() const { return kind_; }
  void Reset();
  char AreWeStillCreatedOk() const;
  char CopyFromOtherButton(MWinButton* other, char all);
  const char* GetID() const { return m_id; }
  MWin* GetMWin() const { return mwin_; }
  MWinWindow* GetWindow() const { return window_; }
  MWinGroup* GetGroup() const { return group_; }
  MWinButton* GetNext() const { return next_; }
  MWinButton* GetPrev() const { return prev_; }
  // Sets one direction of the link only. Whoever inserts or removes a button must also set prev_
  // on the neighbour, or walking the list forwards and backwards gives different results.
  void SetNext(MWinButton* b) { next_ = b; }
  void SetPrev(MWinButton* b) { prev_ = b; }
  static int GetNumButtonsCreated();

  // Geometry (design units, window-relative).
  void SetOrigPos(float x, float y, float w, float h);
  // Moves without resizing: width and height are read back from orig_. The single-value setters
  // below work the same way, so changing x and then y runs the full four-value path twice; one
  // call with both runs it once.
  void SetOrigPos(float x, float y) { SetOrigPos(x, y, orig_.width, orig_.height); }
  // Leaves orig_ as it is and only recomputes what is derived from it. Use it when something other
  // than the button's own layout has changed.
  void SetOrigPos() { UpdateActualArea(); }
  void SetOrigXPos(float x) { SetOrigPos(x, orig_.y, orig_.width, orig_.height); }
  void SetOrigYPos(float y) { SetOrigPos(orig_.x, y, orig_.width, orig_.height); }
  void SetOrigWidth(float w) { SetOrigPos(orig_.x, orig_.y, w, orig_.height); }
  void SetOrigHeight(float h) { SetOrigPos(orig_.x, orig_.y, orig_.width, h); }
  void SetOrigArea(Dimension d) { SetOrigPos(d.x, d.y, d.width, d.height); }
  // A null area is ignored and the button stays where it was, unlike the overload taking a
  // Dimension by value, which always applies its argument.
  void SetOrigArea(const Dimension* d) {
    if (d) SetOrigPos(d->x, d->y, d->width, d->height);
  }
  void SetOrigPosNoBoundsCheck(float x, float y, float w, float h);
  void SetOrigPosNoBoundsCheck(const Dimension* d);
  void SetOrigBoundingBox(int left, int top, int right, int bottom);
  void GetOrigBoundingBox(int* left, int* top, int* right, int* bottom) const;
  // The float and int versions are told apart only by the pointer types, so the four variables
  // must agree in type, and passing four plain nullptr arguments would be ambiguous.
  void GetOrigPos(float* x, float* y, float* w, float* h) const;
  void GetOrigPos(int* x, int* y, int* w, int* h) const;
  char GetOrigArea(Dimension* d) const;
  // Gives direct access to orig_. A write through this pointer goes past SetOrigPos and updates
  // nothing else, so it has to be followed by SetOrigPos() without arguments to recompute the
  // derived area.
  Dimension* GetOrigArea() { return &orig_; }
  void GetActualPos(float* x, float* y, float* w, float* h) const;
  void GetActualPos(int* x, int* y, int* w, int* h) const;
  char GetActualArea(Dimension* d) const;
  Dimension* GetActualArea() { return &actual_; }
  Dimension* GetDrawnArea() { return &drawn_; }
  void UpdateActualArea();
  float GetAutoResizeScaleX() const;
  float GetAutoResizeScaleY() const;
  MWinLayoutSettings* GetLayoutSettings() const;
  char IsMouseVieportCursorInButton() const;
  // Not the same as shown: shown is the flag set by Show, while on_screen_ is kept separately and
  // starts at 0.
  char IsOnScreen() const { return on_screen_; }
  float GetTextMargin() const { return text_margin_; }

  // State.
  void Show() { shown = 1; }
  void Hide();
  void Enable();
  void Disable();
  char IsEnabled() const { return enabled_; }
  char IsActive() const { return active_; }
  char IsReady() const { return ready_; }
  void SetReady(char r) { ready_ = r; }
  // The override stays in place after this call; it is stored in the button and not limited to one
  // frame. MWIN_TEX_STATE_NONE is the value the field starts with.
  void SetOverrideRenderState(MWinTextureState s) { override_state_ = s; }
  MWinTextureState GetRenderState() const;
  char IsATabStop() const;
  char SetEscapeButtonForParentWindow();
  char SetDefaultButtonForParentWindow();
  char IsEscapeButtonOfParentWindow() const;
  char IsDefaultButtonOfParentWindow() const;
  char IsHideButtonOfParentWindow() const;
  char IsExtraButtonOfParentWindow() const;
  void MoveCursorToButtonsCenter();
  char IsTextBeingEdited() const { return text_being_edited_; }
  // Tests the kind before the flag, so it can be asked of any button. ListIsOpen differs: it tests
  // ready_ instead of the kind.
  char IsListOpen() const { return kind_ == MWIN_BT_LIST && list_.open; }
  char GetDragState() const { return drag_state_; }

  // Callbacks.
  char SetCallback(MWIN_BUTTON_CB cb, int i1, int i2, char check);
  char SetCallback(MWIN_BUTTON_CB_2 cb, int i1, int i2, void* user, char check);
  char SetPlainCallback(MWIN_BUTTON_PLAIN_CB cb);
  char SetPlainCallback(MWIN_BUTTON_PLAIN_CB_2 cb, void* user);
  void RemoveAllCallbacks();
  // A title button's own plain callback; it runs instead of the window's controller.
  void SetTitlePlainCallback(MWIN_BUTTON_PLAIN_CB_2 cb, void* user);
  char HasCallback() const;
  // The wheel callback receives only an integer and no button, so a function shared by several
  // controls cannot tell from its arguments which one was scrolled. The key callback below does
  // get the button.
  void SetMouseWheelCallback(char (*cb)(int)) { wheel_cb_ = cb; }
  void SetKeyDownCB(char (*cb)(int, MWinButton*)) { key_down_cb_ = cb; }
  void SetExtraRenderCB(void (*cb)(MWinButton*, Dimension*, MWinTextureState, int, void*), int i,
                        void* user);
  // The owner's pointer for the button's static callbacks (a table's cell
  // callbacks reach their screen through it). GetContext asserts it is set.
  void SetContext(void* context) { context_ = context; }
  void* GetContext(char assert_set) const;
  void FillCallbackInfo(MWinButtonCallbackInfo* info);
  char CallCallback(MWinButtonCallbackInfo* info);
  // Passes null, so no caller-filled info is supplied. Use the other form after FillCallbackInfo
  // when extra fields must reach the callback.
  char CallCallback() { return CallCallback(nullptr); }
  // Call this before a callback, then test the same slot afterwards. Nested calls need different
  // slots: if an outer call uses slot 0 and an inner one fills slot 0 again, the outer check no
  // longer has its own record.
  void FillStillExistsCheckInfo(char slot);
  // A member function, so it needs a live button to be called on. Where the button itself may be
  // gone, use the static check below.
  char DoWeStillExist(char slot);
  // The same check without calling through the button, for use after a
  // callback that may have deleted it (b is compared, never followed).
  static char DoesButtonStillExist(char slot, const MWinButton* b);

  // Registered variables.
  char RegisterCharVariable(char* v);
  char RegisterUnsignedCharVariable(unsigned char* v);
  char RegisterIntVariable(int* v, int mult);
  char RegisterInt16Variable(EngInt16* v, EngInt16 mult);
  char RegisterUInt16Variable(EngUInt16* v, EngUInt16 mult);
  // Takes signed char, which C++ treats as a type distinct from plain char even where both are
  // signed. A plain char variable therefore goes through RegisterCharVariable.
  char RegisterInt8Variable(signed char* v);
  char RegisterUInt8Variable(unsigned char* v);
  char RegisterLongVariable(EngInt32* v, EngInt32 mult);
  char RegisterUnsignedLongVariable(EngUInt32* v, EngUInt32 mult);
  char RegisterFloatVariable(float* v, float mult);
  char RegisterTwoFloatVariables(float* a, float* b, float mult);
  char RegisterColourRGBVariable(ColourRGB* v);
  MWinVarType GetVarType() const { return var_type_; }
  // Check GetVarType before casting the result: the same pointer field serves one-byte integers,
  // floats, colours and strings, and a wrong cast reads or writes the wrong number of bytes.
  void* GetVarPointer() const { return var_ptr_; }

  // Input checks for classes that replace slots.
  char ShouldHandleMouseButtonPressed(char button, char down, char c);
  char ShouldHandleMouseButtonDoubleClicked(char button) const;
  // Needs neither focus nor the enabled flag, so a visible, ready button can follow the cursor
  // before it becomes active.
  char ShouldHandleMouseMove() const { return ready_ && shown; }
  // Leaves out shown on purpose of the test: only readiness and focus count here, while the wheel
  // and key checks below also require the button to be shown.
  char ShouldKeepFocusOnMouseMove() const { return ready_ && active_; }
  char ShouldHandleMouseWheel() const { return ready_ && active_ && shown; }
  // Keys go to the active button only. The enabled flag is not part of this test, so an override
  // that must ignore keys while disabled has to test enabled_ itself.
  char ShouldHandleKeyDown() const { return ready_ && active_ && shown; }
  char ShouldHandleKeyDownUChar() const { return ready_ && active_ && shown; }
  char ShouldHandleKeyUp() const { return ready_ && active_ && shown; }
  // The one inline check that reads enabled_. Focus is not needed, so a button goes on ticking
  // while another one is active; for example ready 1, enabled 1, shown 1 and active 0 still gives
  // 1.
  char ShouldTick() const { return ready_ && enabled_ && shown; }
  char PostHandleKeyDown(int key, char handled);
  char PushButtonHandleKeyDown(int key);

  // Texts.
  char AllocAndSetText(int n, const ENG_CHAR* text);
  void SetText(const ENG_CHAR* text);
  void SetText2(const ENG_CHAR* text);
  void SetTexts(const ENG_CHAR* t0, const ENG_CHAR* t1);
  void DoSetText(int n, const ENG_CHAR* text);
  // In the format check the hidden this pointer counts as argument 1, so the format is argument 2
  // and the values start at 3. Turning this into a static function would shift both numbers down
  // by one. Text that may contain a percent sign belongs in SetText, since here it would be read
  // as a format.
  void SetTextPrintf(const char* format, ...) ENG_PRINTF(2, 3);
  void SetMultilineText(const ENG_CHAR* text);
  void SetMultilineTextPrintf(const char* format, ...) ENG_PRINTF(2, 3);
  void SetTextToMultiline(char on);
  char HasText(int n) const;
  char HasText() const { return HasText(0); }
  char HasText2() const { return HasText(1); }
  // Returns a pointer that can be written through. Do not keep it across a call that sets or frees
  // the text, because the storage behind it may change.
  ENG_CHAR* GetTextP(int n) const;
  ENG_CHAR* GetTextP() const { return GetTextP(0); }
  ENG_CHAR* GetTextP2() const { return GetTextP(1); }
  void FreeText(int n);
  void FreeTexts();
  char SetTextLanguageToken(const char* token);
  void NewLanguageSet();
  char IsLanguageBound() const { return lang_bound_; }
  char SetScrollingText(const ENG_CHAR* text, float speed, char start_outside);
  void ScrollingTextTick();
  float GetScrollingTextPos() const { return scroll_pos_; }

  // Font, scale and alignment.
  char SetFont(const char* id);
  int GetFontNum() const { return font_num_; }
  EngFont* GetTextFont() const;
  void SetTextAlign(MWinTextAlign a) { align_ = a; }
  MWinTextAlign GetTextAlign() const { return align_; }
  void SetTextScale(float x, float y);
  void SetTextScale(const Vector2d* v);
  void SetTextScaleRelative(char on, char spare);
  void GetTextScaleNoOrientation(float* x, float* y) const;
  void GetTextScaleIncludingOrientation(float* x, float* y) const;
  void UpdateTextFontColourAndScale();
  void UpdateTextFontColour(EngFont* font, const ColourRGBA* colour);
  float GetTextWidth();
  char CalcMultilineTextBoxSize(float* w, float* h);
  void UpdateButtonsTextStylesFromFontStyleID(const char* style);
  char CopyFontFromOtherButton(MWinButton* other, char apply);
  void GetTextXLimits(float* left, float* right, float margin) const;
  void SetShrinkToFit(char on) { shrink_to_fit_ = on; }

  // Colours.
  void SetTextColour(float r, float g, float b, float a);
  // Hands on -1 as alpha, a value outside the normal 0 to 1 range. Pass the alpha explicitly
  // through the four-value form when a particular opacity is wanted.
  void SetTextColour(float r, float g, float b) { SetTextColour(r, g, b, -1); }
  void SetTextColour(const ColourRGBA* c);
  void SetTextColour(const ColourRGB* c);
  void SetTextTransparency(float a);
  void GetTextColour(ColourRGBA* c) const;
  // Reads colour_state_ and not the colour itself, because text_colour_ starts as opaque black and
  // could not be told from a black that was chosen.
  char HasTextColour() const { return colour_state_; }
  void SetColour(float r, float g, float b, float a);
  void SetColour(const ColourRGBA* c);
  void SetColour(const ColourRGB* c);
  void SetTransparency(float a);
  float GetTransparency() const;
  void GetColour(ColourRGBA* c) const;
  const ColourRGBA* GetColour() const;
  void SetButtonColour(float r, float g, float b, float a);
  void SetButtonColour(const ColourRGBA* c);
  void UpdateButtonColour();
  // The tint of the back: null when the back is drawn unchanged.
  const ColourRGBA* GetBackTint() const;
  // The colour the text is drawn in (before the disabled factor).
  ColourRGBA GetEffectiveTextColour() const;

  // Back.
  char SetBackTexButToTexBut(const char* id);
  void SetBackTexButToDefault();
  void SetBackTexButToNone();
  // Index 0 is a valid back, so the test is for not negative; -1 is the starting value and means
  // no back.
  char HasBackTex() const { return back_num_ >= 0; }
  int GetBackTexButNum() const { return back_num_; }
  const char* GetBackTexButID() const { return back_id_; }
  // Sets the back of a single texture state, each with its own file, coordinates and colour. The
  // shorter forms take no state.
  char SetBackTexButToCustom(MWinTextureState state, const char* file, char load_a, char load_b,
                             char kept, float left, float top, float right, float bottom, float r,
                             float g, float b, float a);
  char SetBackTexButToCustom(const char* file, char load_a, char load_b, char kept, float left,
                             float top, float right, float bottom);
  char SetBackTexButToCustom(const char* file, char load_a, char load_b, char kept);
  char SetBackTexButToCustom(const char* file);
  char SetBackTexButToCustomTexP(MWinTextureState state, EngTexture* texture, char kept,
                                 float left, float top, float right, float bottom, float r,
                                 float g, float b, float a);
  char SetBackTexButToCustomTexP(EngTexture* texture);
  char CreateCustomTexBut();
  void DestroyCustomTexBut();
  const char* GetBackCustomTexButFilename() const;
  char HasCustomBack() const { return custom_back_; }

  // Drawing.
  void RenderBack(MWinTextureState state);
  void RenderText(MWinTextureState state);
  void RenderNormalBack(MWinTextureState state);
  void RenderNormalBack(MWinTextureState state, const Dimension* area);
  void RenderNormalBack(MWinTextureState state, float x, float y, float w, float h);
  void RenderNormalOrMultilineText();
  void RenderNormalText();
  void RenderMultilineText();
  void RenderScrollingText();
  void RenderNoPrepare();
  // Virtual although it stands far from the other virtual operations, so its slot comes after
  // theirs. Moving it or inserting a virtual method before it changes the slot numbers, and all
  // code using the class must then be rebuilt together. An open list needs this late pass because
  // its entries extend over buttons drawn after it.
  virtual char RenderOnTopOfOtherButtons();
  char PrepareForRender();
  char CropRenderAreaToButtonNew2();
  // A second name for RestoreAfterRenderAreaCrop. Calling both for one preparation would run the
  // restore twice.
  void RestoreAfterRender() { RestoreAfterRenderAreaCrop(); }
  void RestoreAfterRenderAreaCrop();
  char CropRenderAreaToWindow();
  char CropRenderAreaToArea(const Dimension* area);
  char CropRenderAreaToArea(float x, float y, float w, float h);


  // ---- Kinds without a class of their own (MWinButtonKinds*.cpp) ----
  // The text of entry n of a choice, list or panel: its callback, else its
  // strings, else sub-text n of its language token, else "".
  const ENG_CHAR* GetEntryText(int n);

  // Text edit (kind 3). Setters of a length above 511 log "Length too long: %d"
  // and use 511. A registered string buffer is written bounded by the size it
  // was registered with, whatever length is set later.
  void TextEditReset();
  char TextEditSetup(int max) { return TextEditSetLength(max); }
  char TextEditSetLength(int max);
  char TextEditSetIpAddress(const char* text);
  char TextEditSetEmail(const ENG_CHAR* text, int max);
  char TextEditSetNumber(int n);
  // Only stores the type. Letters are filtered as they are inserted, so text already present is
  // not checked again by this call.
  void TextEditSetType(MWinButtonTextEditType t) { text_edit_.type = t; }
  // A one-way switch: the call can only turn the option on. The same holds for the clear-on-start
  // and first-capital calls below.
  void TextEditCallCallbackForEachKeyPress() { text_edit_.per_key_cb = 1; }
  void TextEditClearTextWhatEditingStarts() { text_edit_.clear_on_start = 1; }
  void TextEditFirstLetterCaps() { text_edit_.first_capital = 1; }
  // Also turns first_capital off, so that a hidden entry is not altered without the user seeing
  // it. The order matters: calling TextEditFirstLetterCaps afterwards sets the flag again and both
  // are then on.
  void TextEditHideLetters() {
    text_edit_.hidden_letters = 1;
    text_edit_.first_capital = 0;
  }
  void TextEditSetStartEditingCB(void (*cb)()) { text_edit_.start_cb = cb; }
  char TextEditRegisterStringVariable(char* buffer, int size);
  char TextEditRegisterIntVariable(int* v, int size);
  char TextEditRegisterInt16Variable(EngInt16* v, int size);
  char TextEditRegisterUInt16Variable(EngUInt16* v, int size);
  void TextEditSetText(const ENG_CHAR* text);
  void TextEditSetCurrentlyBeingEditedText(const ENG_CHAR* text);
  char TextEditHasText() const;
  const ENG_CHAR* TextEditGetText() const;
  const ENG_CHAR* TextEditGetTextP() const;
  // Copies the text into dst bounded by size (the whole text when it fits;
  // 0 and dst empty when size is below the maximum length + 1).
  char TextEditGetText2(char* dst, int size) const;
  int TextEditGetNumber() const;
  char TextEditTurnOnEditing(char mode);
  char TextEditTurnOffEditing(char confirmed);
  void TextEditMoveCursorToButtonAndTurnOnEditing();
  void TextEditUpdateCursor();
  char TextEditTick();
  void TextEditHandleMousePress();
  char TextEditHandleKeyDownUChar(unsigned char c);
  // Inserts one letter at the cursor through the type's filter (typed or
  // pasted); 0 when it is not taken.
  char TextEditInsertCharacter(unsigned char c);
  char TextEditHandleKeyDown(int key);
  void TextEditDeactivate();
  void TextEditRenderText();
  float TextEditRenderHiddenLetters();
  // Reads the edit section, whereas IsTextBeingEdited and IsTextBeingEditing both read the common
  // flag text_being_edited_. A change to how editing starts or stops must keep the two fields in
  // step.
  char TextEditIsTextBeingEdited() const { return text_edit_.edit_mode; }
  char IsTextBeingEditing() const { return text_being_edited_; }
  EngInt32 TextEditGetCursor() const { return text_edit_.cursor; }
  // Puts the cursor at a place of the text being edited (kept within it).
  void TextEditSetCursor(EngInt32 pos);
  EngInt32 TextEditGetMaxLength() const { return text_edit_.max_length; }
  void TextEditDoneCB(char ok);
  // Static so that it can be passed as a plain function pointer, which a member function cannot.
  // The button travels as a void pointer and must have been given as a MWinButton pointer.
  static void TextEditDoneCB_Static(MWin* mwin, char ok, void* button);
  char TextEditAllocText();
  void TextEditFreeText();

  // Panel (kind 10).
  void PanelReset();
  // Here n is the number of entries in total and rows the number on one page; with 25 entries and
  // 10 rows, a page shows less than half of the list and the display position picks which part.
  char PanelSetStrings(int n, int rows, const ENG_CHAR** strings);
  char PanelSetStringsCallback(int n, int rows, MWIN_STR_CB cb, void* user);
  char PanelSetStringsLanguageToken(int n, int rows, const char* token);
  void PanelUpdateNumPerPageVar(int rows);
  void PanelGetSidebarDimensions();
  void PanelAllowNoPos() { panel_.allow_no_pos = 1; }
  char PanelAllowMultisel(char multi, char toggle);
  // Function and user pointer are stored together, so both are replaced by each call. The callback
  // type is the same as that of SetExtraRenderCB, and one function can serve both.
  void PanelSetPanelItemRenderCB(void (*cb)(MWinButton*, Dimension*, MWinTextureState, int, void*),
                                 void* user) {
    panel_.row_render_cb = cb;
    panel_.row_render_user = user;
  }
  void PanelShowSel(char on) { panel_.show_selection = on; }
  void PanelSetMaxStringLength(int n) { panel_.max_string_length = n; }
  void PanelSetEntryColour(int entry, const ColourRGBA* c);
  void PanelEmpty();
  void PanelFree();
  void PanelSetPos(int pos, char call, char source);
  int PanelGetPos() const { return panel_.pos; }
  void PanelSelectItem(int entry, char on);
  char PanelIsItemSelected(int entry) const;
  int PanelGetNumSelectedItems() const;
  int PanelGetNthSelectedItemNum(int n) const;
  void PanelClearAllSelectedItems();
  // Looks up the entry at panel_.pos, the current position, and not the items marked by
  // PanelSelectItem, which can be several.
  const ENG_CHAR* PanelGetSelString() { return PanelGetStringAtPos(panel_.pos); }
  const ENG_CHAR* PanelGetStringAtPos(int pos);
  char PanelSetPosToString(const ENG_CHAR* text);
  char PanelRegisterIntVariable(int* v, char call);
  char PanelRegisterInt16Variable(EngInt16* v, char call);
  char PanelRegisterInt8Variable(signed char* v, char call);
  char PanelRegisterCharVariable(char* v, char call);
  void PanelUpdateFromRegisteredVariable(char call);
  void PanelRefresh();
  // The display position is a float and separate from the integer pos: scrolling changes what is
  // seen without changing what is chosen. PanelEnsurePosIsVisible brings the two together.
  void PanelSetDisplayPos(float pos);
  float PanelGetDisplayPos() const { return panel_.display_pos; }
  void PanelCenterToPosIfPossible();
  void PanelEnsurePosIsVisible();
  char PanelGetStartAndEndDisplayPos(int* first, int* end) const;
  int PanelGetNumDisplayedItems() const;
  int PanelGetNthDisplayedItemsItemNumber(int n) const;
  int PanelGetNumEntries() const { return panel_.num_entries; }
  int PanelGetNumEntriesPerPage() const { return panel_.rows_per_page; }
  char PanelGetNthDisplayedItemsDimension(int n, Dimension* d) const;
  char PanelGetNthItemsDimension(int entry, Dimension* d) const;
  float PanelGetScreenYPos() const;
  float PanelGetYPosFromScreen(float y) const;
  void PanelRenderBack(MWinTextureState state);
  void PanelRenderText();
  void PanelHandleMouseButtonPressed(char button, char down);
  char PanelHandleMouseButtonDoubleClicked(char button);
  char PanelHandleMouseWheel(int amount);
  char PanelHandleKeyDown(int key);
  void PanelHandleDrag();
  // Ends a drag when focus is lost. It clears the drag_state_ common to the button, since a drag
  // left on would continue without the button having the focus.
  void PanelDeactivate() { drag_state_ = 0; }

  // Checkbox (kind 8).
  void CheckboxReset();
  char CheckboxSet(char value, char call);
  char CheckboxRegisterIntVariable(int* v, char call);
  char CheckboxRegisterCharVariable(char* v, char call);
  char CheckboxGet() const { return checkbox_.value; }
  void CheckboxHandleMouseButtonPressed(char button, char down);
  char CheckboxHandleMouseButtonDoubleClicked(char button);
  void CheckboxRenderButton(MWinTextureState state);
  void CheckboxRenderText(MWinTextureState state);

  // Choice (kind 9).
  void ChoiceReset();
  void ChoiceUseArrows(char arrows, char unused);
  char ChoiceSetStrings(int n, const ENG_CHAR** strings);
  char ChoiceSetStringsCallback(int n, MWIN_STR_CB cb, void* user);
  char ChoiceSetStringsLanguageToken(int n, const char* token);
  void ChoiceSetNumItems(int n);
  char ChoiceSetSel(int sel, char call);
  // Passes 0 for call, so a screen can set the starting choice without asking for its callback.
  // ListSetPos with one argument does the same.
  char ChoiceSetSel(int sel) { return ChoiceSetSel(sel, 0); }
  int ChoiceGetSel() const { return choice_.selection; }
  int ChoiceGetNumItems() const { return choice_.num_entries; }
  // Answers 0 for any other kind, so generic code may ask without testing the kind first.
  char ChoiceIsUsingArrows() const { return kind_ == MWIN_BT_CHOICE ? choice_.arrows : 0; }
  char ChoiceRegisterCharVariable(char* v, char call);
  // A separate overload is needed because a signed char pointer does not convert to a char pointer
  // by itself.
  char ChoiceRegisterCharVariable(signed char* v, char call);
  char ChoiceRegisterIntVariable(int* v, char call);
  char ChoiceRegisterInt16Variable(EngInt16* v, char call);
  char ChoiceRegisterInt8Variable(signed char* v, char call);
  char ChoiceRegisterLongVariable(EngInt32* v, char call);
  void ChoiceWantHighlightCallbacks(char on) { choice_.highlight_callbacks = on; }
  void ChoiceSetSelectionExtraWidthMultiplier(float m);
  void ChoiceUpdateArrows();
  float ChoiceGetItemWidth(int i) const;
  int ChoiceGetItemFromMousePos(char clamp) const;
  char ChoiceLeftArrowShown() const { return left_arrow_shown_; }
  char ChoiceRightArrowShown() const { return right_arrow_shown_; }
  void ChoiceRenderBacks(MWinTextureState state);
  void ChoiceRenderText();
  void ChoiceHandleMouseMove();
  char ChoiceHandleMouseButtonPressed(char button, char down);
  char ChoiceHandleKeyDown(int key);

  // Drop-down list (kind 7).
  void ListReset();
  char ListSetStrings(int n, const ENG_CHAR** strings);
  char ListSetStrings(const ENG_CHAR** strings);
  char ListSetStringsCallback(int n, MWIN_STR_CB cb, void* user);
  char ListSetStringsLanguageToken(int n, const char* token);
  char ListSetPos(int pos, char call);
  char ListSetPos(int pos) { return ListSetPos(pos, 0); }
  char ListIsOpen() const { return ready_ && list_.open; }
  int ListGetPos() const { return list_.pos; }
  int ListGetNumEntries() const { return list_.num_entries; }
  // While the list is open this is the highlighted entry, which may differ from list_.pos, the
  // chosen one. Closed gives -1, so the result must not be used as an index unchecked.
  int ListGetOpenPos() const { return list_.open ? list_.highlighted : -1; }
  const ENG_CHAR* ListGetString();
  const ENG_CHAR* ListGetStringAtPos(int pos);
  const ENG_CHAR* ListGetOpenString();
  char ListSetPosToString(const ENG_CHAR* text, char call);
  int ListGetFirstPosWithString(const ENG_CHAR* text);
  char ListRegisterIntVariable(int* v);
  char ListRegisterLongVariable(EngInt32* v);
  char ListRegisterCharVariable(char* v);
  char ListRegisterInt8Variable(signed char* v);
  void ListUpdateFromRegisteredVariable(char call);
  void ListRefresh();
  void ListOpen();
  void ListClose(char choose, char call);
  char ListCalcOpenListVariables();
  char ListSelectNewOpenPos(int entry, char reanchor);
  void ListTraverse(int step);
  char ListTick();
  void ListHandleMouseButtonPressed(char button, char down);
  char ListHandleMouseMove();
  char ListHandleMouseWheel(int amount);
  char ListHandleKeyDown(int key);
  char ListHandleEscape();
  void ListRenderBack(MWinTextureState state);
  void ListRenderText();
  void ListRenderOnTopOfOtherButtons(MWinTextureState state);
  // Test access to the process-wide time of the last automatic scroll.
  static void ListResetAutoScrollClock();


  // Picture (any kind): a caller's texture or animated picture over the back.
  char PictureAttachTextureToButton(EngTexture* tex, char blend);
  char PictureAttachPictureToButton(EngPicture* pic, char tick);
  void PictureSetBlendType(char blend);
  char PictureSetTextureCoordinates(float left, float top, float right, float bottom);
  void PictureSetBorders(float left, float top, float right, float bottom);
  // Mirrors the two values: PictureSetBorders(4, 2) becomes left 4, top 2, right 4, bottom 2. The
  // one-value form uses the same border on all four sides.
  void PictureSetBorders(float h, float v) { PictureSetBorders(h, v, h, v); }
  void PictureSetBorders(float p) { PictureSetBorders(p, p, p, p); }
  void PictureRemoveTextureFromButton() { PictureReset(); }
  void PictureReset();
  char PictureExists() const { return picture_.state; }
  char PictureTick();
  char PictureDraw();

  // Pie (kind 12): a disc showing value / maximum as a sector growing
  // clockwise from the left of the centre through the top.
  void PieReset();
  char PieSetValuesFloat(float value, float max);
  char PieRegisterFloatVariable(float* v, float mult);
  void PieUpdateFromRegisteredVariable(char unused);
  void PieSetColours(float r1, float g1, float b1, float r2, float g2, float b2, float r3, float g3, float b3);
  // The triangles of disc n (0 outer, 1 full, 2 value sector): 6 ratioed
  // coordinates each; an empty vector when that disc is switched off.
  void PieGetTriangles(int n, std::vector<float>* xy) const;
  void PieRenderButton(MWinTextureState state);

  // Range (kind 16): two handles choosing an interval within limits, with a
  // minimum span; a drag ends with one more callback (range_dragging 0).
  void RangeReset();
  // All three values share one unit. With limits 0 to 100 and a span of 10, a low handle at 40
  // needs the high one at 50 or above.
  char RangeSetLimits(float min, float max, float span);
  void RangeSetAutoText(char on, char decimals, char keep_prefix);
  void RangeSetRange(float low, float high, char dragging, char call);
  char RangeGetAcualRangeValues(float* low, float* high) const;
  char RangeGetRange(float* low, float* high) const { return RangeGetAcualRangeValues(low, high); }
  void RangeUpdateText();
  char RangeRegisterTwoFloatVariables(float* low, float* high, float mult, char call);
  void RangeUpdateFromRegisteredVariables(char call);
  void RangeGetScreenXPos(float* low_x, float* high_x) const;
  float RangeGetXPosFromScreen(float x, unsigned char* part) const;
  void RangeHandleMouseButtonPressed(char button, char down);
  void RangeHandleDragging();
  void RangeDraggingOver();
  char RangeHandleKeyDown(int key);
  void RangeRenderButton(MWinTextureState state);

  // The kind sections (only the button's own kind's is used).
  MWinButtonTextEdit text_edit_;
  MWinButtonList list_;
  MWinButtonCheckbox checkbox_;
  MWinButtonChoice choice_;
  MWinButtonPanel panel_;
  MWinButtonPicture picture_;
  MWinButtonPie pie_;
  MWinButtonRange range_;
  void* str_cb_user_ = nullptr;

  // Public flags screens read or set directly.
  char pressed = 0;
  char shown = 1;
  char call_on_press = 0;

 protected:
  void* context_ = nullptr;
  void ResetVars();
  void FreeKindSections();
  void RenderTextLine(const ENG_CHAR* text, const Dimension* area);
  char NeedsCrop() const;

  char created_ = 0;
  EngUInt16 signature_[2] = {0, 0};
  // Starts at 0, and while it is 0 the inline Should checks all answer no, so a button gets
  // neither input nor ticks through them before it is ready.
  char ready_ = 0;
  char active_ = 0;
  char enabled_ = 1;
  char may_bounce_ = 1;
  float bounce_time_ = 0;
  float bounce_strength_ = 1;
  char on_screen_ = 0;
  // Set while UpdateActualArea reports a position that did not change: a
  // control placed again where it was asks for no frame.
  char position_unchanged_ = 0;
  char text_being_edited_ = 0;

  MWIN_BUTTON_CB cb_ = nullptr;
  MWIN_BUTTON_CB_2 cb2_ = nullptr;
  MWIN_BUTTON_PLAIN_CB plain_cb_ = nullptr;
  MWIN_BUTTON_PLAIN_CB_2 plain_cb2_ = nullptr;
  void* cb_user_ = nullptr;
  char (*wheel_cb_)(int) = nullptr;
  char title_plain_cb_ = 0;

  MWinVarType var_type_ = MWIN_VAR_NONE;
  void* var_ptr_ = nullptr;
  // The second variable of a pair, such as the low and high values of a range; a binding to one
  // variable has no use for it.
  void* var_ptr2_ = nullptr;
  // Integer and float bindings have separate multipliers, which avoids rounding a large integer
  // through a float. The starting value 1 leaves a value unchanged whether it is multiplied or
  // divided.
  EngInt32 var_mult_int_ = 1;
  float var_mult_float_ = 1;

  char drag_state_ = 0;
  float drag_offset_ = 0;

  char custom_back_ = 0;
  char default_back_ = 0;
  // One entry per texture state, indexed by the state. The struct has no default values, so an
  // entry must be filled before it is read.
  MWinCustomBackState custom_[MWIN_NUM_TEX_STATES];
  MWinTextureState override_state_ = MWIN_TEX_STATE_NONE;
  char left_arrow_shown_ = 0, right_arrow_shown_ = 0;
  char (*key_down_cb_)(int, MWinButton*) = nullptr;

  ENG_CHAR* texts_[2] = {nullptr, nullptr};
  // Runs parallel to texts_: index n of both describes the same text, so they must change
  // together.
  EngInt32 text_len_[2] = {0, 0};
  EngInt32 texts_allocated_ = 0;

  void (*extra_render_cb_)(MWinButton*, Dimension*, MWinTextureState, int, void*) = nullptr;
  int extra_render_int_ = 0;
  void* extra_render_user_ = nullptr;
  char relative_scale_ = 0;

  ENG_CHAR* scroll_text_ = nullptr;
  EngInt32 scroll_len_ = 0;
  float scroll_speed_ = 0;
  float scroll_pos_ = 0;

  MWinID m_id;
  MWin* mwin_ = nullptr;
  MWinWindow* window_ = nullptr;
  MWinGroup* group_ = nullptr;
  MWinButton* prev_ = nullptr;
  MWinButton* next_ = nullptr;
  Dimension orig_{0, 0, 0, 0};
  Dimension actual_{0, 0, 0, 0};
  Dimension drawn_{0, 0, 0, 0};
  MWinButtonType kind_ = MWIN_BT_INVALID;

  float text_scale_x_ = 1, text_scale_y_ = 1;
  ColourRGBA text_colour_{0, 0, 0, 1};
  char colour_state_ = 0;
  ColourRGBA colour_{1, 1, 1, 1};
  char button_colour_set_ = 0;
  ColourRGBA button_colour_{1, 1, 1, 1};
  ColourRGBA combined_colour_{1, 1, 1, 1};

  MWinID back_id_;
  EngInt32 back_num_ = -1;
  int cb_int1_ = 0, cb_int2_ = 0;
  MWinID font_id_;
  EngInt32 font_num_ = -1;
  MWinTextAlign align_ = MWIN_ALIGN_CENTRE;
  char multiline_ = 0;
  char shrink_to_fit_ = 1;
  float text_margin_ = 0;

  char lang_bound_ = 0;
  // Holds at most 63 characters and the terminator; like the custom backs it has no initial value
  // here.
  char lang_token_[64];
  EngInt32 lang_token_num_ = -1;
  EngInt32 lang_num_sub_texts_ = 0;
};
