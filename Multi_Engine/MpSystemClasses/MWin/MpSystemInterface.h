// The lobby overlay: the main thread's face of the lobby client. It draws a
// small overlay in the bottom-right corner of every screen while the player
// is logged in: a status box with the online icon and the number of players
// online, a drop-up menu ("Show Players", "Options", "Logout"), the box of an
// incoming join or game request with "Accept" and "Reject", a one- or
// two-line message box and a column of fading notices about players coming
// online or going offline. It takes pointer moves and clicks for them.
//
// The lobby client runs on the lobby thread and never touches the GUI: it
// posts what changed into the overlay's mailbox (MpsiMailbox, any thread,
// under its own lock; texts are copied bounded). Once per frame Tick takes
// the posted requests on the main thread and carries them out in a fixed
// order. What the overlay asks of the lobby (its state, the pending request,
// accepting it, the menu's actions, the lobby screen's buttons) goes through
// the hooks of MpsiLobbyLink, which the lobby connection manager fills in.
//
// Timing runs on the engine clock. Main thread only, except the mailbox.
#pragma once

#include <mutex>

#include "EngMath.h"
#include "EngTypes.h"
#include "MpOverlayRules.h"

class EngFont;
class EngTexture;
class MWin;

enum {
  MPSI_MAX_LIST_TEXTS = 10,
  MPSI_STATUS_TEXT_SIZE = 512,
  MPSI_MESSAGE_LINE_SIZE = 30,
};

// What the lobby client posts; each request is a flag, texts copied with it.
struct MpsiRequests {
  char changed = 0;
  char init = 0, relayout = 0, message_off = 0, buttons = 0, buttons_tables = 0, status = 0;
  char players_list = 0, games_list = 0, game_details = 0, show = 0, show_on = 0, show_at_once = 0;
  char message = 0, reset = 0, exit = 0;
  char status_text[MPSI_STATUS_TEXT_SIZE] = {0};
  char message_lines[2][MPSI_MESSAGE_LINE_SIZE] = {{0}, {0}};
  char message_two_lines = 0;
  struct ListText {
    char name[64];
    char country[3];
    char platform;
    char online;
  } list_texts[MPSI_MAX_LIST_TEXTS];
  int num_list_texts = 0;
};

// The lobby client's side of the overlay: posting is safe from any thread.
class MpsiMailbox {
 public:
  void PostInit();
  void PostRelayout();
  void PostTurnOffMessage();
  void PostUpdateButtons(char update_tables);
  void PostStatusText(const char* text);
  void PostUpdatePlayersList();
  void PostUpdateLobbyGamesList();
  void PostUpdateLobbyGameDetails();
  void PostShowButton(char show, char at_once);
  // Up to 10 wait; more are dropped.
  void PostListText(const char* name, const char* country, char platform, char online);
  // second null: a one-line message (split when long).
  void PostMessage(const char* first, const char* second);
  void PostReset();
  void PostExit();
  // Takes the posted requests and clears the mailbox.
  MpsiRequests Take();

 private:
  std::mutex mutex_;
  MpsiRequests requests_;
};

// What the overlay asks of the lobby; unset hooks answer 0 or do nothing.
struct MpsiLobbyLink {
  void* context = nullptr;
  // The lobby client exists and has left state UNSET (1 logging in, 2 idle or later).
  int (*state)(void* context) = nullptr;
  char (*logged_in)(void* context) = nullptr;
  int (*players_online)(void* context) = nullptr;
  // The pending connection request, when there is one: the requester's name,
  // country code and platform, and whether it asks to join our game.
  char (*request)(void* context, const char** name, const char** country, char* platform, char* joins_game) = nullptr;
  void (*accept_or_reject)(void* context, char accept) = nullptr;
  void (*show_players)(void* context) = nullptr;
  void (*show_options)(void* context) = nullptr;
  void (*logout)(void* context) = nullptr;
  // The lobby screen's buttons and tables (first flag: fetch the players list
  // again soon; second: rebuild the tables).
  void (*update_buttons)(void* context, char refresh_soon, char update_tables) = nullptr;
  void (*update_tables)(void* context, char players, char games, char details) = nullptr;
  void (*set_status_text)(void* context, const char* text) = nullptr;
  // Draws a country flag or a platform icon into a rectangle (ratioed units).
  void (*draw_flag)(void* context, const char* country, float x, float y, float w, float h, float alpha) = nullptr;
  void (*draw_platform)(void* context, char platform, float x, float y, float w, float h, float alpha) = nullptr;
  // A popup is up: the overlay leaves input alone and draws nothing.
  char (*popup_is_on)(void* context) = nullptr;
};

class MpSystemInterface {
 public:
  // name: the prefix of the log lines (default "MPSI").
  MpSystemInterface(const MpsiLobbyLink& link, const char* name, char debug_level);
  ~MpSystemInterface();
  MpSystemInterface(const MpSystemInterface&) = delete;
  MpSystemInterface& operator=(const MpSystemInterface&) = delete;

  MpsiMailbox* GetMailbox() { return &mailbox_; }

  // Settings (before the first layout): the show-number option byte (read
  // at every render), the font, the GUI root and the overlay picture's file.
  void SetShowNumberOption(const EngUInt8* option) { show_number_ = option; }
  void SetFont(EngFont* font) { font_ = font; }
  void SetMWin(MWin* mwin) { mwin_ = mwin; }
  void SetTextureFile(const char* file);
  void SetFading(char enabled, float minimum, float maximum);

  // Recomputes the layout and accepts list texts from now on.
  void Setup();
  char CreateGraphics(char forced, const char* file);
  void DestroyGraphics();
  void UpdateRenderVariables();
  void Tick();
  void Render();
  char IsThereSomethingToRender() const;
  char ProcessInput(int type, float parm1, float parm2);
  void MoveMouse(float x, float y);  // window pixels
  char MouseButtonPressed(char down);
  void Exit();

  void AddListText(const char* name, const char* country, char platform, char online);
  void SetMessage(const char* first, const char* second);
  void TurnOffMessage();
  void ShowButton(char show, char at_once);
  void SetTransparency(float alpha);

  // State for tests and the lobby screen.
  int GetNumListTexts() const { return num_list_texts_; }
  const char* GetListName(int n) const { return n >= 0 && n < num_list_texts_ ? list_[n].name : nullptr; }
  float GetListAlpha(int n) const { return n >= 0 && n < num_list_texts_ ? list_[n].alpha : 0; }
  int GetListState(int n) const { return n >= 0 && n < num_list_texts_ ? list_[n].state : -1; }
  char IsMessageShown() const { return message_shown_; }
  const char* GetMessageLine(int n) const { return n == 0 ? message_[0] : message_[1]; }
  char IsMenuOpen() const { return menu_open_; }
  float GetAlpha() const { return alpha_; }
  int GetFadeState() const { return fade_state_; }
  const char* GetNumberText() const { return number_text_; }
  char IsConnectionRequestShown() const;
  // The ratioed rectangles of the status box, a menu button (0 Show Players,
  // 1 Options, 2 Logout) and the request box's buttons (0 Accept, 1 Reject).
  Dimension GetStatusBox() const { return status_box_; }
  Dimension GetMenuButton(int n) const { return menu_[n < 0 ? 0 : n > 2 ? 2 : n]; }
  Dimension GetRequestButton(int n) const { return n == 0 ? accept_ : reject_; }

 private:
  struct ListRow {
    char name[20];
    char country[3];
    char platform;
    char online;
    int state;  // 0 fading in, 1 shown, 2 fading out
    double time;
    float alpha;
    float width;
  };
  void InitVars();
  void Apply(const MpsiRequests& r);
  void TickListTexts();
  void TickFade();
  char RequestPending(const char** name, const char** country, char* platform, char* joins) const;
  int LobbyState() const { return link_.state ? link_.state(link_.context) : 0; }
  char LoggedIn() const { return link_.logged_in && link_.logged_in(link_.context); }
  char PopupIsOn() const { return link_.popup_is_on && link_.popup_is_on(link_.context); }
  void DrawBox(const Dimension& d, float alpha) const;
  void DrawButton(const Dimension& d, char highlighted, float alpha) const;
  void Redraw() const;

  MpsiLobbyLink link_;
  MpsiMailbox mailbox_;
  char name_[32];
  char debug_level_;
  char set_up_ = 0;
  const EngUInt8* show_number_ = nullptr;
  EngFont* font_ = nullptr;
  MWin* mwin_ = nullptr;
  char texture_file_[128] = {0};
  EngTexture* texture_ = nullptr;
  char layout_valid_ = 0;
  char fading_ = 1;
  float min_alpha_ = 0.3f, max_alpha_ = 0.8f;
  int fade_state_ = 0;
  float alpha_ = 0;
  double hold_until_ = 0;
  ListRow list_[MPSI_MAX_LIST_TEXTS];
  int num_list_texts_ = 0;
  char message_[2][MPSI_MESSAGE_LINE_SIZE] = {{0}, {0}};
  char message_shown_ = 0;
  double message_time_ = 0;
  char menu_open_ = 0, pressed_inside_ = 0;
  char hover_menu_[3] = {0, 0, 0};
  char hover_accept_ = 0, hover_reject_ = 0, hover_box_ = 0;
  float mouse_x_ = -1, mouse_y_ = -1;
  char number_text_[32] = {0};
  int number_made_from_ = -2;
  Dimension status_box_{}, icon_{}, request_box_{}, accept_{}, reject_{}, message_box_{};
  Dimension menu_[3]{};
};
