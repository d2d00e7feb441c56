// The update check as a player meets it: the start-up window's "Check for
// Updates" button, the checking window, the answer with the service's text,
// Download, the download window and the file on the Desktop; the start-up
// window then does not come back. A check that finds nothing returns to the
// start-up window. Screenshots of the windows go to build/screenshots
// (update_*.png).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EngResDialog_MAC.h"
#include "Resolution.h"
#include "ResolutionDialog.h"
#include "SWin.h"
#include "Updater.h"
#include "WebServiceHome.h"

namespace {

// Walks through the start-up and updater windows with no person present. Two driver functions are
// called while the windows are open; they press the buttons and note what they see in the shared
// walk record. Each test seeds the latest version at the web service, runs the start-up dialog to
// its end and then judges the return value and the record. The drivers must be installed and the
// record cleared before the dialog runs. ShotDir ignores the result of mkdir, so a folder that
// already exists is fine.
std::string ShotDir() {
  const std::string dir = TestResourceDir() + "/../../screenshots";
  mkdir(dir.c_str(), 0755);
  return dir;
}

// The screen around a desktop dialog of SWin, read from the root window.
void ShootDialog(SWin* swin, const char* name) {
  // A first window takes a moment to be mapped and drawn.
  for (int i = 0; i < 20; i++) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    usleep(10000);
  }
  float x, y, w, h;
  swin->GetArea(&x, &y, &w, &h);
  GdkWindow* root = gdk_get_default_root_window();
  const int rw = gdk_window_get_width(root), rh = gdk_window_get_height(root);
  // Leaves a margin of 20 pixels at the left, right and top and 50 below, cut off at the edges of
  // the screen so that the area read stays inside the root window.
  const int left = std::max(0, static_cast<int>(x) - 20), top = std::max(0, static_cast<int>(y) - 20);
  const int width = std::min(rw - left, static_cast<int>(w) + 40);
  const int height = std::min(rh - top, static_cast<int>(h) + 70);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, left, top, width, height);
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(pixbuf, (ShotDir() + "/" + name).c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
}

// Filled by both drivers and read by the tests. The passes are indexed by the updater's window
// value, so the array needs one place for each window.
struct Walk {
  int startup_windows = 0;
  int passes[3] = {0, 0, 0};
  std::string answer;
  bool check_again = false;
};
Walk walk;

// Returns 1 while it only waits and 0 once it has pressed a button. The press comes on the third
// call, and the counter then returns to 0 so that the next window gets the same wait. The first
// window asks for the update check, the next one starts the game.
char DriveStartup(void* builder, const char* window_id, void*) {
  if (strcmp(window_id, "ResolutionWindow") != 0) return 1;
  static int ticks = 0;
  if (++ticks < 3) return 1;
  ticks = 0;
  walk.startup_windows++;
  GObject* button = gtk_builder_get_object(static_cast<GtkBuilder*>(builder),
                                           walk.startup_windows == 1 || walk.check_again ? "checkNewVersionButton"
                                                                                         : "startGameButton");
  walk.check_again = false;
  gtk_button_clicked(GTK_BUTTON(button));
  return 0;
}

// Compares the pass count for equality, so each action happens once per window. The answer's text
// is read and its picture taken before Download is pressed, while that window is still up.
void DriveUpdater(UpdaterWindow window, SWin* swin, void*) {
  const int pass = ++walk.passes[window];
  if (window == UPDATER_WINDOW_CHECKING && pass == 250) ShootDialog(swin, "update_1_checking.png");
  if (window == UPDATER_WINDOW_ANSWER && pass == 30) {
    char text[2048] = {0};
    swin->GetButtonText(UPDATER_CONTROL_TEXT, text, sizeof(text));
    walk.answer = text;
    ShootDialog(swin, "update_2_answer.png");
    swin->ClickButton_MAC(UPDATER_CONTROL_DOWNLOAD);
  }
  if (window == UPDATER_WINDOW_DOWNLOAD && pass == 3) ShootDialog(swin, "update_3_download.png");
}

class UpdateCheckWindow : public WebServiceHomeTest {
 protected:
  void SetUp() override {
    WebServiceHomeTest::SetUp();
    // A skip here leaves before the folder is changed, so cwd_ stays empty and TearDown knows
    // there is nothing to change back.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    ASSERT_NE(getcwd(cwd_, sizeof(cwd_)), nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    static const char kFlags[5] = {0, 0, 1, 1, 1};
    static const char* const kNames[5] = {"Startup_WindowTitle", "Startup_AgreementTitle", "Agreement.txt",
                                          "Resolution", "ResolutionTitle.png"};
    ResolutionSetupModule(UPDATER_PROGRAM_HEARTS, UPDATER_TYPE_FULL, 2.832f, 2.7f, nullptr, kFlags, kNames);
    ResolutionSetDefaultResolution();
    ResolutionClearAgreementPending();
    ResolutionSaveSettings();
    // The program installs the updater as the start-up window's check.
    ResolutionSetUpdaterHook(Updater);
    EngResDialogSetDriver_MAC(DriveStartup, nullptr);
    UpdaterSetDriver(DriveUpdater, nullptr);
    walk = Walk();
  }
  // Removes the drivers and the hook, so that later tests do not run them, and returns to the old
  // folder before the base class cleans up.
  void TearDown() override {
    UpdaterSetDriver(nullptr, nullptr);
    EngResDialogSetDriver_MAC(nullptr, nullptr);
    ResolutionSetUpdaterHook(nullptr);
    ResolutionResetModule();
    if (cwd_[0]) {
      EXPECT_EQ(chdir(cwd_), 0);
    }
    WebServiceHomeTest::TearDown();
  }
  char cwd_[4096] = {0};
};

}  // namespace

TEST_F(UpdateCheckWindow, NewVersionDownloadedFromTheStartupWindow) {
  // 2.950 is above the 2.832 given to the module in SetUp, so the answer window opens and the
  // driver presses Download.
  service_->Post("/_test/seed", R"({"latest_version":"2.950"})");
  EXPECT_EQ(ResolutionDoDialogMac(), -1) << "a download ends the start";
  EXPECT_EQ(walk.startup_windows, 1);
  EXPECT_EQ(walk.answer, "Version 2.950 is out of date.");
  EXPECT_GT(walk.passes[UPDATER_WINDOW_DOWNLOAD], 0);
  // A ZIP file begins with the letters PK.
  EXPECT_EQ(ReadFileBytes(Desktop("Game.zip")).substr(0, 2), "PK");
  ASSERT_EQ(Popups().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks how the popup
  // begins and lets more text follow.
  EXPECT_EQ(Popups()[0].rfind("1|Download Complete|The file \"Game.zip\" has been placed on your Desktop.", 0), 0u);
}

TEST_F(UpdateCheckWindow, NothingNewReturnsToTheStartupWindow) {
  // The same version as the program's own, so the check ends with no answer window. The driver
  // sees a second start-up window and presses its start button, which gives the result 1.
  service_->Post("/_test/seed", R"({"latest_version":"2.832"})");
  EXPECT_EQ(ResolutionDoDialogMac(), 1) << "the second start-up window starts the game";
  EXPECT_EQ(walk.startup_windows, 2);
  EXPECT_GT(walk.passes[UPDATER_WINDOW_CHECKING], 0);
  EXPECT_EQ(walk.passes[UPDATER_WINDOW_ANSWER], 0);
  EXPECT_TRUE(Popups().empty());
}
