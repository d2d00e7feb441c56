// The program's start on this platform: bring up SDL, have the engine create
// the program, the main window and the device, run the main loop, exit.
#include <SDL2/SDL.h>

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"

namespace {

// The window and the device, made as the application delegate makes them.
char CreateMainWindowAndDevice() {
  char r = EngMainCreateMainWindow();
  if (r <= 0) return r;
  if (!eng_main_window) {
    DbgErrorForCocoa("|%s|Window does not exist.", "CreateMainWindowAndDevice");
    return 0;
  }
  return EngMainCreateMainGraphicsDevice() ? 1 : 0;
}

}  // namespace

int EngMain_MAC(int argc, char** argv) {
  EngSDLInitVideo();
  EngWindow_EventsProcessAnyExisting_MAC(0.0);
  char r = EngMainCreateMainProgram(nullptr, argc, argv);
  if (r <= 0) {
    SDL_Quit();
    return r;
  }
  r = CreateMainWindowAndDevice();
  if (r < 0) {
    SDL_Quit();
    return 1;
  }
  if (r == 0) {
    EngMainShowErrorAndLogFilePopupOnExit();
    EngMainExit(0);
    SDL_Quit();
    return -1;
  }
  DebugInfo("Main window %d x %d (%s), OpenGL %.1f.", eng_main_window_width, eng_main_window_height,
            eng_main_window_windowed ? "windowed" : "full screen", eng_main_device_gl ? eng_main_device_gl->GetGLVersion() : 0.0f);
  if (eng_main_program) eng_main_program->RunMainLoop();
  EngMainExit(1);
  SDL_Quit();
  return 0;
}
