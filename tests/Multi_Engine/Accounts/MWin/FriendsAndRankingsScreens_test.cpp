// The friend connections screen and the rankings screen on a headless toolkit
// with the web service running: adding friends (typed or from the address
// book) with their checks, the invitation through the relay, the status
// check's timing and Delete; the rankings' lists, their refresh on the
// engine clock, the list switch and the service's refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../AccountsTestService.h"
#include "AccRankingsCC.h"
#include "Account.h"
#include "AccountFriends.h"
#include "AccountRequests.h"
#include "AccountScreens.h"
#include "EngColours.h"
#include "EngMainClock.h"
#include "FConnsCC.h"
#include "MWinScreens.h"
#include "MWinTabPanel.h"
#include "MWinTestRoot.h"
#include "MpSystemSwitches.h"
#include "TestStandIns.h"
#include "UserClass.h"

namespace {

const euint kMain = EngFourCharID("MAIN");
// Path the service logs for a rankings request; the rankings tests count its entries through
// Requests.
const char* const kPath = "/cgi-bin/network/GetRatingsIG.fcgi";

// Callback given to Friends for texts about the game. The name returned here turns up in the
// invitation: the relay mail must speak of the game "Fernhollow Hearts". Any other type gets the
// web address.
const char* Details(FriendsDetailsType type) {
  return type == FRIENDS_DETAILS_GAME_NAME ? "Fernhollow Hearts" : "https://www.fernhollow.example/hearts";
}

// Fixture for both screens. Most of the objects hold raw pointers to ones made earlier, so SetUp
// builds them from the toolkit root upwards and TearDown releases them from the screens back down
// to the root.
class SocialScreensTest : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    MakeDirs(Users(""));
    root_.reset(new MWinTestRoot(TestGame()));
    // The time source is a plain function plus a data pointer, so the fixture passes itself. It is
    // set before a screen starts, so that the times the screens record come from clock_.
    EngMainSetTimeSource(Clock, this);
    EngMainUpdateCurrentTime();
    screens_.reset(new MWinScreens(root_->mwin, 0));
    main_.reset(new TestMainScreenCC(screens_.get()));
    accounts_.reset(new AccountScreens(screens_.get()));
    friends_screens_.reset(new FriendsScreens(screens_.get()));
    ASSERT_TRUE(screens_->AddScreen(kMain, main_.get()));
    ASSERT_TRUE(accounts_->AddScreens());
    ASSERT_TRUE(friends_screens_->AddScreens());
    screens_->GetEngScreens()->RegisterPreChangeCallback(MWinScreens_PreChangingCB);
    screens_->GetEngScreens()->RegisterPostChangeCallback(MWinScreens_PostChangingCB);
    UserClassSetGameUser(TestGame(), &user_, root_->mwin);
    friends_.reset(new Friends(FRIENDS_STORE_NAME, Details));
    FriendsInstall(TestGame(), friends_.get());
    screens_->StartScreen(kMain, -1);
  }
  // Globals that point into the fixture are detached before the objects behind them go. friends_
  // is not reset here: once uninstalled, it lives on until the fixture itself is destroyed.
  void TearDown() override {
    screens_->End(0);
    screens_->RemoveAllScreens();
    FriendsInstall(nullptr, nullptr);
    UserClassSetGameUser(nullptr, nullptr, nullptr);
    friends_screens_.reset();
    accounts_.reset();
    main_.reset();
    screens_.reset();
    root_.reset();
    // The source's data pointer is this fixture, so it must not outlast the test. Until this call
    // Clock copes with root_ being null.
    EngMainSetTimeSource(nullptr, nullptr);
    // These switches are globals that the casual list test turns on; left set, they would change
    // the title and list choice in later tests.
    mps_competitive_and_casual_games_enabled = 0;
    mps_casual_games_have_rankings = 0;
    AccountServiceTest::TearDown();
  }
  // The engine clock: it moves only while a timed notice waits (half a
  // second a reading) or when the test moves it.
  static double Clock(void* data) {
    SocialScreensTest* t = static_cast<SocialScreensTest*>(data);
    MWin* mwin = t->root_ ? t->root_->mwin : nullptr;
    // Time runs by itself only under a popup, so the checks near a time limit, such as the 119
    // seconds of the rankings, start with none showing. Where a popup came before, its half
    // seconds count towards the limit too.
    if (mwin && mwin->PopupIsOn()) t->clock_ += 0.5;
    return t->clock_;
  }
  // Only the time changes here; a screen reacts at the Tick or GotoScreen that follows.
  void Advance(double seconds) {
    clock_ += seconds;
    EngMainUpdateCurrentTime();
  }
  // Each round renews the engine time first, so that the screens and the toolkit then work with
  // the new time.
  void Tick(int n = 3) {
    for (int i = 0; i < n; i++) {
      EngMainUpdateCurrentTime();
      screens_->Tick();
      root_->Tick();
    }
  }
  // Works through the pointer, as a player would, so a disabled button fails the test instead of
  // being called. A failed ASSERT returns from this helper only; the calling test carries on with
  // its next line.
  void Press(MWinButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsEnabled()) << b->GetID();
    root_->MoveTo(b);
    root_->Click();
    Tick();
  }
  MWinButton* Control(const char* collection, const char* id) {
    return root_->mwin->GetButtonFromIDs(collection, "MainWin", id, 0);
  }
  // Gives an empty string both for no popup and for a popup without a message, so tests that need
  // the popup gone ask PopupIsOn as well.
  std::string PopupText() {
    return root_->mwin->PopupIsOn() && root_->mwin->PopupGetState()->msg ? root_->mwin->PopupGetState()->msg->GetTextP()
                                                                         : "";
  }
  void Answer(const char* button) {
    ASSERT_TRUE(root_->mwin->PopupIsOn());
    Press(root_->mwin->PopupGetButton(button));
  }
  // Types into the popup's edit field. Editing is turned on first if needed, because the text goes
  // to the field being edited. Turning it off submits the entry: the tests find the next popup
  // after this call without pressing OK.
  void Enter(const char* text) {
    MWinButton* edit = root_->mwin->PopupGetButton("TEXTEDIT");
    ASSERT_NE(edit, nullptr) << PopupText();
    if (!edit->TextEditIsTextBeingEdited()) edit->TextEditTurnOnEditing(1);
    edit->TextEditSetCurrentlyBeingEditedText(text);
    edit->TextEditTurnOffEditing(1);
    Tick();
  }
  // Registers the account with the service, then creates the local player and ties the same name
  // and address to it, so that both sides agree on who is signed in.
  void SignedInPlayer(const char* name, const char* email) {
    char flag = 0;
    ASSERT_TRUE(Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email, "GB", &flag, nullptr, 0));
    ASSERT_TRUE(user_.CreateNewUser(name, "GB", 0));
    ASSERT_TRUE(user_.GetAccount()->SetupFromNetworkAccount(1, name, nullptr, nullptr, email, "GB", 0));
  }
  std::string Cell(MWinTabPanel* table, int row, int column) {
    // A null entry becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    const char* text = table->GetEntryString(row, column);
    return text ? text : "";
  }
  // Requests the service has seen to the script.
  int Requests(const char* path) {
    int n = 0;
    // Held in a local because the loop runs over a part of it; a temporary could be gone before
    // the first round.
    const auto state = State();
    for (const auto& r : state["requests"])
      if (r["path"] == path) n++;
    return n;
  }
  // Counts invitations only; mails of another kind in the service's list are left out.
  size_t RelayMails() {
    size_t n = 0;
    const auto state = State();
    for (const auto& m : state["mails"])
      if (m["kind"] == "relay") n++;
    return n;
  }

  std::unique_ptr<MWinTestRoot> root_;
  std::unique_ptr<MWinScreens> screens_;
  std::unique_ptr<TestMainScreenCC> main_;
  std::unique_ptr<AccountScreens> accounts_;
  std::unique_ptr<FriendsScreens> friends_screens_;
  std::unique_ptr<Friends> friends_;
  UserClass user_{TestGame(), "Hearts", 0, USER_FILE_ENCRYPTED};
  // Starts well above 0, so a recorded time can be told from 0, which the rankings list holds when
  // its next visit must fetch at once.
  double clock_ = 1000.0;
};

TEST_F(SocialScreensTest, FriendsAreAddedCheckedInvitedAndDeleted) {
  // Bob is made known to the service directly. Zed never is, and that difference decides which of
  // the two gets an invitation.
  service_->Post("/_test/session", R"({"un":"Bob","em":"bob@example.test"})");
  SignedInPlayer("Ann", "ann@example.test");
  FConnsCC* conns = friends_screens_->GetConnections();
  screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  Tick();
  MWinTabPanel* table = conns->GetTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetNumRows(), 0);
  EXPECT_FALSE(table->IsEnabled()) << "an empty list disables the table";

  // Both addresses are refused before the name prompt, and neither leaves an entry behind.
  struct Refusal {
    const char* email;
    const char* popup;
  } refusals[] = {{"ann@example.test", "You cannot use your own email address."},
                  {"not an address", "The email address is not ok."}};
  for (const Refusal& r : refusals) {
    Press(Control("FConns", "NewConn"));
    ASSERT_EQ(PopupText(), "Enter your friend's email address:") << "no contacts: straight to the address";
    Enter(r.email);
    EXPECT_EQ(PopupText(), r.popup);
    Answer("OK");
  }
  EXPECT_EQ(friends_->GetTotalNumFriends(), 0);

  // A friend the service does not know gets the invitation.
  Press(Control("FConns", "NewConn"));
  Enter("zed@example.test");
  ASSERT_EQ(PopupText(), "Enter your friend's name:");
  Enter("Zed");
  // rfind with position 0 can match only at the start, so this checks the opening sentence and
  // leaves the rest of the message free.
  EXPECT_EQ(PopupText().rfind("An email has been sent to your friend.", 0), 0u) << PopupText();
  Answer("OK");
  // A copy of the array, which keeps the reference to its last mail valid below.
  auto mails = State()["mails"];
  ASSERT_EQ(RelayMails(), 1u) << mails.dump();
  const auto& mail = mails.back();
  EXPECT_EQ(mail["to"], "zed@example.test");
  EXPECT_EQ(mail["name"], "Zed");
  EXPECT_EQ(mail["sender"], "Ann");
  EXPECT_EQ(mail["account"], "Ann");
  EXPECT_EQ(mail["subject"], "Connect request from Ann.");
  EXPECT_EQ(mail["message"].get<std::string>().rfind("Ann wants you to connect to him or her in the game "
                                                     "\"Fernhollow Hearts\".",
                                                     0),
            0u);
  ASSERT_EQ(table->GetNumRows(), 1);
  // Column 0 holds the name, column 1 the address and column 2 the status.
  EXPECT_EQ(Cell(table, 0, 0), "Zed");
  EXPECT_EQ(Cell(table, 0, 2), "Not connected");

  // A friend the service knows is checked at once and gets no mail; a
  // cancelled name prompt adds the friend without a name.
  const int checks = Requests("/cgi-bin/friends/CheckStatuses.cgi");
  Press(Control("FConns", "NewConn"));
  Enter("bob@example.test");
  ASSERT_EQ(PopupText(), "Enter your friend's name:");
  // Cancelling ends the name prompt, not the adding: Bob still becomes row 1, and his name comes
  // from the service's answer.
  root_->mwin->PopupTurnOffAndCallCancelOrNoCB();
  Tick();
  EXPECT_FALSE(root_->mwin->PopupIsOn()) << PopupText();
  EXPECT_EQ(RelayMails(), 1u);
  ASSERT_EQ(table->GetNumRows(), 2);
  EXPECT_EQ(Cell(table, 1, 0), "Bob") << "the service's user name";
  EXPECT_EQ(Cell(table, 1, 2), "Connected");
  EXPECT_EQ(Requests("/cgi-bin/friends/CheckStatuses.cgi"), checks + 1);
  EXPECT_EQ(conns->CellColour(1, 2), &eng_good_colour);
  EXPECT_EQ(conns->CellColour(0, 2), &eng_bad_colour);
  // Only the status column is coloured by state; the address cell gives null.
  EXPECT_EQ(conns->CellColour(0, 1), nullptr);

  Press(Control("FConns", "NewConn"));
  // Zed is in row 0 already, so the address is turned down before a name is asked for.
  Enter("zed@example.test");
  EXPECT_EQ(PopupText(), "That email address is already used.");
  Answer("OK");

  // Delete needs exactly one row.
  Press(Control("FConns", "Delete"));
  EXPECT_EQ(PopupText(), "Select an entry to delete first.");
  Answer("OK");
  // Selects row 0, Zed. Once he is deleted, Bob moves up from row 1 to row 0.
  table->SelectRow(0, 1, 0, 0);
  Press(Control("FConns", "Delete"));
  ASSERT_EQ(table->GetNumRows(), 1);
  EXPECT_EQ(Cell(table, 0, 1), "bob@example.test");

  // The list reaches the store with the next save of the player.
  ASSERT_TRUE(user_.Save(0));
  // A second object with the same store name reads what was saved, so this checks the stored data
  // and not the list in memory.
  Friends stored(FRIENDS_STORE_NAME, Details);
  ASSERT_TRUE(stored.Setup());
  ASSERT_EQ(stored.GetTotalNumFriends(), 1);
  EXPECT_STREQ(stored.GetActiveOrInactiveFriend(0)->name, "Bob");
  EXPECT_EQ(stored.GetActiveOrInactiveFriend(0)->status, FRIENDS_CONNECTED);

  Press(conns->GetMainWin()->GetHideButton());
  EXPECT_EQ(screens_->GetCurrentScreen(), kMain);
}

TEST_F(SocialScreensTest, FriendsNeedAnAccountAreCappedAndCheckedAtMostEveryTenSeconds) {
  ASSERT_TRUE(user_.CreateNewUser("Solo", "GB", 0));
  // Added straight to the list, because the screen refuses to add anyone while the player has no
  // account.
  ASSERT_EQ(friends_->AddFriend("", "zed@example.test"), 1);
  screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  Tick();
  Press(Control("FConns", "NewConn"));
  EXPECT_EQ(PopupText(), "You must be connected to an online account first.");
  Answer("CANCEL");
  EXPECT_EQ(screens_->GetCurrentScreen(), FRIENDS_CONNECTIONS_SCREEN_ID);

  FConnsCC* conns = friends_screens_->GetConnections();
  const double checked = conns->GetLastCheckTime();
  EXPECT_GT(checked, 0);
  screens_->GotoScreen(kMain, nullptr);
  // With any half seconds from the popup above, the time since the check must stay below 10
  // seconds. The 6 seconds further down bring it to at least 11, so the next visit checks again.
  Advance(5);
  screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  EXPECT_EQ(conns->GetLastCheckTime(), checked) << "no second check within 10 seconds";
  screens_->GotoScreen(kMain, nullptr);
  Advance(6);
  screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  EXPECT_GT(conns->GetLastCheckTime(), checked);
  screens_->GotoScreen(kMain, nullptr);

  // 100 entries, inactive ones and the player's own address among them.
  user_.Unload();
  SignedInPlayer("Ann", "ann@example.test");
  friends_->RemoveAll();
  // The player's own address takes index 0, and the loop fills the other 99 places with f1 to f99.
  // The screen would refuse this address, so it too is added directly.
  ASSERT_EQ(friends_->AddFriend("", "ann@example.test"), 1);
  for (int i = 1; i < FRIENDS_MAX_FRIENDS; i++)
    ASSERT_EQ(friends_->AddFriend("", ("f" + std::to_string(i) + "@example.test").c_str()), 1);
  friends_->GetActiveOrInactiveFriend(5)->status = -1;
  // Only entries with status 0 are changed, so entry 5 keeps its -1 and stays inactive.
  for (int i = 0; i < FRIENDS_MAX_FRIENDS; i++)
    if (friends_->GetActiveOrInactiveFriend(i)->status == 0) friends_->GetActiveOrInactiveFriend(i)->status = 1;
  screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  Tick();
  // 100 entries less the player's own and the inactive one leave 98.
  EXPECT_EQ(conns->GetTable()->GetNumRows(), 98) << "neither the own address nor the inactive entry is shown";
  // The limit counts stored entries, not visible rows: with 98 shown the list is still full, and
  // the refusal comes before an address is asked for.
  Press(Control("FConns", "NewConn"));
  EXPECT_EQ(PopupText(), "Maximum number of friends reached.");
}

TEST_F(SocialScreensTest, AFriendCanBeChosenFromTheAddressBook) {
  const std::string book = Data("contacts.vcf");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(book) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Cy;;;\r\nFN:Cy Lee\r\nEMAIL:cy@example.test\r\n"
                         "END:VCARD\r\n";
  // Emptied first on purpose: reset with a new object alone would build the new settings before
  // destroying the old ones, and the old destructor would then run last.
  settings_.reset();
  settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                      "\",\"KeychainStore\":\"file\",\"AddressBookFile\":\"" +
                                                      book + "\"}"));
  SignedInPlayer("Ann", "ann@example.test");
  screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  Tick();
  Press(Control("FConns", "NewConn"));
  ASSERT_EQ(PopupText(), "Connect to one of your contacts or enter an email address manually?");
  Answer("OK");
  ASSERT_EQ(PopupText(), "Select a contact:");
  MWinButton* panel = root_->mwin->PopupGetButton("PANEL");
  ASSERT_NE(panel, nullptr);
  // Picks entry 0, the only contact. The card supplies both name and address, so neither prompt
  // appears and the next popup is already the invitation's notice.
  panel->PanelSetPos(0, 1, 0);
  Answer("OK");
  EXPECT_EQ(PopupText().rfind("An email has been sent to your friend.", 0), 0u) << PopupText();
  ASSERT_EQ(friends_->GetTotalNumFriends(), 1);
  EXPECT_STREQ(friends_->GetActiveOrInactiveFriend(0)->name, "Cy Lee");
  EXPECT_STREQ(friends_->GetActiveOrInactiveFriend(0)->email, "cy@example.test");
}

// Adds ratings to the fixture: six players of game type 2, which fill the competitive list, and
// one row of type 3, which is all the casual list has.
class RankingsScreenTest : public SocialScreensTest {
 protected:
  void SetUp() override {
    SocialScreensTest::SetUp();
    std::string ratings;
    // Builds a comma-separated run of objects: U0 has 1900 and each next player 10 less, down to
    // 1860 for U4. Ann's 1875 falls between U2 and U3.
    for (int i = 0; i < 5; i++)
      ratings += std::string(i ? "," : "") + R"({"program":"Hearts","game_type":2,"user":"U)" + std::to_string(i) +
                 R"(","values":[)" + std::to_string(1900 - 10 * i) + ",20,5,5]}";
    ratings += R"(,{"program":"Hearts","game_type":2,"user":"Ann","values":[1875,30,12,8]})";
    ratings += R"(,{"program":"Hearts","game_type":3,"user":"Ann","values":[1500,4,1,1]})";
    // Ratings belong to accounts: Ann registers first.
    SignedInPlayer("Ann", "ann@example.test");
    Seed(R"({"ratings":[)" + ratings + "]}");
  }
  AccRankingsCC* Rankings() { return accounts_->GetRankings(); }
};

// A table without rows says why over it: nobody is ranked yet, or the
// service could not be read.
TEST_F(SocialScreensTest, AnEmptyRankingsTableSaysWhy) {
  SignedInPlayer("Ann", "ann@example.test");
  screens_->GotoScreen(ACC_RANKINGS_SCREEN_ID, nullptr);
  Tick();
  AccRankingsCC* rankings = accounts_->GetRankings();
  ASSERT_EQ(rankings->GetTable()->GetNumRows(), 0);
  EXPECT_STREQ(rankings->GetEmptyText(), "No one has a ranking in these games yet.");
  ASSERT_NE(rankings->GetButton("EmptyText"), nullptr);
  EXPECT_TRUE(rankings->GetButton("EmptyText")->shown);
  EXPECT_STREQ(rankings->GetButton("EmptyText")->GetTextP(), "No one has a ranking in these games yet.");
  Seed(R"({"rankings_reply":"X NODB"})");
  // One second past the 120-second wait, so the next Tick asks again and meets the seeded failure.
  Advance(121);
  Tick();
  if (root_->mwin->PopupIsOn()) Answer("OK");
  EXPECT_STREQ(rankings->GetEmptyText(), "The rankings could not be read.");
  EXPECT_STREQ(rankings->GetButton("EmptyText")->GetTextP(), "The rankings could not be read.");
}

TEST_F(RankingsScreenTest, TheListIsFetchedOnShowAndEveryTwoMinutes) {
  screens_->GotoScreen(ACC_RANKINGS_SCREEN_ID, nullptr);
  Tick();
  EXPECT_EQ(Requests(kPath), 1);
  MWinTabPanel* table = Rankings()->GetTable();
  ASSERT_EQ(table->GetNumRows(), 6);
  EXPECT_STREQ(Rankings()->GetMainWin()->GetTitleText(), "Competitive Games Rankings");
  EXPECT_FALSE(Rankings()->GetButton("WhichPanel")->shown) << "one list: no choice";
  EXPECT_STREQ(Rankings()->GetEmptyText(), "");
  EXPECT_FALSE(Rankings()->GetButton("EmptyText")->shown);
  // Ann sits fourth (position 3), between U2 (1880) and U3 (1870).
  EXPECT_EQ(std::string(table->GetEntryString(3, 1)), "Ann");
  EXPECT_EQ(std::string(table->GetEntryString(3, 0)), "4.");
  EXPECT_EQ(Rankings()->GetUserRankingEntry(), 3);

  // No request within 120 seconds; the next after them.
  Seed(R"({"ratings":[{"program":"Hearts","game_type":2,"user":"New","values":[2500,1,1,0]}]})");
  Advance(119);
  Tick();
  EXPECT_EQ(Requests(kPath), 1);
  EXPECT_EQ(table->GetNumRows(), 6);
  Advance(2);
  Tick();
  EXPECT_EQ(Requests(kPath), 2);
  EXPECT_EQ(table->GetNumRows(), 7);

  // A click on a heading sorts; a second reverses.
  table->SetMainSortColumn(1, 0, 0);
  Rankings()->ButtonsCallback(table, nullptr);
  EXPECT_EQ(std::string(table->GetEntryString(0, 1)), "Ann");
  table->SetMainSortColumn(1, 1, 0);
  Rankings()->ButtonsCallback(table, nullptr);
  EXPECT_EQ(std::string(table->GetEntryString(0, 1)), "U4");

  // A failure shows the error popup and waits another 120 seconds.
  Seed(R"({"rankings_reply":"X NODB"})");
  Advance(121);
  Tick();
  EXPECT_EQ(PopupText().rfind("Could not get the rankings.", 0), 0u) << PopupText();
  Answer("OK");
  // The 120 seconds count from the failure. After 60 no new popup may appear; the 61 added below
  // bring it to at least 121, when the next request goes out.
  Advance(60);
  Tick();
  EXPECT_FALSE(root_->mwin->PopupIsOn());

  // "Exiting." leaves the screen quietly; the next visit asks at once.
  Seed(R"({"rankings_reply":"Exiting."})");
  Advance(61);
  Tick();
  EXPECT_EQ(screens_->GetCurrentScreen(), kMain);
  EXPECT_FALSE(root_->mwin->PopupIsOn());
  EXPECT_EQ(Rankings()->GetList(0)->last_update, 0);
}

TEST_F(RankingsScreenTest, TheCasualListIsFetchedOnItsFirstShowOnly) {
  // Both switches are set before the screen opens; with them on, it takes the general title and
  // offers the choice of list.
  mps_competitive_and_casual_games_enabled = 1;
  mps_casual_games_have_rankings = 1;
  screens_->GotoScreen(ACC_RANKINGS_SCREEN_ID, nullptr);
  Tick();
  EXPECT_STREQ(Rankings()->GetMainWin()->GetTitleText(), "Online Rankings");
  EXPECT_TRUE(Rankings()->GetButton("WhichPanel")->shown);
  ASSERT_EQ(Rankings()->GetTable()->GetNumRows(), 6);
  // Chooses the second list as the panel would. It has no rows yet, so this costs the second
  // request, and its single row is Ann's 1500.
  Rankings()->SetChangedCB(1);
  Tick();
  EXPECT_EQ(Requests(kPath), 2);
  ASSERT_EQ(Rankings()->GetTable()->GetNumRows(), 1);
  EXPECT_EQ(std::string(Rankings()->GetTable()->GetEntryString(0, 6)), "1500");
  // 30 seconds is well inside the 120, so going back shows the stored six rows and the count stays
  // at 2.
  Advance(30);
  Rankings()->SetChangedCB(0);
  Tick();
  EXPECT_EQ(Requests(kPath), 2) << "the stored competitive rows";
  EXPECT_EQ(Rankings()->GetTable()->GetNumRows(), 6);
}

}  // namespace
