// The join connection search: before the join handshake, the joining or
// invited player's lobby peer needs a direct connection to the host's lobby
// peer. A join client tries up to 14 candidate addresses of the other player
// one after another ("searches": the address NAT punch-through found, then
// the LAN, local public, external public, net and STUN addresses with the
// LAN, net and STUN ports), skipping invalid and duplicate ones, while it
// keeps the routers open with LOBBY_JOIN_FORWARD_V6 through the lobby
// server. It also keeps the table of addresses that punch-through found,
// one per GUID, including those found when the other side asked.
//
// The lobby's lists carry nobody's addresses: the other player's come in
// its PEER_JOIN_V6 within the join (SetAddresses). A search that has none
// yet waits for them after the punch-through search (sending its forwards,
// which bring them), a few seconds at most. A private address the other
// player declared (LAN, local public, external public or STUN) is tried
// only when it lies on one of our own networks: anywhere else it names a
// machine of somebody else's network, or of ours.
//
// Entry point for the join protocol: MpSystemJoinSearch::Begin, called when
// a LOBBY_JOIN_REQUEST for the other player is accepted; the lobby tick then
// calls Tick every round while NumClients() > 0, and passes the punch-through
// results (62 to 67) to ProcessNatPTMessage. What the search needs of the
// lobby client comes through MpSystemJoinSearchHost.
//
// Lobby thread only; the caller removes join clients under its peer mutex.
#pragma once

#include "EngTypes.h"
#include "MpNetPeer.h"
#include "MpSystem.h"

struct MpSystemJoinSearchClient {
  MpNetGuid peer_id;        // the connection's GUID once a search succeeded; unset = free
  signed char search;       // 1 to 14, 0 after the last
  signed char state;        // 0 unset ... 7 finished
  double search_deadline;   // engine seconds
  char punched_ip[16];
  char lan_ip[16];
  char local_public_ip[16];
  char external_public_ip[16];
  char net_ip[16];
  char stun_ip[16];
  EngUInt16 punched_port;
  EngUInt16 lan_port;
  EngUInt16 local_public_port;     // the LAN port
  EngUInt16 external_public_port;  // the LAN port
  EngUInt16 net_port;
  EngUInt16 stun_port;
  EngInt32 connect_type;  // after success: 0 punched, 1 LAN, 2 local public, 3 external public, 4 net, 5 STUN
  unsigned char creator;  // the other player is the host that invited us
  EngUInt16 table_id;
  MpUserID user_id;
  bool used;  // set up by Begin and not yet removed
  bool accepted;  // an invitation our player accepted before the search began
  bool addresses_known;       // the other player's addresses are here (from the list or its PEER_JOIN_V6)
  double address_wait_until;  // real seconds: the searches after the first wait for them until then
};

struct MpsNatPTEntry {
  MpNetGuid guid;
  MpNetSystemAddress address;
};

// The search names, "Unset" for 0.
extern const char* const jcs_w_strs[MPS_JOIN_SEARCHES + 1];

// A punch-through result as ProcessNatPTMessage read it, for the join
// protocol's slots.
struct MpSystemNatPTResult {
  unsigned char id = 0;       // 62 to 67, 0 when the packet was not one
  MpNetGuid guid = UNASSIGNED_RAKNET_GUID;
  bool asked = false;         // we asked for it (byte 1 of 66 and 67)
  MpNetSystemAddress address; // for 67: the other side's working endpoint
  bool known_player = false;  // the GUID is a player online
};

class MpSystemJoinSearch {
 public:
  MpSystemJoinSearch(const char* name, MpNetPeer* peer, MpSystemJoinSearchHost* host);

  // Our own table id (no forward goes to ourselves) and whether the lobby
  // peer has a punch-through client (search 1 uses the table, else the LAN
  // address).
  void SetOwnTableId(EngUInt16 table_id) { own_table_id_ = table_id; }
  void SetHasNatPunchthroughClient(bool has) { has_npc_ = has; }
  // The lobby peer the searches connect with (null while there is none:
  // searches then cannot start).
  void SetPeer(MpNetPeer* peer) { peer_ = peer; }

  // The entry point: a join client for the other player of the accepted
  // join request, starting at search 1; null when all 16 are in use.
  MpSystemJoinSearchClient* Begin(const MpSystemPlayerList& other, unsigned char creator);
  // The other player's addresses, as its entry now holds them, for the join
  // clients of that player that have none yet.
  void SetAddresses(const MpSystemPlayerList& other);
  // One step of every join client (LobbyJoinTick1): true with *result 1
  // when a join client ran out of searches. The forwards through the lobby
  // server go at most once per 0.1 s of the engine clock and of real time.
  bool Tick(double now, char* result);
  void Remove(MpSystemJoinSearchClient* client);
  void Reset();  // every join client and the punch-through table
  void RemoveAllClients();
  bool HasFreeClient() const;
  // The index of the last join client in use for the player, or -1.
  int FindClient(EngUInt16 table_id, MpUserID user_id) const;
  // A join client of an invitation our player accepted is in use.
  bool HasAcceptedInvitation() const;
  int NumClients() const { return num_clients_; }
  MpSystemJoinSearchClient* GetClient(int n) { return n >= 0 && n < MPS_MAX_JOIN_CLIENTS ? &clients_[n] : nullptr; }

  // The candidate of a search from a join client or else a players-online
  // entry into ip (16 chars) and *port; false when there is none. duplicate
  // (may be null) is set when a lower search gives the same address and port.
  bool GetIpAndPortFromCsWhich(int which, const MpSystemJoinSearchClient* client, const MpSystemPlayerList* entry,
                               char* ip, EngUInt16* port, char* duplicate);

  // The punch-through table.
  MpNetSystemAddress GetNatPTEntryForGUID(const MpNetGuid& guid) const;
  bool AddNatPTEntry(const MpNetGuid& guid, const MpNetSystemAddress& address);
  int NumNatPTEntries() const { return num_natpt_; }
  // Reads a punch-through result; a success is stored in the table whoever
  // asked, so that a later search 1 to that player uses it.
  MpSystemNatPTResult ProcessNatPTMessage(const MpNetPacket* packet);

 private:
  void StartSearch(MpSystemJoinSearchClient* c, double now);
  void Searching(MpSystemJoinSearchClient* c, double now, bool forward_due);
  // The candidate from the client's own fields (which checked by the caller).
  bool CandidateOfClient(int which, const MpSystemJoinSearchClient* c, char* ip, EngUInt16* port) const;
  // report: log where search 1's address comes from (not while comparing for duplicates).
  bool CandidateOfEntry(int which, const MpSystemPlayerList* e, char* ip, EngUInt16* port, bool report) const;

  char name_[32];
  MpNetPeer* peer_;
  MpSystemJoinSearchHost* host_;
  MpSystemJoinSearchClient clients_[MPS_MAX_JOIN_CLIENTS];
  int num_clients_ = 0;
  EngUInt16 own_table_id_ = 0;
  bool has_npc_ = true;
  double next_forward_ = 0;
  double next_forward_real_ = 0;
  enum { MAX_NATPT = 128 };
  MpsNatPTEntry natpt_[MAX_NATPT];
  int num_natpt_ = 0;
};
