// The forms of the real program in a window, filled with the pointer and the
// keys through the platform's event handling, as a player does: a click on
// another field after typing moves the cursor there and keeps what was
// typed, a field's check never puts a notice up that would take the keys
// typed next, Return goes on to the next field until the form can be sent
// and then sends it, and a paste longer than the room left inserts what
// fits. The registration, sign-in, direct join and network options forms;
// each is saved as a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AccLoginCC.h"
#include "AccRegCC.h"
#include "Account.h"
#include "AccountRequests.h"
#include "AccountScreens.h"
#include "Country.h"
#include "DirectClientCC.h"
#include "EngPersistentStorage.h"
#include "EngSDL_MAC.h"
#include "EngTestWebService.h"
#include "Game.h"
#include "GameUser.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "MpOptionsCC.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "RoomTestPeer.h"
#include "OptionsCC.h"
#include "UserInfo.h"
#include "EngWindow.h"
#include "Various.h"

namespace {

class FormsWalk : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                        "\",\"KeychainStore\":\"file\"}"));
    EngKeychainForgetStore_MAC();
    // Every frame drawn, also the ones a blocking request draws itself,
    // records the notice it shows.
    UseClockPlatform();
    HeartsProgramWindow::SetUp();
    on_swap_ = [this] {
      MWin* mwin = game_ ? game_->GetMWin() : nullptr;
      if (!mwin || !mwin->PopupIsOn() || !mwin->PopupGetState()->msg) return;
      const std::string text = mwin->PopupGetState()->msg->GetTextP();
      if (notices_.empty() || notices_.back() != text) notices_.push_back(text);
    };
  }
  void TearDown() override {
    HeartsProgramWindow::TearDown();
    settings_.reset();
    service_.reset();
  }
  MWin* Win() { return game_->GetMWin(); }
  MWinButton* Reg(const char* id) { return Button("AccReg", id); }
  MWinButton* Login(const char* id) { return Button("AccLogin", id); }
  // The account "Ann" (password "secret1") registered, and its sign-in form
  // opened from the players' screen with the cursor in the empty name.
  void OpenSignInOfAnn() {
    char in_use = 0;
    ASSERT_TRUE(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, "Ann", "secret1", nullptr, nullptr, "ann@example.test",
                                        "GB", &in_use, nullptr, 0));
    Frames(3);
    Press("Users", "New");
    Press("AccNewSel", "Login");
    ASSERT_EQ(Current(), ACC_LOGIN_SCREEN_ID);
    Frames(2);
    Editing(Login("NameOrEmail"), "");
  }
  // The control has the cursor and holds the text.
  void Editing(MWinButton* b, const char* text) {
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->TextEditIsTextBeingEdited()) << b->GetID();
    EXPECT_STREQ(b->TextEditGetText(), text) << b->GetID();
    EXPECT_FALSE(Win()->PopupIsOn()) << b->GetID() << ": " << MWinTestPopupText();
  }
  // Ctrl+V as a player presses it: Ctrl held, V, Ctrl let go.
  void Paste() {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(EngSDLGetWindow(eng_main_window));
    e.key.keysym.sym = SDLK_LCTRL;
    e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    e.key.keysym.mod = KMOD_LCTRL;
    EngSDLHandleEvent(&e);
    Key(SDLK_v, KMOD_LCTRL);
    e.type = SDL_KEYUP;
    e.key.keysym.mod = KMOD_NONE;
    EngSDLHandleEvent(&e);
    Frame(false);
  }
  std::string MWinTestPopupText() {
    return Win()->PopupIsOn() && Win()->PopupGetState()->msg ? Win()->PopupGetState()->msg->GetTextP() : "";
  }

  std::vector<std::string> notices_;
  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;
};

TEST_F(FormsWalk, RegistrationTakesEveryClickAndKeyAndReturnSendsIt) {
  Frames(3);
  Press("Users", "New");
  Press("AccNewSel", "Create");
  ASSERT_EQ(Current(), ACC_REG_SCREEN_ID);
  Frames(2);
  AccRegCC* reg = Screens()->GetAccountScreens()->GetRegistration();
  Editing(Reg("Email"), "");
  // Leaving the e-mail by a click on the user name (enabled by what was
  // typed): the cursor goes there and takes the next keys; the address's
  // fault is said on the form.
  Type("tess@");
  Press("AccReg", "UserName");
  Editing(Reg("UserName"), "");
  EXPECT_STREQ(reg->GetCheckInfo(), "The email entered is not valid.");
  Type("Tess");
  // Back into the e-mail, to its end: the address mended.
  Press("AccReg", "Email");
  Editing(Reg("Email"), "tess@");
  Type("example.test");
  Press("AccReg", "Password");
  Editing(Reg("Password"), "");
  EXPECT_STREQ(reg->GetCheckInfo(), "");
  Type("secret1");
  Frames(2);
  Shot("forms_01_registration_typed.png");
  // After the password, a click on the country opens its list.
  Press("AccReg", "Country");
  EXPECT_TRUE(Reg("Country")->IsListOpen()) << "the click on the country was lost";
  Shot("forms_02_registration_country.png");
  // The country chosen from the list as the test chooses it elsewhere.
  MWinButton* country = Reg("Country");
  country->ListClose(0, 0);
  country->ListSetPos(CountryGetCountryNumFromCode("NZ", 1), 0);
  country->ListOpen();
  country->ListClose(1, 1);
  Frames(2);
  EXPECT_STREQ(Reg("Email")->TextEditGetText(), "tess@example.test");
  EXPECT_STREQ(Reg("UserName")->TextEditGetText(), "Tess");
  EXPECT_STREQ(Reg("Password")->TextEditGetText(), "secret1");
  // Return in the password sends the form.
  Press("AccReg", "Password");
  Editing(Reg("Password"), "secret1");
  Key(SDLK_RETURN);
  Frames(4);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  ASSERT_TRUE(game_->GetAccount(1)->IsSetup());
  EXPECT_STREQ(game_->GetAccount(1)->GetUserName(), "Tess");
  EXPECT_STREQ(game_->GetAccount(1)->GetCountryCode(), "NZ");
  // No field's check put up a notice; the registration ends with the word
  // of the activation mail.
  for (const std::string& n : notices_) {
    EXPECT_EQ(n.find("Checking"), std::string::npos) << n;
  }
  EXPECT_EQ(MWinTestPopupText().rfind("An email has been sent to you", 0), 0u) << MWinTestPopupText();
  Shot("forms_03_registration_activation_mail.png");
  Key(SDLK_RETURN);
  Frames(2);
  EXPECT_FALSE(Win()->PopupIsOn());
}

// A paste longer than the room left in a field inserts what fits.
TEST_F(FormsWalk, APasteLongerThanTheRoomLeftInsertsWhatFits) {
  Frames(3);
  Press("Users", "New");
  Press("AccNewSel", "Create");
  Frames(2);
  Type("ann@example.test");
  Key(SDLK_RETURN);
  Editing(Reg("UserName"), "");
  Type("Ann");
  ASSERT_TRUE(VariousCopyClipboardFromString(" Bartholomew Ximenes Long"));
  Paste();
  Editing(Reg("UserName"), "Ann Bartholomew Xim");  // 19 characters: the field's room
  // A full field takes nothing more.
  Paste();
  Editing(Reg("UserName"), "Ann Bartholomew Xim");
}

// The sign-in form offers nothing of an earlier attempt, opens with the
// cursor in the name, goes on to the password with a click or Return, and
// signs in with Return.
TEST_F(FormsWalk, SignInOpensEmptyWithTheCursorInTheNameAndReturnSignsIn) {
  ASSERT_NO_FATAL_FAILURE(OpenSignInOfAnn());
  // Another account's attempt that fails.
  Type("Bob");
  Press("AccLogin", "Password");
  Editing(Login("Password"), "");
  Type("wrongpw1");
  Key(SDLK_RETURN);
  Frames(3);
  EXPECT_EQ(MWinTestPopupText(), "The name or password entered was not correct.");
  Key(SDLK_RETURN);
  Frames(2);
  ASSERT_FALSE(Win()->PopupIsOn());
  PressBack(Login("Login")->GetWindow());
  ASSERT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID);
  Press("AccNewSel", "Login");
  Frames(2);
  Editing(Login("NameOrEmail"), "");
  EXPECT_STREQ(Login("Password")->TextEditGetText(), "");
  Shot("forms_04_sign_in_again.png");
  Type("Ann");
  Key(SDLK_RETURN);
  Editing(Login("Password"), "");
  Type("secret1");
  Key(SDLK_RETURN);
  Frames(4);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_STREQ(game_->GetAccount(1)->GetUserName(), "Ann");
}

// A search that reaches a room that has started (a host and its guest of a
// game of two, on this machine) is told that no more players can join, on
// the screen, and searches no more.
TEST_F(FormsWalk, ADirectJoinToAFullRoomIsToldSo) {
  NewPlayerToMainMenu("Ann");
  MpBaseInit(0);
  BareRoom host_room, guest_room;
  EngUInt16 port = 0;
  {
    MpDirectGame host, guest;
    ASSERT_TRUE(host.Host(0, 2, "Hal", 1));
    port = host.GetPort();
    ASSERT_TRUE(guest.Join("127.0.0.1", port, "Bob", 2));
    ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && host.IsReady() && guest.IsReady(); }));
    MpSystemConnectedGame host_record, guest_record;
    ASSERT_TRUE(host.MakeRecord(&host_record));
    ASSERT_TRUE(guest.MakeRecord(&guest_record));
    ASSERT_TRUE(host_room.room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &host_record, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(guest_room.room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &guest_record, nullptr, nullptr, 0, 0));
  }
  Screens()->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
  Frames(3);
  if (Win()->PopupIsOn()) Win()->PopupTurnOff();
  DirectClientCC* client = Screens()->GetMpScreens()->GetDirectClientCC();
  typedef DirectClientCollectionController D;
  PressButton(client->Control(D::Ip));
  Type("127.0.0.1");
  PressButton(client->Control(D::Port));
  Type(std::to_string(port).c_str());
  Key(SDLK_RETURN);
  ASSERT_TRUE(MpTestEventually([&] {
    host_room.room.TickExternal();
    guest_room.room.TickExternal();
    Frame(false);
    return Win()->PopupIsOn() != 0;
  }));
  EXPECT_EQ(MWinTestPopupText(), "No more players can join this game.");
  EXPECT_STREQ(client->Control(D::Status)->GetTextP(), "No more players can join this game.");
  EXPECT_FALSE(client->IsSearching());
  Shot("forms_08_direct_join_full.png");
  client->ExitDirectClientCC();
}

// Tab from the name goes to the password (the field the player fills next,
// enabled by the name just typed), not past it to "Forgot?": the password
// typed then is kept, and Return signs in.
TEST_F(FormsWalk, TabGoesFromTheNameToThePasswordAndReturnSignsIn) {
  ASSERT_NO_FATAL_FAILURE(OpenSignInOfAnn());
  Type("Ann");
  Key(SDLK_TAB);
  Editing(Login("Password"), "");
  Type("secret1");
  Frames(2);
  Shot("forms_sign_in_tab.png");
  EXPECT_STREQ(Login("Password")->TextEditGetText(), "secret1");
  Key(SDLK_RETURN);
  Frames(4);
  ASSERT_EQ(Current(), MAIN_SCREEN_ID);
  EXPECT_STREQ(game_->GetAccount(1)->GetUserName(), "Ann");
}

// The direct join form: the address typed, a click on the port keeps it, and
// Return searches; the network options: a port typed, then a click on a
// choice takes the port and makes the choice.
TEST_F(FormsWalk, DirectJoinAndNetworkOptionsTakeTheClickAfterTypingAndReturn) {
  NewPlayerToMainMenu("Ann");
  MpOptions* mp = &GameUserGetOptions(game_->GetUser())->mp;
  Screens()->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
  Frames(3);
  if (Win()->PopupIsOn()) Win()->PopupTurnOff();
  DirectClientCC* client = Screens()->GetMpScreens()->GetDirectClientCC();
  typedef DirectClientCollectionController D;
  PressButton(client->Control(D::Ip));
  Editing(client->Control(D::Ip), "");
  Type("127.0.0.1");
  PressButton(client->Control(D::Port));
  Editing(client->Control(D::Port), "");
  EXPECT_STREQ(client->GetList().current_ip, "127.0.0.1");
  Type("4321");
  Shot("forms_05_direct_join.png");
  Key(SDLK_RETURN);
  Frames(3);
  EXPECT_EQ(client->GetList().port, 4321);
  EXPECT_TRUE(client->IsSearching()) << "Return searched";
  Shot("forms_06_direct_join_searching.png");
  client->ExitDirectClientCC();

  Screens()->GotoScreen(MP_OPTIONS_SCREEN_ID, nullptr);
  Frames(3);
  MpOptionsCC* options = Screens()->GetMpScreens()->GetOptionsCC();
  typedef MpOptionsCollectionController O;
  MWinButton* port = options->Control(O::Port);
  PressButton(port);
  ASSERT_TRUE(port->TextEditIsTextBeingEdited());
  // The field's text as it was, the cursor at its end: it is replaced.
  for (int i = 0; i < 6; i++) Key(SDLK_BACKSPACE);
  Type("40000");
  MWinButton* show = options->Control(O::ShowOnline);
  const int before = show->ChoiceGetSel();
  Choose(show, before == 0 ? 1 : 0);
  EXPECT_EQ(mp->port, 40000) << "the port typed before the click";
  EXPECT_NE(show->ChoiceGetSel(), before) << "the click after typing was lost";
  Shot("forms_07_network_options.png");
}

// The network options of the options screen, typed into as a player does:
// a first port whose next port leaves the range (65535) or meets the lobby
// server's ports (2993, whose next is the lobby's 2994) is refused with the
// reason on the form, the stored port and its line unchanged; a port the
// rule takes clears the reason. At 1280 x 800 and 1920 x 1080.
class FormsWalkAtSize : public FormsWalk, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    window_width_ = GetParam().first;
    window_height_ = GetParam().second;
    FormsWalk::SetUp();
  }
  void TypePort(MWinButton* port, const char* text) {
    PressButton(port);
    ASSERT_TRUE(port->TextEditIsTextBeingEdited());
    for (int i = 0; i < 6; i++) Key(SDLK_BACKSPACE);
    Type(text);
    Key(SDLK_RETURN);
    Frames(2);
  }
};

TEST_P(FormsWalkAtSize, NetworkOptionsRefuseAFirstPortWhosePairIsNotFreeAndSayWhy) {
  NewPlayerToMainMenu("Ann");
  MpOptions* mp = &GameUserGetOptions(game_->GetUser())->mp;
  Press("Main", "Options");
  ASSERT_EQ(Current(), OPTIONS_SCREEN_ID);
  MWinButton* type = Screens()->GetOptionsCC()->GetType();
  const Dimension t = *type->GetActualArea();
  float x = t.x;
  for (int i = 0; i < OPTIONS_NETWORK; i++) x += type->ChoiceGetItemWidth(i);
  ClickAt(x + type->ChoiceGetItemWidth(OPTIONS_NETWORK) / 2, t.y + t.height / 2);
  ASSERT_EQ(type->ChoiceGetSel(), OPTIONS_NETWORK);
  MpOptionsCC* page = Screens()->GetMpScreens()->GetOptionsCC();
  typedef MpOptionsCollectionController O;
  const std::string size = std::to_string(window_width_) + "x" + std::to_string(window_height_);
  const struct {
    const char* typed;
    EngUInt16 port;
    const char* refused;
  } cases[] = {
      {"65535", 43410, "65535 cannot be used: the game also uses the next port, and 65535 is the last."},
      {"2993", 43410, "2993 cannot be used: the game also uses 2994, and 2994 and 2995 are the lobby's."},
      {"40000", 40000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TypePort(page->Control(O::Port), c.typed);
    EXPECT_EQ(mp->port, c.port);
    EXPECT_STREQ(page->Control(O::Port)->TextEditGetText(), std::to_string(c.port).c_str());
    EXPECT_EQ(std::string(page->Control(O::PortsText2)->GetTextP()),
              std::to_string(c.port) + " and " + std::to_string(c.port + 1) + ".");
    EXPECT_STREQ(page->GetPortRefusal(), c.refused);
    EXPECT_EQ(page->Control(O::PortRefused)->shown, c.refused[0] != 0);
    if (std::string(c.typed) == "65535") Shot(("forms_network_port_refused_" + size + ".png").c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormsWalkAtSize,
                         ::testing::Values(std::make_pair(1280, 800), std::make_pair(1920, 1080)));

}  // namespace
