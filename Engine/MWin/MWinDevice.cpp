// Without the graphics facades every device call of the toolkit is a no-op.
#include "MWinDevice.h"

char MWinDeviceOn() { return 0; }

EngTexture* MWinDeviceLoadTexture(const char*, char, char, int, const char*) { return nullptr; }
void MWinDeviceFreeTexture(EngTexture*) {}
char MWinDeviceTextureOk(EngTexture* tex) { return tex != nullptr; }
void MWinDeviceDrawTexturePart(EngTexture*, float, float, float, float, float, float, float, float,
                               const ColourRGBA&) {}
char MWinDeviceBegin2D() { return 0; }
void MWinDeviceEnd2D(char) {}
void MWinDeviceClear(char) {}
void MWinDeviceDarkenScreen(float) {}
void MWinDeviceCropToArea(float, float, float, float) {}
void MWinDeviceCropOff() {}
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
