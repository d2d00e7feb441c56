// The main menu "MAIN": new or continued game, network game, the other
// screens, the player's name and the program's version, change of player and
// exit. Starting a game ends the screens and the table shows alone.
#pragma once

#include "MWinScreens.h"

class EngTexture;

class MainCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~MainCollectionController() = default;
  MWinButton *TitlePic = nullptr, *NewGame = nullptr, *ContinueGame = nullptr, *MpGame = nullptr,
             *Options = nullptr, *GameRules = nullptr, *GamePlayers = nullptr, *Help = nullptr, *Stats = nullptr,
             *Awards = nullptr, *About = nullptr, *OtherGames = nullptr, *Exit = nullptr, *HeartsPic = nullptr,
             *Welcome = nullptr, *PlayerChange = nullptr, *Connect = nullptr, *Rankings = nullptr,
             *Version = nullptr, *Debug = nullptr, *StatsLoading = nullptr;
};

class MainCC final : public MainCollectionController {
 public:
  explicit MainCC(MWinScreens* screens);
  ~MainCC();
  MainCC(const MainCC&) = delete;
  MainCC& operator=(const MainCC&) = delete;

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void SetupGameDetails();
  void UpdateButtons();
  char CreateGraphics();
  void DestroyGraphics();

  void PlayerChangeCB();
  // The profile when the player's online account is set up, otherwise the
  // account choice (the player is saved and unloaded first). Screens this
  // build does not have show the popup "Not available.".
  void ConnectCB();
  void RankingsCB();
  char IsAccountSetup() const;
  void OtherGamesCB();
  void DoNewGameCB();
  void DoContinueGameCB();
  void MpGameCB();
  void AfterMpGameConnectAccountPopupCB(char result);
  // Leaves the screens for the table with a game of the type (1 local, 2
  // network). A game that cannot be set up brings the menu back with an
  // error popup instead of an empty table.
  void StartGame(char type, char resume);
  char DoStartGame(char type, char resume);

  float GetOtherGamesPhase() const { return phase_; }
  // The line that says how far the player's statistics have loaded, shown
  // while they load.
  void UpdateStatsLoading();
  MWinButton* GetButton(const char* id) const;

 private:
  void Goto(const char* id);
  char ScreenExists(euint id) const;
  void ShowNotAvailable(const char* what);
  EngTexture* picture_;
  float phase_ = 0.0f;
  int stats_percent_ = -1;
};
