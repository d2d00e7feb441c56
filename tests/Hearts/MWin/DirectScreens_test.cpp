// The direct-address host and search screens as the game registers them,
// with real peers on 127.0.0.1: the host counts a guest that joins (not a
// connection that says nothing), the search screen connects to a host,
// keeps the player's address list and says when the host's room is full.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DirectClientCC.h"
#include "DirectServerCC.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "GameUser.h"
#include "HeartsMenusTest.h"
#include "MWinWindow.h"
#include "MpBase.h"
#include "MpClientServer.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"
#include "MpScreens.h"
#include "PrefFolder.h"
#include "RoomTestPeer.h"
#include "UserInfo.h"

namespace {

typedef DirectServerCollectionController S;
typedef DirectClientCollectionController D;

class DirectScreens : public HeartsMenusTest {
 protected:
  void SetUp() override {
    HeartsMenusTest::SetUp();
    server_ = screens_->GetMpScreens()->GetDirectServerCC();
    client_ = screens_->GetMpScreens()->GetDirectClientCC();
    ASSERT_TRUE(server_ && client_);
    mp_ = &GameUserGetOptions(game_.GetUser())->mp;
  }
  void TearDown() override {
    server_->ExitDirectServer();
    client_->ExitDirectClientCC();
    HeartsMenusTest::TearDown();
  }
  std::string ServerText(int c) { return server_->Control(c)->GetTextP(); }
  std::string ClientText(int c) { return client_->Control(c)->GetTextP(); }
  void CloseNotice() {
    if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();
  }
  // Types into an edit as the player does: the bound variable takes the text
  // when editing ends and the screen is called back.
  void Edit(MWinButton* b, const char* text) {
    ASSERT_NE(b, nullptr);
    b->TextEditTurnOnEditing(1);
    for (const char* c = text; *c; c++) b->TextEditHandleKeyDownUChar(static_cast<unsigned char>(*c));
    b->TextEditTurnOffEditing(1);
  }
  std::string ListFile() { return std::string(PrefFolderGetMainFolder()) + "/Ann_IPs.txt"; }

  DirectServerCC* server_ = nullptr;
  DirectClientCC* client_ = nullptr;
  MpOptions* mp_ = nullptr;
  int port_ = 0;
};

TEST_F(DirectScreens, TheHostStartsAtOnceOnTheRaisedPortAndCountsItsClient) {
  mp_->port = 80;
  screens_->GotoScreen(MP_DIRECT_SERVER_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), MP_DIRECT_SERVER_SCREEN_ID);
  CloseNotice();
  EXPECT_EQ(mp_->port, 1024);
  EXPECT_STREQ(server_->Control(S::Port)->TextEditGetText(), "1024");
  // Port 1024 may be taken on a shared machine: host on a free one instead.
  if (server_->IsHosting()) server_->HostCB();
  EXPECT_EQ(ServerText(S::Host), "Host Game");
  EXPECT_TRUE(server_->Control(S::Port)->IsEnabled());
  EXPECT_EQ(ServerText(S::Status), "Press \"Host Game\" to start hosting a game.");
  mp_->port = MpTestUnusedPort();
  server_->HostCB();
  ASSERT_TRUE(server_->IsHosting());
  EXPECT_EQ(ServerText(S::Host), "Stop Hosting");
  EXPECT_FALSE(server_->Control(S::Port)->IsEnabled());
  EXPECT_EQ(ServerText(S::WhatIsMyIP), DirectServerAddressLookupHost());

  MpTestClock clock;
  // A connection that says no join (a stranger's) is no client; a guest
  // that joins is.
  MpClientServer stranger("stranger", nullptr, 0);
  ASSERT_TRUE(stranger.CreateClient(1));
  ASSERT_TRUE(stranger.ClientStartSearchForHost("127.0.0.1", mp_->port, 1));
  ASSERT_TRUE(MpTestEventually([&] {
    MpClientServerMessageInfo info = {};
    stranger.GetAnyMessages(&info, 0);
    server_->TickCB();
    return stranger.ClientDidSearchFindHost() == 1;
  }));
  server_->TickCB();
  EXPECT_EQ(server_->GetNumClients(), 0);
  MpDirectGame guest;
  ASSERT_TRUE(guest.Join("127.0.0.1", mp_->port, "Guest", 2));
  ASSERT_TRUE(MpTestEventually([&] {
    guest.Tick();
    server_->TickCB();
    return server_->GetNumClients() == 1;
  }));
  clock.Advance(1.5);
  server_->TickCB();
  EXPECT_EQ(ServerText(S::Status), "Connected to 1 client.");
  server_->HostCB();
  EXPECT_FALSE(server_->IsHosting());
  EXPECT_EQ(server_->GetNumClients(), 0);
}

TEST(DirectServerLines, TheWaitingMarkerMovesThroughSixPlaces) {
  const char* expected[] = {"<=----->", "<-=---->", "<--=--->", "<---=-->", "<----=->", "<-----=>"};
  for (int step = 0; step <= 5; step++) {
    char line[96];
    DirectServerWaitingLine(step, line, sizeof(line));
    const std::string s(line);
    EXPECT_EQ(s, std::string(expected[step]) + "   Waiting for opponent to connect   " + expected[step]) << step;
  }
}

TEST_F(DirectScreens, TheSearchScreenKeepsTheListAndConnectsToAHost) {
  WriteFileBytes(ListFile(), "10.0.0.9\n80\n_10.0.0.5_ _Home_ 50000\n_10.0.0.6_ __ 2000\n");
  screens_->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), MP_DIRECT_CLIENT_SCREEN_ID);
  EXPECT_EQ(client_->GetList().count, 2);
  EXPECT_EQ(client_->GetList().port, 1024);
  EXPECT_STREQ(client_->FillIpListCB(0), "Home   [ 10.0.0.5 : 50000 ]");
  EXPECT_STREQ(client_->FillIpListCB(1), "[ 10.0.0.6 : 2000 ]");
  EXPECT_STREQ(client_->FillIpListCB(2), "XXX");
  EXPECT_TRUE(client_->Control(D::Search)->IsEnabled());

  // An invalid typed address is emptied and reported on the next tick.
  Edit(client_->Control(D::Ip), "1.2.3");
  EXPECT_STREQ(client_->GetList().current_ip, "");
  EXPECT_FALSE(client_->Control(D::Search)->IsEnabled());
  client_->TickCB();
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(), "The IP you entered was not valid.\n\nPlease try again.");
  mwin_->PopupTurnOffAndCallOkCB();

  // Picking the first entry, then removing it, rewrites the file.
  client_->Control(D::IpList)->ListSetPos(0, 0);
  client_->IpListCB();
  EXPECT_STREQ(client_->GetList().current_ip, "10.0.0.5");
  EXPECT_EQ(client_->GetList().port, 50000);
  client_->IpDelCB();
  EXPECT_EQ(client_->GetList().count, 1);
  EXPECT_EQ(ReadFileBytes(ListFile()), "10.0.0.5\n50000\n_10.0.0.6_ __ 2000\n");

  // Adding: the same address and port twice is refused; Cancel adds nothing.
  client_->IpAddCB();
  ASSERT_TRUE(mwin_->PopupIsOn());
  mwin_->PopupTurnOffAndCallCancelOrNoCB();
  EXPECT_EQ(client_->GetList().count, 1);
  client_->IpAddCB();
  mwin_->PopupTurnOffAndCallOkCB();
  EXPECT_EQ(client_->GetList().count, 2);
  client_->IpAddCB();
  ASSERT_TRUE(mwin_->PopupIsOn());
  EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(), "This IP is already in the IP list.");
  mwin_->PopupTurnOffAndCallOkCB();

  // A search for a host on this machine connects.
  MpBaseInit(0);
  std::unique_ptr<MpDirectGame> host(new MpDirectGame);
  const int port = MpTestUnusedPort();
  ASSERT_TRUE(host->Host(static_cast<EngUInt16>(port), 3, "Host", 1));
  Edit(client_->Control(D::Ip), "127.0.0.1");
  EXPECT_STREQ(client_->GetList().current_ip, "127.0.0.1");
  Edit(client_->Control(D::Port), std::to_string(port).c_str());
  EXPECT_EQ(client_->GetList().port, port);
  ASSERT_TRUE(client_->Control(D::Search)->IsEnabled());
  client_->SearchCB();
  ASSERT_TRUE(client_->IsSearching());
  EXPECT_EQ(ClientText(D::Search), "Stop Searching");
  EXPECT_FALSE(client_->Control(D::Ip)->IsEnabled());
  client_->TickCB();
  // On loopback the first tick may already find the host.
  if (!client_->IsConnected()) {
    EXPECT_NE(ClientText(D::Status).find("Trying to connect to  [ 127.0.0.1 : " + std::to_string(port) + " ]"),
              std::string::npos);
  }
  ASSERT_TRUE(MpTestEventually([&] {
    host->Tick();
    client_->TickCB();
    return client_->IsConnected() != 0;
  }));
  EXPECT_EQ(ClientText(D::Search), "Disconnect");
  EXPECT_NE(ReadFileBytes(ListFile()).find("127.0.0.1\n" + std::to_string(port) + "\n"), std::string::npos);

  // The host going away is a lost connection.
  host.reset();
  ASSERT_TRUE(MpTestEventually([&] {
    client_->TickCB();
    return !client_->IsConnected();
  }));
  EXPECT_EQ(ClientText(D::Status), "Connection lost.");
  EXPECT_EQ(ClientText(D::Search), "Search again");
}

// A room that has started seats nobody: a search that reaches it is told
// the room is full and ends, with the reason on the screen.
TEST_F(DirectScreens, ASearchThatReachesAFullRoomIsToldSo) {
  MpBaseInit(0);
  MovingClock clock;
  BareRoom host_room, guest_room;
  {
    MpDirectGame host, guest;
    ASSERT_TRUE(host.Host(0, 2, "Hal", 1));
    port_ = host.GetPort();
    ASSERT_TRUE(guest.Join("127.0.0.1", host.GetPort(), "Bob", 2));
    ASSERT_TRUE(MpTestEventually([&] { return host.Tick() && guest.Tick() && host.IsReady() && guest.IsReady(); }));
    MpSystemConnectedGame host_record, guest_record;
    ASSERT_TRUE(host.MakeRecord(&host_record));
    ASSERT_TRUE(guest.MakeRecord(&guest_record));
    ASSERT_TRUE(host_room.room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &host_record, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(guest_room.room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &guest_record, nullptr, nullptr, 0, 0));
  }
  screens_->GotoScreen(MP_DIRECT_CLIENT_SCREEN_ID, nullptr);
  CloseNotice();
  Edit(client_->Control(D::Ip), "127.0.0.1");
  Edit(client_->Control(D::Port), std::to_string(port_).c_str());
  client_->SearchCB();
  ASSERT_TRUE(client_->IsSearching());
  ASSERT_TRUE(MpTestEventually([&] {
    host_room.room.TickExternal();
    guest_room.room.TickExternal();
    client_->TickCB();
    return mwin_->PopupIsOn() != 0;
  }));
  EXPECT_STREQ(mwin_->PopupGetState()->msg->GetTextP(), "No more players can join this game.");
  EXPECT_EQ(ClientText(D::Status), "No more players can join this game.");
  EXPECT_EQ(ClientText(D::Search), "Search for game");
  EXPECT_FALSE(client_->IsSearching());
  EXPECT_FALSE(client_->IsConnected());
}

}  // namespace
