// Worker threads: EngThread (initialise once, tick repeatedly, exit on
// request, with a handshake mutex between the controlling thread and the
// worker), EngWaitThread with EngThreadCallFunctionWithTimeout (one blocking
// call abandoned after a time-out) and EngTimer (a callback timer on a worker).
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "EngTypes.h"

class EngThread {
 public:
  // name: at most 15 characters are kept. debug_level: 0 silent, 1 to 4 report
  // more and more of the thread's life on standard error. flag: kept only.
  EngThread(const char* name, char debug_level, char flag);
  // Destroy()s the worker. A subclass whose callbacks use its own members
  // calls Destroy in its own destructor, while those members still exist.
  virtual ~EngThread();
  EngThread(const EngThread&) = delete;
  EngThread& operator=(const EngThread&) = delete;

  // The worker's callbacks. InitCB runs once (0 ends the worker), TickCB
  // repeatedly with the tick sleep between calls (0 ends the worker), ExitCB
  // last: with 1 when Destroy asked, 0 when the worker ended by itself. They
  // run on the worker without the handshake mutex.
  virtual char InitCB();
  virtual char TickCB();  // the tick function's answer, 1 without one
  virtual void ExitCB(char exiting);

  // Starts the worker; a name given here replaces the constructor's. A
  // running worker is destroyed first. 0 when the system refused.
  char Create(const char* name);
  // Asks the worker to exit and waits (without a limit) until it has run
  // ExitCB and ended. The argument is only reported.
  void Destroy(char wait);
  // 1 while started and not finished; a finished worker is destroyed and 0 answered.
  char IsRunning();
  char IsInitialised() const;
  char IsExiting() const;
  char HasMutex() const;

  void SetThreadTickSleepTime(double seconds);  // whole milliseconds of max(0, seconds)
  // From any thread: the worker's sleep between two ticks ends at once (work
  // arrived for it); when it is not sleeping, its next sleep is skipped.
  void WakeWorker();
  void SetWaitForMutexFreeMaxTime(double seconds);
  void SetWaitForMutexMaxTime(double seconds);
  void SetThreadTickCallback(char (*func)(void*), void* data);
  void SetThreadExitCallback(void (*func)(void*), void* data);

  // Takes the handshake mutex, polling every 0.1 s up to the mutex-wait limit
  // (30 s); 0 when it is not set up, this thread already holds it, or on time-out.
  char WaitForMutex();
  void DoneWithMutex();

  const char* GetName() const { return name_; }

  // Hands an object made with new to its own worker: it is deleted when the
  // worker ends, or at once when the worker has already ended. The owner must
  // not touch it afterwards.
  void AbandonToWorker();

 private:
  static void* ProcessThread(void* arg);
  void DoThreadMain();
  void Report(const char* func, int level, const char* fmt, ...) const
      __attribute__((format(printf, 4, 5)));
  char HeldByThisThread() const;
  char StateOk() const;
  void SleepBetweenTicks();

 protected:
  // The worker's sleep before its next tick (microseconds), asked before
  // each sleep on the worker; by default the tick sleep time. WakeWorker
  // ends it early.
  virtual EngInt32 NextTickSleepMicroseconds(EngInt32 tick_sleep_us) { return tick_sleep_us; }

 private:
  void ResetVars();

  char debug_level_;
  char name_[16];
  [[maybe_unused]] char flag_;
  std::atomic<EngInt32> tick_sleep_us_{1000};  // set by the owner while the worker runs
  char (*tick_func_)(void*) = nullptr;
  void* tick_data_ = nullptr;
  void (*exit_func_)(void*) = nullptr;
  void* exit_data_ = nullptr;
  double free_wait_limit_ = 30.0;
  double mutex_wait_limit_ = 30.0;
  double next_report_time_ = 0.0;
  std::atomic<char> state_{0};  // 0 none, 1 creating, 2 running
  std::atomic<char> mutex_held_{0};
  std::atomic<pthread_t> mutex_holder_{};
  std::atomic<char> init_requested_{0};
  std::atomic<char> exit_requested_{0};
  std::atomic<char> finished_{0};
  std::atomic<char> exiting_{0};
  pthread_t thread_{};
  char thread_started_ = 0;
  char mutex_initialised_ = 0;
  pthread_mutex_t mutex_;
  // Who frees an abandoned object: the owner or the worker, whichever comes last.
  std::atomic<int> abandon_state_{0};
  std::mutex wake_mutex_;
  std::condition_variable wake_cv_;
  bool wake_pending_ = false;  // under wake_mutex_
};

// A worker that calls one function once and ends.
class EngWaitThread : public EngThread {
 public:
  enum : char { NOT_STARTED = 0, CALLING = 1, RETURNED = 2, EXITED = 3 };
  EngWaitThread(void (*func)(void*), void* data, const char* name, char debug);
  ~EngWaitThread() override { Destroy(0); }
  char InitCB() override;
  char TickCB() override;
  void ExitCB(char exiting) override;
  char GetStatus() const { return status_; }

 private:
  void (*func_)(void*);
  void* data_;
  std::atomic<char> status_{NOT_STARTED};
  char wt_name_[16];
  char debug_;
};

// The waiting side of a call with time-out.
class EngThreadFunctionWithTimeoutClass {
 public:
  EngThreadFunctionWithTimeoutClass(const char* name, char debug);
  // Runs func(data) on a new wait thread and returns when it has returned or
  // after timeout_seconds. A wait thread still running is left to finish on its
  // own and frees itself when it ends, so it never touches freed memory of its
  // own; the caller's data must stay valid until the function returns.
  void Call(void (*func)(void*), void* data, double timeout_seconds);

 private:
  char debug_;
  char name_[16];
};

// Runs func(data) on a wait thread and waits at most timeout_seconds; always 1.
char EngThreadCallFunctionWithTimeout(void (*func)(void*), void* data, double timeout_seconds,
                                      const char* name, char debug);

// The callback of a timer: the number of earlier calls and the data; 1 to go on.
typedef char (*EngTimerCallback)(EngUInt32 count, void* data);

class EngTimerThread : public EngThread {
 public:
  enum : char { MADE = 0, INITIALISED = 1, RUNNING = 2, FINISHED = 10 };
  EngTimerThread(EngTimerCallback callback, void* data, double first_call_time, double interval,
                 EngUInt32 max_calls);
  ~EngTimerThread() override { Destroy(0); }
  char InitCB() override;
  char TickCB() override;
  char GetTimerState() const { return timer_state_; }
  EngUInt32 GetNumCalls() const { return num_calls_; }

 private:
  EngTimerCallback callback_;
  void* data_;
  double first_call_time_;
  double interval_;
  EngUInt32 max_calls_;
  std::atomic<char> timer_state_{MADE};
  std::atomic<EngUInt32> num_calls_{0};
  double next_call_time_ = 0.0;
};

// Calls back on a worker thread, first after a delay and then every interval,
// timed on the engine clock.
class EngTimer {
 public:
  EngTimer() = default;
  ~EngTimer();  // stops and deletes the timer thread
  EngTimer(const EngTimer&) = delete;
  EngTimer& operator=(const EngTimer&) = delete;

  // max_calls 0 calls without limit; an interval of 0 calls once. Refused while
  // a timer thread exists (even a finished one); 0 when the thread could not start.
  char Start(double delay, double interval, EngUInt32 max_calls, double tick_sleep,
             EngTimerCallback callback, void* data);
  // 1 without a timer thread or once the timer has made its last call.
  char IsFinished() const;

 private:
  EngTimerThread* thread_ = nullptr;
};
