#include "HeartsScreens.h"

#include "AwardsScreens.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMemory.h"
#include "Game.h"
#include "HelpScreen.h"
#include "MWin.h"
#include "ModulesScreens.h"
#include "PauseScreen.h"
#include "UserScreens.h"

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

HeartsScreens::HeartsScreens(Game* game, MWin* mwin) : MWinScreens(mwin, 0), game_(game) {
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game_p");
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
  help_ = new HelpCC(this);
  ScreenSlotOwn(GetOwnSlot(HELP_SCREEN_ID), help_);
  pause_ = new PauseCC(this);
  ScreenSlotOwn(GetOwnSlot(PAUSE_SCREEN_ID), pause_);

  modules_ = new ModulesScreens(this);
  users_ = new UserScreens(this);
  // The network, deck, account, tour and friends registrars' screens, in
  // their registration order; their subsystems are not part of this build.
  missing_ = {{EngFourCharID("mpOL"), "MpOptionsCC", nullptr, nullptr},
              {EngFourCharID("mpSL"), "MpSelectCC", nullptr, nullptr},
              {EngFourCharID("mpNW"), "NetworkCC", nullptr, nullptr},
              {EngFourCharID("mpDS"), "DirectServerCC", nullptr, nullptr},
              {EngFourCharID("mpDC"), "DirectClientCC", nullptr, nullptr},
              {EngFourCharID("cDEK"), "DecksCC", nullptr, nullptr},
              {EngFourCharID("cDGN"), "DeckGenCC", nullptr, nullptr},
              {EngFourCharID("cPRT"), "PrintCC", nullptr, nullptr},
              {EngFourCharID("cPUB"), "PublishCC", nullptr, nullptr},
              {EngFourCharID("aNSL"), "AccNewSelCC", nullptr, nullptr},
              {EngFourCharID("aARG"), "AccRegCC", nullptr, nullptr},
              {EngFourCharID("aLGN"), "AccLoginCC", nullptr, nullptr},
              {EngFourCharID("aFBK"), "AccFacebookCC", nullptr, nullptr},
              {EngFourCharID("aGOG"), "AccGoogleCC", nullptr, nullptr},
              {EngFourCharID("aPRO"), "AccProfileCC", nullptr, nullptr},
              {EngFourCharID("aRNK"), "AccRankingsCC", nullptr, nullptr},
              {EngFourCharID("tTOU"), "ToursCC", nullptr, nullptr},
              {EngFourCharID("tVIW"), "TourViewCC", nullptr, nullptr},
              {EngFourCharID("tNEW"), "TourNewCC", nullptr, nullptr},
              {EngFourCharID("tLSE"), "TourLeagueSetupCC", nullptr, nullptr}};
  // The awards of the loaded player are not reachable from the game yet: the
  // awards screen asserts when it starts without them.
  awards_ = new AwardsScreens(this, nullptr, nullptr);
}

HeartsScreens::~HeartsScreens() {
  // Removing the screens clears each controller's pointers: do it while
  // every controller still exists.
  RemoveAllScreens();
  delete modules_;
  modules_ = nullptr;
  delete users_;
  users_ = nullptr;
  delete awards_;
  awards_ = nullptr;
  ScreenSlotsDestroy(&own_);
  help_ = nullptr;
  pause_ = nullptr;
  if (game_ && game_->GetScreens() == this) game_->SetScreens(nullptr);
}

UserScreens* HeartsScreens::GetUserScreens() const {
  DebugAssertAlt(users_ != nullptr, __PRETTY_FUNCTION__, "UserScreens* HeartsScreens::GetUserScreens()");
  return users_;
}

ModulesScreens* HeartsScreens::GetModulesScreens() const {
  DebugAssertAlt(modules_ != nullptr, __PRETTY_FUNCTION__, "ModulesScreens* HeartsScreens::GetModulesScreens()");
  return modules_;
}

char HeartsScreens::SetupProgramScreens() {
  char ok = ScreenSlotsRegister(__PRETTY_FUNCTION__, this, own_);
  if (!modules_->AddScreens()) ok = 0;
  if (!users_->AddScreens(1)) ok = 0;
  // The network, deck and account registrars come between the players' and
  // the awards screens; their screens are logged as not available.
  ScreenSlotsRegister(__PRETTY_FUNCTION__, this, missing_);
  if (!awards_->AddScreens()) ok = 0;
  DebugInfoAlt(__PRETTY_FUNCTION__, "Screen 'fCON' (FConnsCC) is not available.");
  users_->SetStartingScreenToUsersScreen();
  return ok;
}

void HeartsScreens::ResetExtraVars() {
  const euint pages[] = {GENERAL_SCREEN_ID, DISPLAY_SCREEN_ID, STARTUP_SCREEN_ID, KEYS_SCREEN_ID};
  for (euint id : pages) {
    ScreenSlot* s = GetOwnSlot(id);
    if (s && s->controller) s->controller->RemoveVars();
  }
  if (modules_) modules_->ResetAllVars();
  if (awards_) awards_->ResetAllVars();
}

void HeartsScreens::PreScreensStartCB() {
  ResetExtraVars();
  MWin* mwin = GetMWin();
  if (mwin && mwin->PopupIsOn()) mwin->PopupTurnOff();
  if (eng_main_device) eng_main_device->SetClearColour(0, 0, 0);
}

void HeartsScreens::PreScreenChangeCB() { ResetExtraVars(); }

void HeartsScreens::PostScreenChangeCB(euint) {
  if (GetMWin()) GetMWin()->ButtonsChanged();
}

void HeartsScreens::PostScreensFinishCB() { ResetExtraVars(); }

char HeartsScreens::CreateGraphics() {
  char ok = 1;
  if (users_ && !users_->CreateGraphics()) ok = 0;
  if (awards_) awards_->CreateGraphics();
  if (modules_ && !modules_->CreateGraphics()) ok = 0;
  return ok;
}

void HeartsScreens::DestroyGraphics() {
  if (users_) users_->DestroyGraphics();
  if (awards_) awards_->DestroyGraphics();
  if (modules_) modules_->DestroyGraphics();
}
