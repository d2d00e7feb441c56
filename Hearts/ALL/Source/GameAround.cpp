// What Game keeps around the table: the game clock, the menu actions and
// table keys, the statistics and the awards, and the saving of the local game
// when the player leaves the table or the game ends.
#include "EngDebug.h"
#include "Effects2.h"
#include "EngMisc.h"
#include "Game.h"
#include "GameMenu.h"
#include "GameMisc.h"
#include "GameUserOptions.h"
#include "HeartsAwards.h"
#include "HeartsCardScreens.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "Passing.h"
#include "Playing.h"
#include "ModulesScreens.h"
#include "NetworkGame.h"
#include "SetsCC.h"
#include "ScoresClass.h"
#include "Sounds.h"
#include "Stats.h"

namespace {

// The menu actions' view of the game: the game's screens once they are set
// up; without them (a game run with no menus) the main menu continues the
// saved game and other screens are logged as unavailable.
class GameMenuGameHost : public GameMenuHost {
 public:
  explicit GameMenuGameHost(Game* game) : game_(game) {}
  char HasGuiRoot() override { return game_->GetScreens() != nullptr; }
  int GetStage() override { return game_->GetStage(); }
  void SetStage(int stage) override { game_->SetStage(stage); }
  char AreScreensOn() override { return game_->GetScreens() && game_->GetScreens()->AreOn(); }
  void EndScreens() override {
    if (game_->GetScreens()) game_->GetScreens()->End(0);
  }
  void StartScreen(euint id) override {
    if (game_->GetScreens()) {
      game_->GetScreens()->StartScreen(id, -1);
    } else if (id == _MAIN_SCREEN_ID) {
      game_->ShowMainMenu();
    } else {
      DebugInfo("Game> Screen %08x is not available.", id);
    }
  }
  void GotoScreen(euint id) override {
    if (game_->GetScreens()) {
      game_->GetScreens()->GotoScreen(id, nullptr);
    } else {
      StartScreen(id);
    }
  }
  char IsPopupOn() override { return game_->GetMWin() && game_->GetMWin()->PopupIsOn(); }
  void ClosePopup() override {
    if (game_->GetMWin()) game_->GetMWin()->PopupTurnOff();
  }
  void ExitDeckScreens(int stage) override { HeartsCardScreensExitDeckScreens(game_, stage); }
  char IsNetworkGame() override { return game_->GetHearts()->GetGameType() == HEARTS_GAME_NETWORK; }
  char IsGameOver() override { return game_->GetHearts()->IsGameOver(); }
  void PauseNetworkGame(char game_over) override { game_->PauseNetworkGame(game_over); }
  void SaveLocalGame() override { game_->SaveLocalGame(); }
  void SetLocalGameType() override {}
  void PauseGameClock() override { game_->GetGameTime()->PauseGame(); }
  void SetCamera(int n) override {
    game_->GetTableOptions()->current_camera = static_cast<EngInt16>(n);
    game_->GetCameras()->SetView(-1);
  }
  void CameraChanged() override { game_->CameraChanged(); }
  int GetNumDesktopSets() override {
    Sets* sets = game_->GetHearts()->GetSets();
    return sets ? sets->GetNumSets() : 0;
  }
  int GetCurrentSet() override {
    Sets* sets = game_->GetHearts()->GetSets();
    return sets ? *sets->GetCurSetVarDesktop() : 0;
  }
  void SetDesktopSet(int n) override {
    Sets* sets = game_->GetHearts()->GetSets();
    HeartsScreens* screens = static_cast<HeartsScreens*>(game_->GetScreens());
    if (!sets || !screens) return;
    *sets->GetCurSetVarDesktop() = static_cast<EngInt16>(n);
    screens->GetModulesScreens()->GetSetsCC()->UpdateBoard();
    game_->MovementOccurred();
  }
  char IsCurrentDeckOwn() override { return HeartsCardScreensIsCurrentDeckOwn(game_); }
  void NewGame(char) override { game_->StartLocalGame(); }
  void CloseProgram() override { EngMiscCloseProgram(); }

 private:
  Game* game_;
};

class EffectsGameHost : public Effects2Host {
 public:
  explicit EffectsGameHost(Game* game) : game_(game) {}
  int GetEffectsOption() override {
    GameTableUserOptions o;
    GameGetTableUserOptions(game_, &o);
    return o.effects;
  }
  void PlayEffectSound(int slot) override { game_->GetSounds()->Play(slot); }
  void MovementOccurred() override { game_->MovementOccurred(); }

 private:
  Game* game_;
};

class ScoresGameHost : public ScoresHost {
 public:
  explicit ScoresGameHost(Game* game) : game_(game) {}
  void GetOptions(GameTableUserOptions* out) override { GameGetTableUserOptions(game_, out); }
  void SetScoresAlwaysShown(char on) override { GameSetScoresAlwaysShown(game_, on); }
  float GetCornerFade() override { return game_->GetMisc() ? game_->GetMisc()->GetFade() : 1.0f; }
  EngFont* GetFont() override { return game_->GetFont(); }
  void MovementOccurred() override { game_->MovementOccurred(); }
  char IsNetworkGame() override { return game_->GetHearts()->GetGameType() == HEARTS_GAME_NETWORK; }

 private:
  Game* game_;
};

class MiscGameHost : public GameMiscHost {
 public:
  explicit MiscGameHost(Game* game) : game_(game) {}
  void GetOptions(GameTableUserOptions* out) override { GameGetTableUserOptions(game_, out); }
  int GetStage() override { return game_->GetStage(); }
  EngFont* GetFont() override { return game_->GetFont(); }
  const PlatformVars* GetPlatformVars() override { return game_->GetPlatformVars(); }
  const char* GetTimeStr() override {
    return game_->GetGameTime()->GetTimeStr(game_->GetHearts()->IsAnyMoving());
  }
  void UpdateScores() override {
    if (game_->GetScores()) game_->GetScores()->UpdateScores();
  }

 private:
  Game* game_;
};

}  // namespace

void Game::CreateAroundTable() {
  menu_host_ = new GameMenuGameHost(this);
  menu_ = new GameMenu(menu_host_);
  stats_ = new Stats(this);
  awards_ = new HeartsAwards(this, stats_, GetFont());
  effects_host_ = new EffectsGameHost(this);
  effects_ = new Effects2(effects_host_);
  sounds_ = new Sounds(this);
  // The card moves' pick-up, drop and deal sounds come from the card engine.
  hearts_->GetCards()->SetAnimPlaySoundCallback(PlayCardSound, this);
  scores_host_ = new ScoresGameHost(this);
  scores_ = new ScoresClass(hearts_.get(), scores_host_);
  misc_host_ = new MiscGameHost(this);
  misc_ = new GameMisc(misc_host_);
}

char Game::CreateAroundTableGraphics() {
  // The medals of the award popups and of the awards screen.
  if (!awards_->CreateGraphics()) return 0;
  if (!effects_->CreateGraphics()) return 0;
  if (!scores_->CreateGraphics()) return 0;
  if (!misc_->CreateGraphics()) return 0;
  UpdateCornerButtons();
  // The sounds follow the player's volumes: loaded once a player is.
  if (StatsIsUserLoaded(this)) sounds_->LoadAllSounds();
  return 1;
}

void Game::DestroyAroundTableGraphics() {
  misc_->DestroyGraphics();
  scores_->DestroyGraphics();
  effects_->DestroyGraphics();
  awards_->DestroyGraphics();
}

void Game::RenderAroundTable() {
  effects_->Render();
  scores_->Render();
  misc_->RenderScoreAndTime();
}

void Game::PlayCardSound(int sound, void* game) {
  Game* g = static_cast<Game*>(game);
  GameTableUserOptions o;
  GameGetTableUserOptions(g, &o);
  if (o.card_sounds && g->sounds_) g->sounds_->Play(sound);
}

void Game::PointerAroundTable(float x, float y) {
  GameTableUserOptions o;
  GameGetTableUserOptions(this, &o);
  if (o.hide_menu) {
    // Near a corner (85 units from a side, 35 from the top or bottom) the
    // corners come; elsewhere they go, 2 s after they came at the earliest.
    if ((x < 85.0f || x > 555.0f) && (y < 35.0f || y >= 445.0f)) {
      misc_->TurnOnMenuButton(0);
    } else if (misc_->IsMenuButtonOn()) {
      misc_->TurnOffMenuButton(0);
    }
  }
  const char was_over_scores = misc_->IsOverScores();
  misc_->MouseMoved(x, y);
  if (misc_->IsOverScores() && !was_over_scores) scores_->InGameShow();
  if (!misc_->IsOverScores() && was_over_scores) scores_->InGameHide();
}

char Game::ClickAroundTable(char button, char pressed) {
  if (button != 0 || pressed || !misc_->IsMenuButtonOn() || misc_->GetFade() <= 0.0f) return 0;
  if (misc_->IsOverMenu()) {
    ReturnToMainMenu();
    return 1;
  }
  if (misc_->IsOverScores()) {
    scores_->ToggeleInGameScoresShownAlways(-1);
    return 1;
  }
  return 0;
}

char Game::InputAroundTable(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  if (stage_ != GAME_STAGE_TABLE) return 0;
  return scores_->HandleInput(static_cast<int>(type), parm1, parm2);
}

void Game::ShowScores() {
  scores_->UpdateScores();
  scores_->MainShow();
}

void Game::UserLoadedAroundTable() {
  EngUInt32* seconds = nullptr;
  const EngUInt8* format = nullptr;
  GameGetUserClockFields(this, &seconds, &format);
  game_time_.SetPlayer(seconds, format);
  if (!StatsIsUserLoaded(this)) return;
  // The statistics load in the background; the awards count when they have.
  stats_->StartPlayerLoad();
  awards_->AfterUserLoaded();
  sounds_->LoadAllSounds();
}

void Game::ScoresNewGame() { scores_->ResetForNewGame(); }

void Game::HideScores() { scores_->MainHide(); }

char Game::AreScoresShown() { return scores_->MainAreShown(); }

// The effects of a card take its place in the seat's play pile (the queen
// also its turn); the moon stands at the shooter's plate.
void Game::CardEffect(int kind, int seat) {
  CardGroup* play = hearts_->GetCardGroup(seat, HEARTS_PLAY);
  if (kind == HEARTS_EFFECT_MOON || !play || play->GetNumCards() == 0) {
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    hearts_->GetPlatePlace(seat, &x, &y, &angle);
    const Vector3d pos = {x, y, 0.3f};
    if (kind == HEARTS_EFFECT_MOON) effects_->TurnOnMoonEffect(&pos);
    return;
  }
  Vector2d at;
  float angle = 0.0f;
  const Card* card = play->GetTopCard();
  card->GetTableCentreAndAngle(&at, &angle);
  const Vector3d pos = {at.x, at.y, play->GetPos()->z + card->GetPos()->z + 0.3f};
  switch (kind) {
    case HEARTS_EFFECT_BROKEN: effects_->TurnOnBrokenEffect(&pos); break;
    case HEARTS_EFFECT_BLACK_LADY: effects_->TurnOnBlackLadyEffect(&pos, play->GetAngle() / ENG_MATH_DEG_TO_RAD); break;
    case HEARTS_EFFECT_BONUS: effects_->TurnOnBonusEffect(&pos); break;
    default: break;
  }
}

void Game::DestroyAroundTable() {
  hearts_->GetCards()->SetAnimPlaySoundCallback(nullptr, nullptr);
  delete misc_;
  misc_ = nullptr;
  delete misc_host_;
  misc_host_ = nullptr;
  delete scores_;
  scores_ = nullptr;
  delete scores_host_;
  scores_host_ = nullptr;
  delete sounds_;
  sounds_ = nullptr;
  delete effects_;
  effects_ = nullptr;
  delete effects_host_;
  effects_host_ = nullptr;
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
  if (stage_ == GAME_STAGE_TABLE) {
    game_time_.Tick();
    effects_->Tick();
    scores_->UpdateScores();
    scores_->Tick();
    if (misc_->Tick(0)) MovementOccurred();
  }
}

char Game::TableWaitsForLocalPlayer() {
  const GameServerVars* v = hearts_->GetVars();
  const int local = hearts_->GetLocalSeat();
  // A network game's other machines play on their own; their messages wake
  // the loop.
  const char network = hearts_->GetGameType() == HEARTS_GAME_NETWORK;
  if (!v || local < 0 || local >= v->num_players || v->num_players > 5 ||
      (hearts_->GetGameType() != HEARTS_GAME_LOCAL && !network) || hearts_->IsAnyMoving()) {
    return 0;
  }
  const TableState* st = hearts_->GetState();
  if (st->main_state == TABLE_MS_PLAYING) {
    const PlayRecord& p = st->play;
    if (p.play_state == PLAY_STATE_DOING_ROUND) {
      return p.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED && p.cur_player == local;
    }
    // A network game's scores go away on a timer of their own.
    return !network && p.play_state == PLAY_STATE_AT_ROUND_END && p.end_state == END_WAIT_FOR_USER_CLICK;
  }
  if (st->main_state != TABLE_MS_PASSING) return 0;
  // Passing: every other seat is done (chosen and dimmed, or delivered), or
  // in a network game is another machine's still choosing, with no card of
  // it to show yet (its message wakes the loop).
  const PassBlock& b = st->pass;
  for (int s = 0; s < v->num_players; s++) {
    if (s == local) continue;
    if (network && b.phase == PASS_STATE_CHOOSING && !hearts_->HasGameClient(s) &&
        b.seats[s].count < v->cards_to_pass) {
      if (b.seats[s].showing_step == 1 || v->pass[s].count > b.seats[s].count) return 0;
      continue;
    }
    if (b.phase == PASS_STATE_CHOOSING && (b.seats[s].count < v->cards_to_pass || st->seats[s].plate != 0)) return 0;
    if (b.phase == PASS_STATE_DELIVERING && b.seats[s].delivery_step != 10) return 0;
  }
  const PassSeatRecord& me = b.seats[local];
  if (b.phase == PASS_STATE_CHOOSING) return me.count < v->cards_to_pass && me.send_time == 0.0 && me.undo_step == 0;
  return b.phase == PASS_STATE_DELIVERING && me.delivery_step == 4;
}

void Game::SaveLocalGame() {
  game_time_.UpdateTimeStr(1);
  hearts_->SaveCurrentGame(0, nullptr);
}

void Game::GameSuspended(char suspending) {
  if (suspending) SaveAllPreSwitchingOrExitingAppCB();
  // Online play: the lobby logs out (and in again on waking), a network
  // game's room tells the other players.
  if (network_game_) network_game_->GameSuspended(suspending);
}

void Game::SaveAllPreSwitchingOrExitingAppCB() {
  if (stage_ == GAME_STAGE_TABLE && hearts_->GetGameType() != HEARTS_GAME_NETWORK) SaveLocalGame();
}

void Game::ReturnToMainMenu() { menu_->ReturnToMainMenu(); }

void Game::ShowMainMenu() {
  DebugInfo("Game> Main menu.");
  if (!starting_from_menu_) main_menu_wanted_ = 1;
}

void Game::OptionsScreenDone() {
  // In the menus there is no table to return to (the system page leaves
  // this way after a mode change): the main menu takes over.
  if (stage_ == GAME_STAGE_MENUS) {
    if (screens_ && screens_->AreScreensOn()) screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
    return;
  }
  if (screens_ && screens_->AreScreensOn()) screens_->End(0);
  stage_ = GAME_STAGE_TABLE;
}

void Game::GameFinished(int sound) {
  sounds_->Play(sound);
  game_time_.GameOver();
  stats_->GameOver();
  // The finished game's save deletes the saved game.
  SaveLocalGame();
}

void Game::GameResumed() { scores_->GameBeingContinued(); }
