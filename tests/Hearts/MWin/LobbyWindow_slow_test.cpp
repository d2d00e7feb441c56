// The lobby reached from the real program's window: a player with a signed-in
// account presses "Network Game" on the main menu, picks a private room and
// lands on the lobby screen, which logs in to the real lobby server on
// 127.0.0.1 and lists a second player (a headless lobby client) in the room.
// The screenshot is saved as build/screenshots/lobby_window_two_players.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Account.h"
#include "AccountRequests.h"
#include "EngMainClock.h"
#include "EngPersistentStorage.h"
#include "EngTestWebService.h"
#include "Game.h"
#include "GameUser.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "LobbyTestServer.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MpBase.h"
#include "MainScreen.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "MpSystem.h"
#include "MpSystemInterface.h"
#include "NetworkCC.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "Program.h"
#include "UserInfo.h"

namespace {

const double kRealDeadline = 60.0;  // seconds of real time for any one wait

class LobbyWindow : public HeartsProgramWindow {
 protected:
  // Frames (drawn now and then) until the condition holds or the real
  // deadline passes; the other player's client is ticked with them.
  bool FramesUntil(const std::function<bool()>& condition, MpSystem* other = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (other) other->Tick();
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kRealDeadline) return false;
      Frame(n % 40 == 0);
    }
  }

  TempDir settings_dir_;
};

TEST_F(LobbyWindow, NetworkGameFromTheMainMenuReachesTheLobbyAndListsTheOtherPlayer) {
  // The game logs in under its account program name, "Hearts".
  LobbyTestServer server({"--program", "Hearts"});
  ASSERT_NE(server.Port(), 0);
  TestSettings settings(settings_dir_, LobbyTestSettingsJson(server.Port()));
  NewPlayerToMainMenu("Rowan");
  GameUserGetOptions(game_->GetUser())->mp.port = static_cast<EngUInt16>(MpTestUnusedPort());
  ASSERT_TRUE(game_->GetAccount(0)->SetupFromNetworkAccount(1, "Rowan", nullptr, nullptr, "rowan@example.test", "GB",
                                                            1));
  ASSERT_NE(game_->GetNetworkGame(), nullptr) << "the game owns its network glue";

  Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
  Frames(3);
  Press("Main", "MpGame");
  ASSERT_EQ(Current(), EngFourCharID("mpSL"));
  Press("MpSelect", "Private");
  MWin* mwin = game_->GetMWin();
  ASSERT_TRUE(mwin->PopupIsOn());
  MWinButton* edit = mwin->PopupGetButton("TEXTEDIT");
  ASSERT_NE(edit, nullptr);
  edit->TextEditSetCurrentlyBeingEditedText("Oak");
  edit->TextEditTurnOffEditing(1);
  Frames(2);
  ASSERT_EQ(Current(), MP_NETWORK_SCREEN_ID) << "the private room opens the lobby";

  NetworkControl* nc = game_->GetNetworkGame()->GetNetworkControl(1);
  ASSERT_NE(nc, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() && LobbyListedPlayers().size() == 1; }));
  EXPECT_EQ(LobbyListedPlayers(), (std::vector<std::string>{"Rowan"}));

  LobbyTestPlayer ash("Ash", 402, server.Port(), "Hearts");
  ASSERT_TRUE(ash.LogIn());
  ash.client.SetInLobby(1);
  ASSERT_TRUE(FramesUntil([&] { return LobbyListedPlayers().size() == 2; }, &ash.client));
  EXPECT_EQ(LobbyListedPlayers(), (std::vector<std::string>{"Ash", "Rowan"}));
  Frames(20);
  Shot("lobby_window_two_players.png");
  // Network play ends before the server goes (no relogin attempts).
  game_->GetNetworkGame()->RemoveNow();
}

}  // namespace

namespace {

// The window's clock and the lobby server's keep-alives agree however busy
// the machine is: the clock follows the machine's, sped up.
class LobbyWindowShared : public LobbyWindow {
 protected:
  void SetUp() override {
    UseSharedClock(5.0);
    service_.reset(new WebStandIn());
    ASSERT_TRUE(service_->ok());
    LobbyWindow::SetUp();
  }
  // The online lobby's server checks its logins with the web service.
  std::vector<std::string> OnlineLobby(std::vector<std::string> args) const {
    for (const std::string& a : service_->LobbyArgs()) args.push_back(a);
    return args;
  }
  // The game's settings for the lobby server and the web service.
  std::string OnlineSettings(std::uint16_t port) const {
    std::string json = LobbyTestSettingsJson(port);
    json.insert(1, "\"WebSiteAddress\":\"" + service_->base() + "\",\"KeychainStore\":\"file\",");
    return json;
  }
  // The window's player's online account, registered and signed in (its
  // session kept for the lobby's tickets), and the profile's record of it.
  void SignIn(const char* name) {
    char flag = 0;
    const std::string email = std::string(name) + "@example.test";
    EngKeychainForgetStore_MAC();
    ASSERT_TRUE(Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email.c_str(), "GB", &flag, nullptr, 0));
    ASSERT_TRUE(game_->GetAccount(0)->SetupFromNetworkAccount(1, name, nullptr, nullptr, email.c_str(), "GB", 1));
  }
  // A headless player's lobby ticket: from a session of an account of its
  // name at the web service.
  static bool HeadlessTicket(void* context, const char* user_name, char ticket[MPS_TICKET_SIZE]) {
    const WebStandIn* service = static_cast<const WebStandIn*>(context);
    const std::string token = service->Post(
        "/_test/session", std::string("{\"un\":\"") + user_name + "\",\"em\":\"" + user_name + "@example.test\"}");
    const std::string reply = service->Post("/cgi-bin/network/LobbyTicket.cgi", "tk=" + token);
    return Account_ReadLobbyTicketReply(reply.c_str(), ticket) == 1;
  }
  std::unique_ptr<WebStandIn> service_;
  // The players table's status cell of a player.
  std::string StatusOf(const char* name) {
    MWinTabPanel* t = static_cast<MWinTabPanel*>(Screens()->GetMpScreens()->GetNetworkCC()->GetControl("Players"));
    for (int r = 0; t && r < t->GetNumRows(); r++) {
      const char* n = t->GetEntryString(r, 0);
      const char* s = t->GetEntryString(r, 5);
      if (n && std::string(n) == name) return s ? s : "";
    }
    return "(not listed)";
  }
};

// The online lobby: a game created before this player came is listed in its
// Existing Games; Join reaches the host, whose acceptance connects us. Our
// own row in the players table follows our state as the others see it, and
// the "Awards" column shows each player's medals from the letters its login
// carries.
TEST_F(LobbyWindowShared, ALateArrivalSeesTheGameCreatedBeforeAndJoinsIt) {
  LobbyTestServer server(OnlineLobby({"--program", "Hearts", "--keep-alive", "0.3"}));
  ASSERT_NE(server.Port(), 0);
  TestSettings settings(settings_dir_, OnlineSettings(server.Port()));
  MpBaseInit(0);
  LobbyTestPlayer ash("Ash", 30090, server.Port(), "Hearts");
  // Online Master gold, Online Competitor silver, Online Experience bronze.
  ash.SetGame(2, "", "CuDCEBAA");
  ash.client.SetLobbyTicketSource(HeadlessTicket, service_.get());
  ASSERT_TRUE(ash.LogIn());
  ash.client.SetInLobby(1);
  ash.client.LobbyRequestCreateGame();
  NewPlayerToMainMenu("Rowan");
  GameUserGetOptions(game_->GetUser())->mp.port = static_cast<EngUInt16>(MpTestUnusedPort());
  SignIn("Rowan");
  ASSERT_TRUE(FramesUntil([&] { return ash.client.LobbyHasCreatedGame(); }, &ash.client)) << "Ash's game";

  // The online lobby, after the game was made.
  Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
  Frames(3);
  Press("Main", "MpGame");
  Press("MpSelect", "Competitive");
  Frames(2);
  ASSERT_EQ(Current(), MP_NETWORK_SCREEN_ID);
  NetworkControl* nc = game_->GetNetworkGame()->GetNetworkControl(1);
  NetworkCC* lobby = Screens()->GetMpScreens()->GetNetworkCC();
  MWinTabPanel* games = static_cast<MWinTabPanel*>(lobby->Games);
  ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() && LobbyListedPlayers().size() == 2; }, &ash.client));
  ASSERT_TRUE(FramesUntil([&] { return games->GetNumRows() == 1; }, &ash.client))
      << "the game made before the login is not listed";
  EXPECT_STREQ(games->GetEntryString(0, 0), "Ash");
  ASSERT_TRUE(FramesUntil([&] { return StatusOf("Ash") == "Hosting" && StatusOf("Rowan") == "In Lobby"; },
                          &ash.client))
      << "Ash: " << StatusOf("Ash") << ", Rowan: " << StatusOf("Rowan");
  // Ash's medals in the "Awards" column.
  MWinTabPanel* table = static_cast<MWinTabPanel*>(lobby->GetControl("Players"));
  EXPECT_STREQ(table->GetEntryString(-1, 4), "Awards");
  Frames(10);
  const std::vector<unsigned char> shot = Screenshot("lobby_window_awards.png");
  // Pixels of a player's Awards cell that stand out from the cell's back.
  auto medals = [&](const char* name) {
    int row = -1;
    for (int r = 0; r < table->GetNumRows(); r++)
      if (std::string(table->GetEntryString(r, 0)) == name) row = r;
    Dimension cell;
    if (!table->GetEntryDisplayedArea(row, 4, &cell)) return -1.0;
    const int x0 = static_cast<int>(cell.x * window_width_ / 640);
    const int x1 = static_cast<int>((cell.x + cell.width) * window_width_ / 640);
    const int y0 = static_cast<int>(cell.y * window_height_ / 480);
    const int y1 = static_cast<int>((cell.y + cell.height) * window_height_ / 480);
    const unsigned char* back = &shot[(static_cast<size_t>(y0 + 1) * window_width_ + x0 + 1) * 4];
    int marked = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = &shot[(static_cast<size_t>(y) * window_width_ + x) * 4];
        if (std::abs(p[0] - back[0]) + std::abs(p[1] - back[1]) + std::abs(p[2] - back[2]) > 60) marked++;
      }
    return static_cast<double>(marked) / ((x1 - x0) * (y1 - y0));
  };
  EXPECT_GT(medals("Ash"), 0.1) << "no medals in Ash's Awards cell";
  // Our own login carries our award letters (none won yet: every medal grey).
  EXPECT_GT(medals("Rowan"), 0.03) << "no medals in our own Awards cell";

  // Joined from the table: the host accepts.
  ASSERT_TRUE(FramesUntil([&] { return lobby->JoinGame->IsEnabled(); }, &ash.client));
  PressButton(lobby->JoinGame);
  ASSERT_TRUE(FramesUntil([&] { return ash.client.GetIncomingRequest().kind == MPS_REQUEST_JOIN; }, &ash.client))
      << "the join request did not reach the host";
  ash.client.LobbyAcceptOrRejectCurrentConnectionRequest(1, 0);
  ASSERT_TRUE(FramesUntil([&] {
    const NetworkControlLobby& v = nc->GetLobbyView();
    return v.joined && v.game.num_players == 2 && v.game.players[1].status == MPS_GP_CONNECTED;
  }, &ash.client)) << "not connected to the host's game";
  ASSERT_TRUE(FramesUntil([&] { return StatusOf("Rowan") == "Joining"; }, &ash.client))
      << "our own row: " << StatusOf("Rowan");
  Frames(10);
  Shot("lobby_window_late_arrival_joined.png");
  game_->GetNetworkGame()->RemoveNow();
}

}  // namespace

namespace {

// The lobby server goes away: the player, taken to the main screen, is told
// why; once the game has logged in again by itself (the server is back) the
// word says so and goes by itself, and the lobby is shown again without the
// player pressing OK. The two words are saved as
// build/screenshots/lobby_window_connection_lost.png and
// lobby_window_logged_in_again.png.
TEST_F(LobbyWindowShared, TheLostLobbyServerIsToldAndTheNextLoginShowsTheLobbyAgain) {
  std::unique_ptr<LobbyTestServer> server(
      new LobbyTestServer(OnlineLobby({"--program", "Hearts", "--keep-alive", "0.3"})));
  ASSERT_NE(server->Port(), 0);
  const std::string port = std::to_string(server->Port());
  TestSettings settings(settings_dir_, OnlineSettings(server->Port()));
  NewPlayerToMainMenu("Rowan");
  GameUserGetOptions(game_->GetUser())->mp.port = static_cast<EngUInt16>(MpTestUnusedPort());
  SignIn("Rowan");
  Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
  Frames(3);
  Press("Main", "MpGame");
  Press("MpSelect", "Competitive");
  Frames(2);
  ASSERT_EQ(Current(), MP_NETWORK_SCREEN_ID);
  NetworkControl* nc = game_->GetNetworkGame()->GetNetworkControl(1);
  ASSERT_TRUE(FramesUntil([&] { return nc->IsUserLoggedIn() && LobbyListedPlayers().size() == 1; }));

  server.reset();  // the server says goodbye to its clients
  MWin* mwin = game_->GetMWin();
  ASSERT_TRUE(FramesUntil([&] { return Current() == MAIN_SCREEN_ID && mwin->PopupIsOn(); }))
      << "no word of the lost lobby server";
  EXPECT_EQ(std::string(mwin->PopupGetState()->msg->GetTextP()),
            "The connection to the lobby server was lost.\n\nThe game is logging in again and will take you back to "
            "the lobby when it has.");
  Frames(10);
  Shot("lobby_window_connection_lost.png");

  server.reset(new LobbyTestServer(OnlineLobby({"--program", "Hearts", "--keep-alive", "0.3", "--port", port})));
  ASSERT_NE(server->Port(), 0);
  const std::string again =
      "The game has logged in to the lobby server again.\n\nTaking you back to the lobby...";
  ASSERT_TRUE(FramesUntil([&] {
    return mwin->PopupIsOn() && std::string(mwin->PopupGetState()->msg->GetTextP()) == again;
  })) << "the word of the loss did not change once logged in again";
  EXPECT_TRUE(nc->IsUserLoggedIn());
  Shot("lobby_window_logged_in_again.png");
  ASSERT_TRUE(FramesUntil([&] { return Current() == MP_NETWORK_SCREEN_ID && !mwin->PopupIsOn(); }))
      << "not back in the lobby by itself";
  ASSERT_TRUE(FramesUntil([&] { return LobbyListedPlayers() == std::vector<std::string>{"Rowan"}; }))
      << "listed " << LobbyListedPlayers().size();
  game_->GetNetworkGame()->RemoveNow();
}

}  // namespace

namespace {

// A join request that nobody answers lives its 15 seconds on both sides:
// the host's "wants to join your game" goes from its overlay when the time
// is up, and the asking player is told ("No response.") and is free again.
// The window plays each side in turn against a headless player; the clock
// runs five times real time. Screenshots:
// build/screenshots/lobby_window_join_request.png and
// lobby_window_join_no_response.png.
class LobbyWindowJoin : public LobbyWindow {
 protected:
  void SetUp() override {
    UseSharedClock(5.0);
    LobbyWindow::SetUp();
  }
  // The window's player in the private room "Oak" of the server.
  void ToTheLobby(const LobbyTestServer& server) {
    settings_.reset(new TestSettings(settings_dir_, LobbyTestSettingsJson(server.Port())));
    NewPlayerToMainMenu("Rowan");
    GameUserGetOptions(game_->GetUser())->mp.port = static_cast<EngUInt16>(MpTestUnusedPort());
    ASSERT_TRUE(game_->GetAccount(0)->SetupFromNetworkAccount(1, "Rowan", nullptr, nullptr, "rowan@example.test",
                                                              "GB", 1));
    Screens()->GotoScreen(MAIN_SCREEN_ID, nullptr);
    Frames(3);
    Press("Main", "MpGame");
    Press("MpSelect", "Private");
    MWinButton* edit = game_->GetMWin()->PopupGetButton("TEXTEDIT");
    ASSERT_NE(edit, nullptr);
    edit->TextEditSetCurrentlyBeingEditedText("Oak");
    edit->TextEditTurnOffEditing(1);
    Frames(2);
    ASSERT_EQ(Current(), MP_NETWORK_SCREEN_ID);
    nc_ = game_->GetNetworkGame()->GetNetworkControl(1);
    ASSERT_NE(nc_, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return nc_->IsUserLoggedIn() != 0; }));
  }
  std::unique_ptr<TestSettings> settings_;
  NetworkControl* nc_ = nullptr;
};

TEST_F(LobbyWindowJoin, AnUnansweredRequestGoesFromTheHostsOverlayAfterItsTime) {
  LobbyTestServer server({"--program", "Hearts", "--keep-alive", "0.3"});
  ASSERT_NE(server.Port(), 0);
  ASSERT_NO_FATAL_FAILURE(ToTheLobby(server));
  NetworkCC* lobby = Screens()->GetMpScreens()->GetNetworkCC();
  ASSERT_TRUE(FramesUntil([&] { return lobby->CreateGame->IsEnabled(); }));
  PressButton(lobby->CreateGame);
  ASSERT_TRUE(FramesUntil([&] { return nc_->GetLobbyView().created; })) << "the game was not created";
  LobbyTestPlayer ash("Ash", 402, server.Port(), "Hearts");
  ASSERT_TRUE(ash.LogIn());
  ash.client.SetInLobby(1);
  // The games made before its login.
  ASSERT_TRUE(ash.client.LobbyGetGamesListFromFhServer());
  ASSERT_TRUE(FramesUntil([&] { return ash.client.GetNumGames() == 1; }, &ash.client)) << "Ash sees no game";
  ash.client.LobbyRequestJoinGame(0);
  MpSystemInterface* overlay = nc_->GetOverlay();
  ASSERT_TRUE(FramesUntil([&] { return overlay->IsConnectionRequestShown() != 0; }, &ash.client))
      << "no request on the host's overlay";
  Frames(3);
  Shot("lobby_window_join_request.png");
  // The host looks at the lobby's options meanwhile (the overlay's menu):
  // the request stays over that screen.
  const Dimension box = overlay->GetStatusBox();
  ClickAt(box.x + box.width / 2, box.y + box.height / 2);
  Frames(2);
  ASSERT_TRUE(overlay->IsMenuOpen());
  const Dimension options = overlay->GetMenuButton(1);
  ClickAt(options.x + options.width / 2, options.y + options.height / 2);
  ASSERT_TRUE(FramesUntil([&] { return Current() == EngFourCharID("mpOL"); }, &ash.client));
  ASSERT_TRUE(overlay->IsConnectionRequestShown());
  // The program's own loop from here, resting while nothing moves: the frame
  // of the tick that sees the request end is drawn, so that its box goes
  // from the screen with it.
  UseClockPlatform();
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    ash.client.Tick();
    const int swaps = swaps_;
    ASSERT_EQ(program_->DoConstantFrameRateTick(), 1);
    if (!overlay->IsConnectionRequestShown()) {
      EXPECT_GT(swaps_, swaps) << "the request's box stays on the screen";
      break;
    }
    ASSERT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), kRealDeadline)
        << "the request stayed on the overlay";
  }
  EXPECT_FALSE(nc_->GetLobbyView().request_pending);
  // The asking player hears that nobody answered, and its join ends.
  ASSERT_TRUE(FramesUntil([&] { return !ash.client.LobbyHasJoinedGame(); }, &ash.client));
  EXPECT_TRUE(nc_->GetLobbyView().created) << "the host's game stays open";
  game_->GetNetworkGame()->RemoveNow();
}

TEST_F(LobbyWindowJoin, TheAskingPlayerIsToldWhenItsRequestWentUnanswered) {
  LobbyTestServer server({"--program", "Hearts", "--keep-alive", "0.3"});
  ASSERT_NE(server.Port(), 0);
  MpBaseInit(0);  // the headless player logs in before the window's network starts
  LobbyTestPlayer ash("Ash", 402, server.Port(), "Hearts");
  ASSERT_TRUE(ash.LogIn());
  ash.client.SetInLobby(1);
  ash.client.LobbyRequestCreateGame();
  ASSERT_NO_FATAL_FAILURE(ToTheLobby(server));
  NetworkCC* lobby = Screens()->GetMpScreens()->GetNetworkCC();
  ASSERT_TRUE(FramesUntil([&] { return ash.client.LobbyHasCreatedGame() && lobby->JoinGame->IsEnabled(); },
                          &ash.client))
      << "Ash's game";
  PressButton(lobby->JoinGame);
  ASSERT_TRUE(FramesUntil([&] { return ash.client.GetIncomingRequest().kind == MPS_REQUEST_JOIN; }, &ash.client))
      << "the request did not reach the host";
  const double asked = eng_main_current_time;
  // Nobody answers: the host's request ends after its time, and this window
  // shows the host's answer in the game's table.
  const NetworkControlLobby& view = nc_->GetLobbyView();
  ASSERT_TRUE(FramesUntil([&] {
    return view.game.num_players > 0 && view.game.players[0].status == MPS_GP_FAILED;
  }, &ash.client)) << "no word of the unanswered request";
  EXPECT_EQ(view.game.players[0].result, FHS_JOIN_NO_ANSWER);
  EXPECT_GE(eng_main_current_time - asked, 14.0);
  EXPECT_EQ(ash.client.GetIncomingRequest().kind, MPS_REQUEST_NONE);
  Frames(3);
  Shot("lobby_window_join_no_response.png");
  ASSERT_TRUE(FramesUntil([&] { return !view.joined; }, &ash.client)) << "the failed join stayed";
  game_->GetNetworkGame()->RemoveNow();
}

}  // namespace
