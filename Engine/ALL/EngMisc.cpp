/*
 * Gives the program its popup, exit path, player messages, waits, folder paths and diagnostics,
 * with much of the platform work passed to _MAC functions. Two message stores are kept as
 * file-level state: one popup in fixed buffers, tied to ending the program, and a queue of player
 * messages that are logged at once and taken out later, oldest first. Showing the popup while a
 * device exists goes through the forced exit first. The folder functions build a path in the
 * caller's buffer, and the IfNeeded versions then create it on disk.
 */
#include "EngMisc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscSleep.h"
#include "EngProgram.h"
#include "EngWindow.h"

namespace {
// Owns copies of both strings, so a caller may pass a local buffer, as EngMiscTellPlayerNotSaved
// does.
struct PlayerMessage {
  std::string title, text;
};
const size_t kMaxPlayerMessages = 16;
std::deque<PlayerMessage> player_messages;
// 0 means that no popup is stored, even though the buffers below may still hold the words of an
// earlier one.
EngMiscPopupType popup_type = 0;
char popup_title[100];
char popup_text[400];
unsigned frame_rate_count = 0;
double frame_rate_window_end = 0.0;
}  // namespace

void EngMiscSetPopupMessageTexts(EngMiscPopupType type, const char* title, const char* text) {
  popup_type = type;
  EngSafeStrcpy(popup_title, title ? title : "", sizeof(popup_title));
  EngSafeStrcpy(popup_text, text ? text : "", sizeof(popup_text));
}

char EngMiscArePopupMessageTextsSet() { return popup_type != 0 ? 1 : 0; }

// Stores a new popup before trying to end the program. If a full-screen device is still there
// afterwards, the function returns with popup_type untouched, so a later call with 0 and null
// texts can show the same popup.
void EngMiscShowPopupMessage(EngMiscPopupType type, const char* title, const char* text) {
  if (type != 0 || title || text) EngMiscSetPopupMessageTexts(type, title, text);
  if (eng_main_device && eng_main_device->IsCreated()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "POPUP: No device <%s> <%s>", popup_title, popup_text);
    if (!EngMiscExitProgramNow(1)) return;
  }
  EngMiscShowPopupMessage_MAC(popup_type, popup_title, popup_text);
  popup_type = 0;
}

// Destroys the window before telling the program to exit, then looks at the device again to choose
// the answer. With return_after 0 it does not return.
char EngMiscExitProgramNow(char return_after) {
  if (eng_main_device && eng_main_device->IsCreated()) {
    if (eng_main_window) {
      eng_main_window->Destroy();
      DebugInfo("Exiting main program.");
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Device created but no window created");
    }
  } else {
    DebugInfo("Exiting main program.");
  }
  if (eng_main_program) eng_main_program->Exit(1);
  if (return_after) {
    if (eng_main_device && eng_main_device->IsCreated() && !eng_main_window_windowed) return 0;
    return 1;
  }
  // Events are still pumped during these 4 seconds, through the pump that needs no window object,
  // because the window may already be destroyed.
  double end = EngMainUpdateCurrentTime() + 4.0;
  while (EngMainUpdateCurrentTime() < end) {
    EngWindow_EventsRunLoop_MAC();
    EngMiscCallPlatformSleepFunc(0.01);
  }
  exit(0);
}

// Logs before the duplicate and capacity tests, so a message that is not queued still reaches the
// log. Duplicates are found by text alone: the same text under another title is not added.
void EngMiscTellPlayer(const char* title, const char* text) {
  if (!text || !text[0]) return;
  DebugErrorAlt(__PRETTY_FUNCTION__, "%s", text);
  for (const PlayerMessage& m : player_messages) {
    if (m.text == text) return;
  }
  if (player_messages.size() >= kMaxPlayerMessages) return;
  player_messages.push_back({title ? title : "", text});
}

void EngMiscTellPlayerNotSaved(const char* title, const char* what, int error) {
  char text[512];
  snprintf(text, sizeof(text), "%s could not be saved (%s).\n\nEnsure the disk is not full and has writing permission.",
           what ? what : "A file", error ? strerror(error) : "write failed");
  EngMiscTellPlayer(title, text);
}

// Copies before pop_front, which destroys the strings being read. Unusable buffers give 0 and
// leave the queue as it was.
char EngMiscTakePlayerMessage(char* title, int title_size, char* text, int text_size) {
  if (player_messages.empty() || !title || !text || title_size <= 0 || text_size <= 0) return 0;
  EngSafeStrcpy(title, player_messages.front().title.c_str(), static_cast<size_t>(title_size));
  EngSafeStrcpy(text, player_messages.front().text.c_str(), static_cast<size_t>(text_size));
  player_messages.pop_front();
  return 1;
}

void EngMiscShowKeptPlayerMessages() {
  char title[128], text[1024];
  while (EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text))) {
    // The native alert itself: the stored exit popup would end the program.
    EngMisc_ShowNativePopup_MAC(3, title, text);
  }
}

void EngMiscCloseProgram() {
  if (eng_main_program) eng_main_program->SetExitingFlag();
}

// Handles window messages between short sleeps and returns 0 early when ProcessMessages answers a
// negative value; a completed wait, or one of 0 seconds or less, returns 1. The loop tests
// eng_main_current_time, so the clock must be updated on every pass.
char EngMiscSleep(double seconds) {
  if (seconds <= 0.0) return 1;
  double end = EngMainUpdateCurrentTime() + seconds;
  while (eng_main_current_time < end) {
    if (eng_main_window && eng_main_window->ProcessMessages() < 0) return 0;
    EngMiscCallPlatformSleepFunc(0.01);
    EngMainUpdateCurrentTime();
  }
  return 1;
}

void EngMiscSleepWithHang(double seconds) {
  double end = EngMainUpdateCurrentTime() + seconds;
  while (eng_main_current_time < end) {
    EngMiscCallPlatformSleepFunc(0.01);
    EngMainUpdateCurrentTime();
  }
}

void EngMiscRenderAndSwapBuffers(char render, char count_frame) {
  if (render && eng_main_program) {
    eng_main_program->RenderCB();
    if (eng_main_device) eng_main_device->SwapBuffers();
  }
  if (count_frame && eng_main_program) eng_main_program->FullLoopCalcFrameRate();
}

char EngMiscGetDesktopDimensions(int* x, int* y, int* width, int* height, char less_dock, char current_screen) {
  return EngMiscGetDesktopDimensions_MAC(x, y, width, height, less_dock, current_screen);
}

char EngMiscGetDesktopDirectory(char* buffer, int size) { return EngMiscGetDesktopDirectory_MAC(buffer, size); }
char EngMiscGetDocumentsDirectory(char* buffer, int size) { return EngMiscGetDocumentsDirectory_MAC(buffer, size); }
char EngMiscGetApplicationsDirectory(char* buffer, int size) {
  return EngMiscGetApplicationsDirectory_MAC(buffer, size);
}
char EngMiscGetTrashDirectory(char* buffer, int size) { return EngMiscGetTrashDirectory_MAC(buffer, size); }
char EngMiscGetUserPhotosFolder(char* buffer, int size) { return EngMiscGetUserPhotosFolder_Mac(buffer, size); }
char EngMiscGetDownloadsDirectory(char* buffer, int size) { return EngMiscGetDownloadsDirectory_MAC(buffer, size); }
void EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory(char use) {
  EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(use);
}
char EngMiscIsApplicationsSupportDirectoryBeingUsed() { return EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC(); }
char EngMiscGetUserApplicationDataDirectory(char* buffer, int size) {
  return EngMiscGetUserApplicationDataDirectory_MAC(buffer, size);
}

char EngMiscGetUserApplicationDataSubDirectory(const char* name, char* buffer, int size) {
  if (!name || !name[0] || !buffer || size <= 0) return 0;
  // Reserves space for the slash and the name. With size 100 and a 5-letter name, room is 94: a
  // base path of 93 characters and its terminator fit, and 93 + 1 + 5 + 1 is exactly 100.
  int room = size - static_cast<int>(strlen(name)) - 1;
  if (room <= 0) return 0;
  if (!EngMiscGetUserApplicationDataDirectory(buffer, room)) return 0;
  if (strlen(buffer) + 1 + strlen(name) + 1 > static_cast<size_t>(size)) return 0;
  strcat(buffer, "/");
  strcat(buffer, name);
  return 1;
}

// Extends the one-level path after checking the space again. If only sub does not fit, 0 is
// returned with the shorter path left in buffer, so test the result before using the buffer.
char EngMiscGetUserApplicationDataSubSubDirectory(const char* name, const char* sub, char* buffer, int size) {
  if (!sub || !sub[0]) return 0;
  if (!EngMiscGetUserApplicationDataSubDirectory(name, buffer, size)) return 0;
  if (strlen(buffer) + 1 + strlen(sub) + 1 > static_cast<size_t>(size)) return 0;
  strcat(buffer, "/");
  strcat(buffer, sub);
  return 1;
}

namespace {

// Creates a folder and its missing parents (XDG base folders may not exist
// yet on a new account).
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  // An existing path counts as success only if it is a folder; a plain file of that name gives
  // false.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  // Parents come first because mkdir makes one level only. For /a/b/c the recursion goes down to
  // /a, whose slash at index 0 stops it, and the folders are then made from /a onwards.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  // EEXIST is accepted because another process may make the folder between stat and mkdir.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

char MadeOrLogged(const char* path, const char* func) {
  if (MakeFolders(path)) return 1;
  DebugErrorAlt(func, "Could not create dir <%s>", path);
  return 0;
}

}  // namespace

char EngMiscCreateUserApplicationDataSubDirectoryIfNeeded(const char* name, char* buffer, int size) {
  if (!EngMiscGetUserApplicationDataSubDirectory(name, buffer, size)) return 0;
  return MadeOrLogged(buffer, __PRETTY_FUNCTION__);
}

char EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded(const char* name, const char* sub, char* buffer,
                                                            int size) {
  if (!EngMiscGetUserApplicationDataSubSubDirectory(name, sub, buffer, size)) return 0;
  return MadeOrLogged(buffer, __PRETTY_FUNCTION__);
}

char EngMiscGetCurrentDirectory(char* buffer, int size) { return EngMiscGetCurrentDirectory_MAC(buffer, size); }

void EngMiscOutputCurrentDirectory() {
  char cwd[1024];
  EngMiscGetCurrentDirectory(cwd, sizeof(cwd));
  DebugInfo("CWD: <%s>", cwd);
}

char EngMiscGetDefaultUsersName(char* buffer, int size) { return EngMiscGetDefaultUsersName_MAC(buffer, size); }

// Multiplies the resident page count, the second number in statm, by the page size: 25600 pages of
// 4096 bytes give 100 MB.
char EngMiscGetProgramsMemoryUsageMB(float* megabytes) {
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages_total = 0, pages_resident = 0;
  int n = fscanf(f, "%ld %ld", &pages_total, &pages_resident);
  fclose(f);
  if (n != 2) return 0;
  double bytes = static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
  if (megabytes) *megabytes = static_cast<float>(bytes / (1024.0 * 1024.0));
  return 1;
}

// A window end of 0.0 marks the first call, which only opens a one-second window. The call that
// finds the window over logs the count and opens the next.
void EngMiscOutputFrameRatePeriodically() {
  if (frame_rate_window_end == 0.0) {
    frame_rate_window_end = eng_main_current_time + 1.0;
    frame_rate_count = 0;
    return;
  }
  if (eng_main_current_time < frame_rate_window_end) {
    frame_rate_count++;
    return;
  }
  DebugInfo("Calls per second: %u", frame_rate_count);
  frame_rate_window_end = eng_main_current_time + 1.0;
  frame_rate_count = 0;
}

void EngMiscOutputLongString(const char* text, int chunk, char first_only) {
  if (chunk < 1) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  if (!text) {
    DebugPlainText("(nothing)");
    return;
  }
  int length = static_cast<int>(strlen(text));
  if (length == 0) {
    DebugPlainText("(empty)");
    return;
  }
  if (length <= chunk) {
    DebugPlainText("[%s]", text);
    return;
  }
  // Rounds up to include a shorter last piece: 25 characters in chunks of 10 give (25 + 9) / 10 =
  // 3 pieces, the last with 5 characters.
  int pieces = (length + chunk - 1) / chunk;
  for (int i = 0; i < pieces; i++) {
    // With first_only set, the last piece is printed as well as the first.
    if (first_only && i != 0 && i != pieces - 1) continue;
    DebugPlainText("%02d: <%.*s>", i, chunk, text + i * chunk);
  }
}

char EngMiscMoveMainWindow(int, int) {
  if (eng_main_window) DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

char EngMiscGetCursorSpeed(EngMiscCursorSpeed* speed) {
  if (!speed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameters Error.");
    return 0;
  }
  return EngMiscGetCursorSpeed_MAC(speed);
}

char EngMiscChangeCursorSpeed(EngMiscCursorSpeed* speed, int steps) {
  if (!speed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Parameters Error.");
    return 0;
  }
  return EngMiscChangeCursorSpeed_MAC(speed, steps);
}

char EngMiscSetCursorSpeed(EngMiscCursorSpeed speed) { return EngMiscSetCursorSpeed_MAC(speed); }
