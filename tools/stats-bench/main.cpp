// stats-bench: a player's statistics at the sizes a long-time player
// reaches. For each number of games it writes the player's ".sta" file as
// the game writes it (with --older: in the form the document model wrote
// before games were added at the end), then measures in a fresh process
// each:
//   load: every game read into the list (the statistics screen, the
//         awards' first count);
//   end:  a game's end, as the game records it: the record added to the
//         file and to the awards' counters (the median of 20 ends; with
//         --older the first end, which takes the older file over, apart).
// It prints the milliseconds and the peak memory the step added to the
// process (KB), per game for the load, and the ratios of each size to the
// first.
//
//   stats-bench [--games N[,N...]] [--older] [--folder DIR] [--keep]
//   stats-bench --help
//
// The default sizes are 1000 and 100000 games; the files are written to a
// temporary folder (or DIR) and removed, or with --keep kept there as
// "Bench<N>.sta" (a player's statistics file for the table benchmark).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngEncryption.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngSettings.h"
#include "GameRules.h"
#include "HeartsAwards.h"
#include "Stats.h"
#include "StatsBenchGames.h"

extern char** environ;

namespace {

void Usage(FILE* out) {
  fputs("usage: stats-bench [--games N[,N...]] [--older] [--folder DIR] [--keep]\n"
        "       stats-bench --help\n",
        out);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A line of /proc/self/status in KB ("VmRSS", "VmHWM"), or -1.
long StatusKb(const char* name) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const size_t n = strlen(name);
  while (fgets(line, sizeof(line), f)) {
    if (strncmp(line, name, n) == 0 && line[n] == ':') kb = strtol(line + n + 1, nullptr, 10);
  }
  fclose(f);
  return kb;
}

// The memory a step added at its peak: the resident set's high-water mark
// is reset to the present (Linux's clear_refs 5) before the step.
struct PeakMeter {
  long base;
  PeakMeter() {
    if (FILE* f = fopen("/proc/self/clear_refs", "w")) {
      fputs("5", f);
      fclose(f);
    }
    base = StatusKb("VmRSS");
  }
  long Added() const { return StatusKb("VmHWM") - base; }
};

// The older form: the whole document built in the document model and
// written in one deflate pass.
bool WriteOlder(const std::string& path, long games) {
  json::Object doc;
  EngJsonAddFloatToObject(&doc, "Version", kStatsVersion);
  json::Array list;
  for (long n = 0; n < games; n++) {
    const StatsGame g = StatsBenchMakeGame(n);
    json::Object o;
    EngJsonAddInt32ToObject(&o, "Date", Stats::EncodeDate(g.year, g.month, g.day));
    EngJsonAddInt32ToObject(&o, "GT", g.game_type);
    EngJsonAddInt32ToObject(&o, "NP", g.num_players);
    EngJsonAddInt32ToObject(&o, "LP", g.local_seat);
    EngJsonAddInt32ToObject(&o, "NHP", g.hands_played);
    char gr[STATS_GR_LENGTH + 1];
    Stats::EncodeRules(&g.rules, gr);
    EngJsonAddStringToObject(&o, "GR", gr);
    json::Array players;
    for (int i = 0; i < g.num_players; i++) {
      json::Object p;
      EngJsonAddInt32ToObject(&p, "CPI", g.players[i].ai_index);
      EngJsonAddInt32ToObject(&p, "AIL", g.players[i].ai_level);
      EngJsonAddStringToObject(&p, "UN", g.players[i].name);
      EngJsonAddInt32ToObject(&p, "UID", g.players[i].user_id);
      EngJsonAddInt32ToObject(&p, "SC", g.players[i].score);
      EngJsonAddInt32ToObject(&p, "SM", g.players[i].moons);
      players.Insert(std::move(p));
    }
    o["Players"] = std::move(players);
    list.Insert(std::move(o));
  }
  doc["SGames"] = std::move(list);
  return EngJsonWriteCompressedAndEncryptedObjectToFile(doc, path.c_str());
}

bool Write(const std::string& path, long games, bool older) {
  if (older) return WriteOlder(path, games);
  Stats stats(nullptr);
  for (long n = 0; n < games; n++) stats.AddStatsGame(StatsBenchMakeGame(n));
  return stats.SaveGamesToFile(path.c_str(), nullptr);
}

// The measures of one process: "ms peak_kb" of the step.
int Measure(const std::string& step, const std::string& path, long games) {
  if (step == "load") {
    const PeakMeter meter;
    const double t0 = Now();
    Stats stats(nullptr);
    if (!stats.LoadGameType(-1, 0, path.c_str())) return 1;
    const double ms = (Now() - t0) * 1000.0;
    if (stats.GetNumStatsGames() != games) {
      fprintf(stderr, "stats-bench: %d games loaded, not %ld\n", stats.GetNumStatsGames(), games);
      return 1;
    }
    printf("%.3f %ld\n", ms, meter.Added());
    return 0;
  }
  // A game's end: the counters the awards keep (counted once, when the
  // player was loaded) and the record added to the file. The file was read
  // whole when the player was loaded (only such a file takes a game), and
  // that object records the games.
  HeartsAwardsTally tally;
  const int ends = step == "end-first" ? 1 : 20;
  std::vector<double> times;
  times.reserve(ends);
  Stats stats(nullptr);
  if (!stats.LoadGameType(-1, 0, path.c_str())) return 1;
  stats.Free();
  const PeakMeter meter;
  for (int i = 0; i < ends; i++) {
    const StatsGame g = StatsBenchMakeGame(games + i);
    const double t0 = Now();
    if (!stats.AddGameToFile(g, path.c_str())) return 1;
    tally.Add(&g);
    times.push_back((Now() - t0) * 1000.0);
  }
  std::sort(times.begin(), times.end());
  printf("%.3f %ld\n", times[times.size() / 2], meter.Added());
  return 0;
}

// Runs this program on one step and reads its two figures.
bool Child(const char* self, const std::string& step, const std::string& path, long games, double* ms, long* kb) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::string count = std::to_string(games);
  std::vector<std::string> args = {self, "--measure", step, "--file", path, "--games", count};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return sscanf(text.c_str(), "%lf %ld", ms, kb) == 2;
}

struct Row {
  long games;
  double load_ms, end_ms, first_ms = 0;
  long load_kb, end_kb, first_kb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1000, 100000};
  bool older = false, keep = false;
  std::string folder, measure, file;
  long games = 0;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool has = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--games" && has) {
      sizes.clear();
      games = 0;
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        const long n = strtol(p, &end, 10);
        if (end == p || n < 1) {
          Usage(stderr);
          return 2;
        }
        sizes.push_back(n);
        games = n;
        p = *end == ',' ? end + 1 : end;
      }
    } else if (a == "--older") {
      older = true;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--folder" && has) {
      folder = argv[++i];
    } else if (a == "--measure" && has) {
      measure = argv[++i];
    } else if (a == "--file" && has) {
      file = argv[++i];
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (!EngEncryptionInit(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD,
                                              ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD))) {
    return 1;
  }
  if (!measure.empty()) return Measure(measure, file, games);

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  char temp[] = "/tmp/stats-bench-XXXXXX";
  const bool own_folder = folder.empty();
  if (own_folder) {
    if (!mkdtemp(temp)) return 1;
    folder = temp;
  }
  std::vector<Row> rows;
  for (long count : sizes) {
    const std::string path = folder + "/Bench" + std::to_string(count) + ".sta";
    if (!Write(path, count, older)) {
      fprintf(stderr, "stats-bench: could not write %s\n", path.c_str());
      return 1;
    }
    Row r;
    r.games = count;
    bool ok = Child(self, "load", path, count, &r.load_ms, &r.load_kb);
    if (older) ok = ok && Child(self, "end-first", path, count, &r.first_ms, &r.first_kb);
    ok = ok && Child(self, "end", path, count + (older ? 1 : 0), &r.end_ms, &r.end_kb);
    if (keep) {
      printf("kept=%s\n", path.c_str());
    } else {
      unlink(path.c_str());
    }
    if (!ok) {
      fprintf(stderr, "stats-bench: a measure of %ld games failed\n", count);
      return 1;
    }
    printf("games=%ld file=%s load_ms=%.1f load_us_per_game=%.2f load_peak_kb=%ld load_bytes_per_game=%.0f "
           "end_ms=%.3f end_peak_kb=%ld",
           count, older ? "older" : "current", r.load_ms, r.load_ms * 1000.0 / count, r.load_kb,
           r.load_kb * 1024.0 / count, r.end_ms, r.end_kb);
    if (older) printf(" first_end_ms=%.1f first_end_peak_kb=%ld", r.first_ms, r.first_kb);
    printf("\n");
    rows.push_back(r);
  }
  for (size_t i = 1; i < rows.size(); i++) {
    const Row& a = rows[0];
    const Row& b = rows[i];
    printf("%ld vs %ld games: load time a game x%.2f, load memory a game x%.2f, end time x%.2f, end memory %+ld KB\n",
           b.games, a.games, (b.load_ms / b.games) / (a.load_ms / a.games),
           (static_cast<double>(b.load_kb) / b.games) / (std::max(1L, a.load_kb) / static_cast<double>(a.games)),
           b.end_ms / a.end_ms, b.end_kb - a.end_kb);
  }
  if (own_folder && !keep) rmdir(folder.c_str());
  return 0;
}
