// EngTexture: one decoded picture in one OpenGL texture, with the state needed
// to draw it as one quad (rectangle, texture coordinates, colour, corner
// colours, normal). A device-neutral facade over EngTextureGL, which exists
// only on an OpenGL device: without it every operation does nothing and
// answers 0, false or null.
//
// Loading (two stages: decode to memory, then upload) and pixel editing are
// part of the same object. Failures are logged under the operation's name.
#pragma once

#include "EngImageLoad.h"
#include "EngMath.h"
#include "EngTexturePixels.h"
#include "EngTypes.h"

class EngTextureGL;
class EngTga;

// A texture-coordinate rectangle; t0 is the picture's top row.
struct TexCoords {
  float s0, t0, s1, t1;
};

// The caller's own quad for DrawSpecifyingCorners, in triangle-strip order.
struct EngTextureCornersInfo {
  float pos[4][3];
  float tc[4][2];
  float col[4][4];
};

// Plane of a 3D quad: 0 parallel to XY (the only one drawn).
typedef EngUInt8 EngTextureAxisType;
enum { ENG_TEXTURE_AXIS_XY = 0, ENG_TEXTURE_AXIS_1 = 1, ENG_TEXTURE_AXIS_2 = 2 };

// Rectangle transforms of TransformPixels.
enum { ENG_TEXTURE_TRANSFORM_SET = 0, ENG_TEXTURE_TRANSFORM_INVERT = 1, ENG_TEXTURE_TRANSFORM_MULTIPLY = 2,
       ENG_TEXTURE_TRANSFORM_POWER = 3 };

class EngTexture {
 public:
  // Unless defer is set, constructs at once (the name serves nothing else).
  explicit EngTexture(const ENG_CHAR* name = nullptr, char defer = 0);
  ~EngTexture();
  EngTexture(const EngTexture&) = delete;
  EngTexture& operator=(const EngTexture&) = delete;

  char Construct(const ENG_CHAR* name);
  char Create();    // makes the back end on an OpenGL device; always 1
  void Destroy();   // frees the decoded picture and the GL texture
  char IsOk();      // a picture is loaded and may be drawn
  void SetName(const ENG_CHAR* name);
  EngTextureGL* GetBackEnd_GL() { return m_gl; }

  // Queries.
  eint GetWidth();       // GL texture size in texels
  eint GetHeight();
  eint GetOrigWidth();   // decoded size
  eint GetOrigHeight();
  float GetDrawWidth();
  float GetDrawHeight();
  eint GetNumChannels();
  TexCoords* GetTCs();
  TexCoords* GetTexCoordinates();
  char GetTCs(float* s0, float* t0, float* s1, float* t1);
  char AreFullTexCoordinatesSet();
  char Get3dDrawDir();

  // Placement.
  void PositionRatioed(int x, int y, int w, int h);
  void PositionRatioed(float x, float y, float w, float h);
  void PositionRatioed(const Dimension* d);
  void PositionPure(float x, float y, float w, float h);
  void PositionPure(const Dimension* d);
  void Position3dVec3(EngTextureAxisType axis, const Vector3d* a, const Vector3d* b);
  void PositionRatioedAndDraw(int x, int y, int w, int h);
  void PositionRatioedAndDraw(float x, float y, float w, float h);
  void PositionRatioedAndDraw(const Dimension* d);
  void PositionPureAndDraw(float x, float y, float w, float h);
  void PositionPureAndDraw(const Dimension* d);

  // Drawing state; everything persists until changed.
  void SetTextureCoordinates(float s0, float t0, float s1, float t1);
  void SetTextureCoordinates(const TexCoords* tc);  // null restores the full coordinates
  void RestoreTexCoordinates();
  void SetColour(float r, float g, float b, float a);
  void SetColour(const ColourRGBA* c);
  void RestoreColour();
  void RestoreColourAndAlpha();
  void SetAlphaLevel(float a);
  // Corners: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
  void SetCornerColour(int corner, const ColourRGBA* c);
  void SetCornerColour(int corner, float r, float g, float b, float a);
  void SetNormal(float x, float y, float z);
  void SetNormal(const Vector3d* n);
  void SetSpecularColour(float r, float g, float b, float a);
  void Set3dDrawDir(char dir);
  void NotEditingDataAnymore();
  char BindTexture_GL();
  void UnbindTexture_GL();
  // The texture's minification and magnification filters (GL enums).
  char SetFilters_GL(int min_filter, int mag_filter);

  // Drawing (nothing unless a picture is loaded).
  void Draw();
  void DrawPure();
  void DrawWithColour(float r, float g, float b, float a);
  void DrawWithColour(const ColourRGBA* c);
  void DrawWithColourPure(float r, float g, float b, float a);
  void DrawPart(float s0, float t0, float s1, float t1);
  void DrawPart(const TexCoords* tc);
  void DrawPartPure(float s0, float t0, float s1, float t1);
  void DrawPartPure(const TexCoords* tc);
  void DrawPartWithColour(float s0, float t0, float s1, float t1, float r, float g, float b, float a);
  void DrawPartWithColour(float s0, float t0, float s1, float t1, const ColourRGBA* c);
  void DrawPartWithColour(const TexCoords* tc, const ColourRGBA* c);
  void DrawPartWithColourPure(float s0, float t0, float s1, float t1, float r, float g, float b, float a);
  void DrawPartWithColourPure(const TexCoords* tc, float r, float g, float b, float a);
  void DrawInParts(float corner_w, float corner_h, float corner_tw, float corner_th, char draw_centre);
  void DrawInPartsPure(float corner_w, float corner_h, float corner_tw, float corner_th, char draw_centre);
  void DrawInPartsHorz(float end, float end_tc, char draw_middle);
  void DrawInPartsHorzPure(float end, float end_tc, char draw_middle);
  void DrawInPartsVert(float end, float end_tc, char draw_middle);
  void DrawInPartsVertPure(float end, float end_tc, char draw_middle);
  void DrawSpecifyingCorners(const EngTextureCornersInfo* info);
  // Draws count quads of this texture in one call, in the current transform
  // and colour: xyz holds 4 corners a quad (x, y, z each; bottom left, bottom
  // right, top left, top right), st their texture coordinates. Later quads
  // lie over earlier ones.
  void DrawQuadBatch(const float* xyz, const float* st, int count);

  // Loading: both stages. Each fails when a picture is already loaded.
  char LoadFromFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused = 0);
  char LoadFromBmpFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused = 0);
  char LoadFromJpegFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused = 0);
  char LoadFromTgaFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused = 0);
  char LoadFromPngFile(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused = 0);
  char LoadFromFileUsingExt(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, EngTextureFileExt ext,
                            char unused);
  char LoadFromFileAndShrinkToHalfSize(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char unused = 0);
  char LoadFromTgaData(const EngTga* tga, char alpha, EngUInt8 alpha_type, char unused = 0);
  char CreateEmptyTexture(eint width, eint height, char alpha);
  char CreateEmptyTexture(eint* width, eint* height, char alpha);
  // An RGBA texture of the size, drawn from its nearest mipmap level, with
  // room for its levels from the start: its texels are undefined until set
  // by parts (SetTexturePart, rows from the top) and its levels are made by
  // GenerateMipmaps. No picture is kept in memory on the way. 0 when the
  // device has no mipmap generation.
  char CreateMipmappedTexture(eint width, eint height);
  // Texels of a part from RGBA pixels, pitch bytes a row.
  char SetTexturePart(eint x, eint y, eint w, eint h, const EngUInt8* pixels, eint pitch);
  char GenerateMipmaps();
  // Stage 1 (decode to memory) and stage 2 (upload).
  char LoadFromFileToMemory(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char force, const EngTga* tga);
  char LoadFromFileToMemoryUsingExt(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, EngTextureFileExt ext);
  char LoadFromTextureInMemory(TexCoords* tc);
  char LoadEmptyTextureToMemory(eint* width, eint* height, char alpha);
  char IsLoadToMemorySupported();
  char IsTextureLoadedToMemory();
  char IsTextureLoadedToMemoryAndReadyToBeLoaded();
  char GetTexInMemoryInfo(eint* width, eint* height, eint* image_width, eint* image_height, eint* channels);
  EngUInt8* GetTexInMemoryData();
  char FreeTextureInMemory();
  void DontFreeTextureInMemoryOnNextLoad_GL();
  char ShrinkDataInMemoryToHalfSize_GL();
  char UpscaleImageDataInMemoryToNearestPowerOfTwoFast_GL(TexCoords* tc);
  void DestroyAllExceptTextureInMemory_GL();

  // Pixel access: one read-back, many reads and writes, one upload.
  char PrepareToGetPixelData(EngTextureGetPixelDataInfo* info, char unused1 = 0, char unused2 = 0);
  // Pixels outside the texture answer 0 and are not written.
  char GetPixelData(EngTextureGetPixelDataInfo* info, eint x, eint y, EngUInt8* r, EngUInt8* g, EngUInt8* b,
                    EngUInt8* a);
  char SetPixelData(EngTextureGetPixelDataInfo* info, eint x, eint y, EngUInt8 r, EngUInt8 g, EngUInt8 b,
                    EngUInt8 a);
  EngUInt8* GetPixelDataBuffer(EngTextureGetPixelDataInfo* info);
  eint GetPixelDataPitch(EngTextureGetPixelDataInfo* info);
  char UpdateTextureFromModifiedPixelDataBuffer(EngTextureGetPixelDataInfo* info, char unused = 0);
  char RestoreAfterGettingPixelData(EngTextureGetPixelDataInfo* info);
  char SetTextureFromExternalPixelDataBuffer(const EngUInt8* pixels, char has_alpha);

  // Rectangle edits in texels from the top left (negative size: to the edge).
  char ClearTexturePart(eint x, eint y, eint w, eint h);
  char SetPartColour(eint x, eint y, eint w, eint h, float r, float g, float b, float a);
  char InvertTexturePart(eint x, eint y, eint w, eint h, float r, float g, float b, float a);
  char MultiplyTextPartColour(eint x, eint y, eint w, eint h, float r, float g, float b, float a);
  char PowerTextPartColour(eint x, eint y, eint w, eint h, float r, float g, float b, float a);
  char TransformPixels(int type, eint x, eint y, eint w, eint h, float r, float g, float b, float a);

  // Copies between textures (nearest sampling).
  char CopyPartFromAnotherTexture(EngTexture* from, eint sx, eint sy, eint sw, eint sh, eint dx, eint dy, eint dw,
                                  eint dh, char alpha_blend, const EngTextureCopyPartSettings* settings = nullptr);
  char CopyPartFromAnotherTexture(EngTexture* from, float sx, float sy, float sw, float sh, float dx, float dy,
                                  float dw, float dh, char alpha_blend,
                                  const EngTextureCopyPartSettings* settings = nullptr);
  char CopyAlphaChannelFromAnotherTexture(EngTexture* from, eint sx, eint sy, eint sw, eint sh, eint dx, eint dy,
                                          eint dw, eint dh);
  char CopyFromTexture(EngTexture* other);
  char CreateFromScreen(TexCoords* tc);

 private:
  char Usable() const;
  EngTextureGL* m_gl;
};

// A vertical bar with end caps in pure units; 0 with "Bad parameters." for a
// non-positive size or cap factor or a null texture.
char EngTexture_DrawVerticalTextureWithEndsPure(EngTexture* texture, float x, float y, float w, float h, float s0,
                                                float t0, float s1, float t1, float cap_start, float cap_end,
                                                float middle_end, float cap_height_factor, char mirror_bottom_cap,
                                                char draw_middle);
