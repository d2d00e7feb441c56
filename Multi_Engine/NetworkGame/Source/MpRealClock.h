// Real time for the bounds of network waits. The engine clock drives the
// game's timers and may run fast (a headless tool) or be set by a test; a
// wait on a real connection or on another machine must still last its time
// in real seconds, so the waits that must not be cut short read this clock.
// A steady clock by default; tests give their own function.
#pragma once

typedef double (*MpRealClockFunc)(void* context);

struct MpRealClock {
  MpRealClockFunc func = nullptr;  // null: the steady clock
  void* context = nullptr;
  // Seconds of real time (an arbitrary origin).
  double Now() const;
};
