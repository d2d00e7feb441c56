// Alerts, standard folders (XDG) and system queries.
#include <SDL2/SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngSDL_MAC.h"
#include "SWinGtk_MAC.h"
#include "TextFile.h"
#include "EngWindow.h"

namespace {

// Lives as long as the process and starts at 1.0 for both devices, which is entry 6 of kSpeeds.
EngMiscCursorSpeed cursor_speed = {1.0, 1.0};
// Must stay in ascending order, as the search for a value off the table takes the last entry not
// above it. The loops' 11 and the upper limit of 10 in EngMiscChangeCursorSpeed_MAC go with its
// length.
const double kSpeeds[11] = {0, 0.125, 0.3125, 0.5, 0.6875, 0.875, 1, 1.5, 2, 2.5, 3};

Uint32 AlertFlags(int type) {
  if (type == 3) return SDL_MESSAGEBOX_ERROR;
  if (type == 2) return SDL_MESSAGEBOX_WARNING;
  return SDL_MESSAGEBOX_INFORMATION;
}

std::string HomeFolder() {
  const char* home = getenv("HOME");
  // An empty HOME counts as unset, and the account database is asked instead. pw's texts lie in
  // the local buffer, so the path is copied into the returned string before that goes away.
  if (home && home[0]) return home;
  struct passwd pw;
  struct passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result && pw.pw_dir) return pw.pw_dir;
  return "";
}

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  // Only an absolute path is taken from the variable; a relative one such as "data" is ignored, as
  // the XDG rules ask, and the fallback below the home folder is used.
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  if (home.empty()) return "";
  return home + "/" + fallback;
}

char CopyPath(const std::string& path, char* buffer, int size, const char* func) {
  if (path.empty()) {
    DebugErrorAlt(func, "FSFindFolder failed [%d]", -43);
    return 0;
  }
  if (!buffer || size <= 0) return 0;
  // A path that does not fit is refused and never cut, since a cut path would name another place.
  // A path of 10 characters needs a size of 11.
  if (path.size() + 1 > static_cast<size_t>(size)) {
    DebugErrorAlt(func, "CFURLCreateFromFSRef failed");
    return 0;
  }
  EngSafeStrcpy(buffer, path.c_str(), size);
  return 1;
}

}  // namespace

// ---- alerts

// Alerts are GTK message dialogs (GTK is part of the install); SDL's own
// message box, which on this system needs programs the install does not
// bring, is the fall-back where GTK cannot open the display. Alert texts are
// engine text (Latin-1); the window systems take UTF-8.
namespace {

int ShowSdlAlert(int type, const char* title, const char* text, const char* first, const char* second,
                 const char* func) {
  // These strings must live until SDL_ShowMessageBox returns, because the button and message data
  // hold only pointers into them.
  std::string title_utf8 = EngTextLatin1ToUtf8(title ? title : "");
  std::string text_utf8 = EngTextLatin1ToUtf8(text ? text : "");
  std::string first_utf8 = EngTextLatin1ToUtf8(first ? first : "Ok");
  std::string second_utf8 = EngTextLatin1ToUtf8(second ? second : "");
  // A lone button answers to both Return and Escape. With two, Return goes to the first and Escape
  // to the second.
  const Uint32 first_flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                             (second ? 0u : static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT));
  SDL_MessageBoxButtonData buttons[2] = {
      {first_flags, 1, first_utf8.c_str()},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, second_utf8.c_str()},
  };
  SDL_MessageBoxData data;
  SDL_zero(data);
  data.flags = AlertFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = title_utf8.c_str();
  data.message = text_utf8.c_str();
  data.numbuttons = second ? 2 : 1;
  data.buttons = buttons;
  // SDL stores the pressed button's id here: 1 for the first, 0 for the second. Anything but 1,
  // and a box that could not be shown, is answered as 0.
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    DebugErrorAlt(func, "Could not show alert <%s>: %s", text ? text : "", SDL_GetError());
    return 0;
  }
  return pressed == 1 ? 1 : 0;
}

int ShowAlert(int type, const char* title, const char* text, const char* first, const char* second,
              const char* func) {
  // A negative answer means that no GTK alert was shown, as when the module cannot be loaded; 0
  // and 1 are the user's choice and must not bring up a second box.
  const int answer = SWinGtkShowAlert(type, title, text, first, second);
  if (answer >= 0) return answer;
  return ShowSdlAlert(type, title, text, first, second, func);
}

}  // namespace

void EngSDLShowPopup(int type, const char* title, const char* text) {
  ShowAlert(type, title, text, nullptr, nullptr, __PRETTY_FUNCTION__);
}

void EngMisc_ShowNativePopup_MAC(EngMiscPopupType type, const char* title, const char* text) {
  EngMiscShowPopupMessage_MAC(type, title, text);
}

char EngMisc_ShowNativeOkCancelPopup_MAC(EngMiscPopupType type, const char* title, const char* text,
                                         const char* first, const char* second) {
  // Both texts are filled in here because a null second text means a one-button alert further
  // down; this call always offers two.
  const int answer =
      ShowAlert(type, title, text, first ? first : "Ok", second ? second : "Cancel", __PRETTY_FUNCTION__);
  return answer == 1 ? 1 : 0;
}

// ---- desktop

char EngMiscGetDesktopDimensions_MAC(int* x, int* y, int* width, int* height, char less_dock, char current_screen) {
  if (!EngSDLInitVideo()) {
    DebugStandardError(__PRETTY_FUNCTION__, OPFA);
    return 0;
  }
  SDL_Rect r;
  if (current_screen) {
    SDL_Window* w = EngSDLGetWindow(eng_main_window);
    // Without a main window, or when SDL cannot tell its display, the first display stands in. x
    // and y are the display's place on the whole desktop, so they need not be 0.
    int display = w ? SDL_GetWindowDisplayIndex(w) : 0;
    if (display < 0) display = 0;
    int ok = less_dock ? SDL_GetDisplayUsableBounds(display, &r) : SDL_GetDisplayBounds(display, &r);
    if (ok == 0) {
      if (x) *x = r.x;
      if (y) *y = r.y;
      if (width) *width = r.w;
      if (height) *height = r.h;
      return 1;
    }
  }
  // Reached when the first display is wanted or the current one could not be measured. The origin
  // is reported as 0, 0 here.
  int w = 0, h = 0;
  if (SDL_GetDisplayBounds(0, &r) == 0) {
    w = r.w;
    h = r.h;
  }
  // This path does not ask for the usable bounds but takes a fixed 50 pixels off: a display 1080
  // high is reported as 1030.
  if (less_dock) h -= 50;
  if (x) *x = 0;
  if (y) *y = 0;
  if (width) *width = w;
  if (height) *height = h;
  // The outputs are already written at this point, so a caller has to look at the return value
  // before using them.
  if (w < 2 || h < 2) {
    DebugStandardError(__PRETTY_FUNCTION__, OPFA);
    return 0;
  }
  return 1;
}

// ---- folders (the XDG ones are in EngFolders_MAC.cpp)

char EngMiscGetApplicationsDirectory_MAC(char* buffer, int size) {
  return CopyPath(XdgFolder("XDG_DATA_HOME", ".local/share") + "/applications", buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetUserFontsDirectory_MAC(char* buffer, int size) {
  return CopyPath(XdgFolder("XDG_DATA_HOME", ".local/share") + "/fonts", buffer, size, __PRETTY_FUNCTION__);
}

// ---- names and versions

char EngMiscGetDefaultUsersName_MAC(char* buffer, int size) {
  if (!buffer || size <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  struct passwd pw;
  struct passwd* result = nullptr;
  char storage[4096];
  // The fields of pw point into storage and are valid only while it is; name takes a copy.
  if (getpwuid_r(getuid(), &pw, storage, sizeof(storage), &result) != 0 || !result) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unable to get session dictionary.");
    return 0;
  }
  // The full name (the account's comment up to its first comma), else the login name.
  std::string name;
  if (pw.pw_gecos && pw.pw_gecos[0]) {
    name = pw.pw_gecos;
    size_t comma = name.find(',');
    if (comma != std::string::npos) name.resize(comma);
  }
  if (name.empty() && pw.pw_name) name = pw.pw_name;
  if (name.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "CFStringGetCString() failed.");
    return 0;
  }
  EngSafeStrcpy(buffer, name.c_str(), size);
  // Works on the copied text, so it sees what the caller will get. "player" becomes "Player",
  // while "gameFan" stays because it has a capital already, and a first byte outside a to z is
  // left alone. 32 is the distance between the two cases in ASCII.
  char has_capital = 0;
  for (const char* p = buffer; *p; p++) {
    if (*p >= 'A' && *p <= 'Z') has_capital = 1;
  }
  if (!has_capital && buffer[0] >= 'a' && buffer[0] <= 'z') buffer[0] = static_cast<char>(buffer[0] - 32);
  return 1;
}

long EngMiscGetOsxVersion_MAC_Limited() {
  // The version number that the rest of the program compares against: the
  // highest the query ever reports, as every feature it guards is present.
  return 0x1099;
}

// ---- pointer speed (kept by the program; the desktop's own setting is not changed)

char EngMiscGetCursorSpeed_MAC(EngMiscCursorSpeed* speed) {
  if (!speed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameters Error.");
    return 0;
  }
  *speed = cursor_speed;
  return 1;
}

char EngMiscSetCursorSpeed_MAC(EngMiscCursorSpeed speed) {
  cursor_speed = speed;
  return 1;
}

// Moves both speeds by the same number of table entries, each from its own place, in the caller's
// structure only; EngMiscSetCursorSpeed_MAC has to be called to keep the result. From 1 (entry 6),
// 2 steps give entry 8, which is 2; steps may be negative.
char EngMiscChangeCursorSpeed_MAC(EngMiscCursorSpeed* speed, int steps) {
  if (!speed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameters Error.");
    return 0;
  }
  double* values[2] = {&speed->mouse, &speed->trackpad};
  for (int which = 0; which < 2; which++) {
    double v = *values[which];
    int index = -1;
    // Compared with a tolerance, so that a speed that picked up a rounding error on its way still
    // finds its entry.
    for (int i = 0; i < 11; i++) {
      if (std::fabs(kSpeeds[i] - v) < 1e-9) index = i;
    }
    if (index < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "speed[%d] = %f is not standard", which, v);
      // Counted from the last standard speed not above the value.
      index = 0;
      // For 1.2 this ends at entry 6 (1), so one step up gives 1.5. A value below 0 matches
      // nothing and keeps entry 0.
      for (int i = 0; i < 11; i++) {
        if (kSpeeds[i] <= v) index = i;
      }
    }
    index += steps;
    // Steps past either end stop at the slowest or fastest speed instead of reading outside the
    // table.
    if (index < 0) index = 0;
    if (index > 10) index = 10;
    *values[which] = kSpeeds[index];
  }
  return 1;
}
