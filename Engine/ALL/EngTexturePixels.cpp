/*
 * Shrinks pictures in memory by repeated halving until both sides fit a maximum size. The
 * ReduceIfNeeded loop allocates a smaller buffer, has ReduceStep fill it with averaged pixels, and
 * then swaps it into the caller's parms. The public functions bind these two templates to 32-bit
 * or RGB pixels. The buffer in parms is released with free, so it must come from malloc or calloc,
 * and its address may change during the call.
 */
#include "EngTexturePixels.h"

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"

// Averages the four bytes separately, so channel order does not matter and no carry spills into a
// neighbour. Halves round down: 255 and 254 give 509 >> 1 = 254.
EngUInt32 EngTexture_AverageTwoPixels(EngUInt32 a, EngUInt32 b) {
  EngUInt32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    EngUInt32 ca = (a >> shift) & 0xFF;
    EngUInt32 cb = (b >> shift) & 0xFF;
    out |= ((ca + cb) >> 1) << shift;
  }
  return out;
}

// The sums are computed as int, so 200 + 100 gives 150 instead of wrapping. result may be the same
// pixel as a or b, since each channel is read before it is written.
void EngTexture_AverageTwoRGBPixels(const EngTextureRGBPixel* a, const EngTextureRGBPixel* b,
                                    EngTextureRGBPixel* result) {
  result->r = static_cast<EngUInt8>((a->r + b->r) >> 1);
  result->g = static_cast<EngUInt8>((a->g + b->g) >> 1);
  result->b = static_cast<EngUInt8>((a->b + b->b) >> 1);
}

// Alpha is averaged like the colours and does not weight them, so a transparent pixel's colour
// counts as much as an opaque one's.
void EngTexture_AverageTwoRGBAPixels(const EngTextureRGBAPixel* a, const EngTextureRGBAPixel* b,
                                     EngTextureRGBAPixel* result) {
  result->r = static_cast<EngUInt8>((a->r + b->r) >> 1);
  result->g = static_cast<EngUInt8>((a->g + b->g) >> 1);
  result->b = static_cast<EngUInt8>((a->b + b->b) >> 1);
  result->a = static_cast<EngUInt8>((a->a + b->a) >> 1);
}

// Both pixel kinds share the halving walk; Avg averages two pixels.
template <typename Pixel, typename Avg>
static char ReduceStep(const char* func, eint width, eint height, const Pixel* from, eint new_width,
                       eint new_height, Pixel* to, Avg avg) {
  char width_smaller = new_width < width;
  char height_smaller = new_height < height;
  // Each side must either stay the same or shrink to at most half, which keeps index 2 * x + 1
  // inside the row. From width 5, 2 is accepted (4 <= 5) but 3 is refused (6 > 5).
  if (!from || !to || width <= 0 || height <= 0 || new_width <= 0 || new_height <= 0 ||
      new_width > width || new_height > height || (width_smaller && new_width * 2 > width) ||
      (height_smaller && new_height * 2 > height)) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  size_t w = static_cast<size_t>(width);
  // Equal sizes still copy the pixels to the output but answer 0, so a 0 here does not mean that
  // the output is untouched.
  if (!width_smaller && !height_smaller) {
    DebugErrorAlt(func, "Nothing to do.");
    memcpy(to, from, w * static_cast<size_t>(height) * sizeof(Pixel));
    return 0;
  }
  for (eint y = 0; y < new_height; y++) {
    Pixel* out = to + static_cast<size_t>(y) * static_cast<size_t>(new_width);
    for (eint x = 0; x < new_width; x++) {
      if (width_smaller && height_smaller) {
        const Pixel* r0 = from + static_cast<size_t>(2 * y) * w;
        const Pixel* r1 = r0 + w;
        // Averages a 2x2 block in pairs, rounding down each time: 0, 1, 1, 1 gives avg(0, 1) = 0.
        // For an odd size the last column or row is not read: 5 to 2 uses columns 0 to 3.
        out[x] = avg(avg(r0[2 * x], r0[2 * x + 1]), avg(r1[2 * x], r1[2 * x + 1]));
      } else if (width_smaller) {
        const Pixel* r = from + static_cast<size_t>(y) * w;
        out[x] = avg(r[2 * x], r[2 * x + 1]);
      } else {
        const Pixel* r0 = from + static_cast<size_t>(2 * y) * w;
        // Adding w, the source row length, reaches the pixel directly below.
        out[x] = avg(r0[x], r0[x + w]);
      }
    }
  }
  return 1;
}

char EngTexture_ReducePixelsDataSize(eint width, eint height, const EngUInt32* from, eint new_width,
                                     eint new_height, EngUInt32* to) {
  return ReduceStep(__PRETTY_FUNCTION__, width, height, from, new_width, new_height, to,
                    [](EngUInt32 a, EngUInt32 b) { return EngTexture_AverageTwoPixels(a, b); });
}

char EngTexture_ReduceRGBPixelsDataSize(eint width, eint height, const EngTextureRGBPixel* from,
                                        eint new_width, eint new_height, EngTextureRGBPixel* to) {
  return ReduceStep(__PRETTY_FUNCTION__, width, height, from, new_width, new_height, to,
                    [](const EngTextureRGBPixel& a, const EngTextureRGBPixel& b) {
                      EngTextureRGBPixel r;
                      EngTexture_AverageTwoRGBPixels(&a, &b, &r);
                      return r;
                    });
}

template <typename Pixel, typename Step>
static char ReduceIfNeeded(const char* func, EngTextureReduceTextureDataSizeParms* parms, eint max_size,
                           Step step) {
  // Tested before the other parameters so that a missing limit gets its own message.
  if (max_size == 0) {
    DebugErrorAlt(func, "No max texture size.");
    return 0;
  }
  if (!parms || parms->width <= 0 || parms->height <= 0 || !parms->pixels || max_size < 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  // Both sides are halved in each pass, even if only one is too big: 4096x256 with a limit of 1024
  // becomes 2048x128, then 1024x64.
  while (parms->width > max_size || parms->height > max_size) {
    eint new_width = parms->width / 2;
    eint new_height = parms->height / 2;
    // A side of 1 would halve to 0. Held at 1, it counts as unchanged in ReduceStep, which then
    // averages along the other side only.
    if (new_width < 1) new_width = 1;
    if (new_height < 1) new_height = 1;
    DebugInfoAlt(func, "Reducing size to %dx%d as %dx%d is too big (%d).", new_width, new_height, parms->width,
                 parms->height, max_size);
    size_t bytes = static_cast<size_t>(new_width) * static_cast<size_t>(new_height) * sizeof(Pixel);
    Pixel* to = static_cast<Pixel*>(calloc(1, bytes));
    if (!to) {
      DebugStandardError(func, OMEM);
      return 0;
    }
    // On failure only the new buffer is freed; parms still describes the last complete picture,
    // which may already be smaller than the original.
    if (!step(parms->width, parms->height, static_cast<const Pixel*>(parms->pixels), new_width, new_height, to)) {
      free(to);
      return 0;
    }
    // The old pixels can go only now that step has read them. The new buffer then belongs to
    // whoever owns parms.
    free(parms->pixels);
    parms->pixels = to;
    parms->width = new_width;
    parms->height = new_height;
  }
  return 1;
}

char EngTexture_ReduceTextureDataSizeIfNeeded(EngTextureReduceTextureDataSizeParms* parms, eint max_size) {
  return ReduceIfNeeded<EngUInt32>(__PRETTY_FUNCTION__, parms, max_size, EngTexture_ReducePixelsDataSize);
}

char EngTexture_Reduce24BitTextureDataSizeIfNeeded(EngTextureReduceTextureDataSizeParms* parms, eint max_size) {
  return ReduceIfNeeded<EngTextureRGBPixel>(__PRETTY_FUNCTION__, parms, max_size, EngTexture_ReduceRGBPixelsDataSize);
}
