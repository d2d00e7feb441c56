// The toolkit's few calls into the graphics device, textures and fonts. The
// toolkit's logic never touches the device directly; every call here does
// nothing (or answers 0) while there is no graphics device.
#pragma once

#include "MWinTypes.h"

// 1 while a graphics device exists.
char MWinDeviceOn();

// Textures.
EngTexture* MWinDeviceLoadTexture(const char* file, char alpha_flag, char alpha_rule, int load_mode,
                                  const char* debug_name);
void MWinDeviceFreeTexture(EngTexture* tex);
char MWinDeviceTextureOk(EngTexture* tex);
// Draws the texture rectangle (l, t)..(r, b) over a ratioed screen rectangle.
void MWinDeviceDrawTexturePart(EngTexture* tex, float x, float y, float w, float h, float l,
                               float t, float r, float b, const ColourRGBA& colour);

// 2D frame around toolkit drawing.
char MWinDeviceBegin2D();          // 1 when this call switched to 2D
void MWinDeviceEnd2D(char was_switched);
void MWinDeviceClear(char depth_too);
void MWinDeviceDarkenScreen(float level);
void MWinDeviceCropToArea(float x, float y, float w, float h);
void MWinDeviceCropOff();

// Fonts (ratioed units).
float MWinDeviceFontStringWidth(EngFont* font, const ENG_CHAR* text, int count);
void MWinDeviceFontGetScale(EngFont* font, float* x, float* y);
void MWinDeviceFontSetScale(EngFont* font, float x, float y);
void MWinDeviceFontSetColour(EngFont* font, const ColourRGBA& c);
void MWinDeviceFontDraw(EngFont* font, float x, float y, int align, const ENG_CHAR* text, int count);
void MWinDeviceFontMultiline(EngFont* font, float x, float y, float w, float h, int align,
                             const ENG_CHAR* text);
void MWinDeviceFontPrepare();
void MWinDeviceFontRestore();
char MWinDeviceFontCreate(EngFont** font, const char* file, const void* params);
void MWinDeviceFontDestroy(EngFont* font);
