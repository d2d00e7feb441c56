// The OpenGL half of EngParticles: textured squares in the current transform.
#include <GL/glew.h>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngTexture.h"
#include "Particles/EngParticles.h"

// Draws the particles one by one as textured squares, in whatever transform is current. Render
// turns the call away when there is no device or no particle array. Render_GL then changes depth,
// lighting and two-sided state only where it must, and puts those three back afterwards. Blending,
// texture binding, client arrays and current colour are instead left at fixed values.
static const float eps_default_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

char EngParticles::Render() {
  if (!eng_main_device || !created || !particles) return 0;
  return Render_GL();
}

char EngParticles::Render_GL() {
  EngDevice* d = eng_main_device;
  // Stays false when the buffer was already off, so the end of the method does not switch on what
  // the caller had off.
  const bool depth_was_on = !parms.depth_test && d->IsDepthBufferOn();
  if (depth_was_on) d->TurnOffDepthBuffer();
  const bool lighting_was_on = d->IsLightingOn() != 0;
  if (lighting_was_on) d->TurnOffLighting();
  const char two_sided_before = d->AreTwoSidedPolygonsOn();
  const bool two_sided_changed = (two_sided_before != 0) != (parms.two_sided != 0);
  if (two_sided_changed) d->ShowTwoSidedPolygons(parms.two_sided);

  switch (parms.blend_mode) {
    case 0: d->EnableSpecificBlending(GL_SRC_ALPHA, GL_ONE); break;
    case 1: d->EnableSpecificBlending(GL_DST_COLOR, GL_ONE); break;
    case 2: d->EnableSpecificBlending(GL_ONE_MINUS_DST_COLOR, GL_SRC_COLOR); break;
    case 3: d->EnableSpecificBlending(GL_ZERO, GL_ONE_MINUS_SRC_COLOR); break;
    case 4: d->EnableSpecificBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case 5: d->EnableSpecificBlending(GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA); break;
    default: d->EnableBlendingType(99); break;
  }

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (parms.texture) parms.texture->BindTexture_GL();
  static const float tcs[8] = {0.0f, 0.0f, 0.0f, 0.99f, 1.0f, 0.0f, 1.0f, 0.99f};
  float corners[12];
  // Set once, before corners is filled: OpenGL reads client arrays at glDrawArrays, so each pass
  // only rewrites the same twelve floats.
  glVertexPointer(3, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, tcs);
  for (int i = 0; i < max_particles; ++i) {
    EngParticle& p = particles[i];
    const float b = p.fading_in ? p.fade_time : p.alpha;
    p.colour_alpha = p.white_alpha = b;
    // The fade values above are stored even for a particle skipped here. An age of -0.5 is still
    // drawn.
    if (p.age <= -1.0f) continue;
    const float h = p.size * 0.5f;
    const float offsets[4][2] = {{-h, h}, {-h, -h}, {h, h}, {h, -h}};
    EngMatrix spin;
    if (parms.quad_spin_on) {
      spin.SetRotationXYZMatrix(p.quad_spin.x * p.age, p.quad_spin.y * p.age, p.quad_spin.z * p.age);
    }
    for (int c = 0; c < 4; ++c) {
      Vector3d v = {offsets[c][0], offsets[c][1], 0.0f};
      if (parms.quad_spin_on) spin.TransformVectorByMatrix(&v);
      corners[3 * c] = p.pos.x + v.x;
      corners[3 * c + 1] = p.pos.y + v.y;
      corners[3 * c + 2] = p.pos.z + v.z;
    }
    // Mode 1 weighs the source by the frame's colour, not by alpha, so the fade must be in the
    // colour itself: b of 0.25 turns a red of 0.8 into 0.2.
    if (parms.blend_mode == 1) {
      glColor4f(p.colour[0] * b, p.colour[1] * b, p.colour[2] * b, b);
    } else if (parms.use_colours) {
      glColor4f(p.colour[0], p.colour[1], p.colour[2], b);
    } else {
      glColor4f(1.0f, 1.0f, 1.0f, b);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4fv(eps_default_colour);

  if (two_sided_changed) d->ShowTwoSidedPolygons(two_sided_before);
  d->DisableBlending();
  if (depth_was_on) d->TurnOnDepthBuffer();
  if (lighting_was_on) d->TurnOnLighting();
  return 1;
}
