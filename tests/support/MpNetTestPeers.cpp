#include "MpNetTestPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

std::uint16_t MpTestUnusedPort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(a);
  std::uint16_t port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) close(fd);
  return port;
}
