// What other systems send a peer, before it reaches the caller: the hello
// and GUID exchange, program messages before and after it, closes with any
// code, time-outs, and datagrams outside a connection. Drives the link
// bookkeeping of four slots with a stream of ENet events and checks that a
// GUID never has two connected links and that every message is delivered
// or dropped exactly once.
//
// Input: byte 0 sets the incoming maximum; then operations of
// [op][slot][argument][length][bytes...]. A hello operation with the top bit
// of its argument set sends a well-formed hello of one of four GUIDs (ours
// among them), so that crossings and duplicates are reached.
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "FuzzSupport.h"
#include "MpNetLinks.h"

namespace {

const MpNetGuid kOwn = {1000, MPNET_UNASSIGNED_SYSTEM_INDEX};
const int kSlots = 4;

class Checker : public MpNetLinkActions {
 public:
  void SendHello(int) override {}
  void CloseLink(int, MpNetCloseCode) override {}
  void ResetLink(int) override {}
  void Report(unsigned char id, const MpNetGuid&, const MpNetSystemAddress&) override {
    if (id < ID_CONNECTION_REQUEST_ACCEPTED || id > ID_CONNECTION_LOST) abort();
  }
  void Deliver(void* handle, const MpNetGuid& guid, const MpNetSystemAddress&) override {
    Release(handle);
    if (!MpNetIsGuidValid(guid) || guid == kOwn) abort();
  }
  void Drop(void* handle) override { Release(handle); }
  void Release(void* handle) {
    if (live.erase(handle) != 1) abort();  // delivered or dropped twice
  }
  std::set<void*> live;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  Checker checker;
  {
    MpNetLinks links(&checker, kSlots, kOwn, 3);
    links.SetMaxIncoming(data[0] % 4);
    double now = 0;
    std::uint32_t real_ms = 0;
    std::uint32_t stamps[kSlots] = {0, 0, 0, 0};
    std::vector<char> handles(4096);
    size_t next_handle = 0;
    size_t at = 1;
    while (at + 4 <= size && next_handle < handles.size()) {
      const int op = data[at] % 8;
      const int slot = data[at + 1] % kSlots;
      const uint8_t arg = data[at + 2];
      size_t length = data[at + 3];
      at += 4;
      if (length > size - at) length = size - at;
      const uint8_t* bytes = data + at;
      at += length;
      const MpNetSystemAddress address(0x7F000001, static_cast<std::uint16_t>(5000 + (arg & 3)));
      switch (op) {
        case 0:
          links.OutgoingStarted(slot, address, 6.0, now, real_ms);
          break;
        case 1:
          links.EnetConnected(slot, address, now, real_ms);
          break;
        case 2:
          if (arg & 0x80) {
            std::uint8_t hello[MPNET_HELLO_SIZE];
            const std::uint64_t guids[4] = {kOwn.g, 7, 8, 9};
            MpNetWriteHello(hello, MpNetGuid{guids[arg & 3], MPNET_UNASSIGNED_SYSTEM_INDEX});
            links.ControlReceived(slot, hello, sizeof(hello), now, real_ms);
          } else {
            links.ControlReceived(slot, bytes, length, now, real_ms);
          }
          break;
        case 3: {
          void* handle = &handles[next_handle++];
          checker.live.insert(handle);
          links.DataReceived(slot, handle, bytes, length, arg & 1);
          break;
        }
        case 4: {
          const std::uint32_t codes[] = {MPNET_CLOSE_TIMEOUT, MPNET_CLOSE_BYE, MPNET_CLOSE_NO_FREE,
                                         MPNET_CLOSE_ALREADY_CONNECTED, MPNET_CLOSE_SUPERSEDED, arg * 0x01010101u};
          links.EnetDisconnected(slot, codes[arg % 6]);
          break;
        }
        case 5:
          links.CloseByUs(slot, arg & 1, now, real_ms);
          break;
        case 6:
          now += arg / 10.0;
          real_ms += static_cast<std::uint32_t>(length) * 100;
          if (arg & 1) stamps[slot]++;
          links.CheckTimeouts(now, real_ms, stamps);
          break;
        case 7: {
          std::uint8_t kind;
          const std::uint8_t* payload;
          size_t payload_length;
          const char* why;
          if (MpNetReadUnconnected(bytes, length, &kind, &payload, &payload_length, &why) == 1 &&
              (payload < bytes || payload + payload_length > bytes + length || payload_length == 0))
            abort();
          break;
        }
      }
      // One connected link per GUID, never our own.
      for (int i = 0; i < kSlots; i++) {
        const MpNetLinks::Link& l = links.Get(i);
        if (l.state != MpNetLinks::CONNECTED) continue;
        if (l.guid == kOwn || links.FindConnected(l.guid) != i) abort();
      }
    }
    // Closing every link lets go of whatever is still held.
    for (int i = 0; i < kSlots; i++) links.CloseByUs(i, false, now, real_ms);
  }
  if (!checker.live.empty()) abort();
  return 0;
}
