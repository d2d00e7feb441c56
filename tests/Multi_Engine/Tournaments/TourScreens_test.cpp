// The tournament screens: the list with the account's state, the creation
// form's checks, the league's settings text, the view, and a league created
// through the screens against the web service.
#include "TourScreens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Account.h"
#include "EngMemory.h"
#include "MWinTabPanel.h"
#include "MWinTestRoot.h"
#include "TestStandIns.h"
#include "Tours.h"
#include "WebServiceHome.h"

namespace {

// Drives the tournament screens by pressing named controls and reading the texts, popups and
// current screen that follow. The fixture registers a plain main screen and the tournament screens
// with one manager, and the registrar reaches the shared Tours object through GetTours. Tests
// write texts straight into the edited tournament record, which the creation form and then the
// league screen work on, and set choices through the controls. A screen has to be entered before
// its controls are used, and a popup is closed before the next step is judged.
const euint kMain = EngFourCharID("MAIN");


// The cast has no check, so the context given to the registrar must be a Tours pointer, as it is
// in SetUp.
Tours* GetTours(void* context) { return static_cast<Tours*>(context); }

class TourScreensTest : public WebServiceHomeTest {
 protected:
  // The main screen and the registrar's screens are all added before the manager starts on the
  // main screen, which is also where Back leads from the list.
  void SetUp() override {
    WebServiceHomeTest::SetUp();
    screens_ = new MWinScreens(root_.mwin, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new TestMainScreenCC(screens_);
    screens_->AddScreen(kMain, main_);
    registrar_ = new TourScreens(screens_, GetTours, &tours_);
    ASSERT_TRUE(registrar_->AddScreens());
    screens_->StartScreen(kMain, -1);
  }
  // The manager holds pointers to the controllers, so it is deleted before the registrar and the
  // main screen's controller.
  void TearDown() override {
    delete screens_;
    delete registrar_;
    delete main_;
    WebServiceHomeTest::TearDown();
  }
  // Changes the account only. The tests enter a screen after this call, so that it is shown with
  // the new state.
  void LogIn() { ASSERT_TRUE(account_.SetupFromNetworkAccount(1, "Ann", "", "", "ann@example.test", "GB", 1)); }
  // Calls the controller's callback directly, with no mouse event and no look at whether the
  // button is enabled.
  void Press(TourLayout* cc, const char* id) {
    MWinButton* b = cc->Control(id);
    ASSERT_NE(b, nullptr) << id;
    cc->ButtonsCallback(b, nullptr);
  }
  MWinTabPanel* Table(TourLayout* cc) { return static_cast<MWinTabPanel*>(cc->Control("Existing")); }

  MWinTestRoot root_;
  // The account settings the game makes at its start, before any account.
  const bool account_settings_ = (Account_SetGlobalVariables(1, 1, 0, 1, 4), true);
  // Members are initialised in the order they are declared, so this stays below the settings and
  // above tours_, which takes its address.
  Account account_{TestStandInGame(), "Hearts"};
  Tours tours_{TestStandInGame(), &account_, "Hearts"};
  MWinScreens* screens_ = nullptr;
  TestMainScreenCC* main_ = nullptr;
  TourScreens* registrar_ = nullptr;
};

}  // namespace

TEST_F(TourScreensTest, ListNeedsAnAccountToCreate) {
  screens_->GotoScreen(TOURS_SCREEN_ID, nullptr);
  ToursCC* cc = registrar_->GetToursCC();
  EXPECT_STREQ(cc->Control("LoggedInText")->GetTextP(), "Not logged in.");
  EXPECT_STREQ(cc->Control("Login")->GetTextP(), "Login");
  EXPECT_FALSE(cc->Control("Join")->IsEnabled());
  EXPECT_FALSE(cc->Control("View")->IsEnabled());
  EXPECT_EQ(Table(cc)->GetNumRows(), 0);
  // Row -1 is the header, so this reads the title of the fourth column even though the table has
  // no rows.
  EXPECT_STREQ(Table(cc)->GetEntryString(-1, 3), "Num Games Played");
  Press(cc, "Create");
  // The popup is read back as title, bar, text; a leading bar means that the title is empty.
  EXPECT_EQ(MWinTestPopup(root_.mwin),
            "|You need to be logged in to your Fernhollow Network or Forums account first.\n\nPress the \"Login\" "
            "button below to login.");
  EXPECT_EQ(screens_->GetCurrentScreen(), TOURS_SCREEN_ID);
  root_.mwin->PopupTurnOff();
  Press(cc, "Back");
  EXPECT_EQ(screens_->GetCurrentScreen(), kMain);
}

// Each refused row has a single defect, so its popup points to one check, and the form must stay
// open. An accepted row shows no popup and moves on to the league settings.
TEST_F(TourScreensTest, CreationChecksInOrder) {
  LogIn();
  screens_->GotoScreen(TOUR_NEW_SCREEN_ID, nullptr);
  TourNewCC* cc = registrar_->GetTourNewCC();
  TourInfo* tour = tours_.GetEditedTour();
  struct Case {
    int access;
    const char* password;
    const char* name;
    const char* desc1;
    int type;
    const char* popup;  // null: on to the league settings
  } cases[] = {
      {1, "", "Cup", "", 1, "|Restricted tournaments must have a password."},
      {1, "abc1", "Cup", "", 1, "Invalid Password|Use one word (max. 12 letters) as a password."},
      {0, "abc1", "", "", 1, "|Invalid tournament name."},
      {0, "", "Bad%Name", "", 1, "|Invalid tournament name."},
      {0, "", "Fine", "50% off", 1, "|Invalid description line 1."},
      {0, "", "Cup Final", "", 0, "|Only leagues are currently supported."},
      {0, "abc1", "   ", "", 1, nullptr},  // an open tour ignores the password; blanks are a name
      {1, "Secret", "The Big League", "Sundays!", 1, nullptr},
  };
  for (const Case& c : cases) {
    // The form is entered again for each row because an accepted row ends on the league screen.
    screens_->GotoScreen(TOUR_NEW_SCREEN_ID, nullptr);
    EngSafeStrcpy(tour->password, c.password, sizeof(tour->password));
    EngSafeStrcpy(tour->name, c.name, sizeof(tour->name));
    EngSafeStrcpy(tour->desc1, c.desc1, sizeof(tour->desc1));
    cc->Control("Type")->ChoiceSetSel(c.type, 1);
    cc->Control("Access")->ChoiceSetSel(c.access, 1);
    // Passes the new choice to the controller before the password field is looked at: the field is
    // enabled for restricted access only.
    Press(cc, "Access");
    EXPECT_EQ(cc->Control("Password")->IsEnabled(), c.access == 1) << c.name;
    Press(cc, "Create");
    if (c.popup) {
      EXPECT_EQ(MWinTestPopup(root_.mwin), c.popup) << c.name;
      EXPECT_EQ(screens_->GetCurrentScreen(), TOUR_NEW_SCREEN_ID) << c.name;
      root_.mwin->PopupTurnOff();
    } else {
      EXPECT_FALSE(root_.mwin->PopupIsOn()) << c.name << " " << MWinTestPopup(root_.mwin);
      EXPECT_EQ(screens_->GetCurrentScreen(), TOUR_LEAGUE_SCREEN_ID) << c.name;
    }
  }
  // The last row was accepted with restricted access, so its password and access must still be in
  // the record after the move to the league screen.
  EXPECT_STREQ(tour->password, "Secret");
  EXPECT_EQ(tour->access, TOURS_ACCESS_RESTRICTED);
}

TEST_F(TourScreensTest, LeagueSettingsAndCreationThroughTheScreens) {
  // Room for three digits and the terminator.
  char text[4];
  const struct {
    char plays, length, per_match;
    const char* settings;
  } settings[] = {{0, 0, 0, "101"}, {1, 1, 1, "212"}, {0, 1, 0, "111"}};
  // The first and third digits are the choice plus one and the middle digit is the choice itself:
  // 0, 1, 0 gives 1, 1, 1, while 1, 1, 1 gives 2, 1, 2.
  for (const auto& s : settings) {
    TourLeagueSetupCC::MakeSettings(s.plays, s.length, s.per_match, text);
    EXPECT_STREQ(text, s.settings);
  }

  LogIn();
  screens_->GotoScreen(TOURS_SCREEN_ID, nullptr);
  EXPECT_STREQ(registrar_->GetToursCC()->Control("LoggedInText")->GetTextP(), "Network account: Ann");
  EXPECT_STREQ(registrar_->GetToursCC()->Control("Login")->GetTextP(), "Settings");
  Press(registrar_->GetToursCC(), "Create");
  ASSERT_EQ(screens_->GetCurrentScreen(), TOUR_NEW_SCREEN_ID);
  TourNewCC* form = registrar_->GetTourNewCC();
  EngSafeStrcpy(tours_.GetEditedTour()->name, "Hollow League", sizeof(tours_.GetEditedTour()->name));
  form->Control("Type")->ChoiceSetSel(TOURS_TYPE_LEAGUE, 1);
  Press(form, "Create");
  ASSERT_EQ(screens_->GetCurrentScreen(), TOUR_LEAGUE_SCREEN_ID);
  TourLeagueSetupCC* league = registrar_->GetTourLeagueCC();
  league->Control("NumPlays")->ChoiceSetSel(1, 1);
  league->Control("GamesLength")->ChoiceSetSel(1, 1);
  league->Control("GamesPerMatch")->ChoiceSetSel(1, 1);
  Press(league, "GamesLengthInfo");
  EXPECT_NE(MWinTestPopup(root_.mwin).find("121 points"), std::string::npos);
  // Closes the info popup, so that a popup found after Create can only come from the creation.
  root_.mwin->PopupTurnOff();
  Press(league, "Create");
  EXPECT_FALSE(root_.mwin->PopupIsOn()) << MWinTestPopup(root_.mwin);
  ASSERT_EQ(screens_->GetCurrentScreen(), TOURS_SCREEN_ID);
  ToursCC* list = registrar_->GetToursCC();
  ASSERT_EQ(Table(list)->GetNumRows(), 1);
  EXPECT_STREQ(Table(list)->GetEntryString(0, 0), "Hollow League");
  EXPECT_STREQ(Table(list)->GetEntryString(0, 1), "League");
  EXPECT_STREQ(Table(list)->GetEntryString(0, 2), "0");
  EXPECT_TRUE(list->Control("Join")->IsEnabled());
  EXPECT_TRUE(list->Control("View")->IsEnabled());

  // The same league again: the client's popup stays on the league screen.
  screens_->GotoScreen(TOUR_LEAGUE_SCREEN_ID, nullptr);
  // The edited record still holds the name Hollow League, so pressing Create sends the same name
  // again without another pass through the form.
  Press(league, "Create");
  EXPECT_EQ(MWinTestPopup(root_.mwin), "Error|A tournament with this name already exists.");
  EXPECT_EQ(screens_->GetCurrentScreen(), TOUR_LEAGUE_SCREEN_ID);
}

// Logged out, the table is a single blank row. After the login the screen is entered again and has
// four rows, with labels in column 0 and values in column 1; the value is blank here.
TEST_F(TourScreensTest, ViewShowsLabelsWhenLoggedIn) {
  screens_->GotoScreen(TOUR_VIEW_SCREEN_ID, nullptr);
  TourViewCC* view = registrar_->GetTourViewCC();
  EXPECT_EQ(Table(view)->GetNumRows(), 1);
  EXPECT_STREQ(Table(view)->GetEntryString(0, 0), "");
  screens_->GoBack();
  LogIn();
  screens_->GotoScreen(TOUR_VIEW_SCREEN_ID, nullptr);
  ASSERT_EQ(Table(view)->GetNumRows(), 4);
  EXPECT_STREQ(Table(view)->GetEntryString(3, 0), "Num Games Played");
  EXPECT_STREQ(Table(view)->GetEntryString(3, 1), "");
}
