// The lobby server's answers, driven message by message with the clocks in
// the test's hand: logins and their rejections, keep-alives and the silence
// rule, and the checks that keep a player from speaking for another or
// touching another's game, and each scope to itself; the names that cannot
// pass for another's, the logins with the web service's signed tickets and
// the names of verified accounts in every room, the addresses that only a
// join's players get, the joins relayed only between a game's creator and
// its joining player, the record of a started game (the web service's
// stand-in answering when the test says), and what one address and the
// players behind it can make the server do and log.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "LobbyServer.h"
#include "MpSystemLobby.h"
#include "MpSystemLobbyTicket.h"

namespace {

MpNetGuid G(std::uint64_t n) {
  MpNetGuid g = UNASSIGNED_RAKNET_GUID;
  g.g = n;
  return g;
}

struct Sent {
  MpNetGuid to;
  std::string data;  // byte 0 the number
};

class RecordingTransport : public LobbyServerTransport {
 public:
  bool Send(const MpNetGuid& to, const void* data, size_t length) override {
    sent.push_back(Sent{to, std::string(static_cast<const char*>(data), length)});
    return true;
  }
  void Close(const MpNetGuid& who) override { closed.push_back(who); }
  // The messages with this number sent to to, taken out of the record.
  std::vector<std::string> Take(const MpNetGuid& to, unsigned char number) {
    std::vector<std::string> out;
    for (auto it = sent.begin(); it != sent.end();) {
      if (it->to == to && static_cast<unsigned char>(it->data[0]) == number) {
        out.push_back(it->data);
        it = sent.erase(it);
      } else {
        ++it;
      }
    }
    return out;
  }
  std::vector<Sent> sent;
  std::vector<MpNetGuid> closed;
};

template <typename Record>
std::string Bytes(const Record& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

// The web service as the server sees it: the requests made, answered when
// the test says.
class StandInAccounts : public LobbyAccountService {
 public:
  struct Request {
    std::uint64_t id;
    std::string body;
  };
  void GameStarted(std::uint64_t request, const std::string& body) override {
    requests.push_back(Request{request, body});
  }
  void GameJoined(std::uint64_t, const std::string& body) override { joined.push_back(body); }
  std::vector<Answer> TakeAnswers() override {
    std::vector<Answer> out;
    out.swap(answers);
    return out;
  }
  // Answers the oldest request waiting.
  void Reply(bool ok, const std::string& why = "") {
    ASSERT_FALSE(requests.empty());
    LobbyAccountService::Answer a;
    a.request = requests.front().id;
    a.ok = ok;
    if (!ok) a.why = why;
    answers.push_back(a);
    requests.erase(requests.begin());
  }
  std::vector<Request> requests;
  std::vector<std::string> joined;  // the confirmations, answered by nobody
  std::vector<LobbyAccountService::Answer> answers;
};

const char kKey[] = "lobby-key-of-the-test-0123";

class LobbyServerTest : public ::testing::Test {
 protected:
  LobbyServerTest()
      : server_(Config(), &transport_, [this](const char* line) { log_.push_back(line); }, &accounts_) {}
  ~LobbyServerTest() override {
    if (HasFailure())
      for (const std::string& l : log_) printf("server> %s\n", l.c_str());
  }
  LobbyServerConfig Config() {
    LobbyServerConfig c;
    c.programs.push_back(LobbyProgram{"FernhollowHearts", 2820});
    c.news = "Welcome to the lobby";
    c.notice_kind = 2;
    c.notice[0] = "Tonight's tournament";
    c.notice[1] = "Notice";
    c.join_seconds = 20;
    c.ticket_key = kKey;
    c.unix_clock = [this] { return unix_now_; };
    return c;
  }
  // A player's connection: GUID n, address 127.0.0.1 (or the one the test
  // gives it in addresses_), port 3000 + n.
  void Connect(std::uint64_t n) {
    MpNetSystemAddress a;
    a.FromString(addresses_.count(n) ? addresses_[n].c_str() : "127.0.0.1");
    a.SetPortHostOrder(static_cast<std::uint16_t>(3000 + n));
    server_.OnConnected(G(n), a, now_);
  }
  void Deliver(std::uint64_t n, std::string message) {
    message[0] = static_cast<char>(static_cast<unsigned char>(message[0]) + MPS_WIRE_OFFSET);
    MpNetSystemAddress a;
    server_.OnMessage(G(n), a, reinterpret_cast<const unsigned char*>(message.data()), message.size(), now_);
  }
  FhsLoginV6Msg LoginOf(std::uint64_t n, const char* name, const char* room = "Oak", unsigned char game_type = 10) {
    char guid[32];
    G(n).ToString(guid, sizeof(guid));
    MpsLoginV6Fields f;
    f.game_type = game_type;
    f.program_name = "Fernhollow Hearts";
    f.network_program_name = "FernhollowHearts";
    f.platform = 'M';
    f.version = 2.82f;
    f.user_id = static_cast<MpUserID>(100 + n);
    f.user_name = name;
    f.room = room;
    f.country_code = "GB";
    f.port = 2996;
    f.lan_ip = "192.168.1.2";
    f.verified = 1;
    f.guid = guid;
    f.system_address = "127.0.0.1";
    MpsBuildLoginV6(f, &m_);
    return m_;
  }
  FhsLoginTicketMsg TicketText(const std::string& text) {
    FhsLoginTicketMsg t;
    memset(&t, 0, sizeof(t));
    t.number = FHS_LOGIN_TICKET;
    MpsWriteText(t.ticket, text.c_str());
    return t;
  }
  // A ticket as the web service signs it, valid for 120 s from unix_now_
  // (moved by seconds), with a new nonce.
  std::string Signed(const char* name, std::int64_t account, bool verified = true, double seconds = 0,
                     const char* key = kKey) {
    LobbyTicket t;
    t.account_id = account;
    t.expires = static_cast<std::int64_t>(unix_now_ + seconds) + kLobbyTicketSeconds;
    t.verified = verified;
    char nonce[17];
    snprintf(nonce, sizeof(nonce), "%016llx", static_cast<unsigned long long>(++nonces_));
    t.nonce = nonce;
    t.name = name;
    return LobbyMakeTicket(key, t);
  }
  FhsLoginTicketMsg TicketOf(const char* name, std::int64_t account, bool verified = true) {
    return TicketText(Signed(name, account, verified));
  }
  // Connects and logs player n in; answers the table id it was given. In
  // an online room (game types 2 to 4) the login carries the ticket of the
  // account of the name (account 1000 + n).
  EngUInt16 LogIn(std::uint64_t n, const char* name, const char* room = "Oak", unsigned char game_type = 10) {
    Connect(n);
    if (game_type != 10) Deliver(n, Bytes(TicketOf(name, static_cast<std::int64_t>(1000 + n))));
    Deliver(n, Bytes(LoginOf(n, name, room, game_type)));
    auto accepted = transport_.Take(G(n), FHS_LOGIN_ACCEPTED);
    EXPECT_EQ(accepted.size(), 1u) << name;
    if (accepted.empty()) return 0;
    FhsLoginAcceptedMsg h;
    memcpy(&h, accepted[0].data(), sizeof(h));
    tables_[n] = h.table_id.Get();
    return h.table_id.Get();
  }
  FhsChatTextMsg Chat(std::uint64_t n, const char* text) {
    FhsChatTextMsg m;
    memset(&m, 0, sizeof(m));
    m.number = FHS_CHAT_TEXT;
    m.table_id.Set(tables_[n]);
    m.user_id.Set(static_cast<MpUserID>(100 + n));
    MpsWriteText(m.text, text);
    return m;
  }
  FhsLobbyCreateGameMsg GameMsg(unsigned char number, std::uint64_t n, const char* name) {
    FhsLobbyCreateGameMsg m;
    memset(&m, 0, sizeof(m));
    m.number = number;
    m.user_id.Set(static_cast<MpUserID>(100 + n));
    m.table_id.Set(tables_[n]);
    MpsWriteText(m.name, name);
    return m;
  }
  std::string Update(std::uint64_t creator, const char* name, const std::vector<std::uint64_t>& players) {
    FhsLobbyUpdateGameHeader h;
    memset(&h, 0, sizeof(h));
    h.number = FHS_LOBBY_UPDATE_GAME;
    MpsWriteText(h.name, name);
    h.kind = 'W';
    h.num_players.Set(static_cast<EngUInt16>(players.size() + 1));
    std::string m = Bytes(h);
    std::vector<std::uint64_t> all = {creator};
    all.insert(all.end(), players.begin(), players.end());
    for (std::uint64_t p : all) {
      FhsLobbyGamePlayerRecord r;
      r.table_id.Set(tables_[p]);
      r.user_id.Set(static_cast<MpUserID>(100 + p));
      r.status = 3;
      r.unused = 0;
      m += Bytes(r);
    }
    return m;
  }
  // A message of player n that carries nothing but its ids.
  template <typename M>
  M IdsOnly(unsigned char number, std::uint64_t n) {
    M m;
    m.number = number;
    m.zero = 0;
    m.table_id.Set(tables_[n]);
    m.user_id.Set(static_cast<MpUserID>(100 + n));
    return m;
  }
  // The games list as player n gets it: entry names and player counts.
  std::vector<std::pair<std::string, int>> Games(std::uint64_t n) {
    Deliver(n, Bytes(IdsOnly<FhsLobbyGetGamesListMsg>(FHS_LOBBY_GET_GAMES_LIST, n)));
    auto lists = transport_.Take(G(n), FHS_LOBBY_GAMES_LIST);
    std::vector<std::pair<std::string, int>> out;
    if (lists.size() != 1) return out;
    const std::string& l = lists[0];
    size_t at = 4;
    const int count = (static_cast<unsigned char>(l[2]) << 8) | static_cast<unsigned char>(l[3]);
    for (int i = 0; i < count && at + sizeof(FhsLobbyGameEntryHeader) <= l.size(); i++) {
      FhsLobbyGameEntryHeader e;
      memcpy(&e, l.data() + at, sizeof(e));
      char name[MPS_GAME_NAME_SIZE];
      MpsReadText(name, e.name);
      out.push_back({name, e.num_players.Get()});
      at += sizeof(e) + e.num_players.Get() * sizeof(FhsLobbyGamePlayerRecord);
    }
    EXPECT_EQ(at, l.size());
    return out;
  }

  // The names of the players a message (PLAYER_JOINED) tells of.
  static std::string NameOf(const std::string& record) {
    FhsPlayerRecord r;
    if (record.size() != sizeof(r)) return "";
    memcpy(&r, record.data(), sizeof(r));
    char name[MPS_NAME_SIZE];
    MpsReadText(name, r.name);
    return name;
  }
  FhsLobbyJoinForwardMsg Forward(std::uint64_t from, std::uint64_t to) {
    FhsLobbyJoinForwardMsg f;
    memset(&f, 0, sizeof(f));
    f.number = FHS_LOBBY_JOIN_FORWARD_V6;
    f.sender_table_id.Set(tables_[from]);
    f.sender_user_id.Set(static_cast<MpUserID>(100 + from));
    f.target_table_id.Set(tables_[to]);
    f.target_user_id.Set(static_cast<MpUserID>(100 + to));
    return f;
  }
  FhsLobbyJoinResultMsg Result(std::uint64_t from, std::uint64_t to, unsigned char result) {
    FhsLobbyJoinResultMsg r;
    memset(&r, 0, sizeof(r));
    r.number = FHS_LOBBY_JOIN_RESULT;
    r.target_user_id.Set(static_cast<MpUserID>(100 + to));
    r.target_table_id.Set(tables_[to]);
    r.sender_user_id.Set(static_cast<MpUserID>(100 + from));
    r.sender_table_id.Set(tables_[from]);
    r.result = result;
    return r;
  }
  FhsLobbyJoinRequestMsg Invitation(std::uint64_t from, std::uint64_t to) {
    FhsLobbyJoinRequestMsg m;
    m.number = FHS_LOBBY_JOIN_REQUEST;
    m.from_host = 1;
    m.sender_user_id.Set(static_cast<MpUserID>(100 + from));
    m.sender_table_id.Set(tables_[from]);
    m.target_user_id.Set(static_cast<MpUserID>(100 + to));
    m.target_table_id.Set(tables_[to]);
    return m;
  }
  // The creator's update of its game with the players given and their statuses.
  std::string UpdateWith(std::uint64_t creator, const char* name,
                         const std::vector<std::pair<std::uint64_t, unsigned char>>& players) {
    std::string m = Update(creator, name, {});
    m[34] = 0;
    m[35] = static_cast<char>(players.size() + 1);
    for (const auto& p : players) {
      FhsLobbyGamePlayerRecord r;
      r.table_id.Set(tables_[p.first]);
      r.user_id.Set(static_cast<MpUserID>(100 + p.first));
      r.status = p.second;
      r.unused = 0;
      m += Bytes(r);
    }
    return m;
  }
  std::string GameStarted(const char* game, const std::vector<std::string>& names) {
    FhsLobbyGameStartedHeader h;
    memset(&h, 0, sizeof(h));
    h.number = FHS_LOBBY_GAME_STARTED;
    h.count = static_cast<unsigned char>(names.size());
    MpsWriteText(h.name, game);
    std::string m = Bytes(h);
    for (const std::string& n : names) {
      char slot[MPS_NAME_SIZE];
      MpsWriteText(slot, n.c_str());
      m.append(slot, sizeof(slot));
    }
    return m;
  }
  size_t LogLinesWith(const std::string& text) const {
    size_t n = 0;
    for (const std::string& l : log_) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  double now_ = 1000;
  double unix_now_ = 1.8e9;
  std::uint64_t nonces_ = 0;
  RecordingTransport transport_;
  StandInAccounts accounts_;
  std::vector<std::string> log_;
  LobbyServer server_;
  FhsLoginV6Msg m_;
  std::map<std::uint64_t, EngUInt16> tables_;
  std::map<std::uint64_t, std::string> addresses_;
};

TEST_F(LobbyServerTest, AcceptedLoginCarriesItsIdsNewsAndNoticeAndIsSeenByItsScope) {
  const EngUInt16 a = LogIn(1, "Rowan");
  ASSERT_NE(a, 0);
  Connect(2);
  Deliver(2, Bytes(LoginOf(2, "Ash")));
  auto accepted = transport_.Take(G(2), FHS_LOGIN_ACCEPTED);
  ASSERT_EQ(accepted.size(), 1u);
  MpsLoginAccepted read;
  ASSERT_TRUE(MpsReadLoginAccepted(reinterpret_cast<const unsigned char*>(accepted[0].data()), accepted[0].size(),
                                   &read));
  EXPECT_NE(read.table_id, a);
  EXPECT_EQ(read.user_id, 102);
  EXPECT_STREQ(read.news, "Welcome to the lobby");
  ASSERT_TRUE(read.has_notice);
  EXPECT_EQ(read.notice_kind, 2);
  EXPECT_STREQ(read.notice[0], "Tonight's tournament");
  EXPECT_STREQ(read.notice[1], "Notice");

  // The first player hears of the second, with none of its addresses (they
  // go only to the players of a join it is part of) and no verified flag of
  // the login's own saying.
  auto joined = transport_.Take(G(1), FHS_PLAYER_JOINED);
  ASSERT_EQ(joined.size(), 1u);
  FhsPlayerRecord r;
  ASSERT_EQ(joined[0].size(), sizeof(r));
  memcpy(&r, joined[0].data(), sizeof(r));
  char text[64];
  EXPECT_STREQ((MpsReadText(text, r.name), text), "Ash");
  for (const char* address : {r.net_ip, r.external_public_ip, r.local_public_ip, r.lan_ip, r.stun_ip})
    EXPECT_STREQ(address, "");
  EXPECT_STREQ(r.system_address, "");
  EXPECT_EQ(r.net_port.Get() + r.lan_port.Get() + r.stun_port.Get() + r.system_port.Get(), 0);
  EXPECT_EQ(r.verified, 0);

  // A login in another room is another scope: nobody here hears of it.
  LogIn(3, "Birch", "Elm");
  EXPECT_TRUE(transport_.Take(G(1), FHS_PLAYER_JOINED).empty());

  // The players list names the scope's players, the asker included.
  FhsListV6Msg list;
  memset(&list, 0, sizeof(list));
  list.number = FHS_LIST_V6;
  MpsWriteText(list.program_name, "FernhollowHearts");
  MpsWriteText(list.room, "Oak");
  list.game_type = 10;
  Deliver(1, Bytes(list));
  auto lists = transport_.Take(G(1), FHS_LIST_RESPONSE_V3TO6);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].size(), sizeof(FhsListResponseHeader) + 2 * sizeof(FhsPlayerRecord));
}

TEST_F(LobbyServerTest, LoginsAreRejectedWithTheirReason) {
  LogIn(1, "Rowan");
  struct Case {
    const char* what;
    std::function<void(FhsLoginV6Msg&)> change;
    int reason;
  } cases[] = {
      {"an unknown game", [](FhsLoginV6Msg& m) { MpsWriteText(m.network_program_name, "OtherGame"); }, 1},
      {"an old version", [](FhsLoginV6Msg& m) { m.version.Set(2810); }, 2},
      {"a name without its terminator", [](FhsLoginV6Msg& m) { memset(m.user_name, 'a', sizeof(m.user_name)); }, 3},
      {"a GUID not the sender's", [](FhsLoginV6Msg& m) { MpsWriteText(m.guid, "77"); }, 3},
      {"the server's own user id", [](FhsLoginV6Msg& m) { m.user_id.Set(MPS_SERVER_USER_ID); }, 3},
      {"a game type not played", [](FhsLoginV6Msg& m) { m.game_type = 7; }, 3},
      {"a name already logged in", [](FhsLoginV6Msg& m) { MpsWriteText(m.user_name, "ROWAN"); }, 4},
  };
  std::uint64_t n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Connect(n);
    FhsLoginV6Msg m = LoginOf(n, "Someone");
    c.change(m);
    Deliver(n, Bytes(m));
    EXPECT_TRUE(transport_.Take(G(n), FHS_LOGIN_ACCEPTED).empty());
    auto rejected = transport_.Take(G(n), FHS_LOGIN_REJECTED);
    ASSERT_EQ(rejected.size(), 1u);
    ASSERT_EQ(rejected[0].size(), 142u);
    FhsLoginRejectedMsg r;
    memcpy(&r, rejected[0].data(), sizeof(r));
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(r.user_id.Get(), m.user_id.Get());
    EXPECT_EQ(c.reason == 3, r.text[0] != 0);
    EXPECT_TRUE(MpsTextIsTerminated(r.text, sizeof(r.text)));
    n++;
  }
  // A LOGIN_V6 of the wrong size gets no answer at all, and nothing else
  // is taken before a login.
  Connect(n);
  std::string shortened = Bytes(LoginOf(n, "Short")).substr(0, 400);
  Deliver(n, shortened);
  Deliver(n, Bytes(Chat(n, "hello")));
  for (const Sent& s : transport_.sent) EXPECT_NE(s.to, G(n));
  EXPECT_EQ(server_.NumLogins(), 1);
}

TEST_F(LobbyServerTest, KeepAlivesFlowAndASilentLoginIsLoggedOutAfter35Seconds) {
  LogIn(1, "Rowan");
  LogIn(2, "Ash");
  transport_.sent.clear();
  now_ += 10;
  server_.Tick(now_);
  auto keep = transport_.Take(G(1), FHS_KEEP_ALIVE);
  ASSERT_EQ(keep.size(), 1u);
  FhsKeepAliveMsg k;
  memcpy(&k, keep[0].data(), sizeof(k));
  EXPECT_EQ(k.table_id.Get(), tables_[1]);
  EXPECT_EQ(k.user_id.Get(), 101);
  // Player 2 answers its keep-alives, player 1 stays silent.
  for (int i = 0; i < 2; i++) {
    FhsKeepAliveMsg answer;
    answer.number = FHS_KEEP_ALIVE;
    answer.zero = 0;
    answer.table_id.Set(tables_[2]);
    answer.user_id.Set(102);
    Deliver(2, Bytes(answer));
    now_ += 10;
    server_.Tick(now_);
  }
  EXPECT_EQ(server_.NumLogins(), 2);  // 30 s
  now_ += 4.9;
  server_.Tick(now_);
  EXPECT_EQ(server_.NumLogins(), 2);
  now_ += 0.2;
  server_.Tick(now_);
  EXPECT_EQ(server_.NumLogins(), 1);
  EXPECT_EQ(transport_.Take(G(1), FHS_LOGOUT_V3_TO_V6).size(), 1u);
  ASSERT_EQ(transport_.closed.size(), 1u);
  EXPECT_EQ(transport_.closed[0], G(1));
  auto left = transport_.Take(G(2), FHS_PLAYER_LEFT);
  ASSERT_EQ(left.size(), 1u);
  FhsPlayerLeftMsg l;
  memcpy(&l, left[0].data(), sizeof(l));
  EXPECT_EQ(l.table_id.Get(), tables_[1]);
  EXPECT_EQ(l.user_id.Get(), 101);
}

// A login that ends leaves its connection the login deadline again; one
// that logs in again on the same connection has its keep-alives from then.
TEST_F(LobbyServerTest, AConnectionThatLogsOutHasItsDeadlineAndOneThatLogsInAgainItsKeepAlives) {
  LogIn(1, "Rowan");
  LogIn(2, "Ash");
  for (std::uint64_t n : {1, 2}) Deliver(n, Bytes(IdsOnly<FhsLogoutMsg>(FHS_LOGOUT_V3_TO_V6, n)));
  ASSERT_EQ(server_.NumLogins(), 0);
  const double logged_out = now_;
  now_ += 1;
  Deliver(2, Bytes(LoginOf(2, "Ash")));
  ASSERT_EQ(server_.NumLogins(), 1);
  transport_.sent.clear();
  double first_keep_alive = -1, closed = -1;
  for (int tick = 1; tick <= 62; tick++) {
    now_ = logged_out + 1 + tick * 0.5;
    server_.Tick(now_);
    if (first_keep_alive < 0 && !transport_.Take(G(2), FHS_KEEP_ALIVE).empty()) first_keep_alive = now_ - logged_out;
    if (closed < 0 && !transport_.closed.empty()) closed = now_ - logged_out;
  }
  EXPECT_GE(first_keep_alive, 6.0);
  EXPECT_LE(first_keep_alive, 11.5);
  EXPECT_GE(closed, 30.0);
  EXPECT_LE(closed, 30.5);
  ASSERT_EQ(transport_.closed.size(), 1u);
  EXPECT_EQ(transport_.closed[0], G(1));
  EXPECT_EQ(server_.NumLogins(), 1);
}

// Logins that came together have their keep-alives spread over the second
// half of the interval, and keep them spread, so that their answers do not
// all come at one moment; keep-alives that are all due at once (after a
// stall) go out 64 a tick.
TEST_F(LobbyServerTest, TheKeepAlivesOfLoginsThatCameTogetherAreSpread) {
  for (std::uint64_t n = 1; n <= 150; n++) {
    addresses_[n] = "127.0." + std::to_string(n % 5) + ".1";
    LogIn(n, ("P" + std::to_string(n)).c_str(), ("Room" + std::to_string(n % 3)).c_str());
  }
  transport_.sent.clear();
  auto keep_alives = [&] {
    size_t n = 0;
    for (const Sent& m : transport_.sent) n += static_cast<unsigned char>(m.data[0]) == FHS_KEEP_ALIVE;
    transport_.sent.clear();
    return n;
  };
  const double start = now_;
  size_t first_half = 0, second_half = 0, most = 0, next_interval = 0;
  for (int tick = 1; tick <= 2000; tick++) {
    now_ = start + tick * 0.01;
    server_.Tick(now_);
    const size_t n = keep_alives();
    most = std::max(most, n);
    (tick <= 500 ? first_half : tick <= 1000 ? second_half : next_interval) += n;
  }
  EXPECT_EQ(first_half, 0u);
  EXPECT_EQ(second_half, 150u);
  EXPECT_EQ(next_interval, 150u);
  EXPECT_LE(most, 2u);
  std::vector<size_t> per_tick;
  now_ = start + 34;  // every one due, none silent for 35 s yet
  for (int tick = 0; tick < 4; tick++) {
    server_.Tick(now_);
    per_tick.push_back(keep_alives());
    now_ += 0.01;
  }
  EXPECT_EQ(per_tick, (std::vector<size_t>{64, 64, 22, 0}));
}

// One address holds a few dozen connections, logged in or not: the next is
// closed at once, while another address connects. A connection that does
// not log in is closed after its deadline, however often it sends what the
// server refuses (a KEEP_ALIVE before any login), and a login heard only in
// refused messages is silent. Then 32 players of the address all log in.
TEST_F(LobbyServerTest, OneAddressCannotHoardTheConnections) {
  for (std::uint64_t n = 1; n <= 48; n++) Connect(n);
  EXPECT_EQ(server_.NumConnections(), 48);
  Connect(49);
  EXPECT_EQ(server_.NumConnections(), 48);
  ASSERT_EQ(transport_.closed.size(), 1u);
  EXPECT_EQ(transport_.closed[0], G(49));
  addresses_[50] = addresses_[51] = "127.0.0.2";
  LogIn(50, "Rowan");
  LogIn(51, "Ash");
  EXPECT_EQ(server_.NumConnections(), 50);
  auto keep_alive = [](EngUInt16 table_id, MpUserID user_id) {
    FhsKeepAliveMsg k;
    k.number = FHS_KEEP_ALIVE;
    k.zero = 0;
    k.table_id.Set(table_id);
    k.user_id.Set(user_id);
    return Bytes(k);
  };
  for (int second = 0; second < 40; second++) {
    now_ += 1;
    if (second % 20 == 0)
      for (std::uint64_t n = 1; n <= 48; n++) Deliver(n, keep_alive(1, 101));
    if (second % 10 == 0) {
      Deliver(50, keep_alive(tables_[50], 150));
      Deliver(51, keep_alive(static_cast<EngUInt16>(tables_[51] + 1), 151));  // not its own ids
    }
    server_.Tick(now_);
  }
  EXPECT_EQ(server_.NumConnections(), 1) << "only Rowan's";
  EXPECT_EQ(server_.NumLogins(), 1);
  EXPECT_EQ(transport_.Take(G(51), FHS_LOGOUT_V3_TO_V6).size(), 1u);
  EXPECT_LE(LogLinesWith("no login within"), 20u);
  for (std::uint64_t n = 100; n < 132; n++) LogIn(n, ("Neighbour" + std::to_string(n)).c_str());
  EXPECT_EQ(server_.NumLogins(), 33);
}

// A ticket serves one login, also after a restart of the server: the
// tickets used are kept in a file until they expire. A torn last line (a
// write the program did not finish) costs nothing else.
TEST_F(LobbyServerTest, AUsedTicketIsRefusedAfterARestart) {
  TempDir dir;
  const std::string path = dir / "used";
  const std::string ticket = Signed("Rowan", 1001);
  auto log_in = [&](LobbyServer& server, std::uint64_t n, const std::string& text) {
    MpNetSystemAddress a;
    a.FromString("127.0.0.1");
    a.SetPortHostOrder(static_cast<std::uint16_t>(3000 + n));
    server.OnConnected(G(n), a, now_);
    for (std::string m : {Bytes(TicketText(text)), Bytes(LoginOf(n, "Rowan", "", 2))}) {
      m[0] = static_cast<char>(static_cast<unsigned char>(m[0]) + MPS_WIRE_OFFSET);
      server.OnMessage(G(n), a, reinterpret_cast<const unsigned char*>(m.data()), m.size(), now_);
    }
    server.OnDisconnected(G(n), "gone", now_);
    return transport_.Take(G(n), FHS_LOGIN_ACCEPTED).size() == 1;
  };
  std::string why;
  {
    LobbyUsedTickets used;
    ASSERT_TRUE(used.Open(path, unix_now_, &why)) << why;
    LobbyServerConfig config = Config();
    config.used_tickets = &used;
    LobbyServer first(config, &transport_, nullptr, nullptr);
    EXPECT_TRUE(log_in(first, 1, ticket));
    EXPECT_FALSE(log_in(first, 2, ticket));
  }
  WriteFileBytes(path, ReadFileBytes(path) + "0123456789ab");
  unix_now_ += 60;
  {
    LobbyUsedTickets used;
    ASSERT_TRUE(used.Open(path, unix_now_, &why)) << why;
    LobbyServerConfig config = Config();
    config.used_tickets = &used;
    LobbyServer second(config, &transport_, nullptr, nullptr);
    EXPECT_FALSE(log_in(second, 3, ticket)) << "taken before the restart";
    EXPECT_TRUE(log_in(second, 4, Signed("Rowan", 1001)));
    EXPECT_EQ(used.Size(), 2u);
  }
  // Expired, they are left out of the file at the next start.
  unix_now_ += kLobbyTicketSeconds + kLobbyTicketSkewSeconds + 1;
  LobbyUsedTickets used;
  ASSERT_TRUE(used.Open(path, unix_now_, &why)) << why;
  EXPECT_EQ(used.Size(), 0u);
  EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(LobbyServerTest, ChatReachesTheScopeOnlyFromItsRealSender) {
  LogIn(1, "Rowan");
  LogIn(2, "Ash");
  LogIn(3, "Birch", "Elm");
  transport_.sent.clear();
  Deliver(1, Bytes(Chat(1, "hello")));
  EXPECT_EQ(transport_.Take(G(1), FHS_CHAT_TEXT).size(), 1u);  // the sender's echo
  auto got = transport_.Take(G(2), FHS_CHAT_TEXT);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Bytes(Chat(1, "hello")));
  EXPECT_TRUE(transport_.Take(G(3), FHS_CHAT_TEXT).empty());

  // Refused: another's ids, the server's own id, a text without its end, a
  // wrong size. Nothing reaches anyone.
  FhsChatTextMsg forged = Chat(1, "I am Ash");
  forged.table_id.Set(tables_[2]);
  forged.user_id.Set(102);
  FhsChatTextMsg system = Chat(1, "I am the server");
  system.user_id.Set(MPS_SERVER_USER_ID);
  FhsChatTextMsg endless = Chat(1, "");
  memset(endless.text, 'x', sizeof(endless.text));
  for (const std::string& m : {Bytes(forged), Bytes(system), Bytes(endless), Bytes(Chat(1, "hi")).substr(0, 20)})
    Deliver(1, m);
  EXPECT_TRUE(transport_.sent.empty());
}

TEST_F(LobbyServerTest, OnlyAGamesCreatorUpdatesOrEndsItAndOnlyItsScopeSeesIt) {
  LogIn(1, "Rowan");
  LogIn(2, "Ash");
  LogIn(3, "Birch", "Elm");
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 1, "Rowan's table")));
  auto result = transport_.Take(G(1), FHS_LOBBY_CREATE_GAME_RESULT);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0], std::string("\x53\x01", 2));
  EXPECT_EQ(transport_.Take(G(2), FHS_LOBBY_GAMES_UPDATED).size(), 1u);
  EXPECT_TRUE(transport_.Take(G(3), FHS_LOBBY_GAMES_UPDATED).empty());
  EXPECT_EQ(Games(2), (std::vector<std::pair<std::string, int>>{{"Rowan's table", 1}}));
  EXPECT_TRUE(Games(3).empty());

  // A second game of the same creator is refused.
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 1, "Second")));
  EXPECT_EQ(transport_.Take(G(1), FHS_LOBBY_CREATE_GAME_RESULT)[0][1], FHS_CREATE_GAME_REFUSED);

  // Ash cannot update or end Rowan's game, by name or with Rowan's ids.
  transport_.sent.clear();
  Deliver(2, Update(1, "Rowan's table", {2}));
  Deliver(2, Bytes(GameMsg(FHS_LOBBY_END_GAME, 2, "Rowan's table")));
  FhsLobbyEndGameMsg forged = GameMsg(FHS_LOBBY_END_GAME, 1, "Rowan's table");
  Deliver(2, Bytes(forged));
  EXPECT_TRUE(transport_.sent.empty());
  EXPECT_EQ(Games(2), (std::vector<std::pair<std::string, int>>{{"Rowan's table", 1}}));

  // The creator's update adds Ash; a player from another scope is left out.
  Deliver(1, Update(1, "Rowan's table", {2, 3}));
  EXPECT_EQ(Games(2), (std::vector<std::pair<std::string, int>>{{"Rowan's table", 2}}));
  // A count that disagrees with the size is refused.
  std::string bad = Update(1, "Rowan's table", {2});
  bad[35] = 5;
  transport_.sent.clear();
  Deliver(1, bad);
  EXPECT_TRUE(transport_.sent.empty());

  // Ash leaving takes him out of the game; Rowan leaving ends it.
  FhsLogoutMsg out;
  out.number = FHS_LOGOUT_V3_TO_V6;
  out.zero = 0;
  out.table_id.Set(0);
  out.user_id.Set(102);
  Deliver(2, Bytes(out));
  LogIn(4, "Cedar");
  EXPECT_EQ(Games(4), (std::vector<std::pair<std::string, int>>{{"Rowan's table", 1}}));
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_END_GAME, 1, "Rowan's table")));
  EXPECT_TRUE(Games(4).empty());
}

TEST_F(LobbyServerTest, JoinsAreRelayedOnlyWithinTheScopeAndForTheirHost) {
  LogIn(1, "Rowan");
  LogIn(2, "Ash");
  LogIn(3, "Birch", "Elm");
  auto request = [&](std::uint64_t from, std::uint64_t to, unsigned char from_host) {
    FhsLobbyJoinRequestMsg m;
    m.number = FHS_LOBBY_JOIN_REQUEST;
    m.from_host = from_host;
    m.sender_user_id.Set(static_cast<MpUserID>(100 + from));
    m.sender_table_id.Set(tables_[from]);
    m.target_user_id.Set(static_cast<MpUserID>(100 + to));
    m.target_table_id.Set(tables_[to]);
    return Bytes(m);
  };
  // Without a game, no invitation goes out; with one, it does.
  transport_.sent.clear();
  Deliver(1, request(1, 2, 1));
  EXPECT_TRUE(transport_.sent.empty());
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 1, "Table")));
  transport_.sent.clear();
  Deliver(1, request(1, 2, 1));
  EXPECT_EQ(transport_.Take(G(2), FHS_LOBBY_JOIN_REQUEST).size(), 1u);
  // Another scope's player is not reachable.
  Deliver(1, request(1, 3, 1));
  EXPECT_TRUE(transport_.sent.empty());

  // Ash answers; then asks for Rowan's addresses and gets PEER_JOIN_V6
  // with his own ids and the address the server saw.
  FhsLobbyJoinResultMsg r;
  memset(&r, 0, sizeof(r));
  r.number = FHS_LOBBY_JOIN_RESULT;
  r.target_user_id.Set(101);
  r.target_table_id.Set(tables_[1]);
  r.sender_user_id.Set(102);
  r.sender_table_id.Set(tables_[2]);
  r.result = 1;
  Deliver(2, Bytes(r));
  EXPECT_EQ(transport_.Take(G(1), FHS_LOBBY_JOIN_RESULT).size(), 1u);
  FhsLobbyJoinForwardMsg f;
  memset(&f, 0, sizeof(f));
  f.number = FHS_LOBBY_JOIN_FORWARD_V6;
  f.sender_table_id.Set(tables_[2]);
  f.sender_user_id.Set(102);
  f.target_table_id.Set(tables_[1]);
  f.target_user_id.Set(101);
  Deliver(2, Bytes(f));
  auto peer = transport_.Take(G(1), FHS_PEER_JOIN_V6);
  ASSERT_EQ(peer.size(), 1u);
  FhsPeerJoinMsg p;
  ASSERT_EQ(peer[0].size(), sizeof(p));
  memcpy(&p, peer[0].data(), sizeof(p));
  EXPECT_EQ(p.sender_table_id.Get(), tables_[2]);
  EXPECT_EQ(p.sender_user_id.Get(), 102);
  EXPECT_STREQ(p.net_ip, "127.0.0.1");
  EXPECT_EQ(p.net_port.Get(), 3002);
  EXPECT_STREQ(p.lan_ip, "192.168.1.2");
  EXPECT_EQ(p.lan_port.Get(), 2996);
  // Forged sender ids are refused.
  f.sender_table_id.Set(tables_[1]);
  f.sender_user_id.Set(101);
  Deliver(2, Bytes(f));
  EXPECT_TRUE(transport_.sent.empty());
}

TEST_F(LobbyServerTest, NamesLoseTheirSpacesAndCannotPassForAnOnlinePlayers) {
  LogIn(1, "Victim");
  struct Case {
    const char* name;
    int reason;  // 0: accepted
  } cases[] = {
      {"Victim ", 4},          {" Victim", 4},      {"V\xED" "ctim", 4},   {"VICTIM", 4},     {"Vic tim", 4},
      {"Vi\xAD" "ctim", 3},       {"Vic\xA0tim", 3},   {"Victim\x85", 3},  {"   ", 3},         {"Vict\x7Fim", 3},
      // Look-alikes: letters and digits that read alike, punctuation and
      // the spacing marks of Latin-1 (acute, diaeresis, middle dot).
      {"Victirn", 4},          {"Vict1m", 4},       {"V1CT1M", 4},         {"Victim.", 4},    {"Victim!!", 4},
      {"Vic\xB4tim", 4},       {"Vi\xA8" "ctim", 4},  {"Vic\xB7tim", 4},     {"VlCTlM", 4},     {"Vict|m", 4},
      {"  Ash  ", 0},          {"\xC6sc", 0},       {"Victor", 0},         {"Vic", 0},
  };
  std::uint64_t n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(n);
    Deliver(n, Bytes(LoginOf(n, c.name)));
    auto rejected = transport_.Take(G(n), FHS_LOGIN_REJECTED);
    if (c.reason) {
      ASSERT_EQ(rejected.size(), 1u);
      EXPECT_EQ(rejected[0][4], c.reason);
      EXPECT_TRUE(transport_.Take(G(n), FHS_LOGIN_ACCEPTED).empty());
    } else {
      EXPECT_TRUE(rejected.empty());
      EXPECT_EQ(transport_.Take(G(n), FHS_LOGIN_ACCEPTED).size(), 1u);
    }
    n++;
  }
  // The name the others see has lost its spaces.
  auto joined = transport_.Take(G(1), FHS_PLAYER_JOINED);
  ASSERT_EQ(joined.size(), 4u);
  EXPECT_EQ(NameOf(joined[0]), "Ash");
  // A name folding to another's with its accents is taken too ("AEsc").
  Connect(40);
  Deliver(40, Bytes(LoginOf(40, "aesc")));
  EXPECT_EQ(transport_.Take(G(40), FHS_LOGIN_REJECTED).size(), 1u);
  // Once its login has gone, the name is free again in any of its forms.
  server_.OnDisconnected(G(1), "gone", now_);
  Connect(41);
  Deliver(41, Bytes(LoginOf(41, "V1CT1M")));
  EXPECT_EQ(transport_.Take(G(41), FHS_LOGIN_ACCEPTED).size(), 1u);
  Connect(42);
  Deliver(42, Bytes(LoginOf(42, "Victim")));
  EXPECT_EQ(transport_.Take(G(42), FHS_LOGIN_REJECTED).size(), 1u);
}

TEST_F(LobbyServerTest, LoginsTakeAnAccountsNameOnlyWithItsSignedTicketAndAskTheWebServiceNothing) {
  // An online login takes the account's name as stored, at once.
  Connect(1);
  Deliver(1, Bytes(TicketOf("Rowan", 77)));
  Deliver(1, Bytes(LoginOf(1, "rowan", "", 2)));
  ASSERT_EQ(transport_.Take(G(1), FHS_LOGIN_ACCEPTED).size(), 1u);
  LogIn(3, "Ash", "", 2);
  auto joined = transport_.Take(G(1), FHS_PLAYER_JOINED);
  ASSERT_EQ(joined.size(), 1u);
  FhsPlayerRecord r;
  memcpy(&r, joined[0].data(), sizeof(r));
  EXPECT_EQ(r.verified, 1);
  FhsListV6Msg list;
  memset(&list, 0, sizeof(list));
  list.number = FHS_LIST_V6;
  MpsWriteText(list.program_name, "FernhollowHearts");
  list.game_type = 2;
  Deliver(3, Bytes(list));
  auto lists = transport_.Take(G(3), FHS_LIST_RESPONSE_V3TO6);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(NameOf(lists[0].substr(sizeof(FhsListResponseHeader), sizeof(FhsPlayerRecord))), "Rowan");

  // Refusals, each answered at once and none a question to the web service:
  // no ticket, one made up, one signed with another key, one that expired,
  // one valid too far ahead, one used before, and another account's name.
  const std::string used = Signed("Birch", 90);
  Connect(9);
  Deliver(9, Bytes(TicketText(used)));
  Deliver(9, Bytes(LoginOf(9, "Birch", "", 3)));
  ASSERT_EQ(transport_.Take(G(9), FHS_LOGIN_ACCEPTED).size(), 1u);
  server_.OnDisconnected(G(9), "gone", now_);
  std::string forged = Signed("Birch", 90);
  forged[forged.size() - 1] = forged.back() == '0' ? '1' : '0';
  const char* kTicketText = "Your account could not be checked. Please sign in again.";
  struct Case {
    const char* what;
    std::string ticket;  // "": none
    const char* text;
  } cases[] = {
      {"no ticket", "", kTicketText},
      {"a made-up ticket", "1.5.1800000100.1.0123456789abcdef.4269726368." + std::string(64, 'a'), kTicketText},
      {"a changed signature", forged, kTicketText},
      {"another key", Signed("Birch", 90, true, 0, "another-key-another-key"), kTicketText},
      {"expired", Signed("Birch", 90, true, -kLobbyTicketSeconds - 60), kTicketText},
      {"valid too far ahead", Signed("Birch", 90, true, 3600), kTicketText},
      {"used before", used, kTicketText},
      {"another account's name", Signed("Cedar", 91), "This name does not belong to your account."},
  };
  std::uint64_t n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Connect(n);
    if (!c.ticket.empty()) Deliver(n, Bytes(TicketText(c.ticket)));
    Deliver(n, Bytes(LoginOf(n, "Birch", "", 3)));
    auto rejected = transport_.Take(G(n), FHS_LOGIN_REJECTED);
    ASSERT_EQ(rejected.size(), 1u);
    FhsLoginRejectedMsg m;
    memcpy(&m, rejected[0].data(), sizeof(m));
    EXPECT_EQ(m.reason, FHS_REJECT_TEXT);
    EXPECT_STREQ(m.text, c.text);
    // The connection may try again, with a new ticket only.
    Deliver(n, Bytes(LoginOf(n, "Birch", "", 3)));
    EXPECT_EQ(transport_.Take(G(n), FHS_LOGIN_REJECTED).size(), 1u);
    n++;
  }
  // A flood of made-up tickets from one address costs no request either,
  // and a player with a real ticket is let in at once meanwhile.
  for (int i = 0; i < 300; i++) {
    Connect(100);
    Deliver(100, Bytes(TicketText("1.7.1800000100.0." + std::string(16, '0') + ".41." + std::string(64, 'b'))));
    Deliver(100, Bytes(LoginOf(100, "Flood", "", 2)));
    server_.OnDisconnected(G(100), "gone", now_);
  }
  LogIn(101, "Juniper", "", 3);
  EXPECT_TRUE(accounts_.requests.empty());

  // Without the key online rooms are closed; private rooms stay open.
  LobbyServerConfig config = Config();
  config.ticket_key.clear();
  LobbyServer closed(config, &transport_, nullptr, nullptr);
  MpNetSystemAddress a;
  a.FromString("127.0.0.1");
  closed.OnConnected(G(30), a, now_);
  std::string login = Bytes(LoginOf(30, "Cedar", "", 2));
  login[0] = static_cast<char>(FHS_LOGIN_V6 + MPS_WIRE_OFFSET);
  std::string ticket = Bytes(TicketOf("Cedar", 30));
  ticket[0] = static_cast<char>(FHS_LOGIN_TICKET + MPS_WIRE_OFFSET);
  closed.OnMessage(G(30), a, reinterpret_cast<const unsigned char*>(ticket.data()), ticket.size(), now_);
  closed.OnMessage(G(30), a, reinterpret_cast<const unsigned char*>(login.data()), login.size(), now_);
  auto rejected = transport_.Take(G(30), FHS_LOGIN_REJECTED);
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_STREQ(rejected[0].c_str() + 5, "Online games are not available on this server.");
  closed.OnConnected(G(31), a, now_);
  login = Bytes(LoginOf(31, "Cedar", "Oak", 10));
  login[0] = static_cast<char>(FHS_LOGIN_V6 + MPS_WIRE_OFFSET);
  closed.OnMessage(G(31), a, reinterpret_cast<const unsigned char*>(login.data()), login.size(), now_);
  EXPECT_EQ(transport_.Take(G(31), FHS_LOGIN_ACCEPTED).size(), 1u);
}

TEST_F(LobbyServerTest, AVerifiedAccountsNameIsItsOwnersInEveryRoom) {
  // A stranger takes the name in a private room; the owner's online login
  // takes it back, and the stranger is logged out with a word why.
  LogIn(1, "victim");
  LogIn(2, "Witness");
  transport_.sent.clear();
  Connect(3);
  Deliver(3, Bytes(TicketOf("Victim", 500)));
  Deliver(3, Bytes(LoginOf(3, "Victim", "", 2)));
  ASSERT_EQ(transport_.Take(G(3), FHS_LOGIN_ACCEPTED).size(), 1u);
  EXPECT_EQ(transport_.Take(G(1), FHS_LOGOUT_V3_TO_V6).size(), 1u);
  auto told = transport_.Take(G(1), FHS_CHAT_TEXT);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("you were logged out"), std::string::npos);
  EXPECT_EQ(transport_.Take(G(2), FHS_PLAYER_LEFT).size(), 1u);
  EXPECT_EQ(server_.NumLogins(), 2);

  // From then on no unverified login takes it, in any room, in any form;
  // the owner itself does, with its ticket, in a private room too.
  const char* kOwned = "This name belongs to an online account. Please sign in to use it.";
  server_.OnDisconnected(G(3), "gone", now_);
  std::uint64_t n = 10;
  for (const char* name : {"Victim", "VICTIM", "Victirn", "Vict1m", "Victim."}) {
    for (const char* room : {"Oak", "Elm"}) {
      SCOPED_TRACE(std::string(name) + " in " + room);
      Connect(n);
      Deliver(n, Bytes(LoginOf(n, name, room)));
      auto rejected = transport_.Take(G(n), FHS_LOGIN_REJECTED);
      ASSERT_EQ(rejected.size(), 1u);
      EXPECT_STREQ(rejected[0].c_str() + 5, kOwned);
      n++;
    }
  }
  Connect(20);
  Deliver(20, Bytes(TicketOf("Victim", 500)));
  Deliver(20, Bytes(LoginOf(20, "victim", "Oak")));
  ASSERT_EQ(transport_.Take(G(20), FHS_LOGIN_ACCEPTED).size(), 1u);
  // A second verified login of the name is one login too many, as before.
  Connect(21);
  Deliver(21, Bytes(TicketOf("Victim", 500)));
  Deliver(21, Bytes(LoginOf(21, "Victim", "", 2)));
  ASSERT_EQ(transport_.Take(G(21), FHS_LOGIN_REJECTED).size(), 1u);

  // The name of an account whose address is not verified is its own in
  // online rooms only: a private room's login under it stays.
  LogIn(30, "Unsure");
  Connect(31);
  Deliver(31, Bytes(TicketOf("Unsure", 501, false)));
  Deliver(31, Bytes(LoginOf(31, "Unsure", "", 2)));
  EXPECT_EQ(transport_.Take(G(31), FHS_LOGIN_REJECTED).size(), 1u);
  EXPECT_TRUE(transport_.Take(G(30), FHS_LOGOUT_V3_TO_V6).empty());
}

TEST_F(LobbyServerTest, ALookAlikeAccountNeverBlocksTheOwnerOfTheNameNorBecomesItsOwner) {
  // Accounts whose names look like an owner's (their tickets say they own
  // no name: the web service decides), in an online or a private room, in
  // before the owner logs in elsewhere: each gives way to the owner, and
  // from then on is refused in every room, while the owner is in and after
  // it left; the owner is never refused.
  const char* kLookAlike = "Your account's name looks like another account's, which owns it here.";
  const char* kOwned = "This name belongs to an online account. Please sign in to use it.";
  struct Case {
    const char* look_alike;
    std::int64_t account;
    const char* room;
    unsigned char game_type;
    const char* owner;
    std::int64_t owner_account;
    const char* other;  // another look-alike
  } cases[] = {
      {"R0wan", 601, "", 2, "Rowan", 501, "Rovvan"},
      {"Haze1", 602, "", 3, "Hazel", 502, "HAZEL"},
      {"8irch", 603, "Oak", 10, "Birch", 503, "B1rch"},
  };
  auto login = [&](std::uint64_t n, const char* name, std::int64_t account, bool owns, const char* room,
                   unsigned char game_type) {
    Connect(n);
    if (account) Deliver(n, Bytes(TicketOf(name, account, owns)));
    Deliver(n, Bytes(LoginOf(n, name, room, game_type)));
  };
  std::uint64_t n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look_alike);
    const std::uint64_t held = n, owner = n + 1;
    login(held, c.look_alike, c.account, false, c.room, c.game_type);
    ASSERT_EQ(transport_.Take(G(held), FHS_LOGIN_ACCEPTED).size(), 1u);
    login(owner, c.owner, c.owner_account, true, "", 2);
    ASSERT_EQ(transport_.Take(G(owner), FHS_LOGIN_ACCEPTED).size(), 1u);
    EXPECT_EQ(transport_.Take(G(held), FHS_LOGOUT_V3_TO_V6).size(), 1u);
    n += 2;
    for (bool owner_in : {true, false}) {
      if (!owner_in) server_.OnDisconnected(G(owner), "gone", now_);
      struct Try {
        const char* name;
        std::int64_t account;
        unsigned char game_type;
        const char* text;
      } tries[] = {
          {c.look_alike, c.account, 2, kLookAlike},
          {c.look_alike, c.account, 10, kLookAlike},
          {c.other, c.account + 10, 3, kLookAlike},
          {c.look_alike, 0, 10, kOwned},
      };
      for (const Try& t : tries) {
        SCOPED_TRACE(std::string(t.name) + (owner_in ? " (owner in)" : " (owner gone)"));
        login(n, t.name, t.account, false, t.game_type == 10 ? "Elm" : "", t.game_type);
        auto rejected = transport_.Take(G(n), FHS_LOGIN_REJECTED);
        ASSERT_EQ(rejected.size(), 1u);
        EXPECT_STREQ(rejected[0].c_str() + 5, t.text);
        server_.OnDisconnected(G(n), "gone", now_);
        n++;
      }
    }
    login(n, c.owner, c.owner_account, true, "Elm", 10);
    EXPECT_EQ(transport_.Take(G(n), FHS_LOGIN_ACCEPTED).size(), 1u);
    server_.OnDisconnected(G(n), "gone", now_);
    n++;
  }
}

TEST_F(LobbyServerTest, PlayersBehindOneAddressEachKeepTheirChatBudget) {
  // Twelve players of one address (the fixture's players share 127.0.0.1)
  // each say a line every 2 s for 40 s: every line reaches the room (the
  // address's bound grows with its players).
  for (std::uint64_t n = 1; n <= 12; n++) LogIn(n, ("Player" + std::to_string(n)).c_str());
  transport_.sent.clear();
  int refused = 0, sent = 0;
  for (int tick = 0; tick < 240; tick++) {
    now_ += 2.0 / 12;
    const std::uint64_t n = 1 + static_cast<std::uint64_t>(tick % 12);
    Deliver(n, Bytes(Chat(n, ("line " + std::to_string(tick)).c_str())));
    sent++;
  }
  for (std::uint64_t n = 1; n <= 12; n++) {
    auto lines = transport_.Take(G(n), FHS_CHAT_TEXT);
    for (const std::string& l : lines)
      if (l.find("too quickly") != std::string::npos) refused++;
    EXPECT_EQ(lines.size(), static_cast<size_t>(sent)) << n;
  }
  EXPECT_EQ(refused, 0);
  // One player's own budget still holds (5 lines in 5 s), and so does the
  // address's, which stops growing at its cap (100 lines in 5 s) however
  // many players log in from it.
  transport_.sent.clear();
  now_ += 10;
  for (int i = 0; i < 8; i++) Deliver(1, Bytes(Chat(1, "again")));
  EXPECT_EQ(transport_.Take(G(2), FHS_CHAT_TEXT).size(), 5u);
  for (std::uint64_t n = 13; n <= 40; n++) LogIn(n, ("Many" + std::to_string(n)).c_str());
  transport_.sent.clear();
  now_ += 10;
  for (int round = 0; round < 3; round++)
    for (std::uint64_t n = 1; n <= 40; n++) Deliver(n, Bytes(Chat(n, "hello")));
  size_t heard = 0;
  for (const std::string& l : transport_.Take(G(2), FHS_CHAT_TEXT)) heard += l.find("hello") != std::string::npos;
  EXPECT_EQ(heard, 100u);
}

TEST_F(LobbyServerTest, JoinForwardsAndResultsPassOnlyBetweenAGamesCreatorAndItsJoiningPlayer) {
  LogIn(1, "Host");
  LogIn(2, "Player");
  LogIn(3, "Stranger");
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 1, "Table")));
  transport_.sent.clear();
  auto peer_joins = [&](std::uint64_t to) { return transport_.Take(G(to), FHS_PEER_JOIN_V6).size(); };
  auto results = [&](std::uint64_t to) { return transport_.Take(G(to), FHS_LOBBY_JOIN_RESULT).size(); };

  // Nobody reaches a player who hosts nothing and joins nothing: neither a
  // stranger nor the host, neither with a forward nor with a result.
  Deliver(3, Bytes(Forward(3, 2)));
  Deliver(1, Bytes(Forward(1, 2)));
  Deliver(3, Bytes(Result(3, 2, 1)));
  Deliver(1, Bytes(Result(1, 2, 1)));
  EXPECT_EQ(peer_joins(2), 0u);
  EXPECT_EQ(results(2), 0u);
  EXPECT_FALSE(server_.JoinIsOpen(G(1), G(2), now_));

  // The player's forward to the host starts its join: from then on the host
  // reaches the player, the stranger still does not.
  Deliver(2, Bytes(Forward(2, 1)));
  EXPECT_EQ(peer_joins(1), 1u);
  EXPECT_TRUE(server_.JoinIsOpen(G(2), G(1), now_));
  Deliver(1, Bytes(Forward(1, 2)));
  Deliver(3, Bytes(Forward(3, 2)));
  EXPECT_EQ(peer_joins(2), 1u);
  EXPECT_EQ(peer_joins(2), 0u);
  EXPECT_FALSE(server_.JoinIsOpen(G(3), G(2), now_));

  // A result ends the join.
  Deliver(1, Bytes(Result(1, 2, FHS_JOIN_BUSY)));
  EXPECT_EQ(results(2), 1u);
  Deliver(1, Bytes(Forward(1, 2)));
  Deliver(1, Bytes(Result(1, 2, FHS_JOIN_BUSY)));
  EXPECT_EQ(peer_joins(2), 0u);
  EXPECT_EQ(results(2), 0u);

  // An invitation starts one too, until join_seconds without a new step.
  Deliver(1, Bytes(Invitation(1, 3)));
  ASSERT_EQ(transport_.Take(G(3), FHS_LOBBY_JOIN_REQUEST).size(), 1u);
  now_ += 19;
  server_.Tick(now_);
  Deliver(1, Bytes(Forward(1, 3)));
  EXPECT_EQ(peer_joins(3), 1u);
  now_ += 1.5;
  server_.Tick(now_);
  Deliver(1, Bytes(Forward(1, 3)));
  EXPECT_EQ(peer_joins(3), 0u);
  EXPECT_FALSE(server_.JoinIsOpen(G(1), G(3), now_));

  // The invited player's refusal reaches the host and ends the join; a
  // departure ends every join of the player.
  Deliver(1, Bytes(Invitation(1, 3)));
  Deliver(3, Bytes(Result(3, 1, FHS_JOIN_REFUSED)));
  EXPECT_EQ(results(1), 1u);
  EXPECT_FALSE(server_.JoinIsOpen(G(1), G(3), now_));
  Deliver(2, Bytes(Forward(2, 1)));
  EXPECT_TRUE(server_.JoinIsOpen(G(1), G(2), now_));
  server_.OnDisconnected(G(2), "gone", now_);
  EXPECT_FALSE(server_.JoinIsOpen(G(1), G(2), now_));
}

TEST_F(LobbyServerTest, AStartedGameOfVerifiedPlayersWhoJoinedThroughTheLobbyGetsOneGameId) {
  LogIn(1, "Hazel", "", 2);
  LogIn(2, "Ivy", "", 2);
  LogIn(3, "Juniper", "", 2);
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 1, "Hazel's")));
  // Ivy joins through the lobby (her forward) and is accepted; Juniper is
  // only listed by the host, with no join the lobby relayed.
  Deliver(2, Bytes(Forward(2, 1)));
  Deliver(1, UpdateWith(1, "Hazel's", {{2, 8}, {3, 8}}));
  transport_.sent.clear();
  Deliver(1, GameStarted("Hazel's", {"Hazel", "Ivy", "Juniper"}));
  EXPECT_TRUE(accounts_.requests.empty()) << "Juniper did not join through the lobby";
  EXPECT_EQ(LogLinesWith("did not join through the lobby"), 1u);

  // Refused as well: a game not the sender's, a count that disagrees with
  // the size, a name twice, a player not online, a start that leaves out a
  // player who joined, or the creator.
  Deliver(2, GameStarted("Hazel's", {"Hazel", "Ivy"}));
  std::string bad = GameStarted("Hazel's", {"Hazel", "Ivy"});
  bad[1] = 3;
  Deliver(1, bad);
  Deliver(1, GameStarted("Hazel's", {"Hazel", "Hazel"}));
  Deliver(1, GameStarted("Hazel's", {"Hazel", "Nobody"}));
  Deliver(1, GameStarted("Hazel's", {"Hazel"}));
  Deliver(1, GameStarted("Hazel's", {"Ivy"}));
  EXPECT_TRUE(accounts_.requests.empty());
  EXPECT_EQ(LogLinesWith("started without its player"), 2u);

  Deliver(1, GameStarted("Hazel's", {"Ivy", "Hazel"}));
  ASSERT_EQ(accounts_.requests.size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(accounts_.requests[0].body);
  const std::string gid = body["gid"];
  EXPECT_TRUE(MpsIsHex32((gid + std::string(1, '\0')).c_str(), MPS_HEX32_SIZE)) << gid;
  EXPECT_EQ(body["pr"], "FernhollowHearts");
  EXPECT_EQ(body["rn"], "");
  EXPECT_EQ(body["gt"], 2);
  EXPECT_EQ(body["by"], 1001) << "the start is the creator's word";
  EXPECT_EQ(body["players"], nlohmann::json::parse(R"([{"id":1002,"un":"Ivy"},{"id":1001,"un":"Hazel"}])"));
  EXPECT_TRUE(transport_.sent.empty()) << "nothing before the service recorded it";
  accounts_.Reply(true);
  server_.Tick(now_);
  for (std::uint64_t n : {1, 2}) {
    auto ids = transport_.Take(G(n), FHS_LOBBY_GAME_ID);
    ASSERT_EQ(ids.size(), 1u) << n;
    FhsLobbyGameIdMsg m;
    ASSERT_EQ(ids[0].size(), sizeof(m));
    memcpy(&m, ids[0].data(), sizeof(m));
    EXPECT_EQ(m.host_table_id.Get(), tables_[1]);
    EXPECT_STREQ(m.name, "Hazel's");
    EXPECT_EQ(std::string(m.gid), gid);
  }
  EXPECT_TRUE(transport_.sent.empty()) << "Juniper is no player of the started game";

  // Each other player gives its own word as its game starts: the game id
  // sent back, passed on to the service once; the creator said it already,
  // and no one else may.
  FhsLobbyGameIdMsg back;
  memset(&back, 0, sizeof(back));
  back.number = FHS_LOBBY_GAME_ID;
  back.host_table_id.Set(tables_[1]);
  snprintf(back.name, sizeof(back.name), "Hazel's");
  snprintf(back.gid, sizeof(back.gid), "%s", gid.c_str());
  FhsLobbyGameIdMsg other_game = back;
  other_game.gid[0] = other_game.gid[0] == 'a' ? 'b' : 'a';
  for (auto [from, message] : std::vector<std::pair<int, FhsLobbyGameIdMsg>>{
           {3, back}, {1, back}, {2, other_game}, {2, back}, {2, back}})
    Deliver(from, Bytes(message));
  ASSERT_EQ(accounts_.joined.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(accounts_.joined[0]),
            nlohmann::json::parse(R"({"gid":")" + gid + R"(","id":1002,"un":"Ivy"})"));

  // A lobby game starts once: a second start is never recorded (each would
  // be another ranked game of the same players that nobody played).
  Deliver(1, GameStarted("Hazel's", {"Hazel", "Ivy"}));
  EXPECT_TRUE(accounts_.requests.empty());
  // A start the service did not record gives nobody a game id.
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_END_GAME, 1, "Hazel's")));
  Deliver(1, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 1, "Hazel's 2")));
  Deliver(1, GameStarted("Hazel's 2", {"Hazel"}));
  ASSERT_EQ(accounts_.requests.size(), 1u);
  accounts_.Reply(false, "unverified");
  server_.Tick(now_);
  EXPECT_TRUE(transport_.Take(G(1), FHS_LOBBY_GAME_ID).empty());
  // Private rooms are never ranked.
  LogIn(4, "Rowan");
  LogIn(5, "Ash");
  Deliver(4, Bytes(GameMsg(FHS_LOBBY_CREATE_GAME, 4, "Oak table")));
  Deliver(5, Bytes(Forward(5, 4)));
  Deliver(4, UpdateWith(4, "Oak table", {{5, 8}}));
  Deliver(4, GameStarted("Oak table", {"Rowan", "Ash"}));
  EXPECT_TRUE(accounts_.requests.empty());
}

TEST_F(LobbyServerTest, OneAddressesBudgetAndLogLinesHoldAcrossReconnects) {
  LogIn(1, "Rowan");
  FhsInitMsg init = {FHS_INIT_REQUEST, 0, {}};
  // 800 messages at once is the address's budget; reconnecting does not
  // renew it.
  log_.clear();
  for (int i = 0; i < 10; i++) {
    Connect(2);
    for (int k = 0; k < 100; k++) Deliver(2, Bytes(init));
    server_.OnDisconnected(G(2), "gone", now_);
  }
  EXPECT_EQ(transport_.Take(G(2), FHS_INIT_RESPONSE).size(), 800u - 1u) << "the budget less Rowan's login";
  // Every refusal of a minute from the address is one line, and then one
  // line with the count of the others; the other address is not touched.
  EXPECT_EQ(LogLinesWith("Refused"), 1u);
  Connect(3);
  transport_.sent.clear();
  MpNetSystemAddress other;
  other.FromString("127.0.0.2");
  other.SetPortHostOrder(4000);
  server_.OnConnected(G(4), other, now_);
  std::string wire = Bytes(init);
  wire[0] = static_cast<char>(FHS_INIT_REQUEST + MPS_WIRE_OFFSET);
  server_.OnMessage(G(4), other, reinterpret_cast<const unsigned char*>(wire.data()), wire.size(), now_);
  EXPECT_EQ(transport_.Take(G(4), FHS_INIT_RESPONSE).size(), 1u);
  now_ += 61;
  server_.Tick(now_);
  EXPECT_EQ(LogLinesWith("Refused"), 2u);
  EXPECT_EQ(LogLinesWith("more messages from 127.0.0.1 in the last 60 s"), 1u);

  // Logins and logouts from one address: a few lines a minute, then one
  // line with the count.
  now_ += 61;
  server_.Tick(now_);
  log_.clear();
  for (int i = 0; i < 30; i++) {
    LogIn(10 + static_cast<std::uint64_t>(i), ("P" + std::to_string(i)).c_str());
    server_.OnDisconnected(G(10 + static_cast<std::uint64_t>(i)), "gone", now_);
  }
  EXPECT_EQ(log_.size(), 20u);
  now_ += 60;
  server_.Tick(now_);
  ASSERT_EQ(log_.size(), 21u);
  EXPECT_NE(log_.back().find("Left 40 more lines about 127.0.0.1"), std::string::npos) << log_.back();
}

}  // namespace
