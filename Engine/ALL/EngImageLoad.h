// Decoding image files into CPU pixel buffers for textures: the general reader
// (PNG, BMP, GIF and TGA through stb_image), the JPEG reader for
// textures, the ten alpha types, and the CPU transforms the texture loader
// applies before upload (alpha pass, halving, resampling, extension).
//
// Decoded buffers are rows top to bottom, pixels left to right, channels
// interleaved R, G, B(, A) (or L, LA), no gaps; the caller frees them with free().
#pragma once

#include <cstddef>

#include "EngTypes.h"

// File kinds by extension.
enum EngTextureFileExt {
  ENG_TEXTURE_FILE_EXT_NONE = 0,
  ENG_TEXTURE_FILE_EXT_BMP = 1,
  ENG_TEXTURE_FILE_EXT_TGA = 2,
  ENG_TEXTURE_FILE_EXT_JPG = 3,
  ENG_TEXTURE_FILE_EXT_PNG = 4,
  ENG_TEXTURE_FILE_EXT_GIF = 5,
};

// Classifies a name by its extension (any case): bmp, tga, jpg/jpeg, png, gif;
// "dat" gives dat_kind; anything else (and names of 4 characters or fewer) 0.
EngTextureFileExt EngTexture_GetFileExt(const ENG_CHAR* name, EngTextureFileExt dat_kind);

// The alpha of one pixel by alpha type 0 to 9 (see the table in the loader);
// type 2 (alpha from the file) and unknown types log and answer 0.
EngUInt8 EngTexture_GetPixelAlphaFromBrightness(EngUInt8 alpha_type, EngUInt8 r, EngUInt8 g, EngUInt8 b);

// Sets the alpha of every 4-channel pixel by the alpha type: 255 for type 0,
// 0 for type 1, else the brightness formula.
void EngImageApplyAlphaType(EngUInt8* pixels, eint width, eint height, EngUInt8 alpha_type);

// True when the file starts with the JPEG start-of-image marker.
char EngImageIsJpegFile(const ENG_CHAR* path);

// The general reader's flags and forced channel counts.
enum {
  SOIL_LOAD_AUTO = 0,
  SOIL_LOAD_L = 1,
  SOIL_LOAD_LA = 2,
  SOIL_LOAD_RGB = 3,
  SOIL_LOAD_RGBA = 4,
  SOIL_FLAG_MULTIPLY_ALPHA = 8,
  SOIL_FLAG_DDS_LOAD_DIRECT = 64,
};

// Decodes a PNG, BMP, GIF or TGA file. force_channels 0 keeps the file's
// channels, 1 to 4 converts (and is then the reported count). With
// SOIL_FLAG_MULTIPLY_ALPHA colours are premultiplied: c = (c x A + 128) >> 8.
// Null on failure, with the reason in SOIL_last_result().
EngUInt8* SOIL_load_OGL_texture_to_memory(const ENG_CHAR* path, int force_channels, unsigned int flags, int* width,
                                          int* height, int* channels);
// The reason of the last general-reader result.
const char* SOIL_last_result();

// Decodes a JPEG file for a texture: the file's own channels, or 3 to 4 with
// the alpha type's alpha. Null after a logged failure.
EngUInt8* EngTextureGL_JpegLoadTextureToData(const ENG_CHAR* path, int force_channels, EngUInt8 alpha_type,
                                            int* width, int* height, int* channels);

// Halves a buffer of 3 or 4 channels into a new one of (width / 2) x
// (height / 2): per channel ((p00 + p01) >> 1 + (p10 + p11) >> 1) >> 1.
// Null on failure (the caller logs).
EngUInt8* EngImageHalve(const EngUInt8* pixels, eint width, eint height, eint channels);

// Resamples into a new buffer of new_width x new_height with the two-pass
// bilinear scaler (flip turns the picture upside down). Null on failure.
EngUInt8* EngImageResample(const EngUInt8* pixels, eint width, eint height, eint channels, eint new_width,
                           eint new_height, char flip);

// Copies the picture into the top left of a new buffer of new_width x
// new_height (larger or equal); the rest is zero. Null on failure.
EngUInt8* EngImageExtend(const EngUInt8* pixels, eint width, eint height, eint channels, eint new_width,
                         eint new_height);

// Reverses the row order into a new buffer. Null on failure.
EngUInt8* EngImageFlipRows(const EngUInt8* pixels, eint width, eint height, eint channels);
