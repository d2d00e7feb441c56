// A network game of four people through the lobby: four game windows, each
// the real program in its own process with its own data folder, talking to
// the web service and the real lobby server on 127.0.0.1. The host's test
// starts both services and the three guests' processes. Every window
// registers its online account, goes from the main menu's "Network Game" to
// the private room "Oak" and the lobby, where each sees the other three
// listed; a guest's chat line is seen in the other three windows. The host
// creates a game, the guests join it one after another from the games table
// and the host accepts each request on the lobby overlay; the lobby's Start
// opens the pre-game room of four people and no computer seats, and every
// window presses Start and plays its own seat with the pointer.
//
// After the first hand the last guest's computer goes to sleep and its
// window closes: the other guests' tables say that it has gone away; the
// closing window tells the room that its player quit, so the host hears of
// the departure at once (not a lost connection) and the computer takes its
// seat.
// The other three play on to the final score and go back to the room.
// Screenshots of the lobby, the room, a table mid-game and the tables after
// the departure are saved in build/screenshots.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsMpRoom.h"
#include "HeartsScreens.h"
#include "LobbyProgramWindow.h"
#include "MWinButton.h"
#include "MpChat.h"
#include "MpPreGame.h"
#include "MpScreens.h"
#include "MpSystemInterface.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "PreMpGameScreen.h"
#include "Program.h"

namespace {

const char* kGuestVariable = "FH_FOUR_GUEST";
// The players in the order they join: the host, then guests 1 to 3.
const char* const kNames[4] = {"Rowan", "Ivy", "Juniper", "Sorrel"};
const int kLeaver = 3;  // the guest whose window closes mid-game
const char* kLobbyLine = "hello from Ivy";
const char* kGoodbye = "goodbye all";

class FourWindowsBase : public LobbyProgramWindow {
 protected:
  // This window's player: 0 the host, 1 to 3 the guests.
  int me_ = 0;

  // All four listed in the lobby; the first guest's chat line seen in every
  // window.
  void MeetInTheLobby() {
    NetworkControl* nc = Nc();
    ASSERT_NE(nc, nullptr);
    std::vector<std::string> all(kNames, kNames + 4);
    std::sort(all.begin(), all.end());
    ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() && LobbyListedPlayers() == all; }))
        << kNames[me_] << " did not see all four players listed; listed " << LobbyListedPlayers().size();
    if (me_ == 1) SayInLobby(kLobbyLine);
    ASSERT_TRUE(FramesUntil([&] { return ChatHas(nc->GetChat(), kNames[1], kLobbyLine); }))
        << kNames[me_] << " did not see the lobby chat line";
  }
  // The room of four people: every name in its row, no computer seat.
  void InTheRoomOfFour() {
    ASSERT_NO_FATAL_FAILURE(InTheRoom(4));
    PreMpGameCC* room = Room();
    ASSERT_TRUE(FramesUntil([&] { return room->GetRoom()->HaveAllDetails(); })) << "the players' details";
    EXPECT_EQ(room->GetRoom()->GetNumPlayers(), 4);
    for (int p = 0; p < 4; p++) EXPECT_STREQ(room->FillPlayersCell(p, 1), kNames[p]) << "row " << p;
  }
  // Start in the room, then the table.
  void StartTheTable() {
    Press("PreMpGame", "Start");
    ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; }))
        << kNames[me_] << "'s table did not start: " << (Room()->GetStatusText() ? Room()->GetStatusText() : "");
  }
  // Plays this window's seat with the pointer: the leaver to the end of the
  // first hand, the others to the final score. The status box's first lines
  // seen on the way are kept, with a screenshot of the first of each.
  void PlaySeat(SeatPlay* play) {
    play->draw_every = 50;
    play->max_seconds = 420.0;
    MpPreGameControl* room = Room()->GetRoom();
    play->each_frame = [this, play, room] {
      const char *first = nullptr, *second = nullptr;
      char light = 0;
      if (room->GetInGameStatus(&first, &second, &light) &&
          std::find(status_seen_.begin(), status_seen_.end(), first) == status_seen_.end()) {
        status_seen_.push_back(first);
        const std::string shot = std::string("four_windows_") + kNames[me_] + "_status_" +
                                 std::to_string(status_seen_.size()) + ".png";
        // The box lies across the table, darker green than the felt.
        const std::vector<unsigned char> px = Screenshot(shot.c_str());
        const int x = static_cast<int>(40 * eng_main_window_x_ratio);
        const int y = static_cast<int>(240 * eng_main_window_y_ratio);
        const unsigned char* at = &px[(static_cast<size_t>(y) * eng_main_window_width + x) * 4];
        EXPECT_GT(at[1], at[0]) << "no status box over the table in " << shot;
      }
      if (me_ == 0 && !mid_game_shot_ && play->tricks_seen >= 6) {
        mid_game_shot_ = true;
        Shot("four_windows_table_mid_game.png");
      }
      if (me_ != kLeaver && !after_shot_ && room->HasPlayerLeft(kLeaver)) {
        after_shot_ = true;
        Shot((std::string("four_windows_") + kNames[me_] + "_after_departure.png").c_str());
      }
    };
    if (me_ == kLeaver) {
      play->at_hand_end = [](int) { return HandEnd::kStop; };
    }
    ASSERT_NO_FATAL_FAILURE(PlayLocalSeat(play));
  }
  bool StatusSeen(const std::string& first) const {
    return std::find(status_seen_.begin(), status_seen_.end(), first) != status_seen_.end();
  }
  // After the final score: Escape goes back to the room.
  void BackToTheRoom() {
    ASSERT_EQ(game_->GetHearts()->GetMainState(), TABLE_MS_GAME_OVER);
    Tap(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; }))
        << kNames[me_] << " is not back in the room";
  }

  std::vector<std::string> status_seen_;
  bool mid_game_shot_ = false, after_shot_ = false;
};

class FourWindows : public FourWindowsBase {
 protected:
  void SetUp() override {
    if (getenv(kGuestVariable)) GTEST_SKIP() << "a guest's process runs only the guest's side";
    SetUpHost();
  }
  void TearDown() override { TearDownHost(); }
};

class FourWindowsGuest : public FourWindowsBase {
 protected:
  void SetUp() override {
    const char* n = getenv(kGuestVariable);
    if (!n) GTEST_SKIP() << "started by the host's test";
    me_ = atoi(n);
    ASSERT_TRUE(me_ >= 1 && me_ <= 3) << kGuestVariable << "=" << n;
    SetUpGuest();
  }
  void TearDown() override {
    if (!program_) return;
    HeartsProgramWindow::TearDown();
  }
};

TEST_F(FourWindows, FourPeopleMeetChatAndPlayAndThreeFinishAfterOneWindowCloses) {
  for (int g = 1; g <= 3; g++) {
    ASSERT_NO_FATAL_FAILURE(StartGuest("FourWindowsGuest.*", kGuestVariable, std::to_string(g)));
  }
  ASSERT_NO_FATAL_FAILURE(RegisterToMainMenu(kNames[0]));
  ASSERT_NO_FATAL_FAILURE(PrivateRoomToLobby());
  ASSERT_NO_FATAL_FAILURE(MeetInTheLobby());
  Frames(10);
  Shot("four_windows_lobby.png");

  // The host's game; the guests ask to join one after another, and each
  // request is accepted on the overlay.
  NetworkControl* nc = Nc();
  PressButton(Lobby()->CreateGame);
  ASSERT_TRUE(FramesUntil([&] { return nc->GetLobbyView().created; })) << "the lobby game was not created";
  MpSystemInterface* overlay = nc->GetOverlay();
  for (int players = 2; players <= 4; players++) {
    ASSERT_TRUE(FramesUntil([&] { return overlay->IsConnectionRequestShown() != 0; }))
        << "no join request from " << kNames[players - 1];
    const Dimension accept = overlay->GetRequestButton(0);
    ClickAt(accept.x + accept.width / 2, accept.y + accept.height / 2);
    ASSERT_TRUE(FramesUntil([&] { return nc->GetLobbyView().game.num_players == players; }))
        << kNames[players - 1] << " did not join; players " << nc->GetLobbyView().game.num_players;
  }
  ASSERT_TRUE(FramesUntil([&] { return Lobby()->GameStart->IsEnabled(); })) << "the lobby's Start stayed off";
  Frames(10);
  Shot("four_windows_lobby_game_players.png");
  PressButton(Lobby()->GameStart);

  ASSERT_NO_FATAL_FAILURE(InTheRoomOfFour());
  Frames(10);
  Shot("four_windows_room.png");
  ASSERT_NO_FATAL_FAILURE(StartTheTable());
  // The leaver's window closes on purpose.
  StopWatchingGuest(kLeaver - 1);
  SeatPlay play;
  ASSERT_NO_FATAL_FAILURE(PlaySeat(&play));
  PreMpGameCC* room = Room();
  EXPECT_TRUE(room->GetRoom()->HasPlayerLeft(kLeaver)) << "the leaver's window closed mid-game";
  for (int p = 0; p < 3; p++) EXPECT_FALSE(room->GetRoom()->HasPlayerLeft(p)) << kNames[p];
  EXPECT_GE(play.hands_done, 2) << "the game went on after the first hand";
  // Told as a quit by the closing window (a player winning at the time is
  // let go as by agreement), not found out as a lost connection.
  const MpPgPlayerLeftReason reason = room->GetRoom()->GetPlayerLeftReason(kLeaver);
  EXPECT_TRUE(reason == MP_PG_LEFT_QUIT_COUNTS || reason == MP_PG_LEFT_AGREEMENT) << "left for reason " << reason;
  EXPECT_FALSE(StatusSeen(std::string("Connection to ") + kNames[kLeaver] + " lost."))
      << "the host waited for a lost connection";
  EXPECT_TRUE(after_shot_);
  Shot("four_windows_game_over.png");
  ASSERT_NO_FATAL_FAILURE(BackToTheRoom());
  Frames(20);
  Shot("four_windows_room_after_the_game.png");
  // The guests leave the room once they read the host's goodbye.
  SayInRoom(kGoodbye);
  for (size_t g = 0; g < NumGuests(); g++) EXPECT_EQ(WaitForGuest(g), 0) << "the window of " << kNames[g + 1];
}

TEST_F(FourWindowsGuest, JoinsTheHostsGameAndPlaysItsSeat) {
  ASSERT_NO_FATAL_FAILURE(RegisterToMainMenu(kNames[me_]));
  ASSERT_NO_FATAL_FAILURE(PrivateRoomToLobby());
  ASSERT_NO_FATAL_FAILURE(MeetInTheLobby());
  // The host's game in the games table, joined in turn: guest n asks once
  // the game has n players, so that the host answers one request at a time.
  NetworkControl* nc = Nc();
  ASSERT_TRUE(FramesUntil([&] {
    const auto& games = nc->GetLobbyView().games;
    return games.size() == 1 && games[0].num_players == me_ && Lobby()->JoinGame->IsEnabled();
  })) << kNames[me_] << " did not see the host's game with " << me_ << " players";
  PressButton(Lobby()->JoinGame);
  ASSERT_NO_FATAL_FAILURE(InTheRoomOfFour());
  ASSERT_NO_FATAL_FAILURE(StartTheTable());
  SeatPlay play;
  ASSERT_NO_FATAL_FAILURE(PlaySeat(&play));
  if (me_ == kLeaver) {
    ASSERT_TRUE(play.stopped) << "the leaver stops after the first hand";
    // A hand ends early once no point card is left, so fewer than 13 tricks
    // may make it.
    EXPECT_GE(play.tricks_seen, 2) << "whole tricks before the first hand's end";
    // The computer goes to sleep (the others are told), then the test's end
    // closes the window as the player does.
    program_->ComputerSleepingCB(1);
    return;
  }
  EXPECT_TRUE(StatusSeen(std::string(kNames[kLeaver]) + " has gone away."))
      << "the table did not show that the leaver went away";
  EXPECT_TRUE(after_shot_);
  ASSERT_NO_FATAL_FAILURE(BackToTheRoom());
  ASSERT_TRUE(FramesUntil([&] { return ChatHas(Room()->GetChat(), kNames[0], kGoodbye); }))
      << kNames[me_] << " did not read the host's goodbye";
}

}  // namespace
