/*
 * Serves text settings from a JSON file that is read on the first lookup and then kept in memory.
 * The public functions take es_mutex before calling Get, which does no locking itself and loads
 * the last set in es_sets when needed. A reload only appends an empty set, so the file is read
 * again at the next lookup while texts handed out earlier stay in the older sets.
 */
#include "EngSettings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EngDebug.h"

namespace {

struct Settings {
  bool loaded = false;
  std::string path;
  // Values live in nodes that are never erased, so their texts stay put.
  std::map<std::string, std::string> values;
};

std::mutex es_mutex;
// Every set read so far; the last is current. Older sets are kept because
// callers may still hold their texts.
std::vector<std::unique_ptr<Settings>> es_sets;

std::string FindSettingsFile() {
  const char* env = getenv("FH_SETTINGS");
  // The override is returned without testing that the file exists, so a wrong path ends as an open
  // error in Load and not as a fall back to the other places.
  if (env && env[0]) return env;
  if (access("Settings.json", R_OK) == 0) return "Settings.json";
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    // readlink writes no terminating zero, which is why one byte of the buffer was held back.
    exe[n] = 0;
    std::string dir(exe);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos) {
      std::string candidate = dir.substr(0, slash) + "/Resources/Settings.json";
      if (access(candidate.c_str(), R_OK) == 0) return candidate;
    }
  }
  return "";
}

void Load(Settings* s) {
  // Set before anything can fail, so a missing or broken file is tried once per set and not at
  // every lookup.
  s->loaded = true;
  s->path = FindSettingsFile();
  if (s->path.empty()) return;
  std::ifstream in(s->path);
  if (!in) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open settings file <%s>", s->path.c_str());
    return;
  }
  // With exceptions switched off a syntax error gives a discarded value, which the next test
  // catches.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Settings file <%s> is not a JSON object", s->path.c_str());
    return;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.value().is_string())
      s->values[it.key()] = it.value().get<std::string>();
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "Setting <%s> is not a text", it.key().c_str());
  }
}

Settings* Get() {
  if (es_sets.empty()) es_sets.emplace_back(new Settings());
  Settings* s = es_sets.back().get();
  if (!s->loaded) Load(s);
  return s;
}

}  // namespace

const char* EngSettingsGetString(const char* name, const char* default_value) {
  if (!name) return default_value;
  std::lock_guard<std::mutex> lock(es_mutex);
  Settings* s = Get();
  auto it = s->values.find(name);
  return it == s->values.end() ? default_value : it->second.c_str();
}

const char* EngSettingsGetFilePath() {
  std::lock_guard<std::mutex> lock(es_mutex);
  return Get()->path.c_str();
}

void EngSettingsReload() {
  std::lock_guard<std::mutex> lock(es_mutex);
  es_sets.emplace_back(new Settings());
}
