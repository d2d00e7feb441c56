#include "Various.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngWindow.h"
#include "WebServiceHome.h"

namespace {

// A recording xdg-open first on PATH (WebServiceHome.h).
class GoOnlineTest : public ::testing::Test {
 protected:
  std::string Record() const { return opener_.Record(); }
  std::string WaitForCalls(int calls) { return opener_.WaitForCalls(calls); }

  XdgOpenRecorder opener_;
  const TempDir& bin_ = opener_.Bin();
};

}  // namespace

TEST_F(GoOnlineTest, OpensWebAddressesAsOneArgumentWithoutAShell) {
  std::string tricky = "https://example.org/forum?q=a b&x=$(touch " + bin_ / "pwned" + ")`id`\"'";
  VariousGoOnlineNow(tricky.c_str());
  EXPECT_EQ(WaitForCalls(1), tricky + "\n--\n");
  EXPECT_FALSE(FileExistsAt(bin_ / "pwned"));

  LogReset();
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "-h", "ftp://x.org/",
                              "https://x.org/\nsecond"})
    VariousGoOnlineNow(refused);
  VariousGoOnlineNow("");
  EXPECT_TRUE(LogContains("No url"));
  EXPECT_TRUE(LogContains("Not a web address <file:///etc/passwd>"));
  VariousGoOnlineNow("myapp://login?token=s3cr3t#key=k3y");
  EXPECT_TRUE(LogContains("Not a web address <myapp://login>"));
  EXPECT_FALSE(LogContains("s3cr3t"));
  EXPECT_FALSE(LogContains("k3y"));
  EXPECT_TRUE(LogContains("Bad character in web address"));
  VariousGoOnlineNow("HTTP://example.org/upper");
  EXPECT_EQ(WaitForCalls(2), tricky + "\n--\nHTTP://example.org/upper\n--\n");
}

TEST_F(GoOnlineTest, MissingOpenerIsLogged) {
  setenv("PATH", bin_.path().c_str(), 1);
  unlink((bin_ / "xdg-open").c_str());
  LogReset();
  VariousGoOnlineNow("https://example.org/");
  EXPECT_TRUE(LogContains("Could not start xdg-open"));
}

TEST(Clipboard, ArgumentChecks) {
  LogReset();
  EXPECT_TRUE(VariousAreClipboardFunctionsImplemented());
  EXPECT_FALSE(VariousCopyClipboardFromString(nullptr));
  EXPECT_TRUE(LogContains("Invalid parameters"));
  LogReset();
  EXPECT_FALSE(VariousCopyClipboardFromString(""));
  EXPECT_FALSE(LogContains("Invalid parameters"));
  char one[1];
  EXPECT_FALSE(VariousPasteClipboardToString(one, 1));
  EXPECT_TRUE(LogContains("Invalid parameters"));
}

namespace {

struct GuiRecord {
  std::string asked;
  std::string notice;
  std::string told;
  void (*answer)(char) = nullptr;
};
GuiRecord gui_record;

void RecordAsk(MWin*, const char* text, void (*answer)(char)) {
  gui_record.asked = text;
  gui_record.answer = answer;
}
void RecordNotice(MWin*, const char* text) { gui_record.notice = text; }
char RecordTell(MWin*, const char* text) {
  gui_record.told = text;
  return 1;
}

// Ticks as the toolkit does until the condition holds (at most a minute of
// real time: starting the stand-in may be slow on a loaded machine).
template <typename F>
bool TickUntil(F done) {
  for (int i = 0; i < 6000 && !done(); i++) {
    VariousGoOnlineTick(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace

TEST_F(GoOnlineTest, WindowModeChoosesAskingOpeningOrExitingFirst) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EngProgram* program = new EngProgram();  // changes into the resource folder
  ASSERT_EQ(eng_main_program, program);

  // Lengths: 506 characters are opened, 507 refused.
  std::string url506 = "https://example.org/" + std::string(486, 'p');
  ASSERT_EQ(url506.size(), 506u);
  LogReset();
  VariousGoOnline(nullptr, nullptr, (url506 + "q").c_str(), 0, 0, 0, 0);
  EXPECT_TRUE(LogContains("Path too long"));

  // Windowed with exit-first in full screen only: opens at once, the program goes on.
  eng_main_window_windowed = 1;
  VariousGoOnline(nullptr, nullptr, url506.c_str(), 0, 0, 1, 0);
  EXPECT_EQ(WaitForCalls(1), url506 + "\n--\n");
  EXPECT_EQ(eng_main_program, program);

  // Asking in full screen: the popup's text, then OK opens with the notice.
  VariousGoOnlineGuiHandlers handlers = {RecordAsk, RecordNotice, RecordTell};
  VariousSetGoOnlineGuiHandlers(&handlers);
  eng_main_window_windowed = 0;
  MWin* root = reinterpret_cast<MWin*>(&gui_record);
  VariousGoOnline(root, nullptr, "https://example.org/asked", 1, 0, 0, 0);
  EXPECT_EQ(gui_record.asked, "Go Online ?");
  ASSERT_NE(gui_record.answer, nullptr);
  gui_record.answer(0);  // Cancel
  gui_record.answer(1);  // OK
  EXPECT_EQ(gui_record.notice, "Opening browser...");
  EXPECT_EQ(WaitForCalls(2), url506 + "\n--\nhttps://example.org/asked\n--\n");
  VariousGoOnline(root, "Visit the forum?", "https://example.org/q", 1, 0, 1, 1);
  EXPECT_EQ(gui_record.asked, "Visit the forum?");
  VariousSetGoOnlineGuiHandlers(nullptr);

  // Full screen with exit-first: the browser opens, and once it is up the
  // program ends after the frame (the caller's screen still exists meanwhile).
  VariousGoOnlineToFernhollow(nullptr, nullptr, "hearts/forum", 0, 0, 1, 0);
  EXPECT_EQ(WaitForCalls(3), url506 + "\n--\nhttps://example.org/asked\n--\n" VARIOUS_DEFAULT_WEB_SITE "/hearts/forum\n--\n");
  EXPECT_TRUE(TickUntil([&] { return program->IsExiting() != 0; }));
  EXPECT_EQ(eng_main_program, program);
  program->Exit(1);
  EXPECT_EQ(eng_main_program, nullptr);
  eng_main_window_windowed = 1;
  delete program;
  ASSERT_EQ(chdir(cwd), 0);
}

// No browser starts: xdg-open missing, or ending with 3 as it does when no
// browser takes the address. The player is told in the game, with the
// address, and the program does not end for a link that did not open.
TEST_F(GoOnlineTest, ABrowserThatDoesNotStartIsToldAndTheProgramStays) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EngProgram* program = new EngProgram();
  VariousGoOnlineGuiHandlers handlers = {RecordAsk, RecordNotice, RecordTell};
  VariousSetGoOnlineGuiHandlers(&handlers);
  eng_main_window_windowed = 0;
  const struct {
    const char* what;
    bool missing;
  } cases[] = {{"xdg-open fails", false}, {"no xdg-open", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gui_record.told.clear();
    if (c.missing) {
      setenv("PATH", bin_.path().c_str(), 1);
      unlink((bin_ / "xdg-open").c_str());
    } else {
      opener_.EndWith(3);
    }
    VariousGoOnline(nullptr, nullptr, "https://example.org/home", 0, 0, 1, 0);  // exit-first
    EXPECT_TRUE(TickUntil([] { return !gui_record.told.empty(); }));
    EXPECT_EQ(gui_record.told, "No web browser could be opened.\n\nhttps://example.org/home");
    for (int i = 0; i < 5; i++) VariousGoOnlineTick(nullptr);
    EXPECT_FALSE(program->IsExiting());
  }
  VariousSetGoOnlineGuiHandlers(nullptr);
  eng_main_window_windowed = 1;
  delete program;
  ASSERT_EQ(chdir(cwd), 0);
}
