// The chat box of the lobby and of a network game: a short history of lines
// (a sender name and a text each) and the line the local player types.
//
// Two ways to use it, one instance each:
// - attached (the lobby screen): SetButtons gives it a two-column table that
//   lists the lines, a one-line text-entry button and a "Send" button; the
//   chat draws nothing itself;
// - stand-alone (the pre-game room and the game): it draws its lines top left
//   and the entry line at the bottom, and takes keys through
//   ProcessInput_Desktop (Space starts typing, Return sends, Escape discards,
//   Backspace (127) deletes, Down (247) drops the oldest line).
//
// It knows nothing of the network: a typed line goes to the send callback,
// and other players' lines come in through IncomingChatText. Their texts are
// copied bounded (a name up to 11 characters, a text wrapped into lines of up
// to 39) and only ever drawn as text.
//
// History lines fade after 25 s stand-alone, 300 s attached, on the engine
// clock. Main thread only.
#pragma once

#include "EngProgram.h"
#include "EngTypes.h"

class EngFont;
class MWin;
class MWinButton;
class MWinTabPanel;
class MpSounds;
struct MWinButtonCallbackInfo;

typedef void (*MP_CHAT_SEND_TEXT_CB)(const char* name, const char* text, void* context);

enum {
  MP_CHAT_SLOTS = 30,
  MP_CHAT_MAX_COUNT = 29,
  MP_CHAT_NAME_CHARS = 11,
  MP_CHAT_TEXT_CHARS = 39,
  MP_CHAT_ENTRY_BUTTON_CHARS = 43,
  MP_CHAT_KEY_RETURN = 13,
  MP_CHAT_KEY_ESCAPE = 27,
  MP_CHAT_KEY_DELETE = 127,
  MP_CHAT_KEY_DOWN = 247,
};

// One line: a history line or the entry line.
struct MpChatLine {
  char name[MP_CHAT_NAME_CHARS + 1];
  char text[MP_CHAT_TEXT_CHARS + 1];
  double time;
  float y;
  float alpha;
  unsigned char own;
  unsigned char alternate;
  unsigned char same_sender;
  float text_width;
};

// The line colours (red, green, blue) of own lines and of the two alternating
// senders.
extern const float mp_chat_own_colour[3];
extern const float mp_chat_alternate_colour[3];
extern const float mp_chat_other_colour[3];

class MpChat {
 public:
  // sounds: plays the chat sound for a new line (null: silent). The GUI
  // root is only for the handheld text popup, which the desktop never opens.
  MpChat(MpSounds* sounds, EngFont* font, MWin* mwin, char debug_level);
  ~MpChat();
  MpChat(const MpChat&) = delete;
  MpChat& operator=(const MpChat&) = delete;

  void Exit() { InitVars(); }
  // Stores the local player's name (up to 11 characters) unless keep_name is
  // set and a name exists; new_line empties the history and opens a fresh
  // entry line.
  void Setup(const char* name, char keep_name, char new_line);
  void ResolutionChanged();
  // Attaches the lobby screen's controls (each one given and shown); without
  // a table the chat is stand-alone.
  void SetButtons(MWinButton* table, MWinButton* entry, MWinButton* send);
  // 1 while a screen's controls are attached.
  char HasButtons() const { return table_ || entry_button_ || send_button_ ? 1 : 0; }
  void SetSendTextCB(MP_CHAT_SEND_TEXT_CB cb, void* context, char echo);
  // 1 when the button is the chat's send or entry button.
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info);
  // 1 when the key or character was taken (only with a player name set).
  char ProcessInput_Desktop(EngDesktopInputType type, EngInputParm1 key, EngInputParm2 parm);
  // Appends another player's (or an own echoed) text; null strings are
  // ignored. A text longer than a line is wrapped after a word into the
  // lines below (at most four; the rest is cut).
  void IncomingChatText(const char* name, const char* text, char own);

  void Tick();
  void Render();
  char IsThereSomethingToRender() const;
  char IsOn(char within) const;
  void TurnOn();
  void TurnOff();
  void ClearPlayerName() { player_name_[0] = 0; }
  char IsPlayerNameSet() const { return player_name_[0] != 0; }
  char IsTyping() const { return typing_; }

  int GetNumLines() const { return count_; }
  // History line n's sender and text; out of range "Does not exist." and null.
  const char* GetChatEntryName(int n) const;
  const char* GetChatEntryText(int n) const;
  const MpChatLine* GetLine(int n) const { return (n >= 0 && n <= count_) ? &lines_[n] : nullptr; }
  const char* GetEntryText() const { return lines_[count_].text; }
  float GetLineGap() const { return line_gap_; }
  // Where the stand-alone history starts (ratioed y, 0 by default: the top of
  // the screen); a screen whose window has a title bar starts it below.
  void SetTop(float top);
  float GetTop() const { return top_; }

  // s and a from 0.01 to 1, else "Bad parameters." and nothing changes.
  char SetSize(float s);
  char SetAlpha(float a);
  float GetSizeFactor() const { return size_factor_; }
  float GetAlphaFactor() const { return alpha_factor_; }
  char CreateGraphics() { return 1; }
  void DestroyGraphics() {}

  // The table's cell callbacks (the chat is the table's context).
  static const char* TableEntryCB(int row, int column, MWinTabPanel* table);
  static const struct ColourRGBA* TableColourCB(int row, int column, MWinTabPanel* table);

 private:
  void InitVars();
  // One history line of an incoming text (at most a line's characters).
  void AddLine(const char* name, const char* text, char own);
  void NewLine(char send);
  void KeyCB(int key);
  void KeyUCharCB(int c);
  // 1 when the entry line is full and could not be wrapped.
  char CheckIfLineTooLong();
  void EntryButtonCB(MWinButtonCallbackInfo* info);
  void SendButtonCB();
  void MoveTextsDown();
  void PlaceLines();
  void NumTextsUpdated();
  void UpdateEntryButton();
  void UpdateCursor();
  float TextWidth(const char* text) const;
  const float* LineColour(const MpChatLine& line) const;
  void SetEntryText(const char* text);

  MpSounds* sounds_;
  EngFont* font_;
  char debug_level_;
  char* popup_buffer_ = nullptr;  // the handheld popup entry's text (unused on the desktop)
  MP_CHAT_SEND_TEXT_CB send_cb_;
  void* send_context_;
  char echo_;
  char typing_;
  double typing_stopped_time_;
  MpChatLine lines_[MP_CHAT_SLOTS];
  int count_;
  int entry_length_;
  char line_changed_;
  float left_, top_, line_gap_, name_width_, name_end_, cursor_x_, entry_y_;
  char player_name_[MP_CHAT_NAME_CHARS + 1];
  MWinTabPanel* table_;
  MWinButton* entry_button_;
  MWinButton* send_button_;
  char stand_alone_;
  float widest_text_, total_height_;
  float size_factor_, alpha_factor_;
  float throb_phase_;
};
