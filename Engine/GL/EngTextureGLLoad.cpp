// EngTextureGL: the two loading stages, blank pictures and the in-memory
// transforms (halving, power-of-two resampling and extension).
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngImageLimits.h"
#include "EngTextureGL.h"
#include "EngDeviceGL.h"
#include "EngTga.h"

// Fills and reshapes one decoded picture held in the m_mem fields, then turns it into a GL
// texture. LoadFromFileToMemory or LoadEmptyTextureToMemory must put a picture there first; the
// transforms may then replace its buffer, and LoadFromTextureInMemory uploads it and frees it
// unless told to keep it. Each transform builds its new buffer before freeing the old one, so a
// failed allocation leaves the picture as it was. A picture that may still need larger sides
// carries m_mem_pending_extension, which is dealt with by the fast in-memory extension or at
// upload.
void EngTextureGetClosestPowerOf2_GL(eint width, eint height, eint* out_width, eint* out_height) {
  if (!EngTextureGL_HaveGLDevice()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "GL not setup");
    if (out_width) *out_width = 256;
    if (out_height) *out_height = 256;
    return;
  }
  eint limit = EngTextureGL_SizeLimit();
  eint sides[2] = {width, height};
  // Each side is rounded by itself, so the proportions can change: 300 x 100 becomes 256 x 128. A
  // side over the limit takes the limit itself.
  for (eint& v : sides) {
    if (v > limit) {
      v = limit;
    } else if (v > 0) {
      // The power of two nearest in the logarithmic sense: 724 gives 512, 725 1024.
      v = 1 << static_cast<int>(std::floor(std::log(static_cast<double>(v)) / std::log(2.0) + 0.5));
    } else {
      v = 1;
    }
  }
  if (out_width) *out_width = sides[0];
  if (out_height) *out_height = sides[1];
}

// May be called with nothing loaded, since free() accepts null. The sizes and the channel count
// keep their old values, so only m_in_memory and m_mem_pixels tell whether there is a picture.
void EngTextureGL::FreeTextureInMemory() {
  free(m_mem_pixels);
  m_mem_pixels = nullptr;
  m_in_memory = 0;
  m_mem_pending_extension = 0;
}

// The result reaches the m_mem fields only after the checks on it have passed, so a failed call
// leaves no picture behind. A picture held before the call is lost either way, as it is freed
// first.
char EngTextureGL::LoadFromFileToMemory(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char force,
                                        const EngTga* tga) {
  if (m_in_memory) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Memory already setup - continuing...");
    FreeTextureInMemory();
  }
  // The two tests are equal when both sources are given or both are missing, and either case is
  // refused.
  if ((path == nullptr) == (tga == nullptr)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const char luminance = EngTextureGL_LuminanceSupported();
  int wanted = alpha ? 4 : 3;
  // In SOIL zero asks for the file's own channel count, which lets a grey picture stay at one
  // channel.
  if (luminance && !alpha) wanted = 0;

  EngUInt8* pixels = nullptr;
  int width = 0, height = 0, channels = 0;
  if (tga) {
    if (!alpha || wanted != 4 || (alpha_type != 2 && alpha_type != 9)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported for non-alpha textures yet.");
      return 0;
    }
    // The size in bytes must match the sides, because the loop below reads width x height words
    // with no further test: 64 x 32 needs 8192 bytes.
    if (!tga->GetData() || tga->GetBpp() != 32 || tga->GetWidth() <= 0 || tga->GetHeight() <= 0 ||
        static_cast<size_t>(tga->GetSize()) !=
            static_cast<size_t>(tga->GetWidth()) * static_cast<size_t>(tga->GetHeight()) * 4) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad tga data.");
      return 0;
    }
    width = tga->GetWidth();
    height = tga->GetHeight();
    channels = 4;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels = static_cast<EngUInt8*>(malloc(count * 4));
    if (!pixels) {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
      return 0;
    }
    const EngUInt32* words = tga->GetData();
    // Each word holds alpha in its top byte, then red, green and blue. Shifting gives R, G, B, A
    // bytes whatever the machine's byte order: 0x80FF4020 becomes FF, 40, 20, 80.
    for (size_t i = 0; i < count; i++) {
      pixels[i * 4] = static_cast<EngUInt8>(words[i] >> 16);
      pixels[i * 4 + 1] = static_cast<EngUInt8>(words[i] >> 8);
      pixels[i * 4 + 2] = static_cast<EngUInt8>(words[i]);
      pixels[i * 4 + 3] = static_cast<EngUInt8>(words[i] >> 24);
    }
  } else {
    if (!EngFileExists(path, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", path);
      return 0;
    }
    // Tells whether SOIL made the pixels. If so, its last message is worth logging on failure and
    // the alpha type is applied further down; the JPEG loader is handed alpha_type itself.
    char general = 1;
    if (EngImageIsJpegFile(path)) {
      general = 0;
      pixels = EngTextureGL_JpegLoadTextureToData(path, wanted, alpha_type, &width, &height, &channels);
    } else {
      pixels = SOIL_load_OGL_texture_to_memory(path, wanted, SOIL_FLAG_MULTIPLY_ALPHA, &width, &height, &channels);
    }
    if (!pixels) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Load failed <%s>", path);
      if (general) DebugErrorAlt(__PRETTY_FUNCTION__, "%s", SOIL_last_result());
      return 0;
    }
    if (luminance) {
      if (channels != 1 && channels != 3 && channels != 4) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Unsupported num channels <%d>. Loading again...", channels);
        free(pixels);
        // The second decode comes from SOIL even for a JPEG, so the alpha type now has to be
        // applied below.
        general = 1;
        pixels = SOIL_load_OGL_texture_to_memory(path, alpha ? 4 : 3, SOIL_FLAG_MULTIPLY_ALPHA, &width, &height,
                                                 &channels);
        if (!pixels) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Second load failed <%s>", path);
          return 0;
        }
      }
    }
    // Two channels pass with alpha only where luminance textures exist, as grey plus alpha.
    // Without them the upload has just RGB and RGBA to choose from.
    char channels_ok = luminance ? (alpha ? (channels == 2 || channels == 4) : (channels >= 1 && channels <= 4))
                                 : (alpha ? channels == 4 : (channels == 3 || channels == 4));
    if (!channels_ok) {
      free(pixels);
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num channels <%d> returned.", channels);
      return 0;
    }
    // Types 2 and 9 skip this step. The others need RGBA pixels, so a grey-plus-alpha picture is
    // refused here.
    if (general && alpha && alpha_type != 2 && alpha_type != 9) {
      if (channels != 4) {
        free(pixels);
        DebugErrorAlt(__PRETTY_FUNCTION__, "Custom alpha [%d] with num channels [%d] not supported (yet)", alpha_type,
                      channels);
        return 0;
      }
      EngImageApplyAlphaType(pixels, width, height, alpha_type);
    }
  }
  m_mem_pixels = pixels;
  // The image sizes keep what was decoded; the transforms change only m_mem_width and
  // m_mem_height.
  m_mem_width = m_mem_image_width = width;
  m_mem_height = m_mem_image_height = height;
  m_mem_channels = channels;
  m_mem_pending_extension = 0;
  m_in_memory = 1;

  // Until the device has read the GL version, textures must have power-of-two
  // sizes: they are resampled now, or extended at upload.
  const char have_device = EngTextureGL_HaveGLDevice();
  if (!(have_device && EngTextureGL_ExtensionLoaderReady())) {
    eint limit = EngTextureGL_SizeLimit();
    // A picture over the limit is resampled even without force, because extension keeps its pixels
    // at full size and could not make it fit. With force but no device, the closest-size function
    // falls back to 256 x 256.
    if (force || (have_device && (width > limit || height > limit))) {
      if (!UpscaleImageDataInMemoryToNearestPowerOfTwo(0)) {
        FreeTextureInMemory();
        return 0;
      }
    } else {
      m_mem_pending_extension = 1;
    }
  }
  return 1;
}

// The whole picture is resampled to the new sides, so it still fills the texture and needs no
// special coordinates, unlike after the fast variant.
char EngTextureGL::UpscaleImageDataInMemoryToNearestPowerOfTwo(char flip) {
  if (!m_mem_pixels || m_mem_width <= 0 || m_mem_height <= 0 || m_mem_channels <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data in memory not setup");
    return 0;
  }
  eint w = 0, h = 0;
  EngTextureGetClosestPowerOf2_GL(m_mem_width, m_mem_height, &w, &h);
  EngUInt8* out = nullptr;
  if (w == m_mem_width && h == m_mem_height) {
    // With the sides already right and no flip wanted, the present buffer stays in use. A flip
    // alone needs only its rows reordered, so nothing is resampled.
    if (!flip) return 1;
    out = EngImageFlipRows(m_mem_pixels, m_mem_width, m_mem_height, m_mem_channels);
  } else {
    out = EngImageResample(m_mem_pixels, m_mem_width, m_mem_height, m_mem_channels, w, h, flip);
  }
  if (!out) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  free(m_mem_pixels);
  m_mem_pixels = out;
  m_mem_width = w;
  m_mem_height = h;
  return 1;
}

// Adds room around the picture instead of resampling it, and returns in tc the fraction it fills.
// If 600 x 400 goes into 1024 x 512, s1 is 0.586 and t1 is 0.781. When there is nothing to extend,
// tc covers the whole texture and the pixels are untouched.
char EngTextureGL::UpscaleImageDataInMemoryToNearestPowerOfTwoFast(TexCoords* tc) {
  if (!m_in_memory || !m_mem_pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture in memory");
    return 0;
  }
  if (!tc) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameter error");
    return 0;
  }
  eint w = static_cast<eint>(EngMathGetClosestPowerOf2Max(static_cast<EngUInt32>(m_mem_width)));
  eint h = static_cast<eint>(EngMathGetClosestPowerOf2Max(static_cast<EngUInt32>(m_mem_height)));
  if (m_mem_pending_extension && (w != m_mem_width || h != m_mem_height)) {
    if (w <= 0 || h <= 0) {
      DebugStandardError(__PRETTY_FUNCTION__, IERR);
      return 0;
    }
    EngUInt8* out = EngImageExtend(m_mem_pixels, m_mem_width, m_mem_height, m_mem_channels, w, h);
    if (!out) {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
      return 0;
    }
    // The fractions must be worked out before m_mem_width and m_mem_height take the new sides, or
    // both would come out as 1.
    tc->s0 = 0;
    tc->t0 = 0;
    tc->s1 = static_cast<float>(m_mem_width) / static_cast<float>(w);
    tc->t1 = static_cast<float>(m_mem_height) / static_cast<float>(h);
    free(m_mem_pixels);
    m_mem_pixels = out;
    m_mem_width = w;
    m_mem_height = h;
    m_mem_pending_extension = 0;
  } else {
    tc->s0 = 0;
    tc->t0 = 0;
    tc->s1 = 1;
    tc->t1 = 1;
  }
  return 1;
}

char EngTextureGL::ShrinkDataInMemoryToHalfSize() {
  if (!m_in_memory || !m_mem_pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture in memory");
    return 0;
  }
  if (m_mem_channels != 3 && m_mem_channels != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported for %d channels.", m_mem_channels);
    return 0;
  }
  // A side of 1 would halve to 0 and leave no picture.
  if (m_mem_width < 2 || m_mem_height < 2) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  EngUInt8* out = EngImageHalve(m_mem_pixels, m_mem_width, m_mem_height, m_mem_channels);
  if (!out) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  free(m_mem_pixels);
  m_mem_pixels = out;
  // Integer division drops an odd remainder: 5 x 3 becomes 2 x 1.
  m_mem_width /= 2;
  m_mem_height /= 2;
  return 1;
}

// The message is logged on every call, including those that succeed. The rows are reversed and the
// sizes stay as they are.
char EngTextureGL::InvertImageDataInMemory() {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Still being called");
  if (!m_mem_pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data in memory not setup");
    return 0;
  }
  EngUInt8* out = EngImageFlipRows(m_mem_pixels, m_mem_width, m_mem_height, m_mem_channels);
  if (!out) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  free(m_mem_pixels);
  m_mem_pixels = out;
  return 1;
}

// width and height go in as the wanted size and come back as the size really made, which callers
// must use to lay out pixels for the texture. They are written only on success.
char EngTextureGL::LoadEmptyTextureToMemory(eint* width, eint* height, char alpha) {
  if (!width || !height || *width <= 0 || *height <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  if (m_in_memory) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Memory already setup - continuing...");
    FreeTextureInMemory();
  }
  eint w = static_cast<eint>(EngMathGetClosestPowerOf2Max(static_cast<EngUInt32>(*width)));
  eint h = static_cast<eint>(EngMathGetClosestPowerOf2Max(static_cast<EngUInt32>(*height)));
  eint channels = alpha ? 4 : 3;
  // A byte count of zero is treated as a refused size, before anything is allocated.
  size_t bytes = EngImageByteCount(w, h, channels);
  if (bytes == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  // Zeroed pixels make the picture black, and fully transparent when it has an alpha channel.
  EngUInt8* pixels = static_cast<EngUInt8*>(calloc(1, bytes));
  if (!pixels) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  *width = w;
  *height = h;
  m_mem_pixels = pixels;
  m_mem_width = m_mem_image_width = w;
  m_mem_height = m_mem_image_height = h;
  m_mem_channels = channels;
  m_mem_pending_extension = 0;
  m_in_memory = 1;
  return 1;
}

// Zero is no GL pixel format, so callers can test the result before they allocate or upload.
unsigned int EngTextureGL::FormatForChannels(eint channels) {
  switch (channels) {
    case 1:
      return GL_LUMINANCE;
    case 2:
      return GL_LUMINANCE_ALPHA;
    case 3:
      return GL_RGB;
    case 4:
      return GL_RGBA;
    default:
      return 0;
  }
}

char EngTextureGL::LoadFromTextureInMemory(TexCoords* tc) {
  // The keep request lasts for one call: it is cleared here even if the upload then fails.
  const char keep = m_mem_keep;
  m_mem_keep = 0;
  if (!m_in_memory || !m_mem_pixels) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture in memory");
    return 0;
  }
  // A pending picture may fill only part of its texture, so the caller has to accept the
  // coordinates of that part.
  if (m_mem_pending_extension && !tc) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Image was not converted to power of two");
    return 0;
  }
  if (m_gl_created) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Texture already created. Continuing...");
    // The old texture must go before m_gl_name is overwritten, or its name would be lost and never
    // deleted.
    ReleaseGLTexture();
  }
  GLenum format = FormatForChannels(m_mem_channels);
  if (!format || (m_mem_channels < 3 && !EngTextureGL_LuminanceSupported())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num channels %d", m_mem_channels);
    return 0;
  }
  eint tw = m_mem_width, th = m_mem_height;
  if (m_mem_pending_extension) {
    tw = static_cast<eint>(EngMathGetClosestPowerOf2Max(static_cast<EngUInt32>(m_mem_width)));
    th = static_cast<eint>(EngMathGetClosestPowerOf2Max(static_cast<EngUInt32>(m_mem_height)));
  }
  m_gl_width = tw;
  m_gl_height = th;
  m_gl_image_width = m_mem_image_width;
  m_gl_image_height = m_mem_image_height;
  m_gl_channels = m_mem_channels;

  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows in memory are packed without padding. GL's default alignment of 4 would misread RGB rows
  // such as 5 x 3 = 15 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Recorded before the allocation below, so that its failure path can release the texture through
  // the usual method.
  m_gl_name = name;
  m_gl_created = 1;
  m_gl_min_filter = m_gl_mag_filter = GL_LINEAR;
  if (m_mem_pending_extension) {
    // The full size is first filled with white, which gives the texels outside the picture a
    // defined value. Linear filtering at the picture's inner edges can therefore mix in white.
    size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * static_cast<size_t>(m_mem_channels);
    EngUInt8* white = static_cast<EngUInt8*>(malloc(bytes));
    if (!white) {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
      glBindTexture(GL_TEXTURE_2D, 0);
      ReleaseGLTexture();
      return 0;
    }
    memset(white, 255, bytes);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), tw, th, 0, format, GL_UNSIGNED_BYTE, white);
    EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexImage2D() error", 1);
    free(white);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_mem_width, m_mem_height, format, GL_UNSIGNED_BYTE, m_mem_pixels);
    EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexSubImage2D() error", 1);
    tc->s0 = 0;
    tc->t0 = 0;
    tc->s1 = static_cast<float>(m_mem_width) / static_cast<float>(tw);
    tc->t1 = static_cast<float>(m_mem_height) / static_cast<float>(th);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), tw, th, 0, format, GL_UNSIGNED_BYTE, m_mem_pixels);
    EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glTexImage2D() error", 1);
    if (tc) {
      tc->s0 = 0;
      tc->t0 = 0;
      tc->s1 = 1;
      tc->t1 = 1;
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  m_width = tw;
  m_height = th;
  m_image_width = m_mem_image_width;
  m_image_height = m_mem_image_height;
  m_channels = m_mem_channels;
  if (!keep) FreeTextureInMemory();
  m_loaded = 1;
  // The fraction an extended picture fills goes out only through tc, and it is up to the caller to
  // apply it after this call.
  SetFullTexCoordinates();
  return 1;
}
