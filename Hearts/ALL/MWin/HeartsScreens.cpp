/*
 * Builds, wires, registers and tears down the game's set of screens. The constructor creates the
 * controllers, stores the game's own in the slots of own_, and fills hook tables through which the
 * options, page and about screens reach the game. SetupProgramScreens then registers those slots
 * and lets each registrar add its screens. While the screens run, the manager's callbacks clear
 * stale control pointers and rebind the player's options. The game and this object point at each
 * other, a link made in the constructor and undone at the end of the destructor.
 */
#include "HeartsScreens.h"

#include <algorithm>

#include "AboutLayout.h"
#include "AccountScreens.h"
#include "FConnsCC.h"
#include "Account.h"
#include "AwardsScreens.h"
#include "DisplayCC.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMemory.h"
#include "Game.h"
#include "GameAds.h"
#include "GameAdsCC.h"
#include "GameMisc.h"
#include "GameTime.h"
#include "GameUser.h"
#include "GeneralCC.h"
#include "Hearts.h"
#include "HeartsAwards.h"
#include "HeartsBoardScreens.h"
#include "HeartsCardScreens.h"
#include "HelpScreen.h"
#include "MainScreen.h"
#include "MWin.h"
#include "ModulesScreens.h"
#include "MpOptionsCC.h"
#include "MpLobbyGlue.h"
#include "MpScreens.h"
#include "PausedMpGameScreen.h"
#include "PreMpGameScreen.h"
#include "KeysScreen.h"
#include "PauseScreen.h"
#include "PlayersScreen.h"
#include "RulesScreen.h"
#include "Sounds.h"
#include "StartupCC.h"
#include "StatsScreen.h"
#include "SystemCC.h"
#include "TourScreens.h"
#include "Tours.h"
#include "UserClass.h"
#include "UserScreens.h"

// The extern declarations in the header give these constants external linkage; without them a
// namespace-scope const would be local to this source.
const euint MAIN_SCREEN_ID = EngFourCharID("MAIN");
const euint ABOUT_SCREEN_ID = EngFourCharID("ABOT");
const euint OPTIONS_SCREEN_ID = EngFourCharID("OPTN");
const euint RULES_SCREEN_ID = EngFourCharID("RULE");
const euint PLAYERS_SCREEN_ID = EngFourCharID("PLRS");
const euint STATS_SCREEN_ID = EngFourCharID("STAT");
const euint PAUSE_SCREEN_ID = EngFourCharID("PAUS");
const euint HELP_SCREEN_ID = EngFourCharID("HELP");
const euint GENERAL_SCREEN_ID = EngFourCharID("GENL");
const euint DISPLAY_SCREEN_ID = EngFourCharID("DISP");
const euint STARTUP_SCREEN_ID = EngFourCharID("STAR");
const euint KEYS_SCREEN_ID = EngFourCharID("KEYS");
const euint PRE_MP_GAME_SCREEN_ID = EngFourCharID("PRMP");
const euint PAUSED_MP_GAME_SCREEN_ID = EngFourCharID("PSMP");

// The loaded player's awards for the awards screen (null without a player).
static Awards* GameAwardsCB(void* context) {
  // Two lookups in a row, the game's HeartsAwards and then the Awards inside it; a null at either
  // step comes back as null.
  HeartsAwards* awards = context ? static_cast<Game*>(context)->GetAwards() : nullptr;
  return awards ? awards->GetAwards() : nullptr;
}

// The game's tournament client for the tournament screens.
static Tours* GameToursCB(void* context) { return static_cast<HeartsScreens*>(context)->GetTours(); }

namespace {

// The hooks the options, page and about screens call, over the game.
Game* G(void* context) { return static_cast<Game*>(context); }

// Serves both as game_state for the options screen and as game_mode for the about screen.
char GameStage(void* context) { return static_cast<char>(G(context)->GetStage()); }

// A user object can exist without a loaded player, so both are checked. A null result means there
// are no options to edit.
UserOptions* PlayerOptions(void* context) {
  UserClass* user = UserFromGameIfAny(G(context));
  return user && user->IsLoaded() ? user->GetOptions() : nullptr;
}

const char* MpPlayerName(void* context) {
  UserClass* user = UserFromGameIfAny(G(context));
  return user && user->IsLoaded() ? GameUserGetName(user) : nullptr;
}

void ApplySounds(void* context) {
  // Card sounds on or off are read from the options at every card move;
  // the volumes are set here.
  if (Sounds* sounds = G(context)->GetSounds()) sounds->UpdateCardSoundsVolume();
}

// Without a loaded player nothing is saved.
void SavePlayer(void* context) {
  UserClass* user = UserFromGameIfAny(G(context));
  if (user && user->IsLoaded()) user->Save(0);
}

void OptionsDone(void* context) { G(context)->OptionsScreenDone(); }

void UpdateButtonPositions(void* context) {
  if (GameMisc* misc = G(context)->GetMisc()) misc->UpdateButtonPositions();
}

void TurnOnMenuButton(void* context) {
  if (GameMisc* misc = G(context)->GetMisc()) misc->TurnOnMenuButton(1);
}

// The time string is refreshed between a resume and a pause, so the call ends with the clock
// paused, whatever its state was before.
void UpdateTimeText(void* context) {
  GameTime* time = G(context)->GetGameTime();
  time->ResumeGame();
  time->UpdateTimeStr(1);
  time->PauseGame();
}

void LoadPlayerTextures(void* context) { G(context)->PicturesOptionChanged(); }

void PageHelpDone(void* context) { HelpDoneCB(G(context)); }

}  // namespace

HeartsScreens::HeartsScreens(Game* game, MWin* mwin) : MWinScreens(mwin, 0), game_(game) {
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game_p");
  // The game can reach this set from here on, although the screens are still being made. Until the
  // lines below assign them, the getters return null.
  if (game_) game_->SetScreens(this);
  // The game's own screens in registration order.
  own_ = {{MAIN_SCREEN_ID, "MainCC", nullptr, nullptr},
          {OPTIONS_SCREEN_ID, "OptionsCC", nullptr, nullptr},
          {RULES_SCREEN_ID, "RulesCC", nullptr, nullptr},
          {PLAYERS_SCREEN_ID, "PlayersCC", nullptr, nullptr},
          {STATS_SCREEN_ID, "StatsCC", nullptr, nullptr},
          {GENERAL_SCREEN_ID, "GeneralCC", nullptr, nullptr},
          {DISPLAY_SCREEN_ID, "DisplayCC", nullptr, nullptr},
          {STARTUP_SCREEN_ID, "StartupCC", nullptr, nullptr},
          {KEYS_SCREEN_ID, "KeysCC", nullptr, nullptr},
          {HELP_SCREEN_ID, "HelpCC", nullptr, nullptr},
          {PAUSE_SCREEN_ID, "PauseCC", nullptr, nullptr},
          {ABOUT_SCREEN_ID, "AboutCC", nullptr, nullptr},
          {PRE_MP_GAME_SCREEN_ID, "PreMpGameCC", nullptr, nullptr},
          {PAUSED_MP_GAME_SCREEN_ID, "PausedMpGameCC", nullptr, nullptr},
          {EngFourCharID("GADS"), "GameAdsCC", nullptr, nullptr}};
  main_ = new MainCC(this);
  ScreenSlotOwn(GetOwnSlot(MAIN_SCREEN_ID), main_);
  rules_ = new RulesCC(this);
  ScreenSlotOwn(GetOwnSlot(RULES_SCREEN_ID), rules_);
  players_ = new PlayersCC(this);
  ScreenSlotOwn(GetOwnSlot(PLAYERS_SCREEN_ID), players_);
  KeysCC* keys = new KeysCC(this);
  ScreenSlotOwn(GetOwnSlot(KEYS_SCREEN_ID), keys);
  stats_ = new StatsCC(this);
  ScreenSlotOwn(GetOwnSlot(STATS_SCREEN_ID), stats_);
  help_ = new HelpCC(this);
  ScreenSlotOwn(GetOwnSlot(HELP_SCREEN_ID), help_);
  pause_ = new PauseCC(this);
  ScreenSlotOwn(GetOwnSlot(PAUSE_SCREEN_ID), pause_);
  game_ads_ = new GameAdsCC(this);
  // The entry above spells this identifier as "GADS", so GAME_ADS_SCREEN_ID must have the same
  // value for the slot to be found.
  ScreenSlotOwn(GetOwnSlot(GAME_ADS_SCREEN_ID), game_ads_);
  pre_mp_game_ = new PreMpGameCC(this);
  ScreenSlotOwn(GetOwnSlot(PRE_MP_GAME_SCREEN_ID), pre_mp_game_);
  paused_mp_game_ = new PausedMpGameCC(this);
  ScreenSlotOwn(GetOwnSlot(PAUSED_MP_GAME_SCREEN_ID), paused_mp_game_);

  if (game_) {
    // The hooks cast their context back to Game, so it must be the game pointer itself and not
    // this set. With a null game the tables are left unfilled.
    options_hooks_.context = game_;
    options_hooks_.game_state = GameStage;
    options_hooks_.user_options = PlayerOptions;
    options_hooks_.apply_card_sounds = ApplySounds;
    options_hooks_.save_player = SavePlayer;
    options_hooks_.options_screen_done = OptionsDone;
    page_hooks_.context = game_;
    page_hooks_.user_options = PlayerOptions;
    page_hooks_.update_button_positions = UpdateButtonPositions;
    page_hooks_.turn_on_menu_button = TurnOnMenuButton;
    page_hooks_.update_time_text = UpdateTimeText;
    page_hooks_.load_player_textures = LoadPlayerTextures;
    page_hooks_.apply_sounds = ApplySounds;
    page_hooks_.help_done = PageHelpDone;
    about_hooks_.context = game_;
    about_hooks_.game_mode = GameStage;
    about_hooks_.options_screen_done = OptionsDone;
  }
  // The screens from here on receive the addresses of the hook tables. The tables are members of
  // this object, so they must stay in place as long as those controllers use them.
  options_ = new OptionsCC(this, &options_hooks_);
  ScreenSlotOwn(GetOwnSlot(OPTIONS_SCREEN_ID), options_);
  GeneralCC* general = new GeneralCC(this, &page_hooks_);
  ScreenSlotOwn(GetOwnSlot(GENERAL_SCREEN_ID), general);
  DisplayCC* display = new DisplayCC(this, &page_hooks_);
  ScreenSlotOwn(GetOwnSlot(DISPLAY_SCREEN_ID), display);
  StartupCC* startup = new StartupCC(this, &page_hooks_);
  ScreenSlotOwn(GetOwnSlot(STARTUP_SCREEN_ID), startup);
  ScreenSlotOwn(GetOwnSlot(ABOUT_SCREEN_ID), new AboutCC(this, HeartsBuildAboutLayout, &about_hooks_));

  modules_ = new ModulesScreens(this);
  // Needs both the modules and the options screen, so it comes after their creation.
  if (game_) HeartsSetupBoardScreens(game_, modules_, options_, &options_hooks_);
  // The modules get the table by assignment, not by address, so a later change to options_hooks_
  // would not reach them.
  modules_->options_hooks = options_hooks_;
  // The options screen's pages: the game's own four and the modules' System page.
  OptionsPage page;
  page.controller = general;
  page.add_controls = GeneralCollectionController::AddPageControls;
  // Of the pages set up in this constructor, only this one is given a done callback here.
  page.done = GeneralCC::PageDone;
  options_->SetPage(OPTIONS_MAIN, page);
  // Starting from a fresh OptionsPage keeps the General page's done callback from carrying over to
  // this page.
  page = OptionsPage();
  page.controller = display;
  page.add_controls = DisplayCollectionController::AddPageControls;
  options_->SetPage(OPTIONS_DISPLAY, page);
  page = OptionsPage();
  page.controller = startup;
  page.add_controls = StartupCollectionController::AddPageControls;
  options_->SetPage(OPTIONS_STARTUP, page);
  page = OptionsPage();
  page.controller = keys;
  page.add_controls = KeysCollectionController::AddPageControls;
  options_->SetPage(OPTIONS_KEYS, page);
  // The System page belongs to the modules, so it is added only if they have a slot for it with a
  // controller in it.
  if (ScreenSlot* system = modules_->GetSlot(SYSTEM_SCREEN_ID)) {
    if (system->controller) {
      page = OptionsPage();
      page.controller = system->controller;
      page.add_controls = SystemCollectionController::AddPageControls;
      options_->SetPage(OPTIONS_SYSTEM, page);
    }
  }
  // The card screens: the decks screen is also the options' Decks page.
  cards_ = new HeartsCardScreens(game_, this);
  options_->SetPage(OPTIONS_DECKS, cards_->GetDecksPage());
  users_ = new UserScreens(this);
  mp_ = new MpScreens(this);
  // The network options page, also the options screen's Network category.
  mp_->SetOptionsHooks(&options_hooks_);
  if (game_) mp_->SetPlayerNameCB(MpPlayerName, game_);
  if (game_) mp_->SetHost(game_);
  // The destructor breaks this connection again by passing a null game.
  if (game_) MpScreensConnectToGame(mp_, game_);
  page = OptionsPage();
  // The network page's controller belongs to mp_, which is why mp_ is created before this page is
  // set.
  page.controller = mp_->GetOptionsCC();
  page.add_controls = MpOptionsCollectionController::AddPageControls;
  options_->SetPage(OPTIONS_NETWORK, page);
  accounts_ = new AccountScreens(this);
  friends_ = new FriendsScreens(this);
  // The two callbacks expect different contexts: GameToursCB casts to HeartsScreens and gets this
  // set, while GameAwardsCB casts to Game and gets the game, which may be null. Swapping them
  // would compile, since both are void pointers, and fail at run time.
  tour_screens_ = new TourScreens(this, GameToursCB, this);
  awards_ = new AwardsScreens(this, GameAwardsCB, game_);
}

HeartsScreens::~HeartsScreens() {
  // A network game still open ends while every screen still exists.
  if (pre_mp_game_) pre_mp_game_->LeaveRoom();
  if (mp_) MpScreensConnectToGame(mp_, nullptr);
  // Removing the screens clears each controller's pointers: do it while
  // every controller still exists.
  RemoveAllScreens();
  // The registrars go first, while the game's own controllers in own_ still exist.
  delete modules_;
  modules_ = nullptr;
  delete users_;
  users_ = nullptr;
  delete mp_;
  mp_ = nullptr;
  delete awards_;
  awards_ = nullptr;
  delete accounts_;
  accounts_ = nullptr;
  delete friends_;
  friends_ = nullptr;
  delete cards_;
  cards_ = nullptr;
  delete tour_screens_;
  tour_screens_ = nullptr;
  // Deleted after the tournament screens, because they fetch this client through GameToursCB.
  delete tours_;
  tours_ = nullptr;
  // The slots hold the game's own controllers. The members cleared below, such as main_ and
  // options_, are second pointers to the same objects, so they are set to null and not deleted.
  ScreenSlotsDestroy(&own_);
  game_ads_ = nullptr;
  pre_mp_game_ = nullptr;
  paused_mp_game_ = nullptr;
  GameAdsExit();
  main_ = nullptr;
  rules_ = nullptr;
  players_ = nullptr;
  stats_ = nullptr;
  help_ = nullptr;
  pause_ = nullptr;
  options_ = nullptr;
  // The link is cleared only if it still points here, so a set that has since taken this one's
  // place in the game keeps its link.
  if (game_ && game_->GetScreens() == this) game_->SetScreens(nullptr);
}

UserScreens* HeartsScreens::GetUserScreens() const {
  // The assertion only reports the problem; the pointer is returned even when it is null.
  DebugAssertAlt(users_ != nullptr, __PRETTY_FUNCTION__, "UserScreens* HeartsScreens::GetUserScreens()");
  return users_;
}

ModulesScreens* HeartsScreens::GetModulesScreens() const {
  DebugAssertAlt(modules_ != nullptr, __PRETTY_FUNCTION__, "ModulesScreens* HeartsScreens::GetModulesScreens()");
  return modules_;
}

char HeartsScreens::SetupProgramScreens() {
  // The result starts with the game's own screens, and each registrar below can only lower it to
  // 0.
  char ok = ScreenSlotsRegister(__PRETTY_FUNCTION__, this, own_);
  if (!modules_->AddScreens()) ok = 0;
  if (!users_->AddScreens(1)) ok = 0;
  // The network, card, account and tournament registrars come between the
  // players' and the awards screens (the screens this build lacks are logged
  // as not available by their registrars).
  if (!mp_->AddScreens()) ok = 0;
  if (!cards_->AddScreens()) ok = 0;
  if (!accounts_->AddScreens()) ok = 0;
  if (!tour_screens_->AddScreens()) ok = 0;
  if (!awards_->AddScreens()) ok = 0;
  if (!friends_->AddScreens()) ok = 0;
  // Runs after all the registrations, also when some of them failed, and has no effect on the
  // result.
  users_->SetStartingScreenToUsersScreen();
  return ok;
}

void HeartsScreens::ResetExtraVars() {
  // The options screen adds the controls of these four pages through their AddPageControls
  // functions, so the page controllers can hold pointers to controls in a collection that is not
  // their own.
  const euint pages[] = {GENERAL_SCREEN_ID, DISPLAY_SCREEN_ID, STARTUP_SCREEN_ID, KEYS_SCREEN_ID};
  for (euint id : pages) {
    ScreenSlot* s = GetOwnSlot(id);
    if (s && s->controller) s->controller->RemoveVars();
  }
  if (modules_) modules_->ResetAllVars();
  if (awards_) awards_->ResetAllVars();
  if (friends_) friends_->ResetAllVars();
  if (cards_) cards_->ResetVars();
}

void HeartsScreens::PreScreensStartCB() {
  ResetExtraVars();
  if (game_) game_->BindPlayerOptions(0);
  MWin* mwin = GetMWin();
  // A popup still on from before is closed so that it does not carry over into the screens.
  if (mwin && mwin->PopupIsOn()) mwin->PopupTurnOff();
  if (eng_main_device) eng_main_device->SetClearColour(0, 0, 0);
}

// The control pointers are cleared before the switch, so these controllers do not keep pointers to
// controls of the screen being left.
void HeartsScreens::PreScreenChangeCB() {
  ResetExtraVars();
  // A player loaded or unloaded since: the screens edit the right record.
  if (game_) game_->BindPlayerOptions(0);
}

// The identifier is unnamed because the buttons are refreshed the same way for each screen.
void HeartsScreens::PostScreenChangeCB(euint) {
  if (GetMWin()) GetMWin()->ButtonsChanged();
}

void HeartsScreens::PostScreensFinishCB() { ResetExtraVars(); }

// The users, modules and friends screens can turn the result to 0. The other calls do not affect
// it, so a return of 1 says nothing about them.
char HeartsScreens::CreateGraphics() {
  char ok = 1;
  if (users_ && !users_->CreateGraphics()) ok = 0;
  if (awards_) awards_->CreateGraphics();
  if (modules_ && !modules_->CreateGraphics()) ok = 0;
  if (cards_) cards_->CreateGraphics();
  if (accounts_) accounts_->CreateGraphics();
  if (friends_ && !friends_->CreateGraphics()) ok = 0;
  if (tour_screens_) tour_screens_->CreateGraphics();
  // The main, ads and players screens get their graphics here only while they are the current
  // screen.
  if (main_ && GetCurrentScreen() == MAIN_SCREEN_ID) main_->CreateGraphics();
  if (game_ads_ && GetCurrentScreen() == GAME_ADS_SCREEN_ID) game_ads_->CreateGraphics();
  if (players_ && GetCurrentScreen() == PLAYERS_SCREEN_ID) players_->CreateGraphics();
  return ok;
}

// Unlike CreateGraphics, this does not ask which screen is current, so the main, ads and players
// screens are called even if nothing was created for them there.
void HeartsScreens::DestroyGraphics() {
  if (users_) users_->DestroyGraphics();
  if (awards_) awards_->DestroyGraphics();
  if (modules_) modules_->DestroyGraphics();
  if (cards_) cards_->DestroyGraphics();
  if (accounts_) accounts_->DestroyGraphics();
  if (friends_) friends_->DestroyGraphics();
  if (tour_screens_) tour_screens_->DestroyGraphics();
  if (main_) main_->DestroyGraphics();
  if (game_ads_) game_ads_->DestroyGraphics();
  if (players_) players_->DestroyGraphics();
}

Tours* HeartsScreens::GetTours() {
  // One client for the game; its account is the loaded player's.
  UserClass* user = UserFromGameIfAny(game_);
  Account* account = user && user->IsLoaded() ? user->GetAccount() : nullptr;
  // An existing client is kept when no player is loaded; the caller just gets null until there is
  // an account again.
  if (!game_ || !account) return nullptr;
  if (!tours_) {
    tours_ = new Tours(game_, account, "Hearts");
  } else {
    // If player A is loaded at the first call, the client is made with A's account; once B is
    // loaded, the next call returns the same client switched to B. The switch happens only here,
    // so callers should ask again after a change of player and not rely on a stored pointer.
    tours_->SetAccount(account);
  }
  return tours_;
}
