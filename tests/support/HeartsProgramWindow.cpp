#include "HeartsProgramWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <stb_image_write.h>

#include <GL/gl.h>

#include "EngMainClock.h"
#include "EngPlatform_MAC.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"
#include "Game.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MainScreen.h"
#include "Program.h"
#include "StartupSettingsSeed.h"
#include "UserNew.h"
#include "UserScreens.h"

double HeartsProgramWindow::clock_ = 50.0;
int HeartsProgramWindow::swaps_ = 0;
std::function<void()> HeartsProgramWindow::on_swap_;

namespace {
double TestTime(void*) { return HeartsProgramWindow::clock_; }

EngPlatform clock_platform;
bool clock_platform_on = false;
void ClockSwap(EngDeviceGL* device) {
  HeartsProgramWindow::swaps_++;
  if (HeartsProgramWindow::on_swap_) HeartsProgramWindow::on_swap_();
  EngPlatformGetSDL()->gl_swap_buffers(device);
}
void ClockSleep(int microseconds) { HeartsProgramWindow::clock_ += microseconds * 1e-6; }
char ClockWait(double seconds) {
  HeartsProgramWindow::clock_ += seconds > 0 ? seconds : 0.001;
  return 0;
}
}  // namespace

void HeartsProgramWindow::UseClockPlatform() {
  clock_platform = *EngPlatformGetSDL();
  clock_platform.gl_swap_buffers = ClockSwap;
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
  dir = dir.substr(0, dir.rfind('/'));
  dir = dir.substr(0, dir.rfind('/')) + "/screenshots";
  mkdir(dir.c_str(), 0755);
  return dir;
}

void HeartsProgramWindow::SetUp() {
  setenv("XDG_DATA_HOME", (data_.path() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (data_.path() + "/config").c_str(), 1);
  // The agreement accepted and the start-up window off; no players.
  SeedStartupSettings(data_.path() + "/data");
  EngMainSetTimeSource(TestTime, nullptr);
  ASSERT_TRUE(EngSDLInitVideo());
  srand(3);
  char arg0[] = "fernhollow-hearts";
  char* argv[] = {arg0, nullptr};
  ASSERT_EQ(EngMainCreateMainProgram(nullptr, 1, argv), 1);
  ASSERT_EQ(EngMainCreateMainWindow(), 1);
  ASSERT_TRUE(EngMainCreateMainGraphicsDevice());
  program_ = static_cast<Program*>(eng_main_program);
  ASSERT_NE(program_, nullptr);
  game_ = program_->GetGame();
  ASSERT_NE(game_, nullptr);
}

void HeartsProgramWindow::TearDown() {
  EngMainExit(1);
  EngMainSetTimeSource(nullptr, nullptr);
  if (clock_platform_on) EngPlatformSet(nullptr);
  clock_platform_on = false;
  on_swap_ = nullptr;
}

void HeartsProgramWindow::NewPlayerAtTheTable(const char* name) {
  UserNewCC* user_new = Screens()->GetUserScreens()->GetUserNewCC();
  user_new->SetName(name);
  ASSERT_EQ(user_new->ContinueCB(0), 1);
  ASSERT_EQ(Screens()->GetCurrentScreen(), MAIN_SCREEN_ID);
  Screens()->GetMainCC()->DoNewGameCB();
}

void HeartsProgramWindow::Frame(bool draw) {
  clock_ += 0.05;
  EngMainUpdateCurrentTime();
  program_->GetEvents();
  program_->DoTick();
  if (draw) program_->DoRender2();
}

void HeartsProgramWindow::MoveTo(int x, int y) {
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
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

HeartsScreens* HeartsProgramWindow::Screens() { return static_cast<HeartsScreens*>(game_->GetScreens()); }

euint HeartsProgramWindow::Current() { return Screens()->AreScreensOn() ? Screens()->GetCurrentScreen() : 0; }

MWinButton* HeartsProgramWindow::Button(const char* collection, const char* id) {
  return game_->GetMWin()->GetButtonFromIDs(collection, "MainWin", id, 0);
}

void HeartsProgramWindow::ClickAt(float x, float y) {
  Click(static_cast<int>(x * eng_main_window_x_ratio), static_cast<int>(y * eng_main_window_y_ratio));
  Frames(3);
}

void HeartsProgramWindow::Press(const char* collection, const char* id) {
  MWinButton* b = Button(collection, id);
  ASSERT_NE(b, nullptr) << collection << "/" << id;
  Dimension* a = b->GetActualArea();
  ClickAt(a->x + a->width / 2, a->y + a->height / 2);
}

void HeartsProgramWindow::Type(const char* text) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  EngSDLHandleEvent(&e);
}

std::vector<unsigned char> HeartsProgramWindow::Screenshot(const char* name) {
  game_->Render();
  const int w = eng_main_window_width, h = eng_main_window_height;
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4), flipped(rgba.size());
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < h; y++) {
    memcpy(&flipped[static_cast<size_t>(y) * w * 4], &rgba[static_cast<size_t>(h - 1 - y) * w * 4],
           static_cast<size_t>(w) * 4);
  }
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  stbi_write_png((ScreenshotDir() + "/" + name).c_str(), w, h, 4, flipped.data(), w * 4);
  return flipped;
}
