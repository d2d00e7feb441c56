// The NAT punch-through facilitator: a second peer of the lobby server, on
// its own port (61122 by default). Players' lobby peers connect to it at
// login and register their LAN endpoint; it notes the public endpoint it
// sees. When one player asks to punch through to another, it tells both the
// other's endpoints and when to start (MpNetNatPunchthrough.h has the
// protocol), or refuses: target not registered (62), a punch-through of
// either already running (65). A target that leaves while its punch-through
// runs is reported to the asker (64).
//
// The facilitator trusts nothing a player says about others: the endpoints
// it hands out are the ones it saw, and the LAN endpoint passed on is a
// private address only. It arranges a punch-through only between two
// players whose join the lobby server relayed and has not closed (the
// may_punch condition it is given); any other request is refused as if the
// target were not there (62). A player runs one punch-through at a time, so
// a flood of requests gets refusals, never punches. Its log lines about an
// address are bounded per interval like the lobby server's.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "MpNetAddressBudget.h"
#include "MpNetNatPunchthrough.h"
#include "MpNetPeer.h"

class NatFacilitator {
 public:
  static constexpr double kSessionSeconds = 12.0;  // a punch-through counts as running this long

  // may_punch(asker, target, now): whether the two may punch through to
  // each other (null: nobody may).
  typedef std::function<bool(const MpNetGuid&, const MpNetGuid&, double)> MayPunch;
  NatFacilitator(MpNetPeer* peer, std::function<void(const char*)> log, MayPunch may_punch);
  // Takes every packet waiting at the peer; now in seconds of any steady clock.
  void Service(double now);

  void OnConnected(const MpNetGuid& guid, const MpNetSystemAddress& seen, double now);
  void OnDisconnected(const MpNetGuid& guid, double now);
  void OnMessage(const MpNetGuid& guid, const std::uint8_t* data, size_t length, double now);
  int NumPlayers() const { return static_cast<int>(players_.size()); }

 private:
  struct Player {
    MpNetSystemAddress seen;
    std::uint32_t lan_ip = 0;
    std::uint16_t lan_port = 0;
    bool registered = false;
    double busy_until = 0;  // a punch-through runs until then
    MpNetGuid partner = UNASSIGNED_RAKNET_GUID;
  };
  void Send(const MpNetGuid& to, const MpNatMessage& m);
  void Refuse(const MpNetGuid& to, const MpNetGuid& target, unsigned char result, double now);
  void Open(const MpNetGuid& asker, const MpNetGuid& target, double now);
  void Logf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // A line about what an address did: a few an interval, then counted.
  void LogAbout(const MpNetSystemAddress& address, double now, const char* fmt, ...)
      __attribute__((format(printf, 4, 5)));

  MpNetPeer* peer_;
  std::function<void(const char*)> log_;
  MayPunch may_punch_;
  MpNetLogLimiter log_limit_{10, 60};
  std::map<std::uint64_t, Player> players_;
  std::uint16_t next_session_ = 1;
};
