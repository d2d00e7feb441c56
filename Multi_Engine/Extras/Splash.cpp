/*
 * Runs one splash from module-wide state, as a small state machine driven by the engine clock. A
 * setup call checks and stores file names, font and callbacks; SplashStart then creates the
 * graphics and arms the clock. From there SplashTick moves the stage, the fade level, the logo and
 * the sparks, while SplashRender only reads that state and draws it, darkening the result by the
 * fade. When the fade out is over, the following tick calls SplashEnd, which frees the graphics
 * before it hands control to the done callback.
 */
#include "Splash.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngDim.h"
#include "EngFile.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngPicture.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "Particles/EngParticles.h"

namespace {

// Includes the terminating zero, so the longest accepted name has 127 characters.
const int kNameSize = 128;
// The logo and the sparks advance by this fixed step per tick, whereas the fades follow the engine
// clock.
const float kFramePeriod = 1.0f / 60.0f;

// SplashEnd sets this back to 0 only for a picture; a layer setup stays at 1 and can be started
// again.
char splash_setup_ok = 0;  // 0 none, 1 layers, 2 picture
// An empty name marks a layer as not used, and SplashCreateGraphics passes over it.
char splash_texture_filenames[4][kNameSize];
char splash_logo_text_tex_filename[kNameSize];
char splash_texture_effect_filename[kNameSize];
char splash_sound_filename[kNameSize];
char splash_show_effects = 0, splash_play_sound = 0, splash_draw_texts = 0, splash_textures_alpha = 0;
EngFont* splash_fontp = nullptr;
float splash_font_sx = 1.3f, splash_font_sy = 1.2f;
SplashTextCB splash_text_cb = nullptr;
SplashWaitCB splash_wait_cb = nullptr;
SplashDoneCB splash_done_cb = nullptr;
void* splash_context = nullptr;

EngPicture* splash_picture = nullptr;
// A null slot is simply not drawn; slot 5 must be set together with splash_particles for the
// effect to tick or render.
EngTexture* splash_textures[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};  // 4 layers, logo, effect
EngParticles* splash_particles = nullptr;
EngParticleSystemParms splash_particle_parms;
float splash_particle_clock = 0.0f;

char splash_is_on = 0;
int splash_fading = SPLASH_FADING_IN;
float splash_fade_level = 0.0f;
// Engine time in seconds at which the current stage began; the fades and the hold are measured
// from here.
double splash_stage_start = 0.0;
int splash_start_flag = -1;  // 1 take the time at the next tick, 0 taken, -1 idle
// 0 hidden, 1 growing, 2 at its final size.
int splash_logo_stage = 0;
float splash_logo_size = 0.0f, splash_logo_alpha = 0.0f;

// While this is 0, Place uses its built-in area instead of splash_dim.
char splash_dim_stored = 0;
Dimension splash_dim = {200, 115, 240, 250};
char splash_narrow = 0;
// The result of Place. Drawing uses this area, while splash_dim keeps the caller's unadjusted
// values.
Dimension splash_area = {200, 115, 240, 250};

// Checks an optional file name: 1 when absent or good.
char CheckName(const ENG_CHAR* name, const char* what, char* out) {
  // Cleared before the checks, so a refused name leaves an empty slot and not the name of an
  // earlier setup.
  out[0] = 0;
  if (!name || !name[0]) return 1;
  if (strlen(name) >= static_cast<size_t>(kNameSize)) {
    DebugErrorAlt("Splash", "%s filename too long (%s)", what, name);
    return 0;
  }
  if (!EngFileExists(name, 0)) {
    DebugErrorAlt("Splash", "%s does not exist (%s)", what, name);
    return 0;
  }
  EngSafeStrcpy(out, name, kNameSize);
  return 1;
}

// Unlike CheckName, a refused sound leaves the stored name and flag as they were; an absent one
// clears both and counts as success.
char CheckSound(const ENG_CHAR* sound) {
  if (!sound || !sound[0]) {
    splash_sound_filename[0] = 0;
    splash_play_sound = 0;
    return 1;
  }
  if (strlen(sound) >= static_cast<size_t>(kNameSize)) {
    DebugErrorAlt("Splash", "Sound filename too long (%s)", sound);
    return 0;
  }
  if (!EngFileExists(sound, 0)) {
    DebugErrorAlt("Splash", "Sound file does not exist (%s)", sound);
    return 0;
  }
  EngSafeStrcpy(splash_sound_filename, sound, kNameSize);
  splash_play_sound = 1;
  return 1;
}

// A null font turns the text line off. A scale of zero or less keeps the stored one: 1.3 by 1.2 at
// first, or whatever an earlier setup gave.
void StoreCommon(EngFont* font, float sx, float sy, SplashTextCB text_cb, SplashWaitCB wait_cb, SplashDoneCB done_cb,
                 void* context) {
  splash_fontp = font;
  splash_draw_texts = font ? 1 : 0;
  if (sx > 0.0f) splash_font_sx = sx;
  if (sy > 0.0f) splash_font_sy = sy;
  splash_text_cb = text_cb;
  splash_wait_cb = wait_cb;
  splash_done_cb = done_cb;
  splash_context = context;
}

// Starts from the stored or built-in area on each call, not from splash_area, so repeated calls do
// not shrink the picture further. SplashCreateGraphics calls it again to pick up the current
// window size.
void Place() {
  Dimension d = splash_dim_stored ? splash_dim : Dimension{200, 115, 240, 250};
  // The height is scaled about the vertical centre, so the picture stays centred on the same line.
  if (splash_narrow) {
    const float cy = d.y + d.height / 2.0f;
    d.height *= eng_main_window_y_narrowscreen_ratio;
    d.y = cy - d.height / 2.0f;
  }
  if (eng_main_window_width > 0 && eng_main_window_height > 0) {
    // Square in pixels: the width in layout units that matches the height.
    const float cx = d.x + d.width / 2.0f;
    // The given width only fixes the centre. With a 1280 by 720 window and the default area, 720 *
    // 333.33 / 1280 gives a width of 187.5, and x becomes 320 - 93.75 = 226.25. In a 640 by 480
    // layout both sides then cover 375 pixels.
    d.width = static_cast<float>(eng_main_window_height) * (4.0f / 3.0f * d.height) /
              static_cast<float>(eng_main_window_width);
    d.x = cx - d.width / 2.0f;
  }
  splash_area = d;
  if (splash_picture) splash_picture->SetDrawArea(&splash_area);
}

void DestroyParticles() {
  if (splash_particles) {
    splash_particles->Destroy();
    delete splash_particles;
    splash_particles = nullptr;
  }
}

// The effect: a soft drift of sparks rising behind the picture.
void EffectsSetupParameters(float percent, float speed_factor, EngTexture* texture, EngParticleSystemParms* p) {
  // Fields not set below stay zero.
  memset(p, 0, sizeof(*p));
  // Whole hundreds of percent: 100 gives 1, 250 gives 2, and less than 100 is raised to 1 so that
  // something is still emitted.
  int count = static_cast<int>(percent / 100.0f);
  p->emit_count_start = count < 1 ? 1 : count;
  p->emit_count_tick = count < 1 ? 1 : count;
  p->tick_kind = 2;
  p->texture = texture;
  p->use_colours = 1;
  p->fade_in = 1;
  p->blend_mode = 1;
  p->emit_per_second = 30;
  p->emit_interval = 0.05f;
  p->life_min = 1.5f;
  p->life_max = 3.0f;
  // A factor of zero or less means 1, which is what SplashStart relies on when it passes 0.
  p->speed = 1.51335f * (speed_factor > 0.0f ? speed_factor : 1.0f);
  p->size_start = 1.51335f * (speed_factor > 0.0f ? speed_factor : 1.0f);
  p->size_end = 0.2f;
  const float warm[3] = {1.0f, 0.85f, 0.5f}, cool[3] = {0.9f, 0.3f, 0.3f};
  memcpy(p->colour_start, warm, sizeof(warm));
  memcpy(p->colour_end, cool, sizeof(cool));
  memcpy(p->colour_start_alt, warm, sizeof(warm));
  memcpy(p->colour_end_alt, cool, sizeof(cool));
  p->alpha_start = 0.3f;
  p->alpha_end = 0.0f;
  p->spread_type = 0;
  p->spread_divisor = 1.0f;
  p->spread_min = -1.0f;
  p->spread_max = 1.0f;
  p->cone_angle = 30.0f;
}

// Replaces any running effect. On failure no half-made particle object is left, so the tick and
// the render skip the effect.
char EffectsCreate(float percent) {
  // 100 percent gives 66 particles; 1 percent gives 0.66, which truncates to 0 and is raised to 1.
  int n = static_cast<int>(66.0f * percent / 100.0f);
  if (n < 1) n = 1;
  DestroyParticles();
  splash_particles = new EngParticles();
  if (!splash_particles->Create(n, &splash_particle_parms, 0) || !splash_particles->CreateGraphics()) {
    DestroyParticles();
    return 0;
  }
  // The effect's own clock restarts here too, and SplashTick continues from 0.1 in steps of 1/60.
  splash_particle_clock = 0.1f;
  splash_particles->TickUpdate(splash_particle_clock, 1);
  return 1;
}

// Setting the slot to null makes a second call harmless, which SplashDestroyGraphics needs because
// it visits slots that were not filled.
void DestroyTexture(int i) {
  delete splash_textures[i];
  splash_textures[i] = nullptr;
}

}  // namespace

// Only checks and stores; the textures are loaded by SplashStart. splash_setup_ok is set last, so
// if the first setup fails, SplashStart still refuses to run.
char SplashSetup(const ENG_CHAR* tex1, const ENG_CHAR* tex2, const ENG_CHAR* tex3, const ENG_CHAR* tex4,
                 const ENG_CHAR* effect_tex, const ENG_CHAR* logo_text_tex, const ENG_CHAR* sound, EngFont* font,
                 float font_sx, float font_sy, SplashTextCB text_cb, SplashWaitCB wait_cb, SplashDoneCB done_cb,
                 void* context, char textures_have_alpha) {
  if (!tex1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameter error");
    return 0;
  }
  const ENG_CHAR* layers[4] = {tex1, tex2, tex3, tex4};
  const char* labels[4] = {"Tex 1", "Tex 2", "Tex 3", "Tex 4"};
  for (int i = 0; i < 4; i++) {
    if (!CheckName(layers[i], labels[i], splash_texture_filenames[i])) return 0;
  }
  if (!CheckName(effect_tex, "Effect Tex", splash_texture_effect_filename)) return 0;
  if (!CheckName(logo_text_tex, "Logo Text Tex", splash_logo_text_tex_filename)) return 0;
  if (!CheckSound(sound)) return 0;
  splash_show_effects = splash_texture_effect_filename[0] ? 1 : 0;
  splash_textures_alpha = textures_have_alpha;
  StoreCommon(font, font_sx, font_sy, text_cb, wait_cb, done_cb, context);
  splash_setup_ok = 1;
  return 1;
}

// Unlike SplashSetup this loads the file at once, so a bad picture is found here and not at the
// start. The layer names are cleared because the two kinds of splash exclude each other.
char SplashSetupPicture(const ENG_CHAR* folder, const ENG_CHAR* picture, const ENG_CHAR* sound, EngFont* font,
                        float font_sx, float font_sy, SplashTextCB text_cb, SplashWaitCB wait_cb,
                        SplashDoneCB done_cb, void* context) {
  for (int i = 0; i < 4; i++) splash_texture_filenames[i][0] = 0;
  splash_logo_text_tex_filename[0] = 0;
  splash_texture_effect_filename[0] = 0;
  splash_show_effects = 0;
  // Stays 0 until the picture has loaded, so each early return leaves the splash not set up.
  splash_setup_ok = 0;
  if (!CheckSound(sound)) return 0;
  StoreCommon(font, font_sx, font_sy, text_cb, wait_cb, done_cb, context);
  delete splash_picture;
  splash_picture = new EngPicture();
  EngPicture_SetTextureFileOverwriteCB(nullptr);
  if (!splash_picture->LoadFromFile(folder, picture, 0, 0)) {
    delete splash_picture;
    splash_picture = nullptr;
    return 0;
  }
  // Must follow the load, since Place hands the draw area to splash_picture.
  Place();
  splash_setup_ok = 2;
  return 1;
}

// The area takes effect at once, even during a splash, and is kept for later ones.
void SplashSetPictureDimension(float x, float y, float w, float h, char narrow_screen) {
  splash_dim = {x, y, w, h};
  splash_dim_stored = 1;
  splash_narrow = narrow_screen;
  Place();
}

char SplashSetPictureDimension(const Dimension* area, char narrow_screen) {
  if (!area) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  SplashSetPictureDimension(area->x, area->y, area->width, area->height, narrow_screen);
  return 1;
}

Dimension SplashGetPictureArea() { return splash_area; }

char SplashStart() {
  if (!splash_setup_ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Splash not setup");
    return 0;
  }
  if (splash_is_on) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Splash is already on");
    return 0;
  }
  if (!eng_main_device) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No device");
    return 0;
  }
  splash_fading = SPLASH_FADING_IN;
  splash_fade_level = 0.0f;
  splash_logo_stage = 0;
  splash_logo_size = 0.0f;
  splash_logo_alpha = 0.0f;
  // Set before the graphics are made, because SplashCreateGraphics does nothing and reports
  // success while the splash is off. A failure below takes it back.
  splash_is_on = 1;
  if (!SplashCreateGraphics()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load textures");
    splash_is_on = 0;
    return 0;
  }
  if (splash_show_effects) {
    EffectsSetupParameters(100.0f, 0.0f, splash_textures[5], &splash_particle_parms);
    // The effect is optional: if it cannot be made, its texture is dropped and the splash goes on
    // without it.
    if (!EffectsCreate(100.0f)) DestroyTexture(5);
  }
  // Twice, so that both buffers of a double-buffered window are cleared and no old frame shows
  // between swaps.
  for (int i = 0; i < 2; i++) {
    eng_main_device->ClearScreenAndDepthBuffers();
    eng_main_device->SwapBuffers();
  }
  // The time is taken at the first tick and not here, so a delay before that tick does not eat
  // into the fade in.
  splash_start_flag = 1;
  return 1;
}

void SplashShowNow() {
  splash_fade_level = 1.0f;
  splash_fading = SPLASH_HOLDING;
}

// The level is stored as given, without clamping, and the fade in no longer changes it.
void SplashSetFadeLevel(float level) {
  splash_fade_level = level;
  splash_fading = SPLASH_HOLDING;
}

// Returns 0 only when there is no device or no splash; the tick that ends the splash still returns
// 1.
char SplashTick() {
  if (!eng_main_device || !splash_is_on) return 0;
  if (splash_particles && splash_textures[5]) {
    splash_particle_clock += kFramePeriod;
    // A zero result makes a fresh effect, so the sparks go on for as long as the splash does.
    if (splash_particles->TickUpdate(splash_particle_clock, 0) == 0) EffectsCreate(100.0f);
  }
  if (splash_picture) splash_picture->Tick(1.0f);
  if (splash_start_flag == 1) {
    splash_stage_start = eng_main_current_time;
    splash_start_flag = 0;
  }
  if (splash_start_flag == -1) return 1;
  const double elapsed_ms = (eng_main_current_time - splash_stage_start) * 1000.0;
  switch (splash_fading) {
    case SPLASH_FADING_IN: {
      // Below 0 until 800 ms, which gives the black start: 800 ms gives 0, 1600 ms gives 0.5 and
      // 2400 ms gives 1.
      float level = static_cast<float>(elapsed_ms / 1600.0 - 0.5);
      splash_fade_level = level < 0.0f ? 0.0f : level;
      if (splash_fade_level > 1.0f) {
        splash_fade_level = 1.0f;
        splash_fading = SPLASH_HOLDING;
        // Restarted so that the hold counts from zero and not from the first tick.
        splash_stage_start = eng_main_current_time;
      }
      // The level passes 0.2 at about 1.12 s, so the logo appears only once the picture can be
      // seen. The stage test keeps it from starting twice.
      if (splash_logo_stage == 0 && splash_fade_level > 0.2f) {
        splash_logo_stage = 1;
        splash_logo_size = 0.3f;
        splash_logo_alpha = 0.0f;
      }
      break;
    }
    case SPLASH_HOLDING: {
      const double held = eng_main_current_time - splash_stage_start;
      // A wait callback replaces the two-second rule altogether: the hold can end sooner or last
      // as long as it returns 0.
      const char over = splash_wait_cb ? splash_wait_cb(held, splash_context) : (held >= 2.0 ? 1 : 0);
      if (over) {
        splash_fading = SPLASH_FADING_OUT;
        splash_stage_start = eng_main_current_time;
      } else {
        // The hold ends after 2 s, or when the wait callback says so (asked
        // four times a second while the splash rests).
        EngMainTickNeededBy(splash_wait_cb ? eng_main_current_time + 0.25 : splash_stage_start + 2.0);
      }
      break;
    }
    case SPLASH_FADING_OUT: {
      // Measured from the end of the hold: 750 ms gives 0.5 and 1500 ms gives 0.
      float level = static_cast<float>(1.0 - elapsed_ms / 1500.0);
      splash_fade_level = level > 1.0f ? 1.0f : level;
      if (splash_fade_level <= 0.0f) {
        splash_fade_level = 0.0f;
        splash_fading = SPLASH_FINISHED;
      }
      break;
    }
    case SPLASH_FINISHED:
      // Runs one tick after the level reached 0, which leaves room for a fully dark frame.
      // Returning straight after keeps this tick away from state the done callback may have set up
      // anew.
      SplashEnd();
      if (eng_main_program) eng_main_program->RenderNeeded();
      return 1;
    default:
      break;
  }
  // The size grows from 0.3 to 0.9 in about 36 ticks, while the alpha is full after about 30, so
  // the logo is opaque shortly before it stops growing.
  if (splash_logo_stage == 1) {
    splash_logo_size += kFramePeriod;
    splash_logo_alpha += 2.0f * kFramePeriod;
    if (splash_logo_alpha > 1.0f) splash_logo_alpha = 1.0f;
    if (splash_logo_size >= 0.9f) {
      splash_logo_size = 0.9f;
      splash_logo_stage = 2;
    }
  }
  // The fades and the growing logo move on their own; a held splash is still
  // unless its picture or its effect moves.
  const char moving =
      splash_fading != SPLASH_HOLDING || splash_logo_stage == 1 || (splash_particles && splash_textures[5]);
  if (moving && eng_main_program) eng_main_program->RenderNeeded();
  return 1;
}

// The clearing is done even when no splash is on. Nothing is drawn before the first tick has taken
// the start time, because the fade level has no meaning until then.
void SplashRender(char clear) {
  if (!eng_main_device) return;
  if (clear == 2) eng_main_device->ClearScreenAndDepthBuffers();
  if (clear == 1) eng_main_device->ClearScreenBuffer();
  if (!splash_is_on || (!splash_picture && !splash_textures[0]) || splash_start_flag != 0) return;
  // Both results are kept so that the end undoes only what was begun here, and a caller already in
  // 2D or already rendering is left in that state.
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  const char began = eng_main_device->BeginRenderingIfNeeded();
  const Dimension& a = splash_area;
  if (splash_picture) {
    splash_picture->Draw();
  } else {
    if (splash_textures_alpha) eng_main_device->EnableBlendingType(0);
    // Without a second layer the first fills the whole area. Otherwise the layers are quarters in
    // the order top left, top right, bottom left, bottom right, and a missing one leaves its
    // quarter undrawn.
    if (!splash_textures[1]) {
      splash_textures[0]->PositionRatioed(&a);
      splash_textures[0]->Draw();
    } else {
      const float hw = a.width / 2.0f, hh = a.height / 2.0f;
      const float xs[4] = {a.x, a.x + hw, a.x, a.x + hw}, ys[4] = {a.y, a.y, a.y + hh, a.y + hh};
      for (int i = 0; i < 4; i++) {
        if (!splash_textures[i]) continue;
        splash_textures[i]->PositionRatioed(xs[i], ys[i], hw, hh);
        splash_textures[i]->Draw();
      }
    }
    if (splash_textures_alpha) eng_main_device->DisableBlending();
  }
  if (splash_particles && splash_textures[5]) {
    eng_main_device->PushTransformMatrix();
    // Maps the centre of the area from the 640 by 480 layout to -1 to 1 with y turned upwards:
    // (320, 240) gives (0, 0) and (480, 360) gives (0.5, -0.5).
    eng_main_device->SetTransformMatrixPosScale(-(320.0f - (a.x + a.width / 2.0f)) / 320.0f,
                                                (240.0f - (a.y + a.height / 2.0f)) / 240.0f, 0.0f,
                                                a.width / 220.0f * 0.184211f, a.height / 240.0f * 0.065789f, 1.0f);
    splash_particles->Render();
    eng_main_device->PopTransformMatrix();
  }
  if (splash_textures[4] && splash_logo_stage > 0) {
    // Growth is about a fixed centre. For an area of 240 by 250 at the final size of 0.9, the logo
    // is 108 wide and about 42 high.
    const float w = a.width / 2.0f * splash_logo_size, h = 3.0f * a.height / 16.0f * splash_logo_size;
    const float cx = a.x + a.width / 2.0f, cy = a.y + 0.4125f * a.height + 3.0f * a.height / 32.0f;
    eng_main_device->EnableBlendingType(0);
    splash_textures[4]->PositionRatioed(cx - w / 2.0f, cy - h / 2.0f, w, h);
    splash_textures[4]->DrawWithColour(1, 1, 1, splash_logo_alpha);
    eng_main_device->DisableBlending();
  }
  if (splash_draw_texts && splash_fontp && splash_text_cb) {
    // Asked at each render, so the line may change during the splash; null or empty text draws
    // nothing.
    const char* line = splash_text_cb(splash_context);
    if (line && line[0]) {
      splash_fontp->SetScaleIncWidescreen(splash_font_sx, splash_font_sy);
      splash_fontp->SetColour(1, 1, 1, 1);
      splash_fontp->DrawStringAlign(320.0f, a.y + a.height + 20.0f, 1, 1, line, 1);
    }
  }
  // Must come after the picture, logo and text so that they all fade together; a level of 0.25
  // darkens by 0.75.
  EngDimDarkenScreen(1.0f - splash_fade_level);
  if (began) eng_main_device->EndRendering();
  if (switched) eng_main_device->RestoreAfter2D();
}

// The callback comes last, when the graphics are freed and the state is idle, so it can set up and
// start another splash. The flag is read first because it is cleared before the callback is
// considered.
void SplashEnd() {
  const char was_on = splash_is_on;
  SplashDestroyGraphics();
  DestroyParticles();
  // A picture is used up by one showing and needs a new SplashSetupPicture.
  if (splash_setup_ok == 2) {
    delete splash_picture;
    splash_picture = nullptr;
    splash_setup_ok = 0;
  }
  splash_is_on = 0;
  splash_start_flag = -1;
  if (was_on && splash_done_cb) splash_done_cb(splash_context);
}

void SplashExit() {
  // Cleared first so that SplashEnd sees a splash that was not on and skips the done callback.
  splash_is_on = 0;
  SplashEnd();
}

char SplashIsOn() { return splash_is_on; }

// Can be called at any time to rebuild the graphics: it does nothing while the splash is off, and
// otherwise frees the old set first.
char SplashCreateGraphics() {
  if (!splash_is_on) return 1;
  SplashDestroyGraphics();
  Place();
  if (splash_picture) return splash_picture->CreateGraphics();
  for (int i = 0; i < 4; i++) {
    if (!splash_texture_filenames[i][0]) continue;
    splash_textures[i] = new EngTexture();
    // Layers without alpha go through the JPEG loader, so their files must be in that format.
    const char ok = splash_textures_alpha ? splash_textures[i]->LoadFromFile(splash_texture_filenames[i], 1, 2)
                                          : splash_textures[i]->LoadFromJpegFile(splash_texture_filenames[i], 0, 0);
    // A missing layer fails the whole call, whereas a logo or effect that does not load is only
    // left out.
    if (!ok) {
      SplashDestroyGraphics();
      return 0;
    }
  }
  if (splash_logo_text_tex_filename[0]) {
    splash_textures[4] = new EngTexture("Splash Text");
    if (!splash_textures[4]->LoadFromTgaFile(splash_logo_text_tex_filename, 1, 2)) DestroyTexture(4);
  }
  if (splash_texture_effect_filename[0]) {
    splash_textures[5] = new EngTexture("Splash Effect");
    if (!splash_textures[5]->LoadFromBmpFile(splash_texture_effect_filename, 1, 3)) DestroyTexture(5);
  }
  return 1;
}

// Copes with a partly loaded set. The picture object itself is kept, so its graphics can be
// created again.
void SplashDestroyGraphics() {
  for (int i = 0; i < 6; i++) DestroyTexture(i);
  if (splash_picture) splash_picture->DestroyGraphics();
  EngDimTurnOff();
}

int SplashGetFadingStage() { return splash_fading; }

float SplashGetFadeLevel() { return splash_fade_level; }
