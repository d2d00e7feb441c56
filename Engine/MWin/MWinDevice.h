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
// Measures a text word-wrapped in a box w x h wide (works without a device):
// the widest line and the height used.
void MWinDeviceFontMeasureMultiline(EngFont* font, float w, float h, int align, const ENG_CHAR* text, float* widest,
                                    float* height);
// Draws a text word-wrapped in a box from line first_line on; the height
// used and the number of lines drawn come back.
void MWinDeviceFontMultilineFrom(EngFont* font, float x, float y, float w, float h, int align, const ENG_CHAR* text,
                                 int first_line, float* height, int* lines, char* complete);
// The number of lines a text takes word-wrapped w wide.
int MWinDeviceFontCountLines(EngFont* font, float w, const ENG_CHAR* text);
// The height of one line at the font's current scale.
float MWinDeviceFontHeight(EngFont* font);
void MWinDeviceFontPrepare();
void MWinDeviceFontRestore();
char MWinDeviceFontCreate(EngFont** font, const char* file, const void* params);
void MWinDeviceFontDestroy(EngFont* font);
