/*
 * Turns pointer, button and wheel events into a scroll position for each of two axes. A press arms
 * an axis, movement past a threshold starts a drag, and release returns it to idle, on mobile
 * devices with a speed that carries on. TurnOn must come first, and Tick must then run regularly,
 * because it moves flung axes, pulls positions back within their limits and reports taps after a
 * delay. Events and Tick share the per-axis state and the main clock, so timing is only as fine as
 * that clock's updates.
 */
#include "EngScroller.h"

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngOrientation.h"
#include "EngWhichDevice.h"

namespace {
const double kTapMaxPress = 0.2;  // a release sooner than this after the press is a tap
const double kTapWait = 0.3;      // a tap is reported this long after it, unless another follows
}  // namespace

EngScroller::EngScroller() = default;

EngScroller::~EngScroller() { on = 0; }

char EngScroller::TurnOn(const Dimension* new_area, char new_lock, char x_enabled, float x_pos, float x_min,
                         float x_max, float x_drag_factor, float x_threshold, char x_free, char y_enabled,
                         float y_pos, float y_min, float y_max, float y_drag_factor, float y_threshold,
                         char y_free, float new_deceleration) {
  // A null area means 640 by 480 at the origin. A given area without positive width and height
  // switches the scroller off and leaves the other settings as they were.
  if (new_area) {
    if (new_area->width <= 0.0f || new_area->height <= 0.0f) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Dimension");
      on = 0;
      return 0;
    }
    area = *new_area;
  } else {
    area = {0, 0, 640, 480};
  }
  lock = new_lock;
  const char enabled_in[2] = {x_enabled, y_enabled};
  const float pos_in[2] = {x_pos, y_pos}, min_in[2] = {x_min, y_min}, max_in[2] = {x_max, y_max};
  const float factor_in[2] = {x_drag_factor, y_drag_factor}, threshold_in[2] = {x_threshold, y_threshold};
  const char free_in[2] = {x_free, y_free};
  for (int a = 0; a < 2; a++) {
    enabled[a] = enabled_in[a];
    pos[a] = pos_at_drag_start[a] = pos_in[a];
    min[a] = min_in[a];
    max[a] = max_in[a];
    drag_factor[a] = factor_in[a];
    free_while_dragging[a] = free_in[a];
    // A negative threshold selects the default of 3; zero is kept and lets the smallest movement
    // drag.
    drag_threshold[a] = threshold_in[a] < 0.0f ? 3.0f : threshold_in[a];
    state[a] = STATE_IDLE;
    // Fling divides by the range, so equal limits must not leave it at zero.
    range[a] = max[a] - min[a] != 0.0f ? max[a] - min[a] : 1.0f;
    sample_interval[a] = 0.005;
    overscroll_limit[a] = 100.0f;
    deceleration[a] = new_deceleration;
    spring_rate[a] = 60.0f * new_deceleration;
  }
  // Must precede the Reset calls, which report an error while the scroller is off. They also clamp
  // the starting positions stored above.
  on = 1;
  pressed = 0;
  tap_time = 0;
  Reset(AXIS_X);
  Reset(AXIS_Y);
  return 1;
}

void EngScroller::TurnOff() { on = 0; }

void EngScroller::Reset(int axis) {
  if (axis < 0 || axis > 1) return;
  if (!on) DebugErrorAlt(__PRETTY_FUNCTION__, "Not on");
  state[axis] = STATE_IDLE;
  speed[axis] = 0.0f;
  // A value far from ordinary pointer positions, so that the coordinate from before the reset is
  // not used as a reference.
  last_pointer[axis] = -9999.0f;
  pos[axis] = EngMathClamp(pos[axis], min[axis], max[axis]);
}

void EngScroller::Reset() {
  pressed = 0;
  // Drops a tap still waiting to be reported; its callback is not called.
  tap_time = 0;
  Reset(AXIS_X);
  Reset(AXIS_Y);
}

void EngScroller::SetXPos(float position) {
  Reset(AXIS_X);
  // Set after the Reset and therefore not clamped. If the axis is enabled and idle, Tick draws a
  // position outside the limits back in.
  pos[AXIS_X] = position;
}

void EngScroller::SetYPos(float position) {
  Reset(AXIS_Y);
  pos[AXIS_Y] = position;
}

char EngScroller::Input(int type, EngInt32 parm1, EngInt32 parm2) {
  switch (type) {
    case 1: {
      float x = 0.0f, y = 0.0f;
      if (!EngMainChangeMousePosRatioedForOrientation(static_cast<float>(parm1), static_cast<float>(parm2), &x,
                                                      &y)) {
        // The stored pointer keeps its previous value when the position cannot be converted.
        return 0;
      }
      return MouseMoved(x, y, 0);
    }
    case 2:
      if (parm1 != 0) return 0;
      // Button events use the position stored by the last move, so a move has to arrive before the
      // press it belongs to.
      return MouseButtonPressed(0, parm2 ? 1 : 0, pointer[AXIS_X], pointer[AXIS_Y], 0, 1);
    case 3:
      if (parm1 != 0) return 0;
      return MouseButtonDoubleClicked(0, pointer[AXIS_X], pointer[AXIS_Y]);
    case 4:
      return MouseWheelMoved(static_cast<float>(parm1));
    default:
      return 0;
  }
}

char EngScroller::OtherAxisLocksThis(int axis) const {
  int other = 1 - axis;
  // With lock set, a dragging axis shuts the other out until the drag ends.
  return (lock && enabled[other] && state[other] == STATE_DRAGGING) ? 1 : 0;
}

void EngScroller::Sample(int axis, float c) {
  // Only the last two samples are kept; Fling takes its speed from the difference between them.
  previous_sample[axis] = last_sample[axis];
  previous_sample_time[axis] = last_sample_time[axis];
  last_sample[axis] = c;
  last_sample_time[axis] = eng_main_current_time;
}

// Advances one axis by a pointer move and answers 1 when the axis took it. An idle axis only
// remembers the coordinate.
char EngScroller::Feed(int axis, float c, float extent) {
  if (!on || OtherAxisLocksThis(axis)) return 0;
  const double now = eng_main_current_time;
  if (state[axis] == STATE_IDLE) {
    last_pointer[axis] = c;
    return 0;
  }
  // The steps run in turn, so the move that passes the threshold also drags.
  if (state[axis] == STATE_PRESSED) {
    // The drag is measured from the first move after the press, not from the press itself.
    pointer_at_drag_start[axis] = c;
    last_sample[axis] = previous_sample[axis] = c;
    last_sample_time[axis] = previous_sample_time[axis] = now;
    pos_at_drag_start[axis] = pos[axis];
    speed[axis] = 0.0f;
    state[axis] = STATE_BELOW_THRESHOLD;
    last_pointer[axis] = c;
  }
  if (state[axis] == STATE_BELOW_THRESHOLD) {
    // A movement equal to the threshold does not drag yet. Returning here leaves last_pointer
    // alone, so the axis comparison in MouseMoved sees the accumulated movement and not just the
    // latest step.
    if (EngMathFabs(c - pointer_at_drag_start[axis]) <= drag_threshold[axis]) return 1;
    state[axis] = STATE_DRAGGING;
  }
  if (state[axis] == STATE_DRAGGING) {
    // The content follows the pointer, so the position runs the opposite way. With an extent of
    // 400 and a factor of 100, moving from 200 to 160 adds 10. Computing from the start of the
    // drag avoids accumulating rounding errors.
    float p = pos_at_drag_start[axis] - (c - pointer_at_drag_start[axis]) / extent * drag_factor[axis];
    if (!free_while_dragging[axis]) p = EngMathClamp(p, min[axis], max[axis]);
    pos[axis] = p;
    if (now - last_sample_time[axis] > sample_interval[axis] && c != last_sample[axis]) Sample(axis, c);
  }
  last_pointer[axis] = c;
  return 1;
}

char EngScroller::MouseMoved(float x, float y, char ignore) {
  if (ignore) return 0;
  pointer[AXIS_X] = x;
  pointer[AXIS_Y] = y;
  // The comparison depends on the numeric order of the state constants.
  if (lock && enabled[AXIS_X] && enabled[AXIS_Y] && state[AXIS_X] <= STATE_BELOW_THRESHOLD &&
      state[AXIS_Y] <= STATE_BELOW_THRESHOLD) {
    // Until one axis drags, only the axis of the larger movement is fed.
    if (EngMathFabs(x - last_pointer[AXIS_X]) > EngMathFabs(y - last_pointer[AXIS_Y])) {
      return Feed(AXIS_X, x, Extent(AXIS_X));
    }
    // Equal movement goes to the Y axis.
    return Feed(AXIS_Y, y, Extent(AXIS_Y));
  }
  char taken = 0;
  if (enabled[AXIS_X] && Feed(AXIS_X, x, Extent(AXIS_X))) taken = 1;
  if (enabled[AXIS_Y] && Feed(AXIS_Y, y, Extent(AXIS_Y))) taken = 1;
  return taken;
}

void EngScroller::Fling(int axis) {
  const float c = pointer[axis];
  // Takes a last sample at release, so the speed reflects the end of the gesture.
  if (eng_main_current_time - last_sample_time[axis] > sample_interval[axis] && c != last_sample[axis]) {
    Sample(axis, c);
  }
  float dt = static_cast<float>(last_sample_time[axis] - previous_sample_time[axis]);
  float moved = last_sample[axis] - previous_sample[axis];
  // The speed is in ranges per second: 30 units in 0.1 s over a range of 600 gives 0.5. Movements
  // of 3 or less give no speed, and the check on dt prevents a division by zero.
  if (dt > 0.0f && EngMathFabs(moved) > 3.0f) speed[axis] += moved / dt / range[axis];
}

char EngScroller::MouseButtonPressed(int button, char down, float x, float y, char reset, char allow_taps) {
  if (!on || button != 0) return 0;
  if (reset) {
    Reset();
    return 0;
  }
  pointer[AXIS_X] = x;
  pointer[AXIS_Y] = y;
  const double now = eng_main_current_time;
  if (down) {
    last_pointer[AXIS_X] = x;
    last_pointer[AXIS_Y] = y;
    press_time = now;
    char taken = 0;
    for (int a = 0; a < 2; a++) {
      if (!enabled[a] || OtherAxisLocksThis(a)) continue;
      if (state[a] != STATE_IDLE || speed[a] != 0.0f) {
        Reset(a);  // stops a fling and holds the position within its limits
        last_pointer[a] = a == AXIS_X ? x : y;
      }
      // The reset above happens wherever the press falls, so a press outside the area also stops a
      // fling, but only one inside arms the axis.
      if (IsPosInArea()) {
        state[a] = STATE_PRESSED;
        taken = 1;
      }
    }
    pressed = 1;
    return taken;
  }

  bool none_dragging = true;
  for (int a = 0; a < 2; a++) {
    // An enabled axis left idle by a press outside the area also clears this flag, so such a press
    // does not become a tap.
    if (enabled[a] && state[a] != STATE_PRESSED && state[a] != STATE_BELOW_THRESHOLD) none_dragging = false;
  }
  if (pressed && none_dragging && now - press_time < kTapMaxPress) {
    if (!allow_taps) return 0;
    // A tap still waiting makes this one part of a series. Each tap restarts the wait, so two
    // quick taps are reported once with a count of 2.
    tap_count = tap_time != 0 ? tap_count + 1 : 1;
    tap_time = now;
    state[AXIS_X] = state[AXIS_Y] = STATE_IDLE;
    tap_button = static_cast<EngInt8>(button);
    tap_x = x;
    tap_y = y;
    pressed = 0;
    return 1;
  }

  char taken = 0;
  for (int a = 0; a < 2; a++) {
    if (!enabled[a]) continue;
    if (state[a] == STATE_IDLE) {
      Reset(a);
      continue;
    }
    // Must run before the state returns to idle, which lets Tick's spring act on the axis.
    if (state[a] == STATE_DRAGGING && IS_MOBILE()) Fling(a);
    state[a] = STATE_IDLE;
    taken = 1;
  }
  pressed = 0;
  return taken;
}

char EngScroller::MouseButtonDoubleClicked(int button, float x, float y) {
  if (button != 0) return 0;
  // Replayed as a press and release at the same clock reading, which meets the time limit for a
  // tap and so adds one to the count.
  MouseButtonPressed(0, 1, x, y, 0, 1);
  return MouseButtonPressed(0, 0, x, y, 0, 1);
}

char EngScroller::MouseWheelMovedAxis(int axis, float steps) {
  if (axis < 0 || axis > 1 || !enabled[axis]) return 0;
  // Steps are in position units and count downwards: 3 steps take 50 to 47. The result is clamped
  // at once, so the wheel cannot overscroll.
  pos[axis] = EngMathClamp(pos[axis] - steps, min[axis], max[axis]);
  return 1;
}

char EngScroller::MouseWheelMoved(float steps) {
  char taken = 0;
  for (int a = 0; a < 2; a++) {
    if (MouseWheelMovedAxis(a, steps)) taken = 1;
  }
  return taken;
}

char EngScroller::IsPosInArea() const {
  // The left and top edges belong to the area, the right and bottom ones do not.
  return (area.x <= pointer[AXIS_X] && pointer[AXIS_X] < area.x + area.width && area.y <= pointer[AXIS_Y] &&
          pointer[AXIS_Y] < area.y + area.height)
             ? 1
             : 0;
}

// Answers 1 while something is pending or moving, and 0 once nothing needs another call.
char EngScroller::Tick() {
  if (!on) return 0;
  const double now = eng_main_current_time;
  if (tap_time != 0) {
    if (now - tap_time >= kTapWait) {
      // Cleared before the callback, so a tap or reset made inside it is not overwritten
      // afterwards.
      tap_time = 0;
      if (tap_callback) tap_callback(tap_button, tap_count, user_data, tap_x, tap_y);
    }
    // While a tap waits, flings and springs stand still, because this returns before the loop.
    return 1;
  }
  // Used as the length of the step: speeds and rates below are multiplied by it.
  const float dt = eng_main_frames_per_second;
  char active = 0;
  for (int a = 0; a < 2; a++) {
    if (!enabled[a]) continue;
    const float extent = Extent(a);
    // Samples even a resting pointer. Once two samples are equal, Fling sees no movement, so
    // holding still before the release prevents a fling.
    if (state[a] == STATE_DRAGGING && now - last_sample_time[a] > sample_interval[a]) {
      Sample(a, pointer[a]);
      active = 1;
    }
    if (speed[a] != 0.0f) {
      // Multiplying by the range undoes the division in Fling, so the content goes on at the
      // drag's pace: speed 0.5, step 0.02, factor 100, extent 400 and range 600 move it by 1.5.
      pos[a] -= speed[a] * dt * drag_factor[a] / extent * range[a];
      if (pos[a] > max[a] + overscroll_limit[a]) {
        pos[a] = max[a] + overscroll_limit[a];
        speed[a] = 0.0f;
      } else if (pos[a] < min[a] - overscroll_limit[a]) {
        pos[a] = min[a] - overscroll_limit[a];
        speed[a] = 0.0f;
      }
      // Slows in proportion to the speed: a deceleration of 2 with a step of 0.02 takes off 4
      // percent.
      float slowed = speed[a] - deceleration[a] * speed[a] * dt;
      // A speed that reaches or crosses zero stops.
      speed[a] = (slowed == 0.0f || (slowed > 0.0f) != (speed[a] > 0.0f)) ? 0.0f : slowed;
      active = 1;
    }
    // The spring acts only on idle axes, so a free drag can hold a position beyond the limits.
    if (state[a] == STATE_IDLE) {
      if (pos[a] < min[a]) {
        // The added 1 keeps the pull from fading out near the limit. From -10 towards 0 at rate 6
        // and step 0.02 the move is 11 * 0.12 = 1.32; the next line stops any overshoot.
        pos[a] += (min[a] - pos[a] + 1.0f) * spring_rate[a] * dt;
        if (pos[a] > min[a]) pos[a] = min[a];
        active = 1;
      } else if (pos[a] > max[a]) {
        pos[a] -= (pos[a] - max[a] + 1.0f) * spring_rate[a] * dt;
        if (pos[a] < max[a]) pos[a] = max[a];
        active = 1;
      }
    }
  }
  return active;
}
