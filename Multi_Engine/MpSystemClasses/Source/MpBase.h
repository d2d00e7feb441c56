// The multiplayer system's thin layer over its network peers (MpNetPeer):
// small records for a host, a peer, another system's id and an address,
// and free functions that start and destroy peers with fixed settings,
// connect, close, send one program message, and check, copy and convert ids
// and addresses. Receiving is left to each user, which polls its peer's
// interface (MpBasePeer::net->Receive) and passes the packet around as an
// MpBaseEvent.
//
// Program messages: byte 0 holds the message number, 34 to 154; on the wire
// it is the number plus 100 (134 to 254), and every smaller byte is one of
// the connection packets of MpNetTypes.h. MpBaseSendMessageFromPeerToPeer
// adds the 100 in the caller's buffer for the send and always takes it off
// again.
//
// Every function logs its failure and returns 0 (false); a null record where
// one is needed gives "Bad parameters.". The functions keep no state but the
// initialised and debug flags and hold no lock of their own; a peer is used by
// one caller at a time by agreement, though its interface itself is
// thread-safe (MpNetPeer.h).
#pragma once

#include "EngTypes.h"
#include "MpNetPeer.h"
#include "MpNetTypes.h"

enum {
  MPBASE_FIRST_MSG_NUM = 34,
  MPBASE_LAST_MSG_NUM = 154,
  MPBASE_MSG_NUM_OFFSET = 100,
  MPBASE_ADDRESS_IP_SIZE = 64,
  MPBASE_ADDRESS_IP_MAX_COPY = 44,
  MPBASE_CONNECT_ATTEMPTS = 12,
  MPBASE_CONNECT_INTERVAL_MS = 500,
  MPBASE_SHUTDOWN_BLOCK_MS = 1000,
};

// Peer types.
enum { MPBASE_PEER_HOST_ONLY = 1, MPBASE_PEER_CLIENT_ONLY = 2, MPBASE_PEER_MULTI = 3 };

// A peer that only accepts connections; net null when not set up.
struct MpBaseHost {
  MpNetPeer* net;
};

// A peer; type 1 host only, 2 client only, 3 both (a multi-peer).
struct MpBasePeer {
  MpNetPeer* net;
  char type;
};

// Another system's GUID.
struct MpBasePeerID {
  MpNetGuid guid;
};

// A dotted IPv4 address without port, and a UDP port.
struct MpBaseAddress {
  char ip[MPBASE_ADDRESS_IP_SIZE];
  EngUInt16 port;
};

// The packet a receiver is handling.
struct MpBaseEvent {
  MpNetPacket* packet;
};

// The zero GUID (number 0, system index 0xFFFF), invalid like the unassigned one.
extern const MpNetGuid mpbase_zero_guid;

// Layer.
char MpBaseInit(char debug);  // 1
char MpBaseHasBeenInitialised();
char MpBaseGetDebug();
void MpBaseExit();

// Resetting and checking.
void MpBaseResetHost(MpBaseHost* host);
void MpBaseResetPeer(MpBasePeer* peer, char unused = 0);
void MpBaseResetPeerID(MpBasePeerID* id, char unused = 0);
void MpBaseResetGuid(MpNetGuid* guid);
void MpBaseResetAddress(MpBaseAddress* address);
char MpBaseIsHostOk(const MpBaseHost* host);
char MpBaseIsPeerOk(const MpBasePeer* peer);  // its interface is set and has a valid GUID
char MpBaseIsPeerIDOk(const MpBasePeerID* id);
char MpBaseIsGuidOk(const MpNetGuid* guid);
char MpBaseIsAddressOk(const MpBaseAddress* address);  // non-empty text, port not 0
char MpBaseIsSystemAddressOk(const MpNetSystemAddress& address);
char MpBaseIsPeerAHost(const MpBasePeer* peer);        // type 1 or 3
char MpBaseIsPeerAClient(const MpBasePeer* peer);      // type 2 or 3
char MpBaseIsPeerAMultiPeer(const MpBasePeer* peer);   // type 3

// Peer ids.
void MpBaseCopyPeerIDs(MpBasePeerID* to, const MpBasePeerID* from);
void MpBaseSetPeerIDFromGuid(MpBasePeerID* id, const MpNetGuid& guid);
char MpBaseArePeerIDsTheSame(const MpBasePeerID* a, const MpBasePeerID* b);
// The peer's own GUID; without an interface "Not setup." and the unassigned GUID.
void MpBaseSetPeerIDFromPeer(MpBasePeerID* id, const MpBasePeer* peer);
// Copies the interface pointer only (the type stays).
void MpBaseCopyPeerFromOtherPeer(MpBasePeer* to, const MpBasePeer* from);

// Addresses. A port below 1024 logs "Warning: Invalid port %d.", port 0
// "Warning: Port number is zero." unless allowed; both still succeed.
char MpBaseFillServerAddress(MpBaseAddress* address, EngUInt16 port, char allow_zero);
char MpBaseSetAddressIP(MpBaseAddress* address, const char* ip);  // at most 44 characters
char MpBaseSetAddressPort(MpBaseAddress* address, EngUInt16 port, char allow_zero);
char MpBaseFillClientAddress(MpBaseAddress* address, const char* ip, EngUInt16 port, char unused = 0);
EngUInt16 MpBaseGetPortFromAddress(const MpBaseAddress* address);
// Copies the text when size is at least its length, else "IP too long [%s]."
// and an empty buffer.
char MpBaseGetIPFromAddress(const MpBaseAddress* address, char* buffer, eint size);
void MpBaseFillAddressFromSystemAddress(MpBaseAddress* address, const MpNetSystemAddress& system_address);
// The peer's own bound address.
char MpBaseFillAddressFromPeersAddress(MpBaseAddress* address, const MpBasePeer* peer);
// The address the peer has for the other system's GUID.
char MpBaseFillAddressFromPeerAndOtherPeerID(MpBaseAddress* address, const MpBasePeer* peer, const MpBasePeerID* id);

// Hosts and peers.
char MpBaseSetupHost(MpBaseHost* host, EngUInt16 port, euint max_connections);
void MpBaseSafelyDestroyHost(MpBaseHost* host, EngUInt32 unused = 0);
// Port 0 makes a client-only peer (type 2), any other port a multi-peer
// (type 3) bound to it; connections is both the maximum of connections and
// of incoming connections.
char MpBaseSetupPeer(MpBasePeer* peer, EngUInt16 port, eint connections);
void MpBaseSafelyDestroyPeer(MpBasePeer* peer);
// Starts an attempt (12 tries 500 ms apart); the outcome arrives as a packet.
char MpBaseConnectPeer(MpBasePeer* peer, const MpBaseAddress* address);
char MpBaseDisconnectPeer(MpBasePeer* peer, const MpNetAddressOrGuid& target);
char MpBaseDisconnectPeerFromHost(MpBaseHost* host, const MpBasePeerID* id, char log);
char MpBaseDisconnectPeerFromPeer(MpBasePeer* peer, const MpBasePeerID* id, char log);
// Sends one program message (byte 0 from 34 to 154) reliably and in order,
// or unreliably; data's byte 0 reads the same afterwards in every case.
char MpBaseSendMessageFromPeerToPeer(MpBasePeer* peer, const MpBasePeerID* to, void* data, EngUInt32 size,
                                     char reliable, char log);
char MpBaseSetPeerNumIncomingConnectionsToAllow(MpBasePeer* peer, eint n);

// Texts for the log: the enumerator's name, "?" out of range; the
// connection state of an interface towards its own GUID, "(error)" without one.
const char* MpBaseGetConnectionAttemptResultAsString(int result);
const char* MpBaseGetStartupResultAsString(int result);
const char* MpBaseGetConnectionStateAsString(int state);
const char* MpBaseGetReadyEventSystemStatusAsString(int status);
const char* MpBaseGetHostsConnectionStateAsString(const MpBaseHost* host);
const char* MpBaseGetPeersConnectionStateAsString(const MpBasePeer* peer);
