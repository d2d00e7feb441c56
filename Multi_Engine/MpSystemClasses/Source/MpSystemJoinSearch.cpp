/*
 * Tries the candidate addresses of another player one after another until the lobby peer is
 * connected to one of them or the candidates run out. Begin takes a slot in clients_, and Tick
 * then moves it through its states: 1 starts, 2 picks a candidate through StartSearch, 3 watches
 * the connection in Searching, 4 and 6 lead on to the next candidate, and 5 leads to 7 after a
 * success. The kSearches table pairs addresses with ports. ProcessNatPTMessage fills natpt_, which
 * StartSearch reads for search 1, so a punch-through result must arrive before that step to be
 * used.
 */
#include "MpSystemJoinSearch.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "MpNetNatPunchthrough.h"

// Indexed by the search number itself, unlike kSearches, which is indexed by the number less one.
const char* const jcs_w_strs[MPS_JOIN_SEARCHES + 1] = {"Unset",  "NatPT",  "LAN",    "LPub A", "EPub A",
                                                      "Net A",  "Stun A", "LPub B", "EPub B", "Net B",
                                                      "Stun B", "LPub C", "EPub C", "Net C",  "Stun C"};

namespace {

// The values index the address and port arrays in CandidateOfClient and CandidateOfEntry, so those
// arrays must keep this order.
enum Field { F_PUNCHED, F_LAN, F_LPUB, F_EPUB, F_NET, F_STUN };

// Address and port are chosen separately. Search 8, for example, is row 7 {F_EPUB, F_NET, 3}: the
// external public address with the net port, reported as connect type 3.
struct SearchRow {
  Field address;
  Field port;  // F_PUNCHED, F_LAN, F_NET or F_STUN
  EngInt32 connect_type;
};

// Search n is row n - 1.
const SearchRow kSearches[MPS_JOIN_SEARCHES] = {
    {F_PUNCHED, F_PUNCHED, 0}, {F_LAN, F_LAN, 1},  {F_LPUB, F_LAN, 2},  {F_EPUB, F_LAN, 3},  {F_NET, F_NET, 4},
    {F_STUN, F_STUN, 5},       {F_LPUB, F_NET, 2}, {F_EPUB, F_NET, 3},  {F_NET, F_LAN, 4},   {F_STUN, F_NET, 5},
    {F_LPUB, F_STUN, 2},       {F_EPUB, F_STUN, 3}, {F_NET, F_STUN, 4}, {F_STUN, F_LAN, 5},
};

// The 16 bytes hold the longest dotted IPv4 text, 15 characters, and its terminator. Longer input
// is cut, and null becomes an empty string, which the candidate methods read as "no address".
void CopyIp(char* out, const char* in) { snprintf(out, 16, "%s", in ? in : ""); }

const double kForwardInterval = 0.1;
const double kLanSearchSeconds = 2.0;
// If all 14 searches run to their timeout, they take 2 + 13 * 8 = 106 engine seconds, not counting
// the wait for addresses.
const double kSearchSeconds = 8.0;
// Real seconds the searches after the first wait for the other player's
// addresses (its PEER_JOIN_V6, one or two round trips through the lobby).
const double kAddressWaitSeconds = 6.0;

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A private address another player declared is tried only on one of our
// own networks.
bool DeclaredAddressUsable(const char* ip) {
  MpNetSystemAddress a;
  if (!a.FromString(ip)) return true;  // invalid ones are skipped as such
  const std::uint32_t host = a.GetBinaryAddressHostOrder();
  return !MpNatIsPrivateAddress(host) || MpNatIsOnOwnNetwork(host);
}

// Leaves punched_ip alone, since StartSearch fills that. One non-empty address is enough to set
// addresses_known; with none the flag stays false, so SetAddresses can try again later.
void CopyAddresses(MpSystemJoinSearchClient* c, const MpSystemPlayerList& other) {
  CopyIp(c->lan_ip, other.lan_ip);
  c->lan_port = other.lan_port;
  CopyIp(c->local_public_ip, other.local_public_ip);
  c->local_public_port = other.lan_port;
  CopyIp(c->external_public_ip, other.external_public_ip);
  c->external_public_port = other.lan_port;
  CopyIp(c->net_ip, other.net_ip);
  c->net_port = other.net_port;
  CopyIp(c->stun_ip, other.stun_ip);
  c->stun_port = other.stun_port;
  c->addresses_known = other.lan_ip[0] || other.local_public_ip[0] || other.external_public_ip[0] ||
                       other.net_ip[0] || other.stun_ip[0];
}

}  // namespace

MpSystemJoinSearch::MpSystemJoinSearch(const char* name, MpNetPeer* peer, MpSystemJoinSearchHost* host)
    : peer_(peer), host_(host) {
  snprintf(name_, sizeof(name_), "%s", name && name[0] ? name : "MpS");
  // clients_ has no initialisers of its own, so this call gives the slots their first defined
  // contents.
  Reset();
}

// Setting the count to 0 is enough to forget the punch-through entries, as they are read only
// below num_natpt_. The own table id, the peer and the forward timers are kept.
void MpSystemJoinSearch::Reset() {
  RemoveAllClients();
  num_natpt_ = 0;
}

void MpSystemJoinSearch::RemoveAllClients() {
  for (MpSystemJoinSearchClient& c : clients_) {
    memset(&c, 0, sizeof(c));
    // Must follow the memset, which would otherwise overwrite the value that marks the slot as
    // unconnected.
    c.peer_id = UNASSIGNED_RAKNET_GUID;
  }
  num_clients_ = 0;
}

int MpSystemJoinSearch::FindClient(EngUInt16 table_id, MpUserID user_id) const {
  int found = -1;
  for (int k = 0; k < MPS_MAX_JOIN_CLIENTS; k++)
    if (clients_[k].used && clients_[k].table_id == table_id && clients_[k].user_id == user_id) found = k;
  return found;
}

bool MpSystemJoinSearch::HasAcceptedInvitation() const {
  for (const MpSystemJoinSearchClient& c : clients_)
    if (c.used && c.accepted) return true;
  return false;
}

bool MpSystemJoinSearch::HasFreeClient() const {
  for (const MpSystemJoinSearchClient& c : clients_)
    if (!c.used) return true;
  return false;
}

// Takes the lowest free slot. The returned pointer refers into clients_ and stands for this join
// only until Remove, after which the same slot can serve another player.
MpSystemJoinSearchClient* MpSystemJoinSearch::Begin(const MpSystemPlayerList& other, unsigned char creator) {
  for (int i = 0; i < MPS_MAX_JOIN_CLIENTS; i++) {
    MpSystemJoinSearchClient& c = clients_[i];
    if (c.used) continue;
    memset(&c, 0, sizeof(c));
    c.peer_id = UNASSIGNED_RAKNET_GUID;
    c.used = true;
    c.search = 1;
    c.state = 1;
    c.creator = creator;
    c.table_id = other.table_id;
    c.user_id = other.user_id;
    CopyAddresses(&c, other);
    // num_clients_ is one past the highest slot in use, not a count: with slots 0 and 2 in use it
    // is 3. Tick relies on it as its loop bound.
    if (i + 1 > num_clients_) num_clients_ = i + 1;
    return &c;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "%s:Lobby > No free join client.", name_);
  return nullptr;
}

// Addresses that are already known are not replaced, so a candidate cannot change while a search
// on it is running.
void MpSystemJoinSearch::SetAddresses(const MpSystemPlayerList& other) {
  for (MpSystemJoinSearchClient& c : clients_)
    if (c.used && !c.addresses_known && c.table_id == other.table_id && c.user_id == other.user_id)
      CopyAddresses(&c, other);
}

// The other clients keep their slots, so their pointers and indices stay good and Tick can call
// this inside its loop. With slots 0 and 2 in use, removing 2 lowers num_clients_ from 3 to 1,
// while removing 0 leaves it at 3.
void MpSystemJoinSearch::Remove(MpSystemJoinSearchClient* c) {
  if (!c) return;
  memset(c, 0, sizeof(*c));
  c->peer_id = UNASSIGNED_RAKNET_GUID;
  while (num_clients_ > 0 && !clients_[num_clients_ - 1].used) num_clients_--;
}

// Succeeds on a non-empty address alone; the port may still be 0, which is why StartSearch checks
// the pair again.
bool MpSystemJoinSearch::CandidateOfClient(int which, const MpSystemJoinSearchClient* c, char* ip,
                                           EngUInt16* port) const {
  const SearchRow& row = kSearches[which - 1];
  const char* addresses[] = {c->punched_ip, c->lan_ip, c->local_public_ip, c->external_public_ip, c->net_ip, c->stun_ip};
  const EngUInt16 ports[] = {c->punched_port, c->lan_port, c->local_public_port, c->external_public_port, c->net_port,
                             c->stun_port};
  CopyIp(ip, addresses[row.address]);
  *port = ports[row.port];
  return ip[0] != 0;
}

bool MpSystemJoinSearch::CandidateOfEntry(int which, const MpSystemPlayerList* e, char* ip, EngUInt16* port,
                                          bool report) const {
  const SearchRow& row = kSearches[which - 1];
  if (which == 1) {
    if (!has_npc_) {
      // Without punch-through the first search is the LAN address.
      if (report) DebugInfo("%s:Lobby > Using Local LAN address for NAT PT.", name_);
      CopyIp(ip, e->lan_ip);
      *port = e->lan_port;
      return ip[0] != 0;
    }
    // The table is keyed by GUID, which the join client does not hold for the other player, so
    // search 1 needs the players-online entry.
    const MpNetSystemAddress a = GetNatPTEntryForGUID(e->guid);
    if (a == UNASSIGNED_SYSTEM_ADDRESS) return false;
    char text[MPNET_ADDRESS_TEXT_SIZE];
    a.ToString(false, text, sizeof(text));
    CopyIp(ip, text);
    *port = a.GetPort();
    if (report) DebugInfo("%s:Lobby > Using NAT address [%s:%u]", name_, ip, *port);
    return MpSystem_IsIpAddressValid(ip, *port);
  }
  // Element 0 is a placeholder that keeps the indices in step with Field; search 1 has already
  // returned above.
  const char* addresses[] = {"", e->lan_ip, e->local_public_ip, e->external_public_ip, e->net_ip, e->stun_ip};
  const EngUInt16 ports[] = {0, e->lan_port, e->lan_port, e->lan_port, e->net_port, e->stun_port};
  CopyIp(ip, addresses[row.address]);
  *port = ports[row.port];
  return ip[0] != 0;
}

bool MpSystemJoinSearch::GetIpAndPortFromCsWhich(int which, const MpSystemJoinSearchClient* client,
                                                 const MpSystemPlayerList* entry, char* ip, EngUInt16* port,
                                                 char* duplicate) {
  if ((!client && !entry) || !ip || !port) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  if (which < 1 || which > MPS_JOIN_SEARCHES) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error (w:%d).", which);
    // An out-of-range number is logged and then treated as search 1, which keeps the row index
    // within kSearches.
    which = 1;
  }
  ip[0] = 0;
  *port = 0;
  if (duplicate) *duplicate = 0;
  const bool found =
      client ? CandidateOfClient(which, client, ip, port) : CandidateOfEntry(which, entry, ip, port, true);
  if (!found) return false;
  if (duplicate) {
    // If the LAN and net ports are equal, search 7 (local public address, net port) gives the same
    // endpoint as search 3 (local public address, LAN port) and is marked here.
    for (int earlier = 1; earlier < which && !*duplicate; earlier++) {
      char other[16];
      EngUInt16 other_port = 0;
      const bool has = client ? CandidateOfClient(earlier, client, other, &other_port)
                              : CandidateOfEntry(earlier, entry, other, &other_port, false);
      // The has test must come first: without a punch-through entry CandidateOfEntry returns
      // before it writes to other.
      if (has && other_port == *port && strcmp(other, ip) == 0) *duplicate = 1;
    }
  }
  return true;
}

void MpSystemJoinSearch::StartSearch(MpSystemJoinSearchClient* c, double now) {
  char ip[16] = {0};
  EngUInt16 port = 0;
  char duplicate = 0;
  bool have;
  if (c->search == 1) {
    // The punched address of the other player, if punch-through found one.
    const MpSystemPlayerList* e = host_->JoinSearchFindPlayer(c->table_id, c->user_id);
    have = e && GetIpAndPortFromCsWhich(1, nullptr, e, ip, &port, nullptr);
    if (have) {
      // Kept in the client because Searching reads the candidate from there, and so that later
      // searches for the same endpoint count as duplicates. Without a punch-through client this
      // holds the LAN address, so search 2 is then skipped if it gives the same address and port.
      CopyIp(c->punched_ip, ip);
      c->punched_port = port;
    }
  } else {
    have = GetIpAndPortFromCsWhich(c->search, c, nullptr, ip, &port, &duplicate);
  }
  const char* name = jcs_w_strs[c->search];
  if (!have || !MpSystem_IsIpAddressValid(ip, port) || duplicate) {
    DebugInfo("%s:Lobby > Skipping %s Search.", name_, name);
    // State 6 moves on to the next search at the following Tick, so a skipped candidate costs two
    // rounds and no timeout.
    c->state = 6;
    return;
  }
  const Field field = kSearches[c->search - 1].address;
  if (field != F_PUNCHED && field != F_NET && !DeclaredAddressUsable(ip)) {
    DebugInfo("%s:Lobby > Skipping %s Search: [%s] is on none of our networks.", name_, name, ip);
    c->state = 6;
    return;
  }
  // An endpoint already connected (a punch-through or an earlier search
  // made the connection) is found at once by the searching state.
  const MpNetConnectionAttemptResult r = peer_ ? peer_->Connect(ip, port, 12, 500) : INVALID_PARAMETER;
  // With no peer the result is INVALID_PARAMETER, so the searches are passed over one by one until
  // the client finishes.
  if (r != CONNECTION_ATTEMPT_STARTED && r != ALREADY_CONNECTED_TO_ENDPOINT) {
    c->state = 6;
    return;
  }
  DebugInfo("%s:Lobby > Starting %s Search.", name_, name);
  // Started at engine time 100, the LAN search ends at 102 and the others at 108.
  c->search_deadline = now + (c->search == 2 ? kLanSearchSeconds : kSearchSeconds);
  c->state = 3;
}

void MpSystemJoinSearch::Searching(MpSystemJoinSearchClient* c, double now, bool forward_due) {
  char ip[16];
  EngUInt16 port = 0;
  // Gives the same endpoint that StartSearch passed to Connect, as the client's fields for it stay
  // unchanged during the search.
  CandidateOfClient(c->search, c, ip, &port);
  MpNetSystemAddress address;
  address.FromStringExplicitPort(ip, port);
  const char* name = jcs_w_strs[c->search];
  // Tested before the deadline, so a connection seen in the same round as the timeout still
  // counts.
  if (peer_ && peer_->GetConnectionState(address) == IS_CONNECTED) {
    c->connect_type = kSearches[c->search - 1].connect_type;
    c->peer_id = peer_->GetGuidFromSystemAddress(address);
    DebugInfo("%s:Lobby > %s connected.", name_, name);
    // The host sees peer_id and connect_type already filled in. If it returns false the whole join
    // client is dropped, without trying the remaining searches, and c must not be used after that.
    if (!host_->JoinSearchConnected(c)) {
      Remove(c);
      return;
    }
    c->state = 5;
    return;
  }
  if (now >= c->search_deadline) {
    DebugInfo("%s:Lobby > %s timeout.", name_, name);
    // Ends the pending attempt before the next candidate is tried.
    if (peer_) peer_->CancelConnectionAttempt(address);
    c->state = 4;
    return;
  }
  if (!forward_due) return;
  if (c->table_id == own_table_id_) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) JoinClient %d > From and to table ids the same [%d] (B).", name_,
                 static_cast<int>(c - clients_), c->table_id);
    return;
  }
  host_->JoinSearchSendForward(c->table_id, c->user_id);
}

// A client makes at most one state change per call, so the pace of the searches also depends on
// how often this is called.
bool MpSystemJoinSearch::Tick(double now, char* result) {
  // One forward burst per 0.1 s for all join clients together, in real time
  // too: an engine clock run fast must not make more of them.
  const double real = RealSeconds();
  // Both clocks must have reached their mark. With an engine clock running ten times too fast, 0.1
  // engine seconds pass in 0.01 real seconds, and the real clock still holds the bursts to ten per
  // second.
  const bool forward_due = now >= next_forward_ && real >= next_forward_real_;
  if (forward_due) {
    next_forward_ = now + kForwardInterval;
    next_forward_real_ = real + kForwardInterval;
  }
  bool finished = false;
  for (int i = 0; i < num_clients_; i++) {
    MpSystemJoinSearchClient* c = &clients_[i];
    if (!c->used) continue;
    switch (c->state) {
      case 0:
        DebugInfo("%s:Lobby > Unset.", name_);
        c->state = 7;
        break;
      case 1:
        DebugInfo("%s:Lobby > Starting searches", name_);
        // Counted from the start of the join, not from search 2, so time spent on search 1 uses up
        // the wait.
        c->address_wait_until = real + kAddressWaitSeconds;
        c->state = 2;
        break;
      case 2:
        // Search 1 does not wait here. Once the wait is over, searches without an address are
        // skipped by StartSearch.
        if (c->search >= 2 && !c->addresses_known && real < c->address_wait_until) {
          // The other player's addresses come with its answers to our
          // forwards.
          if (forward_due && c->table_id != own_table_id_) host_->JoinSearchSendForward(c->table_id, c->user_id);
          break;
        }
        StartSearch(c, now);
        break;
      case 3:
        Searching(c, now, forward_due);
        break;
      case 4:
        DebugInfo("%s:Lobby > Could not connect.", name_);
        c->state = 6;
        break;
      case 5:
        // The slot stays in use in state 7, with its peer_id, until it is removed.
        DebugInfo("%s:Lobby > Connected!", name_);
        c->state = 7;
        break;
      case 6:
        // After search 14 the number becomes 15, which ends the join client.
        if (++c->search <= MPS_JOIN_SEARCHES) {
          c->state = 2;
        } else {
          c->search = 0;
          c->state = 7;
          DebugInfo("%s:Lobby > Search finished.", name_);
          // Must come before Remove, which wipes the table_id and user_id the host may need to
          // tell whose search ended.
          host_->JoinSearchFinished(c);
          Remove(c);
          finished = true;
        }
        break;
      default:
        break;  // finished: waits to be taken over or removed
    }
  }
  // Written only when a client finished and not cleared otherwise, so the caller has to set it to
  // 0 beforehand.
  if (finished && result) *result = 1;
  return finished;
}

// The first match is the only one, because AddNatPTEntry overwrites the entry of a known GUID
// instead of adding a second.
MpNetSystemAddress MpSystemJoinSearch::GetNatPTEntryForGUID(const MpNetGuid& guid) const {
  for (int i = 0; i < num_natpt_; i++)
    if (natpt_[i].guid == guid) return natpt_[i].address;
  return UNASSIGNED_SYSTEM_ADDRESS;
}

bool MpSystemJoinSearch::AddNatPTEntry(const MpNetGuid& guid, const MpNetSystemAddress& address) {
  char g[MPNET_GUID_TEXT_SIZE], text[MPNET_ADDRESS_TEXT_SIZE];
  if (!MpNetIsGuidValid(guid)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s:Lobby > Bad GUID", name_);
    return false;
  }
  address.ToString(true, text, sizeof(text));
  if (address == UNASSIGNED_SYSTEM_ADDRESS || strcmp(text, "0") == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s:Lobby > Bad SA.", name_);
    return false;
  }
  if (strlen(text) < 7) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s:Lobby > Bad SA [%s]", name_, text);
    return false;
  }
  guid.ToString(g, sizeof(g));
  for (int i = 0; i < num_natpt_; i++) {
    if (natpt_[i].guid != guid) continue;
    if (natpt_[i].address == address) {
      DebugInfo("%s:Lobby > Already have NAT PT entry for [%s] of [%s]", name_, g, text);
      return true;
    }
    char prev[MPNET_ADDRESS_TEXT_SIZE];
    natpt_[i].address.ToString(true, prev, sizeof(prev));
    DebugInfo("%s:Lobby > Overwriting NAT PT entry for [%s] with [%s] (prev:[%s])", name_, g, text, prev);
    // The entry keeps its place in the table, so its age still counts from when the GUID was first
    // added.
    natpt_[i].address = address;
    return true;
  }
  // A full table forgets its oldest entry: results come only from our own
  // punch-throughs, so this bounds memory, not correctness.
  if (num_natpt_ == MAX_NATPT) {
    // Entries 1 to 127 move to 0 to 126, and the new one goes into 127. The order of the array is
    // the order of age.
    memmove(natpt_, natpt_ + 1, sizeof(natpt_[0]) * (MAX_NATPT - 1));
    num_natpt_--;
  }
  natpt_[num_natpt_++] = MpsNatPTEntry{guid, address};
  DebugInfo("%s:Lobby > Adding NAT PT entry %d [%s] [%s]", name_, num_natpt_ - 1, g, text);
  return true;
}

// An id of 0 in the result tells the caller that the packet was not a punch-through result.
MpSystemNatPTResult MpSystemJoinSearch::ProcessNatPTMessage(const MpNetPacket* packet) {
  MpSystemNatPTResult r;
  if (!packet || packet->length < 1) return r;
  const unsigned char id = packet->data[0];
  if (id < ID_NAT_TARGET_NOT_CONNECTED || id > ID_NAT_PUNCHTHROUGH_SUCCEEDED) return r;
  r.id = id;
  if (id <= ID_NAT_ALREADY_IN_PROGRESS) {
    // These four carry the target's GUID after the message byte.
    if (packet->length >= 9) {
      // The bytes come highest first: six zero bytes followed by 1 and 2 give 1 * 256 + 2 = 258.
      // In a shorter packet the GUID stays unassigned.
      r.guid.g = 0;
      for (int i = 1; i <= 8; i++) r.guid.g = (r.guid.g << 8) | packet->data[i];
    }
  } else {
    r.guid = packet->guid;
    r.asked = packet->length >= 2 && packet->data[1] == 1;
    if (id == ID_NAT_PUNCHTHROUGH_SUCCEEDED) r.address = packet->systemAddress;
  }
  char g[MPNET_GUID_TEXT_SIZE], a[MPNET_ADDRESS_TEXT_SIZE];
  // The + 3 steps past the first three characters of the message name, so names must be at least
  // that long.
  DebugInfo("%s: Join NAT PT > %s [%s] [%s].", name_, MpNetMessageIdName(id) + 3, r.guid.ToString(g, sizeof(g)),
            packet->systemAddress.ToString(true, a, sizeof(a)));
  if (!MpNetIsGuidValid(r.guid)) {
    DebugInfo("%s:Lobby > (Join NAT PT) > No GUID (msg:%s)", name_, MpNetMessageIdName(id));
    return r;
  }
  // For an unknown player the result is still returned, but its address is not stored.
  r.known_player = host_->JoinSearchFindPlayerByGuid(r.guid) != nullptr;
  if (!r.known_player) DebugInfo("%s:Lobby > (Join NAT PT) > Unknown player (msg:%d, g:%s)", name_, id, g);
  // A success is kept whoever asked: the other side punched through to us,
  // and a later search 1 to that player uses it.
  if (id == ID_NAT_PUNCHTHROUGH_SUCCEEDED && r.known_player) AddNatPTEntry(r.guid, r.address);
  return r;
}
