// A game for the multiplayer glue's tests: the loaded player (and its online
// account), the GUI root and screens when the test has them, and counters of
// the glue's calls back into the game.
#pragma once

#include <vector>

#include "MWinScreens.h"
#include "NetworkGameHost.h"
#include "UserClass.h"

class NetworkGameTestHost : public NetworkGameHost {
 public:
  UserClass* GetUser() override { return user; }
  Account* GetAccount() override { return user ? user->GetAccount() : nullptr; }
  MWin* GetMWin() override { return mwin; }
  MWinScreens* GetScreens() override { return screens; }
  EngFont* GetFont() override { return nullptr; }
  MpSounds* GetMpSounds() override { return nullptr; }
  NetworkGame* GetNetworkGame() override { return network_game; }
  euint GetMainScreenID() override { return EngFourCharID("MAIN"); }
  euint GetOptionsScreenID() override { return EngFourCharID("OPTN"); }
  char IsMultiplayerGame() override { return multiplayer; }
  void ReturnToMainMenu() override { returned_to_main_menu++; }
  void OptionsScreenDone() override { options_done++; }
  void AskForVersionCheckAtNextStart() override { version_check++; }
  void LocalPlayerExitingMpGame(int reason) override { exiting_reasons.push_back(reason); }
  UserClass* user = nullptr;
  MWin* mwin = nullptr;
  MWinScreens* screens = nullptr;
  NetworkGame* network_game = nullptr;
  char multiplayer = 0;
  int returned_to_main_menu = 0, options_done = 0, version_check = 0;
  std::vector<int> exiting_reasons;
};
