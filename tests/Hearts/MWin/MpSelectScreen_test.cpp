// The network game-type screen as the game registers it: the layout with
// competitive and casual games switched off, its information popups, the
// room-name popup with its rules and memory, and Back.
#include <gtest/gtest.h>

#include <string>

#include "HeartsMenusTest.h"
#include "MWinWindow.h"
#include "MainScreen.h"
#include "MpScreens.h"
#include "MpSelectCC.h"
#include "MpSystemSwitches.h"
#include "MpNetTestPeers.h"
#include "GameUser.h"
#include "NetworkGame.h"
#include "UserInfo.h"

namespace {

// Presses the buttons of the network game-type screen through its controller and checks the popup,
// screen or room name that follows. SetUp sets the game switches before it opens the screen, so
// the layout under test is the one they call for. A room name takes three steps: Press opens the
// popup, EnterRoom types and confirms, and Popup tells what came of it. The tests close an open
// popup before they press the next button.
class MpSelectScreen : public HeartsMenusTest {
 protected:
  void SetUp() override {
    HeartsMenusTest::SetUp();
    MpSystemEnableCompetitiveAndCausalGames(0, 1);
    screens_->GotoScreen(EngFourCharID("mpSL"), nullptr);
    ASSERT_EQ(screens_->GetCurrentScreen(), EngFourCharID("mpSL"));
    select_ = static_cast<MpSelectCC*>(screens_->GetMpScreens()->GetSlot(MP_SELECT_SCREEN_ID)->controller);
    ASSERT_NE(select_, nullptr);
  }
  // The button is asserted first because a null one would be passed on to the callback. An ASSERT
  // ends only this helper, not the test that called it.
  void Press(const char* id) {
    MWinButton* b = select_->GetButton(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(select_->ButtonsCallback(b, nullptr), 1) << id;
  }
  // The fixed text for no popup makes a missing one fail as a plain mismatch instead of reading a
  // message that is not there.
  std::string Popup() {
    if (!mwin_->PopupIsOn()) return "(none)";
    return mwin_->PopupGetState()->msg->GetTextP();
  }
  // Types a room name into the open room-name popup and confirms it.
  void EnterRoom(const char* name, const char* offered) {
    ASSERT_EQ(Popup(), "All players must use the same room name.");
    MWinButton* edit = mwin_->PopupGetButton("TEXTEDIT");
    ASSERT_NE(edit, nullptr);
    // What the popup offers is checked before the new name overwrites it.
    EXPECT_STREQ(edit->TextEditGetText(), offered);
    // The order matters: the name goes into the edit in progress, ending the edit confirms it, and
    // the tick lets the popup act on it, so callers can read the outcome straight away.
    edit->TextEditSetCurrentlyBeingEditedText(name);
    edit->TextEditTurnOffEditing(1);
    mwin_->Tick2();
  }
  Dimension Area(const char* id) {
    Dimension d{};
    select_->GetButton(id)->GetOrigArea(&d);
    return d;
  }

  MpSelectCC* select_ = nullptr;
};

TEST_F(MpSelectScreen, WithTheSwitchOffOneOnlineGameAndPrivateAreCentred) {
  EXPECT_STREQ(select_->GetButton("Competitive")->GetTextP(), "Online Game");
  for (const char* hidden : {"Casual", "CasualInfo", "Custom"}) EXPECT_FALSE(select_->GetButton(hidden)->shown) << hidden;
  for (const char* shown : {"Competitive", "CompetitiveInfo", "Private", "PrivateInfo"})
    EXPECT_TRUE(select_->GetButton(shown)->shown) << shown;
  const Dimension online = Area("Competitive"), priv = Area("Private"), info = Area("PrivateInfo");
  // Private starts 20 below the bottom edge of the online button, so the place of the hidden
  // buttons is not left as a gap.
  EXPECT_FLOAT_EQ(priv.y, online.y + online.height + 20);
  EXPECT_FLOAT_EQ(info.y, priv.y);
  EXPECT_FLOAT_EQ(priv.x, online.x);
  // Centred in the window's area under its title bar, which is the middle
  // of the screen.
  const Dimension oinfo = Area("CompetitiveInfo");
  // The button and its info button are centred as a pair: the middle between the left edge of the
  // one and the right edge of the other is 320. The next check does the same from the top of the
  // upper button to the bottom of the lower one.
  EXPECT_NEAR((online.x + oinfo.x + oinfo.width) / 2, 320, 0.5f);
  EXPECT_NEAR((online.y + priv.y + priv.height) / 2, 210, 0.5f);

  Press("CompetitiveInfo");
  EXPECT_EQ(Popup(), "Play an network game online against other players around the world.");
  mwin_->PopupTurnOffAndCallOkCB();
  Press("PrivateInfo");
  EXPECT_EQ(Popup(),
            "Play a private network game online with other players around the world.\n\nA private room name must be "
            "chosen and known by each player in advance.");
  mwin_->PopupTurnOffAndCallOkCB();
}

TEST_F(MpSelectScreen, OpenGamesNeedAConnectedAccount) {
  Press("Competitive");
  EXPECT_EQ(Popup(), "You need a Fernhollow Network Account first.");
  mwin_->PopupTurnOffAndCallOkCB();
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("mpSL"));
}

TEST_F(MpSelectScreen, RoomNamesAreCheckedAndTheAcceptedOneOfferedAgain) {
  Press("Private");
  EnterRoom("My Test Room", "");
  EXPECT_EQ(Popup(), "The name you picked contains a reserved word.");
  mwin_->PopupTurnOffAndCallOkCB();
  // A refused name is not kept, which is why the next popup must again offer an empty text.
  EXPECT_STREQ(select_->GetRoomName(), "");

  Press("Private");
  EnterRoom("", "");
  EXPECT_EQ(Popup(), "You must enter a room name.");
  mwin_->PopupTurnOffAndCallOkCB();

  // An accepted name starts network play of the room: the lobby screen
  // opens; the name is kept for the next visit.
  GameUserGetOptions(game_.GetUser())->mp.port = static_cast<EngUInt16>(MpTestUnusedPort());
  Press("Private");
  EnterRoom("Friday Hearts", "");
  EXPECT_EQ(Popup(), "(none)");
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("mpNW"));
  ASSERT_NE(game_.GetNetworkGame()->GetNetworkControl(1), nullptr);
  // Network play is ended before the name is read, so the name is shown to live in the screen's
  // controller and not in the running network game.
  game_.GetNetworkGame()->RemoveNow();
  EXPECT_STREQ(select_->GetRoomName(), "Friday Hearts");
  screens_->GotoScreen(EngFourCharID("mpSL"), nullptr);
  Press("Private");
  EnterRoom("Friday Hearts", "Friday Hearts");
  mwin_->PopupTurnOffAndCallOkCB();
}

TEST_F(MpSelectScreen, BackReturnsToTheMenu) {
  MWinButton* back = select_->GetMainWin()->GetHideButton();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(select_->ButtonsCallback(back, nullptr), 1);
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
}

}  // namespace
