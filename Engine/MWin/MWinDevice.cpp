// The toolkit's calls into the graphics device. Every call does nothing (or
// answers 0) while eng_main_device is null, so the toolkit's logic runs
// without a window.
#include "MWinDevice.h"

#include "EngDevice.h"
#include "EngMenu.h"
#include "EngTriangleList.h"

namespace {
enum {
  BEGAN_RENDERING = 1,
  PREPARED_2D = 2,
  DEPTH_OFF = 4,
};
}  // namespace

char MWinDeviceOn() { return eng_main_device != nullptr; }

char MWinDeviceBegin2D() {
  if (!eng_main_device) return 0;
  char flags = 0;
  if (eng_main_device->PrepareFor2DWithOrientationIfNeeded(1)) flags |= PREPARED_2D;
  if (eng_main_device->BeginRenderingIfNeeded()) flags |= BEGAN_RENDERING;
  if (eng_main_device->TurnOffDepthBufferIfNeeded()) flags |= DEPTH_OFF;
  eng_main_device->SaveOrRestoreBlendingState(1);
  eng_main_device->EnableBlendingType(0);
  return flags;
}

void MWinDeviceEnd2D(char flags) {
  if (!eng_main_device) return;
  eng_main_device->SaveOrRestoreBlendingState(0);
  if (flags & DEPTH_OFF) eng_main_device->TurnOnDepthBuffer();
  if (flags & BEGAN_RENDERING) eng_main_device->EndRendering();
  if (flags & PREPARED_2D) eng_main_device->RestoreAfter2D();
}

void MWinDeviceClear(char depth_too) {
  if (!eng_main_device) return;
  if (depth_too) {
    eng_main_device->ClearScreenAndDepthBuffers();
  } else {
    eng_main_device->ClearScreenBuffer();
  }
}

void MWinDeviceDarkenScreen(float level) {
  if (!eng_main_device || level <= 0) return;
  // Black over the whole ratioed screen with the level as its alpha.
  EngTriangleList quad;
  if (!quad.Create(7, nullptr, 2)) return;
  quad.SetPositionsRatioed(0, 0, 0, 0, 640, 0, 0, 640, 480, 0);
  quad.SetPositionsRatioed(1, 0, 0, 0, 640, 480, 0, 0, 480, 0);
  quad.SetColour(0, 0, 0, 0, level);
  quad.SetColour(1, 0, 0, 0, level);
  quad.SetupAndDraw();
  quad.Destroy();
}

void MWinDeviceCropToArea(float x, float y, float w, float h) {
  if (!eng_main_device) return;
  if (eng_main_device->IsViewportFullScreen()) {
    EngMenuCropToAreaRatioed(x, y, w, h);
  } else {
    eng_main_device->CropToAreaInViewportRatioed(x, y, w, h);
  }
}

void MWinDeviceCropOff() {
  if (eng_main_device) eng_main_device->TurnOffCrop();
}

// Textures and fonts: drawn once the engine's texture and font classes are
// part of the build; until then nothing is loaded, so nothing is drawn.
EngTexture* MWinDeviceLoadTexture(const char*, char, char, int, const char*) { return nullptr; }
void MWinDeviceFreeTexture(EngTexture*) {}
char MWinDeviceTextureOk(EngTexture* tex) { return tex != nullptr; }
void MWinDeviceDrawTexturePart(EngTexture*, float, float, float, float, float, float, float, float,
                               const ColourRGBA&) {}
float MWinDeviceFontStringWidth(EngFont*, const ENG_CHAR*, int) { return 0; }
void MWinDeviceFontGetScale(EngFont*, float* x, float* y) {
  if (x) *x = 1;
  if (y) *y = 1;
}
void MWinDeviceFontSetScale(EngFont*, float, float) {}
void MWinDeviceFontSetColour(EngFont*, const ColourRGBA&) {}
void MWinDeviceFontDraw(EngFont*, float, float, int, const ENG_CHAR*, int) {}
void MWinDeviceFontMultiline(EngFont*, float, float, float, float, int, const ENG_CHAR*) {}
void MWinDeviceFontPrepare() {}
void MWinDeviceFontRestore() {}
char MWinDeviceFontCreate(EngFont** font, const char*, const void*) {
  if (font) *font = nullptr;
  return 0;
}
void MWinDeviceFontDestroy(EngFont*) {}
