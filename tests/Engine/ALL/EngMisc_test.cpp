/*
 * Exercises the helpers that reach the platform: message popups, long log texts, cursor speeds,
 * application data folders, the user's name, the current folder and sleeping. The popup tests put
 * a fake platform in place and read back what it recorded, while the folder tests steer the real
 * lookup through XDG_DATA_HOME. That variable and the switch beside it hold for the whole process,
 * so each test that sets them puts them back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngDevice.h"
#include "EngMisc.h"
#include "EngMiscSleep.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "FakePlatform.h"

namespace {

// Picks out the plain messages in order, so that lines of other kinds in the log do not disturb
// the comparison.
std::vector<std::string> PlainLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < DebugGetNumMessages(); i++) {
    if (DebugGetMessage(i)->code == DEBUG_MSG_PLAIN) lines.push_back(DebugGetMessage(i)->text);
  }
  return lines;
}

TEST(EngMiscPopup, WithoutADeviceTheAlertIsShownAndTheTextsCleared) {
  FakePlatformGuard guard;
  EngMiscSetPopupMessageTexts(3, "Title", "Text");
  EXPECT_TRUE(EngMiscArePopupMessageTextsSet());
  // With null texts the stored ones are shown, together with the stored kind 3 and not the 0
  // passed here. Showing them also clears them.
  EngMiscShowPopupMessage(0, nullptr, nullptr);
  EXPECT_EQ(guard.fake.popups, (std::vector<std::string>{"3|Title|Text"}));
  EXPECT_FALSE(EngMiscArePopupMessageTextsSet());

  std::string long_title(150, 'T');
  EngMiscShowPopupMessage(2, long_title.c_str(), "x");
  // The title is cut to 99 characters.
  EXPECT_EQ(guard.fake.popups.back(), "2|" + std::string(99, 'T') + "|x");
}

TEST(EngMiscPopup, WithAWindowedDeviceTheProgramEndsFirst) {
  FakePlatformGuard guard;
  RecordingProgram* program = new RecordingProgram();
  EngCreateWindowParms parms = TestWindowParms(640, 480);
  ASSERT_EQ(program->CreateMainWindow("Popup", nullptr, &parms), 1);
  ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
  DebugClearLog(0);
  // Making the window and device is recorded too, so both records are emptied to leave just what
  // the popup causes.
  guard.fake.Clear();
  EngMiscShowPopupMessage(3, "Error", "Bad");
  ASSERT_FALSE(guard.fake.log.empty());
  EXPECT_EQ(guard.fake.log.back(), "ExitCB");
  EXPECT_EQ(guard.fake.popups, (std::vector<std::string>{"3|Error|Bad"}));
  EXPECT_EQ(eng_main_program, nullptr);
  EXPECT_EQ(eng_main_device, nullptr);
  bool logged = false;
  // The whole log is searched, because the shutdown may write lines on either side of this one.
  for (int i = 0; i < DebugGetNumMessages(); i++) {
    if (strstr(DebugGetMessage(i)->text, "POPUP: No device <Error> <Bad>")) logged = true;
  }
  EXPECT_TRUE(logged);
  // The popup resets the global pointer but leaves the object itself, which still belongs to the
  // test.
  delete program;
}

TEST(EngMisc, LongStringsAreWrittenInNumberedPieces) {
  DebugClearLog(0);
  // 25 letters in pieces of 10 make 10, 10 and 5. With the last argument 1 the middle piece is
  // left out, but the last keeps its number 02.
  EngMiscOutputLongString("abcdefghijklmnopqrstuvwxy", 10, 0);
  EXPECT_EQ(PlainLines(), (std::vector<std::string>{"00: <abcdefghij>", "01: <klmnopqrst>", "02: <uvwxy>"}));
  DebugClearLog(0);
  EngMiscOutputLongString("abcdefghijklmnopqrstuvwxy", 10, 1);
  EXPECT_EQ(PlainLines(), (std::vector<std::string>{"00: <abcdefghij>", "02: <uvwxy>"}));
  DebugClearLog(0);
  EngMiscOutputLongString("short", 10, 0);
  EngMiscOutputLongString("", 10, 0);
  EngMiscOutputLongString(nullptr, 10, 0);
  EXPECT_EQ(PlainLines(), (std::vector<std::string>{"[short]", "(empty)", "(nothing)"}));
}

TEST(EngMisc, CursorSpeedsStepAlongTheStandardScale) {
  struct Case {
    double start;
    int steps;
    double result;
  } cases[] = {{0.5, 2, 0.875}, {0.5, -5, 0.0}, {3.0, 1, 3.0}, {1.0, 1, 1.5}};
  // The scale has uneven steps: two steps up from 0.5 add 0.375, one step up from 1.0 adds 0.5. It
  // stops at 0.0 and 3.0.
  for (const Case& c : cases) {
    EngMiscCursorSpeed speed = {c.start, c.start};
    ASSERT_EQ(EngMiscChangeCursorSpeed(&speed, c.steps), 1);
    EXPECT_DOUBLE_EQ(speed.mouse, c.result) << c.start << " " << c.steps;
    EXPECT_DOUBLE_EQ(speed.trackpad, c.result) << c.start << " " << c.steps;
  }
  EXPECT_EQ(EngMiscChangeCursorSpeed(nullptr, 1), 0);
}

TEST(EngMisc, ApplicationDataSubFolders) {
  char buffer[256] = "untouched";
  EXPECT_EQ(EngMiscGetUserApplicationDataSubDirectory("", buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "untouched");
  setenv("XDG_DATA_HOME", "/tmp/fh-misc-data", 1);
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
  ASSERT_EQ(EngMiscGetUserApplicationDataSubSubDirectory("Fernhollow", "Common", buffer, sizeof(buffer)), 1);
  EXPECT_STREQ(buffer, "/tmp/fh-misc-data/Fernhollow/Common");
  char small[12];
  // The path needs 28 characters and a closing zero, so 12 bytes are too few and the call fails.
  EXPECT_EQ(EngMiscGetUserApplicationDataSubDirectory("Fernhollow", small, sizeof(small)), 0);
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(0);
  unsetenv("XDG_DATA_HOME");
}

// The folders on the way to a sub-folder of the application data folder are
// made when missing, the application data folder's parents too; a file in
// the way is logged.
TEST(EngMisc, ApplicationDataSubFoldersAreMadeWhenNeeded) {
  TempDir home;
  const std::string base = home.path() + "/new/share";
  setenv("XDG_DATA_HOME", base.c_str(), 1);
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(1);
  char buffer[512];
  ASSERT_EQ(EngMiscCreateUserApplicationDataSubDirectoryIfNeeded("Maker", buffer, sizeof(buffer)), 1);
  EXPECT_EQ(std::string(buffer), base + "/Maker");
  EXPECT_TRUE(EngFileDirectoryExists(buffer));
  ASSERT_EQ(EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded("Maker", "Game", buffer, sizeof(buffer)), 1);
  EXPECT_EQ(std::string(buffer), base + "/Maker/Game");
  EXPECT_TRUE(EngFileDirectoryExists(buffer));
  // Again: the folders are there.
  EXPECT_EQ(EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded("Maker", "Game", buffer, sizeof(buffer)), 1);
  // A plain file now holds the name, so no folder can be made there.
  WriteFileBytes(base + "/Maker/Blocked", "a file");
  LogReset();
  EXPECT_EQ(EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded("Maker", "Blocked", buffer, sizeof(buffer)), 0);
  EXPECT_TRUE(LogContains("Could not create dir <" + base + "/Maker/Blocked>"));
  EXPECT_EQ(EngMiscCreateUserApplicationDataSubDirectoryIfNeeded("", buffer, sizeof(buffer)), 0);
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(0);
  unsetenv("XDG_DATA_HOME");
}

TEST(EngMisc, UserNameIsSuggestedCapitalised) {
  char name[64];
  ASSERT_EQ(EngMiscGetDefaultUsersName(name, sizeof(name)), 1);
  ASSERT_NE(name[0], 0);
  // Put as "not a small letter" so that names starting with a digit or a letter outside ASCII pass
  // too.
  EXPECT_FALSE(name[0] >= 'a' && name[0] <= 'z');
  EXPECT_EQ(EngMiscGetDefaultUsersName(nullptr, 10), 0);
}

TEST(EngMisc, PlatformSleepWaitsWholeMilliseconds) {
  EngMiscCallPlatformSleepFunc(0.0004);  // 0 whole milliseconds: returns at once
  char cwd[8];
  EXPECT_EQ(EngMiscGetCurrentDirectory(cwd, sizeof(cwd)), 1);
  // A path too long for the buffer still counts as success, cut to at most 6 characters, one fewer
  // than 8 bytes could hold.
  EXPECT_LE(strlen(cwd), 6u);
}

}  // namespace
