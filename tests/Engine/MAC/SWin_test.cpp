// SWin on GTK under the test's display: the window and control areas, a
// dialog that shows its texts and whose push button ends its loop, and the
// operations this platform does not build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMisc.h"
#include "EngTestFiles.h"
#include "SWin.h"

namespace {

SWinCreateInfo Info(const char* title, int x, int y, int w, int h) {
  SWinCreateInfo info;
  std::memset(&info, 0, sizeof(info));
  std::snprintf(info.title, sizeof(info.title), "%s", title);
  info.x = x;
  info.y = y;
  info.width = w;
  info.height = h;
  return info;
}

int pushes = 0;
void CloseCB(SWin* s, void* context) {
  pushes++;
  EXPECT_EQ(context, &pushes);
  s->QuitWindowLoop();
}

class SWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    pushes = 0;
    DebugClearLog(0);
  }
};

TEST_F(SWinTest, WindowAndControlAreas) {
  int dx = 0, dy = 0, dw = 1280, dh = 1024;
  EngMiscGetDesktopDimensions(&dx, &dy, &dw, &dh, 1, 1);
  SWin s;
  SWinCreateInfo info = Info("Update", -1, -1, 640, 420);
  ASSERT_EQ(s.CreateMainWindow(&info), 1);
  float x, y, w, h;
  s.GetArea(&x, &y, &w, &h);
  EXPECT_FLOAT_EQ(w, 640);
  EXPECT_FLOAT_EQ(h, 390) << "30 less than asked";
  EXPECT_FLOAT_EQ(x, (dw - 640) / 2.0f);
  EXPECT_FLOAT_EQ(y, (dh - 390) / 2.0f);
  EXPECT_EQ(s.CreateMainWindow(&info), 0);
  EXPECT_TRUE(LogContains("Window already created"));
  EXPECT_EQ(s.DestroyMainWindow(), 1);

  // Controls in a 400-wide window: x -1 centres, a control that would stick
  // out is moved in; numbering starts at 0 in every new window.
  info = Info("Controls", 10, 10, 400, 330);
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(s.CreateMainWindow(&info), 1);
    EXPECT_EQ(s.AddTextButtonToWindow(-1, 10, 140, 20, "Centred", SWIN_ALIGN_CENTRE), 0);
    EXPECT_EQ(s.AddPushButtonToWindow(300, 200, 140, 30, "Moved", nullptr), 1);
    int bx = 0;
    s.GetButtonPos(0, &bx, nullptr, nullptr, nullptr);
    EXPECT_EQ(bx, 130);
    s.GetButtonPos(1, &bx, nullptr, nullptr, nullptr);
    EXPECT_EQ(bx, 260);
    // Kinds without a platform control are refused and add nothing.
    EXPECT_EQ(s.AddGroupFrameToWindow(0, 0, 50, 50, "Frame"), -1);
    EXPECT_EQ(s.GetNumControls(), 2);
    s.DestroyMainWindow();
  }
}

TEST_F(SWinTest, DialogShowsItsTextsAndAPushButtonEndsItsLoop) {
  SWin s;
  s.SetContextsForAllCallbacks(&pushes);
  SWinCreateInfo info = Info("Fernhollow Hearts", -1, -1, 400, 130);
  ASSERT_EQ(s.CreateMainWindow(&info), 1);
  int text = s.AddTextButtonToWindow(10, 10, 380, 40, "A new version is available.", SWIN_ALIGN_LEFT);
  int close = s.AddPushButtonToWindow(300, 60, 80, 28, "Close", CloseCB);
  int silent = s.AddPushButtonToWindow(200, 60, 80, 28, "Download", nullptr);
  ASSERT_GE(text, 0);
  ASSERT_GE(close, 0);
  char buf[64];
  ASSERT_EQ(s.GetButtonText(text, buf, sizeof(buf)), 1);
  EXPECT_STREQ(buf, "A new version is available.");
  ASSERT_EQ(s.SetButtonText(text, "Caf\xe9 ready"), 1);
  ASSERT_EQ(s.GetButtonText(text, buf, sizeof(buf)), 1);
  EXPECT_STREQ(buf, "Caf\xe9 ready");

  for (int i = 0; i < 10; i++) EXPECT_EQ(s.ProcessAnyWindowsMessages(), 1);
  // A push button without a callback does nothing.
  ASSERT_EQ(s.ClickButton_MAC(silent), 1);
  EXPECT_EQ(s.ProcessAnyWindowsMessages(), 1);
  EXPECT_EQ(pushes, 0);
  // The player presses Close: its callback ends the loop.
  ASSERT_EQ(s.ClickButton_MAC(close), 1);
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(s.ProcessAnyWindowsMessages(), 0);
  EXPECT_EQ(s.DestroyMainWindow(), 1);
  EXPECT_EQ(s.ProcessAnyWindowsMessages(), 0);
  EXPECT_TRUE(LogContains("No window"));
}

TEST_F(SWinTest, MenusBeforeTheWindowAndOperationsNotBuilt) {
  SWin s;
  EXPECT_EQ(s.AddMenuColumn("File"), 0);
  EXPECT_EQ(s.AddMenuRow(0, "Quit", 7), 0);
  EXPECT_EQ(s.AddMenuRow(3, "Bad", 1), -1);
  SWinCreateInfo info = Info("Menus", -1, -1, 300, 200);
  ASSERT_EQ(s.CreateMainWindow(&info), 1);
  EXPECT_EQ(s.AddMenuColumn("Edit"), -1);
  EXPECT_TRUE(LogContains("Call before creating window."));
  int b = s.AddPushButtonToWindow(10, 10, 80, 28, "Ok", nullptr);
  int t = s.AddTextButtonToWindow(10, 50, 80, 20, "Text", SWIN_ALIGN_LEFT);
  int v = 5;
  EXPECT_EQ(s.ListRegisterIntVariable(b, &v), 0);
  EXPECT_TRUE(LogContains("Not a list button"));
  EXPECT_EQ(s.PushButtonSetCallback(t, CloseCB), 0);
  EXPECT_TRUE(LogContains("Not a push button"));
  // Not built here: answered 0, never a false success.
  EXPECT_EQ(s.EnableButton(b), 0);
  EXPECT_EQ(s.HideButton(b), 0);
  EXPECT_EQ(s.SetDefaultPushButton(b), 0);
  EXPECT_EQ(s.RunWindowLoop(), 0);
  EXPECT_EQ(s.MoveButton(b, 20, -1, -1, -1), 0);
  int x = 0, y = 0;
  s.GetButtonPos(b, &x, &y, nullptr, nullptr);
  EXPECT_EQ(x, 20) << "the stored area still changes";
  EXPECT_EQ(y, 10);
  EXPECT_EQ(s.CreateMainWindow(nullptr), 0);
  EXPECT_TRUE(LogContains("No info specified"));
}

}  // namespace
