/*
 * Keeps a short chat history together with the line being typed, and shows both over the game
 * table or through a tab panel. The finished lines are lines_[0] to lines_[count_ - 1], and
 * lines_[count_] is the entry line, so any change of count_ moves the entry line too. Keys or the
 * entry button change that line; NewLine passes it to the send callback and, with echo on, to
 * IncomingChatText, which wraps it and stores the pieces through AddLine. Tick fades old lines and
 * removes them. Render draws when the chat stands alone; otherwise the panel fetches rows and
 * colours through the static callbacks. A player name must be set before typing can start.
 */
#include "MpChat.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscMotion.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MpSounds.h"

// Red, green and blue. LineColour gives the first to the player's own lines and switches between
// the other two as the sender changes.
const float mp_chat_own_colour[3] = {0.3569f, 0.9922f, 1.0f};
const float mp_chat_alternate_colour[3] = {0.498f, 1.0f, 0.498f};
const float mp_chat_other_colour[3] = {1.0f, 1.0f, 0.3176f};

namespace {

// Desktop row of the per-layout tables.
const float mp_chat_text_ygap = 18;
const float mp_chat_font_scale[2] = {1.0f, 1.2f};
const float mp_chat_font_shadow[2] = {1.0f, 1.0f};
// The lines must stay above the entry line: a new line that would reach
// this height pushes out the oldest.
const float kHistoryBottom = 430;
// Added to a line's time to find when its fade begins. A line in an attached table stays twelve
// times as long as one drawn over the game.
const double kFadeStandAlone = 25, kFadeAttached = 300;
const double kIsOnGrace = 0.5;
// The lines one incoming text may take.
const int kMaxWrappedLines = 4;


}  // namespace

// The sounds and the font are borrowed: the destructor frees the popup buffer and leaves them
// alone.
MpChat::MpChat(MpSounds* sounds, EngFont* font, MWin*, char debug_level)
    : sounds_(sounds), font_(font), debug_level_(debug_level) {
  popup_buffer_ = static_cast<char*>(EngMalloc(256, "MpChat text", 1));
  if (popup_buffer_) popup_buffer_[0] = 0;
  InitVars();
}

MpChat::~MpChat() {
  InitVars();
  EngFree(popup_buffer_, 0, "MpChat text");
  popup_buffer_ = nullptr;
}

// Also drops the send callback and the buttons, so after a reset they must be set again.
void MpChat::InitVars() {
  send_cb_ = nullptr;
  send_context_ = nullptr;
  echo_ = 1;
  typing_ = 0;
  typing_stopped_time_ = 0;
  std::memset(lines_, 0, sizeof(lines_));
  count_ = 0;
  entry_length_ = 0;
  line_changed_ = 0;
  left_ = 5;
  top_ = 0;
  line_gap_ = mp_chat_text_ygap;
  // These widths serve until ResolutionChanged finds a created font to measure with.
  name_width_ = 50;
  name_end_ = 40;
  cursor_x_ = 0;
  entry_y_ = 458;
  player_name_[0] = 0;
  table_ = nullptr;
  entry_button_ = nullptr;
  send_button_ = nullptr;
  stand_alone_ = 1;
  widest_text_ = 0;
  total_height_ = 0;
  size_factor_ = 1.0f;
  alpha_factor_ = 1.0f;
  throb_phase_ = 0;
  lines_[0].alpha = 1;
  lines_[0].own = 1;
}

// With keep_name set and a name present, this just measures and places the lines again. Otherwise
// the name is replaced, a null becoming an empty name, which blocks typing. With new_line the
// history goes too: count_ drops to 0 and NewLine clears the first slot as the entry line.
void MpChat::Setup(const char* name, char keep_name, char new_line) {
  if (!(keep_name && player_name_[0])) {
    EngSafeStrcpy(player_name_, name ? name : "", MP_CHAT_NAME_CHARS + 1);
    if (new_line) {
      count_ = 0;
      NewLine(0);
    }
  }
  ResolutionChanged();
}

// Measures at the chat's own scale and then puts the font's scale back, since the font is shared
// with its owner. Without a created font the width is 0, and ResolutionChanged must run later to
// get real widths.
float MpChat::TextWidth(const char* text) const {
  if (!font_ || !font_->IsCreated()) return 0;
  Vector2d old;
  font_->GetScale(&old);
  font_->SetScaleIncWidescreen(mp_chat_font_scale[0] * size_factor_, mp_chat_font_scale[1] * size_factor_);
  const float w = font_->GetStringWidth(text);
  font_->SetScale(&old);
  return w;
}

void MpChat::ResolutionChanged() {
  line_gap_ = mp_chat_text_ygap * size_factor_;
  if (font_ && font_->IsCreated()) {
    name_width_ = TextWidth("NameT > ");
    name_end_ = name_width_ - TextWidth("  ");
  }
  // Up to and including count_, because the entry line's width places the cursor.
  for (int i = 0; i <= count_; i++) lines_[i].text_width = TextWidth(lines_[i].text);
  PlaceLines();
  UpdateCursor();
}

void MpChat::SetTop(float top) {
  if (top == top_) return;
  top_ = top;
  PlaceLines();
  if (eng_main_program && stand_alone_) eng_main_program->RenderNeeded();
}

void MpChat::PlaceLines() {
  for (int i = 0; i <= count_ && i < MP_CHAT_SLOTS; i++) lines_[i].y = top_ + i * line_gap_;
  total_height_ = count_ * line_gap_;
}

// Forgets the earlier buttons first, so one that is null or not shown is simply not used. The type
// test makes the cast to a tab panel valid, and a table that passes it turns off the chat's own
// drawing.
void MpChat::SetButtons(MWinButton* table, MWinButton* entry, MWinButton* send) {
  table_ = nullptr;
  entry_button_ = nullptr;
  send_button_ = nullptr;
  stand_alone_ = 1;
  if (table && table->shown && table->GetType() == MWIN_BT_TAB_PANEL) {
    table_ = static_cast<MWinTabPanel*>(table);
    stand_alone_ = 0;
    table_->SetPreferences(0, 0, 1, 0, 0, 0, 0);
    const MWinTabPanelRenderPreferences* old = table_->GetRenderPreferences();
    // The two divider insets are taken over from the table's present preferences; the other values
    // are replaced.
    MWinTabPanelRenderPreferences r = {1, 2, 3, 0, 1, old->divider_top_inset, old->divider_bottom_inset, 1, 0.4f, 0, 0};
    table_->SetRenderPreferences(&r);
    // The static callbacks get no chat pointer of their own and find this object through the
    // table's context.
    table_->SetContext(this);
    table_->SetEntryTextColourCallback(TableColourCB);
  }
  if (entry && entry->shown) {
    entry_button_ = entry;
    entry_button_->TextEditSetLength(MP_CHAT_ENTRY_BUTTON_CHARS);
    entry_button_->TextEditCallCallbackForEachKeyPress();
  }
  if (send && send->shown) send_button_ = send;
  NumTextsUpdated();
}

// With echo 0 a sent text is not added to the history by NewLine; it appears if it is handed to
// IncomingChatText from elsewhere.
void MpChat::SetSendTextCB(MP_CHAT_SEND_TEXT_CB cb, void* context, char echo) {
  send_cb_ = cb;
  send_context_ = context;
  echo_ = echo;
}

char MpChat::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  // Without this test a null button would equal an unset send_button_ and count as a press.
  if (!button) return 0;
  if (button == send_button_) {
    SendButtonCB();
    return 1;
  }
  if (button == entry_button_) {
    EntryButtonCB(info);
    return 1;
  }
  return 0;
}

// Returns 1 for input the chat has used up. While typing is off, just the space key is taken, to
// open the chat; should a character event for that space follow, KeyUCharCB drops it, as a line
// cannot start with a space. While typing is on, key releases are claimed as well.
char MpChat::ProcessInput_Desktop(EngDesktopInputType type, EngInputParm1 key, EngInputParm2) {
  if (!player_name_[0]) return 0;
  if (type == ENG_INPUT_CHARACTER) {
    if (!typing_) return 0;
    KeyUCharCB(static_cast<int>(key));
    return 1;
  }
  if (type == ENG_INPUT_KEY_DOWN) {
    if (!typing_) {
      if (key != ' ') return 0;
      TurnOn();
      return 1;
    }
    KeyCB(static_cast<int>(key));
    return 1;
  }
  if (type == ENG_INPUT_KEY_UP) return typing_;
  return 0;
}

void MpChat::TurnOn() {
  // A second call must not reach NewLine, which would wipe the text being typed.
  if (typing_) return;
  if (!player_name_[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No player name set");
    return;
  }
  typing_ = 1;
  NewLine(0);
  if (entry_button_ && !entry_button_->TextEditIsTextBeingEdited()) entry_button_->TextEditTurnOnEditing(1);
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

void MpChat::TurnOff() {
  typing_ = 0;
  typing_stopped_time_ = eng_main_current_time;
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

// With within set, the answer stays 1 for a moment after typing ends: if it stopped at 10.0, until
// 10.5.
char MpChat::IsOn(char within) const {
  if (typing_) return 1;
  return within && eng_main_current_time - typing_stopped_time_ < kIsOnGrace;
}

char MpChat::IsThereSomethingToRender() const { return stand_alone_ && (typing_ || count_ > 0); }

// Ends the entry line and opens an empty one. An empty entry is not sent, and with send 0 the text
// is discarded.
void MpChat::NewLine(char send) {
  MpChatLine& entry = lines_[count_];
  if (send && entry.text[0]) {
    // Copies are needed because the echo goes through AddLine, which shifts and rewrites the slots
    // of lines_ while these texts are still in use.
    char name[MP_CHAT_NAME_CHARS + 1], text[MP_CHAT_TEXT_CHARS + 1];
    EngSafeStrcpy(name, player_name_, MP_CHAT_NAME_CHARS + 1);
    EngSafeStrcpy(text, entry.text, MP_CHAT_TEXT_CHARS + 1);
    if (send_cb_) send_cb_(name, text, send_context_);
    if (echo_) IncomingChatText(name, text, 1);
  }
  // Makes room for the entry line. With a gap of 18, 22 finished lines pass (23 x 18 = 414), while
  // 23 reach 432 and push out the oldest.
  if (count_ > MP_CHAT_MAX_COUNT - 1 || (count_ + 1) * line_gap_ >= kHistoryBottom) MoveTextsDown();
  // Looked up again, since the echo and the move above both change count_.
  MpChatLine& fresh = lines_[count_];
  std::memset(&fresh, 0, sizeof(fresh));
  fresh.time = eng_main_current_time;
  fresh.alpha = 1;
  fresh.own = 1;
  fresh.y = top_ + count_ * line_gap_;
  entry_length_ = 0;
  UpdateCursor();
  UpdateEntryButton();
}

// Handles the keys that act on the line; printable characters come in through KeyUCharCB.
void MpChat::KeyCB(int key) {
  if (!typing_) return;
  if (debug_level_ > 1) DebugInfoAlt(__PRETTY_FUNCTION__, "%d - %c", key, key > 31 && key < 127 ? key : '?');
  MpChatLine& entry = lines_[count_];
  entry.time = eng_main_current_time;
  switch (key) {
    case MP_CHAT_KEY_RETURN:
      NewLine(1);
      TurnOff();
      break;
    case MP_CHAT_KEY_ESCAPE:
      TurnOff();
      NewLine(0);
      // The screen must not act on the Escape that ended the typing.
      eng_key_down[MP_CHAT_KEY_ESCAPE] = 0;
      break;
    case MP_CHAT_KEY_DELETE:
      if (entry_length_ > 0) entry.text[--entry_length_] = 0;
      entry.text_width = TextWidth(entry.text);
      UpdateEntryButton();
      break;
    case MP_CHAT_KEY_DOWN:
      // Drops the oldest line by hand; the table must then be told of the smaller row count.
      if (count_ > 0) {
        MoveTextsDown();
        NumTextsUpdated();
      }
      break;
    default:
      break;
  }
  UpdateCursor();
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

void MpChat::KeyUCharCB(int c) {
  if (!typing_) return;
  lines_[count_].time = eng_main_current_time;
  // Control codes and the keys KeyCB acts on are not text, and a code above 255 does not fit an
  // 8-bit character.
  if (c < 32 || c == MP_CHAT_KEY_DELETE || c == MP_CHAT_KEY_DOWN || c > 255) return;
  if (CheckIfLineTooLong()) return;
  // Taken after the length check, which may have sent the line and moved the entry to another
  // slot.
  MpChatLine& entry = lines_[count_];
  if (c == ' ' && entry_length_ == 0) return;
  if (entry_length_ >= MP_CHAT_TEXT_CHARS) return;
  entry.text[entry_length_++] = static_cast<char>(c);
  entry.text[entry_length_] = 0;
  entry.text_width = TextWidth(entry.text);
  UpdateCursor();
  UpdateEntryButton();
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

// Returns 1 if the line is full and has no space to break at, so the caller must refuse the
// character. Otherwise it sends the part before the last space and goes on with the rest: if the
// limit were ten, "hello worl" would send "hello" and leave "worl" in the new entry line.
char MpChat::CheckIfLineTooLong() {
  MpChatLine& entry = lines_[count_];
  if (entry_length_ < MP_CHAT_TEXT_CHARS) return 0;
  const char* space = std::strrchr(entry.text, ' ');
  if (!space || space == entry.text) return 1;
  char rest[MP_CHAT_TEXT_CHARS + 1];
  // Saved before NewLine, which clears or moves the slot it is read from.
  EngSafeStrcpy(rest, space + 1, MP_CHAT_TEXT_CHARS + 1);
  entry.text[space - entry.text] = 0;
  entry_length_ = static_cast<int>(std::strlen(entry.text));
  NewLine(1);
  SetEntryText(rest);
  return 0;
}

void MpChat::SetEntryText(const char* text) {
  MpChatLine& entry = lines_[count_];
  while (*text == ' ') text++;
  EngSafeStrcpy(entry.text, text, MP_CHAT_TEXT_CHARS + 1);
  entry_length_ = static_cast<int>(std::strlen(entry.text));
  entry.text_width = TextWidth(entry.text);
  UpdateCursor();
  UpdateEntryButton();
}

void MpChat::EntryButtonCB(MWinButtonCallbackInfo* info) {
  if (!entry_button_) return;
  if (info && info->text_edit_key == 1) {
    NewLine(1);
    // TurnOn does nothing while typing_ is set, so typing is switched off and on again to go on
    // with an empty line.
    TurnOff();
    TurnOn();
    return;
  }
  // Copied first: opening a fresh entry line rewrites the button's text.
  char typed[MP_CHAT_ENTRY_BUTTON_CHARS + 1];
  const char* text = entry_button_->TextEditGetText();
  while (text && *text == ' ') text++;
  EngSafeStrcpy(typed, text ? text : "", MP_CHAT_ENTRY_BUTTON_CHARS + 1);
  if (!typed[0]) {
    if (typing_) {
      NewLine(0);
      TurnOff();
    }
    return;
  }
  // This opens an empty entry line, so the typed text must be stored after it and the slot looked
  // up again.
  if (!typing_) TurnOn();
  MpChatLine& entry = lines_[count_];
  EngSafeStrcpy(entry.text, typed, MP_CHAT_TEXT_CHARS + 1);
  entry_length_ = static_cast<int>(std::strlen(entry.text));
  entry.text_width = TextWidth(entry.text);
  entry.y = top_ + count_ * line_gap_;
  entry.time = eng_main_current_time;
  entry.alpha = 1;
  UpdateEntryButton();
  // Breaking a full line is left to the next Tick, which may also rewrite the button's text.
  line_changed_ = 1;
}

void MpChat::SendButtonCB() {
  if (!typing_) return;
  NewLine(1);
  TurnOff();
  TurnOn();
}

void MpChat::IncomingChatText(const char* name, const char* text, char own) {
  if (!name || !text) return;
  // A text longer than a line goes on in the lines below it, broken after
  // a word where one ends in time; a peer's very long text stops after a
  // few lines.
  const char* p = text;
  for (int n = 0; n < kMaxWrappedLines; n++) {
    while (*p == ' ') p++;
    // Looking one character past the limit tells a text that just fits from one that is too long,
    // without reading all of it.
    const size_t left = strnlen(p, MP_CHAT_TEXT_CHARS + 1);
    // An empty text still adds one empty line, as the test lets the first round through.
    if (left == 0 && n > 0) break;
    size_t take = left;
    if (left > MP_CHAT_TEXT_CHARS) {
      take = MP_CHAT_TEXT_CHARS;
      // The last space that keeps the word after it whole.
      for (size_t k = MP_CHAT_TEXT_CHARS; k > 0; k--) {
        if (p[k] == ' ') {
          take = k;
          break;
        }
      }
    }
    char piece[MP_CHAT_TEXT_CHARS + 1];
    std::memcpy(piece, p, take);
    piece[take] = 0;
    AddLine(name, piece, own);
    p += take;
  }
  // Once for the whole text, however many lines it took.
  if (sounds_) sounds_->PlayChatTextSound();
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

void MpChat::AddLine(const char* name, const char* text, char own) {
  // The new line takes over the entry line's slot, so what the player is typing is kept here and
  // put back one slot further on.
  MpChatLine entry = lines_[count_];
  while (count_ > MP_CHAT_MAX_COUNT - 1) MoveTextsDown();
  const int old_count = count_;
  MpChatLine& line = lines_[count_];
  std::memset(&line, 0, sizeof(line));
  const size_t name_length = strnlen(name, 64);
  if (name_length <= MP_CHAT_NAME_CHARS) {
    EngSafeStrcpy(line.name, name, MP_CHAT_NAME_CHARS + 1);
  } else {
    // A long name keeps its end, which tells numbered names apart.
    std::memcpy(line.name, "...", 3);
    // Eight characters and the NUL follow the dots: when shortened, "Tournament Player 12" becomes
    // "...layer 12".
    EngSafeStrcpy(line.name + 3, name + name_length - 8, 9);
  }
  EngSafeStrcpy(line.text, text, MP_CHAT_TEXT_CHARS + 1);
  line.y = entry.y;
  line.alpha = 1;
  line.time = eng_main_current_time;
  line.own = own ? 1 : 0;
  if (count_ > 0) {
    const MpChatLine& prev = lines_[count_ - 1];
    line.same_sender = std::strcmp(prev.name, line.name) == 0;
    // The flag flips when the sender changes: senders A, A, B, A give 0, 0, 1, 0, so neighbouring
    // senders differ in colour.
    line.alternate = line.same_sender ? prev.alternate : !prev.alternate;
  }
  line.text_width = TextWidth(line.text);
  if (line.text_width > widest_text_) widest_text_ = line.text_width;
  // A name wider than the column widens it, so that no name runs off the
  // left of the screen.
  const float name_width = TextWidth(line.name);
  if (name_width > name_end_) {
    // Both edges move by the same amount, which keeps the gap between name and text: from 50 and
    // 40, a name 60 wide gives 70 and 60.
    name_width_ += name_width - name_end_;
    name_end_ = name_width;
  }
  count_++;
  if ((old_count + 3) * line_gap_ >= kHistoryBottom) MoveTextsDown();
  // Must follow the possible move above, which changes count_ and with it the slot of the entry
  // line.
  lines_[count_] = entry;
  lines_[count_].y = top_ + count_ * line_gap_;
  UpdateEntryButton();
  PlaceLines();
  NumTextsUpdated();
}

// Removes the oldest line and shifts the others, entry line included, one slot towards the start.
// With no finished line it does nothing, so the entry line cannot be lost. The table is not told;
// callers use NumTextsUpdated for that.
void MpChat::MoveTextsDown() {
  if (count_ <= 0) return;
  for (int i = 0; i < count_; i++) {
    // The height belongs to the slot, not to the text that moves into it.
    const float y = lines_[i].y;
    lines_[i] = lines_[i + 1];
    lines_[i].y = y;
  }
  std::memset(&lines_[count_], 0, sizeof(lines_[count_]));
  count_--;
  // The new first line has no line above it to share a sender with.
  if (count_ > 0) lines_[0].same_sender = 0;
  PlaceLines();
}

// Matches where Render starts the entry text, plus its width: with left 5 and edges 50 and 40, an
// empty line puts the cursor at 15.
void MpChat::UpdateCursor() {
  cursor_x_ = left_ + name_width_ - name_end_ + lines_[count_].text_width;
}

void MpChat::UpdateEntryButton() {
  if (!entry_button_) return;
  const char editing = entry_button_->TextEditIsTextBeingEdited();
  if (editing) {
    // The line grows and shrinks at its end only: the cursor stays there,
    // also when a new line has just emptied the field under it.
    entry_button_->TextEditSetCurrentlyBeingEditedText(lines_[count_].text);
    entry_button_->TextEditSetCursor(static_cast<EngInt32>(std::strlen(lines_[count_].text)));
  } else {
    entry_button_->TextEditSetText(lines_[count_].text);
  }
}

void MpChat::NumTextsUpdated() {
  if (!table_) return;
  const int last_shown = table_->GetLastDisplayedRow();
  const int rows = table_->GetNumRows();
  // Decided before the row count changes. With 10 rows, a last shown row of 8 or more makes the
  // table follow new lines; a player who has scrolled further up is left there.
  const char follow = rows == 0 || last_shown >= rows - 2;
  table_->SetEntryCallback(count_, 2, -2, TableEntryCB);
  table_->SetColumnWidthPercentage(0, 25);
  table_->SetColumnWidthPercentage(1, 75);
  table_->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
  table_->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  if (follow && count_ > 0) {
    const int before = table_->GetFirstDisplayedRow();
    // With 30 lines and 12 rows on display, row 18 comes first; fewer lines than rows would go
    // below zero and are held at 0.
    const int first = count_ - table_->GetNumDisplayedRows();
    table_->SetFirstRowDisplayed(first > 0 ? first : 0);
    if (table_->GetFirstDisplayedRow() != before && eng_main_program) eng_main_program->RenderNeededOnce();
  }
}

const char* MpChat::TableEntryCB(int row, int column, MWinTabPanel* table) {
  MpChat* chat = table ? static_cast<MpChat*>(table->GetContext(0)) : nullptr;
  if (!chat || row < 0 || row >= chat->count_) return "";
  const MpChatLine& line = chat->lines_[row];
  // The name is left blank under a line of the same sender, except in the first row.
  if (column == 0) return (row == 0 || !line.same_sender) ? line.name : "";
  if (column == 1) return line.text;
  return "";
}

const ColourRGBA* MpChat::TableColourCB(int row, int column, MWinTabPanel* table) {
  // One object serves all calls, so a result holds until the next call overwrites it.
  static ColourRGBA colour;
  MpChat* chat = table ? static_cast<MpChat*>(table->GetContext(0)) : nullptr;
  if (!chat || row < 0 || row >= chat->count_) return nullptr;
  const float* c = chat->LineColour(chat->lines_[row]);
  colour = {c[0], c[1], c[2], column == 0 ? 0.5f : 0.9f};
  return &colour;
}

const float* MpChat::LineColour(const MpChatLine& line) const {
  if (line.own) return mp_chat_own_colour;
  return line.alternate ? mp_chat_alternate_colour : mp_chat_other_colour;
}

// The entry line, at index count_, is refused like any other bad index. The pointer leads into
// lines_, so its text changes when lines move; copy it to keep it.
const char* MpChat::GetChatEntryName(int n) const {
  if (n < 0 || n >= count_) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  return lines_[n].name;
}

const char* MpChat::GetChatEntryText(int n) const {
  if (n < 0 || n >= count_) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  return lines_[n].text;
}

char MpChat::SetSize(float s) {
  // Written as a negated range so that a NaN is refused too.
  if (!(s >= 0.01f && s <= 1.0f)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The range 0.01 to 1 becomes 0.407 to 1.1, so 0.5 gives a factor of 0.75 and a line gap of
  // 13.5.
  size_factor_ = 0.7f * s + 0.4f;
  ResolutionChanged();
  return 1;
}

char MpChat::SetAlpha(float a) {
  if (!(a >= 0.01f && a <= 1.0f)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The weakest setting still leaves 0.406 of the strength, and 1 gives all of it.
  alpha_factor_ = 0.6f * a + 0.4f;
  return 1;
}

void MpChat::Tick() {
  if (line_changed_) {
    line_changed_ = 0;
    CheckIfLineTooLong();
    // Still full means there was no space to break at. The button may hold more than the line
    // does, so its text is set back to the stored one, with editing paused meanwhile.
    if (entry_length_ >= MP_CHAT_TEXT_CHARS && entry_button_) {
      const char editing = entry_button_->TextEditIsTextBeingEdited();
      if (editing) entry_button_->TextEditTurnOffEditing(0);
      entry_button_->TextEditSetText(lines_[count_].text);
      if (editing) entry_button_->TextEditTurnOnEditing(1);
      return;
    }
  }
  const double stay = stand_alone_ ? kFadeStandAlone : kFadeAttached;
  double next_due = 0;
  for (int i = 0; i < count_; i++) {
    MpChatLine& line = lines_[i];
    const double fade_start = line.time + stay;
    if (eng_main_current_time < fade_start) {
      // Keeps the earliest coming fade: a line stamped at 100 that stands alone is due at 125.
      if (next_due == 0 || fade_start < next_due) next_due = fade_start;
      continue;
    }
    line.alpha -= eng_main_frames_per_second;
    if (eng_main_program && stand_alone_) eng_main_program->RenderNeeded();
    if (line.alpha <= 0) {
      MoveTextsDown();
      NumTextsUpdated();
      // The removal has shifted the lines under the loop, so the remaining ones wait for the next
      // Tick.
      return;
    }
    // A line already fading needs the next tick at once; lines checked later are due after this
    // time and cannot push it back.
    next_due = eng_main_current_time;
  }
  if (next_due > 0) EngMainTickNeededBy(next_due);
  // The cursor throbs while the player types over the table.
  if (typing_ && stand_alone_ && eng_main_program) eng_main_program->RenderNeeded();
}

void MpChat::Render() {
  if (!IsThereSomethingToRender() || !font_ || !font_->IsCreated() || !eng_main_device) return;
  char prepared = 0;
  EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);
  eng_main_device->EnableBlendingType(0);
  Vector2d old_scale;
  font_->GetScale(&old_scale);
  // The same scale as in TextWidth, so that the measured widths fit what is drawn; the old one is
  // put back at the end.
  font_->SetScaleIncWidescreen(mp_chat_font_scale[0] * size_factor_, mp_chat_font_scale[1] * size_factor_);
  const float dx = mp_chat_font_shadow[0], dy = mp_chat_font_shadow[1];
  for (int i = 0; i < count_; i++) {
    const MpChatLine& line = lines_[i];
    if (line.y < -line_gap_) continue;
    const float a = line.alpha * alpha_factor_;
    const float* c = LineColour(line);
    const char show_name = i == 0 || !line.same_sender;
    // Each text is drawn twice: first in black, one unit right and down, then in colour on top.
    // The reverse order would darken the letters.
    font_->SetColour(0, 0, 0, 0.8f * a);
    if (show_name) font_->DrawStringAlign(left_ + dx + name_end_, line.y + dy, 2, 0, line.name, 0);
    font_->SetColour(0, 0, 0, 0.9f * a);
    font_->DrawStringAlign(left_ + dx + name_width_, line.y + dy, 0, 0, line.text, 0);
    font_->SetColour(c[0], c[1], c[2], 0.3f * a);
    if (show_name) font_->DrawStringAlign(left_ + name_end_, line.y, 2, 0, line.name, 0);
    font_->SetColour(c[0], c[1], c[2], 0.7f * a);
    font_->DrawStringAlign(left_ + name_width_, line.y, 0, 0, line.text, 0);
  }
  const MpChatLine& entry = lines_[count_];
  // An unsent text stays visible even when typing is off.
  if (typing_ || entry.text[0]) {
    const float a = alpha_factor_;
    const float x = left_ + name_width_ - name_end_;
    const float* c = mp_chat_own_colour;
    font_->SetColour(0, 0, 0, 0.8f * a);
    font_->DrawStringAlign(left_ + dx, entry_y_ + dy, 0, 0, ">", 0);
    font_->SetColour(0, 0, 0, 0.9f * a);
    font_->DrawStringAlign(x + dx, entry_y_ + dy, 0, 0, entry.text, 0);
    font_->SetColour(c[0], c[1], c[2], 0.3f);
    font_->DrawStringAlign(left_, entry_y_, 0, 0, ">", 0);
    font_->SetColour(c[0], c[1], c[2], 0.7f);
    font_->DrawStringAlign(x, entry_y_, 0, 0, entry.text, 0);
    if (typing_) {
      const float level = EngMiscThrobEffect(&throb_phase_, 4 * eng_main_frames_per_second, nullptr);
      // The fixed part of 0.2 keeps the cursor faintly visible when the throb level is 0.
      font_->SetColour(c[0], c[1], c[2], 0.2f + 0.5f * level);
      font_->DrawStringAlign(cursor_x_, entry_y_, 0, 0, "_", 0);
    }
  }
  // Colour, scale, blending and font preparation are put back, so that later drawing does not
  // inherit the chat's settings.
  font_->SetColour(1, 1, 1, 1);
  font_->SetScale(&old_scale);
  eng_main_device->DisableBlending();
  if (prepared) EngFontRestoreAfterDrawing();
}
