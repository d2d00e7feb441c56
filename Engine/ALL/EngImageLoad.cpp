#include "EngImageLoad.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngImageLimits.h"
#include "EngJpeg.h"
#include "EngMemory.h"
#include "EngResampler.h"

// The one copy of the image library in the program, built for the formats the
// game reads through it: PNG, BMP, GIF and TGA (JPEG goes to libjpeg; the
// library's other readers are left out, and with them their faults on
// damaged files). Pictures are read from memory, never larger than the
// engine's limit.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS ENG_IMAGE_MAX_SIDE
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

EngTextureFileExt EngTexture_GetFileExt(const ENG_CHAR* name, EngTextureFileExt dat_kind) {
  if (!name) return ENG_TEXTURE_FILE_EXT_NONE;
  size_t n = strlen(name);
  if (n <= 4) return ENG_TEXTURE_FILE_EXT_NONE;
  const char* ext = nullptr;
  if (name[n - 4] == '.') {
    ext = name + n - 3;
  } else if (name[n - 5] == '.') {
    ext = name + n - 4;
  } else {
    return ENG_TEXTURE_FILE_EXT_NONE;
  }
  if (strcasecmp(ext, "bmp") == 0) return ENG_TEXTURE_FILE_EXT_BMP;
  if (strcasecmp(ext, "tga") == 0) return ENG_TEXTURE_FILE_EXT_TGA;
  if (strcasecmp(ext, "jpg") == 0 || strcasecmp(ext, "jpeg") == 0) return ENG_TEXTURE_FILE_EXT_JPG;
  if (strcasecmp(ext, "png") == 0) return ENG_TEXTURE_FILE_EXT_PNG;
  if (strcasecmp(ext, "gif") == 0) return ENG_TEXTURE_FILE_EXT_GIF;
  if (strcasecmp(ext, "dat") == 0) return dat_kind;
  return ENG_TEXTURE_FILE_EXT_NONE;
}

static int eng_alpha_from_file_reports = 0;
static int eng_alpha_unknown_reports = 0;

EngUInt8 EngTexture_GetPixelAlphaFromBrightness(EngUInt8 alpha_type, EngUInt8 r, EngUInt8 g, EngUInt8 b) {
  int largest = r > g ? r : g;
  if (b > largest) largest = b;
  int smallest = r < g ? r : g;
  if (b < smallest) smallest = b;
  switch (alpha_type) {
    case 0:
      return 255;
    case 1:
      return 0;
    case 3:
      return static_cast<EngUInt8>(largest);
    case 4:
      if (largest <= 31) return 0;
      if (largest <= 63) return static_cast<EngUInt8>((largest - 32) * 8);
      return 255;
    case 5:
      return largest <= 31 ? static_cast<EngUInt8>(largest * 8) : 255;
    case 6:
      return static_cast<EngUInt8>(255 - smallest);
    case 7:
      if (smallest < 192) return 255;
      if (smallest <= 223) return static_cast<EngUInt8>((223 - smallest) * 8);
      return 0;
    case 8:
      return smallest < 224 ? 255 : static_cast<EngUInt8>((255 - smallest) * 8);
    case 2:
    case 9:
      if (alpha_type == 2) {
        if (eng_alpha_from_file_reports < 20) {
          eng_alpha_from_file_reports++;
          DebugErrorAlt(__PRETTY_FUNCTION__, "Alpha from file specified");
        }
        return 0;
      }
      // Type 9 takes the file's alpha as type 2 does; a pixel without one is opaque.
      return 255;
    default:
      if (eng_alpha_unknown_reports < 5) {
        eng_alpha_unknown_reports++;
        DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown alpha type %d", alpha_type);
      }
      return 0;
  }
}

void EngImageApplyAlphaType(EngUInt8* pixels, eint width, eint height, EngUInt8 alpha_type) {
  if (!pixels || width <= 0 || height <= 0) return;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; i++) {
    EngUInt8* p = pixels + i * 4;
    if (alpha_type == 0) {
      p[3] = 255;
    } else if (alpha_type == 1) {
      p[3] = 0;
    } else {
      p[3] = EngTexture_GetPixelAlphaFromBrightness(alpha_type, p[0], p[1], p[2]);
    }
  }
}

char EngImageIsJpegFile(const ENG_CHAR* path) {
  EngFile f;
  if (!path || !f.OpenForReading(path, 0, 0)) return 0;
  unsigned char marker[2] = {0, 0};
  return f.FRead(marker, 2) == 2 && marker[0] == 0xFF && marker[1] == 0xD8;
}

// The general reader's last result text.
static const char* soil_last_result = "SOIL initialized";

const char* SOIL_last_result() { return soil_last_result; }

// Drops the PNG chunks of type IDAT that hold no data, in place: they change
// nothing in the picture, and the library copies from a null buffer when the
// first data chunk is empty. Answers the new length.
static size_t DropEmptyPngDataChunks(unsigned char* bytes, size_t length, bool* data_beyond_end) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  *data_beyond_end = false;
  if (length < 8 || memcmp(bytes, kSignature, 8) != 0) return length;
  size_t in = 8, out = 8;
  while (in + 8 <= length) {
    const size_t chunk_length = static_cast<size_t>(bytes[in]) << 24 | static_cast<size_t>(bytes[in + 1]) << 16 |
                                static_cast<size_t>(bytes[in + 2]) << 8 | bytes[in + 3];
    if (chunk_length > length - in - 8) {
      // Damaged: the rest as it is. A data chunk that claims more than the
      // file holds would have the reader make room for all it claims (up to
      // 2 GB) before it finds the data missing.
      *data_beyond_end = memcmp(bytes + in + 4, "IDAT", 4) == 0;
      break;
    }
    // The last chunk may be cut short in its checksum.
    const size_t whole = chunk_length + 12 <= length - in ? chunk_length + 12 : length - in;
    if (!(chunk_length == 0 && memcmp(bytes + in + 4, "IDAT", 4) == 0)) {
      memmove(bytes + out, bytes + in, whole);
      out += whole;
    }
    in += whole;
  }
  memmove(bytes + out, bytes + in, length - in);
  return out + (length - in);
}

// More pixels than this per byte of file no format the reader takes can hold
// (deflate and LZW stay well below it, even for one-colour pictures).
static const double kMaxPixelsPerFileByte = 4096.0;

EngUInt8* SOIL_load_OGL_texture_to_memory(const ENG_CHAR* path, int force_channels, unsigned int flags, int* width,
                                          int* height, int* channels) {
  if (flags & SOIL_FLAG_DDS_LOAD_DIRECT) {
    soil_last_result = "SOIL_load_OGL_texture_to_memory(): SOIL_FLAG_DDS_LOAD_DIRECT not supported";
    return nullptr;
  }
  if (force_channels < 0 || force_channels > 4) {
    soil_last_result = "Invalid number of channels requested";
    return nullptr;
  }
  // The library reads from memory, where the end of the data is always seen
  // (a reader over a file handle never sees it again after a seek past it).
  EngUInt32 length = 0;
  ENG_CHAR* bytes = path ? EngFileReadFileContentsToMemory(path, 0, 0, &length) : nullptr;
  if (!bytes) {
    soil_last_result = "Unable to open file";
    return nullptr;
  }
  bool data_beyond_end = false;
  length = static_cast<EngUInt32>(
      DropEmptyPngDataChunks(reinterpret_cast<unsigned char*>(bytes), length, &data_beyond_end));
  const stbi_uc* data = reinterpret_cast<const stbi_uc*>(bytes);
  const int size = length > 0x7fffffffu ? 0x7fffffff : static_cast<int>(length);
  // The size is checked before the pixels are allocated.
  int w = 0, h = 0, n = 0;
  EngUInt8* pixels = nullptr;
  if (data_beyond_end) {
    soil_last_result = "PNG data chunk longer than the file";
  } else if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
    soil_last_result = stbi_failure_reason();
  } else if (!EngImageSizeIsAcceptable(w, h)) {
    soil_last_result = "Image too large";
  } else if (static_cast<double>(w) * static_cast<double>(h) > kMaxPixelsPerFileByte * static_cast<double>(size)) {
    // No format the reader takes packs pixels this densely: the file claims a
    // size its data cannot fill (it would be decoded as a huge empty picture).
    soil_last_result = "Image data too short for its size";
  } else {
    pixels = stbi_load_from_memory(data, size, &w, &h, &n, force_channels);
    if (!pixels) soil_last_result = stbi_failure_reason();
  }
  EngFree(bytes, 1, __PRETTY_FUNCTION__);
  if (!pixels) return nullptr;
  if (force_channels >= 1) n = force_channels;
  // The library allocates with malloc, so callers free the result with free().
  if (flags & SOIL_FLAG_MULTIPLY_ALPHA) {
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (n == 2) {
      for (size_t i = 0; i < count; i++) {
        EngUInt8* p = pixels + i * 2;
        p[0] = static_cast<EngUInt8>((p[0] * p[1] + 128) >> 8);
      }
    } else if (n == 4) {
      for (size_t i = 0; i < count; i++) {
        EngUInt8* p = pixels + i * 4;
        for (int c = 0; c < 3; c++) p[c] = static_cast<EngUInt8>((p[c] * p[3] + 128) >> 8);
      }
    }
  }
  soil_last_result = "Image loaded";
  if (width) *width = w;
  if (height) *height = h;
  if (channels) *channels = n;
  return pixels;
}

EngUInt8* EngTextureGL_JpegLoadTextureToData(const ENG_CHAR* path, int force_channels, EngUInt8 alpha_type,
                                            int* width, int* height, int* channels) {
  if (!path) return nullptr;
  if (force_channels > 4 || force_channels == 2 || force_channels < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Force channels %d not supported <%s>", force_channels, path);
    return nullptr;
  }
  int w = 0, h = 0, components = 0;
  if (!EngJpegGetFileInfo(path, &w, &h, &components)) return nullptr;
  if (w == 0 || h == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid JPEG size [%d,%d] in <%s>", w, h, path);
    return nullptr;
  }
  int target = force_channels ? force_channels : components;
  EngUInt8* pixels = nullptr;
  if (target == components) {
    pixels = EngJpegReadFileToBuffer(path, &w, &h);
    if (!pixels) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read picture <%s>", path);
      return nullptr;
    }
  } else if (components == 3 && target == 4) {
    pixels = EngJpegReadFileToBufferWithAlpha(path, alpha_type, &w, &h);
    if (!pixels) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read picture [fc: %d] <%s>", force_channels, path);
      return nullptr;
    }
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Converting channels not supported for [ %d to %d ] <%s>", components, target,
                  path);
    return nullptr;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (channels) *channels = target;
  return pixels;
}

EngUInt8* EngImageHalve(const EngUInt8* pixels, eint width, eint height, eint channels) {
  if (!pixels || width < 2 || height < 2 || channels < 1 || channels > 4) return nullptr;
  eint nw = width / 2, nh = height / 2;
  size_t cs = static_cast<size_t>(channels);
  EngUInt8* out = static_cast<EngUInt8*>(malloc(static_cast<size_t>(nw) * static_cast<size_t>(nh) * cs));
  if (!out) return nullptr;
  size_t row = static_cast<size_t>(width) * cs;
  for (eint y = 0; y < nh; y++) {
    const EngUInt8* r0 = pixels + static_cast<size_t>(2 * y) * row;
    const EngUInt8* r1 = r0 + row;
    EngUInt8* o = out + static_cast<size_t>(y) * static_cast<size_t>(nw) * cs;
    for (eint x = 0; x < nw; x++) {
      for (size_t c = 0; c < cs; c++) {
        size_t a = static_cast<size_t>(2 * x) * cs + c, b = a + cs;
        int top = (r0[a] + r0[b]) >> 1;
        int bottom = (r1[a] + r1[b]) >> 1;
        o[static_cast<size_t>(x) * cs + c] = static_cast<EngUInt8>((top + bottom) >> 1);
      }
    }
  }
  return out;
}

EngUInt8* EngImageResample(const EngUInt8* pixels, eint width, eint height, eint channels, eint new_width,
                           eint new_height, char flip) {
  size_t bytes = EngImageByteCount(new_width, new_height, channels);
  if (!pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4 || bytes == 0) return nullptr;
  EngUInt8* out = static_cast<EngUInt8*>(malloc(bytes));
  if (!out) return nullptr;
  C2PassScale<CBilinearFilter> scaler(3);
  EngUInt32 cs = static_cast<EngUInt32>(channels);
  if (!scaler.Scale(pixels, cs, static_cast<EngUInt32>(width), static_cast<EngUInt32>(width) * cs,
                    static_cast<EngUInt32>(height), out, static_cast<EngUInt32>(new_width),
                    static_cast<EngUInt32>(new_width) * cs, static_cast<EngUInt32>(new_height),
                    static_cast<EngUInt8>(flip ? 1 : 0))) {
    free(out);
    return nullptr;
  }
  return out;
}

EngUInt8* EngImageExtend(const EngUInt8* pixels, eint width, eint height, eint channels, eint new_width,
                         eint new_height) {
  size_t bytes = EngImageByteCount(new_width, new_height, channels);
  if (!pixels || width <= 0 || height <= 0 || new_width < width || new_height < height || bytes == 0) return nullptr;
  EngUInt8* out = static_cast<EngUInt8*>(calloc(1, bytes));
  if (!out) return nullptr;
  size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
  size_t new_row = static_cast<size_t>(new_width) * static_cast<size_t>(channels);
  for (eint y = 0; y < height; y++) memcpy(out + static_cast<size_t>(y) * new_row, pixels + static_cast<size_t>(y) * row, row);
  return out;
}

EngUInt8* EngImageFlipRows(const EngUInt8* pixels, eint width, eint height, eint channels) {
  size_t bytes = EngImageByteCount(width, height, channels);
  if (!pixels || bytes == 0) return nullptr;
  EngUInt8* out = static_cast<EngUInt8*>(malloc(bytes));
  if (!out) return nullptr;
  size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (eint y = 0; y < height; y++)
    memcpy(out + static_cast<size_t>(height - 1 - y) * row, pixels + static_cast<size_t>(y) * row, row);
  return out;
}
