/*
 * Runs the lobby overlay in the bottom right corner: a status box, notices, a message, a
 * connection request and a small menu. MpsiMailbox collects requests under a mutex; Tick takes
 * them as one batch, Apply carries them out, and the timers for notices, fading and the message
 * then advance. The overlay's own fields have no lock, so ticking, drawing and input belong on one
 * thread. Render and the mouse methods share the rectangles laid out by UpdateRenderVariables,
 * which needs the font, the GUI root and the texture file name first. The lobby is reached through
 * the optional function pointers of link_.
 */
#include "MpSystemInterface.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWinSeam.h"

namespace {

const float kW = 640, kH = 480;
const float kBoxHeight = 24;
// Seconds: a notice's stay after fading in, a message's whole time, and the status box's stay
// before it fades out.
const double kListHold = 3, kMessageSeconds = 4, kFadeHold = 5;
// Texture cells of the overlay picture.
const float kBoxCell[4] = {0.01f, 0.01f, 0.49f, 0.49f};
const float kButtonCell[4] = {0.01f, 0.501f, 0.49f, 0.624f};
// Both button cells are 0.123 high, so the corner fractions given in DrawButton fit either.
const float kButtonLitCell[4] = {0.01f, 0.626f, 0.49f, 0.749f};
const float kIconCell[4] = {0.0f, 0.75f, 0.25f, 1.0f};
const ColourRGBA kNumberColour = {0.7f, 0.6f, 0.4f, 1.0f};
const ColourRGBA kTextColour = {0.9f, 0.9f, 0.9f, 1.0f};
const ColourRGBA kOnlineColour = {0.1f, 0.9f, 0.2f, 1.0f};
const ColourRGBA kOfflineColour = {0.7f, 0.1f, 0.1f, 1.0f};
const char* const kMenuTexts[3] = {"Show Players", "Options", "Logout"};


// Falls back to 1 while the window's ratio is not positive, so that no width collapses to zero.
float Ratio() { return eng_main_window_x_widescreen_ratio > 0 ? eng_main_window_x_widescreen_ratio : 1; }

bool Inside(const Dimension& d, float x, float y) {
  // The right and bottom edges are outside, so touching rectangles such as the stacked menu
  // entries cannot both claim a point.
  return x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height;
}

// A nine-part box of a texture cell: corners of cw x ch units taking fu x fv
// of the texture.
void DrawNinePart(EngTexture* t, const float cell[4], const Dimension& d, float cw, float ch, float fu, float fv,
                  float alpha) {
  t->SetTextureCoordinates(cell[0], cell[1], cell[2], cell[3]);
  t->SetColour(1, 1, 1, alpha);
  t->PositionRatioed(d.x, d.y, d.width, d.height);
  t->DrawInParts(cw, ch, fu, fv, 1);
  // All parts of the overlay draw from one texture object, so the cell and the tint are put back
  // after use.
  t->RestoreTexCoordinates();
  t->RestoreColourAndAlpha();
}

}  // namespace

// ---- the mailbox

void MpsiMailbox::PostInit() {
  std::lock_guard<std::mutex> lock(mutex_);
  // As in the other posts, changed is what makes Tick call Apply. These flags do not count: two
  // equal posts before a Take are carried out once.
  requests_.init = requests_.changed = 1;
}

void MpsiMailbox::PostRelayout() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.relayout = requests_.changed = 1;
}

void MpsiMailbox::PostTurnOffMessage() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.message_off = requests_.changed = 1;
}

void MpsiMailbox::PostUpdateButtons(char update_tables) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.buttons = requests_.changed = 1;
  // Only ever set here, so a later post without tables does not cancel an earlier one that asked
  // for them.
  if (update_tables) requests_.buttons_tables = 1;
}

void MpsiMailbox::PostStatusText(const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One slot holds the text: of several posts between two ticks, the last one is shown.
  EngSafeStrcpy(requests_.status_text, text, MPSI_STATUS_TEXT_SIZE);
  requests_.status = requests_.changed = 1;
}

void MpsiMailbox::PostUpdatePlayersList() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.players_list = requests_.changed = 1;
}

void MpsiMailbox::PostUpdateLobbyGamesList() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.games_list = requests_.changed = 1;
}

void MpsiMailbox::PostUpdateLobbyGameDetails() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.game_details = requests_.changed = 1;
}

void MpsiMailbox::PostShowButton(char show, char at_once) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.show = requests_.changed = 1;
  requests_.show_on = show;
  requests_.show_at_once = at_once;
}

void MpsiMailbox::PostListText(const char* name, const char* country, char platform, char online) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A full batch drops the new notice, whereas AddListText makes room by dropping the row at the
  // front.
  if (requests_.num_list_texts >= MPSI_MAX_LIST_TEXTS) return;
  MpsiRequests::ListText& t = requests_.list_texts[requests_.num_list_texts++];
  EngSafeStrcpy(t.name, name, sizeof(t.name));
  EngSafeStrcpy(t.country, country, sizeof(t.country));
  t.platform = platform;
  t.online = online;
  requests_.changed = 1;
}

void MpsiMailbox::PostMessage(const char* first, const char* second) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (second) {
    EngSafeStrcpy(requests_.message_lines[0], first, MPSI_MESSAGE_LINE_SIZE);
    EngSafeStrcpy(requests_.message_lines[1], second, MPSI_MESSAGE_LINE_SIZE);
    // Records that the caller chose the line break, so Apply passes the second line on even when
    // it is empty.
    requests_.message_two_lines = 1;
  } else {
    // A one-line message keeps its whole text (up to 59 characters) for the split.
    char whole[2 * MPSI_MESSAGE_LINE_SIZE];
    EngSafeStrcpy(whole, first, sizeof(whole));
    MpOverlaySplitMessage(whole, requests_.message_lines[0], requests_.message_lines[1]);
    requests_.message_two_lines = 0;
  }
  requests_.message = requests_.changed = 1;
}

void MpsiMailbox::PostReset() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.reset = requests_.changed = 1;
}

void MpsiMailbox::PostExit() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.exit = requests_.changed = 1;
}

// Copying and clearing under one lock puts each post in either this batch or the next. The work is
// done later on the copy, so callbacks may post again without blocking on the mutex, which cannot
// be locked twice by one thread.
MpsiRequests MpsiMailbox::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  MpsiRequests taken = requests_;
  requests_ = MpsiRequests();
  return taken;
}

// ---- the overlay

MpSystemInterface::MpSystemInterface(const MpsiLobbyLink& link, const char* name, char debug_level)
    : link_(link), debug_level_(debug_level) {
  EngSafeStrcpy(name_, name && name[0] ? name : "MPSI", sizeof(name_));
  InitVars();
}

MpSystemInterface::~MpSystemInterface() { DestroyGraphics(); }

// Clears what is on show and the mouse state. The texture, its file name, the fading limits and
// link_ stay as they are.
void MpSystemInterface::InitVars() {
  num_list_texts_ = 0;
  message_shown_ = 0;
  message_[0][0] = message_[1][0] = 0;
  menu_open_ = pressed_inside_ = 0;
  hover_menu_[0] = hover_menu_[1] = hover_menu_[2] = 0;
  hover_accept_ = hover_reject_ = hover_box_ = 0;
  fade_state_ = 0;
  alpha_ = fading_ ? min_alpha_ : max_alpha_;
  hold_until_ = 0;
  // Render compares this with -1 for a hidden number or with the player count, so -2 forces the
  // text to be made at the next drawing.
  number_made_from_ = -2;
}

void MpSystemInterface::SetTextureFile(const char* file) { EngSafeStrcpy(texture_file_, file, sizeof(texture_file_)); }

// Sets the limits only: alpha_ keeps its value until a fade, ShowButton or InitVars moves it.
void MpSystemInterface::SetFading(char enabled, float minimum, float maximum) {
  fading_ = enabled;
  min_alpha_ = minimum;
  max_alpha_ = maximum > 0 ? maximum : 1;
}

// set_up_ records that this has run, and lets AddListText accept notices. Whether the layout
// worked is kept apart in layout_valid_, which Render and ProcessInput test.
void MpSystemInterface::Setup() {
  UpdateRenderVariables();
  set_up_ = 1;
}

// Forced loads the named file anew and answers 0 on failure. Unforced loads only a missing texture
// and answers 1 even without a file name or after a failed load; the overlay then stays undrawn
// because texture_ is null.
char MpSystemInterface::CreateGraphics(char forced, const char* file) {
  if (forced) {
    if (!file || !file[0]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No texture filename specified");
      return 0;
    }
    SetTextureFile(file);
    // The old texture goes before the new one is tried, so a failed forced load leaves none.
    DestroyGraphics();
  } else if (texture_ || !texture_file_[0]) {
    return 1;
  }
  texture_ = new EngTexture("MpsiOverlay");
  if (!texture_->LoadFromFile(texture_file_, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, forced ? "Could not create texture (forced)" : "Could not create texture");
    delete texture_;
    // The null makes the drawing tests fail and lets a later unforced call try again.
    texture_ = nullptr;
    return forced ? 0 : 1;
  }
  return 1;
}

void MpSystemInterface::DestroyGraphics() {
  delete texture_;
  // With the pointer null a second call does nothing, so the destructor may follow Exit.
  texture_ = nullptr;
}

// Lays the rectangles out from the corner at 640, 480. They are stored, so this must run again
// when the font, the number option or the window's ratio changes; PostRelayout asks for that.
void MpSystemInterface::UpdateRenderVariables() {
  if (!font_ || !mwin_ || !texture_file_[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    layout_valid_ = 0;
    return;
  }
  layout_valid_ = 1;
  const float r = Ratio();
  const float sx = r, sy = 1;
  const char number = show_number_ && *show_number_;
  // At ratio 1 the box with a number is 60 wide from x 580 with the icon at 613; without one it is
  // 37 wide from 603 with the icon centred at 610.5.
  const float width = number ? 40 * r + 20 * sx : 37 * r;
  status_box_ = {kW - width, kH - kBoxHeight, width, kBoxHeight};
  const float icon_x = number ? status_box_.x + 13 * r + 20 * sx : status_box_.x + (width - 22 * r) / 2;
  icon_ = {icon_x, status_box_.y + 4, 22 * r, 16};
  Vector2d old;
  font_->GetScale(&old);
  font_->SetScaleIncWidescreen(1, 1);
  // Measured with a run of capitals and not the actual name, so the request box and its buttons
  // keep one size whoever asks.
  const float request_w = font_->GetStringWidth("HHHHHHHHHHHHHHHHHHH") + 15 * r + 20;
  const float menu_w = font_->GetStringWidth("Show Players") + 15 * r;
  font_->SetScale(&old);
  request_box_ = {kW - request_w, kH - kBoxHeight - 100 * sy, request_w, 100 * sy};
  // At ratio 1 this leaves a gap of 10 between the two buttons and 15 outside each of them.
  const float bw = request_w / 2 - 20 * r, cx = request_box_.x + request_w / 2;
  accept_ = {cx - 5 * r - bw, request_box_.y + 60 * sy, bw, 30 * sy};
  reject_ = {cx + 5 * r, request_box_.y + 60 * sy, bw, 30 * sy};
  // Entry 0 is the lowest: the tops are at y 431, 406 and 381. MoveMouse relies on entry 2 being
  // the highest.
  for (int i = 0; i < 3; i++) menu_[i] = {kW - menu_w, kH - kBoxHeight - (i + 1) * 25 * sy, menu_w, 25 * sy};
  if (fading_) fade_state_ = 1;
  Redraw();
}

void MpSystemInterface::Redraw() const {
  if (eng_main_program) eng_main_program->RenderNeededOnce();
}

void MpSystemInterface::Tick() {
  // Requests go first, so a message posted since the last tick is timed from this one. While it
  // waits, the deadline is announced so that a tick comes in time to remove it.
  const MpsiRequests r = mailbox_.Take();
  if (r.changed) Apply(r);
  TickListTexts();
  TickFade();
  if (message_shown_) {
    if (eng_main_current_time >= message_time_ + kMessageSeconds) {
      TurnOffMessage();
    } else {
      MWinSeamTickNeededBy(message_time_ + kMessageSeconds);
    }
  }
}

// Carries a batch out in this fixed order, whatever the order of the posts. A turn-off therefore
// acts on the old message and spares a new one from the same batch, while a reset hides the new
// one too.
void MpSystemInterface::Apply(const MpsiRequests& r) {
  // A relayout in the same batch cancels the init, so the notices and message on show survive it.
  if (r.init && !r.relayout) InitVars();
  if (r.relayout) UpdateRenderVariables();
  if (r.message_off) TurnOffMessage();
  if (r.buttons && link_.update_buttons) link_.update_buttons(link_.context, 0, r.buttons_tables);
  if (r.status && link_.set_status_text) link_.set_status_text(link_.context, r.status_text);
  if ((r.players_list || r.games_list || r.game_details) && link_.update_tables)
    link_.update_tables(link_.context, r.players_list, r.games_list, r.game_details);
  if (r.show) ShowButton(r.show_on, r.show_at_once);
  // Runs from the last post to the first: with an empty list, posts A, B, C are added as C, B, A,
  // so C takes the lowest row and counts down first.
  for (int i = r.num_list_texts - 1; i >= 0; i--) {
    const MpsiRequests::ListText& t = r.list_texts[i];
    AddListText(t.name, t.country, t.platform, t.online);
  }
  // With a null second line SetMessage splits the first again. That changes nothing here, as a
  // line left by the earlier split has at most 29 characters.
  if (r.message) SetMessage(r.message_lines[0], r.message_two_lines || r.message_lines[1][0] ? r.message_lines[1] : nullptr);
  if (r.reset) {
    hover_menu_[0] = hover_menu_[1] = hover_menu_[2] = 0;
    hover_accept_ = hover_reject_ = hover_box_ = 0;
    message_shown_ = 0;
  }
  // Must stay last, since Exit replaces link_, which the steps above call through.
  if (r.exit) Exit();
}

void MpSystemInterface::AddListText(const char* name, const char* country, char platform, char online) {
  if (!set_up_) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "MPSI > Ignoring as not setup yet.");
    return;
  }
  if (num_list_texts_ >= MPSI_MAX_LIST_TEXTS) {
    // Rows are moved and zeroed as raw bytes, here and in TickListTexts, so ListRow must remain
    // plain data without owning members.
    std::memmove(&list_[0], &list_[1], sizeof(ListRow) * (MPSI_MAX_LIST_TEXTS - 1));
    num_list_texts_--;
  }
  ListRow& row = list_[num_list_texts_++];
  // Zeroing also sets state and alpha to 0, which is the start of the fade in.
  std::memset(&row, 0, sizeof(row));
  MpOverlayListName(name, row.name);
  EngSafeStrcpy(row.country, country, 2 + 1);
  row.platform = platform;
  row.online = online ? 1 : 0;
  // Used for the row's box if the name cannot be measured. The width is taken once, here, and not
  // again after a relayout.
  row.width = 100;
  if (font_ && layout_valid_) {
    Vector2d old;
    font_->GetScale(&old);
    font_->SetScaleIncWidescreen(1, 1);
    row.width = font_->GetStringWidth(row.name);
    font_->SetScale(&old);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup ok");
  }
  if (fading_) fade_state_ = 1;
  Redraw();
}

// Moves each row through state 0 (fading in), 1 (holding) and 2 (fading out, then removed). step
// is the change of alpha in one tick.
void MpSystemInterface::TickListTexts() {
  const double now = eng_main_current_time;
  const float step = eng_main_frames_per_second;
  char oldest_holding = 1;
  for (int i = 0; i < num_list_texts_; i++) {
    ListRow& row = list_[i];
    if (row.state == 0) {
      row.alpha += step;
      if (row.alpha >= 1) {
        row.alpha = 1;
        row.state = 1;
        row.time = now + kListHold;
      }
      Redraw();
    } else if (row.state == 1) {
      // Only the oldest holding row counts down; the younger ones wait.
      if (!oldest_holding) {
        // A waiting row's end is kept at least a second ahead, so rows leave one after another. If
        // the first goes at 10.0 and the second was due at 10.2, the second is moved to 11.0.
        if (row.time < now + 1) row.time = now + 1;
      } else if (now >= row.time) {
        row.state = 2;
      } else {
        MWinSeamTickNeededBy(row.time);
      }
      oldest_holding = 0;
    } else if (row.state == 2) {
      row.alpha -= step;
      Redraw();
      if (row.alpha <= 0) {
        std::memmove(&list_[i], &list_[i + 1], sizeof(ListRow) * (num_list_texts_ - i - 1));
        num_list_texts_--;
        // The rows behind have just moved down one index, so the loop ends here and they take
        // their turn on the next tick.
        return;
      }
    }
  }
  if (num_list_texts_ > 0 && eng_main_program) eng_main_program->RenderNeeded();
}

// fade_state_ is 1 while rising, -1 while falling and 0 at rest. A rise runs to its end before
// anything else is looked at, then starts the hold; a fall goes at half the speed.
void MpSystemInterface::TickFade() {
  if (!fading_) return;
  const double now = eng_main_current_time;
  const float step = eng_main_frames_per_second;
  if (fade_state_ == 1) {
    alpha_ += step;
    if (alpha_ >= max_alpha_) {
      alpha_ = max_alpha_;
      fade_state_ = 0;
      hold_until_ = now + kFadeHold;
    }
    Redraw();
    return;
  }
  // Anything on show, or the pointer over the status box, keeps the overlay visible.
  const char busy = num_list_texts_ > 0 || message_shown_ || IsConnectionRequestShown() || menu_open_ ||
                    Inside(status_box_, mouse_x_, mouse_y_);
  if (busy) {
    // At full strength the hold is renewed on each busy tick, so the 5 seconds count from the last
    // of them. Below it, even in the middle of a fall, the box starts to rise.
    if (alpha_ < max_alpha_) fade_state_ = 1;
    else hold_until_ = now + kFadeHold;
    return;
  }
  if (fade_state_ == 0) {
    // A hold_until_ of 0 means no hold is running, so a box that has faded out rests at the
    // minimum and does not start to fall again.
    if (hold_until_ > 0 && now >= hold_until_) fade_state_ = -1;
    else if (hold_until_ > 0) MWinSeamTickNeededBy(hold_until_);
  } else if (fade_state_ == -1) {
    alpha_ -= step / 2;
    Redraw();
    if (alpha_ <= min_alpha_) {
      alpha_ = min_alpha_;
      fade_state_ = 0;
      hold_until_ = 0;
    }
  }
}

// At once jumps to a limit and restarts the hold. Otherwise only the direction is set and TickFade
// moves alpha_, which it does only with fading on.
void MpSystemInterface::ShowButton(char show, char at_once) {
  if (at_once) {
    alpha_ = show ? max_alpha_ : min_alpha_;
    fade_state_ = 0;
    hold_until_ = eng_main_current_time + kFadeHold;
  } else {
    fade_state_ = show ? 1 : -1;
  }
  Redraw();
}

void MpSystemInterface::SetTransparency(float alpha) {
  // The value becomes the upper limit too, so later fades rise to it and not to the earlier
  // maximum.
  max_alpha_ = alpha;
  alpha_ = alpha < min_alpha_ ? min_alpha_ : alpha;
  fade_state_ = 0;
  hold_until_ = eng_main_current_time + kFadeHold;
}

// A new message replaces the one on show and starts its 4 seconds again. Until it ends, MoveMouse
// and MouseButtonPressed ignore the mouse.
void MpSystemInterface::SetMessage(const char* first, const char* second) {
  if (second) {
    EngSafeStrcpy(message_[0], first, MPSI_MESSAGE_LINE_SIZE);
    EngSafeStrcpy(message_[1], second, MPSI_MESSAGE_LINE_SIZE);
  } else {
    MpOverlaySplitMessage(first, message_[0], message_[1]);
  }
  if (debug_level_ >= 2) DebugInfo("%s > Message: [%s] [%s]", name_, message_[0], message_[1]);
  message_shown_ = 1;
  message_time_ = eng_main_current_time;
  if (fading_) fade_state_ = 1;
  Redraw();
}

void MpSystemInterface::TurnOffMessage() {
  message_shown_ = 0;
  Redraw();
}

// The link's answers pass through locals that start empty, so the outputs are set even without a
// callback, and the texts are then "" and not null. Any output may be null when the caller wants
// only the yes or no.
char MpSystemInterface::RequestPending(const char** name, const char** country, char* platform, char* joins) const {
  const char* n = nullptr;
  const char* c = nullptr;
  char p = 0, j = 0;
  const char pending = link_.request && link_.request(link_.context, &n, &c, &p, &j);
  if (name) *name = n ? n : "";
  if (country) *country = c ? c : "";
  if (platform) *platform = p;
  if (joins) *joins = j;
  return pending;
}

// Leaves menu_open_ out of account, so the mouse methods add that test themselves: an open menu
// covers the request.
char MpSystemInterface::IsConnectionRequestShown() const {
  return LoggedIn() && texture_ && !message_shown_ && LobbyState() >= 2 && RequestPending(nullptr, nullptr, nullptr, nullptr);
}

char MpSystemInterface::IsThereSomethingToRender() const {
  // A message is drawn even when not logged in; the rest needs the login.
  return !PopupIsOn() && texture_ && (LoggedIn() || message_shown_);
}

void MpSystemInterface::DrawBox(const Dimension& d, float alpha) const {
  if (d.width <= 0 || d.height <= 0) return;
  DrawNinePart(texture_, kBoxCell, d, 12, 12, 0.18f, 0.18f, alpha);
}

void MpSystemInterface::DrawButton(const Dimension& d, char highlighted, float alpha) const {
  DrawNinePart(texture_, highlighted ? kButtonLitCell : kButtonCell, d, 4, 3, 0.08f, 0.04f, alpha);
}

// Chooses one mode, then makes two passes with it: the pictures inside the 2D section, the texts
// afterwards. MpSystemInterface's alpha_ fades only the status box, its icon and its number;
// notices have their own alpha and the other boxes are opaque.
void MpSystemInterface::Render() {
  if (!IsThereSomethingToRender() || !eng_main_device || !layout_valid_) return;
  const int online = link_.players_online ? link_.players_online(link_.context) : 0;
  const char show_number = show_number_ && *show_number_;
  const int made_from = show_number ? online : -1;
  // The text is made again only when the count or the option has changed since the last drawing.
  if (made_from != number_made_from_) {
    MpOverlayNumberText(show_number, online, number_text_);
    number_made_from_ = made_from;
  }
  const int state = LobbyState();
  const float sy = 1, r = Ratio();
  const char* name = nullptr;
  const char* country = nullptr;
  char platform = 0, joins = 0;
  // What the corner shows above the status box: a message wins over a
  // request, a request over the open menu; the notices only when none is up.
  enum { kNotices, kMessage, kRequest, kMenu } mode = kNotices;
  if (message_shown_) mode = kMessage;
  else if (!menu_open_ && state >= 2 && RequestPending(&name, &country, &platform, &joins)) mode = kRequest;
  else if (menu_open_) mode = kMenu;
  auto row_area = [&](int i) {
    const float h = 25 * sy;
    // At ratio 1 a name 80 wide gives a row 155 wide from x 485; row 0 has its top at 431. Both
    // passes use this, so box and text stay together.
    const float w = 15 * r + 60 + list_[i].width;
    return Dimension{kW - w, kH - kBoxHeight - (i + 1) * h, w, h};
  };
  const char has_font = font_ && font_->IsCreated();
  Vector2d old_scale = {1, 1};
  if (has_font) {
    font_->GetScale(&old_scale);
    font_->SetScaleIncWidescreen(1, 1);
  }
  if (mode == kMessage && has_font) {
    const float w1 = font_->GetStringWidth(message_[0]), w2 = font_->GetStringWidth(message_[1]);
    // Measured at each drawing because the text varies: the longer line plus 25 at ratio 1.
    const float w = (w1 > w2 ? w1 : w2) + 15 * r + 10;
    const float h = (message_[1][0] ? 50.0f : 30.0f) * sy;
    message_box_ = {kW - w, kH - kBoxHeight - h, w, h};
  }

  // The boxes, buttons and icons, drawn from the overlay picture.
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  eng_main_device->EnableBlendingType(0);
  if (alpha_ > 0) DrawBox(status_box_, alpha_);
  if (mode == kNotices) {
    for (int i = 0; i < num_list_texts_; i++) DrawBox(row_area(i), list_[i].alpha);
  }
  // The status box is drawn offline as well; the icon needs a lobby state of 1 or more.
  if (state >= 1 && alpha_ > 0) {
    texture_->SetTextureCoordinates(kIconCell[0], kIconCell[1], kIconCell[2], kIconCell[3]);
    texture_->SetColour(1, 1, 1, alpha_);
    texture_->PositionRatioed(icon_.x, icon_.y, icon_.width, icon_.height);
    texture_->Draw();
    texture_->RestoreTexCoordinates();
    texture_->RestoreColourAndAlpha();
  }
  if (mode == kMessage) {
    DrawBox(message_box_, 1);
  } else if (mode == kRequest) {
    DrawBox(request_box_, 1);
    DrawButton(accept_, hover_accept_, 1);
    DrawButton(reject_, hover_reject_, 1);
    if (link_.draw_platform)
      link_.draw_platform(link_.context, platform, request_box_.x + 10, request_box_.y + 3, 30, 30, 1);
    if (link_.draw_flag)
      link_.draw_flag(link_.context, country, request_box_.x + request_box_.width - 40, request_box_.y + 3, 30, 30, 1);
  } else if (mode == kMenu) {
    for (int i = 0; i < 3; i++) DrawButton(menu_[i], hover_menu_[i], 1);
  } else {
    for (int i = 0; i < num_list_texts_; i++) {
      const Dimension a = row_area(i);
      if (link_.draw_platform)
        link_.draw_platform(link_.context, list_[i].platform, kW - 60, a.y + 2, 25, a.height - 4, list_[i].alpha);
      if (link_.draw_flag)
        link_.draw_flag(link_.context, list_[i].country, kW - 33, a.y + 1.5f, 25, a.height - 2, list_[i].alpha);
    }
  }
  eng_main_device->DisableBlending();
  if (switched) eng_main_device->RestoreAfter2D();

  // The texts over them.
  if (!has_font) return;
  if (number_text_[0] && state >= 1) {
    font_->SetColour(kNumberColour.r, kNumberColour.g, kNumberColour.b, kNumberColour.a * alpha_);
    font_->DrawStringAlign(status_box_.x + 10 * r + 10 * r, status_box_.y + kBoxHeight / 2, 1, 1, number_text_, 1);
  }
  if (mode == kNotices) {
    for (int i = 0; i < num_list_texts_; i++) {
      const Dimension a = row_area(i);
      const ColourRGBA& c = list_[i].online ? kOnlineColour : kOfflineColour;
      font_->SetColour(c.r, c.g, c.b, list_[i].alpha);
      font_->DrawStringAlign(kW - 60 - 5 * r, a.y + a.height / 2, 2, 1, list_[i].name, 1);
    }
  } else if (mode == kMessage) {
    const float cx = message_box_.x + message_box_.width / 2;
    font_->SetColour(kTextColour.r, kTextColour.g, kTextColour.b, kTextColour.a);
    font_->DrawStringAlign(cx, message_box_.y + 15 * sy, 1, 1, message_[0], 1);
    if (message_[1][0]) font_->DrawStringAlign(cx, message_box_.y + 35 * sy, 1, 1, message_[1], 1);
  } else if (mode == kRequest) {
    char shown[20];
    // RequestPending has run whenever the mode is kRequest, so name is set here and not the null
    // it started as.
    MpOverlayListName(name, shown);
    const float cx = request_box_.x + request_box_.width / 2;
    font_->SetColour(kTextColour.r, kTextColour.g, kTextColour.b, kTextColour.a);
    font_->DrawStringAlign(cx, request_box_.y + 20 * sy, 1, 1, shown, 1);
    font_->DrawStringAlign(cx, request_box_.y + 40 * sy, 1, 1, joins ? "wants to join your game." : "wants a game.", 1);
    font_->SetColour(1, 1, 1, 1);
    font_->DrawStringAlign(accept_.x + accept_.width / 2, accept_.y + 15 * sy, 1, 1, "Accept", 1);
    font_->DrawStringAlign(reject_.x + reject_.width / 2, reject_.y + 15 * sy, 1, 1, "Reject", 1);
  } else if (mode == kMenu) {
    font_->SetColour(1, 1, 1, 1);
    for (int i = 0; i < 3; i++)
      font_->DrawStringAlign(menu_[i].x + menu_[i].width / 2, menu_[i].y + menu_[i].height / 2, 1, 1, kMenuTexts[i], 1);
  }
  // Leaves the shared font opaque white and at the scale it had on entry.
  font_->SetColour(1, 1, 1, 1);
  font_->SetScale(&old_scale);
}

// Moves answer 0, so others can use them too. A button event answers 1 when the overlay has taken
// it.
char MpSystemInterface::ProcessInput(int type, float parm1, float parm2) {
  if (LobbyState() < 1 || !layout_valid_ || PopupIsOn()) return 0;
  if (type == ENG_INPUT_MOUSE_MOVE) {
    MoveMouse(parm1, parm2);
    return 0;
  }
  if (type == ENG_INPUT_MOUSE_BUTTON) return MouseButtonPressed(parm2 != 0);
  return 0;
}

void MpSystemInterface::MoveMouse(float x, float y) {
  if (LobbyState() < 1 || message_shown_ || PopupIsOn()) return;
  mouse_x_ = EngWindowPixelsToRatioedX(x);
  mouse_y_ = EngWindowPixelsToRatioedY(y);
  // Hover flags are worked out afresh on each move, so a rectangle the pointer has left loses its
  // highlight.
  hover_menu_[0] = hover_menu_[1] = hover_menu_[2] = 0;
  hover_accept_ = hover_reject_ = hover_box_ = 0;
  if (IsConnectionRequestShown() && !menu_open_) {
    if (Inside(accept_, mouse_x_, mouse_y_)) hover_accept_ = 1;
    else if (Inside(reject_, mouse_x_, mouse_y_)) hover_reject_ = 1;
    else if (Inside(request_box_, mouse_x_, mouse_y_)) hover_box_ = 1;
    if (hover_accept_ || hover_reject_) fade_state_ = fading_ ? 1 : fade_state_;
  }
  if (menu_open_) {
    for (int i = 0; i < 3; i++) {
      if (Inside(menu_[i], mouse_x_, mouse_y_)) {
        hover_menu_[i] = 1;
        if (fading_) fade_state_ = 1;
      }
    }
    // Moving left of the menu or above its top entry closes it; moving down does not, so the
    // status box stays within reach.
    if (mouse_x_ < menu_[0].x || mouse_y_ < menu_[2].y) menu_open_ = 0;
  }
  Redraw();
}

// Accept, Reject and the menu entries act on release, while the press is merely taken. The answer
// 1 keeps the click from what lies beneath.
char MpSystemInterface::MouseButtonPressed(char down) {
  if (LobbyState() < 1 || message_shown_ || PopupIsOn()) return 0;
  // The event's own position is not used: the click counts where the last tracked move left the
  // pointer.
  const float x = mouse_x_, y = mouse_y_;
  if (down) pressed_inside_ = 0;
  if (IsConnectionRequestShown() && !menu_open_) {
    const char on_accept = Inside(accept_, x, y), on_reject = Inside(reject_, x, y);
    if (on_accept || on_reject) {
      if (!down && link_.accept_or_reject) link_.accept_or_reject(link_.context, on_accept);
      Redraw();
      return 1;
    }
    // A click on the box beside the buttons is taken as well, without any effect.
    if (Inside(request_box_, x, y)) return 1;
  }
  if (menu_open_) {
    for (int i = 0; i < 3; i++) {
      if (!Inside(menu_[i], x, y)) continue;
      if (!down) {
        // The menu is closed before the callback runs, so a callback that leads back here finds it
        // closed already.
        menu_open_ = 0;
        Redraw();
        if (i == 0 && link_.show_players) link_.show_players(link_.context);
        if (i == 1 && link_.show_options) link_.show_options(link_.context);
        if (i == 2 && link_.logout) {
          link_.logout(link_.context);
          // Refreshes the players and games lists after the logout, but not the game details.
          if (link_.update_tables) link_.update_tables(link_.context, 1, 1, 0);
        }
      }
      return 1;
    }
  }
  if (Inside(status_box_, x, y)) {
    if (down) {
      // The menu toggles only if press and release both fall on the status box; a press made
      // elsewhere clears the flag above.
      pressed_inside_ = 1;
    } else if (pressed_inside_) {
      pressed_inside_ = 0;
      menu_open_ = !menu_open_;
      Redraw();
    }
    return 1;
  }
  if (menu_open_) {
    // A click elsewhere closes the menu but still answers 0, so it also reaches whatever was
    // clicked.
    menu_open_ = 0;
    Redraw();
  }
  return 0;
}

// Drops the texture, what is on show and the lobby link. Notices are then ignored until Setup runs
// again. The mailbox is not emptied, so later posts are still taken by Tick.
void MpSystemInterface::Exit() {
  DestroyGraphics();
  InitVars();
  link_ = MpsiLobbyLink();
  set_up_ = 0;
}
