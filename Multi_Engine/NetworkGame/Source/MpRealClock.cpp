/*
 * Gives real seconds from the set function or the steady clock.
 */
#include "MpRealClock.h"

#include <chrono>

double MpRealClock::Now() const {
  if (func) return func(context);
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
