// A network game saved and resumed between the same two game windows, each
// the real program in its own process with its own data folder, on
// 127.0.0.1. The host's window hosts on the direct server screen and starts
// a second test process, the guest's window, which joins on the direct client
// screen; they start a game, and once it is dealt the host ends it from the
// paused screen ("End") and the guest agrees in the chat. The host's game is
// kept in its data folder, and the room both stay in offers it at once: the
// host is asked whether to continue it, the guest whether to agree, each
// question counting down its time; both say yes, the status line asks for
// "Resume" and the Start button reads "Resume"; both press it, the tables go
// on from the saved state and the saved game is gone. The guest's question
// and the "Resume" start are saved as
// build/screenshots/room_resume_guest_question.png and room_resume_start.png.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "DirectClientCC.h"
#include "DirectServerCC.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "Game.h"
#include "GameUser.h"
#include "Hearts.h"
#include "HeartsMpSavedGame.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpChat.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "PausedMpGameScreen.h"
#include "PreMpGameScreen.h"
#include "UserInfo.h"

namespace {

const char* kGuestPortVariable = "FH_RESUME_GUEST_PORT";
const double kRealDeadline = 120.0;  // seconds of real time for any one wait
const double kClockRate = 5.0;       // game seconds to a second of real time
const char kAskOwner[] = "Do you wish to continue a previous game you were playing?";
const char kAskOther[] = "Hostess wishes to resume a previous game.\n\nDo you want to resume it?";
const char kTimeLeft[] = "\n\nAnswer within ";
const char kPressResume[] = "Press the \"Resume\" button to resume the game.";

class ResumeWindowBase : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    UseSharedClock(kClockRate);
    HeartsProgramWindow::SetUp();
  }
  bool FramesUntil(const std::function<bool()>& condition, double seconds = kRealDeadline) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
      Frame(n % 40 == 0);
    }
  }
  PreMpGameCC* Room() { return Screens()->GetPreMpGameCC(); }
  bool InRoomScreen() { return Current() == PRE_MP_GAME_SCREEN_ID && Room()->GetRoom(); }
  bool ChatHas(const char* text) {
    MpChat* chat = Room()->GetChat();
    if (!chat) return false;
    for (int i = 0; i < chat->GetNumLines(); i++) {
      if (std::string(chat->GetChatEntryText(i)) == text) return true;
    }
    return false;
  }
  // The popup's text, "" without one.
  std::string PopupText() {
    MWin* mwin = game_->GetMWin();
    return mwin->PopupIsOn() && mwin->PopupGetState()->msg ? mwin->PopupGetState()->msg->GetTextP() : "";
  }
  // A resume question: its text and then its time counting down.
  bool AsksWithItsTime(const char* question) {
    return PopupText().rfind(std::string(question) + kTimeLeft, 0) == 0;
  }
  // The room's own start: the room negotiates and settles, then Start.
  void PressStartWhenReady(const char* label) {
    ASSERT_TRUE(FramesUntil([&] { return Room()->Control(PreMpGameCollectionController::Start)->IsEnabled(); }))
        << Room()->GetStatusText();
    EXPECT_STREQ(Room()->Control(PreMpGameCollectionController::Start)->GetTextP(), label);
    Press("PreMpGame", "Start");
    ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; }));
  }
  MpOptions* Mp() { return &GameUserGetOptions(game_->GetUser())->mp; }
};

class ResumeWindow : public ResumeWindowBase {
 protected:
  // Hosts on the port.
  void Host(int port) {
    Mp()->port = static_cast<EngUInt16>(port);
    Screens()->GotoScreen(MP_DIRECT_SERVER_SCREEN_ID, nullptr);
    Frames(3);
    if (game_->GetMWin()->PopupIsOn()) game_->GetMWin()->PopupTurnOff();
    ASSERT_TRUE(Screens()->GetMpScreens()->GetDirectServerCC()->IsHosting());
  }
  void StartRoomWithGuest() {
    DirectServerCC* server = Screens()->GetMpScreens()->GetDirectServerCC();
    ASSERT_TRUE(FramesUntil([&] { return server->GetNumClients() == 1; })) << "the guest did not connect";
    Press("DirectServer", "StartGame");
    ASSERT_TRUE(FramesUntil([&] { return InRoomScreen(); }));
    // No web service answers here: the internet check is off, as on a LAN.
    Room()->GetRoom()->SetInternetCheckAddress("");
  }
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

class ResumeWindowGuest : public ResumeWindowBase {
 protected:
  // Searches the host at the port until the room opens (the host may not be
  // hosting yet).
  void JoinHost(int port) {
    Screens()->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
    Frames(3);
    const std::string typed = std::to_string(port);
    // Each field typed afresh over what the last search left in it; Return
    // in the last one searches.
    for (const auto& field : {std::make_pair("Ip", std::string("127.0.0.1")), std::make_pair("Port", typed)}) {
      PressButton(Button("DirectClient", field.first));
      for (int i = 0; i < 16; i++) Tap(SDLK_BACKSPACE);
      Type(field.second.c_str());
    }
    Key(SDLK_RETURN);
    Frames(3);
    ASSERT_EQ(Screens()->GetMpScreens()->GetDirectClientCC()->GetList().port, port);
    const auto start = std::chrono::steady_clock::now();
    while (!InRoomScreen()) {
      ASSERT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), kRealDeadline)
          << "the host's room did not open";
      if (game_->GetMWin()->PopupIsOn()) game_->GetMWin()->PopupTurnOff();
      if (Current() == MP_DIRECT_CLIENT_SCREEN_ID && !Screens()->GetMpScreens()->GetDirectClientCC()->IsSearching())
        Press("DirectClient", "Search");
      FramesUntil([&] { return InRoomScreen() || Current() != MP_DIRECT_CLIENT_SCREEN_ID; }, 10.0);
      if (!InRoomScreen() && Current() != MP_DIRECT_CLIENT_SCREEN_ID) {
        Screens()->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
        Frames(3);
      }
    }
    Room()->GetRoom()->SetInternetCheckAddress("");
  }
};

TEST_F(ResumeWindow, AGameEndedByAgreementResumesAtOnceInTheSameRoom) {
  if (getenv(kGuestPortVariable)) GTEST_SKIP() << "the guest's process runs only the guest's side";
  NewPlayerToMainMenu("Hostess");
  const int port = MpTestUnusedPort();
  Host(port);
  const pid_t guest = StartSelf("ResumeWindowGuest.*", kGuestPortVariable, std::to_string(port));
  ASSERT_GT(guest, 0);
  StartRoomWithGuest();
  PressStartWhenReady("Start");
  // Once dealt, the host ends the game from the paused screen; the guest agrees.
  Hearts* hearts = game_->GetHearts();
  ASSERT_TRUE(FramesUntil([&] { return hearts->GetGameServer() && hearts->GetGameServer()->GetVars()->main_state >= GS_MS_PASSING; }));
  game_->PauseNetworkGame(0);
  ASSERT_EQ(Current(), PAUSED_MP_GAME_SCREEN_ID);
  Press("PausedMpGame", "QuitGame");
  ASSERT_TRUE(game_->GetMWin()->PopupIsOn());
  PressButton(game_->GetMWin()->PopupGetButton("OK"));  // "End"
  ASSERT_TRUE(FramesUntil([&] { return InRoomScreen() && !Room()->GetMpRoom()->IsInGame(); })) << "the end";
  // The game as it stood is kept in the host's data folder.
  const std::string file = data_ / "data/Fernhollow/Fernhollow Hearts/SavedGames/Hostess.net";
  ASSERT_EQ(Room()->GetMpRoom()->GetSavedGameFile(), file);
  unsigned char record[HEARTS_MP_SAVED_GAME_SIZE];
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(file.c_str(), record, sizeof(record)));
  HeartsMpSavedGame saved;
  ASSERT_TRUE(HeartsMpSavedGameRead(record, sizeof(record), 2, &saved));
  EXPECT_STREQ(saved.player[0].name, "Hostess");
  EXPECT_STREQ(saved.player[1].name, "Guestly");

  // The same room asks at once.
  ASSERT_TRUE(FramesUntil([&] { return AsksWithItsTime(kAskOwner); })) << PopupText();
  PressButton(game_->GetMWin()->PopupGetButton("OK"));
  ASSERT_TRUE(FramesUntil([&] { return std::string(Room()->GetStatusText()) == kPressResume; }))
      << Room()->GetStatusText();
  Frames(10);
  Shot("room_resume_start.png");
  PressStartWhenReady("Resume");
  // The table goes on from the saved game: the same hands, the same scores.
  ASSERT_TRUE(Room()->GetMpRoom()->WasResumed());
  const GameServerVars* v = hearts->GetGameServer()->GetVars();
  EXPECT_EQ(v->hands_played, saved.vars.hands_played);
  for (int p = 0; p < saved.vars.num_players; p++) {
    SCOPED_TRACE(p);
    EXPECT_EQ(v->players[p].total_score, saved.vars.players[p].total_score);
    EXPECT_EQ(v->piles[p].hand_count + v->piles[p].pass_count, saved.vars.piles[p].hand_count + saved.vars.piles[p].pass_count);
  }
  EXPECT_EQ(memcmp(v->piles[0].hand, saved.vars.piles[0].hand, sizeof(v->piles[0].hand)), 0);
  // Resumed, it is no longer offered.
  EXPECT_FALSE(EngFileExists(file.c_str(), 0));
  EXPECT_EQ(WaitForGuest(guest), 0) << "the guest's window";
}

TEST_F(ResumeWindowGuest, AgreesToEndAndToResumeInTheSameRoom) {
  const char* port = getenv(kGuestPortVariable);
  if (!port) GTEST_SKIP() << "started by the host's test";
  NewPlayerToMainMenu("Guestly");
  JoinHost(atoi(port));
  PressStartWhenReady("Start");
  ASSERT_TRUE(FramesUntil([&] { return ChatHas("Hostess wants to end the game."); })) << "the host's request";
  SayInRoom("Y");
  ASSERT_TRUE(FramesUntil([&] { return InRoomScreen() && !Room()->GetMpRoom()->IsInGame(); })) << "the end";
  // Asked in the same room, with the time to answer counting down.
  ASSERT_TRUE(FramesUntil([&] { return AsksWithItsTime(kAskOther); })) << PopupText();
  const std::string first = PopupText();
  ASSERT_TRUE(FramesUntil([&] { return AsksWithItsTime(kAskOther) && PopupText() != first; }, 10.0))
      << "the time left does not count down: " << first;
  Frames(10);
  Shot("room_resume_guest_question.png");
  PressButton(game_->GetMWin()->PopupGetButton("OK"));
  ASSERT_TRUE(FramesUntil([&] { return std::string(Room()->GetStatusText()) == kPressResume; }))
      << Room()->GetStatusText();
  PressStartWhenReady("Resume");
  EXPECT_TRUE(Room()->GetMpRoom()->WasResumed());
  Frames(20);
  Shot("guest_resumed_table.png");
}

}  // namespace
