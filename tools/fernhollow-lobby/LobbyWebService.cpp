#include "LobbyWebService.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CurlInterface.h"

namespace {

// Answers longer than this are not the interface's: the transfer stops.
const size_t kMaxAnswer = 4096;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  std::string* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  if (out->size() + n > kMaxAnswer) return 0;
  out->append(data, n);
  return n;
}

}  // namespace

bool LobbyReadKeyFile(const char* path, std::string* key, std::string* why) {
  std::ifstream in(path ? path : "");
  std::string line;
  if (!in || !std::getline(in, line)) {
    *why = "cannot be read";
    return false;
  }
  const char* space = " \t\r\n";
  const size_t first = line.find_first_not_of(space);
  line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(space) + 1 - first);
  if (line.size() < 16) {
    *why = "holds a key of fewer than 16 characters on its first line";
    return false;
  }
  *key = line;
  return true;
}

bool LobbyReadGameStartedAnswer(const std::string& body, LobbyAccountService::Answer* out) {
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) return false;
  out->ok = j["ok"].get<bool>();
  if (out->ok) return true;
  if (!j.contains("why") || !j["why"].is_string()) return false;
  out->why = j["why"].get<std::string>();
  return true;
}

LobbyWebService::LobbyWebService(const std::string& base, const std::string& key,
                                 std::function<void(const char*)> log)
    : base_(base), key_(key), log_(std::move(log)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  for (int i = 0; i < kWorkers; i++) workers_.emplace_back(&LobbyWebService::Work, this);
}

LobbyWebService::~LobbyWebService() {
  {
    std::lock_guard<std::mutex> g(lock_);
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
  g.unlock();
  wake_.notify_one();
}

std::vector<LobbyAccountService::Answer> LobbyWebService::TakeAnswers() {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<Answer> out;
  out.swap(answers_);
  return out;
}

void LobbyWebService::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> g(lock_);
      wake_.wait(g, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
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
  CURLcode result = CURLE_FAILED_INIT;
  if (e) {
    curl_slist* headers = nullptr;
    const std::string authorization = "Authorization: Bearer " + key_;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, authorization.c_str());
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    result = curl_easy_perform(e);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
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
    a = Answer();
    a.why = "an answer that does not read";
    snprintf(line, sizeof(line), "Web service: %s: an answer that does not read after %.0f ms.", job.what.c_str(), ms);
  } else {
    snprintf(line, sizeof(line), "Web service: %s: %s%s after %.0f ms.", job.what.c_str(), a.ok ? "ok" : "no, ",
             a.ok ? "" : a.why.c_str(), ms);
  }
  if (log_) log_(line);
  return a;
}
