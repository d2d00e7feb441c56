// EngParticles: a fixed pool of particles emitted from an emitter point, each
// living a random time while its position, velocity, colour, alpha and size
// change; drawn as textured squares in the current transform
// (Engine/GL/EngParticles_GL.cpp). Time is given by the caller. Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngTexture;

// A point of a spread pattern (spread type 8).
struct EngParticleSpreadEntry {
  EngInt32 x, y;
};

struct EngParticleSystemParms {
  EngInt32 emit_count_start;  // added to an emission by a tick of non-zero mode
  EngInt32 emit_count_tick;   // added to an emission by a tick of mode 0
  EngUInt8 tick_kind;         // mode-0 tick: 0 emit, 1 move, 2 move and emit
  EngTexture* texture;        // owned by the caller, may be null
  char use_colours;
  char fade_in;
  EngUInt8 blend_mode;        // 0 to 5
  EngUInt32 emit_per_second;
  float emit_interval;        // least seconds between two emissions
  float life_min, life_max;
  float life_chosen;          // the last drawn life (written by the system)
  float speed;
  char attract;
  EngInt32 attract_x, attract_y, attract_z;
  float attract_min, attract_max;
  float colour_start[3], colour_end[3], colour_start_alt[3], colour_end_alt[3];
  EngInt32 random_start_colour, random_end_colour;
  float alpha_start, alpha_end;  // with fade_in, alpha_start is also the fade-in time
  float size_start, size_end;
  EngUInt8 spread_type;          // 0 to 8
  float spread_divisor, spread_min, spread_max;
  float cone_angle;              // degrees
  Vector3d emitter_pos;
  char dir_factors_on;
  EngMathRange3Var dir_factors;
  char accel_on;
  EngMathRange3Var accel;
  char pos_spin_on;
  EngMathRange3Var pos_spin;
  char quad_spin_on;
  EngMathRange3Var quad_spin;
  char vel_spin_on;
  EngMathRange3Var vel_spin;
  char wave_on;
  EngUInt8 wave_type[3];      // 0 none, 1 sin, 2 cos, 3 tan, 4 sin^2, 5 -sin^2
  float wave_speed[3][2];     // first of each pair: radians per second
  float wave_amplitude[3][2]; // first of each pair: amplitude
  float wave_phase[3];
  char depth_test;
  char two_sided;
  EngUInt32 spread_entry_count;
  EngParticleSpreadEntry* spread_entries;  // owned by the caller
  EngInt32 spread_min_x, spread_width, spread_min_y, spread_height;
};

struct EngParticle {
  Vector3d prev_pos, pos, velocity, accel, dir_factors;
  float colour[3];
  float colour_alpha;
  float white[3];
  float white_alpha;
  float colour_step[3];
  char fading_in;
  float fade_time;
  float alpha, alpha_step;
  float size, size_step;
  float age;  // -1 marks a free slot
  float life;
  float attract_strength;
  Vector3d pos_spin, vel_spin, quad_spin;
};

// Stores the spread pattern and its bounding box in parms (count 0 and no
// array when either is missing).
void EngParticles_SetParmsSpreadEntries(EngParticleSystemParms* parms, EngUInt32 count,
                                        EngParticleSpreadEntry** entries);

class EngParticles {
 public:
  EngParticles();
  ~EngParticles();
  EngParticles(const EngParticles&) = delete;
  EngParticles& operator=(const EngParticles&) = delete;

  void ResetVars();
  // Copies the parameters and makes a pool of free slots. With recreate an
  // existing system is destroyed first; without it creation fails.
  char Create(int max_particles, const EngParticleSystemParms* parms, char recreate);
  void Destroy(char unused = 0);
  char CreateGraphics();
  void DestroyGraphics() {}
  // -1 when not created; 0 when a moving tick found no live particle; else 1.
  char TickUpdate(float time, char mode);
  char Render();
  void AfterParameterChanges();
  void InitAllParticles();

  EngParticleSystemParms* GetParms() { return &parms; }
  const EngParticle* GetParticle(int n) const;
  int GetMaxParticles() const { return max_particles; }
  int GetLiveCount() const { return live_count; }
  int CountLiveParticles() const;

  char CreateParticle(EngParticle* p, float dt);
  char UpdateParticle(EngParticle* p, float dt);

 private:
  char Render_GL();

  EngInt32 max_particles;
  EngParticleSystemParms parms;
  EngParticle* particles;
  char created;
  EngInt32 live_count;
  float last_update_time, last_emit_time, emit_carry;
  Vector3d prev_emitter_pos, attract_target, attract_dir;
};
