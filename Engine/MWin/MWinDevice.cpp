// The toolkit's calls into the graphics device. Every call does nothing (or
// answers 0) while eng_main_device is null, so the toolkit's logic runs
// without a window.
#include "MWinDevice.h"

#include <cstring>
#include <string>
#include <vector>

#include "EngDevice.h"
#include "EngMenu.h"
#include "EngDim.h"
#include "EngFont.h"
#include "EngPicture.h"
#include "EngTexture.h"
#include "EngTriangleList.h"
#include "MWinFonts.h"

namespace {
// Bits of the value that MWinDeviceBegin2D returns and MWinDeviceEnd2D takes back. If rendering
// had to be begun and 2D prepared but depth was already off, the value is 1 + 2 = 3.
enum {
  BEGAN_RENDERING = 1,
  PREPARED_2D = 2,
  DEPTH_OFF = 4,
};

// The blending state of each 2D pass begun (passes may nest), restored when
// the pass ends.
struct BlendState {
  char on;
  int source, destination;
};
// Used as a stack: the innermost pass is the last entry and the first one restored.
std::vector<BlendState> pass_blending;

// Keeps the blending state over one drawing call. The device's one save
// slot is left to the font drawing, which runs inside the toolkit's 2D pass
// and inside these calls' callers.
class KeepBlending {
 public:
  // Reads the device without a null check, so an object of this class may be made only after the
  // caller has tested eng_main_device.
  KeepBlending() { eng_main_device->GetBlendingState(&on_, &source_, &destination_); }
  ~KeepBlending() {
    if (eng_main_device) eng_main_device->SetBlendingState(on_, source_, destination_);
  }
  // A copy would restore the same state a second time when it is destroyed, perhaps over a later
  // change, so copying is ruled out.
  KeepBlending(const KeepBlending&) = delete;
  KeepBlending& operator=(const KeepBlending&) = delete;

 private:
  char on_ = 0;
  int source_ = 0, destination_ = 0;
};
}  // namespace

char MWinDeviceOn() { return eng_main_device != nullptr; }

// Each step reports whether it changed anything, and only those changes are noted in the flags. A
// result of 0 therefore means either no device or a device already in the wanted state. The
// blending state is pushed in both of the device's cases, so every call needs its own
// MWinDeviceEnd2D, even when the result is 0.
char MWinDeviceBegin2D() {
  if (!eng_main_device) return 0;
  char flags = 0;
  if (eng_main_device->PrepareFor2DWithOrientationIfNeeded(1)) flags |= PREPARED_2D;
  if (eng_main_device->BeginRenderingIfNeeded()) flags |= BEGAN_RENDERING;
  if (eng_main_device->TurnOffDepthBufferIfNeeded()) flags |= DEPTH_OFF;
  BlendState b = {0, 0, 0};
  eng_main_device->GetBlendingState(&b.on, &b.source, &b.destination);
  // The state must be saved before the next line changes the blending, or the end of the pass
  // would restore the pass's own setting.
  pass_blending.push_back(b);
  eng_main_device->EnableBlendingType(0);
  return flags;
}

// Undoes the begin steps in reverse order: blending, depth buffer, rendering, 2D setup. Passing
// the flags of the matching begin keeps a nested pass from ending the rendering that an outer pass
// started.
void MWinDeviceEnd2D(char flags) {
  if (!eng_main_device) return;
  // The stack can be empty if the begin ran while there was no device; the blending is then left
  // as it is.
  if (!pass_blending.empty()) {
    const BlendState b = pass_blending.back();
    pass_blending.pop_back();
    eng_main_device->SetBlendingState(b.on, b.source, b.destination);
  }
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
  // A full screen viewport is cropped through the menu's conversion, any other through the
  // device's own viewport conversion, so the same ratioed area lands where the drawing does.
  if (eng_main_device->IsViewportFullScreen()) {
    EngMenuCropToAreaRatioed(x, y, w, h);
  } else {
    eng_main_device->CropToAreaInViewportRatioed(x, y, w, h);
  }
}

void MWinDeviceCropOff() {
  if (eng_main_device) eng_main_device->TurnOffCrop();
}

// Finds the box by really setting the crop, reading it back and switching it off. A crop that was
// in force before is lost, so a caller in the middle of cropped drawing has to set its own again.
char MWinDeviceCropBoxOfArea(float x, float y, float w, float h, int* box) {
  if (!eng_main_device) return 0;
  MWinDeviceCropToArea(x, y, w, h);
  const char ok = eng_main_device->GetCropBox(box);
  MWinDeviceCropOff();
  return ok;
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
  // A count of 0 or less, or one that reaches the end, measures the whole text. For "Hello", a
  // count of 2 measures "He", while 0 and 5 both measure "Hello". The part is copied because the
  // font call expects a terminated string.
  if (count <= 0 || count >= static_cast<int>(std::strlen(text))) return font->GetStringWidth(text);
  std::string part(text, static_cast<size_t>(count));
  return font->GetStringWidth(part.c_str());
}

void MWinDeviceFontGetScale(EngFont* font, float* x, float* y) {
  if (font) {
    font->GetScale(x, y);
    return;
  }
  // Without a font the scale reads as 1 by 1, so callers can multiply or divide by it without a
  // special case.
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
  // The results are cleared first, so they hold 0 rather than stale values when the font or the
  // text is null.
  if (widest) *widest = 0;
  if (height) *height = 0;
  if (!font || !text) return;
  // The 0 after the text asks for measuring only, where the drawing calls pass 1. That is why this
  // function has no device test.
  font->DrawMultilineText(0, 0, w, h, static_cast<char>(align), 0, text, 0, 0, widest, height, nullptr, nullptr);
}

void MWinDeviceFontMultilineFrom(EngFont* font, float x, float y, float w, float h, int align, const ENG_CHAR* text,
                                 int first_line, float* height, int* lines, char* complete) {
  if (height) *height = 0;
  if (lines) *lines = 0;
  // With nothing to draw the text counts as complete, so a caller that continues until complete is
  // set also stops without a device.
  if (complete) *complete = 1;
  if (!eng_main_device || !font || !text) return;
  font->DrawMultilineText(x, y, w, h, static_cast<char>(align), 0, text, 1, first_line, nullptr, height, lines,
                          complete);
}

int MWinDeviceFontCountLines(EngFont* font, float w, const ENG_CHAR* text) {
  if (!font || !text) return 0;
  int lines = 0;
  // The box is made 1e7 high so that its height does not cut the count short; only the width
  // decides where lines break.
  font->DrawMultilineText(0, 0, w, 1e7f, 0, 0, text, 0, 0, nullptr, nullptr, &lines, nullptr);
  return lines;
}

float MWinDeviceFontHeight(EngFont* font) { return font ? font->GetFontHeight(1) : 0; }

void MWinDeviceDrawTriangles(const float* xy, const ColourRGBA* colours, int n) {
  if (!eng_main_device || !xy || !colours || n <= 0) return;
  EngTriangleList list;
  if (!list.Create(7, nullptr, static_cast<EngUInt32>(n))) return;
  for (int i = 0; i < n; i++) {
    // Six floats per triangle: triangle 2 starts at xy[12] and ends at xy[17], as three x, y
    // pairs.
    const float* p = xy + 6 * i;
    EngUInt32 t = static_cast<EngUInt32>(i);
    list.SetPositionsRatioed(t, p[0], p[1], 0, p[2], p[3], 0, p[4], p[5], 0);
    list.SetColour(t, &colours[i]);
  }
  // Must come before the blending is changed, since its constructor takes the state that its
  // destructor puts back on return.
  KeepBlending keep;
  eng_main_device->EnableBlendingType(0);
  list.SetupAndDraw();
}

void MWinDeviceDrawPicture(EngPicture* pic, const Dimension* area, float alpha) {
  if (!eng_main_device || !pic || !area) return;
  KeepBlending keep;
  pic->SetDrawArea(area);
  // An alpha of 0 still goes to DrawWithAlpha; only a negative value selects the normal drawing.
  if (alpha >= 0) {
    pic->DrawWithAlpha(alpha);
  } else {
    pic->Draw();
  }
}

void MWinDeviceTickPicture(EngPicture* pic) {
  if (pic) pic->Tick(1);
}

void MWinDeviceDrawTextureBlend(EngTexture* tex, const Dimension* area, float l, float t, float r, float b,
                                const ColourRGBA& colour, int blend) {
  if (!eng_main_device || !tex || !area || !tex->IsOk()) return;
  KeepBlending keep;
  // Blend values are shifted by 4 against the device's types: 4 enables type 0 and 6 enables type
  // 2, while 3 and below switch blending off.
  if (blend <= 3) {
    eng_main_device->DisableBlending();
  } else {
    eng_main_device->EnableBlendingType(blend - 4);
  }
  tex->PositionRatioed(area->x, area->y, area->width, area->height);
  tex->DrawPartWithColour(l, t, r, b, &colour);
}

EngTexture* MWinDeviceCreateTexture(int w, int h) {
  if (!eng_main_device) return nullptr;
  EngTexture* t = new EngTexture("MWinStrip");
  if (!t->CreateEmptyTexture(w, h, 0)) {
    delete t;
    return nullptr;
  }
  return t;
}

char MWinDeviceUploadTexturePixels(EngTexture* tex, const EngUInt8* rgb) {
  if (!eng_main_device || !tex || !rgb) return 0;
  return tex->SetTextureFromExternalPixelDataBuffer(rgb, 0);
}

void MWinDeviceFontPrepare() {
  if (eng_main_device) EngFontPrepareForDrawingWithOrientation(1);
}

void MWinDeviceFontRestore() {
  if (eng_main_device) EngFontRestoreAfterDrawing();
}

// params is untyped in the interface but must point to an MWinFontParams. On success the caller
// owns the new font and releases it with MWinDeviceFontDestroy; on failure *font is null, because
// it is cleared first and set only after the font has been created.
char MWinDeviceFontCreate(EngFont** font, const char* file, const void* params) {
  if (font) *font = nullptr;
  if (!eng_main_device || !font || !file || !params) return 0;
  const MWinFontParams* p = static_cast<const MWinFontParams*>(params);
  EngFont* f = new EngFont();
  // The effects are handed over before the font is created from the file, as they apply to its
  // creation.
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
