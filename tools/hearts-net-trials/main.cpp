// Plays network games of Hearts between hearts-selfplay processes on this
// machine while one machine fails the others, and judges what the others
// make of it:
// - the host crashes (SIGKILL, nothing said to the others) at a moment of
//   the game's second hand: after the first hand's score, in its deal, in
//   its pass, in its third trick. Every guest must finish the game; the
//   guests' logs must be the same, passed by the independent referee, and
//   the host's log up to its crash must be where they begin.
// - a guest is stopped (SIGSTOP, as a laptop lid or a debugger does) in the
//   first hand for a number of seconds and then continued. The others must
//   finish the game with the same refereed logs; the stopped guest must
//   never host, never log a card the others did not play, and either play
//   on in the same game or leave with a message.
//
//   hearts-net-trials [--trials N] [--moments score,deal,pass,trick] [--guests G]
//                     [--stop SECONDS] [--speed X] [--jobs J] [--dir DIR] [--seed S]
//
// Prints one line per trial and a summary per moment; exits 1 when any
// trial failed. The tool and hearts-selfplay are taken from the folder of
// this program.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeartsLogReferee.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char kUsage[] =
    "usage: hearts-net-trials [--trials N] [--moments score,deal,pass,trick] [--guests G]\n"
    "                         [--stop SECONDS] [--speed X] [--jobs J] [--dir DIR] [--seed S]\n";
// Short games: 50 points, no pip values.
const char kRules[] = "0,0,0,1,0,0,0,0,0";
const double kTrialSeconds = 400.0;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ProgramFolder() {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (len <= 0) return ".";
  self[len] = 0;
  std::string dir = self;
  return dir.substr(0, dir.rfind('/'));
}

// The room's departure with the text the player was shown:
// "Disconnected [r:N] [text]" in the debug log.
bool LeftWithAMessage(const std::string& debug) {
  const size_t at = debug.find("Disconnected [r:");
  if (at == std::string::npos) return false;
  const size_t end = debug.find('\n', at);
  return debug.substr(at, end == std::string::npos ? std::string::npos : end - at).find("] [") != std::string::npos;
}

// One hearts-selfplay process with its files named after base.
struct Machine {
  std::string base;
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  bool Start(const std::string& tool, std::vector<std::string> args) {
    std::vector<std::string> all = {tool};
    all.insert(all.end(), args.begin(), args.end());
    for (const char* a : {"--log", ".log", "--debug-log", ".debug", "--verbose"}) all.push_back(a[0] == '.' ? base + a : a);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string out = base + ".out";
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, tool.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) pid = -1;
    return rc == 0;
  }
  // True once the process has ended (status then holds how).
  bool Poll() {
    if (!ended && pid > 0 && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended || pid <= 0;
  }
  bool ExitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
  bool KilledBy(int sig) const { return ended && WIFSIGNALED(status) && WTERMSIG(status) == sig; }
  void Signal(int sig) const {
    if (pid > 0 && !ended) kill(pid, sig);
  }
  void Kill() {
    if (pid > 0 && !ended) {
      kill(pid, SIGCONT);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = true;
    }
  }
  std::string Log() const { return ReadFile(base + ".log"); }
  std::string Debug() const { return ReadFile(base + ".debug"); }
  ~Machine() { Kill(); }
};

struct Options {
  int trials = 20;
  std::vector<std::string> moments = {"score", "deal", "pass", "trick"};
  int guests = 2;
  double stop = 0;  // seconds a guest is stopped (0: the crash trials)
  double speed = 10;
  int jobs = 2;
  std::string dir = "/tmp/hearts-net-trials";
  unsigned long seed = 1;
};

// One game: the host and its guests, with one machine failing.
class Trial {
 public:
  Trial(const Options& o, const std::string& tool, const std::string& moment, int number)
      : o_(o), tool_(tool), moment_(moment), number_(number) {
    dir_ = o.dir + "/" + moment + "_" + std::to_string(number);
    mkdir(o.dir.c_str(), 0755);
    mkdir(dir_.c_str(), 0755);
  }

  bool Start() {
    start_ = Clock::now();
    machines_.resize(o_.guests + 1);
    for (size_t i = 0; i < machines_.size(); i++) machines_[i].base = dir_ + "/m" + std::to_string(i);
    port_file_ = dir_ + "/port";
    remove(port_file_.c_str());
    const std::string seed = std::to_string(o_.seed + static_cast<unsigned long>(number_));
    std::vector<std::string> host = {"--net-host", "0", "--net-players", std::to_string(o_.guests + 1),
                                     "--net-port-file", port_file_, "--games", "1", "--seed", seed, "--rules", kRules};
    if (o_.stop <= 0) host.insert(host.end(), {"--net-crash-at", moment_});
    return machines_[0].Start(tool_, Common(host));
  }

  // Moves the trial on; true once it is over.
  bool Tick() {
    if (over_) return true;
    if (!joined_) {
      std::string port = ReadFile(port_file_);
      if (!port.empty() && port.back() == '\n') {
        port.pop_back();
        for (size_t i = 1; i < machines_.size(); i++) {
          if (!machines_[i].Start(tool_, Common({"--net-join", "127.0.0.1:" + port, "--games", "1"}))) return Finish();
        }
        joined_ = true;
      } else if (machines_[0].Poll() || Since(start_) > 60) {
        why_ = "the host did not listen";
        return Finish();
      }
      return false;
    }
    if (o_.stop > 0) TickStop();
    bool all = true;
    for (Machine& m : machines_) all = m.Poll() && all;
    if (all || Since(start_) > kTrialSeconds) return Finish();
    return false;
  }

  bool ok() const { return ok_; }
  double seconds() const { return seconds_; }
  const std::string& why() const { return why_; }
  // What the stopped guest did (stop trials).
  const std::string& stopped_outcome() const { return stopped_outcome_; }

 private:
  std::vector<std::string> Common(std::vector<std::string> args) const {
    char speed[32];
    snprintf(speed, sizeof(speed), "%g", o_.speed);
    args.insert(args.end(), {"--net-speed", speed, "--net-timeout", std::to_string(static_cast<int>(kTrialSeconds))});
    return args;
  }

  // The last guest is stopped once its log shows the first hand's third
  // trick, and continued after the given seconds.
  void TickStop() {
    Machine& g = machines_.back();
    if (!stopped_ && !g.ended && g.Log().find("trick 3 ") != std::string::npos) {
      g.Signal(SIGSTOP);
      stopped_ = true;
      stop_at_ = Clock::now();
    } else if (stopped_ && !continued_ && Since(stop_at_) >= o_.stop) {
      g.Signal(SIGCONT);
      continued_ = true;
    }
  }

  bool Finish() {
    over_ = true;
    seconds_ = Since(start_);
    for (Machine& m : machines_) m.Kill();
    if (why_.empty()) Judge();
    ok_ = why_.empty();
    return true;
  }

  // The machines that must finish the game: the guests after a crash; the
  // host and every guest but the stopped one after a stop.
  void Judge() {
    const size_t first = o_.stop > 0 ? 0 : 1;
    const size_t last = o_.stop > 0 ? machines_.size() - 1 : machines_.size();
    if (o_.stop <= 0 && !machines_[0].KilledBy(SIGKILL)) {
      why_ = "the host did not crash";
      return;
    }
    if (o_.stop > 0 && !stopped_) {
      why_ = "the guest was never stopped";
      return;
    }
    const std::string log = machines_[first].Log();
    for (size_t i = first; i < last; i++) {
      if (!machines_[i].ExitedWith(0)) {
        why_ = "machine " + std::to_string(i) + " did not finish the game";
        return;
      }
      if (machines_[i].Log() != log) {
        why_ = "the logs of machines " + std::to_string(first) + " and " + std::to_string(i) + " differ";
        return;
      }
    }
    const RefereeReport rep = RefereeHeartsLog(log);
    if (rep.games != 1 || rep.illegal || !rep.errors.empty() || log.find("\nend 0 ") == std::string::npos) {
      why_ = "the referee refuses the log: " + (rep.errors.empty() ? std::string("no whole game") : rep.errors[0]);
      return;
    }
    // The failed machine's log must be where the others' begins: it saw
    // nothing the others did not play.
    const std::string failed = o_.stop > 0 ? machines_.back().Log() : machines_[0].Log();
    if (log.compare(0, failed.size(), failed) != 0) {
      why_ = o_.stop > 0 ? "the stopped guest logged a game of its own" : "the host's log is not where the game began";
      return;
    }
    if (o_.stop > 0) {
      Machine& g = machines_.back();
      const std::string debug = g.Debug();
      if (debug.find("MPPG> We are now hosting.") != std::string::npos) {
        why_ = "the stopped guest made itself the host";
        return;
      }
      if (g.ExitedWith(0) && failed == log) {
        stopped_outcome_ = "played on";
      } else if (LeftWithAMessage(debug)) {
        stopped_outcome_ = "left with a message";
      } else {
        why_ = "the stopped guest neither played on nor left with a message";
      }
    }
  }

  const Options& o_;
  std::string tool_, moment_, dir_, port_file_;
  int number_;
  std::vector<Machine> machines_;
  Clock::time_point start_, stop_at_;
  bool joined_ = false, over_ = false, ok_ = false;
  bool stopped_ = false, continued_ = false;
  double seconds_ = 0;
  std::string why_, stopped_outcome_;
};

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool v = i + 1 < argc;
    if (a == "--trials" && v) {
      o.trials = atoi(argv[++i]);
    } else if (a == "--moments" && v) {
      o.moments = Split(argv[++i]);
    } else if (a == "--guests" && v) {
      o.guests = atoi(argv[++i]);
    } else if (a == "--stop" && v) {
      o.stop = atof(argv[++i]);
    } else if (a == "--speed" && v) {
      o.speed = atof(argv[++i]);
    } else if (a == "--jobs" && v) {
      o.jobs = atoi(argv[++i]);
    } else if (a == "--dir" && v) {
      o.dir = argv[++i];
    } else if (a == "--seed" && v) {
      o.seed = strtoul(argv[++i], nullptr, 10);
    } else {
      fputs(kUsage, a == "--help" ? stdout : stderr);
      return a == "--help" ? 0 : 2;
    }
  }
  for (const std::string& m : o.moments) {
    if (m != "score" && m != "deal" && m != "pass" && m != "trick") {
      fputs(kUsage, stderr);
      return 2;
    }
  }
  if (o.trials < 1 || o.guests < 1 || o.guests > 3 || o.jobs < 1 || o.speed <= 0 || o.stop < 0) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (o.stop > 0) o.moments = {"stop"};
  const std::string tool = ProgramFolder() + "/hearts-selfplay";
  int failed = 0;
  for (const std::string& moment : o.moments) {
    std::vector<std::unique_ptr<Trial>> running;
    int started = 0, passed = 0, played_on = 0, left = 0;
    std::vector<double> seconds;
    while (started < o.trials || !running.empty()) {
      while (started < o.trials && static_cast<int>(running.size()) < o.jobs) {
        running.emplace_back(new Trial(o, tool, moment, started));
        if (!running.back()->Start()) {
          fprintf(stderr, "hearts-net-trials: cannot start %s\n", tool.c_str());
          return 1;
        }
        started++;
      }
      for (size_t i = 0; i < running.size();) {
        Trial& t = *running[i];
        if (!t.Tick()) {
          i++;
          continue;
        }
        seconds.push_back(t.seconds());
        if (t.ok()) {
          passed++;
          if (t.stopped_outcome() == "played on") played_on++;
          if (t.stopped_outcome() == "left with a message") left++;
        }
        const std::string& note = t.ok() ? t.stopped_outcome() : t.why();
        printf("%s trial: %s (%.1f s)%s%s\n", moment.c_str(), t.ok() ? "ok" : "FAILED", t.seconds(),
               note.empty() ? "" : ": ", note.c_str());
        fflush(stdout);
        running.erase(running.begin() + static_cast<long>(i));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::sort(seconds.begin(), seconds.end());
    printf("%s: %d of %d trials passed; real seconds median %.1f, max %.1f", moment.c_str(), passed, o.trials,
           seconds[seconds.size() / 2], seconds.back());
    if (o.stop > 0) printf("; the stopped guest played on %d times and left with a message %d times", played_on, left);
    printf("\n");
    fflush(stdout);
    failed += o.trials - passed;
  }
  return failed ? 1 : 0;
}
