// Shared helpers of the SDL2 platform files.
#pragma once

#include <SDL2/SDL.h>

#include "EngWindow.h"

// Starts SDL's video and event systems once; 1 when they are up.
char EngSDLInitVideo();
// The main window's SDL window, or null.
SDL_Window* EngSDLGetWindow(EngWindow* window);
// Makes a native window with an OpenGL visual for the anti-aliasing level and
// double buffering; null when the display offers no such visual.
SDL_Window* EngSDLCreateNativeWindow(const char* title, int x, int y, int width, int height, char windowed, int aa,
                                     char double_buffer);
// Replaces the window's native window by one made for the given visual,
// keeping its mode, size and place; 0 (and the old window kept) on failure.
char EngSDLRecreateNativeWindow(EngWindow* window, int aa, char double_buffer);
// The translating pump's handling of one event (tests feed events through the queue).
void EngSDLHandleEvent(const SDL_Event* event);
// Full screen: the main window's drawable took another size than the one its
// device was made for. The engine keeps drawing at its own size into a
// target that each swap scales onto the whole drawable; the target is made
// now when the device drew straight to the screen. Nothing while windowed
// (a windowed resize re-lays the game out at the new size).
void EngSDLGLFollowDrawableSize();
