/*
 * Sets up direct UDP contact between two players behind routers, with a facilitator introducing
 * them. The free functions turn messages and punches into fixed-size big-endian bytes and back,
 * and decide which LAN addresses count as ours. The client's request goes out through OpenNAT, or
 * waits in pending_ until the facilitator connection is up. The facilitator's reply reaches
 * OnMessage, which starts a session; Update then sends punches until OnUnconnectedDatagram sees
 * one from an expected endpoint or the deadline passes. Results go back as local packets on the
 * peer. Session and request state is guarded by lock_, taken after the peer's own lock.
 */
#include "MpNetNatPunchthrough.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "EngDebug.h"
#include "EngMainClock.h"

namespace {

// The clock the peer's service thread runs its plug-ins on. A session takes
// its times from it when it begins, not from the last service round: a
// punch-through asked for before the client's first round would otherwise
// start at time 0, long past its deadline, and fail at once.
double ClockNow() { return EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime(); }

// High byte first, whatever the machine's byte order. Port 61122 becomes 238, 194, since 238 * 256
// + 194 = 61122.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v >> 16));
  Put16(p + 2, static_cast<std::uint16_t>(v));
}
void PutGuid(std::uint8_t* p, const MpNetGuid& g) {
  Put32(p, static_cast<std::uint32_t>(g.g >> 32));
  Put32(p + 4, static_cast<std::uint32_t>(g.g));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Get32(const std::uint8_t* p) { return (static_cast<std::uint32_t>(Get16(p)) << 16) | Get16(p + 2); }
MpNetGuid GetGuid(const std::uint8_t* p) {
  // Only the 64-bit g travels in a message; the rest of the value starts out as in the unassigned
  // GUID.
  MpNetGuid g = UNASSIGNED_RAKNET_GUID;
  g.g = (static_cast<std::uint64_t>(Get32(p)) << 32) | Get32(p + 4);
  return g;
}

// The one table of sizes that both MpNatWrite and MpNatRead use. A new kind must be added here
// first: 0 means unknown, and both functions refuse it.
size_t SizeOfKind(std::uint8_t kind) {
  switch (kind) {
    case MPNAT_REGISTER:
      return MPNAT_REGISTER_SIZE;
    case MPNAT_OPEN:
      return MPNAT_OPEN_SIZE;
    case MPNAT_CONNECT_AT:
      return MPNAT_CONNECT_AT_SIZE;
    case MPNAT_REFUSED:
      return MPNAT_REFUSED_SIZE;
    default:
      return 0;
  }
}

}  // namespace

bool MpNatIsPrivateAddress(std::uint32_t ip) {
  return (ip >> 24) == 10 || (ip >> 20) == ((172u << 4) | 1u) || (ip >> 16) == ((192u << 8) | 168u);
}

namespace {

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed lock. It guards the list and the two variables below.
std::mutex& OwnNetworksLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::pair<std::uint32_t, std::uint32_t>>& OwnNetworks() {
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> networks;  // address & mask, mask
  return networks;
}
// In steady-clock seconds, not engine time. A value this far back makes the next lookup read the
// interfaces at once.
double own_networks_read_at = -1e9;
bool own_networks_given = false;

}  // namespace

void MpNatSetOwnNetworks(const std::vector<std::pair<std::uint32_t, std::uint32_t>>* given) {
  std::lock_guard<std::mutex> g(OwnNetworksLock());
  OwnNetworks().clear();
  // An empty list that is not null still counts as given: then no address is on an own network.
  // Null clears the list and leaves the next lookup to read the interfaces again.
  own_networks_given = given != nullptr;
  own_networks_read_at = -1e9;
  if (given)
    for (const auto& n : *given) OwnNetworks().emplace_back(n.first & n.second, n.second);
}

bool MpNatIsOnOwnNetwork(std::uint32_t ip) {
  std::lock_guard<std::mutex> g(OwnNetworksLock());
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& networks = OwnNetworks();
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (!own_networks_given && now - own_networks_read_at >= 5.0) {
    double& read_at = own_networks_read_at;
    // Stamped before the read, so when getifaddrs fails the list stays empty and the next try
    // comes five seconds later, not on every call.
    read_at = now;
    networks.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
      for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may come without an address or a netmask, and the casts below hold only for
        // IPv4, so these tests must come first.
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const std::uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        const std::uint32_t m = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        networks.emplace_back(a & m, m);
      }
      freeifaddrs(list);
    }
  }
  for (const auto& n : networks)
    if ((ip & n.second) == n.first) return true;
  return false;
}

bool MpNatDeclaredLan::MayTry(std::uint32_t ip, std::uint16_t port, double now) {
  // The budget comes last, so an address that fails the first two tests uses up no try. The key
  // holds the address above the 16 port bits, which gives every endpoint a budget of its own.
  return MpNatIsPrivateAddress(ip) && MpNatIsOnOwnNetwork(ip) && tries_.Take((std::uint64_t(ip) << 16) | port, now);
}

size_t MpNatWrite(const MpNatMessage& m, std::uint8_t* out, size_t capacity) {
  const size_t size = SizeOfKind(m.kind);
  // Checked before the first byte is written, so a refused call leaves the buffer untouched.
  if (!size || !out || capacity < size) return 0;
  memset(out, 0, size);
  out[0] = MPNAT_MESSAGE;
  out[1] = m.kind;
  switch (m.kind) {
    case MPNAT_REGISTER:
      Put32(out + 2, m.lan_ip);
      Put16(out + 6, m.lan_port);
      break;
    case MPNAT_OPEN:
      PutGuid(out + 2, m.guid);
      break;
    case MPNAT_CONNECT_AT:
      PutGuid(out + 2, m.guid);
      Put32(out + 10, m.seen_ip);
      Put16(out + 14, m.seen_port);
      Put32(out + 16, m.lan_ip);
      Put16(out + 20, m.lan_port);
      // Reduced to 0 or 1 because MpNatRead refuses any larger flag.
      out[22] = m.initiator ? 1 : 0;
      Put16(out + 23, m.session);
      Put16(out + 25, m.delay_ms);
      break;
    case MPNAT_REFUSED:
      PutGuid(out + 2, m.guid);
      out[10] = m.result;
      break;
  }
  return size;
}

// Reads one whole message. The exact length is checked before any field, which is what makes the
// fixed offsets below valid. A late check can fail after fields have been filled in, so out is to
// be used only when the result is true; out itself must not be null, while why may be.
bool MpNatRead(const std::uint8_t* data, size_t length, MpNatMessage* out, const char** why) {
  const char* dummy;
  if (!why) why = &dummy;
  *out = MpNatMessage();
  if (!data || length < 2 || data[0] != MPNAT_MESSAGE) {
    *why = "not a punch-through message";
    return false;
  }
  const size_t size = SizeOfKind(data[1]);
  if (!size) {
    *why = "unknown kind";
    return false;
  }
  if (length != size) {
    *why = "wrong size";
    return false;
  }
  out->kind = data[1];
  switch (out->kind) {
    case MPNAT_REGISTER:
      out->lan_ip = Get32(data + 2);
      out->lan_port = Get16(data + 6);
      // Returns before the GUID check below, as a registration carries none. A zero LAN endpoint
      // is accepted: Registration sends that when there is no private address to give.
      return true;
    case MPNAT_OPEN:
      out->guid = GetGuid(data + 2);
      break;
    case MPNAT_CONNECT_AT:
      out->guid = GetGuid(data + 2);
      out->seen_ip = Get32(data + 10);
      out->seen_port = Get16(data + 14);
      out->lan_ip = Get32(data + 16);
      out->lan_port = Get16(data + 20);
      out->initiator = data[22];
      out->session = Get16(data + 23);
      out->delay_ms = Get16(data + 25);
      // The seen endpoint becomes the first target of a session, so it must be complete. The LAN
      // endpoint may be zero; StartSession then leaves it out.
      if (out->initiator > 1 || !out->seen_ip || !out->seen_port) {
        *why = "bad endpoint or flag";
        return false;
      }
      break;
    case MPNAT_REFUSED:
      out->guid = GetGuid(data + 2);
      out->result = data[10];
      if (out->result < ID_NAT_TARGET_NOT_CONNECTED || out->result > ID_NAT_ALREADY_IN_PROGRESS) {
        *why = "bad result";
        return false;
      }
      break;
  }
  if (!MpNetIsGuidValid(out->guid)) {
    *why = "bad GUID";
    return false;
  }
  return true;
}

size_t MpNatWritePunch(const MpNatPunch& p, std::uint8_t* out, size_t capacity) {
  if (!out || capacity < MPNAT_PUNCH_SIZE) return 0;
  out[0] = p.type;
  PutGuid(out + 1, p.from);
  PutGuid(out + 9, p.to);
  Put16(out + 17, p.session);
  return MPNAT_PUNCH_SIZE;
}

bool MpNatReadPunch(const std::uint8_t* data, size_t length, MpNatPunch* out, const char** why) {
  const char* dummy;
  if (!why) why = &dummy;
  *out = MpNatPunch();
  if (!data || length != MPNAT_PUNCH_SIZE) {
    *why = "wrong size";
    return false;
  }
  // Checked here so that OnUnconnectedDatagram can treat whatever is not a punch (1) as an answer
  // (2).
  if (data[0] != 1 && data[0] != 2) {
    *why = "unknown type";
    return false;
  }
  out->type = data[0];
  out->from = GetGuid(data + 1);
  out->to = GetGuid(data + 9);
  out->session = Get16(data + 17);
  if (!MpNetIsGuidValid(out->from) || !MpNetIsGuidValid(out->to)) {
    *why = "bad GUID";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

NatPunchthroughClient::~NatPunchthroughClient() {
  if (peer_) peer_->DetachPlugin(this);
}

void NatPunchthroughClient::OnAttach(MpNetPeer* peer) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  peer_ = peer;
}

// Drops everything tied to the old peer, running sessions included, without reporting them. The
// partners and the facilitator's address stay for the next attach.
void NatPunchthroughClient::OnDetach(MpNetPeer*) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  peer_ = nullptr;
  facilitator_connected_ = false;
  facilitator_guid_ = UNASSIGNED_RAKNET_GUID;
  pending_.clear();
  asked_.clear();
  sessions_.clear();
}

void NatPunchthroughClient::SetPartners(const std::vector<MpNetGuid>& partners, bool others_seen_only) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Replaces the whole list. It is consulted only when a session starts, so sessions already
  // running go on.
  partners_ = partners;
  others_seen_only_ = others_seen_only;
}

size_t NatPunchthroughClient::NumSessions() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return sessions_.size();
}

bool NatPunchthroughClient::IsConnectedToFacilitator() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return facilitator_connected_;
}

bool NatPunchthroughClient::ConnectToFacilitator(const MpNetSystemAddress& facilitator) {
  MpNetPeer* peer;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!peer_ || facilitator == UNASSIGNED_SYSTEM_ADDRESS || !facilitator.GetPort()) return false;
    if (facilitator_connected_ && facilitator == facilitator_) return true;
    // Stored before Connect is called: the service thread may deliver the outcome before Connect
    // returns, and OnConnectionPacket drops packets whose address is not this one.
    facilitator_ = facilitator;
    facilitator_connected_ = false;
    peer = peer_;
  }
  // The peer is called without this client's lock: the service thread takes
  // the two the other way round.
  char host[MPNET_ADDRESS_TEXT_SIZE];
  facilitator.ToString(false, host, sizeof(host));
  const MpNetConnectionAttemptResult r = peer->Connect(host, facilitator.GetPort());
  if (r == ALREADY_CONNECTED_TO_ENDPOINT) {
    // Connected already (by an earlier client): register at once.
    const MpNetGuid guid = peer->GetGuidFromSystemAddress(facilitator);
    if (!MpNetIsGuidValid(guid)) return false;
    const MpNetSystemAddress own = peer->GetSystemAddressFromGuid(peer->GetMyGUID());
    const std::uint16_t bound_port = peer->GetMyBoundAddress().GetPort();
    std::vector<MpNatMessage> out;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      facilitator_guid_ = guid;
      facilitator_connected_ = true;
      // Registration empties pending_, so it needs the lock; the messages it returns are sent
      // after the lock is released.
      out = Registration(own, bound_port);
    }
    for (const MpNatMessage& m : out) SendTo(peer, guid, m);
    return true;
  }
  // In both cases the outcome comes later through OnConnectionPacket, which sends the registration
  // and the waiting requests.
  return r == CONNECTION_ATTEMPT_STARTED || r == CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
}

bool NatPunchthroughClient::OpenNAT(const MpNetGuid& target, const MpNetSystemAddress& facilitator) {
  MpNetPeer* peer;
  MpNetGuid facilitator_guid;
  bool connected;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!peer_ || !MpNetIsGuidValid(target)) return false;
    peer = peer_;
    // Remembered until its session begins; a few at most.
    asked_.erase(std::remove(asked_.begin(), asked_.end(), target), asked_.end());
    // Holds 16 targets at most (2 * 8); the oldest makes room for the new one.
    if (asked_.size() >= 2 * MPNAT_MAX_SESSIONS) asked_.erase(asked_.begin());
    asked_.push_back(target);
    facilitator_guid = facilitator_guid_;
    connected = facilitator_connected_ && facilitator == facilitator_;
    // Queued before the connection attempt below, so that the registration finds it however soon
    // the facilitator accepts.
    if (!connected) pending_.push_back(target);
  }
  if (connected) {
    MpNatMessage m;
    m.kind = MPNAT_OPEN;
    m.guid = target;
    SendTo(peer, facilitator_guid, m);
    return true;
  }
  if (ConnectToFacilitator(facilitator)) return true;
  std::lock_guard<std::recursive_mutex> g(lock_);
  pending_.erase(std::remove(pending_.begin(), pending_.end(), target), pending_.end());
  return false;
}

void NatPunchthroughClient::SendTo(MpNetPeer* peer, const MpNetGuid& to, const MpNatMessage& m) {
  // Large enough for each kind, as MPNAT_CONNECT_AT is the longest at 27 bytes.
  std::uint8_t buffer[MPNAT_CONNECT_AT_SIZE];
  const size_t n = MpNatWrite(m, buffer, sizeof(buffer));
  if (n && peer && MpNetIsGuidValid(to))
    peer->Send(reinterpret_cast<const char*>(buffer), static_cast<int>(n), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to);
}

void NatPunchthroughClient::SendToFacilitator(const MpNatMessage& m) { SendTo(peer_, facilitator_guid_, m); }

std::vector<MpNatMessage> NatPunchthroughClient::Registration(const MpNetSystemAddress& own, std::uint16_t bound_port) {
  // Our LAN endpoint as others on our network reach it; only a private one is worth sending.
  std::vector<MpNatMessage> out(1);
  // The registration goes first, and SendTo uses one ordered channel, so the facilitator receives
  // our endpoint before the requests that depend on it.
  out[0].kind = MPNAT_REGISTER;
  if (own != UNASSIGNED_SYSTEM_ADDRESS && MpNatIsPrivateAddress(own.GetBinaryAddressHostOrder())) {
    out[0].lan_ip = own.GetBinaryAddressHostOrder();
    // The port is the one the socket is bound to, not the one in own. Without a private address
    // both LAN fields stay 0.
    out[0].lan_port = bound_port;
  }
  for (const MpNetGuid& target : pending_) {
    MpNatMessage open;
    open.kind = MPNAT_OPEN;
    open.guid = target;
    out.push_back(open);
  }
  pending_.clear();
  return out;
}

// Passes a result to the game as a packet with one byte after the id: 1 when this side asked for
// the punch-through, 0 when it was the target.
void NatPunchthroughClient::Report(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address,
                                   std::uint8_t byte1) {
  if (peer_) peer_->PushLocalPacket(id, guid, address, &byte1, 1);
}

void NatPunchthroughClient::ReportWithGuid(unsigned char id, const MpNetGuid& guid) {
  std::uint8_t body[8];
  PutGuid(body, guid);
  if (peer_) peer_->PushLocalPacket(id, guid, UNASSIGNED_SYSTEM_ADDRESS, body, sizeof(body));
}

void NatPunchthroughClient::OnConnectionPacket(MpNetPeer* peer, unsigned char id, const MpNetGuid& guid,
                                               const MpNetSystemAddress& address) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // The same peer also carries connections to other systems; only the facilitator's packets matter
  // here.
  if (peer != peer_ || address != facilitator_) return;
  switch (id) {
    case ID_CONNECTION_REQUEST_ACCEPTED:
      facilitator_guid_ = guid;
      facilitator_connected_ = true;
      for (const MpNatMessage& m : Registration(peer_->GetSystemAddressFromGuid(peer_->GetMyGUID()),
                                                peer_->GetMyBoundAddress().GetPort()))
        SendToFacilitator(m);
      break;
    case ID_CONNECTION_ATTEMPT_FAILED:
    case ID_ALREADY_CONNECTED:
    case ID_NO_FREE_INCOMING_CONNECTIONS:
      // The facilitator cannot be reached: every waiting request fails.
      for (const MpNetGuid& target : pending_) Report(ID_NAT_PUNCHTHROUGH_FAILED, target, UNASSIGNED_SYSTEM_ADDRESS, 1);
      pending_.clear();
      break;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
      // Sessions are left running, since punches go straight to the other player and no longer
      // need the facilitator.
      facilitator_connected_ = false;
      facilitator_guid_ = UNASSIGNED_RAKNET_GUID;
      break;
    default:
      break;
  }
}

bool NatPunchthroughClient::OnMessage(MpNetPeer* peer, const MpNetGuid& guid, const MpNetSystemAddress&,
                                      const std::uint8_t* data, size_t length) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // False leaves the message to others. From here on it came from the facilitator and counts as
  // handled, even when it is malformed.
  if (peer != peer_ || !facilitator_connected_ || guid != facilitator_guid_) return false;
  MpNatMessage m;
  const char* why = "";
  if (!MpNatRead(data, length, &m, &why)) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "NAT PT > Refused a facilitator message (%s).", why);
    return true;
  }
  if (m.kind == MPNAT_REFUSED) {
    ReportWithGuid(m.result, m.guid);
  } else if (m.kind == MPNAT_CONNECT_AT) {
    StartSession(m);
  } else {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "NAT PT > Unexpected message %d from the facilitator.", m.kind);
  }
  return true;
}

void NatPunchthroughClient::StartSession(const MpNatMessage& m) {
  if (m.guid == peer_->GetMyGUID()) return;
  // Only where our owner wants to go: a target we asked for, or a partner
  // of a join our player asked for or accepted; a host open to joins also
  // answers another player, at the endpoint the facilitator saw only.
  const std::vector<MpNetGuid>& allowed = m.initiator ? asked_ : partners_;
  const bool named = std::find(allowed.begin(), allowed.end(), m.guid) != allowed.end();
  // For example, a player missing from partners_ who asks while others_seen_only_ is set gets a
  // session without a LAN target. When we are named as initiator the flag does not help: the
  // target must be in asked_.
  const bool seen_only = !named && !m.initiator && others_seen_only_;
  if (!named && !seen_only) {
    char g[MPNET_GUID_TEXT_SIZE];
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "NAT PT > Ignored a punch-through with %s: %s.", m.guid.ToString(g, sizeof(g)),
                 m.initiator ? "we did not ask for it" : "no join of ours with it");
    return;
  }
  // One request allows one session. A second start message for the same target is ignored until
  // OpenNAT asks again.
  if (m.initiator) asked_.erase(std::remove(asked_.begin(), asked_.end(), m.guid), asked_.end());
  // A new session replaces an older one with the same player, without a report. This runs before
  // the limit below, so a replacement is not refused for lack of room.
  sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                 [&](const Session& s) { return s.other == m.guid; }),
                  sessions_.end());
  // Finished sessions that still linger to answer late punches count towards the limit of 8.
  if (sessions_.size() >= MPNAT_MAX_SESSIONS) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "NAT PT > Too many punch-throughs; refusing one.");
    Report(ID_NAT_PUNCHTHROUGH_FAILED, m.guid, UNASSIGNED_SYSTEM_ADDRESS, m.initiator);
    return;
  }
  Session s;
  s.other = m.guid;
  s.id = m.session;
  s.initiator = m.initiator != 0;
  // Only the endpoint the facilitator saw, and a private LAN endpoint on
  // one of our own networks (the other player is then on our LAN), a few
  // times: a punch never goes where another system merely says it is, nor
  // into a network of ours at its word.
  s.targets.push_back(MpNetSystemAddress(m.seen_ip, m.seen_port));
  const MpNetSystemAddress lan(m.lan_ip, m.lan_port);
  if (!seen_only && m.lan_port && MpNatIsPrivateAddress(m.lan_ip) && MpNatIsOnOwnNetwork(m.lan_ip) &&
      lan != s.targets[0])
    s.targets.push_back(lan);
  s.lan_punches = 0;
  // With the clock at 100.0 and a delay of 500 ms, start is 100.5, the regular punches begin at
  // 101.0 and the deadline is 110.5.
  s.start = ClockNow() + m.delay_ms / 1000.0;
  s.deadline = s.start + kPunchSeconds;
  s.next_send = s.start + kOpeningSeconds;
  s.opened_own = false;
  s.done = false;
  s.forget_at = 0;
  sessions_.push_back(s);
}

void NatPunchthroughClient::SendPunch(const Session& s, std::uint8_t type, const MpNetSystemAddress& to, int ttl) {
  MpNatPunch p;
  p.type = type;
  p.from = peer_->GetMyGUID();
  p.to = s.other;
  p.session = s.id;
  std::uint8_t buffer[MPNAT_PUNCH_SIZE];
  const size_t n = MpNatWritePunch(p, buffer, sizeof(buffer));
  peer_->SendUnconnected(to, MPNAT_PUNCH_KIND, buffer, n, ttl);
}

void NatPunchthroughClient::SendPunches(Session& s, int ttl) {
  for (size_t i = 0; i < s.targets.size(); i++) {
    // Target 0 is the seen endpoint and has no limit. The LAN one is sent while the counter reads
    // 0, 1 and 2; the fourth round sees 3 and skips it.
    if (i > 0 && s.lan_punches++ >= kLanPunches) continue;
    SendPunch(s, 1, s.targets[i], ttl);
  }
}

// Both the GUID and the session number must match, so stray punches from an earlier session with
// the same player find nothing. The pointer holds only until sessions_ changes.
NatPunchthroughClient::Session* NatPunchthroughClient::FindSession(const MpNetGuid& other, std::uint16_t id) {
  for (Session& s : sessions_)
    if (s.other == other && s.id == id) return &s;
  return nullptr;
}

void NatPunchthroughClient::Update(MpNetPeer* peer, double now) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (peer != peer_) return;
  for (size_t i = 0; i < sessions_.size();) {
    Session& s = sessions_[i];
    if (s.done) {
      // A finished punch-through still answers late punches for a moment.
      if (now >= s.forget_at) {
        // Erasing moves the next session into this index and ends the use of s, hence the continue
        // without advancing i.
        sessions_.erase(sessions_.begin() + static_cast<long>(i));
        continue;
      }
    } else if (now >= s.deadline) {
      Report(ID_NAT_PUNCHTHROUGH_FAILED, s.other, UNASSIGNED_SYSTEM_ADDRESS, s.initiator ? 1 : 0);
      sessions_.erase(sessions_.begin() + static_cast<long>(i));
      continue;
    } else if (now >= s.start && !s.opened_own) {
      // First a punch that only opens our own router: were the other side's
      // first punch to reach its router before that router had sent
      // anything our way, the router would take it for a flow of its own
      // and give the other side's punches another port.
      SendPunches(s, kOpeningTtl);
      s.opened_own = true;
    } else if (now >= s.next_send) {
      // One punch per endpoint per interval, whatever the service rate.
      SendPunches(s, 0);
      // Counted from now, not from the planned time, so a late service round does not cause a
      // burst of catch-up punches.
      s.next_send = now + kPunchInterval;
    }
    i++;
  }
}

double NatPunchthroughClient::NextUpdateTime(double) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  double next = -1.0;
  for (const Session& s : sessions_) {
    // Follows the branches of Update and must change with them: a finished session waits to be
    // forgotten, a new one for its start, a running one for its next punch or its deadline,
    // whichever is sooner. The result is -1 without sessions.
    const double t = s.done ? s.forget_at : !s.opened_own ? s.start : std::min(s.next_send, s.deadline);
    if (next < 0 || t < next) next = t;
  }
  return next;
}

bool NatPunchthroughClient::OnUnconnectedDatagram(MpNetPeer* peer, const MpNetSystemAddress& from, std::uint8_t kind,
                                                  const std::uint8_t* payload, size_t length) {
  // Other kinds are left to others. Every punch datagram is consumed with true, including those
  // dropped below.
  if (kind != MPNAT_PUNCH_KIND) return false;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (peer != peer_) return true;
  MpNatPunch p;
  const char* why = "";
  if (!MpNatReadPunch(payload, length, &p, &why) || p.to != peer_->GetMyGUID()) return true;
  Session* s = FindSession(p.from, p.session);
  if (!s) return true;
  // Only the endpoints the facilitator named count and are answered (no reflection).
  if (std::find(s->targets.begin(), s->targets.end(), from) == s->targets.end()) return true;
  // Only a punch is answered, never an answer; otherwise two clients would keep replying to each
  // other. A finished session still answers.
  if (p.type == 1) SendPunch(*s, 2, from);
  // Set once, so success is reported a single time, with the endpoint that got through first. The
  // session then stays two seconds more, because the other side may not have received our answer
  // yet and still be punching.
  if (!s->done) {
    s->done = true;
    s->forget_at = ClockNow() + 2.0;
    Report(ID_NAT_PUNCHTHROUGH_SUCCEEDED, s->other, from, s->initiator ? 1 : 0);
  }
  return true;
}
