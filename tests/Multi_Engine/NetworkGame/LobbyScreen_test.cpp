// The lobby screen 'mpNW' in a real window (Mesa under Xvfb) against the
// real lobby server on 127.0.0.1: the game's network glue logs in from the
// screen, a second player (a headless lobby client) is listed, chat typed in
// the window reaches the other player and theirs is shown, games created on
// either side are listed, and the buttons follow. Screenshots are saved as
// build/screenshots/lobby_<name>.png.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"
#include "EngTestWebService.h"
#include "LobbyTestServer.h"
#include "LookScreensTest.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "Mp.h"
#include "MpChat.h"
#include "MpLobbyGlue.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "MpSystem.h"
#include "MpSystemInterface.h"
#include "MpSystemSwitches.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "NetworkGameTestHost.h"
#include "UserClass.h"
#include "../Modules/ModulesTestFolder.h"

namespace {

std::string Text(MWinButton* b) {
  const char* t = b ? b->GetTextP() : nullptr;
  return t ? t : "";
}

// The data folder of one test, as the modules' tests make it.
struct LobbyDataFolder : ModulesDataFolderTest {
  void TestBody() override {}
  using ModulesDataFolderTest::SetUp;
  using ModulesDataFolderTest::TearDown;
};

// The game as the glue sees it, with the window's font.
class WindowHost : public NetworkGameTestHost {
 public:
  EngFont* GetFont() override { return font; }
  EngFont* font = nullptr;
};

class LobbyScreen : public LookScreensTest {
 protected:
  void SetUp() override {
    LookScreensTest::SetUp();
    data_.SetUp();
    MpBaseInit(0);
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "127.0.0.2");
    MpSystemEnableCompetitiveAndCausalGames(0, 1);
    user_.reset(new UserClass(TestStandInGame(), "FernhollowHearts", 0, USER_FILE_ENCRYPTED));
    ASSERT_TRUE(user_->CreateNewUser("Rowan", "GB", 0));
    user_->GetOptions()->mp.port = MpTestUnusedPort();
    host_.user = user_.get();
    host_.mwin = mwin_;
    host_.screens = screens_;
    host_.font = &font_;
    registrar_.reset(new MpScreens(screens_));
    ASSERT_TRUE(registrar_->AddScreens());
    MpScreensConnectToGame(registrar_.get(), &host_);
    screens_->StartScreen(EngFourCharID("MAIN"), -1);
  }
  void TearDown() override {
    if (ng_) ng_->RemoveNow();
    screens_->End(0);
    ng_.reset();
    MpScreensConnectToGame(registrar_.get(), nullptr);
    delete screens_;
    screens_ = nullptr;
    registrar_.reset();
    user_.reset();
    settings_.reset();
    MpSystemSetLobbyServerPort(0);
    data_.TearDown();
    LookScreensTest::TearDown();
  }
  // Network play of a private room, the lobby server found through the
  // settings file, and the lobby screen shown.
  NetworkControl* Start(std::uint16_t port, bool open_ports = false) {
    std::string json = LobbyTestSettingsJson(port);
    const std::string off = "\"OpenPortsOnRouter\":\"0\"";
    if (open_ports && json.find(off) != std::string::npos) json.replace(json.find(off), off.size(), "\"OpenPortsOnRouter\":\"1\"");
    settings_.reset(new TestSettings(settings_dir_, json));
    static const char kFlags[NG_NUM_OPTION_FLAGS] = {0};
    ng_.reset(new NetworkGame(&host_, 0, "Fernhollow Hearts", 2.82f, 2, 4, kFlags, 1, 8, NetworkGameCallbacks()));
    host_.network_game = ng_.get();
    if (!ng_->Setup(MP_GAME_TYPE_PRIVATE, "Oak", 0)) return nullptr;
    screens_->GotoScreen(MP_NETWORK_SCREEN_ID, nullptr);
    return ng_->GetNetworkControl(1);
  }
  // One frame of the game: the glue's tick, then the screens'.
  void Frame() {
    eng_main_current_time += 1.0 / 60;
    eng_main_frames_per_second = 1.0f / 60;
    ng_->Tick();
    screens_->Tick();
    mwin_->Tick2();
  }
  bool FramesUntil(const std::function<bool()>& condition, MpSystem* other = nullptr) {
    return MpTestEventually([&] {
      Frame();
      if (other) other->Tick();
      return condition();
    });
  }
  // An input event as the game hands it on: the lobby first, then the GUI.
  void Input(EngDesktopInputType type, EngInputParm1 p1) {
    NetworkControl* nc = ng_->GetNetworkControl(1);
    if (!nc || !nc->ProcessInput(type, p1, 0)) mwin_->ProcessInput(type, p1, 0);
  }
  std::vector<unsigned char> Shot(const char* name) {
    eng_main_device->SetViewportFullScreen();
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin_->RenderMain();
    ng_->Render();
    mwin_->RenderPopups();
    const std::string dir = TestResourceDir() + "/../../screenshots";
    mkdir(dir.c_str(), 0755);
    return TestSaveFramebufferPng(kWidth, kHeight, dir + "/" + name);
  }
  static int Marked(const std::vector<unsigned char>& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = &img[(static_cast<size_t>(y) * kWidth + x) * 4];
        if (std::abs(p[0] - 18) + std::abs(p[1] - 66) + std::abs(p[2] - 38) > 60) n++;
      }
    }
    return n;
  }
  MWinTabPanel* Table(const char* id) {
    MWinButton* b = registrar_->GetNetworkCC()->GetControl(id);
    return b && b->GetType() == MWIN_BT_TAB_PANEL ? static_cast<MWinTabPanel*>(b) : nullptr;
  }
  std::string Cell(const char* table, int row, int column) {
    MWinTabPanel* t = Table(table);
    const char* s = t ? t->GetEntryString(row, column) : nullptr;
    return s ? s : "(null)";
  }

  LobbyDataFolder data_;
  TempDir settings_dir_;
  std::unique_ptr<TestSettings> settings_;
  std::unique_ptr<UserClass> user_;
  WindowHost host_;
  std::unique_ptr<MpScreens> registrar_;
  std::unique_ptr<NetworkGame> ng_;
};

TEST_F(LobbyScreen, TwoPlayersChatAndCreateGames) {
  LobbyTestServer server({"--news", "Welcome to the Oak room"});
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), MP_NETWORK_SCREEN_ID);
  NetworkCC* cc = registrar_->GetNetworkCC();
  ASSERT_NE(cc->Players, nullptr);
  // The screen's start asked for the login; the glue's ticks carry it out.
  ASSERT_TRUE(FramesUntil([&] { return Cell("Players", 0, 0) == "Rowan" && nc->GetNumNewsLines() == 1; }));
  EXPECT_TRUE(nc->IsUserLoggedIn());
  EXPECT_STREQ(cc->GetMainWin()->GetTitleText(), "Lobby for \"Oak\"");
  EXPECT_FALSE(cc->ReportPlayer->shown);
  EXPECT_EQ(Text(cc->Info), "Welcome to the Oak room");

  // A second player logs in to the room and is listed with us.
  LobbyTestPlayer ash("Ash", 402, server.Port());
  ASSERT_TRUE(ash.LogIn());
  MpSystem& other = ash.client;
  const std::vector<std::string>& other_heard = ash.heard;
  other.SetInLobby(1);
  ASSERT_TRUE(FramesUntil([&] { return Table("Players")->GetNumRows() == 2; }, &other));
  std::vector<std::string> names = {Cell("Players", 0, 0), Cell("Players", 1, 0)};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ash", "Rowan"}));
  ASSERT_TRUE(FramesUntil([&] { return Cell("Players", 0, 5) == "In Lobby" && Cell("Players", 1, 5) == "In Lobby"; },
                          &other));
  EXPECT_TRUE(cc->CreateGame->IsEnabled());
  EXPECT_FALSE(cc->GameStart->IsEnabled());
  // Our login told the lobby this build's platform, whose icon the table shows.
  const NetworkControlPlayers& seen = nc->GetPlayersView();
  for (int i = 0; i < seen.count; i++) {
    if (seen.players[i].ourself) {
      EXPECT_EQ(seen.players[i].platform, 'L');
    }
  }

  // Chat typed in the window: Space opens the entry, the letters go to the
  // entry field, Return sends. The other player hears it; their answer is
  // shown in the window's chat table.
  Input(ENG_INPUT_KEY_DOWN, ' ');
  for (const char* c = "Hello Ash"; *c; c++) Input(ENG_INPUT_CHARACTER, *c);
  Input(ENG_INPUT_KEY_DOWN, 13);
  ASSERT_TRUE(FramesUntil([&] { return !other_heard.empty() && other_heard.back() == "Rowan: Hello Ash"; }, &other));
  ASSERT_TRUE(other.SendChatText("Evening, Rowan. Shall we play a game of Hearts tonight?"));
  MpChat* chat = nc->GetChat();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(FramesUntil([&] {
    for (int i = 0; i < chat->GetNumLines(); i++)
      if (std::string(chat->GetChatEntryName(i)) == "Ash") return true;
    return false;
  }, &other));

  // Ash creates a game: it is listed with Ash as its host.
  other.LobbyRequestCreateGame();
  ASSERT_TRUE(FramesUntil([&] { return Table("Games")->GetNumRows() == 1; }, &other));
  EXPECT_EQ(Cell("Games", 0, 0), "Ash");
  EXPECT_TRUE(cc->JoinGame->IsEnabled());
  const std::vector<unsigned char> lobby = Shot("lobby_two_players.png");
  EXPECT_GT(Marked(lobby, 320, 60, 620, 100), 200) << "the players table's rows";
  EXPECT_GT(Marked(lobby, 20, 300, 280, 380), 200) << "the chat lines";
  EXPECT_GT(Marked(lobby, 590, 456, 640, 480), 100) << "the overlay's status box";

  // We create one too from the window's button: the current game shows us
  // hosting, Ash sees two games, and the buttons follow the hosting rules.
  registrar_->GetNetworkCC()->ButtonsCallback(cc->CreateGame, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return Cell("GamePlayers", 0, 0) == "You"; }, &other));
  EXPECT_EQ(Cell("GamePlayers", 0, 1), "Hosting.");
  EXPECT_FALSE(cc->CreateGame->IsEnabled());
  EXPECT_TRUE(cc->GameEnd->IsEnabled());
  EXPECT_FALSE(cc->GameStart->IsEnabled());
  ASSERT_TRUE(FramesUntil([&] { return other.GetNumGames() == 2; }, &other));
  ASSERT_TRUE(FramesUntil([&] { return Table("Games")->GetNumRows() == 2; }, &other));
  Shot("lobby_hosting.png");
  // No sleep while hosting a game: a message and nothing else.
  cc->ButtonsCallback(cc->Sleep, nullptr);
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_EQ(Text(mwin_->PopupGetState()->msg), "You can not sleep while setting up a game.");
  EXPECT_FALSE(nc->IsAsleepFlag());
  mwin_->PopupTurnOff();

  // The overlay's menu over the lobby.
  MpSystemInterface* overlay = nc->GetOverlay();
  const Dimension box = overlay->GetStatusBox();
  overlay->MoveMouse(box.x + box.width / 2, box.y + box.height / 2);
  overlay->MouseButtonPressed(1);
  overlay->MouseButtonPressed(0);
  EXPECT_TRUE(overlay->IsMenuOpen());
  Shot("lobby_overlay_menu.png");
  overlay->MouseButtonPressed(1);
  overlay->MouseButtonPressed(0);

  // Back leaves the lobby for the main menu without logging out.
  cc->ButtonsCallback(cc->GetMainWin()->GetHideButton(), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("MAIN"));
  for (int i = 0; i < 5; i++) Frame();
  EXPECT_TRUE(nc->IsUserLoggedIn());
  other.ControlLogoutUser();
  // Network play ends before the server does.
  ng_->RemoveNow();
}

// A started lobby game shows the room screen in place of the lobby's: the
// chat box, which outlives the screen, must not keep its controls.
TEST_F(LobbyScreen, TheChatBoxLetsGoOfTheScreensControlsWhenAnotherScreenReplacesIt) {
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return Cell("Players", 0, 0) == "Rowan"; }));
  MpChat* chat = nc->GetChat();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return chat->HasButtons() != 0; }));
  screens_->GotoScreen(EngFourCharID("MAIN"), nullptr);
  Frame();
  EXPECT_FALSE(chat->HasButtons());
  // Lines still arrive and fade without the lobby's table.
  chat->IncomingChatText("Ash", "still there?", 0);
  for (int i = 0; i < 5; i++) Frame();
  EXPECT_EQ(chat->GetNumLines(), 1);
  ng_->RemoveNow();
}

TEST_F(LobbyScreen, ARefusedLoginLeavesTheLobbyAndSaysWhy) {
  LobbyTestServer server({"--program", "AnotherGame"});
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return mwin_->PopupIsOn(); }));
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("MAIN"));
  EXPECT_EQ(Text(mwin_->PopupGetState()->msg), "Unknown game specified.");
  mwin_->PopupTurnOff();
  ASSERT_TRUE(FramesUntil([&] { return nc->GetThreadState() == -1; }));
  ng_->RemoveNow();
}

// A router as the port opening polls it: each poll takes the next answer
// (the last one repeats); a mapped port is given the external port asked for.
class ScriptedRouter : public NetworkControlPortMapper {
 public:
  ScriptedRouter(std::vector<int> answers, std::uint16_t external) : answers_(std::move(answers)), external_(external) {}
  int HasLocalPortBeenOpened(int port, std::uint16_t* external_port, char* lan_address, const char* description,
                             char) override {
    polled.push_back(port);
    EXPECT_STREQ(description, "FernhollowHearts");
    const int answer = answers_[std::min(polled.size(), answers_.size()) - 1];
    if (answer > 0) {
      *external_port = static_cast<std::uint16_t>(external_ + (port - polled.front()));
      snprintf(lan_address, 16, "192.168.1.20");
    }
    return answer;
  }
  std::vector<int> polled;

 private:
  std::vector<int> answers_;
  std::uint16_t external_;
};

TEST_F(LobbyScreen, TheLoginWaitsForTheRoutersPortsAtMostSixSecondsAndMayBeCancelled) {
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  enum Action { kWait, kCancel, kRunOut };
  struct Case {
    const char* what;
    std::vector<int> answers;
    Action action;
    bool mapped;      // the router's ports are used
    bool local_ports; // the local ports stand for the external ones
    const char* popup_after;
  } cases[] = {
      {"the router maps both ports", {0, 1}, kWait, true, false, nullptr},
      {"no router answers", {-1}, kWait, false, true, nullptr},
      {"the player cancels", {0}, kCancel, false, false, nullptr},
      {"the router never answers", {0}, kRunOut, false, true,
       "You may have problems connecting.\n\nSee the game's forums for more information."},
  };
  mwin_->PopupSetupTexturesAndFonts("", "", "Main", "", "Main");  // the popups' texts in the screenshots
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user_->GetOptions()->mp.port = MpTestUnusedPort();  // a new player's connection each time
    settings_.reset();  // the last case's settings file goes before the next is written
    NetworkControl* nc = Start(server.Port(), true);
    ASSERT_NE(nc, nullptr);
    ScriptedRouter router(c.answers, 50001);
    nc->SetPortMapper(&router);
    const int port = user_->GetOptions()->mp.port;
    Frame();
    if (c.answers[0] == 0) {
      // Asked and not answered yet: no login, the notice over the lobby.
      EXPECT_FALSE(nc->IsUserLoggedInOrLoggingIn());
      ASSERT_TRUE(mwin_->PopupIsOn());
      EXPECT_EQ(Text(mwin_->PopupGetState()->msg), "Opening Ports...");
      EXPECT_EQ(Text(mwin_->PopupGetState()->ok), "Cancel");
      if (c.action == kCancel) {
        Shot("lobby_opening_ports.png");
        mwin_->PopupTurnOffAndCallOkCB();
        Frame();
      } else if (c.action == kRunOut) {
        // The engine clock runs out the six seconds, frame by frame.
        for (int i = 0; i < 5 * 60; i++) Frame();
        EXPECT_FALSE(nc->IsUserLoggedInOrLoggingIn()) << "the login waited less than six seconds";
        ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedInOrLoggingIn() != 0; }));
        ASSERT_TRUE(mwin_->PopupIsOn());
        char title[64];
        snprintf(title, sizeof(title), "Error opening port %d", port);
        EXPECT_STREQ(mwin_->PopupGetWindow()->GetTitleText(), title);
        EXPECT_EQ(Text(mwin_->PopupGetState()->ok), "Ok");
        EXPECT_EQ(Text(mwin_->PopupGetState()->cancel), "Forums");
        Shot("lobby_error_opening_port.png");
      } else {
        Frame();
      }
    }
    EXPECT_TRUE(nc->IsUserLoggedInOrLoggingIn()) << "the login went ahead";
    if (c.popup_after) {
      EXPECT_EQ(Text(mwin_->PopupGetState()->msg), c.popup_after);
      mwin_->PopupTurnOff();
    } else {
      EXPECT_FALSE(mwin_->PopupIsOn());
    }
    const int mapped0 = c.mapped ? 50001 : c.local_ports ? port : 0;
    const int mapped1 = c.mapped ? 50002 : c.local_ports ? port + 1 : 0;
    EXPECT_EQ(nc->GetExternalPort(0), mapped0);
    EXPECT_EQ(nc->GetExternalPort(1), mapped1);
    ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() != 0; }));
    // A later login of the same network play asks the router no more.
    const size_t polls = router.polled.size();
    nc->Login();
    Frame();
    EXPECT_EQ(router.polled.size(), polls);
    ng_->RemoveNow();
    screens_->GotoScreen(EngFourCharID("MAIN"), nullptr);
    Frame();
  }
}

TEST_F(LobbyScreen, AFullRoomOfLongNamesStaysInsideTheTables) {
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn(); }));
  const int kOthers = 24;
  std::vector<std::unique_ptr<LobbyTestPlayer>> players;
  std::vector<MpSystem*> others;
  for (int i = 0; i < kOthers; i++) {
    const std::string name = "Bartholomew_Longname_" + std::to_string(i);
    players.emplace_back(new LobbyTestPlayer(name.c_str(), static_cast<MpUserID>(500 + i), server.Port()));
    ASSERT_TRUE(players.back()->LogIn());
    others.push_back(&players.back()->client);
    others.back()->SetInLobby(1);
  }
  others[0]->LobbyRequestCreateGame();
  ASSERT_TRUE(MpTestEventually([&] {
    Frame();
    for (auto& o : others) o->Tick();
    return Table("Players")->GetNumRows() == kOthers + 1 && Table("Games")->GetNumRows() == 1;
  }));
  EXPECT_EQ(Cell("Games", 0, 0), "Bartholo..");
  const std::vector<unsigned char> shot = Shot("lobby_full_room.png");
  // Nothing is drawn between the players table and the window's right edge,
  // nor below it above the info line.
  EXPECT_EQ(Marked(shot, 632, 60, 640, 400), 0);
  for (auto& o : others) o->ControlLogoutUser();
  ng_->RemoveNow();
}

// The screen without a lobby server: the login waits for the glue's tick,
// which these tests do not run.
TEST_F(LobbyScreen, NewsLinesRotateOnTheEngineClockThenGiveTheLineBack) {
  NetworkControl* nc = Start(1);
  ASSERT_NE(nc, nullptr);
  NetworkCC* cc = registrar_->GetNetworkCC();
  ASSERT_NE(cc->Info, nullptr);
  // One line stays.
  nc->SetNewsText("Tournament tonight");
  eng_main_frames_per_second = 1.0f / 60;
  for (int i = 0; i < 60 * 20; i++) nc->TickCB();
  EXPECT_EQ(Text(cc->Info), "Tournament tonight");
  EXPECT_EQ(nc->GetNumNewsLines(), 1);
  // Two lines show three entries (the last one empty) of 5 seconds each at
  // 60 frames a second, then the line is the overlay's again.
  nc->SetNewsText("First line\nSecond line");
  ASSERT_EQ(nc->GetNumNewsLines(), 3);
  std::vector<std::string> shown;
  int frames = 0;
  while (nc->GetNumNewsLines() > 0 && frames < 60 * 30) {
    nc->TickCB();
    frames++;
    if (shown.empty() || shown.back() != Text(cc->Info)) shown.push_back(Text(cc->Info));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"First line", "Second line", "", "You are offline."}))
      << "then the overlay's info line while offline";
  EXPECT_NEAR(frames, 3 * 5 * 60, 3);
}

TEST_F(LobbyScreen, BackFromALobbyReachedFromTheGameTypeScreenGoesToTheMainMenu) {
  screens_->GotoScreen(MP_SELECT_SCREEN_ID, nullptr);
  NetworkControl* nc = Start(1);
  ASSERT_NE(nc, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), MP_NETWORK_SCREEN_ID);
  NetworkCC* cc = registrar_->GetNetworkCC();
  cc->ButtonsCallback(cc->GetMainWin()->GetHideButton(), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("MAIN"));
  EXPECT_FALSE(nc->IsLogoutRequested()) << "Back keeps the lobby connection";
  // The help page of a private game.
  EXPECT_EQ(nc->HelpPageAddress(),
            "cgi-bin/network/HelpIG.cgi?game=FernhollowHearts&version=2832&platform=L&gt1=11");
}

TEST_F(LobbyScreen, TheNetworkScreensReachTheLobbyThroughTheGlue) {
  MpScreensLobbyLink* link = registrar_->GetLobbyLink();
  EXPECT_FALSE(MpScreensLobbyExists(link));
  NetworkControl* nc = Start(1);
  ASSERT_NE(nc, nullptr);
  EXPECT_TRUE(MpScreensLobbyExists(link));
  EXPECT_FALSE(link->is_logged_in(link->context));
  EXPECT_TRUE(nc->IsLoginRequested()) << "the lobby screen's start";
  link->logout(link->context);
  EXPECT_TRUE(nc->IsLogoutRequested());
  EXPECT_FALSE(nc->IsLoginRequested());
  link->options_done(link->context);
  EXPECT_EQ(host_.options_done, 1);
  MpScreensConnectToGame(registrar_.get(), nullptr);
  EXPECT_FALSE(MpScreensLobbyExists(link));
}

TEST_F(LobbyScreen, TheScreenWithoutNetworkPlayGoesBack) {
  screens_->GotoScreen(MP_NETWORK_SCREEN_ID, nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), EngFourCharID("MAIN"));
}

}  // namespace
