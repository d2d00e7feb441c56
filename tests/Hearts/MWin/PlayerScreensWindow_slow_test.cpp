// The real program from an empty data folder through the screens about
// players, with the pointer and the keyboard through the platform's event
// handling: a new player, the players screen (a persona chosen in its panel,
// three seats, Back), a game of three at the table, the players screen
// locked by the saved game and unlocked with "Change", the main menu's
// "Other Games" screen, a change of player, the select player screen loading
// the player again, and the debug settings layout. Every screen it passes is
// saved as a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "DebugLayout.h"
#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "PlayersScreen.h"
#include "RulesScreen.h"
#include "UserClass.h"
#include "UserNew.h"
#include "UserScreens.h"

namespace {

// The debug layout shown under an identifier of the test's own, since
// nothing in the program opens it.
class DebugLayoutScreen final : public DebugCollectionController {
 public:
  explicit DebugLayoutScreen(MWinScreens* s) { SetScreens(s); }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

class PlayerScreensWalk : public HeartsProgramWindow {
 protected:
  MWin* Win() { return game_->GetMWin(); }
  GamePlayers* Players() { return &game_->GetUser()->GetOptions()->players; }
  void Press(const char* collection, const char* id) {
    MWinButton* b = Button(collection, id);
    ASSERT_NE(b, nullptr) << collection << "/" << id;
    PressButton(b);
  }
  void NewPlayer(const char* name) {
    OpenNewPlayerScreen();
    if (Win()->PopupIsOn()) Key(SDLK_ESCAPE);  // the first-start name proposal
    Frames(2);
    Press("UserNew", "Name");
    ASSERT_TRUE(Win()->PopupIsOn());
    Type(name);
    Key(SDLK_RETURN);
    Frames(8);
    Press("UserNew", "Country");
    Press("Country", "Continue");
    Press("UserNew", "Continue");
    ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  }
};

TEST_F(PlayerScreensWalk, PlayersScreenSelectPlayerScreenAndDebugLayout) {
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  NewPlayer("Alice");
  ASSERT_EQ(Players()->num_seats, 4);

  // The players screen: four seats, each with a persona's picture, flag and name.
  Press("Main", "GamePlayers");
  ASSERT_EQ(Current(), PLAYERS_SCREEN_ID);
  PlayersCC* players = Screens()->GetPlayersCC();
  ASSERT_NE(players, nullptr);
  EXPECT_TRUE(Button("Players", "Pl4Pic")->shown);
  EXPECT_NE(players->GetPersonaTexture(0), nullptr);
  EXPECT_STREQ(Button("Players", "Pl3Name")->GetTextP(), PlayersGetAiPlayer(Players()->persona[1])->first_name);
  Shot("players_01_four_seats.png");

  // A persona for "Player 3" from the panel: a click on a row, then OK.
  Press("Players", "Pl3Pic");
  ASSERT_TRUE(Win()->PopupIsOn());
  MWinButton* panel = Win()->PopupGetState()->panel;
  ASSERT_NE(panel, nullptr);
  Shot("players_02_choose_player.png");
  const int before = Players()->persona[1];
  Dimension* area = panel->GetActualArea();
  const float row_h = area->height / 4;
  // The row below the highlighted one (or the one above at the end of the list).
  int target = before < 16 ? before + 1 : before - 1;
  for (int attempt = 0; attempt < 4 && panel->PanelGetPos() != target; attempt++) {
    ClickAt(area->x + area->width / 2, area->y + row_h * (attempt + 0.5f));
  }
  const int chosen = panel->PanelGetPos();
  ASSERT_NE(chosen, before);
  PressButton(Win()->PopupGetButton("OK"));
  ASSERT_FALSE(Win()->PopupIsOn());
  EXPECT_EQ(Players()->persona[1], chosen);
  EXPECT_STREQ(Button("Players", "Pl3Name")->GetTextP(), PlayersGetAiPlayer(chosen)->first_name);

  // Three seats: the fourth seat goes and the other two are centred.
  MWinButton* num = Button("Players", "NumPlayers");
  // The choice shows both entries side by side: "3" is the left half.
  ClickAt(num->GetActualArea()->x + num->GetActualArea()->width / 4,
          num->GetActualArea()->y + num->GetActualArea()->height / 2);
  ASSERT_EQ(num->ChoiceGetSel(), 0);
  EXPECT_FALSE(Button("Players", "Pl4Pic")->shown);
  EXPECT_FLOAT_EQ(Button("Players", "Pl2Pic")->GetOrigArea()->x, 180);
  EXPECT_EQ(Players()->num_seats, 4);  // stored only on Back
  Shot("players_03_three_seats.png");
  PressButton(players->GetMainWin()->GetHideButton());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_EQ(Players()->num_seats, 3);

  // A game of three with the chosen persona.
  Press("Main", "NewGame");
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  Frames(60);
  EXPECT_EQ(game_->GetHearts()->GetSetup().players.num_seats, 3);
  EXPECT_EQ(game_->GetHearts()->GetSetup().players.persona[1], chosen);
  Shot("players_04_table_of_three.png");
  Key(SDLK_ESCAPE);
  Frames(3);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  ASSERT_TRUE(game_->IsSavedGameOk());

  // Locked by the saved game: "Change" asks, and OK ends the game and unlocks.
  Press("Main", "GamePlayers");
  ASSERT_EQ(Current(), PLAYERS_SCREEN_ID);
  EXPECT_FALSE(Button("Players", "NumPlayers")->IsEnabled());
  EXPECT_FALSE(Button("Players", "Pl2Pic")->IsEnabled());
  EXPECT_EQ(Button("Players", "NumPlayers")->ChoiceGetSel(), 0);
  MWinButton* change = players->GetMainWin()->GetExtraButton();
  ASSERT_TRUE(change->IsEnabled());
  Shot("players_05_locked.png");
  PressButton(change);
  ASSERT_TRUE(Win()->PopupIsOn());
  EXPECT_STREQ(Win()->PopupGetState()->msg->GetTextP(), "This will end the current game.\n\nContinue?");
  Shot("players_06_change_asks.png");
  PressButton(Win()->PopupGetButton("OK"));
  ASSERT_FALSE(Win()->PopupIsOn());
  EXPECT_FALSE(game_->IsSavedGameOk());
  EXPECT_TRUE(Button("Players", "NumPlayers")->IsEnabled());
  EXPECT_FALSE(change->IsEnabled());
  PressButton(players->GetMainWin()->GetHideButton());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_FALSE(Button("Main", "ContinueGame")->IsEnabled());

  // The rules screen unlocks the same way, ending a new saved game.
  Press("Main", "NewGame");
  ASSERT_EQ(game_->GetStage(), GAME_STAGE_TABLE);
  Frames(5);
  Key(SDLK_ESCAPE);
  Frames(3);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  ASSERT_TRUE(game_->IsSavedGameOk());
  Press("Main", "GameRules");
  ASSERT_EQ(Current(), RULES_SCREEN_ID);
  EXPECT_FALSE(Button("Rules", "Var")->IsEnabled());
  MWinWindow* rules = Win()->GetWindowFromIDs("Rules", "MainWin", 0);
  ASSERT_NE(rules, nullptr);
  PressButton(rules->GetExtraButton());
  ASSERT_TRUE(Win()->PopupIsOn());
  PressButton(Win()->PopupGetButton("OK"));
  EXPECT_FALSE(game_->IsSavedGameOk());
  EXPECT_TRUE(Button("Rules", "Var")->IsEnabled());
  PressButton(rules->GetHideButton());
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);

  // The other games: the entry opens their screen, whose Back returns.
  Press("Main", "OtherGames");
  ASSERT_EQ(Current(), EngFourCharID("GADS"));
  Shot("players_07_other_games.png");
  MWinWindow* ads = Win()->GetWindowFromIDs("GameAds", "MainWin", 0);
  ASSERT_NE(ads, nullptr);
  PressButton(ads->GetHideButton());
  Frames(3);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_EQ(game_->GetUser()->GetOptions()->other_games_seen, 14);

  // A change of player, then the select player screen (the start screen of
  // handheld devices, opened here directly) loads Alice from its list.
  Press("Main", "PlayerChange");
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Screens()->GotoScreen(EngFourCharID("uSEL"), nullptr);
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uSEL"));
  MWinButton* list = Button("UserSelect", "Panel");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsEnabled());
  EXPECT_EQ(list->PanelGetNumEntries(), 1);
  Shot("players_08_select_player.png");
  Dimension* rows = list->GetActualArea();
  ClickAt(rows->x + rows->width / 2, rows->y + 8);
  Frames(3);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_STREQ(Button("Main", "Welcome")->GetTextP(), "Welcome, Alice.");
  EXPECT_EQ(Players()->num_seats, 3);

  // The debug settings layout, under an identifier of this test.
  DebugLayoutScreen debug(Screens());
  ASSERT_EQ(Screens()->AddScreen(EngFourCharID("tDBG"), &debug), 1);
  Screens()->GotoScreen(EngFourCharID("tDBG"), nullptr);
  Frames(3);
  ASSERT_NE(debug.Control("Title"), nullptr);
  Shot("players_09_debug_layout.png");
  Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
  Frames(2);
  int index = -1;
  ASSERT_TRUE(Screens()->GetEngScreens()->GetScreenFromID(EngFourCharID("tDBG"), &index));
  Screens()->GetEngScreens()->RemoveScreen(index);
}

// A name the rule refuses is told in a message that waits for the player's
// OK (the rule takes longer to read than a notice stays), and the name is
// emptied for the next one.
TEST_F(PlayerScreensWalk, ARefusedNameIsToldUntilThePlayerPressesOk) {
  Frames(3);
  OpenNewPlayerScreen();
  if (Win()->PopupIsOn()) Key(SDLK_ESCAPE);  // the first-start name proposal
  Frames(2);
  Press("UserNew", "Name");
  ASSERT_TRUE(Win()->PopupIsOn());
  Type("Ann!");
  Key(SDLK_RETURN);
  Frames(8);
  ASSERT_TRUE(Win()->PopupIsOn());
  const std::string told = Win()->PopupGetState()->msg->GetTextP();
  EXPECT_EQ(told.rfind("Invalid user name. A name cannot start with a space", 0), 0u) << told;
  // Long after a notice would have gone, it is still there with its OK.
  Frames(200);  // 10 s
  ASSERT_TRUE(Win()->PopupIsOn());
  EXPECT_EQ(std::string(Win()->PopupGetState()->msg->GetTextP()), told);
  ASSERT_NE(Win()->PopupGetButton("OK"), nullptr);
  Shot("players_refused_name.png");
  PressButton(Win()->PopupGetButton("OK"));
  Frames(2);
  EXPECT_FALSE(Win()->PopupIsOn());
  EXPECT_STREQ(Screens()->GetUserScreens()->GetUserNewCC()->GetName(), "");
  EXPECT_EQ(Current(), EngFourCharID("uNEW"));
}

// The player continued at a start is the last player on disk as soon as it
// is loaded: a start after a kill -9 (or a lost session) continues it, where
// the load had cleared it until a later save. The name is read from the
// start-up settings file while the program still runs, as the next start
// would find it after a kill.
TEST_F(PlayerScreensWalk, TheContinuedPlayerIsTheLastPlayerOnDiskAtOnce) {
  Frames(3);
  NewPlayer("Alice");
  RestartProgram();
  Frames(3);
  ASSERT_EQ(Current(), EngFourCharID("uUSR"));
  Shot("players_10_continue_player.png");
  Press("Users", "Continue");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  const std::string settings = ReadFileBytes(data_ / "data/Fernhollow/Fernhollow Hearts/Resolution.dat");
  ASSERT_GE(settings.size(), 0x132u + 32u);
  EXPECT_STREQ(settings.substr(0x132, 32).c_str(), "Alice");
}

}  // namespace
