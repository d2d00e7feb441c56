// The toolkit's calls into the graphics device. Every call does nothing (or
// answers 0) while eng_main_device is null, so the toolkit's logic runs
// without a window.
#include "MWinDevice.h"

#include <cstring>
#include <string>

#include "EngDevice.h"
#include "EngMenu.h"
#include "EngDim.h"
#include "EngFont.h"
#include "EngTexture.h"
#include "MWinFonts.h"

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
  if (eng_main_device && level > 0) EngDimDarkenScreen(level);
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

// ---- textures ----

EngTexture* MWinDeviceLoadTexture(const char* file, char alpha_flag, char alpha_rule, int,
                                  const char* debug_name) {
  if (!eng_main_device || !file) return nullptr;
  EngTexture* t = new EngTexture(debug_name);
  // The picture kind is told from the file's content; the load mode of the
  // toolkit has no other meaning on this platform.
  if (!t->LoadFromFile(file, alpha_flag, static_cast<EngUInt8>(alpha_rule))) {
    delete t;
    return nullptr;
  }
  return t;
}

void MWinDeviceFreeTexture(EngTexture* tex) { delete tex; }

char MWinDeviceTextureOk(EngTexture* tex) { return tex && tex->IsOk(); }

void MWinDeviceDrawTexturePart(EngTexture* tex, float x, float y, float w, float h, float l,
                               float t, float r, float b, const ColourRGBA& colour) {
  if (!eng_main_device || !tex || !tex->IsOk()) return;
  tex->PositionRatioed(x, y, w, h);
  tex->DrawPartWithColour(l, t, r, b, &colour);
}

// ---- fonts ----

float MWinDeviceFontStringWidth(EngFont* font, const ENG_CHAR* text, int count) {
  if (!font || !text) return 0;
  if (count <= 0 || count >= static_cast<int>(std::strlen(text))) return font->GetStringWidth(text);
  std::string part(text, static_cast<size_t>(count));
  return font->GetStringWidth(part.c_str());
}

void MWinDeviceFontGetScale(EngFont* font, float* x, float* y) {
  if (font) {
    font->GetScale(x, y);
    return;
  }
  if (x) *x = 1;
  if (y) *y = 1;
}

void MWinDeviceFontSetScale(EngFont* font, float x, float y) {
  if (font) font->SetScale(x, y);
}

void MWinDeviceFontSetColour(EngFont* font, const ColourRGBA& c) {
  if (font) font->SetColour(&c);
}

void MWinDeviceFontDraw(EngFont* font, float x, float y, int align, const ENG_CHAR* text, int count) {
  if (!eng_main_device || !font || !text) return;
  // Vertical alignment 1: the line is centred on y.
  font->DrawStringPartAlign(x, y, static_cast<char>(align), 1, text, count, 0, 0);
}

void MWinDeviceFontMultiline(EngFont* font, float x, float y, float w, float h, int align,
                             const ENG_CHAR* text) {
  if (!eng_main_device || !font || !text) return;
  font->DrawMultilineText(x, y, w, h, static_cast<char>(align), 0, text, 1, 0, nullptr, nullptr,
                          nullptr, nullptr);
}

void MWinDeviceFontMeasureMultiline(EngFont* font, float w, float h, int align, const ENG_CHAR* text, float* widest,
                                    float* height) {
  if (widest) *widest = 0;
  if (height) *height = 0;
  if (!font || !text) return;
  font->DrawMultilineText(0, 0, w, h, static_cast<char>(align), 0, text, 0, 0, widest, height, nullptr, nullptr);
}

void MWinDeviceFontMultilineFrom(EngFont* font, float x, float y, float w, float h, int align, const ENG_CHAR* text,
                                 int first_line, float* height, int* lines, char* complete) {
  if (height) *height = 0;
  if (lines) *lines = 0;
  if (complete) *complete = 1;
  if (!eng_main_device || !font || !text) return;
  font->DrawMultilineText(x, y, w, h, static_cast<char>(align), 0, text, 1, first_line, nullptr, height, lines,
                          complete);
}

int MWinDeviceFontCountLines(EngFont* font, float w, const ENG_CHAR* text) {
  if (!font || !text) return 0;
  int lines = 0;
  font->DrawMultilineText(0, 0, w, 1e7f, 0, 0, text, 0, 0, nullptr, nullptr, &lines, nullptr);
  return lines;
}

float MWinDeviceFontHeight(EngFont* font) { return font ? font->GetFontHeight(1) : 0; }

void MWinDeviceFontPrepare() {
  if (eng_main_device) EngFontPrepareForDrawingWithOrientation(1);
}

void MWinDeviceFontRestore() {
  if (eng_main_device) EngFontRestoreAfterDrawing();
}

char MWinDeviceFontCreate(EngFont** font, const char* file, const void* params) {
  if (font) *font = nullptr;
  if (!eng_main_device || !font || !file || !params) return 0;
  const MWinFontParams* p = static_cast<const MWinFontParams*>(params);
  EngFont* f = new EngFont();
  f->SetCreationEffects(&p->effects);
  if (!f->CreateFromFontFile(file, p->channels, p->size_a, p->size_b, p->first_char, p->last_char,
                             reinterpret_cast<const EngUInt8*>(p->needed_chars), p->needed_count,
                             p->metrics[0], p->metrics[1], p->metrics[2], p->metrics[3],
                             p->metrics[4], p->metrics[5], p->metrics[6], p->metrics[7],
                             p->last_flag)) {
    delete f;
    return 0;
  }
  *font = f;
  return 1;
}

void MWinDeviceFontDestroy(EngFont* font) { delete font; }
