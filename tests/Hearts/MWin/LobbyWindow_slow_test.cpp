// The lobby reached from the real program's window: a player with a signed-in
// account presses "Network Game" on the main menu, picks a private room and
// lands on the lobby screen, which logs in to the real lobby server on
// 127.0.0.1 and lists a second player (a headless lobby client) in the room.
// The screenshot is saved as build/screenshots/lobby_window_two_players.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Account.h"
#include "EngTestWebService.h"
#include "Game.h"
#include "GameUser.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "LobbyTestServer.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MainScreen.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "MpSystem.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "UserInfo.h"

namespace {

const double kRealDeadline = 60.0;  // seconds of real time for any one wait

class LobbyWindow : public HeartsProgramWindow {
 protected:
  // Frames (drawn now and then) until the condition holds or the real
  // deadline passes; the other player's client is ticked with them.
  bool FramesUntil(const std::function<bool()>& condition, MpSystem* other = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (other) other->Tick();
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kRealDeadline) return false;
      Frame(n % 40 == 0);
    }
  }

  TempDir settings_dir_;
};

TEST_F(LobbyWindow, NetworkGameFromTheMainMenuReachesTheLobbyAndListsTheOtherPlayer) {
  // The game logs in under its account program name, "Hearts".
  LobbyTestServer server({"--program", "Hearts"});
  ASSERT_NE(server.Port(), 0);
  TestSettings settings(settings_dir_, LobbyTestSettingsJson(server.Port()));
  NewPlayerToMainMenu("Rowan");
  GameUserGetOptions(game_->GetUser())->mp.port = static_cast<EngUInt16>(MpTestUnusedPort());
  ASSERT_TRUE(game_->GetAccount(0)->SetupFromNetworkAccount(1, "Rowan", nullptr, nullptr, "rowan@example.test", "GB",
                                                            1));
  ASSERT_NE(game_->GetNetworkGame(), nullptr) << "the game owns its network glue";

  Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
  Frames(3);
  Press("Main", "MpGame");
  ASSERT_EQ(Current(), EngFourCharID("mpSL"));
  Press("MpSelect", "Private");
  MWin* mwin = game_->GetMWin();
  ASSERT_TRUE(mwin->PopupIsOn());
  MWinButton* edit = mwin->PopupGetButton("TEXTEDIT");
  ASSERT_NE(edit, nullptr);
  edit->TextEditSetCurrentlyBeingEditedText("Oak");
  edit->TextEditTurnOffEditing(1);
  Frames(2);
  ASSERT_EQ(Current(), MP_NETWORK_SCREEN_ID) << "the private room opens the lobby";

  NetworkControl* nc = game_->GetNetworkGame()->GetNetworkControl(1);
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() && LobbyListedPlayers().size() == 1; }));
  EXPECT_EQ(LobbyListedPlayers(), (std::vector<std::string>{"Rowan"}));

  LobbyTestPlayer ash("Ash", 402, server.Port(), "Hearts");
  ASSERT_TRUE(ash.LogIn());
  ash.client.SetInLobby(1);
  ASSERT_TRUE(FramesUntil([&] { return LobbyListedPlayers().size() == 2; }, &ash.client));
  EXPECT_EQ(LobbyListedPlayers(), (std::vector<std::string>{"Ash", "Rowan"}));
  Frames(20);
  Shot("lobby_window_two_players.png");
  // Network play ends before the server goes (no relogin attempts).
  game_->GetNetworkGame()->RemoveNow();
}

}  // namespace
