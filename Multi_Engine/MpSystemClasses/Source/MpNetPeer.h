// One network peer: one UDP socket (an ENet host) that connects to other
// peers and accepts their connections, with the calls of the RakNet peer
// interface that the multiplayer system uses. Start it with Startup, connect
// with Connect, send with Send, take what arrived with Receive and give each
// packet back with DeallocatePacket.
//
// What a caller can rely on:
// - Every connection is known by the other system's 64-bit GUID, exchanged
//   before the connection is reported: ID_CONNECTION_REQUEST_ACCEPTED (16)
//   for our Connect, ID_NEW_INCOMING_CONNECTION (19) for another system's.
//   A failed attempt gives ID_CONNECTION_ATTEMPT_FAILED (17) or, when the
//   other side refuses it, ID_NO_FREE_INCOMING_CONNECTIONS (20) or
//   ID_ALREADY_CONNECTED (18). A close by the other side gives
//   ID_DISCONNECTION_NOTIFICATION (21), silence ID_CONNECTION_LOST (22).
//   Our own CloseConnection and CancelConnectionAttempt report nothing.
// - One GUID has one connection: a second system claiming a connected GUID
//   is refused, so nothing another system sends can take a third one's place.
// - Program messages (byte 0 of 134 or more) arrive whole, 1 byte to 4 MB:
//   RELIABLE_ORDERED ones all and in order, UNRELIABLE ones perhaps not at
//   all. Anything else another system sends is dropped with a log line.
// - Time-outs (the attempt: attempts x interval, 6 s by default; a
//   connection silent for 10 s) run on the engine clock
//   (EngMainGetCurrentTimeWithoutUpdatingGlobalCurrentTime), read by the
//   service thread; a time source a test installs must be safe to read from
//   another thread. A time-out also needs real time (2 s; a connection's
//   silence its whole 10 s), so that moving the clock ahead alone, or a link
//   that slows down, never ends a live connection.
//
// Receiving: the socket is read in batches (many datagrams to a system
// call); the connection requests of a batch are answered or dropped by the
// handshake guard before anything else, and the other datagrams go to ENet
// in their order. ENet reads through this layer (MpNetPeer.cpp), so there is
// one reader of the socket.
//
// Threads: a service thread per started peer receives, answers and times out
// on its own, so connections stay alive while the callers block. It rests
// between its work: it sleeps on the socket until a datagram arrives, a
// caller's call needs it (a send whose resend is due sooner, a connection
// attempt, a close, a deferred send) or the next timer is due (ENet's resends
// and keep-alive pings, the links' time-outs, the plug-ins' timers), so an
// idle connection costs a few wake-ups a second. A program that runs many
// peers (a load tool) can instead service them itself: see
// SetServicedByOwner. Every call
// may come from any thread; one lock guards the socket and the links, and a
// separate one the receive queue. Send puts the message on the wire before
// it returns. Receive never blocks: when nothing waits it reads the socket
// itself (unless the service thread is at it), and while a caller keeps
// polling the service thread leaves the socket to it, so a polling caller
// gets its messages as soon as plain ENet would. A caller that waits
// elsewhere (an event loop, a worker's condition variable) learns of each
// packet from the arrival callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "MpNetHandshakeGuard.h"
#include "MpNetLinks.h"
#include "MpNetTypes.h"

class MpNetPeer;
class MpNetDatagramBatch;
class MpNetDatagramSends;
struct _ENetHost;
struct _ENetEvent;

// Where a peer's socket is bound: a port (0 for any) and an IPv4 address
// text (empty for every address).
struct MpNetSocketDescriptor {
  std::uint16_t port = 0;
  char hostAddress[32] = {0};
};

// A plug-in that extends a peer (the NAT punch-through client). Every call
// below comes with the peer's lock held; the lock is recursive, so a plug-in
// may call the peer's public functions from them.
class MpNetPlugin {
 public:
  virtual ~MpNetPlugin() = default;
  virtual void OnAttach(MpNetPeer*) {}
  virtual void OnDetach(MpNetPeer*) {}
  // Every round of the service thread (with traffic, or when a timer is
  // due), and by the time NextUpdateTime asked for at the latest; now is the
  // engine clock.
  virtual void Update(MpNetPeer*, double /*now*/) {}
  // The engine time by which the plug-in needs its next Update without any
  // traffic; below 0 when it has nothing timed to do. Read with the peer's
  // lock held, after each round.
  virtual double NextUpdateTime(double /*now*/) { return -1.0; }
  // An unconnected datagram of a plug-in kind (MPNET_UNCONNECTED_FIRST_PLUGIN_KIND
  // or more), its payload checked for size only. True when taken.
  virtual bool OnUnconnectedDatagram(MpNetPeer*, const MpNetSystemAddress& /*from*/, std::uint8_t /*kind*/,
                                     const std::uint8_t* /*payload*/, size_t /*length*/) {
    return false;
  }
  // Every connection packet the peer reports (16 to 22).
  virtual void OnConnectionPacket(MpNetPeer*, unsigned char /*id*/, const MpNetGuid&, const MpNetSystemAddress&) {}
  // A program message of a connected system before it is queued; true when
  // taken (the caller never sees it). The bytes are valid during the call.
  virtual bool OnMessage(MpNetPeer*, const MpNetGuid&, const MpNetSystemAddress&, const std::uint8_t* /*data*/,
                         size_t /*length*/) {
    return false;
  }
};

// What a peer sent on its own initiative, and the datagrams outside any
// connection it received, for tools that count them.
struct MpNetPeerStats {
  std::uint64_t unconnected_sent = 0;      // datagrams outside any connection (hole punching, punches)
  std::uint64_t connects = 0;              // connection attempts started
  std::uint64_t unconnected_received = 0;  // well-formed ones of ours, whatever became of them
  std::uint64_t socket_reads = 0;          // reads of the socket that returned datagrams
  std::uint64_t datagrams_read = 0;        // the datagrams they returned
  std::uint64_t socket_sends = 0;          // sends of a round's or a flush's datagrams together
  std::uint64_t datagrams_sent = 0;        // the datagrams they sent
};

// The client's side of the handshake cookie: the payload of a cookie answer
// from `from` goes into the connection request that the ENet host is
// making to it (the same connect id), which then leaves again at the next
// flush. False when no attempt of the host waits for it (a stray answer).
// Every peer does this by itself; a plain ENet host of a tool or a test
// that connects to our peers gets it with MpNetEnetCookieIntercept as its
// intercept callback.
bool MpNetApplyCookie(_ENetHost* host, const MpNetSystemAddress& from, const std::uint8_t* payload, size_t length);
int MpNetEnetCookieIntercept(_ENetHost* host, _ENetEvent* event);

class MpNetPeer : private MpNetLinkActions {
 public:
  static MpNetPeer* GetInstance();
  // Shuts the peer down at once (no notifications) and deletes it. No other
  // call on the peer may run meanwhile or come after; packets already
  // received stay valid until they are deallocated.
  static void DestroyInstance(MpNetPeer* peer);

  // Binds the socket and starts the service thread. max_connections (1 to
  // 1024) bounds the connections in every direction, and is also the first
  // maximum of incoming connections. Only the first descriptor is used.
  MpNetStartupResult Startup(unsigned max_connections, const MpNetSocketDescriptor* descriptors,
                             unsigned descriptor_count, int thread_priority = -99999);
  bool IsActive() const;
  // Opt-in, before Startup: the peer starts no service thread and its owner
  // keeps it going by calling Service often (every few milliseconds, and
  // whenever GetSocketDescriptor is readable), so that one thread can serve
  // many peers. Nothing is read, acknowledged, resent or timed out between
  // the calls. False once started.
  bool SetServicedByOwner(bool by_owner);
  // One round of the service thread's work: reads the socket, queues what
  // arrived, answers, resends and keeps time. Any mode; does nothing while
  // another thread is servicing the peer.
  void Service();
  // Milliseconds until the peer has work that no datagram brings (a resend,
  // a keep-alive, a time-out, a plug-in's timer, a deferred send), at most
  // 1000; 0 when it has work now. An owner that services the peer waits on
  // GetSocketDescriptor for this long at most.
  int NextServiceMs();
  // The socket, for poll or epoll; -1 when not started.
  int GetSocketDescriptor() const;
  // With block_ms above 0 every connection is closed with a notification and
  // the peer waits up to block_ms for the acknowledgements; then the socket
  // is closed and the packets not yet received are freed.
  void Shutdown(unsigned block_ms, unsigned char ordering_channel = 0, PacketPriority priority = LOW_PRIORITY);

  // Every peer limits the new handshakes of other systems and asks them for
  // a cookie first (MpNetHandshakeGuard.h); a server that many connect to
  // gives larger limits (MpNetServerHandshakeLimits). Set before Startup, so
  // that the peer keeps slots for the handshakes under way beside its
  // connections.
  void SetHandshakeLimits(const MpNetHandshakeLimits& limits);
  MpNetHandshakeGuard::Counters GetHandshakeCounters() const;
  MpNetPeerStats GetStats() const;

  void SetMaximumIncomingConnections(unsigned short n);
  unsigned short GetMaximumIncomingConnections() const;
  unsigned short NumberOfConnections() const;  // connected systems

  // Starts an attempt to a dotted address or a host name and port; the
  // outcome arrives as a packet (16, or 17, 18 or 20).
  MpNetConnectionAttemptResult Connect(const char* host, unsigned short port, unsigned attempt_count = 12,
                                       unsigned attempt_interval_ms = 500);
  void CancelConnectionAttempt(const MpNetSystemAddress& target);
  // With the notification the other side gets ID_DISCONNECTION_NOTIFICATION;
  // without, the connection is dropped and the other side times out.
  void CloseConnection(const MpNetAddressOrGuid& target, bool send_disconnection_notification,
                       unsigned char ordering_channel = 0, PacketPriority priority = LOW_PRIORITY);
  MpNetConnectionState GetConnectionState(const MpNetAddressOrGuid& target) const;

  // Sends to one connected system on ordering channel 0 (the only one).
  // 0 when the target is not connected or the message is empty or over
  // 4 MB; otherwise a receipt number above 0.
  std::uint32_t Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                     char ordering_channel, const MpNetAddressOrGuid& target);
  // A server that sends many messages at a time: while deferred, Send only
  // queues and the messages leave at the next FlushSends (or the service
  // thread's next round, within a few milliseconds), so that the messages
  // to one system share datagrams and each send does not go over every
  // connection.
  void SetDeferredSends(bool deferred) { deferred_sends_.store(deferred, std::memory_order_relaxed); }
  void FlushSends();
  // The socket's kernel buffers (bytes; the system caps them): a server that
  // many systems answer at once needs more than the default, or the
  // datagrams of a burst are dropped and wait for their resends. False when
  // the peer has not started or the system refused.
  bool SetSocketBufferSizes(int receive_bytes, int send_bytes);
  // One datagram to an address, outside any connection (hole punching):
  // kind MPNET_UNCONNECTED_MESSAGE carries a program message (byte 0 of 134
  // or more), the other kinds belong to plug-ins. The receiver hands plug-in
  // kinds to its plug-ins and drops the rest. 1 to 1200 bytes.
  // ttl above 0 sends this datagram with that IP time-to-live (a punch that
  // opens our own router without reaching the other side's).
  bool SendUnconnected(const MpNetSystemAddress& to, std::uint8_t kind, const void* data, size_t length,
                       int ttl = 0);

  // The oldest waiting packet, or null.
  MpNetPacket* Receive();
  // Blocks until a packet waits or wait_ms have passed (a server's idle
  // loop); true when one waits. This call reads the socket and keeps the
  // timers meanwhile, so a packet is reported as soon as it arrives and a
  // datagram wakes one thread; the service thread leaves the socket to it
  // until a little after the wait's end.
  bool WaitForPacket(unsigned wait_ms);
  // Called each time a packet joins the receive queue, on the thread that
  // queued it (mostly the service thread), so that a caller waiting
  // elsewhere (the program's event wait, a worker's condition variable)
  // wakes for it. The callback is quick and calls nothing of this peer; it is
  // not running and not called again once SetArrivalCallback or
  // ClearArrivalCallback returned. Null clears.
  void SetArrivalCallback(void (*callback)(void*), void* context);
  // Clears the callback when context is its current one (a later owner's stays).
  void ClearArrivalCallback(void* context);
  // Packets waiting in the receive queue.
  size_t GetQueuedPacketCount() const { return queued_count_.load(std::memory_order_acquire); }
  // Rounds the service thread has woken for since Startup: its traffic and
  // timers, not the time it ran (diagnostics and tests).
  std::uint64_t GetServiceWakeups() const { return service_wakeups_.load(std::memory_order_relaxed); }
  // Frees a received packet; needs no peer (static), so it also serves after DestroyInstance.
  static void DeallocatePacket(MpNetPacket* packet);
  // Puts a received packet back, first in line or last.
  void PushBackPacket(MpNetPacket* packet, bool push_at_head);
  // A packet made here (a plug-in's result): byte 0 the id, then the payload.
  void PushLocalPacket(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address,
                       const void* payload = nullptr, size_t length = 0);

  MpNetGuid GetMyGUID() const;
  // The socket's address as bound (0.0.0.0 when bound to every address).
  MpNetSystemAddress GetMyBoundAddress(int socket_index = 0) const;
  // For our own GUID the address others on this machine's network would use
  // (the bound one, or the first IPv4 address of an interface that is up).
  MpNetSystemAddress GetSystemAddressFromGuid(const MpNetGuid& guid) const;
  MpNetGuid GetGuidFromSystemAddress(const MpNetSystemAddress& address) const;
  // The connected systems.
  void GetSystemList(std::vector<MpNetSystemAddress>* addresses, std::vector<MpNetGuid>* guids) const;

  void AttachPlugin(MpNetPlugin* plugin);
  void DetachPlugin(MpNetPlugin* plugin);

 private:
  MpNetPeer();
  ~MpNetPeer() override;
  MpNetPeer(const MpNetPeer&) = delete;
  MpNetPeer& operator=(const MpNetPeer&) = delete;

  friend int MpNetPeerIntercept(_ENetHost* host, _ENetEvent* event);
  friend int MpNetPeerGatherDatagram(MpNetPeer* peer, int socket, const sockaddr_in& to, const iovec* parts,
                                     size_t count);
  friend int MpNetPeerTakeDatagram(MpNetPeer* peer, int socket, void* data, size_t capacity, std::uint32_t* address,
                                   std::uint16_t* port);

  void ServiceThread();
  // Drops the handshakes of other systems not completed in time.
  void DropIncompleteHandshakes();
  // scan_slots_, first shrunk past the top slots that are free.
  size_t ScanSlotsLocked();
  // Every slot to the scans and to ENet again: a connection request ENet
  // takes, or an attempt of ours, may fill any free slot.
  void OpenAllSlotsLocked();
  // Slot holds a handshake of another system's that no link has taken yet.
  bool IsHalfOpenLocked(size_t slot) const;
  // Milliseconds until DropIncompleteHandshakes has a handshake to look at
  // or to drop; -1 when none is under way (or the peer has no guard).
  int NextHalfOpenCheckMsLocked() const;
  // for_caller: a Receive that found nothing; it returns as soon as a packet is queued.
  void ServiceLocked(bool for_caller);
  // Whether a pass of ENet's over its links has work: a datagram read and
  // not yet handed to ENet or waiting in the socket (read now), or a link's
  // resend, keep-alive, acknowledgement or queued send due.
  bool EnetHasWorkLocked();
  // Looks at every link for ENet's next work without a datagram (bounding
  // the resend waits on the way) and whether a handshake is under way; the
  // answer holds until ENet is called on to change a link (EnetChanged).
  void ScanEnetLocked();
  void EnetChanged() { enet_due_known_ = false; }
  // ENet's flush of every link's queued messages and acknowledgements, the
  // datagrams sent together.
  void FlushLocked();
  // Sends the datagrams ENet gave this thread's gathering peer.
  void SendGatheredLocked();
  void HandleEvent(const _ENetEvent& event, double now, std::uint32_t real_ms);
  // A datagram ENet read, before ENet handles it: true when taken (our own
  // unconnected datagrams; with screened false, also the connection
  // requests the guard answers or drops).
  bool HandleRawDatagram(const std::uint8_t* data, size_t length, const MpNetSystemAddress& from, bool screened);
  // The guard's verdict on a datagram of no connection (PASS for all else),
  // with the answer to send for ANSWER.
  MpNetHandshakeGuard::Verdict ScreenLocked(const std::uint8_t* data, size_t length, const MpNetSystemAddress& from,
                                            std::uint8_t answer[MPNET_COOKIE_ANSWER_SIZE], size_t* answer_length);
  // Reads the next batch of the socket and answers its connection requests
  // (one send for all the answers): the count read, 0 when nothing waited,
  // -1 on an error.
  int ReadBatchLocked();
  // ENet's read of the socket: the next datagram of the batch that the
  // guard left to ENet (into data, its source into *address and *port), 0
  // when none waits, -1 on an error.
  int TakeDatagramLocked(void* data, size_t capacity, std::uint32_t* address, std::uint16_t* port);
  int SlotOfTarget(const MpNetAddressOrGuid& target) const;
  void Enqueue(MpNetPacket* packet, bool at_head);
  void StopServiceThread();
  // Under lock_: NextServiceMs's answer.
  int NextDueMsLocked();
  // Under lock_: wakes a resting service thread whose rest ends later than
  // in_ms from now (kAtNextDue: NextDueMsLocked's answer, looked at only
  // when the thread rests on its own), so that it looks at its timers again.
  static const int kAtNextDue = -1;
  void WakeServiceWithin(int in_ms);
  void WakeServiceThread();
  // Any thread, without the lock: a wake-up for the service thread.
  void KickServiceThread();
  // Wakes the callers resting in WaitForPacket (a packet queued by another
  // thread, the peer stopping).
  void WakeWaitingCallers();

  // MpNetLinkActions
  void SendHello(int slot) override;
  void CloseLink(int slot, MpNetCloseCode code) override;
  void ResetLink(int slot) override;
  void Report(unsigned char id, const MpNetGuid& guid, const MpNetSystemAddress& address) override;
  void Deliver(void* handle, const MpNetGuid& guid, const MpNetSystemAddress& address) override;
  void Drop(void* handle) override;

  mutable std::recursive_mutex lock_;  // the host, the links and the plug-ins
  _ENetHost* host_ = nullptr;
  std::unique_ptr<MpNetLinks> links_;
  std::vector<std::uint32_t> stamps_;
  // ScanEnetLocked's answer: ENet's next work (ENet time) or work at once,
  // and whether a slot holds a handshake of another's.
  bool enet_due_known_ = false;
  bool enet_due_now_ = false;
  std::uint32_t enet_due_ = 0;
  bool any_half_open_ = false;
  // NextDueMsLocked's last look at the links' time-outs: the links'
  // generation it was made at, its answer and the real time that answer ends.
  bool links_check_known_ = false;
  std::uint64_t links_check_generation_ = 0;
  int links_check_ms_ = -1;
  std::uint32_t links_check_real_ = 0;
  std::vector<MpNetPlugin*> plugins_;
  MpNetHandshakeLimits handshake_limits_;
  std::unique_ptr<MpNetHandshakeGuard> guard_;
  std::unique_ptr<MpNetDatagramBatch> batch_;    // read from the socket and not yet handed to ENet
  std::unique_ptr<MpNetDatagramSends> answers_;  // the guard's answers to a batch
  std::unique_ptr<MpNetDatagramSends> sends_;    // ENet's datagrams of a round, sent at its end
  bool screened_ = false;                        // the datagram ENet is handling came through the guard
  std::vector<double> half_open_since_;  // real seconds; 0 when the slot holds no handshake of another's
  // The slots the scans of a round look at: every slot at or above it is
  // free in ENet and in the links (a server keeps many slots beside its
  // connections for handshakes under way, mostly free). A connection
  // request ENet takes can fill any free slot: it is set to all of them
  // then, and shrinks again as the scans find the top slots free. ENet's
  // own loops (its flushes, its search for a peer) stop there too: the
  // host's peerCount is kept at it, all_slots_ holds ENet's true count.
  size_t scan_slots_ = 0;
  size_t all_slots_ = 0;
  MpNetPeerStats stats_;
  MpNetGuid guid_;
  MpNetSystemAddress bound_;
  bool in_service_ = false;
  std::uint32_t receipt_ = 0;

  std::thread service_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> deferred_sends_{false};
  std::atomic<bool> serviced_by_owner_{false};  // fixed while started
  std::atomic<std::int64_t> last_caller_service_{0};  // steady clock, nanoseconds: a polling caller's last read
  std::atomic<std::int64_t> last_caller_read_{0};     // the last read of an empty queue
  // The service thread may be resting without the socket, left to a polling
  // caller: a caller that stops polling must then wake it.
  std::atomic<bool> socket_left_to_caller_{false};
  std::atomic<int> wake_fd_{-1};
  // A caller in WaitForPacket rests on the socket itself, and the service
  // thread without it until this moment (steady clock, nanoseconds): the
  // end of the caller's latest wait and a grace for its way back.
  std::atomic<std::int64_t> caller_until_{0};
  std::atomic<int> callers_waiting_{0};
  std::atomic<int> caller_wake_fd_{-1};  // wakes the callers in WaitForPacket
  // ENet time (ms) at which the resting service thread wakes by itself;
  // written under lock_ before each rest, read under lock_ by the callers.
  std::uint32_t rest_until_ = 0;
  bool resting_ = false;
  std::atomic<std::uint64_t> service_wakeups_{0};
  std::mutex arrival_lock_;
  void (*arrival_callback_)(void*) = nullptr;
  void* arrival_context_ = nullptr;

  std::mutex queue_lock_;
  std::deque<MpNetPacket*> queue_;
  std::atomic<size_t> queued_bytes_{0};
  std::atomic<size_t> queued_count_{0};
  std::int64_t last_housekeeping_ = 0;  // steady clock, nanoseconds; under lock_
  std::int64_t last_half_open_check_ = 0;
};
