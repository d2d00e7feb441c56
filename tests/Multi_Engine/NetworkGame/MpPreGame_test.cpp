// The pre-game room: a host and two guests on real sockets on 127.0.0.1
// settle details, server variables and settings and start; the host's
// checks of what a guest may send; message sizes; the self-delivery inside a
// send; and the connection watch's time-outs on the engine clock.
#include <stb_image_write.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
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
    cb.server_vars = [](MpPreGameControl* r, char get, const void* data, EngUInt32* size, void* ctx) -> void* {
      TestRoom* self = static_cast<TestRoom*>(ctx);
      if (get) {
        *size = static_cast<EngUInt32>(self->vars.size());
        void* block = EngMalloc(self->vars.size(), "vars", 0);
        memcpy(block, self->vars.data(), self->vars.size());
        return block;
      }
      if (self->refuse_vars) {
        r->RefuseServerVars();
        return nullptr;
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
    cb.disconnected = [](MpPreGameControl*, MpPgPlayerLeftReason reason, const char* text, void* ctx) {
      static_cast<TestRoom*>(ctx)->disconnected = reason;
      static_cast<TestRoom*>(ctx)->disconnected_text = text ? text : "";
    };
    room.SetupCallbacks(cb, this);
    callbacks = cb;
    // No internet check unless a test asks for one: every disconnect is the
    // peer's.
    room.SetInternetCheckAddress("");
    room.SetChatLineCallback(
        [](MpPreGameControl*, const char* who, const char* text, void* ctx) {
          static_cast<TestRoom*>(ctx)->chat.push_back(std::string(who ? who : "*") + ": " + text);
        },
        this);
  }
  // Registers the saved-game callbacks: the saved game (none when empty),
  // the answers to the popups and the game the room resumed from.
  void EnableResume() {
    room.SetupSavedGameCallbacks(
        [](MpPreGameControl*, EngUInt32* size, char, void* ctx) -> void* {
          const std::string& saved = static_cast<TestRoom*>(ctx)->saved_game;
          if (saved.empty()) return nullptr;
          *size = static_cast<EngUInt32>(saved.size());
          void* copy = EngMalloc(saved.size(), "saved", 0);
          memcpy(copy, saved.data(), saved.size());
          return copy;
        },
        [](MpPreGameControl*, const void*, EngUInt32 size, char, void*) -> char { return size > 0; },
        [](MpPreGameControl*, const void* data, EngUInt32 size, char, void* ctx) -> char {
          static_cast<TestRoom*>(ctx)->resumed_from.assign(static_cast<const char*>(data), size);
          return 1;
        },
        [](MpPreGameControl*, void* ctx) { static_cast<TestRoom*>(ctx)->declined++; }, this);
    room.SetResumePopupCallback(
        [](MpPreGameControl* r, char question, const char* text, double seconds, char close, void* ctx) {
          TestRoom* self = static_cast<TestRoom*>(ctx);
          if (close) return;
          self->popups.push_back(text);
          self->popup_seconds.push_back(seconds);
          if (!question || !self->answers) return;
          if (r->GetResumeGameState() == MP_PG_RESUME_SHOWING_RESUME_POPUP) {
            r->ResumeOwnGamePopupAnswer(self->agree);
          } else {
            r->ResumeRequestPopupAnswer(self->agree);
          }
        },
        this);
  }
  // Registers the play watch's callback: the local player is never due to
  // play; each check is counted.
  void WatchPlay() {
    callbacks.play_timed_out = [](MpPreGameControl*, char, void* ctx) -> char {
      static_cast<TestRoom*>(ctx)->play_checks++;
      return 0;
    };
    room.SetupCallbacks(callbacks, this);
  }
  bool Saw(const std::string& line) const {
    for (const auto& l : chat) {
      if (l == line) return true;
    }
    return false;
  }
  MpPreGameControl room;
  MpPgScreenCallbacks callbacks;
  int play_checks = 0;
  std::string name;
  std::string vars = "RULES";
  bool refuse_vars = false;  // the game cannot use the host's block
  char setting = 7;
  int game_started = 0;
  int returned = 0;
  int disconnected = -1;
  std::string disconnected_text;
  std::vector<int> taken_over;
  std::vector<std::string> chat;
  std::string saved_game;
  char agree = 1;
  char answers = 1;  // 0: the player never answers the resume's questions
  int declined = 0;
  std::vector<std::string> popups;
  std::vector<double> popup_seconds;  // each popup's time limit
  std::string resumed_from;
  void* user = nullptr;  // a test's own record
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
    host_port = direct[0]->GetPort();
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
      if (prepare) prepare(p, rooms[p]->room);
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
  // Called for each room before it is set up.
  std::function<void(int, MpPreGameControl&)> prepare;
  EngUInt16 host_port = 0;  // where the host's room listens
};

TEST_F(MpPreGameTest, AHostAndTwoGuestsSettleTheRoomAndStart) {
  Connect(3);
  const double connected = eng_main_current_time;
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
    // Each player pressed Start once, although the loop asks at every tick
    // while the host's word of the press is on its way.
    for (const char* line : {"*: Hostess started.", "*: Guest1 started.", "*: Guest2 started."}) {
      EXPECT_EQ(std::count(r->chat.begin(), r->chat.end(), line), 1) << line;
    }
    // Nobody had a saved game to resume.
    EXPECT_EQ(r->room.GetResumeGameState(), MP_PG_RESUME_OFF);
  }
  // The check for a saved game ends with the last player's answer: the
  // start is not held back by the wait for a repeated question (20 s). The
  // room's clock runs 0.05 s a step of 2 ms here, so a datagram late by a few
  // milliseconds on a loaded machine costs it tenths of a second: about 7 s
  // on a quiet machine, well below the question's repetition on any.
  EXPECT_LT(eng_main_current_time - connected, 15.0);
  // A guest's own chat line reaches everyone under its name, through the host.
  ASSERT_TRUE(rooms[1]->room.SendChatTextCB("hello all"));
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->Saw("Guest1: hello all") && rooms[2]->Saw("Guest1: hello all"); }));
  EXPECT_EQ(rooms[0]->room.GetGameChatLogCount() > 0, true);
}

// The host's game speaks as soon as it starts. A guest whose start was still
// to come when that word arrived, in one batch with the host's word to
// start, hands it to its game as the game starts, in order. (The host's
// words usually reach the guests before their next tick; one that comes a
// tick later reaches the game the same way, so the guests are ticked until
// their games have heard both.)
TEST_F(MpPreGameTest, GameMessagesThatComeBeforeAGuestsOwnStartReachItsGame) {
  Connect(3);
  struct Heard {
    int from;
    int number;
    std::vector<unsigned char> data;
    bool operator==(const Heard& o) const { return from == o.from && number == o.number && data == o.data; }
  };
  std::vector<Heard> heard[3];
  for (int p = 0; p < 3; p++) {
    rooms[p]->callbacks.start_game = [](MpPreGameControl* room, void* ctx) -> char {
      static_cast<TestRoom*>(ctx)->game_started++;
      room->SetupUserMessageCallbacks(
          [](char, MpPgMessageType, const MpPgMessageInfo* info, void* heard) -> char {
            const unsigned char* d = static_cast<const unsigned char*>(info->data);
            static_cast<std::vector<Heard>*>(heard)->push_back(
                {info->player, info->number, std::vector<unsigned char>(d, d + info->length)});
            return 1;
          },
          nullptr, static_cast<TestRoom*>(ctx)->user);
      if (room->IsHosting()) {
        const unsigned char first[] = {1, 2, 3}, second[] = {4};
        room->MessagesSendMessageFromServerToOtherPlayers(0, 5, first, sizeof(first));
        room->MessagesSendMessageFromServerToOtherPlayers(0, 6, second, sizeof(second));
      }
      return 1;
    };
    rooms[p]->user = &heard[p];
    rooms[p]->room.SetupCallbacks(rooms[p]->callbacks, rooms[p].get());
  }
  // Everyone presses Start; then only the host is ticked until its game has
  // started and spoken, so that both words wait for the guests together.
  ASSERT_TRUE(TickUntil([&] {
    for (auto& r : rooms) {
      if (std::count(r->chat.begin(), r->chat.end(), "*: Guest2 started.") != 1) return false;
    }
    return true;
  }));
  ASSERT_TRUE(MpTestEventually([&] {
    eng_main_current_time += 0.05;
    rooms[0]->room.TickExternal();
    rooms[0]->room.OnTickCB();
    return rooms[0]->room.GetStartState() == 10;
  }));
  ASSERT_TRUE(TickUntil([&] {
    return rooms[1]->game_started == 1 && rooms[2]->game_started == 1 && heard[1].size() >= 2 && heard[2].size() >= 2;
  }));
  const std::vector<Heard> expected = {{0, 5, {1, 2, 3}}, {0, 6, {4}}};
  for (int p = 1; p < 3; p++) {
    SCOPED_TRACE(rooms[p]->name);
    EXPECT_EQ(rooms[p]->room.GetStartState(), 10);
    EXPECT_TRUE(heard[p] == expected) << heard[p].size() << " message(s)";
  }
  EXPECT_TRUE(heard[0].empty());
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

// A guest whose loop asks at every tick whether Start can be pressed (as a
// headless machine's does) presses it once: while the host's word of the
// press is on its way, as on a slow link, the button stays pressed.
TEST_F(MpPreGameTest, StartIsPressedOnceWhileTheHostsWordOfItIsOnItsWay) {
  Connect(2);
  const auto tick = [&](TestRoom& r) {
    r.room.TickExternal();
    r.room.OnTickCB();
  };
  ASSERT_TRUE(MpTestEventually([&] {
    eng_main_current_time += 0.05;
    for (auto& r : rooms) tick(*r);
    return rooms[1]->room.CanStart() != 0;
  }));
  // The host is slow to answer: only the guest ticks for a while.
  int presses = 0;
  for (int i = 0; i < 20; i++) {
    eng_main_current_time += 0.05;
    tick(*rooms[1]);
    if (rooms[1]->room.CanStart()) {
      rooms[1]->room.OnStartCB();
      presses++;
    }
  }
  EXPECT_EQ(presses, 1);
  ASSERT_TRUE(TickUntil([&] { return rooms[1]->Saw("*: Guest1 started."); }));
  EXPECT_EQ(std::count(rooms[0]->chat.begin(), rooms[0]->chat.end(), "*: Guest1 started."), 1);
  EXPECT_TRUE(rooms[1]->room.HasPlayerStarted(1));
}

// The host's start is the host's to give: a guest whose own clock gave up
// waiting for it (the host's word late on a slow link) and pressed Start
// again still takes it when it comes, and plays the game the host started
// instead of waiting in the room while the host waits for it.
TEST_F(MpPreGameTest, AGuestWhoseWaitForTheStartRanOutTakesTheHostsLateStart) {
  Connect(2);
  const auto tick = [&](TestRoom& r) {
    r.room.TickExternal();
    r.room.OnTickCB();
    if (r.room.CanStart()) r.room.OnStartCB();
  };
  const auto sees_both_started = [](TestRoom& r) {
    return r.room.HasPlayerStarted(0) && r.room.HasPlayerStarted(1);
  };
  // The host stops once it knows that both pressed Start: its start waits.
  ASSERT_TRUE(MpTestEventually([&] {
    eng_main_current_time += 0.05;
    if (!sees_both_started(*rooms[0])) tick(*rooms[0]);
    tick(*rooms[1]);
    return sees_both_started(*rooms[0]) && rooms[1]->room.GetStartState() == 1;
  }));
  ASSERT_EQ(rooms[0]->room.GetStartState(), 0);
  DebugClearLog(0);
  ASSERT_TRUE(MpTestEventually([&] {
    eng_main_current_time += 0.5;
    rooms[1]->room.TickExternal();
    rooms[1]->room.OnTickCB();
    return LogContains("Did not start game.");
  }));
  // The host starts, and the guest presses Start again while the host's
  // word is on its way.
  ASSERT_TRUE(MpTestEventually([&] {
    eng_main_current_time += 0.05;
    rooms[0]->room.TickExternal();
    rooms[0]->room.OnTickCB();
    return rooms[0]->room.GetStartState() == 10;
  }));
  ASSERT_TRUE(rooms[1]->room.CanStart());
  rooms[1]->room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->room.GetStartState() == 10 && rooms[1]->room.GetStartState() == 10; }));
  EXPECT_FALSE(LogContains("Got start game but state is"));
  EXPECT_EQ(rooms[1]->game_started, 1);
}

// The room's peer wakes the program's main loop for each message that
// arrives, so that the loop may rest until one comes.
TEST_F(MpPreGameTest, AMessageForTheRoomWakesTheProgramsLoop) {
  Connect(2);
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->room.GetStartState() == 10 && rooms[1]->room.GetStartState() == 10; }));
  MpNetPeer* host_peer = rooms[0]->room.GetPeer()->net;
  ASSERT_NE(host_peer, nullptr);
  ASSERT_TRUE(MpTestEventually([&] {
    rooms[0]->room.TickExternal();
    return host_peer->GetQueuedPacketCount() == 0;
  }));
  EngMainTakeWakeForTick();
  ASSERT_TRUE(rooms[1]->room.SendChatTextCB("wake up"));
  ASSERT_TRUE(MpTestEventually([&] { return host_peer->GetQueuedPacketCount() > 0; }));
  EXPECT_TRUE(EngMainTakeWakeForTick());
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->Saw("Guest1: wake up"); }));
}

// A room seats nobody new: a guest that comes after the start is told that
// the room is full (and ends its join at once), and a stranger's connection
// that says nothing is closed when its time runs out, in real time; the room
// plays on.
TEST_F(MpPreGameTest, AGuestAfterTheStartIsToldTheRoomIsFullAndAStrangerIsClosedInTime) {
  static double real = 100.0;
  prepare = [](int, MpPreGameControl& room) { room.SetRealClock([](void*) { return real; }, nullptr); };
  Connect(2);
  MpDirectGame late;
  ASSERT_TRUE(late.Join("127.0.0.1", host_port, "Late", 9));
  MpTestPeer stranger(8, "127.0.0.4");
  ASSERT_EQ(stranger->Connect("127.0.0.1", host_port), CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(TickUntil([&] { return !late.Tick(); }));
  EXPECT_EQ(late.GetFailure(), MP_DIRECT_FAILED_FULL);
  EXPECT_EQ(late.GetAttempts(), 1);
  ASSERT_TRUE(MpTestWaitForId(stranger.get(), ID_CONNECTION_REQUEST_ACCEPTED));
  // The real clock moves on a little each round until the stranger's
  // time is up, whenever the host noted its connection.
  bool closed = false;
  ASSERT_TRUE(TickUntil([&] {
    real += MPS_HELLO_SECONDS / 20.0;
    while (MpNetPacket* p = stranger->Receive()) {
      closed = closed || p->data[0] == ID_DISCONNECTION_NOTIFICATION;
      MpNetPeer::DeallocatePacket(p);
    }
    return closed;
  }));
  ASSERT_TRUE(TickUntil([&] { return rooms[0]->room.GetStartState() == 10 && rooms[1]->room.GetStartState() == 10; }));
}

// A room without a network whose messages are handed in directly.
class MpPreGameLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_main_current_time = 100.0;
    real_now = 5000.0;
  }
  // The rooms' real-time clock, moved by the tests.
  static double real_now;
  static double RealClock(void*) { return real_now; }
  // Both clocks on by the seconds.
  static void Pass(double seconds) {
    eng_main_current_time += seconds;
    real_now += seconds;
  }
  char Deliver(MpPreGameControl& room, char to_host, char player, unsigned char number,
               const std::vector<unsigned char>& payload, char compressed = 0) {
    return room.IncomingMessage(nullptr, to_host, player, number, payload.data(),
                                static_cast<EngUInt32>(payload.size()), compressed);
  }
  // A guest's room of players players, player local, on the test's real
  // clock, that has its initial message.
  void SetUpGuest(TestRoom& guest, int local, int players) {
    guest.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, local, players));
    ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {static_cast<unsigned char>(players)}));
  }
  // Player sender's view of who hosts (MP_PG_HOST_VIEW): its host, whether
  // it lost it, the players who left and those it cannot reach.
  static std::vector<unsigned char> View(int sender, int host, int lost, int left, int unreachable) {
    return {static_cast<unsigned char>(sender), static_cast<unsigned char>(host), static_cast<unsigned char>(lost), 0,
            static_cast<unsigned char>(left >> 8), static_cast<unsigned char>(left),
            static_cast<unsigned char>(unreachable >> 8), static_cast<unsigned char>(unreachable)};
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

double MpPreGameLocalTest::real_now = 0;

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

// The host's START_GAME can come in the same batch as the last START_BUTTON,
// before the guest's tick has seen that everyone started; a guest that has
// not pressed Start still refuses it.
TEST_F(MpPreGameLocalTest, AGuestTakesTheStartThatComesBeforeItsOwnTickSawEveryoneStarted) {
  for (const bool pressed : {true, false}) {
    TestRoom guest("Guest1");
    ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 3));
    ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {3}));
    for (unsigned char p = 0; p < 3; p++) {
      if (pressed || p != 1) {
        ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_START_BUTTON_C, {p}));
      }
    }
    EXPECT_EQ(Deliver(guest.room, 0, 0, MP_PG_START_GAME_C, {}), pressed ? 1 : 0) << pressed;
    EXPECT_EQ(guest.room.GetStartState(), pressed ? 2 : 0) << pressed;
  }
}

TEST_F(MpPreGameLocalTest, ASilentGuestIsGoneWithReasonSixAfterItsSilences) {
  TestRoom host("Hostess");
  host.room.SetRealClock(RealClock, nullptr);
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
  double gone_at = 0;
  for (int i = 0; i < 2000 && !gone_at; i++) {
    Pass(0.5);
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

// At the table the room asks for its next tick at its watch's next timer.
// Ticked only then, and when a message arrives (as the program's resting
// loop ticks it), it pings, misses the silent guest and lets it go on the
// same schedule as when ticked twice a second, with a tick or two a second.
TEST_F(MpPreGameLocalTest, TickedOnlyWhenItAsksTheWatchKeepsItsSchedule) {
  TestRoom host("Hostess");
  host.room.SetRealClock(RealClock, nullptr);
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
  host.room.TickExternal();
  double gone_at = 0, next_answer = eng_main_current_time + 2.0;
  int ticks = 0;
  while (!gone_at && ticks < 10000) {
    const double now = eng_main_current_time;
    const double next = host.room.NextTickTime(0);
    ASSERT_GE(next, now);
    ASSERT_LE(next, now + MpPreGameControl::kTableRestSeconds);
    if (next_answer <= next) {
      // Player 2's answer comes first: the loop wakes for it.
      Pass(next_answer - eng_main_current_time);
      Deliver(host.room, 1, 2, MP_PG_PING_S, {2});
      next_answer += 2.0;
    } else {
      Pass(next - eng_main_current_time);
    }
    host.room.TickExternal();
    ticks++;
    if (host.room.HasPlayerLeft(1)) gone_at = eng_main_current_time - 100.0;
  }
  ASSERT_GT(gone_at, 0);
  EXPECT_GE(gone_at, 25.0 + 3 * 6.0);
  EXPECT_LE(gone_at, 25.0 + 3 * 6.0 + 4 * 3.0);
  EXPECT_LE(ticks, static_cast<int>(gone_at * 2.5)) << "the watch asked for ticks it had no use for";
  EXPECT_EQ(host.room.GetPlayerLeftReason(1), MP_PG_LEFT_DISCONNECTED_GAME);
  EXPECT_FALSE(host.room.HasPlayerLeft(2));
  // Work in hand asks for the next tick at once: the taken-over seat.
  EXPECT_EQ(host.room.NextTickTime(0), eng_main_current_time);
  host.room.TickExternal();
  EXPECT_EQ(host.taken_over, std::vector<int>({1}));
}

// The watch's periodic checks and pings fall on whole seconds of the engine
// clock: a host whose guests all answer, ticked only when it asks (and when
// an answer arrives), ticks once a second for its play checks, with its ping
// checks and pings on the same ticks, and keeps every guest.
TEST_F(MpPreGameLocalTest, TheWatchsChecksShareTheirTicks) {
  TestRoom host("Hostess");
  host.room.SetRealClock(RealClock, nullptr);
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 4));
  host.WatchPlay();
  host.room.TickExternal();
  const double start = eng_main_current_time, span = 200.0, answer_every = 5.0;
  double next_answer = start + 2.5;
  int ticks = 0, answers = 0;
  while (eng_main_current_time < start + span) {
    const double next = host.room.NextTickTime(0);
    ASSERT_GE(next, eng_main_current_time);
    if (next_answer <= next) {
      // The guests' answers come between the host's ticks: the loop wakes for them.
      Pass(next_answer - eng_main_current_time);
      for (unsigned char p = 1; p < 4; p++) Deliver(host.room, 1, static_cast<char>(p), MP_PG_PING_S, {p});
      next_answer += answer_every;
      answers++;
    } else {
      Pass(next - eng_main_current_time);
    }
    host.room.TickExternal();
    ticks++;
  }
  EXPECT_GE(host.play_checks, static_cast<int>(span) - 1);
  EXPECT_LE(ticks, static_cast<int>(span) + answers + 2) << "the watch's checks woke it apart";
  for (int p = 1; p < 4; p++) EXPECT_FALSE(host.room.HasPlayerLeft(p)) << p;
}

// A guest next in line that lost its host takes the host's place only when
// another player lost the host too, and then at once; while the other still
// hears the host, or nobody answers, it never hosts, and in the end it
// leaves with a message. Who takes over is agreed, not decided alone.
TEST_F(MpPreGameLocalTest, AGuestNextInLineTakesTheHostsPlaceOnlyWhenAnotherLostTheHostToo) {
  struct Case {
    const char* what;
    std::vector<unsigned char> view;  // player 2's, every second once the host is lost
    bool hosts;
  };
  const Case cases[] = {
      {"player 2 lost the host too", View(2, 0, 1, 0, 0x001), true},
      {"player 2 still hears the host", View(2, 0, 0, 0, 0), false},
      {"nobody answers", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoom guest("Guest1");
    ASSERT_NO_FATAL_FAILURE(SetUpGuest(guest, 1, 3));
    LogReset();
    double lost_at = 0, hosted_at = 0;
    for (int i = 0; i < 600 && !guest.room.IsHosting() && guest.disconnected < 0; i++) {
      Pass(0.5);
      if (lost_at && !c.view.empty() && i % 2 == 0) Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, c.view);
      guest.room.TickExternal();
      guest.room.OnTickCB();
      if (!lost_at && guest.room.IsLocalPlayerReconnecting()) lost_at = real_now;
      if (guest.room.IsHosting()) hosted_at = real_now;
    }
    ASSERT_GT(lost_at, 0);
    EXPECT_EQ(guest.room.IsHosting(), c.hosts ? 1 : 0);
    if (!c.hosts) {
      EXPECT_FALSE(LogContains("MPPG> We are now hosting."));
      EXPECT_FALSE(guest.room.HasPlayerLeft(0));
      EXPECT_EQ(guest.disconnected, MP_PG_LEFT_DISCONNECTED_HOST);
      EXPECT_EQ(guest.disconnected_text, "You got disconnected from the host.");
      EXPECT_GE(real_now - lost_at, 60.0) << "it left before its wait was over";
      continue;
    }
    // At once, not after the whole wait for the host (20 s here).
    EXPECT_LT(hosted_at - lost_at, 2.0);
    EXPECT_TRUE(LogContains("MPPG> Host 0 is lost to 1 of the 1 other players too: taking its place."));
    EXPECT_TRUE(guest.room.HasPlayerLeft(0));
    EXPECT_EQ(guest.room.GetHostPlayerNum(), 1);
    // The remaining guest must reconnect, and the old host's seat is taken
    // over only then, so that the state the new host sends reaches it.
    EXPECT_TRUE(guest.room.IsPlayerDisconnected(2));
    for (int i = 0; i < 10; i++) {
      Pass(0.1);
      guest.room.TickExternal();
    }
    EXPECT_TRUE(guest.taken_over.empty());
    ASSERT_TRUE(Deliver(guest.room, 1, 2, MP_PG_PING_S, {2}));
    EXPECT_FALSE(guest.room.IsPlayerDisconnected(2));
    guest.room.TickExternal();
    EXPECT_EQ(guest.taken_over, std::vector<int>({0}));
  }
}

// The host and the player next in line are lost together: player 2 cannot
// reach player 1 either, and takes the host's place once player 3 says it
// lost the host and cannot reach player 1 too; it then announces player 1
// gone. Player 3 follows player 2 on its word. Every survivor takes both
// seats over, the old host's (its game server) first.
TEST_F(MpPreGameLocalTest, TwoMachinesLostAtOnceAreBothTakenOverAndTheGameGoesOn) {
  for (const int local : {2, 3}) {
    SCOPED_TRACE("player " + std::to_string(local));
    TestRoom guest(local == 2 ? "Guest2" : "Guest3");
    ASSERT_NO_FATAL_FAILURE(SetUpGuest(guest, local, 4));
    LogReset();
    for (int i = 0; i < 1000 && guest.room.GetHostPlayerNum() != 2; i++) {
      Pass(0.5);
      if (guest.room.IsLocalPlayerReconnecting() && i % 2 == 0) {
        if (local == 2) Deliver(guest.room, 0, 3, MP_PG_HOST_VIEW, View(3, 0, 1, 0, 0x003));
        if (local == 3) Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 2, 0, 0x003, 0));
      }
      guest.room.TickExternal();
    }
    ASSERT_EQ(guest.room.GetHostPlayerNum(), 2);
    EXPECT_TRUE(guest.room.HasPlayerLeft(0));
    EXPECT_TRUE(guest.room.HasPlayerLeft(1));
    EXPECT_EQ(guest.disconnected, -1) << "the survivor left";
    // The other survivor is back: at the new host as a player that pings
    // again, at the other as the new host's ping.
    if (local == 2) {
      ASSERT_TRUE(guest.room.IsHosting());
      ASSERT_TRUE(Deliver(guest.room, 1, 3, MP_PG_PING_S, {3}));
    } else {
      ASSERT_FALSE(guest.room.IsHosting());
      EXPECT_TRUE(LogContains("MPPG> Player 2 says host 0 left and player 2 hosts: following it."));
      // (Its answer cannot be sent: this room has no network.)
      Deliver(guest.room, 0, 2, MP_PG_PING_C, {3});
      EXPECT_FALSE(guest.room.IsLocalPlayerReconnecting());
    }
    for (int i = 0; i < 4; i++) {
      Pass(0.1);
      guest.room.TickExternal();
    }
    EXPECT_EQ(guest.taken_over, std::vector<int>({0, 1}));
  }
}

// Only a machine out of touch with its game takes another player's word
// about its seat or its host: a guest that hears its host ignores a player
// who says its seat was given away or that another player hosts; once it
// lost its host, the word of a player who still hears that host that its
// seat was given away ends its copy of the game, with the reason.
TEST_F(MpPreGameLocalTest, OnlyAMachineOutOfTouchTakesAnothersWordAboutItsSeatOrItsHost) {
  TestRoom guest("Guest1");
  ASSERT_NO_FATAL_FAILURE(SetUpGuest(guest, 1, 3));
  EXPECT_TRUE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 0, 0, 0x002, 0)));
  EXPECT_TRUE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 2, 0, 0x001, 0)));
  for (int i = 0; i < 10; i++) {
    Pass(0.5);
    Deliver(guest.room, 0, 0, MP_PG_PING_C, {1});
    guest.room.TickExternal();
    guest.room.OnTickCB();
  }
  EXPECT_EQ(guest.room.GetLocalDepartureState(), 0);
  EXPECT_EQ(guest.room.GetHostPlayerNum(), 0);
  EXPECT_FALSE(guest.room.HasPlayerLeft(0));
  for (int i = 0; i < 200 && !guest.room.IsLocalPlayerReconnecting(); i++) {
    Pass(0.5);
    guest.room.TickExternal();
  }
  ASSERT_TRUE(guest.room.IsLocalPlayerReconnecting());
  EXPECT_TRUE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 0, 0, 0x002, 0)));
  for (int i = 0; i < 20 && guest.disconnected < 0; i++) {
    Pass(0.5);
    guest.room.TickExternal();
    guest.room.OnTickCB();
  }
  EXPECT_EQ(guest.disconnected, MP_PG_LEFT_DISCONNECTED_GAME);
  EXPECT_EQ(guest.disconnected_text, "The game went on without you: the computer plays your seat.");
  EXPECT_FALSE(guest.room.IsHosting());
}

// A host that loses every other player at once may be the one cut off: it
// gives no seat away (its game would be one of its own), asks where the game
// is, and ends its copy when a player says another hosts now and its seat
// was given away, or when nobody answers in time.
TEST_F(MpPreGameLocalTest, AHostThatLosesEveryPlayerAtOnceGivesNoSeatAwayAndAsksWhereTheGameIs) {
  struct Case {
    const char* what;
    std::vector<unsigned char> view;  // player 1's, once the host lost its room
    const char* text;
  };
  const Case cases[] = {
      {"player 1 hosts now", View(1, 1, 0, 0x001, 0), "The game went on without you: the computer plays your seat."},
      {"nobody answers", {}, "You got disconnected from the game."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoom host("Hostess");
    host.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
    LogReset();
    bool asked = false;
    for (int i = 0; i < 600 && host.disconnected < 0; i++) {
      Pass(0.5);
      host.room.TickExternal();
      host.room.OnTickCB();
      if (!asked && LogContains("MPPG> Every other player is lost: asking them where the game is.")) {
        asked = true;
        if (!c.view.empty()) Deliver(host.room, 0, 1, MP_PG_HOST_VIEW, c.view);
      }
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(host.disconnected, MP_PG_LEFT_DISCONNECTED_GAME);
    EXPECT_EQ(host.disconnected_text, c.text);
    EXPECT_TRUE(host.taken_over.empty());
    EXPECT_FALSE(LogContains("MPPG> Giving up trying to reconnect to player"));
  }
}

// A host cut off from every player comes back through one of them: that
// player may be back only to say that another hosts now. Before its word the
// host gives nobody up (the others' long silence made them look gone); with
// it, the host ends its copy of the game, or, when the player still follows
// it, lets the silent one go as before.
TEST_F(MpPreGameLocalTest, AHostBackInTouchHearsWhereTheGameIsBeforeItGivesASeatAway) {
  struct Case {
    const char* what;
    std::vector<unsigned char> view;  // player 1's, a second after it is back
    const char* text;                 // the host's message; none: it plays on
    std::vector<int> taken_over;
  };
  const Case cases[] = {
      {"player 1 hosts now", View(1, 1, 0, 0x001, 0), "The game went on without you: the computer plays your seat.", {}},
      {"player 1 still follows the host", View(1, 0, 0, 0, 0), "", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoom host("Hostess");
    host.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
    LogReset();
    const auto tick = [&] {
      Pass(0.5);
      host.room.TickExternal();
      host.room.OnTickCB();
    };
    for (int i = 0; i < 600 && !LogContains("MPPG> Every other player is lost: asking them where the game is."); i++) {
      tick();
    }
    ASSERT_TRUE(LogContains("MPPG> Every other player is lost: asking them where the game is."));
    // Long enough that player 2's silence alone would have it given up.
    for (int i = 0; i < 60; i++) tick();
    ASSERT_FALSE(host.room.HasPlayerLeft(2));
    // Player 1 is heard again (its ping).
    for (int i = 0; i < 2; i++) {
      Deliver(host.room, 1, 1, MP_PG_PING_S, {1});
      tick();
    }
    EXPECT_FALSE(host.room.HasPlayerLeft(2)) << "a seat was given away before player 1 said where the game is";
    EXPECT_TRUE(host.taken_over.empty());
    Deliver(host.room, 0, 1, MP_PG_HOST_VIEW, c.view);
    for (int i = 0; i < 120 && host.disconnected < 0 && host.taken_over.empty(); i++) {
      Deliver(host.room, 1, 1, MP_PG_PING_S, {1});
      tick();
    }
    if (c.text[0]) {
      EXPECT_EQ(host.disconnected, MP_PG_LEFT_DISCONNECTED_GAME);
      EXPECT_EQ(host.disconnected_text, c.text);
    } else {
      EXPECT_LT(host.disconnected, 0);
      EXPECT_TRUE(host.room.HasPlayerLeft(2));
    }
    EXPECT_EQ(host.taken_over, c.taken_over);
  }
}

// A view of who hosts is read whole before anything uses it: its size, its
// players, its flags and its masks; the room takes it only from the player
// it names, and about its own players.
TEST_F(MpPreGameLocalTest, AViewOfWhoHostsIsCheckedBeforeItIsUsed) {
  MpPgHostView v;
  const char* why = nullptr;
  ASSERT_TRUE(MpPgReadHostView(View(2, 1, 1, 0x001, 0x401).data(), MP_PG_HOST_VIEW_SIZE, &v, &why));
  EXPECT_EQ(v.sender, 2);
  EXPECT_EQ(v.host, 1);
  EXPECT_EQ(v.lost, 1);
  EXPECT_EQ(v.left, 0x001);
  EXPECT_EQ(v.unreachable, 0x401);
  unsigned char out[MP_PG_HOST_VIEW_SIZE];
  MpPgWriteHostView(v, out);
  EXPECT_EQ(std::vector<unsigned char>(out, out + MP_PG_HOST_VIEW_SIZE), View(2, 1, 1, 0x001, 0x401));
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* why;
  };
  std::vector<unsigned char> long_view = View(2, 0, 1, 0, 0);
  long_view.push_back(0);
  const Case bad[] = {
      {"short", std::vector<unsigned char>(7, 0), "Bad length (hv)."},
      {"long", long_view, "Bad length (hv)."},
      {"no such player", View(11, 0, 1, 0, 0), "Bad player (hv)."},
      {"negative host", View(2, 0xFF, 1, 0, 0), "Bad player (hv)."},
      {"flag of 2", View(2, 0, 2, 0, 0), "Bad flag (hv)."},
      {"a twelfth player", View(2, 0, 1, 0x800, 0), "Bad players mask (hv)."},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    why = nullptr;
    EXPECT_FALSE(MpPgReadHostView(c.bytes.data(), static_cast<EngUInt32>(c.bytes.size()), &v, &why));
    EXPECT_STREQ(why, c.why);
  }
  TestRoom guest("Guest1");
  ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 3));
  ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {3}));
  EXPECT_TRUE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 0, 1, 0, 0)));
  EXPECT_FALSE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(0, 0, 1, 0, 0))) << "another sender";
  EXPECT_FALSE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 3, 1, 0, 0))) << "a host beyond the players";
  EXPECT_FALSE(Deliver(guest.room, 0, 2, MP_PG_HOST_VIEW, View(2, 0, 1, 0x008, 0))) << "a player beyond them";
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
    host.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 3));
    // Nothing listens on port 1 of this machine.
    host.room.SetInternetCheckAddress("http://127.0.0.1:1/network");
    LogReset();
    for (int i = 0; i < 200 && !host.room.HasNoInternetAccess(); i++) {
      Pass(0.5);
      Deliver(host.room, 1, 2, MP_PG_PING_S, {2});  // only player 2 answers
      host.room.TickExternal();
    }
    ASSERT_TRUE(host.room.HasNoInternetAccess());
    EXPECT_TRUE(LogContains("MPPG> Server: Ignoring disconnect of player 1 as have no internet access."));
    EXPECT_FALSE(host.room.IsPlayerDisconnected(1));
    const double lost_at = eng_main_current_time;
    if (comes_back) host.room.SetInternetCheckAddress(web.url("/network").c_str());
    while (eng_main_current_time - lost_at < 70 && host.room.HasNoInternetAccess() && !host.returned) {
      Pass(0.5);
      host.room.TickExternal();
    }
    if (comes_back) {
      EXPECT_FALSE(host.room.HasNoInternetAccess());
      EXPECT_TRUE(LogContains("MPPG> Have internet access again."));
      // At the first re-check, 8 s after the loss.
      EXPECT_NEAR(eng_main_current_time - lost_at, 8.0, 1.0);
      EXPECT_TRUE(MpTestEventually([&] {
        Pass(0.5);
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

// The status box over the table, from the room's own state: the first of
// no internet, the host lost, players being reconnected, players gone away;
// a player is named only when it is the only one and its details are in.
TEST_F(MpPreGameLocalTest, TheStatusBoxOverTheTableNamesTheOnlyPlayerLostOrAway) {
  const char* names[] = {"", "Ivy", "Juniper", "Sorrel"};
  // Players 1 to 3 known by name (unless unnamed).
  const auto name = [&](TestRoom& r) {
    for (char p = 1; p < 4; p++) {
      MpPgPlayerDetails* d = r.room.GetPlayerDetails(p);
      d->state = MP_PG_STATE_COMPLETE;
      snprintf(d->name, sizeof(d->name), "%s", names[static_cast<int>(p)]);
    }
  };
  // Player p's computer went to sleep, in its own words.
  const auto away = [&](TestRoom& r, unsigned char p) {
    ASSERT_TRUE(Deliver(r.room, 1, static_cast<char>(p), MP_PG_GAME_SUSPENDED_S, {p, 1}));
  };
  // The players of the mask fall silent until the host marks them disconnected.
  const auto silent = [&](TestRoom& r, int mask) {
    for (int i = 0; i < 200; i++) {
      bool all = true;
      for (int p = 1; p < 4; p++) all = all && (!(mask & 1 << p) || r.room.IsPlayerDisconnected(p));
      if (all || r.room.HasNoInternetAccess()) return;
      Pass(0.5);
      for (unsigned char p = 1; p < 4; p++) {
        if (!(mask & 1 << p)) Deliver(r.room, 1, static_cast<char>(p), MP_PG_PING_S, {p});
      }
      r.room.TickExternal();
    }
    ADD_FAILURE() << "players of mask " << mask << " were not marked disconnected";
  };
  struct Case {
    const char* what;
    std::function<void(TestRoom&)> make;
    const char* first;   // null: no box
    const char* second;  // null: one line
  };
  const std::vector<Case> cases = {
      {"nobody away", [&](TestRoom& r) { name(r); }, nullptr, nullptr},
      {"one away", [&](TestRoom& r) { name(r), away(r, 2); }, "Juniper has gone away.",
       "Waiting a bit for player to come back..."},
      {"two away", [&](TestRoom& r) { name(r), away(r, 2), away(r, 3); }, "Some players have gone away.",
       "Waiting a bit for them to come back..."},
      {"one away without details", [&](TestRoom& r) { away(r, 2); }, "Some players have gone away.",
       "Waiting a bit for them to come back..."},
      {"one lost while another is away", [&](TestRoom& r) { name(r), silent(r, 1 << 3), away(r, 2); },
       "Connection to Sorrel lost.", "Trying to reconnect..."},
      {"two lost", [&](TestRoom& r) { name(r), silent(r, 1 << 2 | 1 << 3); }, "Connection to some players lost.",
       "Trying to reconnect..."},
      {"no internet", [&](TestRoom& r) {
         name(r);
         // Nothing listens on port 1 of this machine.
         r.room.SetInternetCheckAddress("http://127.0.0.1:1/network");
         silent(r, 1 << 1), away(r, 2);
       },
       "You have lost internet access.", "Check your internet connection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoom host("Hostess");
    host.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 4));
    c.make(host);
    const char *first = nullptr, *second = nullptr;
    char light = 1;
    ASSERT_EQ(host.room.GetInGameStatus(&first, &second, &light), c.first ? 1 : 0);
    if (!c.first) continue;
    EXPECT_STREQ(first, c.first);
    EXPECT_STREQ(second, c.second);
    EXPECT_EQ(light, 0);
  }
  // A guest whose host fell silent reconnects to it.
  TestRoom guest("Ivy");
  guest.room.SetRealClock(RealClock, nullptr);
  ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 4));
  ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {4}));
  for (int i = 0; i < 200 && !guest.room.IsLocalPlayerReconnecting(); i++) {
    Pass(0.5);
    guest.room.TickExternal();
  }
  const char *first = nullptr, *second = nullptr;
  char light = 1;
  ASSERT_TRUE(guest.room.GetInGameStatus(&first, &second, &light)) << "the host's silence was not noticed";
  EXPECT_STREQ(first, "Connection to the host player lost.");
  EXPECT_STREQ(second, "Trying to reconnect...");
}

// A guest whose seat the host gave away while it heard nothing (its machine
// stopped, its link down) is told so as soon as it speaks again, and leaves
// with the reason's message instead of playing on as if still in the game.
TEST_F(MpPreGameTest, APlayerWhoseSeatWasGivenAwayIsToldSoWhenItSpeaksAgain) {
  Connect(2);
  ASSERT_TRUE(TickUntil([&] { return rooms[1]->room.HaveServerVars() && rooms[0]->room.HaveAllDetails(); }));
  // The host's watch gave up on the guest; the departure was announced to
  // everyone still there, which the guest is not.
  ASSERT_TRUE(rooms[0]->room.PlayerLeft(1, MP_PG_LEFT_DISCONNECTED_GAME, 0, 0, nullptr, nullptr));
  ASSERT_TRUE(rooms[0]->room.HasPlayerLeft(1));
  EXPECT_FALSE(rooms[1]->room.HasPlayerLeft(1));
  ASSERT_TRUE(rooms[1]->room.SendChatTextCB("I am back"));
  ASSERT_TRUE(TickUntil([&] { return rooms[1]->disconnected >= 0; }));
  EXPECT_EQ(rooms[1]->disconnected, MP_PG_LEFT_DISCONNECTED_GAME);
  EXPECT_EQ(rooms[1]->disconnected_text, "The game went on without you: the computer plays your seat.");
  EXPECT_FALSE(rooms[1]->room.IsHosting());
  // The departed player's line is not relayed.
  EXPECT_FALSE(rooms[0]->Saw("Guest1: I am back"));
}

// A machine stopped for longer than the others wait for it (a laptop lid, a
// debugger) counts as having lost its connection: when its host stays
// silent it leaves, even though a ping the host sent before the stop arrives
// late; it never makes itself the host of a game the others play on without
// it. The gap is real time: an engine clock that runs fast is no stop, and
// a guest whose host really fell silent takes over as before.
TEST_F(MpPreGameLocalTest, AStoppedMachineLeavesInsteadOfHostingAGameOfItsOwn) {
  struct Case {
    const char* what;
    double real_gap;
    bool late_ping;
    bool hosts;
  };
  const Case cases[] = {
      {"stopped for 30 s", 30.0, true, false},
      {"a fast engine clock", 0.1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoom guest("Guest1");
    guest.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 2));
    ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {2}));
    for (int i = 0; i < 10; i++) {
      Pass(0.5);
      guest.room.TickExternal();
    }
    eng_main_current_time += 30.0;
    real_now += c.real_gap;
    guest.room.TickExternal();
    // (Its answer cannot be sent: this room has no network.)
    if (c.late_ping) Deliver(guest.room, 0, 0, MP_PG_PING_C, {1});
    LogReset();
    for (int i = 0; i < 400 && !guest.room.IsHosting() && guest.disconnected < 0; i++) {
      Pass(0.5);
      guest.room.TickExternal();
      guest.room.OnTickCB();
    }
    EXPECT_EQ(guest.room.IsHosting(), c.hosts ? 1 : 0);
    if (!c.hosts) {
      EXPECT_TRUE(LogContains("MPPG> Local player lost internet recently so making local quit."));
      EXPECT_EQ(guest.disconnected, MP_PG_LEFT_DISCONNECTED_HOST);
      EXPECT_EQ(guest.disconnected_text, "You got disconnected from the host.");
    }
  }
}

// An engine clock ten times faster than real time (a headless game) makes no
// loss of a slow link's silence: the watch counts a silence in real time
// too, as many of its seconds as ten at most. Nine seconds of real silence
// (90 of the engine clock) are a slow link; past ten the host marks the
// guest disconnected and the guest starts reconnecting to its host.
TEST_F(MpPreGameLocalTest, ASilenceCountsInRealTimeTooSoAFastClockMakesNoSlowLinkALoss) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "the host hears nothing from its guest" : "the guest hears nothing from its host");
    TestRoom r(hosting ? "Hostess" : "Guest1");
    r.room.SetRealClock(RealClock, nullptr);
    ASSERT_TRUE(r.room.SetupWithoutNetwork(hosting ? 1 : 0, hosting ? 0 : 1, 2));
    if (!hosting) {
      ASSERT_TRUE(Deliver(r.room, 0, 0, MP_PG_INITIAL_MSG_C, {2}));
    }
    const auto noticed = [&] {
      return hosting ? r.room.IsPlayerDisconnected(1) || r.room.HasPlayerLeft(1)
                     : r.room.IsLocalPlayerReconnecting() || r.room.IsHosting();
    };
    const auto run = [&](double real_seconds) {
      for (int i = 0; i < static_cast<int>(real_seconds * 10 + 0.5); i++) {
        eng_main_current_time += 1.0;
        real_now += 0.1;
        r.room.TickExternal();
      }
    };
    run(9.0);
    EXPECT_FALSE(noticed());
    run(2.0);
    EXPECT_TRUE(noticed());
  }
}

// A reliable stream held up behind a lost datagram on a slow, lossy line is
// silent for longer than any watch limit while the peer layer still hears
// the other machine: the watch marks it disconnected but never gives it up
// (the guest never takes the host's place, the host never gives the seat
// away) until the peer layer loses the link too.
TEST_F(MpPreGameLocalTest, AMachineThePeerLayerStillHearsIsNeverGivenUp) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "the host hears nothing from its guest" : "the guest hears nothing from its host");
    TestRoom r(hosting ? "Hostess" : "Guest1");
    r.room.SetRealClock(RealClock, nullptr);
    static char link_up;
    link_up = 1;
    r.room.SetLinkUpCheck([](void*, int) { return link_up; }, nullptr);
    ASSERT_TRUE(r.room.SetupWithoutNetwork(hosting ? 1 : 0, hosting ? 0 : 1, 3));
    if (!hosting) {
      ASSERT_TRUE(Deliver(r.room, 0, 0, MP_PG_INITIAL_MSG_C, {3}));
    }
    const auto given_up = [&] { return hosting ? r.room.HasPlayerLeft(1) : r.room.HasPlayerLeft(0); };
    // Player 2 answers the host's pings; once the links are down, it tells
    // the guest that it lost the host too.
    const auto run = [&](double real_seconds) {
      for (int i = 0; i < static_cast<int>(real_seconds * 10 + 0.5); i++) {
        eng_main_current_time += 1.0;
        real_now += 0.1;
        if (hosting) Deliver(r.room, 1, 2, MP_PG_PING_S, {2});
        if (!hosting && !link_up) Deliver(r.room, 0, 2, MP_PG_HOST_VIEW, View(2, 0, 1, 0, 0x001));
        r.room.TickExternal();
      }
    };
    run(120.0);
    EXPECT_TRUE(hosting ? r.room.IsPlayerDisconnected(1) : r.room.IsLocalPlayerReconnecting());
    EXPECT_FALSE(given_up());
    EXPECT_FALSE(r.room.IsHosting() && !hosting) << "the guest took the host's place";
    link_up = 0;
    run(60.0);
    EXPECT_TRUE(given_up());
  }
}

// The room's waits are bounded in real time, and garbage from the other
// side does not hold them open: a guest that has not heard what it needs
// from its host leaves with a message; a host gives up the seat of a player
// that never told it its details, and goes on.
TEST_F(MpPreGameLocalTest, ARoomThatDoesNotSettleEndsItsWaitWithAMessage) {
  TestRoom guest("Guest1");
  guest.room.SetRealClock(RealClock, nullptr);
  ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 2));
  guest.room.ResetForRestartingAfterGameEnd();
  TestRoom host("Hostess");
  host.room.SetRealClock(RealClock, nullptr);
  ASSERT_TRUE(host.room.SetupWithoutNetwork(1, 0, 2));
  host.room.ResetForRestartingAfterGameEnd();
  for (int i = 0; i < 200 && guest.disconnected < 0; i++) {
    Pass(0.5);
    // The host sends what no room can use; the guest answers the pings but
    // sends nothing else that a room can use.
    Deliver(guest.room, 0, 0, MP_PG_SERVER_VARS_C, {0, 0, 0, 9, 1});
    Deliver(guest.room, 0, 0, MP_PG_PING_C, {1, 2});
    Deliver(host.room, 1, 1, MP_PG_PLAYER_DETAILS_S, {1, 2, 3});
    Deliver(host.room, 1, 1, MP_PG_PING_S, {1});
    for (TestRoom* r : {&guest, &host}) {
      r->room.TickExternal();
      r->room.OnTickCB();
    }
    if (real_now - 5000.0 < 59.0) {
      EXPECT_FALSE(host.room.HasPlayerLeft(1)) << real_now - 5000.0;
    }
  }
  EXPECT_EQ(guest.disconnected, MP_PG_LEFT_SETUP_ERROR);
  EXPECT_EQ(guest.disconnected_text, "An error occurred setting up the game.");
  EXPECT_NEAR(real_now - 5000.0, 90.0 + 2.0, 1.5);  // the bound, then the departure's 2 s
  ASSERT_TRUE(host.room.HasPlayerLeft(1));
  EXPECT_EQ(host.room.GetPlayerLeftReason(1), MP_PG_LEFT_SETUP_ERROR);
  EXPECT_EQ(host.disconnected, -1);
  EXPECT_EQ(host.room.GetLocalDepartureState(), 0);
}

// A block of server variables the game cannot use does not count as
// received: the room keeps asking (and its settling stays bounded).
TEST_F(MpPreGameLocalTest, ServerVariablesTheGameRefusesAreNotReceived) {
  TestRoom guest("Guest1");
  ASSERT_TRUE(guest.room.SetupWithoutNetwork(0, 1, 2));
  ASSERT_TRUE(Deliver(guest.room, 0, 0, MP_PG_INITIAL_MSG_C, {2}));
  guest.refuse_vars = true;
  EXPECT_FALSE(Deliver(guest.room, 0, 0, MP_PG_SERVER_VARS_C, {0, 0, 0, 1, 7}));
  EXPECT_FALSE(guest.room.HaveServerVars());
  guest.refuse_vars = false;
  EXPECT_TRUE(Deliver(guest.room, 0, 0, MP_PG_SERVER_VARS_C, {0, 0, 0, 1, 7}));
  EXPECT_TRUE(guest.room.HaveServerVars());
}

// After a game in which a player left, the others start the next one: the
// departed player's seat goes to a computer player, and the room waits for
// none of its details or settings. The same after the host left: the next
// host's room settles the others and starts.
TEST_F(MpPreGameTest, AGroupThatLostAPlayerStartsTheNextGame) {
  for (const int gone : {2, 0}) {
    SCOPED_TRACE(gone == 0 ? "the host left" : "a guest left");
    rooms.clear();
    Connect(3);
    ASSERT_TRUE(TickUntil([&] {
      for (auto& r : rooms) {
        if (r->game_started != 1) return false;
      }
      return true;
    }));
    if (gone == 0) {
      // The host's machine goes; the guests find the next host themselves.
      rooms[0]->room.Exit();
    } else {
      ASSERT_TRUE(rooms[gone]->room.LocalPlayerLeft(MP_PG_LEFT_QUIT, 0, nullptr, nullptr));
    }
    rooms.erase(rooms.begin() + gone);
    ASSERT_TRUE(TickUntil([&] {
      for (auto& r : rooms) {
        if (!r->room.HasPlayerLeft(static_cast<signed char>(gone)) || r->taken_over.empty()) return false;
      }
      return true;
    }));
    for (auto& r : rooms) {
      EXPECT_TRUE(r->room.HasAPlayerLeft());
      // The game is over: back in the room.
      r->room.ResetForRestartingAfterGameEnd();
      r->room.OnStartingCB();
      EXPECT_FALSE(r->room.HasAPlayerLeft());
    }
    ASSERT_TRUE(TickUntil([&] {
      for (auto& r : rooms) {
        if (r->game_started != 2) return false;
      }
      return true;
    }));
    EXPECT_TRUE(rooms[0]->room.IsHosting());
    EXPECT_EQ(rooms[0]->room.GetLocalPlayerNum(), gone == 0 ? 1 : 0);
  }
}

}  // namespace

// --- The avatar exchange ---------------------------------------------------------

namespace {
void PutBE32(std::string* s, size_t at, EngUInt32 v) {
  for (int i = 0; i < 4; i++) (*s)[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
// A real PNG picture (16 x 16, its colour from the seed) of exactly size
// bytes: a text chunk before its end fills it up. Below 200 bytes, plain
// bytes.
std::string PictureBytes(size_t size, int seed) {
  std::vector<unsigned char> rgba(16 * 16 * 4);
  for (size_t i = 0; i < rgba.size(); i++) rgba[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : seed * 60 + i);
  std::string bytes;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n); },
      &bytes, 16, 16, 4, rgba.data(), 16 * 4);
  if (size < bytes.size() + 12) {
    std::string plain(size, 0);
    for (size_t i = 0; i < size; i++) plain[i] = static_cast<char>(i * 7 + seed);
    return plain;
  }
  const size_t fill = size - bytes.size() - 12;
  std::string chunk(12 + fill, 'x');
  PutBE32(&chunk, 0, static_cast<EngUInt32>(fill));
  memcpy(&chunk[4], "tEXt", 4);
  chunk[8] = 'F';
  chunk[9] = 0;  // keyword "F", then the text
  const EngUInt32 crc = static_cast<EngUInt32>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(4 + fill)));
  PutBE32(&chunk, 8 + fill, crc);
  bytes.insert(bytes.size() - 12, chunk);  // before IEND
  return bytes;
}
}  // namespace

// Each machine has its own picture file and cache folder; the pictures go
// round through the host in 10,000-byte parts and land in every cache.
class MpPreGameAvatarTest : public MpPreGameTest {
 protected:
  void Exchange(const std::vector<std::string>& pictures) {
    rooms.clear();
    prepare = [&](int p, MpPreGameControl& room) {
      const std::string picture = home[p] / "Me.png";
      WriteFileBytes(picture, pictures[p]);
      room.AvatarsSetSources(picture.c_str(), 0, cache[p].path().c_str(), 1);
      room.SetDebugLevels(0, 0, 0, 1);
    };
    Connect(static_cast<int>(pictures.size()));
    ASSERT_TRUE(TickUntil([&] {
      for (auto& r : rooms) {
        if (r->room.GetStartState() != 10) return false;
      }
      return true;
    }));
  }
  TempDir home[3], cache[3];
};

TEST_F(MpPreGameAvatarTest, PicturesOfZeroOneAndTwoPartsReachEveryPlayerAndTheCache) {
  const std::vector<std::string> pictures = {PictureBytes(10000, 1), PictureBytes(10001, 2), ""};
  Exchange(pictures);
  for (int r = 0; r < 3; r++) {
    SCOPED_TRACE(r);
    MpPreGameControl& room = rooms[r]->room;
    for (int p = 0; p < 3; p++) {
      const char* file = room.GetPlayerAvatarFile(static_cast<char>(p));
      if (pictures[p].empty()) {
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(room.GetPlayerDetails(static_cast<char>(p))->avatar, 0);
        continue;
      }
      ASSERT_NE(file, nullptr) << p;
      EXPECT_EQ(ReadFileBytes(file), pictures[p]) << p;
      const MpPgPlayerAvatar* a = room.GetPlayerAvatarRecord(static_cast<char>(p));
      EXPECT_EQ(a->part_count, pictures[p].size() == 10000 ? 1 : 2);
      // Another player's picture is in this machine's cache under a name of
      // its own making.
      if (p != r) {
        EXPECT_EQ(std::string(file), cache[r] / ("Avatar_1_" + std::to_string(p) + ".png"));
      }
    }
  }
}

TEST_F(MpPreGameAvatarTest, ASecondGameTakesMatchingPicturesFromTheCacheAndRefetchesAChangedOne) {
  const std::vector<std::string> pictures = {PictureBytes(10000, 1), PictureBytes(10001, 2), PictureBytes(25000, 3)};
  Exchange(pictures);
  // The host's cached copy of player 1's picture is damaged: same size,
  // another digest.
  const std::string cached = cache[0] / "Avatar_1_1.png";
  ASSERT_EQ(ReadFileBytes(cached), pictures[1]);
  WriteFileBytes(cached, PictureBytes(10001, 9));
  // Every line of the second game, which may be more than the log's ring.
  static std::vector<std::string> lines;
  lines.clear();
  DebugSetExtraMessageLogCallback([](const char* text) { lines.push_back(text); });
  Exchange(pictures);
  DebugSetExtraMessageLogCallback(nullptr);
  auto logged = [&](const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_GE(logged("Have avatar for player 2 from before."), 1);
  EXPECT_EQ(logged("Deleting older avatar picture for pl 1."), 1);
  // Only the damaged picture travelled again: its two parts to the host.
  EXPECT_EQ(logged("Got avatar for player"), 1);
  EXPECT_EQ(ReadFileBytes(cached), pictures[1]);
  for (int r = 0; r < 3; r++) {
    for (int p = 0; p < 3; p++) {
      const char* file = rooms[r]->room.GetPlayerAvatarFile(static_cast<char>(p));
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(ReadFileBytes(file), pictures[p]);
    }
  }
}

// A guest's room without a network that has its initial message: what the
// host would relay is handed in directly.
class MpPreGameAvatarLocalTest : public MpPreGameLocalTest {
 protected:
  void SetUp() override {
    MpPreGameLocalTest::SetUp();
    room.AvatarsSetSources(nullptr, 0, cache.path().c_str(), 1);
    ASSERT_TRUE(room.SetupWithoutNetwork(0, 2, 4));
    ASSERT_TRUE(Deliver(room, 0, 0, MP_PG_INITIAL_MSG_C, {4}));
  }
  static std::vector<unsigned char> Details(int owner, EngUInt32 size, int parts, const char* ext,
                                            const std::string& picture) {
    std::vector<unsigned char> m(32, 0);
    m[0] = static_cast<unsigned char>(owner);
    m[1] = 2;
    m[4] = static_cast<unsigned char>(size >> 24);
    m[5] = static_cast<unsigned char>(size >> 16);
    m[6] = static_cast<unsigned char>(size >> 8);
    m[7] = static_cast<unsigned char>(size);
    m[8] = static_cast<unsigned char>(parts);
    memcpy(&m[10], ext, strnlen(ext, 4));
    if (!picture.empty()) MpPreGameControl_GetMd5HashOfData(picture.data(), static_cast<EngUInt32>(picture.size()), &m[16]);
    return m;
  }
  static std::vector<unsigned char> Part(int owner, int part, const std::string& bytes) {
    std::vector<unsigned char> m(8 + bytes.size(), 0);
    m[0] = static_cast<unsigned char>(owner);
    m[1] = 2;
    m[2] = static_cast<unsigned char>(part);
    const EngUInt32 n = static_cast<EngUInt32>(bytes.size());
    m[4] = static_cast<unsigned char>(n >> 24);
    m[5] = static_cast<unsigned char>(n >> 16);
    m[6] = static_cast<unsigned char>(n >> 8);
    m[7] = static_cast<unsigned char>(n);
    memcpy(m.data() + 8, bytes.data(), bytes.size());
    return m;
  }
  int game = 0;
  MpPreGameControl room{&game};
  TempDir cache;
};

TEST_F(MpPreGameAvatarLocalTest, PartsMustHaveExactlyTheirLengthAndTheWholeItsDigest) {
  const std::string picture = PictureBytes(10001, 4);
  ASSERT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_DETAILS_C, Details(1, 10001, 2, "PNG", picture)));
  struct Case {
    const char* what;
    std::vector<unsigned char> part;
    const char* log;
  };
  const std::vector<Case> refused = {
      {"first part one byte short", Part(1, 0, picture.substr(0, 9999)), "Bad avatar part length"},
      {"last part longer than the rest", Part(1, 1, picture.substr(0, 2)), "Bad avatar part length"},
      {"part beyond the count", Part(1, 2, picture.substr(0, 1)), "Bad avatar part for player 1"},
      {"for another player", [&] { auto m = Part(1, 0, picture.substr(0, 10000)); m[1] = 3; return m; }(),
       "part is not for us"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    DebugClearLog(0);
    EXPECT_FALSE(Deliver(room, 0, 0, MP_PG_AVATAR_PART_C, c.part));
    EXPECT_TRUE(LogContains(c.log));
  }
  EXPECT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_PART_C, Part(1, 0, picture.substr(0, 10000))));
  EXPECT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_PART_C, Part(1, 1, picture.substr(10000))));
  ASSERT_NE(room.GetPlayerAvatarFile(1), nullptr);
  EXPECT_EQ(std::string(room.GetPlayerAvatarFile(1)), cache / "Avatar_1_1.png");
  EXPECT_EQ(ReadFileBytes(cache / "Avatar_1_1.png"), picture);

  // A picture whose bytes do not match the announced digest is not kept.
  const std::string other = PictureBytes(500, 5);
  ASSERT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_DETAILS_C, Details(3, 500, 1, "tga", picture)));
  EXPECT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_PART_C, Part(3, 0, other)));
  EXPECT_TRUE(LogContains("Avatar of player 3 does not match its checksum."));
  EXPECT_EQ(room.GetPlayerAvatarFile(3), nullptr);
  EXPECT_FALSE(FileExistsAt(cache / "Avatar_1_3.tga"));
}

TEST_F(MpPreGameAvatarLocalTest, HostileDetailsAreRefusedWithALogLineAndLeaveNoFile) {
  struct Case {
    const char* what;
    std::vector<unsigned char> details;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"a count that does not follow from the size", Details(1, 25000, 200, "png", ""), "Bad part count 200"},
      {"a count too small for the size", Details(1, 25000, 1, "png", ""), "Bad part count 1"},
      {"a name that climbs out of the folder", Details(1, 100, 1, "/../", ""), "Avatar file type not accepted"},
      {"a type that is not a picture", Details(1, 100, 1, "usr", ""), "Avatar file type not accepted"},
      {"a size without parts", Details(1, 2550001, 0, "png", ""), "No avatar exists"},
      {"a size beyond the limit", Details(1, 2550001, 255, "png", ""), "Data size 2550001 too big"},
  };
  room.SetDebugLevels(0, 0, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DebugClearLog(0);
    Deliver(room, 0, 0, MP_PG_AVATAR_DETAILS_C, c.details);
    EXPECT_TRUE(LogContains(c.log));
    EXPECT_EQ(room.GetPlayerAvatarRecord(1)->status, -1);
    EXPECT_EQ(room.GetPlayerAvatarRecord(1)->data, nullptr);
  }
  // Cache names are made here: a hash of the owner's name in online games.
  char name[96];
  EXPECT_FALSE(MpPgAvatarCacheFileName(2, "../../Users/Bob", 1, 1, "usr", name, sizeof(name)));
  ASSERT_TRUE(MpPgAvatarCacheFileName(2, "../../Users/Bob", 1, 1, "PNG", name, sizeof(name)));
  EXPECT_EQ(strlen(name), 36u);
  EXPECT_EQ(strchr(name, '/'), nullptr);
  EXPECT_STREQ(name + 32, ".png");
  // A link planted under the cache name is replaced, not written through.
  const std::string outside = cache / "outside.png";
  WriteFileBytes(outside, "keep");
  ASSERT_EQ(symlink(outside.c_str(), (cache / "Avatar_1_1.png").c_str()), 0);
  const std::string picture = PictureBytes(100, 6);
  ASSERT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_DETAILS_C, Details(1, 100, 1, "png", picture)));
  ASSERT_TRUE(Deliver(room, 0, 0, MP_PG_AVATAR_PART_C, Part(1, 0, picture)));
  EXPECT_EQ(ReadFileBytes(outside), "keep");
  EXPECT_EQ(ReadFileBytes(cache / "Avatar_1_1.png"), picture);
}

TEST_F(MpPreGameLocalTest, TheHostRelaysPicturesOnlyFromTheirOwnerAndAskedForByTheSender) {
  int game = 0;
  MpPreGameControl room(&game);
  ASSERT_TRUE(room.SetupWithoutNetwork(1, 0, 4));
  struct Case {
    const char* what;
    char sender;
    unsigned char number;
    std::vector<unsigned char> payload;
    const char* log;
  };
  std::vector<unsigned char> details(16, 0), part(9, 0), want = {1, 2, 1, 0, 255};
  details[0] = 2;  // owner 2
  details[1] = 3;
  part[0] = 2;
  part[1] = 3;
  const std::vector<Case> cases = {
      {"details about another player's picture", 1, MP_PG_AVATAR_DETAILS_S, details, "Player problem (ad) (1 != 2)"},
      {"a part of another player's picture", 1, MP_PG_AVATAR_PART_S, part, "Player problem (avp) (1 != 2)"},
      {"a request in another player's name", 3, MP_PG_WANT_AVATAR_S, want, "Player problem (wa) (3 != 1)"},
      {"a picture the host does not have yet", 1, MP_PG_WANT_AVATAR_S, want,
       "Server does not have avatar for player 2 yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DebugClearLog(0);
    EXPECT_FALSE(Deliver(room, 1, c.sender, c.number, c.payload));
    EXPECT_TRUE(LogContains(c.log));
  }
}

TEST_F(MpPreGameLocalTest, AnOwnPictureOfMoreThan255PartsCountsAsNone) {
  TempDir home;
  for (const auto& c : std::vector<std::pair<size_t, int>>{{2550000, 1}, {2550001, -1}, {0, -1}}) {
    SCOPED_TRACE(c.first);
    const std::string picture = home / "Me.png";
    WriteFileBytes(picture, std::string(c.first, 'x'));
    int game = 0;
    MpPreGameControl room(&game);
    room.AvatarsSetSources(picture.c_str(), 0, home.path().c_str(), 1);
    ASSERT_TRUE(room.SetupWithoutNetwork(1, 0, 2));
    DebugClearLog(0);
    EXPECT_TRUE(room.AvatarsFillOurAvatarDetailsIfNeeded());
    EXPECT_EQ(room.GetPlayerAvatarRecord(0)->status, c.second);
    if (c.first == 2550000) {
      EXPECT_EQ(room.GetPlayerAvatarRecord(0)->part_count, 255);
    }
    if (c.first == 2550001) {
      EXPECT_TRUE(LogContains("Avatar data too large (256)."));
    }
  }
  EXPECT_EQ(MpPgAvatarPartLength(2550000, 254), 10000u);
  EXPECT_EQ(MpPgAvatarPartLength(10001, 1), 1u);
  EXPECT_EQ(MpPgAvatarPartLength(10001, 2), 0u);
}

// --- Resuming a saved network game ------------------------------------------------

class MpPreGameResumeTest : public MpPreGameTest {
 protected:
  void Negotiate(const std::string& saved_by_guest1, char guest2_agrees) {
    prepare = [&](int p, MpPreGameControl&) {
      rooms[p]->EnableResume();
      if (p == 1) rooms[p]->saved_game = saved_by_guest1;
      if (p == 2) rooms[p]->agree = guest2_agrees;
    };
    Connect(3);
    ASSERT_TRUE(TickUntil([&] {
      for (auto& r : rooms) {
        if (r->room.GetStartState() != 10) return false;
      }
      return true;
    }));
  }
  static std::string SavedGame() {
    std::string saved(300000, 0);
    for (size_t i = 0; i < saved.size(); i++) saved[i] = static_cast<char>((i * i) % 251);
    return saved;
  }
};

TEST_F(MpPreGameResumeTest, WhenAllAgreeEveryMachineStartsFromTheProposersSavedGame) {
  const std::string saved = SavedGame();
  Negotiate(saved, 1);
  for (int r = 0; r < 3; r++) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rooms[r]->game_started, 0);
    EXPECT_TRUE(rooms[r]->resumed_from == saved);
    EXPECT_EQ(rooms[r]->room.GetResumeGameState(), MP_PG_RESUME_OFF);
  }
  EXPECT_EQ(rooms[1]->popups, std::vector<std::string>{"Do you wish to continue a previous game you were playing?"});
  const std::string ask = "Guest1 wishes to resume a previous game.\n\nDo you want to resume it?";
  EXPECT_EQ(rooms[0]->popups, std::vector<std::string>{ask});
  EXPECT_EQ(rooms[2]->popups, std::vector<std::string>{ask});
}

// A question has a time limit that its player sees. A player who lets it
// run out ends the negotiation for everyone: its question stays on screen
// when the host repeats it, the host gives up a little after the limit and
// says so to everyone, and the answer that comes after that changes nothing.
TEST_F(MpPreGameResumeTest, AnUnansweredQuestionEndsItForEveryoneAndALateAnswerChangesNothing) {
  prepare = [&](int p, MpPreGameControl&) {
    rooms[p]->EnableResume();
    if (p == 1) rooms[p]->saved_game = SavedGame();
    if (p == 2) rooms[p]->answers = 0;
  };
  Connect(3);
  TestRoom& silent = *rooms[2];
  ASSERT_TRUE(TickUntil([&] { return !silent.popups.empty(); }));
  const double asked = eng_main_current_time;
  EXPECT_NEAR(silent.popup_seconds.back(), MpPreGameControl::kResumeAnswerSeconds, 1.0);
  // Past the host's repeat of the question, up to just before its limit.
  ASSERT_TRUE(TickUntil([&] { return eng_main_current_time >= asked + MpPreGameControl::kResumeAnswerSeconds; }));
  EXPECT_EQ(silent.popups.size(), 1u) << "asked again over the question on screen";
  EXPECT_EQ(rooms[0]->room.GetResumeGameState(), MP_PG_RESUME_WAITING_FOR_SERVER) << "the host gave up early";
  // The host alone goes on, so that the answer leaves before its word arrives.
  DebugClearLog(0);
  ASSERT_TRUE(MpTestEventually([&] {
    eng_main_current_time += 0.05;
    rooms[0]->room.OnTickCB();
    return rooms[0]->room.GetResumeGameState() == MP_PG_RESUME_OFF;
  }));
  // Counted from when the guest saw the question: the host asked a few
  // ticks before that when its message waited for a busy machine.
  const double gave_up = eng_main_current_time - asked;
  EXPECT_GE(gave_up, MpPreGameControl::kResumeAnswerSeconds + MpPreGameControl::kResumeAnswerGraceSeconds - 0.5);
  EXPECT_LT(gave_up, MpPreGameControl::kResumeAnswerSeconds + MpPreGameControl::kResumeAnswerGraceSeconds + 1.0);
  ASSERT_EQ(silent.room.GetResumeGameState(), MP_PG_RESUME_SHOWING_REQUEST_POPUP);
  silent.room.ResumeRequestPopupAnswer(1);
  ASSERT_TRUE(TickUntil([&] {
    for (auto& r : rooms) {
      if (r->room.GetStartState() != 10) return false;
    }
    return true;
  }));
  EXPECT_FALSE(LogContains("but turn player is"));
  EXPECT_TRUE(LogContains("Ignoring RESUME_GAME_TURN_RESPONSE_S from player 2 as not resuming."));
  const std::string said = "*: Guest2 did not answer in time, so the saved game is not resumed.";
  for (int r = 0; r < 3; r++) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(rooms[r]->Saw(said));
    EXPECT_EQ(rooms[r]->game_started, 1);
    EXPECT_TRUE(rooms[r]->resumed_from.empty());
    EXPECT_EQ(rooms[r]->room.GetResumeGameState(), MP_PG_RESUME_OFF);
  }
}

TEST_F(MpPreGameResumeTest, OneRefusalEndsItForEveryoneAndTheGameStartsAfresh) {
  Negotiate(SavedGame(), 0);
  for (int r = 0; r < 3; r++) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rooms[r]->game_started, 1);
    EXPECT_TRUE(rooms[r]->resumed_from.empty());
    EXPECT_EQ(rooms[r]->room.GetResumeGameState(), MP_PG_RESUME_OFF);
  }
  const std::string refused = "Guest2 does not want to resume the game.";
  EXPECT_EQ(rooms[1]->popups.back(), refused);
  EXPECT_EQ(std::count(rooms[0]->popups.begin(), rooms[0]->popups.end(), refused), 0);
  EXPECT_EQ(std::count(rooms[2]->popups.begin(), rooms[2]->popups.end(), refused), 0);
  EXPECT_EQ(rooms[2]->declined, 1);
}

// A player lost during the resume is handled as one lost in a game. Lost
// once it agreed (the saved game on its way to it, its word that it has it
// never to come), it holds the others back no longer: once the host counts
// it gone, the others resume, the computer to play its seat. The saved
// game's owner lost ends the resume for everyone with a line in the chat
// (the others would play on from a game it still holds), and so does a
// player who never says it has the saved game: the room goes on with a new
// game.
TEST_F(MpPreGameResumeTest, APlayerLostDuringTheResumeHoldsTheRoomNoLonger) {
  struct Case {
    const char* what;
    int lost;        // the room that stops, or -1
    bool at_data;    // once the saved game reached it (else at the other guest's question)
    int stuck;       // the room that takes messages but does not say it has the saved game, or -1
    const char* said;  // the chat line everyone sees ("" for none)
  } cases[] = {
      {"a guest lost once it agreed", 2, true, -1, ""},
      {"the owner lost before it sent its game", 1, false, -1, "*: Guest1 left, so the saved game is not resumed."},
      {"a guest that never has the saved game", -1, true, 2,
       "*: Guest2 did not answer in time, so the saved game is not resumed."},
  };
  static double real_now;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rooms.clear();
    real_now = 1000.0;
    const std::string saved = SavedGame();
    prepare = [&](int p, MpPreGameControl& room) {
      rooms[p]->EnableResume();
      room.SetRealClock([](void*) { return real_now; }, nullptr);
      if (p == 1) rooms[p]->saved_game = saved;
    };
    Connect(3);
    bool lost = false;
    // Both clocks a fifth of a second a round: the wait for the saved game
    // (a minute of real time) takes a few hundred rounds.
    ASSERT_TRUE(MpTestEventually([&] {
      eng_main_current_time += 0.2;
      real_now += 0.2;
      for (size_t r = 0; r < rooms.size(); r++) {
        if (!rooms[r]) continue;
        MpPreGameControl& room = rooms[r]->room;
        room.TickExternal();
        const bool has_data = room.GetResumeGameDataLength() > 0;
        if (static_cast<int>(r) == c.lost && !lost &&
            (c.at_data ? has_data : !rooms[2]->popups.empty())) {
          lost = true;
          rooms[r].reset();
          continue;
        }
        // Stuck until the host gives up on it.
        if (static_cast<int>(r) == c.stuck && has_data && rooms[0]->room.GetResumeGameState() != MP_PG_RESUME_OFF) {
          continue;
        }
        room.OnTickCB();
        if (room.CanStart()) room.OnStartCB();
      }
      for (const auto& room : rooms) {
        if (room && room->room.GetStartState() != 10) return false;
      }
      return true;
    }, 240.0));
    const bool resumed = c.said[0] == 0;
    for (size_t r = 0; r < rooms.size(); r++) {
      if (!rooms[r]) continue;
      SCOPED_TRACE(r);
      EXPECT_EQ(rooms[r]->resumed_from == saved, resumed);
      EXPECT_EQ(rooms[r]->game_started, resumed ? 0 : 1);
      if (!resumed) {
        EXPECT_TRUE(rooms[r]->Saw(c.said));
      }
    }
  }
}

TEST_F(MpPreGameLocalTest, ASavedGameIsTakenOnlyFromItsProposerAndWithinItsSize) {
  auto data = [](int owner, EngUInt32 claimed, size_t real) {
    std::vector<unsigned char> plain(real, 'a');
    unsigned int room = static_cast<unsigned int>(real + real / 10 + 64);
    std::vector<unsigned char> m(8 + room, 0);
    EngZlibDeflateData(plain.data(), static_cast<EngUInt32>(real), m.data() + 8, &room, -1, 0);
    m.resize(8 + room);
    m[0] = static_cast<unsigned char>(owner);
    for (int i = 0; i < 4; i++) m[4 + i] = static_cast<unsigned char>(claimed >> (24 - 8 * i));
    return m;
  };
  int game = 0;
  MpPreGameControl host(&game);
  ASSERT_TRUE(host.SetupWithoutNetwork(1, 0, 4));
  host.ResumeResetVarsForNewGame(1);
  DebugClearLog(0);
  EXPECT_FALSE(Deliver(host, 1, 1, MP_PG_RESUME_GAME_DATA_S, data(1, 1000, 1000)));
  EXPECT_TRUE(LogContains("who did not propose it"));

  MpPreGameControl guest(&game);
  ASSERT_TRUE(guest.SetupWithoutNetwork(0, 2, 4));
  ASSERT_TRUE(Deliver(guest, 0, 0, MP_PG_INITIAL_MSG_C, {4}));
  guest.ResumeResetVarsForNewGame(1);
  struct Case {
    const char* what;
    std::vector<unsigned char> message;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"a game nobody agreed to", data(1, 1000, 1000), "that was not agreed to"},
      {"a size that differs from the header", data(2, 1000, 999), "Size problem 999 != 1000"},
      {"more than a megabyte", data(2, 2 * 1024 * 1024, 2 * 1024 * 1024), "Saved game size refused"},
      {"a bomb under a small header", data(2, 1000, 3 * 1024 * 1024), "Size problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DebugClearLog(0);
    EXPECT_FALSE(Deliver(guest, 0, 0, MP_PG_RESUME_GAME_DATA_C, c.message));
    EXPECT_TRUE(LogContains(c.log));
    EXPECT_EQ(guest.GetResumeGameDataLength(), 0u);
  }
  EXPECT_TRUE(Deliver(guest, 0, 0, MP_PG_RESUME_GAME_DATA_C, data(2, 1000, 1000)));
  EXPECT_EQ(guest.GetResumeGameDataLength(), 1000u);
}
