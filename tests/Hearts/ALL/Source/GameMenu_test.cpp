// The table's keys: each accelerator of the key table acts once per press,
// Command (Ctrl) and Shift choose their own rows, nothing acts while a game
// screen shows, and Escape saves a local game before the main menu shows
// while a network game pauses instead.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngWindow.h"
#include "GameMenu.h"

namespace {

std::string Id(euint id) {
  std::string s;
  for (int i = 3; i >= 0; i--) s += static_cast<char>((id >> (8 * i)) & 0xFF);
  return s;
}

class FakeHost : public GameMenuHost {
 public:
  char HasGuiRoot() override { return gui; }
  int GetStage() override { return stage; }
  void SetStage(int s) override { stage = s; Log("stage " + std::to_string(s)); }
  char AreScreensOn() override { return screens; }
  void EndScreens() override { screens = 0; Log("end screens"); }
  void StartScreen(euint id) override { Log("start " + Id(id)); }
  void GotoScreen(euint id) override { Log("goto " + Id(id)); }
  char IsPopupOn() override { return popup; }
  void ClosePopup() override { popup = 0; Log("close popup"); }
  void ExitDeckScreens(int s) override {
    Log("exit decks " + std::to_string(s));
    if (stage_after_exit >= 0) stage = stage_after_exit;
  }
  char IsNetworkGame() override { return network; }
  char IsGameOver() override { return 0; }
  void PauseNetworkGame(char) override { Log("pause network game"); }
  void SaveLocalGame() override { Log("save"); }
  void SetLocalGameType() override { Log("local type"); }
  void PauseGameClock() override { Log("pause clock"); }
  void SetCamera(int n) override { Log("camera " + std::to_string(n)); }
  void CameraChanged() override {}
  int GetNumDesktopSets() override { return sets; }
  int GetCurrentSet() override { return current_set; }
  void SetDesktopSet(int n) override { Log("set " + std::to_string(n)); }
  char IsCurrentDeckOwn() override { return own_deck; }
  void NewGame(char) override { Log("new game"); }
  void CloseProgram() override { Log("quit"); }
  void Log(const std::string& s) { calls.push_back(s); }
  std::string Calls() {
    std::string r;
    for (const std::string& c : calls) r += (r.empty() ? "" : ", ") + c;
    calls.clear();
    return r;
  }

  char gui = 1, screens = 0, popup = 0, network = 0, own_deck = 1;
  int stage = 3, sets = 4, current_set = 10, stage_after_exit = -1;
  std::vector<std::string> calls;
};

class GameMenuKeys : public ::testing::Test {
 protected:
  void SetUp() override { memset(eng_key_down, 0, 256); }
  void TearDown() override { memset(eng_key_down, 0, 256); }
  // Presses the keys (held: 2) and ticks the menu.
  std::string Press(std::initializer_list<int> keys) {
    for (int k : keys) eng_key_down[k] = 2;
    menu.HandleAccelerators();
    return host.Calls();
  }
  FakeHost host;
  GameMenu menu{&host};
};

TEST_F(GameMenuKeys, KeyTable) {
  const int cmd = GAME_MENU_KEY_COMMAND, shift = GAME_MENU_KEY_SHIFT;
  struct Case {
    std::initializer_list<int> keys;
    const char* calls;
  } cases[] = {
      {{'1'}, "camera 0"},
      {{'9'}, "camera 8"},
      {{'0'}, "camera 9"},
      {{'O'}, "start OPTN"},
      {{GAME_MENU_KEY_ESCAPE}, "save, local type, stage 2, start MAIN"},
      {{cmd, '1'}, "set 0"},
      {{cmd, '4'}, "set 3"},
      {{cmd, '5'}, ""},  // four board sets: nothing
      {{cmd, '0'}, ""},
      {{cmd, 'O'}, ""},  // no other key with Command
      {{shift, 'D'}, "start cDGN"},
      {{shift, '1'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    host.stage = 3;
    memset(eng_key_down, 0, 256);
    EXPECT_EQ(Press(c.keys), c.calls);
    // The row's keys are consumed, acting or not; modifiers stay down.
    for (int k : c.keys) {
      const bool modifier = k == cmd || k == shift;
      const bool outside_row = (k == 'O' && eng_key_down[cmd]) || (k == '1' && eng_key_down[shift]);
      EXPECT_EQ(eng_key_down[k], (modifier || outside_row) ? 2 : 0) << k;
    }
  }
}

// A held key acts once: the entry is cleared until the key goes down again.
TEST_F(GameMenuKeys, HeldKeyActsOnce) {
  EXPECT_EQ(Press({'3'}), "camera 2");
  menu.HandleAccelerators();
  menu.HandleAccelerators();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(GameMenuKeys, NothingActsWhileScreensShow) {
  host.screens = 1;
  EXPECT_EQ(Press({'1', 'O', GAME_MENU_KEY_ESCAPE}), "");
  EXPECT_EQ(eng_key_down[static_cast<unsigned char>('1')], 2) << "the screens keep their keys";
}

TEST_F(GameMenuKeys, EscapeInNetworkGamePausesWithoutSaving) {
  host.network = 1;
  host.popup = 1;
  EXPECT_EQ(Press({GAME_MENU_KEY_ESCAPE}), "close popup, stage 2, pause network game");
}

// The own-deck and own-set editors open only at the table, with nothing
// shown, for a player-made deck or set.
TEST_F(GameMenuKeys, EditorsNeedAnOwnDeckOrSetAtTheTable) {
  host.own_deck = 0;
  host.current_set = 3;
  EXPECT_EQ(Press({GAME_MENU_KEY_SHIFT, 'D'}), "");
  EXPECT_EQ(Press({GAME_MENU_KEY_SHIFT, 'B'}), "");
  host.own_deck = 1;
  host.current_set = 10;
  host.sets = 12;
  host.stage = 2;
  EXPECT_EQ(Press({GAME_MENU_KEY_SHIFT, 'D'}), "");
  host.stage = 3;
  EXPECT_EQ(Press({GAME_MENU_KEY_SHIFT, 'B'}), "start mSED");
}

// Leaving for the main menu from a deck screen over a game: the screen puts
// the table's stage back, and the game in play is saved as from the table.
TEST_F(GameMenuKeys, MainMenuFromADeckScreenSavesTheGameInPlay) {
  for (int deck_stage : {4, 5}) {
    host.stage = deck_stage;
    host.stage_after_exit = 3;
    host.screens = 1;
    menu.ReturnToMainMenu();
    EXPECT_EQ(host.Calls(), "exit decks " + std::to_string(deck_stage) +
                                ", end screens, save, local type, stage 2, start MAIN");
  }
}

TEST_F(GameMenuKeys, BoardSetsScreenPausesTheClock) {
  menu.BoardsCB('c');
  EXPECT_EQ(host.Calls(), "pause clock, start mSET");
  menu.CameraCB(10);
  EXPECT_EQ(host.Calls(), "start mCAM");
  menu.CameraCB(-1);
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
