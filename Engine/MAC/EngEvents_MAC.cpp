// The event pump: drains SDL's queue without waiting and turns mouse, wheel
// and key events into the program's InputCB calls, keeping eng_key_down.
#include <SDL2/SDL.h>

#include <cstring>

#include "EngDebug.h"
#include "EngMisc.h"
#include "EngPower_MAC.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"
#include "SWinGtk_MAC.h"
#include "TextFile.h"

namespace {

enum { kShift = 228, kControl = 229, kOption = 230, kCommand = 231 };
enum { kLeftButton = 253, kRightButton = 254, kOtherButton = 255 };

// A live resize sends many size events; the device is re-made once they stop.
const Uint32 kResizeSettleMs = 200;
char resize_pending = 0;
Uint32 resize_last_ticks = 0;

// Command is Ctrl on this platform, so Ctrl marks both entries; Option is Alt.
void SetModifierEntries(Uint16 mod) {
  eng_key_down[kShift] = (mod & KMOD_SHIFT) ? 2 : 0;
  eng_key_down[kControl] = (mod & KMOD_CTRL) ? 2 : 0;
  eng_key_down[kOption] = (mod & KMOD_ALT) ? 2 : 0;
  eng_key_down[kCommand] = (mod & KMOD_CTRL) ? 2 : 0;
}

char IsModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK: case SDLK_MODE:
      return 1;
    default:
      return 0;
  }
}

// The engine key code of a key; 0 for a key that has none. Keys that produce
// characters outside ASCII have no code: cutting them to 8 bits would turn
// them into function keys and modifier slots (e acute would be F2).
int ConvertKey(SDL_Keycode sym, Uint16 mod) {
  SetModifierEntries(mod);
  switch (sym) {
    case SDLK_F1: return 232;
    case SDLK_F2: return 233;
    case SDLK_F3: return 234;
    case SDLK_F4: return 235;
    case SDLK_F5: return 236;
    case SDLK_F6: return 237;
    case SDLK_F7: return 238;
    case SDLK_F8: return 239;
    case SDLK_F9: return 240;
    case SDLK_F10: return 241;
    case SDLK_F11: return 242;
    case SDLK_F12: return 243;
    case SDLK_HELP: case SDLK_INSERT: return 252;
    case SDLK_PAGEUP: return 248;
    case SDLK_PAGEDOWN: return 249;
    case SDLK_DELETE: return 8;
    case SDLK_BACKSPACE: return 127;
    case SDLK_LEFT: return 244;
    case SDLK_RIGHT: return 245;
    case SDLK_UP: return 246;
    case SDLK_DOWN: return 247;
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return 13;
    case SDLK_TAB: return 9;
    case SDLK_ESCAPE: return 27;
    case SDLK_KP_0: return '0';
    case SDLK_KP_1: return '1';
    case SDLK_KP_2: return '2';
    case SDLK_KP_3: return '3';
    case SDLK_KP_4: return '4';
    case SDLK_KP_5: return '5';
    case SDLK_KP_6: return '6';
    case SDLK_KP_7: return '7';
    case SDLK_KP_8: return '8';
    case SDLK_KP_9: return '9';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    default: break;
  }
  if (sym >= 'a' && sym <= 'z') {
    char upper = ((mod & KMOD_SHIFT) ? 1 : 0) ^ ((mod & KMOD_CAPS) ? 1 : 0);
    if (mod & KMOD_CTRL) upper = 1;
    if (upper) {
      if (!(mod & KMOD_CTRL)) eng_key_down[kShift] = 2;
      return static_cast<int>(sym - 'a' + 'A');
    }
    return static_cast<int>(sym);
  }
  if (sym >= 32 && sym <= 126) return static_cast<int>(sym);
  return 0;
}

void Report(EngProgram* program, EngDesktopInputType type, EngInt32 p1, EngInt32 p2, char* result) {
  char r = program->InputCB(type, p1, p2);
  if (result) *result = r;
}

// Answers whether the key was taken (1: not handed to the window system).
char HandleKeyEvent(EngWindow* window, const SDL_KeyboardEvent& key, char down) {
  EngProgram* program = window->GetProgram();
  if (IsModifierKey(key.keysym.sym)) {
    SetModifierEntries(key.keysym.mod);
    return 0;
  }
  int k = ConvertKey(key.keysym.sym, key.keysym.mod);
  if (k == 0) return 0;
  int c = (k >= 'a' && k <= 'z') ? k - 32 : k;
  if (window->key_callback) {
    window->key_callback(c, down);
    program->EventDrivenLoopDoTimerActionNow(0);
  }
  EngKeyTableSetKey(c, down);
  char command = eng_key_down[kCommand] ? 1 : 0;
  char shift = eng_key_down[kShift] ? 1 : 0;
  char option = eng_key_down[kOption] ? 1 : 0;
  char r = 0;
  if (down) {
    Report(program, ENG_INPUT_KEY_DOWN, c, 0, &r);
    // Printable characters arrive as text input (so that shifted and composed
    // characters are right); only Ctrl combinations, which produce no text,
    // report their character here, as do the keys that are not characters.
    char printable = k >= 32 && k <= 126;
    if (k >= 32 && k <= 243 && (!printable || command)) {
      char r7 = 0;
      Report(program, ENG_INPUT_CHARACTER, k, 0, &r7);
      if (r7) r = r7;
    }
    program->EventDrivenLoopDoTimerActionNow(0);
    if (c == 'F' && command) return 1;
  } else {
    Report(program, ENG_INPUT_KEY_UP, c, 0, &r);
    program->EventDrivenLoopDoTimerActionNow(0);
    // Ctrl+F, as the keys page says (Ctrl+Shift+F too), toggles full screen
    // when the program did not take the key.
    if (c == 'F' && !r && command) {
      window->ToggleFullscreenMode(0);
      return 1;
    }
    // The window system's own quit shortcut, when the program did not take the key.
    if (c == 'Q' && !r && command && !shift) {
      EngMiscCloseProgram();
      return 1;
    }
  }
  if (command || option || r) return r;
  return 1;
}

void HandleTextInput(EngWindow* window, const char* text) {
  EngProgram* program = window->GetProgram();
  // Ctrl combinations already reported their character with the key.
  if (eng_key_down[kCommand]) return;
  // Engine text is Latin-1: a Latin letter outside it arrives as the letter
  // it is written with ("Łukasz" as "Lukasz"), and any other character as
  // '?', so that nothing typed vanishes unseen.
  for (unsigned char code : EngTextUtf8ToLatin1(text)) {
    if ((code >= 32 && code <= 126) || code >= 160) {
      program->InputCB(ENG_INPUT_CHARACTER, static_cast<EngInt32>(code), 0);
      program->EventDrivenLoopDoTimerActionNow(0);
    }
  }
}

void HandleMouseButton(EngWindow* window, const SDL_MouseButtonEvent& b, char down) {
  EngProgram* program = window->GetProgram();
  int button = 2, entry = kOtherButton;
  if (b.button == SDL_BUTTON_LEFT) {
    button = 0;
    entry = kLeftButton;
  } else if (b.button == SDL_BUTTON_RIGHT) {
    button = 1;
    entry = kRightButton;
  }
  eng_key_down[entry] = down ? 2 : 0;
  if (window->DetectsDoubleClicks() && b.clicks > 1) {
    if (down) program->InputCB(ENG_INPUT_DOUBLE_CLICK, button, 1);
  } else {
    program->InputCB(ENG_INPUT_MOUSE_BUTTON, button, down ? 1 : 0);
  }
  program->EventDrivenLoopDoTimerActionNow(0);
}

void HandleMouseMove(EngWindow* window, int x, int y) {
  EngProgram* program = window->GetProgram();
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  SDL_Window* w = EngSDLGetWindow(window);
  if (w && !eng_main_window_windowed) {
    // Full screen shows the engine-sized picture scaled to the window.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww > 0 && ww != eng_main_window_width) fx = fx * eng_main_window_width / ww;
    if (wh > 0 && wh != eng_main_window_height) fy = fy * eng_main_window_height / wh;
  }
  window->mouse_x = static_cast<int>(fx);
  window->mouse_y = static_cast<int>(fy);
  program->InputCB(ENG_INPUT_MOUSE_MOVE, EngInputParmFromFloat(fx), EngInputParmFromFloat(fy));
  program->EventDrivenLoopDoTimerActionNow(1);
}

void HandleWheel(EngWindow* window, const SDL_MouseWheelEvent& wheel) {
  EngProgram* program = window->GetProgram();
  int delta = wheel.y;
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  program->InputCB(ENG_INPUT_WHEEL, delta, 0);
  program->EventDrivenLoopDoTimerActionNow(0);
}

void HandleWindowEvent(EngWindow* window, const SDL_WindowEvent& e) {
  EngProgram* program = window->GetProgram();
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (eng_main_window_windowed) {
        if (e.data1 != eng_main_window_width || e.data2 != eng_main_window_height) {
          resize_pending = 1;
          resize_last_ticks = SDL_GetTicks();
          // The new size is taken when the resizing settles, on a pump of a
          // frame at the full rate.
          if (program) program->RenderNeeded();
        }
      } else {
        // Full screen keeps the engine's size: the picture is scaled onto the
        // window's new size instead of being cut to it.
        EngSDLGLFollowDrawableSize();
        if (program) program->RenderNeeded();
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
      window->WindowWasMoved_MAC();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // Uncovered: the frame must be drawn again even when nothing moves.
      if (program) program->RenderNeeded();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      EngMiscCloseProgram();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (program) program->WindowActivated(1);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (program) program->WindowActivated(0);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      if (program) program->WindowWasMinimized(1);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      if (program) program->RenderNeeded();
      if (program) program->WindowWasMinimized(0);
      window->WindowWasMoved_MAC();
      break;
    default:
      break;
  }
}

}  // namespace

void EngSDLHandleEvent(const SDL_Event* event) {
  if (event->type == SDL_QUIT) {
    EngMiscCloseProgram();
    return;
  }
  EngWindow* window = eng_main_window;
  if (!window || !window->GetProgram()) return;
  switch (event->type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleMouseButton(window, event->button, event->type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION:
      HandleMouseMove(window, event->motion.x, event->motion.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKeyEvent(window, event->key, event->type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      HandleTextInput(window, event->text.text);
      break;
    case SDL_MOUSEWHEEL:
      HandleWheel(window, event->wheel);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(window, event->window);
      break;
    default:
      break;
  }
}

char EngWindow_EventsRunLoop_MAC() {
  // Native dialogs and non-blocking alerts live in GTK's loop.
  SWinGtkProcessPendingEvents();
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return 1;
  SDL_Event event;
  while (SDL_PollEvent(&event)) EngSDLHandleEvent(&event);
  if (resize_pending && eng_main_window && SDL_GetTicks() - resize_last_ticks >= kResizeSettleMs) {
    resize_pending = 0;
    eng_main_window->WindowWasResized_MAC();
  }
  return 1;
}

char EngSDLRunEvents(EngWindow*) {
  EngPowerEventsDispatch_MAC();
  return EngWindow_EventsRunLoop_MAC();
}

void EngSDLProcessAnyExisting(double wait) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(wait > 0.0 ? wait * 1000.0 : 0.0);
  do {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) EngMiscCloseProgram();
    }
  } while (SDL_GetTicks64() < end);
}

char EngSDLClearInput(EngWindow*) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return 0;
  SDL_PumpEvents();
  char any = SDL_HasEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL) ? 1 : 0;
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  return any;
}
