// The virtual display the window tests of a run share. An X server resets
// when its last client leaves and refuses connections while it resets; a test
// whose window opened at that moment failed with "x11 not available". Each
// test program holds a connection for its whole run (tests/support/TestMain),
// so the display does not reset under a test whose own connections come and
// go: what one of them left on the root window is still there for the next.
#include <gtest/gtest.h>
// Xlib after GoogleTest: Xlib's macros (None, Status) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <string>

namespace {

TEST(SharedDisplay, DoesNotResetWhenATestsOwnConnectionsClose) {
  Display* first = XOpenDisplay(nullptr);
  ASSERT_NE(first, nullptr);
  const std::string name = "FH_SHARED_DISPLAY_" + std::to_string(getpid());
  Atom atom = XInternAtom(first, name.c_str(), False);
  const unsigned char kept[] = "kept";
  XChangeProperty(first, DefaultRootWindow(first), atom, XA_STRING, 8, PropModeReplace, kept, 4);
  XCloseDisplay(first);

  Display* second = XOpenDisplay(nullptr);
  ASSERT_NE(second, nullptr) << "the display refused a connection";
  atom = XInternAtom(second, name.c_str(), True);
  ASSERT_NE(atom, 0u) << "the server reset: its atoms are gone";
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(second, DefaultRootWindow(second), atom, 0, 16, True, XA_STRING, &type, &format,
                               &count, &after, &data),
            Success);
  EXPECT_EQ(std::string(data ? reinterpret_cast<char*>(data) : "", count), "kept");
  if (data) XFree(data);
  XCloseDisplay(second);
}

}  // namespace
