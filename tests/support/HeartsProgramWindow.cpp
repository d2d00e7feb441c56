/*
 * Runs the real program in a window under a test, feeding it made-up SDL events and a clock that
 * the test moves. SetUp points the home folder at test data, seeds the settings and sets the time
 * source before the program starts; TearDown lets the program exit before it puts these back.
 * Frame is the step on which the rest is built: it moves the clock, then handles events, ticks
 * and, if asked, draws. Clicks, keys and whole hands of play are sequences of events and frames.
 * The clock can also follow the machine's time, so that several test processes agree on it.
 */
#include "HeartsProgramWindow.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <GL/gl.h>

#include "AccountScreens.h"
#include "CardGroup.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngMisc.h"
#include "EngPlatform_MAC.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngTestGL.h"
#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MWinTabPanel.h"
#include "MainScreen.h"
#include "MpScreens.h"
#include "NetworkCC.h"
#include "Playing.h"
#include "Program.h"
#include "StartupSettingsSeed.h"
#include "TableCardPoints.h"
#include "UserNew.h"
#include "UserScreens.h"

// The start value 50 is also the origin used in SharedClockNow and ContinueAtMachinePace, so the
// three must change together.
double HeartsProgramWindow::clock_ = 50.0;
int HeartsProgramWindow::swaps_ = 0;
std::function<void()> HeartsProgramWindow::on_swap_;

namespace {
double TestTime(void*) { return HeartsProgramWindow::clock_; }

// Static, because the engine is given its address and uses it after UseClockPlatform has returned.
EngPlatform clock_platform;
bool clock_platform_on = false;
void ClockSwap(EngDeviceGL* device) {
  HeartsProgramWindow::swaps_++;
  // The hook runs before the real swap, while the finished frame is still in the back buffer.
  if (HeartsProgramWindow::on_swap_) HeartsProgramWindow::on_swap_();
  EngPlatformGetSDL()->gl_swap_buffers(device);
}
// A frame shown in part counts as a frame shown.
char ClockPresentRect(EngDeviceGL* device, int x, int y, int width, int height) {
  // A refused partial present is not counted and runs no hook.
  if (!EngPlatformGetSDL()->gl_present_rect(device, x, y, width, height)) return 0;
  HeartsProgramWindow::swaps_++;
  if (HeartsProgramWindow::on_swap_) HeartsProgramWindow::on_swap_();
  return 1;
}
// Sleeping costs no real time: a sleep of 10000 microseconds moves the clock by 0.01 seconds.
void ClockSleep(int microseconds) { HeartsProgramWindow::clock_ += microseconds * 1e-6; }
char ClockWait(double seconds) {
  // A wait of zero or less still moves the clock by a millisecond, so a loop that waits for a
  // later time cannot stand still.
  HeartsProgramWindow::clock_ += seconds > 0 ? seconds : 0.001;
  return 0;
}
}  // namespace

void HeartsProgramWindow::UseClockPlatform() {
  // Starts from a copy of the SDL table, so the entries not replaced below keep working as usual.
  clock_platform = *EngPlatformGetSDL();
  clock_platform.gl_swap_buffers = ClockSwap;
  clock_platform.gl_present_rect = ClockPresentRect;
  clock_platform.sleep_microseconds = ClockSleep;
  clock_platform.wait_for_event = ClockWait;
  EngPlatformSet(&clock_platform);
  clock_platform_on = true;
  swaps_ = 0;
}

std::string HeartsProgramWindow::ScreenshotDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
  // Cuts off the file name and then its folder: /b/bin/t becomes /b/screenshots. When the link
  // cannot be read, "./x" leads to ./screenshots. An existing folder makes mkdir fail, which does
  // no harm.
  dir = dir.substr(0, dir.rfind('/'));
  dir = dir.substr(0, dir.rfind('/')) + "/screenshots";
  mkdir(dir.c_str(), 0755);
  return dir;
}

extern char** environ;

// Starts this test executable again, limited to the tests the filter names and with one more
// environment variable. Returns -1 when the start fails; otherwise the caller has a child process
// to wait for.
pid_t HeartsProgramWindow::StartSelf(const std::string& filter, const std::string& variable, const std::string& value) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) env.push_back(*e);
  env.push_back(variable + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter_arg = "--gtest_filter=" + filter;
  char* argv[] = {&self[0], &filter_arg[0], nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

void HeartsProgramWindow::SetUp() {
  // The player's home (documents, desktop, downloads) is the test's folder too.
  const char* home = getenv("HOME");
  old_home_ = home ? home : "";
  setenv("HOME", data_.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (data_.path() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (data_.path() + "/config").c_str(), 1);
  // The agreement accepted and the start-up window off; no players.
  SeedStartupSettings(data_.path() + "/data", window_width_, window_height_);
  EngMainSetTimeSource(TestTime, nullptr);
  ASSERT_TRUE(EngSDLInitVideo());
  // A fixed seed makes the sequence from rand the same in each run.
  srand(3);
  StartProgram();
}

void HeartsProgramWindow::RestartProgram() {
  // The home folder and its settings stay, so the new program finds what the old one saved. The
  // two pointers belong to the program that has just ended and are cleared until StartProgram sets
  // them again.
  EngMainExit(1);
  program_ = nullptr;
  game_ = nullptr;
  StartProgram();
}

void HeartsProgramWindow::StartProgram() {
  char arg0[] = "fernhollow-hearts";
  char* argv[] = {arg0, nullptr};
  ASSERT_EQ(EngMainCreateMainProgram(nullptr, 1, argv), 1);
  ASSERT_EQ(EngMainCreateMainWindow(), 1);
  ASSERT_TRUE(EngMainCreateMainGraphicsDevice());
  // The test drives the pointer and the keys alone. Test windows of other
  // processes share the virtual display, and one opening or closing over
  // this window moves the display's pointer into it: a motion of that kind
  // between a test's press and release would take the click elsewhere.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP,
                      SDL_TEXTINPUT}) {
    // Ignoring a type keeps SDL from queueing it. The test's own events still arrive, because they
    // go straight to EngSDLHandleEvent and not through the queue.
    SDL_EventState(type, SDL_IGNORE);
  }
  program_ = static_cast<Program*>(eng_main_program);
  ASSERT_NE(program_, nullptr);
  game_ = program_->GetGame();
  ASSERT_NE(game_, nullptr);
}

void HeartsProgramWindow::TearDown() {
  // A message for the player the test left unshown would become a native
  // alert at exit, waiting for a click.
  char title[128], text[1024];
  while (EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text))) {
  }
  // The program exits while the test's time source is still in place, so its closing work does not
  // see the clock jump.
  EngMainExit(1);
  EngMainSetTimeSource(nullptr, nullptr);
  setenv("HOME", old_home_.c_str(), 1);
  if (clock_platform_on) EngPlatformSet(nullptr);
  clock_platform_on = false;
  on_swap_ = nullptr;
}

void HeartsProgramWindow::PressButton(MWinButton* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->IsEnabled()) << b->GetID();
  Dimension* a = b->GetActualArea();
  ClickAt(a->x + a->width / 2, a->y + a->height / 2);
}

void HeartsProgramWindow::NewPlayerToMainMenu(const char* name) {
  Frames(3);
  OpenNewPlayerScreen();
  if (game_->GetMWin()->PopupIsOn()) Key(SDLK_ESCAPE);  // the first-start name proposal
  Frames(2);
  Press("UserNew", "Name");
  Type(name);
  // Return ends the editing of the name before Continue is pressed.
  Key(SDLK_RETURN);
  Frames(8);
  Press("UserNew", "Continue");
  ASSERT_EQ(Current(), EngFourCharID("MAIN"));
}

// Reaches the table by calling the screens' callbacks directly, without clicks or typing, for
// tests that are not about the menus.
void HeartsProgramWindow::NewPlayerAtTheTable(const char* name) {
  UserNewCC* user_new = Screens()->GetUserScreens()->GetUserNewCC();
  user_new->SetName(name);
  ASSERT_EQ(user_new->ContinueCB(0), 1);
  ASSERT_EQ(Screens()->GetCurrentScreen(), MAIN_SCREEN_ID);
  Screens()->GetMainCC()->DoNewGameCB();
}

namespace {

// The shared clock's start, passed on to the test's child processes.
const char* kClockEpochVariable = "FH_TEST_CLOCK_EPOCH";
double clock_epoch = 0.0;

double MachineSeconds() {
  // The steady clock does not jump when the time of day is set, and on Linux processes of one
  // machine read the same count, so an epoch taken in one process holds in another.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void HeartsProgramWindow::UseSharedClock(double rate) {
  shared_clock_rate_ = rate;
  if (rate <= 0.0) return;
  // The first process fixes the epoch and leaves it in its environment; processes started later
  // inherit it and join the same clock. They must use the same rate to agree. A rate of zero or
  // less turns the sharing off.
  if (const char* epoch = getenv(kClockEpochVariable)) {
    clock_epoch = atof(epoch);
  } else {
    clock_epoch = MachineSeconds();
    setenv(kClockEpochVariable, std::to_string(clock_epoch).c_str(), 1);
  }
  clock_ = SharedClockNow();
}

void HeartsProgramWindow::ContinueAtMachinePace(double rate) {
  if (rate <= 0.0) return;
  shared_clock_rate_ = rate;
  // Places the epoch so that the clock goes on from its present value without a jump: at clock 60
  // and rate 2 the epoch lies 5 seconds back, and 50 + 2 * 5 is 60 again.
  clock_epoch = MachineSeconds() - (clock_ - 50.0) / rate;
}

double HeartsProgramWindow::SharedClockNow() const {
  // At rate 4, three machine seconds after the epoch, this gives 62.
  return 50.0 + shared_clock_rate_ * (MachineSeconds() - clock_epoch);
}

void HeartsProgramWindow::Frame(bool draw) {
  if (shared_clock_rate_ > 0.0) {
    const double next = clock_ + 0.05, now = SharedClockNow();
    // The gap is in test seconds and the sleep in real ones, hence the division: at rate 5 a step
    // of 0.05 lasts 0.01 seconds.
    if (now < next) std::this_thread::sleep_for(std::chrono::duration<double>((next - now) / shared_clock_rate_));
    // A process that fell behind catches up in steps of at most two seconds:
    // a longer gap between ticks is what a computer waking from sleep shows,
    // which the network game answers as a loss of its connection.
    clock_ = now > next ? std::min(now, clock_ + 2.0) : next;
  } else {
    clock_ += 0.05;
  }
  // The engine keeps its own copy of the time, which must be renewed before the tick that uses it.
  EngMainUpdateCurrentTime();
  program_->GetEvents();
  program_->DoTick();
  if (draw) program_->DoRender2();
}

void HeartsProgramWindow::MoveTo(int x, int y) {
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  // The event names its window, as a real one from SDL would.
  e.motion.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.motion.x = x;
  e.motion.y = y;
  EngSDLHandleEvent(&e);
}

void HeartsProgramWindow::Click(int x, int y) {
  MoveTo(x, y);
  // The toolkit highlights the control under the pointer on a frame before the press.
  Frame(false);
  SDL_Event e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  EngSDLHandleEvent(&e);
  // A frame between press and release lets the program see the button held down. No frame follows
  // the release, so a caller that needs the result must run one.
  Frame(false);
  e.type = SDL_MOUSEBUTTONUP;
  EngSDLHandleEvent(&e);
  clicks_++;
}

void HeartsProgramWindow::Key(int sdl_keycode, int mod) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.key.keysym.sym = sdl_keycode;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
  e.key.keysym.mod = static_cast<Uint16>(mod);
  EngSDLHandleEvent(&e);
  // The table's keys are read from the key table on the next tick.
  Frame(false);
  e.type = SDL_KEYUP;
  e.key.keysym.mod = KMOD_NONE;
  EngSDLHandleEvent(&e);
}

// Press and release arrive within one frame. Code that looks at the key's state during a tick
// finds it up again, so this tests what the key events alone bring about.
void HeartsProgramWindow::Tap(int sdl_keycode) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.key.keysym.sym = sdl_keycode;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
  EngSDLHandleEvent(&e);
  e.type = SDL_KEYUP;
  EngSDLHandleEvent(&e);
  Frame(false);
}

HeartsScreens* HeartsProgramWindow::Screens() { return static_cast<HeartsScreens*>(game_->GetScreens()); }

// Zero means that no screen is on.
euint HeartsProgramWindow::Current() { return Screens()->AreScreensOn() ? Screens()->GetCurrentScreen() : 0; }

MWinButton* HeartsProgramWindow::Button(const char* collection, const char* id) {
  return game_->GetMWin()->GetButtonFromIDs(collection, "MainWin", id, 0);
}

void HeartsProgramWindow::ClickAt(float x, float y) {
  // Controls are placed in layout units and the mouse in window pixels; at a ratio of 1.5, x 100
  // becomes pixel 150.
  Click(static_cast<int>(x * eng_main_window_x_ratio), static_cast<int>(y * eng_main_window_y_ratio));
  Frames(3);
}

void HeartsProgramWindow::Press(const char* collection, const char* id) {
  MWinButton* b = Button(collection, id);
  ASSERT_NE(b, nullptr) << collection << "/" << id;
  Dimension* a = b->GetActualArea();
  ClickAt(a->x + a->width / 2, a->y + a->height / 2);
}

void HeartsProgramWindow::OpenNewPlayerScreen() {
  Press("Users", "New");
  // The choice between kinds of account does not come up in every case, so it is answered only
  // when it is there.
  if (Current() == EngFourCharID("aNSL")) Press("AccNewSel", "CreateLocal");
  ASSERT_EQ(Current(), EngFourCharID("uNEW"));
}

void HeartsProgramWindow::OpenRegistrationForm() {
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Press("Users", "New");
  ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID);
  Press("AccNewSel", "Create");
  ASSERT_EQ(Current(), ACC_REG_SCREEN_ID);
  Frames(2);
}

void HeartsProgramWindow::Type(const char* text) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  // The text field of an SDL2 event holds 32 bytes, so longer text is cut to 31. The zeroed event
  // supplies the end of the string.
  strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  EngSDLHandleEvent(&e);
}

void HeartsProgramWindow::SayInRoom(const char* text) {
  Key(SDLK_SPACE);
  Type(text);
  Key(SDLK_RETURN);
}

std::vector<unsigned char> HeartsProgramWindow::Screenshot(const char* name) {
  // Draws afresh without a swap, since the contents of the back buffer are undefined after one. No
  // tick is run and the clock stands still.
  game_->Render();
  glReadBuffer(GL_BACK);
  return TestSaveFramebufferPng(eng_main_window_width, eng_main_window_height, ScreenshotDir() + "/" + name);
}

void HeartsProgramWindow::Choose(MWinButton* choice, int n) {
  ASSERT_NE(choice, nullptr);
  const Dimension a = *choice->GetActualArea();
  float x = a.x;
  // The items lie side by side, so the widths before item n lead to its left edge. With widths 40,
  // 60 and 50, item 1 is clicked 70 units from the left: 40 plus half of 60.
  for (int i = 0; i < n; i++) x += choice->ChoiceGetItemWidth(i);
  ClickAt(x + choice->ChoiceGetItemWidth(n) / 2, a.y + a.height / 2);
}

void HeartsProgramWindow::PressBack(MWinWindow* window) {
  ASSERT_NE(window, nullptr);
  MWinButton* back = window->GetHideButton();
  ASSERT_NE(back, nullptr);
  ClickAt(back->GetActualArea()->x + 5, back->GetActualArea()->y + 5);
}

void HeartsProgramWindow::Shot(const char* name) {
  const std::vector<unsigned char> px = Screenshot(name);
  size_t lit = 0, n = 0;
  // Looks at every seventh pixel of four bytes each and counts those whose colours add up to more
  // than 120. More than 3 in 100 must be lit, so 1000 samples need at least 31; a black picture
  // fails.
  for (size_t i = 0; i < px.size(); i += 4 * 7, n++) lit += px[i] + px[i + 1] + px[i + 2] > 120;
  EXPECT_GT(lit * 100, n * 3) << name;
}

// Finds a point of the card on the table and projects it, at height zero, into the window. When
// either step fails the result is false and x and y keep their old values.
bool HeartsProgramWindow::CardPixel(CardGroup* group, int i, int* x, int* y) {
  float tx = 0.0f, ty = 0.0f;
  if (!TableCardPoint(group, i, &tx, &ty)) return false;
  const Vector3d at = {tx, ty, 0.0f};
  Vector2d out;
  if (!eng_main_device->Convert3DPointTo2D(&at, &out, 0)) return false;
  *x = static_cast<int>(lroundf(out.x));
  *y = static_cast<int>(lroundf(out.y));
  return true;
}

void HeartsProgramWindow::ClickCard(CardGroup* group, int i) {
  int x, y;
  ASSERT_TRUE(CardPixel(group, i, &x, &y)) << "card " << i << " is not on screen";
  Click(x, y);
}

// Plays the local seat until the game is over, at_hand_end asks to stop, or a limit is passed.
// Each turn of the loop runs one frame and then makes at most the move the table is waiting for.
// The counts are kept in play, so a caller can read them afterwards.
void HeartsProgramWindow::PlayLocalSeat(SeatPlay* play) {
  Hearts* hearts = game_->GetHearts();
  // A network game's guest plays the seat the room gave it.
  const int seat = hearts->GetLocalSeat() > 0 ? hearts->GetLocalSeat() : 0;
  double next_action = 0.0;
  int last_trick = -1;
  const auto start = std::chrono::steady_clock::now();
  for (; hearts->GetMainState() != TABLE_MS_GAME_OVER; play->frames++) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frames bound the game's own time and seconds the real time, so a table that hangs fails the
    // test instead of blocking it.
    ASSERT_TRUE(play->frames < play->max_frames && seconds < play->max_seconds)
        << "the game was not over after " << play->frames << " frames, " << seconds << " s, " << clicks_
        << " clicks, " << play->hands_done << " hands";
    // Drawing on one frame in draw_every saves time; the value must not be zero.
    Frame(play->frames % play->draw_every == 0);
    const GameServerVars* v = hearts->GetVars();
    // After a click the loop pauses on the test's clock, giving the table time to react: 0.3
    // seconds is about six frames of 0.05. The each_frame hook rests during the pause as well.
    if (!v || clock_ < next_action) continue;
    if (play->each_frame) play->each_frame();
    TableState* st = hearts->GetState();
    CardGroup* hand = hearts->GetCardGroup(seat, HEARTS_HAND);
    if (st->main_state == TABLE_MS_PASSING) {
      const PassBlock& pb = st->pass;
      const PassSeatRecord& me = pb.seats[seat];
      // The next card is clicked only when the last one has settled: nothing of the seat is
      // moving, no undo is under way, and the pass group holds as many cards as the record counts.
      if (pb.phase == PASS_STATE_CHOOSING && me.count < v->cards_to_pass && me.undo_step == 0 &&
          !hearts->IsSeatMoving(seat) && hearts->GetCardGroup(seat, HEARTS_PASS)->GetNumCards() == me.count &&
          hand->GetNumCards() > 0) {
        ClickCard(hand, 0);
        next_action = clock_ + 0.3;
      } else if (pb.phase == PASS_STATE_DELIVERING && me.delivery_step == 4) {
        Click(eng_main_window_width / 2, eng_main_window_height / 2);
        next_action = clock_ + 0.3;
      }
    }
    if (st->main_state == TABLE_MS_PLAYING) {
      const PlayRecord& pr = st->play;
      if (pr.trick_num != last_trick) {
        last_trick = pr.trick_num;
        play->tricks_seen++;
      }
      if (pr.play_state == PLAY_STATE_DOING_ROUND && pr.cur_player == seat &&
          pr.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED && !hearts->IsSeatMoving(seat)) {
        const std::vector<CardBasic> cards = TableCards(hand);
        int legal = -1;
        for (int i = 0; i < static_cast<int>(cards.size()); i++) {
          if (!hearts->GetPlaying()->CanPlayCard(i, 0, seat)) continue;
          // The ace is stored as rank 1 but plays high, so it counts as 14 here and the seat plays
          // its lowest legal card.
          auto high = [](const CardBasic& c) { return c.rank == 1 ? 14 : c.rank; };
          if (legal < 0 || high(cards[i]) < high(cards[legal])) legal = i;
        }
        ASSERT_GE(legal, 0) << "the local seat always has a legal card";
        ClickCard(hand, legal);
        next_action = clock_ + 0.3;
      }
      if (pr.play_state == PLAY_STATE_AT_ROUND_END && pr.end_state == END_WAIT_FOR_USER_CLICK &&
          !hearts->IsGameOver()) {
        // The callback is given the number of the hand just finished, counted from one. On kWait
        // the count stays as it is, so the same hand is asked about again on the next frame; kStop
        // counts the hand and leaves the table unclicked.
        const HandEnd what = play->at_hand_end ? play->at_hand_end(play->hands_done + 1) : HandEnd::kClick;
        if (what == HandEnd::kWait) continue;
        play->hands_done++;
        if (what == HandEnd::kStop) {
          play->stopped = true;
          return;
        }
        Click(eng_main_window_width / 2, 40);
        next_action = clock_ + 0.5;
      }
    }
  }
}

void HeartsProgramWindow::Enter(const char* collection, const char* id, const char* text) {
  MWinButton* b = Button(collection, id);
  ASSERT_NE(b, nullptr) << id;
  // Typed text goes to whichever field has the cursor, so the field has to be in editing already;
  // this does not click it.
  ASSERT_TRUE(b->TextEditIsTextBeingEdited()) << id << " has the cursor";
  Type(text);
  Frames(2);
  Key(SDLK_RETURN);
  Frames(4);
}

std::vector<std::string> HeartsProgramWindow::LobbyListedPlayers() {
  std::vector<std::string> names;
  NetworkCC* cc = Screens()->GetMpScreens()->GetNetworkCC();
  MWinButton* b = cc ? cc->GetControl("Players") : nullptr;
  // The type is checked before the cast, and a lobby without the list gives an empty result, just
  // as an empty list does.
  if (!b || b->GetType() != MWIN_BT_TAB_PANEL) return names;
  MWinTabPanel* t = static_cast<MWinTabPanel*>(b);
  for (int r = 0; r < t->GetNumRows(); r++) {
    const char* s = t->GetEntryString(r, 0);
    names.push_back(s ? s : "");
  }
  // Sorted, so that a test can compare names whatever order the rows are in.
  std::sort(names.begin(), names.end());
  return names;
}
