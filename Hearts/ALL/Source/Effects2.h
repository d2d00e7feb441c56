// The four short table effects, each with its sound: a broken heart when
// hearts are broken, the queen of spades' picture when she is played, a
// spinning bonus badge when the bonus card is played, and a moon when a
// player shoots the moon. They are drawn in the table's space (the plane
// z = height, x and y on the cloth) after the plates.
//
// The player's effects option: 0 pictures and sounds, 1 pictures only,
// 2 sounds only, 3 neither.
#pragma once
#include "EngMath.h"
#include "EngTexture.h"

enum {
  EFFECT_BROKEN = 0,
  EFFECT_BLACK_LADY = 1,
  EFFECT_BONUS = 2,
  EFFECT_MOON = 3,
  EFFECT_NUM = 4,
};

// What the effects need of the game around them.
class Effects2Host {
 public:
  virtual ~Effects2Host() {}
  virtual int GetEffectsOption() = 0;
  virtual void PlayEffectSound(int slot) = 0;
  virtual void MovementOccurred() = 0;
};

class Effects2 {
 public:
  struct Effect {
    bool on;
    float progress;
    Vector3d pos;
    float angle;  // the queen's turn, degrees
  };

  explicit Effects2(Effects2Host* host);
  ~Effects2() { DestroyGraphics(); }
  Effects2(const Effects2&) = delete;
  Effects2& operator=(const Effects2&) = delete;

  // "BrokenHeart.tga" (heart halves, bonus badge, moon) and "BlackLady.tga".
  char CreateGraphics();
  void DestroyGraphics();

  // A null place means the table's centre. A call while the effect runs
  // restarts it at the new place.
  void TurnOnBrokenEffect(const Vector3d* pos) { TurnOn(EFFECT_BROKEN, pos, 0.0f); }
  void TurnOnBlackLadyEffect(const Vector3d* pos, float angle) { TurnOn(EFFECT_BLACK_LADY, pos, angle); }
  void TurnOnBonusEffect(const Vector3d* pos) { TurnOn(EFFECT_BONUS, pos, 0.0f); }
  void TurnOnMoonEffect(const Vector3d* pos) { TurnOn(EFFECT_MOON, pos, 0.0f); }

  // One frame (1/60 s): progress advances by the effect's rate.
  void Tick();
  void Render();

  const Effect& Get(int kind) const { return effects_[kind]; }
  float GetBonusRotation() const { return bonus_rotation_; }
  // The sound slot of each effect (17..20).
  static int SoundSlot(int kind) { return 17 + kind; }

 private:
  void TurnOn(int kind, const Vector3d* pos, float angle);
  // One quad centred at (cx, cy) in the current transform.
  static void Quad(EngTexture* tex, float cx, float cy, float w, float h, float s0, float t0, float s1, float t1);

  Effects2Host* host_;
  Effect effects_[EFFECT_NUM];
  float bonus_rotation_ = 0.0f;  // radians, below 2 pi
  EngTexture heart_tex_;
  EngTexture lady_tex_;
};
