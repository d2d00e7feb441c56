// The screens about players inside the game. The players screen: seat
// placement for three and four players, the seat count stored only by Back,
// the persona panel for the screen's own seats and for a caller's record, a
// damaged profile's personas. The select player screen: an empty list, the
// last player selected, delete with No and Yes, loading from the list, the
// automatic load and its failure. The start screen's check of the last
// player's name, the load screen's Reset and Delete. And the debug layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HeartsMenusTest.h"
#include "DebugLayout.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngTestFiles.h"
#include "Game.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinTestRoot.h"
#include "MWinWindow.h"
#include "PlayersScreen.h"
#include "Modules.h"
#include "Program.h"
#include "MWinTabPanel.h"
#include "Resolution.h"
#include "StatsScreen.h"
#include "UserClass.h"
#include "UserLoad.h"
#include "UserNew.h"
#include "UserScreens.h"
#include "UserSelect.h"
#include "UsersScreen.h"

namespace {

class PlayersScreenTest : public HeartsMenusTest {
 protected:
  GamePlayers* Players() { return &game_.GetUser()->GetOptions()->players; }
  PlayersCC* Open() {
    screens_->GotoScreen(PLAYERS_SCREEN_ID, nullptr);
    EXPECT_EQ(screens_->GetCurrentScreen(), PLAYERS_SCREEN_ID);
    return screens_->GetPlayersCC();
  }
  float X(PlayersCC* cc, const char* id) { return cc->GetControl(id)->GetOrigArea()->x; }
  const char* Text(PlayersCC* cc, const char* id) { return cc->GetControl(id)->GetTextP(); }
  char Shown(PlayersCC* cc, const char* id) { return cc->GetControl(id)->shown; }

};

TEST_F(PlayersScreenTest, SeatsAreCentredForThreeAndFourPlayers) {
  Players()->num_seats = 3;
  PlayersCC* cc = Open();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->GetControl("NumPlayers")->ChoiceGetSel(), 0);
  EXPECT_FALSE(Shown(cc, "Pl4Text"));
  EXPECT_FALSE(Shown(cc, "Pl4Pic"));
  EXPECT_FALSE(Shown(cc, "Pl4Name"));
  for (const char* prefix : {"Pl2", "Pl3"}) {
    for (const char* kind : {"Text", "Pic", "Name"}) {
      const std::string id = std::string(prefix) + kind;
      EXPECT_FLOAT_EQ(X(cc, id.c_str()), prefix[2] == '2' ? 180 : 330) << id;
    }
  }
  // "4" shows the fourth seat and centres all three at once.
  MWinButton* num = cc->GetControl("NumPlayers");
  num->ChoiceSetSel(1, 0);
  ASSERT_EQ(cc->ButtonsCallback(num, nullptr), 1);
  const struct {
    const char* id;
    float x;
  } four[] = {{"Pl2Text", 105}, {"Pl2Pic", 105}, {"Pl3Name", 255}, {"Pl4Text", 405}, {"Pl4Pic", 405}, {"Pl4Name", 405}};
  for (const auto& c : four) EXPECT_FLOAT_EQ(X(cc, c.id), c.x) << c.id;
  EXPECT_TRUE(Shown(cc, "Pl4Pic"));
  // The names are the personas' first names; the screen is unlocked.
  EXPECT_STREQ(Text(cc, "Pl2Name"), PlayersGetAiPlayer(Players()->persona[0])->first_name);
  EXPECT_STREQ(Text(cc, "Pl4Name"), PlayersGetAiPlayer(Players()->persona[2])->first_name);
  EXPECT_TRUE(num->IsEnabled());
  EXPECT_FALSE(cc->GetMainWin()->GetExtraButton()->IsEnabled());
  EXPECT_STREQ(Text(cc, "NumPlayersText"), "Number of Players:");
  EXPECT_STREQ(cc->GetMainWin()->GetHideButton()->GetTextP(), "Back");
}

TEST_F(PlayersScreenTest, OnlyBackStoresTheNumberOfSeats) {
  Players()->num_seats = 4;
  PlayersCC* cc = Open();
  cc->GetControl("NumPlayers")->ChoiceSetSel(0, 0);
  cc->ButtonsCallback(cc->GetControl("NumPlayers"), nullptr);
  // Leaving another way keeps the stored count.
  screens_->GotoScreen(MAIN_SCREEN_ID, nullptr);
  EXPECT_EQ(Players()->num_seats, 4);

  cc = Open();
  EXPECT_EQ(cc->GetControl("NumPlayers")->ChoiceGetSel(), 1);
  cc->GetControl("NumPlayers")->ChoiceSetSel(0, 0);
  cc->ButtonsCallback(cc->GetControl("NumPlayers"), nullptr);
  ASSERT_EQ(cc->ButtonsCallback(cc->GetMainWin()->GetHideButton(), nullptr), 1);
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
  EXPECT_EQ(Players()->num_seats, 3);
}

TEST_F(PlayersScreenTest, ThePanelStoresThePersonaOnOkOnly) {
  Players()->persona[1] = 2;
  PlayersCC* cc = Open();
  // Cancel changes nothing.
  ASSERT_EQ(cc->ButtonsCallback(cc->GetControl("Pl3Pic"), nullptr), 1);
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_EQ(cc->GetPanelSel(), 2);
  EXPECT_STREQ(PlayersCC::PlayerPanelStringsCB_Static(16, nullptr, nullptr), PlayersGetAiPlayer(16)->first_name);
  EXPECT_STREQ(PlayersCC::PlayerPanelStringsCB_Static(17, nullptr, nullptr), "");
  cc->SetPanelSel(9);
  mwin_->PopupTurnOffAndCallCancelOrNoCB();
  EXPECT_EQ(Players()->persona[1], 2);
  // OK stores the highlighted persona at once and shows its name; the same
  // persona may sit at two seats.
  cc->ButtonsCallback(cc->GetControl("Pl3Pic"), nullptr);
  cc->SetPanelSel(Players()->persona[0]);
  mwin_->PopupTurnOffAndCallOkCB();
  EXPECT_EQ(Players()->persona[1], Players()->persona[0]);
  EXPECT_STREQ(Text(cc, "Pl3Name"), PlayersGetAiPlayer(Players()->persona[0])->first_name);
  EXPECT_FALSE(mwin_->PopupIsOn());
}

struct Done {
  int calls = 0;
  char result = -1;
  int seat = -1, persona = -1;
  GamePlayers* record = nullptr;
  int persona_in_record = -1;
};
void DoneCB(char result, int seat, int persona, void* context) {
  Done* d = static_cast<Done*>(context);
  d->calls++;
  d->result = result;
  d->seat = seat;
  d->persona = persona;
  d->persona_in_record = d->record->persona[seat];
}

TEST_F(PlayersScreenTest, ACallersRecordGetsTheChoiceBeforeItsCallbackAndTheOptionsStayAsTheyWere) {
  PlayersCC* cc = Open();
  const GamePlayers before = *Players();
  GamePlayers room;
  memset(&room, 0, sizeof(room));
  room.num_seats = 4;
  room.persona[2] = 5;
  Done done;
  done.record = &room;
  cc->ChangePlayerCB(2, &room, DoneCB, &done);
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_EQ(cc->GetPanelSel(), 5);
  cc->SetPanelSel(11);
  mwin_->PopupTurnOffAndCallOkCB();
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(done.result, 1);
  EXPECT_EQ(done.seat, 2);
  EXPECT_EQ(done.persona, 11);
  EXPECT_EQ(done.persona_in_record, 11);
  EXPECT_EQ(memcmp(Players(), &before, sizeof(before)), 0);
  // Cancel calls back with 0 and leaves the record.
  cc->ChangePlayerCB(2, &room, DoneCB, &done);
  cc->SetPanelSel(3);
  mwin_->PopupTurnOffAndCallCancelOrNoCB();
  EXPECT_EQ(done.calls, 2);
  EXPECT_EQ(done.result, 0);
  EXPECT_EQ(room.persona[2], 11);
  // A seat outside 0..2 opens nothing and never reaches the seat count.
  cc->ChangePlayerCB(-1, &room, DoneCB, &done);
  EXPECT_FALSE(mwin_->PopupIsOn());
  cc->PlayerPanelDoneCB(1);
  EXPECT_EQ(room.num_seats, 4);
}

TEST_F(PlayersScreenTest, TheChoicesReachTheProfileWhenTheProgramEnds) {
  PlayersCC* cc = Open();
  cc->GetControl("NumPlayers")->ChoiceSetSel(0, 0);
  cc->ButtonsCallback(cc->GetControl("NumPlayers"), nullptr);
  cc->ButtonsCallback(cc->GetMainWin()->GetHideButton(), nullptr);
  Players()->persona[2] = 13;
  screens_->End(0);
  game_.Pre3dExit();
  UserClass check(&game_, nullptr, 0, 0);  // the game's own file mode
  ASSERT_TRUE(check.LoadUser("Ann", 0, nullptr, nullptr));
  EXPECT_EQ(check.GetOptions()->players.num_seats, 3);
  EXPECT_EQ(check.GetOptions()->players.persona[2], 13);
}

TEST_F(PlayersScreenTest, ADamagedProfileIsBroughtIntoRange) {
  const struct {
    EngUInt8 seats, p2, p3, p4;
    EngUInt8 want_seats, want_p2, want_p3, want_p4;
    char ok;
  } cases[] = {
      {4, 0, 16, 3, 4, 0, 16, 3, 1},
      {3, 17, 200, 255, 3, 16, 16, 16, 0},
      {0, 1, 2, 3, 3, 1, 2, 3, 0},
      {9, 1, 2, 3, 4, 1, 2, 3, 0},
  };
  for (const auto& c : cases) {
    GamePlayers p;
    memset(&p, 0, sizeof(p));
    p.num_seats = c.seats;
    p.persona[0] = c.p2;
    p.persona[1] = c.p3;
    p.persona[2] = c.p4;
    EXPECT_EQ(PlayersCheckSettings(&p), c.ok) << int(c.seats) << " " << int(c.p2);
    EXPECT_EQ(p.num_seats, c.want_seats);
    EXPECT_EQ(p.persona[0], c.want_p2);
    EXPECT_EQ(p.persona[1], c.want_p3);
    EXPECT_EQ(p.persona[2], c.want_p4);
  }
  // The screen shows a damaged profile's seats within the table.
  Players()->num_seats = 7;
  Players()->persona[0] = 99;
  PlayersCC* cc = Open();
  EXPECT_EQ(cc->GetControl("NumPlayers")->ChoiceGetSel(), 1);
  EXPECT_STREQ(Text(cc, "Pl2Name"), PlayersGetAiPlayer(16)->first_name);
  EXPECT_EQ(Players()->persona[0], 16);
}

TEST_F(PlayersScreenTest, TheStatisticsTableDrawsItsRowsWithTheScreensSettings) {
  screens_->GotoScreen(STATS_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), STATS_SCREEN_ID);
  MWinTabPanel* table = screens_->GetStatsCC()->GetTable();
  ASSERT_NE(table, nullptr);
  const MWinTabPanelRenderPreferences* r = table->GetRenderPreferences();
  EXPECT_EQ(r->draw_back, 1);
  EXPECT_EQ(r->side_margin, 2);
  EXPECT_EQ(r->top_bottom_margin, 2);
  EXPECT_EQ(r->heading_top_offset, 0);
  EXPECT_EQ(r->draw_dividers, 1);
  EXPECT_EQ(r->draw_unselected, 1);
  EXPECT_EQ(r->row_back_alpha, 1);  // the table's own is 0.75
  EXPECT_EQ(r->draw_heading_back, 1);
}

class SelectPlayerTest : public PlayersScreenTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    MakeDirs(Users(""));
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    game_.SetStage(GAME_STAGE_USERS);
  }
  // Players saved in this order; the last one saved is the last player.
  void MakePlayers(std::initializer_list<const char*> names, char always_last = 0) {
    UserClass* user = game_.GetUser();
    for (const char* name : names) {
      ASSERT_TRUE(user->CreateNewUser(name, "GB", 0));
      if (always_last && std::string(name) == *(names.end() - 1)) user->AlwaysLoadThisUser(1);
      ASSERT_TRUE(user->Save(1));
      user->Unload();
    }
  }
  UserSelectCC* Start() {
    screens_->StartScreen(EngFourCharID("uSEL"), -1);
    EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("uSEL"));
    ScreenSlot* slot = screens_->GetUserScreens()->GetSlot(EngFourCharID("uSEL"));
    return slot ? static_cast<UserSelectCC*>(slot->controller) : nullptr;
  }
  MWinButton* B(UserSelectCC* cc, const char* id) { return cc->GetControl(id); }
  int Listed() { return screens_->GetUserScreens()->GetUserLoadCC()->GetNumUsers(); }
};

// A players' folder that cannot be read (a file where it should be: root
// reads any folder) does not make the players vanish without a word: the
// player is told, once.
TEST_F(SelectPlayerTest, AnUnreadablePlayersFolderIsToldOnce) {
  ASSERT_EQ(rmdir(Users("").c_str()), 0);
  WriteFileBytes(Data("Users"), "not a folder");
  UserLoadCC* load = screens_->GetUserScreens()->GetUserLoadCC();
  load->SetupUserNameList();
  load->SetupUserNameList();
  EXPECT_EQ(Listed(), 0);
  char title[128], text[1024];
  ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
  EXPECT_STREQ(title, "Players Not Found");
  EXPECT_NE(std::string(text).find(Data("Users") + "\ncould not be read (Not a directory)"), std::string::npos)
      << text;
  EXPECT_FALSE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
}

TEST_F(SelectPlayerTest, WithoutPlayersOnlySetupAndExitWork) {
  UserSelectCC* cc = Start();
  ASSERT_NE(cc, nullptr);
  EXPECT_FALSE(B(cc, "Panel")->IsEnabled());
  EXPECT_FALSE(B(cc, "Delete")->IsEnabled());
  EXPECT_TRUE(B(cc, "New")->IsEnabled());
  EXPECT_TRUE(B(cc, "Exit")->IsEnabled());
  EXPECT_STREQ(B(cc, "New")->GetTextP(), "Setup Player");
  EXPECT_STREQ(B(cc, "SelText")->GetTextP(), "Select Player");
  EXPECT_EQ(cc->GetAutoLoadState(), 0);
  // "Setup Player" opens the account choice for a new player.
  ASSERT_EQ(cc->ButtonsCallback(B(cc, "New"), nullptr), 1);
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("aNSL"));
}

TEST_F(SelectPlayerTest, TheLastPlayerIsSelectedAndDeletingAsksFirst) {
  MakePlayers({"Bob", "Bob.Jr", "Ann"});
  MakePlayers({"Bob"});
  UserSelectCC* cc = Start();
  ASSERT_EQ(Listed(), 3);
  const int bob = B(cc, "Panel")->PanelGetPos();
  ASSERT_GE(bob, 0);
  EXPECT_STREQ(UserSelectFillPanelCB(bob, nullptr, cc), "Bob");
  EXPECT_TRUE(B(cc, "Delete")->IsEnabled());

  // "No" deletes nothing and leaves the screen idle.
  ASSERT_EQ(cc->ButtonsCallback(B(cc, "Delete"), nullptr), 1);
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_EQ(mwin_->PopupGetState()->panel->PanelGetNumEntries(), 3);
  mwin_->PopupGetState()->panel->PanelSetPos(bob, 1, 1);  // a click on Bob
  ASSERT_TRUE(mwin_->PopupIsOn());  // the question
  mwin_->PopupTurnOffAndCallCancelOrNoCB();
  EXPECT_EQ(cc->GetAutoLoadState(), 0);
  EXPECT_EQ(Listed(), 3);
  EXPECT_TRUE(FileExistsAt(Users("Bob.usr")));

  // "Yes" deletes that player only and the list shows it at once.
  cc->ButtonsCallback(B(cc, "Delete"), nullptr);
  mwin_->PopupGetState()->panel->PanelSetPos(bob, 1, 1);  // a click on Bob
  mwin_->PopupTurnOffAndCallOkCB();
  EXPECT_FALSE(FileExistsAt(Users("Bob.usr")));
  EXPECT_TRUE(FileExistsAt(Users("Bob.Jr.usr")));
  EXPECT_TRUE(FileExistsAt(Users("Ann.usr")));
  EXPECT_EQ(Listed(), 2);
  EXPECT_EQ(B(cc, "Panel")->PanelGetNumEntries(), 2);
  // Choosing no entry in the list asks nothing.
  cc->ButtonsCallback(B(cc, "Delete"), nullptr);
  cc->AfterDeletePanelCB(-1);
  EXPECT_FALSE(mwin_->PopupIsOn());
}

TEST_F(SelectPlayerTest, ChoosingAPlayerLoadsItAndOpensTheMainMenu) {
  MakePlayers({"Ann", "Bob"});
  UserSelectCC* cc = Start();
  int ann = -1;
  for (int i = 0; i < Listed(); i++) {
    if (std::string(UserSelectFillPanelCB(i, nullptr, cc)) == "Ann") ann = i;
  }
  ASSERT_GE(ann, 0);
  B(cc, "Panel")->PanelSetPos(ann, 0, 0);
  ASSERT_EQ(cc->ButtonsCallback(B(cc, "Panel"), nullptr), 1);
  EXPECT_TRUE(game_.GetUser()->IsLoaded());
  EXPECT_STREQ(game_.GetUser()->GetInfo()->name, "Ann");
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
  EXPECT_EQ(game_.GetStage(), GAME_STAGE_MENUS);
}

TEST_F(SelectPlayerTest, TheAutomaticLoadWaitsThenLoadsAndFallsBackWhenItFails) {
  MakePlayers({"Ann", "Cleo"}, 1);
  UserSelectCC* cc = Start();
  EXPECT_EQ(cc->GetAutoLoadState(), 1);
  EXPECT_FALSE(B(cc, "Panel")->IsEnabled());
  EXPECT_FALSE(B(cc, "New")->IsEnabled());
  EXPECT_TRUE(B(cc, "Exit")->IsEnabled());
  EXPECT_STREQ(B(cc, "SelText")->GetTextP(), "Loading player Cleo...");
  screens_->Tick();
  EXPECT_EQ(cc->GetAutoLoadState(), 1);  // not before 0.1 s
  root_.SetTime(root_.now + 0.11);
  screens_->Tick();
  EXPECT_EQ(cc->GetAutoLoadState(), 2);
  // The profile goes bad before the load: the screen comes back once.
  WriteFileBytes(Users("Cleo.usr"), "damaged");
  LogReset();
  screens_->Tick();
  EXPECT_EQ(cc->GetAutoLoadState(), 0);
  EXPECT_TRUE(B(cc, "Panel")->IsEnabled());
  EXPECT_TRUE(B(cc, "New")->IsEnabled());
  EXPECT_STREQ(B(cc, "SelText")->GetTextP(), "Select Player");
  EXPECT_FALSE(game_.GetUser()->IsLoaded());
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("uSEL"));
  screens_->Tick();  // and it is not tried again
  EXPECT_EQ(cc->GetAutoLoadState(), 0);
}

TEST_F(SelectPlayerTest, TheAutomaticLoadOpensTheMainMenu) {
  MakePlayers({"Ann"}, 1);
  UserSelectCC* cc = Start();
  ASSERT_EQ(cc->GetAutoLoadState(), 1);
  root_.SetTime(root_.now + 0.11);
  screens_->Tick();
  screens_->Tick();
  EXPECT_TRUE(game_.GetUser()->IsLoaded());
  EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
}

namespace {

// The players' module set up as the program sets it up (its file names and
// its hook for a player's extra files), without the splash.
class ProgramUserModule {
 public:
  ProgramUserModule() {
    UserModule mod;
    memset(&mod, 0, sizeof(mod));
    mod.title_kind = 1;
    mod.delete_extra_user_files_cb = Program_DeleteExtraUserFilesCB;
    ModulesSetup(&mod, Program_GetModulesItemFilenameCB);
  }
  ~ProgramUserModule() {
    UserModule none;
    memset(&none, 0, sizeof(none));
    ModulesSetup(&none, nullptr);
  }
};

}  // namespace

TEST_F(SelectPlayerTest, TheLastPlayersNameMustPassTheNameRuleBeforeItIsLoaded) {
  ProgramUserModule module;
  MakePlayers({"Ann"}, 1);  // Ann always loads at start
  // The same profile one folder up, where only a name with a path in it reaches.
  WriteFileBytes(Data("Ann.usr"), ReadFileBytes(Users("Ann.usr")));
  const struct {
    const char* last;
    char offered;
  } cases[] = {{"Ann", 1}, {"../Ann", 0}, {"..", 0}, {" Ann", 0}};
  ScreenSlot* slot = screens_->GetUserScreens()->GetSlot(EngFourCharID("uUSR"));
  ASSERT_NE(slot, nullptr);
  UsersCC* cc = static_cast<UsersCC*>(slot->controller);
  for (const auto& c : cases) {
    EngSafeStrcpy(resolution.last_player, c.last, sizeof(resolution.last_player));
    LogReset();
    screens_->StartScreen(EngFourCharID("uUSR"), -1);
    EXPECT_EQ(LogContains("Bad last player name."), !c.offered) << c.last;
    EXPECT_EQ(cc->GetAutoContinueTime() != 0.0, c.offered != 0) << c.last;
    if (!c.offered) {
      // The screen waits for a choice instead of loading anyone.
      EXPECT_FALSE(cc->GetContinueButton()->shown) << c.last;
      EXPECT_TRUE(cc->GetManageButton()->shown && cc->GetManageButton()->IsEnabled()) << c.last;
      EXPECT_TRUE(cc->GetNewButton()->shown) << c.last;
    }
    screens_->End(0);
  }
  EXPECT_FALSE(game_.GetUser()->IsLoaded());
}

// The load screen's way out of a profile that does not load, and its Delete.
TEST_F(SelectPlayerTest, TheLoadScreenResetsOrDeletesOnlyThePlayerChosen) {
  enum { kDeleteButton, kLoadThenDelete, kLoadThenReset, kLoadThenCancel };
  const struct {
    const char* label;
    int how;
    char profile_kept, stats_kept;
  } cases[] = {{"Delete, Yes", kDeleteButton, 0, 0},
               {"a failed load, Delete", kLoadThenDelete, 0, 0},
               {"a failed load, Reset", kLoadThenReset, 1, 1},
               {"a failed load, Cancel", kLoadThenCancel, 1, 1}};
  ProgramUserModule module;
  const char* src = getenv("FH_SOURCE_DIR");
  const std::string stats = ReadFileBytes(std::string(src ? src : ".") + "/tests/Hearts/MWin/data/Stats4Seats.sta");
  ASSERT_FALSE(stats.empty());
  UserLoadCC* load = screens_->GetUserScreens()->GetUserLoadCC();
  for (const auto& c : cases) {
    MakePlayers({"Bob", "Bob.Jr", "Ann"});
    WriteFileBytes(Users("Bob.sta"), stats);
    WriteFileBytes(Users("Bob.Jr.sta"), "statistics");
    if (c.how != kDeleteButton) WriteFileBytes(Users("Bob.usr"), "damaged");
    screens_->StartScreen(EngFourCharID("uLOD"), -1);
    ASSERT_EQ(load->GetNumUsers(), 3) << c.label;
    int bob = -1;
    for (int i = 0; i < 3; i++) {
      if (std::string(load->GetUsersLocalName(i)) == "Bob") bob = i;
    }
    ASSERT_GE(bob, 0);
    load->GetPanel()->PanelSetPos(bob, 0, 0);
    if (c.how == kDeleteButton) {
      ASSERT_EQ(load->ButtonsCallback(load->GetDeleteButton(), nullptr), 1);
      ASSERT_TRUE(mwin_->PopupIsOn());
      mwin_->PopupTurnOffAndCallOkCB();
    } else {
      ASSERT_EQ(load->ButtonsCallback(load->GetLoadButton(), nullptr), 1);
      ASSERT_TRUE(mwin_->PopupIsOn()) << c.label;
      EXPECT_STREQ(mwin_->PopupGetState()->window->GetTitleText(), "Unable to load player.");
      mwin_->PopupTurnOff();
      load->AfterLoadFailedPopupCB(c.how == kLoadThenDelete ? 2 : c.how == kLoadThenReset ? 1 : 0);
    }
    EXPECT_EQ(FileExistsAt(Users("Bob.usr")), c.profile_kept != 0) << c.label;
    EXPECT_EQ(FileExistsAt(Users("Bob.sta")), c.stats_kept != 0) << c.label;
    for (const char* f : {"Bob.Jr.usr", "Bob.Jr.sta", "Ann.usr"}) EXPECT_TRUE(FileExistsAt(Users(f))) << c.label << f;
    if (c.how == kLoadThenReset) {
      // The profile is made anew under the same name and goes on to the menu.
      EXPECT_NE(ReadFileBytes(Users("Bob.usr")), "damaged");
      ASSERT_TRUE(game_.GetUser()->IsLoaded());
      EXPECT_STREQ(game_.GetUser()->GetInfo()->name, "Bob");
      EXPECT_EQ(screens_->GetCurrentScreen(), MAIN_SCREEN_ID);
      game_.GetUser()->Unload();
    } else {
      EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("uLOD")) << c.label;
      EXPECT_EQ(load->GetNumUsers(), c.profile_kept ? 3 : 2) << c.label;
    }
    screens_->End(0);
    for (const char* f : {"Bob.usr", "Bob.sta", "Bob.Jr.usr", "Bob.Jr.sta", "Ann.usr"}) {
      if (FileExistsAt(Users(f))) remove(Users(f).c_str());
    }
  }
}

// A player of no country (the system gave none: "??") has no flag; the
// screens that draw the flag at each frame log that once, when they read it.
TEST_F(SelectPlayerTest, APlayerWithoutAFlagIsLoggedOnceNotAtEachFrame) {
  ProgramUserModule module;
  UserClass* user = game_.GetUser();
  ASSERT_TRUE(user->CreateNewUser("Ann", "??", 0));
  ASSERT_TRUE(user->Save(1));
  user->Unload();
  ScreenSlot* slot = screens_->GetUserScreens()->GetSlot(EngFourCharID("uUSR"));
  ASSERT_NE(slot, nullptr);
  UsersCC* users = static_cast<UsersCC*>(slot->controller);
  LogReset();
  screens_->StartScreen(EngFourCharID("uUSR"), -1);
  UserLoadCC* load = screens_->GetUserScreens()->GetUserLoadCC();
  ASSERT_EQ(load->GetNumUsers(), 1);
  const int at_start = LogCount("Code [??] not found.");
  EXPECT_GE(at_start, 1);
  Dimension area{100, 100, 200, 30};
  for (int frame = 0; frame < 20; frame++) {
    users->ContinueExtraRenderCB(users->GetContinueButton());
    UserSelectPanelExtraRenderCB(nullptr, &area, MWIN_TEX_STATE_NORMAL, 0, screens_->GetUserScreens());
  }
  EXPECT_EQ(LogCount("Code [??] not found."), at_start) << "the frames drawn add nothing";
  screens_->End(0);
}

// A name refused by the name rule is told why: empty, or not a name.
TEST_F(SelectPlayerTest, ARefusedNameSaysWhetherItIsEmpty) {
  UserNewCC* cc = screens_->GetUserScreens()->GetUserNewCC();
  const struct {
    const char* name;
    const char* starts;
  } cases[] = {{"", "The name is empty."}, {" Ann", "Invalid user name"}};
  for (const auto& c : cases) {
    cc->SetName(c.name);
    EXPECT_EQ(cc->ContinueCB(0), 0) << c.name;
    ASSERT_TRUE(mwin_->PopupIsOn()) << c.name;
    EXPECT_EQ(std::string(mwin_->PopupGetState()->msg->GetTextP()).rfind(c.starts, 0), 0u)
        << mwin_->PopupGetState()->msg->GetTextP();
    mwin_->PopupTurnOff();
  }
}

// A handler over the debug layout, which has none of its own.
class DebugLayoutOnly final : public DebugCollectionController {
 public:
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

TEST(HeartsDebugLayout, BuildsTheFullScreenWindowWithItsControls) {
  MWinTestRoot root;
  DebugLayoutOnly layout;
  ASSERT_EQ(layout.CreateCollection(root.mwin), 1);
  MWinWindow* win = layout.GetMainWin();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->GetHideButton(), nullptr);
  EXPECT_EQ(win->GetExtraButton(), nullptr);
  Dimension d;
  win->GetOrigArea(&d);
  EXPECT_EQ(d.width, 640);
  EXPECT_EQ(d.height, 480);
  const struct {
    const char* id;
    MWinButtonType kind;
    const char* text;
  } controls[] = {{"Title", MWIN_BT_PUSH, "DEBUG SETTINGS"}, {"Startup", MWIN_BT_LIST, "Row 1"},
                  {"PauseScripts", MWIN_BT_CHOICE, ""},       {"PlayTimes", MWIN_BT_PUSH, " Play Times:"},
                  {"CardFace", MWIN_BT_PUSH, "Cards Face:"},  {"Restore Saved Game", MWIN_BT_PUSH, "Restore SG"}};
  for (const auto& c : controls) {
    MWinButton* b = layout.Control(c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(b, win->GetButtonFromID(c.id, 0)) << c.id;
    EXPECT_EQ(b->GetType(), c.kind) << c.id;
    const char* text = b->GetTextP();
    EXPECT_STREQ(text ? text : "", c.text) << c.id;
  }
  layout.RemoveVars();
  EXPECT_EQ(layout.Control("Title"), nullptr);
  EXPECT_EQ(layout.GetMainWin(), nullptr);
  EXPECT_EQ(layout.CreateCollection(nullptr), 0);
}

}  // namespace
