// Helpers for tests over the peer layer on real UDP sockets on 127.0.0.1:
// peers bound to a free port, waiting for packets with generous deadlines
// (a busy machine may be slow; nothing waits when the packet is there), and
// an engine clock that tests move on to reach time-outs without sleeping,
// safe to read from the peers' service threads.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "MpNetPeer.h"

// Deadline for things that must happen, in real seconds.
constexpr double kMpTestDeadline = 30.0;

// Installs itself as the engine's time source for its life; starts at 1000 s.
class MpTestClock {
 public:
  MpTestClock();
  ~MpTestClock();
  MpTestClock(const MpTestClock&) = delete;
  MpTestClock& operator=(const MpTestClock&) = delete;
  void Advance(double seconds);
  double Now() const { return now_.load(); }

 private:
  static double Source(void* data);
  std::atomic<double> now_{1000.0};
};

// A started peer bound to 127.0.0.1 (or another address of the loopback
// network) on a port the system chose; destroyed (without notifications)
// with the holder.
class MpTestPeer {
 public:
  explicit MpTestPeer(unsigned max_connections = 8, const char* address = "127.0.0.1");
  ~MpTestPeer();
  MpTestPeer(const MpTestPeer&) = delete;
  MpTestPeer& operator=(const MpTestPeer&) = delete;
  MpNetPeer* operator->() const { return peer_; }
  MpNetPeer* get() const { return peer_; }
  std::uint16_t Port() const;
  MpNetSystemAddress Address() const;  // 127.0.0.1 and the port
  MpNetGuid Guid() const;
  // Starts a connection to the other peer (CONNECTION_ATTEMPT_STARTED expected).
  bool ConnectTo(const MpTestPeer& other);

 private:
  MpNetPeer* peer_;
};

// A received packet, copied, so that tests compare values.
struct MpTestPacket {
  unsigned char id = 0;  // byte 0 (0 when empty)
  std::string data;
  MpNetGuid guid = UNASSIGNED_RAKNET_GUID;
  MpNetSystemAddress address;
  bool local = false;
};

// The next packet of the peer, waiting up to seconds; false when none came.
bool MpTestNextPacket(MpNetPeer* peer, MpTestPacket* out, double seconds = kMpTestDeadline);
// Waits for a packet that satisfies want; the others that come first are
// collected in skipped when given, else dropped. False at the deadline.
bool MpTestWaitFor(MpNetPeer* peer, const std::function<bool(const MpTestPacket&)>& want, MpTestPacket* out,
                   double seconds = kMpTestDeadline, std::vector<MpTestPacket>* skipped = nullptr);
// Waits for the first packet with byte 0 equal to id.
bool MpTestWaitForId(MpNetPeer* peer, unsigned char id, MpTestPacket* out = nullptr,
                     double seconds = kMpTestDeadline);
// Moves the clock on by step seconds, again every 3 s of real time, until
// the peer reports id (a sign of life still on its way when the clock first
// moved may restart a time-out once). False at the deadline.
bool MpTestAdvanceUntilId(MpTestClock& clock, MpNetPeer* peer, unsigned char id, MpTestPacket* out = nullptr,
                          double step = 10.5, double seconds = kMpTestDeadline);
// Polls until the condition holds or the deadline passes.
bool MpTestEventually(const std::function<bool()>& condition, double seconds = kMpTestDeadline);
// A UDP port that nothing listens on, with the next port free too (both bound
// for a moment, then closed), outside the range the kernel hands out itself,
// and reserved with the next for this process's life: no other test process
// is handed either while this one runs, so a test may bind them (or give
// them to a program it starts) whenever it likes.
std::uint16_t MpTestUnusedPort();
