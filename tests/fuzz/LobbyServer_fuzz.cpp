// The lobby server's handling of what players send: any message, from any
// of four connections, logged in or not, between connections, departures
// and ticks of the clock. Checks that the server only ever sends to a
// connection it has, a lobby message (number 71 to 126) of at least two
// bytes, and that its counts stay consistent.
//
// Input: operations of [op][connection][argument][length][bytes...]:
// 0 connect, 1 disconnect, 2 a message (byte 0 the number; the wire offset
// is added here), 3 a tick of argument seconds (the web service's stand-in
// answers the records of started games waiting: ok when the argument is
// even), 4 a well-formed login with user id, name and room taken from the
// argument (bit 6: an online room), 5 a LOGIN_TICKET signed with the
// server's key for the name and account the argument gives (bit 0: of a
// verified account; bit 7: its signature spoilt), so that logged-in
// handling is reached at once.
// Joins are relayed only within a join the server saw: a PEER_JOIN_V6 or
// LOBBY_JOIN_RESULT reaches a player who neither hosts a game nor sent a
// forward to one only after that player's creator invited it. No list or
// arrival carries a player's address.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "FuzzSupport.h"
#include "LobbyServer.h"
#include "MpSystemLobbyTicket.h"

namespace {

const int kConnections = 4;

MpNetGuid GuidOf(int n) {
  MpNetGuid g = UNASSIGNED_RAKNET_GUID;
  g.g = 500 + static_cast<std::uint64_t>(n);
  return g;
}

class Checker : public LobbyServerTransport {
 public:
  bool Send(const MpNetGuid& to, const void* data, size_t length) override {
    if (!connected.count(to.g) || length < 1) abort();
    const unsigned char number = *static_cast<const unsigned char*>(data);
    if (number < 71 || number > 126 || (length < 2 && number != FHS_LOBBY_GAMES_UPDATED)) abort();
    if (number == FHS_LOBBY_JOIN_REQUEST) invited.insert(to.g);
    // A relayed join step reaches only a creator or a player in a join.
    if ((number == FHS_PEER_JOIN_V6 || number == FHS_LOBBY_JOIN_RESULT) && !invited.count(to.g) &&
        !may_be_joined.count(to.g) && !creators.count(to.g))
      abort();
    if (number == FHS_PLAYER_JOINED) {
      FhsPlayerRecord r;
      if (length != sizeof(r)) abort();
      memcpy(&r, data, sizeof(r));
      if (r.net_ip[0] || r.lan_ip[0] || r.external_public_ip[0] || r.stun_ip[0] || r.net_port.Get()) abort();
    }
    return true;
  }
  void Close(const MpNetGuid& who) override {
    if (!connected.erase(who.g)) abort();
  }
  std::set<std::uint64_t> connected;
  // Connections that were invited, that sent a forward (and so may be in a
  // join they started) or that created a game, as the input said so.
  std::set<std::uint64_t> invited, may_be_joined, creators;
};

// The web service as the fuzzer has it: every request waits for a tick.
class Accounts : public LobbyAccountService {
 public:
  void GameStarted(std::uint64_t request, const std::string& body) override {
    if (body.empty()) abort();
    waiting.push_back(request);
  }
  void GameJoined(std::uint64_t, const std::string& body) override {
    if (body.empty()) abort();
  }
  std::vector<Answer> TakeAnswers() override {
    std::vector<Answer> out;
    for (std::uint64_t w : waiting) {
      Answer a;
      a.request = w;
      a.ok = ok;
      a.why = ok ? "" : "gid";
      out.push_back(a);
    }
    waiting.clear();
    return out;
  }
  std::vector<std::uint64_t> waiting;
  bool ok = true;
};

const char kKey[] = "fuzz-lobby-key-0123456789";
const double kUnixNow = 1.8e9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  Checker checker;
  LobbyServerConfig config;
  config.programs.push_back(LobbyProgram{"FernhollowHearts", 2820});
  config.news = "News";
  config.welcome = "Welcome";
  config.max_logins = 3;
  config.max_games_per_scope = 2;
  config.ticket_key = kKey;
  config.unix_clock = [] { return kUnixNow; };
  std::uint64_t nonce = 0;
  Accounts accounts;
  LobbyServer server(config, &checker, nullptr, &accounts);
  double now = 1000;
  MpNetSystemAddress address;
  address.FromString("127.0.0.1|4000");
  size_t at = 0;
  while (at + 4 <= size) {
    const unsigned op = data[at] % 6, arg = data[at + 2];
    const int conn = data[at + 1] % kConnections;
    const size_t length = data[at + 3];
    at += 4;
    const MpNetGuid guid = GuidOf(conn);
    switch (op) {
      case 0:
        checker.connected.insert(guid.g);
        server.OnConnected(guid, address, now);
        break;
      case 1:
        server.OnDisconnected(guid, "gone", now);
        checker.connected.erase(guid.g);
        break;
      case 2: {
        if (at + length > size || length == 0) return 0;
        std::string m(reinterpret_cast<const char*>(data + at), length);
        at += length;
        if (m[0] == static_cast<char>(FHS_LOBBY_JOIN_FORWARD_V6)) checker.may_be_joined.insert(guid.g);
        if (m[0] == static_cast<char>(FHS_LOBBY_CREATE_GAME)) checker.creators.insert(guid.g);
        m[0] = static_cast<char>(static_cast<unsigned char>(m[0]) + MPS_WIRE_OFFSET);
        if (checker.connected.count(guid.g))
          server.OnMessage(guid, address, reinterpret_cast<const unsigned char*>(m.data()), m.size(), now);
        break;
      }
      case 3:
        now += arg * 0.5;
        accounts.ok = arg % 2 == 0;
        server.Tick(now);
        break;
      case 5: {
        LobbyTicket ticket;
        ticket.account_id = 1 + arg % 8;
        ticket.expires = static_cast<std::int64_t>(kUnixNow) + kLobbyTicketSeconds;
        ticket.verified = arg & 1;
        char n[17];
        snprintf(n, sizeof(n), "%016llx", static_cast<unsigned long long>(++nonce));
        ticket.nonce = n;
        ticket.name = std::string(1, static_cast<char>('A' + arg % 4));
        FhsLoginTicketMsg t;
        memset(&t, 0, sizeof(t));
        t.number = FHS_LOGIN_TICKET + MPS_WIRE_OFFSET;
        std::string text = LobbyMakeTicket(kKey, ticket);
        if (arg & 0x80) text.back() = text.back() == '0' ? '1' : '0';
        MpsWriteText(t.ticket, text.c_str());
        if (checker.connected.count(guid.g))
          server.OnMessage(guid, address, reinterpret_cast<const unsigned char*>(&t), sizeof(t), now);
        break;
      }
      case 4: {
        char guid_text[32], name[2] = {static_cast<char>('A' + arg % 4), 0};
        guid.ToString(guid_text, sizeof(guid_text));
        MpsLoginV6Fields f;
        f.game_type = static_cast<unsigned char>(arg & 0x40 ? (arg & 0x10 ? 3 : 2) : 10);
        f.program_name = "Fernhollow Hearts";
        f.network_program_name = "FernhollowHearts";
        f.version = 2.82f;
        f.user_id = static_cast<MpUserID>(1 + arg % 8);
        f.user_name = name;
        f.room = arg & 0x20 ? "Elm" : "";
        f.country_code = "GB";
        f.guid = guid_text;
        FhsLoginV6Msg m;
        MpsBuildLoginV6(f, &m);
        m.number = static_cast<unsigned char>(m.number + MPS_WIRE_OFFSET);
        if (checker.connected.count(guid.g))
          server.OnMessage(guid, address, reinterpret_cast<const unsigned char*>(&m), sizeof(m), now);
        break;
      }
    }
    if (server.NumLogins() > server.NumConnections() || server.NumLogins() > config.max_logins) abort();
  }
  return 0;
}
