/*
 * Replaces the surroundings of the code under test for one test and puts them back: environment
 * variables, the platform's popup function and the engine's time source. All of these belong to
 * the whole process, so tests using them cannot run side by side in it. XdgOpenRecorder works
 * through the environment that child processes inherit.
 */
#include "WebServiceHome.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "CurlInterface.h"
#include "EngMainClock.h"
#include "EngPlatform_MAC.h"
#include "PrefFolder.h"

namespace {

EngPlatform recording_platform;
double fast_clock = 100.0;

// A wait of 10 seconds is over after about 40 reads. The value is not reset between tests, so it
// only moves forward.
double FastClock(void*) { return fast_clock += 0.25; }

std::vector<std::string>& PopupList() {
  static std::vector<std::string> popups;
  return popups;
}

void RecordPopup(int type, const char* title, const char* text) {
  PopupList().push_back(std::to_string(type) + "|" + (title ? title : "") + "|" + (text ? text : ""));
}

}  // namespace

std::vector<std::string>& WebServiceHomeTest::Popups() { return PopupList(); }

void WebServiceHomeTest::SetUp() {
  for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    const char* old = getenv(v);
    saved_[v] = old ? old : "";
  }
  setenv("HOME", home_.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
  // The folder name outlives a test, so it is emptied here and in TearDown; no test starts with
  // the temporary folder of another.
  pf_folder_name[0] = 0;
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  service_.reset(new WebStandIn());
  ASSERT_TRUE(service_->ok());
  settings_.reset(new TestSettings(home_, "{\"WebSiteAddress\": \"" + service_->base() + "\"}"));
  if (!CurlInterface_IsCurlInitialised()) CurlInterface_InitCurl();
  // A copy of the SDL platform with only the popup function exchanged; everything else works as
  // usual.
  recording_platform = *EngPlatformGetSDL();
  recording_platform.show_popup = RecordPopup;
  EngPlatformSet(&recording_platform);
  Popups().clear();
  EngMainSetTimeSource(FastClock, nullptr);
  LogReset();
}

void WebServiceHomeTest::TearDown() {
  EngMainSetTimeSource(nullptr, nullptr);
  EngPlatformSet(nullptr);
  settings_.reset();
  service_.reset();
  for (auto& kv : saved_) {
    // SetUp stores an unset variable as an empty string, so empty means unset here.
    if (kv.second.empty()) {
      unsetenv(kv.first.c_str());
    } else {
      setenv(kv.first.c_str(), kv.second.c_str(), 1);
    }
  }
  pf_folder_name[0] = 0;
}

std::string WebServiceHomeTest::Desktop(const std::string& rest) const {
  return rest.empty() ? home_ / "Desktop" : home_ / ("Desktop/" + rest);
}

std::string WebServiceHomeTest::Data(const std::string& file) const {
  return home_ / ("data/Fernhollow/Fernhollow Hearts/" + file);
}

XdgOpenRecorder::XdgOpenRecorder() {
  const char* path = getenv("PATH");
  old_path_ = path ? path : "";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  // readlink adds no terminating zero; the size passed to it leaves room for this one.
  if (n > 0) {
    self[n] = 0;
    if (symlink(self, (bin_ / "xdg-open").c_str()) != 0) ADD_FAILURE() << "no xdg-open stand-in";
  }
  setenv("PATH", (bin_.path() + ":" + old_path_).c_str(), 1);
  setenv("FH_RECORD", Record().c_str(), 1);
}

XdgOpenRecorder::~XdgOpenRecorder() {
  setenv("PATH", old_path_.c_str(), 1);
  unsetenv("FH_RECORD");
  unsetenv("FH_RECORD_STATUS");
}

void XdgOpenRecorder::EndWith(int status) const { setenv("FH_RECORD_STATUS", std::to_string(status).c_str(), 1); }

std::string XdgOpenRecorder::WaitForCalls(int calls) const {
  // At most a minute: a loaded machine can be slow to start the recorder.
  for (int i = 0; i < 6000; i++) {
    std::string r = ReadFileBytes(Record());
    int n = 0;
    // Each call ends with a "--" line, so two of them mean two finished calls. When the time runs
    // out the record is returned as it is, and the caller must check it.
    for (size_t at = r.find("--\n"); at != std::string::npos; at = r.find("--\n", at + 1)) n++;
    if (n >= calls) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadFileBytes(Record());
}
