// The largest picture the engine decodes, shared by the image readers (TGA,
// JPEG, the general image reader) and the buffers made from them.
#pragma once

#include <cstddef>

#include "EngTypes.h"

enum {
  ENG_IMAGE_MAX_SIDE = 16384,               // pixels along either side
  ENG_IMAGE_MAX_PIXELS = 64 * 1024 * 1024,  // width x height
};

// True when a picture of this size may be decoded: both sides positive, neither
// above ENG_IMAGE_MAX_SIDE and the area not above ENG_IMAGE_MAX_PIXELS. Files
// give sizes that would overflow a 32-bit byte count, so every reader checks
// this before it allocates.
char EngImageSizeIsAcceptable(long width, long height);

// Bytes for width x height pixels of the given size, computed in size_t; 0 when
// the size is not acceptable.
size_t EngImageByteCount(long width, long height, int bytes_per_pixel);
