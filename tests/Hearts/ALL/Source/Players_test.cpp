// Player defaults and the computer personas.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EngTestFiles.h"
#include "Players.h"

// Checks the default seating, the computer player counts for multiplayer games and the persona
// table, including a null argument and an index past the end.
TEST(Players, DefaultsAndPersonas) {
  GamePlayers gp;
  PlayersSetDefaultSettings(&gp);
  EXPECT_EQ(gp.num_seats, 4);
  EXPECT_EQ(gp.persona[0], 4);
  EXPECT_EQ(gp.persona[1], 1);
  EXPECT_EQ(gp.persona[2], 3);
  EXPECT_EQ(gp.reserved[31], 0);
  MpComputerPlayers mp;
  PlayersSetDefaultNumComputerPlayersForMpGames(&mp);
  // The count drops by one per index and stops at zero, so index 4 gives 0, not -1.
  const int want[5] = {3, 2, 1, 0, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(mp.count[i], want[i]);
  LogReset();
  PlayersSetDefaultSettings(nullptr);
  EXPECT_TRUE(LogContains("Bad parameters."));

  char name[256];
  ASSERT_TRUE(PlayersGetAiPictureFilename(13, name, sizeof(name)));
  EXPECT_STREQ(name, "n.png");
  // Personas run from 0 to 16, so 17 is the first index refused.
  EXPECT_FALSE(PlayersGetAiPictureFilename(17, name, sizeof(name)));
  EXPECT_EQ(PlayersGetAiPlayer(10)->speed, 7);
  EXPECT_STREQ(PlayersGetAiPlayer(16)->country, "G3");
  // Every persona's picture ships, and the pictures are seventeen different files.
  std::set<std::string> pictures;
  // The set holds file contents, not names, so one picture shipped under two names would leave
  // fewer than 17 entries.
  for (int p = 0; p < PLAYERS_NUM_PERSONAS; p++) {
    ASSERT_TRUE(PlayersGetAiPictureFilename(p, name, sizeof(name)));
    const std::string bytes = ReadFileBytes(TestResourceDir() + "/" + name);
    EXPECT_GT(bytes.size(), 1000u) << name;
    pictures.insert(bytes);
  }
  EXPECT_EQ(pictures.size(), 17u);
}
