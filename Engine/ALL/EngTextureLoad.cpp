// The loading half of the EngTexture facade: both stages at once, or apart.
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngTextureGL.h"

// Stage 1 with the force flag set, then stage 2; on a failure after decoding
// the texture is left empty.
static char LoadBothStages(EngTextureGL* gl, const char* func, const ENG_CHAR* path, const EngTga* tga, char alpha,
                           EngUInt8 alpha_type, char halve) {
  // Checked before decoding, so a loaded texture is left untouched; the caller must empty it
  // before loading again. A null path means the picture comes from tga, and the message then has
  // no filename to print.
  if (gl->m_loaded) {
    if (path) {
      DebugErrorAlt(func, "Texture already created [filename:%s]", path);
    } else {
      DebugErrorAlt(func, "Texture already created");
    }
    return 0;
  }
  // Exactly one source is meaningful: file loads pass a null tga, and LoadFromTgaData passes a
  // null path.
  if (!gl->LoadFromFileToMemory(path, alpha, alpha_type, 1, tga)) return 0;
  // Halving works on the decoded copy, so it has to come before the upload. If it fails, the short
  // circuit skips the upload and both failures share one cleanup.
  if ((halve && !gl->ShrinkDataInMemoryToHalfSize()) || !gl->LoadFromTextureInMemory(nullptr)) {
    // Two calls are needed because the second one leaves the picture in memory alone.
    gl->FreeTextureInMemory();
    gl->DestroyAllExceptTextureInMemory();
    return 0;
  }
  return 1;
}

// Create comes first because a deferred constructor may not have made the back end yet. Its answer
// is always 1, so Usable is what decides whether loading can go on. A null path is replaced before
// the call, since null tells LoadBothStages that the source is TGA data.
char EngTexture::LoadFromFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char) {
  Create();
  if (!Usable()) return 0;
  return LoadBothStages(m_gl, __PRETTY_FUNCTION__, path ? path : "", nullptr, alpha, alpha_type, 0);
}

// The format in the name is not passed on: this and the JPEG, TGA and PNG variants all hand the
// path to LoadFromFile unchanged, so calling one of them does not enforce that format.
char EngTexture::LoadFromBmpFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused) {
  return LoadFromFile(path, alpha, alpha_type, unused);
}
char EngTexture::LoadFromJpegFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused) {
  return LoadFromFile(path, alpha, alpha_type, unused);
}
char EngTexture::LoadFromTgaFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused) {
  return LoadFromFile(path, alpha, alpha_type, unused);
}
char EngTexture::LoadFromPngFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused) {
  return LoadFromFile(path, alpha, alpha_type, unused);
}
// The extension argument is ignored; the call equals LoadFromFile.
char EngTexture::LoadFromFileUsingExt(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, EngTextureFileExt,
                                      char unused) {
  return LoadFromFile(path, alpha, alpha_type, unused);
}

// Same path as LoadFromFile, but with halve set, so the decoded picture is shrunk in memory before
// the upload.
char EngTexture::LoadFromFileAndShrinkToHalfSize(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char) {
  Create();
  if (!Usable()) return 0;
  return LoadBothStages(m_gl, __PRETTY_FUNCTION__, path ? path : "", nullptr, alpha, alpha_type, 1);
}

char EngTexture::LoadFromTgaData(const EngTga* tga, char alpha, EngUInt8 alpha_type, char) {
  Create();
  if (!Usable()) return 0;
  // Without this check LoadBothStages would get neither a path nor a picture.
  if (!tga) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return LoadBothStages(m_gl, __PRETTY_FUNCTION__, nullptr, tga, alpha, alpha_type, 0);
}

// Passes the addresses of its own copies, so a size written back through them does not reach the
// caller. Use the pointer overload when the resulting size matters.
char EngTexture::CreateEmptyTexture(eint width, eint height, char alpha) {
  return CreateEmptyTexture(&width, &height, alpha);
}

char EngTexture::CreateEmptyTexture(eint* width, eint* height, char alpha) {
  Create();
  if (!Usable()) return 0;
  if (m_gl->m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture already created");
    return 0;
  }
  if (!m_gl->LoadEmptyTextureToMemory(width, height, alpha)) return 0;
  // A failed upload drops both the blank picture and the GL side, as in LoadBothStages, so the
  // object can be loaded again.
  if (!m_gl->LoadFromTextureInMemory(nullptr)) {
    m_gl->FreeTextureInMemory();
    m_gl->DestroyAllExceptTextureInMemory();
    return 0;
  }
  return 1;
}

// Skips the memory stage used by CreateEmptyTexture. The caller then fills the texels with
// SetTexturePart and calls GenerateMipmaps last, so that the levels are made from the finished
// picture.
char EngTexture::CreateMipmappedTexture(eint width, eint height) {
  Create();
  if (!Usable()) return 0;
  if (m_gl->m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture already created");
    return 0;
  }
  return m_gl->CreateMipmapped(width, height);
}

char EngTexture::SetTexturePart(eint x, eint y, eint w, eint h, const EngUInt8* pixels, eint pitch) {
  return Usable() ? m_gl->UpdateTexturePart(x, y, w, h, pixels, pitch) : 0;
}

char EngTexture::GenerateMipmaps() { return Usable() ? m_gl->GenerateMipmaps() : 0; }

// Stage 1 only, with the same force flag LoadBothStages uses; the extension is ignored.
// LoadFromTextureInMemory does the upload later.
char EngTexture::LoadFromFileToMemoryUsingExt(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type,
                                              EngTextureFileExt) {
  return LoadFromFileToMemory(path, alpha, alpha_type, 1, nullptr);
}

char EngTexture::IsLoadToMemorySupported() { return Usable(); }
char EngTexture::IsTextureLoadedToMemory() { return Usable() && m_gl->m_in_memory; }
// A picture with m_mem_pending_extension set counts as loaded to memory but not yet as ready for
// stage 2.
char EngTexture::IsTextureLoadedToMemoryAndReadyToBeLoaded() {
  return Usable() && m_gl->m_in_memory && !m_gl->m_mem_pending_extension;
}

// Each output may be null. When no picture is in memory, the error is logged and the outputs keep
// their old values.
char EngTexture::GetTexInMemoryInfo(eint* width, eint* height, eint* image_width, eint* image_height,
                                    eint* channels) {
  if (!Usable()) return 0;
  if (!m_gl->m_in_memory) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return 0;
  }
  if (width) *width = m_gl->m_mem_width;
  if (height) *height = m_gl->m_mem_height;
  if (image_width) *image_width = m_gl->m_mem_image_width;
  if (image_height) *image_height = m_gl->m_mem_image_height;
  if (channels) *channels = m_gl->m_mem_channels;
  return 1;
}

EngUInt8* EngTexture::GetTexInMemoryData() {
  if (!Usable()) return nullptr;
  if (!m_gl->m_in_memory) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  // The picture is flagged as present but has no pixels, an inconsistent state, hence IERR rather
  // than DNEX.
  if (!m_gl->m_mem_pixels) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return nullptr;
  }
  // This is the back end's own buffer, not a copy: the caller must not free it, nor use it after
  // FreeTextureInMemory.
  return m_gl->m_mem_pixels;
}

// Answers 1 even if no picture was in memory; 0 means only that the texture is not usable.
char EngTexture::FreeTextureInMemory() {
  if (!Usable()) return 0;
  m_gl->FreeTextureInMemory();
  return 1;
}

// Only sets a flag, so it has to be called before the upload whose picture should be kept.
void EngTexture::DontFreeTextureInMemoryOnNextLoad_GL() {
  if (Usable()) m_gl->m_mem_keep = 1;
}

void EngTexture::DestroyAllExceptTextureInMemory_GL() {
  if (Usable()) m_gl->DestroyAllExceptTextureInMemory();
}
