/*
 * Encodes and checks the layer's hello and its unconnected datagrams, and runs a small state
 * machine for each ENet slot. An outgoing link goes from CONNECTING to HELLO when ENet connects,
 * while an incoming one starts at HELLO; a hello that passes its checks then leads to CONNECTED,
 * to ALIAS or to a refusal. Messages that arrive early wait in the link's held list until that is
 * decided. StartClosing leaves a slot in CLOSING, and EnetDisconnected or CheckTimeouts later
 * returns it to FREE. Engine seconds and real milliseconds are passed in by the caller, so nothing
 * here reads a clock.
 */
#include "MpNetLinks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngDebug.h"
#include "MpNetAddressBudget.h"

namespace {

const std::uint8_t kHelloMagic[4] = {'F', 'H', 'N', 'P'};
// An ENet datagram begins with the peer id (12 bits) and flags; 0xFFE is a
// peer id our hosts never have, so these bytes mark our own datagrams.
const std::uint8_t kUnconnectedMagic[6] = {0x0F, 0xFE, 'F', 'H', 'N', 'U'};

// Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
// 0x00000100 gives 0x200, so 512 ms. Comparing the two stamps directly would fail there.
std::uint32_t RealSince(std::uint32_t now, std::uint32_t then) { return now - then; }

const char* AddressText(const MpNetSystemAddress& a, char* buffer, size_t size) {
  return a.ToString(true, buffer, size);
}

}  // namespace

void MpNetWriteHello(std::uint8_t out[MPNET_HELLO_SIZE], const MpNetGuid& guid) {
  memcpy(out, kHelloMagic, 4);
  out[4] = MPNET_PROTOCOL_VERSION;
  out[5] = MPNET_CONTROL_HELLO;
  // Highest byte first: i = 0 shifts by 56 and i = 7 by 0, filling bytes 6 to 13. MpNetReadHello
  // shifts them back in the same order, so the two loops must change together.
  for (int i = 0; i < 8; i++) out[6 + i] = static_cast<std::uint8_t>(guid.g >> (56 - 8 * i));
}

// The first failed check gives the reason. The exact size is tested first because the later checks
// index up to byte 13. On success *why is set to null, and *guid is written only then.
bool MpNetReadHello(const std::uint8_t* data, size_t length, MpNetGuid* guid, const char** why) {
  const char* reason = nullptr;
  if (!data || length != MPNET_HELLO_SIZE)
    reason = "wrong size";
  else if (memcmp(data, kHelloMagic, 4) != 0)
    reason = "not a hello";
  else if (data[4] != MPNET_PROTOCOL_VERSION)
    reason = "other protocol version";
  else if (data[5] != MPNET_CONTROL_HELLO)
    reason = "unknown control message";
  MpNetGuid g = UNASSIGNED_RAKNET_GUID;
  if (!reason) {
    g.g = 0;
    for (int i = 0; i < 8; i++) g.g = (g.g << 8) | data[6 + i];
    if (!MpNetIsGuidValid(g)) reason = "invalid GUID";
  }
  if (why) *why = reason;
  if (reason) return false;
  if (guid) *guid = g;
  return true;
}

size_t MpNetWriteUnconnected(std::uint8_t* out, size_t capacity, std::uint8_t kind, const void* payload,
                             size_t length) {
  // The length is bounded before it is added to the header size. The capacity must hold both: a
  // payload of 5 bytes needs 13. Nothing is written to out when 0 is returned.
  if (!out || !payload || length == 0 || length > MPNET_UNCONNECTED_MAX_PAYLOAD ||
      capacity < MPNET_UNCONNECTED_HEADER + length)
    return 0;
  memcpy(out, kUnconnectedMagic, sizeof(kUnconnectedMagic));
  out[6] = MPNET_PROTOCOL_VERSION;
  out[7] = kind;
  memcpy(out + MPNET_UNCONNECTED_HEADER, payload, length);
  return MPNET_UNCONNECTED_HEADER + length;
}

// The magic alone decides whether a datagram is ours: without it the answer is -1 and *why stays
// untouched, with it every further fault gives 0. The payload returned points into data, so it
// lasts only as long as that buffer.
int MpNetReadUnconnected(const std::uint8_t* data, size_t length, std::uint8_t* kind, const std::uint8_t** payload,
                         size_t* payload_length, const char** why) {
  if (!data || length < sizeof(kUnconnectedMagic) || memcmp(data, kUnconnectedMagic, sizeof(kUnconnectedMagic)) != 0)
    return -1;
  const char* reason = nullptr;
  // This check comes first because the last one reads the first payload byte. A bare header of 8
  // bytes therefore ends here as "no payload".
  if (length <= MPNET_UNCONNECTED_HEADER)
    reason = "no payload";
  else if (length > MPNET_UNCONNECTED_HEADER + MPNET_UNCONNECTED_MAX_PAYLOAD)
    reason = "too long";
  else if (data[6] != MPNET_PROTOCOL_VERSION)
    reason = "other protocol version";
  else if (data[7] == 0)
    reason = "kind 0";
  else if (data[7] == MPNET_UNCONNECTED_MESSAGE && data[MPNET_UNCONNECTED_HEADER] < ID_USER_PACKET_ENUM)
    reason = "not a program message";
  if (why) *why = reason;
  if (reason) return 0;
  if (kind) *kind = data[7];
  if (payload) *payload = data + MPNET_UNCONNECTED_HEADER;
  if (payload_length) *payload_length = length - MPNET_UNCONNECTED_HEADER;
  return 1;
}

// The actions pointer is used without a null check and is not deleted here, so it must outlive
// this object. The slots are allocated once and never resized, which keeps the Link references
// valid while methods call each other. Incoming links may take up all connections until
// SetMaxIncoming sets another limit.
MpNetLinks::MpNetLinks(MpNetLinkActions* actions, size_t slots, const MpNetGuid& own_guid, unsigned max_connections)
    : actions_(actions),
      links_(slots),
      own_(own_guid),
      max_connections_(max_connections),
      max_incoming_(max_connections) {}

void MpNetLinks::OutgoingStarted(int slot, const MpNetSystemAddress& address, double attempt_limit, double now,
                                 std::uint32_t real_ms) {
  generation_++;
  Link& l = links_[static_cast<size_t>(slot)];
  // Drops messages still held from an earlier use and sets every field back to its default, so no
  // GUID, stamp or state carries over. It must come before Take, since it may lower in_use_ again.
  Free(slot);
  Take(slot);
  l.state = CONNECTING;
  l.incoming = false;
  l.address = address;
  l.attempt_limit = attempt_limit;
  l.start_time = now;
  l.start_real = real_ms;
}

void MpNetLinks::EnetConnected(int slot, const MpNetSystemAddress& address, double now, std::uint32_t real_ms) {
  generation_++;
  Link& l = links_[static_cast<size_t>(slot)];
  // Our own attempt got through. Its start times are left alone, so the attempt limit covers
  // ENet's connect and the wait for the hello together.
  if (l.state == CONNECTING) {
    l.state = HELLO;
    actions_->SendHello(slot);
    return;
  }
  char text[MPNET_ADDRESS_TEXT_SIZE];
  // ENet frees a slot at once when a close comes before its connect was
  // acknowledged; such a slot may come back with a new connection.
  if (l.state == CLOSING) Free(slot);
  if (l.state != FREE) {
    DebugWarning(__PRETTY_FUNCTION__, "MpNet> Connect event for busy link %d from %s ignored.", slot,
                 AddressText(address, text, sizeof(text)));
    return;
  }
  Take(slot);
  l.incoming = true;
  l.address = address;
  l.start_time = now;
  l.start_real = real_ms;
  // The slot's state is still FREE here, so the new link does not count itself. With a limit of 2,
  // one link in HELLO and one in CONNECTED already make 2 >= 2, and this one is refused.
  if (CountIncoming() >= max_incoming_ || CountActive() >= max_connections_) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "MpNet> No free incoming connection for %s.",
                 AddressText(address, text, sizeof(text)));
    StartClosing(slot, MPNET_CLOSE_NO_FREE, now, real_ms);
    return;
  }
  l.state = HELLO;
  actions_->SendHello(slot);
}

void MpNetLinks::ControlReceived(int slot, const std::uint8_t* data, size_t length, double now,
                                 std::uint32_t real_ms) {
  generation_++;
  Link& l = links_[static_cast<size_t>(slot)];
  char text[MPNET_ADDRESS_TEXT_SIZE];
  // One hello is taken per link, since handling it always moves the link out of HELLO. What still
  // arrives on a closing link is expected and dropped without a warning.
  if (l.state != HELLO) {
    if (l.state != CLOSING && MpNetWarningAllowed(l.address.GetBinaryAddressHostOrder(), "a control message"))
      DebugWarning(__PRETTY_FUNCTION__, "MpNet> Unexpected control message (%zu bytes) from %s dropped.", length,
                   AddressText(l.address, text, sizeof(text)));
    return;
  }
  MpNetGuid guid;
  const char* why = nullptr;
  // When the hello itself is well formed but carries our own GUID, why is null, which is how the
  // warning below picks its text. A peer that connects to itself is refused here.
  if (!MpNetReadHello(data, length, &guid, &why) || guid == own_) {
    if (MpNetWarningAllowed(l.address.GetBinaryAddressHostOrder(), "a bad hello"))
      DebugWarning(__PRETTY_FUNCTION__, "MpNet> Bad hello from %s (%s): connection refused.",
                   AddressText(l.address, text, sizeof(text)), why ? why : "our own GUID");
    StartClosing(slot, MPNET_CLOSE_BAD_HELLO, now, real_ms);
    FailOutgoing(slot, ID_CONNECTION_ATTEMPT_FAILED);
    return;
  }
  // Stored before the duplicate check because the refusal with ID_ALREADY_CONNECTED reports this
  // GUID, and KeepsNewLink compares it.
  l.guid = guid;
  l.heard_time = now;
  l.heard_real = real_ms;
  // This link is still in HELLO, so the search cannot find the link itself, only another one
  // connected with the same GUID.
  const int other = FindConnected(guid);
  if (other < 0) {
    Connect(slot);
    return;
  }
  Link& o = links_[static_cast<size_t>(other)];
  char guid_text[MPNET_GUID_TEXT_SIZE];
  if (o.address != l.address) {
    // Another address claims a GUID we are connected to: the first keeps it.
    if (MpNetWarningAllowed(l.address.GetBinaryAddressHostOrder(), "a GUID already connected"))
      DebugWarning(__PRETTY_FUNCTION__, "MpNet> %s claims GUID %s of a connected system: connection refused.",
                   AddressText(l.address, text, sizeof(text)), guid.ToString(guid_text, sizeof(guid_text)));
    StartClosing(slot, MPNET_CLOSE_ALREADY_CONNECTED, now, real_ms);
    FailOutgoing(slot, ID_ALREADY_CONNECTED);
    return;
  }
  if (l.incoming && o.incoming) {
    // The system connected again from the same address: it let go of the
    // old link on its side (its attempt ran out before our hello arrived,
    // or it gave the link up), so what we send on the old link reaches
    // nobody. The new link takes its place, and the caller sees the old one
    // lost and the system connected anew.
    actions_->Report(ID_CONNECTION_LOST, o.guid, o.address);
    // The old link leaves CONNECTED before the new one enters it, so FindConnected never has two
    // links to choose from. The loss is also reported before the new connection, so the caller
    // does not take the loss for the new link's.
    StartClosing(other, MPNET_CLOSE_SUPERSEDED, now, real_ms);
    Connect(slot);
    return;
  }
  // Both systems connected to each other at once. Both keep the link started
  // by the lower GUID; the other stays open a little while as an alias, so
  // that what was already sent on it still arrives.
  const bool keep_new = KeepsNewLink(l);
  const int alias = keep_new ? other : slot;
  Link& a = links_[static_cast<size_t>(alias)];
  if (keep_new) {
    l.state = CONNECTED;
    // Delivering passes ownership of the handles, so the list is cleared right after; otherwise
    // Free would drop them a second time. No new incoming connection is reported, because the
    // caller already knows this system as connected.
    for (void* h : l.held) actions_->Deliver(h, l.guid, l.address);
    l.held.clear();
  }
  a.state = ALIAS;
  // Restarts the clock for the alias period: CheckTimeouts closes the link once timeouts_.closing
  // has passed from here, 3 engine seconds by default and at least 2000 ms of real time.
  a.start_time = now;
  a.start_real = real_ms;
  for (void* h : a.held) actions_->Deliver(h, a.guid, a.address);
  a.held.clear();
  // Our own attempt reached the system, on whichever link.
  if (!l.incoming) actions_->Report(ID_CONNECTION_REQUEST_ACCEPTED, l.guid, l.address);
}

// Each path gives the handle away exactly once: to Deliver, to the held list or to Drop. A new
// path must do the same, or the packet leaks or is released twice.
void MpNetLinks::DataReceived(int slot, void* handle, const std::uint8_t* data, size_t length, bool reliable) {
  Link& l = links_[static_cast<size_t>(slot)];
  char text[MPNET_ADDRESS_TEXT_SIZE];
  const bool program_message = data && length >= 1 && data[0] >= ID_USER_PACKET_ENUM;
  switch (l.state) {
    case CONNECTED:
    case ALIAS:
      if (program_message) {
        actions_->Deliver(handle, l.guid, l.address);
        return;
      }
      if (MpNetWarningAllowed(l.address.GetBinaryAddressHostOrder(), "a message that is not a program message"))
        DebugWarning(__PRETTY_FUNCTION__, "MpNet> Message of %zu bytes starting with %d from %s dropped.", length,
                     length ? data[0] : -1, AddressText(l.address, text, sizeof(text)));
      break;
    case HELLO:
      if (!reliable) break;  // unreliable messages before the hello are simply lost
      // A hello can arrive after program messages because they travel on different channels. With
      // 64 messages held, the next reliable one ends the link instead of letting the list grow
      // without bound.
      if (program_message && l.held.size() < MPNET_HOLD_MAX_PACKETS) {
        l.held.push_back(handle);
        return;
      }
      if (MpNetWarningAllowed(l.address.GetBinaryAddressHostOrder(), "a message before the hello"))
        DebugWarning(__PRETTY_FUNCTION__, "MpNet> %s sent %s before its hello: connection refused.",
                     AddressText(l.address, text, sizeof(text)),
                     program_message ? "too many messages" : "a message that is not a program message");
      // This handle never entered the held list, so it is dropped here, while StartClosing drops
      // those that did.
      actions_->Drop(handle);
      // No time is passed to this method, so the close is timed from the link's own start.
      StartClosing(slot, MPNET_CLOSE_BAD_HELLO, l.start_time, l.start_real);
      FailOutgoing(slot, ID_CONNECTION_ATTEMPT_FAILED);
      return;
    default:
      break;
  }
  actions_->Drop(handle);
}

void MpNetLinks::EnetDisconnected(int slot, std::uint32_t code) {
  Link& l = links_[static_cast<size_t>(slot)];
  switch (l.state) {
    case CONNECTING:
    case HELLO:
      // An incoming link that ends before its hello was accepted was never reported, so its end is
      // not reported either. For our own attempt, the close code tells the caller why the other
      // side refused.
      if (!l.incoming) {
        const unsigned char id = code == MPNET_CLOSE_NO_FREE             ? ID_NO_FREE_INCOMING_CONNECTIONS
                                 : code == MPNET_CLOSE_ALREADY_CONNECTED ? ID_ALREADY_CONNECTED
                                                                         : ID_CONNECTION_ATTEMPT_FAILED;
        actions_->Report(id, l.guid, l.address);
      }
      break;
    case CONNECTED:
      // Only an explicit goodbye counts as an orderly disconnection; any other code, ENet's 0 for
      // a time-out included, is reported as a lost connection.
      actions_->Report(code == MPNET_CLOSE_BYE ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST, l.guid,
                       l.address);
      break;
    default:
      break;
  }
  Free(slot);
}

void MpNetLinks::CloseByUs(int slot, bool notify, double now, std::uint32_t real_ms) {
  Link& l = links_[static_cast<size_t>(slot)];
  // A graceful close of a link already closing would restart its timer, so it is skipped. Without
  // notify, the closing link is cut off at once below.
  if (l.state == FREE || (l.state == CLOSING && notify)) return;
  // A link still in CONNECTING has no established ENet connection to carry a close code, so it is
  // reset even when notify is set.
  if (notify && l.state != CONNECTING) {
    StartClosing(slot, MPNET_CLOSE_BYE, now, real_ms);
    return;
  }
  actions_->ResetLink(slot);
  Free(slot);
}

void MpNetLinks::Expel(int slot, MpNetCloseCode code, double now, std::uint32_t real_ms) {
  Link& l = links_[static_cast<size_t>(slot)];
  if (l.state == FREE || l.state == CLOSING) return;
  if (l.state == CONNECTED)
    actions_->Report(ID_CONNECTION_LOST, l.guid, l.address);
  else if (l.state != ALIAS)
    StartClosing(slot, code, now, real_ms);
}

void MpNetLinks::CheckTimeouts(double now, std::uint32_t real_ms, const std::uint32_t* enet_stamps) {
  generation_++;
  // Free may lower in_use_ during the loop. That only cuts off slots at the end that are FREE, so
  // no live link is skipped.
  for (size_t i = 0; i < in_use_; i++) {
    Link& l = links_[i];
    const int slot = static_cast<int>(i);
    if (l.state == FREE) continue;
    // Any change of ENet's stamp counts as a sign of life at this check's time; the stamp's own
    // value is not used as a time. Silence is thus measured from the last check that saw a change.
    if ((l.state == CONNECTED || l.state == ALIAS) && enet_stamps && enet_stamps[i] != l.enet_stamp) {
      l.enet_stamp = enet_stamps[i];
      l.heard_time = now;
      l.heard_real = real_ms;
    }
    // Keeps a jump of the engine clock from ending an attempt, alias or close early: with the
    // defaults, 2000 real ms must also have passed since the link's start.
    const bool real_floor_start = RealSince(real_ms, l.start_real) >= timeouts_.real_floor_ms;
    switch (l.state) {
      case CONNECTING:
      case HELLO:
        // An attempt lasts its time in real seconds too: an engine clock
        // that runs fast must not cut short the resends of a lossy link.
        if (now - l.start_time >= l.attempt_limit && real_floor_start &&
            RealSince(real_ms, l.start_real) >= l.attempt_limit * 1000.0) {
          if (l.state == HELLO && !l.incoming) {
            // ENet connected: the other side may hold the link as
            // connected. It is told, and the slot stays ours while it
            // closes, so that what that side still sends on the old link
            // never lands on a new attempt to it in the same slot.
            StartClosing(slot, MPNET_CLOSE_BYE, now, real_ms);
            FailOutgoing(slot, ID_CONNECTION_ATTEMPT_FAILED);
          } else {
            // An attempt that never got past CONNECTING, or an incoming link whose hello did not
            // come, is reset without a close. The failure is reported before Free, which wipes the
            // address; for an incoming link FailOutgoing reports nothing.
            actions_->ResetLink(slot);
            FailOutgoing(slot, ID_CONNECTION_ATTEMPT_FAILED);
            Free(slot);
          }
        }
        break;
      case CONNECTED:
        // Both clocks must show the silence. By default that is 10 engine seconds and 10000 real
        // ms, so 10 engine seconds run through in 1 real second do not end the link.
        if (now - l.heard_time >= timeouts_.connection_lost &&
            RealSince(real_ms, l.heard_real) >= timeouts_.connection_lost_real_ms) {
          actions_->ResetLink(slot);
          actions_->Report(ID_CONNECTION_LOST, l.guid, l.address);
          Free(slot);
        }
        break;
      case ALIAS:
        if (now - l.start_time >= timeouts_.closing && real_floor_start)
          StartClosing(slot, MPNET_CLOSE_SUPERSEDED, now, real_ms);
        break;
      case CLOSING:
        // Reached when ENet's disconnect event has not freed the slot first. Without this reset,
        // an unanswered close would hold the slot.
        if (now - l.start_time >= timeouts_.closing && real_floor_start) {
          actions_->ResetLink(slot);
          Free(slot);
        }
        break;
      default:
        break;
    }
  }
}

// Works out for each link when both its engine deadline and its real time will have passed, and
// returns the shortest wait. Its deadlines follow the cases of CheckTimeouts, so a change to a
// time-out there belongs here too.
int MpNetLinks::NextCheckMs(double now, std::uint32_t real_ms, const std::uint32_t* enet_stamps) const {
  int next = -1;
  for (size_t i = 0; i < in_use_; i++) {
    const Link& l = links_[i];
    double engine_due = 0;
    std::uint32_t real_start = 0;
    double real_need = timeouts_.real_floor_ms;
    switch (l.state) {
      case CONNECTING:
      case HELLO:
        engine_due = l.start_time + l.attempt_limit;
        real_start = l.start_real;
        // An attempt also lasts its whole time in real time.
        real_need = std::max(real_need, l.attempt_limit * 1000.0);
        break;
      case CONNECTED:
        real_need = std::max(real_need, static_cast<double>(timeouts_.connection_lost_real_ms));
        // CheckTimeouts would count this link as heard now, so the full silence is counted from
        // now. The new stamp is not stored, since this method changes nothing.
        if (enet_stamps && enet_stamps[i] != l.enet_stamp) {
          engine_due = now + timeouts_.connection_lost;
          real_start = real_ms;
        } else {
          engine_due = l.heard_time + timeouts_.connection_lost;
          real_start = l.heard_real;
        }
        break;
      case ALIAS:
      case CLOSING:
        engine_due = l.start_time + timeouts_.closing;
        real_start = l.start_real;
        break;
      default:
        continue;
    }
    // Both must have passed: the real time (exact) and the engine seconds
    // (read again every MPNET_ENGINE_RECHECK_MS at most).
    const double since = RealSince(real_ms, real_start);
    // Rounded up, so that the caller does not wake just before the deadline and find nothing to
    // do.
    const int real_wait = since >= real_need ? 0 : static_cast<int>(std::ceil(real_need - since));
    int wait = real_wait;
    if (engine_due > now) {
      const double engine_ms = (engine_due - now) * 1000.0;
      // An engine deadline 31.25 ms away gives 32, one 1000 ms away gives 50. The longer of the
      // real and engine waits wins: with 1000 real ms left as well, the answer is 1000.
      const int engine_wait = engine_ms < MPNET_ENGINE_RECHECK_MS ? static_cast<int>(engine_ms) + 1
                                                                  : MPNET_ENGINE_RECHECK_MS;
      if (engine_wait > wait) wait = engine_wait;
    }
    if (next < 0 || wait < next) next = wait;
  }
  return next;
}

int MpNetLinks::FindConnected(const MpNetGuid& guid) const {
  for (size_t i = 0; i < in_use_; i++)
    if (links_[i].state == CONNECTED && links_[i].guid == guid) return static_cast<int>(i);
  return -1;
}

int MpNetLinks::FindByAddress(const MpNetSystemAddress& address) const {
  int found = -1;
  for (size_t i = 0; i < in_use_; i++) {
    const Link& l = links_[i];
    if (l.address != address) continue;
    if (l.state == CONNECTED) return static_cast<int>(i);
    // Remembered but not returned yet, because a connected link with the same address may follow
    // in a higher slot.
    if (l.state == CONNECTING || l.state == HELLO) found = static_cast<int>(i);
  }
  return found;
}

// Links still waiting for a hello count too, so handshakes under way use up incoming places.
unsigned MpNetLinks::CountIncoming() const {
  unsigned n = 0;
  for (const Link& l : links_)
    if (l.incoming && (l.state == HELLO || l.state == CONNECTED)) n++;
  return n;
}

unsigned MpNetLinks::CountActive() const {
  unsigned n = 0;
  for (const Link& l : links_)
    if (l.state == CONNECTING || l.state == HELLO || l.state == CONNECTED) n++;
  return n;
}

// Keeps the link's GUID and address, which callers still need for FailOutgoing afterwards. It
// reports nothing itself, and the slot stays taken until it is freed.
void MpNetLinks::StartClosing(int slot, MpNetCloseCode code, double now, std::uint32_t real_ms) {
  generation_++;
  Link& l = links_[static_cast<size_t>(slot)];
  // What waited for a hello is never delivered now.
  for (void* h : l.held) actions_->Drop(h);
  l.held.clear();
  l.state = CLOSING;
  l.start_time = now;
  l.start_real = real_ms;
  actions_->CloseLink(slot, code);
}

void MpNetLinks::Free(int slot) {
  generation_++;
  Link& l = links_[static_cast<size_t>(slot)];
  // The list holds bare pointers, so assigning a fresh Link would lose the packets without
  // releasing them.
  for (void* h : l.held) actions_->Drop(h);
  // Once the slot is FREE, in_use_ shrinks past all free slots at the end: with slots 0, 1 and 4
  // taken it is 5, and freeing slot 4 brings it to 2.
  l = Link();
  while (in_use_ > 0 && links_[in_use_ - 1].state == FREE) in_use_--;
}

// Only widens the scanned range and leaves the state as it is. The caller must set a state other
// than FREE before any Free runs, or the range could shrink past this slot again.
void MpNetLinks::Take(int slot) {
  generation_++;
  in_use_ = std::max(in_use_, static_cast<size_t>(slot) + 1);
}

void MpNetLinks::Connect(int slot) {
  generation_++;
  Link& l = links_[static_cast<size_t>(slot)];
  l.state = CONNECTED;
  // The connection is reported before the held messages are delivered, so the caller knows the
  // system before its first message, and the messages keep the order in which they came.
  actions_->Report(l.incoming ? ID_NEW_INCOMING_CONNECTION : ID_CONNECTION_REQUEST_ACCEPTED, l.guid, l.address);
  for (void* h : l.held) actions_->Deliver(h, l.guid, l.address);
  l.held.clear();
}

// Does nothing for incoming links, which the caller did not ask for. The GUID is passed on only
// with ID_ALREADY_CONNECTED. Must run before Free, which resets the incoming flag and the address.
void MpNetLinks::FailOutgoing(int slot, unsigned char id) {
  const Link& l = links_[static_cast<size_t>(slot)];
  if (!l.incoming) actions_->Report(id, id == ID_ALREADY_CONNECTED ? l.guid : UNASSIGNED_RAKNET_GUID, l.address);
}

// Both sides reach the same choice without another message. With GUIDs 5 and 9, system 5 keeps its
// outgoing link (true == true) and system 9 keeps that same link as its incoming one (false ==
// false).
bool MpNetLinks::KeepsNewLink(const Link& fresh) const {
  // The link started by the lower GUID is kept: ours when it is outgoing.
  const bool started_by_us = !fresh.incoming;
  const bool we_are_lower = own_ < fresh.guid;
  return started_by_us == we_are_lower;
}
