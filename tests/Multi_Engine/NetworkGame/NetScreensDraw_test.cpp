// The network screens drawn in the game's look on a real context (Mesa under
// Xvfb): the game-type screen, the network options page, the direct search
// screen and the chat box over the table; saved as
// build/screenshots/net_<name>.png.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DirectClientCC.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"
#include "LookScreensTest.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MpChat.h"
#include "MpOptionsCC.h"
#include "MpScreens.h"
#include "MpSelectCC.h"
#include "MpSystemSwitches.h"
#include "OptionsCC.h"
#include "UserInfo.h"

namespace {

const int kW = 640;
const euint kMain = EngFourCharID("MAIN");

UserOptions* g_options = nullptr;
UserOptions* Options(void*) { return g_options; }

class NetScreensDraw : public LookScreensTest {
 protected:
  void SetUp() override {
    LookScreensTest::SetUp();
    options_ = new UserOptions();
    std::memset(options_, 0, sizeof(*options_));
    MpOptionsSetDefaultOptions(&options_->mp);
    g_options = options_;
    hooks_.user_options = Options;
    MpSystemEnableCompetitiveAndCausalGames(0, 1);
    registrar_ = new MpScreens(screens_);
    registrar_->SetOptionsHooks(&hooks_);
    ASSERT_TRUE(registrar_->AddScreens());
    screens_->StartScreen(kMain, -1);
  }
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    screens_ = nullptr;
    delete registrar_;
    g_options = nullptr;
    delete options_;
    LookScreensTest::TearDown();
  }
  std::vector<unsigned char> Show(euint id, const char* name) {
    screens_->GotoScreen(id, nullptr);
    EXPECT_EQ(screens_->GetCurrentScreen(), id);
    if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();
    mwin_->Tick2();
    return Draw(name, 0.07f, 0.26f, 0.15f);
  }
  static const unsigned char* At(const std::vector<unsigned char>& img, int x, int y) {
    return &img[(static_cast<size_t>(y) * kW + x) * 4];
  }
  // Pixels in the rectangle that differ clearly from the background colour.
  static int Marked(const std::vector<unsigned char>& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = At(img, x, y);
        if (std::abs(p[0] - 18) + std::abs(p[1] - 66) + std::abs(p[2] - 38) > 60) n++;
      }
    }
    return n;
  }

  UserOptions* options_ = nullptr;
  OptionsGameHooks hooks_;
  MpScreens* registrar_ = nullptr;
};

TEST_F(NetScreensDraw, GameTypeOptionsAndSearchScreens) {
  const std::vector<unsigned char> select = Show(MP_SELECT_SCREEN_ID, "net_game_type.png");
  // The two centred rows of buttons are drawn, nothing where "Casual" was laid out first.
  EXPECT_GT(Marked(select, 240, 185, 400, 215), 200);
  const std::vector<unsigned char> options = Show(MP_OPTIONS_SCREEN_ID, "net_options.png");
  EXPECT_GT(Marked(options, 350, 50, 470, 75), 200) << "the port field";
  Show(MP_DIRECT_CLIENT_SCREEN_ID, "net_direct_client.png");
  registrar_->GetDirectClientCC()->ExitDirectClientCC();
}

TEST_F(NetScreensDraw, TheChatBoxKeepsLongLinesInsideItsColumn) {
  MpChat chat(nullptr, &font_, mwin_, 0);
  chat.Setup("Ann", 0, 1);
  chat.IncomingChatText("Bob", "Hello everyone, ready for a game?", 0);
  chat.IncomingChatText("Bob", "I will pass the queen to the left.", 0);
  chat.IncomingChatText("AVeryLongPlayerName_2", std::string(120, 'W').c_str(), 0);
  chat.IncomingChatText("Carol", "<b>not markup</b> %s %n stays text", 0);
  chat.IncomingChatText("Ann", "Good luck!", 1);
  chat.TurnOn();
  chat.ProcessInput_Desktop(ENG_INPUT_CHARACTER, 'h', 0);
  chat.ProcessInput_Desktop(ENG_INPUT_CHARACTER, 'i', 0);
  eng_main_device->SetViewportFullScreen();
  glClearColor(0.07f, 0.26f, 0.15f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mwin_->RenderMain();
  chat.Render();
  const std::string dir = TestResourceDir() + "/../../screenshots";
  const std::vector<unsigned char> shot = TestSaveFramebufferPng(640, 480, dir + "/net_chat.png");
  // Five lines at the top left, the typed line at the bottom.
  EXPECT_GT(Marked(shot, 0, 0, 300, 90), 300);
  EXPECT_GT(Marked(shot, 0, 455, 100, 480), 20);
  // 39 wide letters of the long line end well before the right edge.
  EXPECT_EQ(Marked(shot, 560, 0, 640, 90), 0);
}

}  // namespace
