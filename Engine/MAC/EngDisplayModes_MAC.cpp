// The display's modes through SDL. X11 reports 24 bits per pixel where the
// engine's settings speak of 32 (the pixel size with its padding byte).
#include <SDL2/SDL.h>

#include "EngDisplayModes.h"
#include "EngSDL_MAC.h"

namespace {

void FromSDL(const SDL_DisplayMode& m, EngResDisplayMode* out) {
  out->width = m.w;
  out->height = m.h;
  int bits = SDL_BITSPERPIXEL(m.format);
  out->bit_depth = bits == 24 ? 32 : bits;
  out->refresh_rate = m.refresh_rate;
}

int SDLGetModes(EngResDisplayMode* modes, int max) {
  if (!EngSDLInitVideo()) return 0;
  int n = SDL_GetNumDisplayModes(0);
  int count = 0;
  for (int i = 0; i < n && count < max; i++) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0) FromSDL(m, &modes[count++]);
  }
  return count;
}

char SDLGetCurrentMode(EngResDisplayMode* mode) {
  if (!EngSDLInitVideo()) return 0;
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  FromSDL(m, mode);
  return 1;
}

char SDLGetBestMode(int width, int height, int bit_depth, int refresh_rate, EngResDisplayMode* mode) {
  if (!EngSDLInitVideo()) return 0;
  SDL_DisplayMode want;
  SDL_zero(want);
  want.w = width;
  want.h = height;
  want.refresh_rate = refresh_rate;
  want.format = bit_depth >= 24 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
  SDL_DisplayMode got;
  if (!SDL_GetClosestDisplayMode(0, &want, &got)) {
    // No mode is as large as asked: the largest one the display has.
    if (SDL_GetDisplayMode(0, 0, &got) != 0) return 0;
  }
  FromSDL(got, mode);
  return 1;
}

const EngResModesDisplay sdl_display = {SDLGetModes, SDLGetCurrentMode, SDLGetBestMode};

}  // namespace

const EngResModesDisplay* EngResModesGetDisplay_MAC() { return &sdl_display; }
