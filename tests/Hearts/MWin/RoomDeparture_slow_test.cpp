// The pre-game room in the game's window after a guest left: the guest is a
// bare room on 127.0.0.1 in this process. Its chat line and the room's
// "has left." line are drawn under the window's title bar, clear of its Exit
// button, and the departed guest keeps a faded row in the players table
// with the status line saying why nobody can start. The screenshot is
// saved as build/screenshots/room_player_left.png.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Game.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpBase.h"
#include "MpChat.h"
#include "PreMpGameScreen.h"
#include "RoomTestPeer.h"

namespace {

typedef PreMpGameCollectionController R;

class RoomDepartureWindow : public HeartsProgramWindow {
 protected:
  // Frames (drawn now and then) with the guest's room ticked, until the
  // condition holds or a minute of real time has passed.
  bool FramesUntil(const std::function<bool()>& condition) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > 60) return false;
      Frame(n % 20 == 0);
      guest_.room.TickExternal();
      guest_.room.OnTickCB();
    }
  }
  std::string Status() { return Room()->Control(R::Status)->GetTextP(); }
  PreMpGameCC* Room() { return Screens()->GetPreMpGameCC(); }
  void TearDown() override {
    guest_.room.Exit();
    HeartsProgramWindow::TearDown();
  }
  BareRoom guest_;
};

TEST_F(RoomDepartureWindow, ALeftGuestStaysFadedAndTheChatClearsTheTitleBar) {
  NewPlayerToMainMenu("Hostess");
  if (!MpBaseHasBeenInitialised()) {
    ASSERT_TRUE(MpBaseInit(0));
  }
  ASSERT_TRUE(ConnectWindowAndBareRoom(Room(), &guest_, true, "Hostess", "Guestly"));
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; })) << "the room screen";
  ASSERT_TRUE(FramesUntil([&] { return Room()->Control(R::Start)->IsEnabled(); })) << Status();
  ASSERT_TRUE(guest_.room.SendChatTextCB("hello from the guest"));
  MpChat* chat = Room()->GetChat();
  ASSERT_TRUE(FramesUntil([&] { return chat->GetNumLines() >= 1; })) << "the guest's line";
  guest_.room.LocalPlayerLeft(MP_PG_LEFT_NO_PENALTY, 0, nullptr, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return Status() == "A player has left."; })) << Status();
  EXPECT_STREQ(Room()->FillPlayersCell(1, 1), "Guestly");
  EXPECT_FALSE(Room()->Control(R::Start)->IsEnabled());
  // Every chat line lies below the title bar, where the Exit button is.
  MWinButton* exit = Room()->GetMainWin()->GetHideButton();
  ASSERT_NE(exit, nullptr);
  Dimension at_exit;
  exit->GetOrigArea(&at_exit);
  Dimension win;
  Room()->GetMainWin()->GetOrigArea(&win);
  for (int i = 0; i < chat->GetNumLines(); i++) EXPECT_GE(chat->GetLine(i)->y, win.y) << i;
  EXPECT_LT(win.y + at_exit.y + at_exit.height, chat->GetLine(0)->y + 1) << "the first line is clear of Exit";
  Shot("room_player_left.png");
}

}  // namespace
