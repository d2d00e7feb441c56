// Measures the network layer against plain ENet on this machine's loopback:
// the round trip of 100-byte reliable-ordered messages (one side echoes what
// the other sends) and the throughput of 1 MB reliable-ordered messages, the
// same way through both in one run, alternating, so that the figures share
// the machine's conditions. Both sides poll without sleeping; each side runs
// on its own thread (our peers also have their service threads).
//
//   net-bench [--roundtrips N] [--megabytes N] [--rounds N]
//   net-bench --help
//
// Prints the median round trip (microseconds) and the throughput (MB/s) of
// each round and the medians, then the ratios ours / ENet.
#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MpNetPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
  double rtt_us;  // median round trip
  double mb_per_s;
};

// The two sides of a test: a sender and an echoing or counting receiver.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual bool Open() = 0;
  // Sends from side a (0) or b (1); false on failure.
  virtual bool Send(int side, const std::string& data) = 0;
  // The next message that arrived at side, or empty when none is waiting.
  virtual bool Poll(int side, std::string* data) = 0;
};

class OurLayer : public Transport {
 public:
  ~OurLayer() override {
    MpNetPeer::DestroyInstance(p_[0]);
    MpNetPeer::DestroyInstance(p_[1]);
  }
  bool Open() override {
    MpNetSocketDescriptor socket;
    strcpy(socket.hostAddress, "127.0.0.1");
    for (MpNetPeer*& p : p_) {
      p = MpNetPeer::GetInstance();
      if (p->Startup(4, &socket, 1) != RAKNET_STARTED) return false;
    }
    if (p_[0]->Connect("127.0.0.1", p_[1]->GetMyBoundAddress().GetPort()) != CONNECTION_ATTEMPT_STARTED) return false;
    bool a = false, b = false;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while ((!a || !b) && Clock::now() < end) {
      for (int s = 0; s < 2; s++) {
        if (MpNetPacket* p = p_[s]->Receive()) {
          if (p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED) a = true;
          if (p->data[0] == ID_NEW_INCOMING_CONNECTION) b = true;
          p_[s]->DeallocatePacket(p);
        }
      }
    }
    guid_[0] = p_[0]->GetMyGUID();
    guid_[1] = p_[1]->GetMyGUID();
    return a && b;
  }
  bool Send(int side, const std::string& data) override {
    return p_[side]->Send(data.data(), static_cast<int>(data.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                          guid_[1 - side]) != 0;
  }
  bool Poll(int side, std::string* data) override {
    MpNetPacket* p = p_[side]->Receive();
    if (!p) return false;
    data->assign(reinterpret_cast<const char*>(p->data), p->length);
    p_[side]->DeallocatePacket(p);
    return true;
  }

 private:
  MpNetPeer* p_[2] = {nullptr, nullptr};
  MpNetGuid guid_[2];
};

class PlainEnet : public Transport {
 public:
  ~PlainEnet() override {
    for (ENetHost* h : host_)
      if (h) enet_host_destroy(h);
  }
  bool Open() override {
    ENetAddress a;
    a.host = htonl(INADDR_LOOPBACK);
    a.port = 0;
    for (ENetHost*& h : host_) {
      h = enet_host_create(&a, 4, 2, 0, 0);
      if (!h) return false;
      h->maximumPacketSize = 4 * 1024 * 1024;
    }
    ENetAddress to;
    enet_socket_get_address(host_[1]->socket, &to);
    to.host = htonl(INADDR_LOOPBACK);
    peer_[0] = enet_host_connect(host_[0], &to, 2, 0);
    const auto end = Clock::now() + std::chrono::seconds(10);
    bool a_ok = false, b_ok = false;
    while ((!a_ok || !b_ok) && Clock::now() < end) {
      ENetEvent e;
      if (enet_host_service(host_[0], &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) a_ok = true;
      if (enet_host_service(host_[1], &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) {
        b_ok = true;
        peer_[1] = e.peer;
      }
    }
    return a_ok && b_ok;
  }
  bool Send(int side, const std::string& data) override {
    ENetPacket* p = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer_[side], 0, p) != 0) return false;
    enet_host_flush(host_[side]);
    return true;
  }
  bool Poll(int side, std::string* data) override {
    ENetEvent e;
    while (enet_host_service(host_[side], &e, 0) > 0) {
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      data->assign(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
      enet_packet_destroy(e.packet);
      return true;
    }
    return false;
  }

 private:
  ENetHost* host_[2] = {nullptr, nullptr};
  ENetPeer* peer_[2] = {nullptr, nullptr};
};

// Side b echoes (round trips) or counts (throughput) on its own thread.
Result Measure(Transport& t, int roundtrips, int megabytes) {
  Result r = {0, 0};
  std::atomic<bool> stop{false};
  std::atomic<int> counted{0};
  std::atomic<bool> echo{true};
  std::thread b([&] {
    std::string m;
    while (!stop) {
      if (!t.Poll(1, &m)) continue;
      if (echo)
        t.Send(1, m);
      else
        counted++;
    }
  });
  std::string small(100, 'x');
  small[0] = static_cast<char>(200);
  std::vector<double> rtts;
  std::string reply;
  for (int i = 0; i < roundtrips + 100; i++) {
    const auto t0 = Clock::now();
    if (!t.Send(0, small)) break;
    while (!t.Poll(0, &reply)) {
    }
    if (i >= 100) rtts.push_back(Seconds(t0, Clock::now()) * 1e6);  // the first 100 warm up
  }
  r.rtt_us = Median(rtts);
  echo = false;
  std::string big(1 << 20, 'y');
  big[0] = static_cast<char>(201);
  const auto t0 = Clock::now();
  for (int i = 0; i < megabytes; i++) t.Send(0, big);
  while (counted < megabytes) {
    t.Poll(0, &reply);  // keeps side a serviced where the caller must do it
  }
  r.mb_per_s = megabytes / Seconds(t0, Clock::now());
  stop = true;
  b.join();
  return r;
}

void Usage(FILE* out) {
  fputs("usage: net-bench [--roundtrips N] [--megabytes N] [--rounds N]\n"
        "       net-bench --help\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
  int roundtrips = 2000, megabytes = 64, rounds = 5;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    int* value = a == "--roundtrips" ? &roundtrips : a == "--megabytes" ? &megabytes : a == "--rounds" ? &rounds : nullptr;
    if (!value || i + 1 >= argc || (*value = atoi(argv[++i])) < 1) {
      Usage(stderr);
      return 2;
    }
  }
  if (enet_initialize() != 0) return 1;
  std::vector<double> our_rtt, our_tp, enet_rtt, enet_tp;
  for (int round = 0; round < rounds; round++) {
    PlainEnet plain;
    OurLayer ours;
    if (!plain.Open() || !ours.Open()) {
      fprintf(stderr, "Could not connect over loopback.\n");
      return 1;
    }
    const Result e = Measure(plain, roundtrips, megabytes);
    const Result o = Measure(ours, roundtrips, megabytes);
    printf("round %d: ENet %.1f us, %.0f MB/s; ours %.1f us, %.0f MB/s\n", round + 1, e.rtt_us, e.mb_per_s, o.rtt_us,
           o.mb_per_s);
    enet_rtt.push_back(e.rtt_us);
    enet_tp.push_back(e.mb_per_s);
    our_rtt.push_back(o.rtt_us);
    our_tp.push_back(o.mb_per_s);
  }
  const double er = Median(enet_rtt), et = Median(enet_tp), orr = Median(our_rtt), ot = Median(our_tp);
  printf("median round trip of 100 bytes: ENet %.1f us, ours %.1f us (ours / ENet %.2f)\n", er, orr, orr / er);
  printf("median throughput of 1 MB messages: ENet %.0f MB/s, ours %.0f MB/s (ENet / ours %.2f)\n", et, ot, et / ot);
  enet_deinitialize();
  return 0;
}
