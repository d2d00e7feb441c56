#include "EngFolders_MAC.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"

static char ef_use_application_support = 0;

namespace {

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "";
}

// An XDG base folder: the variable when it holds an absolute path, else
// HOME + fallback.
std::string XdgBase(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  if (home.empty()) return "";
  return home + fallback;
}

// A user folder from user-dirs.dirs (XDG_<NAME>_DIR="$HOME/..." or an
// absolute path), else HOME/default_name.
std::string XdgUserDir(const char* name, const char* default_name) {
  std::string home = HomeFolder();
  if (home.empty()) return "";
  std::string config = XdgBase("XDG_CONFIG_HOME", "/.config");
  std::string key = std::string("XDG_") + name + "_DIR=";
  FILE* f = config.empty() ? nullptr : fopen((config + "/user-dirs.dirs").c_str(), "r");
  if (f) {
    char line[1024];
    std::string found;
    while (fgets(line, sizeof(line), f)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (s.compare(0, key.size(), key) != 0) continue;
      std::string v = s.substr(key.size());
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      if (v.compare(0, 5, "$HOME") == 0)
        found = home + v.substr(5);
      else if (!v.empty() && v[0] == '/')
        found = v;
    }
    fclose(f);
    // A folder set to HOME itself means the folder is switched off; keep the default then.
    if (!found.empty() && found != home && found != home + "/") return found;
  }
  return home + "/" + default_name;
}

char CopyOut(const std::string& path, char* buffer, int size, const char* func) {
  if (!buffer || size <= 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  buffer[0] = 0;
  if (path.empty()) {
    DebugErrorAlt(func, "Could not get home folder");
    return 0;
  }
  if (path.size() >= static_cast<size_t>(size)) {
    DebugErrorAlt(func, "Could not get path");
    return 0;
  }
  memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace

void EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(char use) {
  ef_use_application_support = use ? 1 : 0;
}

char EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC() { return ef_use_application_support; }

char EngMiscGetUserApplicationDataDirectory_MAC(char* buffer, int size) {
  std::string path = ef_use_application_support ? XdgBase("XDG_DATA_HOME", "/.local/share")
                                                 : XdgBase("XDG_CONFIG_HOME", "/.config");
  if (path.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get preferences folder");
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return CopyOut(path, buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetDesktopDirectory_MAC(char* buffer, int size) {
  return CopyOut(XdgUserDir("DESKTOP", "Desktop"), buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetDocumentsDirectory_MAC(char* buffer, int size) {
  return CopyOut(XdgUserDir("DOCUMENTS", "Documents"), buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetUserPhotosFolder_Mac(char* buffer, int size) {
  return CopyOut(XdgUserDir("PICTURES", "Pictures"), buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetTrashDirectory_MAC(char* buffer, int size) {
  std::string data = XdgBase("XDG_DATA_HOME", "/.local/share");
  if (data.empty()) return CopyOut(data, buffer, size, __PRETTY_FUNCTION__);
  std::string trash = data + "/Trash";
  mkdir(trash.c_str(), 0700);
  mkdir((trash + "/files").c_str(), 0700);
  mkdir((trash + "/info").c_str(), 0700);
  return CopyOut(trash + "/files", buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetDownloadsDirectory_MAC(char* buffer, int size) {
  std::string path = XdgUserDir("DOWNLOAD", "Downloads");
  if (buffer && size > 0) buffer[0] = 0;
  if (path.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not expand path.");
    return 0;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Folder does not exist [%s].", path.c_str());
    return 0;
  }
  if (!buffer) return 1;
  return CopyOut(path, buffer, size, __PRETTY_FUNCTION__);
}

char EngMiscGetCurrentDirectory_MAC(char* buffer, int size) {
  if (!buffer || size <= 0) return 1;
  if (!getcwd(buffer, static_cast<size_t>(size))) buffer[0] = 0;
  return 1;
}

char EngMiscGetProgramDirectory_MAC(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  char* slash = nullptr;
  if (n > 0) {
    exe[n] = 0;
    slash = strrchr(exe, '/');
  }
  if (!slash || slash - exe >= size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The program's folder is not known.");
    buffer[0] = 0;
    return 0;
  }
  *slash = 0;
  EngSafeStrcpy(buffer, exe, static_cast<size_t>(size));
  return 1;
}
