#include "Game.h"

#include <cstring>

#include "Account.h"
#include "AwardsScreens.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngLights.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscSleep.h"
#include "EngPicture.h"
#include "EngWindow.h"
#include "GameMisc.h"
#include "GameUser.h"
#include "HeartsAwards.h"
#include "HeartsLook.h"
#include "HeartsMp.h"
#include "HeartsMpRoom.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "Mp.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "ModulesScreens.h"
#include "UserClass.h"
#include "UserScreens.h"
#include "Passing.h"
#include "PreMpGameScreen.h"
#include "Playing.h"
#include "Program.h"
#include "ScoresClass.h"
#include "Stats.h"

namespace {
const double kIdleAfter = 1.5;
const double kIdleSleep = 0.02;
const double kClickBlock = 1.0;
// A window at rest is drawn once a second at the table (its corner shows the
// game's seconds) and every few seconds in the menus, where everything that
// changes asks for its frame.
const double kTableIdleRedraw = 1.0;
const double kMenusIdleRedraw = 5.0;
const int kKeyEscape = 27;
// A network game starts with two to four players; the pre-game room gives
// the other seats of the table to computer players.
const EngInt16 kNetworkMinPlayers = 2;
const EngInt16 kNetworkMaxPlayers = 4;
// The player's award letters travel with the lobby login: 'C', 'u' and six letters.
const EngInt16 kNetworkExtraUserInfoLength = 8;

// Network play's callbacks into the game (the context is the game): the
// award letters that go with the player's lobby login and their drawing in
// the lobby's players table, whether a network game of cards is set up, and
// whether leaving it now would count as quitting.
void MpFillExtraUserInfoCB(char* text, EngInt16 length, EngInt16, void* context) {
  HeartsAwards* awards = context ? static_cast<Game*>(context)->GetAwards() : nullptr;
  // The letters follow the 'C' that begins the text and fill its length.
  if (awards) awards->FillUserExtraInfo(text, 1, length, 1);
}
void MpDrawAwardsCB(Dimension* area, const char* text, EngInt16 length, void* context) {
  HeartsAwards* awards = context ? static_cast<Game*>(context)->GetAwards() : nullptr;
  if (awards) awards->DrawAwardsFromUserInfo(area, text, length);
}
char MpDoesNetworkGameExistCB(void* context) {
  Hearts* hearts = context ? static_cast<Game*>(context)->GetHearts() : nullptr;
  return hearts && hearts->GetMp() && hearts->GetMp()->IsGameSetup();
}
signed char MpPunishIfQuitsCB(void* context) {
  Hearts* hearts = context ? static_cast<Game*>(context)->GetHearts() : nullptr;
  return hearts ? hearts->PunishLocalPlayerIfQuits() : -1;
}

// The facade of network play while its lobby is awake (a sleeping lobby is
// neither drawn nor given input); null without one.
Mp* AwakeMp(NetworkGame* network_game) {
  Mp* mp = network_game ? network_game->GetMp(1) : nullptr;
  NetworkControl* nc = network_game ? network_game->GetNetworkControl(1) : nullptr;
  return nc && nc->IsAsleepFlag() ? nullptr : mp;
}
}  // namespace

void GameSetDefaultPlayerOptions(GamePlayerOptions* o) {
  if (!o) return;
  memset(o, 0, sizeof(*o));
  EngSafeStrcpy(o->name, "Player", sizeof(o->name));
  RulesSetDefaultRules(&o->rules);
  PlayersSetDefaultSettings(&o->players);
}

Game::Game(Program* program, const char* name, int number) : number_(number), program_(program) {
  DebugAssertAlt(program != nullptr, __PRETTY_FUNCTION__, "no program");
  // The account module's switches, set before any player (and so any
  // account) exists: the program is registered with the player's account,
  // ratings and recent network games are kept, the lobby has no separate
  // casual games, and a network game has at most four players.
  Account_SetGlobalVariables(1, 1, 0, 1, 4);
  EngSafeStrcpy(name_, name && name[0] ? name : "Game", sizeof(name_));
  GameSetDefaultPlayerOptions(&options_);
  memset(&platform_vars_, 0, sizeof(platform_vars_));
  no_player_.reset(new UserInfo());
  UserInfoSetDefaultOptions(no_player_.get());
  cameras_.reset(new Cameras(&no_player_->options.cameras, &no_player_->options.current_camera));
  hearts_.reset(new Hearts(this));
  stage_ = GAME_STAGE_NO_DEVICE;
  mwin_ = new MWin(this);
  own_screens_ = new HeartsScreens(this, mwin_);
  user_ = GameUserCreate(this, mwin_);
  // Network play's trace switches and debug levels (they change only what is
  // logged): the lobby's levels, its control's trace, the address discovery's
  // and the STUN client's lines on.
  static const char kNetworkLogFlags[NG_NUM_OPTION_FLAGS] = {0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1};
  // The game reads the facade through the network game whenever it needs
  // it, so it keeps no pointer for the update callback to refresh.
  NetworkGameCallbacks callbacks;
  callbacks.fill_extra_user_info = MpFillExtraUserInfoCB;
  callbacks.fill_extra_user_info_context = this;
  callbacks.draw_awards = MpDrawAwardsCB;
  callbacks.draw_awards_context = this;
  callbacks.does_network_game_exist = MpDoesNetworkGameExistCB;
  callbacks.does_network_game_exist_context = this;
  callbacks.punish_if_quits = MpPunishIfQuitsCB;
  callbacks.punish_if_quits_context = this;
  network_game_ = new NetworkGame(this, 0, MainGetGameName(), MainGetGameVersion(), kNetworkMinPlayers,
                                  kNetworkMaxPlayers, kNetworkLogFlags, 1, kNetworkExtraUserInfoLength, callbacks);
  CreateAroundTable();
  BindPlayerOptions(0);
}

UserOptions* Game::GetTableOptions() {
  UserOptions* player = GameUserGetOptions(user_);
  return player ? player : &no_player_->options;
}

void Game::BindPlayerOptions(char reload_board) {
  UserOptions* o = GetTableOptions();
  cameras_->SetOptions(&o->cameras, &o->current_camera);
  if (hearts_->GetBoardOptions() != &o->sets) {
    // The first binding happens before the folders are known: no listing then.
    hearts_->BindBoardOptions(&o->sets, static_cast<char>(reload_board || hearts_->GetBoardOptions() != nullptr));
  } else if (reload_board) {
    hearts_->BindBoardOptions(&o->sets, 1);
  }
  if (own_screens_) own_screens_->GetModulesScreens()->BindPlayerOptions(o);
}

Game::~Game() {
  DestroyAroundTable();
  // A room the lobby handed over belongs to the network game: the room screen
  // lets go of it before the network game (and with it the room) goes.
  if (own_screens_ && own_screens_->GetPreMpGameCC()) own_screens_->GetPreMpGameCC()->LeaveRoom();
  if (network_game_) network_game_->RemoveNow();
  delete network_game_;
  network_game_ = nullptr;
  delete own_screens_;
  own_screens_ = nullptr;
  GameUserDestroy(user_);
  user_ = nullptr;
  if (mwin_ && mwin_->IsOn()) mwin_->Shutdown();
  delete mwin_;
  mwin_ = nullptr;
  hearts_.reset();
  cameras_.reset();
}

Account* Game::GetAccount(char may_be_absent) const {
  Account* account = user_ ? user_->GetAccount() : nullptr;
  if (!account && !may_be_absent) DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  return account;
}

Friends* Game::GetFriends() const { return program_ ? program_->GetFriends() : nullptr; }

void GameAfterUserLoadedCB(Game* game) {
  if (game) game->AfterUserLoaded();
}

EngFont* Game::GetFont() { return program_ ? program_->GetFont() : nullptr; }

void Game::InitVars() { stage_ = GAME_STAGE_NO_DEVICE; }

char Game::CreateGraphics() {
  hearts_->SetFont(GetFont());
  // The toolkit and the menus' background come before the table's pictures:
  // making the deck's pictures on a first start shows its progress in a
  // notice over them.
  if (!mwin_ready_) {
    // The toolkit's look once: the game's texture buttons, its font "Main"
    // (the program's) and its settings; Startup makes the graphics.
    HeartsMWinSetupTexturesAndTexButs(mwin_);
    if (GetFont()) mwin_->GetFonts()->AddUserFontPointer("Main", GetFont());
    HeartsMWinSetMWinSettings(mwin_);
    // Popups in the game's look: light text on the dark panel.
    mwin_->PopupSetupTexturesAndFonts("Back1", "Back1", "Main", "Main", "Main", 1, 1, 1, 0.7f, 1.2f, 1.2f, 1, 1, 1, 0.7f,
                                      1.4f, 1.4f, 1);
    mwin_->Startup();
    mwin_ready_ = 1;
  } else {
    mwin_->CreateGraphicsObjects();
  }
  MakeMenuBackground();
  if (!hearts_->CreateGraphics()) return 0;
  own_screens_->CreateGraphics();
  // The lobby's overlay and chat (the account's pictures are the account
  // screens').
  if (Mp* mp = network_game_ ? network_game_->GetMp(1) : nullptr) mp->CreateGraphics();
  // A network game's avatars, which the plates show.
  PreMpGameCC* pre_mp = own_screens_->GetPreMpGameCC();
  if (pre_mp && pre_mp->GetRoom()) pre_mp->GetRoom()->CreateGraphics(-1);
  return CreateAroundTableGraphics();
}

void Game::MakeMenuBackground() {
  // The menus' background: "MenuBg.ttx" drawn over the whole 640 x 480 screen.
  menu_background_ok_ = 0;
  menu_background_put_away_ = 0;
  if (!menu_bg_) menu_bg_.reset(new EngPicture());
  if (menu_bg_->GetNumSets() > 0 || menu_bg_->LoadFromFile(nullptr, "MenuBg.ttx", 0, 0)) {
    if (menu_bg_->CreateGraphics() && menu_bg_->GetNumSets() > 0 && menu_bg_->GetNumTextures() > 0) {
      menu_bg_->SetDrawArea(0, 0, 640, 480);
      menu_background_ok_ = 1;
    }
  }
}

void Game::CardPicturesProgress(int done, int total, void* game) {
  Game* g = static_cast<Game*>(game);
  if (!g || !g->mwin_ || !g->mwin_ready_) return;
  g->mwin_->PopupNoticeProgress(EngLanguagesGetString("Decks_GenDeckMessage"), done, total);
  // The last frame (100 %) stays on the screen while the pictures load.
  if (done >= total) g->mwin_->PopupNoticeProgressEnd();
}

void Game::DestroyGraphics() {
  DestroyAroundTableGraphics();
  menu_bg_cache_.Release();
  if (menu_bg_) menu_bg_->DestroyGraphics();
  menu_background_ok_ = 0;
  menu_background_put_away_ = 0;
  if (Mp* mp = network_game_ ? network_game_->GetMp(1) : nullptr) mp->DestroyGraphics();
  PreMpGameCC* pre_mp = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr;
  if (pre_mp && pre_mp->GetRoom()) pre_mp->GetRoom()->DestroyGraphics(-1);
  if (own_screens_) own_screens_->DestroyGraphics();
  if (mwin_ && mwin_->IsOn()) mwin_->DestroyGraphicsObjects();
  hearts_->DestroyGraphics();
}

void Game::Post3dInit() {
  PostResolutionChangeCB();
  stage_ = GAME_STAGE_USERS;
  own_screens_->SetupAllScreens();
  own_screens_->GetUserScreens()->StartUserScreen();
}

void Game::AfterUserLoaded() {
  GameUserRepairLoadedOptions(user_);
  // The table and its look screens follow this player's record from now on.
  SetTableSetupFromPlayer();
  BindPlayerOptions(1);
  UserLoadedAroundTable();
  hearts_->UseCardDeckOfPlayer(1);
  hearts_->InitCardGroups();
  hearts_->UpdateTimeVars();
  stage_ = GAME_STAGE_MENUS;
  if (own_screens_->AreScreensOn()) {
    own_screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  } else {
    own_screens_->StartScreen(MAIN_SCREEN_ID, -1);
  }
  MovementOccurred();
}

char Game::StartGame(char type, char resume) {
  if (type == HEARTS_GAME_NETWORK) {
    // A network game's table is set up by the room's start (HeartsMp).
    if (hearts_->GetGameType() != HEARTS_GAME_NETWORK || !hearts_->GetMp() || !hearts_->GetMp()->IsGameSetup()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No network game set up.");
      return 0;
    }
    NetworkTableStarted();
    return 1;
  }
  if (type != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad game type %d.", type);
    return 0;
  }
  return StartLocalGame(resume ? 1 : 0);
}

// --- Network play -------------------------------------------------------------

euint Game::GetMainScreenID() { return MAIN_SCREEN_ID; }
euint Game::GetOptionsScreenID() { return OPTIONS_SCREEN_ID; }

char Game::IsMultiplayerGame() {
  PreMpGameCC* room = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr;
  return room && room->GetRoom() ? 1 : 0;
}

void Game::AskForVersionCheckAtNextStart() { DebugInfo("Game> The version is checked at the next start."); }

char Game::SetupPreMpGame(MpPreGameControl* room) {
  PreMpGameCC* screen = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr;
  if (!screen) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!screen->AttachRoom(room)) return 0;
  // The host submits a lobby game's result through the facade at its end.
  if (HeartsMpRoom* mp_room = screen->GetMpRoom()) mp_room->SetFacade(network_game_ ? network_game_->GetMp(1) : nullptr);
  return 1;
}

char Game::LocalPlayerSuspendingMpGame(char suspending) {
  PreMpGameCC* screen = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr;
  return screen ? screen->LocalPlayerSuspending(suspending) : 0;
}

char Game::StartRoomFromConnectedGame(MpSystemConnectedGame* record, char game_type) {
  PreMpGameCC* room = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr;
  if (!room) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return room->StartRoomFromConnectedGame(record, game_type);
}

void Game::NetworkTableStarted() {
  if (own_screens_->AreScreensOn()) own_screens_->End(0);
  if (mwin_ && mwin_->PopupIsOn()) mwin_->PopupTurnOff();
  stage_ = GAME_STAGE_TABLE;
  game_time_.ResetForNewGame();
  ScoresNewGame();
  ShowStartedTable();
  MovementOccurred();
  if (program_) program_->RenderNeeded();
}

void Game::LocalPlayerExitingMpGame(int reason) {
  if (PreMpGameCC* screen = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr)
    screen->LocalPlayerExiting(static_cast<MpPgPlayerLeftReason>(reason));
}

void Game::NetworkGameRemoving() {
  if (PreMpGameCC* screen = own_screens_ ? own_screens_->GetPreMpGameCC() : nullptr) screen->LeaveBorrowedRoom();
}

void Game::NetworkGameEnded() { DebugInfo("Game> The network game has ended."); }

void Game::PauseNetworkGame(char game_over) {
  if (PreMpGameCC* room = own_screens_->GetPreMpGameCC()) room->PauseGame(game_over);
}

void Game::SetTableSetupFromPlayer() {
  // The rules and seats as the screens left them in the player's options.
  GameUserCopyOptions(user_, options_.name, sizeof(options_.name), &options_.rules, &options_.players, nullptr,
                      nullptr);
  HeartsTableSetup setup;
  memset(&setup, 0, sizeof(setup));
  setup.rules = options_.rules;
  setup.players = options_.players;
  EngSafeStrcpy(setup.local_name, options_.name, sizeof(setup.local_name));
  setup.local_seat = 0;
  hearts_->SetSetup(setup);
}

char Game::IsSavedGameOk() {
  if (!hearts_) return 0;
  // The menus ask before any game was set up this run: without the player's
  // name the table would look for the default name's file.
  if (stage_ != GAME_STAGE_TABLE) SetTableSetupFromPlayer();
  return hearts_->IsSavedGameOk(nullptr);
}

char Game::StartLocalGame(char resume) {
  SetTableSetupFromPlayer();
  stage_ = GAME_STAGE_TABLE;
  // resume 1 continues the saved game (the main menu's Continue Game), 0
  // starts afresh (New Game), -1 continues a saved game when there is one.
  if (resume != 0 && hearts_->IsSavedGameOk(nullptr) && hearts_->DoResumeGame(0, nullptr)) {
    game_time_.GameBeingContinued();
  } else {
    if (!hearts_->SetupNewGame(HEARTS_GAME_LOCAL)) return 0;
    game_time_.ResetForNewGame();
    ScoresNewGame();
  }
  ShowStartedTable();
  return 1;
}

void Game::ShowStartedTable() {
  hearts_->LoadPlayerTextures(0);
  UserHasJustStatedAGame();
  cameras_->SetView(-1);
  UpdateLights();
}

void Game::UserHasJustStatedAGame() { clicks_blocked_until_ = eng_main_current_time + kClickBlock; }

// The moon popup's answer: its first button "Give Points" (the popup's yes,
// 1) is the table's button 1, "Reduce Your Score" (the popup's no, 0) its
// button 2.
static void ShootPopupAnswered(MWin*, signed char result, void* data) {
  Game* game = static_cast<Game*>(data);
  if (game && game->GetHearts()) game->GetHearts()->AnswerShootPopup(result == 1 ? 1 : 2);
}

char Game::ShowShootPopup() {
  // Only over the table itself: with a screen showing the table asks again
  // on a later tick.
  if (!mwin_ || !mwin_->IsOn() || mwin_->PopupIsOn() || !own_screens_ || own_screens_->AreScreensOn()) return 0;
  mwin_->PopupDontLetNextPopupDarkenScreen();
  mwin_->PopupChangeButtonTextsForNextPopup("Give Points", "Reduce Your Score");
  return mwin_->PopupYesNo("You Shot the Moon!", "Give points to other players\nor reduce your own score?",
                           ShootPopupAnswered, this);
}

char Game::IsShootPopupOn() { return mwin_ && mwin_->PopupIsOn(); }

void Game::Pre3dExit() {
  // The room hears at once that this player left: the others go on without
  // waiting for a lost connection.
  if (network_game_ && IsMultiplayerGame()) network_game_->LocalPlayerQuittingMpGame();
  SaveAllPreSwitchingOrExitingAppCB();
  // The options the screens changed (seats, rules, ...) live in the profile.
  GameUserSave(user_);
  hearts_->Exit();
}

void Game::UpdatePlatformVars() {
  PlatformVarsLoadFromFile(&platform_vars_, "PVars.json");
  PlatformVarsFinalAdjustments(&platform_vars_, GetOwnPictureSideOption() ? 1 : 0);
}

int Game::GetPicturesOption() {
  const int v = GetTableOptions()->player_pictures;
  return v <= 2 ? v : 1;
}

int Game::GetOwnPictureSideOption() {
  const int v = GetTableOptions()->picture_position;
  return v <= 2 ? v : 0;
}

void Game::PicturesOptionChanged() {
  // The picture areas depend on where the own picture is; the layout file
  // itself is unchanged.
  PlatformVarsUpdateRenderVars(&platform_vars_, GetOwnPictureSideOption() ? 1 : 0);
  hearts_->LoadPlayerTextures(0);
  hearts_->UpdateCardGroups();
  MovementOccurred();
}

void Game::WindowWasMinimized(char minimized) {
  if (network_game_) network_game_->WindowWasMinimized(minimized);
}

void Game::PostResolutionChangeCB() {
  if (eng_main_device) {
    eng_main_device->ForceClearDepthBuffer();
    eng_main_device->UseDepthBuffer(0);
    eng_main_device->SetPerspectiveNearAndFarPlanes(0.1f, 200.0f, 1);
  }
  cameras_->SetView(-1);
  UpdateLights();
  UpdatePlatformVars();
  hearts_->UpdateCardGroups();
  // The corners take their size from the layout record just loaded.
  UpdateCornerButtons();
  hearts_->ResolutionChanged();
  if (network_game_) network_game_->WindowWasResized();
}

void Game::UpdateCornerButtons() {
  if (!misc_) return;
  misc_->UpdateButtonPositions();
  const Dimension& scores = misc_->GetCorner(GAME_MISC_SCORES);
  if (awards_ && awards_->GetAwards()) awards_->GetAwards()->SetPopupTop(scores.y + scores.height);
}

void Game::UpdateLights() {
  if (!eng_main_device) return;
  const LightOptions* l = &GetTableOptions()->lights;
  // In the menus too: the Lights and Cameras pages draw the table lit by the
  // player's lights, so that each change shows in their preview. The menus'
  // own pictures are drawn unlit.
  EngLightsSetOverallAmbientLightLevel(l->ambient);
  if (l->light_system != 0) {
    // Preset positions A..I: x 0, 0, 0, -20, -20, -20, 20, 20, 20 and y 25, 0, -20 repeating.
    static const float kX[9] = {0, 0, 0, -20, -20, -20, 20, 20, 20};
    static const float kY[9] = {25, 0, -20, 25, 0, -20, 25, 0, -20};
    const int p = l->position < 9 ? l->position : 0;
    EngLightsSetOnePointLightSystem();
    EngLightsSetPointLightAttributes(0, l->red, l->green, l->blue, 0, 0, 0, l->red, l->green, l->blue, kX[p], kY[p],
                                     l->height, 1, 0, 0);
  } else {
    EngLightsSetDirectionalLightSystem();
    EngLightsSetDirectionalLightAttributes(l->red, l->green, l->blue, 0, 0, 0, l->red, l->green, l->blue, 100, -100,
                                           150);
  }
  eng_main_device->SetClearColour(0.078431f, 0.098040f, 0.109804f);
}

void Game::SetClearColour(char forced) {
  if (!eng_main_device) return;
  Sets* sets = hearts_->GetSets();
  const SetDesktop* set = sets ? sets->GetCurrentSetDesktop() : nullptr;
  if (!forced && stage_ == GAME_STAGE_TABLE && set && set->bg_type == 0) {
    eng_main_device->SetClearColour(set->bg_col1[0], set->bg_col1[1], set->bg_col1[2]);
  } else {
    eng_main_device->SetClearColour(0.078431f, 0.098040f, 0.109804f);
  }
}

void Game::CameraChanged() {
  cameras_->Update();
  UpdateLights();
}

void Game::MovementOccurred() {
  last_movement_time_ = eng_main_current_time;
  if (program_) program_->RenderNeeded();
}

void Game::SleepIfNoMovement() {
  if (last_movement_time_ == 0.0) {
    EngMiscCallPlatformSleepFunc(kIdleSleep);
  } else if (eng_main_current_time - last_movement_time_ > kIdleAfter) {
    last_movement_time_ = 0.0;
  }
}

// A failure the player was to be told of (a save that failed, a damaged
// file set aside) shows as the game's own popup once no other popup is up.
void Game::ShowKeptPlayerMessage() {
  if (!mwin_ || !mwin_->IsOn() || mwin_->PopupIsOn() || stage_ == GAME_STAGE_NO_DEVICE) return;
  char title[128], text[1024];
  if (!EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text))) return;
  mwin_->PopupErrorMessage(title[0] ? title : nullptr, text);
  MovementOccurred();
}

char Game::Tick() {
  if (program_) program_->ConstantFrameRateLoopSetIdleRedrawSeconds(stage_ == GAME_STAGE_TABLE ? kTableIdleRedraw
                                                                                             : kMenusIdleRedraw);
  // While the lobby sleeps (the window minimised) nothing else runs.
  if (network_game_ && network_game_->Tick()) return 1;
  stats_->TickPlayerLoad();
  if (awards_->Tick()) MovementOccurred();
  ShowKeptPlayerMessage();
  if (own_screens_->AreScreensOn() || (mwin_ && mwin_->PopupIsOn())) {
    if (menu_background_ok_) menu_bg_->Tick(1);
    own_screens_->Tick();
    // A menu at rest is not redrawn: the GUI toolkit asks for a frame when
    // what it shows changes, and what moves on its own (the splash, animated
    // pictures and labels, the caret) asks for its frames.
    if (!own_screens_->AreScreensOn() && mwin_) mwin_->Tick2();
  }
  TickAroundTable();
  PreMpGameCC* room = own_screens_->GetPreMpGameCC();
  if (room && room->GetRoom()) {
    // A network game goes on while its player is away from the table (the
    // paused screen): the room's messages and the table's own steps.
    room->TickRoomEnd();
    if (room->GetMpRoom() && room->GetMpRoom()->IsInGame()) {
      // At the end of each hand and of the game: whether leaving now counts
      // as quitting.
      const int main_state = hearts_->GetMainState();
      if (main_state != quit_check_state_ && (main_state == TABLE_MS_WAITING_TO_DEAL || main_state == TABLE_MS_GAME_OVER))
        network_game_->UpdateLocalPlayerQuittingVar();
      quit_check_state_ = main_state;
      room->TickAtTable();
      if (stage_ != GAME_STAGE_TABLE && room->GetRoom()) {
        hearts_->Tick();
        // Away from the table its own steps go on, 20 times a second.
        if (program_ && !TableWaitsForLocalPlayer() && !hearts_->WaitsForAnotherMachine())
          program_->TickNeededBy(eng_main_current_time + 0.05);
      }
      // The room's timers; its messages wake the loop as they arrive.
      if (program_ && room->GetRoom()) program_->TickNeededBy(room->GetRoom()->NextTickTime(0));
    }
  }
  if (stage_ != GAME_STAGE_TABLE) return 1;
  hearts_->Tick();
  if (hearts_->IsAnyMoving()) MovementOccurred();
  // A table at rest is not redrawn; any change of its state (a plate lit, a
  // status line, a card landed) asks for a frame.
  if (memcmp(&drawn_state_, hearts_->GetState(), sizeof(drawn_state_)) != 0) {
    memcpy(&drawn_state_, hearts_->GetState(), sizeof(drawn_state_));
    if (program_) program_->RenderNeeded();
  }
  // The table's own steps (computer players, the ends of tricks) run on
  // timers of their own: the loop ticks every frame unless the table only
  // waits for the local player or, in a network game, for another machine's
  // message (which wakes the loop).
  if (program_ && !TableWaitsForLocalPlayer() && !hearts_->WaitsForAnotherMachine())
    program_->TickNeededBy(eng_main_current_time);
  SleepIfNoMovement();
  return 1;
}

void Game::Render() {
  if (!eng_main_device || !eng_main_device->BeginRendering()) return;
  Mp* lobby = mwin_ && mwin_->IsOn() && own_screens_->AreScreensOn() ? AwakeMp(network_game_) : nullptr;
  auto scene = [this, lobby] {
    // Behind the menus the background picture, at the table (and under the
    // decks screen over a game) the table.
    if (stage_ == GAME_STAGE_NO_DEVICE || stage_ <= GAME_STAGE_MENUS || stage_ == GAME_STAGE_DECKGEN) {
      RenderMenuBg();
    } else {
      // The menus' background is not held while not shown: it is loaded and
      // drawn again when the menus come back.
      menu_bg_cache_.Release();
      if (menu_background_ok_) {
        menu_bg_->DestroyGraphics();
        menu_background_ok_ = 0;
        menu_background_put_away_ = 1;
      }
    }
    RenderGame(0);
    if (mwin_ && mwin_->IsOn()) {
      own_screens_->Render(0);
      if (own_screens_->AreScreensOn()) mwin_->RenderMain();
      // The lobby's overlay, player flags and chat over its screen.
      if (lobby) lobby->Render();
      own_screens_->Render(1);
      mwin_->RenderPopups();
      own_screens_->Render(2);
    }
  };
  // The awards screen keeps a picture of itself while only its task texts
  // fade (the lobby's overlay changes by itself: not under it).
  // It may show only the cells of its fading texts while nothing else on the
  // frame changed: no award popup on this frame or the last, and nothing
  // that asked for the whole frame (RenderNeeded) since the last.
  AwardsScreens* awards_screens = own_screens_->GetAwardsScreens();
  const EngUInt32 whole_requests = program_ ? program_->GetRenderNeededCount() : 0;
  const char popups = awards_->GetAwards() && awards_->GetAwards()->GetNumPopups() > 0;
  const char part_allowed = !popups && !popups_drawn_ && whole_requests == whole_requests_drawn_;
  popups_drawn_ = popups;
  whole_requests_drawn_ = whole_requests;
  if (awards_screens && awards_screens->GetController() && !lobby && mwin_ && mwin_->IsOn() &&
      own_screens_->AreScreensOn() && own_screens_->GetCurrentScreen() == AWARDS_SCREEN_ID) {
    awards_screens->GetController()->RenderFrame(scene, menu_background_ok_ ? menu_bg_->GetChangeCount() : 0,
                                                 part_allowed);
  } else {
    eng_main_device->ClearScreen();
    scene();
  }
  // Award popups lie over everything, the screens and their popups included.
  awards_->Render();
  eng_main_device->EndRendering();
}

void Game::RenderMenuBg() {
  if (menu_background_put_away_ && eng_main_device) MakeMenuBackground();
  if (!menu_background_ok_ || !eng_main_device) return;
  // The other-games screen shows its pictures on the plain cleared screen.
  if (screens_ && screens_->AreScreensOn() && screens_->GetCurrentScreen() == EngFourCharID("GADS")) return;
  // A picture at rest is drawn once and copied onto the following frames
  // until it moves or changes.
  struct {
    const EngPicture* picture;
    EngUInt32 changes;
  } key;
  memset(&key, 0, sizeof(key));
  key.picture = menu_bg_.get();
  key.changes = menu_bg_->GetChangeCount();
  if (menu_bg_cache_.DrawIfCurrent(&key, sizeof(key))) return;
  const char keep = menu_bg_cache_.BeginCapture();
  if (keep) eng_main_device->ClearScreen();
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  menu_bg_->Draw();
  if (switched) eng_main_device->RestoreAfter2D();
  if (keep) menu_bg_cache_.EndCapture();
}

void Game::RenderGame(char board_only) {
  // The board's and the deck's pictures, on the first frame that shows them.
  if (board_only || stage_ == GAME_STAGE_TABLE || stage_ == GAME_STAGE_DECKS) hearts_->MakeTablePictures();
  if (board_only) {
    hearts_->RenderBoardOnly();
    return;
  }
  // At the table, and under the decks screen opened over a game.
  if (stage_ != GAME_STAGE_TABLE && stage_ != GAME_STAGE_DECKS) {
    hearts_->ReleaseBoardCache();
    return;
  }
  hearts_->RenderBoard();
  hearts_->RenderCards();
  hearts_->Render();
  RenderAroundTable();
  hearts_->RenderStatusText();
  // The chat and the status box of a network game over the table.
  if (PreMpGameCC* room = own_screens_->GetPreMpGameCC()) {
    if (!own_screens_->AreScreensOn()) room->RenderExternal();
  }
}

char Game::InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  if (!eng_main_window) return 0;
  // The chat of a network game takes its keys first (Space opens it).
  if (PreMpGameCC* room = own_screens_->GetPreMpGameCC()) {
    if (room->ProcessInput(type, parm1, parm2)) return 1;
  }
  // The lobby's chat and overlay take theirs before the screens.
  if (Mp* mp = own_screens_->AreScreensOn() ? AwakeMp(network_game_) : nullptr) {
    if (mp->ProcessInput(type, parm1, parm2)) {
      MovementOccurred();
      return 1;
    }
  }
  if (mwin_ && mwin_->IsOn() && (own_screens_->AreScreensOn() || mwin_->PopupIsOn())) {
    const char taken = mwin_->ProcessInput(type, parm1, parm2);
    MovementOccurred();
    // Escape that no control took, at the main menu with no popup up.
    if (!taken && type == ENG_INPUT_KEY_DOWN && parm1 == kKeyEscape && own_screens_->AreScreensOn() &&
        !mwin_->PopupIsOn() && own_screens_->GetCurrentScreen() == MAIN_SCREEN_ID) {
      ShowExitPopup();
    }
    return 1;
  }
  if (InputAroundTable(type, parm1, parm2)) return 1;
  switch (type) {
    case ENG_INPUT_KEY_DOWN: return KeyDown(parm1);
    case ENG_INPUT_MOUSE_BUTTON:
      return MouseButtonPressed(static_cast<char>(parm1 & 0xFF), static_cast<char>(parm2 & 0xFF));
    case ENG_INPUT_MOUSE_MOVE: MoveMouse(EngInputParmToFloat(parm1), EngInputParmToFloat(parm2)); return 0;
    default: return 0;
  }
}

void Game::MoveMouse(float x, float y) {
  pointer_screen_ = {x, y};
  pointer_ratioed_ = {x * eng_main_window_x_ratio_inv, y * eng_main_window_y_ratio_inv};
  if (stage_ != GAME_STAGE_TABLE || !eng_main_device) return;
  MovementOccurred();
  PointerAroundTable(pointer_ratioed_.x, pointer_ratioed_.y);
  float tx, ty;
  if (eng_main_device->GetScreenPointInFullScreen(x, y, 0.0f, &tx, &ty)) hearts_->MoveMouseOnTable(tx, ty);
}

// A local game's final score, come in whole, waits for the player: a click
// or any key leaves it for the main menu as Escape does.
static char FinalScoreWaitsForPlayer(Game* game) {
  Hearts* hearts = game->GetHearts();
  MWin* mwin = game->GetMWin();
  return game->GetStage() == GAME_STAGE_TABLE && hearts->IsGameOver() &&
         hearts->GetGameType() != HEARTS_GAME_NETWORK && game->GetScores()->MainIsShownWhole() &&
         !(mwin && mwin->PopupIsOn());
}

char Game::MouseButtonPressed(char button, char pressed) {
  if (stage_ != GAME_STAGE_TABLE || !eng_main_window || eng_main_current_time <= clicks_blocked_until_) return 0;
  MovementOccurred();
  if (FinalScoreWaitsForPlayer(this)) {
    if (!pressed) ReturnToMainMenu();
    return 1;
  }
  if (ClickAroundTable(button, pressed)) return 1;
  hearts_->MouseButtonPressed(button, pressed);
  return 0;
}

// The exit question's answers: in a window OK closes the program; in full
// screen the first button closes it and the second goes to a window.
static void ExitPopupWindowedAnswered(MWin*, signed char result, void*) {
  if (result == 1) EngMiscCloseProgram();
}

static void ExitPopupFullscreenAnswered(MWin*, signed char result, void*) {
  if (result == 1) {
    EngMiscCloseProgram();
  } else if (result == 2 && eng_main_window) {
    eng_main_window->ToggleFullscreenMode(0);
  }
}

char Game::ShowExitPopup() {
  if (!mwin_ || !mwin_->IsOn() || mwin_->PopupIsOn()) return 0;
  if (eng_main_window_windowed) {
    mwin_->PopupChangeButtonTextsForNextPopup(EngLanguagesGetString("Main_ExitOrWindowedButtons", 0), nullptr);
    return mwin_->PopupOkCancel(nullptr, EngLanguagesGetString("Main_ExitMsg"), ExitPopupWindowedAnswered, this);
  }
  mwin_->PopupChangeButtonTextsForNextPopup(EngLanguagesGetString("Main_ExitOrWindowedButtons", 0),
                                            EngLanguagesGetString("Main_ExitOrWindowedButtons", 1), nullptr);
  mwin_->PopupMakeButtonsWide();
  const char shown =
      mwin_->PopupYesNoCancel(nullptr, EngLanguagesGetString("Main_ExitOrWindowedMsg"), ExitPopupFullscreenAnswered, this);
  mwin_->PopupRestoreButtonWidths();
  return shown;
}

char Game::KeyDown(int key) {
  if (FinalScoreWaitsForPlayer(this)) {
    // Any key leaves as Escape does; taken from the key table, it does not
    // also act as a table key (a camera, the options) on the next tick.
    if (key >= 0 && key < 256) eng_key_down[key] = 0;
    ReturnToMainMenu();
    return 1;
  }
  // Escape and the other table keys act from the key table (TickAroundTable).
  if (key == kKeyEscape && stage_ == GAME_STAGE_TABLE) return 1;
  return hearts_->KeyDown(key);
}
