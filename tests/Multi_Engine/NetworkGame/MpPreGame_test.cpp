// The pre-game room: a host and two guests on real sockets on 127.0.0.1
// settle details, server variables and settings and start; the host's
// checks of what a guest may send; message sizes; the self-delivery inside a
// send; and the connection watch's time-outs on the engine clock.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "EngZlib.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"
#include "MpPreGame.h"

namespace {

// One machine's room with callbacks that record what the room asks of the game.
struct TestRoom {
  explicit TestRoom(const char* name) : room(this), name(name) {
    MpPgScreenCallbacks cb;
    cb.init_and_start_screen = [](MpPreGameControl*, void*) {};
    cb.server_vars = [](MpPreGameControl*, char get, const void* data, EngUInt32* size, void* ctx) -> void* {
      TestRoom* self = static_cast<TestRoom*>(ctx);
      if (get) {
        *size = static_cast<EngUInt32>(self->vars.size());
        void* block = EngMalloc(self->vars.size(), "vars", 0);
        memcpy(block, self->vars.data(), self->vars.size());
        return block;
      }
      self->vars.assign(static_cast<const char*>(data), *size);
      return nullptr;
    };
    cb.fill_player_settings = [](MpPreGameControl*, void* buffer, EngUInt32* size, void* ctx) {
      *size = 1;
      if (buffer) *static_cast<char*>(buffer) = static_cast<TestRoom*>(ctx)->setting;
    };
    cb.start_game = [](MpPreGameControl*, void* ctx) -> char {
      static_cast<TestRoom*>(ctx)->game_started++;
      return 1;
    };
    cb.return_to_screen = [](MpPreGameControl*, void* ctx) { static_cast<TestRoom*>(ctx)->returned++; };
    cb.take_over_player = [](MpPreGameControl*, char player, MpPgPlayerLeftReason, char ask, void* ctx) -> char {
      if (!ask) static_cast<TestRoom*>(ctx)->taken_over.push_back(player);
      return 1;
    };
    cb.disconnected = [](MpPreGameControl*, MpPgPlayerLeftReason reason, const char*, void* ctx) {
      static_cast<TestRoom*>(ctx)->disconnected = reason;
    };
    room.SetupCallbacks(cb, this);
    // No internet check unless a test asks for one: every disconnect is the
    // peer's.
    room.SetInternetCheckAddress("");
    room.SetChatLineCallback(
        [](MpPreGameControl*, const char* who, const char* text, void* ctx) {
          static_cast<TestRoom*>(ctx)->chat.push_back(std::string(who ? who : "*") + ": " + text);
        },
        this);
  }
  bool Saw(const std::string& line) const {
    for (const auto& l : chat) {
      if (l == line) return true;
    }
    return false;
  }
  MpPreGameControl room;
  std::string name;
  std::string vars = "RULES";
  char setting = 7;
  int game_started = 0;
  int returned = 0;
  int disconnected = -1;
  std::vector<int> taken_over;
  std::vector<std::string> chat;
};

class MpPreGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MpBaseInit(0);
    eng_main_current_time = 100.0;
  }
  void TearDown() override {
    rooms.clear();
    MpBaseExit();
  }
  // Hosts and joins by address, then sets every room up from its record.
  void Connect(int players) {
    std::vector<std::unique_ptr<MpDirectGame>> direct;
    for (int p = 0; p < players; p++) {
      rooms.emplace_back(new TestRoom(p == 0 ? "Hostess" : p == 1 ? "Guest1" : "Guest2"));
      direct.emplace_back(new MpDirectGame);
    }
    ASSERT_TRUE(direct[0]->Host(0, players, rooms[0]->name.c_str(), 1));
    // One guest at a time, so that guest p becomes player p.
    for (int p = 1; p < players; p++) {
      ASSERT_TRUE(direct[p]->Join("127.0.0.1", direct[0]->GetPort(), rooms[p]->name.c_str(), 1 + p));
      ASSERT_TRUE(MpTestEventually([&] {
        for (int q = 0; q <= p; q++) direct[q]->Tick();
        return direct[0]->GetNumGuests() >= p;
      }));
    }
    ASSERT_TRUE(MpTestEventually([&] {
      bool ready = true;
      for (auto& d : direct) ready = d->Tick() && d->IsReady() && ready;
      return ready;
    }));
    for (int p = 0; p < players; p++) {
      MpSystemConnectedGame record;
      ASSERT_TRUE(direct[p]->MakeRecord(&record));
      ASSERT_TRUE(rooms[p]->room.SetupFromConnectedGame(10, &record, nullptr, nullptr, 0, 0));
      rooms[p]->room.OnStartingCB();
    }
  }
  // Ticks every room (a twentieth of a second of the engine clock each time)
  // until the condition holds.
  bool TickUntil(const std::function<bool()>& condition) {
    return MpTestEventually([&] {
      eng_main_current_time += 0.05;
      for (auto& r : rooms) {
        r->room.TickExternal();
        r->room.OnTickCB();
        if (r->room.CanStart()) r->room.OnStartCB();
      }
      return condition();
    });
  }
  std::vector<std::unique_ptr<TestRoom>> rooms;
};

TEST_F(MpPreGameTest, AHostAndTwoGuestsSettleTheRoomAndStart) {
  Connect(3);
  ASSERT_TRUE(TickUntil([&] {
    for (auto& r : rooms) {
      if (r->room.GetStartState() != 10) return false;
    }
    return true;
  }));
  for (auto& r : rooms) {
    SCOPED_TRACE(r->name);
    EXPECT_EQ(r->room.GetNumPlayers(), 3);
    EXPECT_EQ(r->game_started, 1);
    EXPECT_EQ(r->vars, "RULES");
    for (int p = 0; p < 3; p++) {
      EXPECT_STREQ(r->room.GetPlayerName(static_cast<char>(p)), rooms[p]->name.c_str());
      ASSERT_EQ(r->room.GetPlayerSettings(static_cast<char>(p))->size, 1u);
      EXPECT_EQ(r->room.GetPlayerSettings(static_cast<char>(p))->data[0], 7);
    }
    EXPECT_TRUE(r->Saw("*: Guest2 started."));
    EXPECT_TRUE(r->Saw("*: Hostess started."));
  }
  // A guest's own chat line reaches everyone under its name, through the host.
  ASSERT_TRUE(rooms[1]->room.SendChatTextCB("hello all"));
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->Saw("Guest1: hello all") && rooms[2]->Saw("Guest1: hello all"); }));
  EXPECT_EQ(rooms[0]->room.GetGameChatLogCount() > 0, true);
}

TEST_F(MpPreGameTest, DifferentSettingsKeepTheStartClosedUntilTheyMatch) {
  Connect(2);
  rooms[1]->setting = 3;
  ASSERT_TRUE(TickUntil([&] {
    return rooms[0]->room.HaveServerVars() && rooms[0]->room.GetPlayerSettings(1)->state == MP_PG_STATE_COMPLETE &&
           rooms[1]->room.GetPlayerSettings(0)->state == MP_PG_STATE_COMPLETE;
  }));
  EXPECT_FALSE(rooms[0]->room.CanStart());
  EXPECT_EQ(rooms[0]->room.GetStartState(), 0);
  rooms[1]->setting = 7;
  rooms[1]->room.LocalPlayerSettingsUpdated(1);
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->room.GetStartState() == 10 && rooms[1]->room.GetStartState() == 10; }));
}

// A room without a network whose messages are handed in directly.
class MpPreGameLocalTest : public ::testing::Test {
 protected:
  void SetUp() override { eng_main_current_time = 100.0; }
  char Deliver(MpPreGameControl& room, char to_host, char player, unsigned char number,
               const std::vector<unsigned char>& payload, char compressed = 0) {
    return room.IncomingMessage(nullptr, to_host, player, number, payload.data(),
                                static_cast<EngUInt32>(payload.size()), compressed);
  }
  static std::vector<unsigned char> Chat(int sender, const char* text) {
    std::vector<unsigned char> m(strlen(text) + 7, 0);
    m[0] = static_cast<unsigned char>(sender);
    m[1] = 0xFF;
    m[2] = 0xFF;
    m[5] = static_cast<unsigned char>(strlen(text));
    memcpy(m.data() + 6, text, strlen(text));
    return m;
  }
};

TEST_F(MpPreGameLocalTest, TheHostRefusesWhatAGuestSaysAboutAnotherSeat) {
  struct Case {
    const char* what;
    char sender;
    unsigned char number;
    std::vector<unsigned char> payload;
    char accepted;
  };
  const std::vector<Case> cases = {
      {"start for itself", 1, MP_PG_START_BUTTON_S, {1}, 1},
      {"start for another", 1, MP_PG_START_BUTTON_S, {2}, 0},
      {"another seat left", 1, MP_PG_PLAYER_LEFT_S, {2, 1}, 0},
      {"another seat suspended", 2, MP_PG_GAME_SUSPENDED_S, {1, 1}, 0},
      {"settings for another", 1, MP_PG_PLAYER_SETTINGS_S, {2, 0, 0, 0, 0, 0, 0, 1, 5}, 0},
      {"vote as another", 1, MP_PG_GAME_END_REQUEST_S, {0, 2, 1}, 0},
      {"request for another", 1, MP_PG_GAME_END_REQUEST_S, {2, 0xFF, 1}, 0},
      {"own request", 1, MP_PG_PLAYER_LEAVE_REQUEST_S, {1, 0xFF, 1}, 1},
      {"game ended by a guest", 1, MP_PG_GAME_ENDED_S, {1}, 0},
      {"game ended by the host", 0, MP_PG_GAME_ENDED_S, {0}, 1},
      {"chat as another", 1, MP_PG_CHAT_S, Chat(2, "hi"), 0},
      {"system line from a guest", 1, MP_PG_CHAT_S, Chat(0x9D, "Ending the game."), 0},
      {"system line from the host", 0, MP_PG_CHAT_S, Chat(0x9D, "Ending the game."), 1},
      {"own chat", 2, MP_PG_CHAT_S, Chat(2, "hi"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoom host("Hostess");
    ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
    EXPECT_EQ(Deliver(host.room, 1, c.sender, c.number, c.payload), c.accepted);
  }
}

TEST_F(MpPreGameLocalTest, SizesAreCheckedBeforeAnythingReadsThem) {
  struct Case {
    unsigned char number;
    EngUInt32 length;
    char ok;
  };
  const Case cases[] = {
      {MP_PG_PLAYER_DETAILS_S, 192, 1}, {MP_PG_PLAYER_DETAILS_S, 191, 0}, {MP_PG_PLAYER_SETTINGS_S, 7, 0},
      {MP_PG_PLAYER_SETTINGS_S, 8, 1},  {MP_PG_CHAT_S, 5, 0},             {MP_PG_CHAT_C, 6, 1},
      {MP_PG_SERVER_VARS_C, 3, 0},      {MP_PG_WANT_SERVER_VARS_S, 1, 0}, {MP_PG_START_GAME_C, 0, 1},
      {MP_PG_PING_C, 2, 0},             {5, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(MpPgCheckMessageLength(c.number, c.length, nullptr), c.ok);
  }
  // The settings' own size field must match the message at the host and at a player.
  TestRoom host("Hostess");
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 2));
  LogReset();
  EXPECT_FALSE(Deliver(host.room, 1, 1, MP_PG_PLAYER_SETTINGS_S, {1, 0, 0, 0, 0, 0, 0, 2, 9}));
  EXPECT_TRUE(LogContains("Bad length (ps2)"));
  EXPECT_FALSE(Deliver(host.room, 0, 0, MP_PG_PLAYER_SETTINGS_C, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9}));
  // A chat line whose length field or terminator is wrong is refused.
  std::vector<unsigned char> chat = Chat(1, "hello");
  chat.back() = 'x';
  EXPECT_FALSE(Deliver(host.room, 1, 1, MP_PG_CHAT_S, chat));
}

TEST_F(MpPreGameLocalTest, ACompressedPayloadMayNotInflateBeyondItsCap) {
  TestRoom host("Hostess");
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 2));
  std::vector<unsigned char> big(MP_PG_MAX_INFLATED + 1, 'a');
  std::vector<unsigned char> packed(big.size() / 100 + 1024);
  unsigned int room = static_cast<unsigned int>(packed.size());
  ASSERT_TRUE(EngZlibDeflateData(big.data(), static_cast<EngUInt32>(big.size()), packed.data(), &room, 9, 0));
  packed.resize(room);
  LogReset();
  EXPECT_FALSE(Deliver(host.room, 1, 1, MP_PG_RESUME_GAME_DATA_S, packed, 1));
  EXPECT_TRUE(LogContains("Could not uncompress data."));
  EXPECT_FALSE(Deliver(host.room, 1, 1, MP_PG_CHAT_S, {1, 2, 3, 4, 5, 6}, 1));
}

TEST_F(MpPreGameLocalTest, TheHostsOwnMessagesAreHandledInsideTheSendWithTheMutexFree) {
  TestRoom host("Hostess");
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 2));
  LogReset();
  // START_BUTTON_S to itself is relayed to all (itself included) and chatted.
  host.room.OnStartCB();
  EXPECT_TRUE(host.room.HasPlayerStarted(0));
  EXPECT_FALSE(LogContains("Could not lock mutex."));
  // After its own player has left, a send to itself succeeds without a delivery.
  host.room.LocalPlayerLeft(MP_PG_LEFT_NO_PENALTY, 0, nullptr, nullptr);
  EXPECT_TRUE(host.room.HasPlayerLeft(0));
  EXPECT_TRUE(host.room.MessagesSendMessageFromServerToPlayer(0, MP_PG_START_BUTTON_C, "\0", 1));
  EXPECT_TRUE(LogContains("as we have left the game."));
}

TEST_F(MpPreGameLocalTest, AGuestWaitingForTheInitialMessageDropsEverythingElse) {
  TestRoom guest("Guest1");
  ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 3));
  EXPECT_FALSE(Deliver(guest.room, 0, 0, MP_PG_START_BUTTON_C, {0}));
  EXPECT_FALSE(Deliver(guest.room, 0, 0, 7, {1, 2}));
  EXPECT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {3}));
  EXPECT_EQ(guest.room.GetNumPlayers(), 3);
  EXPECT_TRUE(Deliver(guest.room, 0, 0, MP_PG_START_BUTTON_C, {0}));
}

TEST_F(MpPreGameLocalTest, ASilentGuestIsGoneWithReasonSixAfterItsSilences) {
  TestRoom host("Hostess");
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
  double gone_at = 0;
  for (int i = 0; i < 2000 && !gone_at; i++) {
    eng_main_current_time += 0.5;
    if (i % 4 == 0) Deliver(host.room, 1, 2, MP_PG_PING_S, {2});  // player 2 answers
    host.room.TickExternal();
    if (host.room.HasPlayerLeft(1)) gone_at = eng_main_current_time - 100.0;
  }
  ASSERT_GT(gone_at, 0);
  // 25 s of silence, then three silences of 6 s while disconnected, each
  // timed from the next ping; the checks run every 2 s.
  EXPECT_GE(gone_at, 25.0 + 3 * 6.0);
  EXPECT_LE(gone_at, 25.0 + 3 * 6.0 + 4 * 3.0);
  EXPECT_EQ(host.room.GetPlayerLeftReason(1), MP_PG_LEFT_DISCONNECTED_GAME);
  EXPECT_FALSE(host.room.HasPlayerLeft(2));
  host.room.TickExternal();
  EXPECT_EQ(host.taken_over, std::vector<int>({1}));
}

TEST_F(MpPreGameLocalTest, AGuestThatLosesTheHostBecomesTheHostWhenItIsNextInLine) {
  TestRoom guest("Guest1");
  ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 3));
  ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {3}));
  LogReset();
  for (int i = 0; i < 400 && !guest.room.IsHosting(); i++) {
    eng_main_current_time += 0.5;
    guest.room.TickExternal();
  }
  ASSERT_TRUE(guest.room.IsHosting());
  EXPECT_TRUE(LogContains("MPPG> Assuming server disconnected, moving on to next server."));
  EXPECT_TRUE(LogContains("MPPG> We are now hosting."));
  EXPECT_TRUE(guest.room.HasPlayerLeft(0));
  EXPECT_EQ(guest.room.GetHostPlayerNum(), 1);
  // The remaining guest must reconnect, and the old host's seat is taken
  // over only then, so that the state the new host sends reaches it.
  EXPECT_TRUE(guest.room.IsPlayerDisconnected(2));
  for (int i = 0; i < 10; i++) {
    eng_main_current_time += 0.1;
    guest.room.TickExternal();
  }
  EXPECT_TRUE(guest.taken_over.empty());
  ASSERT_TRUE(Deliver(guest.room, 1, 2, MP_PG_PING_S, {2}));
  EXPECT_FALSE(guest.room.IsPlayerDisconnected(2));
  guest.room.TickExternal();
  EXPECT_EQ(guest.taken_over, std::vector<int>({0}));
}

// A host that loses a player checks the internet (the web service's page):
// unreachable, the loss is its own: the player stays, the watch waits for
// the page, and after a minute without it the host leaves (reason 6). Once
// the page answers again the watch goes on and the silent player is
// disconnected after all.
TEST_F(MpPreGameLocalTest, ADisconnectWithoutTheInternetIsTheLocalMachinesOwnLoss) {
  WebStandIn web;
  ASSERT_TRUE(web.ok());
  for (const bool comes_back : {true, false}) {
    SCOPED_TRACE(comes_back ? "comes back" : "stays away");
    TestRoom host("Hostess");
    ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
    // Nothing listens on port 1 of this machine.
    host.room.SetInternetCheckAddress("http://127.0.0.1:1/network");
    LogReset();
    for (int i = 0; i < 200 && !host.room.HasNoInternetAccess(); i++) {
      eng_main_current_time += 0.5;
      Deliver(host.room, 1, 2, MP_PG_PING_S, {2});  // only player 2 answers
      host.room.TickExternal();
    }
    ASSERT_TRUE(host.room.HasNoInternetAccess());
    EXPECT_TRUE(LogContains("MPPG> Server: Ignoring disconnect of player 1 as have no internet access."));
    EXPECT_FALSE(host.room.IsPlayerDisconnected(1));
    const double lost_at = eng_main_current_time;
    if (comes_back) host.room.SetInternetCheckAddress(web.url("/network").c_str());
    while (eng_main_current_time - lost_at < 70 && host.room.HasNoInternetAccess() && !host.returned) {
      eng_main_current_time += 0.5;
      host.room.TickExternal();
    }
    if (comes_back) {
      EXPECT_FALSE(host.room.HasNoInternetAccess());
      EXPECT_TRUE(LogContains("MPPG> Have internet access again."));
      // At the first re-check, 8 s after the loss.
      EXPECT_NEAR(eng_main_current_time - lost_at, 8.0, 1.0);
      EXPECT_TRUE(MpTestEventually([&] {
        eng_main_current_time += 0.5;
        Deliver(host.room, 1, 2, MP_PG_PING_S, {2});
        host.room.TickExternal();
        return host.room.IsPlayerDisconnected(1) != 0;
      }));
      EXPECT_FALSE(host.room.HasPlayerLeft(0));
    } else {
      EXPECT_TRUE(LogContains("MPPG> Still no internet access."));
      EXPECT_TRUE(LogContains("MPPG> Disconnecting due to no internet access."));
      EXPECT_NEAR(eng_main_current_time - lost_at, 60.0, 1.0);
      EXPECT_GT(host.returned, 0);
      EXPECT_FALSE(host.room.HasPlayerLeft(1));
    }
  }
}

TEST_F(MpPreGameLocalTest, VotesEndTheGameWithMostAndLetAPlayerLeaveWithAll) {
  TestRoom host("Hostess");
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 4));
  // Outside a game the host agrees at once: the requester and the host are
  // two yes votes of four present, not yet most; a third yes ends it.
  ASSERT_TRUE(Deliver(host.room, 1, 1, MP_PG_GAME_END_REQUEST_S, {1, 0xFF, 1}));
  ASSERT_TRUE(host.room.IsAnEndGameRequestPresent());
  host.room.TickExternal();
  EXPECT_TRUE(host.room.IsAnEndGameRequestPresent());
  ASSERT_TRUE(Deliver(host.room, 1, 2, MP_PG_GAME_END_REQUEST_S, {1, 2, 1}));
  LogReset();
  host.room.TickExternal();
  EXPECT_FALSE(host.room.IsAnEndGameRequestPresent());
  EXPECT_TRUE(LogContains("MPPG> Game ended (p:1)."));
  // A leave request with one no stays open until its deadline.
  ASSERT_TRUE(Deliver(host.room, 1, 2, MP_PG_PLAYER_LEAVE_REQUEST_S, {2, 0xFF, 1}));
  ASSERT_TRUE(Deliver(host.room, 1, 1, MP_PG_PLAYER_LEAVE_REQUEST_S, {2, 1, 0}));
  for (int i = 0; i < 30; i++) {
    eng_main_current_time += 1.0;
    host.room.TickExternal();
  }
  EXPECT_TRUE(host.room.IsAPlayerRequestingToLeaveTheGame());
  eng_main_current_time += 15.0;
  host.room.TickExternal();
  EXPECT_FALSE(host.room.IsAPlayerRequestingToLeaveTheGame());
  EXPECT_TRUE(host.Saw("*: Leave request denied."));
}

}  // namespace
