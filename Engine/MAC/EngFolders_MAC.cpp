/*
 * Works out where the user's folders lie and turns names between the engine's text and the
 * platform's UTF-8. The folder getters build a path from environment variables, the password entry
 * or the user-dirs file, and most of them hand it to one helper that checks the size, copies and
 * logs failures. An empty string stands for "not found" on that path, so the lookups themselves
 * log nothing. The conversion functions below work byte by byte, and the renaming pass uses them
 * to bring old entries of a folder tree to UTF-8. One static flag, which picks the base for
 * application data, is the only state kept between calls.
 */
#include "EngFolders_MAC.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngMemory.h"
#include "TextFile.h"

static char ef_use_application_support = 0;

namespace {

// The password entry is asked only when HOME is unset or not absolute. The strings in pw point
// into buf, so the result must be copied into a std::string before the function returns.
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
  // A relative value counts as unset, so the result never depends on the working directory.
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
  // For DESKTOP the key is "XDG_DESKTOP_DIR=". It must match from the first character, so
  // commented lines ("#XDG_...") fall through.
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
      // With a home of /home/u, "$HOME/Desk" gives /home/u/Desk. A value in neither form leaves
      // found as it was, and since the loop reads on to the end, the last usable line wins.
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
  // Emptied before the checks, so a caller that ignores the answer reads an empty string and not
  // old contents.
  buffer[0] = 0;
  if (path.empty()) {
    DebugErrorAlt(func, "Could not get home folder");
    return 0;
  }
  // Equality fails too, because the terminator needs a byte: a size of 10 holds at most 9
  // characters.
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
  // The empty path is passed on so that CopyOut empties the buffer and logs the failure.
  if (data.empty()) return CopyOut(data, buffer, size, __PRETTY_FUNCTION__);
  std::string trash = data + "/Trash";
  // The parent comes first, since mkdir makes one level only. A folder that exists already makes
  // the call fail harmlessly.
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
  // A null buffer only asks whether the folder exists. CopyOut would refuse it as a bad parameter.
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
  // readlink writes no terminator, so one byte is held back for the one added below.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  char* slash = nullptr;
  if (n > 0) {
    exe[n] = 0;
    slash = strrchr(exe, '/');
  }
  // The folder's length is slash - exe: for "/opt/app/prog" it is 8, which needs a size of at
  // least 9.
  if (!slash || slash - exe >= size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The program's folder is not known.");
    buffer[0] = 0;
    return 0;
  }
  *slash = 0;
  EngSafeStrcpy(buffer, exe, static_cast<size_t>(size));
  return 1;
}

namespace {

// The length of the UTF-8 sequence at text (a code point above 127), or 0
// when no valid sequence starts there.
size_t Utf8SequenceAt(const unsigned char* text) {
  const unsigned char c = text[0];
  size_t extra;
  // C0 and C1 could only begin overlong forms, and F5 upwards would lie beyond the last code
  // point, U+10FFFF.
  if (c >= 0xC2 && c < 0xE0) {
    extra = 1;
  } else if (c >= 0xE0 && c < 0xF0) {
    extra = 2;
  } else if (c >= 0xF0 && c < 0xF5) {
    extra = 3;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= extra; k++) {
    if ((text[k] & 0xC0) != 0x80) return 0;  // the terminator ends it too
  }
  return extra + 1;
}

}  // namespace

std::string EngTextToPlatform_MAC(const char* path) {
  std::string out;
  if (!path) return out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
  while (*p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
      continue;
    }
    const size_t n = Utf8SequenceAt(p);
    if (n) {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      // Latin-1 E9 becomes C3 A9: C0 | 3, then 80 | 29.
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
      p++;
    }
  }
  return out;
}

// The final round trip matters for a name such as C3 83 C2 A9. It decodes to C3 A9, which converts
// back as itself because it is valid UTF-8, so the raw name is returned.
std::string EngNameFromPlatform_MAC(const char* name) {
  if (!name) return std::string();
  const std::string raw = name;
  if (!EngTextIsUtf8(raw)) return raw;
  std::string latin1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  while (*p) {
    if (*p < 0x80) {
      latin1 += static_cast<char>(*p++);
    } else if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
      latin1 += static_cast<char>(((*p & 0x03) << 6) | (p[1] & 0x3F));
      p += 2;
    } else {
      return raw;  // a letter Latin-1 has not
    }
  }
  // Latin-1 text that reads as UTF-8 by itself would name another file.
  return EngTextToPlatform_MAC(latin1.c_str()) == raw ? latin1 : raw;
}

int EngFolderRenameLatin1Names_MAC(const char* folder, int depth) {
  if (!folder || !folder[0]) return 0;
  DIR* dir = opendir(folder);
  if (!dir) return 0;
  // The names are gathered before anything is renamed, because changing a folder while readdir
  // walks it may skip or repeat entries.
  std::vector<std::string> names;
  while (struct dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  closedir(dir);
  int renamed = 0;
  for (const std::string& name : names) {
    std::string path = std::string(folder) + "/" + name;
    if (!EngTextIsUtf8(name)) {
      // The name as earlier versions wrote it: Latin-1, one byte a letter.
      const std::string utf8 = std::string(folder) + "/" + EngTextToPlatform_MAC(name.c_str());
      struct stat taken;
      // rename would silently replace an existing file. lstat also finds a dangling link, which
      // stat would report as missing.
      if (lstat(utf8.c_str(), &taken) == 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "<%s> is not renamed: <%s> exists.", path.c_str(), utf8.c_str());
        continue;
      }
      if (rename(path.c_str(), utf8.c_str()) != 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not rename <%s> (%s).", path.c_str(), strerror(errno));
        continue;
      }
      DebugInfo("Files> Renamed <%s> to its UTF-8 name <%s>.", path.c_str(), utf8.c_str());
      renamed++;
      // The descent below must use the new name, as the old one no longer exists.
      path = utf8;
    }
    struct stat st;
    // A depth of 0 handles this folder's entries alone, and each level down passes one less.
    if (depth > 0 && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      renamed += EngFolderRenameLatin1Names_MAC(path.c_str(), depth - 1);
    }
  }
  return renamed;
}
