/*
 * Forwards the engine's window, OpenGL and pop-up calls to the function table in force. Each
 * forwarded call looks the table up afresh, so one installed with EngPlatformSet takes effect from
 * the next call, and with none installed the SDL2 table answers. Only the pointer is kept, so an
 * installed table must outlive its use.
 */
#include "EngPlatform_MAC.h"

#include <atomic>

#include "EngDeviceGL.h"
#include "EngMisc.h"
#include "EngSDL_MAC.h"

namespace {
// Read by other threads too (EngMainWakeForTick).
std::atomic<const EngPlatform*> platform_override{nullptr};
}

const EngPlatform* EngPlatformGet() {
  // Pairs with the release store in EngPlatformSet: a thread that sees the new pointer also sees
  // the table's contents.
  const EngPlatform* p = platform_override.load(std::memory_order_acquire);
  return p ? p : EngPlatformGetSDL();
}

void EngPlatformSet(const EngPlatform* platform) { platform_override.store(platform, std::memory_order_release); }

// The EngWindow and EngDeviceGL methods that reach the native system go through the table.
char EngWindow::DoCreateWindow_MAC(EngCreateWindowParms parms, char recreate) {
  return EngPlatformGet()->do_create_window(this, parms, recreate);
}

void EngWindow::OnDestroy_MAC() {
  EngPlatformGet()->destroy_window(this);
  view_fullscreen = 0;
}

char EngWindow::EventsRunLoop_MAC() { return EngPlatformGet()->run_events(this); }

char EngWindow::EventsClearInput_MAC() { return EngPlatformGet()->clear_input(this); }

char EngWindow::ProcessMessages_MAC() { return EventsRunLoopWithWait_MAC(0.0); }

char EngWindow::EventsRunLoopWithWait_MAC(double seconds) {
  if (seconds <= 0.0) return EventsRunLoop_MAC();
  // Whole milliseconds: 0.25 sets the end 250 ticks ahead, and the pump repeats until then
  // whatever it answers.
  Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000.0);
  while (SDL_GetTicks64() < end) EventsRunLoop_MAC();
  return 1;
}

void EngWindow_EventsProcessAnyExisting_MAC(double seconds) { EngPlatformGet()->process_any_existing(seconds); }

char EngDeviceGL::NSOpenGLSetupContext_MAC() { return EngPlatformGet()->gl_setup_context(this); }

void EngDeviceGL::NSOpenGLExit_MAC() { EngPlatformGet()->gl_destroy_context(this); }

void EngDeviceGL::NSOpenGLSwapBuffers_MAC() {
  if (context) EngPlatformGet()->gl_swap_buffers(this);
}

char EngDeviceGL::NSOpenGLPresentRect_MAC(int x, int y, int width, int height) {
  // One lookup serves both the null test and the call, so a table swapped in between cannot turn
  // the call into a null one.
  const EngPlatform* platform = EngPlatformGet();
  return context && platform->gl_present_rect && platform->gl_present_rect(this, x, y, width, height);
}

char EngDeviceGL::UseCurrentContext() { return EngPlatformGet()->gl_use_current_context(this); }

void EngMiscShowPopupMessage_MAC(EngMiscPopupType type, const char* title, const char* text) {
  EngPlatformGet()->show_popup(type, title, text);
}
