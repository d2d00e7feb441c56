// A network game between two game windows, each the real program in its own
// process with its own data folder, on 127.0.0.1: the host's window hosts on
// the direct server screen and starts a second test process, the guest's
// window, which searches for it on the direct client screen. Both reach the
// pre-game room, chat with the keys (each line seen in the other window),
// press Start and play; the guest's window is closed as soon as its table
// starts, the computer takes its seat over, and the host plays its own seat
// with the pointer to the final score and goes back to the room with the
// winners' games counted. Screenshots of the room, the chat, the players
// table and the paused screen are saved in build/screenshots.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CardGroup.h"
#include "DirectClientCC.h"
#include "DirectServerCC.h"
#include "EngDevice.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameUser.h"
#include "Hearts.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpChat.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "PausedMpGameScreen.h"
#include "Playing.h"
#include "PreMpGameScreen.h"
#include "TableCardPoints.h"
#include "UserInfo.h"

namespace {

const char* kGuestPortVariable = "FH_ROOM_GUEST_PORT";
const double kRealDeadline = 240.0;  // seconds of real time for any one wait
const double kClockRate = 5.0;       // game seconds to a second of real time

class RoomWindowBase : public HeartsProgramWindow {
 protected:
  // The two processes' rooms time each other's pings: one clock for both.
  void SetUp() override {
    UseSharedClock(kClockRate);
    HeartsProgramWindow::SetUp();
  }
  // Frames (drawn now and then) until the condition holds or the real
  // deadline passes.
  bool FramesUntil(const std::function<bool()>& condition, double seconds = kRealDeadline) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
      Frame(n % 40 == 0);
    }
  }
  PreMpGameCC* Room() { return Screens()->GetPreMpGameCC(); }
  bool ChatHas(const char* name, const char* text) {
    MpChat* chat = Room()->GetChat();
    if (!chat) return false;
    for (int i = 0; i < chat->GetNumLines(); i++) {
      if (std::string(chat->GetChatEntryName(i)) == name && std::string(chat->GetChatEntryText(i)) == text) return true;
    }
    return false;
  }
  MpOptions* Mp() { return &GameUserGetOptions(game_->GetUser())->mp; }
};

class RoomWindow : public RoomWindowBase {
 protected:
  // Plays the local seat (0, the host's) with the pointer to the end of the
  // game.
  void PlayToTheEnd() {
    SeatPlay play;
    play.draw_every = 50;
    PlayLocalSeat(&play);
  }
  // The guest's window: this test program again, running the guest's test.
  pid_t StartGuest(int port) {
    return StartSelf("RoomWindowGuest.*", kGuestPortVariable, std::to_string(port));
  }
  // The guest's exit status, waiting at most the deadline (then it is ended).
  int WaitForGuest(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1200; i++) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      Frame(false);
      usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
  }
};

class RoomWindowGuest : public RoomWindowBase {};

TEST_F(RoomWindow, TwoWindowsMeetChatAndPlayAndTheHostFinishesAlone) {
  if (getenv(kGuestPortVariable)) GTEST_SKIP() << "the guest's process runs only the guest's side";
  NewPlayerToMainMenu("Hostess");
  Mp()->port = static_cast<EngUInt16>(MpTestUnusedPort());
  Screens()->GotoScreen(MP_DIRECT_SERVER_SCREEN_ID, nullptr);
  Frames(3);
  if (game_->GetMWin()->PopupIsOn()) game_->GetMWin()->PopupTurnOff();
  DirectServerCC* server = Screens()->GetMpScreens()->GetDirectServerCC();
  ASSERT_TRUE(server->IsHosting());
  const pid_t guest = StartGuest(Mp()->port);
  ASSERT_GT(guest, 0);
  ASSERT_TRUE(FramesUntil([&] { return server->GetNumClients() == 1; })) << "the guest did not connect";
  Frames(25);
  Shot("direct_server_guest_connected.png");
  Press("DirectServer", "StartGame");
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; }));
  PreMpGameCC* room = Room();
  // No web service answers here, so the machine could not tell it is online:
  // the internet check is off, as on a LAN without one.
  room->GetRoom()->SetInternetCheckAddress("");
  ASSERT_TRUE(FramesUntil([&] { return ChatHas("Guestly", "hello from the guest"); })) << "the guest's line";
  SayInRoom("hello guest");
  ASSERT_TRUE(FramesUntil([&] { return ChatHas("Hostess", "hello guest"); }));
  ASSERT_TRUE(FramesUntil([&] { return room->Control(PreMpGameCollectionController::Start)->IsEnabled(); }));
  EXPECT_STREQ(room->FillPlayersCell(1, 1), "Guestly");
  Shot("room_host_chat_players.png");
  Press("PreMpGame", "Start");
  ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; }));
  Frames(10);
  // The game menu away from the running game: the paused screen, then back.
  game_->PauseNetworkGame(0);
  ASSERT_EQ(Current(), PAUSED_MP_GAME_SCREEN_ID);
  Shot("paused_network_game.png");
  PressBack(Screens()->GetPausedMpGameCC()->GetMainWin());
  ASSERT_TRUE(FramesUntil([&] { return Current() != PAUSED_MP_GAME_SCREEN_ID; }, 30.0)) << "Back left it paused";
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  // The guest's window closes once its table has started: the computer
  // plays its seat and the host plays on to the final score.
  ASSERT_TRUE(FramesUntil([&] { return room->GetRoom()->HasPlayerLeft(1); })) << "the guest's departure";
  // Alone now: the host's own clock, in fixed steps, plays the game quickly.
  UseSharedClock(0.0);
  PlayToTheEnd();
  ASSERT_EQ(game_->GetHearts()->GetMainState(), TABLE_MS_GAME_OVER);
  EXPECT_TRUE(room->GetRoom()->HasPlayerLeft(1));
  Shot("network_game_over.png");
  const GameServerVars* v = game_->GetHearts()->GetVars();
  const int winners = v->num_winners;
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; }));
  int won = 0;
  for (int p = 0; p < 4; p++) won += room->GetMpRoom()->GetVars().games_won[p];
  EXPECT_EQ(won, winners) << "every winner's game is counted in the room";
  Frames(20);
  Shot("room_after_the_game.png");
  EXPECT_EQ(WaitForGuest(guest), 0) << "the guest's window";
}

TEST_F(RoomWindowGuest, JoinsChatsStartsAndClosesItsWindowMidGame) {
  const char* port = getenv(kGuestPortVariable);
  if (!port) GTEST_SKIP() << "started by the host's test";
  NewPlayerToMainMenu("Guestly");
  Screens()->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
  Frames(3);
  DirectClientCC* client = Screens()->GetMpScreens()->GetDirectClientCC();
  // The host's address and port typed into their fields; Return in the
  // last one searches.
  PressButton(Button("DirectClient", "Ip"));
  Type("127.0.0.1");
  PressButton(Button("DirectClient", "Port"));
  Type(port);
  Key(SDLK_RETURN);
  Frames(3);
  ASSERT_STREQ(client->GetList().current_ip, "127.0.0.1");
  ASSERT_EQ(client->GetList().port, atoi(port));
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; })) << "the host did not start";
  PreMpGameCC* room = Room();
  // No web service answers here, so the machine could not tell it is online:
  // the internet check is off, as on a LAN without one.
  room->GetRoom()->SetInternetCheckAddress("");
  ASSERT_TRUE(FramesUntil([&] { return room->GetMpRoom() && room->GetMpRoom()->VarsSet(); }));
  SayInRoom("hello from the guest");
  ASSERT_TRUE(FramesUntil([&] { return ChatHas("Hostess", "hello guest"); })) << "the host's line";
  ASSERT_TRUE(FramesUntil([&] { return room->Control(PreMpGameCollectionController::Start)->IsEnabled(); }));
  Shot("room_guest_chat_players.png");
  Press("PreMpGame", "Start");
  ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; }));
  Frames(20);
  Shot("guest_network_table.png");
  // The test's end closes the window as the player does.
}

}  // namespace
