// The root of everything in play: Game owns the table, the cameras and the
// table layout record, forwards the engine's callbacks to them and carries the
// per-frame road of the program (Tick, Render, InputCB). At the table it
// blocks clicks for a second after a game starts and sleeps between frames
// once nothing has moved for 1.5 s, so an idle table does not spin the
// processor.
#pragma once
#include <memory>

#include "Cameras.h"
#include "EngProgram.h"
#include "EngScreenCache.h"
#include "GameTime.h"
#include "Hearts.h"
#include "NetworkGameHost.h"
#include "PlatformVars.h"

class EngFont;
class EngPicture;
class MWin;
class Effects2;
class Effects2Host;
class Friends;
class GameMenu;
class GameMisc;
class GameMiscHost;
class GameMenuHost;
class HeartsAwards;
class MWinScreens;
class UserClass;
class Account;
class Program;
class ScoresClass;
class ScoresHost;
class Sounds;
class Stats;

enum {
  GAME_STAGE_NO_DEVICE = 255,
  GAME_STAGE_USERS = 1,
  GAME_STAGE_MENUS = 2,
  GAME_STAGE_TABLE = 3,
  GAME_STAGE_DECKS = 4,    // the decks screen over a game in play (the table is drawn)
  GAME_STAGE_DECKGEN = 5,  // the deck generator over a game in play
};

// The options of the loaded player that the table reads at a game's start
// (the cameras, lights, board sets and pictures options are followed in the
// player's record itself: GetTableOptions).
struct GamePlayerOptions {
  char name[GS_NAME_SIZE];
  GameRules rules;
  GamePlayers players;
};
void GameSetDefaultPlayerOptions(GamePlayerOptions* options);

class Game : public HeartsTableHost, public NetworkGameHost {
 public:
  Game(Program* program, const char* name, int number);
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Life cycle (from Program).
  void InitVars();
  char CreateGraphics();
  void DestroyGraphics();
  void Post3dInit();
  void WindowResizedCB() { PostResolutionChangeCB(); }
  // The lobby sleeps while the window is minimised.
  void WindowWasMinimized(char minimized);
  void Pre3dExit();
  void Post3dExit() {}
  char Tick();
  void Render();
  char InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);

  // The player screens' hand-over once a player is loaded or created: the
  // player's options go to the table and the main menu opens.
  void AfterUserLoaded();
  UserClass* GetUser() const { return user_; }

  // NetworkGameHost: what the network screens and glue ask of the game.
  UserClass* GetUser() override { return user_; }
  Account* GetAccount() override { return GetAccount(1); }
  MWin* GetMWin() override { return mwin_; }
  MWinScreens* GetScreens() override { return screens_; }
  MpSounds* GetMpSounds() override { return nullptr; }
  NetworkGame* GetNetworkGame() override { return network_game_; }
  euint GetMainScreenID() override;
  euint GetOptionsScreenID() override;
  char IsMultiplayerGame() override;
  void AskForVersionCheckAtNextStart() override;
  char StartRoomFromConnectedGame(MpSystemConnectedGame* record, char game_type) override;
  // A room the lobby handed over: the room screen shows it.
  char SetupPreMpGame(MpPreGameControl* room) override;
  char LocalPlayerSuspendingMpGame(char suspending) override;
  // The room screen lets go of a room the network game is about to delete.
  void NetworkGameRemoving() override;
  void LocalPlayerExitingMpGame(int reason) override;
  // The table of a network game the room started (HeartsMp set it up).
  void NetworkTableStarted();
  // The network game is over for this player (left or disconnected).
  void NetworkGameEnded();
  // The game menu left the table of a network game.
  void PauseNetworkGame(char game_over);
  // The loaded player's online account, or null (logged unless may_be_absent).
  Account* GetAccount(char may_be_absent) const;
  // The program's friends list, or null.
  Friends* GetFriends() const;
  MWin* GetMWin() const { return mwin_; }
  // A saved game of the loaded player that can be resumed (away from the
  // table the table's set-up is the player's first).
  char IsSavedGameOk();
  // The table's set-up from the loaded player's options: the rules and seats
  // of the next game, and the player's name, which names their saved game.
  void SetTableSetupFromPlayer();
  // The main menu's start: a game of the type (1 local) at the table, the
  // saved one when resume is set; 0 when the table could not be set up.
  char StartGame(char type, char resume);
  GamePlayerOptions* GetPlayerOptions() { return &options_; }
  // The main menu's start action: a new local game at the table.
  char StartLocalGame(char resume = -1);
  // A game's table has just been set up: its pictures, the click block,
  // the view and the lights.
  void ShowStartedTable();
  void UserHasJustStatedAGame();

  // The options records the table and the table-look screens follow: the
  // loaded player's, or the game's defaults while no player is loaded.
  UserOptions* GetTableOptions();
  // Points the cameras, the board sets and the table-look screens at
  // GetTableOptions; the board is reloaded when asked or when its record
  // changed. Called with every player loaded and at every screen change.
  void BindPlayerOptions(char reload_board);

  // View.
  void PostResolutionChangeCB();
  void UpdatePlatformVars();
  // The scene lights from the bound light options (left alone in the menus);
  // the clear colour becomes the dark grey in every stage.
  void UpdateLights();
  // The corner buttons take the layout's sizes, and the award popups stack
  // down from below the Scores corner, which they would otherwise cover.
  void UpdateCornerButtons();
  void CameraChanged();
  // Forced or away from the table: the dark grey; at the table a board set
  // with a plain-colour background clears with that colour.
  void SetClearColour(char forced);
  // With board_only only the board through the current view; otherwise, at
  // the table, the whole table scene.
  void RenderGame(char board_only);
  // The menus' background picture over the whole screen (the screen is
  // cleared already when it is missing).
  void RenderMenuBg();
  // Loads the menus' background picture (again after the table put it away).
  void MakeMenuBackground();
  char IsMenuBackgroundOk() const { return menu_background_ok_; }
  void SleepIfNoMovement();

  // Input.
  void MoveMouse(float x, float y);
  char MouseButtonPressed(char button, char pressed);
  char KeyDown(int key);
  // Escape at the main menu: asks whether to close the program (in full
  // screen also offering a window instead). 0 when no popup could be shown.
  char ShowExitPopup();

  int GetStage() const { return stage_; }
  void SetStage(int stage) { stage_ = static_cast<EngUInt8>(stage); }
  // The stage byte itself, which the deck screens set and restore.
  EngUInt8* GetStageByte() { return &stage_; }
  // The screen set the menus run in (null until the screens are set up).
  MWinScreens* GetScreens() const { return screens_; }
  void SetScreens(MWinScreens* screens) { screens_ = screens; }
  Hearts* GetHearts() { return hearts_.get(); }
  Cameras* GetCameras() { return cameras_.get(); }
  EngFont* GetFont() override;
  const char* GetName() const { return name_; }
  double GetLastMovementTime() const { return last_movement_time_; }

  // --- Around the table (GameAround.cpp): clock, menu keys, statistics ---
  GameTime* GetGameTime() { return &game_time_; }
  GameMenu* GetMenu() { return menu_; }
  Stats* GetStats() { return stats_; }
  HeartsAwards* GetAwards() { return awards_; }
  Effects2* GetEffects() { return effects_; }
  Sounds* GetSounds() { return sounds_; }
  ScoresClass* GetScores() { return scores_; }
  GameMisc* GetMisc() { return misc_; }
  // Stores the clock and saves the local game (Escape, leaving, exit).
  void SaveLocalGame();
  // The computer goes to sleep (1) or wakes (0): the local game at the table
  // is saved before it sleeps.
  void GameSuspended(char suspending);
  void SaveAllPreSwitchingOrExitingAppCB();
  // The main menu without screens (a game run with no menus): the table
  // continues the saved game on the next tick.
  void ShowMainMenu();
  // The options and about screens' way back: at the table the screens end
  // and play goes on; in the menus the main menu shows.
  void OptionsScreenDone() override;
  void GameFinished(int sound) override;
  void GameResumed() override;
  void CardEffect(int kind, int seat) override;
  // A card move's sound (the card engine's sound callback), when the
  // player's card sounds are on.
  static void PlayCardSound(int sound, void* game);

  // HeartsTableHost.
  void MovementOccurred() override;
  void ShowScores() override;
  void HideScores() override;
  char AreScoresShown() override;
  char ShowShootPopup() override;
  char IsShootPopupOn() override;
  void ReturnToMainMenu() override;
  const PlatformVars* GetPlatformVars() override { return &platform_vars_; }
  // The player's pictures option (0 none, 1 every seat's, 2 the others')
  // and own-picture place (0 on the plate, 1 or 2 at a side).
  int GetPicturesOption() override;
  int GetOwnPictureSideOption() override;
  // After either option changed: the seat pictures again, and the layout,
  // plates and piles placed for them.
  void PicturesOptionChanged();

  // Shows how far the making of the deck's pictures has come (a notice with
  // the percentage, drawn at once: it blocks the main loop); the table's card
  // loader calls it.
  static void CardPicturesProgress(int done, int total, void* game);

  // Whether the table only waits for the local player (a card to play, cards
  // to pass, a click after the hand): nothing moves and nothing runs on a
  // timer, so the main loop may rest until input comes.
  char TableWaitsForLocalPlayer();

 private:
  void ShowKeptPlayerMessage();

  char name_[16];
  int number_;
  Program* program_;
  std::unique_ptr<Cameras> cameras_;
  std::unique_ptr<Hearts> hearts_;
  GamePlayerOptions options_;
  std::unique_ptr<UserInfo> no_player_;  // the defaults followed while no player is loaded
  PlatformVars platform_vars_;
  double last_movement_time_ = 0.0;
  double clicks_blocked_until_ = 0.0;
  EngUInt8 stage_ = GAME_STAGE_NO_DEVICE;
  MWinScreens* screens_ = nullptr;
  MWin* mwin_ = nullptr;
  class HeartsScreens* own_screens_ = nullptr;
  // Network play: the lobby, its screens and a room it hands over; kept for
  // the game's whole life and deleted before the screens.
  NetworkGame* network_game_ = nullptr;
  UserClass* user_ = nullptr;
  char mwin_ready_ = 0;
  std::unique_ptr<EngPicture> menu_bg_;
  EngScreenCache menu_bg_cache_;  // the still menu background, drawn once
  char menu_background_ok_ = 0;
  char menu_background_put_away_ = 0;  // freed while the table shows (MakeMenuBackground)
  // What the last frame drew over the screens: award popups, and the count
  // of whole-frame requests it was drawn after (Render).
  char popups_drawn_ = 0;
  EngUInt32 whole_requests_drawn_ = 0;
  Vector2d pointer_screen_ = {0, 0};
  Vector2d pointer_ratioed_ = {0, 0};
  TableState drawn_state_ = {};

  void CreateAroundTable();
  void DestroyAroundTable();
  void TickAroundTable();
  char CreateAroundTableGraphics();
  void DestroyAroundTableGraphics();
  void RenderAroundTable();
  void ScoresNewGame();
  // The player's statistics file, awards and sounds, once a player is loaded.
  void UserLoadedAroundTable();
  // The corners: the pointer (ratioed) and clicks on "Menu" and "Scores".
  void PointerAroundTable(float x, float y);
  char ClickAroundTable(char button, char pressed);
  char InputAroundTable(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  GameTime game_time_;
  GameMenuHost* menu_host_ = nullptr;
  GameMenu* menu_ = nullptr;
  Stats* stats_ = nullptr;
  HeartsAwards* awards_ = nullptr;
  Effects2Host* effects_host_ = nullptr;
  Effects2* effects_ = nullptr;
  Sounds* sounds_ = nullptr;
  ScoresHost* scores_host_ = nullptr;
  ScoresClass* scores_ = nullptr;
  GameMiscHost* misc_host_ = nullptr;
  GameMisc* misc_ = nullptr;
  char main_menu_wanted_ = 0;
  char starting_from_menu_ = 0;
  int quit_check_state_ = -1;  // the table's main state at the last quitting check
};
