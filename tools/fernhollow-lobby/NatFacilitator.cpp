/*
 * Brings two connected players together so that both try to reach each other at the same moment.
 * Service drains the peer's packets, keeps players_ in step with the connections and hands user
 * messages to OnMessage. A player must register before it may ask for a target; Open then sends
 * each side the other's addresses, or has Refuse tell the asker why not. The entries in players_,
 * keyed by guid, carry the state between these steps, with busy_until and partner marking a
 * running session.
 */
#include "NatFacilitator.h"

#include <cstdarg>
#include <cstdio>

NatFacilitator::NatFacilitator(MpNetPeer* peer, std::function<void(const char*)> log, MayPunch may_punch)
    : peer_(peer), log_(std::move(log)), may_punch_(std::move(may_punch)) {}

void NatFacilitator::Logf(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  if (log_) log_(line);
}

void NatFacilitator::LogAbout(const MpNetSystemAddress& address, double now, const char* fmt, ...) {
  // The limit counts by address, so one noisy player cannot crowd the others out of the log. Lines
  // held back are summed up by the Flush in Service.
  if (!log_ || !log_limit_.Allow(address.GetBinaryAddressHostOrder(), now)) return;
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  log_(line);
}

void NatFacilitator::Service(double now) {
  // Runs until no packet is left. Each packet is freed after its handler returns, so a handler
  // must not keep a pointer into its data.
  while (MpNetPacket* p = peer_->Receive()) {
    switch (p->data[0]) {
      case ID_NEW_INCOMING_CONNECTION:
        OnConnected(p->guid, p->systemAddress, now);
        break;
      case ID_DISCONNECTION_NOTIFICATION:
      case ID_CONNECTION_LOST:
        OnDisconnected(p->guid, now);
        break;
      default:
        // Lower numbers are the network library's own messages; those not named above are ignored.
        if (p->data[0] >= ID_USER_PACKET_ENUM) OnMessage(p->guid, p->data, p->length, now);
        break;
    }
    MpNetPeer::DeallocatePacket(p);
  }
  // The summary goes through Logf, not LogAbout, so the limit cannot hold it back as well.
  log_limit_.Flush(now, [&](std::uint32_t a, long n, double seconds, const std::string&) {
    Logf("NAT PT: left %ld more lines about %s out of the log in the last %.0f s.", n, MpNetAddressText(a).c_str(),
         seconds);
  });
}

void NatFacilitator::OnConnected(const MpNetGuid& guid, const MpNetSystemAddress& seen, double now) {
  Player& p = players_[guid.g];
  // A guid that connects again starts afresh: not registered, no LAN endpoint and no session.
  p = Player();
  p.seen = seen;
  char g[MPNET_GUID_TEXT_SIZE], a[MPNET_ADDRESS_TEXT_SIZE];
  LogAbout(seen, now, "NAT PT: %s connected from %s.", guid.ToString(g, sizeof(g)), seen.ToString(true, a, sizeof(a)));
}

void NatFacilitator::OnDisconnected(const MpNetGuid& guid, double now) {
  auto it = players_.find(guid.g);
  if (it == players_.end()) return;
  // The partner of a running punch-through learns that its target is gone.
  if (it->second.busy_until > now && MpNetIsGuidValid(it->second.partner)) {
    auto partner = players_.find(it->second.partner.g);
    // The partner may have gone, or be in a later session with someone else; it is told only if it
    // still names this player.
    if (partner != players_.end() && partner->second.partner == guid) {
      Refuse(it->second.partner, guid, ID_NAT_CONNECTION_TO_TARGET_LOST, now);
      // Frees the partner to ask again now instead of waiting out the rest of the session's time.
      partner->second.busy_until = 0;
    }
  }
  // Erased last, because Refuse above gets a reference to the partner's guid inside this entry.
  players_.erase(it);
}

void NatFacilitator::Send(const MpNetGuid& to, const MpNatMessage& m) {
  // Sized for the connect-at message; refusals go through the same buffer. When MpNatWrite gives
  // 0, nothing is sent.
  std::uint8_t buffer[MPNAT_CONNECT_AT_SIZE];
  const size_t n = MpNatWrite(m, buffer, sizeof(buffer));
  if (n) peer_->Send(reinterpret_cast<const char*>(buffer), static_cast<int>(n), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to);
}

void NatFacilitator::Refuse(const MpNetGuid& to, const MpNetGuid& target, unsigned char result, double now) {
  MpNatMessage m;
  m.kind = MPNAT_REFUSED;
  m.guid = target;
  m.result = result;
  Send(to, m);
  auto it = players_.find(to.g);
  char g[MPNET_GUID_TEXT_SIZE];
  // A receiver no longer in players_ is logged under a default address.
  LogAbout(it == players_.end() ? MpNetSystemAddress() : it->second.seen, now, "NAT PT: refused %s (%s).",
           target.ToString(g, sizeof(g)), MpNetMessageIdName(result));
}

void NatFacilitator::OnMessage(const MpNetGuid& guid, const std::uint8_t* data, size_t length, double now) {
  auto it = players_.find(guid.g);
  // A message from a guid with no entry is dropped without an answer.
  if (it == players_.end()) return;
  MpNatMessage m;
  const char* why = "";
  Player& p = it->second;
  if (!MpNatRead(data, length, &m, &why)) {
    LogAbout(p.seen, now, "NAT PT: refused a message (%s).", why);
    return;
  }
  switch (m.kind) {
    case MPNAT_REGISTER:
      p.registered = true;
      // Only a private LAN endpoint is passed on; anything else is dropped.
      p.lan_ip = MpNatIsPrivateAddress(m.lan_ip) ? m.lan_ip : 0;
      // The port goes with the address: without an accepted address both are 0.
      p.lan_port = p.lan_ip ? m.lan_port : 0;
      break;
    case MPNAT_OPEN:
      if (!p.registered) {
        LogAbout(p.seen, now, "NAT PT: a request before registering was refused.");
        return;
      }
      Open(guid, m.guid, now);
      break;
    // Kinds that only the server sends, such as MPNAT_CONNECT_AT, end here when a player sends
    // them.
    default:
      LogAbout(p.seen, now, "NAT PT: refused a message of kind %d from a player.", m.kind);
      break;
  }
}

// The asker must be in players_, since its entry is used below without a test; OnMessage has just
// looked it up. With no may_punch_ function set, every request is refused.
void NatFacilitator::Open(const MpNetGuid& asker, const MpNetGuid& target, double now) {
  auto a = players_.find(asker.g);
  auto t = players_.find(target.g);
  // Only two players of a join the lobby relayed may punch: anyone else's
  // target is not there for the asker.
  if (t == players_.end() || !t->second.registered || asker == target || !may_punch_ ||
      !may_punch_(asker, target, now)) {
    Refuse(asker, target, ID_NAT_TARGET_NOT_CONNECTED, now);
    return;
  }
  // No message reports the end of a session: a player is free again once the time has passed or
  // its partner disconnects.
  if (a->second.busy_until > now || t->second.busy_until > now) {
    Refuse(asker, target, ID_NAT_ALREADY_IN_PROGRESS, now);
    return;
  }
  const std::uint16_t session = next_session_++;
  // After 65535 the 16-bit counter wraps to 0 and is moved on to 1, so a wrap never hands out
  // session 0.
  if (!next_session_) next_session_ = 1;
  auto tell = [&](const MpNetGuid& to, const MpNetGuid& other, const Player& o, bool initiator) {
    MpNatMessage m;
    m.kind = MPNAT_CONNECT_AT;
    m.guid = other;
    m.seen_ip = o.seen.GetBinaryAddressHostOrder();
    m.seen_port = o.seen.GetPort();
    m.lan_ip = o.lan_ip;
    m.lan_port = o.lan_port;
    m.initiator = initiator ? 1 : 0;
    m.session = session;
    // Both start together once both messages have arrived.
    m.delay_ms = 200;
    Send(to, m);
  };
  // Each side gets the other's endpoints with the same session number, and the asker alone is the
  // initiator.
  tell(asker, target, t->second, true);
  tell(target, asker, a->second, false);
  // Both entries get the same end time and name each other, which is what OnDisconnected relies on
  // to find the partner.
  a->second.busy_until = t->second.busy_until = now + kSessionSeconds;
  a->second.partner = target;
  t->second.partner = asker;
  char g1[MPNET_GUID_TEXT_SIZE], g2[MPNET_GUID_TEXT_SIZE];
  LogAbout(a->second.seen, now, "NAT PT: session %u between %s and %s.", session, asker.ToString(g1, sizeof(g1)),
           target.ToString(g2, sizeof(g2)));
}
