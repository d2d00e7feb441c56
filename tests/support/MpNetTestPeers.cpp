#include "MpNetTestPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

MpTestPeer::MpTestPeer(unsigned max_connections) : peer_(MpNetPeer::GetInstance()) {
  MpNetSocketDescriptor socket;
  strcpy(socket.hostAddress, "127.0.0.1");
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

}  // namespace

std::uint16_t MpTestUnusedPort() {
  // Drawn below the kernel's ephemeral range, so that no socket another test
  // binds to port 0 can take it before the caller uses it. The next port must
  // be free too: the STUN query binds the player's port and the one after it.
  static std::mutex mutex;
  static std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u ^
                             static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::lock_guard<std::mutex> lock(mutex);
  std::uniform_int_distribution<int> pick(20000, 32700);
  for (int attempt = 0; attempt < 200; attempt++) {
    const auto port = static_cast<std::uint16_t>(pick(random));
    if (UdpPortFree(port) && UdpPortFree(static_cast<std::uint16_t>(port + 1))) return port;
  }
  ADD_FAILURE() << "no free pair of UDP ports found";
  return 0;
}
