#include "Various.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "EngDebug.h"
#include "EngMemory.h"
#include "VariousClipboard_MAC.h"

extern char** environ;

char various_online_str[VARIOUS_ONLINE_STR_SIZE];

// Only web pages are handed to the browser: a file or program address from
// a server or a player must not be opened.
static bool IsWebAddress(const char* url) {
  return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

void VariousGoOnlineNow(const char* url) {
  if (!url || !url[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No url");
    return;
  }
  if (!IsWebAddress(url)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a web address <%s>", url);
    return;
  }
  for (const char* p = url; *p; p++)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad character in web address");
      return;
    }
  char program[] = "xdg-open";
  char* address = EngMallocStringFromString(url, 1, __PRETTY_FUNCTION__);
  if (!address) return;
  char* argv[] = {program, address, nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  EngFree(address, 1, __PRETTY_FUNCTION__);
  if (err != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start xdg-open [%s]", strerror(err));
    return;
  }
  std::thread([pid]() {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

char VariousAreClipboardFunctionsImplemented() { return 1; }

char VariousCopyClipboardFromString(const char* text) {
  if (!text) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (!text[0]) return 0;
  return VariousCopyClipboardFromString_MAC(text);
}

char VariousPasteClipboardToString(char* buffer, int size) {
  if (!buffer || size < 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  return VariousPasteClipboardToString_MAC(buffer, size);
}
