// The test programs' entry: sets the environment every test may rely on
// (folders of the checkout and the build, OpenAL's silent output) when the
// caller has not, so a test behaves the same under ctest and run by hand.
#include <gtest/gtest.h>
// Xlib after GoogleTest: Xlib's macros (None, Status) clash with its names.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngMisc.h"

// Started by a test as a stand-in child program (under another name, with
// FH_RECORD naming a file): appends the arguments, one a line, and "--" to
// the file and ends, with the status FH_RECORD_STATUS gives (0 without).
static bool RecordArgumentsIfStandIn(int argc, char** argv, int* status) {
  const char* record = getenv("FH_RECORD");
  if (!record || !record[0] || argc < 1) return false;
  const char* name = strrchr(argv[0], '/');
  name = name ? name + 1 : argv[0];
  if (strstr(name, "_tests") != nullptr) return false;
  const char* wanted = getenv("FH_RECORD_STATUS");
  *status = wanted ? atoi(wanted) : 0;
  FILE* f = fopen(record, "a");
  if (!f) return true;
  for (int i = 1; i < argc; i++) fprintf(f, "%s\n", argv[i]);
  fprintf(f, "--\n");
  fclose(f);
  return true;
}

// The test programs of a run share one virtual display. An X server resets
// when its last client leaves (unless started with -noreset) and refuses
// connections while it does, so a test whose window opens just as the other
// programs of the run let go of the display failed with "x11 not available".
// Each test program therefore holds one connection for its whole run: while
// any program holds one the server does not reset. The first connection is
// itself retried (up to 30 s, a loaded machine resets slowly) in case it
// meets such a reset.
static Display* HoldTheDisplay() {
  const char* name = getenv("DISPLAY");
  if (!name || !name[0]) return nullptr;
  for (int attempt = 0; attempt < 600; attempt++) {
    Display* display = XOpenDisplay(nullptr);
    if (display) return display;
    usleep(50000);
  }
  fprintf(stderr, "Could not open the display %s.\n", name);
  return nullptr;
}

// A message a test left for the player (a failed save it provoked) must not
// show in the next test's window.
class DropPlayerMessages : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    char title[128], text[1024];
    while (EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text))) {
    }
  }
};

int main(int argc, char** argv) {
  int stand_in_status = 0;
  if (RecordArgumentsIfStandIn(argc, argv, &stand_in_status)) return stand_in_status;
  setenv("FH_SOURCE_DIR", FH_TEST_SOURCE_DIR, 0);
  setenv("FH_BUILD_DIR", FH_TEST_BUILD_DIR, 0);
  setenv("FH_RESOURCE_DIR", FH_TEST_RESOURCE_DIR, 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new DropPlayerMessages);
  // Listing the tests and a death test's child need no display.
  const bool no_display = testing::GTEST_FLAG(list_tests) || !testing::GTEST_FLAG(internal_run_death_test).empty();
  Display* display = no_display ? nullptr : HoldTheDisplay();
  const int result = RUN_ALL_TESTS();
  if (display) XCloseDisplay(display);
  return result;
}
