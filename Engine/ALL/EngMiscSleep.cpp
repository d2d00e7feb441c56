#include "EngMiscSleep.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

void EngMiscCallPlatformSleepFunc(double seconds) {
  long ms = static_cast<long>(seconds * 1000.0);
  if (ms <= 0) return;
  // A timed wait on a condition that is never signalled, measured on the
  // monotonic clock so that setting the wall clock neither ends nor stretches it.
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond;
  pthread_cond_init(&cond, &attr);
  pthread_condattr_destroy(&attr);
  struct timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  long nsec = until.tv_nsec + (ms % 1000) * 1000000L;
  until.tv_sec += ms / 1000 + nsec / 1000000000L;
  until.tv_nsec = nsec % 1000000000L;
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
