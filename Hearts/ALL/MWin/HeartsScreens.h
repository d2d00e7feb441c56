// The game's screen set: the one MWinScreens of the program. It owns a
// controller for each of the game's own screens and the registrars of the
// shared modules' screens, registers them all under their four-character
// identifiers with the players' start screen "uUSR" as the current screen,
// keeps the table's clear colour and popups in step with the screens through
// the manager's hooks, and forwards graphics creation to the screens that
// have graphics. Screens and registrars this build does not have yet are not
// registered; the log names them. Main thread only.
#pragma once

#include <vector>

#include "InfoScreens.h"
#include "MWinScreens.h"
#include "OptionPageHooks.h"
#include "OptionsCC.h"
#include "ScreenSlots.h"

class AccountScreens;
class FriendsScreens;
class AwardsScreens;
class GameAdsCC;
class HeartsCardScreens;
class HelpCC;
class MainCC;
class ModulesScreens;
class MpScreens;
class PauseCC;
class PausedMpGameCC;
class PreMpGameCC;
class PlayersCC;
class RulesCC;
class StatsCC;
class TourScreens;
class Tours;
class UserScreens;

extern const euint MAIN_SCREEN_ID, ABOUT_SCREEN_ID, OPTIONS_SCREEN_ID, RULES_SCREEN_ID, PLAYERS_SCREEN_ID,
    STATS_SCREEN_ID, PAUSE_SCREEN_ID, HELP_SCREEN_ID, GENERAL_SCREEN_ID, DISPLAY_SCREEN_ID, STARTUP_SCREEN_ID,
    KEYS_SCREEN_ID, PRE_MP_GAME_SCREEN_ID, PAUSED_MP_GAME_SCREEN_ID;

class HeartsScreens : public MWinScreens {
 public:
  // A null game is asserted ("No game_p"); the set is still built.
  HeartsScreens(Game* game, MWin* mwin);
  ~HeartsScreens() override;
  HeartsScreens(const HeartsScreens&) = delete;
  HeartsScreens& operator=(const HeartsScreens&) = delete;

  // Registers every screen (the game's own first, then each registrar's) and
  // makes "uUSR" current. 1 when every registration succeeded; a failed one
  // does not stop the others.
  char SetupProgramScreens() override;
  void PreScreensStartCB() override;
  void PreScreenChangeCB() override;
  void PostScreenChangeCB(euint id) override;
  void PostScreensFinishCB() override;
  // Clears the control pointers of controllers whose controls can live in
  // another screen's collection.
  void ResetExtraVars();
  // 0 when a registrar's graphics failed; the rest are still created.
  char CreateGraphics();
  void DestroyGraphics();

  Game* GetGame() const { return game_; }
  MainCC* GetMainCC() const { return main_; }
  HelpCC* GetHelpCC() const { return help_; }
  RulesCC* GetRulesCC() const { return rules_; }
  PlayersCC* GetPlayersCC() const { return players_; }
  StatsCC* GetStatsCC() const { return stats_; }
  PauseCC* GetPauseCC() const { return pause_; }
  // The network game's room screen, which also holds the room while a
  // network game lasts, and the paused network game screen.
  PreMpGameCC* GetPreMpGameCC() const { return pre_mp_game_; }
  PausedMpGameCC* GetPausedMpGameCC() const { return paused_mp_game_; }
  OptionsCC* GetOptionsCC() const { return options_; }
  UserScreens* GetUserScreens() const;
  ModulesScreens* GetModulesScreens() const;
  AwardsScreens* GetAwardsScreens() const { return awards_; }
  AccountScreens* GetAccountScreens() const { return accounts_; }
  MpScreens* GetMpScreens() const { return mp_; }
  FriendsScreens* GetFriendsScreens() const { return friends_; }
  HeartsCardScreens* GetCardScreens() const { return cards_; }
  GameAdsCC* GetGameAdsCC() const { return game_ads_; }
  TourScreens* GetTourScreens() const { return tour_screens_; }
  // The game's tournament client, made at the first call; null without a
  // loaded player (it works for the player's account).
  Tours* GetTours();
  // The slot of one of the game's own screens, or null.
  ScreenSlot* GetOwnSlot(euint id) { return ScreenSlotsFind(&own_, id); }

 private:
  Game* game_;
  std::vector<ScreenSlot> own_;      // the game's own screens, in registration order
  MainCC* main_ = nullptr;
  HelpCC* help_ = nullptr;
  RulesCC* rules_ = nullptr;
  PlayersCC* players_ = nullptr;
  StatsCC* stats_ = nullptr;
  PauseCC* pause_ = nullptr;
  PreMpGameCC* pre_mp_game_ = nullptr;
  PausedMpGameCC* paused_mp_game_ = nullptr;
  OptionsCC* options_ = nullptr;
  // What the options screen, its pages and the about screen ask of the game.
  OptionsGameHooks options_hooks_;
  OptionPageHooks page_hooks_;
  AboutGameHooks about_hooks_;
  ModulesScreens* modules_ = nullptr;
  MpScreens* mp_ = nullptr;
  UserScreens* users_ = nullptr;
  AwardsScreens* awards_ = nullptr;
  HeartsCardScreens* cards_ = nullptr;
  AccountScreens* accounts_ = nullptr;
  FriendsScreens* friends_ = nullptr;
  GameAdsCC* game_ads_ = nullptr;
  TourScreens* tour_screens_ = nullptr;
  Tours* tours_ = nullptr;
};
