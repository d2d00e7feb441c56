// Players' pictures on the table's plates in a network game: the host is the
// real program in a window, signed in to an online account with a picture;
// the guest is a headless hearts-selfplay process on 127.0.0.1 with a
// picture of its own. The pictures are exchanged in the room, and once the
// table has started each human seat's plate shows its player's picture (read
// back from the window's pixels) and the computer seats their personas'.
// The screenshot is build/screenshots/network_table_avatars.png.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Account.h"
#include "DirectServerCC.h"
#include "EngDevice.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameUser.h"
#include "Hearts.h"
#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MpNetTestPeers.h"
#include "MpPreGame.h"
#include "MpScreens.h"
#include "PreMpGameScreen.h"
#include "SelfPlayProcess.h"
#include "UserClass.h"

namespace {

const double kRealDeadline = 180.0;  // seconds of real time for any one wait

struct Rgb {
  int r, g, b;
};
const Rgb kHostColour = {255, 160, 0};  // orange
const Rgb kGuestColour = {255, 0, 255};  // magenta

// A square picture of one colour, as a PNG file.
bool WritePicture(const std::string& path, const Rgb& c) {
  const int side = 64;
  std::vector<unsigned char> px(side * side * 4);
  for (int i = 0; i < side * side; i++) {
    px[i * 4 + 0] = static_cast<unsigned char>(c.r);
    px[i * 4 + 1] = static_cast<unsigned char>(c.g);
    px[i * 4 + 2] = static_cast<unsigned char>(c.b);
    px[i * 4 + 3] = 255;
  }
  return stbi_write_png(path.c_str(), side, side, 4, px.data(), side * 4) != 0;
}

class AvatarPlatesWindow : public HeartsProgramWindow {
 protected:
  // The engine clock follows real time, as the guest's does, so that the
  // room's pings and time-outs agree on both sides; each frame waits for
  // its 50 ms, which leaves the guest its share of a busy machine.
  void SetUp() override {
    UseSharedClock(1.0);
    HeartsProgramWindow::SetUp();
  }
  // Frames until the condition holds or the real deadline passes.
  bool FramesUntil(const std::function<bool()>& condition, double seconds = kRealDeadline) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
      Frame(n % 40 == 0);
    }
  }
  PreMpGameCC* Room() { return Screens()->GetPreMpGameCC(); }
  MpOptions* Mp() { return &GameUserGetOptions(game_->GetUser())->mp; }

  // The share of the pixels in the middle half of a seat's plate picture
  // close to the colour, after the plate's blending.
  double PictureShare(const std::vector<unsigned char>& px, int seat, const Rgb& c) {
    Dimension a;
    if (!game_->GetHearts()->GetPlatePictureArea(seat, &a)) return 0;
    const float sx = static_cast<float>(eng_main_window_width) / 640.0f;
    const float sy = static_cast<float>(eng_main_window_height) / 480.0f;
    int near = 0, all = 0;
    for (float vy = a.y + a.height / 4; vy <= a.y + a.height * 3 / 4; vy += 1.0f) {
      for (float vx = a.x + a.width / 4; vx <= a.x + a.width * 3 / 4; vx += 1.0f) {
        const int ix = static_cast<int>(vx * sx), iy = static_cast<int>(vy * sy);
        if (ix < 0 || iy < 0 || ix >= eng_main_window_width || iy >= eng_main_window_height) continue;
        const unsigned char* q = &px[(static_cast<size_t>(iy) * eng_main_window_width + ix) * 4];
        all++;
        if (std::abs(q[0] - c.r) < 70 && std::abs(q[1] - c.g) < 70 && std::abs(q[2] - c.b) < 70) near++;
      }
    }
    return all ? static_cast<double>(near) / all : 0;
  }
};

TEST_F(AvatarPlatesWindow, EachPlayersPictureIsOnItsPlateInANetworkGame) {
  NewPlayerToMainMenu("Hostess");
  // The host is signed in to an online account with a picture.
  Account* account = game_->GetAccount(1);
  ASSERT_NE(account, nullptr);
  ASSERT_TRUE(account->SetupFromNetworkAccount(1, "Hostess", nullptr, nullptr, "hostess@example.test", "GB", 0));
  char host_picture[4096];
  ASSERT_NE(UserGetUserFileName("Hostess", host_picture, ".png"), nullptr);
  ASSERT_TRUE(WritePicture(host_picture, kHostColour));
  account->UpdateAvatarExtension("png");
  // The guest's picture and cache.
  const std::string guest_dir = data_.path() + "/guest";
  ASSERT_EQ(mkdir(guest_dir.c_str(), 0755), 0);
  const std::string guest_picture = guest_dir + "/Guest.png";
  ASSERT_TRUE(WritePicture(guest_picture, kGuestColour));

  Mp()->port = static_cast<EngUInt16>(MpTestUnusedPort());
  // Two computers with two people: a table of four seats.
  Mp()->game_vars.num_computer_players[2] = 2;
  Screens()->GotoScreen(MP_DIRECT_SERVER_SCREEN_ID, nullptr);
  Frames(3);
  if (game_->GetMWin()->PopupIsOn()) game_->GetMWin()->PopupTurnOff();
  DirectServerCC* server = Screens()->GetMpScreens()->GetDirectServerCC();
  ASSERT_TRUE(server->IsHosting());
  SelfPlayProcess guest;
  guest.base = guest_dir + "/selfplay";
  ASSERT_TRUE(guest.Start({"--net-join", "127.0.0.1:" + std::to_string(Mp()->port), "--games", "1", "--net-speed", "1",
                           "--net-timeout", "300", "--net-avatar", guest_picture, "--net-avatar-cache", guest_dir}));
  ASSERT_TRUE(FramesUntil([&] { return server->GetNumClients() == 1; })) << "the guest did not connect";
  Press("DirectServer", "StartGame");
  ASSERT_TRUE(FramesUntil([&] { return Current() == PRE_MP_GAME_SCREEN_ID; })) << "the room did not open";
  MpPreGameControl* room = Room()->GetRoom();
  ASSERT_NE(room, nullptr);
  // No web service answers here: the internet check is off, as on a LAN.
  room->SetInternetCheckAddress("");
  ASSERT_TRUE(FramesUntil([&] { return room->AvatarsFinished(); })) << "the pictures were not exchanged\n"
                                                                    << guest.Out();
  ASSERT_NE(room->GetPlayerAvatarFile(1), nullptr) << "the guest's picture did not arrive";
  ASSERT_TRUE(FramesUntil([&] { return Room()->Control(PreMpGameCollectionController::Start)->IsEnabled(); }))
      << "Start was not enabled";
  Press("PreMpGame", "Start");
  ASSERT_TRUE(FramesUntil([&] { return game_->GetStage() == GAME_STAGE_TABLE; })) << "the table did not start";
  Hearts* hearts = game_->GetHearts();
  ASSERT_TRUE(FramesUntil([&] {
    return hearts->VarsOk() && hearts->GetPlayerPicture(0) && hearts->GetPlayerPicture(1) &&
           hearts->GetPlayerPicture(2) && hearts->GetPlayerPicture(3);
  })) << "not every plate has its picture";
  // The human seats show the room's textures; the computer seats their own.
  EXPECT_EQ(hearts->GetPlayerPicture(0), room->GetPlayerAvatar(0));
  EXPECT_EQ(hearts->GetPlayerPicture(1), room->GetPlayerAvatar(1));
  const std::vector<unsigned char> px = Screenshot("network_table_avatars.png");
  EXPECT_GT(PictureShare(px, 1, kGuestColour), 0.9) << "the guest's plate does not show its picture";
  EXPECT_GT(PictureShare(px, 0, kHostColour), 0.9) << "the host's plate does not show its own picture";
  for (int seat : {0, 2, 3}) EXPECT_LT(PictureShare(px, seat, kGuestColour), 0.05) << "seat " << seat;
  // The plates let go of the room's textures before the room destroys them,
  // and take them again once they are made again.
  room->DestroyGraphics(-1);
  EXPECT_EQ(hearts->GetPlayerPicture(1), nullptr);
  EXPECT_EQ(room->GetPlayerAvatar(1), nullptr);
  room->CreateGraphics(-1);
  ASSERT_NE(room->GetPlayerAvatar(1), nullptr);
  EXPECT_EQ(hearts->GetPlayerPicture(1), room->GetPlayerAvatar(1));
  EXPECT_NE(hearts->GetPlayerPicture(2), nullptr) << "a computer seat's picture";
  guest.Kill();
}

}  // namespace
