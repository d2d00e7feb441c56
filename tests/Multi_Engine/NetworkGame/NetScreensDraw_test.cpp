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
#include "MpPlayersTable.h"
#include "MpScreens.h"
#include "MpSelectCC.h"
#include "MpSystemInterface.h"
#include "MpSystemSwitches.h"
#include "OptionsCC.h"
#include "UserInfo.h"

namespace {

// Row length used by At; it has to equal the width of the saved pictures (640), or pixels would be
// looked up in the wrong row.
const int kW = 640;
const euint kMain = EngFourCharID("MAIN");

// The Options hook ignores its context argument, so the fixture hands it the options through this
// global.
UserOptions* g_options = nullptr;
UserOptions* Options(void*) { return g_options; }

class NetScreensDraw : public LookScreensTest {
 protected:
  void SetUp() override {
    LookScreensTest::SetUp();
    options_ = new UserOptions();
    // Only the mp part gets defaults on the next line; the other options stay zero.
    std::memset(options_, 0, sizeof(*options_));
    MpOptionsSetDefaultOptions(&options_->mp);
    g_options = options_;
    hooks_.user_options = Options;
    MpSystemEnableCompetitiveAndCausalGames(0, 1);
    registrar_ = new MpScreens(screens_);
    // Takes the address of hooks_, which is therefore a member that outlives the registrar, with
    // its callback already filled in.
    registrar_->SetOptionsHooks(&hooks_);
    ASSERT_TRUE(registrar_->AddScreens());
    screens_->StartScreen(kMain, -1);
  }
  // The screens go before the registrar that added them, and g_options is cleared before its
  // object is deleted. screens_ is left null, not dangling, for the base TearDown that runs last.
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    screens_ = nullptr;
    delete registrar_;
    g_options = nullptr;
    delete options_;
    LookScreensTest::TearDown();
  }
  // Switches to a screen and turns off a popup that would cover it, then ticks once and draws. The
  // three colour values must match the background Marked compares with.
  std::vector<unsigned char> Show(euint id, const char* name) {
    screens_->GotoScreen(id, nullptr);
    EXPECT_EQ(screens_->GetCurrentScreen(), id);
    if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();
    mwin_->Tick2();
    return Draw(name, 0.07f, 0.26f, 0.15f);
  }
  // Four bytes a pixel, rows counted from the top: (5, 5) starts at byte (5 * 640 + 5) * 4 =
  // 12820. There is no range check, so callers keep x and y inside the picture.
  static const unsigned char* At(const std::vector<unsigned char>& img, int x, int y) {
    return &img[(static_cast<size_t>(y) * kW + x) * 4];
  }
  // Pixels in the rectangle that differ clearly from the background colour.
  static int Marked(const std::vector<unsigned char>& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    // The right and lower bounds are exclusive, so 640 and 480 may be passed.
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const unsigned char* p = At(img, x, y);
        // 18, 66, 38 is the clear colour 0.07, 0.26, 0.15 times 255. The three differences are
        // summed, so a pixel off by 20 in each channel (60) does not count yet, while one off by
        // 21 does.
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
  // Sends tag and printf-style characters through the same drawing path; the pixel counts below do
  // not tell how they look, the saved picture does.
  chat.IncomingChatText("Carol", "<b>not markup</b> %s %n stays text", 0);
  chat.IncomingChatText("Ann", "Good luck!", 1);
  chat.TurnOn();
  // Typed after TurnOn; these two letters are the typed line looked for at the bottom.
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

TEST_F(NetScreensDraw, TheStatusBoxOverTheTable) {
  MpPreGameOverlayInputs in;
  in.suspended = 1;
  in.suspended_name = "Carol";
  const char *first, *second;
  char light;
  // The outputs are uninitialised until this call fills them, so a failure has to end the test
  // before they are drawn.
  ASSERT_TRUE(MpPreGameOverlayText(in, &first, &second, &light));
  eng_main_device->SetViewportFullScreen();
  glClearColor(0.07f, 0.26f, 0.15f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mwin_->RenderMain();
  MpPreGameRenderStatusText(mwin_, &font_, first, second, light);
  const std::string dir = TestResourceDir() + "/../../screenshots";
  const std::vector<unsigned char> shot = TestSaveFramebufferPng(640, 480, dir + "/net_status_box.png");
  // The darkened table around the box, the box and its text in the middle.
  const unsigned char* corner = At(shot, 5, 5);
  // Green is 66 in the clear colour and about 46 after darkening by 0.3, so an undarkened table
  // fails the limit of 60.
  EXPECT_LT(corner[1], 60) << "darkened by 0.3";
  EXPECT_GT(Marked(shot, 200, 220, 440, 260), 200);
}

// A lobby with a request pending, for the overlay.
struct DrawLobby {
  // Read through the link's context at each call, so the test raises a request just by setting it.
  char request = 0;
};

TEST_F(NetScreensDraw, TheLobbyOverlayWithNoticesMenuAndRequest) {
  DrawLobby lobby;
  MpsiLobbyLink link;
  link.context = &lobby;
  link.state = [](void*) { return 2; };
  link.logged_in = [](void*) -> char { return 1; };
  link.players_online = [](void*) { return 123; };
  // Fills in the requester's details in any case; the return value alone tells whether a request
  // is waiting.
  link.request = [](void* c, const char** name, const char** country, char* platform, char* joins) -> char {
    *name = "AVeryLongRequesterName";
    *country = "GB";
    *platform = 'L';
    *joins = 1;
    return static_cast<DrawLobby*>(c)->request;
  };
  EngUInt8 show_number = 1;
  MpSystemInterface overlay(link, "Hearts:MPSI", 0);
  overlay.SetFont(&font_);
  overlay.SetMWin(mwin_);
  overlay.SetShowNumberOption(&show_number);
  ASSERT_TRUE(overlay.CreateGraphics(1, "Online.png"));
  overlay.Setup();
  overlay.ShowButton(1, 1);
  overlay.AddListText("Bob", "GB", 'L', 1);
  overlay.AddListText("ANameOfTwentyLetters", "FR", 'W', 0);
  // Moves the game clock by hand, 80 steps of 1/60 s or about 1.33 s, so what the overlay times by
  // it advances without real waiting.
  for (int i = 0; i < 80; i++) {
    eng_main_current_time += 1.0 / 60;
    overlay.Tick();
  }
  // Draws a whole new picture, with the overlay last so that it lies over the main window. It does
  // not tick, so a change made between two frames has to show from Render alone.
  auto frame = [&](const char* name) {
    eng_main_device->SetViewportFullScreen();
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin_->RenderMain();
    overlay.Render();
    return TestSaveFramebufferPng(640, 480, TestResourceDir() + "/../../screenshots/" + name);
  };
  const std::vector<unsigned char> notices = frame("net_overlay_notices.png");
  // The lobby reports 123 players, but the text is expected to stop at 99.
  EXPECT_STREQ(overlay.GetNumberText(), "99");
  EXPECT_GT(Marked(notices, 580, 456, 640, 480), 200) << "the status box";
  EXPECT_GT(Marked(notices, 560, 406, 640, 456), 200) << "two notice rows";
  EXPECT_EQ(Marked(notices, 0, 0, 400, 400), 0) << "nothing outside the corner";

  // The menu hides the notices.
  const Dimension box = overlay.GetStatusBox();
  // The button calls carry no position, so the pointer is first put on the middle of the status
  // box; press and release make one click.
  overlay.MoveMouse(box.x + box.width / 2, box.y + box.height / 2);
  overlay.MouseButtonPressed(1);
  overlay.MouseButtonPressed(0);
  ASSERT_TRUE(overlay.IsMenuOpen());
  const std::vector<unsigned char> menu = frame("net_overlay_menu.png");
  const Dimension top = overlay.GetMenuButton(2);
  EXPECT_GT(Marked(menu, static_cast<int>(top.x), static_cast<int>(top.y), 640, static_cast<int>(top.y + top.height)),
            100);

  // The pointer has not moved, so this clicks the status box again before the request is raised.
  overlay.MouseButtonPressed(1);
  overlay.MouseButtonPressed(0);
  // Set only now, so that the first two pictures are taken without a request.
  lobby.request = 1;
  const std::vector<unsigned char> request = frame("net_overlay_request.png");
  const Dimension accept = overlay.GetRequestButton(0);
  EXPECT_GT(Marked(request, static_cast<int>(accept.x), static_cast<int>(accept.y),
                   static_cast<int>(accept.x + accept.width), static_cast<int>(accept.y + accept.height)),
            100);
  overlay.Exit();
}

}  // namespace
