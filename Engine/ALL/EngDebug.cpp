/*
 * Formats log messages and sends each to a ring in memory, to the log file and to standard error.
 * The public functions drop messages below the level in force, format into shared buffers under
 * the outer lock and end in DebugDoString, which stores the line, calls the callback and appends
 * to the file. Popup and exit codes also reach the program's handlers there. File output can be
 * switched off, or held in memory until its place is known. The Quick functions write to standard
 * error alone. Name the log file before the first message, because that message creates it.
 */
#include "EngDebug.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngMainClock.h"
#include "EngMainExit.h"
#include "EngMisc.h"
#include "EngMutex.h"

// Messages this long are written whole to standard error and cut for the ring.
static const int kLongMessage = 483;
// The cut keeps 462 characters and adds the 16 of kTruncated, 478 in all, so a cut line is itself
// below kLongMessage.
static const int kCutLength = 462;
static const char* const kTruncated = " ... (TRUNCATED)";
static const int kTempSize = 542;

// Entries 0 to ed_num_messages - 1 are in use, oldest first. Writers change them under ed_mutex.
DebugMessage ed_messages[DEBUG_MAX_MESSAGES];
int ed_num_messages = 0;
// A relative name, so the file lands in the working directory until DebugSetLogFilename gives a
// path.
static char ed_log_filename[256] = "ErrorLog.txt";
static char ed_log_filename_set = 0;
// 0 until this run has opened the file once. While it is 0 the next write deletes an existing file
// and starts a new one; afterwards writes append.
static char ed_first_time_file_open = 0;
static char ed_add_time_to_logs = 1;
// Read by every logging thread without a lock.
static std::atomic<char> ed_writing_messages{0};
// Set once by an exit message and not cleared again; from then on DebugDoString drops whatever is
// logged.
static std::atomic<char> ed_exiting{0};
static std::atomic<int> ed_level{DEBUG_LEVEL_ALL};
static DebugExtraMessageLogCB ed_message_log_cb = nullptr;
// 0 means that no base has been taken yet.
static float ed_memory_base = 0.0f;
// ed_format_str, ed_full_str and ed_temp3_str are filled under ed_outer_mutex, ed_temp1_str under
// ed_mutex. Text in them is overwritten by the next message, so it must be used or copied before
// the lock goes.
static char ed_format_str[DEBUG_FORMAT_SIZE];
static char ed_full_str[DEBUG_FORMAT_SIZE];
static char ed_temp1_str[kTempSize];
static char ed_temp3_str[kTempSize];
// The locks nest in one order: ed_outer_mutex, then ed_mutex, then ed_file_mutex. Taking them the
// other way round could leave two threads waiting for each other.
static EngMutex ed_outer_mutex;
static EngMutex ed_mutex;
static EngMutex ed_file_mutex;

static const double kLogLockSeconds = 5.0;

// Indexed by message code, so the order must follow the DEBUG_MSG_ values; DebugDoString refuses
// codes outside 0 to 6 before it looks here.
static const char* const kPrefixes[] = {"<WARNING>", " <ERROR> ", " <EXIT>  ", " <POPUP> ", " : ", " * ", ""};

// Locks that fail after their tries still let the message through: losing a
// log line is worse than a rare interleaving.
namespace {
struct LogLock : EngMutexLock {
  explicit LogLock(EngMutex& mutex) : EngMutexLock(mutex, kLogLockSeconds) {}
};

// A null format gives the empty text, and a longer result is cut to fit. The size must be at least
// 1.
void FormatV(char* buffer, size_t size, const char* fmt, va_list args) {
  if (!fmt) {
    buffer[0] = 0;
    return;
  }
  vsnprintf(buffer, size, fmt, args);
}

// The short name as a heap string owned by the caller (never null for a
// non-null input).
struct ShortName {
  char* name;
  const char* input;
  explicit ShortName(const char* func) : name(DebugGetShortFuncName(func)), input(func) {}
  // DebugGetShortFuncName may hand back its input instead of a new string; that pointer is not
  // ours to free.
  ~ShortName() {
    if (name && name != input) free(name);
  }
  const char* get() const { return name ? name : "(null)"; }
};

const char* Safe(const char* s) { return s ? s : "(null)"; }

// Whether the level in force drops messages of this code.
bool Skipped(int code) {
  // Relaxed order is enough, because the level guards no other data.
  const int level = ed_level.load(std::memory_order_relaxed);
  if (level == DEBUG_LEVEL_ALL) return false;
  // Exit and popup messages pass at every level, since they do more than log: one ends the
  // program, the other tells the player.
  if (code == DEBUG_MSG_EXIT || code == DEBUG_MSG_POPUP) return false;
  if (level == DEBUG_LEVEL_WARNINGS) return code != DEBUG_MSG_WARNING && code != DEBUG_MSG_ERROR;
  return true;
}
}  // namespace

void DebugSetLevel(int level) {
  // Clamps out-of-range levels to the nearest end instead of refusing them.
  ed_level = level < DEBUG_LEVEL_ALL ? DEBUG_LEVEL_ALL : level > DEBUG_LEVEL_SILENT ? DEBUG_LEVEL_SILENT : level;
}

int DebugGetLevel() { return ed_level; }

// Lines that could not reach the file (a full disk, a file made read-only)
// since the last one that did, and the reason of the first failure.
static int ed_lines_lost = 0;
static char ed_lost_reason[128];

// Appends the text to the log file: 1 when all of it was written. The file
// is UTF-8, as the system's texts are: the engine's Latin-1 letters are
// written as such, and the system's own names (paths) in it stay as they are.
static char DebugWriteToFile(const char* text, size_t length) {
  // The file is opened and closed for each piece of text, so earlier lines do not sit in an open
  // file's buffer if the program dies.
  EngFile file;
  const char opened = ed_first_time_file_open ? file.OpenForAppending(ed_log_filename, 1)
                                              : file.OpenForWriting(ed_log_filename, 1);
  if (!opened) return 0;
  // Set only after an opening succeeded, so a failed first attempt is tried again as a first one.
  ed_first_time_file_open = 1;
  const std::string utf8 = EngTextToPlatform_MAC(std::string(text, length).c_str());
  // Compared with the converted size, not with length: a Latin-1 letter above 127 takes two bytes
  // in UTF-8.
  const bool written = file.FWrite(utf8.data(), static_cast<EngUInt32>(utf8.size())) == utf8.size();
  // Close comes first in the condition so that it runs even after a failed write; its own result
  // counts because buffered bytes may fail only there.
  return (file.Close() && written) ? 1 : 0;
}

// A failed line is said once on standard error and, when the disk still takes
// a few bytes, at the end of the file; once lines can be written again the
// file first says how many are missing, so it never stops half-way unexplained.
static void DebugWriteLineToFile(const char* line, size_t length) {
  // While lines are missing, the note has to go out before the new line is tried. If the note
  // fails, the new line is counted as lost too and nothing more is said on standard error.
  if (ed_lines_lost > 0) {
    char note[256];
    const int n = snprintf(note, sizeof(note), "\n--- %d log lines could not be written here (%s). ---\n",
                           ed_lines_lost, ed_lost_reason);
    if (n <= 0 || !DebugWriteToFile(note, static_cast<size_t>(n))) {
      ed_lines_lost++;
      return;
    }
    ed_lines_lost = 0;
  }
  // Cleared so that an error left by some earlier call is not reported as the reason.
  errno = 0;
  if (DebugWriteToFile(line, length)) return;
  snprintf(ed_lost_reason, sizeof(ed_lost_reason), "%s", errno ? strerror(errno) : "write failed");
  ed_lines_lost = 1;
  fprintf(stderr, "The log file <%s> could not be written (%s): its lines go to standard error until it can.\n",
          ed_log_filename, ed_lost_reason);
  static const char kStopped[] = "\n--- The log could not be written from here on. ---\n";
  // The result is ignored: on a full disk this short text may still fit, and if not, the note
  // written later explains the gap.
  DebugWriteToFile(kStopped, sizeof(kStopped) - 1);
}

static char ed_file_off = 0;
// While set, lines gather in ed_held instead of going to the file; DebugHoldLogFile(0) writes them
// out.
static char ed_hold = 0;
static std::string ed_held;
// Checked before a line is added, so the held text can pass this size by at most one line. Later
// lines are left out of the file but still reach the ring and standard error.
static const size_t kHeldMax = 256 * 1024;

// Writes the newest ring entry, so DebugDoString must have counted it first and must still hold
// ed_mutex.
static void DebugAppendLastMessageToFile(const char* time_prefix) {
  if (ed_file_off) return;
  if (ed_hold) {
    if (ed_num_messages <= 0 || ed_held.size() >= kHeldMax) return;
    ed_held += time_prefix ? time_prefix : "";
    ed_held += ed_messages[ed_num_messages - 1].text;
    ed_held += '\n';
    return;
  }
  ed_writing_messages = 1;
  if (ed_num_messages > 0) {
    if (ed_num_messages > DEBUG_MAX_MESSAGES) {
      fprintf(stderr, "Too many messages [%d] - cropping (should never happen)\n", ed_num_messages);
      ed_num_messages = DEBUG_MAX_MESSAGES - 2;
    }
    // Removes an earlier file before this run's first line. DebugAppendToExistingLogFile prevents
    // this by setting the flag beforehand.
    if (!ed_first_time_file_open) EngFileDeleteIfExists(ed_log_filename, 0);
    LogLock lock(ed_file_mutex);
    // The file functions' own error reports are dropped while the flag above
    // is set, so they cannot come back into the log.
    const DebugMessage& m = ed_messages[ed_num_messages - 1];
    char line[DEBUG_MESSAGE_TEXT_SIZE + 64];
    int n = snprintf(line, sizeof(line), "%s%s\n", time_prefix ? time_prefix : "", m.text);
    if (n > 0) {
      // snprintf returns the length the whole line would have had, so a cut line is written with
      // the length the buffer really holds.
      DebugWriteLineToFile(line, n < static_cast<int>(sizeof(line)) ? static_cast<size_t>(n) : sizeof(line) - 1);
    }
  }
  ed_writing_messages = 0;
}

// The one place where messages enter the log. Text of 483 characters or more goes whole to
// standard error first and is then cut; the rest of the function works with the cut text.
static void DebugDoString(const char* text_in, int code, DebugNoteType note) {
  // A first test without the lock, so that dropped messages cost little and errors raised by the
  // file functions during a write turn back here.
  if (!text_in || ed_writing_messages || ed_exiting || Skipped(code)) return;
  char cut[kCutLength + 20];
  const char* text = text_in;
  if (strlen(text) >= static_cast<size_t>(kLongMessage)) {
    fprintf(stderr, "%s\n", text);
    memcpy(cut, text, kCutLength);
    strcpy(cut + kCutLength, kTruncated);
    text = cut;
  }
  LogLock lock(ed_mutex);
  // Tested again because an exit may have begun while this thread waited for the lock. The range
  // check protects kPrefixes.
  if (ed_writing_messages || ed_exiting || code < 0 || code >= 7) return;

  snprintf(ed_temp1_str, sizeof(ed_temp1_str), "%s", text);
  // The index is in range because the ring is halved as soon as it fills, further down.
  DebugMessage& entry = ed_messages[ed_num_messages];
  entry.code = code;
  entry.note_type = note;
  entry.time = eng_main_current_time;

  char time_prefix[64] = "";
  if (ed_add_time_to_logs && code != DEBUG_MSG_PLAIN) {
    // The time goes to the file and standard error only; ring entries and the callback get the
    // text without it. A time of 12.34 gives "12.3 | ".
    snprintf(time_prefix, sizeof(time_prefix), "%.1f | ", static_cast<float>(eng_main_current_time));
  }

  size_t len = strlen(ed_temp1_str);
  // An empty message is neither stored nor written to the file, but its line end still reaches
  // standard error.
  if (len >= 1 && len <= 512) {
    if (code == DEBUG_MSG_PLAIN) {
      snprintf(entry.text, sizeof(entry.text), "%s", ed_temp1_str);
    } else {
      snprintf(entry.text, sizeof(entry.text), "%s %s", kPrefixes[code], ed_temp1_str);
    }
    // Called with ed_mutex held and before the entry is counted, so the callback should be quick.
    if (ed_message_log_cb) ed_message_log_cb(entry.text);
    ed_num_messages++;
    DebugAppendLastMessageToFile(time_prefix);
    if (ed_num_messages >= DEBUG_MAX_MESSAGES) {
      // Drops the older half at once instead of moving the ring for each message. The first entry
      // kept is then overwritten by the marker, so half minus one messages survive.
      const int half = DEBUG_MAX_MESSAGES / 2;
      memmove(&ed_messages[0], &ed_messages[half], sizeof(DebugMessage) * half);
      ed_num_messages = half;
      snprintf(ed_messages[0].text, sizeof(ed_messages[0].text), "--- LOGS REMOVED ---");
      ed_messages[0].code = DEBUG_MSG_PLAIN;
      ed_messages[0].note_type = 0;
    }
  }
  fprintf(stderr, "%s%s\n", time_prefix, ed_temp1_str);

  if (code == DEBUG_MSG_POPUP) {
    // Either handler may be missing. The cursor is turned on before the popup appears, so the
    // player has it when the popup shows.
    const EngMainProgramHandlers* h = EngMainGetProgramHandlers();
    if (h && h->turn_on_cursor) h->turn_on_cursor();
    if (h && h->show_popup) h->show_popup(2, "Warning", text);
  } else if (code == DEBUG_MSG_EXIT) {
    // Set before the exit calls, so that what they log is dropped instead of starting another
    // exit.
    ed_exiting = 1;
    const char* marker = strstr(text, "<EXIT> ");
    // Shows only what follows the marker: "Load <EXIT> No data" becomes "No data". Without a
    // marker the whole text is shown.
    const char* message = marker ? marker + strlen("<EXIT> ") : text;
    char copy[DEBUG_MESSAGE_TEXT_SIZE];
    snprintf(copy, sizeof(copy), "%s", message);
    // Released by hand, because the exit calls below may not return and would otherwise run with
    // ed_mutex held.
    lock.Release();
    EngMainForceExitOfMainProgramNow("INTERNAL PROGRAM ERROR", copy);
    EngMainCallExit(-1);
  }
}

// Takes finished text; percent signs in it are not interpreted again.
static void DebugDoFormattedString(const char* text, int code, DebugNoteType note) {
  DebugDoString(text, code, note);
}

// Formats fmt into ed_format_str, then builds the line with the shape and the
// name into ed_full_str and logs it, all under the outer lock.
static void LogShaped(int code, DebugNoteType note, const char* shape, const char* name, const char* fmt,
                      va_list args) {
  // On this thread's stack, so the text outlives the outer lock that guards the shared buffers.
  char exit_line[DEBUG_FORMAT_SIZE];
  {
    LogLock lock(ed_outer_mutex);
    FormatV(ed_format_str, sizeof(ed_format_str), fmt, args);
    const char* line = ed_format_str;
    if (shape) {
      // A shape must take exactly two strings, the name and the message: "%s > %s" with Game::Load
      // and Done gives "Game::Load > Done".
      snprintf(ed_full_str, sizeof(ed_full_str), shape, Safe(name), ed_format_str);
      line = ed_full_str;
    }
    if (code != DEBUG_MSG_EXIT) {
      // Logged while the outer lock is still held, because line points into a shared buffer.
      DebugDoFormattedString(line, code, note);
      return;
    }
    // The exit path logs again on its way out ("Exiting."), so it must not
    // run while this thread holds the outer lock.
    snprintf(exit_line, sizeof(exit_line), "%s", line);
  }
  DebugDoFormattedString(exit_line, code, note);
}

void DebugPrintf(int code, const char* fmt, ...) {
  // Testing the level before formatting spares dropped messages the work and the lock; the other
  // functions do the same.
  if (Skipped(code)) return;
  va_list a;
  va_start(a, fmt);
  LogShaped(code, 0, nullptr, nullptr, fmt, a);
  va_end(a);
}

void DebugPrintf2(int code, const char* func, const char* fmt, ...) {
  if (Skipped(code)) return;
  va_list a;
  va_start(a, fmt);
  // The function name is used as given, not shortened.
  LogShaped(code, 0, "( %s )    %s", func, fmt, a);
  va_end(a);
}

void DebugInfo(const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_INFO, 0, nullptr, nullptr, fmt, a);
  va_end(a);
}

void DebugInfoAlt(const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  ShortName s(func);
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_INFO, 0, "%s > %s", s.get(), fmt, a);
  va_end(a);
}

// Tells whether the time has come and, if so, sets the next one from now, so missed periods are
// not made up. With *next 0 and interval 5 at time 12 it gives 1 and sets 17. A null pointer is
// never due.
static char IsDue(double* next, double interval) {
  if (!next || eng_main_current_time < *next) return 0;
  *next = interval + eng_main_current_time;
  return 1;
}

char DebugInfoPeriodically(double* next, double interval, const char* fmt, ...) {
  if (!IsDue(next, interval)) return 0;
  // Still answers 1 when the level drops the message, so callers can hang other periodic work on
  // the result.
  if (Skipped(DEBUG_MSG_INFO)) return 1;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_INFO, 0, nullptr, nullptr, fmt, a);
  va_end(a);
  return 1;
}

// Joins tag and message with a bare colon: Net and Up give "Net:Up". The callers have already
// checked the tag.
static void GameInfoV(const char* tag, const char* fmt, va_list args) {
  LogLock lock(ed_outer_mutex);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, args);
  snprintf(ed_full_str, sizeof(ed_full_str), "%s:%s", tag, ed_format_str);
  DebugDoFormattedString(ed_full_str, DEBUG_MSG_INFO, 0);
}

void DebugGameInfo(const char* tag, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  // A null or overlong tag drops the message without a report.
  if (!tag || strlen(tag) >= 510) return;
  va_list a;
  va_start(a, fmt);
  GameInfoV(tag, fmt, a);
  va_end(a);
}

void DebugGameFuncInfo(const char* tag, const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  if (!tag || !func) return;
  ShortName s(func);
  // The limit covers the tag and the shortened name together, since both precede the message.
  if (strlen(tag) + strlen(s.get()) >= 506) return;
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  snprintf(ed_full_str, sizeof(ed_full_str), "%s: %s > %s", tag, s.get(), ed_format_str);
  DebugDoFormattedString(ed_full_str, DEBUG_MSG_INFO, 0);
}

char DebugGameInfoPeriodically(const char* tag, double* next, double interval, const char* fmt, ...) {
  // Checked before IsDue, so a bad tag does not use up the period.
  if (!tag || strlen(tag) >= 510) return 0;
  if (!IsDue(next, interval)) return 0;
  if (Skipped(DEBUG_MSG_INFO)) return 1;
  va_list a;
  va_start(a, fmt);
  GameInfoV(tag, fmt, a);
  va_end(a);
  return 1;
}

void DebugNote(DebugNoteType note, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_NOTE)) return;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_NOTE, note, nullptr, nullptr, fmt, a);
  va_end(a);
}

void DebugNoteAlt(DebugNoteType note, const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_NOTE)) return;
  ShortName s(func);
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_NOTE, note, "%s > %s", s.get(), fmt, a);
  va_end(a);
}

void DebugGameNote(DebugNoteType note, const char* tag, const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_NOTE)) return;
  ShortName s(func);
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  // Leaves out whichever of tag and function is null, so no "(null)" appears in the line.
  if (tag && func) {
    snprintf(ed_full_str, sizeof(ed_full_str), "%s: %s > %s", tag, s.get(), ed_format_str);
  } else if (func) {
    snprintf(ed_full_str, sizeof(ed_full_str), "%s > %s", s.get(), ed_format_str);
  } else if (tag) {
    snprintf(ed_full_str, sizeof(ed_full_str), "%s: %s", tag, ed_format_str);
  } else {
    snprintf(ed_full_str, sizeof(ed_full_str), "%s", ed_format_str);
  }
  DebugDoFormattedString(ed_full_str, DEBUG_MSG_NOTE, note);
}

char DebugNotePeriodically(DebugNoteType note, double* next, double interval, const char* fmt, ...) {
  if (!IsDue(next, interval)) return 0;
  if (Skipped(DEBUG_MSG_NOTE)) return 1;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_NOTE, note, nullptr, nullptr, fmt, a);
  va_end(a);
  return 1;
}

void DebugDbgNotice(int n, const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_NOTE)) return;
  ShortName s(func);
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  snprintf(ed_full_str, sizeof(ed_full_str), "%s > Dbg> *** %s ***", s.get(), ed_format_str);
  // n of 0 or less logs the line once, otherwise five times n: n = 2 gives ten lines.
  const int times = n <= 0 ? 1 : 5 * n;
  for (int i = 0; i < times; i++) DebugDoFormattedString(ed_full_str, DEBUG_MSG_NOTE, 3);
}

void DebugPlainText(const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_PLAIN)) return;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_PLAIN, 0, nullptr, nullptr, fmt, a);
  va_end(a);
}

void DebugWarning(const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_WARNING)) return;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_WARNING, 0, "( %s )    %s", func, fmt, a);
  va_end(a);
}

static void ErrorV(const char* func, const char* fmt, va_list args) {
  if (Skipped(DEBUG_MSG_ERROR)) return;
  // Turns back errors raised by the file functions during a write before they take the outer lock
  // or touch its buffers.
  if (ed_writing_messages) return;
  ShortName s(func);
  LogShaped(DEBUG_MSG_ERROR, 0, "( %s )    %s", s.get(), fmt, args);
}

// Same behaviour as DebugErrorAlt: both go through ErrorV and shorten the function name.
void DebugError(const char* func, const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  ErrorV(func, fmt, a);
  va_end(a);
}

void DebugErrorAlt(const char* func, const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  ErrorV(func, fmt, a);
  va_end(a);
}

void DebugErrorSingle(const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_ERROR)) return;
  if (ed_writing_messages) return;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_ERROR, 0, nullptr, nullptr, fmt, a);
  va_end(a);
}

void DebugGameError(const char* tag, const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_ERROR)) return;
  if (!tag || ed_writing_messages) return;
  ShortName s(func);
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  snprintf(ed_full_str, sizeof(ed_full_str), "%s: %s > %s", tag, s.get(), ed_format_str);
  DebugDoFormattedString(ed_full_str, DEBUG_MSG_ERROR, 0);
}

void DebugStandardError(const char* func, DebugStandardErrorNumber code) {
  DebugError(func, "%s", DebugGetStringFromErrorNumber(code));
}

// Gives the condition back as 1 or 0, so it can stand inside an if. The answer stays 0 when the
// level hides the message.
char DebugCheckOk(char condition, const char* func, const char* fmt, ...) {
  if (condition) return 1;
  if (Skipped(DEBUG_MSG_ERROR)) return 0;
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_ERROR, 0, "( %s )    %s", func, fmt, a);
  va_end(a);
  return 0;
}

char DebugCheckOkAlt(char condition, const char* func, const char* fmt, ...) {
  if (condition) return 1;
  if (Skipped(DEBUG_MSG_ERROR)) return 0;
  ShortName s(func);
  va_list a;
  va_start(a, fmt);
  LogShaped(DEBUG_MSG_ERROR, 0, "( %s )    %s", s.get(), fmt, a);
  va_end(a);
  return 0;
}

// Logs the reason, then ends the program. The line is logged under the outer lock, and the text
// for the exit is built there too, while ed_full_str still holds it.
static void AssertFailed(const char* name, const char* fmt, va_list args) {
  DebugPlainText(" ");
  DebugPlainText("EXITING DUE TO FOLLOWING ERROR:");
  DebugPlainText(" ");
  {
    LogLock lock(ed_outer_mutex);
    FormatV(ed_format_str, sizeof(ed_format_str), fmt, args);
    snprintf(ed_full_str, sizeof(ed_full_str), "( %s )    %s", Safe(name), ed_format_str);
    DebugDoFormattedString(ed_full_str, DEBUG_MSG_ERROR, 0);
    snprintf(ed_temp3_str, sizeof(ed_temp3_str), "Reason:\n\n%s", ed_full_str);
  }
  // Called after the lock's block has ended, so messages logged on the way out can take the outer
  // lock.
  EngMainForceExitOfMainProgramNow("INTERNAL PROGRAM ERROR", ed_temp3_str);
  EngMainCallExit(-1);
}

void DebugAssert(char condition, const char* func, const char* fmt, ...) {
  // Only the first failure acts; a further one met during the exit returns at once instead of
  // starting it again. DebugAssertAlt keeps a flag of its own.
  static char done = 0;
  if (condition || done) return;
  done = 1;
  va_list a;
  va_start(a, fmt);
  AssertFailed(func, fmt, a);
  va_end(a);
}

void DebugAssertAlt(char condition, const char* func, const char* fmt, ...) {
  static char done = 0;
  if (condition || done) return;
  done = 1;
  ShortName s(func);
  va_list a;
  va_start(a, fmt);
  AssertFailed(s.get(), fmt, a);
  va_end(a);
}

// 0 as well when no handlers are set or they lack is_active.
static char ProgramActive() {
  const EngMainProgramHandlers* h = EngMainGetProgramHandlers();
  return h && h->is_active && h->is_active();
}

static void PopupV(int code, const char* name, const char* fmt, va_list args) {
  // Without an active program the message is dropped entirely: not logged, not shown, and with the
  // exit code no exit follows.
  if (!ProgramActive()) return;
  char line[DEBUG_FORMAT_SIZE];
  {
    LogLock lock(ed_outer_mutex);
    FormatV(ed_format_str, sizeof(ed_format_str), fmt, args);
    if (name && name[0]) {
      snprintf(line, sizeof(line), "( %s )     %s", name, ed_format_str);
    } else {
      snprintf(line, sizeof(line), "%s", ed_format_str);
    }
  }
  // Runs after the outer lock is released, from a local buffer, because the popup handlers or the
  // exit are called from inside.
  DebugDoFormattedString(line, code, 0);
}

void DebugPopup(const char* func, const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  PopupV(DEBUG_MSG_POPUP, func, fmt, a);
  va_end(a);
}

// The exit code makes DebugDoString end the program after logging, provided that the program is
// active.
void DebugExitPopup(const char* func, const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  PopupV(DEBUG_MSG_EXIT, func, fmt, a);
  va_end(a);
}

void DebugExitPopupAlt(const char* func, const char* fmt, ...) {
  ShortName s(func);
  va_list a;
  va_start(a, fmt);
  // A null function must stay null here, since get() would turn it into "(null)" and PopupV would
  // print that as a name.
  PopupV(DEBUG_MSG_EXIT, func ? s.get() : nullptr, fmt, a);
  va_end(a);
}

// Platform method messages: "|-[Class method:]|message" becomes
// "Class::method > message".
static void CocoaV(int code, const char* fmt, va_list args) {
  char text[DEBUG_FORMAT_SIZE];
  {
    LogLock lock(ed_outer_mutex);
    FormatV(text, sizeof(text), fmt, args);
    // A sign before the bracket is optional. Text of another form, or without a second bar, is
    // logged unchanged at the end.
    if (text[0] == '|' && (text[1] == '+' || text[1] == '-' || text[1] == '[')) {
      const char* start = text + 1;
      if (*start == '+' || *start == '-') start++;
      const char* bar = strchr(start, '|');
      if (bar) {
        char name[DEBUG_FORMAT_SIZE];
        size_t n = static_cast<size_t>(bar - start);
        // name has the size of text and the copied part lies within text, so it fits with its
        // terminator.
        memcpy(name, start, n);
        name[n] = 0;
        char* nm = name;
        // Strips the brackets only as a pair. "|-[Game load:]|Done" gives the name "Game load:"
        // here and "Game::load > Done" in the end.
        if (nm[0] == '[' && n >= 2 && nm[n - 1] == ']') {
          nm[n - 1] = 0;
          nm++;
        }
        const char* message = bar + 1;
        char* blank = strchr(nm, ' ');
        if (blank) {
          *blank = 0;
          char* method = blank + 1;
          char* colon = strchr(method, ':');
          // Cuts at the first colon, so a method with several arguments keeps only the first part
          // of its name: "move:to:" becomes "move".
          if (colon) *colon = 0;
          snprintf(ed_full_str, sizeof(ed_full_str), "%s::%s > %s", nm, method, message);
        } else {
          snprintf(ed_full_str, sizeof(ed_full_str), "%s > %s", nm, message);
        }
        DebugDoFormattedString(ed_full_str, code, 0);
        return;
      }
    }
  }
  DebugDoFormattedString(text, code, 0);
}

void DbgInfoForCocoa(const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  va_list a;
  va_start(a, fmt);
  CocoaV(DEBUG_MSG_INFO, fmt, a);
  va_end(a);
}

void DbgErrorForCocoa(const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_ERROR)) return;
  va_list a;
  va_start(a, fmt);
  CocoaV(DEBUG_MSG_ERROR, fmt, a);
  va_end(a);
}

// Goes to standard error only; the ring, the file and the callback do not see it.
void DebugInfoQuick(const char* tag, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  if (tag) {
    fprintf(stderr, "%s > %s\n", tag, ed_format_str);
  } else {
    fprintf(stderr, "%s\n", ed_format_str);
  }
}

void DebugInfoQuickAlt(const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  ShortName s(func);
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  fprintf(stderr, "%s > %s\n", s.get(), ed_format_str);
}

char DebugInfoQuickPeriodically(double* next, double interval, const char* fmt, ...) {
  if (!IsDue(next, interval)) return 0;
  if (Skipped(DEBUG_MSG_INFO)) return 1;
  LogLock lock(ed_outer_mutex);
  va_list a;
  va_start(a, fmt);
  FormatV(ed_format_str, sizeof(ed_format_str), fmt, a);
  va_end(a);
  fprintf(stderr, "%s\n", ed_format_str);
  return 1;
}

void DebugErrorQuickAlt(const char* func, const char* fmt, ...) {
  if (Skipped(DEBUG_MSG_ERROR)) return;
  if (ed_writing_messages) return;
  // Uses a buffer of its own and takes no lock, unlike the other Quick functions.
  char buffer[DEBUG_FORMAT_SIZE];
  va_list a;
  va_start(a, fmt);
  FormatV(buffer, sizeof(buffer), fmt, a);
  va_end(a);
  ShortName s(func);
  fprintf(stderr, "( %s )    %s\n", s.get(), buffer);
}

// Memory use of the process in megabytes, or a negative value.
static float ProgramMemoryMB() {
  float megabytes = 0.0f;
  // A failed reading gives -1, which the callers take as a sign to do nothing.
  return EngMiscGetProgramsMemoryUsageMB(&megabytes) ? megabytes : -1.0f;
}

void DebugDisplayMemoryUsage(const char* a, const char* b) {
  if (Skipped(DEBUG_MSG_INFO)) return;
  float use = ProgramMemoryMB();
  if (use < 0) return;
  // The first reading becomes the base when none was set, so the first line shows +0.000%.
  if (ed_memory_base == 0.0f) ed_memory_base = use;
  char change[11];
  if (use < ed_memory_base) {
    // Change against the base in percent: with a base of 200 MB, 150 gives "-25.000%" and 250
    // gives "+25.000%".
    snprintf(change, sizeof(change), "-%.3f%%", 100.0f - use * 100.0f / ed_memory_base);
  } else {
    snprintf(change, sizeof(change), "+%.3f%%", use * 100.0f / ed_memory_base - 100.0f);
  }
  char line[DEBUG_FORMAT_SIZE];
  if (a && b) {
    snprintf(line, sizeof(line), "[ Mem: %.3f (%s)  ] (%s - %s)", use, change, a, b);
  } else if (a) {
    snprintf(line, sizeof(line), "[ Mem: %.3f (%s) ] (%s)", use, change, a);
  } else {
    snprintf(line, sizeof(line), "[ Mem: %.3f (%s) ]", use, change);
  }
  DebugDoFormattedString(line, DEBUG_MSG_INFO, 0);
}

char DebugDisplayMemoryUsagePeriodically(double* next, double interval, const char* a, const char* b) {
  if (!IsDue(next, interval)) return 0;
  DebugDisplayMemoryUsage(a, b);
  return 1;
}

void DebugSetCurrentMemoryAsBase(const char* tag) {
  float use = ProgramMemoryMB();
  if (use < 0) return;
  ed_memory_base = use;
  // A null tag sets the base without logging a line.
  if (tag) {
    char line[DEBUG_FORMAT_SIZE];
    snprintf(line, sizeof(line), "[ Memory base: %.2f ] (%s)", use, tag);
    DebugDoFormattedString(line, DEBUG_MSG_INFO, 0);
  }
}

int DebugGetNumMessages() { return ed_num_messages; }

// The pointer leads into the ring and no lock is held, so it is good for a short look only: once
// the ring is halved, the same slot holds another message.
DebugMessage* DebugGetMessage(int n) {
  if (n < 0 || n >= ed_num_messages) return nullptr;
  return &ed_messages[n];
}

void DebugSetMessageText(int n, const char* fmt, ...) {
  // Checked against the ring's size, not the number of messages in use.
  if (n < 0 || n >= DEBUG_MAX_MESSAGES) return;
  {
    LogLock lock(ed_mutex);
    va_list a;
    va_start(a, fmt);
    FormatV(ed_messages[n].text, sizeof(ed_messages[n].text), fmt, a);
    va_end(a);
    ed_messages[n].code = DEBUG_MSG_PLAIN;
  }
  // Called after ed_mutex is released, because DebugInfo takes the outer lock first and ed_mutex
  // inside it.
  if (n >= ed_num_messages) DebugInfo(" ");
}

void DebugClearLog(char) {
  LogLock lock(ed_mutex);
  // Resets only the count; the log file keeps its lines.
  ed_num_messages = 0;
}

void DebugResetLogFile(char) {
  // Empty messages are not stored, so this only moves standard error on by 50 blank lines. It runs
  // before ed_mutex is taken, to keep the lock order.
  for (int i = 0; i < 50; i++) DebugPlainText("%s", "");
  LogLock lock(ed_mutex);
  ed_num_messages = 0;
  // Makes the next message delete the file and begin a new one.
  ed_first_time_file_open = 0;
}

// The previous run's file becomes "<name>.old<extension>" (replacing an
// older one), so the log of a run that crashed is still there when the
// player starts again to report it.
static void KeepPreviousRunsLog() {
  if (!EngFileExists(ed_log_filename, 0)) return;
  std::string old_name = ed_log_filename;
  const size_t slash = old_name.find_last_of('/');
  const size_t dot = old_name.find_last_of('.');
  // A dot counts only after the last slash: "ErrorLog.txt" becomes "ErrorLog.old.txt", while
  // "logs.d/Error" has no extension and becomes "logs.d/Error.old".
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const size_t at = has_extension ? dot : old_name.size();
  old_name.insert(at, ".old");
  // If the old file cannot be renamed it is deleted, so this run does not mix its lines with the
  // previous run's.
  if (rename(ed_log_filename, old_name.c_str()) != 0) EngFileDeleteIfExists(ed_log_filename, 0);
}

// Answers 0 only for a name of 256 characters or more; a null or empty name selects the default
// and counts as success.
char DebugSetLogFilename(const char* name, char delete_existing) {
  char answer = 1;
  if (!name || !name[0]) {
    snprintf(ed_log_filename, sizeof(ed_log_filename), "ErrorLog.txt");
  } else if (strlen(name) >= sizeof(ed_log_filename)) {
    // The default is put in place before the error is reported, since that report goes to the log
    // file itself.
    snprintf(ed_log_filename, sizeof(ed_log_filename), "ErrorLog.txt");
    DebugErrorAlt(__PRETTY_FUNCTION__, "Filename too long");
    answer = 0;
  } else {
    snprintf(ed_log_filename, sizeof(ed_log_filename), "%s", name);
    ed_log_filename_set = 1;
  }
  // Works only until this run has opened its log; after that the file is this run's own and stays
  // where it is.
  if (delete_existing && !ed_first_time_file_open) KeepPreviousRunsLog();
  return answer;
}

const char* DebugGetLogFilename() { return ed_log_filename; }

// Affects the file alone; the ring, the callback and standard error go on.
void DebugSetLogFileOff(char off) { ed_file_off = off ? 1 : 0; }

// Holding lets messages be logged before the file's name is settled. Ending the hold writes the
// collected text as one block, or discards it when the file is switched off.
void DebugHoldLogFile(char hold) {
  LogLock lock(ed_mutex);
  ed_hold = hold ? 1 : 0;
  if (ed_hold || ed_held.empty()) return;
  if (!ed_file_off) {
    // Set for the same reason as in DebugAppendLastMessageToFile: errors from the file functions
    // must not come back into the log.
    ed_writing_messages = 1;
    if (!ed_first_time_file_open) EngFileDeleteIfExists(ed_log_filename, 0);
    {
      LogLock file_lock(ed_file_mutex);
      DebugWriteLineToFile(ed_held.data(), ed_held.size());
    }
    ed_writing_messages = 0;
  }
  ed_held.clear();
  // clear() alone would keep the memory, which can be over 256 KB.
  ed_held.shrink_to_fit();
}

// Discards what was collected but does not end the hold; later lines are still gathered.
void DebugDropHeldLog() {
  LogLock lock(ed_mutex);
  ed_held.clear();
  ed_held.shrink_to_fit();
}

// Makes the first write append, and keeps the earlier file from being deleted or renamed. Call it
// before the first message.
void DebugAppendToExistingLogFile() { ed_first_time_file_open = 1; }

void DebugAddTimeToLogs(char on) { ed_add_time_to_logs = on ? 1 : 0; }

// Null switches the callback off.
void DebugSetExtraMessageLogCallback(DebugExtraMessageLogCB func) { ed_message_log_cb = func; }

// Finds the name in a full signature by starting afresh at each blank and stopping at the first
// other character, usually the opening parenthesis: "void Game::Load(int)" gives "Game::Load". The
// result is either a new string to release with free, or the input pointer itself, so compare the
// two before freeing, as ShortName does.
char* DebugGetShortFuncName(const char* text) {
  if (!text) return nullptr;
  if (!text[0]) return const_cast<char*>(text);
  size_t len = strlen(text);
  char* collected = static_cast<char*>(malloc(len + 1));
  if (!collected) return const_cast<char*>(text);
  size_t n = 0;
  for (size_t i = 0; i < len; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      n = 0;
    } else if (isalnum(c) || c == '*' || c == ':' || c == '_' || c == '~') {
      collected[n++] = static_cast<char>(c);
    } else {
      collected[n] = 0;
      return collected;
    }
  }
  // No ending character was found, so the text is already a bare name and the input is returned.
  free(collected);
  return const_cast<char*>(text);
}

// Returns fixed texts that must not be freed; an unknown code gives "?", never null.
const char* DebugGetStringFromErrorNumber(DebugStandardErrorNumber code) {
  switch (code) {
    case ALEX: return "Already exists.";
    case ALSU: return "Already setup.";
    case BAPA: return "Bad parameters.";
    case CACN: return "Cannot call now.";
    case DNEX: return "Does not exist.";
    case EXOC: return "An exception occurred.";
    case FILL: return "Function not present.";
    case IER2: return "Internal error 2.";
    case IERR: return "Internal error.";
    case LODF: return "Load failed.";
    case NAVL: return "Not available.";
    case NIMP: return "Not implemented.";
    case NLOD: return "Not loaded.";
    case NOGM: return "No game.";
    case NSTP: return "Not setup.";
    case NVAL: return "Not valid.";
    case NVER: return "Not verified.";
    case OMEM: return "Out of memory.";
    case OPFA: return "Operation failed.";
    case STEX: return "Still exists.";
    case UNKN: return "(Unknown)";
    case UPDT: return "Needs updating.";
    default: return "?";
  }
}
