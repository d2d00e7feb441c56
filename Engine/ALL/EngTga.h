// EngTga: the engine's CPU-side picture. A buffer of 32-bit words
// alpha << 24 | red << 16 | green << 8 | blue (bytes in memory blue, green, red,
// alpha), rows top to bottom, read from and written to uncompressed TGA files,
// composed from other pictures, JPEG files and textures.
//
// Every operation that answers a status logs its failure under its own name and
// answers 0, leaving the picture as it was unless stated.
#pragma once

#include <cstddef>

#include "EngTypes.h"

class EngTexture;

// How a compositing fill combines a source pixel with the destination. The two
// fill families read the numbers differently; see FillFromData and
// FillFromTextureData_GL.
typedef EngInt32 EngTgaAlphaType;

// The TGA file header, 18 bytes, little-endian fields.
enum {
  ENG_TGA_HEADER_SIZE = 18,
  ENG_TGA_HEADER_WIDTH_OFFSET = 12,
  ENG_TGA_HEADER_HEIGHT_OFFSET = 14,
  ENG_TGA_HEADER_BPP_OFFSET = 16,
  ENG_TGA_HEADER_DESCRIPTOR_OFFSET = 17,
};

class EngTga {
 public:
  EngTga();
  explicit EngTga(const ENG_CHAR* path);  // LoadFromFile (path, create)
  EngTga(eint width, eint height, eint bits);
  EngTga(eint width, eint height, eint bits, float r, float g, float b, float a);
  ~EngTga();
  EngTga(const EngTga&) = delete;
  EngTga& operator=(const EngTga&) = delete;

  // Frees the pixels; width, height and size keep their values.
  void Destroy();

  // Allocates width x height words (bits must be 32). When r, g, b and a are
  // all at least 0 every pixel gets that colour, else the contents are unset.
  char CreateWithColour(eint width, eint height, eint bits, float r, float g, float b, float a);
  char Create(eint width, eint height, eint bits);

  // Reads an uncompressed 24- or 32-bit TGA file (rows bottom first; the
  // descriptor's origin bit is not consulted). With create the picture must be
  // empty and is made at the file's size; without it the picture must already
  // have the file's size. A picture created here is freed again on failure.
  char LoadFromFile(const ENG_CHAR* path, char create);
  // Reads only the header. True only for a 32-bit file with a non-zero size;
  // the values go to the non-null pointers whenever the header was read.
  char GetSizeFromFile(const ENG_CHAR* path, eint* width, eint* height, eint* bits);
  // Writes the picture as a 32-bit TGA file (through a temporary file, so a
  // failed write leaves an old file as it was).
  char SaveToFile(const ENG_CHAR* path);
  // Writes a loaded 4-channel texture as a 32-bit TGA file; the picture itself
  // must be empty.
  char SaveToFileFromTexture(const ENG_CHAR* path, EngTexture* texture);

  // Copies another 32-bit picture word for word; with create this picture must
  // be empty and the other at least 2 x 2, without it both sizes must match.
  char CreateFromOtherTga(const EngTga* other, char create);
  // Makes this picture the half-size 2 x 2 average of the other (alpha too).
  char CreateFromTwiceSizeData(const EngTga* other, char create);
  // Creates the picture at the texture's size and copies the texture into it.
  char CreateFromTexture(EngTexture* texture);
  // Uploads the picture into a loaded 4-channel texture of the same size.
  char FillTexture(EngTexture* texture);
  char FillTexture_GL(EngTexture* texture);

  // Fills a rectangle with one colour. A negative width or height means the
  // whole width or height; y counts from the bottom row.
  char SetDataPartColour(eint x, eint y, eint width, eint height, float r, float g, float b, float a);
  // Sets one pixel (alpha 0); y counts from the bottom row.
  char SetDataEntryToColour(eint x, eint y, float r, float g, float b);
  // Sets one pixel (alpha 0), y from the top, without any check.
  void SetDataEntryToColourNoChecks(eint x, eint y, float r, float g, float b);

  void InvertAlpha();                      // alpha = 255 - alpha
  void InvertAlphaWithFade(float factor);  // (255 - alpha) x factor for 0 <= factor < 1
  void FadeAlpha(float factor);            // alpha x factor for 0 <= factor <= 1
  // Takes each pixel's alpha from the other picture, scaled to this size.
  char CopyAlphaFromOtherTga(const EngTga* other);

  // Compositing: draws a rectangle of a source into a rectangle of this
  // picture, scaling by nearest sampling, optionally mirrored in place. Source
  // pixels are EngTga words (bits 32) or blue, green, red bytes (bits 24).
  // A negative width or height means the whole source or destination size.
  char FillFromData(eint src_width, eint src_height, eint src_bits, eint sx, eint sy, eint sw, eint sh,
                    const void* src_pixels, eint dx, eint dy, eint dw, eint dh, char mirror_x,
                    char mirror_y, EngTgaAlphaType alpha_type, char alpha_only, float factor,
                    char invert_fade);
  char FillFromOtherTga(eint sx, eint sy, eint sw, eint sh, const EngTga* other, eint dx, eint dy,
                        eint dw, eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type,
                        char alpha_only, float factor, char invert_fade);
  // Reads a JPEG file (greyscale files are expanded to RGB) and fills from it.
  char FillFromJpeg(eint sx, eint sy, eint sw, eint sh, const ENG_CHAR* path, eint dx, eint dy,
                    eint dw, eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type,
                    char alpha_only, float factor, char invert_fade);
  // Fills from a loaded texture read back from the device (a source width or
  // height of -1 means the texture's own).
  char FillFromTexture(eint sx, eint sy, eint sw, eint sh, EngTexture* texture, eint dx, eint dy,
                       eint dw, eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type,
                       float factor);
  char FillFromTexture_GL(eint sx, eint sy, eint sw, eint sh, EngTexture* texture, eint dx, eint dy,
                          eint dw, eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type,
                          float factor);
  // Fills from texture bytes (red, green, blue and, for 32 bits, alpha; rows
  // from the top). The first form forwards to the second on an OpenGL device.
  char FillFromTextureData(eint sx, eint sy, eint sw, eint sh, eint dx, eint dy, eint dw, eint dh,
                           char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, float factor,
                           eint tex_width, eint tex_height, eint tex_bits, const EngUInt8* tex_pixels);
  char FillFromTextureData_GL(eint sx, eint sy, eint sw, eint sh, eint dx, eint dy, eint dw, eint dh,
                              char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, float factor,
                              eint tex_width, eint tex_height, eint tex_bits,
                              const EngUInt8* tex_pixels);
  // Reads a loaded 4-channel texture into bytes blue, green, red, alpha, rows
  // from the top; size must be at least width x height x 4.
  static char UpdateTexCharBufferFromGlTexture_GL(EngTexture* texture, EngUInt8* bytes, size_t size);
  // Creates a 32-bit picture of that size from texture bytes (type 2, factor 1).
  char CreateFromTextureData(eint width, eint height, eint bits, const EngUInt8* pixels);

  // Accessors.
  EngUInt32* GetData() { return m_data; }
  const EngUInt32* GetData() const { return m_data; }
  eint GetWidth() const { return m_width; }
  eint GetHeight() const { return m_height; }
  eint GetBpp() const { return m_bpp; }
  EngUInt32 GetSize() const { return m_size; }
  // The word at (x, y), rows from the top; 0 outside the picture or when empty.
  EngUInt32 GetPixel(eint x, eint y) const;

  // Builds the pixel word for float colours 0..1 (each byte the integer part of
  // value x 255; a value outside 0..255 after that contributes 0).
  static EngUInt32 MakeWord(float r, float g, float b, float a);

  EngUInt32* m_data = nullptr;
  eint m_width = 0;
  eint m_height = 0;
  eint m_bpp = 0;
  EngUInt32 m_size = 0;

 private:
  char HasPixels32() const { return m_data && m_bpp == 32 && m_width > 0 && m_height > 0; }
  // Writes words (width x height, rows from the top) as a 32-bit TGA file.
  static char WriteTgaFile(const ENG_CHAR* path, const EngUInt32* words, eint width, eint height);
};

// The TGA writer and reader expose their row conversion for the platform's word
// order: TGA files and the pixel words are little-endian, so this does nothing
// on little-endian processors and swaps each word's bytes otherwise.
void EngTgaSwapRowWordOrder(void* row, eint count);
