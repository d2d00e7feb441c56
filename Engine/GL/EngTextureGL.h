// EngTextureGL: the OpenGL back end of EngTexture. One GL texture with its quad
// state, the decoded picture between the two loading stages, and the read-back
// buffer of the pixel-editing operations. Every GL call assumes the main
// window's context is current.
#pragma once

#include "EngTexture.h"
#include "EngTypes.h"

class EngTextureGL {
 public:
  explicit EngTextureGL(EngTexture* owner);
  ~EngTextureGL();
  EngTextureGL(const EngTextureGL&) = delete;
  EngTextureGL& operator=(const EngTextureGL&) = delete;

  // Life cycle.
  void Destroy();                      // GL texture and decoded picture
  void DestroyAllExceptTextureInMemory();  // GL side only
  void ReleaseGLTexture();

  // Placement and drawing state.
  void PositionRatioed(float x, float y, float w, float h);
  char PositionPure(float x, float y, float w, float h, char limit_reports);
  void Position3dVec3(EngTextureAxisType axis, const Vector3d* a, const Vector3d* b);
  void SetTextureCoordinates(float s0, float t0, float s1, float t1);
  void SetFullTexCoordinates();
  void SetColour(float r, float g, float b, float a);
  void RestoreColour();
  void SetAlphaLevel(float a);
  void SetCornerColour(int corner, float r, float g, float b, float a);
  void SetNormal(float x, float y, float z);
  char BindTexture();
  void UnbindTexture();

  // Drawing.
  void Draw(char pure);
  void DrawQuadBatch(const float* xyz, const float* st, int count);
  void DrawInParts(float a, float b, float c, float d, char draw_centre, char pure);
  void DrawInPartsHorz(float e, float k, char draw_middle, char pure);
  void DrawInPartsVert(float e, float k, char draw_middle, char pure);
  void DrawInPartsVertPureAlt(float fraction, float k, char draw_middle);
  void DrawSpecifyingCorners(const EngTextureCornersInfo* info);

  // Loading: stage 1 decodes into memory, stage 2 uploads.
  char LoadFromFileToMemory(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char force, const EngTga* tga);
  char LoadFromTextureInMemory(TexCoords* tc);
  char LoadEmptyTextureToMemory(eint* width, eint* height, char alpha);
  char ShrinkDataInMemoryToHalfSize();
  char UpscaleImageDataInMemoryToNearestPowerOfTwo(char flip);
  char UpscaleImageDataInMemoryToNearestPowerOfTwoFast(TexCoords* tc);
  char InvertImageDataInMemory();
  void FreeTextureInMemory();

  // Read-back buffer and uploads.
  EngUInt8* AllocAndGetTextureImageData();
  EngUInt8* AllocEmptyTextureImageData(char zero);
  char IsTextureImageDataAllocated();
  EngUInt8* GetAllocatedTextureImageData();
  size_t GetAllocatedTextureImageDataSize();
  char UpdateTextureFromAllocatedImageData();
  char UpdateTextureFromData(const EngUInt8* pixels);
  // An RGBA texture with room for its mipmap levels from the start, to be
  // filled by parts and then mipmapped (no picture in memory, no reallocation
  // of the texture when its levels are made).
  char CreateMipmapped(eint width, eint height);
  char UpdateTexturePart(eint x, eint y, eint w, eint h, const EngUInt8* pixels, eint pitch);
  char GenerateMipmaps();
  // Sets the texture's minification and magnification filters (GL enums),
  // kept here too so that drawing need not ask the device for them.
  char SetFilters(int min_filter, int mag_filter);
  void FreeAllocatedTextureImageData();
  // Reads the GL texture into a new buffer (free with free()); null on failure.
  EngUInt8* ReadTexture(const char* func);

  // Pixel editing.
  char TransformPixels(int type, eint x, eint y, eint w, eint h, float r, float g, float b, float a);
  char CopyPartFromAnotherTexture(EngTexture* from, float sx, float sy, float sw, float sh, float dx, float dy,
                                  float dw, float dh, char alpha_blend, const EngTextureCopyPartSettings* settings);
  char CopyAlphaChannelFromAnotherTexture(EngTexture* from, eint sx, eint sy, eint sw, eint sh, eint dx, eint dy,
                                          eint dw, eint dh);
  char CopyFromTexture(EngTexture* other);
  char CreateFromScreen(TexCoords* tc);

  // The GL format for a channel count, 0 when none.
  static unsigned int FormatForChannels(eint channels);
  char HasGLTexture() const { return m_gl_created && m_gl_name != 0; }

  EngTexture* m_owner;
  char m_loaded = 0;
  float m_rect[4] = {0, 0, 0, 0};  // x, y, width, height
  eint m_width = 0;                // GL texture size
  eint m_height = 0;
  eint m_image_width = 0;  // decoded size
  eint m_image_height = 0;
  char m_full_tcs = 0;
  TexCoords m_tcs = {0, 0, 0, 0};
  eint m_channels = 0;
  char m_colour_set = 0;
  ColourRGBA m_colour = {1, 1, 1, 1};
  char m_3d = 0;
  EngTextureAxisType m_axis = 0;
  Vector3d m_corner1 = {0, 0, 0};
  Vector3d m_corner2 = {0, 0, 0};
  char m_3d_draw_dir = 0;
  char m_normal_set = 0;
  Vector3d m_normal = {0, 0, 0};
  char m_corner_colours_set = 0;
  ColourRGBA m_corner_colours[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  // Read-back buffer.
  char m_image_data_allocated = 0;
  EngUInt8* m_image_data = nullptr;
  // Decoded picture between the stages.
  char m_in_memory = 0;
  eint m_mem_width = 0;
  eint m_mem_height = 0;
  eint m_mem_image_width = 0;
  eint m_mem_image_height = 0;
  eint m_mem_channels = 0;
  char m_mem_pending_extension = 0;
  EngUInt8* m_mem_pixels = nullptr;
  char m_mem_keep = 0;
  // What was uploaded.
  eint m_gl_width = 0;
  eint m_gl_height = 0;
  eint m_gl_image_width = 0;
  eint m_gl_image_height = 0;
  eint m_gl_channels = 0;
  unsigned int m_gl_name = 0;
  char m_gl_created = 0;
  // The filters the texture was given (SetFilters, or where it is made).
  int m_gl_min_filter = 0;
  int m_gl_mag_filter = 0;

 private:
  void DrawQuad(const float* vertices, const float* colours);
  void DrawPieces(const float (*rects)[4], const TexCoords* tcs, int count, char pure);
  void RestoreAfterPieces(const float* rect, const TexCoords* tcs, char full, char through_pure);
};

// The device facts the loader needs, read from the OpenGL device.
char EngTextureGL_DeviceIsSetUp();          // context ready and a device present
char EngTextureGL_HaveGLDevice();           // the OpenGL device object exists
char EngTextureGL_ExtensionLoaderReady();   // the device has read the GL version
eint EngTextureGL_SizeLimit();              // smaller of max texture size and load limit
char EngTextureGL_LuminanceSupported();

// Closest powers of two for a picture (logarithmically nearest, capped at the
// size limit); 256 x 256 with "GL not setup" without an OpenGL device.
void EngTextureGetClosestPowerOf2_GL(eint width, eint height, eint* out_width, eint* out_height);
