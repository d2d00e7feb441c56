// The splash: a picture shown full screen over black, faded in, held and
// faded out on the engine clock, then control goes back through the done
// callback. One splash at a time (module-wide state); main thread only.
//
// Timeline from the first tick: black for 0.8 s, full strength at 2.4 s;
// the hold lasts 2 s (or until the wait callback agrees); the fade out takes
// 1.5 s; then SplashEnd calls the done callback. SplashExit ends without it.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngFont;

typedef const char* (*SplashTextCB)(void* context);
typedef char (*SplashWaitCB)(double seconds_held, void* context);
typedef void (*SplashDoneCB)(void* context);

enum {
  SPLASH_FADING_IN = 1,
  SPLASH_HOLDING = 2,
  SPLASH_FADING_OUT = 3,
  SPLASH_FINISHED = 4,
};

// Up to four picture layers (the first required), an effect texture, a logo
// text texture and a sound; every given name must exist and be under 128 characters.
char SplashSetup(const ENG_CHAR* tex1, const ENG_CHAR* tex2, const ENG_CHAR* tex3, const ENG_CHAR* tex4,
                 const ENG_CHAR* effect_tex, const ENG_CHAR* logo_text_tex, const ENG_CHAR* sound, EngFont* font,
                 float font_sx, float font_sy, SplashTextCB text_cb, SplashWaitCB wait_cb, SplashDoneCB done_cb,
                 void* context, char textures_have_alpha);
// One animated picture (".ttx") from a folder.
char SplashSetupPicture(const ENG_CHAR* folder, const ENG_CHAR* picture, const ENG_CHAR* sound, EngFont* font,
                        float font_sx, float font_sy, SplashTextCB text_cb, SplashWaitCB wait_cb,
                        SplashDoneCB done_cb, void* context);
void SplashSetPictureDimension(float x, float y, float w, float h, char narrow_screen);
char SplashSetPictureDimension(const Dimension* area, char narrow_screen);
// The placed area of the picture (layout units).
Dimension SplashGetPictureArea();

char SplashStart();
void SplashShowNow();
void SplashSetFadeLevel(float level);
char SplashTick();
void SplashRender(char clear);
void SplashEnd();
void SplashExit();
char SplashIsOn();
char SplashCreateGraphics();
void SplashDestroyGraphics();

// The stage (SPLASH_FADING_IN ...) and the fade level (0 black, 1 full).
int SplashGetFadingStage();
float SplashGetFadeLevel();
