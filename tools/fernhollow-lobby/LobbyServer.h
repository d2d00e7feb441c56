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
// dropped and nothing it carried is kept.
//
// Joins: join forwards and join results are relayed only between a game's
// creator and a player whose join the server relayed (the creator's
// invitation, or the player's own first forward to the creator) and has not
// closed (a relayed result, the game's end, a logout, or a minute without a
// new step closes it). The punch-through facilitator asks JoinIsOpen before
// it lets two players punch.
//
// Names: a login's name loses its surrounding spaces; control and
// invisible characters are refused, and so is a name that looks like an
// online player's: names are compared by their skeleton (LobbyNameSkeleton,
// the web service's rule: Unicode's confusable skeleton with our own folds;
// case, accents, spaces and punctuation left out) ("already logged in").
// A login that carries a valid lobby ticket (LOGIN_TICKET before LOGIN_V6),
// signed by the web service with the key the server shares with it
// (MpSystemLobbyTicket.h) and not used before (LobbyUsedTickets, kept across
// restarts in the file the program names), is verified: its name is the
// account's as stored. Online rooms (game types 2, 3 and 4) take only
// verified logins; without the key they are closed. Private rooms (game
// type 10) also take logins without a ticket, under the name given.
// The name of an account that owns it (its ticket says so: the web service
// decides, for the account that verified its e-mail address first among
// those whose names look alike) is its owner's in every room: once such a
// login has been seen, a login under that name (by its skeleton) that is
// not the owning account's, with another account's ticket or none, is
// refused anywhere, and one already in when the owner logs in gives way (it
// is logged out). Ownership follows the account, never the first login
// whose skeleton matched. Only tickets teach the server these names: a
// login costs no request to the web service.
//
// What a stranger can repeat is bounded per address, across reconnects: the
// message budget, the chat budget (each player's, and one for the players
// of one address together that grows with the players logged in from it,
// up to a cap), and the log lines (refusals one line an interval and then
// one line with their count; other events a few lines an interval). What
// an address may hold is bounded too: a few dozen connections, logged in or
// not (the players behind one router), and a connection that has not
// logged in is closed after a short deadline. Only a message the server
// accepts keeps a connection alive: a refused one is not heard.
//
// A player's addresses reach only the players of a join it is part of (in
// PEER_JOIN_V6); the records of the lists carry none.
//
// The class holds its state in memory and does no input or output of its
// own: it sends through a LobbyServerTransport, records started games
// through a LobbyAccountService, keeps the used tickets in the
// LobbyUsedTickets its configuration gives and writes its log through a
// callback, so that the program (main.cpp) runs it on the peer layer and
// the tests and the fuzz target on nothing. One thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LobbyUsedTickets.h"
#include "LobbyNameSkeleton.h"
#include "MpNetAddressBudget.h"
#include "MpNetTypes.h"
#include "MpSystemLobbyTicket.h"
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

// The web service's side of the lobby: the record of started games. Each
// call starts a request and returns at once; its answer comes back, with
// the request's number, from TakeAnswers on the server's own thread.
class LobbyAccountService {
 public:
  struct Answer {
    std::uint64_t request = 0;
    bool ok = false;
    std::string why;  // when not ok: "gid", or why the service gave no answer
  };
  virtual ~LobbyAccountService() = default;
  // POST /lobby/game-started with the JSON body given.
  virtual void GameStarted(std::uint64_t request, const std::string& body) = 0;
  // POST /lobby/game-joined: a player of a recorded start confirms it.
  virtual void GameJoined(std::uint64_t request, const std::string& body) = 0;
  virtual std::vector<Answer> TakeAnswers() = 0;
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
  // A connection not logged in this long after it connected (or logged
  // out) is closed: an honest client sends its login within the INIT
  // answer's 6 s and its ticket request's 15 s.
  double login_seconds = 30;
  int max_connections_per_address = 48;  // logged in or not: a router's players, not hundreds
  int max_logins = 1000;
  int max_games_per_scope = 200;
  int chat_lines_per_window = 5;    // chat lines a player may send per window
  // ... and the players of one address together: a player's lines for each
  // player logged in from it, at least chat_lines_per_address and at most
  // chat_lines_per_address_max.
  int chat_lines_per_address = 20;
  int chat_lines_per_address_max = 100;
  double chat_window = 5;
  // The key shared with the web service, which signs the lobby tickets;
  // empty: online rooms are closed.
  std::string ticket_key;
  // Unix seconds, for the tickets' expiry (the wall clock when empty).
  std::function<double()> unix_clock;
  // The tickets used, kept in the program's file; null: the server keeps
  // them in memory only (the tests, the fuzz target).
  LobbyUsedTickets* used_tickets = nullptr;
  size_t max_owned_names = 100000;  // names of verified accounts remembered
  int messages_per_second = 400;    // an address's budget; bursts up to twice
  double join_seconds = 60;         // a relayed join closes after this long without a step
  int log_lines_per_interval = 20;  // event lines about one address an interval
  double log_interval = 60;         // refusals: one line an interval, then their count
  bool verbose = false;             // log every message, not only the events
};

class LobbyServer {
 public:
  typedef std::function<void(const char* line)> LogFunction;
  // accounts may be null: started games are then not recorded.
  LobbyServer(const LobbyServerConfig& config, LobbyServerTransport* transport, LogFunction log,
              LobbyAccountService* accounts = nullptr);

  // From the peer layer; now is the clock in seconds.
  void OnConnected(const MpNetGuid& guid, const MpNetSystemAddress& address, double now);
  void OnDisconnected(const MpNetGuid& guid, const char* why, double now);
  // A program message as it arrived: byte 0 on the wire (number + 100).
  void OnMessage(const MpNetGuid& guid, const MpNetSystemAddress& address, const unsigned char* data, size_t length,
                 double now);
  // Keep-alives and silent logins, the web service's answers, the joins
  // that have run out and the log's counts.
  void Tick(double now);
  // Whether the server relayed a join between the two players (either may
  // be the game's creator) that is still open: the facilitator's condition
  // for a punch-through between them.
  bool JoinIsOpen(const MpNetGuid& a, const MpNetGuid& b, double now) const;
  // The log's counts of the intervals not yet ended (at the program's end).
  void FlushLog(double now);

  int NumConnections() const { return static_cast<int>(connections_.size()); }
  int NumLogins() const;
  int NumGames() const;
  // Counters for the program's summary.
  struct Counters {
    std::uint64_t messages = 0, refused = 0, sent = 0, logins = 0, rejections = 0, chat_lines = 0, games_started = 0;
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
    unsigned char verified = 0;   // the name is its account's (a valid ticket)
    std::int64_t account_id = 0;  // of a verified login
    bool owned_name = false;      // the account owns its name (its ticket says so): its own everywhere
    std::string guid_text, system_address;
    EngUInt16 system_port = 0;
    // Made once at login: the name's skeleton, the scope's key, and the key
    // of the player's chat budget (its address and its name's skeleton, so
    // that reconnecting does not renew it).
    std::string skeleton, scope, chat_key;
    bool has_details = false;
    unsigned char details[MPS_PLAYER_DETAILS_DATA_SIZE] = {0, 0};
    std::vector<MpNetGuid> details_askers;  // waiting for this player's details
  };
  struct Connection {
    MpNetSystemAddress address;
    double last_heard = 0;
    double login_due = 0;  // closed then unless logged in
    double next_keep_alive = 0;
    int state = 0;  // 0 connected, 2 logged in
    // Its entry in checks_ (0: none waiting), and the time it is due.
    std::uint64_t check_seq = 0;
    double check_at = 0;
    Login login;
    std::string ticket;          // a LOGIN_TICKET waiting for its LOGIN_V6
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
    // Players whose join the server relayed and whose slot the creator then
    // listed as connected: with the creator, the ones a started game must
    // name, every one of them.
    std::vector<MpNetGuid> accepted;
    // Its start was sent to the web service: a lobby game starts once.
    bool start_recorded = false;
  };
  // A join between a game's creator and a player, open from the relay that
  // started it until a result, a departure or join_seconds without a step.
  struct Join {
    double last_step = 0;
  };
  typedef std::pair<std::uint64_t, std::uint64_t> JoinKey;  // creator, player
  // A started game waiting for the web service's record of it.
  struct StartedGame {
    std::string gid, game_name, creator_name;
    EngUInt16 host_table_id = 0;
    MpNetGuid creator;
    std::vector<MpNetGuid> players;
    // Each player's account and name (the logins may have ended by the time
    // a player confirms the start).
    std::vector<std::pair<std::int64_t, std::string>> accounts;
  };
  // A recorded start whose other players have not all given their word yet
  // (a player's game sends the game's id back as it starts): until expiry.
  struct RecordedStart {
    StartedGame game;
    std::vector<bool> confirmed;
    double expiry = 0;
  };

  typedef std::string ScopeKey;
  static const ScopeKey& ScopeOf(const Login& login) { return login.scope; }

  void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // A line about what an address did: a few an interval, then counted.
  void LogAbout(const MpNetSystemAddress& address, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void Refuse(const Connection& c, const char* what, const char* why);
  // The counts of lines left out, for the intervals that ended (all: every one).
  void ReportLeftOut(double now, bool all);
  bool Send(const MpNetGuid& to, const void* data, size_t length);
  bool TakeFromBudget(Connection& c, double now);
  // Refusals and rejections so far: a message that adds none was accepted.
  std::uint64_t Refusals() const { return counters_.refused + counters_.rejections; }
  // Forgets a connection and its place in its address's count.
  void Forget(std::map<MpNetGuid, Connection>::iterator it);
  // Puts the connection's next look by Tick (silence, login deadline,
  // keep-alive) in checks_, unless one no later is waiting there.
  void ScheduleCheck(const MpNetGuid& guid, Connection& c);
  double Now() const { return now_; }

  void HandleInit(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleTicket(Connection& c, const unsigned char* data, size_t length);
  void HandleLogin(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length, double now);
  // The login's ticket checked (signature, time, single use): true with *out
  // filled; false with why logged.
  bool CheckTicket(const Connection& c, const std::string& ticket, const std::string& name, LobbyTicket* out);
  // The logged-in player of the program whose name has this skeleton; null
  // when there is none.
  const MpNetGuid* NameInUse(const std::string& program, const std::string& skeleton) const;
  // A login under a name another account owns gives way to its owner:
  // logged out.
  void GiveWay(const MpNetGuid& guid, const char* owner);
  void RememberOwnedName(const std::string& skeleton, std::int64_t account_id);
  void FinishLogin(const MpNetGuid& guid, Connection& c, double now);
  void TakeAccountAnswers(double now);
  void GameRecorded(const LobbyAccountService::Answer& answer);
  void Reject(const MpNetGuid& guid, MpUserID user_id, FhsLoginRejectedReason reason, const char* text);
  void HandleLoggedIn(const MpNetGuid& guid, Connection& c, unsigned char number, const unsigned char* data,
                      size_t length, double now);
  void RemoveLogin(const MpNetGuid& guid, Connection& c, const char* why);
  // Tells a logged-in client it is logged out (with its own ids).
  void SendLogout(const MpNetGuid& guid, const Connection& c);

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
  void HandleGameStarted(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  void HandleGameConfirmed(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length);
  // The open join between a creator and a player, or null.
  Join* FindJoin(const MpNetGuid& creator, const MpNetGuid& player);
  const Join* FindJoin(const MpNetGuid& creator, const MpNetGuid& player) const;
  void OpenJoin(const MpNetGuid& creator, const MpNetGuid& player);
  void CloseJoins(const MpNetGuid& guid);  // every join the player is part of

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
  LobbyAccountService* accounts_;
  double now_ = 0;
  std::map<MpNetGuid, Connection> connections_;
  // When Tick looks at a connection next, earliest first: a tick takes only
  // the connections due rather than going over all. An entry whose
  // connection is gone or holds a newer one is passed over.
  struct Check {
    double at;
    std::uint64_t seq;
    MpNetGuid guid;
  };
  struct CheckLater {
    bool operator()(const Check& a, const Check& b) const { return a.at > b.at; }
  };
  std::priority_queue<Check, std::vector<Check>, CheckLater> checks_;
  std::uint64_t last_check_seq_ = 0;
  // Per address (host order): its connections, and its logins among them.
  std::unordered_map<std::uint32_t, int> connections_of_address_, logins_of_address_;
  std::map<ScopeKey, std::vector<MpNetGuid>> scopes_;  // logged-in players in login order
  // The logged-in players by program and name skeleton ("program\nskeleton"):
  // one each, as a login under a name in use is refused.
  std::unordered_map<std::string, MpNetGuid> names_;
  std::map<ScopeKey, std::vector<Game>> games_;
  std::map<EngUInt16, MpNetGuid> table_ids_;
  EngUInt16 next_table_id_ = 1;
  Counters counters_;
  std::vector<unsigned char> message_;  // the message being handled
  std::map<JoinKey, Join> joins_;
  std::uint64_t next_request_ = 1;
  std::map<std::uint64_t, StartedGame> started_;      // request -> the game waiting for its record
  LobbyUsedTickets own_used_tickets_;  // when the configuration gives none
  LobbyUsedTickets* used_tickets_;
  std::map<std::string, RecordedStart> recorded_;     // game id -> the start awaiting its players' word
  // The skeletons of verified accounts' names seen (-> the account), oldest first.
  std::map<std::string, std::int64_t> owned_names_;
  std::deque<std::string> owned_order_;
  // Per address (across reconnects): the message budget, the chat lines
  // (each player's, by address and name, and the address's) and the log
  // lines.
  MpNetAddressBudgets message_budgets_;
  std::map<std::string, std::deque<double>> chat_times_;
  std::map<std::uint32_t, std::deque<double>> address_chat_times_;
  MpNetLogLimiter refusal_log_, event_log_;
  double next_sweep_ = 0;
  double next_report_ = 0;
};
