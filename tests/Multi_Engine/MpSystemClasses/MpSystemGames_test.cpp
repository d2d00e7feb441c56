// Lobby games, joins and the start between several lobby clients and the
// real lobby server on 127.0.0.1: games seen by their scope only, the join
// and invite flows to "Connected." with the host's answers (refused, no
// answer in time, full, busy), the start records of host and guests with the
// host's 15 s wait on the engine clock, the players' details, and the
// relogin after the server says goodbye.
#include <arpa/inet.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "LobbyTestAccounts.h"
#include "LobbyTestServer.h"
#include "MpNetTestPeers.h"
#include "MpSystem.h"
#include "MpSystemHelloWatch.h"

namespace {

// The lobby ticket of every online login here, as the web service signs
// it: the account of the name (stored capitalised), its id the name's length.
bool TestTicket(void*, const char* user_name, char ticket[MPS_TICKET_SIZE]) {
  std::string name = user_name;
  name[0] = static_cast<char>(toupper(name[0]));
  snprintf(ticket, MPS_TICKET_SIZE, "%s", LobbyTestAccounts::Ticket(name, static_cast<long>(name.size())).c_str());
  return true;
}

// What a client reported: sounds and the start's callbacks.
struct Driver {
  std::vector<int> sounds;
  MpSystemConnectedGame record;
  bool held = false, released = false, destroyed = false, complete = false;
  static void OnEvent(void* self, int event, int value) {
    if (event == MPS_EVENT_SOUND) static_cast<Driver*>(self)->sounds.push_back(value);
  }
  static MpSystemConnectedGame* OnGame(void* self, char create, char release, char destroy) {
    Driver* d = static_cast<Driver*>(self);
    if (create) d->held = true;
    if (release) d->released = true;
    if (destroy) d->destroyed = true;
    return &d->record;
  }
  static void OnComplete(void* self) { static_cast<Driver*>(self)->complete = true; }
  bool Heard(int sound) const {
    for (int s : sounds)
      if (s == sound) return true;
    return false;
  }
};

class MpSystemGamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MpBaseInit(0);
    MpSystemUseStun(0, 0);  // no STUN server here
    // The address the web service gives this loopback-only machine.
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "127.0.0.2");
  }
  void TearDown() override {
    clients_.clear();
    MpSystemSetLobbyServerPort(0);
    MpSystemSetNatPunchthroughServerPort(0);
  }
  // Starts the server and logs the players in, and ticks them until every
  // players list holds its whole scope; room names the scope.
  void Start(std::vector<std::pair<const char*, const char*>> players, int max_players = 4,
             const std::vector<std::string>& server_args = {}) {
    StartServer(server_args);
    for (const auto& p : players) {
      if (HasFatalFailure()) return;
      LogIn(p.first, p.second, max_players);
    }
    if (HasFatalFailure()) return;
    // Everyone's list holds everyone.
    ASSERT_TRUE(Pump([&] {
      for (auto& c : clients_)
        if (c->GetNumPlayersInList() < Scope(*c)) return false;
      return true;
    }));
  }
  // A new server, without clients yet.
  void StartServer(const std::vector<std::string>& server_args = {}) {
    clients_.clear();
    info_.clear();
    drivers_.clear();
    // Keep-alives every 0.5 s keep the server's contact time up with the
    // engine clock that the tests move on.
    std::vector<std::string> args = {"--keep-alive", "0.5"};
    args.insert(args.end(), server_args.begin(), server_args.end());
    server_.reset(new LobbyTestServer(args));
    ASSERT_NE(server_->Port(), 0);
    MpSystemSetLobbyServerPort(server_->Port());
    MpSystemSetNatPunchthroughServerPort(server_->NatPort());
  }
  // Logs one more player in (user id 301 for the first), without a tick.
  void LogIn(const char* name, const char* room, int max_players = 4) {
    const size_t i = clients_.size();
    info_.emplace_back();
    drivers_.emplace_back();
    MpSystemUserInfo& u = info_[i];
    memset(&u, 0, sizeof(u));
    u.game_type = static_cast<char>(game_type_);
    snprintf(u.program_name, sizeof(u.program_name), "Fernhollow Hearts");
    u.version = 2.82f;
    snprintf(u.network_program_name, sizeof(u.network_program_name), "FernhollowHearts");
    snprintf(u.room, sizeof(u.room), "%s", room);
    u.server_ip = &server_ip_;
    u.user_id = static_cast<MpUserID>(301 + i);
    snprintf(u.user_name, sizeof(u.user_name), "%s", name);
    snprintf(u.country_code, sizeof(u.country_code), "GB");
    u.port = static_cast<EngUInt16>(MpTestUnusedPort());
    u.min_players = 2;
    u.max_players = static_cast<EngInt16>(max_players);
    clients_.emplace_back(new MpSystem(name));
    MpSystem& c = *clients_.back();
    c.SetLobbyTicketSource(TestTicket, nullptr);
    c.SetLobbyEventCB(Driver::OnEvent, &drivers_[i]);
    c.SetStartCallbacks(Driver::OnGame, Driver::OnComplete, &drivers_[i]);
    MpSystemUserInfoP p = &info_[i];
    ASSERT_EQ(c.ControlSetup(&p), 1);
    ASSERT_TRUE(c.ControlLoginUser(1));
  }
  int Scope(const MpSystem& c) const {
    int n = 0;
    for (const MpSystemUserInfo& u : info_) n += strcmp(u.room, c.GetUserInfo(0)->room) == 0;
    return n;
  }
  // Ticks every client until done; the engine clock moves on by at most
  // limit seconds meanwhile (the lobby's short delays), never to a time-out
  // of the lobby. A join allows one connection search's 8 s: on a
  // loopback-only machine the first address tried (127.0.0.2, the web
  // service's answer) is not this machine's.
  bool Pump(const std::function<bool()>& done, double limit = 3.0) {
    double moved = 0;
    int rounds = 0;
    return MpTestEventually([&] {
      for (auto& c : clients_) c->Tick();
      if (++rounds % 5 == 0 && moved < limit) {
        clock_.Advance(0.05);
        moved += 0.05;
      }
      return done();
    });
  }
  MpSystem& C(int i) { return *clients_[static_cast<size_t>(i)]; }
  int Status(int client, int slot) const {
    const MpSystemLobbyGame& g = clients_[static_cast<size_t>(client)]->GetCurrentGame();
    return slot < g.num_players ? g.players[slot].status : 0;
  }
  int Result(int client, int slot) const {
    return clients_[static_cast<size_t>(client)]->GetCurrentGame().players[slot].result;
  }
  // Host creates its game and every other client of the scope sees it.
  void Create(int host) {
    C(host).LobbyRequestCreateGame();
    ASSERT_TRUE(Pump([&] {
      for (size_t i = 0; i < clients_.size(); i++)
        if (strcmp(info_[i].room, info_[host].room) == 0 && C(static_cast<int>(i)).GetNumGames() != 1) return false;
      return C(host).LobbyHasCreatedGame();
    }));
  }
  // Player asks to join the first listed game until the host shows the request.
  void AskToJoin(int player, int host) {
    C(player).LobbyRequestJoinGame(0);
    ASSERT_TRUE(Pump([&] { return C(host).GetIncomingRequest().kind == MPS_REQUEST_JOIN; }, 9.0));
    EXPECT_STRCASEEQ(C(host).GetIncomingRequest().name, info_[player].user_name);
    EXPECT_EQ(C(host).GetLoginLevel(), 3);
    EXPECT_EQ(Status(player, 1), MPS_GP_WAITING);
    EXPECT_TRUE(drivers_[host].Heard(MPS_SOUND_INCOMING_REQUEST));
  }
  void Join(int player, int host) {
    AskToJoin(player, host);
    C(host).LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
    ASSERT_TRUE(Pump([&] {
      return C(player).GetCurrentGame().num_players == C(host).GetCurrentGame().num_players &&
             Status(player, 0) == MPS_GP_HOST && C(player).LobbyGetOurPlayerInCurrentGame(0) &&
             C(player).LobbyGetOurPlayerInCurrentGame(0)->status == MPS_GP_CONNECTED;
    }));
  }

  MpTestClock clock_;
  // Private rooms (names as given, no account to check) unless a test says.
  unsigned char game_type_ = 10;
  MpSystemServerIP server_ip_ = {"127.0.0.1"};
  std::unique_ptr<LobbyTestServer> server_;
  // Deques: the clients keep pointers to their entries.
  std::deque<MpSystemUserInfo> info_;
  std::deque<Driver> drivers_;
  std::vector<std::unique_ptr<MpSystem>> clients_;
};

TEST_F(MpSystemGamesTest, GamesAreCreatedUpdatedAndEndedForTheirScopeOnly) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}, {"Elm", "Pine"}});
  Create(0);
  const MpSystemLobbyGame* seen = C(1).LobbyGetGame(0);
  ASSERT_NE(seen, nullptr);
  EXPECT_STREQ(seen->name, "Standard");
  EXPECT_EQ(seen->num_players, 1);
  EXPECT_EQ(seen->players[0].table_id, C(0).GetTableId());
  EXPECT_EQ(seen->players[0].status, MPS_GP_HOST);
  // Another room never hears of it.
  EXPECT_EQ(C(3).GetNumGames(), 0);

  // The host's own row says it hosts, as the others' rows of it do.
  auto own_status = [&](int c) {
    for (int i = 0; i < C(c).GetNumPlayersInList(); i++) {
      const MpSystemPlayerList* e = C(c).GetPlayersListEntry(i, 1);
      if (e && e->ourself) return static_cast<int>(e->status);
    }
    return -1;
  };
  EXPECT_EQ(own_status(0), 2);

  // Ash joins: the host's update shows two players to Birch.
  Join(1, 0);
  EXPECT_EQ(own_status(1), 3);
  ASSERT_TRUE(Pump([&] { return C(2).GetNumGames() == 1 && C(2).LobbyGetGame(0)->num_players == 2; }));
  EXPECT_EQ(C(2).LobbyGetGame(0)->players[1].table_id, C(1).GetTableId());
  EXPECT_EQ(C(2).LobbyGetGame(0)->players[1].status, MPS_GP_CONNECTED);
  EXPECT_EQ(C(3).GetNumGames(), 0);

  // The host ends it: gone for everyone, and Ash's joined game with it.
  C(0).LobbyRequestEndGame();
  ASSERT_TRUE(Pump([&] { return !C(0).LobbyHasCreatedGame() && C(2).GetNumGames() == 0 && C(1).GetNumGames() == 0; }));
  clock_.Advance(3.1);
  ASSERT_TRUE(Pump([&] { return !C(1).LobbyHasJoinedGame(); }));
}

// A host that creates its game at once after logging in, while later
// logins cut short the wait for its players list, does not find its own
// entry listed until the list is asked again 3 s later. A guest it takes
// meanwhile joins behind it, and the server accepts the host's updates:
// the others see the host first and the guest second, before and after
// the host's list comes in.
TEST_F(MpSystemGamesTest, AGameCreatedBeforeTheHostIsListedTakesAGuestAndItsUpdatesAreAccepted) {
  const int ash = 0, rowan = 1, elm = 2;  // Ash watches, Rowan hosts, Elm joins
  StartServer();
  ASSERT_FALSE(HasFatalFailure());
  LogIn("Ash", "Oak");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Pump([&] { return C(ash).GetNumPlayersInList() == 1; }, 0.5)) << "Ash's list did not come in";
  LogIn("Rowan", "Oak");
  LogIn("Elm", "Oak");
  ASSERT_FALSE(HasFatalFailure());
  // Only Elm ticks: its list holds everyone, Rowan's messages wait.
  ASSERT_TRUE(MpTestEventually([&] {
    C(elm).Tick();
    return C(elm).GetNumPlayersInList() == 3;
  })) << "Elm's list did not come in";
  LogIn("Fir", "Oak");
  ASSERT_FALSE(HasFatalFailure());
  // Rowan's first messages are held until both logins after its own are
  // among them, and put back in their order: the wait for Rowan's list then
  // meets a PLAYER_JOINED before the list.
  MpNetPeer* net = C(rowan).GetPeer()->net;
  std::vector<MpNetPacket*> held;
  int logins = 0;
  const bool heard = MpTestEventually([&] {
    while (MpNetPacket* p = net->Receive()) {
      held.push_back(p);
      logins += p->length > 0 && p->data[0] == FHS_PLAYER_JOINED + MPS_WIRE_OFFSET;
    }
    return logins == 2;
  });
  for (MpNetPacket* p : held) net->PushBackPacket(p, false);
  ASSERT_TRUE(heard) << "Rowan did not hear of Elm's and Fir's logins";
  const EngUInt16 host_table_id = C(rowan).GetTableId();
  auto rowan_listed = [&] {
    return C(rowan).GetPlayerNumberFromIDs(host_table_id, info_[rowan].user_id, 1, 0) >= 0;
  };

  C(rowan).LobbyRequestCreateGame();
  C(rowan).Tick();  // sends the create request, then asks for the players list
  ASSERT_FALSE(rowan_listed()) << "the wait for Rowan's list was not cut short";
  // From here the engine clock stays short of Rowan's next list request (3 s).
  ASSERT_TRUE(Pump([&] { return C(rowan).LobbyHasCreatedGame() && C(ash).GetNumGames() == 1 && C(elm).GetNumGames() == 1; },
                   0.5))
      << "Rowan's game was not created and listed";
  C(elm).LobbyRequestJoinGame(0);
  ASSERT_TRUE(Pump([&] { return C(rowan).GetIncomingRequest().kind == MPS_REQUEST_JOIN; }, 1.0))
      << "Elm's join request did not reach Rowan";
  ASSERT_FALSE(rowan_listed()) << "Rowan's list came in before the join";
  C(rowan).LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
  ASSERT_TRUE(Pump([&] { return Status(rowan, 1) == MPS_GP_CONNECTED && Status(elm, 1) == MPS_GP_CONNECTED; }, 0.5))
      << "Elm did not join";
  EXPECT_EQ(C(rowan).GetCurrentGame().players[0].table_id, host_table_id);
  EXPECT_EQ(Status(rowan, 0), MPS_GP_HOST);
  auto listed_with_elm = [&] {
    const MpSystemLobbyGame* g = C(ash).GetNumGames() == 1 ? C(ash).LobbyGetGame(0) : nullptr;
    return g && g->num_players == 2 && g->players[0].table_id == host_table_id &&
           g->players[1].table_id == C(elm).GetTableId();
  };
  ASSERT_TRUE(Pump(listed_with_elm, 0.5)) << "the server did not take Rowan's update with Elm";

  // Rowan's list comes in, and with it the games list: the game stays.
  clock_.Advance(3.0);
  ASSERT_TRUE(Pump([&] { return rowan_listed() && C(rowan).GetNumGames() == 1; }, 0.5))
      << "Rowan's players and games lists did not come in";
  EXPECT_TRUE(C(rowan).LobbyHasCreatedGame());
  EXPECT_EQ(C(rowan).GetCurrentGame().num_players, 2);
  EXPECT_TRUE(C(elm).LobbyHasJoinedGame());
  EXPECT_TRUE(listed_with_elm());
}

TEST_F(MpSystemGamesTest, JoinFromTheListAndInvitationReachConnectedWithGameDetails) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}});
  Create(0);
  Join(1, 0);
  EXPECT_TRUE(C(1).LobbyHasJoinedGame());
  EXPECT_EQ(Status(0, 1), MPS_GP_CONNECTED);
  EXPECT_EQ(Result(0, 1), FHS_JOIN_ACCEPTED);
  EXPECT_TRUE(drivers_[0].Heard(MPS_SOUND_CONNECT_OK));
  EXPECT_TRUE(drivers_[1].Heard(MPS_SOUND_CONNECT_OK));
  EXPECT_EQ(C(0).GetLoginLevel(), 2);

  // The host invites Birch from its players list. The facilitator refuses
  // the host's punch-through (no join of the two yet), and the slot goes on
  // at once, not after 16 s. Birch is asked before anything searches for
  // the host.
  const signed char birch = static_cast<signed char>(C(0).GetPlayerNumberFromIDs(C(2).GetTableId(), 303, 0, 1));
  ASSERT_GE(birch, 0);
  C(0).LobbyRequestInvitePlayers(&birch, 1);
  ASSERT_TRUE(Pump([&] { return C(2).GetIncomingRequest().kind == MPS_REQUEST_INVITE; }, 9.0));
  EXPECT_STREQ(C(2).GetIncomingRequest().name, "Rowan");
  EXPECT_EQ(Status(0, 2), MPS_GP_CONNECTING);
  EXPECT_EQ(C(2).GetNumJoinClients(), 0);
  C(2).LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
  ASSERT_TRUE(Pump([&] { return Status(0, 2) == MPS_GP_CONNECTED; }));

  // Both guests get the host's details: three players, the host first.
  for (int guest : {1, 2}) {
    SCOPED_TRACE(guest);
    ASSERT_TRUE(Pump([&] { return C(guest).GetCurrentGame().num_players == 3 && Status(guest, 2) == MPS_GP_CONNECTED; }));
    const MpSystemLobbyGame& g = C(guest).GetCurrentGame();
    EXPECT_STREQ(g.name, "Standard");
    EXPECT_EQ(g.players[0].table_id, C(0).GetTableId());
    EXPECT_EQ(g.players[2].table_id, C(2).GetTableId());
    EXPECT_FALSE(C(guest).LobbyHasCreatedGame());
  }
}

TEST_F(MpSystemGamesTest, TheHostsAnswerFailsTheSlotsWithItsResult) {
  struct Case {
    const char* what;
    char accept, timed_out;
    bool invite_first;  // fill the game (max 2) before answering
    int result;
  } cases[] = {
      {"refused", 0, 0, false, FHS_JOIN_REFUSED},
      {"no answer in 15 s", 0, 0, false, FHS_JOIN_NO_ANSWER},
      {"game full", 1, 0, true, FHS_JOIN_BUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clients_.clear();
    Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}}, 2);
    Create(0);
    AskToJoin(1, 0);
    if (c.result == FHS_JOIN_NO_ANSWER) {
      clock_.Advance(15.1);  // the request's time on screen runs out
    } else {
      if (c.invite_first) {
        const signed char birch = static_cast<signed char>(C(0).GetPlayerNumberFromIDs(C(2).GetTableId(), 303, 0, 1));
        C(0).LobbyRequestInvitePlayers(&birch, 1);
        ASSERT_TRUE(Pump([&] { return C(0).GetCurrentGame().num_players == 2; }));
      }
      C(0).LobbyAcceptOrRejectCurrentConnectionRequest(c.accept, c.timed_out);
    }
    // The asking player's own slot fails with 8, the host's with the answer.
    ASSERT_TRUE(Pump([&] { return Status(1, 0) == MPS_GP_FAILED; }));
    EXPECT_EQ(Result(1, 0), c.result);
    EXPECT_EQ(Status(1, 1), MPS_GP_FAILED);
    EXPECT_EQ(Result(1, 1), FHS_JOIN_HOST_REFUSED);
    EXPECT_TRUE(drivers_[1].Heard(MPS_SOUND_CONNECT_FAIL));
    EXPECT_EQ(C(0).GetIncomingRequest().kind, MPS_REQUEST_NONE);
    EXPECT_EQ(C(0).GetLoginLevel(), 2);
    // Three seconds later the failed host slot ends the joined game.
    clock_.Advance(3.1);
    ASSERT_TRUE(Pump([&] { return !C(1).LobbyHasJoinedGame(); }));
    EXPECT_TRUE(C(0).LobbyHasCreatedGame());
  }
}

// An invitation asks the invited player first: nothing of theirs goes
// towards the host before the answer, and a refusal reaches the host through
// the lobby server and fails the host's slot with it.
TEST_F(MpSystemGamesTest, AnInvitationStartsNothingUntilItsPlayerAccepts) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}});
  Create(0);
  const MpNetPeerStats before = C(1).GetPeer()->net->GetStats();
  const signed char ash = static_cast<signed char>(C(0).GetPlayerNumberFromIDs(C(1).GetTableId(), 302, 0, 1));
  C(0).LobbyRequestInvitePlayers(&ash, 1);
  ASSERT_TRUE(Pump([&] { return C(1).GetIncomingRequest().kind == MPS_REQUEST_INVITE; }, 9.0));
  for (int i = 0; i < 100; i++) {
    C(0).Tick();
    C(1).Tick();
  }
  const MpNetPeerStats asked = C(1).GetPeer()->net->GetStats();
  EXPECT_EQ(asked.connects, before.connects);
  EXPECT_EQ(asked.unconnected_sent, before.unconnected_sent);
  EXPECT_EQ(C(1).GetNumJoinClients(), 0);
  C(1).LobbyAcceptOrRejectCurrentConnectionRequest(0, 0);
  ASSERT_TRUE(Pump([&] { return Status(0, 1) == MPS_GP_FAILED; }));
  EXPECT_EQ(Result(0, 1), FHS_JOIN_REFUSED);
  EXPECT_EQ(C(1).GetPeer()->net->GetStats().connects, before.connects);
  EXPECT_EQ(C(1).GetLoginLevel(), 2);
}

// A joining player whose own join fails while the game it copied from the
// list already had other players leaves that game: it is free to join again.
TEST_F(MpSystemGamesTest, AFailedJoinToAGameWithOtherPlayersLeavesTheJoiningPlayerFree) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}});
  Create(0);
  Join(1, 0);
  ASSERT_TRUE(Pump([&] { return C(2).GetNumGames() == 1 && C(2).LobbyGetGame(0)->num_players == 2; }));
  // Only Birch ticks from here: the host never answers its connection.
  C(2).LobbyRequestJoinGame(0);
  auto own = [&] {
    const MpSystemLobbyGamePlayer* s = C(2).LobbyGetOurPlayerInCurrentGame(0);
    return s ? static_cast<int>(s->status) : -1;
  };
  // The join first asks the lobby's facilitator for a punch-through to the
  // host: refused at once while the host's registration there is still on
  // its way, or run for its seconds of the engine clock once it arrived.
  // Either way the connection is tried next, so the clock moves on in
  // small steps until it is.
  ASSERT_TRUE(MpTestEventually([&] {
    C(2).Tick();
    if (own() == MPS_GP_CONNECTING) return true;
    clock_.Advance(0.02);
    return false;
  }));
  EXPECT_EQ(C(2).GetCurrentGame().num_players, 3);
  clock_.Advance(16.1);
  ASSERT_TRUE(MpTestEventually([&] {
    C(2).Tick();
    return own() == MPS_GP_FAILED;
  }));
  clock_.Advance(3.1);
  ASSERT_TRUE(MpTestEventually([&] {
    C(2).Tick();
    return !C(2).LobbyHasJoinedGame();
  }));
  EXPECT_TRUE(C(2).LobbyPlayerIsFreeToJoin(1));
}

// Two players press Join on one game at once: the host shows one request
// at a time and turns the second away as busy, which asks again by itself
// until the host can show it.
TEST_F(MpSystemGamesTest, AJoinTurnedAwayAsBusyIsMadeAgainByItself) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}});
  Create(0);
  AskToJoin(1, 0);
  LogReset();
  C(2).LobbyRequestJoinGame(0);
  ASSERT_TRUE(Pump([&] { return LogContains("The host is busy with another request: asking again."); }, 9.0));
  // The first request is still the one on the host's screen; Birch waits.
  EXPECT_STREQ(C(0).GetIncomingRequest().name, "Ash");
  EXPECT_EQ(Status(2, 1), MPS_GP_WAITING);
  C(0).LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
  ASSERT_TRUE(Pump([&] { return C(0).GetIncomingRequest().kind == MPS_REQUEST_JOIN; }));
  EXPECT_STRCASEEQ(C(0).GetIncomingRequest().name, "Birch");
  C(0).LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
  ASSERT_TRUE(Pump([&] {
    const MpSystemLobbyGamePlayer* own = C(2).LobbyGetOurPlayerInCurrentGame(0);
    return own && own->status == MPS_GP_CONNECTED && C(0).GetCurrentGame().num_players == 3;
  }));
  EXPECT_EQ(C(1).LobbyGetOurPlayerInCurrentGame(0)->status, MPS_GP_CONNECTED);
}

// Only another player's join client connects to a lobby peer, and its first
// join step follows at once: a stranger's connection that says nothing is
// closed when its time runs out (real time), one address holds few of them,
// and a stranger's lost connection does not stop the host's start.
TEST_F(MpSystemGamesTest, StrangersConnectionsToAHostAreClosedWithoutAJoinStepAndStopNoStart) {
  static double real = 1000.0;
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}});
  C(0).SetSilenceRealClock([] { return real; });
  Create(0);
  struct Stranger {
    MpTestPeer peer{8, "127.0.0.3"};
    bool accepted = false, closed = false;
  };
  std::vector<std::unique_ptr<Stranger>> strangers;
  for (int i = 0; i < 5; i++) {
    strangers.emplace_back(new Stranger);
    ASSERT_EQ(strangers.back()->peer->Connect("127.0.0.1", info_[0].port), CONNECTION_ATTEMPT_STARTED);
  }
  auto count = [&](bool Stranger::*what) {
    int n = 0;
    for (auto& s : strangers) {
      while (MpNetPacket* p = s->peer->Receive()) {
        if (p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED) s->accepted = true;
        // Closed at once, the host's close may come before our side saw the
        // connection made.
        const unsigned char id = p->data[0];
        if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST || id == ID_CONNECTION_ATTEMPT_FAILED ||
            id == ID_NO_FREE_INCOMING_CONNECTIONS)
          s->closed = true;
        MpNetPeer::DeallocatePacket(p);
      }
      n += s.get()->*what ? 1 : 0;
    }
    return n;
  };
  // Four wait for their join step; the fifth of the address goes at once.
  ASSERT_TRUE(Pump([&] {
    const int closed = count(&Stranger::closed);
    int heard = 0;
    for (auto& s : strangers) heard += s->accepted || s->closed ? 1 : 0;
    return heard == 5 && closed == 1;
  }));
  real += MPS_HELLO_SECONDS;
  ASSERT_TRUE(Pump([&] { return count(&Stranger::closed) == 5; }));
  Join(1, 0);

  C(0).LobbyRequestStartGame();
  ASSERT_TRUE(Pump([&] { return drivers_[1].complete && C(0).LobbyIsStarting(); }));
  const MpNetGuid stranger{424242, 0};
  C(0).GetPeer()->net->PushLocalPacket(ID_CONNECTION_LOST, stranger, MpNetSystemAddress());
  for (int i = 0; i < 100; i++) C(0).Tick();
  EXPECT_FALSE(drivers_[0].destroyed);
  unsigned char ready[2] = {98, 71};
  MpBasePeerID host;
  MpBaseSetPeerIDFromGuid(&host, C(0).GetPeer()->net->GetMyGUID());
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(C(1).GetPeer(), &host, ready, sizeof(ready), 1, 0));
  ASSERT_TRUE(MpTestEventually([&] {
    C(0).Tick();
    return drivers_[0].complete;
  }));
  EXPECT_FALSE(drivers_[0].destroyed);
  MpNetPeer* handed_over = C(0).GetPeer()->net;
  C(0).LobbyGameHasStarted(1);
  MpNetPeer::DestroyInstance(handed_over);
}

// A joining player that gives up before the host answers (here: End) takes
// its request from the host's screen with its connection: the host is not
// left with a question whose answer nobody would receive.
TEST_F(MpSystemGamesTest, ARequestWhoseAskerHasGoneLeavesTheHostsScreen) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}});
  Create(0);
  AskToJoin(1, 0);
  C(1).LobbyRequestEndGame();
  // Well inside the request's 15 seconds.
  ASSERT_TRUE(Pump([&] { return C(0).GetIncomingRequest().kind == MPS_REQUEST_NONE; }))
      << "the host still shows the request";
  EXPECT_EQ(C(0).GetLoginLevel(), 2);
  EXPECT_FALSE(C(1).LobbyHasJoinedGame());
  // A late Accept changes nothing: nobody is added to the host's game.
  C(0).LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
  for (int i = 0; i < 50; i++) C(0).Tick();
  EXPECT_EQ(C(0).GetCurrentGame().num_players, 1);
  EXPECT_TRUE(C(0).LobbyHasCreatedGame());
}

TEST_F(MpSystemGamesTest, StartFillsTheRecordsAndTheHostWaitsAtMost15Seconds) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}});
  Create(0);
  Join(1, 0);
  Join(2, 0);
  C(0).LobbyRequestStartGame();
  ASSERT_TRUE(Pump([&] { return drivers_[1].complete && drivers_[2].complete && C(0).LobbyIsStarting(); }));

  // The guests completed at once with the host's connection in their records.
  for (int guest : {1, 2}) {
    SCOPED_TRACE(guest);
    const MpSystemConnectedGame& r = drivers_[guest].record;
    EXPECT_TRUE(drivers_[guest].released);
    EXPECT_FALSE(drivers_[guest].destroyed);
    EXPECT_STREQ(r.game_name, "Standard");
    EXPECT_EQ(r.hosting, 0);
    EXPECT_EQ(r.num_players, 3);
    EXPECT_EQ(r.local_player_num, guest);
    EXPECT_EQ(r.local_player_id, C(guest).GetTableId() + 1000);
    EXPECT_STREQ(r.local_user_name, info_[guest].user_name);
    EXPECT_EQ(r.host_peer_id.guid, C(0).GetPeer()->net->GetMyGUID());
    EXPECT_EQ(r.players[0].peer_id.guid, C(0).GetPeer()->net->GetMyGUID());
    EXPECT_STREQ(r.players[0].name, "Rowan");
    EXPECT_STREQ(r.players[0].net_address, "127.0.0.1");
    EXPECT_EQ(r.players[0].net_port, info_[0].port);
    EXPECT_FALSE(MpBaseIsPeerIDOk(&r.players[guest].peer_id));  // ourselves
    EXPECT_EQ(r.players[3 - guest].peer_id.guid, C(3 - guest).GetPeer()->net->GetMyGUID());
    EXPECT_EQ(r.lobby_peer.net, C(guest).GetPeer()->net);
  }

  // Ash's pre-game room asks the host first; Birch's never does: the host
  // still hands over once 15 s have passed on the engine clock.
  unsigned char ready[2] = {98, 71};
  MpBasePeerID host;
  MpBaseSetPeerIDFromGuid(&host, C(0).GetPeer()->net->GetMyGUID());
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(C(1).GetPeer(), &host, ready, sizeof(ready), 1, 0));
  for (int i = 0; i < 200; i++) C(0).Tick();
  EXPECT_FALSE(drivers_[0].complete);
  clock_.Advance(15.0);
  ASSERT_TRUE(MpTestEventually([&] {
    C(0).Tick();
    return drivers_[0].complete;
  }));
  const MpSystemConnectedGame& r = drivers_[0].record;
  EXPECT_TRUE(drivers_[0].released);
  EXPECT_EQ(r.hosting, 1);
  EXPECT_EQ(r.local_player_num, 0);
  EXPECT_EQ(r.num_players, 3);
  EXPECT_EQ(r.players[0].peer_id.guid, C(0).GetPeer()->net->GetMyGUID());
  for (int guest : {1, 2}) {
    EXPECT_EQ(r.players[guest].peer_id.guid, C(guest).GetPeer()->net->GetMyGUID());
    EXPECT_EQ(r.players[guest].player_id, C(guest).GetTableId() + 1000);
    EXPECT_EQ(r.players[guest].user_id, info_[guest].user_id);
  }
  // The slots let go of the connections the room now owns.
  EXPECT_FALSE(MpBaseIsPeerIDOk(&C(0).GetCurrentGame().players[1].peer_id));

  // The room took over: the host logs out of the lobby and forgets its peer.
  MpNetPeer* handed_over = C(0).GetPeer()->net;
  C(0).LobbyGameHasStarted(1);
  EXPECT_FALSE(C(0).ControlIsUserLoggedIn());
  EXPECT_EQ(C(0).GetPeer()->net, nullptr);
  MpNetPeer::DestroyInstance(handed_over);
}

// In an online room the logins are the accounts' (their tickets signed by
// the web service, checked by the lobby server) and the host's start is
// recorded by the lobby at the web service: every player of the game gets
// the same game id, which the network control hands to the room's result
// submission.
TEST_F(MpSystemGamesTest, AnOnlineGamesStartGivesEveryPlayerItsGameId) {
  LobbyTestAccounts accounts;
  ASSERT_TRUE(accounts.ok());
  game_type_ = 2;
  Start({{"hazel", ""}, {"ivy", ""}, {"juniper", ""}}, 4, accounts.LobbyArgs());
  const MpSystemPlayerList* ivy = C(0).GetPlayersListEntry(C(0).GetPlayerNumberFromIDs(C(1).GetTableId(), 302, 0, 1), 0);
  ASSERT_NE(ivy, nullptr);
  EXPECT_STREQ(ivy->name, "Ivy");
  EXPECT_EQ(ivy->verified, 1);
  Create(0);
  Join(1, 0);
  Join(2, 0);
  C(0).LobbyRequestStartGame();
  ASSERT_TRUE(Pump([&] { return drivers_[1].complete && drivers_[2].complete && C(0).LobbyIsStarting(); }));

  std::vector<LobbyTestAccounts::Request> started;
  for (const LobbyTestAccounts::Request& r : accounts.Requests())
    if (r.path == "/lobby/game-started") started.push_back(r);
  ASSERT_EQ(started.size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(started[0].body);
  EXPECT_EQ(body["gt"], 2);
  EXPECT_EQ(body["players"], nlohmann::json::parse(R"([{"id":5,"un":"Hazel"},{"id":3,"un":"Ivy"},{"id":7,"un":"Juniper"}])"));
  const std::string gid = body["gid"];
  for (int i = 0; i < 3; i++) {
    char got[MPS_HEX32_SIZE];
    C(i).GetGameId(got);
    EXPECT_EQ(got, gid) << i;
  }
}

TEST_F(MpSystemGamesTest, DetailsAreSweptAndFollowTheLobbyState) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}});
  // Ash's entry in Rowan's list (an empty one while the list reloads).
  const MpSystemPlayerList none = MpSystemPlayerList();
  auto ash_at_rowan = [&]() {
    const int n = C(0).GetPlayerNumberFromIDs(C(1).GetTableId(), 302, 0, 0);
    const MpSystemPlayerList* e = n >= 0 ? C(0).GetPlayersListEntry(n, 0) : nullptr;
    return e ? e : &none;
  };
  ASSERT_TRUE(Pump([&] { return ash_at_rowan()->details_state == 2; }));
  EXPECT_EQ(ash_at_rowan()->status, 1);
  EXPECT_EQ(ash_at_rowan()->available, 1);
  Create(1);
  ASSERT_TRUE(Pump([&] { return ash_at_rowan()->status == 2; }));
  C(1).PlayerIsSleeping(1);
  ASSERT_TRUE(Pump([&] { return ash_at_rowan()->available == 0; }));
}

TEST_F(MpSystemGamesTest, TheServersGoodbyeLogsOutAndTheClientLogsInAgain) {
  Start({{"Rowan", "Oak"}});
  const std::string port = std::to_string(server_->Port());
  server_.reset();  // says goodbye to its clients
  int result = 0;
  ASSERT_TRUE(MpTestEventually([&] { return (result = C(0).Tick()) == MPS_TICK_LOGGED_OUT; }));
  EXPECT_FALSE(C(0).ControlIsUserLoggedIn());
  server_.reset(new LobbyTestServer({"--port", port}));
  ASSERT_NE(server_->Port(), 0);
  ASSERT_TRUE(MpTestEventually([&] {
    C(0).Tick();
    return C(0).ControlIsUserLoggedIn();
  }));
  EXPECT_NE(C(0).GetTableId(), 0);
}

// A UDP socket on an address of the loopback network that collects what
// arrives (the hole-punching datagrams).
class UdpCatcher {
 public:
  UdpCatcher(const char* ip, std::uint16_t port) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~UdpCatcher() {
    if (fd_ >= 0) close(fd_);
  }
  bool bound() const { return bound_; }
  // Datagrams so far that end in a LOBBY_JOIN_FORWARD_V6 (byte 0 on the wire).
  int Forwards() {
    unsigned char buffer[1500];
    ssize_t n;
    while ((n = recv(fd_, buffer, sizeof(buffer), 0)) > 0)
      if (n >= 10 && buffer[n - 10] == FHS_LOBBY_JOIN_FORWARD_V6 + MPS_WIRE_OFFSET) count_++;
    return count_;
  }

 private:
  int fd_;
  bool bound_ = false;
  int count_ = 0;
};

// A PEER_JOIN_V6 (the lobby's relay of another player's addresses) is
// answered only for a join our player asked for (here the host's
// invitation), straight at those addresses, in the rules' order and without
// repeats, but only at the address the lobby saw (the net address) and at
// private LAN addresses on our own networks: a player cannot aim our
// datagrams at anyone else.
// Without a game nothing at all is sent, whoever claims what; a host whose
// player has not answered a join from the list helps it only at the address
// the lobby saw.
TEST_F(MpSystemGamesTest, APeerJoinIsAnsweredOnlyForOurOwnJoinAtTheAddressTheLobbySawAndOnTheLan) {
  Start({{"Rowan", "Oak"}, {"Ash", "Oak"}, {"Birch", "Oak"}});
  const std::uint16_t port_a = MpTestUnusedPort(), port_b = MpTestUnusedPort();
  UdpCatcher lan_a("127.0.0.1", port_a), net_b("127.0.0.1", port_b), elsewhere("127.0.0.5", port_a);
  ASSERT_TRUE(lan_a.bound() && net_b.bound() && elsewhere.bound());
  auto peer_join = [&](int from) {
    FhsPeerJoinMsg m;
    memset(&m, 0, sizeof(m));
    m.number = FHS_PEER_JOIN_V6 + MPS_WIRE_OFFSET;
    m.sender_table_id.Set(C(from).GetTableId());
    m.sender_user_id.Set(static_cast<MpUserID>(301 + from));
    snprintf(m.net_ip, sizeof(m.net_ip), "127.0.0.1");
    m.net_port.Set(port_b);
    snprintf(m.lan_ip, sizeof(m.lan_ip), "127.0.0.1");
    m.lan_port.Set(port_a);
    snprintf(m.external_public_ip, sizeof(m.external_public_ip), "127.0.0.5");
    snprintf(m.local_public_ip, sizeof(m.local_public_ip), "198.51.100.7");
    snprintf(m.stun_ip, sizeof(m.stun_ip), "127.0.0.5");
    m.stun_port.Set(port_a);  // the LAN port: nothing goes on port C
    return m;
  };
  // As the lobby server's connection delivers it.
  std::vector<MpNetSystemAddress> addresses;
  std::vector<MpNetGuid> guids;
  C(0).GetPeer()->net->GetSystemList(&addresses, &guids);
  MpNetPacket p = MpNetPacket();
  for (size_t i = 0; i < addresses.size(); i++)
    if (addresses[i].GetPort() == server_->Port()) p.guid = guids[i];
  ASSERT_TRUE(MpNetIsGuidValid(p.guid));
  auto deliver = [&](int from) {
    FhsPeerJoinMsg copy = peer_join(from);
    p.data = reinterpret_cast<unsigned char*>(&copy);
    p.length = sizeof(copy);
    MpBaseEvent event = {&p};
    C(0).TickProcessEvent(&event, 1);
  };
  auto sent = [&] { return C(0).GetPeer()->net->GetStats().unconnected_sent; };
  const std::uint64_t before = sent();
  for (int i = 0; i < 5; i++) {
    deliver(1);
    clock_.Advance(0.2);
  }
  // No join of Rowan's with Ash: not one datagram.
  for (int i = 0; i < 50; i++) C(0).Tick();
  EXPECT_EQ(sent(), before);
  EXPECT_EQ(lan_a.Forwards() + net_b.Forwards() + elsewhere.Forwards(), 0);

  // Rowan hosts: Ash may be joining from the list, which Rowan's player has
  // not answered. Only the address the lobby saw gets a forward.
  Create(0);
  deliver(1);
  clock_.Advance(0.2);
  usleep(110000);
  deliver(1);
  ASSERT_TRUE(MpTestEventually([&] { return net_b.Forwards() == 1; }));
  for (int i = 0; i < 50; i++) C(0).Tick();
  EXPECT_EQ(lan_a.Forwards() + elsewhere.Forwards(), 0);
  EXPECT_EQ(net_b.Forwards(), 1);

  // Rowan invites Ash: while Ash's join goes on, Ash's PEER_JOIN is
  // answered (and its addresses serve Rowan's own hole punching for Ash's
  // slot); Birch's still is not.
  const signed char ash = static_cast<signed char>(C(0).GetPlayerNumberFromIDs(C(1).GetTableId(), 302, 0, 1));
  C(0).LobbyRequestInvitePlayers(&ash, 1);
  ASSERT_TRUE(Pump([&] { return Status(0, 1) == MPS_GP_CONNECTING; }));
  deliver(1);  // the first only starts the 0.1 s clock
  clock_.Advance(0.2);
  usleep(110000);  // and a tenth of a second of real time
  deliver(1);
  // The net address on ports A and B; the external public and STUN
  // addresses (not the lobby's view, not private) get nothing.
  ASSERT_TRUE(MpTestEventually([&] { return lan_a.Forwards() >= 2 && net_b.Forwards() >= 2; }));
  EXPECT_EQ(elsewhere.Forwards(), 0);
  // A burst at most every 0.1 s, of the engine clock and of real time: an
  // engine clock run fast (--net-speed) makes no more of them. Each of the
  // two senders (the answers and the slot's punching) sends at most two to
  // port A in a burst.
  const int before_a = lan_a.Forwards();
  const auto begun = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; i++) {
    clock_.Advance(0.2);
    deliver(1);
    for (int k = 0; k < 5; k++) C(0).Tick();
  }
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  usleep(20000);
  EXPECT_LE(lan_a.Forwards() - before_a, 2 * 2 * (static_cast<int>(real / 0.1) + 1)) << real << " s";
  EXPECT_EQ(elsewhere.Forwards(), 0);
}

}  // namespace
