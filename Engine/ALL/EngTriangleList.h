// A fixed number of independent triangles in client-side arrays (positions,
// and by type normals, vertex colours and texture coordinates), drawn with
// OpenGL vertex arrays, all at once or a run at a time.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngTexture;

// 0 positions only (not drawn), 1 positions, 2 + texture coordinates (not
// drawn), 3 + normals and texture coordinates, 4 normals and colours (not
// drawn), 5 colours and texture coordinates, 6 all (not drawn), 7 colours.
typedef EngInt32 EngTriangleListType;

class EngTriangleList {
 public:
  EngTriangleList();
  ~EngTriangleList();

  // Allocates the arrays for the type and sets every triangle to white, texture
  // coordinates (0, 1) and normals (0, 0, -1); 0 on a count of 0 or no memory.
  char Create(EngTriangleListType type, EngTexture* texture, EngUInt32 num_triangles);
  void Destroy();
  char PrepareToAlterData() { return 1; }
  void DoneAlteringData() {}

  // The given first, second and third vertices go to slots 0, 2 and 1.
  void SetPositions(EngUInt32 triangle, float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                    float y2, float z2);
  void SetPositionsP(EngUInt32 triangle, const Vector3d* a, const Vector3d* b, const Vector3d* c);
  // Ratioed x and y (640 x 480, y down) become clip coordinates, for drawing in 2D.
  void SetPositionsRatioed(EngUInt32 triangle, float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                           float y2, float z2);
  // Stored like positions, with z negated.
  void SetNormals(EngUInt32 triangle, float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2,
                  float z2);
  void SetNormalsP(EngUInt32 triangle, const Vector3d* a, const Vector3d* b, const Vector3d* c);
  void SetTextureCoordinates(EngUInt32 triangle, float u0, float v0, float u1, float v1, float u2, float v2);
  void SetColour(EngUInt32 triangle, float r, float g, float b, float a);
  void SetColour(EngUInt32 triangle, const ColourRGBA* colour);  // null: white
  void SetVertexColour(EngUInt32 triangle, int slot, float r, float g, float b, float a);
  void SetVertexColour(EngUInt32 triangle, int slot, const ColourRGBA* colour);
  void SetTexture(EngTexture* texture) { texture_ = texture; }

  void SetupAndDraw();
  void SetupAndDrawPart(EngUInt32 first, EngUInt32 count);
  void SetupForDrawing();
  void DrawTrianglesSet(EngUInt32 first, EngUInt32 count);
  void DrawTriangles();
  void CleanupAfterDrawing();

  char IsCreated() const { return created_; }
  EngTriangleListType GetType() const { return type_; }
  EngUInt32 GetNumTriangles() const { return num_triangles_; }
  const float* GetPositions() const { return positions_; }
  const float* GetNormals() const { return normals_; }
  const float* GetTexCoords() const { return texcoords_; }
  const float* GetColours() const { return colours_; }

 private:
  void Init_GL();
  char Create_GL(EngTriangleListType type, EngTexture* texture, EngUInt32 num_triangles);
  void Destroy_GL();
  void DrawTrianglesSet_GL(EngUInt32 first, EngUInt32 count);
  void CleanupAfterDrawing_GL();
  char CheckTriangle(EngUInt32 triangle, const char* func);
  void FreeArrays();

  EngUInt8 created_ = 0;
  EngTriangleListType type_ = 0;
  EngTexture* texture_ = nullptr;
  EngUInt32 num_triangles_ = 0;
  EngTexture* bound_texture_ = nullptr;
  float* positions_ = nullptr;
  float* normals_ = nullptr;
  float* texcoords_ = nullptr;
  float* colours_ = nullptr;
};
