#include "MpNetPeer.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MpNetAddressBudget.h"
#include "MpNetDatagramBatch.h"

namespace {

const size_t kMaxPacketSize = 4 * 1024 * 1024;
// Program messages waiting in the receive queue; past this the sender is
// cut off rather than the machine's memory.
const size_t kMaxQueuedBytes = 64 * 1024 * 1024;
const unsigned kSpareSlots = 8;  // for refusing connections beyond the maximum
const unsigned kMaxConnections = 1024;
// The longest rest of the service thread when no timer is due (a safety net).
const int kMaxRestMs = 1000;
// Deferred sends leave within this many milliseconds.
const int kDeferredFlushMs = 5;
// ENet's own time-out only backs ours up (a clock that tests hold still).
const enet_uint32 kEnetTimeoutMs = 60000;
const int kMaxEventsPerRound = 4096;
// The least wait before a connected link's reliable command is resent,
// however short its round trip (see CapResendTimeouts).
const enet_uint32 kMinResendCapMs = 200;
// Datagrams read from the socket to a system call, at most.
const size_t kBatchDatagrams = 64;
// Batches one read of ENet's goes through when the guard takes all their
// datagrams (a flood): then the round ends and the next starts at once.
const int kBatchesPerTake = 4;
// A caller that serviced the socket within this many nanoseconds is polling.
const std::int64_t kCallerActiveNs = 2000000;
// Two reads of an empty queue this close together are a caller polling; a
// program that reads once a tick is not.
const std::int64_t kCallerPollNs = 500000;
// A caller that waited for packets comes back to wait within this many
// nanoseconds after its wait's end; the socket is its meanwhile (a caller
// away longer leaves it to the service thread again). The resting service
// thread looks once a grace whether the caller still waits: a time-out, a
// resend or an acknowledgement of a caller held up this long is this late.
const std::int64_t kCallerGraceNs = 500000000;
const std::int64_t kHousekeepingNs = 4000000;
const std::int64_t kHalfOpenCheckNs = 100000000;

std::int64_t Monotonic() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

thread_local MpNetPeer* tl_servicing = nullptr;
// The peer whose ENet sends this thread gathers (a round, a flush).
thread_local MpNetPeer* tl_gathering = nullptr;
// The peer whose WaitForPacket this thread is in.
thread_local MpNetPeer* tl_waiting = nullptr;

double Now() { return EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime(); }

double RealSeconds() { return static_cast<double>(Monotonic()) / 1e9; }

// Slots for handshakes under way, beside the connections: a guarded peer
// answers at most this many at once (its budget over a handshake's life).
size_t HalfOpenSlots(const MpNetHandshakeLimits& l) {
  if (!l.enabled) return 0;
  const double most = l.global_burst + l.global_rate * l.incomplete_seconds;
  return static_cast<size_t>(std::min(2048.0, std::max(16.0, most)));
}

MpNetSystemAddress FromEnet(const ENetAddress& a) {
  return MpNetSystemAddress(ntohl(a.host), a.port);
}

ENetAddress ToEnet(const MpNetSystemAddress& a) {
  ENetAddress e;
  e.host = a.address.sin_addr.s_addr;
  e.port = a.GetPort();
  return e;
}

void InitialiseEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not initialise ENet.");
  });
}

bool NewGuid(MpNetGuid* guid) {
  for (int tries = 0; tries < 8; tries++) {
    std::uint64_t value = 0;
    if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) return false;
    guid->g = value;
    guid->systemIndex = MPNET_UNASSIGNED_SYSTEM_INDEX;
    if (MpNetIsGuidValid(*guid)) return true;
  }
  return false;
}

// The first IPv4 address of an interface that is up and not loopback;
// 127.0.0.1 when there is none.
std::uint32_t MachineAddress() {
  std::uint32_t found = INADDR_LOOPBACK;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
      continue;
    found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    break;
  }
  freeifaddrs(list);
  return found;
}

MpNetPacket* NewLocalPacket(size_t length) {
  void* block = malloc(sizeof(MpNetPacket) + length);
  if (!block) return nullptr;
  MpNetPacket* p = new (block) MpNetPacket();
  p->data = reinterpret_cast<unsigned char*>(p + 1);
  p->length = static_cast<unsigned int>(length);
  p->bitSize = p->length * 8;
  p->wasGeneratedLocally = true;
  p->owner_ = nullptr;
  return p;
}

}  // namespace

namespace {

std::uint32_t WireOrder(std::uint32_t in_memory) {
  std::uint8_t b[4];
  memcpy(b, &in_memory, sizeof(b));
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// The connection request waiting in one of a peer's command lists, or null.
ENetOutgoingCommand* FindConnectCommand(ENetList* list) {
  for (ENetListIterator i = enet_list_begin(list); i != enet_list_end(list); i = enet_list_next(i)) {
    ENetOutgoingCommand* c = reinterpret_cast<ENetOutgoingCommand*>(i);
    if ((c->command.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT) return c;
  }
  return nullptr;
}

}  // namespace

bool MpNetApplyCookie(_ENetHost* host, const MpNetSystemAddress& from, const std::uint8_t* payload, size_t length) {
  std::uint32_t connect_id = 0, cookie = 0;
  if (!host || !MpNetReadCookieAnswer(payload, length, &connect_id, &cookie)) return false;
  const ENetAddress address = ToEnet(from);
  for (size_t i = 0; i < host->peerCount; i++) {
    ENetPeer& p = host->peers[i];
    if (p.state != ENET_PEER_STATE_CONNECTING || p.address.host != address.host || p.address.port != address.port ||
        WireOrder(p.connectID) != connect_id)
      continue;
    ENetOutgoingCommand* c = FindConnectCommand(&p.sentReliableCommands);
    const bool sent = c != nullptr;
    if (!c) c = FindConnectCommand(&p.outgoingCommands);
    if (!c) return false;
    std::uint8_t wire[4] = {static_cast<std::uint8_t>(cookie >> 24), static_cast<std::uint8_t>(cookie >> 16),
                            static_cast<std::uint8_t>(cookie >> 8), static_cast<std::uint8_t>(cookie)};
    std::uint32_t data = 0;
    memcpy(&data, wire, sizeof(data));
    // The same cookie again (a duplicated answer) changes nothing.
    if (c->command.connect.data == data) return true;
    c->command.connect.data = data;
    // Sent once already: back to the front of the queue, as ENet does with
    // a command whose resend is due, so that it leaves at the next flush
    // instead of after its back-off.
    if (sent) enet_list_insert(enet_list_begin(&p.outgoingCommands), enet_list_remove(&c->outgoingCommandList));
    return true;
  }
  return false;
}

int MpNetEnetCookieIntercept(_ENetHost* host, _ENetEvent*) {
  std::uint8_t kind = 0;
  const std::uint8_t* payload = nullptr;
  size_t length = 0;
  if (MpNetReadUnconnected(host->receivedData, host->receivedDataLength, &kind, &payload, &length, nullptr) != 1 ||
      kind != MPNET_UNCONNECTED_COOKIE)
    return 0;
  MpNetApplyCookie(host, FromEnet(host->receivedAddress), payload, length);
  return 1;
}

int MpNetPeerIntercept(_ENetHost* host, _ENetEvent*) {
  MpNetPeer* peer = tl_servicing;
  if (!peer || peer->host_ != host) return 0;
  const bool screened = peer->screened_;
  peer->screened_ = false;
  return peer->HandleRawDatagram(host->receivedData, host->receivedDataLength, FromEnet(host->receivedAddress),
                                 screened)
             ? 1
             : 0;
}

namespace {

const int kNotThePeersSocket = -2;

}  // namespace

int MpNetPeerTakeDatagram(MpNetPeer* peer, int socket, void* data, size_t capacity, std::uint32_t* address,
                          std::uint16_t* port) {
  if (!peer->host_ || !peer->batch_ || static_cast<int>(peer->host_->socket) != socket) return kNotThePeersSocket;
  return peer->TakeDatagramLocked(data, capacity, address, port);
}

// ENet reads its socket through enet_socket_receive, which it calls through
// the dynamic linker (libenet is a shared library): this definition in the
// program takes its place for every ENet host of the program. The socket
// of the peer this thread is servicing is read in batches
// (MpNetPeer::ReadBatchLocked); any other socket (a plain ENet host of a
// tool or a test, or a peer's outside its service) is read as ENet reads it.
extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t count) {
  if (tl_servicing && count == 1 && address) {
    const int r = MpNetPeerTakeDatagram(tl_servicing, static_cast<int>(socket), buffers[0].data, buffers[0].dataLength,
                                        &address->host, &address->port);
    if (r != kNotThePeersSocket) return r;
  }
  sockaddr_in from{};
  msghdr header{};
  if (address) {
    header.msg_name = &from;
    header.msg_namelen = sizeof(from);
  }
  header.msg_iov = reinterpret_cast<iovec*>(buffers);
  header.msg_iovlen = count;
  const ssize_t n = recvmsg(socket, &header, MSG_NOSIGNAL);
  if (n < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
  if (header.msg_flags & MSG_TRUNC) return -1;
  if (address) {
    address->host = from.sin_addr.s_addr;
    address->port = ntohs(from.sin_port);
  }
  return static_cast<int>(n);
}

int MpNetPeerGatherDatagram(MpNetPeer* peer, int socket, const sockaddr_in& to, const iovec* parts, size_t count) {
  if (!peer->host_ || !peer->sends_ || static_cast<int>(peer->host_->socket) != socket) return kNotThePeersSocket;
  size_t length = 0;
  for (size_t i = 0; i < count; i++) length += parts[i].iov_len;
  if (length > peer->sends_->DatagramSize()) return kNotThePeersSocket;
  if (!peer->sends_->Add(to, parts, count)) {
    peer->SendGatheredLocked();
    if (!peer->sends_->Add(to, parts, count)) return kNotThePeersSocket;
  }
  return static_cast<int>(length);
}

namespace {

// One datagram out at once, as ENet sends it: the bytes sent, 0 when the
// socket's buffer is full, -1 on an error.
int SendDatagramNow(int socket, const ENetAddress* address, const ENetBuffer* buffers, size_t count) {
  sockaddr_in to{};
  msghdr header{};
  if (address) {
    to.sin_family = AF_INET;
    to.sin_port = htons(address->port);
    to.sin_addr.s_addr = address->host;
    header.msg_name = &to;
    header.msg_namelen = sizeof(to);
  }
  // ENet's buffer is laid out as the system's iovec.
  header.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  header.msg_iovlen = count;
  const ssize_t n = sendmsg(socket, &header, MSG_NOSIGNAL);
  if (n < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
  return static_cast<int>(n);
}

}  // namespace

// ENet sends through enet_socket_send, also through the dynamic linker: a
// peer's round and its flushes gather ENet's datagrams and send them with
// one system call at their end (a server's round sends to hundreds of
// links). Any other send leaves at once, as ENet sends it; the peer's own
// datagrams (an answer, a short-lived punch) leave at once through
// SendDatagramNow.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t count) {
  if (tl_gathering && address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(address->port);
    to.sin_addr.s_addr = address->host;
    const int r = MpNetPeerGatherDatagram(tl_gathering, static_cast<int>(socket), to,
                                          reinterpret_cast<const iovec*>(buffers), count);
    if (r != kNotThePeersSocket) return r;
  }
  return SendDatagramNow(static_cast<int>(socket), address, buffers, count);
}

MpNetPeer* MpNetPeer::GetInstance() { return new (std::nothrow) MpNetPeer(); }

void MpNetPeer::DestroyInstance(MpNetPeer* peer) {
  if (!peer) return;
  peer->Shutdown(0);
  delete peer;
}

MpNetPeer::MpNetPeer() : guid_(UNASSIGNED_RAKNET_GUID) {}

MpNetPeer::~MpNetPeer() {
  Shutdown(0);
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (MpNetPlugin* p : plugins_) p->OnDetach(this);
  plugins_.clear();
}

MpNetStartupResult MpNetPeer::Startup(unsigned max_connections, const MpNetSocketDescriptor* descriptors,
                                      unsigned descriptor_count, int) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (host_) return RAKNET_ALREADY_STARTED;
  if (max_connections == 0 || max_connections > kMaxConnections) return INVALID_MAX_CONNECTIONS;
  if (!descriptors || descriptor_count == 0) return INVALID_SOCKET_DESCRIPTORS;
  InitialiseEnetOnce();
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = descriptors[0].port;
  if (descriptors[0].hostAddress[0]) {
    MpNetSystemAddress a;
    if (!a.FromStringExplicitPort(descriptors[0].hostAddress, descriptors[0].port)) return SOCKET_FAILED_TO_BIND;
    address.host = a.address.sin_addr.s_addr;
  }
  MpNetGuid guid;
  if (!NewGuid(&guid)) return COULD_NOT_GENERATE_GUID;
  errno = 0;
  const size_t slots = std::min<size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID,
                                       max_connections + kSpareSlots + HalfOpenSlots(handshake_limits_));
  ENetHost* host = enet_host_create(&address, slots, MPNET_CHANNEL_COUNT, 0, 0);
  if (!host) return errno == EADDRINUSE ? SOCKET_PORT_ALREADY_IN_USE : SOCKET_FAILED_TO_BIND;
  host->maximumPacketSize = kMaxPacketSize;
  host->intercept = MpNetPeerIntercept;
  ENetAddress bound;
  if (enet_socket_get_address(host->socket, &bound) != 0) bound = address;
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int caller_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0 || caller_wake < 0) {
    if (wake >= 0) close(wake);
    if (caller_wake >= 0) close(caller_wake);
    enet_host_destroy(host);
    return FAILED_TO_CREATE_NETWORK_THREAD;
  }
  host_ = host;
  guid_ = guid;
  bound_ = FromEnet(bound);
  links_.reset(new MpNetLinks(this, host->peerCount, guid, max_connections));
  stamps_.assign(host->peerCount, 0);
  links_check_known_ = false;
  EnetChanged();
  half_open_since_.assign(host->peerCount, 0);
  all_slots_ = host->peerCount;
  scan_slots_ = 0;
  host->peerCount = 0;
  guard_.reset(handshake_limits_.enabled ? new MpNetHandshakeGuard(handshake_limits_) : nullptr);
  batch_.reset(new MpNetDatagramBatch(ENET_PROTOCOL_MAXIMUM_MTU, kBatchDatagrams));
  answers_.reset(new MpNetDatagramSends(kBatchDatagrams, MPNET_COOKIE_ANSWER_SIZE));
  sends_.reset(new MpNetDatagramSends(kBatchDatagrams, host->mtu));
  wake_fd_ = wake;
  caller_wake_fd_ = caller_wake;
  caller_until_ = 0;
  stop_ = false;
  if (serviced_by_owner_) return RAKNET_STARTED;
  try {
    service_ = std::thread(&MpNetPeer::ServiceThread, this);
  } catch (...) {
    enet_host_destroy(host_);
    host_ = nullptr;
    links_.reset();
    close(wake_fd_);
    wake_fd_ = -1;
    close(caller_wake_fd_);
    caller_wake_fd_ = -1;
    guid_ = UNASSIGNED_RAKNET_GUID;
    return FAILED_TO_CREATE_NETWORK_THREAD;
  }
  return RAKNET_STARTED;
}

bool MpNetPeer::IsActive() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return host_ != nullptr;
}

bool MpNetPeer::SetServicedByOwner(bool by_owner) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (host_) return false;
  serviced_by_owner_ = by_owner;
  return true;
}

void MpNetPeer::Service() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  ServiceLocked(false);
}

int MpNetPeer::NextServiceMs() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return NextDueMsLocked();
}

namespace {

// When the first of a peer's sent reliable commands is due for its resend
// (ENet time); the list must not be empty.
enet_uint32 FirstResendTime(const ENetPeer& p) {
  enet_uint32 first = 0;
  bool any = false;
  for (ENetListIterator i = enet_list_begin(&p.sentReliableCommands); i != enet_list_end(&p.sentReliableCommands);
       i = enet_list_next(i)) {
    const ENetOutgoingCommand* c = reinterpret_cast<const ENetOutgoingCommand*>(i);
    const enet_uint32 t = c->sentTime + c->roundTripTimeout;
    if (!any || static_cast<std::int32_t>(t - first) < 0) first = t;
    any = true;
  }
  return first;
}

// When ENet has work for one of its peers without a datagram arriving: the
// resend of a reliable command (or the time-out that ends the connection),
// or the keep-alive ping after pingInterval of silence. *due is moved
// earlier (ENet time); true when the peer has work at once.
bool EnetPeerDue(const ENetPeer& p, bool deferred, enet_uint32 real, enet_uint32* due) {
  auto sooner = [&](enet_uint32 t) {
    if (static_cast<std::int32_t>(t - *due) < 0) *due = t;
  };
  if (p.state == ENET_PEER_STATE_DISCONNECTED) return false;
  if (p.state == ENET_PEER_STATE_ZOMBIE || !enet_list_empty(&p.acknowledgements)) return true;
  if (!enet_list_empty(&p.sentReliableCommands)) {
    // ENet looks at its resends from nextTimeout on, and resends each
    // command whose round-trip time-out has passed.
    const enet_uint32 first = FirstResendTime(p);
    sooner(static_cast<std::int32_t>(first - p.nextTimeout) > 0 ? first : p.nextTimeout);
    return false;
  }
  // Something queued and not yet on the wire: at the next flush.
  if (!enet_list_empty(&p.outgoingCommands)) sooner(real + (deferred ? kDeferredFlushMs : 1));
  if (p.state == ENET_PEER_STATE_CONNECTED) sooner(p.lastReceiveTime + p.pingInterval);
  return false;
}

// ENet doubles a reliable command's resend time-out at each loss, without a
// bound. On a lossy link a command lost three times in a row then waits
// many seconds for its next try, and holds up every later message of its
// channel meanwhile: longer than the silence after which a player counts
// as gone, on a link that is alive. As TCP bounds its retransmission
// time-out, a connected link's resend waits at most about one round trip
// (its mean and twice its variation, kMinResendCapMs at least), however
// often the command was lost. A connection attempt keeps ENet's own back-off.
void CapResendTimeouts(ENetPeer* p) {
  if (p->state != ENET_PEER_STATE_CONNECTED) return;
  const enet_uint32 cap = std::max(kMinResendCapMs, p->roundTripTime + 2 * p->roundTripTimeVariance);
  auto bound = [cap](ENetList* list) {
    for (ENetListIterator i = enet_list_begin(list); i != enet_list_end(list); i = enet_list_next(i)) {
      ENetOutgoingCommand* c = reinterpret_cast<ENetOutgoingCommand*>(i);
      if (c->roundTripTimeout > cap) c->roundTripTimeout = cap;
    }
  };
  // The commands on their way, and the resends due and not yet on the wire
  // (ENet set their time-outs already; 0 for a command never sent).
  bound(&p->outgoingCommands);
  if (enet_list_empty(&p->sentReliableCommands)) return;
  bound(&p->sentReliableCommands);
  // ENet looks at its resends from nextTimeout on.
  const enet_uint32 first = FirstResendTime(*p);
  if (static_cast<std::int32_t>(first - p->nextTimeout) < 0) p->nextTimeout = first;
}

}  // namespace

void MpNetPeer::ScanEnetLocked() {
  const enet_uint32 real = enet_time_get();
  const bool deferred = deferred_sends_.load(std::memory_order_relaxed);
  enet_uint32 due = real + kMaxRestMs;
  bool now = false;
  bool half_open = false;
  const size_t slots = ScanSlotsLocked();
  for (size_t i = 0; i < slots; i++) {
    ENetPeer* p = &host_->peers[i];
    if (p->state == ENET_PEER_STATE_DISCONNECTED) continue;
    // ENet's passes may have doubled resend time-outs.
    CapResendTimeouts(p);
    if (EnetPeerDue(*p, deferred, real, &due)) now = true;
    if (guard_ && IsHalfOpenLocked(i)) half_open = true;
  }
  enet_due_known_ = true;
  enet_due_now_ = now;
  enet_due_ = due;
  any_half_open_ = half_open;
}

bool MpNetPeer::EnetHasWorkLocked() {
  if (!batch_->Empty()) return true;
  if (!enet_due_known_) ScanEnetLocked();
  if (enet_due_now_ || static_cast<std::int32_t>(enet_due_ - enet_time_get()) <= 0) return true;
  // An error too is ENet's to meet.
  return ReadBatchLocked() != 0;
}

int MpNetPeer::NextDueMsLocked() {
  if (!host_) return kMaxRestMs;
  // Datagrams read and not yet handled: the socket says nothing of them.
  if (!enet_list_empty(&host_->dispatchQueue) || (batch_ && !batch_->Empty())) return 0;
  if (!enet_due_known_) ScanEnetLocked();
  if (enet_due_now_) return 0;
  const enet_uint32 real = enet_time_get();
  std::int32_t wait = std::min(static_cast<std::int32_t>(enet_due_ - real), static_cast<std::int32_t>(kMaxRestMs));
  if (wait < 0) wait = 0;
  const size_t slots = ScanSlotsLocked();
  // The links' time-outs and the plug-ins' timers, looked at in the
  // housekeeping of a round (at most every kHousekeepingNs).
  const double now = Now();
  // The links' answer holds until they change (a server's thousand links are
  // not looked at again for every rest between two housekeeping rounds).
  int timers;
  if (links_check_known_ && links_check_generation_ == links_->Generation()) {
    const std::int32_t left = static_cast<std::int32_t>(links_check_real_ - real);
    timers = links_check_ms_ < 0 ? -1 : left < 0 ? 0 : static_cast<int>(left);
  } else {
    for (size_t i = 0; i < slots; i++) stamps_[i] = host_->peers[i].lastReceiveTime;
    timers = links_->NextCheckMs(now, real, stamps_.data());
    links_check_known_ = true;
    links_check_generation_ = links_->Generation();
    links_check_ms_ = timers;
    links_check_real_ = real + static_cast<enet_uint32>(timers < 0 ? 0 : timers);
  }
  for (MpNetPlugin* p : plugins_) {
    const double t = p->NextUpdateTime(now);
    if (t < 0) continue;
    const double ms = (t - now) * 1000.0;
    const int plugin_wait = ms <= 0 ? 0 : ms < MPNET_ENGINE_RECHECK_MS ? static_cast<int>(ms) + 1
                                                                        : static_cast<int>(MPNET_ENGINE_RECHECK_MS);
    if (timers < 0 || plugin_wait < timers) timers = plugin_wait;
  }
  const int handshakes = NextHalfOpenCheckMsLocked();
  if (handshakes >= 0 && (timers < 0 || handshakes < timers)) timers = handshakes;
  if (timers >= 0) {
    const std::int64_t next_housekeeping = last_housekeeping_ + kHousekeepingNs - Monotonic();
    const int floor = next_housekeeping > 0 ? static_cast<int>((next_housekeeping + 999999) / 1000000) : 0;
    if (timers < floor) timers = floor;
    if (timers < wait) wait = timers;
  }
  return static_cast<int>(wait);
}

void MpNetPeer::WakeServiceWithin(int in_ms) {
  if (!resting_ || wake_fd_ < 0) return;
  // A waiting caller keeps the timers (it is back within its grace); one
  // resting in WaitForPacket while another thread calls looks at them again.
  if (caller_until_.load() > Monotonic()) {
    if (tl_waiting != this) WakeWaitingCallers();
    return;
  }
  if (in_ms == kAtNextDue) in_ms = NextDueMsLocked();
  if (static_cast<std::int32_t>(rest_until_ - (enet_time_get() + static_cast<enet_uint32>(in_ms))) <= 0) return;
  WakeServiceThread();
}

void MpNetPeer::WakeServiceThread() {
  resting_ = false;
  KickServiceThread();
}

void MpNetPeer::KickServiceThread() {
  const int fd = wake_fd_;
  if (fd < 0) return;
  const std::uint64_t one = 1;
  if (write(fd, &one, sizeof(one)) < 0) {
    // The counter is full: the service thread has a wake-up waiting anyway.
  }
}

int MpNetPeer::GetSocketDescriptor() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return host_ ? static_cast<int>(host_->socket) : -1;
}

void MpNetPeer::StopServiceThread() {
  if (!service_.joinable()) return;
  stop_ = true;
  WakeWaitingCallers();
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    WakeServiceThread();
  }
  service_.join();
}

void MpNetPeer::Shutdown(unsigned block_ms, unsigned char, PacketPriority) {
  StopServiceThread();
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!host_) return;
    // The loops below, and ENet's destroy, go over every slot.
    OpenAllSlotsLocked();
    if (block_ms > 0) {
      bool any = false;
      for (size_t i = 0; i < host_->peerCount; i++) {
        const MpNetLinks::State s = links_->Get(static_cast<int>(i)).state;
        if (s == MpNetLinks::HELLO || s == MpNetLinks::CONNECTED || s == MpNetLinks::ALIAS) {
          enet_peer_disconnect(&host_->peers[i], MPNET_CLOSE_BYE);
          any = true;
        }
      }
      // Wait for the acknowledgements, or block_ms.
      const enet_uint32 start = enet_time_get();
      while (any && enet_time_get() - start < block_ms) {
        ENetEvent event;
        const int r = enet_host_service(host_, &event, 10);
        if (r < 0) break;
        if (r > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        any = false;
        for (size_t i = 0; i < host_->peerCount; i++)
          if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) any = true;
      }
    }
    // The links may still hold messages that came before a hello.
    for (size_t i = 0; i < host_->peerCount; i++) links_->CloseByUs(static_cast<int>(i), false, 0, 0);
    enet_host_destroy(host_);
    host_ = nullptr;
    EnetChanged();
    links_.reset();
    stamps_.clear();
    half_open_since_.clear();
    guard_.reset();
    batch_.reset();
    answers_.reset();
    sends_.reset();
    guid_ = UNASSIGNED_RAKNET_GUID;
    bound_ = MpNetSystemAddress();
    if (wake_fd_ >= 0) close(wake_fd_);
    wake_fd_ = -1;
    if (caller_wake_fd_ >= 0) close(caller_wake_fd_);
    caller_wake_fd_ = -1;
  }
  std::deque<MpNetPacket*> left;
  {
    std::lock_guard<std::mutex> q(queue_lock_);
    left.swap(queue_);
    queued_bytes_ = 0;
    queued_count_ = 0;
  }
  for (MpNetPacket* p : left) DeallocatePacket(p);
}

void MpNetPeer::ServiceThread() {
  pollfd fds[2];
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    fds[0].fd = wake_fd_;
    fds[1].fd = host_->socket;
  }
  fds[0].events = fds[1].events = POLLIN;
  while (!stop_) {
    int wait_ms;
    bool caller_polls;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      resting_ = false;
      // While a caller polls Receive it services the socket itself; the
      // thread then only keeps time, so that the two do not take turns at
      // the lock. A caller that waits in WaitForPacket rests on the socket
      // and keeps the timers itself: the thread rests without either until
      // the caller's grace ends, so that a datagram wakes one thread.
      // Said before the callers' marks are looked at, so that a caller that
      // starts waiting meanwhile sees it (WaitForPacket).
      socket_left_to_caller_ = true;
      const std::int64_t mono = Monotonic();
      const std::int64_t since_caller = mono - last_caller_service_;
      const std::int64_t caller_waits = caller_until_.load() - mono;
      caller_polls = since_caller < kCallerActiveNs || caller_waits > 0;
      if (!caller_polls) socket_left_to_caller_ = false;
      if (!caller_polls) ServiceLocked(false);
      // Then it rests until a datagram, a caller's wake-up or its next timer.
      wait_ms = caller_waits > 0 ? kMaxRestMs : NextDueMsLocked();
      if (caller_polls) {
        const std::int64_t left = std::max(kCallerActiveNs - since_caller, caller_waits);
        const int window = static_cast<int>((left + 999999) / 1000000);
        if (window < wait_ms) wait_ms = window;
      }
      rest_until_ = enet_time_get() + static_cast<enet_uint32>(wait_ms);
      resting_ = true;
    }
    fds[0].revents = fds[1].revents = 0;
    poll(fds, caller_polls ? 1 : 2, wait_ms);
    service_wakeups_.fetch_add(1, std::memory_order_relaxed);
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      if (read(wake_fd_, &count, sizeof(count)) < 0) {
        // Nothing was pending.
      }
    }
  }
}

void MpNetPeer::ServiceLocked(bool for_caller) {
  if (!host_ || in_service_) return;
  in_service_ = true;
  const double now = Now();
  const std::uint32_t real_ms = enet_time_get();
  // A plug-in may service another peer from here: this one is ours again after it.
  MpNetPeer* const outer = tl_servicing;
  MpNetPeer* const outer_gathering = tl_gathering;
  tl_servicing = this;
  tl_gathering = this;
  bool worked = false;
  ENetEvent event;
  // At most one pass of ENet's over its links a round (resends, the socket,
  // acknowledgements; a thousand links on a server), and none when ENet has
  // nothing to do. The events a pass queued are taken without another; one
  // more is made only for datagrams read and not yet handed to ENet, and
  // what came since is seen by the next rest's look at the socket. Events
  // left by a round that stopped early for a caller come first.
  bool passed = false;
  for (int n = 0; n < kMaxEventsPerRound; n++) {
    int r = enet_host_check_events(host_, &event);
    if (r == 0 && (passed ? !batch_->Empty() : EnetHasWorkLocked())) {
      r = enet_host_service(host_, &event, 0);
      passed = true;
    }
    if (r <= 0) break;
    // A pass, and an event's dispatch (a link connected or gone), change links.
    EnetChanged();
    HandleEvent(event, now, real_ms);
    worked = true;
    // A caller waiting in Receive gets its packet at once; the rest of the
    // socket is read on the next round.
    if (for_caller && queued_count_ > 0) break;
  }
  tl_servicing = outer;
  // Time-outs and plug-ins work in seconds and tenths: every few milliseconds is enough.
  const std::int64_t mono = Monotonic();
  if (mono - last_housekeeping_ >= kHousekeepingNs) {
    last_housekeeping_ = mono;
    const size_t slots = ScanSlotsLocked();
    for (size_t i = 0; i < slots; i++) stamps_[i] = host_->peers[i].lastReceiveTime;
    links_->CheckTimeouts(now, real_ms, stamps_.data());
    for (MpNetPlugin* p : plugins_) p->Update(this, now);
    if (guard_ && mono - last_half_open_check_ >= kHalfOpenCheckNs) {
      last_half_open_check_ = mono;
      DropIncompleteHandshakes();
    }
    MpNetWarningFlush();
    worked = true;
  }
  // A caller that got its packet answers soon, and its send carries our
  // acknowledgements along; otherwise they go out now.
  if (worked && !(for_caller && queued_count_ > 0)) FlushLocked();
  tl_gathering = outer_gathering;
  SendGatheredLocked();
  // A pass may have doubled resend time-outs: the scan bounds them.
  if (passed) EnetChanged();
  if (!enet_due_known_) ScanEnetLocked();
  in_service_ = false;
}

void MpNetPeer::FlushLocked() {
  MpNetPeer* const outer = tl_gathering;
  tl_gathering = this;
  enet_host_flush(host_);
  tl_gathering = outer;
  SendGatheredLocked();
  EnetChanged();
}

void MpNetPeer::SendGatheredLocked() {
  if (!sends_ || sends_->Count() == 0) return;
  stats_.socket_sends++;
  stats_.datagrams_sent += sends_->Send(static_cast<int>(host_->socket));
}

void MpNetPeer::HandleEvent(const ENetEvent& event, double now, std::uint32_t real_ms) {
  const int slot = static_cast<int>(event.peer - host_->peers);
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      scan_slots_ = std::max(scan_slots_, static_cast<size_t>(slot) + 1);
      enet_peer_timeout(event.peer, 0, kEnetTimeoutMs, kEnetTimeoutMs);
      EnetChanged();
      links_->EnetConnected(slot, FromEnet(event.peer->address), now, real_ms);
      break;
    case ENET_EVENT_TYPE_RECEIVE: {
      ENetPacket* packet = event.packet;
      if (event.channelID == MPNET_CHANNEL_CONTROL) {
        links_->ControlReceived(slot, packet->data, packet->dataLength, now, real_ms);
        enet_packet_destroy(packet);
      } else if (event.channelID != MPNET_CHANNEL_DATA) {
        enet_packet_destroy(packet);
      } else if (queued_bytes_ + packet->dataLength > kMaxQueuedBytes) {
        char text[MPNET_ADDRESS_TEXT_SIZE];
        DebugErrorAlt(__PRETTY_FUNCTION__, "MpNet> Receive queue full: cutting off %s.",
                      FromEnet(event.peer->address).ToString(true, text, sizeof(text)));
        enet_packet_destroy(packet);
        links_->Expel(slot, MPNET_CLOSE_FLOOD, now, real_ms);
      } else {
        links_->DataReceived(slot, packet, packet->data, packet->dataLength,
                             (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
      }
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      links_->EnetDisconnected(slot, event.data);
      break;
    default:
      break;
  }
}

bool MpNetPeer::IsHalfOpenLocked(size_t slot) const {
  const ENetPeerState state = host_->peers[slot].state;
  return (state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || state == ENET_PEER_STATE_CONNECTION_PENDING ||
          state == ENET_PEER_STATE_CONNECTION_SUCCEEDED) &&
         links_->Get(static_cast<int>(slot)).state == MpNetLinks::FREE;
}

int MpNetPeer::NextHalfOpenCheckMsLocked() const {
  // ScanEnetLocked has just looked (NextDueMsLocked): no handshake is under way.
  if (!guard_ || (enet_due_known_ && !any_half_open_)) return -1;
  const std::int64_t mono = Monotonic();
  // A check looks at the handshakes at most every kHalfOpenCheckNs.
  const std::int64_t next_check = last_half_open_check_ + kHalfOpenCheckNs;
  std::int64_t due = -1;
  // A handshake holds a slot of ENet's: below scan_slots_, which
  // NextDueMsLocked has just brought up to date.
  for (size_t i = 0; i < scan_slots_; i++) {
    if (!IsHalfOpenLocked(i)) continue;
    // A handshake the checks have not yet seen is seen at the next; a seen
    // one is dropped at the end of its life.
    const double end = half_open_since_[i] + guard_->Limits().incomplete_seconds;
    const std::int64_t t =
        half_open_since_[i] == 0 ? next_check : std::max(next_check, static_cast<std::int64_t>(end * 1e9));
    if (due < 0 || t < due) due = t;
  }
  if (due < 0) return -1;
  return due <= mono ? 0 : static_cast<int>((due - mono + 999999) / 1000000);
}

size_t MpNetPeer::ScanSlotsLocked() {
  const size_t links = links_->InUse();
  size_t n = std::max(scan_slots_, links);
  // A slot left behind holds no handshake (as DropIncompleteHandshakes would note).
  while (n > links && host_->peers[n - 1].state == ENET_PEER_STATE_DISCONNECTED) half_open_since_[--n] = 0;
  scan_slots_ = n;
  host_->peerCount = n;
  return n;
}

void MpNetPeer::OpenAllSlotsLocked() {
  scan_slots_ = all_slots_;
  host_->peerCount = all_slots_;
}

void MpNetPeer::DropIncompleteHandshakes() {
  const double real = RealSeconds();
  const size_t slots = ScanSlotsLocked();
  for (size_t i = 0; i < slots; i++) {
    if (!IsHalfOpenLocked(i)) {
      half_open_since_[i] = 0;
    } else if (half_open_since_[i] == 0) {
      half_open_since_[i] = real;
    } else if (real - half_open_since_[i] >= guard_->Limits().incomplete_seconds) {
      // Silently: the other side never answered, and resending our answer
      // to wherever it said it was would only help a flood.
      enet_peer_reset(&host_->peers[i]);
      EnetChanged();
      half_open_since_[i] = 0;
      guard_->CountIncomplete();
    }
  }
}

MpNetHandshakeGuard::Verdict MpNetPeer::ScreenLocked(const std::uint8_t* data, size_t length,
                                                      const MpNetSystemAddress& from,
                                                      std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE],
                                                      size_t* answer_length) {
  *answer_length = 0;
  // Only datagrams of no connection are judged (the others do not read the clock).
  if (!guard_ || !MpNetIsEnetConnectionless(data, length) ||
      MpNetReadUnconnected(data, length, nullptr, nullptr, nullptr, nullptr) >= 0)
    return MpNetHandshakeGuard::PASS;
  return guard_->Admit(data, length, from.GetBinaryAddressHostOrder(), from.GetPort(), RealSeconds(), answer,
                       answer_length);
}

int MpNetPeer::ReadBatchLocked() {
  const int n = batch_->Read(static_cast<int>(host_->socket));
  if (n <= 0) return n;
  stats_.socket_reads++;
  stats_.datagrams_read += static_cast<std::uint64_t>(n);
  // The connection requests first: those the guard answers or drops are
  // done with before ENet sees the rest of the batch.
  for (size_t i = 0; i < batch_->Count(); i++) {
    // Longer than ENet takes (ENet would end its round on it): dropped alone.
    if (batch_->Truncated(i)) {
      batch_->Drop(i);
      continue;
    }
    std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE];
    size_t answer_length = 0;
    const sockaddr_in& from = batch_->From(i);
    const MpNetHandshakeGuard::Verdict v =
        ScreenLocked(batch_->Data(i), batch_->Length(i), MpNetSystemAddress(ntohl(from.sin_addr.s_addr),
                                                                            ntohs(from.sin_port)),
                     answer, &answer_length);
    if (v == MpNetHandshakeGuard::ANSWER) answers_->Add(from, answer, answer_length);
    if (v != MpNetHandshakeGuard::PASS) batch_->Drop(i);
  }
  if (answers_->Count() > 0) answers_->Send(static_cast<int>(host_->socket));
  return n;
}

int MpNetPeer::TakeDatagramLocked(void* data, size_t capacity, std::uint32_t* address, std::uint16_t* port) {
  size_t i = 0;
  for (int reads = 0; !batch_->Next(&i); reads++) {
    if (reads == kBatchesPerTake) return 0;
    const int n = ReadBatchLocked();
    if (n <= 0) return n;
  }
  const size_t length = batch_->Length(i);
  if (length > capacity) return -1;
  memcpy(data, batch_->Data(i), length);
  *address = batch_->From(i).sin_addr.s_addr;
  *port = ntohs(batch_->From(i).sin_port);
  screened_ = true;
  return static_cast<int>(length);
}

bool MpNetPeer::HandleRawDatagram(const std::uint8_t* data, size_t length, const MpNetSystemAddress& from,
                                  bool screened) {
  std::uint8_t kind = 0;
  const std::uint8_t* payload = nullptr;
  size_t payload_length = 0;
  const char* why = nullptr;
  const int r = MpNetReadUnconnected(data, length, &kind, &payload, &payload_length, &why);
  if (r < 0) {
    // A datagram of a connection goes to ENet untouched; a connection
    // request ENet takes may fill any free slot.
    if (!MpNetIsEnetConnectionless(data, length)) return false;
    // Without a guard, or read through the batch (whose screening dropped
    // what the guard did not pass): on to ENet.
    if (!guard_ || screened) {
      OpenAllSlotsLocked();
      return false;
    }
    // Read by ENet itself, not through the batch: the guard's verdict here.
    std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE];
    size_t answer_length = 0;
    const MpNetHandshakeGuard::Verdict v = ScreenLocked(data, length, from, answer, &answer_length);
    if (v == MpNetHandshakeGuard::ANSWER) {
      const ENetAddress to = ToEnet(from);
      ENetBuffer buffer;
      buffer.data = answer;
      buffer.dataLength = answer_length;
      SendDatagramNow(static_cast<int>(host_->socket), &to, &buffer, 1);
    }
    if (v != MpNetHandshakeGuard::PASS) return true;
    OpenAllSlotsLocked();
    return false;
  }
  char text[MPNET_ADDRESS_TEXT_SIZE];
  if (r == 0) {
    if (MpNetWarningAllowed(from.GetBinaryAddressHostOrder(), "a bad datagram"))
      DebugWarning(__PRETTY_FUNCTION__, "MpNet> Bad datagram of %zu bytes from %s dropped (%s).", length,
                   from.ToString(true, text, sizeof(text)), why);
    return true;
  }
  stats_.unconnected_received++;
  if (kind == MPNET_UNCONNECTED_COOKIE) {
    // The cookie answer to one of our connection attempts; any other is a
    // stray (a request forged in our name) and is dropped.
    MpNetApplyCookie(host_, from, payload, payload_length);
    return true;
  }
  if (kind >= MPNET_UNCONNECTED_FIRST_PLUGIN_KIND) {
    for (MpNetPlugin* p : plugins_)
      if (p->OnUnconnectedDatagram(this, from, kind, payload, payload_length)) return true;
    if (MpNetWarningAllowed(from.GetBinaryAddressHostOrder(), "a datagram no plug-in takes"))
      DebugWarning(__PRETTY_FUNCTION__, "MpNet> Datagram of kind %d from %s: no plug-in takes it.", kind,
                   from.ToString(true, text, sizeof(text)));
  }
  // A program message sent to our address has done its work by arriving:
  // it opened the sender's way through its router.
  return true;
}

void MpNetPeer::SetHandshakeLimits(const MpNetHandshakeLimits& limits) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  handshake_limits_ = limits;
  // A started peer keeps its slots; the budgets apply at once.
  if (host_) guard_.reset(limits.enabled ? new MpNetHandshakeGuard(limits) : nullptr);
}

MpNetHandshakeGuard::Counters MpNetPeer::GetHandshakeCounters() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return guard_ ? guard_->GetCounters() : MpNetHandshakeGuard::Counters();
}

MpNetPeerStats MpNetPeer::GetStats() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return stats_;
}

void MpNetPeer::SetMaximumIncomingConnections(unsigned short n) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (links_) links_->SetMaxIncoming(n);
}

unsigned short MpNetPeer::GetMaximumIncomingConnections() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return links_ ? static_cast<unsigned short>(links_->GetMaxIncoming()) : 0;
}

unsigned short MpNetPeer::NumberOfConnections() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!links_) return 0;
  unsigned short n = 0;
  for (size_t i = 0; i < links_->Slots(); i++)
    if (links_->Get(static_cast<int>(i)).state == MpNetLinks::CONNECTED) n++;
  return n;
}

MpNetConnectionAttemptResult MpNetPeer::Connect(const char* host, unsigned short port, unsigned attempt_count,
                                                unsigned attempt_interval_ms) {
  if (!host || !*host || port == 0 || attempt_count == 0) return INVALID_PARAMETER;
  ENetAddress address;
  // Names are looked up before the lock is taken: a lookup may block.
  if (enet_address_set_host_ip(&address, host) != 0 && enet_address_set_host(&address, host) != 0)
    return CANNOT_RESOLVE_DOMAIN_NAME;
  address.port = port;
  const MpNetSystemAddress target = FromEnet(address);
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return INVALID_PARAMETER;
  const int existing = links_->FindByAddress(target);
  if (existing >= 0)
    return links_->Get(existing).state == MpNetLinks::CONNECTED ? ALREADY_CONNECTED_TO_ENDPOINT
                                                                : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
  if (links_->CountActive() >= links_->GetMaxConnections()) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "MpNet> No free connection for %s:%u.", host, port);
    return INVALID_PARAMETER;
  }
  OpenAllSlotsLocked();
  ENetPeer* peer = enet_host_connect(host_, &address, MPNET_CHANNEL_COUNT, 0);
  if (!peer) return INVALID_PARAMETER;
  stats_.connects++;
  enet_peer_timeout(peer, 0, kEnetTimeoutMs, kEnetTimeoutMs);
  EnetChanged();
  links_->OutgoingStarted(static_cast<int>(peer - host_->peers), target,
                          attempt_count * static_cast<double>(attempt_interval_ms) / 1000.0, Now(), enet_time_get());
  FlushLocked();
  WakeServiceWithin(kAtNextDue);
  return CONNECTION_ATTEMPT_STARTED;
}

void MpNetPeer::CancelConnectionAttempt(const MpNetSystemAddress& target) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return;
  const int slot = links_->FindByAddress(target);
  if (slot < 0) return;
  const MpNetLinks::Link& l = links_->Get(slot);
  if (!l.incoming && (l.state == MpNetLinks::CONNECTING || l.state == MpNetLinks::HELLO)) {
    links_->CloseByUs(slot, false, Now(), enet_time_get());
    WakeServiceWithin(kAtNextDue);
  }
}

int MpNetPeer::SlotOfTarget(const MpNetAddressOrGuid& target) const {
  if (!links_) return -1;
  if (MpNetIsGuidValid(target.rakNetGuid)) return links_->FindConnected(target.rakNetGuid);
  const int slot = links_->FindByAddress(target.systemAddress);
  return slot >= 0 && links_->Get(slot).state == MpNetLinks::CONNECTED ? slot : -1;
}

void MpNetPeer::CloseConnection(const MpNetAddressOrGuid& target, bool send_disconnection_notification,
                                unsigned char, PacketPriority) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return;
  // A disconnection drops what is still queued for the system: the deferred
  // sends (a last message before the close) leave first.
  if (deferred_sends_.load(std::memory_order_relaxed)) FlushLocked();
  int slot = SlotOfTarget(target);
  if (slot < 0 && !MpNetIsGuidValid(target.rakNetGuid)) slot = links_->FindByAddress(target.systemAddress);
  if (slot < 0) return;
  const MpNetGuid guid = links_->Get(slot).guid;
  const double now = Now();
  const std::uint32_t real_ms = enet_time_get();
  links_->CloseByUs(slot, send_disconnection_notification, now, real_ms);
  // A second link of the same system goes with it.
  for (size_t i = 0; i < links_->Slots(); i++) {
    const MpNetLinks::Link& l = links_->Get(static_cast<int>(i));
    if (l.state == MpNetLinks::ALIAS && l.guid == guid)
      links_->CloseByUs(static_cast<int>(i), send_disconnection_notification, now, real_ms);
  }
  FlushLocked();
  WakeServiceWithin(kAtNextDue);
}

MpNetConnectionState MpNetPeer::GetConnectionState(const MpNetAddressOrGuid& target) const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!links_) return IS_NOT_CONNECTED;
  if (MpNetIsGuidValid(target.rakNetGuid)) return links_->FindConnected(target.rakNetGuid) >= 0 ? IS_CONNECTED
                                                                                                  : IS_NOT_CONNECTED;
  const int slot = links_->FindByAddress(target.systemAddress);
  if (slot >= 0) return links_->Get(slot).state == MpNetLinks::CONNECTED ? IS_CONNECTED : IS_CONNECTING;
  for (size_t i = 0; i < links_->Slots(); i++) {
    const MpNetLinks::Link& l = links_->Get(static_cast<int>(i));
    if (l.state == MpNetLinks::CLOSING && l.address == target.systemAddress) return IS_DISCONNECTING;
  }
  return IS_NOT_CONNECTED;
}

std::uint32_t MpNetPeer::Send(const char* data, int length, PacketPriority, PacketReliability reliability, char,
                              const MpNetAddressOrGuid& target) {
  if (!data || length <= 0 || static_cast<size_t>(length) > kMaxPacketSize) return 0;
  enet_uint32 flags = 0;
  switch (reliability) {
    case UNRELIABLE:
      flags = ENET_PACKET_FLAG_UNSEQUENCED;
      break;
    case UNRELIABLE_SEQUENCED:
      flags = 0;
      break;
    default:
      flags = ENET_PACKET_FLAG_RELIABLE;
      break;
  }
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return 0;
  const int slot = SlotOfTarget(target);
  if (slot < 0) return 0;
  ENetPacket* packet = enet_packet_create(data, static_cast<size_t>(length), flags);
  if (!packet) return 0;
  if (enet_peer_send(&host_->peers[slot], MPNET_CHANNEL_DATA, packet) != 0) {
    enet_packet_destroy(packet);
    return 0;
  }
  if (deferred_sends_.load(std::memory_order_relaxed)) {
    // Only this link's work moved: it goes out with the next flush.
    const enet_uint32 real = enet_time_get();
    if (enet_due_known_ && EnetPeerDue(host_->peers[slot], true, real, &enet_due_)) enet_due_now_ = true;
    WakeServiceWithin(kDeferredFlushMs);
  } else {
    FlushLocked();
    // The message's resend, should it be lost, may be due before the
    // service thread's rest ends.
    const enet_uint32 real = enet_time_get();
    enet_uint32 due = real + kMaxRestMs;
    const int wait = EnetPeerDue(host_->peers[slot], false, real, &due) ? 0 : static_cast<int>(due - real);
    WakeServiceWithin(wait < 0 ? 0 : wait);
  }
  if (++receipt_ == 0) receipt_ = 1;
  return receipt_;
}

void MpNetPeer::FlushSends() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return;
  FlushLocked();
  WakeServiceWithin(kAtNextDue);
}

bool MpNetPeer::SetSocketBufferSizes(int receive_bytes, int send_bytes) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_ || receive_bytes <= 0 || send_bytes <= 0) return false;
  return enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, receive_bytes) == 0 &&
         enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, send_bytes) == 0;
}

bool MpNetPeer::SendUnconnected(const MpNetSystemAddress& to, std::uint8_t kind, const void* data, size_t length,
                                int ttl) {
  std::uint8_t datagram[MPNET_UNCONNECTED_HEADER + MPNET_UNCONNECTED_MAX_PAYLOAD];
  if (kind == 0 || (kind == MPNET_UNCONNECTED_MESSAGE && data && length > 0 &&
                    static_cast<const std::uint8_t*>(data)[0] < ID_USER_PACKET_ENUM))
    return false;
  const size_t size = MpNetWriteUnconnected(datagram, sizeof(datagram), kind, data, length);
  if (size == 0 || to.GetPort() == 0) return false;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return false;
  stats_.unconnected_sent++;
  const ENetAddress address = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = datagram;
  buffer.dataLength = size;
  if (ttl <= 0) return SendDatagramNow(static_cast<int>(host_->socket), &address, &buffer, 1) == static_cast<int>(size);
  // A short-lived datagram for this send only; the socket's own TTL comes back after it.
  int old_ttl = 64;
  socklen_t old_size = sizeof(old_ttl);
  getsockopt(host_->socket, IPPROTO_IP, IP_TTL, &old_ttl, &old_size);
  setsockopt(host_->socket, IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl));
  const bool sent = SendDatagramNow(static_cast<int>(host_->socket), &address, &buffer, 1) == static_cast<int>(size);
  setsockopt(host_->socket, IPPROTO_IP, IP_TTL, &old_ttl, sizeof(old_ttl));
  return sent;
}

MpNetPacket* MpNetPeer::Receive() {
  {
    std::lock_guard<std::mutex> q(queue_lock_);
    if (!queue_.empty()) {
      MpNetPacket* p = queue_.front();
      queue_.pop_front();
      queued_bytes_ -= p->length;
      queued_count_--;
      return p;
    }
  }
  // Nothing waiting: the caller looks at the socket now instead of waiting
  // for the service thread, unless that is busy with it, so that a datagram
  // that has just come is read at once. Only a caller that polls takes the
  // socket over from the thread for a while (one that reads once in a
  // while leaves it to the thread, which wakes for each datagram).
  const std::int64_t now = Monotonic();
  const bool polling = now - last_caller_read_.exchange(now) < kCallerPollNs;
  if (lock_.try_lock()) {
    ServiceLocked(true);
    WakeServiceWithin(kAtNextDue);
    lock_.unlock();
    if (polling) last_caller_service_ = now;
  }
  std::lock_guard<std::mutex> q(queue_lock_);
  if (queue_.empty()) return nullptr;
  MpNetPacket* p = queue_.front();
  queue_.pop_front();
  queued_bytes_ -= p->length;
  queued_count_--;
  return p;
}

bool MpNetPeer::WaitForPacket(unsigned wait_ms) {
  const bool threaded = !serviced_by_owner_;
  // The service thread leaves the socket to a waiting caller until a grace
  // after its wait's end; a caller that finds its messages queued already
  // comes back as soon, so that its grace starts again too (else a thread
  // that was once quicker to a datagram would keep reading them all and
  // wake for each).
  auto extend_grace = [this](std::int64_t end) {
    std::int64_t until = caller_until_.load();
    while (until < end + kCallerGraceNs && !caller_until_.compare_exchange_weak(until, end + kCallerGraceNs)) {
    }
  };
  if (queued_count_ > 0) {
    if (threaded) extend_grace(Monotonic());
    return true;
  }
  const std::int64_t end = Monotonic() + static_cast<std::int64_t>(wait_ms) * 1000000;
  if (threaded) {
    // This caller rests on the socket and keeps the timers: a datagram wakes
    // it alone. A service thread that rests on the socket is woken to leave
    // it; one that rests without it (for a polling or waiting caller) is
    // left asleep. A waiting caller does not poll.
    extend_grace(end);
    callers_waiting_++;
    last_caller_service_ = 0;
    if (!socket_left_to_caller_) KickServiceThread();
  }
  MpNetPeer* const outer = tl_waiting;
  tl_waiting = this;
  for (;;) {
    int socket = -1;
    int due_ms = 0;
    std::int64_t left_ns = 0;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      ServiceLocked(false);
      if (host_) socket = static_cast<int>(host_->socket);
      left_ns = end - Monotonic();
      if (queued_count_ > 0 || socket < 0 || left_ns <= 0 || stop_) break;
      // Only a rest needs the timers (a look at every link).
      due_ms = NextDueMsLocked();
    }
    // The wait's rest, rounded up: a wait that ended early would only be
    // followed by another.
    const std::int64_t left_ms = (left_ns + 999999) / 1000000;
    pollfd fds[2] = {{socket, POLLIN, 0}, {caller_wake_fd_, POLLIN, 0}};
    poll(fds, threaded ? 2 : 1, static_cast<int>(std::min<std::int64_t>(left_ms, due_ms)));
    if (fds[1].revents & POLLIN) {
      std::uint64_t count;
      if (read(fds[1].fd, &count, sizeof(count)) < 0) {
        // Another caller took the wake-up.
      }
    }
  }
  tl_waiting = outer;
  if (threaded) callers_waiting_--;
  return queued_count_ > 0;
}

void MpNetPeer::WakeWaitingCallers() {
  const int fd = caller_wake_fd_;
  if (fd < 0 || callers_waiting_ == 0) return;
  const std::uint64_t one = 1;
  if (write(fd, &one, sizeof(one)) < 0) {
    // The counter is full: the callers have a wake-up waiting anyway.
  }
}

void MpNetPeer::DeallocatePacket(MpNetPacket* packet) {
  if (!packet) return;
  if (packet->owner_) enet_packet_destroy(static_cast<ENetPacket*>(packet->owner_));
  packet->~MpNetPacket();
  free(packet);
}

void MpNetPeer::Enqueue(MpNetPacket* packet, bool at_head) {
  {
    std::lock_guard<std::mutex> q(queue_lock_);
    if (at_head)
      queue_.push_front(packet);
    else
      queue_.push_back(packet);
    queued_bytes_ += packet->length;
    queued_count_++;
  }
  // A caller waiting on the socket sees what it queues itself.
  if (tl_waiting != this) WakeWaitingCallers();
  std::lock_guard<std::mutex> a(arrival_lock_);
  if (arrival_callback_) arrival_callback_(arrival_context_);
}

void MpNetPeer::SetArrivalCallback(void (*callback)(void*), void* context) {
  std::lock_guard<std::mutex> a(arrival_lock_);
  arrival_callback_ = callback;
  arrival_context_ = callback ? context : nullptr;
}

void MpNetPeer::ClearArrivalCallback(void* context) {
  std::lock_guard<std::mutex> a(arrival_lock_);
  if (arrival_context_ != context) return;
  arrival_callback_ = nullptr;
  arrival_context_ = nullptr;
}

void MpNetPeer::PushBackPacket(MpNetPacket* packet, bool push_at_head) {
  if (packet) Enqueue(packet, push_at_head);
}

void MpNetPeer::PushLocalPacket(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address,
                                const void* payload, size_t length) {
  if (length > kMaxPacketSize) return;
  MpNetPacket* p = NewLocalPacket(1 + length);
  if (!p) return;
  p->data[0] = id;
  if (payload && length) memcpy(p->data + 1, payload, length);
  p->guid = guid;
  p->systemAddress = address;
  Enqueue(p, false);
}

MpNetGuid MpNetPeer::GetMyGUID() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return guid_;
}

MpNetSystemAddress MpNetPeer::GetMyBoundAddress(int) const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return host_ ? bound_ : UNASSIGNED_SYSTEM_ADDRESS;
}

MpNetSystemAddress MpNetPeer::GetSystemAddressFromGuid(const MpNetGuid& guid) const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_ || !MpNetIsGuidValid(guid)) return UNASSIGNED_SYSTEM_ADDRESS;
  if (guid == guid_) {
    if (bound_.GetBinaryAddressHostOrder() != 0) return bound_;
    return MpNetSystemAddress(MachineAddress(), bound_.GetPort());
  }
  const int slot = links_->FindConnected(guid);
  return slot >= 0 ? links_->Get(slot).address : UNASSIGNED_SYSTEM_ADDRESS;
}

MpNetGuid MpNetPeer::GetGuidFromSystemAddress(const MpNetSystemAddress& address) const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!host_) return UNASSIGNED_RAKNET_GUID;
  if (address == UNASSIGNED_SYSTEM_ADDRESS) return guid_;
  const int slot = links_->FindByAddress(address);
  return slot >= 0 && links_->Get(slot).state == MpNetLinks::CONNECTED ? links_->Get(slot).guid
                                                                       : UNASSIGNED_RAKNET_GUID;
}

void MpNetPeer::GetSystemList(std::vector<MpNetSystemAddress>* addresses, std::vector<MpNetGuid>* guids) const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (addresses) addresses->clear();
  if (guids) guids->clear();
  if (!links_) return;
  for (size_t i = 0; i < links_->Slots(); i++) {
    const MpNetLinks::Link& l = links_->Get(static_cast<int>(i));
    if (l.state != MpNetLinks::CONNECTED) continue;
    if (addresses) addresses->push_back(l.address);
    if (guids) guids->push_back(l.guid);
  }
}

void MpNetPeer::AttachPlugin(MpNetPlugin* plugin) {
  if (!plugin) return;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (std::find(plugins_.begin(), plugins_.end(), plugin) != plugins_.end()) return;
  plugins_.push_back(plugin);
  plugin->OnAttach(this);
}

void MpNetPeer::DetachPlugin(MpNetPlugin* plugin) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  auto it = std::find(plugins_.begin(), plugins_.end(), plugin);
  if (it == plugins_.end()) return;
  plugins_.erase(it);
  plugin->OnDetach(this);
}

void MpNetPeer::SendHello(int slot) {
  std::uint8_t hello[MPNET_HELLO_SIZE];
  MpNetWriteHello(hello, guid_);
  ENetPacket* packet = enet_packet_create(hello, sizeof(hello), ENET_PACKET_FLAG_RELIABLE);
  if (packet && enet_peer_send(&host_->peers[slot], MPNET_CHANNEL_CONTROL, packet) != 0) enet_packet_destroy(packet);
  EnetChanged();
}

void MpNetPeer::CloseLink(int slot, MpNetCloseCode code) {
  enet_peer_disconnect(&host_->peers[slot], code);
  EnetChanged();
}

void MpNetPeer::ResetLink(int slot) {
  enet_peer_reset(&host_->peers[slot]);
  EnetChanged();
}

void MpNetPeer::Report(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address) {
  PushLocalPacket(id, guid, address);
  for (MpNetPlugin* p : plugins_) p->OnConnectionPacket(this, id, guid, address);
}

void MpNetPeer::Deliver(void* handle, const MpNetGuid& guid, const MpNetSystemAddress& address) {
  ENetPacket* packet = static_cast<ENetPacket*>(handle);
  for (MpNetPlugin* plugin : plugins_) {
    if (plugin->OnMessage(this, guid, address, packet->data, packet->dataLength)) {
      enet_packet_destroy(packet);
      return;
    }
  }
  void* block = malloc(sizeof(MpNetPacket));
  if (!block) {
    enet_packet_destroy(packet);
    return;
  }
  MpNetPacket* p = new (block) MpNetPacket();
  p->systemAddress = address;
  p->guid = guid;
  p->data = packet->data;
  p->length = static_cast<unsigned int>(packet->dataLength);
  p->bitSize = p->length * 8;
  p->wasGeneratedLocally = false;
  p->owner_ = packet;
  Enqueue(p, false);
}

void MpNetPeer::Drop(void* handle) { enet_packet_destroy(static_cast<ENetPacket*>(handle)); }
