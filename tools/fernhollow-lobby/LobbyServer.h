// The lobby server's state and its answers to every lobby message: logins
// with their checks and rejections, keep-alives and the silence rule, the
// players online of each scope (program, room and game type) with their
// details, chat with the server's own "System" lines, the lobby games with
// their creators' updates and ends, and the join relays.
//
// The server trusts no message: each is checked for its size, for texts
// that end inside their slots, for ids that name the sender's own login (a
// connection is known by its peer GUID, so nobody speaks for another), for a
// target in the sender's own scope, and for the sender's right to it (only a
// game's creator updates, ends or invites to it). A refused message is
// logged with its reason and dropped; nothing it carried is kept.
//
// The class holds its state in memory and does no input or output of its
// own: it sends through a LobbyServerTransport and writes its log through a
// callback, so that the program
// (main.cpp) runs it on the peer layer and the fuzz target on nothing.
// One thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MpNetTypes.h"
#include "MpSystemMessages.h"

// Where the server's messages go. data holds the message number in byte 0;
// the transport adds the wire offset.
class LobbyServerTransport {
 public:
  virtual ~LobbyServerTransport() = default;
  virtual bool Send(const MpNetGuid& to, const void* data, size_t length) = 0;
  // Ends the connection (with a notification).
  virtual void Close(const MpNetGuid& who) = 0;
};

struct LobbyProgram {
  std::string name;           // the network program name logins give
  unsigned min_version = 0;   // version x 1000; older ones are refused as too old
};

struct LobbyServerConfig {
  std::vector<LobbyProgram> programs;
  bool test_games = false;          // accept game type 4
  std::string news;                 // sent with every accepted login
  int notice_kind = 0;              // 1 to 5 with notice texts, else none
  std::string notice[3];            // text, title, link
  std::string welcome;              // a "System" chat line after each login
  double keep_alive_interval = 10;  // seconds between KEEP_ALIVEs
  double silence_limit = 35;        // a login silent this long is logged out
  int max_logins = 1000;
  int max_games_per_scope = 200;
  int chat_lines_per_window = 5;    // chat lines a player may send per window
  double chat_window = 5;
  int messages_per_second = 400;    // a connection's budget; bursts up to twice
  bool verbose = false;             // log every message, not only the events
};

class LobbyServer {
 public:
  typedef std::function<void(const char* line)> LogFunction;
  // A login's user name is taken as given (the server has no account
  // service to ask), so nobody counts as verified whatever the login says.
  LobbyServer(const LobbyServerConfig& config, LobbyServerTransport* transport, LogFunction log);

  // From the peer layer; now is the clock in seconds.
  void OnConnected(const MpNetGuid& guid, const MpNetSystemAddress& address, double now);
  void OnDisconnected(const MpNetGuid& guid, const char* why, double now);
  // A program message as it arrived: byte 0 on the wire (number + 100).
  void OnMessage(const MpNetGuid& guid, const MpNetSystemAddress& address, const unsigned char* data, size_t length,
                 double now);
  // Keep-alives and silent logins.
  void Tick(double now);

  int NumConnections() const { return static_cast<int>(connections_.size()); }
  int NumLogins() const;
  int NumGames() const;
  // Counters for the program's summary.
  struct Counters {
    std::uint64_t messages = 0, refused = 0, sent = 0, logins = 0, rejections = 0, chat_lines = 0;
  };
  const Counters& GetCounters() const { return counters_; }

 private:
  struct Login {
    EngUInt16 table_id = 0;
    MpUserID user_id = 0;
    unsigned char game_type = 0;
    std::string program_name, network_program, room, name, country, extra_info, extra_text;
    char platform = 0;
    std::string net_ip, external_ip, local_public_ip, lan_ip, stun_ip;
    EngUInt16 net_port = 0, lan_port = 0, stun_port = 0, level = 0;
    unsigned char verified = 0;
    std::string guid_text, system_address;
    EngUInt16 system_port = 0;
    bool has_details = false;
    unsigned char details[MPS_PLAYER_DETAILS_DATA_SIZE] = {0, 0};
    std::vector<MpNetGuid> details_askers;  // waiting for this player's details
    std::deque<double> chat_times;
  };
  struct Connection {
    MpNetSystemAddress address;
    double last_heard = 0;
    double next_keep_alive = 0;
    double budget = 0, budget_time = 0;
    double last_budget_log = -1e9;
    int state = 0;  // 0 connected, 2 logged in
    Login login;
  };
  struct GameSlot {
    EngUInt16 table_id;
    MpUserID user_id;
    unsigned char status;
  };
  struct Game {
    std::string name;
    char kind = 'W';
    MpNetGuid creator;
    std::vector<GameSlot> slots;
  };

  typedef std::string ScopeKey;
  static ScopeKey ScopeOf(const Login& login);

  void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void Refuse(const Connection& c, const char* what, const char* why);
  bool Send(const MpNetGuid& to, const void* data, size_t length);
  bool TakeFromBudget(Connection& c, double now);

  void HandleInit(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleLogin(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length, double now);
  void FinishLogin(const MpNetGuid& guid, Connection& c, double now);
  void Reject(const MpNetGuid& guid, MpUserID user_id, FhsLoginRejectedReason reason, const char* text);
  void HandleLoggedIn(const MpNetGuid& guid, Connection& c, unsigned char number, const unsigned char* data,
                      size_t length, double now);
  void RemoveLogin(const MpNetGuid& guid, Connection& c, const char* why);

  void HandleList(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleGetDetails(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleDetails(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleChat(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length, double now);
  void HandleGetGames(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleCreateGame(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleUpdateGame(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleEndGame(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleJoinRequest(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleJoinResult(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleJoinForward(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);

  // The logged-in player of the scope with both ids, or null.
  const MpNetGuid* FindInScope(const ScopeKey& scope, EngUInt16 table_id, MpUserID user_id) const;
  bool IsOwnIds(const Connection& c, EngUInt16 table_id, MpUserID user_id) const;
  void FillRecord(const Login& login, FhsPlayerRecord* record) const;
  void SendDetails(const MpNetGuid& to, const Login& subject);
  void SendSystemLine(const MpNetGuid& to, const char* text);
  // Sends to every login of the scope but the one excepted (null: none).
  void Broadcast(const ScopeKey& scope, const void* data, size_t length, const MpNetGuid* except);
  void GamesChanged(const ScopeKey& scope);
  Game* GameOfCreator(const ScopeKey& scope, const MpNetGuid& creator);
  void RemovePlayerFromGames(const MpNetGuid& guid, const Login& login);
  EngUInt16 NewTableId();

  LobbyServerConfig config_;
  LobbyServerTransport* transport_;
  LogFunction log_;
  std::map<MpNetGuid, Connection> connections_;
  std::map<ScopeKey, std::vector<MpNetGuid>> scopes_;  // logged-in players in login order
  std::map<ScopeKey, std::vector<Game>> games_;
  std::map<EngUInt16, MpNetGuid> table_ids_;
  EngUInt16 next_table_id_ = 1;
  Counters counters_;
  std::vector<unsigned char> message_;  // the message being handled
};
