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
// An empty RGB texture of w x h texels (null without a device), and the
// upload of w x h x 3 bytes into it.
EngTexture* MWinDeviceCreateTexture(int w, int h);
char MWinDeviceUploadTexturePixels(EngTexture* tex, const EngUInt8* rgb);
char MWinDeviceTextureOk(EngTexture* tex);
// Draws the texture rectangle (l, t)..(r, b) over a ratioed screen rectangle.
void MWinDeviceDrawTexturePart(EngTexture* tex, float x, float y, float w, float h, float l,
                               float t, float r, float b, const ColourRGBA& colour);

// 2D frame around toolkit drawing.
char MWinDeviceBegin2D();          // 1 when this call switched to 2D
void MWinDeviceEnd2D(char was_switched);
void MWinDeviceClear(char depth_too);
void MWinDeviceDarkenScreen(float level);
// An animated picture drawn over an area (alpha below 0: drawn normally)
// and advanced by one tick; a texture part drawn with a blending type (3 or
// less: blending off). Nothing without a device.
void MWinDeviceDrawPicture(EngPicture* pic, const Dimension* area, float alpha);
void MWinDeviceTickPicture(EngPicture* pic);
void MWinDeviceDrawTextureBlend(EngTexture* tex, const Dimension* area, float l, float t, float r, float b,
                                const ColourRGBA& colour, int blend);
// Draws n flat-coloured triangles: xy holds 6 ratioed coordinates per
// triangle, colours one colour per triangle. Nothing without a device.
void MWinDeviceDrawTriangles(const float* xy, const ColourRGBA* colours, int n);
void MWinDeviceCropToArea(float x, float y, float w, float h);
void MWinDeviceCropOff();
// The window pixels (x, y, width, height from the bottom left) that a crop to
// the area covers; 0 without a device. Leaves the crop off.
char MWinDeviceCropBoxOfArea(float x, float y, float w, float h, int* box);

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
