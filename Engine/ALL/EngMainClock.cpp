/*
 * Answers the engine's time in seconds from an installed source function or else the monotonic
 * clock, and the update form also stores the reading in the global.
 */
#include "EngMainClock.h"

#include <time.h>

#include <atomic>

double eng_main_current_time = 0.0;
float eng_main_frames_per_second = 1.0f / 60.0f;
float eng_main_frame_rate = 60.0f;

namespace {
std::atomic<EngMainTimeSourceFunc> time_source{nullptr};
void* time_source_data = nullptr;
std::atomic<bool> origin_set{false};
long origin_seconds = 0;
}  // namespace

void EngMainSetTimeSource(EngMainTimeSourceFunc func, void* data) {
  // The data goes in before the function, so a reader that sees the new function also sees its
  // data.
  time_source_data = data;
  time_source.store(func);
}

double EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime() {
  EngMainTimeSourceFunc func = time_source.load();
  if (func) return func(time_source_data);
  // A monotonic clock: the engine's time never jumps when the wall clock is
  // set. Seconds since the first reading.
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  if (!origin_set.load()) {
    origin_seconds = static_cast<long>(ts.tv_sec);
    origin_set.store(true);
  }
  // A first reading at 500.75 answers 0.75, as the origin drops the fraction.
  return static_cast<double>(static_cast<long>(ts.tv_sec) - origin_seconds) +
         static_cast<double>(ts.tv_nsec) / 1000000000.0;
}

double EngMainUpdateCurrentTime() {
  eng_main_current_time = EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime();
  return eng_main_current_time;
}
