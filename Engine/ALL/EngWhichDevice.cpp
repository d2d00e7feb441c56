/*
 * Keeps two mode flags that the IS_ queries read, and switches between the modes. Each switch
 * writes both flags first, then recomputes the main window's variables if there is a window, and
 * calls the GUI hook last, so the hook sees the new mode and orientation. A hook is skipped when
 * it is null or no MWin is given.
 */
#include "EngWhichDevice.h"

#include <sys/utsname.h>

#include <cstdio>

#include "EngDebug.h"
#include "EngLayouts.h"
#include "EngOrientation.h"
#include "EngWindow.h"

char ewd_desktop_mode = 0;
char ewd_tablet_mode = 0;

namespace {
EngWhichDeviceGuiHooks gui_hooks = {nullptr, nullptr};

void UpdateWindowVariables() {
  if (eng_main_window) eng_main_window->UpdateWindowVariables();
}
}  // namespace

char IS_DESKTOP() { return ewd_desktop_mode == 0 ? 1 : 0; }
char IS_MOBILE() { return ewd_tablet_mode; }
char IS_TABLET() { return ewd_tablet_mode; }
char IS_HD_TABLET() { return ewd_tablet_mode == 2 ? 1 : 0; }
char IS_HANDHELD() { return 0; }

void EngWhichDeviceSetGuiHooks(const EngWhichDeviceGuiHooks* hooks) {
  gui_hooks = hooks ? *hooks : EngWhichDeviceGuiHooks{nullptr, nullptr};
}

void EngWhichDeviceSetDesktopMode(MWin* mwin) {
  ewd_desktop_mode = 0;
  ewd_tablet_mode = 0;
  UpdateWindowVariables();
  if (mwin && gui_hooks.set_screen_layout) gui_hooks.set_screen_layout(mwin, ENG_LAYOUT_DESKTOP);
}

void EngWhichDeviceSetTabletMode(char hd, MWin* mwin) {
  ewd_desktop_mode = 1;
  // hd 0 gives 1 and hd 1 gives 2, the value IS_HD_TABLET tests for, so IS_TABLET is nonzero in
  // both.
  ewd_tablet_mode = static_cast<char>(hd + 1);
  UpdateWindowVariables();
  if (mwin && gui_hooks.update_orientation) gui_hooks.update_orientation(mwin);
}

int EngWhichDeviceGetDeviceOrientation() {
  if (IS_DESKTOP()) return 0;
  if (IS_TABLET()) {
    return EngMainIsOrientationPortraitOrPortraitUpsideDown() ? ENG_LAYOUT_TABLET_PORTRAIT
                                                              : ENG_LAYOUT_TABLET_LANDSCAPE;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown");
  return 0;
}

const char* EngWhichDeviceGetDeviceName(char detailed) {
  static char name[64];
  if (!detailed) return "Linux";
  struct utsname u;
  if (uname(&u) != 0) return "Linux";
  // The text is cut to 63 characters, and the next detailed call overwrites it.
  snprintf(name, sizeof(name), "Linux %s (%s)", u.release, u.machine);
  return name;
}
