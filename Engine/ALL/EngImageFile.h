// Limits and file handling shared by the image readers and writers (TGA, JPEG,
// the general image reader): the largest picture the engine decodes, and the
// write-to-a-temporary-file-then-rename rule for the pictures it saves.
#pragma once

#include <cstddef>
#include <cstdio>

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

// Opens a temporary file beside path for writing in binary mode; its name goes
// to tmp (tmp_size bytes). Null on failure (nothing logged: the caller reports
// it with its own message).
FILE* EngImageFileCreateTemp(const char* path, char* tmp, size_t tmp_size);

// Closes the temporary file; when ok is set it replaces path with it, otherwise
// (or when closing or renaming fails) it is removed and the old file stays.
// Answers whether path now holds the new contents.
char EngImageFileCommitTemp(FILE* file, const char* tmp, const char* path, char ok);
