// The OpenGL side of EngScreenCache: a frame buffer object with a texture of
// the frame's size, copied onto the frame as a textured rectangle.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngScreenCache.h"
#include "EngWindow.h"

namespace {

// The device state a drawing takes from before it starts: where it lands,
// how it is projected (the camera's view is in the projection; a drawing
// sets its own model transform) and lit, its colour and texture mode, and
// what the frame was cleared to.
struct SceneState {
  GLint size[2];
  GLint viewport[4];
  GLfloat projection[16];
  GLfloat clear[4], colour[4];
  GLint texture_env;
  GLboolean lighting, colour_material, cull, fog, alpha_test, normalize;
  GLint cull_mode, front_face;
  GLfloat model_ambient[4];
  GLint two_side;
  struct Light {
    GLboolean on;
    GLfloat ambient[4], diffuse[4], specular[4], position[4], direction[3];
    GLfloat exponent, cutoff, attenuation[3];
  } lights[2];
  GLfloat material[4][4];  // ambient, diffuse, specular, emission
  GLfloat shininess;
};

void ReadSceneState(SceneState* s) {
  memset(s, 0, sizeof(*s));
  s->size[0] = eng_main_window_width;
  s->size[1] = eng_main_window_height;
  glGetIntegerv(GL_VIEWPORT, s->viewport);
  glGetFloatv(GL_PROJECTION_MATRIX, s->projection);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s->clear);
  glGetFloatv(GL_CURRENT_COLOR, s->colour);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s->texture_env);
  s->lighting = glIsEnabled(GL_LIGHTING);
  s->colour_material = glIsEnabled(GL_COLOR_MATERIAL);
  s->cull = glIsEnabled(GL_CULL_FACE);
  s->fog = glIsEnabled(GL_FOG);
  s->alpha_test = glIsEnabled(GL_ALPHA_TEST);
  s->normalize = glIsEnabled(GL_NORMALIZE);
  glGetIntegerv(GL_CULL_FACE_MODE, &s->cull_mode);
  glGetIntegerv(GL_FRONT_FACE, &s->front_face);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, s->model_ambient);
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &s->two_side);
  for (int i = 0; i < 2; i++) {
    SceneState::Light& l = s->lights[i];
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    l.on = glIsEnabled(light);
    if (!l.on) continue;
    glGetLightfv(light, GL_AMBIENT, l.ambient);
    glGetLightfv(light, GL_DIFFUSE, l.diffuse);
    glGetLightfv(light, GL_SPECULAR, l.specular);
    glGetLightfv(light, GL_POSITION, l.position);
    glGetLightfv(light, GL_SPOT_DIRECTION, l.direction);
    glGetLightfv(light, GL_SPOT_EXPONENT, &l.exponent);
    glGetLightfv(light, GL_SPOT_CUTOFF, &l.cutoff);
    glGetLightfv(light, GL_CONSTANT_ATTENUATION, &l.attenuation[0]);
    glGetLightfv(light, GL_LINEAR_ATTENUATION, &l.attenuation[1]);
    glGetLightfv(light, GL_QUADRATIC_ATTENUATION, &l.attenuation[2]);
  }
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, s->material[0]);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, s->material[1]);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, s->material[2]);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, s->material[3]);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &s->shininess);
}

// Whether a picture of the frame can stand for drawing into it: frame buffer
// objects exist, and nothing but the colour of every pixel carries over (no
// multisampling, no depth values the next drawings test against, no scissor).
char CanKeepPicture() {
  if (!(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object) || !glBindFramebuffer) return 0;
  if (glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_DEPTH_TEST)) return 0;
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  return samples == 0 && eng_main_window_width > 0 && eng_main_window_height > 0;
}

// The smallest rectangle holding every pixel of the picture that the clear
// colour alone would not give (x0, y0, x1, y1, bottom-up, exclusive ends);
// empty when there is none. Copies beyond it would only write the clear
// colour again, which a clear writes for nothing. The picture is read in
// strips from each edge inwards, up to the first strip that holds a drawn
// pixel: a picture that covers most of the frame costs four thin reads, not
// a read of the whole frame.
void FindDrawnArea(int w, int h, int* area) {
  area[0] = area[1] = area[2] = area[3] = 0;
  if (w <= 0 || h <= 0) return;
  GLfloat c[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
  GLubyte clear[4];
  for (int i = 0; i < 4; i++) {
    const float v = c[i] < 0 ? 0 : (c[i] > 1 ? 1 : c[i]);
    clear[i] = static_cast<GLubyte>(lroundf(v * 255.0f));
  }
  GLuint clear_word;
  memcpy(&clear_word, clear, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const int kStrip = 16;
  std::vector<GLubyte> pixels;
  // Reads the rectangle (x, y, rw, rh) and answers whether a pixel in it
  // differs from the clear colour, with the first and last such row and
  // column (relative to x and y).
  struct Found {
    int row0, row1, col0, col1;
  };
  auto read = [&](int x, int y, int rw, int rh, Found* f) {
    pixels.resize(static_cast<size_t>(rw) * static_cast<size_t>(rh) * 4);
    glReadPixels(x, y, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    f->row0 = f->col0 = 1 << 30;
    f->row1 = f->col1 = -1;
    for (int r = 0; r < rh; r++) {
      const GLubyte* row = pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(rw) * 4;
      for (int k = 0; k < rw; k++) {
        GLuint word;
        memcpy(&word, row + k * 4, 4);
        if (word == clear_word) continue;
        if (r < f->row0) f->row0 = r;
        f->row1 = r;
        if (k < f->col0) f->col0 = k;
        if (k > f->col1) f->col1 = k;
      }
    }
    return f->row1 >= 0;
  };
  Found f;
  int y0 = -1, y1 = -1;
  for (int y = 0; y < h && y0 < 0; y += kStrip) {
    if (read(0, y, w, std::min(kStrip, h - y), &f)) y0 = y + f.row0;
  }
  if (y0 < 0) return;
  for (int top = h; top > y0 && y1 < 0; top -= kStrip) {
    const int y = std::max(y0, top - kStrip);
    if (read(0, y, w, top - y, &f)) y1 = y + f.row1 + 1;
  }
  int x0 = -1, x1 = -1;
  for (int x = 0; x < w && x0 < 0; x += kStrip) {
    if (read(x, y0, std::min(kStrip, w - x), y1 - y0, &f)) x0 = x + f.col0;
  }
  for (int right = w; right > x0 && x1 < 0; right -= kStrip) {
    const int x = std::max(x0, right - kStrip);
    if (read(x, y0, right - x, y1 - y0, &f)) x1 = x + f.col1 + 1;
  }
  area[0] = x0;
  area[1] = y0;
  area[2] = x1;
  area[3] = y1;
}

}  // namespace

// The frame gets the clear colour, then the drawn part of the picture: its
// texture drawn one texel a pixel, replacing what lies there, on a rectangle
// of the window's own projection; or, for a picture drawn for a blit
// (SetCopyByBlit), by a blit. That picture is kept upside down, in the
// window's own pixel layout: Mesa's software renderer stores a window's rows
// top first and a texture's bottom first, so a blit that turns the rows over
// copies them as they lie in memory, while a straight one runs a shader over
// every pixel (as long as the rectangle takes). The device state is left as
// it was found.
//
// With a rectangle (x, y, width, height), only that part of the frame is
// cleared and copied onto; the rest stays as it is.
void EngScreenCache::CopyOntoFrame_GL(const int* rect) {
  int a[4] = {area_[0], area_[1], area_[2], area_[3]};
  if (rect) {
    glPushAttrib(GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect[0], rect[1], rect[2], rect[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    a[0] = std::max(a[0], rect[0]);
    a[1] = std::max(a[1], rect[1]);
    a[2] = std::min(a[2], rect[0] + rect[2]);
    a[3] = std::min(a[3], rect[1] + rect[3]);
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (a[2] <= a[0] || a[3] <= a[1]) return;
  if (upside_down_) {
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glPushAttrib(GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(a[0], height_ - a[3], a[2], height_ - a[1], a[0], a[3], a[2], a[1], GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glPopAttrib();
    return;
  }
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  const float x0 = static_cast<float>(a[0]), y0 = static_cast<float>(a[1]);
  const float x1 = static_cast<float>(a[2]), y1 = static_cast<float>(a[3]);
  const float vertices[12] = {2 * x0 / w - 1, 2 * y0 / h - 1, 0, 2 * x1 / w - 1, 2 * y0 / h - 1, 0,
                              2 * x0 / w - 1, 2 * y1 / h - 1, 0, 2 * x1 / w - 1, 2 * y1 / h - 1, 0};
  const float texels[8] = {x0 / w, y0 / h, x1 / w, y0 / h, x0 / w, y1 / h, x1 / w, y1 / h};
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT |
               GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  // Nothing but the texture: no lighting, fog, blending, tests or clipping.
  static const GLenum kOff[] = {GL_LIGHTING,   GL_FOG,          GL_BLEND,         GL_ALPHA_TEST,    GL_DEPTH_TEST,
                                GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE,     GL_COLOR_LOGIC_OP, GL_DITHER,
                                GL_TEXTURE_1D,  GL_TEXTURE_3D,   GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                                GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q, GL_POLYGON_STIPPLE, GL_COLOR_SUM,  GL_CLIP_PLANE0,
                                GL_CLIP_PLANE1, GL_CLIP_PLANE2,  GL_CLIP_PLANE3,   GL_CLIP_PLANE4,   GL_CLIP_PLANE5};
  for (GLenum e : kOff) glDisable(e);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, width_, height_);
  for (GLenum m : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
    glMatrixMode(m);
    glPushMatrix();
    glLoadIdentity();
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, texels);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  for (GLenum m : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
    glMatrixMode(m);
    glPopMatrix();
  }
  glPopClientAttrib();
  glPopAttrib();
}

char EngScreenCache::DrawIfCurrent_GL(const void* key, size_t size, const int* rect) {
  if (!CanKeepPicture()) {
    valid_ = 0;
    return 0;
  }
  // Drawings start from white, whatever colour the last frame ended with.
  glColor4f(1, 1, 1, 1);
  SceneState state;
  ReadSceneState(&state);
  pending_key_.resize(size + sizeof(state));
  if (size) memcpy(pending_key_.data(), key, size);
  memcpy(pending_key_.data() + size, &state, sizeof(state));
  usable_ = 1;
  if (!valid_ || !framebuffer_ || width_ != eng_main_window_width || height_ != eng_main_window_height ||
      pending_key_ != key_) {
    valid_ = 0;
    return 0;
  }
  CopyOntoFrame_GL(rect);
  copies_++;
  return 1;
}

// A picture copied by a blit is drawn on the frame itself and copied into the
// texture at its end (rows turned over); any other is drawn into the frame
// buffer object and copied onto the frame at its end.
char EngScreenCache::BeginCapture_GL() {
  const int w = eng_main_window_width, h = eng_main_window_height;
  const char by_blit = copy_by_blit_ && glBlitFramebuffer;
  if (!framebuffer_ || width_ != w || height_ != h || upside_down_ != by_blit) {
    Release_GL();
    framebuffer_ = texture_ = 0;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A picture drawn here is stored as the window would store it. One copied
    // from the window by a blit takes an unsized format with BGRA pixels,
    // for which the software renderer picks its window's own layout.
    if (by_blit) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Frame buffer not complete (0x%x) - drawing every frame", status);
      Release_GL();
      framebuffer_ = texture_ = 0;
      usable_ = 0;
      return 0;
    }
    width_ = w;
    height_ = h;
  }
  upside_down_ = by_blit;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read_);
  if (!upside_down_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // A new picture starts from the clear colour, as a frame does: what the
  // drawing leaves out is not the last picture's.
  glClear(GL_COLOR_BUFFER_BIT);
  capturing_ = 1;
  return 1;
}

void EngScreenCache::EndCapture_GL() {
  capturing_ = 0;
  if (upside_down_) {
    // The frame holds the picture already.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_draw_));
    FindDrawnArea(width_, height_, area_);
    glPushAttrib(GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read_));
  } else {
    FindDrawnArea(width_, height_, area_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read_));
    CopyOntoFrame_GL(nullptr);
  }
  key_ = pending_key_;
  valid_ = 1;
  captures_++;
}

void EngScreenCache::Release_GL() {
  if (framebuffer_ && glDeleteFramebuffers) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}
