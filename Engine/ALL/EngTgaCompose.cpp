// Compositing into an EngTga from EngTga words, BGR bytes and JPEG files.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngFolders_MAC.h"
#include "EngJpeg.h"
#include "EngMath.h"
#include "EngTga.h"

static EngUInt32 Channel(EngUInt32 word, int shift) { return (word >> shift) & 0xFF; }

static EngUInt32 ClampByte(long v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<EngUInt32>(v)); }

// A weight or alpha after the fill's factor: below 1 the factor scales it, or
// with invert-fade scales its distance from opaque.
// A factor below 0 (or NaN) counts as 0, so the products stay within a byte
// before they are converted.
static EngUInt32 ApplyFactor(EngUInt32 value, float factor, char invert_fade) {
  // From 1 upwards the value passes unchanged, with invert_fade as well.
  if (factor >= 1) return value;
  if (!(factor > 0)) factor = 0;
  // For value 200 and factor 0.5 this gives 255 - 27 = 228, where the plain scaling below gives
  // 100. At factor 0 the results are 255 and 0.
  if (invert_fade) return ClampByte(255 - static_cast<long>(static_cast<float>(255 - value) * factor));
  return ClampByte(static_cast<long>(static_cast<float>(value) * factor));
}

// Colour channels blended with one integer division; destination alpha kept.
static EngUInt32 BlendOneDivision(EngUInt32 s, EngUInt32 d, EngUInt32 k) {
  // k is the source weight and must be 0..255, since 255 - k is unsigned and would wrap. Adding
  // before dividing keeps equal colours equal: 200 over 200 with k 128 stays 200.
  EngUInt32 out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    EngUInt32 c = (Channel(s, shift) * k + Channel(d, shift) * (255 - k)) / 255;
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// Colour channels blended with two integer divisions; destination alpha kept.
static EngUInt32 BlendTwoDivisions(EngUInt32 s, EngUInt32 d, EngUInt32 k) {
  EngUInt32 out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // Each product loses its own fraction, so the result can be one lower than with a single
    // division: 200 over 200 with k 128 gives 100 + 99 = 199.
    EngUInt32 c = Channel(s, shift) * k / 255 + Channel(d, shift) * (255 - k) / 255;
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// Shows how near a pixel is to white: white gives 255, while one dark channel is enough for a low
// value, so pure red gives 0. Alpha plays no part.
static EngUInt32 SmallestColour(EngUInt32 w) {
  EngUInt32 m = Channel(w, 16);
  if (Channel(w, 8) < m) m = Channel(w, 8);
  if (Channel(w, 0) < m) m = Channel(w, 0);
  return m;
}

// Combines source word s with destination word d by the alpha type of the
// EngTga-source family. a is the source alpha after the factor.
static EngUInt32 CombineTgaPixel(EngTgaAlphaType type, EngUInt32 s, EngUInt32 d, EngUInt32 a, float factor,
                                 char invert_fade) {
  EngUInt32 m = SmallestColour(s);
  switch (type) {
    case 1:
      // Takes colour from the source and alpha from the destination; the factor has no effect.
      return (s & 0x00FFFFFFu) | (d & 0xFF000000u);
    case 4:
      return BlendTwoDivisions(s, d, a);
    case 5:
      // Only light pixels are drawn: m 200 gives weight 200, m 190 gives 0. The factor works on
      // that weight, so with invert_fade and a factor below 1 even a weight of 0 is raised.
      return BlendOneDivision(s, d, ApplyFactor(m >= 191 ? m : 0, factor, invert_fade));
    case 6:
      // Only dark pixels are drawn fully: m 190 gives 65 and so weight 255, while m 191 gives
      // weight 64, falling to 0 at white.
      return BlendOneDivision(s, d, ApplyFactor(255 - m > 64 ? 255 : 255 - m, factor, invert_fade));
    case 7:
      return BlendOneDivision(s, d, ApplyFactor(m, factor, invert_fade));
    case 8:
      return BlendOneDivision(s, d, ApplyFactor(255 - m, factor, invert_fade));
    case 9:
      // Full weight copies the whole source word, alpha included, whereas the weights between keep
      // the destination's alpha.
      if (a == 255) return s;
      if (a == 0) return d;
      return BlendTwoDivisions(s, d, a);
    case 12: {
      // Darkens the destination by m and replaces its alpha with a: a destination channel of 200
      // under m 128 becomes 100. White would leave the colours as they are, so it skips the loop.
      if (m == 255) return (d & 0x00FFFFFFu) | (a << 24);
      EngUInt32 out = a << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        EngUInt32 c = Channel(d, shift) * m / 255;
        out |= (c > 255 ? 255 : c) << shift;
      }
      return out;
    }
    default:
      // 0, 2, 3, 10, 11, 13 and above, and unknown types: the source word as it is.
      return s;
  }
}

// Walks the destination rectangle and looks up one source pixel for each place, so enlarging
// repeats pixels and shrinking skips them. The source is read while the destination is written, so
// overlapping memory would be read partly changed.
char EngTga::FillFromData(eint src_width, eint src_height, eint src_bits, eint sx, eint sy, eint sw, eint sh,
                          const void* src_pixels, eint dx, eint dy, eint dw, eint dh, char mirror_x,
                          char mirror_y, EngTgaAlphaType alpha_type, char alpha_only, float factor,
                          char invert_fade) {
  if (!src_pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return 0;
  }
  if (src_width < 1 || src_height < 1 || (src_bits != 24 && src_bits != 32)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid from data");
    return 0;
  }
  if (m_bpp != 32 || m_width <= 0 || m_height <= 0 || m_size == 0 || !m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid dest");
    return 0;
  }
  // Only negative sizes mean the whole side; a size of 0 stays 0 and is refused below, which also
  // keeps the divisions by dw and dh from dividing by zero.
  if (sw < 0) sw = src_width;
  if (sh < 0) sh = src_height;
  if (dw < 0) dw = m_width;
  if (dh < 0) dh = m_height;
  if (!EngMathIsAreaInside(sx, sy, sw, sh, src_width, src_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid from sizes");
    return 0;
  }
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (!EngMathIsAreaInside(dx, dy, dw, dh, m_width, m_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid to sizes");
    return 0;
  }
  // The start is mirrored here and each position is mirrored back in the loop, so the same source
  // rectangle is read in reverse. With src_width 10, sx 2 and sw 3, sx0 is 5 and columns 5, 6, 7
  // become 4, 3, 2.
  eint sx0 = mirror_x ? src_width - sx - sw : sx;
  eint sy0 = mirror_y ? src_height - sy - sh : sy;
  const EngUInt32* words = static_cast<const EngUInt32*>(src_pixels);
  const EngUInt8* bytes = static_cast<const EngUInt8*>(src_pixels);
  for (eint r = 0; r < dh; r++) {
    eint step_r = static_cast<eint>(static_cast<float>(r) * static_cast<float>(sh) / static_cast<float>(dh));
    if (step_r > sh - 1) step_r = sh - 1;
    eint sr = sy0 + step_r;
    eint row = mirror_y ? src_height - 1 - sr : sr;
    EngUInt32* out = m_data + static_cast<size_t>(dy + r) * static_cast<size_t>(m_width) + static_cast<size_t>(dx);
    for (eint c = 0; c < dw; c++) {
      // With sw 2 and dw 4 the steps are 0, 0, 1, 1; with sw 4 and dw 2 they are 0, 2.
      eint step_c = static_cast<eint>(static_cast<float>(c) * static_cast<float>(sw) / static_cast<float>(dw));
      if (step_c > sw - 1) step_c = sw - 1;
      eint sc = sx0 + step_c;
      eint col = mirror_x ? src_width - 1 - sc : sc;
      // Counts pixels, not bytes, and assumes source rows without padding.
      size_t index = static_cast<size_t>(row) * static_cast<size_t>(src_width) + static_cast<size_t>(col);
      EngUInt32 s;
      if (src_bits == 32) {
        s = words[index];
      } else {
        const EngUInt8* p = bytes + index * 3;
        // A 24-bit source has no alpha and counts as opaque, so type 9 at factor 1 copies it
        // outright.
        s = 0xFF000000u | (static_cast<EngUInt32>(p[2]) << 16) | (static_cast<EngUInt32>(p[1]) << 8) | p[0];
      }
      EngUInt32 a = ApplyFactor(s >> 24, factor, invert_fade);
      if (alpha_only) {
        // Only the alpha byte is replaced, and alpha_type is not consulted.
        out[c] = (out[c] & 0x00FFFFFFu) | (a << 24);
      } else {
        out[c] = CombineTgaPixel(alpha_type, s, out[c], a, factor, invert_fade);
      }
    }
  }
  return 1;
}

char EngTga::FillFromOtherTga(eint sx, eint sy, eint sw, eint sh, const EngTga* other, eint dx, eint dy, eint dw,
                              eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, char alpha_only,
                              float factor, char invert_fade) {
  if (!other) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No other tga");
    return 0;
  }
  if (!other->m_data || other->m_size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid other tga");
    return 0;
  }
  // The other picture's depth and size are passed on as they are and checked there, together with
  // this picture's own state.
  return FillFromData(other->m_width, other->m_height, other->m_bpp, sx, sy, sw, sh, other->m_data, dx, dy, dw, dh,
                      mirror_x, mirror_y, alpha_type, alpha_only, factor, invert_fade);
}

char EngTga::FillFromJpeg(eint sx, eint sy, eint sw, eint sh, const ENG_CHAR* path, eint dx, eint dy, eint dw,
                          eint dh, char mirror_x, char mirror_y, EngTgaAlphaType alpha_type, char alpha_only,
                          float factor, char invert_fade) {
  if (!path || !path[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename.");
    return 0;
  }
  struct stat st;
  if (stat(EngTextToPlatform_MAC(path).c_str(), &st) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", path);
    return 0;
  }
  if (alpha_only) DebugErrorAlt(__PRETTY_FUNCTION__, "Update this function.");
  int width = 0, height = 0;
  // Greyscale files are expanded to three bytes a pixel by the reader.
  EngUInt8* rgb = EngJpegReadFileToRGBBuffer(path, &width, &height);
  if (!rgb) return 0;
  // The reader delivers red first but FillFromData takes 24-bit pixels as blue, green, red, so the
  // outer bytes are exchanged in place.
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; i++) {
    EngUInt8 t = rgb[i * 3];
    rgb[i * 3] = rgb[i * 3 + 2];
    rgb[i * 3 + 2] = t;
  }
  char ok = FillFromData(width, height, 24, sx, sy, sw, sh, rgb, dx, dy, dw, dh, mirror_x, mirror_y, alpha_type,
                         alpha_only, factor, invert_fade);
  // The buffer belongs to this call and is freed whether or not the fill succeeded.
  free(rgb);
  return ok;
}
