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
#include "EngWindow.h"

namespace {

char emm_use_app_support_folder = 0;
EngMiscCursorSpeed cursor_speed = {1.0, 1.0};
const double kSpeeds[11] = {0, 0.125, 0.3125, 0.5, 0.6875, 0.875, 1, 1.5, 2, 2.5, 3};

Uint32 AlertFlags(int type) {
  if (type == 3) return SDL_MESSAGEBOX_ERROR;
  if (type == 2) return SDL_MESSAGEBOX_WARNING;
  return SDL_MESSAGEBOX_INFORMATION;
}

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && home[0]) return home;
  struct passwd pw;
  struct passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result && pw.pw_dir) return pw.pw_dir;
  return "";
}

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  if (home.empty()) return "";
  return home + "/" + fallback;
}

// A folder from the user's user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"),
// else the usual default beside the home folder.
std::string UserDir(const char* key, const char* fallback) {
  std::string home = HomeFolder();
  if (home.empty()) return "";
  std::string config = XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
  FILE* f = fopen(config.c_str(), "r");
  if (f) {
    char line[1024];
    size_t key_length = strlen(key);
    while (fgets(line, sizeof(line), f)) {
      if (strncmp(line, key, key_length) != 0 || line[key_length] != '=') continue;
      char* value = line + key_length + 1;
      char* end = value + strlen(value);
      while (end > value && (end[-1] == '\n' || end[-1] == '\r' || end[-1] == ' ')) *--end = 0;
      if (*value == '"') {
        value++;
        if (end > value && end[-1] == '"') *--end = 0;
      }
      std::string path;
      if (strncmp(value, "$HOME", 5) == 0) {
        path = home + (value + 5);
      } else if (value[0] == '/') {
        path = value;
      }
      fclose(f);
      if (!path.empty()) return path;
      return home + "/" + fallback;
    }
    fclose(f);
  }
  return home + "/" + fallback;
}

char CopyPath(const std::string& path, char* buffer, int size, const char* func) {
  if (path.empty()) {
    DebugErrorAlt(func, "FSFindFolder failed [%d]", -43);
    return 0;
  }
  if (!buffer || size <= 0) return 0;
  if (path.size() + 1 > static_cast<size_t>(size)) {
    DebugErrorAlt(func, "CFURLCreateFromFSRef failed");
    return 0;
  }
  EngSafeStrcpy(buffer, path.c_str(), size);
  return 1;
}

char FolderExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---- alerts

void EngSDLShowPopup(int type, const char* title, const char* text) {
  SDL_MessageBoxButtonData button = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                     0, "Ok"};
  SDL_MessageBoxData data;
  SDL_zero(data);
  data.flags = AlertFlags(type);
  data.title = title ? title : "";
  data.message = text ? text : "";
  data.numbuttons = 1;
  data.buttons = &button;
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not show alert: %s", SDL_GetError());
  }
}

void EngMisc_ShowNativePopup_MAC(EngMiscPopupType type, const char* title, const char* text) {
  EngMiscShowPopupMessage_MAC(type, title, text);
}

char EngMisc_ShowNativeOkCancelPopup_MAC(EngMiscPopupType type, const char* title, const char* text,
                                         const char* first, const char* second) {
  SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, first ? first : "Ok"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, second ? second : "Cancel"},
  };
  SDL_MessageBoxData data;
  SDL_zero(data);
  data.flags = AlertFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = title ? title : "";
  data.message = text ? text : "";
  data.numbuttons = 2;
  data.buttons = buttons;
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not show alert: %s", SDL_GetError());
    return 0;
  }
  return pressed == 1 ? 1 : 0;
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
  int w = 0, h = 0;
  if (SDL_GetDisplayBounds(0, &r) == 0) {
    w = r.w;
    h = r.h;
  }
  if (less_dock) h -= 50;
  if (x) *x = 0;
  if (y) *y = 0;
  if (width) *width = w;
  if (height) *height = h;
  if (w < 2 || h < 2) {
    DebugStandardError(__PRETTY_FUNCTION__, OPFA);
    return 0;
  }
  return 1;
}

// ---- folders

char EngMiscGetDesktopDirectory_MAC(char* buffer, int size) {
  return CopyPath(UserDir("XDG_DESKTOP_DIR", "Desktop"), buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetDocumentsDirectory_MAC(char* buffer, int size) {
  return CopyPath(UserDir("XDG_DOCUMENTS_DIR", "Documents"), buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetUserPhotosFolder_Mac(char* buffer, int size) {
  return CopyPath(UserDir("XDG_PICTURES_DIR", "Pictures"), buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetApplicationsDirectory_MAC(char* buffer, int size) {
  return CopyPath(XdgFolder("XDG_DATA_HOME", ".local/share") + "/applications", buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetTrashDirectory_MAC(char* buffer, int size) {
  return CopyPath(XdgFolder("XDG_DATA_HOME", ".local/share") + "/Trash/files", buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetUserFontsDirectory_MAC(char* buffer, int size) {
  return CopyPath(XdgFolder("XDG_DATA_HOME", ".local/share") + "/fonts", buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetDownloadsDirectory_MAC(char* buffer, int size) {
  std::string path = UserDir("XDG_DOWNLOAD_DIR", "Downloads");
  if (path.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not expand path.");
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  if (!FolderExists(path.c_str())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Folder does not exist [%s].", path.c_str());
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  if (buffer && size > 0) EngSafeStrcpy(buffer, path.c_str(), size);
  return 1;
}

void EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(char use) {
  emm_use_app_support_folder = use;
}

char EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC() { return emm_use_app_support_folder; }

char EngMiscGetUserApplicationDataDirectory_MAC(char* buffer, int size) {
  std::string path = emm_use_app_support_folder ? XdgFolder("XDG_DATA_HOME", ".local/share")
                                                : XdgFolder("XDG_CONFIG_HOME", ".config");
  if (path.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get preferences folder");
    return 0;
  }
  if (!buffer || size <= 0 || path.size() + 1 > static_cast<size_t>(size)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get path");
    return 0;
  }
  EngSafeStrcpy(buffer, path.c_str(), size);
  return 1;
}

char EngMiscGetCurrentDirectory_MAC(char* buffer, int size) {
  if (!buffer || size <= 1) {
    if (buffer && size == 1) buffer[0] = 0;
    return 1;
  }
  if (!getcwd(buffer, static_cast<size_t>(size - 1))) buffer[0] = 0;
  return 1;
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

char EngMiscChangeCursorSpeed_MAC(EngMiscCursorSpeed* speed, int steps) {
  if (!speed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameters Error.");
    return 0;
  }
  double* values[2] = {&speed->mouse, &speed->trackpad};
  for (int which = 0; which < 2; which++) {
    double v = *values[which];
    int index = -1;
    for (int i = 0; i < 11; i++) {
      if (std::fabs(kSpeeds[i] - v) < 1e-9) index = i;
    }
    if (index < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "speed[%d] = %f is not standard", which, v);
      // Counted from the last standard speed not above the value.
      index = 0;
      for (int i = 0; i < 11; i++) {
        if (kSpeeds[i] <= v) index = i;
      }
    }
    index += steps;
    if (index < 0) index = 0;
    if (index > 10) index = 10;
    *values[which] = kSpeeds[index];
  }
  return 1;
}
