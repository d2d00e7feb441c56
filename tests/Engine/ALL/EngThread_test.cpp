#include "EngThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngMainClock.h"
#include "EngMutex.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls a condition for up to `limit` seconds of real time.
template <typename F>
bool WaitUntil(F condition, double limit = 5.0) {
  auto start = Clock::now();
  while (!condition()) {
    if (SecondsSince(start) > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Holds a mutex on another thread until told to let go or for a given time.
class Holder {
 public:
  Holder(EngMutex& m, double seconds) : thread_([this, &m, seconds] {
      m.Lock();
      locked_ = true;
      auto start = Clock::now();
      while (!release_ && SecondsSince(start) < seconds) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      m.Unlock();
    }) {
    WaitUntil([this] { return locked_.load(); });
  }
  ~Holder() {
    release_ = true;
    thread_.join();
  }
  void Release() { release_ = true; }

 private:
  std::atomic<bool> locked_{false}, release_{false};
  std::thread thread_;
};

}  // namespace

TEST(EngMutex, LockWaitsForAShortHoldAndGivesUpAfterItsTries) {
  {
    // Tries poll every millisecond, so the lock comes soon after the release,
    // long before its 30 s of tries run out (the bound leaves room for a
    // loaded machine, whose holder may be scheduled late).
    EngMutex patient(30.0);
    Holder holder(patient, 0.3);
    auto start = Clock::now();
    EXPECT_TRUE(patient.Lock());
    double waited = SecondsSince(start);
    EXPECT_GT(waited, 0.2);
    EXPECT_LT(waited, 15.0);
    patient.Unlock();
  }
  EngMutex m(1.0);
  ASSERT_EQ(m.GetLockTries(), 1000);
  {
    // Held for far longer than the 1000 tries: the lock gives up after about a
    // second of tries (more on a loaded machine, whose sleeps run long) and
    // never waits for the holder.
    Holder holder(m, 30.0);
    testing::internal::CaptureStderr();
    auto start = Clock::now();
    EXPECT_FALSE(m.Lock());
    double waited = SecondsSince(start);
    std::string err = testing::internal::GetCapturedStderr();
    holder.Release();
    EXPECT_GT(waited, 0.9);
    EXPECT_LT(waited, 15.0);
    EXPECT_NE(err.find("Could not lock mutex."), std::string::npos) << err;
  }
}

TEST(EngMutex, FirstLockTimeSetsTheTriesAndLaterOnesDoNot) {
  EngMutex m;
  EXPECT_FALSE(m.IsSetup());
  EXPECT_TRUE(m.Lock(5.0));
  EXPECT_TRUE(m.IsSetup());
  EXPECT_EQ(m.GetLockTries(), 5000);
  EXPECT_TRUE(m.Unlock());
  EXPECT_TRUE(m.Lock(1.0));
  EXPECT_EQ(m.GetLockTries(), 5000);
  EXPECT_TRUE(m.Unlock());
  m.SetLockTime(0.0);
  EXPECT_EQ(m.GetLockTries(), 1000);
  m.SetLockTime(0.25);
  EXPECT_EQ(m.GetLockTries(), 250);
}

TEST(EngMutex, NotRecursiveAndReportsMisuseOnStandardError) {
  EngMutex m(0.05);
  ASSERT_TRUE(m.Lock());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m.Lock());  // the same thread again: fails after its 50 tries
  EXPECT_FALSE(m.Setup(1.0));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not lock mutex."), std::string::npos);
  EXPECT_NE(err.find("Already setup."), std::string::npos);
  EXPECT_TRUE(m.Unlock());

  EngMutex idle;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(idle.Lock());
  EXPECT_FALSE(idle.LockWaitForever());
  EXPECT_FALSE(idle.Unlock());
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Mutex not setup."), std::string::npos);
  EXPECT_NE(err.find("Mutex not setup (forever)."), std::string::npos);
  EXPECT_TRUE(idle.SetupIfNeeded());
  EXPECT_TRUE(idle.SetupIfNeeded(3.0));  // already set up: keeps its tries
  EXPECT_EQ(idle.GetLockTries(), 1000);
}

TEST(EngMutex, LockWaitForeverOutlastsTheTries) {
  EngMutex m(0.01);
  Holder holder(m, 0.1);
  EXPECT_TRUE(m.LockWaitForever());
  EXPECT_TRUE(m.Unlock());
}

namespace {

// A worker that records its callbacks.
class RecordingThread : public EngThread {
 public:
  explicit RecordingThread(char init_answer = 1, int ticks_before_end = -1)
      : EngThread("Recorder", 0, 0), init_answer_(init_answer), ticks_left_(ticks_before_end) {}
  ~RecordingThread() override { Destroy(0); }
  char InitCB() override {
    Add("init");
    return init_answer_;
  }
  char TickCB() override {
    tick_running = true;
    if (tick_delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(tick_delay));
    ticks++;
    tick_running = false;
    if (ticks_left_ < 0) return 1;
    return --ticks_left_ > 0 ? 1 : 0;
  }
  void ExitCB(char exiting) override {
    Add(std::string("exit") + static_cast<char>('0' + exiting));
    tick_running_at_exit = tick_running.load();
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(m_);
    return events_;
  }

  std::atomic<int> ticks{0};
  std::atomic<int> tick_delay{0};
  std::atomic<bool> tick_running{false};
  std::atomic<bool> tick_running_at_exit{false};

 private:
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back(e);
  }
  char init_answer_;
  int ticks_left_;
  std::mutex m_;
  std::vector<std::string> events_;
};

}  // namespace

TEST(EngThread, WorkerThatEndsOnItsFirstTick) {
  RecordingThread t(1, 1);
  ASSERT_TRUE(t.Create(nullptr));
  EXPECT_TRUE(t.IsInitialised());
  ASSERT_TRUE(WaitUntil([&] { return t.Events().size() == 2; }));
  EXPECT_EQ(t.ticks.load(), 1);
  EXPECT_EQ(t.Events(), (std::vector<std::string>{"init", "exit0"}));
  ASSERT_TRUE(WaitUntil([&] { return !t.IsRunning(); }));
  // IsRunning reset the object.
  EXPECT_FALSE(t.IsInitialised());
  EXPECT_FALSE(t.IsExiting());
  EXPECT_FALSE(t.HasMutex());

  // The object can be started again.
  ASSERT_TRUE(t.Create("Again"));
  EXPECT_STREQ(t.GetName(), "Again");
  ASSERT_TRUE(WaitUntil([&] { return t.Events().size() == 4; }));
  EXPECT_EQ(t.ticks.load(), 2);  // one more tick, which ends it again
}

TEST(EngThread, FailedInitEndsTheWorkerWithoutTicks) {
  RecordingThread t(0);
  ASSERT_TRUE(t.Create(nullptr));
  ASSERT_TRUE(WaitUntil([&] { return !t.IsRunning(); }));
  EXPECT_EQ(t.Events(), (std::vector<std::string>{"init", "exit0"}));
  EXPECT_EQ(t.ticks.load(), 0);
}

TEST(EngThread, DestroyWaitsForTheRunningTickAndExitsWithTheFlag) {
  RecordingThread t;
  t.tick_delay = 150;
  ASSERT_TRUE(t.Create(nullptr));
  ASSERT_TRUE(WaitUntil([&] { return t.tick_running.load(); }));
  t.Destroy(1);
  EXPECT_FALSE(t.tick_running.load());
  EXPECT_FALSE(t.tick_running_at_exit.load());
  EXPECT_EQ(t.Events(), (std::vector<std::string>{"init", "exit1"}));
  EXPECT_FALSE(t.IsRunning());
}

// Work for a worker (WakeWorker) ends its sleep between ticks at once, and
// so does its end: neither waits for the tick sleep time.
TEST(EngThread, AWakeEndsTheSleepBetweenTicksAndSoDoesTheEnd) {
  RecordingThread t;
  t.SetThreadTickSleepTime(600.0);
  ASSERT_TRUE(t.Create(nullptr));
  ASSERT_TRUE(WaitUntil([&] { return t.ticks.load() == 1; }));
  for (int n = 2; n <= 4; n++) {
    t.WakeWorker();
    ASSERT_TRUE(WaitUntil([&] { return t.ticks.load() >= n; }, 60.0)) << "wake " << n;
  }
  EXPECT_LE(t.ticks.load(), 5) << "a wake is one tick, not a change of pace";
  const auto start = Clock::now();
  t.Destroy(1);
  EXPECT_LT(SecondsSince(start), 60.0);
  EXPECT_EQ(t.Events(), (std::vector<std::string>{"init", "exit1"}));
}

TEST(EngThread, TickAndExitFunctionsAndNameLimit) {
  struct Data {
    std::atomic<int> ticks{0};
    std::atomic<int> exits{0};
  } data;
  EngThread t("A name longer than fifteen", 0, 0);
  EXPECT_STREQ(t.GetName(), "A name longer t");
  t.SetThreadTickSleepTime(0.0005);  // no sleep between ticks
  t.SetThreadTickCallback(
      [](void* p) -> char { return ++static_cast<Data*>(p)->ticks < 5 ? 1 : 0; }, &data);
  t.SetThreadExitCallback([](void* p) { static_cast<Data*>(p)->exits++; }, &data);
  ASSERT_TRUE(t.Create(nullptr));
  ASSERT_TRUE(WaitUntil([&] { return !t.IsRunning(); }));
  EXPECT_EQ(data.ticks.load(), 5);
  EXPECT_EQ(data.exits.load(), 1);
}

TEST(EngThread, HandshakeMutexBelongsToOneSideAtATime) {
  RecordingThread t;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(t.WaitForMutex());  // not started
  ASSERT_TRUE(t.Create(nullptr));
  ASSERT_TRUE(t.WaitForMutex());
  EXPECT_TRUE(t.HasMutex());
  EXPECT_FALSE(t.WaitForMutex());  // already held by this thread
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error: EngThread::WaitForMutex - Thread not setup"), std::string::npos);
  EXPECT_NE(out.find("Error: EngThread::WaitForMutex - Already have mutex"), std::string::npos);
  t.DoneWithMutex();
  EXPECT_FALSE(t.HasMutex());
  t.Destroy(0);  // also releases a handshake this side still holds
}

// The threads of this process, from /proc.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

TEST(EngThreadCallFunctionWithTimeout, ReturnsWhenTheFunctionReturns) {
  std::atomic<int> calls{0};
  auto start = Clock::now();
  EXPECT_TRUE(EngThreadCallFunctionWithTimeout(
      [](void* p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        (*static_cast<std::atomic<int>*>(p))++;
      },
      &calls, 60.0, "Quick", 0));
  // Done with the function, far from waiting out its time-out.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_LT(SecondsSince(start), 30.0);
}

TEST(EngThreadCallFunctionWithTimeout, ReturnsOnTimeAndTheAbandonedCallFinishesLater) {
  // The data lives on past the call, as the callers' data must. The call
  // cannot finish before the test lets it, however slow the machine.
  static std::atomic<int> finished{0}, go_on{0};
  finished = go_on = 0;
  const int threads = ThreadCount();
  auto start = Clock::now();
  EXPECT_TRUE(EngThreadCallFunctionWithTimeout(
      [](void* p) {
        const auto begun = Clock::now();
        while (!go_on.load() && SecondsSince(begun) < 60.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        static_cast<std::atomic<int>*>(p)->store(1);
      },
      &finished, 0.2, "SlowCall", 2));
  double waited = SecondsSince(start);
  EXPECT_GE(waited, 0.19);
  EXPECT_LT(waited, 30.0) << "returned at its time-out, not with the call";
  EXPECT_EQ(finished.load(), 0);
  go_on = 1;
  ASSERT_TRUE(WaitUntil([] { return finished.load() == 1; }, 60.0));
  // The wait thread frees itself once its worker has ended (the sanitizer
  // run's leak checker reports it otherwise): its thread goes away.
  EXPECT_TRUE(WaitUntil([threads] { return ThreadCount() == threads; }, 60.0));
}

namespace {

std::atomic<double> fake_now{0.0};
double FakeClock(void*) { return fake_now.load(); }

struct TimerLog {
  std::atomic<int> calls{0};
  std::atomic<EngUInt32> last_count{999};
};

char CountCall(EngUInt32 count, void* p) {
  auto* log = static_cast<TimerLog*>(p);
  log->last_count = count;
  log->calls++;
  return 1;
}

}  // namespace

TEST(EngTimer, CallsAfterTheDelayThenEveryIntervalUpToTheMaximum) {
  fake_now = 100.0;
  EngMainSetTimeSource(FakeClock, nullptr);
  TimerLog log;
  {
    EngTimer timer;
    EXPECT_TRUE(timer.IsFinished());  // no thread yet
    ASSERT_TRUE(timer.Start(1.0, 0.5, 3, 0.001, CountCall, &log));
    EXPECT_FALSE(timer.Start(1.0, 0.5, 3, 0.001, CountCall, &log));  // already running
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log.calls.load(), 0);
    fake_now = 101.0;
    ASSERT_TRUE(WaitUntil([&] { return log.calls.load() == 1; }));
    EXPECT_EQ(log.last_count.load(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log.calls.load(), 1);  // the interval has not passed
    fake_now = 101.5;
    ASSERT_TRUE(WaitUntil([&] { return log.calls.load() == 2; }));
    EXPECT_FALSE(timer.IsFinished());
    fake_now = 102.0;
    ASSERT_TRUE(WaitUntil([&] { return timer.IsFinished(); }));
    EXPECT_EQ(log.calls.load(), 3);
    EXPECT_EQ(log.last_count.load(), 2u);
    fake_now = 110.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log.calls.load(), 3);
  }
  EngMainSetTimeSource(nullptr, nullptr);
}

TEST(EngTimer, ZeroIntervalCallsOnceAndAFalseAnswerStops) {
  fake_now = 5.0;
  EngMainSetTimeSource(FakeClock, nullptr);
  TimerLog log;
  EngTimer once;
  ASSERT_TRUE(once.Start(0.0, 0.0, 0, 0.001, CountCall, &log));
  ASSERT_TRUE(WaitUntil([&] { return once.IsFinished(); }));
  EXPECT_EQ(log.calls.load(), 1);

  std::atomic<int> stops{0};
  EngTimer stopper;
  ASSERT_TRUE(stopper.Start(0.0, 0.1, 0, 0.001,
                            [](EngUInt32, void* p) -> char {
                              (*static_cast<std::atomic<int>*>(p))++;
                              return 0;
                            },
                            &stops));
  ASSERT_TRUE(WaitUntil([&] { return stopper.IsFinished(); }));
  EXPECT_EQ(stops.load(), 1);
  EngMainSetTimeSource(nullptr, nullptr);
}
