#include "MpNetTestPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "EngMainClock.h"

namespace {
double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

MpTestClock::MpTestClock() {
  EngMainSetTimeSource(Source, this);
  EngMainUpdateCurrentTime();
}

MpTestClock::~MpTestClock() {
  EngMainSetTimeSource(nullptr, nullptr);
  EngMainUpdateCurrentTime();
}

void MpTestClock::Advance(double seconds) {
  now_.store(now_.load() + seconds);
  EngMainUpdateCurrentTime();
}

double MpTestClock::Source(void* data) { return static_cast<MpTestClock*>(data)->now_.load(); }

MpTestPeer::MpTestPeer(unsigned max_connections, const char* address) : peer_(MpNetPeer::GetInstance()) {
  MpNetSocketDescriptor socket;
  snprintf(socket.hostAddress, sizeof(socket.hostAddress), "%s", address);
  if (peer_->Startup(max_connections, &socket, 1) != RAKNET_STARTED) {
    ADD_FAILURE() << "a test peer could not start";
  }
}

MpTestPeer::~MpTestPeer() { MpNetPeer::DestroyInstance(peer_); }

std::uint16_t MpTestPeer::Port() const { return peer_->GetMyBoundAddress().GetPort(); }

MpNetSystemAddress MpTestPeer::Address() const { return MpNetSystemAddress(INADDR_LOOPBACK, Port()); }

MpNetGuid MpTestPeer::Guid() const { return peer_->GetMyGUID(); }

bool MpTestPeer::ConnectTo(const MpTestPeer& other) {
  return peer_->Connect("127.0.0.1", other.Port()) == CONNECTION_ATTEMPT_STARTED;
}

bool MpTestNextPacket(MpNetPeer* peer, MpTestPacket* out, double seconds) {
  const double end = RealSeconds() + seconds;
  for (;;) {
    if (MpNetPacket* p = peer->Receive()) {
      if (out) {
        out->id = p->length ? p->data[0] : 0;
        out->data.assign(reinterpret_cast<const char*>(p->data), p->length);
        out->guid = p->guid;
        out->address = p->systemAddress;
        out->local = p->wasGeneratedLocally;
      }
      peer->DeallocatePacket(p);
      return true;
    }
    if (RealSeconds() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool MpTestWaitFor(MpNetPeer* peer, const std::function<bool(const MpTestPacket&)>& want, MpTestPacket* out,
                   double seconds, std::vector<MpTestPacket>* skipped) {
  const double end = RealSeconds() + seconds;
  for (;;) {
    MpTestPacket p;
    const double left = end - RealSeconds();
    if (left <= 0 || !MpTestNextPacket(peer, &p, left)) return false;
    if (want(p)) {
      if (out) *out = p;
      return true;
    }
    if (skipped) skipped->push_back(p);
  }
}

bool MpTestWaitForId(MpNetPeer* peer, unsigned char id, MpTestPacket* out, double seconds) {
  return MpTestWaitFor(peer, [id](const MpTestPacket& p) { return p.id == id; }, out, seconds);
}

bool MpTestAdvanceUntilId(MpTestClock& clock, MpNetPeer* peer, unsigned char id, MpTestPacket* out, double step,
                          double seconds) {
  const double end = RealSeconds() + seconds;
  while (RealSeconds() < end) {
    clock.Advance(step);
    if (MpTestWaitForId(peer, id, out, 3.0)) return true;
  }
  return false;
}

bool MpTestEventually(const std::function<bool()>& condition, double seconds) {
  const double end = RealSeconds() + seconds;
  while (!condition()) {
    if (RealSeconds() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

namespace {

// Whether a UDP socket can be bound to the port on every interface.
bool UdpPortFree(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return free;
}

// Takes the port for this process: an abstract UNIX socket named after it,
// which no other process can bind while this one lives and which goes with
// the process however it ends. Every test process takes its ports so, so
// two tests running at once never get the same port, whatever the time
// between a port found free and its use.
bool ReservePort(std::uint16_t port) {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un a;
  memset(&a, 0, sizeof(a));
  a.sun_family = AF_UNIX;
  const int n = snprintf(a.sun_path + 1, sizeof(a.sun_path) - 1, "fernhollow-test-udp-port-%u", port);
  const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0) {
    close(fd);
    return false;
  }
  return true;  // held until the process ends
}

// The ports a test may be handed: outside the kernel's ephemeral range (read
// from the system), so that no socket another program binds to port 0 takes
// one before the test uses it.
void PortRange(int* low, int* high) {
  int eph_low = 32768, eph_high = 60999;
  if (FILE* f = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (fscanf(f, "%d %d", &eph_low, &eph_high) != 2) eph_low = 32768, eph_high = 60999;
    fclose(f);
  }
  *low = 20000;
  *high = std::min(eph_low - 2, 32700);
  // A machine that hands out nearly every port itself: above its range, or
  // any port (the reservation still keeps the tests apart).
  if (*high - *low < 2000) {
    *low = eph_high < 63000 ? eph_high + 1 : 20000;
    *high = 65000;
  }
}

}  // namespace

std::uint16_t MpTestUnusedPort() {
  // The next port must be free too: the STUN query binds the player's port
  // and the one after it.
  static std::mutex mutex;
  static std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u ^
                             static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::lock_guard<std::mutex> lock(mutex);
  int low = 0, high = 0;
  PortRange(&low, &high);
  std::uniform_int_distribution<int> pick(low, high);
  for (int attempt = 0; attempt < 500; attempt++) {
    const auto port = static_cast<std::uint16_t>(pick(random));
    const auto next = static_cast<std::uint16_t>(port + 1);
    if (!UdpPortFree(port) || !UdpPortFree(next) || !ReservePort(port)) continue;
    if (ReservePort(next)) return port;
  }
  ADD_FAILURE() << "no free pair of UDP ports found";
  return 0;
}
