// EngTga and JPEG transfers to and from textures, and compositing from texture
// bytes (red, green, blue(, alpha), rows from the top).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngJpeg.h"
#include "EngMath.h"
#include "EngProgram.h"
#include "EngTextureGL.h"
#include "EngTga.h"

static EngUInt32 ClampByte(long v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<EngUInt32>(v)); }

// Blends source colour (r, g, b) into destination word d with weight k; the
// destination alpha grows by k but stays 0 when it was 0.
static EngUInt32 BlendTexturePixel(EngUInt32 r, EngUInt32 g, EngUInt32 b, EngUInt32 d, EngUInt32 k) {
  const EngUInt32 s[3] = {r, g, b};
  const int shifts[3] = {16, 8, 0};
  EngUInt32 out = 0;
  for (int i = 0; i < 3; i++) {
    EngUInt32 dc = (d >> shifts[i]) & 0xFF;
    EngUInt32 c = s[i] * k / 255 + dc * (255 - k) / 255;
    out |= (c > 255 ? 255 : c) << shifts[i];
  }
  // Alpha is multiplied by 1 + k / 255, not added to: 128 with k 128 becomes 192, while 255 would
  // pass 1.0 and is capped on the next line.
  float da = static_cast<float>(d >> 24) / 255.0f * (1.0f + static_cast<float>(k) / 255.0f);
  if (da > 1.0f) da = 1.0f;
  return out | (static_cast<EngUInt32>(255.0f * da) << 24);
}

char EngTga::FillFromTextureData(eint sx, eint sy, eint sw, eint sh, eint dx, eint dy, eint dw, eint dh,
                                 char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, float factor,
                                 eint tex_width, eint tex_height, eint tex_bits, const EngUInt8* tex_pixels) {
  if (eng_main_device_type != 1) return 0;
  return FillFromTextureData_GL(sx, sy, sw, sh, dx, dy, dw, dh, mirror_x, mirror_y, alpha_type, factor, tex_width,
                                tex_height, tex_bits, tex_pixels);
}

// Copies or blends a rectangle of texture bytes into a rectangle of this image, picking the
// nearest lower source pixel when the sizes differ. All tests come before the first write, so a
// call that returns 0 leaves the image as it was. tex_pixels must hold tex_width * tex_height
// pixels with no padding between rows; its length can't be tested here.
char EngTga::FillFromTextureData_GL(eint sx, eint sy, eint sw, eint sh, eint dx, eint dy, eint dw, eint dh,
                                    char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, float factor,
                                    eint tex_width, eint tex_height, eint tex_bits, const EngUInt8* tex_pixels) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (tex_width <= 0 || tex_height <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texture dimensions");
    return 0;
  }
  if (m_bpp != 32 || m_width <= 0 || m_height <= 0 || m_size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data");
    return 0;
  }
  // Rectangles that do not fit are refused, not clipped. The loops rely on this for their offsets,
  // as they clamp only the far edge of the source.
  if (!EngMathIsAreaInside(sx, sy, sw, sh, tex_width, tex_height) ||
      !EngMathIsAreaInside(dx, dy, dw, dh, m_width, m_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sizes");
    return 0;
  }
  if (!m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return 0;
  }
  if (!tex_pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture data");
    return 0;
  }
  if (tex_bits != 24 && tex_bits != 32) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported bpp: %d", tex_bits);
    return 0;
  }
  const size_t bytes_per_pixel = static_cast<size_t>(tex_bits / 8);
  for (eint r = 0; r < dh; r++) {
    // Maps the destination row back to the source and truncates: 2 source rows spread over 4 give
    // 0, 0, 1, 1, and 4 squeezed into 2 give 0 and 2. The clamp below catches float rounding at
    // the last row.
    eint sr = sy + static_cast<eint>(static_cast<float>(r) * static_cast<float>(sh) / static_cast<float>(dh));
    if (sr > tex_height - 1) sr = tex_height - 1;
    eint row = mirror_y == 1 ? tex_height - 1 - sr : sr;
    EngUInt32* out = m_data + static_cast<size_t>(dy + r) * static_cast<size_t>(m_width) + static_cast<size_t>(dx);
    for (eint c = 0; c < dw; c++) {
      eint sc = sx + static_cast<eint>(static_cast<float>(c) * static_cast<float>(sw) / static_cast<float>(dw));
      if (sc > tex_width - 1) sc = tex_width - 1;
      eint col = mirror_x == 1 ? tex_width - 1 - sc : sc;
      const EngUInt8* p =
          tex_pixels + (static_cast<size_t>(row) * static_cast<size_t>(tex_width) + static_cast<size_t>(col)) * bytes_per_pixel;
      EngUInt32 R = p[0], G = p[1], B = p[2];
      // Three byte pixels have no alpha and count as opaque, so type 2 stores 255 for them and
      // type 3 stores 0.
      EngUInt32 sa = tex_bits == 32 ? p[3] : 255;
      EngUInt32 colour = R << 16 | G << 8 | B;
      EngUInt32& d = out[c];
      // Types 0 to 3 overwrite the pixel and continue with the next column, past the blending, so
      // factor has no effect on them. 0 and 1 keep the alpha already in the image, 2 takes the
      // source alpha and 3 its inverse. Other types are blended.
      switch (alpha_type) {
        case 0:
        case 1:
          d = (d & 0xFF000000u) | colour;
          continue;
        case 2:
          d = sa << 24 | colour;
          continue;
        case 3:
          d = (255 - sa) << 24 | colour;
          continue;
        default:
          break;
      }
      // Fully transparent source pixels leave the destination alone whatever the factor. Without
      // this, factor -1 would give them k 255 and overwrite the colour.
      if (tex_bits == 32 && sa == 0) continue;
      EngUInt32 k;
      if (alpha_type == 10) {
        // Type 10 treats black as transparent, the weight following the brightest channel. With
        // largest 200, sa 128 and factor 0.5 it is 200 * 128 * 0.5 / 255, truncated to 50.
        EngUInt32 largest = R > G ? R : G;
        if (B > largest) largest = B;
        k = ClampByte(static_cast<long>(static_cast<float>(largest * sa) * factor / 255.0f));
      } else if (alpha_type == 11) {
        // Type 11 does the same for white, weighting by the distance of the darkest channel from
        // 255. A smallest of 55 with sa 255 and factor 1 gives 200.
        EngUInt32 smallest = R < G ? R : G;
        if (B < smallest) smallest = B;
        k = ClampByte(static_cast<long>(static_cast<float>((255 - smallest) * sa) * factor / 255.0f));
      } else if (factor > 0 && factor < 1) {
        // A factor strictly between 0 and 1 scales the alpha and is rounded, not truncated: 255 at
        // 0.5 gives 128. Exactly -1 is a marker for inverted alpha, and every other factor, 1
        // included, uses the source alpha unscaled.
        k = ClampByte(std::lround(static_cast<float>(sa) * factor));
      } else if (factor == -1.0f) {
        k = 255 - sa;
      } else {
        k = sa;
      }
      d = BlendTexturePixel(R, G, B, d, k);
    }
  }
  return 1;
}

char EngTga::CreateFromTextureData(eint width, eint height, eint bits, const EngUInt8* pixels) {
  if (!Create(width, height, 32)) return 0;
  return FillFromTextureData_GL(0, 0, width, height, 0, 0, width, height, 0, 0, 2, 1, width, height, bits, pixels);
}

char EngTga::FillFromTexture(eint sx, eint sy, eint sw, eint sh, EngTexture* texture, eint dx, eint dy, eint dw,
                             eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, float factor) {
  if (eng_main_device_type != 1) return 0;
  return FillFromTexture_GL(sx, sy, sw, sh, texture, dx, dy, dw, dh, mirror_x, mirror_y, alpha_type, factor);
}

char EngTga::FillFromTexture_GL(eint sx, eint sy, eint sw, eint sh, EngTexture* texture, eint dx, eint dy, eint dw,
                                eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, float factor) {
  EngTextureGL* gl = texture ? texture->GetBackEnd_GL() : nullptr;
  if (!gl || !gl->m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texture");
    return 0;
  }
  if (!gl->HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid GL texture");
    return 0;
  }
  // Negative sizes stand for the full texture or the full image, which is why CreateFromTexture
  // passes -1. A size of 0 is not replaced and is refused by the fill.
  if (sw < 0) sw = gl->m_width;
  if (sh < 0) sh = gl->m_height;
  if (dw < 0) dw = m_width;
  if (dh < 0) dh = m_height;
  EngUInt8* pixels = gl->ReadTexture(__PRETTY_FUNCTION__);
  if (!pixels) return 0;
  char ok = FillFromTextureData_GL(sx, sy, sw, sh, dx, dy, dw, dh, mirror_x, mirror_y, alpha_type, factor, gl->m_width,
                                   gl->m_height, gl->m_channels * 8, pixels);
  free(pixels);
  return ok;
}

char EngTga::CreateFromTexture(EngTexture* texture) {
  EngTextureGL* gl = texture ? texture->GetBackEnd_GL() : nullptr;
  if (!gl || !gl->m_loaded || !gl->HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture not ok");
    return 0;
  }
  if (!Create(gl->m_width, gl->m_height, 32)) return 0;
  // This goes through the device test in FillFromTexture, so a device type other than 1 also ends
  // here, and Destroy drops the unfilled image just created.
  if (!FillFromTexture(0, 0, -1, -1, texture, 0, 0, -1, -1, 0, 0, 2, 1)) {
    Destroy();
    return 0;
  }
  return 1;
}

char EngTga::FillTexture(EngTexture* texture) {
  if (eng_main_device_type != 1) return 0;
  return FillTexture_GL(texture);
}

char EngTga::FillTexture_GL(EngTexture* texture) {
  EngTextureGL* gl = texture ? texture->GetBackEnd_GL() : nullptr;
  if (!gl || !gl->m_loaded || !m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (gl->m_width <= 0 || gl->m_height <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texure");
    return 0;
  }
  if (!gl->HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texture (2)");
    return 0;
  }
  if (gl->m_width != m_width || gl->m_height != m_height || gl->m_channels * 8 != m_bpp) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Incompatible texure and data [%dx%dx%d != %dx%dx%d]", gl->m_width,
                  gl->m_height, gl->m_channels * 8, m_width, m_height, m_bpp);
    return 0;
  }
  // Equal depths are not enough: a 24 bpp pair passes the test above, yet the loop below writes
  // four bytes per pixel.
  if (gl->m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported bpp: %d", gl->m_channels * 8);
    return 0;
  }
  size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  EngUInt8* bytes = static_cast<EngUInt8*>(malloc(count * 4));
  if (!bytes) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  for (size_t i = 0; i < count; i++) {
    // Shifts take the word apart independently of the machine's byte order: 0x80112233 gives 0x11,
    // 0x22, 0x33, 0x80.
    bytes[i * 4] = static_cast<EngUInt8>(m_data[i] >> 16);
    bytes[i * 4 + 1] = static_cast<EngUInt8>(m_data[i] >> 8);
    bytes[i * 4 + 2] = static_cast<EngUInt8>(m_data[i]);
    bytes[i * 4 + 3] = static_cast<EngUInt8>(m_data[i] >> 24);
  }
  char ok = gl->UpdateTextureFromData(bytes);
  free(bytes);
  return ok;
}

// size is in bytes, so a 4 by 2 texture needs 32; a larger buffer is accepted and its rest is not
// touched. bytes is written only after the read back has succeeded.
char EngTga::UpdateTexCharBufferFromGlTexture_GL(EngTexture* texture, EngUInt8* bytes, size_t size) {
  if (!bytes || size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  EngTextureGL* gl = texture ? texture->GetBackEnd_GL() : nullptr;
  if (!gl || !gl->m_loaded || gl->m_width <= 0 || gl->m_height <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texure");
    return 0;
  }
  if (!gl->HasGLTexture()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texture (2)");
    return 0;
  }
  if (gl->m_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported bpp: %d", gl->m_channels * 8);
    return 0;
  }
  size_t count = static_cast<size_t>(gl->m_width) * static_cast<size_t>(gl->m_height);
  if (size < count * 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  EngUInt8* pixels = gl->ReadTexture(__PRETTY_FUNCTION__);
  if (!pixels) return 0;
  for (size_t i = 0; i < count; i++) {
    const EngUInt8* p = pixels + i * 4;
    EngUInt8* q = bytes + i * 4;
    q[0] = p[2];
    q[1] = p[1];
    q[2] = p[0];
    q[3] = p[3];
  }
  free(pixels);
  return 1;
}

// The pixels go through a temporary buffer, and an object that already holds an image is refused.
// The helper called below tests the GL texture and the channel count.
char EngTga::SaveToFileFromTexture(const ENG_CHAR* path, EngTexture* texture) {
  if (!path || !path[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return 0;
  }
  EngTextureGL* gl = texture ? texture->GetBackEnd_GL() : nullptr;
  if (m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  // A TGA header stores width and height in 16 bits each, hence the limit of 0xFFFF.
  if (!gl || !gl->m_loaded || gl->m_width <= 0 || gl->m_height <= 0 || gl->m_width > 0xFFFF ||
      gl->m_height > 0xFFFF) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid texture passed in (filename=%s)", path);
    return 0;
  }
  size_t count = static_cast<size_t>(gl->m_width) * static_cast<size_t>(gl->m_height);
  EngUInt32* words = static_cast<EngUInt32*>(malloc(count * 4));
  if (!words) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory creating file <%s>", path);
    return 0;
  }
  // Blue, green, red, alpha bytes are the pixel words in the platform's order.
  char ok = UpdateTexCharBufferFromGlTexture_GL(texture, reinterpret_cast<EngUInt8*>(words), count * 4);
  if (ok) {
    EngTgaSwapRowWordOrder(words, static_cast<eint>(count));
    ok = WriteTgaFile(path, words, gl->m_width, gl->m_height);
  }
  free(words);
  return ok;
}

// JPEG has no alpha channel, so only three channel textures are taken, and their bytes go to the
// writer in the order they were read.
char EngJpegSaveToFileFromTexture(const ENG_CHAR* path, EngTexture* texture, int quality, int resolution) {
  EngTextureGL* gl = texture ? texture->GetBackEnd_GL() : nullptr;
  if (!path || !path[0] || !gl || !gl->m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Parameters");
    return 0;
  }
  if (gl->m_channels != 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Texture (channels: %d)", gl->m_channels);
    return 0;
  }
  EngUInt8* pixels = gl->ReadTexture(__PRETTY_FUNCTION__);
  if (!pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get texture data");
    return 0;
  }
  char ok = EngJpegWriteFileFromBuffer(path, quality, resolution, gl->m_width, gl->m_height, pixels);
  free(pixels);
  return ok;
}
