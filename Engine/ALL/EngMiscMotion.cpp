/*
 * Moves values a little on each call: vectors and floats toward targets, a float between two
 * limits, and phases along a cosine curve. Two helpers do the stepping, one scaling vector
 * components together and one clamping a single float, and public functions wrap them. Three
 * caller-owned records (ramp, traverse, wandering value) keep their state between ticks, and their
 * tick functions turn a speed per second into a step with the frame time. A second tick in the
 * same frame would therefore advance a moving record by another whole frame.
 */
#include "EngMiscMotion.h"

#include <cmath>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngRandom.h"

namespace {

float FrameTime() { return eng_main_frames_per_second; }

// Moves n components of pos toward target; see EngMiscMoveVectorAtSpeed.
float MoveComponents(float* pos, const float* target, int n, float step) {
  // Room for four components, so n must not exceed 4; the callers pass 2, 3 or 4.
  float d[4];
  float m = 0.0f;
  for (int i = 0; i < n; i++) {
    d[i] = target[i] - pos[i];
    m = std::fmax(m, std::fabs(d[i]));
  }
  // The callers take a negative result as arrival and return before writing the position or the
  // fraction.
  if (m == 0.0f) return -1.0f;  // already there
  // The largest difference sets one common factor, which keeps the path straight. With differences
  // 3, 4, 0 and step 2, m is 4 and f is 0.5, so the move is 1.5, 2, 0.
  float f = m >= step ? step / m : 1.0f;
  // The last step copies the target, because pos + d could round to a neighbouring float and the
  // next call would not find m equal to 0.
  for (int i = 0; i < n; i++) pos[i] = f == 1.0f ? target[i] : pos[i] + d[i] * f;
  return f;
}

// The shared movement of the float step functions.
char StepToward(float* value, float target, float step_up, float step_down) {
  if (*value < target) {
    *value += step_up;
    // The clamp prevents swinging around the target: 0.9 with step 0.25 and target 1 gives 1.15,
    // which is set back to 1.
    if (*value >= target) {
      *value = target;
      return 1;
    }
    return 0;
  }
  if (*value > target) {
    *value -= step_down;
    if (*value <= target) {
      *value = target;
      return 1;
    }
    return 0;
  }
  return 1;
}

// sin(x + 3 pi / 2) equals -cos x, so the result is 0 at phase 0, 1 at pi and 0 again at 2 pi.
float OneMinusCosHalf(float phase) {
  return static_cast<float>((std::sin(static_cast<double>(phase + ENG_MATH_THREE_HALF_PI)) + 1.0) * 0.5);
}

float Wave(float* phase, float step, char* wrapped, float wrap_at) {
  if (wrapped) *wrapped = 0;
  if (!phase) return 0.0f;
  *phase += 2.0f * step;
  // Subtracting the limit instead of zeroing the phase keeps the overshoot, so the speed stays
  // even across the wrap. It is subtracted once per call, so 2 * step has to stay below wrap_at
  // for the phase to end up under it.
  if (*phase >= wrap_at) {
    *phase -= wrap_at;
    if (wrapped) *wrapped = 1;
  }
  return 1.0f - static_cast<float>((std::sin(static_cast<double>(*phase + ENG_MATH_HALF_PI)) + 1.0) * 0.5);
}

}  // namespace

char EngMiscMoveVectorAtSpeed(Vector3d* pos, const Vector3d* target, float step, float* fraction) {
  float p[3] = {pos->x, pos->y, pos->z};
  const float t[3] = {target->x, target->y, target->z};
  float f = MoveComponents(p, t, 3, step);
  if (f < 0.0f) return 1;
  *pos = {p[0], p[1], p[2]};
  if (fraction) *fraction = f;
  return f == 1.0f ? 1 : 0;
}

char EngMiscMoveVectorAtSpeed2(Vector3d* pos, const Vector3d* target, float step, float tolerance) {
  // Starts at 1 because the call below leaves the fraction untouched when the position is already
  // at the target.
  float f = 1.0f;
  char arrived = EngMiscMoveVectorAtSpeed(pos, target, step, &f);
  // With tolerance 0.1, a step that covers 0.9 or more of the remaining way counts as arrival,
  // although the position may still be short of the target.
  return (arrived || f >= 1.0f - tolerance) ? 1 : 0;
}

char EngMiscMoveVectorAtSpeed2D(Vector2d* pos, const Vector2d* target, float step) {
  float p[2] = {pos->x, pos->y};
  const float t[2] = {target->x, target->y};
  float f = MoveComponents(p, t, 2, step);
  if (f < 0.0f) return 1;
  *pos = {p[0], p[1]};
  return f == 1.0f ? 1 : 0;
}

char EngMiscMoveVectorAtSpeed4D(Vector4d* pos, const Vector4d* target, float step, float* fraction) {
  float p[4] = {pos->x, pos->y, pos->z, pos->w};
  const float t[4] = {target->x, target->y, target->z, target->w};
  float f = MoveComponents(p, t, 4, step);
  if (f < 0.0f) return 1;
  *pos = {p[0], p[1], p[2], p[3]};
  if (fraction) *fraction = f;
  return f == 1.0f ? 1 : 0;
}

char EngMiscMoveFloatAtSpeed(float* value, float target, float step) {
  if (!value) return 0;
  return StepToward(value, target, step, step);
}

char EngMiscChangeVariableAtSpeedToDesiredAmount(float* value, float target, float step) {
  if (!value) return 1;
  return StepToward(value, target, step, step);
}

char EngMiscChangeVariableAtSpeedToDesiredAmount(float* value, float target, float step_up,
                                                 float step_down) {
  if (!value) return 1;
  return StepToward(value, target, step_up, step_down);
}

void EngMiscKeepInRangeFloat(float* value, float min, float max) {
  if (!value) return;
  if (*value < min) *value = min;
  if (*value > max) *value = max;
}

char EngMiscHasTimeRepeated(double* next, double interval) {
  // The next time is counted from now and not from the old deadline, so a late call fires once
  // without catching up: due at 5, interval 1, called at 5.3, next due at 6.3.
  if (!next || eng_main_current_time < *next) return 0;
  *next = eng_main_current_time + interval;
  return 1;
}

char EngMiscBounceVariable(float* value, float* direction, float min, float max, float step) {
  if (!value || !direction) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *value += *direction * step;
  // The limit is tested only in the direction of travel, so a value still outside the range on its
  // way back does not turn again. Negating the direction keeps its size, which scales the step.
  if (*direction > 0 && *value >= max) {
    *value = max;
    *direction = -*direction;
    return 1;
  }
  if (*direction < 0 && *value <= min) {
    *value = min;
    *direction = -*direction;
    return 1;
  }
  return 0;
}

float EngMiscThrobEffect(float* phase, float step, char* wrapped) {
  if (wrapped) *wrapped = 0;
  if (!phase) return 0.0f;
  float old_phase = *phase;
  float p = old_phase + 2.0f * step;
  char w = 0;
  // The phase runs over two pulses. Going forward, the first ends where it crosses 2 pi (6.2 with
  // step 0.1 becomes 6.4, past 6.28) and the second where it wraps at 4 pi.
  if (p >= ENG_MATH_FOUR_PI) {
    p -= ENG_MATH_FOUR_PI;
    w = 1;
  } else if (p < -ENG_MATH_HALF_PI) {
    p += ENG_MATH_FOUR_PI;
    w = 1;
  } else if (old_phase > p || (old_phase < ENG_MATH_TWO_PI && ENG_MATH_TWO_PI <= p)) {
    w = 1;
  }
  *phase = p;
  if (wrapped) *wrapped = w;
  return OneMinusCosHalf(p);
}

float EngMiscSineWaveEffect(float* phase, float step, char* wrapped) {
  return Wave(phase, step, wrapped, ENG_MATH_TWO_PI);
}

float EngMiscHalfSineWaveEffect(float* phase, float step, char* wrapped) {
  // At pi the curve stands at 1, so this wrap makes the value jump back to about 0; the full wave
  // wraps at 2 pi, where both sides are 0.
  return Wave(phase, step, wrapped, ENG_MATH_PI);
}

char EngMiscRestartBlendVar(EngMiscBlendVar* blend) {
  if (!blend) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Only the state changes here; the value keeps its old reading until the next update copies
  // start_value into it.
  blend->state = 0;
  return 1;
}

char EngMiscUpdateBlendVar(EngMiscBlendVar* b) {
  if (!b) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // k divides the pauses and multiplies the speeds: at factor 2 a delay of 1 second lasts 0.5, and
  // a rise speed of 3 climbs 6 per second.
  const float k = b->speed_factor > 0.0f ? b->speed_factor : 1.0f;
  const double now = eng_main_current_time;
  const float dt = FrameTime();
  // A tick handles one state only, so even zero pauses take their ticks. Each pause stores its end
  // in next_time on entry, and the following state waits until the clock has passed it.
  switch (b->state) {
    case 0:
      b->value = b->start_value;
      b->next_time = now;
      b->state = 1;
      return 0;
    case 1:
      b->next_time = now + b->delay / k;
      b->state = 2;
      return 0;
    case 2:
      if (now > b->next_time) b->state = 3;
      return 0;
    case 3:
      b->value += b->rise_speed * k * dt;
      if (b->value >= b->high_value) {
        b->value = b->high_value;
        b->next_time = now + b->hold_high / k;
        b->state = 4;
      }
      return 0;
    case 4:
      if (now > b->next_time) b->state = 5;
      return 0;
    case 5:
      b->value -= b->fall_speed * k * dt;
      if (b->value <= b->low_value) {
        b->value = b->low_value;
        b->next_time = now + b->hold_low / k;
        b->state = 6;
      }
      return 0;
    case 6:
      if (now > b->next_time) {
        // The cycle resumes at the delay and not at state 0, so later rises begin at low_value;
        // start_value serves the first one alone.
        b->state = 1;
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void EngMiscSetupTraverseVar(EngMiscTraverseVar* t, EngInt32 type, float speed) {
  if (!t) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  *t = EngMiscTraverseVar{};
  t->type = type;
  t->speed = speed;
  t->phase = 0.0f;
  t->value = 0.0f;
  t->direction = 1;
}

float EngMiscTraverseVarTick(EngMiscTraverseVar* t, char* completed) {
  if (completed) *completed = 0;
  if (!t) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0.0f;
  }
  // Linear curves need 1 / speed seconds for a run. The eased ones advance the phase by 2 * step
  // up to pi, which takes about 1.57 / speed.
  const float step = t->speed * FrameTime();
  char done = 0;
  switch (t->type) {
    case ENG_TRAVERSE_NONE:
      break;
    case ENG_TRAVERSE_LINEAR_ONCE:
      t->value += step;
      if (t->value >= 1.0f) {
        t->value = 1.0f;
        done = 1;
      }
      break;
    case ENG_TRAVERSE_EASED_ONCE:
      // Without this check the phase, already wrapped to near 0, would start a second run on the
      // tick after completion.
      if (t->value >= 1.0f) {
        t->value = 1.0f;
        done = 1;
        break;
      }
      t->value = EngMiscHalfSineWaveEffect(&t->phase, step, &done);
      // On the wrapping tick the wave has already restarted near 0, so the end value is written
      // over it.
      if (done) t->value = 1.0f;
      break;
    case ENG_TRAVERSE_LINEAR_REPEAT:
      t->value += step;
      if (t->value >= 1.0f) {
        t->value -= 1.0f;
        done = 1;
      }
      break;
    case ENG_TRAVERSE_EASED_REPEAT:
      t->value = EngMiscHalfSineWaveEffect(&t->phase, step, &done);
      break;
    case ENG_TRAVERSE_LINEAR_BACK_AND_FORTH:
      t->value += t->direction * step;
      // The direction is tested along with the limit, so a value that is still past 1 after
      // turning does not turn again. Completion is reported at both ends, while the smooth curve
      // reports it once per round trip.
      if ((t->direction > 0 && t->value >= 1.0f) || (t->direction < 0 && t->value <= 0.0f)) {
        t->direction = static_cast<EngInt8>(-t->direction);
        done = 1;
      }
      break;
    case ENG_TRAVERSE_SMOOTH_BACK_AND_FORTH:
      t->value = EngMiscSineWaveEffect(&t->phase, step, &done);
      break;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown type: %d", t->type);
      break;
  }
  if (completed) *completed = done;
  return t->value;
}

float EngMiscSetupChangeVarFloat(double min_pause, double max_pause, float min_value, float max_value,
                                 char sign, char angle, float angle_step, float min_speed, float max_speed,
                                 char random_start, EngMiscChangeVarFloat2* var) {
  if (!var) return 0.0f;
  // Conflicting options are only logged; the record is still filled as given.
  if (sign && angle) DebugErrorAlt(__PRETTY_FUNCTION__, "Sign and angle specified");
  if (!angle && angle_step != 0.0f) DebugErrorAlt(__PRETTY_FUNCTION__, "Parameter Error");
  var->min_pause = min_pause;
  var->max_pause = max_pause;
  var->min_value = min_value;
  var->max_value = max_value;
  var->random_sign = sign;
  var->angle = angle ? 1.0f : 0.0f;
  var->angle_step = angle_step;
  var->min_speed = min_speed;
  var->max_speed = max_speed;
  if (random_start) var->value = EngMiscRandRangeFloat(min_value, max_value, sign);
  // Zero makes the first tick draw a pause before any target is chosen.
  var->next_change_time = 0.0;
  var->moving = 0;
  var->setup = 1;
  return var->value;
}

namespace {
// The angle mode's next target: a random step from the current value, kept in
// [0, pi/2) and within the range; the current value is moved by pi/2 when the
// target lies more than pi away, so the move goes the short way.
void PickAngleTarget(EngMiscChangeVarFloat2* v) {
  float target = v->value + EngMiscRandFloat(v->angle_step, 1);
  if (target < 0.0f) {
    target += ENG_MATH_HALF_PI;
  } else if (target >= ENG_MATH_HALF_PI) {
    target -= ENG_MATH_HALF_PI;
  }
  target = EngMathClamp(target, v->min_value, v->max_value);
  if (target - v->value > ENG_MATH_PI) {
    v->value += ENG_MATH_HALF_PI;
  } else if (v->value - target > ENG_MATH_PI) {
    v->value -= ENG_MATH_HALF_PI;
  }
  v->target = target;
}
}  // namespace

float EngMiscChangeVarFloatTick(EngMiscChangeVarFloat2* v) {
  if (!v || !eng_main_device) return 0.0f;
  if (!v->setup) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Var not setup");
    return 0.0f;
  }
  const double now = eng_main_current_time;
  if (v->moving) {
    // The value is not clamped to the target: the move ends on the tick that
    // reaches or passes it.
    const float step = v->speed * FrameTime();
    if (v->value < v->target) {
      v->value += step;
      if (v->value >= v->target) v->moving = 0;
    } else {
      v->value -= step;
      if (v->value <= v->target) v->moving = 0;
    }
  } else if (v->next_change_time == 0.0) {
    v->next_change_time =
        now + v->min_pause + EngMiscRandFloat(static_cast<float>(v->max_pause - v->min_pause), 0);
  } else if (now >= v->next_change_time) {
    // Cleared so that a new pause is drawn once the move ends; the old time has passed and would
    // otherwise start the next move at once.
    v->next_change_time = 0.0;
    if (v->angle != 0.0f) {
      PickAngleTarget(v);
    } else {
      v->target = EngMiscRandRangeFloat(v->min_value, v->max_value, v->random_sign);
    }
    v->speed = v->min_speed + EngMiscRandFloat(v->max_speed - v->min_speed, 0);
    v->moving = 1;
  }
  return v->value;
}
