// The lobby client's side of the join search for tests: a players-online
// list, and a record of what the search reported.
#pragma once

#include <cstdio>
#include <vector>

#include "MpSystemJoinSearch.h"

// Answers the search's lookups by scanning players, which the test fills, and records its calls
// back for the test to check.
class MpTestJoinLobby : public MpSystemJoinSearchHost {
 public:
  // The pointer returned leads into players, so adding or removing entries there can leave it
  // dangling. With duplicates the first match wins.
  const MpSystemPlayerList* JoinSearchFindPlayer(EngUInt16 table_id, MpUserID user_id) override {
    for (const MpSystemPlayerList& p : players)
      if (p.table_id == table_id && p.user_id == user_id) return &p;
    return nullptr;
  }
  const MpSystemPlayerList* JoinSearchFindPlayerByGuid(const MpNetGuid& guid) override {
    for (const MpSystemPlayerList& p : players)
      if (p.guid == guid) return &p;
    return nullptr;
  }
  void JoinSearchSendForward(EngUInt16, MpUserID) override { forwards++; }
  bool JoinSearchConnected(MpSystemJoinSearchClient* c) override {
    // Stored as a copy, so the record keeps the client's values as they were at this call.
    connected.push_back(*c);
    return true;
  }
  void JoinSearchFinished(MpSystemJoinSearchClient*) override { finished++; }

  std::vector<MpSystemPlayerList> players;
  std::vector<MpSystemJoinSearchClient> connected;
  int forwards = 0;
  int finished = 0;
};

// A players-online entry with the given addresses (user id 100 + table id).
inline MpSystemPlayerList MpTestPlayerEntry(EngUInt16 table_id, const char* lan, EngUInt16 lan_port, const char* lpub,
                                            const char* epub, const char* net, EngUInt16 net_port, const char* stun,
                                            EngUInt16 stun_port) {
  MpSystemPlayerList p{};
  p.table_id = table_id;
  p.user_id = static_cast<MpUserID>(100 + table_id);
  // 16 bytes hold the longest dotted IPv4 address, 15 characters, and its terminator; longer text
  // is cut. The pointers must not be null.
  snprintf(p.lan_ip, 16, "%s", lan);
  p.lan_port = lan_port;
  snprintf(p.local_public_ip, 16, "%s", lpub);
  snprintf(p.external_public_ip, 16, "%s", epub);
  snprintf(p.net_ip, 16, "%s", net);
  p.net_port = net_port;
  snprintf(p.stun_ip, 16, "%s", stun);
  p.stun_port = stun_port;
  // Entries made here share this guid, so a test that looks players up by guid has to set its own.
  p.guid = UNASSIGNED_RAKNET_GUID;
  return p;
}

