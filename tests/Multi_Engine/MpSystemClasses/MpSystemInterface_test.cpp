/*
 * Drives the online overlay without a real lobby or real time, checking what it shows and which
 * lobby functions it calls. Input reaches the overlay through its mailbox, direct calls or mouse
 * events; a tick then takes up the posted requests and moves fades and timers along. The fixture
 * sets the clock by hand and fixes the step of a tick, so a test has to set the time first and
 * tick afterwards to see an effect. Calls back into the lobby are gathered as words in one string,
 * which lets a test compare both their choice and their order.
 */
#include <string>
#include <thread>

#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "MWinTestRoot.h"
#include "MpSystemInterface.h"

namespace {

struct Lobby {
  int state = 2;
  char logged_in = 1;
  int online = 5;
  std::string calls;
};

// The lambdas capture nothing and get the lobby back from context, so the Lobby has to outlive
// every overlay that holds this link.
MpsiLobbyLink LinkTo(Lobby* lobby) {
  MpsiLobbyLink l;
  l.context = lobby;
  l.state = [](void* c) { return static_cast<Lobby*>(c)->state; };
  l.logged_in = [](void* c) { return static_cast<Lobby*>(c)->logged_in; };
  l.players_online = [](void* c) { return static_cast<Lobby*>(c)->online; };
  l.show_players = [](void* c) { static_cast<Lobby*>(c)->calls += "players "; };
  l.show_options = [](void* c) { static_cast<Lobby*>(c)->calls += "options "; };
  l.logout = [](void* c) { static_cast<Lobby*>(c)->calls += "logout "; };
  l.update_tables = [](void* c, char, char, char) { static_cast<Lobby*>(c)->calls += "tables "; };
  l.update_buttons = [](void* c, char, char tables) {
    static_cast<Lobby*>(c)->calls += tables ? "buttons+tables " : "buttons ";
  };
  l.set_status_text = [](void* c, const char* t) { static_cast<Lobby*>(c)->calls += std::string("status:") + t + " "; };
  return l;
}

class MpSystemInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame value is a global shared with other tests, so it is put back in TearDown. At 0.25
    // a fade of one second takes four ticks.
    saved_frame_ = eng_main_frames_per_second;
    eng_main_frames_per_second = 0.25f;
    root_.SetTime(100);
    overlay_.SetFont(&root_.font);
    overlay_.SetMWin(root_.mwin);
    overlay_.SetTextureFile("Online.png");
    overlay_.SetShowNumberOption(&show_number_);
    overlay_.Setup();
  }
  void TearDown() override { eng_main_frames_per_second = saved_frame_; }
  void Tick(int n = 1) {
    for (int i = 0; i < n; i++) overlay_.Tick();
  }
  void At(float seconds) { root_.SetTime(100 + seconds); }
  // Window pixels equal ratioed units in the 640 x 480 test window.
  void PointAt(const Dimension& d) { overlay_.MoveMouse(d.x + d.width / 2, d.y + d.height / 2); }

  MWinTestRoot root_;
  Lobby lobby_;
  EngUInt8 show_number_ = 1;
  // Declared after root_ and lobby_, so it is destroyed before them and its pointers into both
  // stay good for its whole life.
  MpSystemInterface overlay_{LinkTo(&lobby_), "Hearts:MPSI", 0};
  float saved_frame_ = 0;
};

TEST_F(MpSystemInterfaceTest, ListTextsKeepTenShortenNamesAndLeaveOneAfterAnother) {
  for (int i = 0; i < 11; i++) overlay_.GetMailbox()->PostListText(("Player" + std::to_string(i)).c_str(), "GB", 'L', 1);
  Tick();
  // Ten wait in the mailbox; the eleventh was dropped there.
  EXPECT_EQ(overlay_.GetNumListTexts(), 10);
  // This bypasses the mailbox and meets a full list: the count stays at 10 and the new row is
  // last, so an earlier row made room. The 20-character name is cut to its first 16 characters
  // plus three dots.
  overlay_.AddListText("TwentyCharactersLong", "FR", 'W', 0);
  EXPECT_EQ(overlay_.GetNumListTexts(), 10);
  EXPECT_STREQ(overlay_.GetListName(9), "TwentyCharacters...");

  // Fading in takes 4 ticks of 0.25 s; then every row holds, and only the
  // oldest counts down its 3 seconds.
  Tick(4);
  for (int i = 0; i < 10; i++) EXPECT_EQ(overlay_.GetListState(i), 1) << i;
  At(2.9);
  Tick();
  EXPECT_EQ(overlay_.GetListState(0), 1);
  At(3.1);
  Tick();
  EXPECT_EQ(overlay_.GetListState(0), 2);
  EXPECT_EQ(overlay_.GetListState(1), 1);
  Tick(4);
  EXPECT_EQ(overlay_.GetNumListTexts(), 9);
  // The next row counts from when it became the oldest: not before 1 s later.
  At(3.5);
  // The previous row left with the clock at 3.1, so the new oldest has counted only 0.4 s. Counted
  // from its own arrival it would be past 3 s and already fading.
  Tick();
  EXPECT_EQ(overlay_.GetListState(0), 1);
}

TEST_F(MpSystemInterfaceTest, MessagesSplitHideAfterFourSecondsAndOnReset) {
  // With no second line given, the overlay breaks the text between words into two lines.
  overlay_.GetMailbox()->PostMessage("The connection request has been refused.", nullptr);
  Tick();
  ASSERT_TRUE(overlay_.IsMessageShown());
  EXPECT_STREQ(overlay_.GetMessageLine(0), "The connection request");
  EXPECT_STREQ(overlay_.GetMessageLine(1), "has been refused.");
  At(3.9);
  Tick();
  EXPECT_TRUE(overlay_.IsMessageShown());
  At(4.1);
  Tick();
  EXPECT_FALSE(overlay_.IsMessageShown());

  overlay_.GetMailbox()->PostMessage("Logged in.", "Welcome back");
  Tick();
  EXPECT_STREQ(overlay_.GetMessageLine(1), "Welcome back");
  // The clock has not moved since this message was posted, so only the reset can hide it, not the
  // four seconds.
  overlay_.GetMailbox()->PostReset();
  Tick();
  EXPECT_FALSE(overlay_.IsMessageShown());
}

TEST_F(MpSystemInterfaceTest, RequestsAreCarriedOutInOrderOnTheMainThread) {
  std::thread lobby_thread([this] {
    for (int i = 0; i < 200; i++) {
      overlay_.GetMailbox()->PostStatusText("Select a game first to join.");
      overlay_.GetMailbox()->PostUpdateButtons(i % 2);
    }
  });
  for (int i = 0; i < 50; i++) Tick();
  lobby_thread.join();
  // Requests posted after the last of the 50 ticks may still be waiting here. The single status
  // and button entries expected below show that they merge with the newer ones instead of
  // queueing.
  lobby_.calls.clear();
  overlay_.GetMailbox()->PostUpdatePlayersList();
  overlay_.GetMailbox()->PostStatusText(std::string(2000, 's').c_str());
  overlay_.GetMailbox()->PostUpdateButtons(1);
  Tick();
  // Buttons, status, tables is the order of the tick, not of posting, which was tables, status,
  // buttons. The 2000-character text arrives cut to 511.
  EXPECT_EQ(lobby_.calls, "buttons+tables status:" + std::string(511, 's') + " tables ");
  lobby_.calls.clear();
  Tick();
  EXPECT_EQ(lobby_.calls, "");
}

TEST_F(MpSystemInterfaceTest, TheStatusBoxOpensTheMenuAndItsButtonsAct) {
  const Dimension box = overlay_.GetStatusBox();
  EXPECT_FLOAT_EQ(box.x + box.width, 640);
  EXPECT_FLOAT_EQ(box.y + box.height, 480);
  // A release without its press is taken and changes nothing.
  PointAt(box);
  EXPECT_TRUE(overlay_.MouseButtonPressed(0));
  EXPECT_FALSE(overlay_.IsMenuOpen());
  EXPECT_TRUE(overlay_.MouseButtonPressed(1));
  EXPECT_TRUE(overlay_.MouseButtonPressed(0));
  ASSERT_TRUE(overlay_.IsMenuOpen());
  // A click elsewhere closes it and is the screen's.
  overlay_.MoveMouse(300, 200);
  // Moving the pointer off the menu is enough to close it; no button event is sent here.
  EXPECT_FALSE(overlay_.IsMenuOpen()) << "left of the menu";
  PointAt(box);
  overlay_.MouseButtonPressed(1);
  overlay_.MouseButtonPressed(0);
  ASSERT_TRUE(overlay_.IsMenuOpen());
  PointAt(overlay_.GetMenuButton(1));
  EXPECT_TRUE(overlay_.MouseButtonPressed(1));
  EXPECT_TRUE(overlay_.MouseButtonPressed(0));
  EXPECT_FALSE(overlay_.IsMenuOpen());
  EXPECT_EQ(lobby_.calls, "options ");
  PointAt(box);
  overlay_.MouseButtonPressed(1);
  overlay_.MouseButtonPressed(0);
  PointAt(overlay_.GetMenuButton(2));
  overlay_.MouseButtonPressed(1);
  overlay_.MouseButtonPressed(0);
  // The string was not cleared after the options click, so "options " is still in front. Logging
  // out also refreshes the tables.
  EXPECT_EQ(lobby_.calls, "options logout tables ");
  // Clicks where the request box would be do nothing without a request.
  PointAt(overlay_.GetRequestButton(0));
  // False means that the overlay did not take the event, which leaves it to the screen below.
  EXPECT_FALSE(overlay_.MouseButtonPressed(1));
  EXPECT_FALSE(overlay_.MouseButtonPressed(0));
}

TEST_F(MpSystemInterfaceTest, TheBoxFadesInHoldsAndFadesOutOnTheClock) {
  overlay_.ShowButton(1, 1);
  EXPECT_FLOAT_EQ(overlay_.GetAlpha(), 0.8f);
  EXPECT_EQ(overlay_.GetFadeState(), 0);
  At(4.9);
  Tick();
  EXPECT_EQ(overlay_.GetFadeState(), 0);
  At(5.1);
  Tick();
  EXPECT_EQ(overlay_.GetFadeState(), -1);
  // Fading out starts once 5 s have passed and ends at 0.3, not at zero, so the box stays faintly
  // visible. State 0 means resting, at either level.
  Tick(8);
  EXPECT_FLOAT_EQ(overlay_.GetAlpha(), 0.3f);
  EXPECT_EQ(overlay_.GetFadeState(), 0);
  // A new notice brings it back.
  overlay_.AddListText("Bob", "GB", 'L', 1);
  Tick(3);
  EXPECT_FLOAT_EQ(overlay_.GetAlpha(), 0.8f);
}

}  // namespace
