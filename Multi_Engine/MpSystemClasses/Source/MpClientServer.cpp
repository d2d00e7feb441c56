/*
 * Runs one side of a game connection: a server with a host record and a table of opponents, or a
 * client with one peer that searches for a host. MpBaseInit has to come first; then CreateServer,
 * or CreateClient followed by ClientStartSearchForHost. After that the caller keeps polling
 * GetAnyMessages, whose packets go through HandlePacket and change the opponent table, the host's
 * id and address, and the connected flag. ClientDidSearchFindHost and the getters read that state,
 * so without polling they see no progress. Opponents fill the table from slot 0 without gaps.
 */
#include "MpClientServer.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"

namespace {
const char* GuidText(const MpNetGuid& g, char* buffer, size_t size) { return g.ToString(buffer, size); }
const char* AddressText(const MpNetSystemAddress& a, char* buffer, size_t size) { return a.ToString(true, buffer, size); }
}  // namespace

MpClientServer::MpClientServer(const char* name, void* user, char debug_level) : user_(user) {
  // The name is set before anything else because Log prints it. Level 1 turns on the debug log,
  // level 2 adds the periodic line in GetAnyMessages.
  EngSafeStrcpy(name_, name ? name : "", sizeof(name_));
  ResetVars();
  debug_ = debug_level > 0;
  show_all_ = debug_level > 1;
  if (debug_) Log("Created [%d].", debug_level);
}

MpClientServer::~MpClientServer() {
  if (debug_) Log("Destroyed.");
  // Exit must run before ResetVars, which only nulls the interface pointers; the other way round
  // the running interfaces could no longer be shut down.
  Exit();
  ResetVars();
}

void MpClientServer::ResetVars() {
  searching_ = 0;
  num_opponents_ = 0;
  connected_ = 0;
  MpBaseResetHost(&host_);
  MpBaseResetPeer(&client_);
  // MpBaseResetPeer leaves the type alone, so it is cleared here.
  client_.type = 0;
  for (MpBasePeerID& id : opponents_) MpBaseResetPeerID(&id);
  MpBaseResetPeerID(&host_id_);
  MpBaseResetAddress(&host_address_);
  search_ip_[0] = 0;
  search_port_ = 0;
  search_queues_ = 0;
  search_start_time_ = 0;
}

void MpClientServer::Log(const char* fmt, ...) const {
  char text[DEBUG_FORMAT_SIZE];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  // The finished text is passed as an argument, not as the format, so a percent sign in it is not
  // read a second time. Text longer than the buffer has been cut by vsnprintf.
  DebugInfo("MPCS (%s) > %s", name_, text);
}

void MpClientServer::Exit() {
  if (debug_) Log("Exiting. (%d)", MpBaseHasBeenInitialised());
  // The opponents go first, while the host interface that closes their connections is still
  // running.
  DisconnectAll(0, 500);
  DestroyClient();
  DestroyServer();
  searching_ = 0;
  num_opponents_ = 0;
  connected_ = 0;
}

// Drops the interface pointers without shutting them down, so it is meant for an object whose host
// and client have ended already; Exit is the call that ends them.
void MpClientServer::ClearAllHostsAndPeerVars() { ResetVars(); }

char MpClientServer::CreateServer(int, int port) {
  if (!MpBaseHasBeenInitialised()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (host_.net) {
    // An existing server is replaced, and its opponents are forgotten with it.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Server already created - destroying");
    DestroyServer();
  }
  // The range is tested before the cast, which would otherwise turn 65616 into port 80.
  if (port < 0 || port > 0xFFFF || !MpBaseSetupHost(&host_, static_cast<EngUInt16>(port), MPCS_HOST_CONNECTIONS)) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    if (host_.net) MpBaseSafelyDestroyHost(&host_, 0);
    return 0;
  }
  if (debug_) Log("Created server on port %d", port);
  return 1;
}

void MpClientServer::DestroyServer() {
  Log("Destroying server.");
  for (MpBasePeerID& id : opponents_) MpBaseResetPeerID(&id);
  num_opponents_ = 0;
  if (host_.net) MpBaseSafelyDestroyHost(&host_, 0);
}

char MpClientServer::IsServerCreated() { return MpBaseHasBeenInitialised() && host_.net != nullptr; }

char MpClientServer::CreateClient(int connections) {
  if (!MpBaseHasBeenInitialised()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // Port 0 asks for a client-only peer. Unlike CreateServer, this fails when a working client
  // exists, because MpBaseSetupPeer refuses it.
  return MpBaseSetupPeer(&client_, 0, connections);
}

char MpClientServer::IsClientCreated() { return MpBaseHasBeenInitialised() && client_.net && MpBaseIsPeerOk(&client_); }

void MpClientServer::DestroyClient() {
  Log("Destroying client.");
  if (client_.net) MpBaseSafelyDestroyPeer(&client_);
  // Both flags describe the peer that has just ended. The host's id and address are kept and can
  // still be read.
  searching_ = 0;
  connected_ = 0;
}

// Gives 1 for a server, 0 for a client and -1 when both or neither exist. As -1 counts as true in
// a plain test, callers need to compare with 1.
char MpClientServer::IsServer() {
  const bool host = host_.net != nullptr, client = client_.net != nullptr;
  if (host && !client) return 1;
  if (client && !host) return 0;
  DebugErrorAlt(__PRETTY_FUNCTION__, host ? "Both server and client" : "Not server and not client");
  return -1;
}

// Every path returns 0; what arrived shows in info and in the state of this object. Fields of info
// are set but not cleared here, so the caller clears them before the call, and with several
// packets the later ones overwrite the earlier.
char MpClientServer::GetAnyMessages(MpClientServerMessageInfo* info, unsigned int milliseconds) {
  if (!info) return 0;
  if (!MpBaseHasBeenInitialised()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "MpBase not setup");
    return 0;
  }
  MpNetPeer* net = host_.net ? host_.net : client_.net;
  if (!net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not server or client");
    return 0;
  }
  if (show_all_) DebugInfoPeriodically(&next_show_time_, 5.0, "MpClientServer::GetAnyMessages(%u)", milliseconds);
  // With 250 the deadline lies 0.25 seconds ahead.
  const double deadline = EngMainUpdateCurrentTime() + milliseconds / 1000.0;
  for (;;) {
    while (MpNetPacket* packet = net->Receive()) {
      const char go_on = HandlePacket(packet, info);
      // The packet goes back to the interface that delivered it, before net is read again.
      // HandlePacket must therefore copy what it wants to keep.
      net->DeallocatePacket(packet);
      if (!go_on) return 0;
      // A packet may have ended the host or the client (a disconnection).
      net = host_.net ? host_.net : client_.net;
      if (!net) return 0;
    }
    // Tested after the queue has been emptied, so even a wait of 0 handles everything that is
    // already there.
    if (milliseconds == 0 || EngMainUpdateCurrentTime() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// One packet; 0 ends the poll.
char MpClientServer::HandlePacket(MpNetPacket* packet, MpClientServerMessageInfo* info) {
  const char* tag = host_.net ? "S" : "C";
  char guid[MPNET_GUID_TEXT_SIZE], address[MPNET_ADDRESS_TEXT_SIZE];
  GuidText(packet->guid, guid, sizeof(guid));
  AddressText(packet->systemAddress, address, sizeof(address));
  MpBaseSetPeerIDFromGuid(&info->sender, packet->guid);
  // An empty packet counts as number 0, so its missing first byte is not read.
  const unsigned char id = packet->length ? packet->data[0] : 0;
  switch (id) {
    case ID_CONNECTION_REQUEST_ACCEPTED:
      if (client_.net && MpBaseIsPeerOk(&client_)) {
        MpBaseSetPeerIDFromGuid(&host_id_, packet->guid);
        MpBaseFillAddressFromSystemAddress(&host_address_, packet->systemAddress);
        // This is the flag ClientDidSearchFindHost waits for. The search flag stays set, because
        // that method answers -1 once no search is running.
        connected_ = 1;
        info->slot = 0;
        if (debug_) Log("[%s] Our connection request has been accepted [%s] [%s].", tag, address, guid);
      }
      break;
    case ID_NEW_INCOMING_CONNECTION: {
      info->new_connection = 1;
      // Stays -1 unless the opponent gets a slot, so new_connection alone does not mean that one
      // was added.
      info->slot = -1;
      if (!host_.net) {
        Log("Got Connection From Host");
        DebugStandardError(__PRETTY_FUNCTION__, UPDT);
        break;
      }
      if (num_opponents_ >= MPCS_MAX_OPPONENTS) {
        Log("Ignoring connection From Opponent");
        // The table is full and stays unchanged. The 0 ends this poll, and packets still queued
        // wait for the next one.
        return 0;
      }
      // Slots below the count are never empty (see RemoveOpponent).
      const int slot = num_opponents_;
      if (MpBaseIsPeerIDOk(&opponents_[slot])) Log("Opponent %d already created - overwriting...", slot);
      MpBaseSetPeerIDFromGuid(&opponents_[slot], packet->guid);
      info->slot = slot;
      num_opponents_++;
      if (debug_) {
        Log("Got Connection From Opponent %d [%s] [%s]", slot, address, guid);
        Log("Clients now connected: %d", num_opponents_);
      }
      break;
    }
    case ID_NO_FREE_INCOMING_CONNECTIONS:
      if (debug_) Log("[%s] The server is full.", tag);
      break;
    case ID_DISCONNECTION_NOTIFICATION:
      if (!host_.net) {
        Log("[%s] We have been disconnected.", tag);
        connected_ = 0;
        info->slot = -1;
        break;
      }
      for (int i = 0; i < num_opponents_; i++) {
        // Opponents are recognised by GUID, since their slot numbers change when others leave.
        if (opponents_[i].guid != packet->guid) continue;
        RemoveOpponent(i);
        if (debug_) {
          Log("[%s] Client %d has disconnected.", tag, i);
          Log("Clients left connected: %d", num_opponents_);
        }
        // Returns at once because the removal has moved the later entries and lowered the count
        // that the loop runs on.
        return 1;
      }
      Log("[%s] An unknown client has disconnected.", tag);
      break;
    case ID_CONNECTION_LOST:
      Log(host_.net ? "[%s] A client lost the connection." : "[%s] Connection lost.", tag);
      break;
    case ID_REMOTE_DISCONNECTION_NOTIFICATION:
      Log("[%s] Another client has disconnected.", tag);
      break;
    case ID_REMOTE_CONNECTION_LOST:
      Log("[%s] Another client has lost the connection.", tag);
      break;
    case ID_REMOTE_NEW_INCOMING_CONNECTION:
      Log("[%s] Another client has connected.", tag);
      break;
    default:
      DebugNote(2, "MPCS (%s) > [%s] Recieved unexpected message %i.", name_, tag, id);
      break;
  }
  return 1;
}

// Moves the later opponents down by one to keep the table without gaps: with A, B and C, removing
// slot 1 leaves A and C in slots 0 and 1, and slot 2 is reset. The slot must be in use; for a
// higher one nothing would move, yet the last opponent would be dropped.
void MpClientServer::RemoveOpponent(int slot) {
  for (int i = slot; i + 1 < num_opponents_; i++) opponents_[i] = opponents_[i + 1];
  if (num_opponents_ > 0) num_opponents_--;
  MpBaseResetPeerID(&opponents_[num_opponents_]);
}

char MpClientServer::ClientStartSearchForHost(const char* ip, int port, int queues, const char*) {
  if (!MpBaseHasBeenInitialised()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!client_.net || !MpBaseIsPeerOk(&client_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Client");
    return 0;
  }
  if (queues != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Num queues != 1 (see MpSystemSafeDisconnectPeerNow())");
    return 0;
  }
  // The length is tested against the size of search_ip_, so that the text and its terminator fit
  // when it is stored for a restart.
  if (!ip || !*ip || strnlen(ip, MPCS_SEARCH_IP_SIZE) >= MPCS_SEARCH_IP_SIZE || port <= 0 || port > 0xFFFF) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Ip Address");
    return 0;
  }
  if (searching_) {
    Log("Warning - Client already searching");
    // Restarts with the stored address, not with the arguments. To search elsewhere, stop the
    // search and create the client again first.
    RestartSearch();
    return searching_;
  }
  MpBaseAddress address;
  if (!MpBaseFillClientAddress(&address, ip, static_cast<EngUInt16>(port)) || !MpBaseConnectPeer(&client_, &address)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Connect Failed");
    return 0;
  }
  if (debug_) Log("Client is searching for ip %s:%d...", ip, port);
  // The address and time are stored only once the attempt has started, so a failed call leaves the
  // earlier values.
  if (search_ip_ != ip) EngSafeStrcpy(search_ip_, ip, sizeof(search_ip_));
  search_port_ = port;
  search_queues_ = queues;
  search_start_time_ = EngMainUpdateCurrentTime();
  searching_ = 1;
  return 1;
}

void MpClientServer::RestartSearch() {
  // Must be cleared first: ClientStartSearchForHost calls this method when it finds a search
  // running, and the two would call each other without end. If the new attempt fails, the flag
  // stays 0 and ClientDidSearchFindHost then gives -1.
  searching_ = 0;
  // The old attempt may still run; a new one to the same address needs it gone.
  MpNetSystemAddress old;
  if (client_.net && old.FromStringExplicitPort(search_ip_, static_cast<std::uint16_t>(search_port_)))
    client_.net->CancelConnectionAttempt(old);
  // A local copy keeps the argument separate from search_ip_, which the call writes to.
  char ip[MPCS_SEARCH_IP_SIZE];
  EngSafeStrcpy(ip, search_ip_, sizeof(ip));
  ClientStartSearchForHost(ip, search_port_, search_queues_);
}

void MpClientServer::ClientStopSearchForHost() {
  if (!MpBaseHasBeenInitialised()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (!client_.net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Client");
    return;
  }
  if (!searching_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Client not searching");
    return;
  }
  searching_ = 0;
  if (debug_) Log("Client stopped searching.");
  // Ends the whole peer, together with a connection it may have made, so CreateClient is needed
  // before another search.
  DestroyClient();
}

// Gives 1 when connected, 0 while still searching and -1 when there is no working client or no
// search. It also keeps the search alive, so it has to be called regularly.
char MpClientServer::ClientDidSearchFindHost() {
  if (!MpBaseHasBeenInitialised()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return -1;
  }
  if (!client_.net || !MpBaseIsPeerOk(&client_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Client");
    return -1;
  }
  if (!searching_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Client Not Searching");
    return -1;
  }
  // Tested before the timer, so a connection already made is not disturbed by a restart.
  if (connected_) return 1;
  const double now = EngMainUpdateCurrentTime();
  if (now - search_start_time_ > MPCS_SEARCH_RESTART_SECONDS) {
    if (debug_) Log("Client restarting Search");
    RestartSearch();
    search_start_time_ = now;
  }
  return 0;
}

int MpClientServer::ServerGetNumOpponentsConnected() {
  if (!MpBaseHasBeenInitialised()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "MpBase Not Setup");
    return 0;
  }
  if (!host_.net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Server");
    return 0;
  }
  return num_opponents_;
}

MpBasePeerID* MpClientServer::ServerGetOpponentPeerID(int n) {
  if (n < 0 || n >= MPCS_MAX_OPPONENTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid opp num %d", n);
    return nullptr;
  }
  if (!MpBaseIsPeerIDOk(&opponents_[n])) DebugErrorAlt(__PRETTY_FUNCTION__, "Peer id of Opp %d is not ok.", n);
  // Given back even when the id is not ok, so the caller checks it. The pointer refers to a slot,
  // not to an opponent: after a removal it may show someone else, so copy the id to keep it.
  return &opponents_[n];
}

MpBasePeerID* MpClientServer::ClientGetHostPeerID() {
  if (!MpBaseIsPeerIDOk(&host_id_)) DebugErrorAlt(__PRETTY_FUNCTION__, "Host peer id is not ok.");
  return &host_id_;
}

MpBaseAddress* MpClientServer::ClientGetHostAddress() {
  if (!MpBaseIsAddressOk(&host_address_)) DebugErrorAlt(__PRETTY_FUNCTION__, "Address is not ok.");
  return &host_address_;
}

MpBaseHost* MpClientServer::GetHost() {
  if (!host_.net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No host");
    return nullptr;
  }
  return &host_;
}

MpBasePeer* MpClientServer::GetPeer() {
  if (!client_.net || !MpBaseIsPeerOk(&client_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No client peer exists");
    return nullptr;
  }
  return &client_;
}

void MpClientServer::DisconnectAll(unsigned int a, unsigned int b) {
  // From the last slot down: each disconnection closes its gap.
  for (int i = MPCS_MAX_OPPONENTS - 1; i >= 0; i--) {
    // On a client the table is empty, so nothing happens here and Exit ends the peer through
    // DestroyClient.
    if (!MpNetIsGuidValid(opponents_[i].guid)) continue;
    Log("Disconnecting server opp peer %d.", i);
    DisconnectPeer(i, a, b);
  }
}

// On a server this closes the connection of one opponent; on a client the slot is ignored and the
// whole peer ends. If both exist, the server's side is taken.
void MpClientServer::DisconnectPeer(int slot, unsigned int, unsigned int) {
  if (!MpBaseHasBeenInitialised()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not initialised");
    if (host_.net && slot >= 0 && slot < MPCS_MAX_OPPONENTS) RemoveOpponent(slot);
    // The peer is still running: end it rather than lose it.
    if (client_.net) MpBaseSafelyDestroyPeer(&client_);
    MpBaseResetPeer(&client_);
    return;
  }
  if (host_.net) {
    if (slot < 0 || slot >= MPCS_MAX_OPPONENTS) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid opp num %d", slot);
      return;
    }
    if (!MpBaseIsPeerIDOk(&opponents_[slot])) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Server opp peer %d is not ok.", slot);
      return;
    }
    char guid[MPNET_GUID_TEXT_SIZE];
    if (debug_) Log("Disconnecting server opp peer %d (%s)", slot, GuidText(opponents_[slot].guid, guid, sizeof(guid)));
    DebugNote(2, "Warning: disconnect_data and time_to_wait_until_disconnect not implemented (host)");
    // Comes before the removal, which overwrites or resets the id that this call reads.
    MpBaseDisconnectPeerFromHost(&host_, &opponents_[slot], 0);
    // A valid id at or above the count is only reset, because RemoveOpponent would lower the count
    // and lose a counted opponent.
    if (slot < num_opponents_)
      RemoveOpponent(slot);
    else
      MpBaseResetPeerID(&opponents_[slot]);
    return;
  }
  if (client_.net) {
    char guid[MPNET_GUID_TEXT_SIZE];
    if (debug_) Log("Disconnecting client (%s)", GuidText(host_id_.guid, guid, sizeof(guid)));
    DestroyClient();
    return;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Not server or client");
}
