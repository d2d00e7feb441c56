// EngTextureGL: life cycle, quad state and drawing.
#include "EngTextureGL.h"

#include <vector>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>

#include "EngDebug.h"
#include "EngDeviceGL.h"

EngTextureGL::EngTextureGL(EngTexture* owner) : m_owner(owner) {}

EngTextureGL::~EngTextureGL() { Destroy(); }

void EngTextureGL::ReleaseGLTexture() {
  if (m_gl_created) {
    if (EngTextureGL_DeviceIsSetUp()) {
      EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "error before function call", 1);
      GLuint name = m_gl_name;
      glDeleteTextures(1, &name);
      EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glDeleteTextures", 1);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Image was not released when 3d active.");
    }
  }
  m_gl_width = m_gl_height = m_gl_image_width = m_gl_image_height = m_gl_channels = 0;
  m_gl_name = 0;
  m_gl_created = 0;
  m_gl_min_filter = m_gl_mag_filter = 0;
}

void EngTextureGL::DestroyAllExceptTextureInMemory() {
  ReleaseGLTexture();
  if (m_loaded && m_image_data_allocated) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Warning: Texture image data was not freed");
    FreeAllocatedTextureImageData();
  }
  m_loaded = 0;
  m_colour_set = 0;
  m_normal_set = 0;
  m_3d = 0;
}

void EngTextureGL::Destroy() {
  FreeTextureInMemory();
  DestroyAllExceptTextureInMemory();
  // A read-back buffer of a texture that never finished loading goes as well.
  FreeAllocatedTextureImageData();
}

void EngTextureGL::PositionRatioed(float x, float y, float w, float h) {
  m_rect[0] = x;
  m_rect[1] = y;
  m_rect[2] = w;
  m_rect[3] = h;
  m_3d = 0;
}

static int eng_texture_invalid_size_reports = 0;

char EngTextureGL::PositionPure(float x, float y, float w, float h, char limit_reports) {
  if (w <= 0 || h <= 0) {
    if (!limit_reports || eng_texture_invalid_size_reports < 20) {
      if (limit_reports) eng_texture_invalid_size_reports++;
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sizes");
    }
    return 0;
  }
  PositionRatioed(x, y, w, h);
  return 1;
}

void EngTextureGL::Position3dVec3(EngTextureAxisType axis, const Vector3d* a, const Vector3d* b) {
  m_axis = axis;
  if (a) m_corner1 = *a;
  if (b) m_corner2 = *b;
  m_3d = 1;
}

void EngTextureGL::SetTextureCoordinates(float s0, float t0, float s1, float t1) {
  m_tcs.s0 = s0;
  m_tcs.t0 = t0;
  m_tcs.s1 = s1;
  m_tcs.t1 = t1;
  m_full_tcs = 0;
}

void EngTextureGL::SetFullTexCoordinates() {
  if (m_width <= 0 || m_height <= 0) {
    m_full_tcs = 0;
    return;
  }
  // Inset by one whole texel on each side, which keeps linear filtering from
  // pulling in the colour of the opposite edge.
  float sx = 1.0f / static_cast<float>(m_width);
  float sy = 1.0f / static_cast<float>(m_height);
  m_tcs.s0 = sx;
  m_tcs.t0 = sy;
  m_tcs.s1 = 1.0f - sx;
  m_tcs.t1 = 1.0f - sy;
  m_full_tcs = 1;
}

void EngTextureGL::SetColour(float r, float g, float b, float a) {
  m_colour.r = r;
  m_colour.g = g;
  m_colour.b = b;
  m_colour.a = a;
  m_colour_set = 1;
}

void EngTextureGL::RestoreColour() {
  m_colour_set = 0;
  m_colour.r = m_colour.g = m_colour.b = m_colour.a = 1;
}

void EngTextureGL::SetAlphaLevel(float a) {
  if (!m_colour_set) m_colour.r = m_colour.g = m_colour.b = 1;
  m_colour.a = a;
  m_colour_set = 1;
}

void EngTextureGL::SetCornerColour(int corner, float r, float g, float b, float a) {
  m_corner_colours_set = 1;
  if (corner < 0 || corner > 3) return;
  m_corner_colours[corner].r = r;
  m_corner_colours[corner].g = g;
  m_corner_colours[corner].b = b;
  m_corner_colours[corner].a = a;
}

void EngTextureGL::SetNormal(float x, float y, float z) {
  m_normal.x = x;
  m_normal.y = y;
  m_normal.z = z;
  m_normal_set = 1;
}

char EngTextureGL::BindTexture() {
  if (!m_gl_name) return 0;
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  return 1;
}

void EngTextureGL::UnbindTexture() { glBindTexture(GL_TEXTURE_2D, 0); }

// One textured strip of four vertices (x, y, z each) with the current texture
// coordinates; colours (four RGBA floats each) when given.
void EngTextureGL::DrawQuad(const float* vertices, const float* colours) {
  const float tcs[8] = {m_tcs.s0, m_tcs.t1, m_tcs.s1, m_tcs.t1, m_tcs.s0, m_tcs.t0, m_tcs.s1, m_tcs.t0};
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (colours) glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, tcs);
  if (colours) glColorPointer(4, GL_FLOAT, 0, colours);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (colours) glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindTexture(GL_TEXTURE_2D, 0);
}

namespace {

// Whether every triangle (3 corners of xyz, 3 texture coordinates of st
// each) shows its texture so that a mipmap level chosen to the nearest is
// the first, by the current transform, projection and viewport. The level
// of detail is the base-2 logarithm of the texels a pixel step crosses; the
// first level is the nearest below a half (1.414 texels a pixel). Checked at
// every corner, edge middle and centre with the largest such scale a
// renderer may take (the sum of the texel steps along both texture axes),
// at most 1.4: the scale of a flat triangle under perspective varies
// smoothly between these points.
bool FirstLevelOnly(const float* xyz, const float* st, int triangles, int tex_w, int tex_h) {
  if (tex_w <= 0 || tex_h <= 0) return false;
  const float kMaxScale = 1.4f;
  GLfloat mv[16], pr[16];
  GLint vp[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  glGetFloatv(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  float m[16];  // projection times modelview, column-major
  for (int c = 0; c < 4; c++) {
    for (int r = 0; r < 4; r++) {
      float v = 0;
      for (int k = 0; k < 4; k++) v += pr[k * 4 + r] * mv[c * 4 + k];
      m[c * 4 + r] = v;
    }
  }
  const float half_w = 0.5f * static_cast<float>(vp[2]), half_h = 0.5f * static_cast<float>(vp[3]);
  static const float kSamples[7][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1.0f / 3, 1.0f / 3}};
  for (int tri = 0; tri < triangles; tri++) {
    const float* p = xyz + tri * 9;
    const float* t = st + tri * 6;
    float clip[3][4];
    for (int i = 0; i < 3; i++) {
      for (int r = 0; r < 4; r++) {
        clip[i][r] = m[r] * p[i * 3] + m[4 + r] * p[i * 3 + 1] + m[8 + r] * p[i * 3 + 2] + m[12 + r];
      }
    }
    // Clip coordinates and texels along the edges from the first corner.
    float ea[4], eb[4];
    for (int r = 0; r < 4; r++) {
      ea[r] = clip[1][r] - clip[0][r];
      eb[r] = clip[2][r] - clip[0][r];
    }
    const float sa = (t[2] - t[0]) * static_cast<float>(tex_w), sb = (t[4] - t[0]) * static_cast<float>(tex_w);
    const float ta = (t[3] - t[1]) * static_cast<float>(tex_h), tb = (t[5] - t[1]) * static_cast<float>(tex_h);
    for (const auto& q : kSamples) {
      float c[4];
      for (int r = 0; r < 4; r++) c[r] = clip[0][r] + q[0] * ea[r] + q[1] * eb[r];
      // Behind the eye or at it: not judged.
      if (c[3] <= 1e-6f) return false;
      const float w2 = c[3] * c[3];
      const float xa = half_w * (ea[0] * c[3] - c[0] * ea[3]) / w2, xb = half_w * (eb[0] * c[3] - c[0] * eb[3]) / w2;
      const float ya = half_h * (ea[1] * c[3] - c[1] * ea[3]) / w2, yb = half_h * (eb[1] * c[3] - c[1] * eb[3]) / w2;
      const float det = xa * yb - xb * ya;
      // Seen edge on: it covers no pixel.
      if (det == 0.0f) continue;
      const float dsdx = (sa * yb - sb * ya) / det, dtdx = (ta * yb - tb * ya) / det;
      const float dsdy = (sb * xa - sa * xb) / det, dtdy = (tb * xa - ta * xb) / det;
      if (fabsf(dsdx) + fabsf(dtdx) > kMaxScale || fabsf(dsdy) + fabsf(dtdy) > kMaxScale) return false;
    }
  }
  return true;
}

}  // namespace

void EngTextureGL::DrawQuadBatch(const float* xyz, const float* st, int count) {
  if (!m_loaded || !xyz || !st || count <= 0) return;
  // Two triangles a quad, one call for all: each draw call costs a software
  // rasterizer far more than the few pixels of a card.
  // Kept between calls (drawing is on the main thread only): a frame of
  // batches allocates nothing once the buffers have grown.
  static std::vector<float> v, t;
  v.resize(static_cast<size_t>(count) * 18);
  t.resize(static_cast<size_t>(count) * 12);
  static const int kCorner[6] = {0, 1, 2, 2, 1, 3};
  for (int q = 0; q < count; q++) {
    for (int k = 0; k < 6; k++) {
      const int c = q * 4 + kCorner[k];
      for (int i = 0; i < 3; i++) v[static_cast<size_t>(q * 18 + k * 3 + i)] = xyz[c * 3 + i];
      for (int i = 0; i < 2; i++) t[static_cast<size_t>(q * 12 + k * 2 + i)] = st[c * 2 + i];
    }
  }
  if (m_colour_set) glColor4f(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  // A mipmapped texture whose quads would all read its first level only
  // (mipmaps chosen to the nearest) reads it the same with the plain filter
  // of its magnification: drawn with that filter, a software renderer is
  // spared a level of detail for every block of pixels.
  const GLint min_filter = m_gl_min_filter, mag_filter = m_gl_mag_filter;
  const bool nearest_level = (min_filter == GL_LINEAR_MIPMAP_NEAREST && mag_filter == GL_LINEAR) ||
                             (min_filter == GL_NEAREST_MIPMAP_NEAREST && mag_filter == GL_NEAREST);
  const bool plain = nearest_level && FirstLevelOnly(v.data(), t.data(), count * 2, m_gl_width, m_gl_height);
  if (plain) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mag_filter);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, v.data());
  glTexCoordPointer(2, GL_FLOAT, 0, t.data());
  glDrawArrays(GL_TRIANGLES, 0, count * 6);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (plain) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (m_colour_set) glColor4f(1, 1, 1, 1);
}

void EngTextureGL::Draw(char pure) {
  if (!m_loaded) return;
  if (m_normal_set) glNormal3f(m_normal.x, m_normal.y, -m_normal.z);
  float v[12];
  if (m_3d) {
    if (m_axis == ENG_TEXTURE_AXIS_1 || m_axis == ENG_TEXTURE_AXIS_2) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Not implemented yet for axis %d", m_axis);
      return;
    }
    if (m_axis != ENG_TEXTURE_AXIS_XY) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad axis %d", m_axis);
      return;
    }
    const Vector3d& a = m_corner1;
    const Vector3d& b = m_corner2;
    const float q[12] = {b.x, a.y, b.z, a.x, a.y, b.z, b.x, b.y, b.z, a.x, b.y, b.z};
    for (int i = 0; i < 12; i++) v[i] = q[i];
  } else if (pure) {
    float x = m_rect[0], y = m_rect[1], w = m_rect[2], h = m_rect[3];
    const float q[12] = {x, -y - h, 0, x + w, -y - h, 0, x, -y, 0, x + w, -y, 0};
    for (int i = 0; i < 12; i++) v[i] = q[i];
  } else {
    float left = m_rect[0] / 320.0f - 1.0f;
    float top = (480.0f - m_rect[1]) / 240.0f - 1.0f;
    float right = left + m_rect[2] / 320.0f;
    float bottom = top - m_rect[3] / 240.0f;
    const float q[12] = {left, bottom, 1, right, bottom, 1, left, top, 1, right, top, 1};
    for (int i = 0; i < 12; i++) v[i] = q[i];
  }
  if (!m_3d && !pure && m_corner_colours_set) {
    // Bottom-left, bottom-right, top-left, top-right: corners 3, 2, 0, 1.
    const int order[4] = {3, 2, 0, 1};
    float colours[16];
    for (int i = 0; i < 4; i++) {
      const ColourRGBA& c = m_corner_colours[order[i]];
      colours[i * 4] = c.r;
      colours[i * 4 + 1] = c.g;
      colours[i * 4 + 2] = c.b;
      colours[i * 4 + 3] = c.a;
    }
    DrawQuad(v, colours);
    glColor4f(1, 1, 1, 1);
  } else {
    if (m_colour_set) glColor4f(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
    DrawQuad(v, nullptr);
    if (m_colour_set) glColor4f(1, 1, 1, 1);
  }
  if (m_normal_set) glNormal3f(0, 0, 1);
}

void EngTextureGL::DrawPieces(const float (*rects)[4], const TexCoords* tcs, int count, char pure) {
  for (int i = 0; i < count; i++) {
    if (!m_loaded) continue;
    m_rect[0] = rects[i][0];
    m_rect[1] = rects[i][1];
    m_rect[2] = rects[i][2];
    m_rect[3] = rects[i][3];
    m_3d = 0;
    SetTextureCoordinates(tcs[i].s0, tcs[i].t0, tcs[i].s1, tcs[i].t1);
    Draw(pure);
  }
}

void EngTextureGL::RestoreAfterPieces(const float* rect, const TexCoords* tcs, char full, char through_pure) {
  if (through_pure) {
    PositionPure(rect[0], rect[1], rect[2], rect[3], 0);
  } else {
    PositionRatioed(rect[0], rect[1], rect[2], rect[3]);
  }
  if (full) {
    SetFullTexCoordinates();
  } else {
    m_tcs = *tcs;
    m_full_tcs = 0;
  }
}

void EngTextureGL::DrawInParts(float a, float b, float c, float d, char draw_centre, char pure) {
  const float saved[4] = {m_rect[0], m_rect[1], m_rect[2], m_rect[3]};
  const TexCoords t = m_tcs;
  const char full = m_full_tcs;
  float x = saved[0], y = saved[1], w = saved[2], h = saved[3];
  const float rects[9][4] = {
      {x, y, a, b},         {x + a, y, w - 2 * a, b},         {x + w - a, y, a, b},
      {x, y + b, a, h - 2 * b}, {x + a, y + b, w - 2 * a, h - 2 * b}, {x + w - a, y + b, a, h - 2 * b},
      {x, y + h - b, a, b}, {x + a, y + h - b, w - 2 * a, b}, {x + w - a, y + h - b, a, b},
  };
  const TexCoords tcs[9] = {
      {t.s0, t.t0, t.s0 + c, t.t0 + d},         {t.s0 + c, t.t0, t.s1 - c, t.t0 + d},
      {t.s1 - c, t.t0, t.s1, t.t0 + d},         {t.s0, t.t0 + d, t.s0 + c, t.t1 - d},
      {t.s0 + c, t.t0 + d, t.s1 - c, t.t1 - d}, {t.s1 - c, t.t0 + d, t.s1, t.t1 - d},
      {t.s0, t.t1 - d, t.s0 + c, t.t1},         {t.s0 + c, t.t1 - d, t.s1 - c, t.t1},
      {t.s1 - c, t.t1 - d, t.s1, t.t1},
  };
  if (m_corner_colours_set) {
    for (int i = 0; i < 9; i++) {
      if (i == 4 && !draw_centre) continue;
      DrawPieces(&rects[i], &tcs[i], 1, pure);
    }
  } else {
    // The nine pieces in one call, placed as Draw places one rectangle.
    float xyz[9 * 12], st[9 * 8];
    int n = 0;
    for (int i = 0; i < 9; i++) {
      if (i == 4 && !draw_centre) continue;
      const float rx = rects[i][0], ry = rects[i][1], rw = rects[i][2], rh = rects[i][3];
      float l, r, top, bottom, z;
      if (pure) {
        l = rx;
        r = rx + rw;
        bottom = -ry - rh;
        top = -ry;
        z = 0;
      } else {
        l = rx / 320.0f - 1.0f;
        r = l + rw / 320.0f;
        top = (480.0f - ry) / 240.0f - 1.0f;
        bottom = top - rh / 240.0f;
        z = 1;
      }
      const float q[12] = {l, bottom, z, r, bottom, z, l, top, z, r, top, z};
      const float c[8] = {tcs[i].s0, tcs[i].t1, tcs[i].s1, tcs[i].t1, tcs[i].s0, tcs[i].t0, tcs[i].s1, tcs[i].t0};
      for (int k = 0; k < 12; k++) xyz[n * 12 + k] = q[k];
      for (int k = 0; k < 8; k++) st[n * 8 + k] = c[k];
      n++;
    }
    DrawQuadBatch(xyz, st, n);
  }
  RestoreAfterPieces(saved, &t, full, 1);
}

void EngTextureGL::DrawInPartsHorz(float e, float k, char draw_middle, char pure) {
  const float saved[4] = {m_rect[0], m_rect[1], m_rect[2], m_rect[3]};
  const TexCoords t = m_tcs;
  const char full = m_full_tcs;
  float x = saved[0], y = saved[1], w = saved[2], h = saved[3];
  if (pure && 2 * e >= w) {
    Draw(1);
  } else {
    const float rects[3][4] = {{x, y, e, h}, {x + e, y, w - 2 * e, h}, {x + w - e, y, e, h}};
    const TexCoords tcs[3] = {{t.s0, t.t0, t.s0 + k, t.t1}, {t.s0 + k, t.t0, t.s1 - k, t.t1}, {t.s1 - k, t.t0, t.s1, t.t1}};
    for (int i = 0; i < 3; i++) {
      if (i == 1 && !draw_middle) continue;
      DrawPieces(&rects[i], &tcs[i], 1, pure);
    }
  }
  RestoreAfterPieces(saved, &t, full, pure);
}

void EngTextureGL::DrawInPartsVert(float e, float k, char draw_middle, char pure) {
  const float saved[4] = {m_rect[0], m_rect[1], m_rect[2], m_rect[3]};
  const TexCoords t = m_tcs;
  const char full = m_full_tcs;
  float x = saved[0], y = saved[1], w = saved[2], h = saved[3];
  if (pure && 2 * e >= h) {
    Draw(1);
  } else {
    const float rects[3][4] = {{x, y, w, e}, {x, y + e, w, h - 2 * e}, {x, y + h - e, w, e}};
    const TexCoords tcs[3] = {{t.s0, t.t0, t.s1, t.t0 + k}, {t.s0, t.t0 + k, t.s1, t.t1 - k}, {t.s0, t.t1 - k, t.s1, t.t1}};
    for (int i = 0; i < 3; i++) {
      if (i == 1 && !draw_middle) continue;
      DrawPieces(&rects[i], &tcs[i], 1, pure);
    }
  }
  RestoreAfterPieces(saved, &t, full, pure);
}

void EngTextureGL::DrawInPartsVertPureAlt(float fraction, float k, char draw_middle) {
  DrawInPartsVert(fraction * m_rect[3], k, draw_middle, 1);
}

void EngTextureGL::DrawSpecifyingCorners(const EngTextureCornersInfo* info) {
  if (!info || !m_loaded) return;
  glBindTexture(GL_TEXTURE_2D, m_gl_name);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, info->pos);
  glTexCoordPointer(2, GL_FLOAT, 0, info->tc);
  glColorPointer(4, GL_FLOAT, 0, info->col);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(1, 1, 1, 1);
}
