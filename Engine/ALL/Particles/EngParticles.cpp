/*
 * Runs a particle emitter over a fixed pool of slots, in which an age of -1 marks a free one.
 * Create copies the parameters, allocates the pool and works out which optional effects are on;
 * after that TickUpdate is called with the current time. Depending on its mode and the tick kind,
 * a tick moves and retires live particles, starts new ones in free slots, or does both. A range or
 * wave type switched on or off later needs AfterParameterChanges, since the effects are gated by
 * flags derived there.
 */
#include "EngParticles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscMotion.h"
#include "EngRandom.h"

static constexpr float kTwoPi = 6.2831855f;
static constexpr float kDegToRad = 0.017453292f;

static float KeepWithin(float v, float lo, float hi) {
  EngMiscKeepInRangeFloat(&v, lo, hi);
  return v;
}

// Each component drawn from its axis's range, or 0 when the range is inactive.
static void SetFromRange(Vector3d* out, char active, const EngMathRange3Var* r) {
  if (active) {
    EngMathSetVector3dFromRange3Var(out, r);
  } else {
    *out = Vector3d{0.0f, 0.0f, 0.0f};
  }
}

// A random value in [lo, hi) with a random sign.
static float RandSigned(float lo, float hi) { return EngMiscRandRangeFloat(lo, hi, 1); }

void EngParticles_SetParmsSpreadEntries(EngParticleSystemParms* parms, EngUInt32 count,
                                        EngParticleSpreadEntry** entries) {
  if (!parms) return;
  if (count == 0 || !entries || !*entries) {
    parms->spread_entry_count = 0;
    parms->spread_entries = nullptr;
    return;
  }
  parms->spread_entry_count = count;
  // Only the pointer is kept, so the entries must outlive the parameters and each system created
  // from them.
  parms->spread_entries = *entries;
  EngInt32 min_x = 10000, max_x = -10000, min_y = 10000, max_y = -10000;
  for (EngUInt32 i = 0; i < count; ++i) {
    const EngParticleSpreadEntry& e = (*entries)[i];
    if (e.x < min_x) min_x = e.x;
    if (e.x > max_x) max_x = e.x;
    if (e.y < min_y) min_y = e.y;
    if (e.y > max_y) max_y = e.y;
  }
  parms->spread_min_x = min_x;
  // Entries at x 3 to 11 give a minimum of 3 and a width of 8. A width of 0, all entries in one
  // column, makes CreateParticle skip the entries.
  parms->spread_width = max_x - min_x;
  parms->spread_min_y = min_y;
  parms->spread_height = max_y - min_y;
}

EngParticles::EngParticles() {
  particles = nullptr;
  ResetVars();
}

EngParticles::~EngParticles() { Destroy(0); }

void EngParticles::ResetVars() {
  max_particles = 0;
  memset(&parms, 0, sizeof(parms));
  particles = nullptr;
  created = 0;
  live_count = 0;
  last_update_time = last_emit_time = emit_carry = 0.0f;
  prev_emitter_pos = attract_target = attract_dir = Vector3d{0.0f, 0.0f, 0.0f};
}

char EngParticles::Create(int max, const EngParticleSystemParms* p, char recreate) {
  if (!p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parms");
    return 0;
  }
  if (max <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num max particles [%d]", max);
    return 0;
  }
  if (created || particles) {
    if (!recreate) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "System already created");
      return 0;
    }
    // Destroy zeroes parms, so on a recreate p must not point at this system's own copy.
    Destroy(0);
  }
  parms = *p;
  max_particles = max;
  // Starts the path at the emitter; otherwise the first particles would be spread from the origin.
  prev_emitter_pos = parms.emitter_pos;
  particles = static_cast<EngParticle*>(EngMalloc(sizeof(EngParticle) * static_cast<size_t>(max), "Create", 1));
  if (!particles) return 0;
  created = 1;
  InitAllParticles();
  AfterParameterChanges();
  return 1;
}

void EngParticles::Destroy(char) {
  if (particles && !created) DebugErrorAlt(__PRETTY_FUNCTION__, "EngParticles exist, but not created");
  if (particles) EngFree(particles, 1, "EngParticles");
  particles = nullptr;
  ResetVars();
}

void EngParticles::InitAllParticles() {
  if (!particles) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  for (int i = 0; i < max_particles; ++i) {
    memset(&particles[i], 0, sizeof(EngParticle));
    particles[i].age = -1.0f;
  }
}

void EngParticles::AfterParameterChanges() {
  // An inactive dir_factors range gives new particles factors of 0, and with them no starting
  // velocity, whatever the speed.
  parms.dir_factors_on = EngMathCheckIfRange3VarActive(&parms.dir_factors);
  parms.accel_on = EngMathCheckIfRange3VarActive(&parms.accel);
  parms.pos_spin_on = EngMathCheckIfRange3VarActive(&parms.pos_spin);
  parms.quad_spin_on = EngMathCheckIfRange3VarActive(&parms.quad_spin);
  parms.vel_spin_on = EngMathCheckIfRange3VarActive(&parms.vel_spin);
  parms.wave_on = (parms.wave_type[0] || parms.wave_type[1] || parms.wave_type[2]) ? 1 : 0;
}

char EngParticles::CreateGraphics() {
  if (max_particles > 0) return 1;
  DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  return 0;
}

const EngParticle* EngParticles::GetParticle(int n) const {
  if (!particles || n < 0 || n >= max_particles) return nullptr;
  return &particles[n];
}

int EngParticles::CountLiveParticles() const {
  int n = 0;
  // Walks the pool because live_count holds the survivors of the last update and leaves out
  // particles emitted after it.
  for (int i = 0; particles && i < max_particles; ++i) n += particles[i].age > -1.0f ? 1 : 0;
  return n;
}

// Answers -1 before Create, 0 when an update leaves nothing alive, and 1 otherwise. Mode 1 emits
// for every tick kind; in mode 0, kind 0 only emits, kind 1 only moves, and kind 2 moves and then
// emits.
char EngParticles::TickUpdate(float t, char mode) {
  if (!created) return -1;
  const float dt = t - last_update_time;
  for (int axis = 0; axis < 3; ++axis) {
    if (parms.wave_type[axis] == 0) continue;
    float& phase = parms.wave_phase[axis];
    phase += parms.wave_speed[axis][0] * dt;
    // One turn is enough as long as a tick advances the phase by less than 2 pi: 6.4 becomes about
    // 0.117.
    if (phase > kTwoPi) {
      phase -= kTwoPi;
    } else if (phase < 0.0f) {
      phase += kTwoPi;
    }
  }
  const EngUInt8 kind = parms.tick_kind;
  if (mode == 0 && (kind == 1 || kind == 2)) {
    last_update_time = t;
    live_count = 0;
    for (int i = 0; i < max_particles; ++i) {
      if (particles[i].age > -1.0f && UpdateParticle(&particles[i], dt)) ++live_count;
    }
    // This comes before the emission, so a kind 2 system with nothing alive stays empty until a
    // call with a non-zero mode starts it again.
    if (live_count == 0) return 0;
    if (kind == 1) return 1;
  }
  const bool emit = (mode == 1) || kind == 0 || kind == 2;
  if (!emit) return 1;

  if (last_emit_time > 0.0f && t - last_emit_time < parms.emit_interval) return 1;
  last_emit_time = t;
  const float extra = static_cast<float>(mode != 0 ? parms.emit_count_start : parms.emit_count_tick);
  // At 50 a second, a dt of 0.05 and no carry or extra this is 2.5: 2 are made and 0.5 is carried,
  // so the next such tick makes 3.
  float wanted = static_cast<float>(parms.emit_per_second) * dt + emit_carry + extra;
  if (wanted > static_cast<float>(max_particles)) wanted = static_cast<float>(max_particles);
  const int n = wanted > 0.0f ? static_cast<int>(wanted) : 0;
  emit_carry = wanted - static_cast<float>(n);
  if (n == 0) {
    prev_emitter_pos = parms.emitter_pos;
    return 1;
  }
  int made = 0;
  for (int i = 0; i < max_particles && made < n; ++i) {
    if (particles[i].age <= -1.0f) {
      // A failed creation leaves the slot free.
      if (CreateParticle(&particles[i], dt)) {
        ++made;
      } else {
        particles[i].age = -1.0f;
      }
    }
  }
  return 1;
}

char EngParticles::CreateParticle(EngParticle* p, float dt) {
  if (!p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No EngParticle");
    return 0;
  }
  if (!created || !particles) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Parent");
    return 0;
  }
  if (!(parms.spread_divisor > 0.0f)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parent spread factor <= 0");
    return 0;
  }
  if (!(dt > 0.0f)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "time counter<= 0");
    return 0;
  }
  p->age = 0.0f;
  // The lower limit keeps the divisions by life below finite.
  p->life = KeepWithin(EngMiscRandRangeFloat(parms.life_min, parms.life_max, 0), 0.001f, 10000.0f);
  parms.life_chosen = p->life;

  SetFromRange(&p->accel, parms.accel_on, &parms.accel);
  SetFromRange(&p->dir_factors, parms.dir_factors_on, &parms.dir_factors);
  SetFromRange(&p->pos_spin, parms.pos_spin_on, &parms.pos_spin);
  SetFromRange(&p->vel_spin, parms.vel_spin_on, &parms.vel_spin);
  SetFromRange(&p->quad_spin, parms.quad_spin_on, &parms.quad_spin);

  for (int c = 0; c < 3; ++c) {
    float start = parms.colour_start[c];
    if (parms.random_start_colour) start = EngMiscRandRangeFloat(parms.colour_start[c], parms.colour_start_alt[c], 0);
    p->colour[c] = KeepWithin(start, 0.0f, 1.0f);
    p->white[c] = 1.0f;
    float end = parms.colour_end[c];
    if (parms.random_end_colour) end = EngMiscRandRangeFloat(parms.colour_end[c], parms.colour_end_alt[c], 0);
    // Linear change per unit of time: from 1 to 0.5 over a life of 2 this is -0.25. Alpha and size
    // get their steps the same way.
    p->colour_step[c] = (end - p->colour[c]) / p->life;
  }
  p->colour_alpha = 1.0f;
  p->white_alpha = 1.0f;

  p->alpha = KeepWithin(parms.alpha_start, 0.0f, 1.0f);
  p->alpha_step = (parms.alpha_end - p->alpha) / p->life;
  p->size = KeepWithin(parms.size_start, 0.0001f, 10000.0f);
  p->size_step = (parms.size_end - p->size) / p->life;

  // Spread the particles of one emission along the emitter's path since the last one.
  const Vector3d& from = prev_emitter_pos;
  const Vector3d& to = parms.emitter_pos;
  // Goes a random share of the way: from 2 to 6, a draw of half dt lands on 4. Each axis draws its
  // own share.
  p->pos.x = from.x + EngMiscRandFloat(dt, 0) * (to.x - from.x) / dt;
  p->pos.y = from.y + EngMiscRandFloat(dt, 0) * (to.y - from.y) / dt;
  p->pos.z = from.z + EngMiscRandFloat(dt, 0) * (to.z - from.z) / dt;

  const float D = parms.spread_divisor, lo = parms.spread_min, hi = parms.spread_max;
  switch (parms.spread_type) {
    case 0:
      p->pos.x += EngMiscRandRangeFloat(lo, hi, 0) / D;
      p->pos.y += EngMiscRandRangeFloat(lo, hi, 0) / D;
      p->pos.z += EngMiscRandRangeFloat(lo, hi, 0) / D;
      break;
    case 1:
    case 2: {
      // Type 1 draws a radius inside a disc in x and y, type 2 stays on its rim; lo -50 and hi 50
      // with D 100 give a radius of 1.
      const float a = EngMiscRandFloat(kTwoPi, 0);
      const float r = parms.spread_type == 1 ? EngMiscRandFloat((hi - lo) / D, 0) : (hi - lo) / D;
      p->pos.x += r * std::cos(a);
      p->pos.y += r * std::sin(a);
      break;
    }
    case 3:
      switch (rand() % 4) {
        case 0:
          p->pos.x += lo / D;
          p->pos.y += EngMiscRandRangeFloat(lo, hi, 0) / D;
          break;
        case 1:
          p->pos.x += hi / D;
          p->pos.y += EngMiscRandRangeFloat(lo, hi, 0) / D;
          break;
        case 2:
          p->pos.x += EngMiscRandRangeFloat(lo, hi, 0) / D;
          p->pos.y += lo / D;
          break;
        default:
          p->pos.x += EngMiscRandRangeFloat(lo, hi, 0) / D;
          p->pos.y += hi / D;
          break;
      }
      break;
    case 4: p->pos.x += RandSigned(lo, hi) / D; break;
    case 5: p->pos.y += RandSigned(lo, hi) / D; break;
    case 6:
      p->pos.x += RandSigned(lo, hi) / D;
      p->pos.z += RandSigned(lo, hi) / D;
      break;
    case 7:
      p->pos.y += RandSigned(lo, hi) / D;
      p->pos.z += RandSigned(lo, hi) / D;
      break;
    case 8:
      if (parms.spread_entry_count >= 2 && parms.spread_entries && parms.spread_width > 0 &&
          parms.spread_height > 0) {
        const EngParticleSpreadEntry& e =
            parms.spread_entries[static_cast<EngUInt32>(rand()) % parms.spread_entry_count];
        // Maps the entry from its bounding box to the range lo to hi: with minimum 3, width 8, lo
        // -100, hi 100 and D 100, an x of 9 is 0.75 of the way, which is 50, and adds 0.5.
        p->pos.x += (static_cast<float>(e.x - parms.spread_min_x) / static_cast<float>(parms.spread_width) * (hi - lo) + lo) / D;
        p->pos.y += (static_cast<float>(e.y - parms.spread_min_y) / static_cast<float>(parms.spread_height) * (hi - lo) + lo) / D;
      } else {
        // Shared by all systems, so the program logs this three times at most; the particle is
        // still created, without a spread.
        static int reported = 0;
        if (reported < 3) {
          ++reported;
          DebugErrorAlt(__PRETTY_FUNCTION__, "No spread entries");
        }
      }
      break;
    default:
      break;
  }
  prev_emitter_pos = parms.emitter_pos;

  const float a1 = EngMiscRandFloat(kTwoPi, 0);
  // a2 tilts the direction away from the x axis and a1 turns it around that axis; a tilt of 0 puts
  // the whole speed on x.
  const float a2 = EngMiscRandFloat(parms.cone_angle, 0) * kDegToRad;
  const float s = KeepWithin(parms.speed, 0.001f, 10000.0f);
  p->velocity.x = p->dir_factors.x * std::cos(a2) * s;
  p->velocity.y = p->dir_factors.y * std::cos(a1) * std::sin(a2) * s;
  p->velocity.z = p->dir_factors.z * std::sin(a1) * std::sin(a2) * s;

  p->attract_strength = EngMiscRandRangeFloat(parms.attract_min, parms.attract_max, 0);

  // The wave shifts the starting position only. Its phase belongs to the system, so particles of
  // one tick get the same shift and later ticks trace the curve.
  if (parms.wave_on) {
    float* comp[3] = {&p->pos.x, &p->pos.y, &p->pos.z};
    for (int axis = 0; axis < 3; ++axis) {
      const float ph = parms.wave_phase[axis];
      float f = 0.0f;
      switch (parms.wave_type[axis]) {
        case 1: f = std::sin(ph); break;
        case 2: f = std::cos(ph); break;
        case 3: f = std::tan(ph); break;
        case 4: f = std::sin(ph) * std::sin(ph); break;
        case 5: f = -std::sin(ph) * std::sin(ph); break;
        default: continue;
      }
      *comp[axis] += f * parms.wave_amplitude[axis][0];
    }
  }
  p->fading_in = parms.fade_in;
  p->fade_time = 0.0f;
  return 1;
}

char EngParticles::UpdateParticle(EngParticle* p, float dt) {
  if (!created || !p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Parent");
    return 0;
  }
  // Age is raised first, so an expired particle is freed without being moved.
  p->age += dt;
  if (p->age >= p->life) {
    p->age = -1.0f;
    return 0;
  }
  p->prev_pos = p->pos;
  // Moves with the old velocity, then accelerates: velocity 10, acceleration -10 and dt 0.1 give a
  // step of 1 and a new velocity of 9.
  p->pos.x += p->velocity.x * dt;
  p->pos.y += p->velocity.y * dt;
  p->pos.z += p->velocity.z * dt;
  p->velocity.x += p->accel.x * dt;
  p->velocity.y += p->accel.y * dt;
  p->velocity.z += p->accel.z * dt;

  if (parms.attract) {
    // Follows the emitter as it moves. attract_target and attract_dir are overwritten for each
    // particle, so they carry nothing from one to the next.
    attract_target = parms.emitter_pos;
    attract_dir.x = parms.attract_x ? attract_target.x - p->pos.x : 0.0f;
    attract_dir.y = parms.attract_y ? attract_target.y - p->pos.y : 0.0f;
    attract_dir.z = parms.attract_z ? attract_target.z - p->pos.z : 0.0f;
    EngMathUnifyNormal(&attract_dir);
    p->velocity.x += attract_dir.x * p->attract_strength * dt;
    p->velocity.y += attract_dir.y * p->attract_strength * dt;
    p->velocity.z += attract_dir.z * p->attract_strength * dt;
  }
  if (parms.pos_spin_on) {
    EngMatrix m;
    m.SetRotationXYZMatrix(p->pos_spin.x * dt, p->pos_spin.y * dt, p->pos_spin.z * dt);
    // Turns the position itself, not its offset from the emitter.
    m.TransformVectorByMatrix(&p->pos);
  }
  if (parms.vel_spin_on) {
    EngMatrix m;
    m.SetRotationXYZMatrix(p->vel_spin.x * dt, p->vel_spin.y * dt, p->vel_spin.z * dt);
    m.TransformVectorByMatrix(&p->velocity);
  }
  for (int c = 0; c < 3; ++c) p->colour[c] += p->colour_step[c] * dt;
  p->size += p->size_step * dt;

  // While fading in, the alpha shown is the elapsed time itself, rising by 1 per unit of time
  // until it reaches alpha_start.
  if (p->fading_in) {
    p->fade_time += dt;
    if (p->fade_time >= parms.alpha_start) {
      p->fading_in = 0;
      p->alpha = p->fade_time;
      // The change to alpha_end is spread over what is left of the life: alpha 0.8 at age 0.8 of a
      // life of 2, towards 0, gives -0.8 / 1.2, about -0.67.
      if (p->age < p->life) p->alpha_step = (parms.alpha_end - p->alpha) / (p->life - p->age);
    }
    p->colour_alpha = p->white_alpha = p->fade_time;
  } else {
    p->alpha += p->alpha_step * dt;
    p->colour_alpha = p->white_alpha = p->alpha;
  }
  for (int c = 0; c < 3; ++c) {
    // Only the lower end is limited; a colour above 1 passes through.
    if (p->colour[c] < 0.0f) p->colour[c] = 0.0f;
  }
  return 1;
}
