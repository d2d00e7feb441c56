// The statistics of the real program in its window, opened with the pointer
// from the main menu: while the player's file still loads the screen shows
// how far the load has come and no figures, and the figures once it has; a
// file cut short keeps the games read before its end, which the player is
// told of and sees counted.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Game.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinPopup.h"
#include "MWinWindow.h"
#include "Stats.h"
#include "StatsScreen.h"
#include "TextFile.h"

namespace {

std::mutex load_gate;
void WaitAtLoadGate() { std::lock_guard<std::mutex> pass(load_gate); }

class StatsWindow : public HeartsProgramWindow {
 protected:
  std::string Users(const char* file) const { return data_.path() + "/data/Fernhollow/Fernhollow Hearts/Users/" + file; }
  // The figures column of the screen's table, top to bottom.
  static std::vector<std::string> Figures(StatsCC* cc) {
    std::vector<std::string> out;
    for (int row = 0; row < STATS_NUM_ROWS; row++) out.push_back(cc->EntryText(row, 1));
    return out;
  }
  // Games against the computer, each a different record.
  static std::vector<StatsGame> Games(int n) {
    std::vector<StatsGame> games;
    for (int i = 0; i < n; i++) {
      StatsGame g = {};
      g.year = 2026;
      g.month = static_cast<EngInt8>(1 + i % 12);
      g.day = static_cast<EngInt8>(1 + i % 28);
      g.num_players = 4;
      g.hands_played = static_cast<EngInt16>(5 + i % 7);
      for (int s = 0; s < 4; s++) g.players[s].score = static_cast<EngInt16>(10 * s + i);
      games.push_back(g);
    }
    return games;
  }
  // The player's file as a program of this version writes it.
  void WritePlayersFile(const std::vector<StatsGame>& games) {
    Stats writer(nullptr);
    for (const StatsGame& g : games) writer.AddStatsGame(g);
    ASSERT_TRUE(writer.SaveGamesToFile(Users("Ann.sta").c_str(), nullptr));
  }
  StatsCC* OpenStats() {
    Press("Main", "Stats");
    EXPECT_EQ(Current(), STATS_SCREEN_ID);
    return Screens()->GetStatsCC();
  }
};

TEST_F(StatsWindow, WhileTheFileLoadsTheScreenShowsNoFiguresAndThenTheWholeOnes) {
  NewPlayerToMainMenu("Ann");
  WritePlayersFile(Games(300));
  RestartProgram();
  Frames(3);
  load_gate.lock();
  Stats::SetPlayerLoadStartHook(WaitAtLoadGate);
  Press("Users", "Continue");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  ASSERT_TRUE(game_->GetStats()->IsPlayerLoading());
  StatsCC* cc = OpenStats();
  ASSERT_NE(cc, nullptr);
  Frames(3);
  EXPECT_EQ(Figures(cc), std::vector<std::string>(STATS_NUM_ROWS, "")) << "figures of a load not finished";
  EXPECT_TRUE(cc->GetNoDataText()->shown);
  EXPECT_EQ(std::string(cc->GetNoDataText()->GetTextP()).rfind("Loading statistics... ", 0), 0u);
  Shot("stats_while_loading.png");
  load_gate.unlock();
  for (int i = 0; i < 400 && game_->GetStats()->IsPlayerLoading(); i++) Frame(i % 20 == 0);
  Stats::SetPlayerLoadStartHook(nullptr);
  ASSERT_FALSE(game_->GetStats()->IsPlayerLoading());
  Frames(3);
  EXPECT_EQ(Figures(cc)[0], "300");
  EXPECT_FALSE(cc->GetNoDataText()->shown);
  Shot("stats_loaded.png");
}

TEST_F(StatsWindow, AFileCutShortKeepsTheGamesBeforeTheCutAndSaysHowMany) {
  NewPlayerToMainMenu("Ann");
  WritePlayersFile(Games(120));
  const std::string whole = ReadFileBytes(Users("Ann.sta"));
  WriteFileBytes(Users("Ann.sta"), whole.substr(0, whole.size() / 2));
  RestartProgram();
  Frames(3);
  Press("Users", "Continue");
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  for (int i = 0; i < 400 && !game_->GetMWin()->PopupIsOn(); i++) Frame(i % 20 == 0);
  MWin* mwin = game_->GetMWin();
  ASSERT_TRUE(mwin->PopupIsOn()) << "the player was not told";
  EXPECT_STREQ(mwin->PopupGetState()->window->GetTitleText(), "Statistics Damaged");
  const std::string told = mwin->PopupGetState()->msg->GetTextP();
  const std::vector<StatsGame>* held = game_->GetStats()->GetPlayerGames();
  ASSERT_NE(held, nullptr);
  const size_t kept = held->size();
  EXPECT_GT(kept, 20u) << "the games before the cut were lost";
  EXPECT_LT(kept, 120u);
  EXPECT_EQ(told.rfind("Your statistics file could not be read to its end. The " + std::to_string(kept) +
                           " games before the damage were kept;",
                       0),
            0u)
      << told;
  EXPECT_TRUE(FileExistsAt(Users("Ann.sta.bad")));
  Shot("stats_cut_short_told.png");
  PressButton(mwin->PopupGetButton("OK"));
  Frames(2);
  StatsCC* cc = OpenStats();
  ASSERT_NE(cc, nullptr);
  Frames(3);
  EXPECT_EQ(Figures(cc)[0], std::to_string(kept));
  Shot("stats_cut_short_kept.png");
}

}  // namespace
