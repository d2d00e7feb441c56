/*
 * Starts, stops and uses network peers through small records that hold an interface pointer, a
 * GUID, or an IP text with a port. A setup function creates and starts an interface and stores it
 * in its record; the connect, send and disconnect functions work through that pointer until the
 * matching destroy function shuts the interface down and sets the pointer to null. A null pointer
 * in a record therefore means "not set up". The initialised flag is stored for callers to ask
 * about: no setup or send function here tests it. The debug flag adds log lines.
 */
#include "MpBase.h"

#include <atomic>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"

const MpNetGuid mpbase_zero_guid = {0, MPNET_UNASSIGNED_SYSTEM_INDEX};

namespace {

std::atomic<char> mpbase_initialised{0};
std::atomic<char> mpbase_debug{0};

// The port warnings of a server or client address; never a failure.
void CheckPort(const char* func, EngUInt16 port, char allow_zero) {
  // Port 0 warns unless the caller allows it, 80 warns as invalid, 1024 and above pass in silence.
  // Callers go on with the port in each case.
  if (port == 0) {
    if (!allow_zero) DebugNoteAlt(2, func, "Warning: Port number is zero.");
  } else if (port < 1024) {
    DebugNoteAlt(2, func, "Warning: Invalid port %d.", port);
  }
}

const char* GuidText(const MpNetGuid& guid, char* buffer, size_t size) { return guid.ToString(buffer, size); }

}  // namespace

char MpBaseInit(char debug) {
  // The debug flag is written first, so a thread that already sees the layer as initialised also
  // sees the right debug setting.
  mpbase_debug = debug;
  mpbase_initialised = 1;
  return 1;
}

char MpBaseHasBeenInitialised() { return mpbase_initialised; }

char MpBaseGetDebug() { return mpbase_debug; }

void MpBaseExit() { mpbase_initialised = 0; }

// Forgets the pointer without shutting anything down. A running interface has to go through
// MpBaseSafelyDestroyHost first, or nothing in the record can reach it any more.
void MpBaseResetHost(MpBaseHost* host) {
  if (host) host->net = nullptr;
}

// Clears the pointer alone, like MpBaseResetHost, and leaves type as it was; a caller that wants a
// blank record sets type itself.
void MpBaseResetPeer(MpBasePeer* peer, char) {
  if (peer) peer->net = nullptr;
}

void MpBaseResetPeerID(MpBasePeerID* id, char) {
  if (id) id->guid = UNASSIGNED_RAKNET_GUID;
}

void MpBaseResetGuid(MpNetGuid* guid) {
  if (guid) *guid = UNASSIGNED_RAKNET_GUID;
}

// Ending the text at its first byte is enough to make it empty; the bytes behind it keep their old
// content, so records should not be compared byte by byte.
void MpBaseResetAddress(MpBaseAddress* address) {
  if (!address) return;
  address->ip[0] = 0;
  address->port = 0;
}

// Tests the pointer in silence, while MpBaseIsPeerOk below also wants a valid GUID and logs a note
// when the answer is no.
char MpBaseIsHostOk(const MpBaseHost* host) { return host && host->net; }

char MpBaseIsPeerOk(const MpBasePeer* peer) {
  if (peer && peer->net && MpNetIsGuidValid(peer->net->GetMyGUID())) return 1;
  DebugNoteAlt(2, __PRETTY_FUNCTION__, "Peer is not setup.");
  return 0;
}

// A null pointer is logged as an error, but an invalid GUID simply gives 0. That lets callers use
// it to probe whether a slot is filled without adding to the log.
char MpBaseIsPeerIDOk(const MpBasePeerID* id) {
  if (!id) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return 0;
  }
  return MpNetIsGuidValid(id->guid);
}

char MpBaseIsGuidOk(const MpNetGuid* guid) {
  if (!guid) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return 0;
  }
  return MpNetIsGuidValid(*guid);
}

// Both parts are needed, so an address from MpBaseFillServerAddress, whose IP is empty, does not
// pass.
char MpBaseIsAddressOk(const MpBaseAddress* address) {
  return address && address->ip[0] && address->port != 0;
}

char MpBaseIsSystemAddressOk(const MpNetSystemAddress& address) {
  return address != UNASSIGNED_SYSTEM_ADDRESS && address.GetPort() != 0;
}

namespace {
// The peer's type when it has an interface and a known type, else 0 with the reason logged.
char PeerType(const MpBasePeer* peer, const char* func) {
  if (!peer || !peer->net) {
    DebugStandardError(func, DNEX);
    return 0;
  }
  // The range test relies on the three peer types being consecutive, 1 to 3. A type of 0, as in a
  // cleared record, is refused here.
  if (peer->type < MPBASE_PEER_HOST_ONLY || peer->type > MPBASE_PEER_MULTI) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  return peer->type;
}
}  // namespace

// The 0 that PeerType gives on failure equals none of the types, so a missing or unknown peer
// answers "no" to this and the next two questions.
char MpBaseIsPeerAHost(const MpBasePeer* peer) {
  const char t = PeerType(peer, __PRETTY_FUNCTION__);
  return t == MPBASE_PEER_HOST_ONLY || t == MPBASE_PEER_MULTI;
}

char MpBaseIsPeerAClient(const MpBasePeer* peer) {
  const char t = PeerType(peer, __PRETTY_FUNCTION__);
  return t == MPBASE_PEER_CLIENT_ONLY || t == MPBASE_PEER_MULTI;
}

char MpBaseIsPeerAMultiPeer(const MpBasePeer* peer) { return PeerType(peer, __PRETTY_FUNCTION__) == MPBASE_PEER_MULTI; }

void MpBaseCopyPeerIDs(MpBasePeerID* to, const MpBasePeerID* from) {
  if (!to || !from) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  *to = *from;
}

void MpBaseSetPeerIDFromGuid(MpBasePeerID* id, const MpNetGuid& guid) {
  if (!id) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  id->guid = guid;
}

char MpBaseArePeerIDsTheSame(const MpBasePeerID* a, const MpBasePeerID* b) {
  if (!a || !b) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return a->guid == b->guid;
}

void MpBaseSetPeerIDFromPeer(MpBasePeerID* id, const MpBasePeer* peer) {
  if (!id || !peer) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  if (!peer->net) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    id->guid = UNASSIGNED_RAKNET_GUID;
    return;
  }
  id->guid = peer->net->GetMyGUID();
}

void MpBaseCopyPeerFromOtherPeer(MpBasePeer* to, const MpBasePeer* from) {
  if (!to || !from) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  // Afterwards both records point to one interface. Destroying it through one record nulls that
  // record alone, so the other must not be used after that and must not destroy it again.
  to->net = from->net;
}

// Leaves the IP empty and sets the port alone. An odd port only produces a warning, so 0 comes
// back for a null address and nothing else.
char MpBaseFillServerAddress(MpBaseAddress* address, EngUInt16 port, char allow_zero) {
  if (!address) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  CheckPort(__PRETTY_FUNCTION__, port, allow_zero);
  address->ip[0] = 0;
  address->port = port;
  return 1;
}

char MpBaseSetAddressIP(MpBaseAddress* address, const char* ip) {
  if (!address || !ip || !*ip) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The size passed is 45, which is 44 characters and the terminator, well inside the 64 byte
  // field.
  EngSafeStrcpy(address->ip, ip, MPBASE_ADDRESS_IP_MAX_COPY + 1);
  return 1;
}

char MpBaseSetAddressPort(MpBaseAddress* address, EngUInt16 port, char allow_zero) {
  if (!address) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  CheckPort(__PRETTY_FUNCTION__, port, allow_zero);
  address->port = port;
  return 1;
}

// The IP is set first, and a null or empty one stops the call before the port is touched. Port 0
// gets through with a warning, so success here does not mean that MpBaseIsAddressOk will agree.
char MpBaseFillClientAddress(MpBaseAddress* address, const char* ip, EngUInt16 port, char) {
  return MpBaseSetAddressIP(address, ip) && MpBaseSetAddressPort(address, port, 0);
}

EngUInt16 MpBaseGetPortFromAddress(const MpBaseAddress* address) {
  if (!address) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return address->port;
}

char MpBaseGetIPFromAddress(const MpBaseAddress* address, char* buffer, eint size) {
  if (!address || !buffer || size <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const size_t length = strnlen(address->ip, sizeof(address->ip));
  // The buffer needs room for the terminator as well.
  if (length >= static_cast<size_t>(size)) {
    // One byte larger than the field, so that even a full 64 characters can be terminated for the
    // log.
    char text[MPBASE_ADDRESS_IP_SIZE + 1];
    memcpy(text, address->ip, length);
    text[length] = 0;
    DebugErrorAlt(__PRETTY_FUNCTION__, "IP too long [%s].", text);
    buffer[0] = 0;
    return 0;
  }
  memcpy(buffer, address->ip, length);
  buffer[length] = 0;
  return 1;
}

void MpBaseFillAddressFromSystemAddress(MpBaseAddress* address, const MpNetSystemAddress& system_address) {
  if (!address) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  // The port is left out of the text because it has its own field; MpBaseConnectPeer passes the
  // two separately.
  system_address.ToString(false, address->ip, sizeof(address->ip));
  address->port = system_address.GetPort();
}

char MpBaseFillAddressFromPeersAddress(MpBaseAddress* address, const MpBasePeer* peer) {
  if (!address || !peer) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!peer->net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Peer is not ok.");
    return 0;
  }
  // Index 0 is the one bound address there is for an interface started here, since both setup
  // functions pass a single socket descriptor.
  MpBaseFillAddressFromSystemAddress(address, peer->net->GetMyBoundAddress(0));
  return 1;
}

char MpBaseFillAddressFromPeerAndOtherPeerID(MpBaseAddress* address, const MpBasePeer* peer,
                                             const MpBasePeerID* id) {
  if (!address || !peer || !id) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!peer->net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Peer is not ok.");
    return 0;
  }
  // The result of the lookup is not examined: 1 means that it was made, not that the peer knows a
  // system with this GUID.
  MpBaseFillAddressFromSystemAddress(address, peer->net->GetSystemAddressFromGuid(id->guid));
  return 1;
}

char MpBaseSetupHost(MpBaseHost* host, EngUInt16 port, euint max_connections) {
  if (!host || max_connections == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // A host that is already set up is refused and keeps running; the caller destroys it first to
  // change port or size.
  if (host->net) {
    DebugStandardError(__PRETTY_FUNCTION__, ALEX);
    return 0;
  }
  CheckPort(__PRETTY_FUNCTION__, port, 0);
  host->net = MpNetPeer::GetInstance();
  if (!host->net) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  MpNetSocketDescriptor socket;
  socket.port = port;
  const MpNetStartupResult r = host->net->Startup(max_connections, &socket, 1);
  if (r != RAKNET_STARTED) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start server [%d].", r);
    // A failed start gives the instance back and clears the pointer, so the record reads as not
    // set up and the call can be repeated.
    MpNetPeer::DestroyInstance(host->net);
    host->net = nullptr;
    return 0;
  }
  host->net->SetMaximumIncomingConnections(static_cast<unsigned short>(max_connections));
  return 1;
}

void MpBaseSafelyDestroyHost(MpBaseHost* host, EngUInt32) {
  if (!host || !host->net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No host");
    return;
  }
  // Shutdown comes before the instance is destroyed and is given 1000 ms as its blocking time, so
  // the caller should expect a pause. Clearing the pointer last makes a second call end at the
  // check above.
  host->net->Shutdown(MPBASE_SHUTDOWN_BLOCK_MS, 0, LOW_PRIORITY);
  MpNetPeer::DestroyInstance(host->net);
  host->net = nullptr;
}

char MpBaseSetupPeer(MpBasePeer* peer, EngUInt16 port, eint connections) {
  if (!peer) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Only a peer with a valid GUID counts as already running. The pointer must be null or valid on
  // entry, so a fresh record has to be reset before its first setup.
  if (peer->net && MpNetIsGuidValid(peer->net->GetMyGUID())) {
    DebugStandardError(__PRETTY_FUNCTION__, ALEX);
    return 0;
  }
  if (connections <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Need at least 1 incoming connection.");
    return 0;
  }
  // The new interface stays in a local variable until Startup has succeeded, so the record does
  // not hold a half started one. On failure the instance is destroyed and the record's pointer is
  // null.
  MpNetPeer* net = MpNetPeer::GetInstance();
  if (!net) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (mpbase_debug) DebugInfoAlt(__PRETTY_FUNCTION__, "Starting IPV4 [p:%u np:%d] ...", port, connections);
  MpNetSocketDescriptor socket;
  socket.port = port;
  const MpNetStartupResult r = net->Startup(static_cast<unsigned>(connections), &socket, 1);
  if (r != RAKNET_STARTED) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start peer [%s].", MpNetStartupResultName(r));
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start peer.");
    MpNetPeer::DestroyInstance(net);
    peer->net = nullptr;
    return 0;
  }
  net->SetMaximumIncomingConnections(static_cast<unsigned short>(connections));
  peer->net = net;
  // Type follows from the port: 0 gives a client-only peer, while a port such as 7000 gives a
  // multi-peer that MpBaseIsPeerAHost also accepts.
  peer->type = port ? MPBASE_PEER_MULTI : MPBASE_PEER_CLIENT_ONLY;
  if (mpbase_debug) {
    // The bound and own addresses need separate buffers because both texts are used in the same
    // log call; with a shared one the second would overwrite the first.
    char guid[MPNET_GUID_TEXT_SIZE], bound[MPNET_ADDRESS_TEXT_SIZE], own[MPNET_ADDRESS_TEXT_SIZE];
    const MpNetGuid g = net->GetMyGUID();
    DebugInfoAlt(__PRETTY_FUNCTION__, "    GUID: [%s]", GuidText(g, guid, sizeof(guid)));
    DebugInfoAlt(__PRETTY_FUNCTION__, "    SA:   [%s] [%s]", net->GetMyBoundAddress(0).ToString(true, bound, sizeof(bound)),
                 net->GetSystemAddressFromGuid(g).ToString(true, own, sizeof(own)));
  }
  return 1;
}

void MpBaseSafelyDestroyPeer(MpBasePeer* peer) {
  if (!peer || !peer->net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No host");
    return;
  }
  // Same order as for a host: shut down, destroy, then clear the pointer. The type stays, but
  // without an interface PeerType refuses the record anyway.
  peer->net->Shutdown(MPBASE_SHUTDOWN_BLOCK_MS, 0, LOW_PRIORITY);
  MpNetPeer::DestroyInstance(peer->net);
  peer->net = nullptr;
}

// Needs a peer that is set up with a valid GUID. With 12 tries 500 ms apart an attempt runs for
// about 6 seconds after this returns, so the result has to be picked up by polling the peer.
char MpBaseConnectPeer(MpBasePeer* peer, const MpBaseAddress* address) {
  if (!peer || !address) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!MpBaseIsPeerOk(peer)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  char ip[MPBASE_ADDRESS_IP_SIZE];
  // Copies at most 63 characters, leaving room for the terminator that Connect needs to find the
  // end of the text.
  const size_t length = strnlen(address->ip, sizeof(address->ip) - 1);
  memcpy(ip, address->ip, length);
  ip[length] = 0;
  const MpNetConnectionAttemptResult r =
      peer->net->Connect(ip, address->port, MPBASE_CONNECT_ATTEMPTS, MPBASE_CONNECT_INTERVAL_MS);
  if (r == CONNECTION_ATTEMPT_STARTED) {
    if (mpbase_debug) DebugInfoAlt(__PRETTY_FUNCTION__, "Connection started to %s:%u.", ip, address->port);
    return 1;
  }
  // Being connected already is logged as an error, other refusals as a note; each of them returns
  // 0, so a caller can't tell them apart from the return value.
  if (r == ALREADY_CONNECTED_TO_ENDPOINT)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Connect to [%s:%d] returned result: %s.", ip, address->port,
                  MpNetConnectionAttemptResultName(r));
  else
    DebugNoteAlt(2, __PRETTY_FUNCTION__, "Connect to [%s:%d] returned result: %s.", ip, address->port,
                 MpNetConnectionAttemptResultName(r));
  return 0;
}

char MpBaseDisconnectPeer(MpBasePeer* peer, const MpNetAddressOrGuid& target) {
  if (!peer) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!MpBaseIsPeerOk(peer)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  peer->net->CloseConnection(target, true, 0, LOW_PRIORITY);
  return 1;
}

namespace {
// Closes the connection of net to the system with id's GUID; from names the
// closing side for the log ("host" or "peer").
char CloseConnectionTo(MpNetPeer* net, const MpBasePeerID* id, char log, const char* from, const char* func) {
  // Shared by the host and peer versions below, which turn a null record into a null interface so
  // that this one test covers both cases. They also pass their own function name, so the log shows
  // which of them was called.
  if (!net) {
    DebugErrorAlt(func, strcmp(from, "host") == 0 ? "No host" : "No peer");
    return 0;
  }
  if (!id || !MpNetIsGuidValid(id->guid)) {
    DebugErrorAlt(func, "Peer id is not ok");
    return 0;
  }
  if (log) {
    char text[MPNET_GUID_TEXT_SIZE];
    DebugInfo("MpBase> Disconnecting peer from %s [%s]", from, GuidText(id->guid, text, sizeof(text)));
  }
  net->CloseConnection(id->guid, true, 0, LOW_PRIORITY);
  return 1;
}
}  // namespace

char MpBaseDisconnectPeerFromHost(MpBaseHost* host, const MpBasePeerID* id, char log) {
  return CloseConnectionTo(host ? host->net : nullptr, id, log, "host", __PRETTY_FUNCTION__);
}

char MpBaseDisconnectPeerFromPeer(MpBasePeer* peer, const MpBasePeerID* id, char log) {
  return CloseConnectionTo(peer ? peer->net : nullptr, id, log, "peer", __PRETTY_FUNCTION__);
}

char MpBaseSendMessageFromPeerToPeer(MpBasePeer* peer, const MpBasePeerID* to, void* data, EngUInt32 size,
                                     char reliable, char log) {
  // All checks come before the buffer is changed, so a refused message leaves its data untouched.
  if (!MpBaseIsPeerOk(peer)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No from peer.");
    return 0;
  }
  if (!to || !MpNetIsGuidValid(to->guid)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No to peer.");
    return 0;
  }
  if (!data || size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return 0;
  }
  unsigned char* bytes = static_cast<unsigned char*>(data);
  const unsigned char number = bytes[0];
  // The limits keep the shifted number inside one byte: 34 becomes 134 and 154 becomes 254. A
  // number of 156 would wrap round to 0 and look like a connection packet.
  if (number < MPBASE_FIRST_MSG_NUM || number > MPBASE_LAST_MSG_NUM) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad msg num %d.", number);
    return 0;
  }
  // The shift is made in the caller's own memory, which must therefore be writable and not be read
  // or sent by another thread during the call.
  bytes[0] = static_cast<unsigned char>(number + MPBASE_MSG_NUM_OFFSET);
  // Send takes a signed int, so a larger size counts as not sent instead of turning negative.
  // Using 0 here rather than returning keeps the path through the restore below.
  const std::uint32_t sent =
      size > static_cast<EngUInt32>(INT32_MAX)
          ? 0
          : peer->net->Send(static_cast<const char*>(data), static_cast<int>(size), HIGH_PRIORITY,
                            reliable ? RELIABLE_ORDERED : UNRELIABLE, 0, to->guid);
  // Restored before the result is looked at, so success and failure both leave the original
  // number. Without it, sending the same buffer again would start from 134 instead of 34 and end
  // up out of range.
  bytes[0] = number;
  if (!sent) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send message.");
    return 0;
  }
  if (log) {
    char text[MPNET_GUID_TEXT_SIZE];
    DebugInfo("MpBase> Sent message to <%s>.", GuidText(to->guid, text, sizeof(text)));
  }
  return 1;
}

char MpBaseSetPeerNumIncomingConnectionsToAllow(MpBasePeer* peer, eint n) {
  if (!peer || n < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!MpBaseIsPeerOk(peer)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // Limits the value before it is narrowed to 16 bits: 70000 becomes 65535, where a plain cast
  // would give 4464.
  peer->net->SetMaximumIncomingConnections(static_cast<unsigned short>(n > 0xFFFF ? 0xFFFF : n));
  return 1;
}

const char* MpBaseGetConnectionAttemptResultAsString(int result) { return MpNetConnectionAttemptResultName(result); }
const char* MpBaseGetStartupResultAsString(int result) { return MpNetStartupResultName(result); }
const char* MpBaseGetConnectionStateAsString(int state) { return MpNetConnectionStateName(state); }
const char* MpBaseGetReadyEventSystemStatusAsString(int status) { return MpNetReadyEventSystemStatusName(status); }

// Gives a fixed text without logging when there is no interface, so it can be used as an argument
// of a log call.
const char* MpBaseGetHostsConnectionStateAsString(const MpBaseHost* host) {
  if (!host || !host->net) return "(error)";
  return MpNetConnectionStateName(host->net->GetConnectionState(host->net->GetMyGUID()));
}

const char* MpBaseGetPeersConnectionStateAsString(const MpBasePeer* peer) {
  if (!peer || !peer->net) return "(error)";
  return MpNetConnectionStateName(peer->net->GetConnectionState(peer->net->GetMyGUID()));
}
