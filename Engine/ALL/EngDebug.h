// The debug log: a ring of the latest 200 messages, the log file and standard
// error, the fatal paths (exit messages and failed assertions), the warning
// popup and the standard errors. Any thread may log.
//
// Most functions take the caller's signature text (pass __PRETTY_FUNCTION__);
// the error forms shorten it to the qualified name.
#pragma once

#include "EngTypes.h"

enum DebugMsgCode {
  DEBUG_MSG_WARNING = 0,
  DEBUG_MSG_ERROR = 1,
  DEBUG_MSG_EXIT = 2,
  DEBUG_MSG_POPUP = 3,
  DEBUG_MSG_INFO = 4,
  DEBUG_MSG_NOTE = 5,
  DEBUG_MSG_PLAIN = 6,
};
typedef int DebugNoteType;

// Standard errors: four letters packed big-endian.
typedef EngUInt32 DebugStandardErrorNumber;
enum : EngUInt32 {
  ALEX = EngFourCharID("ALEX"),
  ALSU = EngFourCharID("ALSU"),
  BAPA = EngFourCharID("BAPA"),
  CACN = EngFourCharID("CACN"),
  DNEX = EngFourCharID("DNEX"),
  EXOC = EngFourCharID("EXOC"),
  FILL = EngFourCharID("FILL"),
  IER2 = EngFourCharID("IER2"),
  IERR = EngFourCharID("IERR"),
  LODF = EngFourCharID("LODF"),
  NAVL = EngFourCharID("NAVL"),
  NIMP = EngFourCharID("NIMP"),
  NLOD = EngFourCharID("NLOD"),
  NOGM = EngFourCharID("NOGM"),
  NSTP = EngFourCharID("NSTP"),
  NVAL = EngFourCharID("NVAL"),
  NVER = EngFourCharID("NVER"),
  OMEM = EngFourCharID("OMEM"),
  OPFA = EngFourCharID("OPFA"),
  STEX = EngFourCharID("STEX"),
  UNKN = EngFourCharID("UNKN"),
  UPDT = EngFourCharID("UPDT"),
};

enum {
  DEBUG_MAX_MESSAGES = 200,
  DEBUG_MESSAGE_TEXT_SIZE = 544,
  DEBUG_FORMAT_SIZE = 512,
};

// One entry of the ring.
struct DebugMessage {
  char text[DEBUG_MESSAGE_TEXT_SIZE];
  EngInt32 code;
  EngInt32 note_type;
  double time;
};

#if defined(__GNUC__)
#define ENG_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ENG_PRINTF(f, a)
#endif

void DebugPrintf(int code, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugPrintf2(int code, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugInfo(const char* fmt, ...) ENG_PRINTF(1, 2);
void DebugInfoAlt(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
char DebugInfoPeriodically(double* next, double interval, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugGameInfo(const char* tag, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugGameFuncInfo(const char* tag, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
char DebugGameInfoPeriodically(const char* tag, double* next, double interval, const char* fmt, ...)
    ENG_PRINTF(4, 5);
void DebugNote(DebugNoteType note, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugNoteAlt(DebugNoteType note, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugGameNote(DebugNoteType note, const char* tag, const char* func, const char* fmt, ...)
    ENG_PRINTF(4, 5);
char DebugNotePeriodically(DebugNoteType note, double* next, double interval, const char* fmt, ...)
    ENG_PRINTF(4, 5);
void DebugDbgNotice(int n, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugPlainText(const char* fmt, ...) ENG_PRINTF(1, 2);
void DebugWarning(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugError(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugErrorAlt(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugErrorSingle(const char* fmt, ...) ENG_PRINTF(1, 2);
void DebugGameError(const char* tag, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugStandardError(const char* func, DebugStandardErrorNumber code);
char DebugCheckOk(char condition, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
char DebugCheckOkAlt(char condition, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugAssert(char condition, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugAssertAlt(char condition, const char* func, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugPopup(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugExitPopup(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugExitPopupAlt(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
void DbgInfoForCocoa(const char* fmt, ...) ENG_PRINTF(1, 2);
void DbgErrorForCocoa(const char* fmt, ...) ENG_PRINTF(1, 2);
void DebugInfoQuick(const char* tag, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugInfoQuickAlt(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);
char DebugInfoQuickPeriodically(double* next, double interval, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugErrorQuickAlt(const char* func, const char* fmt, ...) ENG_PRINTF(2, 3);

// Memory reports.
void DebugDisplayMemoryUsage(const char* a, const char* b);
char DebugDisplayMemoryUsagePeriodically(double* next, double interval, const char* a, const char* b);
void DebugSetCurrentMemoryAsBase(const char* tag);

// Ring, file and settings.
int DebugGetNumMessages();
DebugMessage* DebugGetMessage(int n);  // points into the ring; null when out of range
void DebugSetMessageText(int n, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugClearLog(char unused);
void DebugResetLogFile(char unused);
// With delete_existing, while no line was written in this run, an existing
// file of the name is kept as "<name>.old<extension>" (replacing an older one).
char DebugSetLogFilename(const char* name, char delete_existing);
// With off set no file is written (messages still reach the ring and
// standard error): for a run that must leave another run's log alone.
void DebugSetLogFileOff(char off);
// With hold set the lines meant for the file are kept in memory instead (up
// to 256 KB), for a start that may yet end without leaving anything behind;
// clearing it writes them to the file (unless it is off) and writing goes on.
void DebugHoldLogFile(char hold);
// Drops the lines held so far: they never reach a file.
void DebugDropHeldLog();
const char* DebugGetLogFilename();
void DebugAppendToExistingLogFile();
void DebugAddTimeToLogs(char on);

// Which messages reach the log. The level is checked before a message is
// formatted, so a skipped line costs nothing but the check.
enum DebugLevel {
  DEBUG_LEVEL_ALL = 0,       // every message (the start value)
  DEBUG_LEVEL_WARNINGS = 1,  // warnings, errors, exits and popups; no info, notes or plain text
  DEBUG_LEVEL_SILENT = 2,    // exits and popups only (fuzzing, where damaged input is logged by the thousand)
};
void DebugSetLevel(int level);
int DebugGetLevel();
typedef void (*DebugExtraMessageLogCB)(const char* text);
void DebugSetExtraMessageLogCallback(DebugExtraMessageLogCB func);

// The qualified name of a signature text; a new string (free with free())
// unless the answer is the input itself.
char* DebugGetShortFuncName(const char* text);
const char* DebugGetStringFromErrorNumber(DebugStandardErrorNumber code);
