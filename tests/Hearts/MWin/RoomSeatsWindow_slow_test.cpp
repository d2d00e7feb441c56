// The pre-game room of the real program in its window, hosting two bare
// rooms on 127.0.0.1: a room of three people. Its seats follow the players
// present from the host's network options (no computer for three people, as
// a new player's options have it), so a competitive room starts with a game
// that can be ranked; the host's choice of a computer seat, made with the
// pointer, is shared and said beside Start ("not ranked"). At 1280 x 800
// and 1920 x 1080.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game.h"
#include "BareRoomsWindow.h"
#include "HeartsScreens.h"
#include "MWinButton.h"
#include "Mp.h"
#include "PreMpGameScreen.h"

namespace {

typedef PreMpGameCollectionController R;

class RoomSeatsWindow : public BareRoomsWindow, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  RoomSeatsWindow() { rooms_ = {&bob_, &cid_}; }
  void SetUp() override {
    window_width_ = GetParam().first;
    window_height_ = GetParam().second;
    BareRoomsWindow::SetUp();
  }
  std::string Shot(const char* what) {
    const std::string name = std::string("room_seats_") + what + "_" + std::to_string(window_width_) + "x" +
                             std::to_string(window_height_) + ".png";
    HeartsProgramWindow::Shot(name.c_str());
    return name;
  }

  BareRoom bob_, cid_;
};

TEST_P(RoomSeatsWindow, ThreePeopleStartWithoutAComputerAndAComputerSeatIsSaidNotRanked) {
  NewPlayerToMainMenu("Ann");
  PreMpGameCC* room = Screens()->GetPreMpGameCC();
  ASSERT_TRUE(ConnectWindowAndBareRooms(room, {&bob_, &cid_}, true, "Ann", {"Bob", "Cid"},
                                        MP_GAME_TYPE_COMPETITIVE));
  ASSERT_TRUE(FramesUntil([&] {
    return Current() == PRE_MP_GAME_SCREEN_ID && room->Control(R::CompPlayers)->shown && bob_.vars_received > 0 &&
           cid_.vars_received > 0;
  })) << "the room's settings did not reach both guests";
  MWinButton* choice = room->Control(R::CompPlayers);
  MWinButton* note = room->Control(R::NotRanked);
  EXPECT_EQ(choice->ChoiceGetSel(), 0) << "a room of three people started with a computer seat";
  EXPECT_STREQ(PreMpGameCompPlayersEntryText(3, choice->ChoiceGetSel()), "0");
  EXPECT_EQ(bob_.Vars(3).seats, 3);
  EXPECT_EQ(cid_.Vars(3).seats, 3);
  EXPECT_FALSE(note->shown);
  Shot("three_people");
  // The host gives the fourth seat to a computer: shared, and said beside Start.
  const int before = bob_.vars_received;
  Choose(choice, 1);
  ASSERT_TRUE(FramesUntil([&] {
    return bob_.vars_received > before && bob_.Vars(3).seats == 4 && cid_.Vars(3).seats == 4;
  })) << "the computer seat did not reach both guests";
  EXPECT_TRUE(note->shown);
  EXPECT_STREQ(note->GetTextP(), "A game with a computer seat is not ranked.");
  Shot("computer_seat");
  // Back to three people: nothing to say.
  Choose(choice, 0);
  ASSERT_TRUE(FramesUntil([&] { return bob_.Vars(3).seats == 3 && cid_.Vars(3).seats == 3 && !note->shown; }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoomSeatsWindow,
                         ::testing::Values(std::make_pair(1280, 800), std::make_pair(1920, 1080)));

}  // namespace
