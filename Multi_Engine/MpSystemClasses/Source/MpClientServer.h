// Two machines connected by IP address and port, without the lobby: one side
// hosts (a host peer that takes up to ten opponents), the other searches (a
// client peer that connects to the address the host's player told it, again
// every 10 seconds of the engine clock until the host answers). The class
// keeps the opponents' ids on the host and the host's id and address on the
// client, from the connection packets that GetAnyMessages reads; it carries
// no program messages. Every log line begins "MPCS (<name>) > ".
//
// The opponents fill slots 0 to count - 1 without gaps: an opponent that
// leaves, by its own close or by the host's, takes its slot with it and the
// later ones move down; one whose connection is lost keeps its slot.
//
// Failures are logged and answered with 0, -1 or null; the object stays
// usable. Main thread only.
#pragma once

#include "EngTypes.h"
#include "MpBase.h"

enum {
  MPCS_MAX_OPPONENTS = 10,
  MPCS_HOST_CONNECTIONS = 16,
  MPCS_SEARCH_RESTART_SECONDS = 10,
  MPCS_NAME_SIZE = 32,
  MPCS_SEARCH_IP_SIZE = 64,
};

// What a poll found: the last packet's sender, whether a new opponent
// connected (and its slot), 0 when the client's request was accepted, -1
// after the client was disconnected.
struct MpClientServerMessageInfo {
  MpBasePeerID sender;
  char new_connection;
  int slot;
};

class MpClientServer {
 public:
  MpClientServer(const char* name, void* user, char debug_level);
  ~MpClientServer();
  MpClientServer(const MpClientServer&) = delete;
  MpClientServer& operator=(const MpClientServer&) = delete;

  void Exit();
  // Forgets every host, peer and id without destroying anything.
  void ClearAllHostsAndPeerVars();
  void* GetUser() const { return user_; }

  char CreateServer(int unused, int port);
  void DestroyServer();
  char IsServerCreated();
  char CreateClient(int connections);
  char IsClientCreated();
  void DestroyClient();
  // 1 only the host exists, 0 only the client peer, -1 both or neither.
  char IsServer();
  void ShowAllMessages(char on) { show_all_ = on; }

  // Reads every waiting packet (0 ms), or keeps reading until milliseconds
  // of the engine clock have passed. Always 0.
  char GetAnyMessages(MpClientServerMessageInfo* info, unsigned int milliseconds);

  char ClientStartSearchForHost(const char* ip, int port, int queues, const char* unused = nullptr);
  // Ends the search for good and destroys the client peer.
  void ClientStopSearchForHost();
  // 1 connected, 0 not yet (restarting the search after 10 s), -1 error.
  char ClientDidSearchFindHost();

  int ServerGetNumOpponentsConnected();
  MpBasePeerID* ServerGetOpponentPeerID(int n);
  MpBasePeerID* ClientGetHostPeerID();
  MpBaseAddress* ClientGetHostAddress();
  MpBaseHost* GetHost();
  MpBasePeer* GetPeer();

  void DisconnectAll(unsigned int a, unsigned int b);
  void DisconnectPeer(int slot, unsigned int unused1, unsigned int unused2);

 private:
  void ResetVars();
  void RestartSearch();
  void RemoveOpponent(int slot);
  void Log(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
  char HandlePacket(MpNetPacket* packet, MpClientServerMessageInfo* info);

  char name_[MPCS_NAME_SIZE];
  void* user_;
  char searching_;
  signed char num_opponents_;
  char connected_;
  MpBaseHost host_;
  MpBasePeer client_;
  MpBasePeerID opponents_[MPCS_MAX_OPPONENTS];
  MpBasePeerID host_id_;
  MpBaseAddress host_address_;
  char search_ip_[MPCS_SEARCH_IP_SIZE];
  int search_port_;
  int search_queues_;
  double search_start_time_;
  char debug_;
  char show_all_;
  double next_show_time_ = 0;
};
