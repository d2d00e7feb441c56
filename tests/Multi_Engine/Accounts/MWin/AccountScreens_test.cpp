// The account screens on a headless toolkit with the web service running:
// the choice screen's buttons and Back, the sign-in checks and the
// password check's answers, registration (a taken e-mail or name, a photo),
// details mode (photo before country, rename once, e-mail change), and the
// profile's cells and colours.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../AccountsTestService.h"
#include "AccLoginCC.h"
#include "AccProfileCC.h"
#include "AccRegCC.h"
#include "AccSocialCC.h"
#include "AccountFacebook.h"
#include "AccountGoogle.h"
#include "Account.h"
#include "AccountRequests.h"
#include "AccountAvatar.h"
#include "AccountScreens.h"
#include "Country.h"
#include "EngMainClock.h"
#include "EngFile.h"
#include "EngGLTestWindow.h"
#include "EngPictureChooser.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "GetFile.h"
#include "GetFileWin.h"
#include "MWinButton.h"
#include "MWinSeam.h"
#include "MWinWindow.h"
#include "MWinTabPanel.h"
#include "MWinTestRoot.h"
#include "ModuleLayouts.h"
#include "PrefFolder.h"
#include "../ScriptedBrowser.h"
#include "TestStandIns.h"
#include "UserClass.h"

namespace {

const euint kMain = EngFourCharID("MAIN");
const euint kUsers = EngFourCharID("uUSR");
const euint kNewPlayer = EngFourCharID("uNEW");

class AccountScreensTest : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    MakeDirs(Users(""));
    root_.reset(new MWinTestRoot(TestGame()));
    // Notices wait on the engine clock: each reading moves it half a second,
    // and the notice showing meanwhile is recorded.
    EngMainSetTimeSource(NoticeClock, this);
    screens_.reset(new MWinScreens(root_->mwin, 0));
    main_.reset(new TestMainScreenCC(screens_.get()));
    users_.reset(new TestMainScreenCC(screens_.get(), "Users"));
    new_player_.reset(new TestMainScreenCC(screens_.get(), "UserNew"));
    accounts_.reset(new AccountScreens(screens_.get()));
    ASSERT_TRUE(screens_->AddScreen(kMain, main_.get()));
    ASSERT_TRUE(screens_->AddScreen(kUsers, users_.get()));
    ASSERT_TRUE(screens_->AddScreen(kNewPlayer, new_player_.get()));
    ASSERT_TRUE(accounts_->AddScreens());
    // As SetupAllScreens does: each change removes the old screen's collection.
    screens_->GetEngScreens()->RegisterPreChangeCallback(MWinScreens_PreChangingCB);
    screens_->GetEngScreens()->RegisterPostChangeCallback(MWinScreens_PostChangingCB);
    UserClassSetGameUser(TestGame(), &user_, root_->mwin);
    screens_->StartScreen(kMain, -1);
  }
  void TearDown() override {
    screens_->End(0);
    screens_->RemoveAllScreens();
    UserClassSetGameUser(nullptr, nullptr, nullptr);
    accounts_.reset();
    main_.reset();
    users_.reset();
    new_player_.reset();
    screens_.reset();
    root_.reset();
    AccountServiceTest::TearDown();
  }
  static double NoticeClock(void* data) {
    AccountScreensTest* t = static_cast<AccountScreensTest*>(data);
    t->clock_ += 0.5;
    MWin* mwin = t->root_ ? t->root_->mwin : nullptr;
    if (mwin && mwin->PopupIsOn() && mwin->PopupGetState()->msg) {
      const std::string text = mwin->PopupGetState()->msg->GetTextP();
      if (t->notices_.empty() || t->notices_.back() != text) t->notices_.push_back(text);
    }
    return t->clock_;
  }
  euint Current() { return screens_->GetCurrentScreen(); }
  MWinButton* Control(const char* collection, const char* id) {
    return root_->mwin->GetButtonFromIDs(collection, "MainWin", id, 0);
  }
  void Tick(int n = 3) {
    for (int i = 0; i < n; i++) {
      screens_->Tick();
      root_->Tick();
    }
  }
  void Press(MWinButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsEnabled()) << b->GetID();
    root_->MoveTo(b);
    root_->Click();
    Tick();
  }
  void Press(const char* collection, const char* id) { Press(Control(collection, id)); }
  // Edits a text edit's text and confirms it, as Return does.
  void Enter(MWinButton* edit, const char* text) {
    ASSERT_NE(edit, nullptr);
    if (!edit->TextEditIsTextBeingEdited()) edit->TextEditTurnOnEditing(1);
    edit->TextEditSetCurrentlyBeingEditedText(text);
    edit->TextEditTurnOffEditing(1);
    Tick();
  }
  std::string PopupText() {
    return root_->mwin->PopupIsOn() && root_->mwin->PopupGetState()->msg ? root_->mwin->PopupGetState()->msg->GetTextP()
                                                                         : "";
  }
  void Answer(const char* button) {
    ASSERT_TRUE(root_->mwin->PopupIsOn());
    Press(root_->mwin->PopupGetButton(button));
  }
  bool Registered(const char* name, const char* email) {
    char flag = 0;
    return Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email, "GB", &flag, nullptr, 0);
  }
  // The player of a signed-in account, as the sign-in leaves it.
  void SignedInPlayer(const char* name, const char* email) {
    ASSERT_TRUE(Registered(name, email));
    ASSERT_TRUE(user_.CreateNewUser(name, "GB", 0));
    ASSERT_TRUE(user_.GetAccount()->SetupFromNetworkAccount(1, name, nullptr, nullptr, email, "GB", 0));
  }
  std::string Photo(const char* name, int w, int h) {
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3, 150);
    // On the desktop, where the picture chooser opens.
    MakeDirs(home_ / "Desktop");
    const std::string path = home_ / ("Desktop/" + std::string(name));
    EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3));
    return path;
  }
  // Chooses the picture in the registration screen's chooser.
  void ChoosePhoto(const std::string& path) {
    AccRegCC* reg = accounts_->GetRegistration();
    Press("AccReg", "Photo");
    ASSERT_NE(reg->GetChooser(), nullptr);
    GetFileWin* w = reg->GetChooser()->GetWindow();
    w->GetBrowser()->UseDoubleClick(0);
    MWinButton* files = w->GetController()->Control(get_file_layout::Files);
    const std::string name = path.substr(path.rfind('/') + 1);
    int row = -1;
    for (int i = 0; i < files->PanelGetNumEntries(); i++)
      if (name == files->PanelGetStringAtPos(i)) row = i;
    ASSERT_GE(row, 0);
    files->PanelSetPos(row, 2, 2);  // a double click: the chooser closes
    Tick();
    ASSERT_EQ(reg->GetChooser(), nullptr);
  }

  // Points the sign-ins at the providers' stand-ins.
  void ProviderSettings() {
    settings_.reset();
    settings_.reset(new TestSettings(
        settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() + "\",\"KeychainStore\":\"file\"," +
                           "\"FacebookGraphAddress\":\"" + service_->role_base("fbgraph") + "\"," +
                           "\"FacebookWebAddress\":\"" + service_->role_base("fbwww") + "\"," +
                           "\"GoogleAccountsAddress\":\"" + service_->role_base("gacc") + "\"," +
                           "\"GoogleApiAddress\":\"" + service_->role_base("gapi") + "\"}"));
  }
  // Ticks the screen with the browser on page (title for Google's approval)
  // until a player with an account is set up (the game would then show its
  // main screen) or the screen has gone, at most n frames of a second each.
  bool RunSignIn(ScriptedBrowser* b, const std::string& page, const std::string& title, int n = 200) {
    const euint screen = Current();
    for (int i = 0; i < n && Current() == screen; i++) {
      if (user_.IsLoaded() && user_.GetAccount()->IsSetup()) return true;
      if (each_frame_) each_frame_();
      if (b->on) {
        b->url = page;
        b->title = title;
      }
      clock_ += 1;
      EngMainUpdateCurrentTime();
      Tick(1);
    }
    return false;
  }

  double clock_ = 100;
  std::function<void()> each_frame_;  // RunSignIn's, before each frame
  std::vector<std::string> notices_;
  std::unique_ptr<MWinTestRoot> root_;
  std::unique_ptr<MWinScreens> screens_;
  std::unique_ptr<TestMainScreenCC> main_, users_, new_player_;
  std::unique_ptr<AccountScreens> accounts_;
  UserClass user_{TestGame(), "Hearts", 0, USER_FILE_ENCRYPTED};
};

TEST_F(AccountScreensTest, ChoiceScreenButtonsAndBack) {
  static char empty[1] = {0};
  static char ann[] = "Ann";
  const char* actions[] = {"Create", "Login", "LoginFacebook", "LoginGoogle", "CreateLocal"};
  screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, empty);
  for (const char* id : actions) EXPECT_TRUE(Control("AccNewSel", id)->shown) << id;
  Press("AccNewSel", "CreateLocal");
  EXPECT_EQ(Current(), kNewPlayer);

  // The Facebook and Google screens take the player's name along; their
  // Back leads a named player to the players screen.
  ScriptedBrowser* fb_browser = new ScriptedBrowser;
  ScriptedBrowser* google_browser = new ScriptedBrowser;
  accounts_->GetFacebook()->SetFacebook(new Facebook("Accounts", nullptr, 0, fb_browser));
  accounts_->GetGoogle()->SetGoogle(new GPlus("Accounts", nullptr, 0, google_browser));
  for (const char* id : {"LoginFacebook", "LoginGoogle"}) {
    screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, ann);
    EXPECT_FALSE(Control("AccNewSel", "CreateLocal")->shown);
    root_->MoveTo(Control("AccNewSel", id));
    root_->Click();
    screens_->Tick();
    const bool facebook = std::string(id) == "LoginFacebook";
    EXPECT_EQ(Current(), facebook ? ACC_FACEBOOK_SCREEN_ID : ACC_GOOGLE_SCREEN_ID);
    AccSocialCC* screen = facebook ? static_cast<AccSocialCC*>(accounts_->GetFacebook())
                                   : static_cast<AccSocialCC*>(accounts_->GetGoogle());
    EXPECT_STREQ(screen->GetPlayerName(), "Ann");
    // The first frame starts the sign-in, hidden.
    EXPECT_EQ(screen->GetButton("Status")->GetTextP(), std::string(facebook ? "Connecting to Facebook..."
                                                                              : "Connecting to Google..."));
    EXPECT_TRUE((facebook ? fb_browser : google_browser)->on);
    EXPECT_FALSE((facebook ? fb_browser : google_browser)->shown);
    screen->BackCB();
    EXPECT_EQ(Current(), kUsers);
  }

  // Back: a named player goes to the players screen; a new one goes back
  // while a player is loaded, else to the players screen.
  struct Case {
    char* data;
    bool loaded;
    euint from, to;
  } cases[] = {{ann, true, kMain, kUsers}, {empty, true, kMain, kMain}, {empty, false, kMain, kUsers}};
  for (const Case& c : cases) {
    user_.Unload();
    if (c.loaded) {
      ASSERT_TRUE(user_.CreateNewUser("Bea", "FR", 0));
    }
    screens_->GotoScreen(c.from, nullptr);
    screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, c.data);
    Press("AccNewSel", "Back");
    EXPECT_EQ(Current(), c.to) << c.data << " " << c.loaded;
  }
  screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, nullptr);
  EXPECT_STREQ(accounts_->GetChoice()->GetPlayerName(), "") << "kept from the last start";
}

// A provider that cannot be reached: the player is told so at once and is
// back on the screen the sign-in was chosen from.
TEST_F(AccountScreensTest, AnUnreachableProviderIsToldAndTheChoiceComesBack) {
  static char empty[1] = {0};
  ScriptedBrowser* fb_browser = new ScriptedBrowser;
  ScriptedBrowser* google_browser = new ScriptedBrowser;
  accounts_->GetFacebook()->SetFacebook(new Facebook("Accounts", nullptr, 0, fb_browser));
  accounts_->GetGoogle()->SetGoogle(new GPlus("Accounts", nullptr, 0, google_browser));
  for (const char* id : {"LoginFacebook", "LoginGoogle"}) {
    const bool facebook = std::string(id) == "LoginFacebook";
    ScriptedBrowser* b = facebook ? fb_browser : google_browser;
    screens_->GotoScreen(kUsers, nullptr);
    screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, empty);
    Press("AccNewSel", id);
    ASSERT_EQ(Current(), facebook ? ACC_FACEBOOK_SCREEN_ID : ACC_GOOGLE_SCREEN_ID);
    ASSERT_TRUE(b->on);
    b->load_failed = 1;
    // Told at the next poll: well before the time-out.
    const double start = clock_;
    for (int i = 0; i < 200 && Current() != ACC_NEW_SEL_SCREEN_ID; i++) {
      clock_ += 1;
      EngMainUpdateCurrentTime();
      Tick(1);
    }
    EXPECT_EQ(Current(), ACC_NEW_SEL_SCREEN_ID) << id;
    EXPECT_LE(clock_ - start, 3) << id;
    EXPECT_EQ(PopupText(), SignInUnreachableText(facebook ? "Facebook" : "Google")) << id;
    EXPECT_FALSE(b->on);
    root_->mwin->PopupTurnOff();
    b->load_failed = 0;
  }
}

// The sign-in form: nothing of an earlier attempt is offered again, each
// field's own check is said on the form without a notice (which would take
// the keys typed next), and the service checks the password.
TEST_F(AccountScreensTest, SignInChecksItsFieldsOnTheFormAndTheServiceChecksThePassword) {
  ASSERT_TRUE(Registered("Ann", "ann@example.test"));
  static char email[] = "ann@example.test";
  static char bob[] = "Bob";
  AccLoginCC* login = accounts_->GetLogin();
  screens_->GotoScreen(ACC_LOGIN_SCREEN_ID, email);
  EXPECT_STREQ(login->GetNameOrEmail(), "ann@example.test") << "the registration's address";
  // An earlier attempt of another account: its name and password go.
  Enter(Control("AccLogin", "Password"), "secret9");
  screens_->GotoScreen(ACC_LOGIN_SCREEN_ID, bob);
  EXPECT_STREQ(login->GetPlayerName(), "Bob");
  EXPECT_STREQ(login->GetNameOrEmail(), "");
  EXPECT_STREQ(Control("AccLogin", "Password")->TextEditGetText(), "");
  EXPECT_FALSE(Control("AccLogin", "Password")->IsEnabled());

  struct Case {
    const char* name;
    const char* password;
    const char* said;  // "": both checks pass
  } cases[] = {
      {"Ann", "abcd", ""},
      {"Ann Lee", "abcd", ""},
      {"An", "abcd", "Username is too short."},
      {" Ann", "abcd", "Invalid username."},
      {"a@b", "abcd", "The email entered is not valid."},
      {"Ann", "abc", "Password too short."},
      {"Ann", "ab cd", "Invalid password."},
  };
  for (const Case& c : cases) {
    notices_.clear();
    Enter(Control("AccLogin", "NameOrEmail"), c.name);
    Enter(Control("AccLogin", "Password"), c.password);
    EXPECT_EQ(std::string(login->GetCheckInfo()), c.said) << c.name << "/" << c.password;
    EXPECT_TRUE(notices_.empty()) << c.name << "/" << c.password << ": " << notices_.front();
    EXPECT_FALSE(root_->mwin->PopupIsOn());
  }
  // Sign in with a field that fails its check: said on the form, nothing sent.
  Enter(Control("AccLogin", "NameOrEmail"), "An");
  Enter(Control("AccLogin", "Password"), "secret1");
  Press("AccLogin", "Login");
  EXPECT_EQ(std::string(login->GetCheckInfo()), "Username is too short.");
  EXPECT_FALSE(root_->mwin->PopupIsOn());

  // The service's answers: a wrong password is its own popup, no other notice.
  Enter(Control("AccLogin", "NameOrEmail"), "Ann");
  MWinButton* password = Control("AccLogin", "Password");
  Enter(password, "secret2");
  EXPECT_STREQ(login->GetCheckInfo(), "");
  notices_.clear();
  Press("AccLogin", "Login");
  EXPECT_EQ(PopupText(), "The name or password entered was not correct.");
  EXPECT_TRUE(notices_.empty());
  Answer("OK");
  EXPECT_FALSE(user_.IsLoaded());

  Enter(password, "secret1");
  Press("AccLogin", "Login");
  ASSERT_TRUE(user_.IsLoaded());
  EXPECT_STREQ(user_.GetInfo()->name, "Ann");
  EXPECT_TRUE(user_.GetAccount()->IsSetup());
  EXPECT_TRUE(FileExistsAt(Users("Ann.acc")));

  // Back empties the player name.
  screens_->GotoScreen(ACC_LOGIN_SCREEN_ID, bob);
  Press(Control("AccLogin", "Login")->GetWindow()->GetHideButton());
  EXPECT_STREQ(login->GetPlayerName(), "");
}

// The locale of the machine for one test, put back at its end.
struct LocaleForTest {
  explicit LocaleForTest(const char* value) : had(getenv("LC_ALL") != nullptr), saved(had ? getenv("LC_ALL") : "") {
    setenv("LC_ALL", value, 1);
  }
  ~LocaleForTest() { had ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL"); }
  bool had;
  std::string saved;
};

// Registration: each field left is checked on the form (no notice, no
// request); the service's answers come when the form is sent: a taken
// e-mail offers the sign-in, a taken name is refused; the account then takes
// the chosen country and the photo, and the player hears of the activation
// mail.
TEST_F(AccountScreensTest, RegistrationChecksTheFieldsOnTheFormAndTheServiceWhenSent) {
  // A machine whose locale names no country.
  LocaleForTest locale("C.UTF-8");
  ASSERT_TRUE(Registered("Taken", "taken@example.test"));
  static char empty[1] = {0};
  screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, empty);
  Press("AccNewSel", "Create");
  ASSERT_EQ(Current(), ACC_REG_SCREEN_ID);
  EXPECT_STREQ(root_->mwin->GetWindowFromIDs("AccReg", "MainWin", 1)->GetTitleText(),
               "Create a Fernhollow Network Account");
  AccRegCC* reg = accounts_->GetRegistration();
  EXPECT_FALSE(Control("AccReg", "UserName")->IsEnabled());
  EXPECT_FALSE(Control("AccReg", "Create")->IsEnabled());
  EXPECT_FALSE(Control("AccReg", "EmailChange")->shown);
  EXPECT_FALSE(Control("AccReg", "PicShowType")->IsEnabled()) << "no account yet";
  EXPECT_STREQ(Control("AccReg", "Country")->GetTextP(), "Please choose your country.") << "no country chosen";

  // Each field left says what is wrong with it, on the form only.
  struct Field {
    const char* id;
    const char* text;
    const char* said;
  } fields[] = {
      {"Email", "tess@", "The email entered is not valid."},
      {"Email", "taken@example.test", ""},
      {"UserName", "Te", "Username is too short."},
      {"UserName", "Taken", ""},
      {"Password", "abc", "Password too short."},
      {"Password", "ab cd", "Invalid password."},
      {"Password", "secret1", ""},
  };
  for (const Field& f : fields) {
    notices_.clear();
    Enter(Control("AccReg", f.id), f.text);
    EXPECT_EQ(std::string(reg->GetCheckInfo()), f.said) << f.id << " " << f.text;
    EXPECT_TRUE(notices_.empty()) << f.id << " " << f.text << ": " << notices_.front();
    EXPECT_FALSE(root_->mwin->PopupIsOn()) << f.id << " " << f.text;
  }
  EXPECT_TRUE(Control("AccReg", "Create")->IsEnabled());

  // Without a country Create asks for one.
  notices_.clear();
  Press("AccReg", "Create");
  EXPECT_FALSE(user_.IsLoaded());
  ASSERT_FALSE(notices_.empty());
  EXPECT_EQ(notices_.back(), "Please choose your country.");
  root_->mwin->PopupTurnOff();
  MWinButton* country = Control("AccReg", "Country");
  country->ListSetPos(CountryGetCountryNumFromCode("IE", 1), 0);
  country->ListOpen();
  country->ListClose(1, 1);
  Tick();

  // The taken e-mail, said by the service when the form is sent, offers the
  // sign-in with that address.
  Press("AccReg", "Create");
  EXPECT_EQ(PopupText(), "You may have registered already.\nDo you wish to sign-in instead?");
  Answer("OK");
  ASSERT_EQ(Current(), ACC_LOGIN_SCREEN_ID);
  EXPECT_STREQ(accounts_->GetLogin()->GetNameOrEmail(), "taken@example.test");

  // Again with a new address (the other fields are as they were left): the
  // taken name is refused when sent.
  screens_->GotoScreen(ACC_NEW_SEL_SCREEN_ID, empty);
  Press("AccNewSel", "Create");
  Enter(Control("AccReg", "Email"), "new@example.test");
  country = Control("AccReg", "Country");
  country->ListSetPos(CountryGetCountryNumFromCode("IE", 1), 0);
  country->ListOpen();
  country->ListClose(1, 1);
  Tick();
  Press("AccReg", "Create");
  EXPECT_EQ(PopupText(), "That username is already associated with an account.");
  Answer("OK");
  EXPECT_FALSE(user_.IsLoaded());
  Enter(Control("AccReg", "UserName"), "Newcomer");
  ChoosePhoto(Photo("me.png", 400, 300));
  EXPECT_NE(reg->GetPhotoTexture(), nullptr) << "shown before it is sent";
  Press("AccReg", "Create");
  ASSERT_TRUE(user_.IsLoaded());
  EXPECT_STREQ(user_.GetInfo()->name, "Newcomer");
  ASSERT_TRUE(user_.GetAccount()->IsSetup());
  EXPECT_STREQ(user_.GetAccount()->GetCountryCode(), "IE");
  EXPECT_STREQ(user_.GetAccount()->GetAvatarExtension(), "png");
  EXPECT_TRUE(FileExistsAt(Users("Newcomer.png")));
  EXPECT_EQ(State()["avatars"].count("Newcomer.png"), 1u);
  EXPECT_EQ(PopupText().rfind("An email has been sent to you with information of how to verify your account.", 0), 0u)
      << PopupText();
}

TEST_F(AccountScreensTest, DetailsSendThePhotoThenTheCountryAndRenameOnce) {
  SignedInPlayer("Ann", "ann@example.test");
  static char change[] = "_^_Change_#_";
  screens_->GotoScreen(ACC_PROFILE_SCREEN_ID, nullptr);
  screens_->GotoScreen(ACC_REG_SCREEN_ID, change);
  AccRegCC* reg = accounts_->GetRegistration();
  ASSERT_TRUE(reg->IsDetailsMode());
  for (const char* id : {"Email", "UserName", "Password"}) EXPECT_FALSE(Control("AccReg", id)->IsEnabled()) << id;
  EXPECT_STREQ(Control("AccReg", "Create")->GetTextP(), "Update");
  EXPECT_FALSE(Control("AccReg", "Create")->IsEnabled()) << "nothing changed yet";

  // The account's own country again changes nothing; another one enables Update.
  MWinButton* country = Control("AccReg", "Country");
  country->ListSetPos(CountryGetCountryNumFromCode("GB", 1), 1);
  country->ListClose(0, 1);
  reg->UpdateButtons();
  EXPECT_FALSE(Control("AccReg", "Create")->IsEnabled());
  country->ListSetPos(CountryGetCountryNumFromCode("FR", 1), 0);
  reg->UpdateButtons();
  EXPECT_TRUE(Control("AccReg", "Create")->IsEnabled());
  ChoosePhoto(Photo("new.png", 64, 64));
  EXPECT_TRUE(FileExistsAt(Users("Ann.png"))) << "the player's photo changes at once";

  Press("AccReg", "Create");
  EXPECT_EQ(PopupText(), "Your photo has been updated.");
  EXPECT_EQ(State()["accounts"][0]["cc"], "GB") << "the country waits for the message";
  Answer("OK");
  EXPECT_EQ(PopupText(), "Your country has been updated.");
  Answer("OK");
  auto state = State();
  EXPECT_EQ(state["accounts"][0]["cc"], "FR");
  EXPECT_EQ(state["avatars"].count("Ann.png"), 1u);
  EXPECT_STREQ(user_.GetInfo()->country_code, "FR");

  // The e-mail change waits for the old address's confirmation.
  Press("AccReg", "EmailChange");
  Enter(root_->mwin->PopupGetButton("TEXTEDIT"), "ann2@example.test");
  EXPECT_EQ(PopupText().rfind("An email has been sent to your new email address.", 0), 0u) << PopupText();
  Answer("OK");
  EXPECT_EQ(State()["accounts"][0]["pending_em"], "ann2@example.test");

  // Rename: once, then signed out, and back twice.
  Press("AccReg", "UserNameChange");
  Answer("OK");
  Enter(root_->mwin->PopupGetButton("TEXTEDIT"), "Annette");
  EXPECT_EQ(PopupText(), "Your username has been updated.\n\nYou will need to connect again to your account.");
  EXPECT_FALSE(user_.GetAccount()->IsSetup());
  Answer("OK");
  EXPECT_EQ(Current(), kMain);
  EXPECT_EQ(State()["accounts"][0]["un"], "Annette");
}

TEST_F(AccountScreensTest, ProfileCellsDatesShareAndColours) {
  SignedInPlayer("Ann", "ann@example.test");
  screens_->GotoScreen(ACC_PROFILE_SCREEN_ID, nullptr);
  AccProfileCC* profile = accounts_->GetProfile();
  EXPECT_STREQ(profile->FillInfoCB(0, 0), "Name:");
  EXPECT_STREQ(profile->FillInfoCB(2, 1), user_.GetAccount()->GetCountryName());
  EXPECT_TRUE(Control("AccProfile", "Verify")->shown);

  // Verified on the service: Verify goes at once.
  EXPECT_NE(FollowMailLink("activation").find("verified"), std::string::npos);
  Press("AccProfile", "Verify");
  EXPECT_FALSE(Control("AccProfile", "Verify")->shown);
  EXPECT_TRUE(user_.GetAccount()->IsVerified());

  Seed(R"({"ratings":[{"program":"Hearts","game_type":2,"user":"Ann","values":[1510,10,3,2]}],"games":[
      {"user":"Ann","row":["Ann","Bob","Cy","Di","10","45","60","80","2013-03-14 20:00","","2"]},
      {"user":"Ann","row":["Bob","Ann","","","5","9","","","2009-03-14 20:00","","0"]},
      {"user":"Ann","row":["Bob","Cy","Ann","Di","1","2","3","4","2026-03-14 20:00","","0"]}]})");
  Press("AccProfile", "RankingsUpdate");
  EXPECT_STREQ(profile->FillRankingsCB(0, 1), "1510");
  EXPECT_STREQ(profile->FillRankingsCB(3, 0), "Placed:");
  EXPECT_STREQ(profile->FillRankingsCB(3, 1), "5 (50.0%)");
  EXPECT_STREQ(profile->SetupRankingsRetString(12, 48), "12 (25.0%)");
  EXPECT_STREQ(profile->SetupRankingsRetString(0, 0), "0");
  EXPECT_EQ(profile->GetTable("Games")->GetNumRows(), 3);
  EXPECT_EQ(profile->GetTable("Games")->GetNumColumns(), 9);

  struct Date {
    int row;
    bool us;
    const char* shown;
  } dates[] = {{2, true, "3/14/13"}, {2, false, "14/3/13"}, {1, true, "3/14/9"}, {0, true, "3/14"}, {0, false, "14/3"}};
  for (const Date& d : dates) {
    profile->SetDateStyle(2026, d.us);
    EXPECT_STREQ(profile->FillGamesCB(d.row, 0), d.shown);
  }
  EXPECT_STREQ(profile->FillGamesCB(-1, 1), "Player 1");
  EXPECT_EQ(profile->FillGamesCB(-1, 2), nullptr);
  EXPECT_STREQ(profile->FillGamesCB(1, 3), "Ann");
  EXPECT_EQ(profile->FillGamesCB(1, 5), nullptr) << "two players only";
  EXPECT_STREQ(profile->FillGamesCB(2, 8), "80");
  // Newest first; the oldest game: Ann top and own (full), Bob left, Cy in the middle, Di bottom (dim).
  const ColourRGBA* own_top = profile->GetGamesTextColourCB(2, 1);
  const ColourRGBA* left = profile->GetGamesTextColourCB(2, 3);
  const ColourRGBA* bottom = profile->GetGamesTextColourCB(2, 7);
  const ColourRGBA* middle = profile->GetGamesTextColourCB(2, 5);
  EXPECT_FLOAT_EQ(own_top->g, 1);
  EXPECT_FLOAT_EQ(own_top->a, 1);
  EXPECT_FLOAT_EQ(left->a, 0.3f);
  EXPECT_FLOAT_EQ(bottom->g, 0.2824f);
  EXPECT_FLOAT_EQ(bottom->a, 0.5f);
  EXPECT_FLOAT_EQ(middle->g, 0.9255f);
  EXPECT_FLOAT_EQ(middle->a, 0.5f);

  Press("AccProfile", "Disconnect");
  Answer("OK");
  EXPECT_EQ(Current(), kMain);
  EXPECT_FALSE(user_.GetAccount()->IsSetup());
  EXPECT_FALSE(FileExistsAt(Users("Ann.acc")));
}

}  // namespace

namespace {

// An e-mail address that already has an account whose owner verified it:
// the service links the Facebook identity to it and the player signs in as
// that account.
TEST_F(AccountScreensTest, FacebookLinksTheAccountOfItsAddress) {
  ProviderSettings();
  ASSERT_TRUE(Registered("Tess", "t@example.test"));
  std::string code;
  const auto mails = State()["mails"];
  for (const auto& m : mails)
    if (m["kind"] == "activation") code = m["code"];
  ASSERT_NE(service_->Get("/network/verify?c=" + code).find("is verified"), std::string::npos);
  AccountSessionForgetAllInMemory();
  ScriptedBrowser* b = new ScriptedBrowser;
  accounts_->GetFacebook()->SetFacebook(new Facebook("Accounts", nullptr, 0, b));
  static char empty[1] = {0};
  screens_->GotoScreen(ACC_FACEBOOK_SCREEN_ID, empty);
  ASSERT_TRUE(RunSignIn(b, service_->role_base("fbwww") + "/connect/login_success.html#access_token=TOK&expires_in=3600",
                        ""))
      << PopupText();
  const auto accounts = State()["accounts"];
  ASSERT_EQ(accounts.size(), 1u) << "no second account";
  EXPECT_EQ(accounts[0]["service_id"], "F_1000001");
  ASSERT_TRUE(user_.IsLoaded());
  EXPECT_STREQ(user_.GetInfo()->name, "Tess");
  EXPECT_EQ(user_.GetAccount()->GetOptions()->type, ACCOUNT_TYPE_FACEBOOK);
  EXPECT_EQ(accounts_->GetFacebook()->GetState(), 0);
  EXPECT_EQ(accounts_->GetFacebook()->GetFacebook()->GetAccessToken(), nullptr) << "nothing kept after the visit";
}

// A new address registers an account under the Google identity; a taken
// display name gets the first free number. The account takes the machine's
// country, or, where the locale names none (C, C.UTF-8), the one the player
// chooses from the list; the provider's picture becomes its avatar.
TEST_F(AccountScreensTest, GoogleRegistersANewAccountWithANumberedNameCountryAndPicture) {
  ProviderSettings();
  ASSERT_TRUE(Registered("Test User", "x@example.test"));
  ASSERT_TRUE(Registered("Test User 2", "y@example.test"));
  // Two Google identities of the same display name.
  const struct {
    const char* locale;
    const char* chosen;  // from the list; null: no list
    const char* country;
    const char* id;
    const char* email;
    const char* name;
  } rows[] = {{"en_GB.UTF-8", nullptr, "GB", "1234567890123456789", "g@example.test", "Test User 3"},
              {"C.UTF-8", "NZ", "NZ", "9876543210987654321", "h@example.test", "Test User 4"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale);
    LocaleForTest locale(row.locale);
    const std::string profile = std::string(R"({"google_profile":{"id":")") + row.id +
                                R"(","displayName":"Test User","emails":[{"value":")" + row.email +
                                R"(","type":"account"}]}})";
    ASSERT_EQ(service_->Post("/_test/seed", profile), "Y");
    user_.Unload();
    ScriptedBrowser* b = new ScriptedBrowser;
    accounts_->GetGoogle()->SetGoogle(new GPlus("Accounts", nullptr, 0, b));
    bool asked = false;
    each_frame_ = [&] {
      MWin* mwin = root_->mwin;
      if (!mwin->PopupIsOn() || !mwin->PopupGetState()->panel) return;
      asked = true;
      EXPECT_EQ(PopupText(), "Please choose your country.");
      if (row.chosen) mwin->PopupGetState()->panel->PanelSetPos(CountryGetCountryNumFromCode(row.chosen, 1), 0, 0);
      Answer("OK");
    };
    static char empty[1] = {0};
    screens_->GotoScreen(ACC_GOOGLE_SCREEN_ID, empty);
    ASSERT_TRUE(RunSignIn(b, service_->role_base("gacc") + "/o/oauth2/approval?x=1", "Success state=%2Fprofile&code=CODE"))
        << PopupText();
    each_frame_ = nullptr;
    EXPECT_EQ(asked, row.chosen != nullptr);
    const auto state = State();
    const auto& account = state["accounts"].back();
    EXPECT_EQ(account["un"], row.name);
    EXPECT_EQ(account["em"], row.email);
    EXPECT_EQ(account["service_id"], std::string("G_") + row.id);
    EXPECT_EQ(account["has_password"], false);
    EXPECT_EQ(account["cc"], row.country);
    bool avatar = false;
    for (const auto& a : state["avatars"].items()) avatar = avatar || a.key().rfind(std::string(row.name) + ".", 0) == 0;
    EXPECT_TRUE(avatar) << "the provider's picture is the avatar: " << state["avatars"].dump();
    ASSERT_TRUE(user_.IsLoaded());
    EXPECT_STREQ(user_.GetInfo()->name, row.name);
    EXPECT_EQ(user_.GetAccount()->GetOptions()->type, ACCOUNT_TYPE_GOOGLE);
    EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("GpTemp.jpg"), 0)) << "the picture is removed";
  }
}

// A sign-in that fails takes the screen back without an account.
TEST_F(AccountScreensTest, FacebookRefusalGoesBack) {
  ProviderSettings();
  ScriptedBrowser* b = new ScriptedBrowser;
  accounts_->GetFacebook()->SetFacebook(new Facebook("Accounts", nullptr, 0, b));
  static char empty[1] = {0};
  screens_->GotoScreen(ACC_FACEBOOK_SCREEN_ID, empty);
  EXPECT_FALSE(RunSignIn(b, service_->role_base("fbwww") + "/connect/login_success.html?error=access_denied", "", 20));
  EXPECT_EQ(Current(), kUsers) << "no player is loaded";
  EXPECT_TRUE(State()["accounts"].empty());
}

}  // namespace

namespace {

// A picture keeps its shape on the screen whatever the window's shape: a
// square picture in the profile's upright box stays square in a wide window
// (1280 x 720), where layout units are wider than tall.
TEST(AccountScreensPicture, ASquarePictureStaysSquareInAWideWindow) {
  EngProgram* program = nullptr;
  ASSERT_NO_FATAL_FAILURE(TestOpenProgramWindow(&program, 1280, 720, "Picture"));
  TempDir dir;
  const std::string path = dir.path() + "/square.png";
  std::vector<unsigned char> rgb(64 * 64 * 3, 150);
  ASSERT_TRUE(stbi_write_png(path.c_str(), 64, 64, 3, rgb.data(), 64 * 3));
  {
    EngTexture texture("Square");
    ASSERT_TRUE(Account_LoadAvatarTextureToTexture(path.c_str(), 0, &texture));
    MWinTestRoot root;
    MWinButton* box = root.win->AddButton("Pic", MWIN_BT_STATIC, MWIN_TEXBUT_NONE, "", 10, 10, 70, 85);
    AccountScreensAttachPicture(box, &texture);
    const Dimension* a = box->GetActualArea();
    const MWinButtonPicture& p = box->picture_;
    const float w = EngWindowRatioedToPixelsX(a->width - p.border_left - p.border_right);
    const float h = EngWindowRatioedToPixelsY(a->height - p.border_top - p.border_bottom);
    EXPECT_NEAR(w, h, 0.5f) << "drawn " << w << " x " << h << " pixels";
    box->PictureRemoveTextureFromButton();
  }
  TestCloseProgramWindow(&program);
}

}  // namespace
