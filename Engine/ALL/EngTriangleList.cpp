/*
 * Keeps a list of separate triangles as plain float arrays and draws ranges of it through GL.
 * Create picks the arrays from the list type and fills in defaults; the setters then write one
 * triangle at a time, and those for data the type lacks do nothing. Drawing goes either through
 * SetupAndDraw in one call, or through SetupForDrawing, some draw calls and CleanupAfterDrawing.
 * Creating and drawing act only when eng_main_device_type is 1.
 */
#include "EngTriangleList.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngProgram.h"

namespace {
const int kSlot[3] = {0, 2, 1};  // the stored winding is the reverse of the given one

// These three tests decide which arrays Create_GL allocates. Type 6 gets all three, type 3 normals
// and texture coordinates, type 7 colours only, and type 1 nothing besides positions.
char HasNormals(EngTriangleListType t) { return t == 3 || t == 4 || t == 6; }
char HasColours(EngTriangleListType t) { return t >= 4 && t <= 7; }
char HasTexCoords(EngTriangleListType t) { return t == 2 || t == 3 || t == 5 || t == 6; }
}  // namespace

EngTriangleList::EngTriangleList() {
  if (eng_main_device_type == 1) Init_GL();
}

EngTriangleList::~EngTriangleList() { Destroy(); }

void EngTriangleList::Init_GL() {
  created_ = 0;
  type_ = 0;
  texture_ = nullptr;
  bound_texture_ = nullptr;
}

void EngTriangleList::FreeArrays() {
  if (positions_) EngFree(positions_, 0, "EngTriangleList");
  if (normals_) EngFree(normals_, 0, "EngTriangleList");
  if (texcoords_) EngFree(texcoords_, 0, "EngTriangleList");
  if (colours_) EngFree(colours_, 0, "EngTriangleList");
  // Nulling the pointers lets this run again without a double free, and makes the setters return
  // early.
  positions_ = normals_ = texcoords_ = colours_ = nullptr;
}

char EngTriangleList::Create(EngTriangleListType type, EngTexture* texture, EngUInt32 num_triangles) {
  if (eng_main_device_type != 1) return 0;
  return Create_GL(type, texture, num_triangles);
}

// A count of 0 is refused before anything is touched, so an existing list survives it. Past that
// point the old arrays are gone, and a failed allocation frees the new ones and leaves the list
// uncreated.
char EngTriangleList::Create_GL(EngTriangleListType type, EngTexture* texture, EngUInt32 num_triangles) {
  if (created_) DebugErrorAlt(__PRETTY_FUNCTION__, "Warning - Already created");
  if (num_triangles == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num triangles");
    return 0;
  }
  FreeArrays();
  created_ = 0;
  type_ = type;
  size_t n = num_triangles;
  // 9 floats are 3 corners of x, y and z. Normals take 9 as well, colours 12 (4 for each corner)
  // and texture coordinates 6.
  positions_ = static_cast<float*>(EngMalloc(sizeof(float) * 9 * n, "EngTriangleList", 1));
  if (!positions_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (verts - num triangles=%u)", num_triangles);
    FreeArrays();
    return 0;
  }
  if (HasNormals(type)) {
    normals_ = static_cast<float*>(EngMalloc(sizeof(float) * 9 * n, "EngTriangleList", 1));
    if (!normals_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (normals - num triangles=%u)", num_triangles);
      FreeArrays();
      return 0;
    }
  }
  if (HasColours(type)) {
    colours_ = static_cast<float*>(EngMalloc(sizeof(float) * 12 * n, "EngTriangleList", 1));
    if (!colours_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (cols - num triangles=%u)", num_triangles);
      FreeArrays();
      return 0;
    }
  }
  if (HasTexCoords(type)) {
    texcoords_ = static_cast<float*>(EngMalloc(sizeof(float) * 6 * n, "EngTriangleList", 1));
    if (!texcoords_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (tcs - num triangles=%u)", num_triangles);
      FreeArrays();
      return 0;
    }
  }
  num_triangles_ = num_triangles;
  // Count and flag must be set before the loop below, because its setters go through
  // CheckTriangle, which refuses everything while created_ is 0.
  created_ = 1;
  // Defaults for whatever arrays the type has: opaque white, one shared texture point and one
  // shared normal. Positions get none here and are left to the caller.
  for (EngUInt32 t = 0; t < num_triangles; t++) {
    SetColour(t, 1.0f, 1.0f, 1.0f, 1.0f);
    SetTextureCoordinates(t, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    SetNormals(t, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, -1.0f);
  }
  texture_ = texture;
  return 1;
}

void EngTriangleList::Destroy() { Destroy_GL(); }

void EngTriangleList::Destroy_GL() {
  // texture_ is left alone: the list frees its own arrays, not the texture.
  if (created_) FreeArrays();
  created_ = 0;
}

// Shared guard of the setters; func is the calling setter's name, for the report. A list not yet
// created is refused silently, a bad index with a message: with 10 triangles, 0 to 9 pass.
char EngTriangleList::CheckTriangle(EngUInt32 triangle, const char* func) {
  if (!created_) return 0;
  if (triangle >= num_triangles_) {
    DebugErrorAlt(func, "Invalid Triangle %u (num=%u)", triangle, num_triangles_);
    return 0;
  }
  return 1;
}

void EngTriangleList::SetPositions(EngUInt32 triangle, float x0, float y0, float z0, float x1, float y1, float z1,
                                   float x2, float y2, float z2) {
  if (!positions_ || !CheckTriangle(triangle, __PRETTY_FUNCTION__)) return;
  const float v[3][3] = {{x0, y0, z0}, {x1, y1, z1}, {x2, y2, z2}};
  // The cast widens the index before the multiplication, so a large triangle number does not wrap
  // at 32 bits.
  float* p = positions_ + 9 * static_cast<size_t>(triangle);
  for (int i = 0; i < 3; i++) {
    // For triangle 2 the block starts at float 18; corner 1 goes to slot 2 and so fills floats 24
    // to 26.
    for (int k = 0; k < 3; k++) p[3 * kSlot[i] + k] = v[i][k];
  }
}

// If one corner is null the whole triangle stays as it was, without a report.
void EngTriangleList::SetPositionsP(EngUInt32 triangle, const Vector3d* a, const Vector3d* b, const Vector3d* c) {
  if (!a || !b || !c) return;
  SetPositions(triangle, a->x, a->y, a->z, b->x, b->y, b->z, c->x, c->y, c->z);
}

void EngTriangleList::SetPositionsRatioed(EngUInt32 triangle, float x0, float y0, float z0, float x1, float y1,
                                          float z1, float x2, float y2, float z2) {
  // Maps a 640 by 480 screen with y pointing down to the range -1 to 1 with y pointing up: x 480
  // gives 0.5 and y 120 gives 0.5. z passes unchanged.
  SetPositions(triangle, x0 / 320.0f - 1.0f, 1.0f - y0 / 240.0f, z0, x1 / 320.0f - 1.0f, 1.0f - y1 / 240.0f, z1,
               x2 / 320.0f - 1.0f, 1.0f - y2 / 240.0f, z2);
}

void EngTriangleList::SetNormals(EngUInt32 triangle, float x0, float y0, float z0, float x1, float y1, float z1,
                                 float x2, float y2, float z2) {
  if (!normals_ || !CheckTriangle(triangle, __PRETTY_FUNCTION__)) return;
  // z is stored with its sign turned, so the default normal (0, 0, -1) is kept as (0, 0, 1).
  const float v[3][3] = {{x0, y0, -z0}, {x1, y1, -z1}, {x2, y2, -z2}};
  float* p = normals_ + 9 * static_cast<size_t>(triangle);
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) p[3 * kSlot[i] + k] = v[i][k];
  }
}

void EngTriangleList::SetNormalsP(EngUInt32 triangle, const Vector3d* a, const Vector3d* b, const Vector3d* c) {
  if (!a || !b || !c) return;
  SetNormals(triangle, a->x, a->y, a->z, b->x, b->y, b->z, c->x, c->y, c->z);
}

void EngTriangleList::SetTextureCoordinates(EngUInt32 triangle, float u0, float v0, float u1, float v1, float u2,
                                            float v2) {
  if (!texcoords_ || !CheckTriangle(triangle, __PRETTY_FUNCTION__)) return;
  float* p = texcoords_ + 6 * static_cast<size_t>(triangle);
  p[0] = u0;
  p[1] = v0;
  p[2] = u1;
  p[3] = v1;
  p[4] = u2;
  p[5] = v2;
}

void EngTriangleList::SetColour(EngUInt32 triangle, float r, float g, float b, float a) {
  if (!colours_ || !CheckTriangle(triangle, __PRETTY_FUNCTION__)) return;
  // One negative component rejects the whole colour and keeps the old one; values above 1 are
  // stored as they are.
  if (r < 0.0f || g < 0.0f || b < 0.0f || a < 0.0f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid values");
    return;
  }
  float* p = colours_ + 12 * static_cast<size_t>(triangle);
  for (int i = 0; i < 3; i++) {
    p[4 * i] = r;
    p[4 * i + 1] = g;
    p[4 * i + 2] = b;
    p[4 * i + 3] = a;
  }
}

void EngTriangleList::SetColour(EngUInt32 triangle, const ColourRGBA* colour) {
  if (colour) {
    SetColour(triangle, colour->r, colour->g, colour->b, colour->a);
  } else {
    // A null colour means opaque white here, whereas SetVertexColour reports it and changes
    // nothing.
    SetColour(triangle, 1.0f, 1.0f, 1.0f, 1.0f);
  }
}

void EngTriangleList::SetVertexColour(EngUInt32 triangle, int slot, float r, float g, float b, float a) {
  if (!colours_ || !CheckTriangle(triangle, __PRETTY_FUNCTION__)) return;
  if (slot < 0 || slot > 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid vertex num %d", slot);
    return;
  }
  // slot counts vertices as stored, so the second corner given to SetPositions has slot 2.
  // Triangle 1 with slot 2 starts at float 12 + 8 = 20.
  float* p = colours_ + 12 * static_cast<size_t>(triangle) + 4 * slot;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

void EngTriangleList::SetVertexColour(EngUInt32 triangle, int slot, const ColourRGBA* colour) {
  if (!colour) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No colour specified");
    return;
  }
  SetVertexColour(triangle, slot, colour->r, colour->g, colour->b, colour->a);
}

void EngTriangleList::SetupAndDraw() { SetupAndDrawPart(0, num_triangles_); }

void EngTriangleList::SetupAndDrawPart(EngUInt32 first, EngUInt32 count) {
  if (eng_main_device_type != 1 || !created_) return;
  // Forgets the texture remembered from earlier drawing, as SetupForDrawing does for the route in
  // separate steps.
  bound_texture_ = nullptr;
  DrawTrianglesSet_GL(first, count);
  CleanupAfterDrawing_GL();
}

void EngTriangleList::SetupForDrawing() { bound_texture_ = nullptr; }

void EngTriangleList::DrawTrianglesSet(EngUInt32 first, EngUInt32 count) {
  if (eng_main_device_type == 1) DrawTrianglesSet_GL(first, count);
}

void EngTriangleList::DrawTriangles() { DrawTrianglesSet(0, num_triangles_); }

void EngTriangleList::CleanupAfterDrawing() {
  if (eng_main_device_type == 1) CleanupAfterDrawing_GL();
}
