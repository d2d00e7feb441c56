// Starts the real game under the test's display and ends it from outside:
// by SIGTERM and by closing its window. Each run is bounded in time.
#include <gtest/gtest.h>
// Xlib after GoogleTest: Xlib's macros (None, Status) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngTestFiles.h"
#include "StartupSettingsSeed.h"
#include "ToolRun.h"

extern char** environ;

namespace {

// Bounds, not timings: each wait ends as soon as what it waits for happens.
// They are wide because a game built with the sanitizers starts in a few
// seconds on a quiet machine but in more than a minute on a loaded one.
const double kStartSeconds = 240.0;  // the game's start, to its window or the agreement
const double kWindowSeconds = 60.0;  // a window, once its program said it is there
const double kEndSeconds = 120.0;    // the end of the program once asked to end

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The game is built beside the tests.
std::string GameExecutable() {
  char self[1024];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return "fernhollow-hearts";
  self[n] = 0;
  std::string dir(self);
  return dir.substr(0, dir.rfind('/')) + "/fernhollow-hearts";
}

// A private copy of the game with the built resource folder and its own data folders.
class GameRun {
 public:
  GameRun() : root_(dir_.path()) {
    std::string bin = root_ + "/bin";
    mkdir(bin.c_str(), 0700);
    std::string source_exe = GameExecutable();
    std::string resources = source_exe.substr(0, source_exe.rfind('/')) + "/Resources";
    if (symlink(resources.c_str(), (bin + "/Resources").c_str()) != 0) mkdir((bin + "/Resources").c_str(), 0700);
    // The modules the game loads when a dialog or the browser is first wanted lie beside it.
    for (const char* module : {"fernhollow-gtk.so", "fernhollow-webview.so"}) {
      const std::string from = source_exe.substr(0, source_exe.rfind('/')) + "/" + module;
      EXPECT_EQ(symlink(from.c_str(), (bin + "/" + module).c_str()), 0) << module;
    }
    mkdir((root_ + "/home").c_str(), 0700);
    exe_ = bin + "/fernhollow-hearts";
    // A hard link, which the game sees as its own path: the sanitizers' game
    // is near 100 MB, and a copy per run fills a small disk's temporary folder.
    // A copy only where the link cannot be made (another file system).
    if (link(source_exe.c_str(), exe_.c_str()) != 0) {
      std::ifstream in(source_exe, std::ios::binary);
      std::ofstream out(exe_, std::ios::binary);
      out << in.rdbuf();
      out.close();
      chmod(exe_.c_str(), 0755);
    }
  }
  ~GameRun() {
    for (pid_t pid : {pid_, copy_pid_}) {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  // Start-up settings of an earlier start: the agreement accepted, a
  // 1024 x 768 window, and the start-up window switched off for this version
  // (or on).
  void SeedStartupSettings(bool show_startup_window = false) {
    ::SeedStartupSettings(root_ + "/data", 1024, 768, show_startup_window);
  }
  // A path in the game's data folder.
  std::string Data(const std::string& rest) const { return root_ + "/data/Fernhollow/Fernhollow Hearts/" + rest; }
  // The maker's folder that holds the data folder.
  std::string MakerFolder() const { return root_ + "/data/Fernhollow"; }
  // A second copy of the game on the same folders (after Start).
  bool StartCopy() {
    const pid_t first = pid_;
    const bool started = Start();
    copy_pid_ = pid_;
    pid_ = first;
    return started;
  }
  pid_t copy_pid() const { return copy_pid_; }
  bool Start() {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; e++) {
      if (strncmp(*e, "HOME=", 5) && strncmp(*e, "XDG_DATA_HOME=", 14) && strncmp(*e, "XDG_CONFIG_HOME=", 16)) {
        env_strings.push_back(*e);
      }
      // Under the sanitizers the whole program runs with its errors checked
      // but not its leaks: the GL driver keeps allocations that only the slow
      // unwinder traces back into it, and that unwinder makes every frame of
      // the table too slow to play. The modules' leaks are checked by their
      // own tests.
      if (strncmp(*e, "ASAN_OPTIONS=", 13) == 0) env_strings.back() += ":detect_leaks=0";
    }
    env_strings.push_back("HOME=" + root_ + "/home");
    env_strings.push_back("XDG_DATA_HOME=" + root_ + "/data");
    env_strings.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
    std::vector<char*> env;
    for (auto& s : env_strings) env.push_back(&s[0]);
    env.push_back(nullptr);
    char* argv[] = {&exe_[0], nullptr};
    return posix_spawn(&pid_, exe_.c_str(), nullptr, nullptr, argv, env.data()) == 0;
  }
  // The log file: in the data folder once it is set up, else beside the resources.
  std::string Log() { return ReadFile(root_ + "/data/Fernhollow/Fernhollow Hearts/LogFile.txt"); }
  bool WaitForLog(const char* text, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The exit status, or -1000 when the game (or its copy) did not end in time.
  int WaitForExit(double seconds) { return WaitForExitOf(&pid_, seconds); }
  int WaitForCopyExit(double seconds) { return WaitForExitOf(&copy_pid_, seconds); }
  pid_t pid() const { return pid_; }

 private:
  static int WaitForExitOf(pid_t* pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(*pid, &status, WNOHANG) == *pid) {
        *pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2000 - WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1000;
  }

  TempDir dir_;  // removed with everything in it after the game has been stopped
  std::string root_, exe_;
  pid_t pid_ = -1;
  pid_t copy_pid_ = -1;
};

// Whether a window's process is the game's, or the process of its own the
// game shows its start-up windows in (a child of the game).
bool IsTheGames(pid_t window_pid, pid_t game) {
  if (window_pid == game) return true;
  const std::string stat = ReadFile("/proc/" + std::to_string(window_pid) + "/stat");
  const size_t close = stat.rfind(')');
  int parent = 0;
  return close != std::string::npos && sscanf(stat.c_str() + close + 1, " %*c %d", &parent) == 1 && parent == game;
}

// The game's window: the one whose _NET_WM_PID is the game's process (other
// tests may run their own game on the same display at the same time).
Window FindWindow(Display* display, Window w, pid_t pid) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom != None) {
    Atom type;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      bool match =
          count == 1 && format == 32 && IsTheGames(static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)), pid);
      XFree(data);
      if (match) return w;
    }
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) found = FindWindow(display, children[i], pid);
  if (children) XFree(children);
  return found;
}

// The window of the process with that title, or 0.
Window FindNamedWindow(Display* display, Window w, pid_t pid, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, w, &name) && name) {
    bool match = title == name;
    XFree(name);
    if (match && FindWindow(display, w, pid) == w) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) found = FindNamedWindow(display, children[i], pid, title);
  if (children) XFree(children);
  return found;
}

// A window that goes away while it is looked at is not a reason to end the test.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

Display* OpenDisplay() {
  XSetErrorHandler(IgnoreXErrors);
  return XOpenDisplay(nullptr);
}

// The window of the process with the title, waited for up to the seconds; 0 when none came.
Window WaitForNamedWindow(Display* display, pid_t pid, const std::string& title, double seconds = kWindowSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Window w = FindNamedWindow(display, DefaultRootWindow(display), pid, title);
    if (w) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// Asks the window to close, as its close button does.
void CloseWindow(Display* display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

Window WaitForWindow(Display* display, pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWindowSeconds);
  while (std::chrono::steady_clock::now() < end) {
    Window w = FindWindow(display, DefaultRootWindow(display), pid);
    if (w) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

TEST(Game, RunsDrawsAndEndsWithStatusZeroOnSigterm) {
  GameRun run;
  run.SeedStartupSettings();
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForLog("Main window", kStartSeconds)) << run.Log();

  // The frame shows the players' start screen: the golden title at the top centre.
  Display* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  Window window = WaitForWindow(display, run.pid());
  ASSERT_NE(window, 0u);
  bool drawn = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWindowSeconds);
  while (!drawn && std::chrono::steady_clock::now() < end) {
    XImage* image = XGetImage(display, window, 352, 10, 320, 120, AllPlanes, ZPixmap);
    if (image) {
      int gold = 0;
      for (int y = 0; y < 120; y += 2) {
        for (int x = 0; x < 320; x += 2) {
          unsigned long pixel = XGetPixel(image, x, y);
          int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
          gold += r > 150 && g > 90 && b < 120;
        }
      }
      drawn = gold > 200;
      XDestroyImage(image);
    }
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  EXPECT_TRUE(drawn);

  // The start-up settings ask for the start-up window while the game runs.
  EXPECT_EQ(ReadFile(run.Data("Resolution.dat")).at(8), 1);
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.WaitForExit(kEndSeconds), 0);
  std::string log = run.Log();
  EXPECT_NE(log.find("Stop requested by signal."), std::string::npos);
  EXPECT_NE(log.find("Exited program."), std::string::npos);
  // Ended as Exit ends it: the next start skips the start-up window again.
  EXPECT_EQ(ReadFile(run.Data("Resolution.dat")).at(8), 0);
}

TEST(Game, EndsWithStatusZeroWhenItsWindowIsClosed) {
  GameRun run;
  run.SeedStartupSettings();
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForLog("Main window", kStartSeconds)) << run.Log();
  Display* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  Window window = WaitForWindow(display, run.pid());
  ASSERT_NE(window, 0u);
  CloseWindow(display, window);
  XCloseDisplay(display);
  EXPECT_EQ(run.WaitForExit(kEndSeconds), 0);
  EXPECT_NE(run.Log().find("Exited program."), std::string::npos);
}

// The first start shows the agreement before anything else; closing it
// refuses it, and the game ends cleanly without making its window, and, as
// the agreement says, without changing anything: no log, no lock file, no
// data folder.
TEST(Game, FirstStartShowsTheAgreementAndRefusingItEndsTheStart) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  Display* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  // The toolkit also owns an unmapped leader window; the agreement is the one with its title.
  const Window window = WaitForNamedWindow(display, run.pid(), "Fernhollow Hearts License Agreement", kStartSeconds);
  ASSERT_NE(window, 0u) << run.Log();
  CloseWindow(display, window);
  XCloseDisplay(display);
  EXPECT_EQ(run.WaitForExit(kEndSeconds), 0);
  EXPECT_FALSE(FileExistsAt(run.Data("LogFile.txt")));
  EXPECT_FALSE(FileExistsAt(run.Data("Running.lock")));
  EXPECT_FALSE(DirExistsAt(run.MakerFolder())) << "the data folder and the maker's folder";
}

// SIGTERM while the first start's agreement or the start-up window is open
// ends the program as closing them would: status 0, not the signal's.
TEST(Game, SigtermAtTheAgreementOrTheStartupWindowEndsWithStatusZero) {
  const struct {
    const char* what;
    bool seeded;
    const char* title;
  } cases[] = {{"the agreement", false, "Fernhollow Hearts License Agreement"},
               {"the start-up window", true, "Fernhollow Hearts"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    if (c.seeded) run.SeedStartupSettings(true);
    ASSERT_TRUE(run.Start());
    Display* display = OpenDisplay();
    ASSERT_NE(display, nullptr);
    const Window window = WaitForNamedWindow(display, run.pid(), c.title, kStartSeconds);
    XCloseDisplay(display);
    ASSERT_NE(window, 0u) << run.Log();
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.WaitForExit(kEndSeconds), 0);
    const std::string log = run.Log();
    // An agreement not accepted leaves no log; the start-up window's close does.
    if (c.seeded) {
      EXPECT_NE(log.find("Exited program."), std::string::npos) << log;
    } else {
      EXPECT_FALSE(FileExistsAt(run.Data("LogFile.txt")));
    }
    EXPECT_EQ(log.find("Main window"), std::string::npos);
  }
}

// Only one copy of the game uses a data folder: a second start says so in an
// alert and ends with status 0, leaving the first's log and files alone.
TEST(Game, ASecondCopyOnTheSameDataFolderSaysSoAndEnds) {
  GameRun run;
  run.SeedStartupSettings();
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForLog("Main window", kStartSeconds)) << run.Log();
  ASSERT_TRUE(run.StartCopy());
  Display* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  const Window alert = WaitForNamedWindow(display, run.copy_pid(), "Fernhollow Hearts");
  if (alert) CloseWindow(display, alert);
  XCloseDisplay(display);
  ASSERT_NE(alert, 0u) << "the second copy's alert";
  EXPECT_EQ(run.WaitForCopyExit(kEndSeconds), 0);
  EXPECT_EQ(run.Log().find("already running"), std::string::npos) << "the first's log is its own";
  EXPECT_FALSE(FileExistsAt(run.Data("LogFile.old.txt"))) << "nor was it moved aside";
  EXPECT_NE(run.Log().find("Main window"), std::string::npos);
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.WaitForExit(kEndSeconds), 0);
}

// A start after a run that was killed: that run's log is kept as
// "LogFile.old.txt" for the player to report, the temporary files its saves
// left half-written are removed, and the start (up to the players' splash)
// logs no error.
TEST(Game, AStartKeepsTheLastLogRemovesUnfinishedSavesAndLogsNoError) {
  GameRun run;
  run.SeedStartupSettings();
  MakeDirs(run.Data("SavedGames"));
  MakeDirs(run.Data("Users"));
  WriteFileBytes(run.Data("LogFile.txt"), "the log of the run that crashed\n");
  const std::vector<std::string> unfinished = {"SavedGames/Ann.dat.tmp4242.7", "Users/Ann.usr.tmp4242.8",
                                               "Resolution.dat.tmp4242.9"};
  for (const std::string& f : unfinished) WriteFileBytes(run.Data(f), std::string(4096, 'x'));
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.WaitForLog("Main window", kStartSeconds)) << run.Log();
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.WaitForExit(kEndSeconds), 0);
  EXPECT_EQ(ReadFile(run.Data("LogFile.old.txt")), "the log of the run that crashed\n");
  for (const std::string& f : unfinished) EXPECT_FALSE(FileExistsAt(run.Data(f))) << f;
  const std::string log = run.Log();
  EXPECT_EQ(log.find("<ERROR>"), std::string::npos) << log;
  EXPECT_EQ(log.find("<WARNING>"), std::string::npos) << log;
}

// The command line: --help prints the usage (its options, environment and
// files) and ends with status 0, a word the game does not know prints it on
// standard error and ends with status 2; neither opens a window nor makes
// or touches a folder (the home and its default data folder stay empty).
TEST(Game, HelpPrintsTheUsageAndAnUnknownWordIsRefusedWithoutTouchingAFolder) {
  const struct {
    const char* word;
    int status;
    bool on_stdout;
  } rows[] = {{"--help", 0, true}, {"-h", 0, true}, {"--no-such-word", 2, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    TempDir home;
    // An empty XDG_DATA_HOME means the default under the home.
    const ToolRun run = RunTool("fernhollow-hearts", {row.word}, 60.0,
                                {"HOME=" + home.path(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME="});
    EXPECT_EQ(run.status, row.status) << "standard output:\n" << run.out << "\nstandard error:\n" << run.err;
    const std::string& usage = row.on_stdout ? run.out : run.err;
    EXPECT_NE(usage.find("usage: fernhollow-hearts"), std::string::npos) << usage;
    for (const char* part : {"--help", "Environment:", "XDG_DATA_HOME", "FH_SETTINGS", "Files:", "LogFile.txt"})
      EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_EQ((row.on_stdout ? run.err : run.out), "");
    DIR* d = opendir(home.path().c_str());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> made;
    for (dirent* e = readdir(d); e; e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) made.push_back(e->d_name);
    closedir(d);
    std::string names;
    for (const std::string& name : made) names += name + "\n";
    EXPECT_EQ(names, "") << "made in the home";
  }
}

}  // namespace
