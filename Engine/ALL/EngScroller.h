// A drag scroller: turns pointer input over a rectangular area into a one- or
// two-axis scroll position. Dragging moves the position, a short click is a
// tap (counted for double and triple taps), the wheel steps the position and
// a position dragged past its limits springs back. In tablet mode a released
// drag keeps moving and slows down. The owner feeds it input, calls Tick once
// a frame and reads pos[] when drawing.
//
// Coordinates are ratioed 640 x 480 screen units; time is the engine clock
// and the frame duration, so tests drive it by setting them.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngScroller {
 public:
  enum { AXIS_X = 0, AXIS_Y = 1 };
  enum : EngInt8 { STATE_IDLE = 0, STATE_PRESSED = 2, STATE_BELOW_THRESHOLD = 3, STATE_DRAGGING = 4 };
  typedef void (*TapCallback)(int button, int count, void* data, float x, float y);

  EngScroller();
  ~EngScroller();

  // area: the region that takes presses (null: 0, 0, 640, 480; an empty one
  // logs "Invalid Dimension" and leaves the scroller off). Per axis: enabled,
  // position, limits, the position change for a drag over the area's full
  // extent, the pointer travel that starts a drag (negative: 3), and whether a
  // drag may pass the limits. deceleration: the part of a fling's speed lost
  // per second. May be called again at any time. 0 when refused.
  char TurnOn(const Dimension* area, char lock, char x_enabled, float x_pos, float x_min, float x_max,
              float x_drag_factor, float x_threshold, char x_free, char y_enabled, float y_pos, float y_min,
              float y_max, float y_drag_factor, float y_threshold, char y_free, float deceleration);
  void TurnOff();
  // Stops the axis and holds its position within its limits ("Not on" is
  // logged when the scroller is off, and the reset happens all the same).
  void Reset(int axis);
  void Reset();
  void SetXPos(float position);  // resets the axis; not clamped
  void SetYPos(float position);

  // One desktop input event (1 move in window pixels, 2 button with
  // parameter 2 down, 3 double click, 4 wheel); answers whether it was taken.
  char Input(int type, EngInt32 parm1, EngInt32 parm2);
  char MouseMoved(float x, float y, char ignore);
  char MouseButtonPressed(int button, char down, float x, float y, char reset, char allow_taps);
  char MouseButtonDoubleClicked(int button, float x, float y);
  // position = clamp(position - steps) on each enabled axis.
  char MouseWheelMoved(float steps);
  char MouseWheelMovedAxis(int axis, float steps);
  char IsPosInArea() const;
  // One frame: a waiting tap is reported 0.3 s after it; otherwise samples,
  // flings and springs back. 1 while something moves or a tap waits.
  char Tick();

  // The state, read (and the callback set) by the owner.
  char on = 0;
  Dimension area = {0, 0, 640, 480};
  char lock = 0;
  char enabled[2] = {0, 0};
  float pos[2] = {0, 0};
  float min[2] = {0, 0};
  float max[2] = {0, 0};
  float drag_factor[2] = {0, 0};
  float pos_at_drag_start[2] = {0, 0};
  EngInt8 state[2] = {0, 0};
  float pointer_at_drag_start[2] = {0, 0};
  float last_sample[2] = {0, 0};
  float previous_sample[2] = {0, 0};
  double last_sample_time[2] = {0, 0};
  double previous_sample_time[2] = {0, 0};
  float speed[2] = {0, 0};
  float pointer[2] = {0, 0};
  float range[2] = {1, 1};
  double sample_interval[2] = {0.005, 0.005};
  float overscroll_limit[2] = {100, 100};
  float deceleration[2] = {0, 0};
  float spring_rate[2] = {0, 0};
  float drag_threshold[2] = {3, 3};
  char free_while_dragging[2] = {0, 0};
  float last_pointer[2] = {-9999, -9999};
  char pressed = 0;
  TapCallback tap_callback = nullptr;
  void* user_data = nullptr;
  double press_time = 0;
  double tap_time = 0;
  EngInt8 tap_button = 0;
  float tap_x = 0, tap_y = 0;
  EngInt32 tap_count = 0;

 private:
  char Feed(int axis, float c, float extent);
  float Extent(int axis) const { return axis == AXIS_X ? area.width : area.height; }
  void Sample(int axis, float c);
  void Fling(int axis);
  char OtherAxisLocksThis(int axis) const;
};
