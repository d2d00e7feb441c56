// The kind of device the program runs on. This build always runs as a
// desktop; the tablet modes are kept for the screens' other layouts.
#pragma once

class MWin;

extern char ewd_desktop_mode;  // 0 on the desktop, 1 in a tablet mode
extern char ewd_tablet_mode;   // 0 on the desktop, 1 tablet, 2 HD tablet

char IS_DESKTOP();
char IS_MOBILE();
char IS_TABLET();
char IS_HD_TABLET();
char IS_HANDHELD();  // always 0

// The GUI toolkit registers how the device switches reach it (its screen
// layout and orientation), so the engine core depends on no GUI header.
struct EngWhichDeviceGuiHooks {
  void (*set_screen_layout)(MWin* mwin, int layout);
  void (*update_orientation)(MWin* mwin);
};
void EngWhichDeviceSetGuiHooks(const EngWhichDeviceGuiHooks* hooks);  // null clears

// Desktop mode; recomputes the window's variables and, with a GUI, switches it
// to layout 0.
void EngWhichDeviceSetDesktopMode(MWin* mwin);
// Tablet mode (hd: an HD tablet); recomputes the window's variables and, with
// a GUI, lets it choose its layout from the orientation.
void EngWhichDeviceSetTabletMode(char hd, MWin* mwin);
// 0 on the desktop; in a tablet mode the tablet layout for the orientation.
int EngWhichDeviceGetDeviceOrientation();
// "Linux"; detailed, the system's release and machine ("Linux 6.1.0 (x86_64)"),
// in a static buffer.
const char* EngWhichDeviceGetDeviceName(char detailed);
