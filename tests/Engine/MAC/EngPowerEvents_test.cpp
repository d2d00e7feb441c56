// Sleep and wake: the power callback driven through its entry point, and the
// real sd-bus path against a private dbus-daemon on which a small stand-in
// for logind owns org.freedesktop.login1, hands out delay inhibitors and
// sends PrepareForSleep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngPlatform_MAC.h"
#include "EngPower_MAC.h"
#include "EngTestFiles.h"
#include "FakePlatform.h"

extern char** environ;

namespace {

// A private session bus daemon for one test; stops with the object.
class PrivateBus {
 public:
  PrivateBus() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"), const_cast<char*>("--print-address"), nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid_ > 0) {
      pollfd p = {fds[0], POLLIN, 0};
      char buf[512];
      ssize_t n = 0;
      // Up to 60 s for its address: a loaded machine starts it late.
      if (poll(&p, 1, 60000) > 0) n = read(fds[0], buf, sizeof(buf) - 1);
      if (n > 0) {
        buf[n] = 0;
        address_ = buf;
        address_ = address_.substr(0, address_.find('\n'));
      }
    }
    close(fds[0]);
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// logind's part: owns the name, answers Inhibit with one end of a pipe (the
// other end shows when the client lets go) and sends PrepareForSleep on request.
class FakeLogind {
 public:
  explicit FakeLogind(const std::string& address) {
    sd_bus_new(&bus_);
    sd_bus_set_address(bus_, address.c_str());
    sd_bus_set_bus_client(bus_, 1);
    if (sd_bus_start(bus_) < 0) return;
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
        SD_BUS_VTABLE_END,
    };
    sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", vtable,
                             this);
    ready_ = sd_bus_request_name(bus_, "org.freedesktop.login1", 0) >= 0;
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeLogind() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    sd_bus_flush_close_unref(bus_);
  }
  bool ready() const { return ready_; }
  void SendPrepareForSleep(bool sleeping) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(sleeping);
  }
  int inhibits() const { return inhibits_; }
  // Whether the client closed the last inhibitor it was given.
  bool LastInhibitorReleased() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_.empty()) return false;
    pollfd p = {held_.back(), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLIN));
  }

 private:
  static int Inhibit(sd_bus_message* m, void* data, sd_bus_error*) {
    FakeLogind* self = static_cast<FakeLogind*>(data);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -errno;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->held_.push_back(fds[0]);
    }
    self->inhibits_++;
    int r = sd_bus_reply_method_return(m, "h", fds[1]);
    close(fds[1]);
    return r;
  }
  void Run() {
    while (!stop_) {
      std::vector<bool> send;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        send.swap(pending_);
      }
      for (bool b : send) {
        sd_bus_emit_signal(bus_, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                           static_cast<int>(b));
      }
      int r = sd_bus_process(bus_, nullptr);
      if (r == 0) sd_bus_wait(bus_, 20000);
    }
  }
  sd_bus* bus_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> inhibits_{0};
  bool ready_ = false;
  std::mutex mutex_;
  std::vector<bool> pending_;
  std::vector<int> held_;
};

class PowerEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    EngPowerEventsSetBusAddress_MAC(bus.address().c_str());
    program.log = &calls;
  }
  void TearDown() override {
    if (EngPowerEventsIsRegistered_MAC()) EngPowerEventsDeregisterNotifications_MAC();
    EngPowerEventsSetBusAddress_MAC(nullptr);
  }
  // Pumps the bus (through the event pump) until the program saw n calls or
  // 60 s passed (a loaded machine delivers late; the wait ends on the calls).
  void PumpUntil(size_t n) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (calls.size() < n && std::chrono::steady_clock::now() < end) {
      EngPlatformGetSDL()->run_events(nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  PrivateBus bus;
  FakePlatformGuard guard;  // ComputerSleeping's 3-s pause runs on the fake clock
  RecordingProgram program;
  std::vector<std::string> calls;
};

TEST_F(PowerEventsTest, EntryPointReportsSleepAndWakeInPairs) {
  ASSERT_EQ(EngPowerEventsRegisterForNotifications_MAC(), 1);
  LogReset();
  EXPECT_EQ(EngPowerEventsRegisterForNotifications_MAC(), 0);
  EXPECT_TRUE(LogContains("Already registered."));

  struct Step {
    EngUInt32 message;
    std::vector<std::string> expected;
  } steps[] = {
      {ENG_POWER_SYSTEM_HAS_POWERED_ON, {}},  // wake without a sleep: nothing
      {ENG_POWER_CAN_SYSTEM_SLEEP, {}},
      {ENG_POWER_SYSTEM_WILL_SLEEP, {"ComputerSleepingCB 1"}},
      {ENG_POWER_SYSTEM_WILL_SLEEP, {"ComputerSleepingCB 1"}},  // second will-sleep: once only
      {ENG_POWER_SYSTEM_HAS_POWERED_ON, {"ComputerSleepingCB 1", "ComputerSleepingCB 0"}},
      {0x12345678u, {"ComputerSleepingCB 1", "ComputerSleepingCB 0"}},
  };
  for (const Step& s : steps) {
    EngPowerEventsCB_MAC(nullptr, 0, s.message, 0);
    EXPECT_EQ(calls, s.expected) << std::hex << s.message;
  }
  EXPECT_FALSE(program.IsComputerSleeping());

  EngPowerEventsDeregisterNotifications_MAC();
  LogReset();
  EngPowerEventsCB_MAC(nullptr, 0, ENG_POWER_SYSTEM_WILL_SLEEP, 0);
  EXPECT_TRUE(LogContains("Not registered for notifications!"));
  EngPowerEventsDeregisterNotifications_MAC();
  EXPECT_TRUE(LogContains("Not registered."));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PowerEventsTest, LogindSignalsReachTheProgramThroughTheEventPump) {
  FakeLogind logind(bus.address());
  ASSERT_TRUE(logind.ready());
  ASSERT_EQ(EngPowerEventsRegisterForNotifications_MAC(), 1);
  EXPECT_TRUE(EngPowerEventsHasInhibitor_MAC());
  EXPECT_EQ(logind.inhibits(), 1);

  logind.SendPrepareForSleep(true);
  logind.SendPrepareForSleep(true);
  PumpUntil(1);
  EXPECT_EQ(calls, std::vector<std::string>({"ComputerSleepingCB 1"}));
  EXPECT_FALSE(EngPowerEventsHasInhibitor_MAC());  // released once the graphics were let go
  EXPECT_TRUE(logind.LastInhibitorReleased());

  logind.SendPrepareForSleep(false);
  PumpUntil(2);
  EXPECT_EQ(calls, std::vector<std::string>({"ComputerSleepingCB 1", "ComputerSleepingCB 0"}));
  EXPECT_TRUE(EngPowerEventsHasInhibitor_MAC());  // taken again for the next sleep
  EXPECT_EQ(logind.inhibits(), 2);
}

TEST_F(PowerEventsTest, SignalsFromOtherSendersAreIgnored) {
  ASSERT_EQ(EngPowerEventsRegisterForNotifications_MAC(), 1);
  // Anyone on the bus can send a signal; only logind's own name is listened to.
  sd_bus* other = nullptr;
  sd_bus_new(&other);
  sd_bus_set_address(other, bus.address().c_str());
  sd_bus_set_bus_client(other, 1);
  ASSERT_GE(sd_bus_start(other), 0);
  sd_bus_emit_signal(other, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1);
  sd_bus_flush(other);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    EngPowerEventsDispatch_MAC();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  sd_bus_flush_close_unref(other);
  EXPECT_TRUE(calls.empty());
}

TEST(PowerEventsNoBus, NoBusIsLoggedOnceAndTheGameRunsOn) {
  TempDir dir;
  const std::string address = "unix:path=" + (dir / "no-such-socket");
  EngPowerEventsSetBusAddress_MAC(address.c_str());
  LogReset();
  EXPECT_EQ(EngPowerEventsRegisterForNotifications_MAC(), 0);
  EXPECT_TRUE(LogContains("No system bus"));
  LogReset();
  EXPECT_EQ(EngPowerEventsRegisterForNotifications_MAC(), 0);
  EXPECT_FALSE(LogContains("No system bus"));
  EXPECT_FALSE(EngPowerEventsIsRegistered_MAC());
  EngPowerEventsDispatch_MAC();  // nothing to do, nothing fails
  EngPowerEventsSetBusAddress_MAC(nullptr);
}

}  // namespace
