// Per-frame motion and effect functions: moving values toward targets,
// ranges, bounces, pulses, ramps and repeat timers.
//
// The functions that work per second read the engine clock
// eng_main_current_time and the frame duration eng_main_frames_per_second
// (seconds per frame, despite its name); the others take a step per call.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

// A repeating ramp: wait, rise to high, hold, fall to low, hold, again.
struct EngMiscBlendVar {
  float speed_factor;  // multiplies the speeds and divides the pauses; <= 0 means 1
  float start_value;
  float low_value;
  float high_value;
  float rise_speed;    // units per second
  float fall_speed;    // units per second
  double delay;        // seconds before each rise
  double hold_high;    // seconds at the high value
  double hold_low;     // seconds at the low value
  EngInt8 state;       // 0 to 6
  double next_time;    // engine time at which the current pause ends
  float value;         // the current value
};

enum EngMiscTraverseType {
  ENG_TRAVERSE_NONE = 1,
  ENG_TRAVERSE_LINEAR_ONCE = 2,
  ENG_TRAVERSE_EASED_ONCE = 3,
  ENG_TRAVERSE_LINEAR_REPEAT = 4,
  ENG_TRAVERSE_EASED_REPEAT = 5,
  ENG_TRAVERSE_LINEAR_BACK_AND_FORTH = 6,
  ENG_TRAVERSE_SMOOTH_BACK_AND_FORTH = 7,
};

// A value running from 0 to 1 by one of the curves above.
struct EngMiscTraverseVar {
  EngInt32 type;
  float speed;      // per second
  float phase;      // of the wave curves
  EngInt8 direction;  // +1 or -1
  float value;
};

// Vector moves: the largest component changes by at most step per call and
// the vector moves along the straight line to the target. True on arrival
// (nothing is written when already there); *fraction receives the part of the
// remaining way that was taken.
char EngMiscMoveVectorAtSpeed(Vector3d* pos, const Vector3d* target, float step, float* fraction);
// True when the fraction taken is at least 1 - tolerance.
char EngMiscMoveVectorAtSpeed2(Vector3d* pos, const Vector3d* target, float step, float tolerance);
char EngMiscMoveVectorAtSpeed2D(Vector2d* pos, const Vector2d* target, float step);
char EngMiscMoveVectorAtSpeed4D(Vector4d* pos, const Vector4d* target, float step, float* fraction);

// Steps *value toward target, landing on it exactly; true once there, false
// for a null pointer.
char EngMiscMoveFloatAtSpeed(float* value, float target, float step);
// The same, but true for a null pointer.
char EngMiscChangeVariableAtSpeedToDesiredAmount(float* value, float target, float step);
char EngMiscChangeVariableAtSpeedToDesiredAmount(float* value, float target, float step_up,
                                                 float step_down);
// Raises *value to min, then lowers it to max (max wins when min > max).
void EngMiscKeepInRangeFloat(float* value, float min, float max);
// False while the engine time is below *next; otherwise *next = now + interval
// and true (a *next of 0 fires at once). False for null.
char EngMiscHasTimeRepeated(double* next, double interval);
// value += direction * step, turning at the limits; true on a bounce.
char EngMiscBounceVariable(float* value, float* direction, float min, float max, float step);

// Pulse 0..1..0 per 2 pi of phase; the phase advances by 2 * step and holds two
// pulses per 4 pi; *wrapped (optional) marks the end of each pulse.
float EngMiscThrobEffect(float* phase, float step, char* wrapped);
// (1 - cos phase) / 2 with the phase wrapping at 2 pi (0 -> 1 -> 0).
float EngMiscSineWaveEffect(float* phase, float step, char* wrapped);
// (1 - cos phase) / 2 with the phase wrapping at pi (0 -> 1, then restart).
float EngMiscHalfSineWaveEffect(float* phase, float step, char* wrapped);

char EngMiscRestartBlendVar(EngMiscBlendVar* blend);
// One tick of the ramp; true exactly on the tick that completes a cycle.
char EngMiscUpdateBlendVar(EngMiscBlendVar* blend);

void EngMiscSetupTraverseVar(EngMiscTraverseVar* traverse, EngInt32 type, float speed);
// One tick; answers the value; *completed (optional) reports a finished run.
float EngMiscTraverseVarTick(EngMiscTraverseVar* traverse, char* completed);

// A value that wanders between random targets at random speeds after random
// pauses.
struct EngMiscChangeVarFloat2 {
  EngInt8 setup;
  double min_pause, max_pause;  // seconds
  float min_value, max_value;
  EngInt8 random_sign;
  float angle;       // 1: the value is an angle that wanders by angle_step
  float angle_step;
  float min_speed, max_speed;  // per second
  float value;                 // the current value
  EngInt8 moving;
  double next_change_time;  // 0: not yet scheduled
  float speed;
  float target;
};

// Fills the record; with random_start the value starts at a random point of
// the range, else it keeps what the record held. Answers the value.
float EngMiscSetupChangeVarFloat(double min_pause, double max_pause, float min_value, float max_value,
                                 char sign, char angle, float angle_step, float min_speed, float max_speed,
                                 char random_start, EngMiscChangeVarFloat2* var);
// One tick: moves toward the target, or waits and picks the next one.
// Answers the value (0 without a graphics device).
float EngMiscChangeVarFloatTick(EngMiscChangeVarFloat2* var);
