// The lobby server's answers, driven message by message with the clock in
// the test's hand: logins and their rejections, keep-alives and the silence
// rule, and the checks that keep a player from speaking for another or
// touching another's game, and each scope to itself.
#include <map>
#include <string>
#include <vector>

#include "LobbyServer.h"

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

class LobbyServerTest : public ::testing::Test {
 protected:
  LobbyServerTest() : server_(Config(), &transport_, [this](const char* line) { log_.push_back(line); }) {}
  ~LobbyServerTest() override {
    if (HasFailure())
      for (const std::string& l : log_) printf("server> %s\n", l.c_str());
  }
  static LobbyServerConfig Config() {
    LobbyServerConfig c;
    c.programs.push_back(LobbyProgram{"FernhollowHearts", 2820});
    c.news = "Welcome to the lobby";
    c.notice_kind = 2;
    c.notice[0] = "Tonight's tournament";
    c.notice[1] = "Notice";
    return c;
  }
  // A player's connection: GUID n, address 127.0.0.1:(3000 + n).
  void Connect(std::uint64_t n) {
    MpNetSystemAddress a;
    a.FromString("127.0.0.1");
    a.SetPortHostOrder(static_cast<std::uint16_t>(3000 + n));
    server_.OnConnected(G(n), a, now_);
  }
  void Deliver(std::uint64_t n, std::string message) {
    message[0] = static_cast<char>(static_cast<unsigned char>(message[0]) + MPS_WIRE_OFFSET);
    MpNetSystemAddress a;
    server_.OnMessage(G(n), a, reinterpret_cast<const unsigned char*>(message.data()), message.size(), now_);
  }
  FhsLoginV6Msg LoginOf(std::uint64_t n, const char* name, const char* room = "Oak", unsigned char game_type = 2) {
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
  // Connects and logs player n in; answers the table id it was given.
  EngUInt16 LogIn(std::uint64_t n, const char* name, const char* room = "Oak", unsigned char game_type = 2) {
    Connect(n);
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
  // The games list as player n gets it: entry names and player counts.
  std::vector<std::pair<std::string, int>> Games(std::uint64_t n) {
    FhsLobbyGetGamesListMsg m;
    m.number = FHS_LOBBY_GET_GAMES_LIST;
    m.zero = 0;
    m.table_id.Set(tables_[n]);
    m.user_id.Set(static_cast<MpUserID>(100 + n));
    Deliver(n, Bytes(m));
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

  double now_ = 1000;
  RecordingTransport transport_;
  std::vector<std::string> log_;
  LobbyServer server_;
  FhsLoginV6Msg m_;
  std::map<std::uint64_t, EngUInt16> tables_;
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

  // The first player hears of the second, with the address the server saw
  // and no verified flag of the login's own saying.
  auto joined = transport_.Take(G(1), FHS_PLAYER_JOINED);
  ASSERT_EQ(joined.size(), 1u);
  FhsPlayerRecord r;
  ASSERT_EQ(joined[0].size(), sizeof(r));
  memcpy(&r, joined[0].data(), sizeof(r));
  char text[64];
  EXPECT_STREQ((MpsReadText(text, r.name), text), "Ash");
  EXPECT_STREQ((MpsReadText(text, r.net_ip), text), "127.0.0.1");
  EXPECT_EQ(r.net_port.Get(), 3002);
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
  list.game_type = 2;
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

}  // namespace
