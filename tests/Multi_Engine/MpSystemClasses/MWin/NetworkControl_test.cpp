// The lobby connection manager and its thread against the real lobby server
// on 127.0.0.1 (found through the settings file): the login on the lobby
// thread, the players and chat seen by the main thread through snapshots and
// its queue, chat sent, the logout that ends network play, a refused login
// that keeps it, and sleep mode's transitions with a fake window.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngProgram.h"
#include "EngTestWebService.h"
#include "LobbyTestServer.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinPopup.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"
#include "Mp.h"
#include "MpNetTestPeers.h"
#include "MpSystem.h"
#include "MpSystemServerSetting.h"
#include "NetworkControl.h"
#include "NetworkControlThread.h"
#include "NetworkGame.h"
#include "NetworkGameTestHost.h"
#include "TestStandIns.h"
#include "UserClass.h"
#include "../../Modules/ModulesTestFolder.h"

namespace {

// Records what sleep mode does to the window and the program.
class FakeSleepHost : public NetworkControlSleepHost {
 public:
  bool HasWindow() override { return true; }
  bool HasProgram() override { return true; }
  bool IsWindowed() override { return windowed; }
  bool IsMinimized() override { return minimized; }
  void Minimize(char m) override {
    calls.push_back(m ? "minimize" : "restore");
    minimized = m != 0;
  }
  void ToggleFullscreenMode(char) override {
    calls.push_back("toggle");
    windowed = !windowed;
  }
  EngProgramMinimizedFunc GetMinimizedFunc() override { return func; }
  void SetMinimizedFunc(EngProgramMinimizedFunc f, void* d) override {
    func = f;
    data = d;
  }
  void Pause(double) override { pauses++; }
  bool windowed = true, minimized = false;
  EngProgramMinimizedFunc func = nullptr;
  void* data = nullptr;
  int pauses = 0;
  std::vector<std::string> calls;
};

class NetworkControlTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    MpBaseInit(0);
    // A loopback-only machine: the web service's answer stands for the
    // external address.
    snprintf(mps_external_public_ip, sizeof(mps_external_public_ip), "127.0.0.2");
    user_.reset(new UserClass(TestStandInGame(), "FernhollowHearts", 0, USER_FILE_ENCRYPTED));
    ASSERT_TRUE(user_->CreateNewUser("Rowan", "GB", 0));
    host_.user = user_.get();
    // The screens are off: a login may start at any time.
    screens_.reset(new MWinScreens(root_.mwin, 0));
    host_.mwin = root_.mwin;
    host_.screens = screens_.get();
  }
  void TearDown() override {
    ng_.reset();
    user_.reset();
    screens_.reset();
    settings_.reset();
    ModulesDataFolderTest::TearDown();
  }
  // The glue and its facade for a private room, the lobby server found
  // through the settings file.
  NetworkControl* Start(std::uint16_t server_port) {
    settings_.reset(new TestSettings(settings_dir_, LobbyTestSettingsJson(server_port)));
    static const char kFlags[NG_NUM_OPTION_FLAGS] = {0};
    ng_.reset(new NetworkGame(&host_, 0, "Fernhollow Hearts", 2.82f, 2, 4, kFlags, 1, 8, NetworkGameCallbacks()));
    host_.network_game = ng_.get();
    user_->GetOptions()->mp.port = MpTestUnusedPort();
    if (!ng_->Setup(MP_GAME_TYPE_PRIVATE, "Oak", 0)) return nullptr;
    NetworkControl* nc = ng_->GetNetworkControl(1);
    if (nc) nc->SetSleepHost(&sleep_host_);
    return nc;
  }
  // Ticks the main thread's side until the condition holds.
  bool TickUntil(NetworkControl* nc, const std::function<bool()>& condition) {
    return MpTestEventually([&] {
      nc->Tick();
      return condition();
    });
  }

  MWinTestRoot root_;
  std::unique_ptr<MWinScreens> screens_;
  TempDir settings_dir_;
  std::unique_ptr<TestSettings> settings_;
  std::unique_ptr<UserClass> user_;
  NetworkGameTestHost host_;
  std::unique_ptr<NetworkGame> ng_;
  FakeSleepHost sleep_host_;
};

TEST_F(NetworkControlTest, TheThreadLogsInAndTheMainThreadSeesPlayersAndChatThenLogsOut) {
  LobbyTestServer server({"--welcome", "Welcome to the lobby", "--news", "Good evening"});
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  EXPECT_EQ(nc->GetThreadState(), -1);
  std::vector<std::pair<std::string, std::string>> heard;
  nc->SetChatCallback([](const char* name, const char* text, void* context) {
    static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(name, text);
  }, &heard);

  ASSERT_TRUE(nc->Login());
  ASSERT_TRUE(TickUntil(nc, [&] { return nc->IsUserLoggedIn() != 0 && nc->GetThreadState() == NCT_STATE_LOGGED_IN; }));
  // The news is posted before the thread's state says logged in; the tick
  // that sees that state hands it to the lobby's news lines, unless this
  // reader takes it first.
  std::string news = nc->TakeLoginNews();
  if (news.empty() && !nc->GetNewsLines().empty()) news = nc->GetNewsLines()[0];
  EXPECT_EQ(news, "Good evening");
  EXPECT_EQ(nc->TakeLoginNews(), "");
  // The server's welcome reaches the chat callback on this thread.
  ASSERT_TRUE(TickUntil(nc, [&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0], std::make_pair(std::string("System"), std::string("Welcome to the lobby")));

  // Another player joins the room: the snapshot shows both, ourself marked.
  LobbyTestPlayer ash("Ash", 402, server.Port());
  ASSERT_TRUE(ash.LogIn());
  MpSystem& other = ash.client;
  const std::vector<std::string>& other_heard = ash.heard;
  NetworkControlPlayers snapshot;
  EngUInt32 generation = 0;
  ASSERT_TRUE(TickUntil(nc, [&] {
    other.Tick();
    if (nc->GetPlayersSnapshot(&snapshot, generation)) generation = snapshot.generation;
    return snapshot.count == 2;
  }));
  // A copy is made only when the table has changed since the generation
  // given. The thread may still refresh an entry (a players list arriving
  // after the join), so this waits for a call that finds nothing new.
  ASSERT_TRUE(TickUntil(nc, [&] {
    other.Tick();
    if (!nc->GetPlayersSnapshot(&snapshot, generation)) return true;
    generation = snapshot.generation;
    return false;
  }));
  std::vector<std::string> names;
  for (int i = 0; i < snapshot.count; i++)
    names.push_back(std::string(snapshot.players[i].name) + (snapshot.players[i].ourself ? "*" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ash", "Rowan*"}));

  // Chat both ways.
  ASSERT_TRUE(other.SendChatText("Evening, Rowan"));
  ASSERT_TRUE(TickUntil(nc, [&] {
    other.Tick();
    return heard.size() >= 2 && heard.back().second == "Evening, Rowan";
  }));
  EXPECT_EQ(heard.back().first, "Ash");
  nc->SendChatText("Hello Ash");
  ASSERT_TRUE(TickUntil(nc, [&] {
    other.Tick();
    return !other_heard.empty() && other_heard.back() == "Rowan: Hello Ash";
  }));

  // The logout ends the thread and asks the facade to take network play down.
  nc->Logout();
  nc->Tick();
  EXPECT_EQ(nc->GetThreadState(), -1);
  EXPECT_FALSE(nc->IsUserLoggedIn());
  ASSERT_EQ(other.GetNumPlayersInList(), 2);
  ASSERT_TRUE(MpTestEventually([&] {
    other.Tick();
    return other.GetNumPlayersInList() == 1;
  }));
  ng_->GetMp(0)->Tick();
  EXPECT_EQ(ng_->GetNetworkControl(1), nullptr);
  MpSystemSetLobbyServerPort(0);
}

// The players table's explaining popup.
TEST_F(NetworkControlTest, ThePlayersInformationSaysWhoseNamesAreShownDarker) {
  NetworkControl* nc = Start(MpTestUnusedPort());
  ASSERT_NE(nc, nullptr);
  nc->PlayersInfoCB();
  ASSERT_TRUE(root_.mwin->PopupIsOn());
  const std::string text = root_.mwin->PopupGetState()->msg->GetTextP();
  EXPECT_NE(text.find("Players whose names are shown darker"), std::string::npos) << text;
  root_.mwin->PopupTurnOff();
}

TEST_F(NetworkControlTest, ARefusedLoginKeepsTheClientsTextAndEndsOnlyTheThread) {
  LobbyTestServer server({"--program", "AnotherGame"});
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(nc->Login());
  ASSERT_TRUE(TickUntil(nc, [&] { return nc->GetThreadState() == -1; }));
  EXPECT_EQ(nc->GetLoginFailureText(), "Unknown game specified.");
  EXPECT_FALSE(nc->IsUserLoggedIn());
  // Network play stays: the facade keeps its control, and a new login may
  // start a new thread.
  ng_->GetMp(0)->Tick();
  EXPECT_EQ(ng_->GetNetworkControl(1), nc);
  ASSERT_TRUE(nc->Login());
  nc->Tick();
  EXPECT_NE(nc->GetThreadState(), -1);
  // Refused again while the server still runs.
  EXPECT_TRUE(MpTestEventually([&] { return nc->GetThreadState() == NCT_STATE_LOGIN_FAILED; }));
}

// A lobby server that never answers: the login on the lobby thread waits for
// it (three connection waits of 8 s), and a logout meanwhile must not freeze
// the main thread that long: the login gives up at once and the thread logs
// out. The same for a thread destroyed without a logout (the program quits).
TEST_F(NetworkControlTest, ALogoutOrQuitDuringALoginToASilentServerReturnsAtOnce) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "logout");
    const int hole = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(hole, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ASSERT_EQ(bind(hole, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(getsockname(hole, reinterpret_cast<sockaddr*>(&a), &len), 0);
    NetworkControl* nc = Start(ntohs(a.sin_port));
    ASSERT_NE(nc, nullptr);
    ASSERT_TRUE(nc->Login());
    // The login is waiting once its connection request has reached the hole.
    char packet[2048];
    ASSERT_TRUE(TickUntil(nc, [&] {
      pollfd fd = {hole, POLLIN, 0};
      return poll(&fd, 1, 10) == 1 && recv(hole, packet, sizeof(packet), 0) > 0;
    }));
    EXPECT_EQ(nc->GetThreadState(), NCT_STATE_NEED_LOGIN);
    const auto start = std::chrono::steady_clock::now();
    if (quit) {
      ng_.reset();  // the facade and its lobby thread go
    } else {
      nc->Logout();
      nc->Tick();
      EXPECT_EQ(nc->GetThreadState(), -1);
      EXPECT_FALSE(nc->IsUserLoggedIn());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Below one connection wait (8 s), let alone the login's three.
    EXPECT_LT(seconds, 6.0);
    ng_.reset();
    settings_.reset();
    close(hole);
  }
}

// A logged-in lobby with nothing under way: the lobby thread rests (here for
// longer than any deadline of the test), and wakes at once for a lobby
// message arriving on its peer and for a request of the main thread.
TEST_F(NetworkControlTest, ARestingLobbyThreadWakesForTheLobbysMessagesAndTheMainThreadsRequests) {
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  std::vector<std::string> heard;
  nc->SetChatCallback([](const char* name, const char* text, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(name) + ": " + text);
  }, &heard);
  ASSERT_TRUE(nc->Login());
  ASSERT_TRUE(TickUntil(nc, [&] { return nc->IsUserLoggedIn() != 0 && nc->GetThreadState() == NCT_STATE_LOGGED_IN; }));
  LobbyTestPlayer ash("Ash", 402, server.Port());
  ASSERT_TRUE(ash.LogIn());
  NetworkControlPlayers snapshot;
  ASSERT_TRUE(TickUntil(nc, [&] {
    ash.client.Tick();
    nc->GetPlayersSnapshot(&snapshot, 0);
    return snapshot.count == 2;
  }));
  NetworkControlThread* thread = nc->GetThread();
  ASSERT_NE(thread, nullptr);
  thread->SetRestTickPause(600.0);
  ASSERT_TRUE(TickUntil(nc, [&] {
    ash.client.Tick();
    return thread->IsResting() != 0;
  }));
  // A lobby message: the peer's arrival wakes the thread, whose report wakes
  // the main loop.
  EngMainTakeWakeForTick();
  ASSERT_TRUE(ash.client.SendChatText("Evening, Rowan"));
  ASSERT_TRUE(TickUntil(nc, [&] {
    ash.client.Tick();
    return !heard.empty() && heard.back() == "Ash: Evening, Rowan";
  }));
  EXPECT_TRUE(EngMainTakeWakeForTick()) << "the chat line woke the main loop";
  // A request of the main thread.
  ASSERT_TRUE(TickUntil(nc, [&] {
    ash.client.Tick();
    return thread->IsResting() != 0;
  }));
  nc->SendChatText("Hello Ash");
  ASSERT_TRUE(TickUntil(nc, [&] {
    ash.client.Tick();
    return !ash.heard.empty() && ash.heard.back() == "Rowan: Hello Ash";
  }));
  nc->Logout();
  nc->Tick();
  EXPECT_EQ(nc->GetThreadState(), -1);
  MpSystemSetLobbyServerPort(0);
}

TEST_F(NetworkControlTest, SleepStartsOnceAndWakesByTheThreadOrTheWindow) {
  LobbyTestServer server;
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  // Without a thread a minimise does not sleep.
  nc->HandleWindowWasMinimized(1);
  EXPECT_FALSE(nc->IsAsleepFlag());
  sleep_host_.minimized = false;
  ASSERT_TRUE(nc->Login());
  ASSERT_TRUE(TickUntil(nc, [&] { return nc->IsUserLoggedIn() != 0; }));

  // Full screen, the window minimised by the player: sleep leaves full
  // screen, installs the program's minimised callback and ticks only the lobby.
  sleep_host_.windowed = false;
  sleep_host_.minimized = true;
  nc->HandleWindowWasMinimized(1);
  ASSERT_TRUE(nc->IsAsleepFlag());
  nc->HandleWindowWasMinimized(1);  // an echo changes nothing
  EXPECT_EQ(sleep_host_.calls, (std::vector<std::string>{"toggle"}));
  EXPECT_EQ(sleep_host_.data, nc);
  EXPECT_TRUE(nc->IsAsleep());
  EXPECT_EQ(nc->Tick(), 1);
  EXPECT_EQ(sleep_host_.pauses, 1);
  EXPECT_FALSE(nc->GoToSleep());  // "Already asleep"

  // The lobby thread wakes it: the window is restored and full screen back.
  sleep_host_.calls.clear();
  nc->WakeUpIfAsleepFromThread();
  sleep_host_.func(1, 0, sleep_host_.data);  // the program's minimised tick
  EXPECT_FALSE(nc->IsAsleepFlag());
  EXPECT_EQ(sleep_host_.calls, (std::vector<std::string>{"restore", "toggle"}));
  EXPECT_EQ(sleep_host_.func, nullptr);

  // In a window, the Sleep button minimises; restoring the window wakes it
  // without a second restore.
  sleep_host_.calls.clear();
  sleep_host_.windowed = true;
  ASSERT_TRUE(nc->GoToSleep());
  EXPECT_EQ(sleep_host_.calls, (std::vector<std::string>{"minimize"}));
  nc->HandleWindowWasMinimized(0);
  EXPECT_EQ(nc->Tick(), 1);
  EXPECT_FALSE(nc->IsAsleepFlag());
  EXPECT_EQ(sleep_host_.calls, (std::vector<std::string>{"minimize"}));

  nc->Logout();
  nc->Tick();
}

TEST_F(NetworkControlTest, SleepWithAThreadThatIsNotLoggedInWakesAtTheNextSleepCheck) {
  LobbyTestServer server({"--program", "AnotherGame"});
  ASSERT_NE(server.Port(), 0);
  NetworkControl* nc = Start(server.Port());
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(nc->Login());
  nc->Tick();
  ASSERT_TRUE(MpTestEventually([&] { return nc->GetThreadState() == NCT_STATE_LOGIN_FAILED; }));
  ASSERT_TRUE(nc->GoToSleep());
  EXPECT_FALSE(nc->IsAsleep());  // "Waking up as not logged in."
  EXPECT_TRUE(nc->IsAsleepFlag());
  EXPECT_EQ(nc->Tick(), 1);
  EXPECT_FALSE(nc->IsAsleepFlag());
  EXPECT_EQ(sleep_host_.calls, (std::vector<std::string>{"minimize", "restore"}));
}

TEST(MpSystemServerSettingTest, TheLobbyAddressAndPortComeFromTheSettingsWithDefaults) {
  TempDir dir;
  struct Case {
    const char* json;
    const char* address;
    EngUInt16 port;
  } cases[] = {
      {"{}", "127.0.0.1", 2994},
      {"{\"LobbyServerAddress\":\"192.168.1.20\",\"LobbyServerPort\":\"3100\"}", "192.168.1.20", 3100},
      {"{\"LobbyServerAddress\":\"lobby; rm -rf\",\"LobbyServerPort\":\"70000\"}", "127.0.0.1", 2994},
      {"{\"LobbyServerAddress\":\"\",\"LobbyServerPort\":\"12x\"}", "127.0.0.1", 2994},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TestSettings settings(dir, c.json);
    EXPECT_STREQ(MpSystemSettingsLobbyServerAddress(), c.address);
    EXPECT_EQ(MpSystemSettingsLobbyServerPort(), c.port);
  }
}

}  // namespace
