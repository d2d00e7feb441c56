// The log screen: the last 20,000 lines of the log file with the
// truncation marker, '|' shown as '>', the panel's texts for an empty log,
// and the text put on the clipboard.
#include "LogCC.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"

namespace {

// Runs the log screen against a log file that the test writes itself, next to a blank screen that
// serves as the starting point. UseLog redirects the debug log to a temporary file, and LoadLogs
// or StartingCB then reads it into the entries that the panel and the copy text are built from.
// The debug log's name is shared by the whole process, so the fixture remembers the old one and
// puts it back. Tests differ in whether they open the screen before or after writing the file, and
// that order decides which text is loaded.
const euint kMainScreen = EngFourCharID("MAIN");

// Gives MWinScreens a screen to start on. It adds an empty collection and answers 0 to button
// presses.
class BlankScreen final : public MWinCollectionController {
 public:
  explicit BlankScreen(MWinScreens* s) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection("Blank");
    return 1;
  }
  void RemoveVars() override { collection_ = nullptr; }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

class LogScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name may be null, which is stored as an empty string; TearDown then leaves the log name
    // alone.
    old_log_ = DebugGetLogFilename() ? DebugGetLogFilename() : "";
    path_ = dir_ / "Log.txt";
    screens_ = new MWinScreens(root_.mwin, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new BlankScreen(screens_);
    log_ = new LogCC(screens_);
    screens_->AddScreen(kMainScreen, main_);
    screens_->AddScreen(LOG_SCREEN_ID, log_);
    screens_->StartScreen(kMainScreen, -1);
  }
  void TearDown() override {
    // The screens are ended and deleted before the controllers, because MWinScreens was handed
    // pointers to both of them.
    screens_->End(0);
    delete screens_;
    delete log_;
    delete main_;
    if (!old_log_.empty()) DebugSetLogFilename(old_log_.c_str(), 0);
  }
  // Points the log at a file holding exactly the given text.
  void UseLog(const std::string& text) {
    ASSERT_TRUE(DebugSetLogFilename(path_.c_str(), 1));
    // Written after the switch, so that anything the switch itself put into the file is replaced.
    WriteFileBytes(path_, text);
  }
  void Open() { screens_->GotoScreen(LOG_SCREEN_ID, nullptr); }

  TempDir dir_;
  std::string path_, old_log_;
  MWinTestRoot root_;
  MWinScreens* screens_ = nullptr;
  BlankScreen* main_ = nullptr;
  LogCC* log_ = nullptr;
};

TEST_F(LogScreenTest, LongLogsKeepTheirLastLinesBehindAMarker) {
  const struct {
    int lines;
    bool truncated;
  } kCases[] = {{20005, true}, {20000, false}, {3, false}};
  for (const auto& c : kCases) {
    std::string text;
    for (int i = 0; i < c.lines; i++) text += "line " + std::to_string(i) + "\r\n\n";  // blank lines do not count
    UseLog(text);
    log_->LoadLogs();
    const int kept = c.lines < 20000 ? c.lines : 20000;
    ASSERT_EQ(log_->GetNumLogEntries(), kept + (c.truncated ? 1 : 0)) << c.lines;
    int first = 0;
    if (c.truncated) {
      EXPECT_STREQ(log_->GetLogEntry(first++), "(Entries Truncated)");
    }
    EXPECT_EQ(std::string(log_->GetLogEntry(first)), "line " + std::to_string(c.lines - kept));
    EXPECT_EQ(std::string(log_->GetLogEntry(log_->GetNumLogEntries() - 1)), "line " + std::to_string(c.lines - 1));
    // An index one past the end yields an empty string.
    EXPECT_STREQ(log_->GetLogEntry(log_->GetNumLogEntries()), "");
  }
}

TEST_F(LogScreenTest, BarsShowAsArrowsAndLongLinesSplit) {
  // The 600 characters become one entry of 512 and one of 88, which with the first line makes
  // three.
  UseLog("left|right\n" + std::string(600, 'x') + "\n");
  log_->LoadLogs();
  ASSERT_EQ(log_->GetNumLogEntries(), 3);
  EXPECT_STREQ(log_->GetLogEntry(0), "left>right");
  EXPECT_EQ(std::string(log_->GetLogEntry(1)).size(), 512u);
  EXPECT_EQ(std::string(log_->GetLogEntry(2)).size(), 88u);
}

TEST_F(LogScreenTest, AnEmptyLogHasOneItemAndNothingToCopy) {
  // Opening first creates the controls; StartingCB is then called by hand to read the file just
  // written.
  Open();
  UseLog("");
  log_->StartingCB(nullptr);
  EXPECT_EQ(log_->GetNumLogEntries(), 0);
  EXPECT_STREQ(log_->FillLogPanel(0), "No log entries.");
  EXPECT_STREQ(log_->FillLogPanel(1), "");
  // The panel holds one item for the placeholder text although the number of log entries is 0.
  EXPECT_EQ(log_->Control(LogCC::Log)->PanelGetNumEntries(), 1);
  for (int b : {LogCC::CopySel, LogCC::CopyAll}) {
    EXPECT_EQ(log_->ButtonsCallback(log_->Control(b), nullptr), 1);
    ASSERT_TRUE(root_.mwin->IsPopupOn());
    // Closed on each pass, so that the popup seen for CopyAll can't be the one left by CopySel.
    root_.mwin->PopupCloseCollection();
  }
  EXPECT_EQ(log_->BuildCopyText(0), "");
}

TEST_F(LogScreenTest, CopyTextIsTheHeaderABlankLineAndTheChosenLines) {
  Open();
  UseLog("one\ntwo\nthree\nfour|five\n");
  log_->StartingCB(nullptr);
  MWinButton* panel = log_->Control(LogCC::Log);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(log_->BuildCopyText(1), "");  // nothing selected yet
  // Selected from the bottom up and without entry 2, so "three" must be missing from the copy. The
  // body check accepts either file order or selection order.
  panel->PanelSelectItem(3, 1);
  panel->PanelSelectItem(1, 1);
  panel->PanelSelectItem(0, 1);
  const std::string sel = log_->BuildCopyText(1);
  const std::regex header(
      R"(Selected log entries for .* version \d+\.\d{3} \[.*, \d{1,2}/\d{2}/\d{4} \d{1,2}:\d{2}\]\n\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(sel, m, header)) << sel;
  EXPECT_EQ(m.position(0), 0);
  const std::string body = sel.substr(static_cast<size_t>(m.length(0)));
  EXPECT_TRUE(body == "one\ntwo\nfour>five\n" || body == "four>five\ntwo\none\n") << body;
  const std::string all = log_->BuildCopyText(0);
  EXPECT_EQ(all.rfind("Log entries for ", 0), 0u);
  // The closing bracket and blank line in the search text tie the first entry directly to the end
  // of the header.
  EXPECT_NE(all.find("]\n\none\ntwo\nthree\nfour>five\n"), std::string::npos) << all;
}

TEST_F(LogScreenTest, ClearStartsANewLogThatSaysSo) {
  // Here the file is written before the screen opens, so the old line is there to be cleared.
  UseLog("old line\n");
  Open();
  log_->ButtonsCallback(log_->Control(LogCC::Clear), nullptr);
  EXPECT_EQ(screens_->GetCurrentScreen(), LOG_SCREEN_ID);
  bool found = false;
  // Searches the whole list, since the new log may hold other lines besides the message.
  for (int i = 0; i < log_->GetNumLogEntries(); i++) {
    const std::string line = log_->GetLogEntry(i);
    EXPECT_EQ(line.find("old line"), std::string::npos);
    if (line.find("Cleared logs.") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
}

}  // namespace
