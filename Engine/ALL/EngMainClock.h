// The engine clock and the frame globals. Every timer, animation and
// deadline reads eng_main_current_time; tests set it (or install a time
// source) instead of sleeping.
#pragma once

extern double eng_main_current_time;       // seconds of the engine clock
extern float eng_main_frames_per_second;   // duration of the last frame in seconds (1/60 at start)
extern float eng_main_frame_rate;          // frames per second

// Reads the clock without storing it: seconds since the whole second of the
// first call, so the clock starts between 0 and 1.
double EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime();

// Reads the clock, stores it in eng_main_current_time and answers it.
double EngMainUpdateCurrentTime();

// Replaces the time of day as the clock's source (null restores it). Tests use
// this to drive timers and animations without sleeping.
typedef double (*EngMainTimeSourceFunc)(void* data);
void EngMainSetTimeSource(EngMainTimeSourceFunc func, void* data);
