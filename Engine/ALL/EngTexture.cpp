/*
 * Positions, colours, draws and loads a texture by handing each call to an EngTextureGL object
 * that the texture owns, once Usable has confirmed it can be used. Position, coordinates and
 * colour are set first and a draw call then uses them; the combined methods do both in that order
 * and put nothing back afterwards. Ratioed positions go with Draw and pure ones with DrawPure.
 * Without a usable back end, getters answer 0 or null and drawing does nothing. The loading and
 * pixel methods call Create first, so they also work on a texture whose construction was deferred.
 */
#include "EngTexture.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngProgram.h"
#include "EngTextureGL.h"

// With defer set, m_gl stays null and the texture does nothing until Construct or a loading method
// makes the back end. A name given along with defer is logged and not used.
EngTexture::EngTexture(const ENG_CHAR* name, char defer) : m_gl(nullptr) {
  if (!defer) {
    Construct(name);
  } else if (name) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot set name if not contstructing.");
  }
}

EngTexture::~EngTexture() {
  Destroy();
  delete m_gl;
  m_gl = nullptr;
}

// The device type is read at every call, so a texture that has a back end still counts as unusable
// while the type is not 1.
char EngTexture::Usable() const { return eng_main_device_type == 1 && m_gl != nullptr; }

// Refused once an image is loaded. Before that it may be called repeatedly, because Create keeps a
// back end that is already there.
char EngTexture::Construct(const ENG_CHAR*) {
  if (m_gl && m_gl->m_loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Must be called before loading textures.");
    return 0;
  }
  return Create();
}

// Makes the back end at most once and answers 1 even when it makes none, as happens while the
// device type is not 1. The result therefore does not show that the texture can be used; callers
// test Usable afterwards.
char EngTexture::Create() {
  if (eng_main_device_type == 1 && !m_gl) m_gl = new EngTextureGL(this);
  return 1;
}

// Goes by m_gl alone and not by Usable, so the back end is told to release whatever the device
// type is now. The object itself is kept for another load and is deleted only by the destructor.
void EngTexture::Destroy() {
  if (m_gl) m_gl->Destroy();
}

char EngTexture::IsOk() { return Usable() && m_gl->m_loaded; }
// Textures carry no debug names on this platform (OpenGL needs none).
void EngTexture::SetName(const ENG_CHAR*) {}

eint EngTexture::GetWidth() { return Usable() ? m_gl->m_width : 0; }
eint EngTexture::GetHeight() { return Usable() ? m_gl->m_height : 0; }
eint EngTexture::GetOrigWidth() { return Usable() ? m_gl->m_image_width : 0; }
eint EngTexture::GetOrigHeight() { return Usable() ? m_gl->m_image_height : 0; }
float EngTexture::GetDrawWidth() { return Usable() ? m_gl->m_rect[2] : 0; }
float EngTexture::GetDrawHeight() { return Usable() ? m_gl->m_rect[3] : 0; }
eint EngTexture::GetNumChannels() { return Usable() ? m_gl->m_channels : 0; }
// The pointer leads into the back end: writing through it changes the coordinates without updating
// m_full_tcs, and it must not be used after the texture is deleted.
TexCoords* EngTexture::GetTCs() { return Usable() ? &m_gl->m_tcs : nullptr; }
TexCoords* EngTexture::GetTexCoordinates() { return GetTCs(); }
// Any target may be null to skip that value. On 0 none of them is written, so the caller's
// variables keep what they held.
char EngTexture::GetTCs(float* s0, float* t0, float* s1, float* t1) {
  if (!Usable()) return 0;
  if (s0) *s0 = m_gl->m_tcs.s0;
  if (t0) *t0 = m_gl->m_tcs.t0;
  if (s1) *s1 = m_gl->m_tcs.s1;
  if (t1) *t1 = m_gl->m_tcs.t1;
  return 1;
}
char EngTexture::AreFullTexCoordinatesSet() { return Usable() ? m_gl->m_full_tcs : 0; }
char EngTexture::Get3dDrawDir() { return Usable() ? m_gl->m_3d_draw_dir : 0; }

void EngTexture::PositionRatioed(int x, int y, int w, int h) {
  if (Usable()) m_gl->PositionRatioed(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}
void EngTexture::PositionRatioed(float x, float y, float w, float h) {
  if (Usable()) m_gl->PositionRatioed(x, y, w, h);
}
void EngTexture::PositionRatioed(const Dimension* d) {
  if (Usable() && d) m_gl->PositionRatioed(d->x, d->y, d->width, d->height);
}
void EngTexture::PositionPure(float x, float y, float w, float h) {
  if (Usable()) m_gl->PositionPure(x, y, w, h, 1);
}
// Not interchangeable with the overload taking four floats: this one does nothing until an image
// is loaded, and it passes 0 instead of 1 as the last argument.
void EngTexture::PositionPure(const Dimension* d) {
  if (!Usable() || !d || !m_gl->m_loaded) return;
  m_gl->PositionPure(d->x, d->y, d->width, d->height, 0);
}
void EngTexture::Position3dVec3(EngTextureAxisType axis, const Vector3d* a, const Vector3d* b) {
  if (Usable()) m_gl->Position3dVec3(axis, a, b);
}
void EngTexture::PositionRatioedAndDraw(int x, int y, int w, int h) {
  PositionRatioed(x, y, w, h);
  Draw();
}
void EngTexture::PositionRatioedAndDraw(float x, float y, float w, float h) {
  PositionRatioed(x, y, w, h);
  Draw();
}
// A null d leaves the position as it was, and the draw is still made.
void EngTexture::PositionRatioedAndDraw(const Dimension* d) {
  PositionRatioed(d);
  Draw();
}
void EngTexture::PositionPureAndDraw(float x, float y, float w, float h) {
  PositionPure(x, y, w, h);
  DrawPure();
}
void EngTexture::PositionPureAndDraw(const Dimension* d) {
  PositionPure(d);
  DrawPure();
}

void EngTexture::SetTextureCoordinates(float s0, float t0, float s1, float t1) {
  if (Usable()) m_gl->SetTextureCoordinates(s0, t0, s1, t1);
}
// Null asks for the full texture. The restore is skipped when m_full_tcs says it is already in
// force, whereas RestoreTexCoordinates passes the request on every time.
void EngTexture::SetTextureCoordinates(const TexCoords* tc) {
  if (!Usable()) return;
  if (tc) {
    m_gl->SetTextureCoordinates(tc->s0, tc->t0, tc->s1, tc->t1);
  } else if (!m_gl->m_full_tcs) {
    m_gl->SetFullTexCoordinates();
  }
}
void EngTexture::RestoreTexCoordinates() {
  if (Usable()) m_gl->SetFullTexCoordinates();
}
void EngTexture::SetColour(float r, float g, float b, float a) {
  if (Usable()) m_gl->SetColour(r, g, b, a);
}
void EngTexture::SetColour(const ColourRGBA* c) {
  if (Usable() && c) m_gl->SetColour(c->r, c->g, c->b, c->a);
}
void EngTexture::RestoreColour() {
  if (Usable()) m_gl->RestoreColour();
}
// Alpha is not handled separately; this makes the same call as RestoreColour.
void EngTexture::RestoreColourAndAlpha() {
  if (Usable()) m_gl->RestoreColour();
}
void EngTexture::SetAlphaLevel(float a) {
  if (Usable()) m_gl->SetAlphaLevel(a);
}
// Null turns the corner opaque white, unlike SetColour, where null leaves the colour unchanged.
void EngTexture::SetCornerColour(int corner, const ColourRGBA* c) {
  if (!Usable()) return;
  if (c) {
    m_gl->SetCornerColour(corner, c->r, c->g, c->b, c->a);
  } else {
    m_gl->SetCornerColour(corner, 1, 1, 1, 1);
  }
}
void EngTexture::SetCornerColour(int corner, float r, float g, float b, float a) {
  if (Usable()) m_gl->SetCornerColour(corner, r, g, b, a);
}
void EngTexture::SetNormal(float x, float y, float z) {
  if (Usable()) m_gl->SetNormal(x, y, z);
}
void EngTexture::SetNormal(const Vector3d* n) {
  if (Usable() && n) m_gl->SetNormal(n->x, n->y, n->z);
}
// Accepted and ignored: the texture drawing of this back end sets no specular colour.
void EngTexture::SetSpecularColour(float, float, float, float) {}
void EngTexture::Set3dDrawDir(char dir) {
  if (Usable()) m_gl->m_3d_draw_dir = dir;
}
// Edits go to the OpenGL texture as they are made; there is no editing state to end.
void EngTexture::NotEditingDataAnymore() {}
char EngTexture::BindTexture_GL() { return Usable() ? m_gl->BindTexture() : 0; }
void EngTexture::UnbindTexture_GL() {
  if (Usable()) m_gl->UnbindTexture();
}
char EngTexture::SetFilters_GL(int min_filter, int mag_filter) {
  return Usable() ? m_gl->SetFilters(min_filter, mag_filter) : 0;
}

void EngTexture::Draw() {
  if (Usable()) m_gl->Draw(0);
}
void EngTexture::DrawQuadBatch(const float* xyz, const float* st, int count) {
  if (Usable()) m_gl->DrawQuadBatch(xyz, st, count);
}
void EngTexture::DrawPure() {
  if (Usable()) m_gl->Draw(1);
}
void EngTexture::DrawWithColour(float r, float g, float b, float a) {
  SetColour(r, g, b, a);
  Draw();
}
// With a null c the draw goes ahead in the colour set before.
void EngTexture::DrawWithColour(const ColourRGBA* c) {
  SetColour(c);
  Draw();
}
void EngTexture::DrawWithColourPure(float r, float g, float b, float a) {
  SetColour(r, g, b, a);
  DrawPure();
}
// The coordinates remain set after the draw, so a caller that next wants the whole image has to
// call RestoreTexCoordinates.
void EngTexture::DrawPart(float s0, float t0, float s1, float t1) {
  SetTextureCoordinates(s0, t0, s1, t1);
  Draw();
}
// Null is filtered out here because SetTextureCoordinates would take it as a request for the full
// texture. DrawPart with null draws with the coordinates already in force instead.
void EngTexture::DrawPart(const TexCoords* tc) {
  if (tc) SetTextureCoordinates(tc);
  Draw();
}
void EngTexture::DrawPartPure(float s0, float t0, float s1, float t1) {
  SetTextureCoordinates(s0, t0, s1, t1);
  DrawPure();
}
void EngTexture::DrawPartPure(const TexCoords* tc) {
  if (tc) SetTextureCoordinates(tc);
  DrawPure();
}
void EngTexture::DrawPartWithColour(float s0, float t0, float s1, float t1, float r, float g, float b, float a) {
  SetTextureCoordinates(s0, t0, s1, t1);
  SetColour(r, g, b, a);
  Draw();
}
void EngTexture::DrawPartWithColour(float s0, float t0, float s1, float t1, const ColourRGBA* c) {
  SetTextureCoordinates(s0, t0, s1, t1);
  SetColour(c);
  Draw();
}
void EngTexture::DrawPartWithColour(const TexCoords* tc, const ColourRGBA* c) {
  if (tc) SetTextureCoordinates(tc);
  SetColour(c);
  Draw();
}
void EngTexture::DrawPartWithColourPure(float s0, float t0, float s1, float t1, float r, float g, float b, float a) {
  SetTextureCoordinates(s0, t0, s1, t1);
  SetColour(r, g, b, a);
  DrawPure();
}
void EngTexture::DrawPartWithColourPure(const TexCoords* tc, float r, float g, float b, float a) {
  if (tc) SetTextureCoordinates(tc);
  SetColour(r, g, b, a);
  DrawPure();
}
// The last argument passed on tells the two variants of each parts method apart, 0 for ratioed and
// 1 for pure, as in Draw and DrawPure.
void EngTexture::DrawInParts(float a, float b, float c, float d, char centre) {
  if (Usable()) m_gl->DrawInParts(a, b, c, d, centre, 0);
}
void EngTexture::DrawInPartsPure(float a, float b, float c, float d, char centre) {
  if (Usable()) m_gl->DrawInParts(a, b, c, d, centre, 1);
}
void EngTexture::DrawInPartsHorz(float e, float k, char middle) {
  if (Usable()) m_gl->DrawInPartsHorz(e, k, middle, 0);
}
void EngTexture::DrawInPartsHorzPure(float e, float k, char middle) {
  if (Usable()) m_gl->DrawInPartsHorz(e, k, middle, 1);
}
void EngTexture::DrawInPartsVert(float e, float k, char middle) {
  if (Usable()) m_gl->DrawInPartsVert(e, k, middle, 0);
}
void EngTexture::DrawInPartsVertPure(float e, float k, char middle) {
  if (Usable()) m_gl->DrawInPartsVert(e, k, middle, 1);
}
void EngTexture::DrawSpecifyingCorners(const EngTextureCornersInfo* info) {
  if (Usable()) m_gl->DrawSpecifyingCorners(info);
}

// Draws a vertical bar from one texture in up to three quads: a top cap, a stretched middle and a
// bottom cap. Cap height follows the bar's width, so the caps keep their shape while the bar
// grows. The texture is left with the position and coordinates of the bottom cap.
char EngTexture_DrawVerticalTextureWithEndsPure(EngTexture* texture, float x, float y, float w, float h, float s0,
                                                float t0, float s1, float t1, float cap_start, float cap_end,
                                                float middle_end, float cap_height_factor, char mirror_bottom_cap,
                                                char draw_middle) {
  if (w <= 0 || h <= 0 || !texture || cap_height_factor <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The cap and middle limits are fractions of the range t0 to t1, not of the whole texture. With
  // t0 0.5, t1 1, cap_start 0, cap_end 0.25 and middle_end 0.75, the span is 0.5 and c1, c2 and m2
  // become 0.5, 0.625 and 0.875.
  float span = t1 - t0;
  float c1 = t0 + cap_start * span;
  float c2 = t0 + cap_end * span;
  float m2 = t0 + middle_end * span;
  float cap = cap_height_factor * w;
  // A bar too short for two full caps gives each half its height. With w 20 and factor 0.5 a cap
  // is 10 high: h 100 leaves 80 for the middle, while h 12 gives two squeezed caps of 6 and no
  // middle.
  float e = h < 2 * cap ? h / 2 : cap;
  texture->PositionPure(x, y, w, e);
  texture->DrawPartPure(s0, c1, s1, c2);
  if (h >= 2 * cap && draw_middle) {
    texture->PositionPure(x, y + e, w, h - 2 * e);
    texture->DrawPartPure(s0, c2, s1, m2);
  }
  // Measured from the lower end, so the cap finishes exactly at y + h, whether or not a middle was
  // drawn.
  texture->PositionPure(x, y + h - e, w, e);
  if (mirror_bottom_cap) {
    // Swapping c1 and c2 turns the cap image upside down, so one cap picture serves both ends.
    texture->DrawPartPure(s0, c2, s1, c1);
  } else {
    texture->DrawPartPure(s0, c1, s1, c2);
  }
  // Means that the arguments were accepted; the draws do nothing on an unusable texture, and this
  // still answers 1.
  return 1;
}

// Create runs first so that a texture deferred, or made before the device type was set, gets its
// back end here. The answer is 0 when there is still none, without the path being looked at.
char EngTexture::LoadFromFileToMemory(const ENG_CHAR* path, char alpha, EngUInt8 alpha_type, char force, const EngTga* tga) {
  Create();
  return Usable() ? m_gl->LoadFromFileToMemory(path, alpha, alpha_type, force, tga) : 0;
}

char EngTexture::LoadFromTextureInMemory(TexCoords* tc) {
  Create();
  return Usable() ? m_gl->LoadFromTextureInMemory(tc) : 0;
}

char EngTexture::LoadEmptyTextureToMemory(eint* width, eint* height, char alpha) {
  Create();
  return Usable() ? m_gl->LoadEmptyTextureToMemory(width, height, alpha) : 0;
}

char EngTexture::ShrinkDataInMemoryToHalfSize_GL() {
  Create();
  return Usable() ? m_gl->ShrinkDataInMemoryToHalfSize() : 0;
}

char EngTexture::UpscaleImageDataInMemoryToNearestPowerOfTwoFast_GL(TexCoords* tc) {
  Create();
  return Usable() ? m_gl->UpscaleImageDataInMemoryToNearestPowerOfTwoFast(tc) : 0;
}

// Create may have just made a back end without an image, and m_loaded is not tested here, so the
// call is passed on in that state too.
char EngTexture::TransformPixels(int type, eint x, eint y, eint w, eint h, float r, float g, float b, float a) {
  Create();
  return Usable() ? m_gl->TransformPixels(type, x, y, w, h, r, g, b, a) : 0;
}

char EngTexture::CopyAlphaChannelFromAnotherTexture(EngTexture* from, eint sx, eint sy, eint sw, eint sh, eint dx, eint dy, eint dw, eint dh) {
  Create();
  return Usable() ? m_gl->CopyAlphaChannelFromAnotherTexture(from, sx, sy, sw, sh, dx, dy, dw, dh) : 0;
}

char EngTexture::CopyFromTexture(EngTexture* other) {
  Create();
  return Usable() ? m_gl->CopyFromTexture(other) : 0;
}

// Needs no earlier load, since Create supplies the back end. When the texture is not usable it
// answers 0 and leaves tc untouched.
char EngTexture::CreateFromScreen(TexCoords* tc) {
  Create();
  return Usable() ? m_gl->CreateFromScreen(tc) : 0;
}
