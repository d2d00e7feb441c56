// The game's screen set: registration order and start screen, a duplicate
// identifier, the main menu's entries, a game that cannot be set up and
// Change Player without a game, the help text, the common way out of
// help-like screens, and the keys list as a screen of its own and as the
// options screen's Keys page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsScreens.h"
#include "RulesScreen.h"
#include "EngWindow.h"
#include "HelpScreen.h"
#include "KeysScreen.h"
#include "MainScreen.h"
#include "TestStandIns.h"
#include "MWin.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinScreens.h"
#include "MWinScriptButton.h"
#include "MWinTestRoot.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "PauseScreen.h"
#include "Program.h"

namespace {

// A controller that only occupies an identifier.
class DummyCC final : public MWinCollectionController {
 public:
  explicit DummyCC(MWinScreens* s) { SetScreens(s); }
  char CreateCollection(MWin*) override { return 1; }
  void RemoveVars() override {}
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

class HeartsScreensTest : public ::testing::Test {
 protected:
  HeartsScreensTest() : game_(&program_, "Test", 0) {
    mwin_ = game_.GetMWin();
    mwin_->Startup();
    mwin_->GetFonts()->AddUserFontPointer("Main", &root_.font);
    mwin_->PopupSetupTexturesAndFonts("", "", "Main", "", "Main");
    screens_ = static_cast<HeartsScreens*>(game_.GetScreens());
  }
  int IndexOf(const char* id) {
    const euint v = (euint(euint(id[0]) << 24) | euint(id[1]) << 16 | euint(id[2]) << 8 | euint(id[3]));
    int index = -1;
    if (!screens_->GetEngScreens()->GetScreenFromID(v, &index)) return -1;
    return index;
  }
  // The options screen from the main menu, on its Keys page.
  void OpenOptionsOnKeys(OptionsCC** options) {
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    game_.SetStage(GAME_STAGE_MENUS);
    screens_->StartScreen(MAIN_SCREEN_ID, -1);
    screens_->GotoScreen(OPTIONS_SCREEN_ID, nullptr);
    *options = screens_->GetOptionsCC();
    ASSERT_NE((*options)->GetType(), nullptr);
    (*options)->GetType()->ChoiceSetSel(OPTIONS_KEYS, 1);
  }
  MWinTestRoot root_;  // the clock and the metrics font
  Program program_;
  Game game_;
  MWin* mwin_ = nullptr;
  HeartsScreens* screens_ = nullptr;
};

TEST_F(HeartsScreensTest, RegistersInOrderAndStartsAtThePlayersScreen) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  EXPECT_EQ(game_.GetScreens(), screens_);
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("uUSR"));
  // The game's own screens come first, then the players' screens.
  const char* ordered[] = {"MAIN", "RULE", "PLRS", "STAT", "KEYS", "HELP", "PAUS", "GADS", "uSEL", "uUSR",
                           "uLOD", "uNEW", "mCTY", "cPUB", "tTOU", "tVIW", "tNEW", "tLSE", "mTRO"};
  int last = -1;
  for (const char* id : ordered) {
    const int index = IndexOf(id);
    EXPECT_GT(index, last) << id;
    last = index;
  }
  // The account screens come after the players'.
  EXPECT_GT(IndexOf("aNSL"), IndexOf("uNEW"));
  EXPECT_LT(IndexOf("aPRO"), IndexOf("mTRO"));
  EXPECT_GT(IndexOf("aFBK"), IndexOf("aNSL"));
  EXPECT_GE(IndexOf("mpNW"), 0);
}

TEST_F(HeartsScreensTest, ADuplicateIdentifierFailsButLaterScreensStillRegister) {
  DummyCC dummy(screens_);
  ASSERT_EQ(screens_->AddScreen(EngFourCharID("HELP"), &dummy), 1);
  EXPECT_EQ(screens_->SetupProgramScreens(), 0);
  EXPECT_GE(IndexOf("PAUS"), 0);
  EXPECT_GE(IndexOf("uNEW"), 0);
  EXPECT_GE(IndexOf("mTRO"), 0);
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("uUSR"));
  screens_->RemoveAllScreens();
}

TEST_F(HeartsScreensTest, MainMenuEntriesOpenTheirScreenOrSayTheyAreNotAvailable) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  game_.SetStage(GAME_STAGE_MENUS);
  screens_->StartScreen(MAIN_SCREEN_ID, -1);
  MainCC* main = screens_->GetMainCC();
  const struct {
    const char* id;
    euint screen;  // 0: a popup says "Not available."
  } entries[] = {{"GameRules", RULES_SCREEN_ID}, {"GamePlayers", PLAYERS_SCREEN_ID}, {"Stats", STATS_SCREEN_ID},
                 {"Help", HELP_SCREEN_ID},       {"About", ABOUT_SCREEN_ID},         {"Options", OPTIONS_SCREEN_ID},
                 {"Awards", EngFourCharID("mTRO")}, {"OtherGames", EngFourCharID("GADS")}};
  for (const auto& e : entries) {
    MWinButton* b = main->GetButton(e.id);
    ASSERT_NE(b, nullptr) << e.id;
    EXPECT_EQ(main->ButtonsCallback(b, nullptr), 1) << e.id;
    if (e.screen) {
      EXPECT_EQ(screens_->GetCurrentScreen(), e.screen) << e.id;
      if (e.screen == RULES_SCREEN_ID) {
        EXPECT_STREQ(screens_->GetRulesCC()->GetControl("QSBreaksText")->GetTextP(), "Queen of Spades Breaks Hearts");
      }
      screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
      main = screens_->GetMainCC();
      continue;
    }
    EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID) << e.id;
    ASSERT_TRUE(mwin_->PopupIsOn()) << e.id;
    EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(), "Not available.") << e.id;
    mwin_->PopupTurnOffAndCallOkCB();
  }
  // Network games ask for an online account first.
  EXPECT_EQ(main->ButtonsCallback(main->GetButton("MpGame"), nullptr), 1);
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(), "You need to connect your player to an online account first.");
  mwin_->PopupTurnOffAndCallCancelOrNoCB();
  screens_->End(0);
  screens_->RemoveAllScreens();
}

TEST_F(HeartsScreensTest, AGameThatCannotBeSetUpLeavesTheMenuShowingWithAnError) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  game_.SetStage(GAME_STAGE_MENUS);
  screens_->StartScreen(MAIN_SCREEN_ID, -1);
  // No seats: the table refuses to deal.
  game_.GetPlayerOptions()->players.num_seats = 0;
  MainCC* main = screens_->GetMainCC();
  EXPECT_EQ(main->ButtonsCallback(main->GetButton("NewGame"), nullptr), 1);
  EXPECT_TRUE(screens_->AreScreensOn());
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
  EXPECT_EQ(game_.GetStage(), GAME_STAGE_MENUS);
  EXPECT_NE(main->GetButton("NewGame"), nullptr);  // the menu is built again, not left empty
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(), "The game could not be started.");
  mwin_->PopupTurnOffAndCallOkCB();
  screens_->End(0);
  screens_->RemoveAllScreens();
}

TEST(HeartsMainMenu, ChangePlayerWithoutAGameGoesToTheStartScreen) {
  MWinTestRoot root;  // a toolkit with no game behind it
  MWinScreens screens(root.mwin, 0);
  ASSERT_EQ(screens.SetupAllScreens(), 1);
  MainCC main(&screens);
  TestMainScreenCC start(&screens, "Users");  // stands for the players' start screen
  ASSERT_EQ(screens.AddScreen(MAIN_SCREEN_ID, &main), 1);
  ASSERT_EQ(screens.AddScreen(EngFourCharID("uUSR"), &start), 1);
  screens.StartScreen(MAIN_SCREEN_ID, -1);
  ASSERT_NE(main.GetButton("PlayerChange"), nullptr);
  LogReset();
  EXPECT_EQ(main.ButtonsCallback(main.GetButton("PlayerChange"), nullptr), 1);
  EXPECT_TRUE(LogContains("No game."));
  EXPECT_EQ(screens.GetCurrentScreen(), EngFourCharID("uUSR"));
  EXPECT_EQ(start.starts, 1);
  screens.End(0);
  screens.RemoveAllScreens();
}

TEST(HeartsHelpText, IsTheExactTextWithItsMarkers) {
  const std::string text = kHelpText;
  EXPECT_EQ(text.size(), 3368u);
  // The game ends when a total reaches the game length, as the rules count it.
  EXPECT_NE(text.find("If any player reaches a certain number of points"), std::string::npos);
  EXPECT_EQ(text.rfind("<1>TRICKS\n\nThe basic unit in Hearts is called a Trick.", 0), 0u);
  EXPECT_NE(text.find("\n\n\n<2>American Spot Hearts\n\nIn this variation"), std::string::npos);
  EXPECT_NE(text.find("other player's hand.\n\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 29), "can be led or played anytime.");
  EXPECT_NE(text.back(), '\n');
}

TEST_F(HeartsScreensTest, HelpShowsTheTextAndBackLeavesByTheGameState) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  // From the menus: back to the screen it was opened from.
  game_.SetStage(GAME_STAGE_MENUS);
  screens_->StartScreen(PAUSE_SCREEN_ID, -1);
  screens_->GotoScreen(HELP_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), HELP_SCREEN_ID);
  HelpCC* help = screens_->GetHelpCC();
  EXPECT_STREQ(help->GetMainWin()->GetTitleText(), "Fernhollow Hearts - How To Play");
  ASSERT_NE(help->GetScript(), nullptr);
  EXPECT_EQ(help->GetScript()->GetScriptText(), std::string(kHelpText));
  EXPECT_EQ(help->GetScript()->GetFirstShownLine(), 0.0f);
  EXPECT_GT(help->GetScript()->GetTotalLines(), help->GetScript()->GetLinesPerPage());
  ASSERT_EQ(help->ButtonsCallback(help->GetMainWin()->GetHideButton(), nullptr), 1);
  EXPECT_TRUE(screens_->AreScreensOn());
  EXPECT_EQ(screens_->GetCurrentScreen(), PAUSE_SCREEN_ID);

  // From the table (whatever the state was): the screens end and play goes on.
  for (int stage : {GAME_STAGE_TABLE, GAME_STAGE_USERS}) {
    game_.SetStage(stage);
    screens_->StartScreen(HELP_SCREEN_ID, -1);
    ASSERT_TRUE(screens_->AreScreensOn());
    HelpDoneCB(&game_);
    EXPECT_FALSE(screens_->AreScreensOn()) << stage;
    EXPECT_EQ(game_.GetStage(), GAME_STAGE_TABLE) << stage;
  }
}

TEST_F(HeartsScreensTest, PauseResumesOnlyFromResume) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  game_.SetStage(GAME_STAGE_TABLE);
  screens_->StartScreen(PAUSE_SCREEN_ID, -1);
  PauseCC* pause = screens_->GetPauseCC();
  ASSERT_NE(pause->GetBg(), nullptr);
  EXPECT_EQ(pause->ButtonsCallback(pause->GetBg(), nullptr), 0);
  EXPECT_TRUE(screens_->AreScreensOn());
  EXPECT_EQ(pause->ButtonsCallback(pause->GetDone(), nullptr), 1);
  EXPECT_FALSE(screens_->AreScreensOn());
  EXPECT_EQ(game_.GetStage(), GAME_STAGE_TABLE);
}

TEST_F(HeartsScreensTest, KeysNameTheLinuxKeysAndKClosesOnce) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  game_.SetStage(GAME_STAGE_TABLE);
  screens_->StartScreen(KEYS_SCREEN_ID, -1);
  ASSERT_EQ(screens_->GetCurrentScreen(), KEYS_SCREEN_ID);
  const struct {
    const char* id;
    const char* text;
  } shown[] = {{"Boards2Key", "Ctrl + Number Keys"}, {"FullscreenKey", "Ctrl + F"}, {"EditBoardKey", "Shift + B"},
               {"MainMenuKey", "Escape"},            {"Boards2", "Select Board"}};
  for (const auto& c : shown) {
    MWinButton* b = mwin_->GetButtonFromIDs("Keys", "MainWin", c.id, 0);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_STREQ(b->GetTextP(), c.text) << c.id;
  }
  EXPECT_EQ(KeysAdaptText("Control + Control + X"), "Ctrl + Control + X");
  eng_key_down[static_cast<unsigned char>('K')] = 2;
  screens_->Tick();
  EXPECT_FALSE(screens_->AreScreensOn());
  EXPECT_EQ(eng_key_down[static_cast<unsigned char>('K')], 0);
  EXPECT_EQ(game_.GetStage(), GAME_STAGE_TABLE);
}

TEST_F(HeartsScreensTest, TheOptionsKeysCategoryShowsTheListUnderTheChoice) {
  OptionsCC* options = nullptr;
  LogReset();
  ASSERT_NO_FATAL_FAILURE(OpenOptionsOnKeys(&options));
  EXPECT_FALSE(LogContains("No text present")) << "the page reads only the texts the controls have";
  MWinWindow* win = options->GetMainWin();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(win->GetTitleText(), "Keys");
  const struct {
    const char* id;
    const char* text;
  } list[] = {{"Note", "The following keys can be used while playing a game:"},
              {"MainOptions", "Show Options"},
              {"MainOptionsKey", "O"},
              {"Boards2Key", "Ctrl + Number Keys"},
              {"FullscreenKey", "Ctrl + F"}};
  const Dimension* type = options->GetType()->GetOrigArea();
  for (const auto& c : list) {
    MWinButton* b = win->GetButtonFromID(c.id, 0);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_TRUE(b->shown) << c.id;
    EXPECT_STREQ(b->GetTextP(), c.text) << c.id;
    EXPECT_GE(b->GetOrigArea()->y, type->y + type->height) << c.id;
  }
  // The page's backdrop frames the list's panel instead of saying the page is empty.
  MWinButton* bg = win->GetButtonFromID("Bg", 0);
  ASSERT_NE(bg, nullptr);
  EXPECT_STRNE(bg->GetTextP(), "No Options Available");
  const Dimension* last = win->GetButtonFromID("TextBg", 0)->GetOrigArea();
  EXPECT_FLOAT_EQ(bg->GetOrigArea()->y + bg->GetOrigArea()->height, last->y + last->height + 15);
  // K closes the page, and with it the options screen, once.
  eng_key_down[static_cast<unsigned char>('K')] = 2;
  screens_->Tick();
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
  EXPECT_EQ(eng_key_down[static_cast<unsigned char>('K')], 0);
  screens_->End(0);
  screens_->RemoveAllScreens();
}

// The network category brings the network options page's controls into the
// options window; switching to it logs nothing and shows no "no options" note.
TEST_F(HeartsScreensTest, TheOptionsNetworkCategoryShowsTheNetworkPage) {
  OptionsCC* options = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOptionsOnKeys(&options));
  LogReset();
  options->GetType()->ChoiceSetSel(OPTIONS_NETWORK, 1);
  EXPECT_FALSE(LogContains("Internal error")) << LastLogLine();
  MWinWindow* win = options->GetMainWin();
  EXPECT_STREQ(win->GetTitleText(), "Network Options");
  MWinButton* port = win->GetButtonFromID("Port", 0);
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(port->shown);
  MWinButton* bg = win->GetButtonFromID("TypeBg", 0);
  ASSERT_NE(bg, nullptr);
  EXPECT_FALSE(bg->shown);
  const Dimension* type = options->GetType()->GetOrigArea();
  EXPECT_GE(port->GetOrigArea()->y, type->y + type->height);
  screens_->End(0);
  screens_->RemoveAllScreens();
}

}  // namespace

// The moon popup over the table: its title, text and two buttons; the first
// gives the points away, the second reduces the shooter's own score; it does
// not open while a screen shows (the table asks again later).
TEST_F(HeartsScreensTest, TheMoonPopupAsksTheLocalShooterHowToScore) {
  ASSERT_EQ(screens_->SetupAllScreens(), 1);
  ASSERT_EQ(game_.StartLocalGame(0), 1);
  Hearts* table = game_.GetHearts();
  const int local = table->GetLocalSeat();
  ASSERT_GE(local, 0);
  screens_->StartScreen(PAUSE_SCREEN_ID, -1);
  EXPECT_EQ(game_.ShowShootPopup(), 0);
  EXPECT_FALSE(game_.IsShootPopupOn());
  screens_->End(0);
  ASSERT_FALSE(screens_->AreScreensOn());

  const struct {
    char (MWin::*press)();
    int choice;
  } rows[] = {{&MWin::PopupTurnOffAndCallOkCB, 0}, {&MWin::PopupTurnOffAndCallCancelOrNoCB, 1}};
  for (const auto& row : rows) {
    table->SetMoonChoice(local, -1);
    ASSERT_EQ(game_.ShowShootPopup(), 1);
    EXPECT_TRUE(game_.IsShootPopupOn());
    EXPECT_EQ(game_.ShowShootPopup(), 0);  // one at a time
    const MWinPopupState* st = mwin_->PopupGetState();
    ASSERT_NE(st->window, nullptr);
    EXPECT_STREQ(st->window->GetTitleText(), "You Shot the Moon!");
    ASSERT_NE(st->ok, nullptr);
    ASSERT_NE(st->cancel, nullptr);
    EXPECT_STREQ(st->ok->GetTextP(), "Give Points");
    EXPECT_STREQ(st->cancel->GetTextP(), "Reduce Your Score");
    EXPECT_EQ((mwin_->*row.press)(), 1);
    EXPECT_FALSE(game_.IsShootPopupOn());
    EXPECT_EQ(table->GetMoonChoice(local), row.choice);
  }
}
