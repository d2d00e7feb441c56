// The pixel-editing half of the EngTexture facade.
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngTextureGL.h"

// Opens a pixel-editing session. The back end reads the texture into memory and info receives the
// pointer and the row pitch. GetPixelData and SetPixelData ignore info and use the back end's own
// m_image_data, so the order is this call, the reads and writes,
// UpdateTextureFromModifiedPixelDataBuffer, then RestoreAfterGettingPixelData.
char EngTexture::PrepareToGetPixelData(EngTextureGetPixelDataInfo* info, char, char) {
  if (!info) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!Usable()) return 0;
  EngUInt8* data = m_gl->AllocAndGetTextureImageData();
  if (!data) return 0;
  // Rows are packed without padding: 100 texels of 3 channels give a pitch of 300 bytes.
  // PixelOffset relies on the same layout.
  info->pitch = m_gl->m_channels * m_gl->m_width;
  info->data = data;
  return 1;
}

// The byte offset of (x, y) in the read-back buffer, or -1 when there is no
// buffer, the channels are not 3 or 4, or the pixel lies outside the texture.
static long PixelOffset(EngTextureGL* gl, eint x, eint y) {
  // Failure has to be negative because 0 is the valid offset of pixel (0, 0).
  if (!gl->m_image_data_allocated || !gl->m_image_data) return -1;
  if (gl->m_channels != 3 && gl->m_channels != 4) return -1;
  if (x < 0 || y < 0 || x >= gl->m_width || y >= gl->m_height) return -1;
  // With a width of 64 and 4 channels, pixel (3, 2) lies at (2 * 64 + 3) * 4 = 524.
  return (static_cast<long>(y) * gl->m_width + x) * gl->m_channels;
}

// Each output pointer may be null when that channel is not wanted. On failure none of them is
// written.
char EngTexture::GetPixelData(EngTextureGetPixelDataInfo*, eint x, eint y, EngUInt8* r, EngUInt8* g, EngUInt8* b,
                              EngUInt8* a) {
  if (!Usable()) return 0;
  long at = PixelOffset(m_gl, x, y);
  if (at < 0) return 0;
  const EngUInt8* p = m_gl->m_image_data + at;
  if (r) *r = p[0];
  if (g) *g = p[1];
  if (b) *b = p[2];
  // Three-channel pixels store no alpha, so they read as fully opaque.
  if (a) *a = m_gl->m_channels == 4 ? p[3] : 255;
  return 1;
}

// Changes only the buffer in memory; the texture shows the edit after
// UpdateTextureFromModifiedPixelDataBuffer.
char EngTexture::SetPixelData(EngTextureGetPixelDataInfo*, eint x, eint y, EngUInt8 r, EngUInt8 g, EngUInt8 b,
                              EngUInt8 a) {
  if (!Usable()) return 0;
  long at = PixelOffset(m_gl, x, y);
  if (at < 0) return 0;
  EngUInt8* p = m_gl->m_image_data + at;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  // With 3 channels p[3] is already the red of the next pixel, or past the buffer for the last
  // one, so alpha is dropped.
  if (m_gl->m_channels == 4) p[3] = a;
  return 1;
}

EngUInt8* EngTexture::GetPixelDataBuffer(EngTextureGetPixelDataInfo*) {
  return Usable() ? m_gl->GetAllocatedTextureImageData() : nullptr;
}

eint EngTexture::GetPixelDataPitch(EngTextureGetPixelDataInfo* info) {
  if (!info) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No gpdi.");
    return 0;
  }
  return info->pitch;
}

char EngTexture::UpdateTextureFromModifiedPixelDataBuffer(EngTextureGetPixelDataInfo*, char) {
  return Usable() ? m_gl->UpdateTextureFromAllocatedImageData() : 0;
}

// Ends the session without uploading, so edits not yet sent by
// UpdateTextureFromModifiedPixelDataBuffer are lost. A null info is accepted.
char EngTexture::RestoreAfterGettingPixelData(EngTextureGetPixelDataInfo* info) {
  if (Usable()) m_gl->FreeAllocatedTextureImageData();
  // Clears the caller's pointer to the released buffer, even when the texture is not usable.
  if (info) memset(info, 0, sizeof(*info));
  return Usable();
}

char EngTexture::SetTextureFromExternalPixelDataBuffer(const EngUInt8* pixels, char has_alpha) {
  if (!Usable()) return 0;
  // The raw pointer carries no format, so the caller declares it: 4 channels need has_alpha set
  // and 3 need it clear. Nothing is converted, and any other channel count is refused either way.
  if ((has_alpha && m_gl->m_channels != 4) || (!has_alpha && m_gl->m_channels != 3)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Num channels inconsistency (%d,%d)", m_gl->m_channels, has_alpha);
    return 0;
  }
  return m_gl->UpdateTextureFromData(pixels);
}

// Sets all four channels to 0, alpha included, so the part becomes transparent rather than just
// black.
char EngTexture::ClearTexturePart(eint x, eint y, eint w, eint h) {
  return TransformPixels(ENG_TEXTURE_TRANSFORM_SET, x, y, w, h, 0, 0, 0, 0);
}
char EngTexture::SetPartColour(eint x, eint y, eint w, eint h, float r, float g, float b, float a) {
  return TransformPixels(ENG_TEXTURE_TRANSFORM_SET, x, y, w, h, r, g, b, a);
}
char EngTexture::InvertTexturePart(eint x, eint y, eint w, eint h, float r, float g, float b, float a) {
  return TransformPixels(ENG_TEXTURE_TRANSFORM_INVERT, x, y, w, h, r, g, b, a);
}
char EngTexture::MultiplyTextPartColour(eint x, eint y, eint w, eint h, float r, float g, float b, float a) {
  return TransformPixels(ENG_TEXTURE_TRANSFORM_MULTIPLY, x, y, w, h, r, g, b, a);
}
char EngTexture::PowerTextPartColour(eint x, eint y, eint w, eint h, float r, float g, float b, float a) {
  return TransformPixels(ENG_TEXTURE_TRANSFORM_POWER, x, y, w, h, r, g, b, a);
}

char EngTexture::CopyPartFromAnotherTexture(EngTexture* from, eint sx, eint sy, eint sw, eint sh, eint dx, eint dy,
                                            eint dw, eint dh, char alpha_blend,
                                            const EngTextureCopyPartSettings* settings) {
  // The casts also select the float overload; with eint arguments this call would resolve to
  // itself and recurse.
  return CopyPartFromAnotherTexture(from, static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sw),
                                    static_cast<float>(sh), static_cast<float>(dx), static_cast<float>(dy),
                                    static_cast<float>(dw), static_cast<float>(dh), alpha_blend, settings);
}

char EngTexture::CopyPartFromAnotherTexture(EngTexture* from, float sx, float sy, float sw, float sh, float dx,
                                            float dy, float dw, float dh, char alpha_blend,
                                            const EngTextureCopyPartSettings* settings) {
  if (!Usable()) return 0;
  return m_gl->CopyPartFromAnotherTexture(from, sx, sy, sw, sh, dx, dy, dw, dh, alpha_blend, settings);
}
