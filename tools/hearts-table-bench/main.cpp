// hearts-table-bench: the real program at the table in an off-screen-sized
// window. It plays a local game on a simulated clock up to the first trick
// (all 52 cards on the table, plates and pictures), then draws the frame N
// times and prints the milliseconds of process CPU per frame; then it runs
// the program's own frame loop on the real clock for a few seconds while the
// table waits for the human, and prints the share of one core it used.
//
//   hearts-table-bench [--frames N] [--width W] [--height H] [--seats 3|4]
//                      [--idle SECONDS] [--seed S] [--screenshot FILE.png]
//                      [--screenshot-deal FILE.png] [--cards-one-by-one]
//   hearts-table-bench --menus SECONDS [--width W] [--height H]
//   hearts-table-bench --start screen|menu|stats|table [--start-rest SECONDS] [--screenshot FILE.png]
//                      [--first-start] [--width W] [--height H]
//   hearts-table-bench --net SECONDS [--width W] [--height H]
//   hearts-table-bench --help
//
// The same seed deals the same cards, so screenshots of two builds compare
// (--screenshot-deal: halfway through the first deal, --screenshot: at the
// first trick). --cards-one-by-one draws each card with its own texture, as
// the card library does, instead of the table's batch from the deck's atlas.
// --menus makes a player through the players' screens (or continues the one
// an earlier run made in the same data folder) instead, and prints
// the share of one core the program's own loop used over the seconds at
// rest at the main menu and then at the awards screen; it never shows the
// start-up window (the data folder's settings are used as they are, and a
// folder whose agreement was never accepted ends it).
// The table's figures end with the peak resident memory after the frames.
// --start starts the program as the game's own main does and prints the
// milliseconds from this process's exec to the first frame of the start
// screen (screen) or of the main menu with a player loaded (menu: the last
// player continues, by itself when it is set to, else by its Continue
// button; a data folder without a player gets one, "Bench", for the next
// run), or of the table after the main menu's New Game (table), the
// process CPU used by then and the peak resident memory. With stats it then
// waits at the main menu for the player's statistics to load, printing the
// milliseconds from exec to the end of the load and the longest time
// without a frame meanwhile, presses Statistics and prints the milliseconds
// to its first frame with the figures. With --start-rest
// it then keeps the program's loop running for the seconds (the deal, at the
// table) and prints the peak again. Then the program ends as when the player quits.
// --first-start answers the agreement and start-up windows of a fresh data
// folder as a player does ("I Agree", then "Start"); without it a start that
// shows either window ends at once, saying so.
// --screenshot saves that first frame.
// --net makes (or continues) a player the way --menus does, hosts a network
// game by address for a guest it starts itself (hearts-selfplay --net-join
// beside it, the engine clock at real time), plays to the local player's
// first card of the first trick (passing its top cards), and prints the share
// of one core the program's loop used while the table waits for the player,
// and the share the guest process used meanwhile, waiting for it.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include "AwardsScreens.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngMisc.h"
#include "EngPlatform_MAC.h"
#include "EngResDialog_MAC.h"
#include "EngProgram.h"
#include "EngRandom.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsDeck.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinScreens.h"
#include "MpChat.h"
#include "MpDirectGame.h"
#include "MpPreGame.h"
#include "Playing.h"
#include "PreMpGameScreen.h"
#include "Program.h"
#include "Resolution.h"
#include "Stats.h"
#include "UserNew.h"
#include "UserScreens.h"

EngCreateWindowParms* MainGetCreateWindowParms();

namespace {
double sim_clock = 100.0;
double SimTime(void*) { return sim_clock; }

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SaveScreenshot(Game* game, const std::string& path) {
  game->Render();
  const int w = eng_main_window_width, h = eng_main_window_height;
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4), flipped(rgba.size());
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < h; y++) {
    memcpy(&flipped[static_cast<size_t>(y) * w * 4], &rgba[static_cast<size_t>(h - 1 - y) * w * 4],
           static_cast<size_t>(w) * 4);
  }
  stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4);
}

void Usage(FILE* out) {
  fprintf(out,
          "usage: hearts-table-bench [--frames N] [--width W] [--height H] [--seats 3|4] [--idle SECONDS]\n"
          "                          [--seed S] [--screenshot FILE.png] [--screenshot-deal FILE.png]\n"
          "                          [--cards-one-by-one]\n"
          "       hearts-table-bench --menus SECONDS [--width W] [--height H]\n"
          "       hearts-table-bench --start screen|menu|stats|table [--start-rest SECONDS] [--screenshot FILE.png]\n"
          "                          [--first-start]\n"
          "                          [--width W] [--height H]\n"
          "       hearts-table-bench --net SECONDS [--width W] [--height H]\n"
          "       hearts-table-bench --help\n");
}

// The program's own loop on the real clock for the seconds, after the
// settle seconds; prints the frames drawn and the share of one core used.
int drawn_frames = 0;
const EngPlatform* sdl_platform = nullptr;
EngPlatform counting_platform;
// What a start waits for (a screen, the table), and whether a frame that
// shows it has been drawn: the frame the start's figures are taken at.
std::function<bool()> awaited;
bool awaited_drawn = false;
// The longest time between two frames presented, since it was last cleared.
double last_swap_time = 0.0, longest_frame_gap = 0.0;
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// A frame is counted as it is shown, whole (a swap) or in part.
void FrameShown() {
  drawn_frames++;
  const double now = SteadySeconds();
  if (last_swap_time > 0.0 && now - last_swap_time > longest_frame_gap) longest_frame_gap = now - last_swap_time;
  last_swap_time = now;
  if (awaited && awaited()) awaited_drawn = true;
}
void CountingSwap(EngDeviceGL* device) {
  sdl_platform->gl_swap_buffers(device);
  FrameShown();
}
char CountingPresentRect(EngDeviceGL* device, int x, int y, int width, int height) {
  if (!sdl_platform->gl_present_rect(device, x, y, width, height)) return 0;
  FrameShown();
  return 1;
}

// around(0) is called as the measured seconds begin, around(1) as they end.
void RunAtRest(Program* program, const char* name, double settle, double seconds,
               const std::function<void(char)>& around = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < settle) {
    program->DoConstantFrameRateTick();
  }
  drawn_frames = 0;
  if (around) around(0);
  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  int loops = 0;
  for (;;) {
    program->DoConstantFrameRateTick();
    loops++;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count() >= seconds) break;
  }
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  if (around) around(1);
  printf("%s_seconds=%.1f %s_frames=%d %s_drawn=%d %s_cpu_percent=%.2f\n", name, wall, name, loops, name,
         drawn_frames, name, 100.0 * cpu / wall);
}

// The milliseconds of process CPU a frame of what is shown, drawn n times.
void MeasureFrame(Program* program, const char* name, int n) {
  const double cpu0 = CpuSeconds();
  for (int i = 0; i < n; i++) program->DoRender2();
  glFinish();
  const double frame = (CpuSeconds() - cpu0) * 1000.0 / n;
  // And a tick with its event pass, without drawing.
  const double tick0 = CpuSeconds();
  for (int i = 0; i < n; i++) {
    EngMainUpdateCurrentTime();
    program->GetEvents();
    program->DoTick();
  }
  printf("%s_cpu_ms_per_frame=%.3f %s_cpu_ms_per_tick=%.3f\n", name, frame, name, (CpuSeconds() - tick0) * 1000.0 / n);
}

// Input as the window would deliver it, then frames on the real clock; a
// frame that shows what a start waits for ends it.
void SendClick(Game* game, const char* collection, const char* id) {
  MWinButton* b = game->GetMWin()->GetButtonFromIDs(collection, "MainWin", id, 0);
  if (!b) {
    fprintf(stderr, "hearts-table-bench: no control %s/%s\n", collection, id);
    return;
  }
  const Dimension* a = b->GetActualArea();
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.motion.x = static_cast<int>((a->x + a->width / 2) * eng_main_window_x_ratio);
  e.motion.y = static_cast<int>((a->y + a->height / 2) * eng_main_window_y_ratio);
  EngSDLHandleEvent(&e);
  eng_main_program->DoConstantFrameRateTick();
  if (awaited_drawn) return;
  SDL_Event p = {};
  p.type = SDL_MOUSEBUTTONDOWN;
  p.button.windowID = e.motion.windowID;
  p.button.button = SDL_BUTTON_LEFT;
  p.button.clicks = 1;
  p.button.x = e.motion.x;
  p.button.y = e.motion.y;
  EngSDLHandleEvent(&p);
  eng_main_program->DoConstantFrameRateTick();
  if (awaited_drawn) return;
  p.type = SDL_MOUSEBUTTONUP;
  EngSDLHandleEvent(&p);
  for (int i = 0; i < 5 && !awaited_drawn; i++) eng_main_program->DoConstantFrameRateTick();
}

void SendEscape() {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  EngSDLHandleEvent(&e);
  eng_main_program->DoConstantFrameRateTick();
  e.type = SDL_KEYUP;
  EngSDLHandleEvent(&e);
  for (int i = 0; i < 5; i++) eng_main_program->DoConstantFrameRateTick();
}

// A new player through the players' screens (or the one an earlier run made
// in the same data folder), to the main menu; 0 when it did not open.
int MakePlayer(Game* game) {
  Program* program = static_cast<Program*>(eng_main_program);
  MWinScreens* screens = game->GetScreens();
  for (int i = 0; i < 10; i++) program->DoConstantFrameRateTick();
  MWinButton* last = game->GetMWin()->GetButtonFromIDs("Users", "MainWin", "Continue", 0);
  if (last && last->shown) {
    // A player of an earlier run in this data folder.
    SendClick(game, "Users", "Continue");
  } else {
    // New, through the account choice, to a player of this machine.
    SendClick(game, "Users", "New");
    if (screens->GetCurrentScreen() == EngFourCharID("aNSL")) SendClick(game, "AccNewSel", "CreateLocal");
    if (game->GetMWin()->PopupIsOn()) SendEscape();  // the first-start name proposal
    UserNewCC* user_new = static_cast<HeartsScreens*>(screens)->GetUserScreens()->GetUserNewCC();
    if (user_new && !user_new->GetName()[0]) user_new->SetName("Bench");
    SendClick(game, "UserNew", "Continue");
  }
  for (int i = 0; i < 20 && screens->GetCurrentScreen() != MAIN_SCREEN_ID; i++) program->DoConstantFrameRateTick();
  if (screens->GetCurrentScreen() != MAIN_SCREEN_ID) {
    fprintf(stderr, "hearts-table-bench: the main menu did not open\n");
    return 0;
  }
  return 1;
}

// The processor time of all threads of another process (seconds), from the
// scheduler's nanoseconds; -1 when it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
  char path[64];
  double total = 0;
  bool any = false;
  snprintf(path, sizeof(path), "/proc/%d/task", static_cast<int>(pid));
  DIR* dir = opendir(path);
  if (!dir) return -1;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    char file[128];
    snprintf(file, sizeof(file), "/proc/%d/task/%s/schedstat", static_cast<int>(pid), e->d_name);
    FILE* f = fopen(file, "r");
    if (!f) continue;
    unsigned long long ns = 0;
    if (fscanf(f, "%llu", &ns) == 1) {
      total += static_cast<double>(ns) * 1e-9;
      any = true;
    }
    fclose(f);
  }
  closedir(dir);
  return any ? total : -1;
}

// Frames of the program's own loop until the condition holds; false after
// the seconds.
bool FramesUntil(Program* program, const std::function<bool()>& condition, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (!condition()) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
    program->DoConstantFrameRateTick();
  }
  return true;
}

// A network game by address with a guest process, to the local player's
// first card; then the table at rest, and the guest meanwhile.
int MeasureNetwork(Game* game, double seconds, const char* argv0) {
  Program* program = static_cast<Program*>(eng_main_program);
  if (!MakePlayer(game)) return 1;
  MpBaseInit(0);
  MpDirectGame host;
  if (!host.Host(0, 2, "Bench", static_cast<EngUInt16>(getpid() % 30000 + 1))) {
    fprintf(stderr, "hearts-table-bench: could not host\n");
    return 1;
  }
  // The guest: hearts-selfplay beside this program, its clock at real time
  // as this one's, its output set aside.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string guest_path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv0);
  guest_path = guest_path.substr(0, guest_path.rfind('/') + 1) + "hearts-selfplay";
  const std::string address = "127.0.0.1:" + std::to_string(host.GetPort());
  const std::string timeout = std::to_string(static_cast<int>(seconds) + 600);
  std::vector<std::string> args = {guest_path, "--net-join", address, "--games", "1", "--net-speed", "1",
                                   "--net-timeout", timeout, "--net-name", "Guest"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t guest = -1;
  const int spawned = posix_spawnp(&guest, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fprintf(stderr, "hearts-table-bench: could not start %s\n", argv[0]);
    return 1;
  }
  auto end_guest = [&] {
    kill(guest, SIGTERM);
    waitpid(guest, nullptr, 0);
  };
  MpSystemConnectedGame record;
  if (!FramesUntil(program, [&] { return !host.Tick() || host.IsReady(); }, 60) || !host.IsReady() ||
      !host.MakeRecord(&record) || !game->StartRoomFromConnectedGame(&record, MP_DIRECT_GAME_TYPE)) {
    fprintf(stderr, "hearts-table-bench: the guest did not come\n");
    end_guest();
    return 1;
  }
  PreMpGameCC* cc = static_cast<HeartsScreens*>(game->GetScreens())->GetPreMpGameCC();
  Hearts* hearts = game->GetHearts();
  bool started = false;
  const bool at_table = FramesUntil(program, [&] {
    MpPreGameControl* room = cc ? cc->GetRoom() : nullptr;
    if (!room) return false;
    if (!started && room->CanStart()) {
      room->OnStartCB();
      started = true;
    }
    if (!cc->GetMpRoom() || !cc->GetMpRoom()->IsInGame()) return false;
    // The local player passes its top cards and takes the cards passed to it.
    const TableState* st = hearts->GetState();
    const int local = hearts->GetLocalSeat();
    if (local < 0) return false;
    CardGroup* hand = hearts->GetCardGroup(local, HEARTS_HAND);
    if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_CHOOSING &&
        st->pass.seats[local].count < 3 && !hearts->IsSeatMoving(local) &&
        hearts->GetCardGroup(local, HEARTS_PASS)->GetNumCards() == st->pass.seats[local].count &&
        hand->GetNumCards() > 0) {
      Vector2d p;
      float angle = 0.0f;
      hand->GetTopCard()->GetTableCentreAndAngle(&p, &angle);
      hearts->MoveMouseOnTable(p.x, p.y);
      hearts->MouseButtonPressed(0, 1);
    }
    if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_DELIVERING &&
        st->pass.seats[local].delivery_step == 4) {
      hearts->MouseButtonPressed(0, 1);
    }
    return st->main_state == TABLE_MS_PLAYING && game->TableWaitsForLocalPlayer();
  }, 180);
  if (!at_table) {
    fprintf(stderr, "hearts-table-bench: the network game did not reach the local player's turn\n");
    end_guest();
    return 1;
  }
  // At rest: the chat's lines of the start have faded away too.
  if (!FramesUntil(program, [&] { return !cc->GetChat() || cc->GetChat()->GetNumLines() == 0; }, 120)) {
    fprintf(stderr, "hearts-table-bench: the chat's lines did not fade\n");
    end_guest();
    return 1;
  }
  game->MovementOccurred();
  double guest_cpu = -1, guest_wall = 0;
  std::chrono::steady_clock::time_point guest_start;
  RunAtRest(program, "net_idle", 2.0, seconds, [&](char end) {
    const double cpu = ProcessCpuSeconds(guest);
    if (!end) {
      guest_cpu = cpu;
      guest_start = std::chrono::steady_clock::now();
      return;
    }
    guest_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - guest_start).count();
    guest_cpu = guest_cpu >= 0 && cpu >= 0 ? cpu - guest_cpu : -1;
  });
  if (guest_cpu >= 0 && guest_wall > 0) printf("net_guest_waiting_cpu_percent=%.3f\n", 100.0 * guest_cpu / guest_wall);
  end_guest();
  return 0;
}

// The main menu and the awards screen at rest.
int MeasureMenus(Game* game, double seconds) {
  Program* program = static_cast<Program*>(eng_main_program);
  MWinScreens* screens = game->GetScreens();
  if (!MakePlayer(game)) return 1;
  RunAtRest(program, "menu_idle", 2.0, seconds);
  MeasureFrame(program, "menu", 60);
  screens->GotoScreen(AWARDS_SCREEN_ID, nullptr);
  RunAtRest(program, "awards_idle", 0.5, seconds);
  MeasureFrame(program, "awards", 60);
  return 0;
}

// Seconds since this process was exec'd: the kernel's start time of the
// process (in clock ticks since boot, so to 10 ms) against the boot clock.
double SecondsSinceExec() {
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f) return -1.0;
  char buffer[1024];
  const size_t n = fread(buffer, 1, sizeof(buffer) - 1, f);
  fclose(f);
  buffer[n] = 0;
  // The fields after the command's name in brackets, which may hold blanks.
  const char* p = strrchr(buffer, ')');
  if (!p) return -1.0;
  unsigned long long start_ticks = 0;
  int field = 2;  // the name was field 2
  for (const char* q = p + 1; *q; q++) {
    if (*q == ' ') {
      field++;
      if (field == 22) {
        start_ticks = strtoull(q + 1, nullptr, 10);
        break;
      }
    }
  }
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
         static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PeakRssMegabytes() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The figures of a start at the frame just drawn.
void PrintStartFigures(const char* name) {
  printf("start_%s_ms=%.0f start_%s_cpu_ms=%.0f start_%s_peak_rss_mb=%.1f\n", name, SecondsSinceExec() * 1000.0, name,
         CpuSeconds() * 1000.0, name, PeakRssMegabytes());
  fflush(stdout);
}

// Waits from now for the first frame drawn while the condition holds.
void Await(std::function<bool()> condition) {
  awaited = std::move(condition);
  awaited_drawn = false;
}
void AwaitScreen(MWinScreens* screens, euint screen) {
  Await([screens, screen] { return screens->AreScreensOn() && screens->GetCurrentScreen() == screen; });
}

// Runs the program's loop until the awaited frame has been drawn.
bool LoopToAwaitedFrame(Program* program, int max_loops) {
  for (int i = 0; i < max_loops && !awaited_drawn; i++) program->DoConstantFrameRateTick();
  return awaited_drawn;
}

// Ends the program as it ends when the player quits, so that the data folder
// keeps its last player, with the start-up settings as the program holds
// them (the start-up window skipped, as at this start): the file asks for
// the window while the program runs, and at the start screen no player's
// save writes it back.
int EndStart(int code) {
  fflush(stdout);
  ResolutionSaveSettings();
  EngMainExit(1);
  return code;
}

// The start as the game's own main makes it, to the first frame of the start
// screen or of the main menu.
// Starts the program as its main does, in a window of the benchmark's size
// (the start-up settings the program loads name their own size: this one
// replaces it for the window it creates); false, said on standard error,
// when it could not start.
bool StartProgramWindow(char* argv0, int width, int height) {
  char* args[] = {argv0, nullptr};
  if (EngMainCreateMainProgram(nullptr, 1, args) == 1) {
    EngCreateWindowParms* parms = MainGetCreateWindowParms();
    parms->windowed = 1;
    parms->width = width;
    parms->height = height;
    if (EngMainCreateMainWindow() == 1 && EngMainCreateMainGraphicsDevice()) return true;
  }
  fprintf(stderr, "hearts-table-bench: could not start the program\n");
  return false;
}

// The agreement and start-up windows, as a player meets them. With answer
// set they are answered as on a first start ("I Agree", then "Start").
// Without it (no --first-start) nobody is there to answer them (a folder
// whose player keeps the start-up window on shows it at every start): the
// window is closed as a player closes it, which ends the start, and the
// bench says why instead of waiting. The windows run in a process of their
// own, which writes the message; GTK's functions are the ones its module
// loaded.
char DriveStartupWindows(void* builder, const char* window_id, bool answer) {
  typedef void* (*GetObjectFunc)(void*, const char*);
  typedef void (*WidgetFunc)(void*);
  void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
  GetObjectFunc get_object = gtk ? reinterpret_cast<GetObjectFunc>(dlsym(gtk, "gtk_builder_get_object")) : nullptr;
  WidgetFunc clicked = gtk ? reinterpret_cast<WidgetFunc>(dlsym(gtk, "gtk_button_clicked")) : nullptr;
  WidgetFunc destroy = gtk ? reinterpret_cast<WidgetFunc>(dlsym(gtk, "gtk_widget_destroy")) : nullptr;
  const bool agreement = strcmp(window_id, "LicenseDialog") == 0;
  const char* target_id = agreement ? (answer ? "licenseAgreeButton" : "licenseDeclineButton")
                                    : (answer ? "startGameButton" : "ResolutionWindow");
  if (!answer) {
    fprintf(stderr, "hearts-table-bench: %s\n",
            agreement ? "the data folder's agreement was never accepted, and nobody answers its window here "
                        "(--first-start accepts it)"
                      : "the data folder shows the start-up window at every start, and nobody answers it here "
                        "(--first-start presses its Start)");
    fflush(stderr);
  }
  void* target = get_object ? get_object(builder, target_id) : nullptr;
  if (target && (answer || agreement) && clicked) clicked(target);
  if (target && !answer && !agreement && destroy) destroy(target);
  if (gtk) dlclose(gtk);
  return 0;
}
char AnswerStartupWindows(void* builder, const char* window_id, void*) {
  return DriveStartupWindows(builder, window_id, true);
}
char CloseStartupWindows(void* builder, const char* window_id, void*) {
  return DriveStartupWindows(builder, window_id, false);
}

int MeasureStart(const std::string& what, int width, int height, double rest_seconds, const std::string& screenshot,
                 bool first_start) {
  if (what != "screen" && what != "menu" && what != "stats" && what != "table") {
    Usage(stderr);
    return 2;
  }
  EngSDLInitVideo();
  EngWindow_EventsProcessAnyExisting_MAC(0.0);
  EngResDialogSetDriver_MAC(first_start ? AnswerStartupWindows : CloseStartupWindows, nullptr);
  if (!StartProgramWindow(const_cast<char*>("hearts-table-bench"), width, height)) return 1;
  sdl_platform = EngPlatformGet();
  counting_platform = *sdl_platform;
  counting_platform.gl_swap_buffers = CountingSwap;
  counting_platform.gl_present_rect = CountingPresentRect;
  EngPlatformSet(&counting_platform);
  Program* program = static_cast<Program*>(eng_main_program);
  Game* game = program->GetGame();
  MWinScreens* screens = game->GetScreens();
  const euint users_screen = EngFourCharID("uUSR");
  AwaitScreen(screens, users_screen);
  if (!LoopToAwaitedFrame(program, 600)) {
    fprintf(stderr, "hearts-table-bench: the start screen did not show\n");
    return EndStart(1);
  }
  if (what == "screen") {
    PrintStartFigures("screen");
    if (!screenshot.empty()) SaveScreenshot(game, screenshot);
  } else {
    // The last player continues by itself when it is set to (its Continue
    // button is then hidden); otherwise the player presses Continue.
    MWinButton* next = game->GetMWin()->GetButtonFromIDs("Users", "MainWin", "Continue", 0);
    const char* via = "itself";
    AwaitScreen(screens, MAIN_SCREEN_ID);
    if (next && next->shown) {
      via = "continue";
      SendClick(game, "Users", "Continue");
    } else if ((next = game->GetMWin()->GetButtonFromIDs("Users", "MainWin", "New", 0)) && next->shown) {
      // No player yet: one is made for the next start, and this one counts nothing.
      Await(nullptr);
      SendClick(game, "Users", "New");
      if (screens->GetCurrentScreen() == EngFourCharID("aNSL")) SendClick(game, "AccNewSel", "CreateLocal");
      UserNewCC* user_new = static_cast<HeartsScreens*>(screens)->GetUserScreens()->GetUserNewCC();
      if (user_new) user_new->SetName("Bench");
      const char made = user_new && screens->GetCurrentScreen() == EngFourCharID("uNEW") ? user_new->ContinueCB(0) : 0;
      fprintf(stderr, "hearts-table-bench: no player to continue: %s\n",
              made ? "made the player \"Bench\", to continue at the next start" : "could not make one");
      return EndStart(1);
    }
    if (!LoopToAwaitedFrame(program, 600)) {
      fprintf(stderr, "hearts-table-bench: the main menu did not show\n");
      return EndStart(1);
    }
    if (what == "menu" || what == "stats") {
      PrintStartFigures("menu");
      printf("start_menu_player_continued_by=%s\n", via);
      if (!screenshot.empty() && what == "menu") SaveScreenshot(game, screenshot);
    }
    if (what == "stats") {
      // The statistics load behind the main menu, which keeps drawing.
      longest_frame_gap = 0.0;
      const bool loaded = FramesUntil(program, [game] { return !game->GetStats()->IsPlayerLoading(); }, 300);
      printf("start_stats_loaded_ms=%.0f start_stats_games=%zu start_stats_longest_frame_gap_ms=%.0f\n",
             SecondsSinceExec() * 1000.0,
             loaded && game->GetStats()->GetPlayerGames() ? game->GetStats()->GetPlayerGames()->size() : 0,
             longest_frame_gap * 1000.0);
      if (!loaded) {
        fprintf(stderr, "hearts-table-bench: the statistics did not load\n");
        return EndStart(1);
      }
      const double clicked = SteadySeconds();
      AwaitScreen(screens, EngFourCharID("STAT"));
      SendClick(game, "Main", "Stats");
      if (!LoopToAwaitedFrame(program, 600)) {
        fprintf(stderr, "hearts-table-bench: the statistics screen did not show\n");
        return EndStart(1);
      }
      printf("start_stats_screen_ms=%.0f\n", (SteadySeconds() - clicked) * 1000.0);
      if (!screenshot.empty()) SaveScreenshot(game, screenshot);
    } else if (what == "table") {
      // New Game: the table's first frame.
      Await([game] { return game->GetStage() == GAME_STAGE_TABLE; });
      SendClick(game, "Main", "NewGame");
      if (!LoopToAwaitedFrame(program, 600)) {
        fprintf(stderr, "hearts-table-bench: the table did not show\n");
        return EndStart(1);
      }
      PrintStartFigures("table");
      if (!screenshot.empty()) SaveScreenshot(game, screenshot);
    }
  }
  if (rest_seconds > 0.0) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < rest_seconds) {
      program->DoConstantFrameRateTick();
    }
    printf("start_%s_rest_seconds=%.1f start_%s_rest_peak_rss_mb=%.1f\n", what.c_str(), rest_seconds, what.c_str(),
           PeakRssMegabytes());
  }
  return EndStart(0);
}
}  // namespace

int main(int argc, char** argv) {
  int frames = 300, width = 1280, height = 720, seats = 4;
  double idle_seconds = 5.0, menus_seconds = 0.0, net_seconds = 0.0;
  unsigned long seed = 1;
  std::string screenshot, deal_screenshot;
  std::string start_what;
  double start_rest = 0.0;
  bool one_by_one = false, first_start = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool has = i + 1 < argc;
    if (a == "--frames" && has) {
      frames = atoi(argv[++i]);
    } else if (a == "--width" && has) {
      width = atoi(argv[++i]);
    } else if (a == "--height" && has) {
      height = atoi(argv[++i]);
    } else if (a == "--seats" && has) {
      seats = atoi(argv[++i]);
    } else if (a == "--idle" && has) {
      idle_seconds = atof(argv[++i]);
    } else if (a == "--screenshot" && has) {
      screenshot = argv[++i];
    } else if (a == "--screenshot-deal" && has) {
      deal_screenshot = argv[++i];
    } else if (a == "--seed" && has) {
      seed = strtoul(argv[++i], nullptr, 10);
    } else if (a == "--menus" && has) {
      menus_seconds = atof(argv[++i]);
    } else if (a == "--start" && has) {
      start_what = argv[++i];
    } else if (a == "--start-rest" && has) {
      start_rest = atof(argv[++i]);
    } else if (a == "--net" && has) {
      net_seconds = atof(argv[++i]);
    } else if (a == "--cards-one-by-one") {
      one_by_one = true;
    } else if (a == "--first-start") {
      first_start = true;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (frames < 1 || width < 320 || height < 240 || (seats != 3 && seats != 4)) {
    Usage(stderr);
    return 2;
  }
  if (!start_what.empty()) return MeasureStart(start_what, width, height, start_rest, screenshot, first_start);
  if (menus_seconds <= 0.0 && net_seconds <= 0.0) EngMainSetTimeSource(SimTime, nullptr);
  if (!EngSDLInitVideo()) return 1;
  // The menus measure starts as the player's last start left the data
  // folder, without waiting for a start-up window nobody answers.
  if (menus_seconds > 0.0) MainSkipStartupWindow(1);
  if (!StartProgramWindow(argv[0], width, height)) return 1;
  if (eng_main_window_width != width || eng_main_window_height != height) {
    fprintf(stderr, "hearts-table-bench: the window is %dx%d, not %dx%d\n", eng_main_window_width,
            eng_main_window_height, width, height);
  }
  Program* program = static_cast<Program*>(eng_main_program);
  Game* game = program->GetGame();
  Hearts* hearts = game->GetHearts();
  sdl_platform = EngPlatformGet();
  counting_platform = *sdl_platform;
  counting_platform.gl_swap_buffers = CountingSwap;
  counting_platform.gl_present_rect = CountingPresentRect;
  EngPlatformSet(&counting_platform);
  if (menus_seconds > 0.0) {
    const int r = MeasureMenus(game, menus_seconds);
    EngMainExit(1);
    return r;
  }
  if (net_seconds > 0.0) {
    const int r = MeasureNetwork(game, net_seconds, argv[0]);
    EngMainExit(1);
    return r;
  }
  // The program seeded the C library's generator from the time of day.
  srand(static_cast<unsigned>(seed));
  EngRandomInitWithSeed(static_cast<EngUInt32>(seed));
  hearts->SetReproducibleDeals(static_cast<EngUInt32>(seed));
  // The program opens on the players' screen: the benchmark goes straight to
  // a new game at the table with the screens closed.
  if (seats == 3) game->GetPlayerOptions()->players.num_seats = 3;
  if (game->GetScreens()) game->GetScreens()->End(0);
  game->StartLocalGame(0);
  if (one_by_one) hearts->GetCards()->RenderSetBatchAllowed(0);
  // Plays on the simulated clock to the first trick: the human passes its
  // first cards and the computer seats lead until two cards lie on the table.
  auto step = [&] {
    sim_clock += 0.05;
    EngMainUpdateCurrentTime();
    program->GetEvents();
    program->DoTick();
  };
  CardGroup* hand = hearts->GetCardGroup(0, HEARTS_HAND);
  for (int i = 0; i < 20000; i++) {
    step();
    TableState* st = hearts->GetState();
    if (!deal_screenshot.empty() && st->main_state == TABLE_MS_DEALING && hearts->IsAnyMoving()) {
      int dealt = 0;
      for (int s = 0; s < seats; s++) dealt += hearts->GetCardGroup(s, HEARTS_HAND)->GetNumCards();
      if (dealt >= 26) {
        SaveScreenshot(game, deal_screenshot);
        deal_screenshot.clear();
      }
    }
    if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_CHOOSING &&
        st->pass.seats[0].count < 3 && !hearts->IsSeatMoving(0) &&
        hearts->GetCardGroup(0, HEARTS_PASS)->GetNumCards() == st->pass.seats[0].count && hand->GetNumCards() > 0) {
      Vector2d p;
      float angle = 0.0f;
      hand->GetTopCard()->GetTableCentreAndAngle(&p, &angle);
      hearts->MoveMouseOnTable(p.x, p.y);
      hearts->MouseButtonPressed(0, 1);
    }
    if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_DELIVERING &&
        st->pass.seats[0].delivery_step == 4) {
      hearts->MouseButtonPressed(0, 1);
    }
    int on_table = 0;
    for (int s = 0; s < seats; s++) on_table += hearts->GetCardGroup(s, HEARTS_PLAY)->GetNumCards();
    if (st->main_state == TABLE_MS_PLAYING && !hearts->IsAnyMoving() &&
        (on_table >= 2 || (st->play.cur_player == 0 && st->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED))) {
      break;
    }
  }
  if (!screenshot.empty()) SaveScreenshot(game, screenshot);

  // Drawing: the whole table, N frames, with the swap.
  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; i++) program->DoRender2();
  glFinish();
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  printf("frames=%d size=%dx%d seats=%d cpu_ms_per_frame=%.3f wall_ms_per_frame=%.3f\n", frames, width, height, seats,
         cpu * 1000.0 / frames, wall * 1000.0 / frames);
  printf("table_peak_rss_mb=%.1f\n", PeakRssMegabytes());

  // Idle: the table waits for the human; the program's own loop on the real clock.
  for (int i = 0; i < 20000; i++) {
    const TableState* st = hearts->GetState();
    if (st->main_state == TABLE_MS_PLAYING && st->play.cur_player == 0 &&
        st->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED && !hearts->IsAnyMoving()) {
      break;
    }
    step();
  }
  EngMainSetTimeSource(nullptr, nullptr);
  EngMainUpdateCurrentTime();
  // The clock changed source: the last movement is now, and the table goes
  // idle 1.5 s later, as after the human's last move.
  game->MovementOccurred();
  RunAtRest(program, "idle", 2.0, idle_seconds);
  EngMainExit(1);
  return 0;
}
