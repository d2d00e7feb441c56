// The text edit kind: an edit buffer with a cursor while editing, four type
// filters, Ctrl+C/Ctrl+V (Command on this platform is Ctrl), the cursor blink
// on the engine clock and hidden letters. The registered string buffer is
// only ever written within the size it was registered with.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinDevice.h"
#include "MWinWindow.h"
#include "Various.h"

namespace {

double last_blink_time = 0;

char CommandHeldWithoutShift() {
  // Ctrl sets both the Control and the Command slots on this platform, so
  // only Command and Shift are looked at.
  return MWinSeamIsKeyDown(MWIN_KEY_COMMAND) && !MWinSeamIsKeyDown(MWIN_KEY_SHIFT);
}

int ClampLength(int max) {
  if (max > MWIN_MAX_TEXT_LENGTH) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Length too long: %d", max);
    return MWIN_MAX_TEXT_LENGTH;
  }
  return max;
}

// The type filters: 1 when c may be appended to text.
char FilterAccepts(EngInt32 type, const char* text, unsigned char c) {
  size_t len = std::strlen(text);
  switch (type) {
    case MWIN_TEXT_EDIT_NUMBER: {
      if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return 0;
      if (c == '-' && len > 0) return 0;
      if ((c == '-' || c == '.') && std::strchr(text, '.')) return 0;
      return 1;
    }
    case MWIN_TEXT_EDIT_IP_ADDRESS: {
      if (!((c >= '0' && c <= '9') || c == '.')) return 0;
      if (c == '.') return len > 0 && text[len - 1] != '.';
      // A digit is refused once the last three characters hold no point: "192" takes no fourth
      // digit, but "192." does, since "92." holds one.
      if (len < 3) return 1;
      for (size_t i = len - 3; i < len; i++) {
        if (text[i] == '.') return 1;
      }
      return 0;
    }
    case MWIN_TEXT_EDIT_EMAIL:
      return c != ' ';
    default:
      return 1;
  }
}

}  // namespace

// The buffer has to be freed before the memset, which would wipe the only pointer to it. On entry
// that pointer must be null or a live allocation.
void MWinButton::TextEditReset() {
  TextEditFreeText();
  std::memset(&text_edit_, 0, sizeof(text_edit_));
  text_edit_.max_length = MWIN_MAX_TEXT_LENGTH;
  text_being_edited_ = 0;
  kind_ = MWIN_BT_TEXT_EDIT;
}

char MWinButton::TextEditSetLength(int max) {
  text_edit_.max_length = ClampLength(max);
  ready_ = 1;
  return 1;
}

char MWinButton::TextEditSetIpAddress(const char* text) {
  // The length has to be set before the text, because TextEditSetText cuts at max_length. The
  // filter doesn't check the given text; it only judges characters inserted later.
  TextEditSetLength(63);
  TextEditSetText(text);
  text_edit_.type = MWIN_TEXT_EDIT_IP_ADDRESS;
  return 1;
}

char MWinButton::TextEditSetEmail(const ENG_CHAR* text, int max) {
  TextEditSetLength(max);
  TextEditSetText(text);
  text_edit_.type = MWIN_TEXT_EDIT_EMAIL;
  return 1;
}

char MWinButton::TextEditSetNumber(int n) {
  char num[32];
  std::snprintf(num, sizeof(num), "%d", n);
  TextEditSetText(num);
  text_edit_.type = MWIN_TEXT_EDIT_NUMBER;
  return 1;
}

char MWinButton::TextEditRegisterStringVariable(char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  var_type_ = MWIN_VAR_STRING;
  var_ptr_ = buffer;
  text_edit_.registered_size = size;
  // One byte is kept for the terminator: a buffer of 16 bytes allows 15 letters. registered_size
  // stays at 16, the bound for the copy back in TextEditTurnOffEditing.
  text_edit_.max_length = ClampLength(size - 1);
  ready_ = 1;
  // The caller's buffer may not be terminated within its size.
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (!copy) return 0;
  EngSafeStrcpy(copy, buffer, static_cast<size_t>(size));
  TextEditSetText(copy);
  std::free(copy);
  return 1;
}

namespace {
// Shared body of the three number registrations; as a free function it gets the button's fields by
// pointer. A null variable returns 0 before anything changes, so an earlier registration stays.
template <typename T>
char RegisterNumber(MWinButton* b, T* v, int size, MWinVarType type, void** ptr, MWinVarType* out_type,
                    MWinButtonTextEdit* te, char* ready) {
  if (!v) return 0;
  *out_type = type;
  *ptr = v;
  te->registered_size = 0;
  te->max_length = ClampLength(size - 1);
  *ready = 1;
  char num[32];
  std::snprintf(num, sizeof(num), "%d", static_cast<int>(*v));
  b->TextEditSetText(num);
  te->type = MWIN_TEXT_EDIT_NUMBER;
  return 1;
}
}  // namespace

char MWinButton::TextEditRegisterIntVariable(int* v, int size) {
  return RegisterNumber(this, v, size, MWIN_VAR_INT, &var_ptr_, &var_type_, &text_edit_, &ready_);
}
char MWinButton::TextEditRegisterInt16Variable(EngInt16* v, int size) {
  return RegisterNumber(this, v, size, MWIN_VAR_INT16, &var_ptr_, &var_type_, &text_edit_, &ready_);
}
char MWinButton::TextEditRegisterUInt16Variable(EngUInt16* v, int size) {
  return RegisterNumber(this, v, size, MWIN_VAR_UINT16, &var_ptr_, &var_type_, &text_edit_, &ready_);
}

// Replaces the stored text, not the edit buffer, so during editing the next TextEditUpdateCursor
// overwrites it. Null frees the stored text.
void MWinButton::TextEditSetText(const ENG_CHAR* text) {
  if (!text) {
    FreeText(0);
  } else {
    size_t max = static_cast<size_t>(text_edit_.max_length > 0 ? text_edit_.max_length : 0);
    char* copy = static_cast<char*>(std::malloc(max + 1));
    if (!copy) {
      DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("MEMO")));
      return;
    }
    EngSafeStrcpy(copy, text, max + 1);
    SetText(copy);
    std::free(copy);
  }
  // The order of the two clamps matters: with max_length 0 the first gives -1 and the second
  // brings it back to 0.
  if (text_edit_.cursor >= text_edit_.max_length) text_edit_.cursor = text_edit_.max_length - 1;
  if (text_edit_.cursor < 0) text_edit_.cursor = 0;
  if (mwin_) mwin_->RenderNeeded();
}

// Overwrites the edit buffer without a filter check. It keeps at most max_length - 1 characters,
// so 9 for a max_length of 10.
void MWinButton::TextEditSetCurrentlyBeingEditedText(const ENG_CHAR* text) {
  if (!text_edit_.buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return;
  }
  int keep = text_edit_.max_length - 1;
  if (!text || keep < 0) {
    text_edit_.buffer[0] = 0;
  } else {
    EngSafeStrcpy(text_edit_.buffer, text, static_cast<size_t>(keep) + 1);
  }
  EngInt32 len = static_cast<EngInt32>(std::strlen(text_edit_.buffer));
  if (text_edit_.cursor > len) text_edit_.cursor = len;
  TextEditUpdateCursor();
}

void MWinButton::TextEditSetCursor(EngInt32 pos) {
  if (!text_edit_.buffer) return;
  const EngInt32 len = static_cast<EngInt32>(std::strlen(text_edit_.buffer));
  text_edit_.cursor = pos < 0 ? 0 : pos > len ? len : pos;
  TextEditUpdateCursor();
}

char MWinButton::TextEditHasText() const {
  if (text_edit_.edit_mode) return text_edit_.buffer != nullptr;
  return HasText(0);
}

// Reads the live buffer during editing and the stored text otherwise, with "" when there is
// neither. A pointer into the buffer is dead once editing ends, because TextEditTurnOffEditing
// frees it.
const ENG_CHAR* MWinButton::TextEditGetText() const {
  if (text_edit_.edit_mode && text_edit_.buffer) return text_edit_.buffer;
  if (HasText(0)) return texts_[0];
  return "";
}

const ENG_CHAR* MWinButton::TextEditGetTextP() const {
  if (text_edit_.edit_mode) {
    if (!text_edit_.buffer) DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return text_edit_.buffer;
  }
  return GetTextP(0);
}

char MWinButton::TextEditGetText2(char* dst, int size) const {
  if (!dst || size < 1) return 0;
  dst[0] = 0;
  // The size is checked against the longest text allowed, not the present one: a max_length of 63
  // needs 64 bytes even for "a". On refusal dst already holds an empty string.
  if (size < text_edit_.max_length + 1) return 0;
  if (text_edit_.edit_mode && !text_edit_.buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return 0;
  }
  EngSafeStrcpy(dst, TextEditGetText(), static_cast<size_t>(size));
  return 1;
}

int MWinButton::TextEditGetNumber() const {
  if (text_edit_.edit_mode && !text_edit_.buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return 0;
  }
  const char* t = TextEditGetText();
  int n = 0;
  // Reads the leading whole number: "12.7" gives 12, and a lone "-" or an empty text gives 0.
  if (!t[0] || std::sscanf(t, "%d", &n) != 1) return 0;
  return n;
}

char MWinButton::TextEditAllocText() {
  TextEditFreeText();
  if (text_edit_.max_length < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Length not set");
    return 0;
  }
  // calloc makes the buffer an empty string from the start. buffer[max_length] must be a valid
  // position: a full text has its terminator there, and TextEditTurnOffEditing writes a zero to
  // it.
  text_edit_.buffer = static_cast<char*>(std::calloc(static_cast<size_t>(text_edit_.max_length) + 3, 1));
  if (!text_edit_.buffer) {
    DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("MEMO")));
    return 0;
  }
  return 1;
}

void MWinButton::TextEditFreeText() {
  std::free(text_edit_.buffer);
  text_edit_.buffer = nullptr;
}

// Starts editing on a separate copy of the stored text and returns 1 only if this call started it.
// start_cb runs before the stored text is read, so a text it sets can still be picked up. A mode
// of 2 lets the editing outlast TextEditDeactivate.
char MWinButton::TextEditTurnOnEditing(char mode) {
  if (text_edit_.edit_mode) return 0;
  if (text_edit_.start_cb) text_edit_.start_cb();
  text_edit_.edit_mode = mode;
  if (text_edit_.clear_on_start) FreeText(0);
  if (!TextEditAllocText()) {
    text_edit_.edit_mode = 0;
    return 0;
  }
  // A stored text longer than max_length is not taken over, not even in part; the zeroed buffer
  // then starts empty.
  if (HasText(0) && text_len_[0] <= text_edit_.max_length) {
    EngSafeStrcpy(text_edit_.buffer, texts_[0], static_cast<size_t>(text_edit_.max_length) + 1);
  }
  text_edit_.cursor = static_cast<EngInt32>(std::strlen(text_edit_.buffer));
  text_being_edited_ = 1;
  if (mwin_) mwin_->PlaySound(MWIN_SOUND_SELECTION);
  if (window_ && window_->GetCollection()) window_->GetCollection()->Activate();
  if (window_) window_->Activate();
  Activate();
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

// Ends the editing for Return and Escape alike. The edited text is stored and written to the
// registered variable either way; confirmed only decides the sound and what the callback gets in
// text_edit_key. The result is 0 on every path.
char MWinButton::TextEditTurnOffEditing(char confirmed) {
  if (!text_edit_.edit_mode) return 0;
  if (!text_edit_.buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    text_edit_.edit_mode = 0;
    text_being_edited_ = 0;
    return 0;
  }
  text_edit_.buffer[text_edit_.max_length] = 0;
  // The buffer is detached and the mode cleared before SetText and the callback run, so a nested
  // call to this method returns at its first line and the getters read the stored text.
  char* edited = text_edit_.buffer;
  text_edit_.buffer = nullptr;
  text_edit_.edit_mode = 0;
  text_edit_.cursor = 0;
  pressed = 0;
  text_being_edited_ = 0;
  SetText(edited);
  if (var_ptr_) {
    if (var_type_ == MWIN_VAR_STRING) {
      if (text_edit_.registered_size > 0) {
        EngSafeStrcpy(static_cast<char*>(var_ptr_), edited, static_cast<size_t>(text_edit_.registered_size));
      }
    } else if (var_type_ == MWIN_VAR_INT || var_type_ == MWIN_VAR_INT16 || var_type_ == MWIN_VAR_UINT16) {
      int n = 0;
      // Text without a number, such as "-", stores 0. The casts below keep the low 16 bits: 70000
      // becomes 4464, and -1 becomes 65535 in the unsigned type.
      if (std::sscanf(edited, "%d", &n) != 1) n = 0;
      if (var_type_ == MWIN_VAR_INT) *static_cast<int*>(var_ptr_) = n;
      if (var_type_ == MWIN_VAR_INT16) *static_cast<EngInt16*>(var_ptr_) = static_cast<EngInt16>(n);
      if (var_type_ == MWIN_VAR_UINT16) *static_cast<EngUInt16*>(var_ptr_) = static_cast<EngUInt16>(n);
    }
  }
  std::free(edited);
  // mwin_ is copied because the callback may delete this button, after which only locals may be
  // used. The variable is already written, so the callback finds the new value in it.
  MWin* mw = mwin_;
  if (confirmed && mw) mw->PlaySound(MWIN_SOUND_SELECTION);
  if (HasCallback() && shown) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.text_edit_key = confirmed;
    FillStillExistsCheckInfo(3);
    CallCallback(&info);
    if (!DoesButtonStillExist(3, this)) {
      if (mw && mw->IsOn()) mw->ButtonsChanged();
      return 0;
    }
  }
  if (mw) {
    mw->RenderNeeded();
    if (mw->IsOn() && mw->GetDesktop()) mw->ButtonsChanged();
  }
  return 0;
}

void MWinButton::TextEditMoveCursorToButtonAndTurnOnEditing() {
  if (!MWinSeamHasMainWindow()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window.");
    return;
  }
  if (mwin_) {
    float cx = actual_.x + actual_.width / 2, cy = actual_.y + actual_.height / 2;
    mwin_->MoveMouse(cx, cy);
    MWinSeamSetCursorPosRatioed(cx, cy);
    mwin_->MoveMouse(-1.0f, -1.0f);
  }
  TextEditTurnOnEditing(1);
}

// Copies the edit buffer into the stored text, which is what the render code draws, so a change to
// the buffer must be followed by this call to show. The registered variable isn't touched until
// editing ends.
void MWinButton::TextEditUpdateCursor() {
  if (!text_edit_.buffer) return;
  SetText(text_edit_.buffer);
}

char MWinButton::TextEditTick() {
  if (text_edit_.edit_mode) {
    if (!pressed) {
      pressed = 1;
      if (mwin_) mwin_->RenderNeeded();
    }
    if (!MWinDeviceOn()) return 1;
    // The second test covers a clock that was set back: with the last flip at 100 and the clock
    // now at 2, the first test alone would stop the blinking for about 98 seconds.
    if (eng_main_current_time - last_blink_time >= 0.3 || eng_main_current_time < last_blink_time) {
      text_edit_.blink_phase = !text_edit_.blink_phase;
      TextEditUpdateCursor();
      last_blink_time = eng_main_current_time;
    }
    MWinSeamTickNeededBy(last_blink_time + 0.3);
    return 1;
  }
  if (text_edit_.blink_phase) {
    text_edit_.blink_phase = 0;
    if (mwin_) mwin_->RenderNeeded();
  }
  return 0;
}

void MWinButton::TextEditHandleMousePress() {
  if (!text_edit_.edit_mode) {
    // A click that starts the editing puts the cursor where it fell, as a
    // click during the editing does.
    if (!TextEditTurnOnEditing(1) || !IsMouseVieportCursorInButton()) return;
  } else if (!IsMouseVieportCursorInButton()) {
    TextEditTurnOffEditing(0);
    return;
  }
  EngFont* font = GetTextFont();
  if (!text_edit_.buffer || !font || !mwin_) return;
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  UpdateTextFontColourAndScale();
  int len = static_cast<int>(std::strlen(text_edit_.buffer));
  int pos = len;
  // Takes the first letter whose left edge is at or beyond the mouse. With letters 10 wide
  // starting at 100, a press at 114 passes 100 and 110 and stops at 120, so the cursor becomes 2.
  for (int p = 0; p < len; p++) {
    // A count of 0 is used in this file to measure the whole string, so the empty prefix gets its
    // 0 by hand.
    float w = p == 0 ? 0 : MWinDeviceFontStringWidth(font, text_edit_.buffer, p);
    if (px <= actual_.x + text_margin_ + w) {
      pos = p;
      break;
    }
  }
  if (pos >= text_edit_.max_length) pos = text_edit_.max_length - 1;
  if (pos < 0) pos = 0;
  text_edit_.cursor = pos;
  TextEditUpdateCursor();
}

// The codes of F1 to F12 (232..243), Home (250) and End (251) are also the
// Latin-1 letters e grave to o acute, u acute and u circumflex. A key arrives
// as a character too, while its entry in the key table is down; a typed
// letter comes without a key of that code.
static char IsKeyAsCharacter(unsigned char c) {
  const bool key_code = (c >= MWIN_KEY_F1 && c <= MWIN_KEY_F12) || c == MWIN_KEY_HOME || c == MWIN_KEY_END;
  return key_code && MWinSeamIsKeyDown(c);
}

// Returns 1 when the character was used up. The shortcuts are tested before
// TextEditInsertCharacter, or Ctrl+C would type a "c".
char MWinButton::TextEditHandleKeyDownUChar(unsigned char c) {
  if (!text_edit_.edit_mode) return 0;
  if (!text_edit_.buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return 0;
  }
  if (text_edit_.max_length < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text length");
    return 0;
  }
  if (IsKeyAsCharacter(c)) return 0;
  if ((c == 'c' || c == 'C') && CommandHeldWithoutShift()) {
    // Hidden letters (a password) never reach the clipboard.
    if (!text_edit_.hidden_letters) VariousCopyClipboardFromString(text_edit_.buffer);
    return 1;
  }
  if ((c == 'v' || c == 'V') && CommandHeldWithoutShift()) {
    MWinSeamSetKeyDown(MWIN_KEY_COMMAND, 0);
    MWinSeamSetKeyDown(MWIN_KEY_CONTROL, 0);
    if (static_cast<int>(std::strlen(text_edit_.buffer)) < text_edit_.max_length) {
      char paste[MWIN_MAX_TEXT_LENGTH + 2];
      if (VariousPasteClipboardToString(paste, sizeof(paste))) {
        // Each pasted letter goes through the filter and insertion until the
        // text is full: a paste longer than the room left inserts what fits.
        // The per-key callback then runs once for the whole paste.
        char per_key = text_edit_.per_key_cb;
        // The callback could delete the button while the loop still uses its fields, so it stays
        // muted until the loop is done.
        text_edit_.per_key_cb = 0;
        // A letter the filter refuses is skipped without ending the paste: "1a2" pasted into an
        // empty number field gives "12". With max_length 5 and "abc" present, pasting "xyz" adds
        // only "xy".
        for (int i = 0; paste[i] && text_edit_.buffer &&
                        static_cast<int>(std::strlen(text_edit_.buffer)) < text_edit_.max_length;
             i++) {
          TextEditInsertCharacter(static_cast<unsigned char>(paste[i]));
        }
        text_edit_.per_key_cb = per_key;
      }
    }
    MWin* mw = mwin_;
    if (text_edit_.per_key_cb && HasCallback() && shown) {
      MWinButtonCallbackInfo info;
      FillCallbackInfo(&info);
      // The value -1 marks a change with the editing still on; the end of the editing sends its
      // confirmed flag here instead.
      info.text_edit_key = -1;
      CallCallback(&info);
    }
    if (mw) mw->PlaySound(MWIN_SOUND_KEY);
    return 1;
  }
  return TextEditInsertCharacter(c);
}

// Callers must have checked that the buffer exists. A full text returns 1, which uses the
// character up, while a letter the filter refuses returns 0.
char MWinButton::TextEditInsertCharacter(unsigned char c) {
  // Delete, Tab, Return and Escape arrive as keys.
  if (c < 32 || c == MWIN_KEY_DELETE) return 0;
  if (mwin_) mwin_->PlaySound(MWIN_SOUND_KEY);
  char* buf = text_edit_.buffer;
  int len = static_cast<int>(std::strlen(buf));
  if (len >= text_edit_.max_length) return 1;
  if (!FilterAccepts(text_edit_.type, buf, c)) return 0;
  int cur = text_edit_.cursor;
  if (cur > len) cur = len;
  if (cur < 0) cur = 0;
  // Moves the tail and its terminator up one place. With "abcd" and the cursor at 1, four bytes
  // move, "X" makes "aXbcd" and the cursor becomes 2. As len is below max_length, the terminator
  // lands at max_length at the latest.
  std::memmove(buf + cur + 1, buf + cur, static_cast<size_t>(len - cur) + 1);
  buf[cur] = static_cast<char>(c);
  text_edit_.cursor = cur + 1;
  TextEditUpdateCursor();
  if (text_edit_.per_key_cb && HasCallback() && shown) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.text_edit_key = -1;
    CallCallback(&info);
  }
  return 1;
}

char MWinButton::TextEditHandleKeyDown(int key) {
  if (!text_edit_.edit_mode) {
    if (key == MWIN_KEY_RETURN) {
      TextEditTurnOnEditing(1);
      return 1;
    }
    return 0;
  }
  if (!text_edit_.buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text");
    return 0;
  }
  char* buf = text_edit_.buffer;
  int len = static_cast<int>(std::strlen(buf));
  int cur = text_edit_.cursor;
  switch (key) {
    case MWIN_KEY_RETURN:
      TextEditTurnOffEditing(1);
      return 1;
    case MWIN_KEY_ESCAPE:
      TextEditTurnOffEditing(0);
      return 1;
    case MWIN_KEY_DELETE:
    case MWIN_KEY_DELETE_FORWARD: {
      // In "abcd" with the cursor at 2, MWIN_KEY_DELETE gives "acd" and cursor 1,
      // MWIN_KEY_DELETE_FORWARD gives "abd" and cursor 2. With nothing to remove on that side, the
      // key is still used up.
      int at = key == MWIN_KEY_DELETE ? cur - 1 : cur;
      if (at < 0 || at >= len) return 1;
      std::memmove(buf + at, buf + at + 1, static_cast<size_t>(len - at));
      text_edit_.cursor = at;
      TextEditUpdateCursor();
      if (text_edit_.per_key_cb && HasCallback() && shown) {
        MWinButtonCallbackInfo info;
        FillCallbackInfo(&info);
        info.text_edit_key = -1;
        FillStillExistsCheckInfo(3);
        CallCallback(&info);
        // The sound below reads mwin_, so the method must leave at once if the callback deleted
        // the button.
        if (!DoesButtonStillExist(3, this)) return 1;
      }
      if (mwin_) mwin_->PlaySound(MWIN_SOUND_KEY);
      return 1;
    }
    case MWIN_KEY_LEFT:
    case MWIN_KEY_RIGHT:
    case MWIN_KEY_HOME:
    case MWIN_KEY_END:
      if (key == MWIN_KEY_LEFT && cur > 0) text_edit_.cursor = cur - 1;
      if (key == MWIN_KEY_RIGHT && cur < len) text_edit_.cursor = cur + 1;
      if (key == MWIN_KEY_HOME) text_edit_.cursor = 0;
      if (key == MWIN_KEY_END) text_edit_.cursor = len;
      TextEditUpdateCursor();
      if (mwin_) mwin_->PlaySound(MWIN_SOUND_KEY);
      return 1;
    case MWIN_KEY_UP:
    case MWIN_KEY_DOWN:
      return 1;
    default:
      break;
  }
  // Only reports the key as handled; the pasting is done when the "v" arrives in
  // TextEditHandleKeyDownUChar.
  if (key == 'V' && MWinSeamIsKeyDown(MWIN_KEY_CONTROL)) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "PASTE");
    return 1;
  }
  return 0;
}

// Deactivation ends the editing unconfirmed, except in mode 2, which stays on until something else
// ends it.
void MWinButton::TextEditDeactivate() {
  if (text_edit_.edit_mode && text_edit_.edit_mode != 2) TextEditTurnOffEditing(0);
}

void MWinButton::TextEditDoneCB(char) {
  TextEditTurnOffEditing(1);
}

void MWinButton::TextEditDoneCB_Static(MWin*, char ok, void* button) {
  if (button) static_cast<MWinButton*>(button)->TextEditDoneCB(ok);
}

// Draws one star per stored letter and returns the x for the caret: half a star past the last one,
// but not beyond the right edge. Text starting at 0.1 with three stars of 0.02 gives 0.17. The
// result is 0 when there is nothing to draw.
float MWinButton::TextEditRenderHiddenLetters() {
  EngFont* font = GetTextFont();
  if (!font || !mwin_ || !HasText(0)) return 0;
  float star = MWinDeviceFontStringWidth(font, "*", 0);
  int n = text_len_[0];
  Dimension a = actual_;
  float x = a.x + text_margin_;
  for (int i = 0; i < n; i++) {
    mwin_->RenderTextPart(font_num_, MWIN_ALIGN_LEFT, text_margin_, a.x + i * star, a.y, a.width, a.height,
                          nullptr, "*", 0, 0, 1, 0);
  }
  x += n * star;
  float limit = actual_.x + actual_.width;
  float r = x + star / 2;
  return r < limit ? r : limit;
}

void MWinButton::TextEditRenderText() {
  if (!mwin_ || !GetLayoutSettings()) return;
  EngFont* font = GetTextFont();
  if (!text_edit_.edit_mode || !text_edit_.blink_phase) {
    if (text_edit_.hidden_letters) {
      TextEditRenderHiddenLetters();
    } else {
      RenderNormalText();
    }
    return;
  }
  if (!font) return;
  float cursor_x = 0;
  if (text_edit_.hidden_letters) {
    cursor_x = TextEditRenderHiddenLetters();
    if (cursor_x <= 0) cursor_x = actual_.x + text_margin_;
  } else {
    const char* t = HasText(0) ? texts_[0] : " ";
    if (HasText(0)) {
      RenderNormalText();
    }
    // The caret stands at the start of the text plus the width before the cursor. Centred in a
    // button at 0.2 with width 0.4, a text 0.1 wide starts at 0.35; a part of 0.05 puts the caret
    // at 0.4.
    float full = MWinDeviceFontStringWidth(font, t, 0);
    float part = text_edit_.cursor > 0 ? MWinDeviceFontStringWidth(font, t, text_edit_.cursor) : 0;
    // The blank measured in place of a missing text has a width of its own, which must not shift
    // the caret.
    if (!HasText(0)) full = part = 0;
    float m = text_margin_ * MWinSeamWidescreenRatio();
    float start = align_ == MWIN_ALIGN_LEFT     ? actual_.x + m
                  : align_ == MWIN_ALIGN_CENTRE ? actual_.x + actual_.width / 2 - full / 2
                                                : actual_.x + actual_.width - m - full;
    cursor_x = start + part;
  }
  // The cursor "I" in the text colour at 60 % of its alpha.
  ColourRGBA c = GetEffectiveTextColour();
  c.a *= 0.6f;
  float sx = 1, sy = 1;
  // The scale is fetched so that it can be put back below; otherwise later text in this font could
  // come out 1.5 times as high.
  MWinDeviceFontGetScale(font, &sx, &sy);
  MWinDeviceFontSetColour(font, c);
  MWinDeviceFontSetScale(font, sx, sy * 1.5f);
  MWinDeviceFontPrepare();
  MWinDeviceFontDraw(font, cursor_x, actual_.y + actual_.height / 2, MWIN_ALIGN_CENTRE, "I", 0);
  MWinDeviceFontRestore();
  MWinDeviceFontSetScale(font, sx, sy);
  UpdateTextFontColourAndScale();
  // The caret's next blink needs a tick, not a frame: the constant-rate main
  // loop ticks every frame, and the blink asks for its own frame
  // (TextEditTick), so a caret redraws at its blink rate.
}
