// What Game keeps around the table: the game clock, the menu actions and
// table keys, the statistics and the awards, and the saving of the local game
// when the player leaves the table or the game ends.
#include "EngDebug.h"
#include "EngMisc.h"
#include "Game.h"
#include "GameMenu.h"
#include "HeartsAwards.h"
#include "Stats.h"

namespace {

// The menu actions' view of the game. The program has no GUI root at the
// table yet, so screens other than the main menu are logged as unavailable.
class GameMenuGameHost : public GameMenuHost {
 public:
  explicit GameMenuGameHost(Game* game) : game_(game) {}
  char HasGuiRoot() override { return 0; }
  int GetStage() override { return game_->GetStage(); }
  void SetStage(int stage) override { game_->SetStage(stage); }
  char AreScreensOn() override { return 0; }
  void EndScreens() override {}
  void StartScreen(euint id) override {
    if (id == _MAIN_SCREEN_ID) {
      game_->ShowMainMenu();
    } else {
      DebugInfo("Game> Screen %08x is not available.", id);
    }
  }
  void GotoScreen(euint id) override { StartScreen(id); }
  char IsPopupOn() override { return 0; }
  void ClosePopup() override {}
  void ExitDeckScreens(int) override {}
  char IsNetworkGame() override { return game_->GetHearts()->GetGameType() == HEARTS_GAME_NETWORK; }
  char IsGameOver() override { return game_->GetHearts()->IsGameOver(); }
  void PauseNetworkGame(char) override { DebugInfo("Game> Network game paused."); }
  void SaveLocalGame() override { game_->SaveLocalGame(); }
  void SetLocalGameType() override {}
  void PauseGameClock() override { game_->GetGameTime()->PauseGame(); }
  void SetCamera(int n) override {
    game_->GetPlayerOptions()->cameras.current = static_cast<EngInt16>(n);
    game_->GetCameras()->SetView(-1);
  }
  void CameraChanged() override { game_->CameraChanged(); }
  int GetNumDesktopSets() override { return 0; }
  int GetCurrentSet() override { return 0; }
  void SetDesktopSet(int) override {}
  char IsCurrentDeckOwn() override { return 0; }
  void NewGame(char) override { game_->StartLocalGame(); }
  void CloseProgram() override { EngMiscCloseProgram(); }

 private:
  Game* game_;
};

}  // namespace

void Game::CreateAroundTable() {
  menu_host_ = new GameMenuGameHost(this);
  menu_ = new GameMenu(menu_host_);
  stats_ = new Stats(this);
  awards_ = new HeartsAwards(this, stats_);
}

void Game::DestroyAroundTable() {
  delete awards_;
  awards_ = nullptr;
  delete stats_;
  stats_ = nullptr;
  delete menu_;
  menu_ = nullptr;
  delete menu_host_;
  menu_host_ = nullptr;
}

void Game::TickAroundTable() {
  if (stage_ != GAME_STAGE_TABLE && stage_ != GAME_STAGE_MENUS) return;
  if (main_menu_wanted_ && stage_ == GAME_STAGE_MENUS) {
    // A start that fails comes back here through the table's abort; it is
    // not tried again.
    main_menu_wanted_ = 0;
    starting_from_menu_ = 1;
    StartLocalGame();
    starting_from_menu_ = 0;
    return;
  }
  menu_->HandleAccelerators();
  if (stage_ == GAME_STAGE_TABLE) game_time_.Tick();
}

void Game::SaveLocalGame() {
  game_time_.UpdateTimeStr(1);
  hearts_->SaveCurrentGame(0, nullptr);
}

void Game::ReturnToMainMenu() { menu_->ReturnToMainMenu(); }

void Game::ShowMainMenu() {
  DebugInfo("Game> Main menu.");
  if (!starting_from_menu_) main_menu_wanted_ = 1;
}

void Game::GameFinished(int) {
  game_time_.GameOver();
  stats_->GameOver();
  // The finished game's save deletes the saved game.
  SaveLocalGame();
}

void Game::GameResumed() {}
