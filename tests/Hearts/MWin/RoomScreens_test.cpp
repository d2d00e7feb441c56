// The pre-game room and paused network game screens as the game registers
// them, each with a real room on 127.0.0.1: the game's window on one side,
// a bare room on the other. The host's room fills its players table, shows
// its settings and the status of the start, sends a changed number of
// computer players, shows a guest's chat line and starts the table; the
// guest's room hides what the host has not sent yet and leaves on Exit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "HeartsMenusTest.h"
#include "HeartsMpRoom.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpBase.h"
#include "MpChat.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"
#include "MpPreGame.h"
#include "PausedMpGameScreen.h"
#include "PreMpGameScreen.h"

namespace {

typedef PreMpGameCollectionController R;
typedef PausedMpGameCollectionController P;

// The other machine: a room without a game, whose settings block and
// settings byte are the Hearts room's.
struct BareRoom {
  BareRoom() : room(this) {
    HeartsMpRoomVars v;
    HeartsMpRoomVarsSetDefaults(&v);
    vars.assign(HEARTS_MP_ROOM_VARS_SIZE, 0);
    HeartsMpRoomVarsWrite(v, vars.data());
    MpPgScreenCallbacks cb;
    cb.init_and_start_screen = [](MpPreGameControl*, void*) {};
    cb.server_vars = [](MpPreGameControl*, char get, const void* data, EngUInt32* size, void* ctx) -> void* {
      BareRoom* self = static_cast<BareRoom*>(ctx);
      if (get) {
        *size = static_cast<EngUInt32>(self->vars.size());
        void* block = EngMalloc(self->vars.size(), "vars", 0);
        memcpy(block, self->vars.data(), self->vars.size());
        return block;
      }
      const unsigned char* in = static_cast<const unsigned char*>(data);
      self->vars.assign(in, in + *size);
      self->vars_received++;
      return nullptr;
    };
    cb.fill_player_settings = [](MpPreGameControl*, void* buffer, EngUInt32* size, void*) {
      *size = 1;
      if (buffer) *static_cast<char*>(buffer) = 0;
    };
    cb.start_game = [](MpPreGameControl*, void* ctx) -> char {
      static_cast<BareRoom*>(ctx)->started++;
      return 1;
    };
    cb.disconnected = [](MpPreGameControl*, MpPgPlayerLeftReason reason, const char*, void* ctx) {
      static_cast<BareRoom*>(ctx)->disconnected = reason;
    };
    room.SetupCallbacks(cb, this);
  }
  HeartsMpRoomVars Vars() const {
    HeartsMpRoomVars v;
    HeartsMpRoomVarsSetDefaults(&v);
    HeartsMpRoomVarsRead(vars.data(), vars.size(), 2, &v);
    return v;
  }
  MpPreGameControl room;
  std::vector<unsigned char> vars;
  int vars_received = 0;
  int started = 0;
  int disconnected = -1;
};

// The engine clock of these tests: it moves on a little at every reading, as
// a real clock does, so that the room's short waits (which read the clock in
// a loop) end; the tests move it on by a frame's time besides.
struct MovingClock {
  MovingClock() {
    EngMainSetTimeSource(Source, this);
    EngMainUpdateCurrentTime();
  }
  ~MovingClock() {
    EngMainSetTimeSource(nullptr, nullptr);
    EngMainUpdateCurrentTime();
  }
  void Advance(double seconds) {
    now += seconds;
    EngMainUpdateCurrentTime();
  }
  static double Source(void* data) { return static_cast<MovingClock*>(data)->now += 0.005; }
  double now = 1000.0;
};

class RoomScreens : public HeartsMenusTest {
 protected:
  void SetUp() override {
    HeartsMenusTest::SetUp();
    MpBaseInit(0);
    clock_.reset(new MovingClock);
    prmp_ = screens_->GetPreMpGameCC();
    ASSERT_NE(prmp_, nullptr);
  }
  void TearDown() override {
    prmp_->LeaveRoom();
    other_.room.Exit();
    clock_.reset();
    MpBaseExit();
    HeartsMenusTest::TearDown();
  }
  // The game's window hosts (or joins) the bare room by address.
  void Connect(bool window_hosts) {
    MpDirectGame host, guest;
    ASSERT_TRUE(host.Host(0, 2, window_hosts ? "Ann" : "Hal", 1));
    ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), window_hosts ? "Bob" : "Ann", 2));
    ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && host.IsReady() && guest.IsReady(); }));
    MpSystemConnectedGame window_record, other_record;
    ASSERT_TRUE((window_hosts ? host : guest).MakeRecord(&window_record));
    ASSERT_TRUE((window_hosts ? guest : host).MakeRecord(&other_record));
    ASSERT_TRUE(game_.StartRoomFromConnectedGame(&window_record, MP_DIRECT_GAME_TYPE));
    ASSERT_TRUE(other_.room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &other_record, nullptr, nullptr, 0, 0));
    other_.room.OnStartingCB();
  }
  // The game's frames and the other machine's ticks, a twentieth of a second each.
  bool TickUntil(const std::function<bool()>& condition) {
    return MpTestEventually([&] {
      clock_->Advance(0.05);
      game_.Tick();
      other_.room.TickExternal();
      // A started game is ticked by its table, not by the room.
      if (!other_.started) other_.room.OnTickCB();
      return condition();
    });
  }
  std::string Text(int c) { return prmp_->Control(c)->GetTextP(); }

  std::unique_ptr<MovingClock> clock_;
  PreMpGameCC* prmp_ = nullptr;
  BareRoom other_;
};

TEST(RoomScreenChoice, TheComputerPlayersChoiceAlwaysSeatsThreeOrFour) {
  struct Case {
    int players;
    const char* entries[2];
  } cases[] = {{1, {"", ""}}, {2, {"1", "2"}}, {3, {"0", "1"}}, {4, {"", ""}}};
  for (const Case& c : cases) {
    for (int e = 0; e < 2; e++) {
      EXPECT_STREQ(PreMpGameCompPlayersEntryText(c.players, e), c.entries[e]) << c.players << " players";
      const int seats = PreMpGameSeatsForCompPlayersEntry(e);
      EXPECT_EQ(PreMpGameCompPlayersEntryForSeats(seats), e);
      // The entry's text is the number of computer players the seats leave.
      if (c.entries[e][0]) {
        EXPECT_EQ(std::to_string(seats - c.players), c.entries[e]);
      }
    }
  }
}

TEST_F(RoomScreens, TheHostsRoomSettlesChangesSeatsChatsAndStartsTheTable) {
  Connect(true);
  ASSERT_EQ(screens_->GetCurrentScreen(), PRE_MP_GAME_SCREEN_ID);
  EXPECT_EQ(Text(R::Status), "Communicating with other players...");
  EXPECT_FALSE(prmp_->Control(R::Start)->IsEnabled());
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled() && other_.vars_received > 0; }));
  EXPECT_EQ(Text(R::Status), "Press the \"Start\" button to play.");
  // The players table: the game's "Wins" column beside the room's columns.
  EXPECT_STREQ(prmp_->FillPlayersCell(-1, 5), "Wins");
  EXPECT_STREQ(prmp_->FillPlayersCell(0, 1), "Ann");
  EXPECT_STREQ(prmp_->FillPlayersCell(1, 1), "Bob");
  EXPECT_STREQ(prmp_->FillPlayersCell(1, 5), "0");
  EXPECT_STREQ(prmp_->FillPlayersCell(2, 1), "");
  // The host's controls: rules to change, the computer players to choose.
  EXPECT_EQ(Text(R::RulesChange), "Change");
  EXPECT_TRUE(prmp_->Control(R::RulesChange)->IsEnabled());
  MWinButton* choice = prmp_->Control(R::CompPlayers);
  EXPECT_TRUE(choice->shown && choice->IsEnabled());
  EXPECT_EQ(choice->ChoiceGetSel(), 1);  // four seats: two computer players
  EXPECT_EQ(other_.Vars().seats, 4);
  // Three seats go to the guest at once.
  const int before = other_.vars_received;
  choice->ChoiceSetSel(0, 0);
  prmp_->CompPlayersNumCB();
  ASSERT_TRUE(TickUntil([&] { return other_.vars_received > before; }));
  EXPECT_EQ(other_.Vars().seats, 3);
  // A guest's line reaches the room's chat box under its name.
  ASSERT_TRUE(other_.room.SendChatTextCB("hello Ann"));
  MpChat* chat = prmp_->GetChat();
  ASSERT_TRUE(TickUntil([&] {
    for (int i = 0; i < chat->GetNumLines(); i++) {
      if (std::string(chat->GetChatEntryText(i)) == "hello Ann") return std::string(chat->GetChatEntryName(i)) == "Bob";
    }
    return false;
  }));
  // Both press Start: the table plays the network game.
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE; }));
  EXPECT_FALSE(screens_->AreScreensOn());
  EXPECT_EQ(other_.started, 1);
  EXPECT_EQ(game_.GetHearts()->GetGameType(), HEARTS_GAME_NETWORK);
  EXPECT_EQ(game_.GetHearts()->GetVars()->num_players, 3);
  // The game menu away from a running game: the paused screen, and back.
  game_.PauseNetworkGame(0);
  ASSERT_EQ(screens_->GetCurrentScreen(), PAUSED_MP_GAME_SCREEN_ID);
  PausedMpGameCC* paused = screens_->GetPausedMpGameCC();
  EXPECT_TRUE(paused->Control(P::QuitGame)->IsEnabled());
  paused->ButtonsCallback(paused->GetMainWin()->GetHideButton(), nullptr);
  EXPECT_FALSE(screens_->AreScreensOn());
  EXPECT_EQ(game_.GetStage(), GAME_STAGE_TABLE);
}

TEST_F(RoomScreens, TheGuestsRoomWaitsForTheHostsSettingsAndLeavesOnExit) {
  Connect(false);
  ASSERT_EQ(screens_->GetCurrentScreen(), PRE_MP_GAME_SCREEN_ID);
  // Before the host's settings: no computer players and no rules shown.
  EXPECT_FALSE(prmp_->Control(R::CompPlayers)->shown);
  EXPECT_FALSE(prmp_->Control(R::RulesChange)->IsEnabled());
  ASSERT_TRUE(TickUntil([&] { return prmp_->GetMpRoom()->VarsSet() && prmp_->Control(R::RulesChange)->IsEnabled(); }));
  EXPECT_EQ(Text(R::RulesChange), "Info.");
  MWinButton* choice = prmp_->Control(R::CompPlayers);
  EXPECT_TRUE(choice->shown);
  EXPECT_FALSE(choice->IsEnabled());
  EXPECT_STREQ(PreMpGameCompPlayersEntryText(2, choice->ChoiceGetSel()), "2");
  EXPECT_FALSE(prmp_->Control(R::CompPlayersSelect)->shown);
  // Only the host changes the rules.
  prmp_->RulesChangeCB();
  EXPECT_TRUE(mwin_->PopupIsOn());
  mwin_->PopupTurnOff();
  EXPECT_EQ(screens_->GetCurrentScreen(), PRE_MP_GAME_SCREEN_ID);
  // Exit asks first while another player is there; OK leaves for the main menu.
  prmp_->QuitCB();
  ASSERT_TRUE(mwin_->PopupIsOn());
  mwin_->PopupTurnOff();
  prmp_->AfterQuitPopup(1);
  ASSERT_TRUE(TickUntil([&] { return prmp_->GetRoom() == nullptr; }));
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
  EXPECT_FALSE(game_.IsMultiplayerGame());
  ASSERT_TRUE(TickUntil([&] { return other_.room.HasPlayerLeft(1); }));
}

// Another player's saved game: the guest's window asks whether to resume
// it; after a yes the game arrives, the window's check refuses it (it is no
// saved network game) and says so in a notice that closes itself, and both
// rooms go on to a new game.
TEST_F(RoomScreens, TheGuestIsAskedToResumeAndARefusedSavedGameIsNoticed) {
  other_.room.SetupSavedGameCallbacks(
      [](MpPreGameControl*, EngUInt32* size, char, void*) -> void* {
        *size = 100;
        void* data = EngMalloc(*size, "saved", 0);
        memset(data, 's', *size);
        return data;
      },
      nullptr, nullptr, nullptr, nullptr);
  other_.room.SetResumePopupCallback(
      [](MpPreGameControl* room, char question, const char*, double, char close, void*) {
        if (question && !close) room->ResumeOwnGamePopupAnswer(1);
      },
      nullptr);
  Connect(false);
  auto popup_text = [&]() -> std::string {
    const MWinPopupState* p = mwin_->PopupGetState();
    return p->on && p->msg ? p->msg->GetTextP() : "";
  };
  ASSERT_TRUE(TickUntil([&] { return mwin_->PopupIsOn(); })) << "the window did not ask";
  EXPECT_EQ(popup_text(), "Hal wishes to resume a previous game.\n\nDo you want to resume it?");
  LogReset();
  mwin_->PopupTurnOffAndCallOkCB();
  ASSERT_TRUE(TickUntil([&] { return popup_text() == "There was a problem receiving the saved game"; }))
      << "no notice of the refused game";
  EXPECT_TRUE(LogContains("Saved network game refused: 100 bytes"));
  EXPECT_EQ(prmp_->GetRoom()->GetResumeGameState(), MP_PG_RESUME_OFF);
  ASSERT_TRUE(TickUntil([&] { return !mwin_->PopupIsOn(); })) << "the notice stayed";
  ASSERT_TRUE(TickUntil([&] { return other_.room.GetResumeGameState() == MP_PG_RESUME_OFF; }))
      << "the host goes on resuming";
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); })) << "no new game can start";
}

}  // namespace
