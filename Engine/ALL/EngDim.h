// EngDim: darkens everything drawn so far in the frame with a black, partly
// transparent quad over the viewport in force. Besides the one-shot darkening
// there is a stored dim level that EngDimDo applies. On a device other than
// OpenGL the setters do nothing and the queries answer 0.
#pragma once

extern char eng_gl_dim_on;       // dimming switched on
extern float eng_gl_dim_level;   // brightness left by EngDimDo: 1 none, 0 black

// One darkening pass: 0 no effect, 1 black.
void EngDimDarkenScreen(float alpha);
void EngDimSetLevel(float level);  // switches dimming on
float EngDimGetLevel();
void EngDimTurnOff();  // the level stays stored
char EngDimIsOn();
void EngDimDo();  // EngDimDarkenScreen (1 - level) while on
void EngDimDeleteGraphics();

void EngDimDarkenScreen_GL(float alpha);
