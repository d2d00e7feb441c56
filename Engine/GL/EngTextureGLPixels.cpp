// EngTextureGL: read-back buffers, uploads and the pixel-editing operations.
// Every edit reads the whole texture back and uploads it whole again.
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngImageLimits.h"
#include "EngMath.h"
#include "EngWindow.h"
#include "EngTextureGL.h"
#include "EngDeviceGL.h"

// Moves pixels between a GL texture and main memory and edits them there on the CPU. An edit's
// cost follows the size of the texture, not of the area changed. Callers that edit by hand use the
// member buffer: allocate it, change it, upload it, then free it. CreateMipmapped,
// UpdateTexturePart and GenerateMipmaps form a separate path, in that order, for an RGBA texture
// filled by parts. CopyFromTexture and CreateFromScreen rebuild the object through the two loading
// stages and then overwrite its blank pixels.
static size_t TextureBytes(const EngTextureGL* gl) {
  return EngImageByteCount(gl->m_width, gl->m_height, gl->m_channels);
}

// The result is level 0, tightly packed, and belongs to the caller. Errors are logged under func,
// the name of the operation that asked, rather than under this function's name.
EngUInt8* EngTextureGL::ReadTexture(const char* func) {
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(func, "Texture not ok");
    return nullptr;
  }
  GLenum format = FormatForChannels(m_channels);
  size_t bytes = TextureBytes(this);
  if (!format || bytes == 0) {
    DebugErrorAlt(func, "Texture not ok");
    return nullptr;
  }
  EngUInt8* data = static_cast<EngUInt8*>(malloc(bytes));
  if (!data) {
    DebugStandardError(func, OMEM);
    return nullptr;
  }
  // With the default alignment of 4, GL would pad each row and write past this exactly sized
  // buffer: a row of 5 RGB pixels would take 16 bytes instead of 15.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, data);
  glBindTexture(GL_TEXTURE_2D, 0);
  return data;
}

// The buffer stays with the object until FreeAllocatedTextureImageData. A second call frees the
// first buffer, so pointers obtained earlier must not be used any more.
EngUInt8* EngTextureGL::AllocAndGetTextureImageData() {
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not ok");
    return nullptr;
  }
  if (m_image_data_allocated) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Warning - data already allocated");
    FreeAllocatedTextureImageData();
  }
  m_image_data = ReadTexture(__PRETTY_FUNCTION__);
  // The flag follows the pointer, so a failed read leaves both clear.
  m_image_data_allocated = m_image_data != nullptr;
  return m_image_data;
}

// Gives a buffer of the texture's size without reading the texture. When zero is 0 its content is
// undefined, so the caller must write every byte before uploading it. Unlike
// AllocAndGetTextureImageData, it takes only 3 or 4 channels and refuses while a decoded picture
// is still in memory.
EngUInt8* EngTextureGL::AllocEmptyTextureImageData(char zero) {
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not ok");
    return nullptr;
  }
  if (m_in_memory) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture is still in memory");
    return nullptr;
  }
  size_t bytes = TextureBytes(this);
  if ((m_channels != 3 && m_channels != 4) || bytes == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error: Unsupported texture [ %d x %d x %d]", m_width, m_height,
                  m_channels * 8);
    return nullptr;
  }
  if (m_image_data_allocated) FreeAllocatedTextureImageData();
  m_image_data = static_cast<EngUInt8*>(zero ? calloc(1, bytes) : malloc(bytes));
  if (!m_image_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory [%lu]", static_cast<unsigned long>(bytes));
    return nullptr;
  }
  m_image_data_allocated = 1;
  return m_image_data;
}

char EngTextureGL::IsTextureImageDataAllocated() {
  if (!m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not setup");
    return 0;
  }
  return m_image_data_allocated;
}

EngUInt8* EngTextureGL::GetAllocatedTextureImageData() {
  if (!m_image_data_allocated || !m_image_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return nullptr;
  }
  return m_image_data;
}

// The size comes from the texture's present fields and is not stored with the buffer, so it
// describes the buffer only as long as the texture is not replaced by one of another size.
size_t EngTextureGL::GetAllocatedTextureImageDataSize() { return m_image_data_allocated ? TextureBytes(this) : 0; }

// pixels must hold the whole of level 0, packed, as m_width x m_height x m_channels bytes; the
// length cannot be checked here. Only level 0 is replaced, so a texture with mipmaps needs
// GenerateMipmaps afterwards.
char EngTextureGL::UpdateTextureFromData(const EngUInt8* pixels) {
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not setup");
    return 0;
  }
  if (!pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return 0;
  }
  GLenum format = FormatForChannels(m_channels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, format, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  return EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexSubImage2D() error", 1);
}

char EngTextureGL::CreateMipmapped(eint width, eint height) {
  // glGenerateMipmap came with OpenGL 3.0 and the framebuffer object extension. Testing for them
  // now avoids making a texture whose levels GenerateMipmaps could not fill.
  if (width <= 0 || height <= 0 || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot make a mipmapped texture of %d x %d.", width, height);
    return 0;
  }
  if (m_gl_created) ReleaseGLTexture();
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // A mipmap filter before the first upload: the texture is made with all
  // its levels at once rather than made again when they are generated.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Null pixels reserve storage with undefined content. With a mipmap filter GL treats the texture
  // as incomplete until its smaller levels exist, so fill it and call GenerateMipmaps before
  // drawing.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  m_gl_name = name;
  m_gl_created = 1;
  m_gl_min_filter = GL_LINEAR_MIPMAP_NEAREST;
  m_gl_mag_filter = GL_LINEAR;
  // The new sizes are recorded only once GL has accepted them.
  if (!EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexImage2D() error", 1)) {
    ReleaseGLTexture();
    return 0;
  }
  m_gl_width = m_width = m_gl_image_width = m_image_width = width;
  m_gl_height = m_height = m_gl_image_height = m_image_height = height;
  m_gl_channels = m_channels = 4;
  m_loaded = 1;
  SetFullTexCoordinates();
  return 1;
}

// pitch is the distance in bytes between source rows and may exceed w * 4, so a part can be sent
// straight out of a larger picture: 64 pixels of a 256-pixel-wide RGBA picture go with a pitch of
// 1024.
char EngTextureGL::UpdateTexturePart(eint x, eint y, eint w, eint h, const EngUInt8* pixels, eint pitch) {
  if (!m_loaded || !HasGLTexture() || m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not setup");
    return 0;
  }
  if (!pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > m_width || y + h > m_height || pitch < w * 4 ||
      pitch % 4 != 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL counts the row length in pixels, so a pitch of 1024 becomes 256. This is why the pitch has
  // to be a multiple of 4.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The row length is context state, not texture state. Zero makes rows as wide as the upload
  // again, which the other uploads count on; a leftover value would make them read at the wrong
  // stride.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexSubImage2D() error", 1);
}

// The smaller levels are computed from level 0, so this belongs after the last change to it. It
// returns 0 without a message when there is no texture or no support.
char EngTextureGL::GenerateMipmaps() {
  if (!m_loaded || !HasGLTexture() || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) return 0;
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  return EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glGenerateMipmap() error", 1);
}

char EngTextureGL::SetFilters(int min_filter, int mag_filter) {
  if (!HasGLTexture()) return 0;
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexParameteri() error", 1)) return 0;
  // Recorded only when GL reported no error, because drawing relies on these copies.
  m_gl_min_filter = min_filter;
  m_gl_mag_filter = mag_filter;
  return 1;
}

// The buffer stays allocated after the upload, so it can be changed and sent again.
char EngTextureGL::UpdateTextureFromAllocatedImageData() {
  if (!m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not setup");
    return 0;
  }
  if (!m_image_data_allocated || !m_image_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data not allocated");
    return 0;
  }
  return UpdateTextureFromData(m_image_data);
}

// A repeated call does nothing, because the flag is cleared together with the pointer.
void EngTextureGL::FreeAllocatedTextureImageData() {
  if (!m_image_data_allocated) return;
  if (!m_image_data) DebugStandardError(__PRETTY_FUNCTION__, IERR);
  free(m_image_data);
  m_image_data = nullptr;
  m_image_data_allocated = 0;
}

// One channel by the transform type, factor f.
static EngUInt8 TransformChannel(int type, EngUInt8 c, float f) {
  // A negative factor leaves the channel alone for SET, MULTIPLY and POWER, so one call can edit
  // chosen channels. SET with -1, -1, -1, 0.5 changes only alpha, to 127, as 127.5 is truncated.
  switch (type) {
    case ENG_TEXTURE_TRANSFORM_SET:
      if (f < 0) return c;
      return static_cast<EngUInt8>(f * 255.0f > 255.0f ? 255 : static_cast<int>(f * 255.0f));
    case ENG_TEXTURE_TRANSFORM_INVERT:
      // Only a factor of exactly 1 inverts, so 1, 1, 1, 0 inverts the colours and keeps alpha.
      return f == 1.0f ? static_cast<EngUInt8>(255 - c) : c;
    case ENG_TEXTURE_TRANSFORM_MULTIPLY: {
      if (f < 0) return c;
      float v = static_cast<float>(c) * f;
      // The cap comes before the cast to a byte, which would wrap: 200 x 1.5 = 300 would turn into
      // 44.
      return static_cast<EngUInt8>(v > 255.0f ? 255 : static_cast<int>(v));
    }
    case ENG_TEXTURE_TRANSFORM_POWER: {
      if (f < 0) return c;
      // The power works on a 0 to 1 scale, so with a positive factor black and full value stay put
      // while the values between move: 64 with factor 0.5 becomes 127.
      float v = std::pow(static_cast<float>(c) / 255.0f, f) * 255.0f;
      return static_cast<EngUInt8>(v > 255.0f ? 255 : static_cast<int>(v));
    }
    default:
      return c;
  }
}

char EngTextureGL::TransformPixels(int type, eint x, eint y, eint w, eint h, float r, float g, float b, float a) {
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not ok");
    return 0;
  }
  if (m_channels != 3 && m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported bpp [%d]", m_channels * 8);
    return 0;
  }
  // A negative size means up to the texture's edge: x = 10 in a texture 64 wide gives w = 54. The
  // area test comes after this, so it sees the real sizes.
  if (w < 0) w = m_width - x;
  if (h < 0) h = m_height - y;
  if (w < 1 || h < 1 || !EngMathIsAreaInside(x, y, w, h, m_width, m_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sizes");
    return 0;
  }
  EngUInt8* data = ReadTexture(__PRETTY_FUNCTION__);
  if (!data) return 0;
  const float factors[4] = {r, g, b, a};
  for (eint row = y; row < y + h; row++) {
    // Points at the first edited pixel of the row: row 3, x = 2 in an RGB texture 8 wide starts at
    // byte (3 x 8 + 2) x 3 = 78.
    EngUInt8* p = data + (static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) *
                             static_cast<size_t>(m_channels);
    for (eint col = 0; col < w; col++, p += m_channels) {
      // With 3 channels the loop ends before factors[3], so a has no effect.
      for (eint c = 0; c < m_channels; c++) p[c] = TransformChannel(type, p[c], factors[c]);
    }
  }
  char ok = UpdateTextureFromData(data);
  free(data);
  return ok;
}

// The source of a copy: loaded, with a GL texture and 3 or 4 channels.
static EngTextureGL* CopySource(EngTexture* from, const char* func) {
  // The channel count is left to the callers, which accept different ones.
  EngTextureGL* src = from ? from->GetBackEnd_GL() : nullptr;
  if (!src) {
    DebugErrorAlt(func, "From texture not ok");
    return nullptr;
  }
  if (!src->m_loaded || !src->HasGLTexture()) {
    DebugErrorAlt(func, "From texture not ok (2)");
    return nullptr;
  }
  return src;
}

// Scales by walking over the target pixels and taking the nearest source pixel for each, without
// smoothing. Pixels that fall outside either texture are skipped, so the rectangles may hang over
// the edges. Source and target are read into separate buffers, so a texture can be copied onto
// itself without reading pixels it has already changed.
char EngTextureGL::CopyPartFromAnotherTexture(EngTexture* from, float sx, float sy, float sw, float sh, float dx,
                                              float dy, float dw, float dh, char alpha_blend,
                                              const EngTextureCopyPartSettings* settings) {
  EngTextureGL* src = CopySource(from, __PRETTY_FUNCTION__);
  if (!src) return 0;
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "To texture not ok");
    return 0;
  }
  if (src->m_channels != 3 && src->m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "BPP %d (from) not supported", src->m_channels * 8);
    return 0;
  }
  if (m_channels != 3 && m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "BPP %d (to) not supported", m_channels * 8);
    return 0;
  }
  // A negative size stands for the whole side of the texture, not for what is left after the
  // offset; any overhang is skipped in the loops.
  if (sw < 0) sw = static_cast<float>(src->m_width);
  if (sh < 0) sh = static_cast<float>(src->m_height);
  if (dw < 0) dw = static_cast<float>(m_width);
  if (dh < 0) dh = static_cast<float>(m_height);
  if (sw <= 0 || sh <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid from sizes");
    return 0;
  }
  if (dw <= 0 || dh <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid to sizes");
    return 0;
  }
  EngUInt8* s = src->ReadTexture(__PRETTY_FUNCTION__);
  if (!s) return 0;
  EngUInt8* d = ReadTexture(__PRETTY_FUNCTION__);
  if (!d) {
    free(s);
    return 0;
  }
  const int blend = settings ? settings->blend_type : 0;
  const eint sc = src->m_channels, dc = m_channels;
  char ok = 1;
  eint ty0 = static_cast<eint>(dy), ty1 = static_cast<eint>(dy + dh);
  eint tx0 = static_cast<eint>(dx), tx1 = static_cast<eint>(dx + dw);
  // These bounds keep rounding from pulling in pixels next to the source rectangle: sx = 10 and sw
  // = 4 allow 10 to 13. A rectangle narrower than one pixel still yields one, thanks to the two
  // corrections below.
  eint sx_lo = static_cast<eint>(sx), sx_hi = static_cast<eint>(sx + sw) - 1;
  eint sy_lo = static_cast<eint>(sy), sy_hi = static_cast<eint>(sy + sh) - 1;
  if (sx_hi < sx_lo) sx_hi = sx_lo;
  if (sy_hi < sy_lo) sy_hi = sy_lo;
  for (eint y = ty0; y < ty1 && ok; y++) {
    // Maps the target row back to the source: with both offsets 0, sh = 32 and dh = 64, row 10
    // reads source row 5.
    eint syy = static_cast<eint>((static_cast<float>(y) - dy) * sh / dh + sy);
    if (syy < sy_lo) syy = sy_lo;
    if (syy > sy_hi) syy = sy_hi;
    if (y < 0 || y >= m_height || syy < 0 || syy >= src->m_height) continue;
    for (eint x = tx0; x < tx1; x++) {
      eint sxx = static_cast<eint>((static_cast<float>(x) - dx) * sw / dw + sx);
      if (sxx < sx_lo) sxx = sx_lo;
      if (sxx > sx_hi) sxx = sx_hi;
      if (x < 0 || x >= m_width || sxx < 0 || sxx >= src->m_width) continue;
      const EngUInt8* sp = s + (static_cast<size_t>(syy) * static_cast<size_t>(src->m_width) + static_cast<size_t>(sxx)) *
                                   static_cast<size_t>(sc);
      EngUInt8* dp = d + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) *
                             static_cast<size_t>(dc);
      if (sc == 3) {
        if (blend == 1) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Multiply blend type for 24-bit not implemented yet");
          continue;
        }
        if (dc != 3) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "From BPP 24, To BPP %d not supported", dc * 8);
          // The channel counts are the same for each pixel, so going on is pointless. Clearing ok
          // ends the outer loop too and prevents the upload.
          ok = 0;
          break;
        }
        memcpy(dp, sp, 3);
      } else if (alpha_blend) {
        if (blend == 1 || blend == 2) {
          if (dc == 3) {
            DebugErrorAlt(__PRETTY_FUNCTION__, "Multiply blend type with not implemented yet for 24 bit source tex");
            continue;
          }
          // m is the smallest of the source's three colours. The target is scaled by m, and type 1
          // then adds the source weighted by 255 - m. A white source therefore leaves the target's
          // colours alone. Type 1 with source 100, 150, 200 over a green of 200 has m = 100 and
          // gives 78 + 91 = 169.
          int m = sp[0] < sp[1] ? sp[0] : sp[1];
          if (sp[2] < m) m = sp[2];
          for (int c = 0; c < 3; c++) {
            int v = dp[c] * m / 255;
            if (blend == 1) v += sp[c] * (255 - m) / 255;
            dp[c] = static_cast<EngUInt8>(v > 255 ? 255 : v);
          }
          if (sp[3] > dp[3]) dp[3] = sp[3];
        } else {
          int sa = sp[3];
          // Alpha 0 and 255 give what the blend below would give, without its arithmetic.
          if (sa == 0) continue;
          if (sa == 255) {
            memcpy(dp, sp, static_cast<size_t>(dc));
            continue;
          }
          for (int c = 0; c < 3; c++) {
            // An ordinary alpha blend in integers, each term truncated: source 100 with alpha 128
            // over 200 gives 99 + 50 = 149.
            int v = dp[c] * (255 - sa) / 255 + sp[c] * sa / 255;
            dp[c] = static_cast<EngUInt8>(v > 255 ? 255 : v);
          }
          // The target's alpha can rise but not fall, so blending onto an opaque texture keeps it
          // opaque.
          if (dc == 4 && sa > dp[3]) dp[3] = static_cast<EngUInt8>(sa);
        }
      } else {
        if (blend == 1) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Multiply blend type with non-alpha not implemented yet");
          continue;
        }
        // The source has 4 channels here, so copying dc bytes drops its alpha when the target has
        // 3.
        memcpy(dp, sp, static_cast<size_t>(dc));
      }
    }
  }
  // The upload waits until all pixels are done, so a copy that failed leaves the GL texture
  // unchanged.
  if (ok) ok = UpdateTextureFromData(d);
  free(s);
  free(d);
  return ok;
}

// Touches only the target's alpha bytes. Unlike CopyPartFromAnotherTexture it has no bounds test
// per pixel, so both rectangles must lie wholly inside their textures, and the checks on them must
// stay ahead of the loops.
char EngTextureGL::CopyAlphaChannelFromAnotherTexture(EngTexture* from, eint sx, eint sy, eint sw, eint sh, eint dx,
                                                      eint dy, eint dw, eint dh) {
  EngTextureGL* src = CopySource(from, __PRETTY_FUNCTION__);
  if (!src) return 0;
  if (!m_loaded || !HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "To texture not ok");
    return 0;
  }
  if (src->m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%d channels (from) not supported", src->m_channels);
    return 0;
  }
  if (m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%d channels (to) not supported", m_channels);
    return 0;
  }
  if (sw < 0) sw = src->m_width;
  if (sh < 0) sh = src->m_height;
  if (dw < 0) dw = m_width;
  if (dh < 0) dh = m_height;
  if (sw <= 0 || sh <= 0 || !EngMathIsAreaInside(sx, sy, sw, sh, src->m_width, src->m_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid from sizes");
    return 0;
  }
  if (dw <= 0 || dh <= 0 || !EngMathIsAreaInside(dx, dy, dw, dh, m_width, m_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid to sizes");
    return 0;
  }
  EngUInt8* s = src->ReadTexture(__PRETTY_FUNCTION__);
  if (!s) return 0;
  EngUInt8* d = ReadTexture(__PRETTY_FUNCTION__);
  if (!d) {
    free(s);
    return 0;
  }
  // Rows are measured from the bottom of each texture upwards.
  for (eint r = 0; r < dh; r++) {
    eint drow = m_height - 1 - (dy + r);
    // The offset is scaled first and turned over afterwards: with sy = 0, sh = 16, dh = 32 and a
    // source 64 high, r = 5 gives offset 2 and so row 61.
    eint srow = src->m_height - 1 - (sy + static_cast<eint>(static_cast<float>(r) * sh / dh));
    for (eint c = 0; c < dw; c++) {
      eint scol = sx + static_cast<eint>(static_cast<float>(c) * sw / dw);
      EngUInt8 sa = s[(static_cast<size_t>(srow) * static_cast<size_t>(src->m_width) + static_cast<size_t>(scol)) * 4 + 3];
      EngUInt8& da = d[(static_cast<size_t>(drow) * static_cast<size_t>(m_width) + static_cast<size_t>(dx + c)) * 4 + 3];
      // Keeping the larger value means the copy can only make the target more opaque, and
      // repeating it changes nothing.
      if (sa > da) da = sa;
    }
  }
  char ok = UpdateTextureFromData(d);
  free(s);
  free(d);
  return ok;
}

// Succeeds only for a source whose sides LoadEmptyTextureToMemory leaves as they are, since the
// pixels are sent across unscaled. This object's old content is gone even when the copy fails, as
// Destroy() runs before those checks.
char EngTextureGL::CopyFromTexture(EngTexture* other) {
  DebugInfoAlt(__PRETTY_FUNCTION__, "EngTextureGL::CopyFromTexture");
  EngTextureGL* src = other ? other->GetBackEnd_GL() : nullptr;
  if (!src) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "From texture not ok");
    return 0;
  }
  Destroy();
  eint w = src->m_width, h = src->m_height;
  if (!LoadEmptyTextureToMemory(&w, &h, src->m_channels == 4) || !LoadFromTextureInMemory(nullptr)) return 0;
  if (w != src->m_width || h != src->m_height) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  EngUInt8* s = src->ReadTexture(__PRETTY_FUNCTION__);
  if (!s) return 0;
  // Equal sides are not enough: the new texture has 3 or 4 channels, so a grey source differs in
  // byte count and is turned away here.
  if (TextureBytes(src) != TextureBytes(this)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error (2)");
    free(s);
    return 0;
  }
  char ok = UpdateTextureFromData(s);
  free(s);
  m_loaded = 1;
  SetFullTexCoordinates();
  return ok;
}

// Copies what glReadPixels finds in the current read buffer, so the wanted picture must already be
// drawn. The texture's sides may be larger than the window's; the part in use is stored in the
// object's coordinates and returned through tc.
char EngTextureGL::CreateFromScreen(TexCoords* tc) {
  Destroy();
  eint ww = eng_main_window_width, wh = eng_main_window_height;
  if (ww <= 0 || wh <= 0) return 0;
  eint w = ww, h = wh;
  if (!LoadEmptyTextureToMemory(&w, &h, 1) || !LoadFromTextureInMemory(nullptr)) return 0;
  // Whole window rows are copied into texture rows below, so the texture must be at least as wide
  // and as high as the window.
  if (w < ww || h < wh) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  size_t bytes = TextureBytes(this);
  size_t window_row = static_cast<size_t>(ww) * 4;
  // Zeroed, so that texels outside the window's part stay transparent black.
  EngUInt8* data = static_cast<EngUInt8*>(calloc(1, bytes));
  EngUInt8* frame = static_cast<EngUInt8*>(malloc(window_row * static_cast<size_t>(wh)));
  if (!data || !frame) {
    free(data);
    free(frame);
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, ww, wh, GL_RGBA, GL_UNSIGNED_BYTE, frame);
  // The frame buffer's rows run from the bottom; they go into the bottom rows of
  // the texture turned the right way up, so that the coordinates below (the
  // last wh rows, t1 at the bottom) show the window upright.
  for (eint k = 0; k < wh; k++) {
    // For an 800 x 600 window in a 1024 x 1024 texture, frame row 0 goes to row 1023 and frame row
    // 599 to row 424.
    memcpy(data + static_cast<size_t>(h - 1 - k) * static_cast<size_t>(w) * 4, frame + static_cast<size_t>(k) * window_row,
           window_row);
  }
  free(frame);
  char ok = UpdateTextureFromData(data);
  free(data);
  // In the same example t0 is 1 - 600 / 1024 = 0.414, which is row 424, and s1 is 800 / 1024 =
  // 0.781. This has to follow LoadFromTextureInMemory, which sets the coordinates to the full
  // texture.
  SetTextureCoordinates(0, 1.0f - static_cast<float>(wh) / static_cast<float>(h),
                        static_cast<float>(ww) / static_cast<float>(w), 1);
  if (tc) *tc = m_tcs;
  return ok;
}
