/*
 * Runs code on POSIX worker threads that a controlling thread starts, wakes and stops. Create
 * starts the worker and leaves an init request; the loop in DoThreadMain takes init and exit
 * requests under a handshake mutex, calls the virtual callbacks outside it and sleeps between
 * ticks. Destroy leaves an exit request, waits for the finished flag and joins. On this base, the
 * wait thread runs one function as its single tick, and the call with time-out either reaps it or
 * leaves the object to its worker. The timer thread uses its ticks to check whether a callback is
 * due.
 */
#include "EngThread.h"

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscSleep.h"

namespace {

enum { kAbandonNone = 0, kAbandonByOwner = 1, kWorkerEnded = 2 };

// The waits of the handshake are measured on a monotonic clock, so that
// they end even while the engine clock stands still.
double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A null name becomes an empty one. The fixed size means that every destination passed here must
// hold at least 16 bytes, as the name arrays do.
void CopyName(char* to, const char* from) {
  EngSafeStrcpy(to, from ? from : "", 16);
}

}  // namespace

// ---------------------------------------------------------------------------
// EngThread

EngThread::EngThread(const char* name, char debug_level, char flag)
    : debug_level_(debug_level), flag_(flag) {
  CopyName(name_, name);
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Constructed.%s", name_, "");
}

// For a subclass that has already called Destroy, state_ is 0 here and this second call neither
// waits nor joins.
EngThread::~EngThread() {
  Destroy(0);
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Destructed.%s", name_, "");
}

// Shows messages up to the debug level: a level of 2 lets 1 and 2 through and drops 3 and 4. Text
// beyond DEBUG_FORMAT_SIZE is cut off.
void EngThread::Report(const char* func, int level, const char* fmt, ...) const {
  if (debug_level_ < level) return;
  char text[DEBUG_FORMAT_SIZE];
  va_list a;
  va_start(a, fmt);
  vsnprintf(text, sizeof(text), fmt, a);
  va_end(a);
  // The finished text goes through "%s" so that a percent sign in a thread name is not read as a
  // format.
  DebugInfoQuickAlt(func, "%s", text);
}

char EngThread::InitCB() { return 1; }

char EngThread::TickCB() { return tick_func_ ? tick_func_(tick_data_) : 1; }

// The exit function is not told why the worker ends; a subclass that needs to know overrides this
// method.
void EngThread::ExitCB(char) {
  if (exit_func_) exit_func_(exit_data_);
}

// The flag is tested first because mutex_holder_ keeps its value after a release; by itself it
// would still name the last holder.
char EngThread::HeldByThisThread() const {
  return (mutex_held_ && pthread_equal(mutex_holder_.load(), pthread_self())) ? 1 : 0;
}

char EngThread::StateOk() const { return (state_ == 1 || state_ == 2) ? 1 : 0; }

// Clears the flags, starts the worker and leaves the init request. It does not wait for InitCB, so
// an answer of 1 means that the worker was started, not that its initialisation succeeded.
char EngThread::Create(const char* name) {
  if (name) CopyName(name_, name);
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Created.%s", name_, "");
  if (state_ != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already Initialsed [%d]", state_.load());
    Destroy(0);
  }
  if (mutex_held_) DebugErrorAlt(__PRETTY_FUNCTION__, "Already have mutex");
  if (mutex_initialised_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Warning: Not exited correctly");
    pthread_mutex_destroy(&mutex_);
    mutex_initialised_ = 0;
  }
  Report(__PRETTY_FUNCTION__, 1, "Thread %s> Create thread: Starting...%s", name_, "");
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Create thread: Part 1%s", name_, "");
  if (pthread_mutex_init(&mutex_, nullptr) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "pthread_mutex_init() failed");
    return 0;
  }
  mutex_initialised_ = 1;
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Create thread: Part 2%s", name_, "");
  mutex_held_ = 0;
  init_requested_ = 0;
  exit_requested_ = 0;
  finished_ = 0;
  exiting_ = 0;
  abandon_state_ = kAbandonNone;
  // Must be set before pthread_create: the new thread may run at once, and ProcessThread turns
  // away an object whose state_ is neither 1 nor 2.
  state_ = 1;
  if (pthread_create(&thread_, nullptr, ProcessThread, this) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "pthread_create() failed");
    // Undone by hand so that a later Destroy finds neither a thread to join nor a mutex to
    // destroy.
    pthread_mutex_destroy(&mutex_);
    mutex_initialised_ = 0;
    state_ = 0;
    return 0;
  }
  thread_started_ = 1;
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Create thread: Part 3%s", name_, "");
  // The request is made even when the handshake cannot be had, so that the
  // worker is never left waiting for an initialisation nobody asked for.
  char held = WaitForMutex();
  finished_ = 0;
  init_requested_ = 1;
  if (held) DoneWithMutex();
  Report(__PRETTY_FUNCTION__, 1, "Thread %s> Create thread: Done.%s", name_, "");
  // Lets the ticks begin. InitCB may have run before this point, since the worker serves requests
  // in state 1 as well.
  state_ = 2;
  return 1;
}

void* EngThread::ProcessThread(void* arg) {
  EngThread* t = static_cast<EngThread*>(arg);
  if (!t || !t->StateOk()) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Invalid pointer");
    return nullptr;
  }
  t->DoThreadMain();
  // One atomic step settles who deletes. If the owner has marked the object first, the worker
  // finds that mark here; if the worker is first, AbandonToWorker finds kWorkerEnded instead. With
  // a separate read and write both could delete, or neither.
  if (t->abandon_state_.exchange(kWorkerEnded) == kAbandonByOwner) {
    // Nobody waits for this worker any more: it cleans up after itself.
    pthread_detach(pthread_self());
    if (t->mutex_initialised_) pthread_mutex_destroy(&t->mutex_);
    // Clearing these marks and state_ makes the Destroy calls in the destructors pass straight
    // through; otherwise the worker would wait for itself.
    t->mutex_initialised_ = 0;
    t->thread_started_ = 0;
    t->ResetVars();
    delete t;
  }
  return nullptr;
}

// Each round serves at most one request, may tick once and may then sleep. The loop is left after
// ExitCB, or when state_ is no longer 1 or 2.
void EngThread::DoThreadMain() {
  for (;;) {
    if (debug_level_ >= 3 && eng_main_current_time >= next_report_time_) {
      next_report_time_ = eng_main_current_time + 2.0;
      Report(__PRETTY_FUNCTION__, 3, "Thread %s> Loop [ it: %d  hm: %d  imw: %d emw: %d", name_,
             state_.load(), mutex_held_.load(), init_requested_.load(), exit_requested_.load());
    }
    if (!StateOk()) {
      Report(__PRETTY_FUNCTION__, 1, "Thread not initialised (A) (%d)", state_.load());
      return;
    }
    // Let the controlling side finish with the handshake first.
    if (mutex_held_ && !HeldByThisThread()) {
      Report(__PRETTY_FUNCTION__, 2, "THREAD: Waiting for mutex to be free...%s", "");
      double start = MonotonicSeconds(), next_note = start + 1.0;
      while (mutex_held_ && !HeldByThisThread()) {
        EngMiscCallPlatformSleepFunc(0.01);
        double now = MonotonicSeconds();
        if (now >= next_note) {
          next_note = now + 1.0;
          Report(__PRETTY_FUNCTION__, 1, "THREAD: Waiting for mutex to be free [%.1f]%s", now - start,
                 "");
        }
        if (now - start > free_wait_limit_) {
          // The flag is not forced free: the holder still owns the mutex, and
          // WaitForMutex below gives up cleanly on its own limit.
          printf("Error:  EngThread::DoThreadMain:Mutex - mutex locked for longer than max time allowed\n");
          printf("Error:  EngThread::DoThreadMain:Mutex - forcing free\n");
          fflush(stdout);
          break;
        }
      }
    }
    if (!StateOk()) {
      Report(__PRETTY_FUNCTION__, 1, "Thread not initialised (B) (%d)", state_.load());
      return;
    }
    if (init_requested_ || exit_requested_) {
      if (!WaitForMutex()) {
        // The requests stay pending until the handshake can be had.
        EngMiscCallPlatformSleepFunc(0.01);
        continue;
      }
      if (!StateOk()) {
        Report(__PRETTY_FUNCTION__, 1, "Thread not initialised (C) (%d)", state_.load());
        DoneWithMutex();
        return;
      }
      // Init comes first when both requests are pending, and the exit request is kept for the next
      // round. So InitCB has run before ExitCB even if Destroy follows Create at once.
      if (init_requested_) {
        init_requested_ = 0;
        Report(__PRETTY_FUNCTION__, 1, "Thread %s> Init: Starting...%s", name_, "");
        // Released before the callback, since a long InitCB would otherwise keep the controlling
        // thread polling in WaitForMutex up to its limit.
        DoneWithMutex();
        if (!InitCB()) {
          char held = WaitForMutex();
          // A failed init becomes an ordinary exit request: the next round runs ExitCB, with no
          // tick in between.
          exit_requested_ = 1;
          if (held) DoneWithMutex();
          Report(__PRETTY_FUNCTION__, 1, "Thread %s> InitCB() returned 0 => Exiting.%s", name_, "");
        }
        char held = WaitForMutex();
        Report(__PRETTY_FUNCTION__, 1, "Thread %s> Init: Done.%s", name_, "");
        if (held) DoneWithMutex();
      } else {
        exit_requested_ = 0;
        Report(__PRETTY_FUNCTION__, 1, "Thread %s> Exit: Starting...%s", name_, "");
        DoneWithMutex();
        // exiting_ is set by Destroy alone, together with its request, so a worker that ends
        // through InitCB or TickCB passes 0.
        ExitCB(exiting_);
        char held = WaitForMutex();
        // Set only after ExitCB has returned, because Destroy and IsRunning take it as the sign
        // that the worker can be joined and the object reset.
        finished_ = 1;
        if (held) DoneWithMutex();
        Report(__PRETTY_FUNCTION__, 1, "Thread %s> Exit: Done.%s", name_, "");
        return;
      }
    }
    // A pending exit holds back the tick, so a Destroy soon after Create can lead to InitCB and
    // ExitCB without any TickCB.
    if (state_ == 2 && !init_requested_ && !exit_requested_) {
      if (!TickCB()) {
        exit_requested_ = 1;
        Report(__PRETTY_FUNCTION__, 1, "Thread %s> TickCB(MWin *mwinp) returned 0 => Exiting.%s", name_,
               "");
      }
    }
    if (state_ != 2) {
      // Create has not finished yet: go round again at once.
      sched_yield();
      continue;
    }
    // After a tick that answered 0, or a Destroy during the tick, the next round starts without
    // delay and handles the exit.
    if (!exit_requested_) SleepBetweenTicks();
  }
}

void EngThread::SleepBetweenTicks() {
  // Asked before wake_mutex_ is taken, so an override may itself call WakeWorker without blocking
  // on that mutex.
  const EngInt32 us = NextTickSleepMicroseconds(tick_sleep_us_);
  std::unique_lock<std::mutex> lock(wake_mutex_);
  // A wake that arrived during the tick is still recorded here and skips the wait. A sleep of zero
  // or less does not block either.
  if (us > 0 && !wake_pending_) {
    // Measured on the steady clock, so that setting the wall clock neither
    // ends nor stretches it.
    wake_cv_.wait_for(lock, std::chrono::microseconds(us), [this] { return wake_pending_; });
  }
  // Wakes are not counted: ten calls during one tick skip one sleep, not ten.
  wake_pending_ = false;
}

void EngThread::WakeWorker() {
  {
    // Changing the flag under the mutex keeps it from slipping in between the worker's check and
    // its wait, where the notification would reach nobody.
    std::lock_guard<std::mutex> lock(wake_mutex_);
    wake_pending_ = true;
  }
  wake_cv_.notify_all();
}

// Uses trylock in a loop, since a plain lock could not give up at the limit. Each answer of 1
// needs a DoneWithMutex on the same thread; after a 0 there is nothing to release, which is why
// callers keep the answer in held.
char EngThread::WaitForMutex() {
  if (state_ == 0) {
    printf("Error: EngThread::WaitForMutex - Thread not setup\n");
    fflush(stdout);
    return 0;
  }
  // The holder is refused at once; it would otherwise poll for a release that only this same
  // thread could make.
  if (HeldByThisThread()) {
    printf("Error: EngThread::WaitForMutex - Already have mutex\n");
    fflush(stdout);
    return 0;
  }
  Report(__PRETTY_FUNCTION__, 4, "Thread %s> Wait for mutex: Starting...%s", name_, "");
  double start = MonotonicSeconds();
  for (;;) {
    int r = pthread_mutex_trylock(&mutex_);
    if (r == 0) {
      // The holder is stored before the flag, so a thread that sees the flag set also sees who set
      // it.
      mutex_holder_ = pthread_self();
      mutex_held_ = 1;
      Report(__PRETTY_FUNCTION__, 4, "Thread %s> Wait for mutex: Done.%s", name_, "");
      return 1;
    }
    if (r == EINVAL) {
      printf("Error: EngThread::WaitForMutex - Mutex is invalid\n");
    } else if (r != EBUSY) {
      printf("Error: EngThread::WaitForMutex - Unexpected result from wait: %d\n", r);
    }
    // Checked after a failed try, so even a limit of 0 allows one try. With a limit of 0.25 the
    // tries come at about 0, 0.1, 0.2 and 0.3 s, and the fourth failure gives up.
    double waited = MonotonicSeconds() - start;
    if (waited >= mutex_wait_limit_) {
      printf("Error: EngThread::WaitForMutex - Wait timed-out\n");
      fflush(stdout);
      return 0;
    }
    Report(__PRETTY_FUNCTION__, 4, "Thread %s> Wait for mutex: Waiting... [%.1f]%s", name_, waited, "");
    EngMiscCallPlatformSleepFunc(0.1);
  }
}

void EngThread::DoneWithMutex() {
  if (state_ == 0) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Thread not setup");
    return;
  }
  if (!HeldByThisThread()) {
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Don't have mutex");
    return;
  }
  Report(__PRETTY_FUNCTION__, 4, "Thread %s> Release mutex: Starting...%s", name_, "");
  // Cleared while the mutex is still locked. After the unlock another thread may already have set
  // the flag for itself, and this store would wipe it out.
  mutex_held_ = 0;
  pthread_mutex_unlock(&mutex_);
  Report(__PRETTY_FUNCTION__, 4, "Thread %s> Release mutex: Done.%s", name_, "");
}

// May be repeated: with state_ 0 it asks for nothing and waits for nothing. It must not be called
// from the worker's own callbacks, because it waits for finished_, which is set only after they
// have returned.
void EngThread::Destroy(char wait) {
  Report(__PRETTY_FUNCTION__, 1, "Thread %s> Destroy [ w:%d, i:%d, e:%d ] : Starting...%s", name_, wait,
         state_.load(), exiting_.load(), "");
  if (state_ != 0 && !exiting_ && thread_started_) {
    // A hold by the calling thread is given up first: WaitForMutex would refuse it, and the worker
    // needs the mutex to serve the exit request.
    if (HeldByThisThread()) DoneWithMutex();
    char held = WaitForMutex();
    // Both flags are set under one hold, so a worker that takes the mutex to serve this request
    // also finds exiting_ set.
    exit_requested_ = 1;
    exiting_ = 1;
    if (held) DoneWithMutex();
    // Without this the worker would notice the request only when its current tick sleep has run
    // out.
    WakeWorker();
    Report(__PRETTY_FUNCTION__, 1, "Thread %s> Destroy: Waiting for thread to end...%s", name_, "");
  }
  if (state_ > 0 && thread_started_) {
    int loops = 0;
    char done = 0;
    for (;;) {
      char held = WaitForMutex();
      done = finished_;
      if (held) DoneWithMutex();
      if (done) break;
      EngMiscCallPlatformSleepFunc(0.01);
      loops++;
      // 100 rounds of 0.01 s give a report about once a second.
      if (loops % 100 == 0) {
        Report(__PRETTY_FUNCTION__, 1, "Thread %s> Destroy: Waiting... [%d]%s", name_, loops / 100, "");
      }
    }
    Report(__PRETTY_FUNCTION__, 1, "Thread %s> Destroy: Done waiting [done: %d, loops: %d].%s", name_, done,
           loops, "");
    // The worker ends right after it marks itself finished; joining makes
    // sure it has left this object before the object can go away.
    pthread_join(thread_, nullptr);
    thread_started_ = 0;
  }
  if (mutex_initialised_ && !thread_started_) {
    pthread_mutex_destroy(&mutex_);
    mutex_initialised_ = 0;
  }
  ResetVars();
  Report(__PRETTY_FUNCTION__, 1, "Thread %s> Destroy: Done.%s", name_, "");
}

// Leaves thread_started_ and mutex_initialised_ alone; the callers settle those first, as they
// tell whether there is a thread to join or a mutex to destroy. Name, callbacks, tick sleep and
// limits stay too, so a new Create runs with the same settings.
void EngThread::ResetVars() {
  Report(__PRETTY_FUNCTION__, 2, "Thread %s> Vars reset.%s", name_, "");
  thread_ = pthread_t();
  next_report_time_ = 0.0;
  state_ = 0;
  mutex_held_ = 0;
  init_requested_ = 0;
  exit_requested_ = 0;
  finished_ = 0;
  exiting_ = 0;
}

// More than a query: the first call after the worker has finished joins it and resets the object,
// which can then be started again with Create.
char EngThread::IsRunning() {
  if (state_ == 0) return 0;
  if (finished_) {
    Destroy(0);
    return 0;
  }
  return 1;
}

// Tells that Create has completed, not that InitCB has run.
char EngThread::IsInitialised() const { return state_ == 2 ? 1 : 0; }

char EngThread::IsExiting() const { return state_ == 0 ? 0 : exiting_.load(); }

// Tells whether any thread holds the mutex, not whether the caller does.
char EngThread::HasMutex() const { return state_ == 0 ? 0 : mutex_held_.load(); }

void EngThread::SetThreadTickSleepTime(double seconds) {
  if (seconds < 0) seconds = 0;
  // The inner cast cuts to whole milliseconds: 0.0155 s gives 15 and so 15000 microseconds, while
  // 0.0009 s gives 0 and the worker ticks without sleeping.
  tick_sleep_us_ = static_cast<EngInt32>(static_cast<EngInt32>(seconds * 1000.0) * 1000);
}

void EngThread::SetWaitForMutexFreeMaxTime(double seconds) { free_wait_limit_ = seconds < 0 ? 0 : seconds; }

void EngThread::SetWaitForMutexMaxTime(double seconds) { mutex_wait_limit_ = seconds < 0 ? 0 : seconds; }

// The worker reads both fields without a lock, so they are to be set before Create.
void EngThread::SetThreadTickCallback(char (*func)(void*), void* data) {
  tick_func_ = func;
  tick_data_ = data;
}

void EngThread::SetThreadExitCallback(void (*func)(void*), void* data) {
  exit_func_ = func;
  exit_data_ = data;
}

void EngThread::AbandonToWorker() {
  // A worker that was never started cannot delete the object, so that case is settled here as
  // well. The object must come from new.
  if (!thread_started_ || abandon_state_.exchange(kAbandonByOwner) == kWorkerEnded) {
    delete this;  // the destructor joins a worker that has ended
  }
}

// ---------------------------------------------------------------------------
// EngWaitThread and the call with time-out

EngWaitThread::EngWaitThread(void (*func)(void*), void* data, const char* name, char debug)
    : EngThread(name, debug, 0), func_(func), data_(data), debug_(debug) {
  CopyName(wt_name_, name);
}

char EngWaitThread::InitCB() {
  if (debug_) DebugInfo("EWT %s> InitCB().", wt_name_);
  return 1;
}

// func_ runs only if no exit request arrives before the first tick. AbandonToWorker makes no such
// request, so an abandoned call still runs to its end.
char EngWaitThread::TickCB() {
  status_ = CALLING;
  if (func_) {
    if (debug_) DebugInfo("EWT %s> Calling function...", wt_name_);
    func_(data_);
    if (debug_) DebugInfo("EWT %s> Done calling function.", wt_name_);
  } else if (debug_) {
    DebugInfo("EWT %s> No function to call.", wt_name_);
  }
  status_ = RETURNED;
  return 0;  // one call only
}

void EngWaitThread::ExitCB(char exiting) {
  if (debug_) DebugInfo("EWT %s> ExitCB(%d).", wt_name_, exiting);
  status_ = EXITED;
}

EngThreadFunctionWithTimeoutClass::EngThreadFunctionWithTimeoutClass(const char* name, char debug)
    : debug_(debug) {
  CopyName(name_, name);
}

void EngThreadFunctionWithTimeoutClass::Call(void (*func)(void*), void* data, double timeout_seconds) {
  if (debug_) DebugInfo("ETCFWT %s> Starting WaitThread...", name_);
  // The wait thread reports one level less than its caller: 3 becomes 2, and 1 becomes silent.
  char level = debug_ > 0 ? static_cast<char>(debug_ - 1) : 0;
  EngWaitThread* thread = new EngWaitThread(func, data, name_, level);
  if (!thread->Create(nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create thread");
    delete thread;
    return;
  }
  if (debug_) DebugInfo("ETCFWT %s> Waiting for thread to finish...", name_);
  // The engine clock is kept up to date while the caller waits, but the
  // deadline is measured on a monotonic clock so that a clock that stands
  // still (or is set back) cannot stretch the wait.
  double deadline = MonotonicSeconds() + timeout_seconds;
  char running = 1;
  for (;;) {
    EngMainUpdateCurrentTime();
    if (!thread->IsRunning()) {  // ended: IsRunning has destroyed it
      running = 0;
      break;
    }
    // Tested after IsRunning, so a function that has just ended does not count as timed out, and a
    // time-out of 0 still gets one look.
    if (MonotonicSeconds() > deadline) break;
    EngMiscCallPlatformSleepFunc(0.025);
  }
  if (running) {
    if (debug_) DebugInfo("ETCFWT %s> Timeout => Leaving thread running and returning.", name_);
    thread->AbandonToWorker();
    return;
  }
  if (debug_) DebugInfo("ETCFWT %s> Thread finished ok.", name_);
  delete thread;
}

char EngThreadCallFunctionWithTimeout(void (*func)(void*), void* data, double timeout_seconds,
                                      const char* name, char debug) {
  EngThreadFunctionWithTimeoutClass waiter(name, debug);
  waiter.Call(func, data, timeout_seconds);
  return 1;
}

// ---------------------------------------------------------------------------
// Timer

EngTimerThread::EngTimerThread(EngTimerCallback callback, void* data, double first_call_time,
                               double interval, EngUInt32 max_calls)
    : EngThread("EngTimerThread", 0, 0),
      callback_(callback),
      data_(data),
      first_call_time_(first_call_time),
      interval_(interval),
      max_calls_(max_calls) {}

char EngTimerThread::InitCB() {
  timer_state_ = INITIALISED;
  return 1;
}

// Polled once per tick, so a call can come late by up to about one tick sleep. Answering 1 without
// calling back simply waits for the next tick.
char EngTimerThread::TickCB() {
  double now = EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime();
  switch (timer_state_) {
    case INITIALISED:
      if (now < first_call_time_) return 1;
      timer_state_ = RUNNING;
      break;
    case RUNNING:
      if (now < next_call_time_) return 1;
      break;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad state %d.", timer_state_.load());
      return 0;
  }
  char again = 0;
  if (callback_) {
    // Passes the count before it is raised, so the first call gets 0. With max_calls_ 3 the
    // callback sees 0, 1 and 2, and the timer then finishes.
    again = callback_(num_calls_, data_);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No callback.");
  }
  num_calls_++;
  if (again && interval_ != 0.0 && (max_calls_ == 0 || num_calls_ < max_calls_)) {
    // Counted from the end of the callback: with an interval of 1 s and a callback that takes 0.3
    // s, calls start about 1.3 s apart.
    next_call_time_ = EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime() + interval_;
    return 1;
  }
  timer_state_ = FINISHED;
  return 0;
}

// Waits for a callback in progress to return, so a timer must not be deleted from its own
// callback.
EngTimer::~EngTimer() { delete thread_; }

char EngTimer::Start(double delay, double interval, EngUInt32 max_calls, double tick_sleep,
                     EngTimerCallback callback, void* data) {
  if (thread_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Timer already running.");
    return 0;
  }
  // Fixed before the thread exists, so the time taken to start it counts towards the delay: at
  // clock 100 a delay of 0.5 makes the first call due at 100.5.
  double first = EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime() + delay;
  thread_ = new EngTimerThread(callback, data, first, interval, max_calls);
  thread_->SetThreadTickSleepTime(tick_sleep);
  if (!thread_->Create(nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create thread.");
    delete thread_;
    // Reset so that a later Start is not refused and the destructor does not delete the thread
    // twice.
    thread_ = nullptr;
    return 0;
  }
  return 1;
}

char EngTimer::IsFinished() const {
  // FINISHED, which is 10, is the only timer state above 9.
  return (!thread_ || thread_->GetTimerState() > 9) ? 1 : 0;
}
