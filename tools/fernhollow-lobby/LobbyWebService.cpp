/*
 * Checks the key and the address of the web service, then carries requests from the server's
 * thread to worker threads and their answers back. GameStarted and GameJoined queue a job; a
 * worker in Work takes the oldest, performs it in Run and stores the answer until TakeAnswers
 * collects it. jobs_, answers_ and stop_ are shared between the threads and touched under lock_
 * only, while base_, bearer_ and log_ stay unchanged once the workers run. Answers may come in
 * another order than the requests, so each carries its request's number.
 */
#include "LobbyWebService.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CurlInterface.h"
#include "MpSystemLobbyTicket.h"

namespace {

// Answers longer than this are not the interface's: the transfer stops.
const size_t kMaxAnswer = 4096;

// libcurl may deliver one body in several pieces, so the limit is on the sum: with 4000 bytes
// held, 96 more fit and 97 do not. Returning less than n makes libcurl fail the transfer, which
// Run reports as no answer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  std::string* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  if (out->size() + n > kMaxAnswer) return 0;
  out->append(data, n);
  return n;
}

}  // namespace

bool LobbyKeyOfText(const std::string& text, std::string* key, std::string* why) {
  // Without a line feed, find gives npos and the whole text is the line.
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t first = line.find_first_not_of(" \t");
  line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  for (size_t i = 0; i < line.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // Only the outer spaces and tabs were trimmed, so one inside the key is refused here. The
    // position reported counts from 1 in the trimmed line. The unsigned type keeps bytes above
    // 0x7F from comparing as negative.
    if (c < 0x21 || c > 0x7E) {
      char text_why[128];
      snprintf(text_why, sizeof(text_why),
               "holds a byte that is not printable ASCII in its key (0x%02x at %zu): a key is '!' to '~' only", c,
               i + 1);
      *why = text_why;
      return false;
    }
  }
  if (line.size() < 16) {
    *why = "holds a key of fewer than 16 characters on its first line";
    return false;
  }
  *key = line;
  return true;
}

bool LobbyReadKeyFile(const char* path, std::string* key, std::string* why) {
  std::ifstream in(path ? path : "", std::ios::binary);
  // A key's line is short: what follows the first few kilobytes is not read.
  char buffer[4096];
  in.read(buffer, sizeof(buffer));
  // A file shorter than the buffer sets both the fail and the end-of-file state, and that is the
  // usual case. Failure without end of file means it could not be opened or read; a null path,
  // turned into an empty name, ends here too.
  if (!in && !in.eof()) {
    *why = "cannot be read";
    return false;
  }
  const std::string text(buffer, static_cast<size_t>(in.gcount()));
  // A full buffer without a line feed may hold only the start of a key, and a cut key must not
  // pass for a whole one.
  if (!in.eof() && text.find('\n') == std::string::npos) {
    *why = "holds no line of a key in its first 4096 bytes";
    return false;
  }
  return LobbyKeyOfText(text, key, why);
}

bool LobbyServiceAddressOk(const std::string& base, std::string* why) {
  const bool tls = base.compare(0, 8, "https://") == 0;
  if (!tls && base.compare(0, 7, "http://") != 0) {
    *why = "needs an http:// or https:// address";
    return false;
  }
  const std::string authority = base.substr(tls ? 8 : 7, base.find_first_of("/?#", tls ? 8 : 7) - (tls ? 8 : 7));
  if (authority.find('@') != std::string::npos) {
    *why = "must not carry a user name";
    return false;
  }
  std::string host = authority;
  if (!host.empty() && host[0] == '[') {
    // For "[::1]:8080" the bracket closes at 4, so 3 characters from index 1 give "::1".
    host = host.substr(1, host.find(']') == std::string::npos ? std::string::npos : host.find(']') - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) {
    *why = "names no host";
    return false;
  }
  if (tls) return true;
  in_addr v4;
  // inet_pton takes only the full dotted form. In host order the top byte is the first number, so
  // the whole 127 block passes.
  const bool loopback = host == "localhost" || host == "::1" ||
                        (inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127);
  if (!loopback) {
    *why = "over plain http:// would show the key to the network: use https://, or http:// on this machine only";
    return false;
  }
  return true;
}

bool LobbyReadGameStartedAnswer(const std::string& body, LobbyAccountService::Answer* out) {
  // With exceptions turned off, text that does not parse gives a discarded value, which is no
  // object and fails the next test.
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) return false;
  out->ok = j["ok"].get<bool>();
  if (out->ok) return true;
  if (!j.contains("why") || !j["why"].is_string()) return false;
  out->why = j["why"].get<std::string>();
  return true;
}

LobbyWebService::LobbyWebService(const std::string& base, const std::string& shared_key,
                                 std::function<void(const char*)> log)
    : base_(base), bearer_(LobbyBearerKey(shared_key)), log_(std::move(log)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  // Started last, because Work uses the other members at once.
  for (int i = 0; i < kWorkers; i++) workers_.emplace_back(&LobbyWebService::Work, this);
}

LobbyWebService::~LobbyWebService() {
  {
    std::lock_guard<std::mutex> g(lock_);
    // Set under the lock so that a worker between its test and its wait cannot miss the wake-up.
    // Jobs still queued are dropped without an answer, and the joins wait for requests under way,
    // which their time-out bounds.
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void LobbyWebService::GameStarted(std::uint64_t request, const std::string& body) {
  Queue(Job{request, "/lobby/game-started", body, "record of a started game"});
}

void LobbyWebService::GameJoined(std::uint64_t request, const std::string& body) {
  Queue(Job{request, "/lobby/game-joined", body, "a player's word on a started game"});
}

void LobbyWebService::Queue(Job job) {
  std::unique_lock<std::mutex> g(lock_);
  if (jobs_.size() >= kMaxWaiting) {
    // The service is far behind: the request fails at once rather than
    // waiting behind a thousand others.
    Answer a;
    a.request = job.request;
    a.why = "too many requests waiting";
    answers_.push_back(a);
    return;
  }
  jobs_.push_back(std::move(job));
  // Unlocked first, so the woken worker does not at once wait for this lock.
  g.unlock();
  wake_.notify_one();
}

std::vector<LobbyAccountService::Answer> LobbyWebService::TakeAnswers() {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<Answer> out;
  // The swap empties answers_, so each answer is handed out once, and the lock is held only
  // briefly.
  out.swap(answers_);
  return out;
}

void LobbyWebService::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> g(lock_);
      // The condition is tested before waiting as well, so a job queued while all workers were
      // busy is still found.
      wake_.wait(g, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run holds no lock: a slow request delays neither the server's thread nor the other workers.
    Answer a = Run(job);
    a.request = job.request;
    std::lock_guard<std::mutex> g(lock_);
    answers_.push_back(a);
  }
}

LobbyAccountService::Answer LobbyWebService::Run(const Job& job) {
  Answer a;
  const std::string url = base_ + job.path;
  const auto start = std::chrono::steady_clock::now();
  CURL* e = CurlInterface_CallCurlEasyInit();
  std::string body;
  long status = 0;
  // This value stands when no handle could be made, so that case is reported as a failed transfer.
  CURLcode result = CURLE_FAILED_INIT;
  if (e) {
    curl_slist* headers = nullptr;
    const std::string authorization = "Authorization: Bearer " + bearer_;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, authorization.c_str());
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes; job belongs to the caller and outlives the transfer.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    result = curl_easy_perform(e);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // The list must last until the transfer is over, since libcurl keeps only the pointer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(e);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  bool read = false;
  if (result == CURLE_OK && status >= 200 && status <= 299)
    read = LobbyReadGameStartedAnswer(body, &a);
  char line[512];
  if (result != CURLE_OK) {
    a.ok = false;
    a.why = curl_easy_strerror(result);
    snprintf(line, sizeof(line), "Web service: %s: no answer (%s) after %.0f ms.", job.what.c_str(), a.why.c_str(), ms);
  } else if (status < 200 || status > 299) {
    a = Answer();
    a.why = "HTTP " + std::to_string(status);
    // The service's refusal of the key says so in a few bytes of its body.
    snprintf(line, sizeof(line), "Web service: %s: HTTP %ld (%.40s) after %.0f ms.", job.what.c_str(), status,
             body.c_str(), ms);
  } else if (!read) {
    // The reader may have filled in part of the answer before it failed, for example on {"ok":
    // false} without a why. A fresh one drops that.
    a = Answer();
    a.why = "an answer that does not read";
    snprintf(line, sizeof(line), "Web service: %s: an answer that does not read after %.0f ms.", job.what.c_str(), ms);
  } else {
    snprintf(line, sizeof(line), "Web service: %s: %s%s after %.0f ms.", job.what.c_str(), a.ok ? "ok" : "no, ",
             a.ok ? "" : a.why.c_str(), ms);
  }
  // Called on the worker's thread without lock_, so the log function must bear calls from several
  // workers at once.
  if (log_) log_(line);
  return a;
}
