// hearts-table-bench: the real program at the table in an off-screen-sized
// window. It plays a local game on a simulated clock up to the first trick
// (all 52 cards on the table, plates and pictures), then draws the frame N
// times and prints the milliseconds of process CPU per frame; then it runs
// the program's own frame loop on the real clock for a few seconds while the
// table waits for the human, and prints the share of one core it used.
//
//   hearts-table-bench [--frames N] [--width W] [--height H] [--seats 3|4]
//                      [--idle SECONDS] [--screenshot FILE.png] [--cards-one-by-one]
//
// --cards-one-by-one draws each card with its own texture, as the card
// library does, instead of the table's batch from the deck's atlas.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <GL/gl.h>

#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"
#include "Game.h"
#include "HeartsDeck.h"
#include "MWinScreens.h"
#include "Playing.h"
#include "Program.h"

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

void Usage() {
  fprintf(stderr,
          "usage: hearts-table-bench [--frames N] [--width W] [--height H] [--seats 3|4] [--idle SECONDS]\n"
          "                          [--screenshot FILE.png] [--cards-one-by-one]\n");
}
}  // namespace

int main(int argc, char** argv) {
  int frames = 300, width = 1280, height = 720, seats = 4;
  double idle_seconds = 5.0;
  std::string screenshot;
  bool one_by_one = false;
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
    } else if (a == "--cards-one-by-one") {
      one_by_one = true;
    } else {
      Usage();
      return 2;
    }
  }
  if (frames < 1 || width < 320 || height < 240 || (seats != 3 && seats != 4)) {
    Usage();
    return 2;
  }
  EngMainSetTimeSource(SimTime, nullptr);
  if (!EngSDLInitVideo()) return 1;
  srand(5);
  char* args[] = {argv[0], nullptr};
  if (EngMainCreateMainProgram(nullptr, 1, args) != 1) {
    fprintf(stderr, "hearts-table-bench: could not start the program\n");
    return 1;
  }
  // The start-up settings the program just loaded name their own window
  // size: the benchmark's size replaces it for the window it creates.
  EngCreateWindowParms* parms = MainGetCreateWindowParms();
  parms->windowed = 1;
  parms->width = width;
  parms->height = height;
  if (EngMainCreateMainWindow() != 1 || !EngMainCreateMainGraphicsDevice()) {
    fprintf(stderr, "hearts-table-bench: could not start the program\n");
    return 1;
  }
  if (eng_main_window_width != width || eng_main_window_height != height) {
    fprintf(stderr, "hearts-table-bench: the window is %dx%d, not %dx%d\n", eng_main_window_width,
            eng_main_window_height, width, height);
  }
  Program* program = static_cast<Program*>(eng_main_program);
  Game* game = program->GetGame();
  Hearts* hearts = game->GetHearts();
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
  const auto settle = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - settle).count() < 2.0) {
    program->DoConstantFrameRateTick();
  }
  const double icpu0 = CpuSeconds();
  const auto iwall0 = std::chrono::steady_clock::now();
  int loops = 0;
  for (;;) {
    program->DoConstantFrameRateTick();
    loops++;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - iwall0).count() >= idle_seconds) break;
  }
  const double icpu = CpuSeconds() - icpu0;
  const double iwall = std::chrono::duration<double>(std::chrono::steady_clock::now() - iwall0).count();
  printf("idle_seconds=%.1f idle_frames=%d idle_cpu_percent=%.2f\n", iwall, loops, 100.0 * icpu / iwall);
  EngMainExit(1);
  return 0;
}
