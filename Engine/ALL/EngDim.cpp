#include "EngDim.h"

#include "EngProgram.h"

char eng_gl_dim_on = 0;
float eng_gl_dim_level = 1.0f;

static char IsGL() { return eng_main_device_type == 1; }

void EngDimDarkenScreen(float alpha) {
  if (IsGL()) EngDimDarkenScreen_GL(alpha);
}

void EngDimSetLevel(float level) {
  if (!IsGL()) return;
  eng_gl_dim_on = 1;
  eng_gl_dim_level = level;
}

float EngDimGetLevel() { return IsGL() ? eng_gl_dim_level : 0.0f; }

void EngDimTurnOff() {
  if (IsGL()) eng_gl_dim_on = 0;
}

char EngDimIsOn() { return IsGL() ? eng_gl_dim_on : 0; }

void EngDimDo() {
  if (EngDimIsOn()) EngDimDarkenScreen(1.0f - eng_gl_dim_level);
}

// The dimming is drawn as a plain quad and owns no device objects.
void EngDimDeleteGraphics() {}
