/*
 * Decides whether picture dimensions are acceptable and turns them into a byte count, with 0
 * meaning refusal.
 */
#include "EngImageLimits.h"

char EngImageSizeIsAcceptable(long width, long height) {
  if (width <= 0 || height <= 0) return 0;
  if (width > ENG_IMAGE_MAX_SIDE || height > ENG_IMAGE_MAX_SIDE) return 0;
  // 16384 x 4096 is exactly the limit and passes; 16384 x 4097 fails.
  return static_cast<size_t>(width) * static_cast<size_t>(height) <= static_cast<size_t>(ENG_IMAGE_MAX_PIXELS);
}

size_t EngImageByteCount(long width, long height, int bytes_per_pixel) {
  if (!EngImageSizeIsAcceptable(width, height) || bytes_per_pixel <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes_per_pixel);
}
