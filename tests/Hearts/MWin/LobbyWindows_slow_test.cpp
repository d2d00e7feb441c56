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
// score and goes back to the room. Screenshots of the lobby, the overlay's
// request, the rooms and the chat are saved in build/screenshots.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Account.h"
#include "AccountScreens.h"
#include "EngPersistentStorage.h"
#include "EngTestWebService.h"
#include "Game.h"
#include "GameUser.h"
#include "Hearts.h"
#include "HeartsMpRoom.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "LobbyTestServer.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MainScreen.h"
#include "MpChat.h"
#include "MpNetTestPeers.h"
#include "MpPreGame.h"
#include "MpScreens.h"
#include "MpSystem.h"
#include "MpSystemInterface.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "PreMpGameScreen.h"
#include "UserInfo.h"

namespace {

const char* kGuestVariable = "FH_LOBBY_GUEST";
const double kRealDeadline = 120.0;  // seconds of real time for any one wait
const double kClockRate = 5.0;  // game seconds to a second of real time, in both windows
const double kClockSpeed = 8.0;      // the test clock's pace against real time while waiting

class LobbyWindowsBase : public HeartsProgramWindow {
 protected:
  // Frames (drawn now and then) until the condition holds; false when the
  // real deadline passes or the other window's process ended first. The
  // test's clock runs at most kClockSpeed times real time here, so that the
  // lobby server's keep-alives (real time) come often enough for the
  // client's silence check (engine time).
  bool FramesUntil(const std::function<bool()>& condition, double seconds = kRealDeadline) {
    const auto start = std::chrono::steady_clock::now();
    const double clock_start = clock_;
    for (long n = 0;; n++) {
      if (condition()) return true;
      const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (real > seconds) return false;
      if (OtherWindowEnded()) return false;
      if (clock_ - clock_start > kClockSpeed * real + 1.0) {
        usleep(2000);
        continue;
      }
      Frame(n % 40 == 0);
    }
  }
  virtual bool OtherWindowEnded() { return false; }

  // A new player registers an online account through the account screens
  // and lands on the main menu signed in.
  void RegisterToMainMenu(const char* name) {
    Frames(3);
    ASSERT_EQ(Current(), EngFourCharID("uUSR"));
    Press("Users", "New");
    ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID);
    Press("AccNewSel", "Create");
    ASSERT_EQ(Current(), ACC_REG_SCREEN_ID);
    Frames(2);
    const std::string email = std::string(name) + "@example.test";
    Enter("AccReg", "Email", email.c_str());
    Enter("AccReg", "UserName", name);
    Enter("AccReg", "Password", "secret1");
    Press("AccReg", "Create");
    ASSERT_TRUE(FramesUntil([&] { return Current() == MAIN_SCREEN_ID; })) << "the registration did not finish";
    ASSERT_TRUE(game_->GetAccount(1)->IsSetup());
    ASSERT_STREQ(game_->GetAccount(1)->GetUserName(), name);
    // Every window's lobby client listens on a port of its own.
    Mp()->port = static_cast<EngUInt16>(MpTestUnusedPort());
  }
  // Main menu "Network Game", "Private", the room's name typed: the lobby.
  void PrivateRoomToLobby() {
    Press("Main", "MpGame");
    ASSERT_EQ(Current(), EngFourCharID("mpSL"));
    Press("MpSelect", "Private");
    MWin* mwin = game_->GetMWin();
    ASSERT_TRUE(mwin->PopupIsOn());
    MWinButton* edit = mwin->PopupGetButton("TEXTEDIT");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->TextEditIsTextBeingEdited());
    Type("Oak");
    Key(SDLK_RETURN);
    Frames(2);
    ASSERT_EQ(Current(), MP_NETWORK_SCREEN_ID) << "the private room opens the lobby";
  }

  NetworkControl* Nc() { return game_->GetNetworkGame()->GetNetworkControl(1); }
  NetworkCC* Lobby() { return Screens()->GetMpScreens()->GetNetworkCC(); }
  static bool ChatHas(MpChat* chat, const char* name, const char* text) {
    if (!chat) return false;
    for (int i = 0; i < chat->GetNumLines(); i++) {
      if (std::string(chat->GetChatEntryName(i)) == name && std::string(chat->GetChatEntryText(i)) == text) return true;
    }
    return false;
  }
  // A lobby chat line typed as a player does: a click in the chat field,
  // the text, Return.
  void SayInLobby(const char* text) {
    PressButton(Lobby()->ChatEntry);
    Type(text);
    Key(SDLK_RETURN);
  }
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
  PreMpGameCC* Room() { return Screens()->GetPreMpGameCC(); }
  // The pre-game room after the lobby's start: the room's settings reached
  // this window and its Start button is on.
  void InTheRoom() {
    ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; }))
        << "the lobby's start did not open the room";
    PreMpGameCC* room = Room();
    ASSERT_NE(room->GetRoom(), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return room->GetMpRoom() && room->GetMpRoom()->VarsSet(); }))
        << "the room's settings did not arrive";
    ASSERT_TRUE(FramesUntil([&] { return room->Control(PreMpGameCollectionController::Start)->IsEnabled(); }))
        << "the room's Start stayed off: " << (room->GetStatusText() ? room->GetStatusText() : "");
    // Two players and two computer seats, and the rules shown.
    EXPECT_EQ(room->GetMpRoom()->GetVars().seats, 4);
    EXPECT_STREQ(room->FillPlayersCell(2, 1), "");
    EXPECT_STRNE(room->Control(PreMpGameCollectionController::Rules)->GetTextP(), "");
  }
  MpOptions* Mp() { return &GameUserGetOptions(game_->GetUser())->mp; }
};

class LobbyWindows : public LobbyWindowsBase {
 protected:
  void SetUp() override {
    if (getenv(kGuestVariable)) GTEST_SKIP() << "the guest's process runs only the guest's side";
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    // Keep-alives every 0.3 s of real time: the windows' clocks run faster.
    lobby_.reset(new LobbyTestServer({"--program", "Hearts", "--keep-alive", "0.3"}));
    ASSERT_NE(lobby_->Port(), 0);
    // The lobby's port comes from this test's settings, not from a test
    // run before in this process.
    MpSystemSetLobbyServerPort(0);
    // The guest's process finds the same services through the settings
    // file (FH_SETTINGS is passed on).
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                        "\",\"KeychainStore\":\"file\",\"LobbyServerAddress\":"
                                                        "\"127.0.0.1\",\"OpenPortsOnRouter\":\"0\","
                                                        "\"LobbyServerPort\":\"" +
                                                        std::to_string(lobby_->Port()) +
                                                        "\"" LOBBY_TEST_NO_STUN_SERVERS "}"));
    EngKeychainForgetStore_MAC();
    // The two processes' rooms time each other's pings: one clock for both.
    UseSharedClock(kClockRate);
    HeartsProgramWindow::SetUp();
  }
  void TearDown() override {
    if (guest_ > 0) {
      // The guest's process goes with the test, whatever happened.
      kill(guest_, SIGKILL);
      waitpid(guest_, nullptr, 0);
      guest_ = -1;
    }
    if (program_) {
      // Network play ends before the servers go (no relogin attempts).
      if (game_ && game_->GetNetworkGame()) game_->GetNetworkGame()->RemoveNow();
      HeartsProgramWindow::TearDown();
    }
    settings_.reset();
    lobby_.reset();
    service_.reset();
  }
  bool OtherWindowEnded() override {
    if (guest_ <= 0 || !watch_guest_) return false;
    int status = 0;
    if (waitpid(guest_, &status, WNOHANG) != guest_) return false;
    guest_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    guest_ = -1;
    ADD_FAILURE() << "the guest's window ended early with status " << guest_status_;
    return true;
  }
  // The guest's window: this test program again, running the guest's test.
  pid_t StartGuest() { return StartSelf("LobbyWindowsGuest.*", kGuestVariable, "1"); }
  // The guest's exit status, waiting at most the deadline (then it is ended).
  int WaitForGuest() {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kRealDeadline) {
      if (waitpid(guest_, &status, WNOHANG) == guest_) {
        guest_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      Frame(false);
      usleep(100000);
    }
    return -2;
  }

  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<LobbyTestServer> lobby_;
  std::unique_ptr<TestSettings> settings_;
  pid_t guest_ = -1;
  int guest_status_ = 0;
  bool watch_guest_ = true;  // the guest's window must stay until the table
};

class LobbyWindowsGuest : public LobbyWindowsBase {
 protected:
  void SetUp() override {
    if (!getenv(kGuestVariable)) GTEST_SKIP() << "started by the host's test";
    // The host's test may end this process: its report is not held back.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    EngKeychainForgetStore_MAC();
    UseSharedClock(kClockRate);
    HeartsProgramWindow::SetUp();
  }
  void TearDown() override {
    if (!program_) return;
    HeartsProgramWindow::TearDown();
  }
};

TEST_F(LobbyWindows, TwoWindowsMeetInTheLobbyChatCreateJoinAndPlayAndTheHostFinishesAlone) {
  guest_ = StartGuest();
  ASSERT_GT(guest_, 0);
  ASSERT_NO_FATAL_FAILURE(RegisterToMainMenu("Hazel"));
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
  ASSERT_NO_FATAL_FAILURE(InTheRoom());
  PreMpGameCC* room = Room();
  MWinButton* computers = room->Control(PreMpGameCollectionController::CompPlayers);
  EXPECT_TRUE(computers->shown && computers->IsEnabled()) << "the host chooses the computer seats";
  EXPECT_EQ(computers->ChoiceGetSel(), 1) << "four seats: two computer players";
  EXPECT_STREQ(room->FillPlayersCell(0, 1), "Hazel");
  EXPECT_STREQ(room->FillPlayersCell(1, 1), "Ivy");
  Frames(10);
  Shot("lobby_windows_room_host.png");
  Press("PreMpGame", "Start");
  ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; })) << "the table did not start";
  // From here the guest's window closes: the computer plays its seat.
  watch_guest_ = false;
  ASSERT_TRUE(FramesUntil([&] { return room->GetRoom()->HasPlayerLeft(1); })) << "the guest's departure";
  // Alone now: the host's own clock, in fixed steps, plays the game quickly.
  UseSharedClock(0.0);
  SeatPlay play;
  play.draw_every = 50;
  ASSERT_NO_FATAL_FAILURE(PlayLocalSeat(&play));
  ASSERT_EQ(game_->GetHearts()->GetMainState(), TABLE_MS_GAME_OVER);
  EXPECT_TRUE(room->GetRoom()->HasPlayerLeft(1)) << "the guest's window was closed mid-game";
  Shot("lobby_windows_game_over.png");
  Tap(SDLK_ESCAPE);
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; })) << "not back in the room";
  Frames(20);
  Shot("lobby_windows_room_after_the_game.png");
  EXPECT_EQ(WaitForGuest(), 0) << "the guest's window";
}

TEST_F(LobbyWindowsGuest, RegistersJoinsTheHostsGameAndClosesItsWindowMidGame) {
  ASSERT_NO_FATAL_FAILURE(RegisterToMainMenu("Ivy"));
  ASSERT_NO_FATAL_FAILURE(PrivateRoomToLobby());
  ASSERT_NO_FATAL_FAILURE(MeetInTheLobby(false, "Ivy", "Hazel"));
  Frames(10);
  Shot("lobby_windows_guest_lobby_chat.png");
  // The host's game in the games table: joined from there.
  NetworkControl* nc = Nc();
  ASSERT_TRUE(FramesUntil([&] { return nc->GetLobbyView().games.size() == 1 && Lobby()->JoinGame->IsEnabled(); }))
      << "the host's game is not listed";
  PressButton(Lobby()->JoinGame);
  ASSERT_NO_FATAL_FAILURE(InTheRoom());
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
