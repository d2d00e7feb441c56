// The pre-game room and paused network game screens as the game registers
// them, each with a real room on 127.0.0.1: the game's window on one side,
// a bare room on the other. The host's room fills its players table, shows
// its settings and the status of the start, sends a changed number of
// computer players, shows a guest's chat line and starts the table; the
// guest's room hides what the host has not sent yet and leaves on Exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "GameMisc.h"
#include "HeartsMenusTest.h"
#include "HeartsMpRoom.h"
#include "HeartsMpSavedGame.h"
#include "HeartsTestTable.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpBase.h"
#include "MpChat.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"
#include "Mp.h"
#include "NetworkGame.h"
#include "MpPreGame.h"
#include "PausedMpGameScreen.h"
#include "Players.h"
#include "PlayersScreen.h"
#include "PreMpGameScreen.h"
#include "RoomTestPeer.h"
#include "Stats.h"

namespace {

typedef PreMpGameCollectionController R;
typedef PausedMpGameCollectionController P;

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
  void Connect(bool window_hosts) { ASSERT_TRUE(ConnectWindowAndBareRoom(prmp_, &other_, window_hosts)); }
  // The game's frames and the other machine's ticks, a twentieth of a second each.
  bool TickUntil(const std::function<bool()>& condition) {
    return MpTestEventually([&] {
      clock_->Advance(0.05);
      game_.Tick();
      ticked_->room.TickExternal();
      // A started game is ticked by its table, not by the room.
      if (!ticked_->started) ticked_->room.OnTickCB();
      return condition();
    });
  }
  std::string Text(int c) { return prmp_->Control(c)->GetTextP(); }
  // The host's network options seat two computers with two people (four seats).
  void TwoComputersForTwoPeople() { game_.GetUser()->GetOptions()->mp.game_vars.num_computer_players[2] = 2; }

  std::unique_ptr<MovingClock> clock_;
  PreMpGameCC* prmp_ = nullptr;
  BareRoom other_;
  BareRoom* ticked_ = &other_;  // the other machine the ticks drive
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
  // Two people: three seats, one computer player (a new player's options).
  EXPECT_EQ(choice->ChoiceGetSel(), 0);
  EXPECT_EQ(other_.Vars().seats, 3);
  // Four seats go to the guest at once, and three again.
  for (int sel : {1, 0}) {
    const int before = other_.vars_received;
    choice->ChoiceSetSel(sel, 0);
    prmp_->CompPlayersNumCB();
    ASSERT_TRUE(TickUntil([&] { return other_.vars_received > before; }));
    EXPECT_EQ(other_.Vars().seats, sel ? 4 : 3);
  }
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
  // The question counts its time down, second by second, from the time
  // the host's question came.
  const char* kAsk = "Hal wishes to resume a previous game.\n\nDo you want to resume it?";
  const std::string timed = std::string(kAsk) + "\n\nAnswer within ";
  auto seconds_left = [&]() -> int {
    const std::string text = popup_text();
    return text.compare(0, timed.size(), timed) == 0 ? atoi(text.c_str() + timed.size()) : -1;
  };
  const int first = seconds_left();
  EXPECT_TRUE(first == 30 || first == 29) << popup_text();
  EXPECT_EQ(popup_text(), PreMpGameTimedQuestionText(kAsk, first));
  EXPECT_EQ(PreMpGameTimedQuestionText(kAsk, 30), timed + "30 seconds.");
  const double asked = eng_main_current_time;
  ASSERT_TRUE(TickUntil([&] { return eng_main_current_time >= asked + 10.0; }));
  EXPECT_NEAR(seconds_left(), first - 10, 1);
  EXPECT_EQ(popup_text(), PreMpGameTimedQuestionText(kAsk, seconds_left()));
  EXPECT_EQ(PreMpGameTimedQuestionText(kAsk, 1), std::string(kAsk) + "\n\nAnswer within 1 second.");
  EXPECT_EQ(PreMpGameTimedQuestionText(kAsk, 0), std::string(kAsk) + "\n\nThe time to answer has run out.");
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

namespace {

bool ChatHas(MpChat* chat, const char* name, const char* text) {
  for (int i = 0; chat && i < chat->GetNumLines(); i++) {
    if (std::string(chat->GetChatEntryName(i)) == name && std::string(chat->GetChatEntryText(i)) == text) return true;
  }
  return false;
}

TEST_F(RoomScreens, AGuestWhoLeavesMidGameIsPlayedByTheComputerAndStaysInTheRoomFaded) {
  Connect(true);
  MpChat* chat = prmp_->GetChat();
  // In the room the chat's lines start under the window's title bar, clear
  // of its Exit button; over the table under the corner buttons.
  Dimension win;
  prmp_->GetMainWin()->GetOrigArea(&win);
  EXPECT_GT(chat->GetTop(), win.y);
  // The table's corners as the window's layout sizes them.
  game_.UpdatePlatformVars();
  game_.GetMisc()->UpdateButtonPositions();
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE; }));
  const Dimension& menu = game_.GetMisc()->GetCorner(GAME_MISC_MENU);
  EXPECT_GT(menu.height, 0.0f);
  EXPECT_GE(chat->GetTop(), menu.y + menu.height) << "the chat's first line stands on the Menu button";
  // The guest quits: every player here reads who plays the seat now.
  other_.room.LocalPlayerLeft(MP_PG_LEFT_QUIT, 0, nullptr, nullptr);
  ASSERT_TRUE(TickUntil([&] { return ChatHas(chat, "", "The computer will play for Bob."); }))
      << "the take-over's line in the room's chat";
  EXPECT_TRUE(ChatHas(chat, "", "Bob has left."));
  EXPECT_TRUE(prmp_->GetRoom()->HasPlayerLeft(1));
  // Back in the room after the game: the departed guest keeps its row,
  // faded, and the status line says why nobody can start.
  game_.PauseNetworkGame(1);
  ASSERT_EQ(screens_->GetCurrentScreen(), PRE_MP_GAME_SCREEN_ID);
  EXPECT_GT(chat->GetTop(), win.y);
  ASSERT_TRUE(TickUntil([&] { return Text(R::Status) == "A player has left."; })) << Text(R::Status);
  EXPECT_STREQ(prmp_->FillPlayersCell(1, 1), "Bob");
  for (int column : {1, 5}) {
    const ColourRGBA* c = prmp_->PlayersCellColour(1, column);
    ASSERT_NE(c, nullptr) << column;
    EXPECT_FLOAT_EQ(c->a, 0.3f) << column;
  }
  EXPECT_EQ(prmp_->PlayersCellColour(0, 1), nullptr);
  EXPECT_FALSE(prmp_->Control(R::Start)->IsEnabled());
}

TEST_F(RoomScreens, ASleepingComputerIsAnnouncedAndItsWakingByTheNextSignOfLife) {
  Connect(true);
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  MpPreGameControl* host = prmp_->GetRoom();
  // The guest's computer goes to sleep: the host hears of it and its room waits.
  ASSERT_TRUE(other_.room.LocalPlayerSuspendedGame(1, 0, nullptr, nullptr));
  EXPECT_TRUE(other_.room.IsPlayerSuspended(1));
  ASSERT_TRUE(TickUntil([&] { return host->IsPlayerSuspended(1) != 0; }));
  EXPECT_FALSE(host->CanGameProcessInput());
  // It wakes: nothing is sent at once, as another player is present; the
  // host's next ping answered is the sign of life that ends the wait.
  ASSERT_TRUE(other_.room.LocalPlayerSuspendedGame(0, 0, nullptr, nullptr));
  EXPECT_TRUE(other_.room.IsPlayerSuspended(1));
  ASSERT_TRUE(TickUntil([&] { return !host->IsPlayerSuspended(1) && !other_.room.IsPlayerSuspended(1); }));
  EXPECT_TRUE(host->CanGameProcessInput());

  // The host's own computer sleeps through the game's suspend: the room
  // announces it to the guest (the window's room pumps for a moment so that
  // the word leaves before the computer sleeps).
  game_.GameSuspended(1);
  EXPECT_TRUE(host->IsPlayerSuspended(0));
  ASSERT_TRUE(TickUntil([&] { return other_.room.IsPlayerSuspended(0) != 0; }));
  game_.GameSuspended(0);
  EXPECT_TRUE(host->IsPlayerSuspended(0)) << "awake only once the guest is heard from";
  ASSERT_TRUE(TickUntil([&] { return !host->IsPlayerSuspended(0) && !other_.room.IsPlayerSuspended(0); }));
}

}  // namespace

namespace {

// The status line follows the room: the players' pictures and the check for
// a saved game are told before the start is offered.
TEST_F(RoomScreens, TheStatusLineTellsThePicturesAndTheSavedGameCheckBeforeTheStart) {
  Connect(false);
  std::vector<std::string> seen;
  ASSERT_TRUE(TickUntil([&] {
    const std::string now = Text(R::Status);
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    return prmp_->Control(R::Start)->IsEnabled();
  }));
  auto saw = [&](const char* text) { return std::find(seen.begin(), seen.end(), text) != seen.end(); };
  std::string all;
  for (const std::string& t : seen) all += "[" + t + "]";
  EXPECT_TRUE(saw("Waiting for host to get avatars...") || saw("Getting avatars...")) << all;
  EXPECT_TRUE(saw("Waiting for other players...") || saw("Communicating...")) << all;
  EXPECT_EQ(seen.back(), "Press the \"Start\" button to play.");
  EXPECT_EQ(Text(R::Start), "Start");
}

// The host's own saved game: its window asks whether to continue it, the
// guest agrees, and the Start button becomes "Resume". The room shows the
// saved game's seats (one computer player with three seats, where the room
// itself had two), and once the game has resumed its file is gone.
TEST_F(RoomScreens, TheHostsSavedGameTurnsTheStartButtonIntoResumeWithItsSettings) {
  HeartsTestTable table;
  ASSERT_TRUE(table.Start(3, {false, true, false}, 5));
  table.FinishDeal();
  table.PassFirstCards();
  table.Tick(3.0);
  ASSERT_EQ(table.server->GetVars()->main_state, GS_MS_PLAYING);
  HeartsMpSavedGame saved = HeartsMpSavedGame();
  saved.players = 2;
  HeartsMpRoomVarsSetDefaults(&saved.room);
  saved.room.seats = 3;
  saved.vars = *table.server->GetVars();
  // Saved by the same two players the room will seat (the window hosts).
  saved.has_players = 1;
  saved.player[0] = {"Ann", 1};
  saved.player[1] = {"Bob", 2};
  unsigned char record[HEARTS_MP_SAVED_GAME_SIZE];
  HeartsMpSavedGameWrite(saved, record);
  const std::string file = Users("Ann.mpsave");
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(file.c_str(), record, sizeof(record)));
  other_.room.SetupSavedGameCallbacks(
      [](MpPreGameControl*, EngUInt32*, char, void*) -> void* { return nullptr; }, nullptr, nullptr, nullptr,
      nullptr);
  other_.room.SetResumePopupCallback(
      [](MpPreGameControl* room, char question, const char*, double, char close, void*) {
        if (question && !close) room->ResumeRequestPopupAnswer(1);
      },
      nullptr);
  TwoComputersForTwoPeople();
  Connect(true);
  prmp_->GetMpRoom()->SetSavedGameFile(file.c_str());
  ASSERT_TRUE(TickUntil([&] { return mwin_->PopupIsOn(); })) << "the window did not ask";
  EXPECT_EQ(std::string(mwin_->PopupGetState()->msg->GetTextP()),
            PreMpGameTimedQuestionText("Do you wish to continue a previous game you were playing?", 30));
  MWinButton* choice = prmp_->Control(R::CompPlayers);
  ASSERT_EQ(choice->ChoiceGetSel(), PreMpGameCompPlayersEntryForSeats(4)) << "the room's own seats";
  mwin_->PopupTurnOffAndCallOkCB();
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); })) << Text(R::Status);
  EXPECT_EQ(Text(R::Start), "Resume");
  EXPECT_EQ(Text(R::Status), "Press the \"Resume\" button to resume the game.");
  EXPECT_EQ(choice->ChoiceGetSel(), PreMpGameCompPlayersEntryForSeats(3)) << "not the saved game's seats";
  EXPECT_STREQ(PreMpGameCompPlayersEntryText(2, choice->ChoiceGetSel()), "1");
  EXPECT_FALSE(choice->IsEnabled()) << "the saved game's seats are not the host's to change";
  EXPECT_TRUE(EngFileExists(file.c_str(), 0));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE; }));
  EXPECT_TRUE(prmp_->GetMpRoom()->WasResumed());
  EXPECT_EQ(game_.GetHearts()->GetGameServer()->GetVars()->num_players, 3);
  EXPECT_FALSE(EngFileExists(file.c_str(), 0)) << "the next room would offer it again";
}

}  // namespace

namespace {

// "Select": the host chooses each computer seat's persona in turn; the
// room's settings carry them to the other player and both tables seat them.
TEST_F(RoomScreens, TheHostSelectsTheComputerPlayersAndEveryTableSeatsThem) {
  TwoComputersForTwoPeople();
  Connect(true);
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled() && other_.vars_received > 0; }));
  MWinButton* select = prmp_->Control(R::CompPlayersSelect);
  ASSERT_TRUE(select->shown && select->IsEnabled()) << "the host's Select";
  PlayersCC* players = screens_->GetPlayersCC();
  const int before = other_.vars_received;
  prmp_->ButtonsCallback(select, nullptr);
  for (int persona : {7, 11}) {
    ASSERT_TRUE(mwin_->PopupIsOn()) << "no choice for persona " << persona;
    ASSERT_NE(mwin_->PopupGetState()->panel, nullptr);
    players->SetPanelSel(persona);
    mwin_->PopupTurnOffAndCallOkCB();
    mwin_->Tick2();
  }
  ASSERT_TRUE(TickUntil([&] { return other_.vars_received > before; }));
  EXPECT_EQ(other_.Vars().personas[0], 7);
  EXPECT_EQ(other_.Vars().personas[1], 11);
  // The table seats the chosen computer players.
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE; }));
  const GameServerVars* v = game_.GetHearts()->GetVars();
  EXPECT_STREQ(v->players[2].name, PlayersGetAiPlayer(7)->first_name);
  EXPECT_STREQ(v->players[3].name, PlayersGetAiPlayer(11)->first_name);
}

}  // namespace

namespace {

// The program ends mid-game: the room hears at once that the player quit
// (a quit that counts) and goes on without waiting for a lost connection.
TEST_F(RoomScreens, ClosingTheProgramMidGameTellsTheRoomAtOnce) {
  Connect(false);
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE; }));
  game_.Pre3dExit();
  EXPECT_EQ(prmp_->GetRoom(), nullptr) << "the room is let go of";
  const double before = eng_main_current_time;
  ASSERT_TRUE(TickUntil([&] { return other_.room.HasPlayerLeft(1) != 0; }));
  EXPECT_LT(eng_main_current_time - before, 5.0) << "heard only after a lost connection";
  EXPECT_EQ(other_.room.GetPlayerLeftReason(1), MP_PG_LEFT_QUIT_COUNTS);
}

}  // namespace

namespace {

// The final score of a network game stays a while, then the table goes back
// to the room by itself, though nothing more comes from the other players.
TEST_F(RoomScreens, TheFinalScoreGoesBackToTheRoomByItself) {
  Connect(true);
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE; }));
  Hearts* hearts = game_.GetHearts();
  GameServerVars* v = hearts->GetGameServer()->GetVarsForChange();
  v->game_over = 1;
  v->main_state = GS_MS_GAME_OVER;
  hearts->GetState()->main_state = TABLE_MS_GAME_OVER;
  const double over = eng_main_current_time;
  ASSERT_TRUE(TickUntil([&] {
    return screens_->AreScreensOn() && screens_->GetCurrentScreen() == PRE_MP_GAME_SCREEN_ID;
  })) << "the table stayed at the final score";
  EXPECT_GE(eng_main_current_time - over, 9.9);
  EXPECT_LT(eng_main_current_time - over, 11.0);
  EXPECT_EQ(game_.GetStage(), GAME_STAGE_MENUS);
  EXPECT_EQ(prmp_->GetRoom()->IsSetup(), 1);
}

}  // namespace

namespace {

// A finished network game goes into the player's statistics by the type of
// the online play it came from (a game of a private room: type 4), so that
// the online awards count it.
TEST_F(RoomScreens, AFinishedNetworkGameIsRecordedByItsOnlineType) {
  ASSERT_TRUE(game_.GetNetworkGame()->Setup(MP_GAME_TYPE_PRIVATE, "Oak", 0));
  Connect(true);
  ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
  prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
  other_.room.OnStartCB();
  ASSERT_TRUE(TickUntil([&] { return game_.GetStage() == GAME_STAGE_TABLE && game_.GetHearts()->VarsOk(); }));
  Stats* stats = game_.GetStats();
  stats->GameOver();
  ASSERT_TRUE(stats->LoadGameType(-1, 0));
  ASSERT_EQ(stats->GetNumStatsGames(), 1);
  EXPECT_EQ(stats->GetStatsGame(0, 1)->game_type, STATS_GT_PRIVATE);
  game_.GetNetworkGame()->RemoveNow();
}

}  // namespace

namespace {

// The mark that leaving the game now would count as a quit (set at each
// hand's end of a rated game) is reported at the next login. A game lost to
// a fault clears it: here the host gave this machine's seat away, as it does
// when it hears nothing from it. A quit the player chose keeps it.
TEST_F(RoomScreens, OnlyAQuitThePlayerChoseIsKeptForTheNextLogin) {
  ASSERT_TRUE(game_.GetUser()->GetAccount()->SetupFromNetworkAccount(1, "ann_online", "hash", "", "ann@example.org",
                                                                    "GB", 1));
  ASSERT_TRUE(game_.GetNetworkGame()->Setup(MP_GAME_TYPE_CASUAL, "", 0));
  Mp* mp = game_.GetNetworkGame()->GetMp(1);
  ASSERT_NE(mp, nullptr);
  struct Case {
    const char* what;
    std::function<void(BareRoom&)> leave;
    bool kept;
  } cases[] = {
      {"the host gave the seat away",
       [](BareRoom& host) { host.room.PlayerLeft(1, MP_PG_LEFT_DISCONNECTED_GAME, 0, 0, nullptr, nullptr); }, false},
      {"Quit on the paused screen",
       [this](BareRoom&) {
         game_.PauseNetworkGame(0);
         screens_->GetPausedMpGameCC()->AfterEndOrQuitGameMsgCB(3);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<BareRoom> host(new BareRoom);
    ticked_ = host.get();
    ASSERT_TRUE(ConnectWindowAndBareRoom(prmp_, host.get(), false));
    prmp_->GetMpRoom()->SetFacade(mp);
    ASSERT_TRUE(TickUntil([&] { return prmp_->Control(R::Start)->IsEnabled(); }));
    prmp_->ButtonsCallback(prmp_->Control(R::Start), nullptr);
    host->room.OnStartCB();
    ASSERT_TRUE(TickUntil([&] {
      return game_.GetStage() == GAME_STAGE_TABLE && game_.GetHearts()->GetMainState() != TABLE_MS_WAITING_TO_DEAL;
    }));
    mp->UpdateLocalPlayerQuittingVar(1, 0);
    ASSERT_EQ(mp->GetQuittingVars()->started, 1);
    c.leave(*host);
    ASSERT_TRUE(TickUntil([&] { return prmp_->GetRoom() == nullptr; })) << "the room did not end";
    EXPECT_EQ(mp->GetQuittingVars()->started, c.kept ? 1 : 0);
    host->room.Exit();
    ticked_ = &other_;
    if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();  // why the game ended
    mp->UpdateLocalPlayerQuittingVar(0, 0);
  }
  game_.GetNetworkGame()->RemoveNow();
}

}  // namespace
