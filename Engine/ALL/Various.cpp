#include "Various.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngWindow.h"
#include "VariousClipboard_MAC.h"

extern char** environ;

char various_online_str[VARIOUS_ONLINE_STR_SIZE];

// Only web pages are handed to the browser: a file or program address from
// a server or a player must not be opened.
static bool IsWebAddress(const char* url) {
  return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

char VariousGoOnlineNow(const char* url) {
  if (!url || !url[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No url");
    return 0;
  }
  if (!IsWebAddress(url)) {
    // Only the part before any query reaches the log: a query may carry a key.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a web address <%.*s>", static_cast<int>(strcspn(url, "?#")), url);
    return 0;
  }
  for (const char* p = url; *p; p++)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad character in web address");
      return 0;
    }
  char program[] = "xdg-open";
  char* address = EngMallocStringFromString(url, 1, __PRETTY_FUNCTION__);
  if (!address) return 0;
  char* argv[] = {program, address, nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  EngFree(address, 1, __PRETTY_FUNCTION__);
  if (err != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start xdg-open [%s]", strerror(err));
    return 0;
  }
  std::thread([pid]() {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 1;
}

static VariousGoOnlineGuiHandlers various_gui = {nullptr, nullptr};
// Kept for the popup's answer, which arrives after VariousGoOnline returned.
static MWin* various_online_root = nullptr;
static char various_online_exit_first = 0;

void VariousSetGoOnlineGuiHandlers(const VariousGoOnlineGuiHandlers* handlers) {
  various_gui = handlers ? *handlers : VariousGoOnlineGuiHandlers{nullptr, nullptr};
}

static void OpenWithNotice(MWin* root) {
  if (root && various_gui.notice) various_gui.notice(root, "Opening browser...");
  VariousGoOnlineNow(various_online_str);
}

static void OpenAfterExit() { VariousGoOnlineNow(various_online_str); }

// The browser opens once the program's window and objects are gone. The
// program ends at the end of the frame, not here: the caller is usually a
// control of a screen that the program's end deletes.
static void ExitThenOpen(MWin* root) {
  if (!eng_main_program) {
    OpenWithNotice(root);
    return;
  }
  eng_main_program->SetAfterExitCB(OpenAfterExit);
  eng_main_program->SetExitingFlag();
}

static void Answered(char ok) {
  if (!ok) return;
  if (various_online_exit_first) {
    ExitThenOpen(various_online_root);
    return;
  }
  if (!eng_main_window_windowed && eng_main_window) eng_main_window->ToggleFullscreenMode(0);
  OpenWithNotice(various_online_root);
}

static const char* TextOrToken(const char* question, const char* token, const char* fallback) {
  if (question) return question;
  if (EngLangTokenExists(token)) return EngLanguagesGetString(token);
  return fallback;
}

void VariousGoOnline(MWin* root, const char* question, const char* url, char ask_in_full_screen,
                     char ask_in_window, char exit_first_in_full_screen, char exit_first_in_window) {
  if (!url) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No url");
    return;
  }
  if (strlen(url) > VARIOUS_MAX_URL_LENGTH) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Path too long");
    return;
  }
  if (url != various_online_str) EngSafeStrcpy(various_online_str, url, sizeof(various_online_str));
  char windowed = eng_main_window_windowed;
  char ask = windowed ? ask_in_window : ask_in_full_screen;
  char exit_first = windowed ? exit_first_in_window : exit_first_in_full_screen;
  various_online_root = root;
  various_online_exit_first = exit_first;
  if (root && ask && various_gui.ask) {
    const char* text = exit_first
                           ? TextOrToken(question, "Misc_ExitProgramAndGoOnline", "Exit Program and Go Online ?")
                           : TextOrToken(question, "Misc_GoOnline", "Go Online ?");
    various_gui.ask(root, text, Answered);
    return;
  }
  if (exit_first)
    ExitThenOpen(root);
  else
    OpenWithNotice(root);
}

void VariousGoOnlineToFernhollow(MWin* root, const char* question, const char* page,
                                 char ask_in_full_screen, char ask_in_window,
                                 char exit_first_in_full_screen, char exit_first_in_window) {
  const char* site = EngSettingsGetString(VARIOUS_SETTING_WEB_SITE, VARIOUS_DEFAULT_WEB_SITE);
  if (page && page[0])
    snprintf(various_online_str, sizeof(various_online_str), "%s/%s", site, page);
  else
    EngSafeStrcpy(various_online_str, site, sizeof(various_online_str));
  VariousGoOnline(root, question, various_online_str, ask_in_full_screen, ask_in_window,
                  exit_first_in_full_screen, exit_first_in_window);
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
