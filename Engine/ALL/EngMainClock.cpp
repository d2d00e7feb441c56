#include "EngMainClock.h"

#include <sys/time.h>

#include <atomic>

double eng_main_current_time = 0.0;
float eng_main_frames_per_second = 1.0f / 60.0f;
float eng_main_frame_rate = 60.0f;

namespace {
std::atomic<EngMainTimeSourceFunc> time_source{nullptr};
void* time_source_data = nullptr;
std::atomic<bool> origin_set{false};
int origin_seconds = 0;
}  // namespace

void EngMainSetTimeSource(EngMainTimeSourceFunc func, void* data) {
  time_source_data = data;
  time_source.store(func);
}

double EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime() {
  EngMainTimeSourceFunc func = time_source.load();
  if (func) return func(time_source_data);
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  if (!origin_set.load()) {
    origin_seconds = static_cast<int>(tv.tv_sec);
    origin_set.store(true);
  }
  return static_cast<double>(static_cast<int>(tv.tv_sec) - origin_seconds) +
         static_cast<double>(tv.tv_usec) / 1000000.0;
}

double EngMainUpdateCurrentTime() {
  eng_main_current_time = EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime();
  return eng_main_current_time;
}
