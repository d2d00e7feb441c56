#include "EngMiscSleep.h"

#include <pthread.h>
#include <sys/time.h>

#include <cerrno>

void EngMiscCallPlatformSleepFunc(double seconds) {
  long ms = static_cast<long>(seconds * 1000.0);
  if (ms <= 0) return;
  // A timed wait on a condition that is never signalled, so that the wait
  // ends on the time of day rather than on a count of ticks.
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct timespec until;
  long usec = now.tv_usec + (ms % 1000) * 1000;
  until.tv_sec = now.tv_sec + ms / 1000 + usec / 1000000;
  until.tv_nsec = (usec % 1000000) * 1000;
  pthread_mutex_lock(&mutex);
  int r = 0;
  while (r != ETIMEDOUT) {
    r = pthread_cond_timedwait(&cond, &mutex, &until);
    if (r != 0 && r != ETIMEDOUT && r != EINTR) break;
  }
  pthread_mutex_unlock(&mutex);
  pthread_cond_destroy(&cond);
  pthread_mutex_destroy(&mutex);
}
