/*
 * Runs each table effect as a small timer: TurnOn stores its place and resets its progress, Tick
 * moves the progress on by a fixed step, and Render works out size, opacity and offset from the
 * progress alone. CreateGraphics must have loaded a texture before the effects that use it are
 * drawn; until then they run unseen. Three of the effects share one texture and pick their part of
 * it by texture coordinates.
 */
#include "Effects2.h"

#include <cmath>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"

namespace {
const float kFrame = 1.0f / 60.0f;
const float kPi = 3.14159265f;
// Progress per second and the progress at which each effect ends.
const float kRate[EFFECT_NUM] = {2.0f, 0.75f, 0.75f, 0.2f};
// End divided by rate gives the duration: 2 / 2 = 1 s for the broken heart, 1 / 0.75 = 1.33 s for
// the queen and the bonus, 1 / 0.2 = 5 s for the moon.
const float kEnd[EFFECT_NUM] = {2.0f, 1.0f, 1.0f, 1.0f};
const float kBonusTurn = 6.0f;  // radians per second
}  // namespace

Effects2::Effects2(Effects2Host* host) : host_(host) {
  if (!host_) DebugErrorAlt(__PRETTY_FUNCTION__, "No game");
  memset(effects_, 0, sizeof(effects_));
}

char Effects2::CreateGraphics() {
  DestroyGraphics();
  heart_tex_.Create();
  if (!heart_tex_.LoadFromFile("BrokenHeart.tga", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load \"BrokenHeart.tga\".");
    return 0;
  }
  lady_tex_.Create();
  if (!lady_tex_.LoadFromFile("BlackLady.tga", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load \"BlackLady.tga\".");
    return 0;
  }
  return 1;
}

void Effects2::DestroyGraphics() {
  heart_tex_.Destroy();
  lady_tex_.Destroy();
}

void Effects2::TurnOn(int kind, const Vector3d* pos, float angle) {
  // Without a host the option counts as 0, so the picture still runs but no sound is played.
  const int option = host_ ? host_->GetEffectsOption() : 0;
  // Leaves before any state is touched, so an effect already running carries on.
  if (option == 3) return;
  Effect& e = effects_[kind];
  e.pos = pos ? *pos : Vector3d{0.0f, 0.0f, 0.0f};
  e.angle = angle;
  e.progress = 0.0f;
  if (option == 0 || option == 1) e.on = true;
  if ((option == 0 || option == 2) && host_) host_->PlayEffectSound(SoundSlot(kind));
  if (host_) host_->MovementOccurred();
}

void Effects2::Tick() {
  bool any = false;
  for (int k = 0; k < EFFECT_NUM; k++) {
    Effect& e = effects_[k];
    if (!e.on) continue;
    // Set before the end test, so the tick that ends an effect still asks for a frame, the one
    // that clears its picture away.
    any = true;
    e.progress += kRate[k] * kFrame;
    if (e.progress >= kEnd[k]) {
      e.on = false;
      e.progress = 0.0f;
    }
  }
  // The angle grows by 0.1 radians a tick and is not reset by TurnOn, so a new badge starts at the
  // angle where the last one stopped.
  if (effects_[EFFECT_BONUS].on) {
    bonus_rotation_ += kBonusTurn * kFrame;
    while (bonus_rotation_ >= 2.0f * kPi) bonus_rotation_ -= 2.0f * kPi;
  }
  if (any && host_) host_->MovementOccurred();
}

void Effects2::Quad(EngTexture* tex, float cx, float cy, float w, float h, float s0, float t0, float s1, float t1) {
  const float ax = cx - w / 2.0f, bx = cx + w / 2.0f, ay = cy - h / 2.0f, by = cy + h / 2.0f;
  // Corners bottom left, bottom right, top left, top right, turned like the
  // table's cards so that the picture faces the local player.
  const float xyz[12] = {ax, ay, 0.0f, bx, ay, 0.0f, ax, by, 0.0f, bx, by, 0.0f};
  const float st[8] = {s1, t0, s0, t0, s1, t1, s0, t1};
  tex->DrawQuadBatch(xyz, st, 1);
}

void Effects2::Render() {
  if (!eng_main_device) return;
  bool any = false;
  for (const Effect& e : effects_) any |= e.on;
  if (!any) return;
  eng_main_device->TurnOffLighting();
  eng_main_device->EnableBlendingType(0);
  const Effect& broken = effects_[EFFECT_BROKEN];
  if (broken.on && broken.progress > 0.0f && heart_tex_.IsOk()) {
    const float p = broken.progress, s = 0.4f * p;
    // Fades in up to p = 0.5, where both branches give 0.75, then out to 0 at p = 2.
    const float alpha = 1.5f * (p < 0.5f ? p : (2.0f - p) / 3.0f);
    // The 4s terms cancel in the quad centres, leaving -p³ and +p³; with the 2.25s shift the
    // halves sit 0.9p + p³ either side of the place, 1.9 at p = 1.
    const float spread = 4.0f * s - p * p * p;
    heart_tex_.SetColour(1.0f, 1.0f, 1.0f, alpha);
    eng_main_device->SetTransformMatrixPos(broken.pos.x - 2.25f * s, broken.pos.y, broken.pos.z);
    Quad(&heart_tex_, spread - 8.0f * s + 4.0f * s, 0.0f, 8.0f * s, 12.0f * s, 0.125f, 0.001f, 0.48f, 0.5f);
    eng_main_device->SetTransformMatrixPos(broken.pos.x + 2.25f * s, broken.pos.y, broken.pos.z);
    Quad(&heart_tex_, -spread + 4.0f * s, 0.0f, 8.0f * s, 12.0f * s, 0.52f, 0.001f, 0.875f, 0.5f);
    heart_tex_.RestoreColour();
  }
  const Effect& lady = effects_[EFFECT_BLACK_LADY];
  if (lady.on && lady_tex_.IsOk()) {
    // The card grows from 2.1 x 2.7 to 9.1 x 11.7 while it fades from 0.9 to 0.
    const float p = lady.progress, a = p + 0.3f;
    lady_tex_.SetColour(1.0f, 1.0f, 1.0f, (1.0f - p) * 0.9f);
    eng_main_device->SetTransformMatrixPosRotZDeg(lady.pos.x, lady.pos.y, lady.pos.z, lady.angle);
    Quad(&lady_tex_, 0.0f, 0.0f, 7.0f * a, 9.0f * a, 0.1f, 0.1f, 0.9f, 0.9f);
    lady_tex_.RestoreColour();
  }
  const Effect& bonus = effects_[EFFECT_BONUS];
  if (bonus.on && bonus.progress > 0.0f && heart_tex_.IsOk()) {
    const float p = bonus.progress, side = 4.0f * p;
    heart_tex_.SetColour(1.0f, 1.0f, 1.0f, (1.0f - p) * 1.5f);
    eng_main_device->SetTransformMatrixPosRot(bonus.pos.x, bonus.pos.y, bonus.pos.z, 0.0f, 0.0f, bonus_rotation_);
    Quad(&heart_tex_, 0.0f, 0.0f, side, side, 0.01f, 0.51f, 0.49f, 0.99f);
    heart_tex_.RestoreColour();
  }
  const Effect& moon = effects_[EFFECT_MOON];
  if (moon.on && heart_tex_.IsOk()) {
    // Half a sine wave: the size rises from 0 to 30 at half time, then shrinks back to 0.
    const float size = 30.0f * sinf(moon.progress * kPi);
    if (size > 0.0f) {
      heart_tex_.SetColour(1.0f, 1.0f, 1.0f, 0.5f);
      eng_main_device->SetTransformMatrixPos(moon.pos.x, moon.pos.y, moon.pos.z);
      Quad(&heart_tex_, 0.0f, 0.0f, size, size, 0.51f, 0.51f, 0.99f, 0.99f);
      heart_tex_.RestoreColour();
    }
  }
  eng_main_device->SetTransformMatrixIdentity();
  eng_main_device->DisableBlending();
}
