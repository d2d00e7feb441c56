// A network game through the lobby between two game windows, each the real
// program in its own process with its own data folder, talking to the web
// service and the real lobby server on 127.0.0.1. The host's test starts
// both services and a second test process, the guest's window. Each window
// registers its online account through the account screens, goes from the
// main menu's "Network Game" to a private room and the lobby screen, where
// both players are listed; the guest's chat line, typed with the keys, is
// seen by the host and the host's answer by the guest. The host creates a
// game, the guest joins it from the games table, the host accepts the join
// on the lobby overlay and presses the lobby's Start: both windows show the
// pre-game room with its settings and computer seats. Both press Start; the
// guest's window is closed as soon as its table starts, the computer takes
// its seat, and the host plays its own seat with the pointer to the final
// score, where the prompt says that the game goes on, and goes back to the
// room; the room's Exit leads to the lobby again. Screenshots of the lobby, the overlay's
// request, the rooms and the chat are saved in build/screenshots.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Game.h"
#include "Hearts.h"
#include "HeartsMpRoom.h"
#include "HeartsScreens.h"
#include "LobbyProgramWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "MpChat.h"
#include "MpPreGame.h"
#include "MpScreens.h"
#include "MpSystem.h"
#include "MpSystemInterface.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "PreMpGameScreen.h"
#include "ScoresClass.h"

namespace {

const char* kGuestVariable = "FH_LOBBY_GUEST";

class LobbyWindowsBase : public LobbyProgramWindow {
 protected:
  // Both players listed in the lobby, each window's chat line seen in the
  // other (the host waits for the guest's line before it answers).
  void MeetInTheLobby(bool host, const char* self, const char* other) {
    NetworkControl* nc = Nc();
    ASSERT_NE(nc, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() && LobbyListedPlayers().size() == 2; }))
        << "both players were not listed; listed " << LobbyListedPlayers().size();
    std::vector<std::string> both = {self, other};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(LobbyListedPlayers(), both);
    const std::string guest_line = "hello from the guest", host_line = "hello guest";
    if (!host) {
      SayInLobby(guest_line.c_str());
      Shot("lobby_windows_guest_chat_sent.png");
    }
    ASSERT_TRUE(FramesUntil([&] { return ChatHas(nc->GetChat(), host ? other : self, guest_line.c_str()); }))
        << "the guest's lobby line";
    if (host) SayInLobby(host_line.c_str());
    ASSERT_TRUE(FramesUntil([&] { return ChatHas(nc->GetChat(), host ? self : other, host_line.c_str()); }))
        << "the host's lobby line";
  }
  // The room of two players: one computer seat (three seats, as a new
  // player's network options have it).
  void InTheRoomOfTwo() {
    ASSERT_NO_FATAL_FAILURE(InTheRoom(3));
    EXPECT_STREQ(Room()->FillPlayersCell(2, 1), "");
  }
  // Of a cell of the room's players table in the screenshot: the share of
  // its pixels near the colour, and the width and height in pixels of the
  // part of that colour.
  struct CellColour {
    double share = 0;
    int width = 0, height = 0;
  };
  CellColour InCell(const std::vector<unsigned char>& shot, int row, int column, int r, int g, int b) {
    CellColour out;
    MWinTabPanel* t = static_cast<MWinTabPanel*>(Room()->Control(PreMpGameCollectionController::Players));
    Dimension cell;
    if (!t->GetEntryDisplayedArea(row, column, &cell)) return out;
    const int x0 = static_cast<int>(cell.x * window_width_ / 640), x1 = static_cast<int>((cell.x + cell.width) * window_width_ / 640);
    const int y0 = static_cast<int>(cell.y * window_height_ / 480), y1 = static_cast<int>((cell.y + cell.height) * window_height_ / 480);
    int n = 0, left = x1, right = x0, top = y1, bottom = y0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = &shot[(static_cast<size_t>(y) * window_width_ + x) * 4];
        if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) > 90) continue;
        n++;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    out.share = static_cast<double>(n) / std::max(1, (x1 - x0) * (y1 - y0));
    if (n) {
      out.width = right - left + 1;
      out.height = bottom - top + 1;
    }
    return out;
  }
};

// The players' pictures: a disc of each player's colour.
const unsigned char kHazelColour[3] = {255, 150, 0};
const unsigned char kIvyColour[3] = {150, 0, 255};

class LobbyWindows : public LobbyWindowsBase {
 protected:
  void SetUp() override {
    if (getenv(kGuestVariable)) GTEST_SKIP() << "the guest's process runs only the guest's side";
    SetUpHost();
  }
  void TearDown() override { TearDownHost(); }
};

class LobbyWindowsGuest : public LobbyWindowsBase {
 protected:
  void SetUp() override {
    if (!getenv(kGuestVariable)) GTEST_SKIP() << "started by the host's test";
    SetUpGuest();
  }
  void TearDown() override {
    if (!program_) return;
    HeartsProgramWindow::TearDown();
  }
};

TEST_F(LobbyWindows, TwoWindowsMeetInTheLobbyChatCreateJoinAndPlayAndTheHostFinishesAlone) {
  ASSERT_NO_FATAL_FAILURE(StartGuest("LobbyWindowsGuest.*", kGuestVariable, "1"));
  ASSERT_NO_FATAL_FAILURE(RegisterToMainMenu("Hazel"));
  ASSERT_NO_FATAL_FAILURE(GivePicture(kHazelColour[0], kHazelColour[1], kHazelColour[2]));
  Shot("lobby_windows_main_menu.png");
  ASSERT_NO_FATAL_FAILURE(PrivateRoomToLobby());
  ASSERT_NO_FATAL_FAILURE(MeetInTheLobby(true, "Hazel", "Ivy"));
  Frames(10);
  Shot("lobby_windows_lobby_chat.png");

  // The host's game in the lobby; the guest asks to join it.
  NetworkControl* nc = Nc();
  ASSERT_TRUE(Lobby()->CreateGame->IsEnabled());
  PressButton(Lobby()->CreateGame);
  ASSERT_TRUE(FramesUntil([&] { return nc->GetLobbyView().created; })) << "the lobby game was not created";
  MpSystemInterface* overlay = nc->GetOverlay();
  ASSERT_TRUE(FramesUntil([&] { return overlay->IsConnectionRequestShown() != 0; })) << "no join request";
  Frames(10);
  Shot("lobby_windows_overlay_request.png");
  const Dimension accept = overlay->GetRequestButton(0);
  ClickAt(accept.x + accept.width / 2, accept.y + accept.height / 2);
  ASSERT_TRUE(FramesUntil([&] { return nc->GetLobbyView().game.num_players == 2; })) << "the guest did not join";
  ASSERT_TRUE(FramesUntil([&] { return Lobby()->GameStart->IsEnabled(); }))
      << "the lobby's Start stayed off; the game's players' states " << int(nc->GetLobbyView().game.players[0].status)
      << ", " << int(nc->GetLobbyView().game.players[1].status) << ", players " << nc->GetLobbyView().min_players
      << "-" << nc->GetLobbyView().max_players;
  Frames(10);
  Shot("lobby_windows_game_players.png");
  PressButton(Lobby()->GameStart);

  // The pre-game room with the room's settings; then the game.
  ASSERT_NO_FATAL_FAILURE(InTheRoomOfTwo());
  PreMpGameCC* room = Room();
  MWinButton* computers = room->Control(PreMpGameCollectionController::CompPlayers);
  EXPECT_TRUE(computers->shown && computers->IsEnabled()) << "the host chooses the computer seats";
  EXPECT_EQ(computers->ChoiceGetSel(), 0) << "three seats: one computer player";
  EXPECT_STREQ(room->FillPlayersCell(0, 1), "Hazel");
  EXPECT_STREQ(room->FillPlayersCell(1, 1), "Ivy");
  // Each row shows its player's picture (round), country flag and device.
  ASSERT_TRUE(FramesUntil([&] { return room->GetRoom()->AvatarsFinished() != 0; })) << "the pictures";
  Frames(10);
  const std::vector<unsigned char> shot = Screenshot("lobby_windows_room_host.png");
  const CellColour hazel = InCell(shot, 0, 0, kHazelColour[0], kHazelColour[1], kHazelColour[2]);
  const CellColour ivy = InCell(shot, 1, 0, kIvyColour[0], kIvyColour[1], kIvyColour[2]);
  EXPECT_GT(hazel.share, 0.1) << "Hazel's picture";
  EXPECT_GT(ivy.share, 0.1) << "Ivy's picture";
  EXPECT_NEAR(hazel.width, hazel.height, 2) << "the disc is drawn round";
  EXPECT_LT(InCell(shot, 1, 0, kHazelColour[0], kHazelColour[1], kHazelColour[2]).share, 0.01);
  // England's red cross (GB) and New Zealand's blue; the device icons' gold.
  EXPECT_GT(InCell(shot, 0, 3, 205, 17, 36).share, 0.02) << "Hazel's flag";
  EXPECT_GT(InCell(shot, 1, 3, 1, 33, 105).share, 0.1) << "Ivy's flag";
  for (int row : {0, 1}) EXPECT_GT(InCell(shot, row, 4, 220, 170, 60).share, 0.05) << "the device of row " << row;
  Press("PreMpGame", "Start");
  ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; })) << "the table did not start";
  // From here the guest's window closes: the computer plays its seat.
  StopWatchingGuest(0);
  ASSERT_TRUE(FramesUntil([&] { return room->GetRoom()->HasPlayerLeft(1); })) << "the guest's departure";
  // Alone now: the host's own clock, in fixed steps, plays the game quickly.
  UseSharedClock(0.0);
  SeatPlay play;
  play.draw_every = 50;
  ASSERT_NO_FATAL_FAILURE(PlayLocalSeat(&play));
  ASSERT_EQ(game_->GetHearts()->GetMainState(), TABLE_MS_GAME_OVER);
  EXPECT_TRUE(room->GetRoom()->HasPlayerLeft(1)) << "the guest's window was closed mid-game";
  // The final score says that the game goes on by itself (the room's test
  // waits for that; Escape goes there at once).
  Shot("lobby_windows_game_over.png");
  ScoresClass* scores = game_->GetScores();
  ASSERT_TRUE(FramesUntil([&] { return scores->GetMainFade() >= 1.0f && scores->GetPromptAlpha() >= 1.0f; }));
  EXPECT_STREQ(scores->GetPrompt(), "Continuing shortly ...");
  Shot("lobby_windows_final_score.png");
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; })) << "not back in the room";
  Frames(20);
  Shot("lobby_windows_room_after_the_game.png");
  EXPECT_EQ(WaitForGuest(0), 0) << "the guest's window";
  // Exit, alone in the room: the lobby again, logged in, for the next game.
  ContinueAtMachinePace(kClockRate);
  PressButton(room->GetMainWin()->GetHideButton());
  ASSERT_TRUE(FramesUntil([&] { return Current() == MP_NETWORK_SCREEN_ID; })) << "not back in the lobby";
  ASSERT_TRUE(FramesUntil([&] {
    NetworkControl* again = Nc();
    return again && again->IsUserLoggedIn() && LobbyListedPlayers() == std::vector<std::string>{"Hazel"};
  })) << "not logged in to the lobby again";
  Frames(10);
  Shot("lobby_windows_back_in_the_lobby.png");
}

TEST_F(LobbyWindowsGuest, RegistersJoinsTheHostsGameAndClosesItsWindowMidGame) {
  ASSERT_NO_FATAL_FAILURE(RegisterToMainMenu("Ivy", "NZ"));
  ASSERT_NO_FATAL_FAILURE(GivePicture(kIvyColour[0], kIvyColour[1], kIvyColour[2]));
  ASSERT_NO_FATAL_FAILURE(PrivateRoomToLobby());
  ASSERT_NO_FATAL_FAILURE(MeetInTheLobby(false, "Ivy", "Hazel"));
  Frames(10);
  Shot("lobby_windows_guest_lobby_chat.png");
  // The host's game in the games table: joined from there.
  NetworkControl* nc = Nc();
  ASSERT_TRUE(FramesUntil([&] { return nc->GetLobbyView().games.size() == 1 && Lobby()->JoinGame->IsEnabled(); }))
      << "the host's game is not listed";
  PressButton(Lobby()->JoinGame);
  ASSERT_NO_FATAL_FAILURE(InTheRoomOfTwo());
  EXPECT_STREQ(Room()->FillPlayersCell(0, 1), "Hazel");
  EXPECT_STREQ(Room()->FillPlayersCell(1, 1), "Ivy");
  Frames(10);
  Shot("lobby_windows_room_guest.png");
  Press("PreMpGame", "Start");
  ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; })) << "the table did not start";
  Frames(20);
  Shot("lobby_windows_guest_table.png");
  // The test's end closes the window as the player does.
}

}  // namespace
