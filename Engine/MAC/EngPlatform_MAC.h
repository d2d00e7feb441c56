// The platform seam as one table of functions. The SDL2 implementation in
// this folder is the default; tests install a recording platform to check the
// engine's callback order and frame wait without a display.
#pragma once

#include "EngWindow.h"

class EngDeviceGL;

struct EngPlatform {
  // Makes (re-create 0) or re-styles (re-create 1) the native window and
  // stores the mode with EngWindow::UpdateWindowVariables. 1 on success.
  char (*do_create_window)(EngWindow* window, EngCreateWindowParms parms, char recreate);
  // Closes the native window.
  void (*destroy_window)(EngWindow* window);
  // One pass of the translating event pump; 1.
  char (*run_events)(EngWindow* window);
  // Passes queued events on untranslated (no main window yet).
  void (*process_any_existing)(double wait);
  // Drops queued input; 1 when an event was taken.
  char (*clear_input)(EngWindow* window);
  // Builds the OpenGL context for the main window and applies the default state; 1 on success.
  char (*gl_setup_context)(EngDeviceGL* device);
  // Tears the context down.
  void (*gl_destroy_context)(EngDeviceGL* device);
  void (*gl_swap_buffers)(EngDeviceGL* device);
  char (*gl_use_current_context)(EngDeviceGL* device);
  // The frame wait's sleep step.
  void (*sleep_microseconds)(int microseconds);
  // A modal native alert (2 warning, 3 critical, else informational).
  void (*show_popup)(int type, const char* title, const char* text);
  // Waits up to the seconds for an event without taking it: 1 when one is
  // waiting. May be null (the frame wait then sleeps in steps).
  char (*wait_for_event)(double seconds);
  // From any thread: a wait_for_event under way (or the next one) returns at
  // once. May be null (the wait then ends at its time).
  void (*wake_event_wait)();
  // Shows a rectangle of the frame drawn (window pixels from the bottom left)
  // instead of swapping, the back buffer left as it was: 1 when shown. May be
  // null (frames are then always swapped whole).
  char (*gl_present_rect)(EngDeviceGL* device, int x, int y, int width, int height);
};

// The platform in force; EngPlatformSet(null) restores the SDL2 one.
const EngPlatform* EngPlatformGet();
void EngPlatformSet(const EngPlatform* platform);
const EngPlatform* EngPlatformGetSDL();
