// From the lobby into the pre-game room: three players of one process, each
// with its own network play (NetworkGame, facade, lobby thread), log in to
// the real lobby server on 127.0.0.1, make a lobby game, join it and start
// it; the lobby network controls hand the started game to their facades,
// whose rooms adopt the lobby peers, find each other and settle, and the
// lobby threads end. Then the facade's room-reading forms at a game's end:
// the saved players, the result and the chat lines of a competitive room,
// decoded by the web service.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../Accounts/AccountsTestService.h"
#include "Account.h"
#include "AccountRequests.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "LobbyTestServer.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"
#include "Mp.h"
#include "MpNetTestPeers.h"
#include "MpPreGame.h"
#include "MpResultOutbox.h"
#include "MpSystem.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "NetworkGameTestHost.h"
#include "TestStandIns.h"
#include "UserClass.h"

namespace {

// A game whose pre-game side registers callbacks that share the host's
// settings text and record what the room asks.
class HandOverHost : public NetworkGameTestHost {
 public:
  char SetupPreMpGame(MpPreGameControl* room) override {
    setups++;
    if (refuse_room) return 0;
    MpPgScreenCallbacks cb;
    cb.init_and_start_screen = [](MpPreGameControl*, void* ctx) { static_cast<HandOverHost*>(ctx)->screen_starts++; };
    cb.server_vars = [](MpPreGameControl*, char get, const void* data, EngUInt32* size, void* ctx) -> void* {
      HandOverHost* self = static_cast<HandOverHost*>(ctx);
      if (get) {
        *size = static_cast<EngUInt32>(self->vars.size());
        void* block = EngMalloc(self->vars.size(), "vars", 0);
        memcpy(block, self->vars.data(), self->vars.size());
        return block;
      }
      self->vars.assign(static_cast<const char*>(data), *size);
      return nullptr;
    };
    cb.fill_player_settings = [](MpPreGameControl*, void* buffer, EngUInt32* size, void*) {
      *size = 1;
      if (buffer) *static_cast<char*>(buffer) = 1;
    };
    room->SetupCallbacks(cb, this);
    room_ = room;
    return 1;
  }
  // The room must still be there when the game is told to let go of it.
  void NetworkGameRemoving() override {
    removings++;
    room_was_set_up = room_ && room_->IsSetup();
    room_ = nullptr;
  }
  MpPreGameControl* room_ = nullptr;
  int setups = 0, screen_starts = 0, removings = 0;
  bool room_was_set_up = false;
  bool refuse_room = false;
  std::string vars;
};

struct Machine {
  std::unique_ptr<UserClass> user;
  HandOverHost host;
  std::unique_ptr<NetworkGame> ng;
  NetworkControl* nc = nullptr;
  MpPreGameControl* Room() { return ng->GetMp(1) ? ng->GetMp(1)->GetMpPreGameControl(1) : nullptr; }
};

class MpHandOverTest : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    MpBaseInit(0);
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "127.0.0.2");
    screens_.reset(new MWinScreens(root_.mwin, 0));
  }
  void TearDown() override {
    if (!machines_.empty() && machines_[0]->ng->GetMp(1)) machines_[0]->ng->GetMp(1)->ClearSavedPlayers();
    machines_.clear();
    screens_.reset();
    server_.reset();
    MpResultOutboxStop();
    AccountServiceTest::TearDown();
  }
  // Starts the lobby server and logs the players in: private play in the
  // room "Oak", or competitive play, each with an online account of its name.
  void Start(const std::vector<const char*>& names, char game_type = MP_GAME_TYPE_PRIVATE) {
    // Online rooms need the web service's word on every login.
    std::vector<std::string> args = {"--keep-alive", "0.5"};
    if (game_type != MP_GAME_TYPE_PRIVATE) {
      const std::vector<std::string> web = service_->LobbyArgs();
      args.insert(args.end(), web.begin(), web.end());
    }
    server_.reset(new LobbyTestServer(args));
    ASSERT_NE(server_->Port(), 0);
    settings_.reset();
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                         "\",\"KeychainStore\":\"file\",\"LobbyServerAddress\":"
                                                         "\"127.0.0.1\",\"OpenPortsOnRouter\":\"0\","
                                                         "\"LobbyServerPort\":\"" +
                                                         std::to_string(server_->Port()) +
                                                         "\"" LOBBY_TEST_NO_STUN_SERVERS "}"));
    static const char kFlags[NG_NUM_OPTION_FLAGS] = {0};
    for (const char* name : names) {
      machines_.emplace_back(new Machine);
      Machine& m = *machines_.back();
      m.user.reset(new UserClass(TestStandInGame(), "FernhollowHearts", 0, USER_FILE_ENCRYPTED));
      ASSERT_TRUE(m.user->CreateNewUser(name, "GB", 0));
      if (game_type != MP_GAME_TYPE_PRIVATE) {
        char flag = 0;
        const std::string email = std::string(name) + "@example.test";
        ASSERT_TRUE(Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email.c_str(), "GB", &flag, nullptr,
                                            0));
        // A ranked game needs verified addresses (as the activation link does).
        service_->Post("/_test/session", "{\"un\":\"" + std::string(name) + "\",\"em\":\"" + email + "\"}");
        ASSERT_TRUE(m.user->GetAccount()->SetupFromNetworkAccount(1, name, nullptr, nullptr, email.c_str(), "GB", 0));
      }
      m.host.user = m.user.get();
      m.host.mwin = root_.mwin;
      m.host.screens = screens_.get();
      m.host.vars = std::string("vars of ") + name;
      m.ng.reset(new NetworkGame(&m.host, 0, "Fernhollow Hearts", 2.82f, 2, 4, kFlags, 1, 8, callbacks_));
      m.host.network_game = m.ng.get();
      m.user->GetOptions()->mp.port = MpTestUnusedPort();
      ASSERT_TRUE(m.ng->Setup(game_type, game_type == MP_GAME_TYPE_PRIVATE ? "Oak" : "", 0));
      m.nc = m.ng->GetNetworkControl(1);
      ASSERT_NE(m.nc, nullptr);
      ASSERT_TRUE(m.nc->Login());
    }
    ASSERT_TRUE(Pump([&] {
      for (auto& m : machines_)
        if (!m->nc->IsUserLoggedIn()) return false;
      return true;
    }));
    // Each client loads the players list once after its login, and a create
    // answer that arrives meanwhile is dropped (it counts only while idle):
    // wait until every client is idle with everyone in its list.
    const int everyone = static_cast<int>(machines_.size());
    ASSERT_TRUE(Pump([&] {
      for (int i = 0; i < everyone; i++) {
        const int listed = Ask<int>(i, [](MpSystem* mps) {
          return mps->GetState() == MPS_STATE_IDLE ? mps->GetNumPlayersInList() : -1;
        });
        if (listed != everyone) return false;
      }
      return true;
    }, 10.0)) << "not every client listed all " << everyone << " players";
  }
  // One main-thread frame of every machine (network play and the room's
  // screen tick) until done; the engine clock moves on by step a frame, by
  // at most limit seconds meanwhile.
  bool Pump(const std::function<bool()>& done, double limit = 3.0, double step = 0.01,
            double seconds = kMpTestDeadline) {
    double moved = 0;
    return MpTestEventually([&] {
      EngMainUpdateCurrentTime();
      for (auto& m : machines_) {
        m->ng->Tick();
        if (MpPreGameControl* room = m->Room()) room->OnTickCB();
      }
      if (moved < limit) {
        clock_.Advance(step);
        moved += step;
      }
      return done();
    }, seconds);
  }
  // Asks the lobby client on its own thread; the answer comes with a later
  // lobby tick.
  template <typename T>
  T Ask(int machine, std::function<T(MpSystem*)> question) {
    struct Answer {
      std::mutex mutex;
      bool ready = false;
      T value{};
    };
    auto answer = std::make_shared<Answer>();
    M(machine).nc->PostLobbyRequest([answer, question](MpSystem* mps) {
      std::lock_guard<std::mutex> lock(answer->mutex);
      answer->value = question(mps);
      answer->ready = true;
    });
    MpTestEventually([&] {
      std::lock_guard<std::mutex> lock(answer->mutex);
      return answer->ready;
    });
    std::lock_guard<std::mutex> lock(answer->mutex);
    return answer->value;
  }
  void Do(int machine, std::function<void(MpSystem*)> work) { M(machine).nc->PostLobbyRequest(std::move(work)); }
  Machine& M(int i) { return *machines_[static_cast<size_t>(i)]; }
  // The guest asks to join the listed game and the host accepts; the
  // connection search may take its 8 s on the engine clock (the first
  // address tried, 127.0.0.2, is not this machine's).
  void Join(int guest) {
    // A request made while the guest's games list is being fetched again
    // (after any change in the lobby) finds no game: it is made again.
    bool asked = false;
    for (int attempt = 0; attempt < 5 && !asked; attempt++) {
      ASSERT_TRUE(Pump([&] { return Ask<int>(guest, [](MpSystem* mps) { return mps->GetNumGames(); }) == 1; }));
      Do(guest, [](MpSystem* mps) { mps->LobbyRequestJoinGame(0); });
      asked = Pump([&] {
        return Ask<int>(0, [](MpSystem* mps) { return mps->GetIncomingRequest().kind; }) == MPS_REQUEST_JOIN;
      }, 9.0, 0.05, 12.0);
    }
    ASSERT_TRUE(asked);
    Do(0, [](MpSystem* mps) { mps->LobbyAcceptOrRejectCurrentConnectionRequest(1, 0); });
    ASSERT_TRUE(Pump([&] {
      return Ask<int>(guest, [](MpSystem* mps) {
        const MpSystemLobbyGamePlayer* p = mps->LobbyGetOurPlayerInCurrentGame(0);
        return p ? static_cast<int>(p->status) : -1;
      }) == MPS_GP_CONNECTED;
    }));
  }
  void CreateAndJoin() {
    Do(0, [](MpSystem* mps) { mps->LobbyRequestCreateGame(); });
    ASSERT_TRUE(Pump([&] {
      return Ask<bool>(0, [](MpSystem* mps) { return mps->LobbyHasCreatedGame(); }) &&
             Ask<int>(1, [](MpSystem* mps) { return mps->GetNumGames(); }) == 1 &&
             Ask<int>(2, [](MpSystem* mps) { return mps->GetNumGames(); }) == 1;
    }));
    Join(1);
    Join(2);
    ASSERT_TRUE(Pump([&] {
      return Ask<int>(2, [](MpSystem* mps) { return mps->GetCurrentGame().num_players; }) == 3;
    }));
  }

  // Starts the lobby game and waits until every room has every player's
  // details and the guests have the host's settings. A guest asks the host's
  // room again a second after its first request (which the host's lobby
  // client took as its sign of being ready), so the clock keeps moving.
  void StartAndSettle() {
    Do(0, [](MpSystem* mps) { mps->LobbyRequestStartGame(); });
    ASSERT_TRUE(Pump([&] {
      for (int i = 0; i < static_cast<int>(machines_.size()); i++) {
        MpPreGameControl* room = M(i).Room();
        if (!room || !room->HaveAllDetails() ||
            M(i).nc->GetConnectionState() != NetworkControl::CONNECTION_GAME_STARTED)
          return false;
        if (i > 0 && M(i).host.vars != M(0).host.vars) return false;
      }
      return true;
    }, 20.0));
  }

  MWinTestRoot root_;
  MpTestClock clock_;  // after the GUI root's clock, so that this one is the engine's
  std::unique_ptr<MWinScreens> screens_;
  std::unique_ptr<LobbyTestServer> server_;
  std::vector<std::unique_ptr<Machine>> machines_;
  NetworkGameCallbacks callbacks_;  // every machine's network game's
};

TEST_F(MpHandOverTest, AStartedLobbyGameBecomesTheRoomsOfHostAndGuests) {
  Start({"Rowan", "Ash", "Birch"});
  CreateAndJoin();
  // Every room is made from its record, adopts its lobby peer and settles
  // with the others: all details, the host's settings with every guest.
  StartAndSettle();
  EXPECT_EQ(M(1).host.vars, "vars of Rowan");
  const char* names[3] = {"Rowan", "Ash", "Birch"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(names[i]);
    MpPreGameControl* room = M(i).Room();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->IsHosting(), i == 0 ? 1 : 0);
    EXPECT_EQ(room->GetLocalPlayerNum(), i);
    EXPECT_EQ(room->GetNumPlayers(), 3);
    for (int p = 0; p < 3; p++) EXPECT_STREQ(room->GetPlayerName(static_cast<char>(p)), names[p]);
    EXPECT_EQ(M(i).host.setups, 1);
    EXPECT_EQ(M(i).host.screen_starts, 1);
    // The lobby thread has ended; the network control stays for a return
    // to the lobby, and the record gave its peer to the room.
    EXPECT_EQ(M(i).nc->GetThreadState(), -1);
    EXPECT_EQ(M(i).ng->GetNetworkControl(1), M(i).nc);
    EXPECT_EQ(M(i).ng->GetMp(0)->GetConnectedGame()->lobby_peer.net, nullptr);
    EXPECT_NE(room->GetPeer()->net, nullptr);
  }

  // The rooms talk over the adopted peers: a guest's chat line reaches all.
  ASSERT_TRUE(M(2).Room()->SendChatTextCB("hello from Birch"));
  ASSERT_TRUE(Pump([&] { return M(0).Room()->GetGameChatLogCount() > 0; }));
  // A private room keeps no saved players and submits nothing.
  Mp* mp = M(0).ng->GetMp(0);
  EXPECT_FALSE(mp->SaveCurrentPlayersIfNeeded(0));
  const EngInt16 scores[3] = {10, 20, 30};
  const EngInt8 states[3] = {1, 1, 1};
  EXPECT_FALSE(mp->SubmitGameToServer("01201000100", scores, states, 1));
  EXPECT_TRUE(Reports("game").empty());

  // Removing a network game tells the game first, while its room still
  // lives, so that the room screen can let go of it.
  M(2).ng->RemoveNow();
  EXPECT_EQ(M(2).host.removings, 1);
  EXPECT_TRUE(M(2).host.room_was_set_up);
}

TEST_F(MpHandOverTest, AHostWhoseRoomCannotBeMadeEndsItsLobbyThreadWithoutAGame) {
  Start({"Rowan", "Ash", "Birch"});
  CreateAndJoin();
  // Rowan's game has no pre-game side: the guests are ready, but Rowan's
  // hand-over fails, the lobby client is told (it ends its lobby game) and
  // the lobby thread ends with connection state 0 and no room.
  M(0).host.refuse_room = true;
  Do(0, [](MpSystem* mps) { mps->LobbyRequestStartGame(); });
  ASSERT_TRUE(Pump([&] { return M(0).host.setups == 1 && M(0).nc->GetThreadState() == -1; }));
  EXPECT_EQ(M(0).nc->GetConnectionState(), NetworkControl::CONNECTION_NONE);
  EXPECT_EQ(M(0).Room(), nullptr);
  EXPECT_EQ(M(0).ng->GetNetworkControl(1), M(0).nc);
  // The guests had handed over at once: their rooms exist and wait for the host.
  EXPECT_NE(M(1).Room(), nullptr);
  EXPECT_NE(M(2).Room(), nullptr);
}

TEST_F(MpHandOverTest, ACompetitiveRoomsEndSavesItsPlayersAndSubmitsItsResultAndChat) {
  // The game's answer whether leaving now would count as quitting.
  static signed char punish = 0;
  callbacks_.punish_if_quits = [](void*) -> signed char { return punish; };
  Start({"Ann", "Bob", "Cy"}, MP_GAME_TYPE_COMPETITIVE);
  CreateAndJoin();
  StartAndSettle();
  M(0).host.multiplayer = 1;  // the game of cards is on
  Mp* mp = M(0).ng->GetMp(0);
  MpPreGameControl* room = M(0).Room();

  // The saved players are the room's.
  ASSERT_TRUE(mp->SaveCurrentPlayersIfNeeded(0));
  MpSavedPlayers* saved = mp->GetSavedPlayers(0);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->player_count, 3);
  EXPECT_STREQ(saved->players[2].name, "Cy");
  EXPECT_EQ(saved->players[2].left_reason, -1);

  // The lobby recorded the start at the web service, and every room has the
  // id it gave the game.
  const std::string gid = mp->GetResultGameId();
  ASSERT_EQ(gid.size(), 32u);
  for (int i = 1; i < 3; i++) EXPECT_EQ(M(i).ng->GetMp(0)->GetResultGameId(), gid) << i;
  // The result by player number, with that id: sorted by score for the
  // service. Bob's and Cy's copies of the game send it first; the host's
  // completes it, so the service counts the game and answers the new
  // levels, applied to the room's players once the answer is in.
  const EngInt16 scores[3] = {50, 20, 90};
  const EngInt8 states[3] = {1, 1, 1};
  for (int i = 1; i < 3; i++) {
    ASSERT_TRUE(M(i).ng->GetMp(0)->SubmitGameToServer("01201000100", scores, states, 1));
    ASSERT_TRUE(Pump([&] { return Reports("game").size() == static_cast<size_t>(i); }));
  }
  ASSERT_TRUE(mp->SubmitGameToServer("01201000100", scores, states, 1));
  ASSERT_TRUE(Pump([&] { return room->GetPlayerDetails(1)->rating == 1510; }));
  EXPECT_EQ(MpResultOutboxCount(), 0u);
  auto games = Reports("game");
  ASSERT_EQ(games.size(), 3u);
  games.erase(games.begin(), games.begin() + 2);
  EXPECT_EQ(games[0]["gt"], 2);
  EXPECT_EQ(games[0]["ru"], "01201000100");
  EXPECT_EQ(games[0]["gid"], gid);
  EXPECT_EQ(std::vector<std::string>({games[0]["u1"], games[0]["u2"], games[0]["u3"]}),
            (std::vector<std::string>{"Bob", "Ann", "Cy"}));
  EXPECT_EQ(std::vector<int>({games[0]["s1"], games[0]["s2"], games[0]["s3"]}), (std::vector<int>{20, 50, 90}));
  EXPECT_EQ(room->GetPlayerDetails(1)->rating, 1510);  // Bob won
  EXPECT_EQ(room->GetPlayerDetails(0)->rating, 1500);
  EXPECT_TRUE(mp->NetworkGameHasBeenFinished());
  EXPECT_EQ(mp->GetSavedPlayers(0)->finished, 1);

  // The room's chat: five lines are too few; the sixth sends them all, in
  // the order the host relayed them, and the room's log is emptied.
  const char* lines[6] = {"hi all", "hello", "gl", "hf", "well played", "bye"};
  auto say = [&](int i) {
    const int before = room->GetGameChatLogCount();
    ASSERT_TRUE(M(i % 3).Room()->SendChatTextCB(lines[i]));
    ASSERT_TRUE(Pump([&] { return room->GetGameChatLogCount() == before + 1; }));
  };
  for (int i = 0; i < 5; i++) say(i);
  ASSERT_TRUE(mp->SubmitGameChatTextsToServer(6, 0, 0));
  EXPECT_TRUE(Reports("chat").empty());
  EXPECT_EQ(room->GetGameChatLogCount(), 5);
  say(5);
  ASSERT_TRUE(mp->SubmitGameChatTextsToServer(6, 0, 0));
  const auto chats = Reports("chat");
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0]["text"],
            "#VER:1.000#PR:FernhollowHearts#RO:#GT:2#UN1:Ann#UN2:Bob#UN3:Cy"
            "_#P_0_#T_hi all_#P_1_#T_hello_#P_2_#T_gl_#P_0_#T_hf_#P_1_#T_well played_#P_2_#T_bye##");
  EXPECT_EQ(room->GetGameChatLogCount(), 0);

  // Between hands the network game records in the profile whether leaving
  // now would count as quitting, as the game answers, so that a quit is
  // reported at the next set-up however the program ends.
  punish = 1;
  M(0).ng->UpdateLocalPlayerQuittingVar();
  EXPECT_EQ(mp->GetQuittingVars()->started, 1);
  EXPECT_EQ(mp->GetQuittingVars()->game_type, MP_GAME_TYPE_COMPETITIVE);
  punish = 0;
  M(0).ng->UpdateLocalPlayerQuittingVar();
  EXPECT_EQ(mp->GetQuittingVars()->started, 0);
}

}  // namespace
