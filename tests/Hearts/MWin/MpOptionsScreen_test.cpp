// The network options page as the game registers it: on its own screen and
// hosted in the options screen's Network category, bound to the player's
// network options, with the port rule and the lobby's re-login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameUser.h"
#include "HeartsMenusTest.h"
#include "MWinWindow.h"
#include "MpOptionsCC.h"
#include "MpScreens.h"
#include "OptionsCC.h"
#include "Resolution.h"
#include "UserInfo.h"

namespace {

typedef MpOptionsCollectionController C;

class MpOptionsScreen : public HeartsMenusTest {
 protected:
  void SetUp() override {
    HeartsMenusTest::SetUp();
    saved_sounds_ = resolution.sounds_on;
    resolution.sounds_on = 1;
    page_ = screens_->GetMpScreens()->GetOptionsCC();
    ASSERT_NE(page_, nullptr);
    mp_ = &GameUserGetOptions(game_.GetUser())->mp;
  }
  void TearDown() override {
    resolution.sounds_on = saved_sounds_;
    *screens_->GetMpScreens()->GetLobbyLink() = MpScreensLobbyLink();
    HeartsMenusTest::TearDown();
  }
  void TypePort(const char* text) {
    MWinButton* port = page_->Control(C::Port);
    ASSERT_NE(port, nullptr);
    port->TextEditSetText(text);
    MWinButtonCallbackInfo info{};
    info.text_edit_key = 1;
    EXPECT_EQ(page_->ButtonsCallback(port, &info), 1);
  }
  std::string Text(int control) { return page_->Control(control)->GetTextP(); }

  EngUInt8 saved_sounds_ = 1;
  MpOptionsCC* page_ = nullptr;
  MpOptions* mp_ = nullptr;
};

TEST_F(MpOptionsScreen, ANewPlayersDefaultsShowAndTheChoicesWriteTheRecord) {
  screens_->GotoScreen(MP_OPTIONS_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), MP_OPTIONS_SCREEN_ID);
  EXPECT_EQ(mp_->port, 43410);
  EXPECT_STREQ(page_->Control(C::Port)->TextEditGetText(), "43410");
  EXPECT_EQ(Text(C::PortsText2), "43410 and 43411.");
  const struct {
    int control;
    int sel;
  } shown[] = {{C::ShowOnline, 1}, {C::ShowOffline, 1}, {C::ShowNumOnline, 1}, {C::Sounds, 1},
               {C::ChatSounds, 1}, {C::PortsClose, 0}};
  for (const auto& s : shown) EXPECT_EQ(page_->Control(s.control)->ChoiceGetSel(), s.sel) << s.control;
  for (int hidden : {C::AutoLogin, C::AutoLoginInfo, C::AutoLoginText, C::Div1})
    EXPECT_FALSE(page_->Control(hidden)->shown) << hidden;
  EXPECT_TRUE(page_->Control(C::Sounds)->IsEnabled());

  page_->Control(C::Sounds)->ChoiceSetSel(2, 1);
  page_->Control(C::PortsClose)->ChoiceSetSel(1, 1);
  page_->Control(C::ShowOffline)->ChoiceSetSel(0, 1);
  EXPECT_EQ(mp_->connection_sounds, 2);
  EXPECT_EQ(mp_->close_ports_on_exit, 1);
  EXPECT_EQ(mp_->show_going_offline, 0);

  EXPECT_EQ(page_->ButtonsCallback(page_->Control(C::ShowInfo), nullptr), 1);
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(),
               "These options control what is shown in the network games indicator box when you are logged in to "
               "the network games system.");
  mwin_->PopupTurnOffAndCallOkCB();

  EXPECT_EQ(page_->ButtonsCallback(page_->GetMainWin()->GetHideButton(), nullptr), 1);
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
}

TEST_F(MpOptionsScreen, TypedPortsAreMendedAndShownWithTheNextOne) {
  screens_->GotoScreen(MP_OPTIONS_SCREEN_ID, nullptr);
  const struct {
    const char* typed;
    EngUInt16 port;
    const char* line;
  } cases[] = {{"80", 1024, "1024 and 1025."},       {"70000", 65535, "65535 and 65536."},
               {"2994", 2996, "2996 and 2997."},     {"2993", 2993, "2993 and 2994."},
               {"", 1024, "1024 and 1025."},         {"abc", 1024, "1024 and 1025."}};
  for (const auto& c : cases) {
    TypePort(c.typed);
    EXPECT_EQ(mp_->port, c.port) << c.typed;
    EXPECT_EQ(Text(C::PortsText2), c.line) << c.typed;
  }
}

TEST_F(MpOptionsScreen, APortChangeLogsOutHandsThePortOverAndLogsInAgain) {
  struct Lobby {
    char logged_in = 1;
    std::vector<std::string> calls;
  } lobby;
  MpScreensLobbyLink* link = screens_->GetMpScreens()->GetLobbyLink();
  // The game's own hooks are replaced by the test's lobby as a whole.
  *link = MpScreensLobbyLink();
  link->context = &lobby;
  link->exists = [](void*) -> char { return 1; };
  link->is_logged_in = [](void* c) -> char { return static_cast<Lobby*>(c)->logged_in; };
  link->logout = [](void* c) { static_cast<Lobby*>(c)->calls.push_back("logout"); };
  link->login = [](void* c) { static_cast<Lobby*>(c)->calls.push_back("login"); };
  link->port_changed = [](EngUInt16 p, void* c) {
    static_cast<Lobby*>(c)->calls.push_back("port " + std::to_string(p));
  };
  link->options_done = [](void* c) { static_cast<Lobby*>(c)->calls.push_back("done"); };
  screens_->GotoScreen(MP_OPTIONS_SCREEN_ID, nullptr);
  TypePort("5000");
  EXPECT_EQ(lobby.calls, (std::vector<std::string>{"logout", "port 5000", "login"}));
  lobby.calls.clear();
  lobby.logged_in = 0;
  TypePort("6000");
  EXPECT_EQ(lobby.calls, (std::vector<std::string>{"logout", "port 6000"}));
  lobby.calls.clear();
  // With a lobby connection Back leaves through it.
  page_->ButtonsCallback(page_->GetMainWin()->GetHideButton(), nullptr);
  EXPECT_EQ(lobby.calls, (std::vector<std::string>{"done"}));
}

TEST_F(MpOptionsScreen, HostedInTheOptionsScreensNetworkCategory) {
  resolution.sounds_on = 0;
  GameUserGetOptions(game_.GetUser())->options_category = OPTIONS_NETWORK;
  screens_->GotoScreen(OPTIONS_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), OPTIONS_SCREEN_ID);
  ASSERT_NE(page_->Control(C::Port), nullptr);
  EXPECT_EQ(page_->GetMainWin(), nullptr) << "the controls live in the options window";
  EXPECT_EQ(page_->Control(C::Port)->GetWindow(), OptionsCCGet()->GetMainWin());
  EXPECT_STREQ(page_->Control(C::Port)->TextEditGetText(), "43410");
  // With sound off the connection sounds show their value but are disabled.
  EXPECT_EQ(page_->Control(C::Sounds)->ChoiceGetSel(), 1);
  EXPECT_FALSE(page_->Control(C::Sounds)->IsEnabled());
  // Info popups leave the options screen where it is.
  EXPECT_EQ(OptionsCCGet()->ButtonsCallback(page_->Control(C::PortInfo), nullptr), 1);
  EXPECT_TRUE(mwin_->PopupIsOn());
  mwin_->PopupTurnOffAndCallOkCB();
  EXPECT_EQ(screens_->GetCurrentScreen(), OPTIONS_SCREEN_ID);
}

}  // namespace
