// The results of ranked games on their way to the web service: every result
// a player's game submits waits here until the service has taken it (an
// answer starting with 'Y') or refused it for good (an answer starting with
// 'X', but "X NODB": the service could not reach its database, a server
// problem like any other). Anything else - no connection, a time-out, an
// HTTP error, an empty answer, "X NODB" - is tried again after 5 s, then 10,
// 20 and so on, at most 10 minutes apart, for as long as the program runs. The results not yet taken
// are kept in the file "PendingResults.json" in the data folder (replaced
// whole at each change), so that a program ended or killed before the service
// took them sends them again at its next start.
//
// A result is the submission's JSON object without the session: the session
// of its account is looked up at each attempt and never stored. The request
// itself runs on a worker thread, one at a time; everything else runs on the
// main thread, driven by MpResultOutboxTick and the engine clock.
#pragma once

#include <string>
#include <vector>

#include "EngTypes.h"
#include "JsonElements.h"

#define MP_RESULT_OUTBOX_FILE "PendingResults.json"

enum {
  MP_RESULT_GID_LENGTH = 32,  // lowercase hexadecimal characters
  MP_RESULT_OUTBOX_MAX = 64,  // results kept; a new one beyond drops the oldest
};

// A result waiting for the service.
struct MpPendingResult {
  std::string account;  // the submitting account's user name
  std::string gid;      // the lobby's id of the game: one id, one game
  // The members of the submission, without the session, "gid" among them.
  // Files of earlier versions also hold "gn", a game's number under a room's
  // id: 1 is that game itself; a later game of a room is not ranked any
  // more, and such a result is left out when the file is read (logged).
  json::Object result;
  // Not kept in the file.
  EngUInt32 ticket = 0;  // the submitter's handle on the answer (0: none)
  int failures = 0;      // attempts since the last start that did not reach an answer
  double next_attempt = 0;
};

// What became of a queued result.
enum MpResultOutcome { MP_RESULT_PENDING = 0, MP_RESULT_TAKEN = 1, MP_RESULT_REFUSED = -1 };

// True for 32 lowercase hexadecimal characters.
char MpResultIsGameIdValid(const char* gid);

// The file's text: its results in order, each checked (a damaged one is left
// out with the reason logged). 0 with the reason logged when the text is not
// a file of results at all.
char MpResultOutboxParse(const char* text, size_t length, std::vector<MpPendingResult>* out);
// The file's text for the results.
std::string MpResultOutboxText(const std::vector<MpPendingResult>& results);

// Program start: the results the last run left are read and sent at the next
// tick. A file that cannot be read is set aside (".damaged") and logged. A
// second call while started does nothing.
void MpResultOutboxStart();
// Program end: a request still running is left to finish on its own; what it
// carried stays in the file.
void MpResultOutboxStop();
// Queues a result of the account's and writes the file; the ticket of its
// answer, or 0 (logged) when it could not be queued.
EngUInt32 MpResultOutboxAdd(const char* account, const char* gid, const json::Object& result);
// Main thread, each frame: takes a finished request's answer, starts the next
// due request, and asks the main loop for a tick when one is due.
void MpResultOutboxTick();
// The answer to a ticket once there is one (the answer's text in *answer);
// an outcome is handed over once.
MpResultOutcome MpResultOutboxTakeOutcome(EngUInt32 ticket, std::string* answer);

// For the tests and tools.
size_t MpResultOutboxCount();
char MpResultOutboxIsSending();
// The earliest next attempt's engine time (0 without a result).
double MpResultOutboxNextAttemptTime();
// The request's time-out in seconds (15 by default).
void MpResultOutboxSetTimeOut(int seconds);
// Ticks until no result is left or the real seconds have passed (a tool
// ending, with the engine clock kept current); true when none is left.
char MpResultOutboxFlush(double seconds);
