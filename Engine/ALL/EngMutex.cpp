/*
 * Wraps a pthread mutex that may be initialised after construction: setup_ records whether mutex_
 * exists, and locking and unlocking test it before touching mutex_. A lock time in seconds is kept
 * as a number of tries, which Lock() spends on pthread_mutex_trylock.
 */
#include "EngMutex.h"

#include <cerrno>

#include "EngDebug.h"
#include "EngMiscSleep.h"

EngMutex::EngMutex(double seconds) {
  if (seconds > 0) Setup(seconds);
}

EngMutex::~EngMutex() {
  if (setup_) pthread_mutex_destroy(&mutex_);
}

char EngMutex::Setup(double seconds) {
  if (setup_) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Already setup.");
    return 0;
  }
  // 0.25 seconds gives 250 tries; 0 or less keeps the stored count, 1000 by default. A positive
  // time below a millisecond truncates to 0 tries, so Lock() then fails without trying.
  if (seconds > 0) lock_tries_ = static_cast<EngInt32>(seconds * 1000.0);
  // setup_ stays 0 when this fails, so the destructor leaves mutex_ alone and Setup() can be
  // called again.
  if (pthread_mutex_init(&mutex_, nullptr) != 0) return 0;
  setup_ = 1;
  return 1;
}

char EngMutex::SetupIfNeeded() { return setup_ ? 1 : Setup(0); }

char EngMutex::SetupIfNeeded(double seconds) { return setup_ ? 1 : Setup(seconds); }

char EngMutex::IsSetup() const { return setup_; }

void EngMutex::SetLockTime(double seconds) {
  lock_tries_ = seconds > 0 ? static_cast<EngInt32>(seconds * 1000.0) : 1000;
}

char EngMutex::Lock() {
  if (!setup_) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Mutex not setup.");
    return 0;
  }
  for (EngInt32 i = 0; i < lock_tries_; i++) {
    int r = pthread_mutex_trylock(&mutex_);
    if (r == 0) return 1;
    // Only a busy mutex is worth waiting for; other errors use up their tries without sleeping.
    if (r == EBUSY) EngMiscCallPlatformSleepFunc(0.001);
  }
  DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Could not lock mutex.");
  return 0;
}

char EngMutex::Lock(double seconds) {
  if (!setup_ && !Setup(seconds)) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Mutex not setup.");
    return 0;
  }
  return Lock();
}

char EngMutex::LockWaitForever() {
  if (!setup_) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Mutex not setup (forever).");
    return 0;
  }
  for (;;) {
    int r = pthread_mutex_trylock(&mutex_);
    if (r == 0) return 1;
    EngMiscCallPlatformSleepFunc(0.001);
  }
}

char EngMutex::Unlock() {
  if (!setup_) return 0;
  return pthread_mutex_unlock(&mutex_) == 0 ? 1 : 0;
}

char EngMutex::LockDebug(const char* object_name, const char* function_name) {
  if (function_name) {
    if (object_name) {
      DebugInfo("%s: %s(): Locking mutex.", object_name, function_name);
    } else {
      DebugInfo("%s(): Locking mutex.", function_name);
    }
  }
  return Lock();
}

char EngMutex::UnlockDebug(const char* object_name, const char* function_name) {
  if (function_name) {
    if (object_name) {
      DebugInfo("%s: %s(): Unlocking mutex.", object_name, function_name);
    } else {
      DebugInfo("%s(): Unlocking mutex.", function_name);
    }
  }
  return Unlock();
}
