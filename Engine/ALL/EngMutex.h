// A mutex whose lock is a bounded series of polled tries (one a millisecond),
// so a lock reports failure instead of blocking for ever. Not recursive.
#pragma once

#include <pthread.h>

#include "EngTypes.h"

class EngMutex {
 public:
  explicit EngMutex(double seconds = 0.0);
  ~EngMutex();
  EngMutex(const EngMutex&) = delete;
  EngMutex& operator=(const EngMutex&) = delete;

  char Setup(double seconds);
  char SetupIfNeeded();
  char SetupIfNeeded(double seconds);
  char IsSetup() const;
  void SetLockTime(double seconds);
  char Lock();
  // Sets the mutex up with the given lock time when it is not set up yet;
  // afterwards the stored number of tries counts.
  char Lock(double seconds);
  char LockWaitForever();
  char Unlock();
  char LockDebug(const char* object_name, const char* function_name);
  char UnlockDebug(const char* object_name, const char* function_name);
  EngInt32 GetLockTries() const { return lock_tries_; }

 private:
  pthread_mutex_t mutex_;
  char setup_ = 0;
  EngInt32 lock_tries_ = 1000;
};

// Holds an EngMutex for one scope. A lock that fails after its tries leaves
// IsLocked() at 0 and the scope runs unlocked; callers that must not run
// unlocked test it.
class EngMutexLock {
 public:
  // seconds above 0: Lock(seconds), which sets an unset mutex up with that time.
  explicit EngMutexLock(EngMutex& m, double seconds = 0.0)
      : m_(m), locked_(seconds > 0 ? m.Lock(seconds) : m.Lock()) {}
  ~EngMutexLock() { Release(); }
  EngMutexLock(const EngMutexLock&) = delete;
  EngMutexLock& operator=(const EngMutexLock&) = delete;
  void Release() {
    if (locked_) m_.Unlock();
    locked_ = 0;
  }
  char IsLocked() const { return locked_; }

 private:
  EngMutex& m_;
  char locked_;
};
