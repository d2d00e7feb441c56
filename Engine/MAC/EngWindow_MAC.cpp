#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstring>

#include "EngDebug.h"
#include "EngMisc.h"
#include "EngPlatform_MAC.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"
#include "SWinGtk_MAC.h"
#include "TextFile.h"

char EngSDLInitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return 1;
  // The program installs its own SIGINT and SIGTERM handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "SDL_Init() failed: %s", SDL_GetError());
    return 0;
  }
  return 1;
}

SDL_Window* EngSDLGetWindow(EngWindow* window) {
  return window ? static_cast<SDL_Window*>(window->platform_window) : nullptr;
}

SDL_Window* EngSDLCreateNativeWindow(const char* title, int x, int y, int width, int height, char windowed, int aa,
                                     char double_buffer) {
  if (!EngSDLInitVideo()) return nullptr;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, double_buffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, aa > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, aa > 0 ? aa : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  Uint32 flags = SDL_WINDOW_OPENGL;
  int px = (x == -1 && y == -1) ? SDL_WINDOWPOS_CENTERED : x;
  int py = (x == -1 && y == -1) ? SDL_WINDOWPOS_CENTERED : y;
  if (windowed) {
    flags |= SDL_WINDOW_RESIZABLE;
  } else {
    // Full screen is a borderless window covering the main screen (also
    // where no window manager handles full-screen requests); the engine draws
    // at its own size and each frame is scaled onto it.
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(0, &screen) == 0) {
      px = screen.x;
      py = screen.y;
      width = screen.w;
      height = screen.h;
    }
  }
  SDL_Window* w = SDL_CreateWindow(EngTextLatin1ToUtf8(title ? title : "").c_str(), px, py, width, height, flags);
  if (!w) DebugErrorAlt(__PRETTY_FUNCTION__, "SDL_CreateWindow() failed: %s", SDL_GetError());
  return w;
}

char EngSDLRecreateNativeWindow(EngWindow* window, int aa, char double_buffer) {
  SDL_Window* old = EngSDLGetWindow(window);
  int x = -1, y = -1;
  if (old && eng_main_window_windowed) SDL_GetWindowPosition(old, &x, &y);
  SDL_Window* w = EngSDLCreateNativeWindow(window->GetTitle(), x, y, eng_main_window_width, eng_main_window_height,
                                           eng_main_window_windowed, aa, double_buffer);
  if (!w) return 0;
  if (old) SDL_DestroyWindow(old);
  window->platform_window = w;
  window->platform_aa = aa;
  window->platform_double_buffer = double_buffer;
  return 1;
}

namespace {

// The display that holds a rectangle's centre; -1 (and the main display's
// bounds) when none does.
int DisplayOfRect(int x, int y, int width, int height, SDL_Rect* bounds) {
  int cx = x + width / 2, cy = y + height / 2;
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; i++) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0 && cx >= r.x && cx < r.x + r.w && cy >= r.y && cy < r.y + r.h) {
      if (bounds) *bounds = r;
      return i;
    }
  }
  if (n <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No screens.");
  } else {
    DebugNoteAlt(2, __PRETTY_FUNCTION__, "Point is not in any screen.");
  }
  if (bounds) {
    memset(bounds, 0, sizeof(*bounds));
    if (n > 0) SDL_GetDisplayBounds(0, bounds);
  }
  return -1;
}

char SDLDoCreateWindow(EngWindow* window, EngCreateWindowParms parms, char recreate) {
  if (!EngSDLInitVideo()) return 0;
  char windowed = parms.windowed ? 1 : 0;
  int width = parms.width, height = parms.height;
  if (windowed) {
    // A window larger than its screen is cut to the screen.
    SDL_Rect screen;
    DisplayOfRect(0, 0, width, height, &screen);
    if (screen.w > 0 && width > screen.w) width = screen.w;
    if (screen.h > 0 && height > screen.h) height = screen.h;
  }
  SDL_Window* w = EngSDLGetWindow(window);
  char same_visual = w && window->platform_aa == parms.aa && window->platform_double_buffer;
  if (!recreate || !same_visual) {
    int aa = parms.aa;
    SDL_Window* made = EngSDLCreateNativeWindow(window->GetTitle(), parms.x, parms.y, width, height, windowed, aa, 1);
    if (!made && aa > 0) {
      // The display has no visual for this anti-aliasing level: make the
      // window without it, so that the context set-up reports the level.
      aa = 0;
      made = EngSDLCreateNativeWindow(window->GetTitle(), parms.x, parms.y, width, height, windowed, 0, 1);
    }
    if (!made) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create window");
      return 0;
    }
    if (w) SDL_DestroyWindow(w);
    window->platform_window = made;
    window->platform_aa = aa;
    window->platform_double_buffer = 1;
  } else {
    // The same native window is re-styled for the new mode.
    if (windowed) {
      SDL_SetWindowFullscreen(w, 0);
      SDL_SetWindowBordered(w, SDL_TRUE);
      SDL_SetWindowResizable(w, SDL_TRUE);
      SDL_SetWindowSize(w, width, height);
      if (parms.x == -1 && parms.y == -1) {
        SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      } else {
        SDL_SetWindowPosition(w, parms.x, parms.y);
      }
    } else {
      SDL_Rect screen;
      SDL_SetWindowResizable(w, SDL_FALSE);
      SDL_SetWindowBordered(w, SDL_FALSE);
      if (SDL_GetDisplayBounds(0, &screen) == 0) {
        SDL_SetWindowPosition(w, screen.x, screen.y);
        SDL_SetWindowSize(w, screen.w, screen.h);
      }
      SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  }
  window->view_fullscreen = windowed ? 0 : 1;
  window->platform_state = 1;
  window->UpdateWindowVariables(windowed, width, height, parms.bit_depth, parms.refresh_rate);
  window->UpdateWindowCorner_MAC();
  return 1;
}

void SDLDestroyWindow(EngWindow* window) {
  SDL_Window* w = EngSDLGetWindow(window);
  if (w) SDL_DestroyWindow(w);
  window->platform_window = nullptr;
  window->platform_state = 0;
  window->platform_aa = -1;
}

}  // namespace

// ---- EngWindow's platform methods

void EngWindow::OnCreate_MAC() {
  window_corner_x = window_corner_y = 0;
  mouse_x = mouse_y = 0;
  view_fullscreen = 0;
}

char EngWindow::Create_MAC(EngCreateWindowParms parms) {
  if (!GetProgram()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  if (eng_main_window) {
    EngMiscShowPopupMessage(3, "CreateWindow", "More than one window not supported (yet)");
    return 0;
  }
  if (!DoCreateWindow_MAC(parms, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "DoCreateWindow_MAC() failed");
    return 0;
  }
  platform_state = 1;
  return 1;
}

char EngWindow::RecreateWindow_MAC(char fall_back_to_windowed) {
  EngCreateWindowParms* parms = MainGetCreateWindowParms();
  if (fall_back_to_windowed && parms) parms->windowed = 1;
  EngCreateWindowParms copy = parms ? *parms : *GetCreateParms();
  return DoCreateWindow_MAC(copy, 1);
}

void EngWindow::UpdateWindowCorner_MAC() {
  SDL_Window* w = EngSDLGetWindow(this);
  if (!w || !eng_main_window_windowed) {
    window_corner_x = window_corner_y = 0;
    return;
  }
  SDL_GetWindowPosition(w, &window_corner_x, &window_corner_y);
}

void EngWindow::WindowWasResized_MAC() {
  SDL_Window* w = EngSDLGetWindow(this);
  if (!w) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  WindowResized(width, height);
  UpdateWindowCorner_MAC();
}

void EngWindow::WindowWasMoved_MAC() { UpdateWindowCorner_MAC(); }

void EngWindow::AppDidEnterFullScreen_MAC() { UpdateWindowCorner_MAC(); }

void EngWindow::AppDidExitFullScreen_MAC() { UpdateWindowCorner_MAC(); }

void EngWindow::UpdateTitle_MAC() {
  // The engine's text is Latin-1, SDL's UTF-8.
  SDL_Window* w = EngSDLGetWindow(this);
  if (w) SDL_SetWindowTitle(w, EngTextLatin1ToUtf8(title_).c_str());
}

// Nothing to prepare or restore: full screen is a borderless window over the
// desktop, so the display's own mode is never changed.
char EngWindow::PrepareDisplayForFullscreenOrWindowed_MAC(char, int, int, int, int, char) { return 1; }

void EngWindow::RestoreDisplayAfterFullscreenOrWindowed_MAC(char) {}

void EngWindow::SetCursorPos_MAC(int x, int y) {
  SDL_Window* w = EngSDLGetWindow(this);
  if (!w) return;
  int wx = x, wy = y;
  if (!eng_main_window_windowed) {
    // Full screen draws at the engine size, scaled to the window.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (eng_main_window_width > 0) wx = x * ww / eng_main_window_width;
    if (eng_main_window_height > 0) wy = y * wh / eng_main_window_height;
  }
  SDL_WarpMouseInWindow(w, wx, wy);
  mouse_x = x;
  mouse_y = y;
  if (GetProgram()) {
    GetProgram()->InputCB(ENG_INPUT_MOUSE_MOVE, EngInputParmFromFloat(static_cast<float>(x)),
                          EngInputParmFromFloat(static_cast<float>(y)));
    GetProgram()->EventDrivenLoopDoTimerActionNow(1);
  }
}

void EngWindow::SetCursorPosRatioed_MAC(float x, float y) {
  SetCursorPos_MAC(static_cast<int>(eng_main_window_width * x / 640.0f),
                   static_cast<int>(eng_main_window_height * y / 480.0f));
}

void EngWindow::GetCursorPos_MAC(int* x, int* y) {
  // In window pixels, where the window's own pointer events (and warps) last
  // put it: the position the program's input already went by. The display's
  // pointer is off by the window's place on the screen, and a toolkit that
  // looked again there after a change (the end of a text edit) sent the
  // click that caused it to another control.
  if (x) *x = mouse_x;
  if (y) *y = mouse_y;
}

void EngWindow::TurnOnCursor_MAC() {
  if (cursor_shown) return;
  SDL_ShowCursor(SDL_ENABLE);
  cursor_shown = 1;
}

void EngWindow::TurnOffCursor_MAC() {
  if (!cursor_shown) return;
  SDL_ShowCursor(SDL_DISABLE);
  cursor_shown = 0;
}

char EngWindow::GetWindowPos_MAC(int* x, int* y) {
  SDL_Window* w = EngSDLGetWindow(this);
  if (!w || !eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window or not in windowed mode");
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
  }
  int px = 0, py = 0;
  SDL_GetWindowPosition(w, &px, &py);
  if (x) *x = px;
  if (y) *y = py;
  return 1;
}

void EngWindow::Show_MAC(char show) {
  SDL_Window* w = EngSDLGetWindow(this);
  if (!w || !eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window or not in windowed mode");
    return;
  }
  if (show) {
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
  } else {
    SDL_HideWindow(w);
  }
  window_shown = show;
}

void EngWindow::Minimize_MAC(char minimize) {
  SDL_Window* w = EngSDLGetWindow(this);
  if (!w || !eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window or not in windowed mode");
    return;
  }
  if (minimize) {
    SDL_MinimizeWindow(w);
  } else {
    SDL_RestoreWindow(w);
  }
}

char EngWindow::SetWindowClientSize_MAC(int, int) {
  if (!EngSDLGetWindow(this) || !eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window or not in windowed mode");
    return 0;
  }
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

// ---- the SDL platform table

char EngSDLRunEvents(EngWindow* window);
void EngSDLProcessAnyExisting(double wait);
char EngSDLClearInput(EngWindow* window);
char EngSDLGLSetupContext(EngDeviceGL* device);
void EngSDLGLDestroyContext(EngDeviceGL* device);
void EngSDLGLSwapBuffers(EngDeviceGL* device);
char EngSDLGLPresentRect(EngDeviceGL* device, int x, int y, int width, int height);
char EngSDLGLUseCurrentContext(EngDeviceGL* device);
void EngSDLShowPopup(int type, const char* title, const char* text);

namespace {
// The longest event wait while a GTK window is shown.
const int kGtkWaitMs = 10;

void SDLSleepMicroseconds(int microseconds) { usleep(static_cast<useconds_t>(microseconds)); }

// SDL's blocking wait on the display connection; the event stays queued for
// the next pump. While a GTK window is shown, whose events SDL does not see,
// the wait lasts at most a few milliseconds and answers 1 when GTK has
// events, so that the next pump serves them.
char SDLWaitForEvent(double seconds) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    SDLSleepMicroseconds(static_cast<int>(seconds * 1000000.0));
    return 0;
  }
  const char gtk = SWinGtkAnyWindowShown();
  if (gtk && SWinGtkEventsPending()) return 1;
  int ms = static_cast<int>(seconds * 1000.0 + 0.999);
  if (ms < 1) ms = 1;
  if (gtk && ms > kGtkWaitMs) ms = kGtkWaitMs;
  if (SDL_WaitEventTimeout(nullptr, ms)) return 1;
  return gtk && SWinGtkEventsPending() ? 1 : 0;
}

// From any thread: an event of our own (which the event pump passes over)
// ends SDL's wait.
void SDLWakeEventWait() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event = {};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

const EngPlatform sdl_platform = {SDLDoCreateWindow,      SDLDestroyWindow,         EngSDLRunEvents,
                                  EngSDLProcessAnyExisting, EngSDLClearInput,       EngSDLGLSetupContext,
                                  EngSDLGLDestroyContext,   EngSDLGLSwapBuffers,    EngSDLGLUseCurrentContext,
                                  SDLSleepMicroseconds,     EngSDLShowPopup,        SDLWaitForEvent,
                                  SDLWakeEventWait,         EngSDLGLPresentRect};
}  // namespace

const EngPlatform* EngPlatformGetSDL() { return &sdl_platform; }
