// The lobby server program (build/bin/fernhollow-lobby) for a test: started
// on 127.0.0.1 and ports the system chose (lobby and facilitator), stopped with the object. It also
// ends by itself when the test process goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngTestWebService.h"
#include "MpNetPeer.h"
#include "MpSystem.h"

class LobbyTestServer {
 public:
  explicit LobbyTestServer(const std::vector<std::string>& extra_args = {});
  // 0 when the server did not start.
  std::uint16_t Port() const { return port_; }
  // Stops the server without a word to its clients (they meet silence);
  // the object's end stops it with goodbyes.
  void Kill() { process_->Kill(); }
  // The punch-through facilitator's port (0 when it did not start).
  std::uint16_t NatPort() const { return nat_port_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t port_ = 0;
  std::uint16_t nat_port_ = 0;
};

// A program of the build's bin folder (next to the test program).
std::string TestToolPath(const char* name);

// A headless lobby client's login details for the private room "Oak" of the
// game (version 2.82, 2 to 4 players, country FR) on a free port; the
// server's address is the record given, which the caller keeps alive.
MpSystemUserInfo LobbyTestUserDetails(const char* name, MpUserID id, MpSystemServerIP* server_ip);

// Settings entries (for inside a JSON object, after another entry) that
// name no STUN server: a login's STUN query then fails at once, without a
// name lookup, and the login goes on.
#define LOBBY_TEST_NO_STUN_SERVERS ",\"StunServer1\":\"\",\"StunServer2\":\"\""

// The settings file's text that points the game at the lobby server on
// 127.0.0.1 and the port given (and at no STUN server).
std::string LobbyTestSettingsJson(std::uint16_t port);

// A second player in a test: a headless lobby client of the room "Oak" on the
// server's port, keeping the chat lines it hears as "name: text". The caller
// ticks the client.
class LobbyTestPlayer {
 public:
  LobbyTestPlayer(const char* name, MpUserID id, std::uint16_t port);
  // A player of another network program (as the game's own, "Hearts").
  LobbyTestPlayer(const char* name, MpUserID id, std::uint16_t port, const char* network_program);
  LobbyTestPlayer(const LobbyTestPlayer&) = delete;
  LobbyTestPlayer& operator=(const LobbyTestPlayer&) = delete;
  // Another game type and room than the private room "Oak", and the extra
  // user info (a game's award letters) the login carries; before LogIn.
  void SetGame(char game_type, const char* room, const char* extra_user_info);
  // Sets the client up, logs in and asks for the players online.
  bool LogIn();
  MpSystem client;
  std::vector<std::string> heard;

 private:
  MpSystemServerIP server_ip_;
  MpSystemUserInfo details_;
  std::uint16_t port_;
};

// A player of a test that speaks the lobby protocol itself over a peer of
// the test's: logs in (INIT_REQUEST, LOGIN_V6) and sends records, each
// given with byte 0 as its number (the wire offset is added here).
class LobbyRawPlayer {
 public:
  explicit LobbyRawPlayer(MpNetPeer* peer) : peer_(peer) {}
  // Logs in to the server at host:port in the room and game type given (a
  // private room by default); true when LOGIN_ACCEPTED came with news (when
  // news is given) and a table id.
  bool LogIn(const char* host, std::uint16_t port, const char* name, MpUserID id, const char* room = "Oak",
             unsigned char game_type = 10, const char* news = nullptr);
  bool Send(const std::string& message) const;
  // The next lobby message with this number (byte 0 back to the number).
  bool WaitFor(unsigned char number, std::string* out) const;
  // LOBBY_CREATE_GAME; true when the server answered OK.
  bool CreateGame(const char* name) const;
  // LOBBY_JOIN_FORWARD_V6 from this player to the other.
  bool Forward(const LobbyRawPlayer& to) const;

  MpNetPeer* peer() const { return peer_; }
  MpNetGuid server = UNASSIGNED_RAKNET_GUID;
  EngUInt16 table_id = 0;
  MpUserID user_id = 0;

 private:
  MpNetPeer* peer_;
};

template <typename Record>
std::string LobbyTestBytes(const Record& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}
