/*
 * Holds the results of finished games in a queue, mirrored in a file, until the service takes or
 * refuses them. A new result is checked, queued and saved; the tick then packs the first one that
 * is due and hands it to a worker thread, one request at a time. A later tick judges the answer
 * and either removes the result and saves the file, or sets a time for another try. The worker
 * touches only its own Attempt, so the queue needs no lock as long as the outbox functions are
 * called from one thread. The tick does nothing before the start, which adding a result also
 * performs. Outcomes wait in memory under their tickets until they are asked for.
 */
#include "MpResultOutbox.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

#include "AccountSession.h"
#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngThread.h"
#include "EngZlibUtils.h"
#include "Mp.h"
#include "PrefFolder.h"

namespace {

const char kSubmitGamePath[] = "cgi-bin/network/SubmitGameIG.cgi";
const EngUInt32 kReplySize = 128;
const int kDefaultTimeOut = 15;
const double kFirstRetrySeconds = 5.0;
const double kLongestRetrySeconds = 600.0;
// Bounds both the file and the text given to the parser; a larger file is not read at all but set
// aside as damaged.
const EngUInt32 kMaxFileSize = 256 * 1024;
const int kFileVersion = 1;
// While a request runs the main loop looks in this often.
const double kPollSeconds = 0.1;

// One request on the worker: what it sends and what came back. The worker and
// the outbox each hold it; whichever lets go last frees it.
struct Attempt {
  std::string url;
  std::string body;
  int time_out = kDefaultTimeOut;
  // Tells a failed request from one that came back with an empty answer. The outbox reads it only
  // once the worker has stopped.
  bool connected = false;
  std::string text;
};

// Runs on the worker thread. The data is a shared pointer on the heap that belongs to this
// function; it is deleted last because the Attempt may be freed with it when the outbox has
// already let go.
void RunAttempt(void* data) {
  std::shared_ptr<Attempt>* held = static_cast<std::shared_ptr<Attempt>*>(data);
  Attempt& a = **held;
  CurlInterface request("PMG_SubmitGame");
  if (request.DownloadFromUrlUsingPost(a.url.c_str(), nullptr, kReplySize, a.body.data(),
                                       static_cast<EngUInt32>(a.body.size()), 1, a.time_out, nullptr)) {
    a.connected = true;
    const char* reply = request.GetDownloadedData();
    const EngUInt32 size = request.GetDownloadedDataSize();
    // The length is bounded by the received size, so a reply without a closing zero is not read
    // past its end.
    if (reply && size) a.text.assign(reply, strnlen(reply, size));
  }
  delete held;
}

// The state of the whole outbox. The thread, the attempt and the two sending names are set
// together when a request starts, and the names mean something only while an attempt is held.
struct Outbox {
  bool started = false;
  std::string path;
  std::vector<MpPendingResult> results;
  std::map<EngUInt32, std::pair<MpResultOutcome, std::string>> outcomes;
  // Starts at 1 because 0 is what a failed add returns. Stopping does not reset it, so a ticket
  // from before a restart is not handed out again at once.
  EngUInt32 next_ticket = 1;
  int time_out = kDefaultTimeOut;
  // The request under way: its result's position is found again by gid and
  // account.
  EngWaitThread* thread = nullptr;
  std::shared_ptr<Attempt> attempt;
  std::string sending_gid, sending_account;
};

Outbox& Box() {
  static Outbox box;
  return box;
}

// Capital letters are refused, so one id has one spelling and plain string comparison is enough to
// match games.
bool IsHex32(const std::string& s) {
  if (s.size() != MP_RESULT_GID_LENGTH) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A string member of the object, or null.
const std::string* StringMember(const json::Object& o, const char* name) {
  json::Object::const_iterator it = o.Find(name);
  if (it == o.End() || it->element.GetKind() != json::UnknownElement::kString) return nullptr;
  return &static_cast<const json::String&>(it->element).Value();
}

bool NumberMember(const json::Object& o, const char* name, double* value) {
  json::Object::const_iterator it = o.Find(name);
  if (it == o.End() || it->element.GetKind() != json::UnknownElement::kNumber) return false;
  *value = static_cast<const json::Number&>(it->element);
  return true;
}

// The game's number under the lobby's id that an earlier version kept
// ("gn"; 1 when the result has none, as now), or 0 when it is not a whole
// number of at least 1.
int GameNumber(const json::Object& result) {
  double gn = 1;
  if (result.Find("gn") != result.End() && !NumberMember(result, "gn", &gn)) return 0;
  // The range is tested before the cast, which keeps the cast within an int; a value such as 1.5
  // then fails because it differs from 1.
  if (gn < 1 || gn > 1e6 || gn != static_cast<int>(gn)) return 0;
  return static_cast<int>(gn);
}

// The account is part of the identity, so two accounts can each have a result waiting for the same
// game.
bool SameGame(const MpPendingResult& a, const MpPendingResult& b) { return a.gid == b.gid && a.account == b.account; }

// The service's answer for a server that cannot reach its database: a
// server problem, tried again, not a refusal.
bool IsServerProblem(const std::string& answer) { return answer.compare(0, 6, "X NODB") == 0; }

// The characters are taken as unsigned so that bytes from 0x80 up, as in UTF-8 names, pass; as
// signed values they would fall below 0x20.
bool PrintableName(const std::string& s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Why a stored result cannot be sent as it is, or null when it can.
const char* ResultProblem(const MpPendingResult& r) {
  if (!PrintableName(r.account, 63)) return "account";
  if (!IsHex32(r.gid)) return "gid";
  const std::string* gid = StringMember(r.result, "gid");
  // The queue is searched by the outer id while the service receives the one inside the result, so
  // the two must agree.
  if (!gid || *gid != r.gid) return "result gid";
  const int gn = GameNumber(r.result);
  if (!gn) return "game number";
  if (gn > 1) return "game number: a room's later game, not ranked any more";
  const std::string* rules = StringMember(r.result, "ru");
  if (!StringMember(r.result, "pr") || !StringMember(r.result, "rn") || !rules || rules->size() != 11) return "game";
  double type = 0;
  if (!NumberMember(r.result, "gt", &type) || type < MP_GAME_TYPE_COMPETITIVE || type > 4) return "game type";
  int players = 0;
  char member[8];
  // Players are numbered from 1 without gaps and the count stops at the first missing name: u1, u2
  // and u4 count as two players. Each counted player needs both an s and a c number.
  for (int k = 1; k <= 11; k++) {
    snprintf(member, sizeof(member), "u%d", k);
    const std::string* name = StringMember(r.result, member);
    if (!name) break;
    double v = 0;
    snprintf(member, sizeof(member), "s%d", k);
    const bool score = NumberMember(r.result, member, &v);
    snprintf(member, sizeof(member), "c%d", k);
    if (!PrintableName(*name, 63) || !score || !NumberMember(r.result, member, &v)) return "player";
    players++;
  }
  if (players < 2) return "players";
  // The session is added to a copy at sending time, so a stored result must not carry one; this
  // keeps sessions out of the file.
  if (r.result.Find("tk") != r.result.End()) return "session";
  return nullptr;
}

// The delay doubles with each failure: 5 s after the first, 10 after the second, 320 after the
// seventh. The eighth would give 640 and is cut to 600. The loop stops at the limit, so a large
// count cannot make the delay overflow.
double RetryDelay(int failures) {
  double delay = kFirstRetrySeconds;
  for (int i = 1; i < failures && delay < kLongestRetrySeconds; i++) delay *= 2;
  return std::min(delay, kLongestRetrySeconds);
}

// Called after each change of the queue. An empty queue removes the file, and an empty path leaves
// the results in memory only. A failed write is logged and the queue goes on working.
void SaveFile(Outbox& box) {
  const char* func = "MpResultOutbox";
  if (box.path.empty()) return;
  if (box.results.empty()) {
    if (EngFileExists(box.path.c_str(), 0) && !EngFileDelete(box.path.c_str(), 1))
      DebugErrorAlt(func, "Could not remove <%s>.", box.path.c_str());
    return;
  }
  const std::string text = MpResultOutboxText(box.results);
  if (EngFileReplaceContents(box.path.c_str(), text.data(), static_cast<EngUInt32>(text.size())) != 0)
    DebugErrorAlt(func, "Could not write the results not yet submitted to <%s>.", box.path.c_str());
}

void LoadFile(Outbox& box) {
  const char* func = "MpResultOutboxStart";
  box.results.clear();
  const char* path = PrefFolderGetMainFolderWithFileAppended(MP_RESULT_OUTBOX_FILE);
  box.path = path ? path : "";
  if (box.path.empty() || !EngFileExists(box.path.c_str(), 0)) return;
  const EngUInt32 size = EngFileGetFileSize(box.path.c_str(), 0);
  EngUInt32 length = 0;
  // A file that is too large leaves the text null and so takes the same path as one that cannot be
  // parsed.
  char* text = size > kMaxFileSize ? nullptr : EngFileReadFileContentsToMemory(box.path.c_str(), 0, 0, &length);
  std::vector<MpPendingResult> read;
  const bool ok = text && MpResultOutboxParse(text, length, &read);
  if (text) EngFree(text, 1, func);
  if (!ok) {
    char aside[1100];
    DebugErrorAlt(func, "The results not yet submitted in <%s> cannot be read (%u bytes).", box.path.c_str(), size);
    // Moved out of the way because the next save would otherwise replace or delete it, and with it
    // results that might still be recovered.
    if (EngFileSetAside(box.path.c_str(), ".damaged", aside, sizeof(aside)))
      DebugErrorAlt(func, "Kept as <%s>.", aside);
    return;
  }
  box.results = read;
  if (!box.results.empty())
    DebugInfo("Results> %d result(s) of earlier games not yet submitted.", static_cast<int>(box.results.size()));
}

// The packed body of a result with the session of its account.
std::string PackedBody(const MpPendingResult& r) {
  const char* func = "MpResultOutbox";
  // Works on a copy, so the session does not get into the queue or its file. It is looked up for
  // each try, which lets a retry use a session obtained since the last one.
  json::Object o = r.result;
  // The service takes results only from a signed-in player of the game.
  const char* token = AccountSessionGetToken(r.account.c_str());
  o["tk"] = json::String(token ? token : "");
  char* text = EngJsonWriteObjectToString(o);
  if (!text) {
    DebugErrorAlt(func, "json::Exception <%s>", "write");
    return std::string();
  }
  const char* key = EngSettingsGetString(MP_SETTING_SUBMIT_GAME_KEY, MP_DEFAULT_SUBMIT_GAME_KEY);
  // The length includes the closing zero, so the unpacked text ends with its terminator.
  char* packed =
      EngZlibEncryptCompressAndEncodeToBase64Data(key, text, static_cast<EngUInt32>(strlen(text) + 1), 0, 0, nullptr);
  EngFree(text, 1, func);
  if (!packed) return std::string();
  std::string body = packed;
  EngFree(packed, 1, func);
  return body;
}

std::vector<MpPendingResult>::iterator FindSending(Outbox& box) {
  return std::find_if(box.results.begin(), box.results.end(), [&box](const MpPendingResult& r) {
    return r.gid == box.sending_gid && r.account == box.sending_account;
  });
}

// The answer of the finished request, judged.
void CollectAttempt(Outbox& box) {
  const char* func = "MpResultOutbox";
  // Called once the worker has ended, so the fields are no longer being written. The copy lets the
  // shared one go before the answer is judged.
  const Attempt a = *box.attempt;
  box.attempt.reset();
  std::vector<MpPendingResult>::iterator it = FindSending(box);
  if (it == box.results.end()) return;
  // Only an answer that begins with Y or X settles a result, and "X NODB" is excepted. An error
  // page beginning with "<", an empty reply or a lost connection leads to another try.
  const bool final_answer =
      a.connected && !a.text.empty() && (a.text[0] == 'Y' || a.text[0] == 'X') && !IsServerProblem(a.text);
  if (final_answer) {
    const bool taken = a.text[0] == 'Y';
    if (taken) {
      DebugInfo("Results> The result of game %s was taken: <%s>.", it->gid.c_str(), a.text.c_str());
    } else {
      DebugErrorAlt(func, "Data: <%s>", a.text.c_str());
      DebugErrorAlt(func, "The result of game %s was refused.", it->gid.c_str());
    }
    // A result without a ticket has nobody to ask for its outcome, so none is kept.
    if (it->ticket) box.outcomes[it->ticket] = {taken ? MP_RESULT_TAKEN : MP_RESULT_REFUSED, a.text};
    // The iterator is not valid after this, so the logging and the outcome come first. Saving then
    // keeps the settled result from being sent again after a restart.
    box.results.erase(it);
    SaveFile(box);
    return;
  }
  const char* why = !a.connected                ? "Could not connect to server."
                    : a.text.empty()             ? "No data received from server."
                    : IsServerProblem(a.text)    ? "The server could not reach its database."
                                                 : "Unexpected answer.";
  if (a.connected && !a.text.empty()) DebugErrorAlt(func, "Data: <%s>", a.text.c_str());
  it->failures++;
  const double delay = RetryDelay(it->failures);
  // The time is on the engine's clock, the same one the tick compares it with.
  it->next_attempt = eng_main_current_time + delay;
  DebugErrorAlt(func, "Could not submit games to server (game %s): %s Trying again in %.0f s.", it->gid.c_str(), why,
                delay);
}

// Success shows only in box.thread being set, which the tick tests. On failure the result gets a
// later time, so the tick can move on to the next one.
void StartAttempt(Outbox& box, MpPendingResult& r) {
  char url[1024];
  const std::string body = PackedBody(r);
  if (body.empty() || !DataMakeWebServiceUrl(kSubmitGamePath, url, sizeof(url))) {
    // Nothing went out: tried again later like any failure.
    r.failures++;
    r.next_attempt = eng_main_current_time + RetryDelay(r.failures);
    DebugStandardError("MpResultOutbox", IERR);
    return;
  }
  std::shared_ptr<Attempt> a = std::make_shared<Attempt>();
  a->url = url;
  a->body = body;
  a->time_out = box.time_out;
  // The worker gets a shared pointer of its own, so the Attempt outlives the outbox's hold on it
  // when the outbox stops during a request.
  EngWaitThread* thread = new EngWaitThread(RunAttempt, new std::shared_ptr<Attempt>(a), "MpResults", 0);
  if (!thread->Create(nullptr)) {
    DebugErrorAlt("MpResultOutbox", "Could not create thread");
    delete thread;
    r.failures++;
    r.next_attempt = eng_main_current_time + RetryDelay(r.failures);
    return;
  }
  box.thread = thread;
  box.attempt = a;
  box.sending_gid = r.gid;
  box.sending_account = r.account;
}

}  // namespace

// Reading stops after 40 characters, enough to see that an id is longer than the required 32
// without running through a long string.
char MpResultIsGameIdValid(const char* gid) { return gid && IsHex32(std::string(gid, strnlen(gid, 40))) ? 1 : 0; }

// A fault in the file's frame rejects it whole and leaves the output untouched. A fault in one
// result leaves out only that result, and the call still returns 1.
char MpResultOutboxParse(const char* text, size_t length, std::vector<MpPendingResult>* out) {
  const char* func = __PRETTY_FUNCTION__;
  // A zero byte inside the text would end it early for the JSON reader, which gets a C string, so
  // such a text is refused.
  if (!text || !out || length == 0 || length > kMaxFileSize || memchr(text, 0, length)) {
    DebugErrorAlt(func, "Not a file of results (%zu bytes).", length);
    return 0;
  }
  const std::string s(text, length);
  json::Object root;
  if (!EngJsonReadObjectFromString(&root, s.c_str())) {
    DebugErrorAlt(func, "Not a file of results (JSON).");
    return 0;
  }
  double version = 0;
  json::Object::const_iterator list = root.Find("results");
  if (!NumberMember(root, "version", &version) || version != kFileVersion || list == root.End() ||
      list->element.GetKind() != json::UnknownElement::kArray) {
    DebugErrorAlt(func, "Not a file of results (version %g).", version);
    return 0;
  }
  out->clear();
  const json::Array& a = list->element;
  int index = 0;
  for (json::Array::const_iterator e = a.Begin(); e != a.End(); ++e, ++index) {
    if (out->size() >= MP_RESULT_OUTBOX_MAX) {
      DebugErrorAlt(func, "Only the first %d results are read.", MP_RESULT_OUTBOX_MAX);
      break;
    }
    if (e->GetKind() != json::UnknownElement::kObject) {
      DebugErrorAlt(func, "Result %d left out: not an object.", index);
      continue;
    }
    const json::Object& o = *e;
    MpPendingResult r;
    const std::string* account = StringMember(o, "un");
    const std::string* gid = StringMember(o, "gid");
    json::Object::const_iterator result = o.Find("result");
    if (account) r.account = *account;
    if (gid) r.gid = *gid;
    if (result != o.End() && result->element.GetKind() == json::UnknownElement::kObject)
      r.result = static_cast<const json::Object&>(result->element);
    // Missing members were left empty above, so this one check also catches them.
    const char* problem = ResultProblem(r);
    if (problem) {
      DebugErrorAlt(func, "Result %d left out: bad %s.", index, problem);
      continue;
    }
    out->push_back(r);
  }
  return 1;
}

// Writes only the account, the game id and the result. Tickets, failure counts and retry times
// belong to the running program and are not kept across a restart.
std::string MpResultOutboxText(const std::vector<MpPendingResult>& results) {
  json::Object root;
  root["version"] = json::Number(kFileVersion);
  json::Array list;
  for (const MpPendingResult& r : results) {
    json::Object o;
    o["un"] = json::String(r.account);
    o["gid"] = json::String(r.gid);
    o["result"] = r.result;
    list.Insert(json::UnknownElement(std::move(o)));
  }
  root["results"] = std::move(list);
  char* text = EngJsonWriteObjectToString(root);
  if (!text) return std::string();
  std::string out = text;
  EngFree(text, 1, __PRETTY_FUNCTION__);
  return out;
}

// Repeated calls do nothing until a stop, so adding a result can call it without reading the file
// again over the queue.
void MpResultOutboxStart() {
  Outbox& box = Box();
  if (box.started) return;
  box.started = true;
  box.outcomes.clear();
  LoadFile(box);
}

// Nothing is saved here because the file already follows each change. An answer that arrived but
// was not collected by a tick is lost, and its result is sent again after the next start.
void MpResultOutboxStop() {
  Outbox& box = Box();
  if (box.thread) {
    // A request under way is not waited for: the worker ends on its own, and
    // the result it carried is still in the file.
    if (box.thread->IsRunning()) {
      box.thread->AbandonToWorker();
    } else {
      delete box.thread;
    }
    box.thread = nullptr;
  }
  box.attempt.reset();
  box.results.clear();
  box.outcomes.clear();
  box.path.clear();
  box.started = false;
  box.time_out = kDefaultTimeOut;
}

// Returns the ticket for MpResultOutboxTakeOutcome, or 0 when the result is malformed or the same
// game and account is already waiting.
EngUInt32 MpResultOutboxAdd(const char* account, const char* gid, const json::Object& result) {
  const char* func = __PRETTY_FUNCTION__;
  Outbox& box = Box();
  MpResultOutboxStart();
  MpPendingResult r;
  r.account = account ? account : "";
  r.gid = gid ? gid : "";
  r.result = result;
  const char* problem = ResultProblem(r);
  if (problem) {
    DebugErrorAlt(func, "Result not queued: bad %s.", problem);
    return 0;
  }
  for (const MpPendingResult& old : box.results) {
    if (SameGame(old, r)) {
      DebugErrorAlt(func, "The result of game %s is already waiting.", r.gid.c_str());
      return 0;
    }
  }
  if (box.results.size() >= MP_RESULT_OUTBOX_MAX) {
    std::vector<MpPendingResult>::iterator oldest = box.results.begin();
    // The result being sent is passed over, because its answer still has to find it in the queue;
    // the next oldest is dropped instead.
    if (box.attempt && oldest == FindSending(box)) ++oldest;
    DebugErrorAlt(func, "Too many results waiting: the result of game %s is dropped.", oldest->gid.c_str());
    box.results.erase(oldest);
  }
  r.ticket = box.next_ticket++;
  // Zero counts as due at once, since the tick sends whatever has a time not later than now.
  r.next_attempt = 0;
  box.results.push_back(r);
  // Saved before the first try, so the result survives if the program ends while sending.
  SaveFile(box);
  EngMainTickNeededBy(eng_main_current_time);
  return r.ticket;
}

void MpResultOutboxTick() {
  Outbox& box = Box();
  if (!box.started) return;
  if (box.thread) {
    if (box.thread->IsRunning()) {
      EngMainTickNeededBy(eng_main_current_time + kPollSeconds);
      return;
    }
    // The worker has ended, so its answer is complete. The thread is cleared before the answer is
    // judged, which leaves room for a new request in this same tick.
    delete box.thread;
    box.thread = nullptr;
    CollectAttempt(box);
  }
  const double now = eng_main_current_time;
  double next = 0;
  for (MpPendingResult& r : box.results) {
    if (r.next_attempt <= now) {
      StartAttempt(box, r);
      // With a request under way the tick ends here. If the start failed, the result has a new
      // time and the loop goes on to the others.
      if (box.thread) {
        EngMainTickNeededBy(now + kPollSeconds);
        return;
      }
    }
    // Zero means no time found yet; the earliest retry decides when the next tick is asked for.
    if (next == 0 || r.next_attempt < next) next = r.next_attempt;
  }
  if (next > 0) EngMainTickNeededBy(next);
}

// Hands out each outcome once and then forgets it. An unknown ticket, or one already asked for,
// reads as pending, so a caller should stop asking after a final outcome.
MpResultOutcome MpResultOutboxTakeOutcome(EngUInt32 ticket, std::string* answer) {
  Outbox& box = Box();
  std::map<EngUInt32, std::pair<MpResultOutcome, std::string>>::iterator it = box.outcomes.find(ticket);
  if (it == box.outcomes.end()) return MP_RESULT_PENDING;
  const MpResultOutcome outcome = it->second.first;
  if (answer) *answer = it->second.second;
  box.outcomes.erase(it);
  return outcome;
}

size_t MpResultOutboxCount() { return Box().results.size(); }

// Stays 1 after the worker has finished until a tick collects the answer.
char MpResultOutboxIsSending() { return Box().thread ? 1 : 0; }

double MpResultOutboxNextAttemptTime() {
  double next = 0;
  for (const MpPendingResult& r : Box().results)
    if (next == 0 || r.next_attempt < next) next = r.next_attempt;
  return next;
}

// Copied into a request when it starts, so one under way keeps its old limit. Zero or less
// restores the default, and so does stopping the outbox.
void MpResultOutboxSetTimeOut(int seconds) { Box().time_out = seconds > 0 ? seconds : kDefaultTimeOut; }

// Blocks the caller and drives the ticks itself, moving the engine's clock along so that retries
// fall due. The limit runs on the steady clock: with 3 seconds given, a result that fails once
// waits 5 and is left over. Returns 1 when the queue is empty, which also holds for results that
// were refused; what is left stays queued.
char MpResultOutboxFlush(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (MpResultOutboxCount() > 0 && std::chrono::steady_clock::now() < end) {
    EngMainUpdateCurrentTime();
    MpResultOutboxTick();
    usleep(10000);
  }
  return MpResultOutboxCount() == 0;
}
