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

// Works the network options page from both ends: a test selects, types or presses on the controls
// and reads the player's record, the page's texts and the current screen, or changes the record
// and reopens the page. The fixture finds the page controller and the player's network options
// once, in SetUp, and the tests share them. GotoScreen comes before any control is touched,
// because the same page can sit on its own screen or inside the options screen. The re-login test
// replaces the lobby link with a recorder and checks the order of its calls.
typedef MpOptionsCollectionController C;

class MpOptionsScreen : public HeartsMenusTest {
 protected:
  void SetUp() override {
    HeartsMenusTest::SetUp();
    // The sound switch is a global that outlives the fixture, so its value is kept for TearDown.
    // It is set to 1 because the tests on the page's own screen expect the connection sounds to be
    // enabled.
    saved_sounds_ = resolution.sounds_on;
    resolution.sounds_on = 1;
    page_ = screens_->GetMpScreens()->GetOptionsCC();
    ASSERT_NE(page_, nullptr);
    // A pointer into the player's options, not a copy: what the page writes is seen here at once,
    // and a test can change the record without the page knowing.
    mp_ = &GameUserGetOptions(game_.GetUser())->mp;
  }
  // The lobby link is emptied before the base class tears down. The re-login test leaves a context
  // pointing to a local of its body, which no longer exists by now, so no hook may run with it.
  void TearDown() override {
    resolution.sounds_on = saved_sounds_;
    *screens_->GetMpScreens()->GetLobbyLink() = MpScreensLobbyLink();
    HeartsMenusTest::TearDown();
  }
  // Stands in for a finished edit: the text is put into the control, then the page's callback gets
  // it with text_edit_key set, and must answer 1 for handled. The port rule and the lobby calls
  // are checked after this.
  void TypePort(const char* text) {
    MWinButton* port = page_->Control(C::Port);
    ASSERT_NE(port, nullptr);
    port->TextEditSetText(text);
    MWinButtonCallbackInfo info{};
    info.text_edit_key = 1;
    EXPECT_EQ(page_->ButtonsCallback(port, &info), 1);
  }
  // A null text becomes "", as a std::string must not be built from a null pointer.
  std::string Text(int control) {
    const char* text = page_->Control(control)->GetTextP();
    return text ? text : "";
  }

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

  // Each choice moves away from the value shown above (1 to 2, 0 to 1, 1 to 0), so the checks
  // below can only pass if the selection itself wrote the record. The page is not left in between.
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

// A typed port the rule refuses leaves the stored one, and the form says why
// under the ports line; the next port taken clears the reason.
TEST_F(MpOptionsScreen, TypedPortsTheRuleRefusesAreToldAndTheStoredPortStays) {
  screens_->GotoScreen(MP_OPTIONS_SCREEN_ID, nullptr);
  EXPECT_FALSE(page_->Control(C::PortRefused)->shown);
  // The rows depend on their order: port is the number stored after the row, not the one typed.
  // 5000 is taken, the three refused ports leave it at 5000, and 65534 is taken because its next
  // port, 65535, still exists.
  const struct {
    const char* typed;
    EngUInt16 port;
    const char* line;
    const char* refused;
  } cases[] = {{"5000", 5000, "5000 and 5001.", ""},
               {"65535", 5000, "5000 and 5001.", "65535 cannot be used: the game also uses the next port, and 65535 is the last."},
               {"2993", 5000, "5000 and 5001.", "2993 cannot be used: the game also uses 2994, and 2994 and 2995 are the lobby's."},
               {"80", 5000, "5000 and 5001.", "80 cannot be used: the ports below 1024 are the system's."},
               {"65534", 65534, "65534 and 65535.", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TypePort(c.typed);
    EXPECT_EQ(mp_->port, c.port);
    EXPECT_STREQ(page_->Control(C::Port)->TextEditGetText(), std::to_string(c.port).c_str());
    EXPECT_EQ(Text(C::PortsText2), c.line);
    EXPECT_EQ(Text(C::PortRefused), c.refused);
    // An empty expected reason also means the control is hidden, not just blank.
    EXPECT_EQ(page_->Control(C::PortRefused)->shown, c.refused[0] != 0);
  }
  // A port an earlier version took is told as the page opens.
  mp_->port = 65535;
  // The record was changed directly, so the page is left and entered again to make it write its
  // texts afresh. 65535 has no next port, hence "alone" instead of a pair.
  screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  screens_->GotoScreen(MP_OPTIONS_SCREEN_ID, nullptr);
  EXPECT_EQ(Text(C::PortsText2), "65535 alone.");
  EXPECT_EQ(Text(C::PortRefused), "65535 cannot be used: the game also uses the next port, and 65535 is the last.");
}

TEST_F(MpOptionsScreen, APortChangeLogsOutHandsThePortOverAndLogsInAgain) {
  // Records the hook calls in one list, so comparing it checks the order as well as which hooks
  // ran. It must outlive every call made through the link, which holds its address as context.
  struct Lobby {
    char logged_in = 1;
    std::vector<std::string> calls;
  } lobby;
  MpScreensLobbyLink* link = screens_->GetMpScreens()->GetLobbyLink();
  // The game's own hooks are replaced by the test's lobby as a whole.
  *link = MpScreensLobbyLink();
  link->context = &lobby;
  // The lambdas capture nothing; they reach the recorder only through the context pointer each
  // hook is given.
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
  // With no login to restore, logout still runs before the port is handed over, but no login
  // follows.
  lobby.logged_in = 0;
  TypePort("6000");
  EXPECT_EQ(lobby.calls, (std::vector<std::string>{"logout", "port 6000"}));
  lobby.calls.clear();
  // With a lobby connection Back leaves through it.
  page_->ButtonsCallback(page_->GetMainWin()->GetHideButton(), nullptr);
  EXPECT_EQ(lobby.calls, (std::vector<std::string>{"done"}));
}

TEST_F(MpOptionsScreen, HostedInTheOptionsScreensNetworkCategory) {
  // Both the switch and the category are set before the screen opens: the category selects the
  // page it shows, and the sounds control is expected to be disabled from the start.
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
