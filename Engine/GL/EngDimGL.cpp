/*
 * Draws one black quad with the given alpha over the whole viewport under blending type 0, then
 * puts back the device's blending and 2D state.
 */
#include <GL/glew.h>

#include "EngDevice.h"
#include "EngDim.h"

void EngDimDarkenScreen_GL(float alpha) {
  if (!eng_main_device) return;
  char prepared = eng_main_device->PrepareFor2DIfNeeded(1);
  char blending = 0;
  int source = 0, destination = 0;
  eng_main_device->GetBlendingState(&blending, &source, &destination);
  eng_main_device->EnableBlendingType(0);
  // Unbound so that the last texture used can't tint the quad.
  glBindTexture(GL_TEXTURE_2D, 0);
  // In 2D both matrices are identity, so this square covers the viewport.
  const float vertices[12] = {-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};
  const float colours[16] = {0, 0, 0, alpha, 0, 0, 0, alpha, 0, 0, 0, alpha, 0, 0, 0, alpha};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glColorPointer(4, GL_FLOAT, 0, colours);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // OpenGL leaves the current colour undefined after drawing from a colour array, so it is set to
  // white.
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  eng_main_device->SetBlendingState(blending, source, destination);
  // Only a nonzero answer from PrepareFor2DIfNeeded is paired with a restore.
  if (prepared) eng_main_device->RestoreAfter2D();
}
