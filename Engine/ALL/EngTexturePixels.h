// Pixel records shared by the texture pixel-editing operations, and the CPU
// pixel-buffer shrinking used before pictures are encoded.
#pragma once

#include "EngTypes.h"

// Read-back access to a texture's pixels (rows top to bottom, no gaps).
struct EngTextureGetPixelDataInfo {
  EngUInt64 unused;  // not used by the OpenGL back end; cleared on release
  eint pitch;        // bytes from one row to the next: channels x texture width
  EngUInt8* data;
};

// Blend types of CopyPartFromAnotherTexture: 0 normal, 1 multiply with the
// source added where it is light, 2 multiply.
struct EngTextureCopyPartSettings {
  EngInt32 blend_type;
};

// A CPU picture that the shrinking functions replace in place (they free the
// old pixels). Pixels are 32-bit words or 3-byte RGB pixels, by function.
struct EngTextureReduceTextureDataSizeParms {
  eint width;
  eint height;
  void* pixels;
};

struct EngTextureRGBPixel {
  EngUInt8 r, g, b;
};

struct EngTextureRGBAPixel {
  EngUInt8 r, g, b, a;
};

static_assert(sizeof(EngTextureRGBPixel) == 3, "RGB pixels are packed");
static_assert(sizeof(EngTextureRGBAPixel) == 4, "RGBA pixels are packed");

// Per channel (a + b) >> 1.
EngUInt32 EngTexture_AverageTwoPixels(EngUInt32 a, EngUInt32 b);
void EngTexture_AverageTwoRGBPixels(const EngTextureRGBPixel* a, const EngTextureRGBPixel* b,
                                    EngTextureRGBPixel* result);
void EngTexture_AverageTwoRGBAPixels(const EngTextureRGBAPixel* a, const EngTextureRGBAPixel* b,
                                     EngTextureRGBAPixel* result);

// One halving step from width x height into new_width x new_height (each either
// the same or half). Answers 1, or 0 when nothing was to be done (the pixels
// are then copied) or the arguments are invalid ("Bad parameters.").
char EngTexture_ReducePixelsDataSize(eint width, eint height, const EngUInt32* from, eint new_width,
                                     eint new_height, EngUInt32* to);
char EngTexture_ReduceRGBPixelsDataSize(eint width, eint height, const EngTextureRGBPixel* from,
                                        eint new_width, eint new_height, EngTextureRGBPixel* to);

// Halves the picture in parms until neither side is above max_size; the old
// pixels are freed (with free) and replaced. 0 on failure.
char EngTexture_ReduceTextureDataSizeIfNeeded(EngTextureReduceTextureDataSizeParms* parms, eint max_size);
char EngTexture_Reduce24BitTextureDataSizeIfNeeded(EngTextureReduceTextureDataSizeParms* parms, eint max_size);
