// Plays network games of Hearts between hearts-selfplay processes on this
// machine while one machine fails the others, or their links are slow, and
// judges what the others make of it:
// - the host crashes (SIGKILL, nothing said to the others) at a moment of
//   the game's second hand: after the first hand's score, in its deal, in
//   its pass, in its third trick. Every guest must finish the game; the
//   guests' logs must be the same, passed by the independent referee, and
//   the host's log up to its crash must be where they begin.
// - paired losses (--pair SECONDS): the host crashes so and the player
//   --pair-player (1 by default: the one who would take the host's place) is
//   killed that many seconds later. The other guests must finish the game
//   as above; the killed player's log must be where theirs begins too.
// - moment "none": nobody fails; every machine must finish with the same
//   refereed log (with --link: the game over slow or lossy links).
// - a machine is stopped (SIGSTOP, as a laptop lid or a debugger does) in
//   the first hand for a number of seconds and then continued: the last
//   guest, or with --stop-player the machine of that player (0 the host, 1
//   the one next in line); with --silent its link through net-relay carries
//   nothing for that time instead, while the program runs on. The others
//   must finish the game with the same refereed logs; the stopped machine
//   must never take the host's place, never log a card the others did not
//   play, and either play on in the same game or leave with a message.
//
// When the host is lost (stopped or crashed), a trial's line also tells how
// long after its loss the others' game went on (a finisher's log grew).
//
// With --link the machines talk through net-relay (one relay a game): each
// --link [MACHINE][@WHEN]=PROFILE is a change of a machine's link (machine
// 0 the host, the guests 1, 2, ... in the order they are started; none:
// every machine), from WHEN on: seconds after the relay started, or
// "score", the moment the host's log shows the first hand's score. The
// profile is net-relay's (delay, jitter, loss, dup, reorder, hold).
//
//   hearts-net-trials [--trials N] [--moments none,score,deal,pass,trick] [--guests G]
//                     [--stop SECONDS [--stop-player P] [--silent]] [--pair SECONDS] [--pair-player P]
//                     [--link [MACHINE][@WHEN]=PROFILE]... [--speed X] [--jobs J]
//                     [--dir DIR] [--seed S]
//
// Prints one line per trial and a summary per moment; exits 1 when any
// trial failed. The tool, hearts-selfplay and net-relay are taken from the
// folder of this program.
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
    "usage: hearts-net-trials [--trials N] [--moments none,score,deal,pass,trick] [--guests G]\n"
    "                         [--stop SECONDS [--stop-player P] [--silent]] [--pair SECONDS] [--pair-player P]\n"
    "                         [--link [MACHINE][@WHEN]=PROFILE]... [--speed X] [--jobs J]\n"
    "                         [--dir DIR] [--seed S]\n";
// The moments of the pass and the host's rules (see hearts-selfplay --help).
const char kUsagePass[] =
    "                         [--rules r0,...,r8] (the host's; by default short games)\n"
    "moments also: dealt, pass0, pass1, pass2, pass3, passed (the host crashes in the pass:\n"
    "dealt there only, 0 to 3 seats' passes in, the passes moved and their cards arriving)\n";
// Short games: 50 points, no pip values.
const char kRules[] = "0,0,0,1,0,0,0,0,0";
const double kTrialSeconds = 900.0;
// The longest wait for a process to show a step of the start (real seconds).
const double kStartSeconds = 60.0;
// What was on its way when a machine stopped has come this soon after.
const double kSettleSeconds = 1.0;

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

// The folder and those above it.
void MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    mkdir(path.substr(0, at).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

// A port written to a file by a hearts-selfplay host or a relay ("N\n"),
// empty until the whole line is there.
std::string PortIn(const std::string& file) {
  std::string port = ReadFile(file);
  if (port.empty() || port.back() != '\n') return "";
  port.pop_back();
  return port;
}

// One process of a trial (a hearts-selfplay machine or the relay) with its
// files named after base.
struct Machine {
  std::string base;
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  // A hearts-selfplay machine writes its game log and every debug line.
  bool Start(const std::string& tool, std::vector<std::string> args, bool selfplay = true) {
    std::vector<std::string> all = {tool};
    all.insert(all.end(), args.begin(), args.end());
    if (selfplay) {
      for (const char* a : {"--log", ".log", "--debug-log", ".debug", "--verbose"}) all.push_back(a[0] == '.' ? base + a : a);
    }
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string out = base + ".out";
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (selfplay) {
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&fa, 1, 2);
    }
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
  // Asks the process to end (SIGTERM) and waits for it.
  void Stop() {
    if (pid > 0 && !ended) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      ended = true;
    }
  }
  std::string Log() const { return ReadFile(base + ".log"); }
  std::string Debug() const { return ReadFile(base + ".debug"); }
  std::string Out() const { return ReadFile(base + ".out"); }
  ~Machine() { Kill(); }
};

// A change of a link: to the relay at its start, or (at the first score)
// through its control file.
struct LinkChange {
  std::string text;  // net-relay's form
  bool at_score = false;
};

struct Options {
  int trials = 20;
  std::vector<std::string> moments = {"score", "deal", "pass", "trick"};
  int guests = 2;
  double stop = 0;  // seconds a machine is stopped (0: the crash trials)
  int stop_player = -1;  // the player whose machine is stopped (-1: the last guest)
  bool silent = false;   // its link carries nothing instead (through the relay)
  double pair = -1;  // seconds between the host's crash and a second player's (<0: none)
  int pair_player = 1;
  std::vector<LinkChange> links;
  double speed = 10;
  int jobs = 2;
  std::string dir = "/tmp/hearts-net-trials";
  unsigned long seed = 1;
  std::string rules = kRules;
};

// One game: the host and its guests, with one machine failing.
class Trial {
 public:
  Trial(const Options& o, const std::string& folder, const std::string& moment, int number)
      : o_(o), folder_(folder), moment_(moment), number_(number) {
    dir_ = o.dir + "/" + moment + "_" + std::to_string(number);
    MakeFolders(dir_);
  }

  bool Start() {
    start_ = Clock::now();
    machines_.resize(o_.guests + 1);
    for (size_t i = 0; i < machines_.size(); i++) machines_[i].base = dir_ + "/m" + std::to_string(i);
    relay_.base = dir_ + "/relay";
    port_file_ = dir_ + "/port";
    relay_port_file_ = dir_ + "/relay-port";
    control_file_ = dir_ + "/relay-control";
    for (const std::string& f : {port_file_, relay_port_file_, control_file_}) remove(f.c_str());
    const std::string seed = std::to_string(o_.seed + static_cast<unsigned long>(number_));
    std::vector<std::string> host = {"--net-host", "0", "--net-players", std::to_string(o_.guests + 1),
                                     "--net-port-file", port_file_, "--games", "1", "--seed", seed, "--rules", o_.rules};
    if (o_.stop <= 0 && moment_ != "none") host.insert(host.end(), {"--net-crash-at", moment_});
    return machines_[0].Start(folder_ + "/hearts-selfplay", Common(host));
  }

  // Moves the trial on; true once it is over.
  bool Tick() {
    if (over_) return true;
    if (started_ < machines_.size()) return TickStart();
    if (o_.stop > 0) TickStop();
    if (o_.pair >= 0) TickPair();
    if (o_.stop <= 0 && moment_ != "none") {
      if (!crashed_ && machines_[0].Poll()) {
        crashed_ = true;
        crash_at_ = Clock::now();
      }
      if (crashed_) TickWentOn(crash_at_);
    }
    TickLinks();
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
  // Whether a paired loss is waiting for its second kill: the caller looks
  // more often then.
  bool PairPending() const { return o_.pair >= 0 && crashed_ && !paired_; }

 private:
  bool Relayed() const { return !o_.links.empty() || o_.silent; }

  std::vector<std::string> Common(std::vector<std::string> args) const {
    char speed[32];
    snprintf(speed, sizeof(speed), "%g", o_.speed);
    args.insert(args.end(), {"--net-speed", speed, "--net-timeout", std::to_string(static_cast<int>(kTrialSeconds))});
    return args;
  }

  // The host's port, then the relay in front of it, then each guest in turn
  // (through the relay: once the relay has seen the one before, so that the
  // relay numbers the guests as they are started).
  bool TickStart() {
    if (machines_[0].Poll() || Since(start_) > kStartSeconds) {
      why_ = "the players did not start";
      return Finish();
    }
    if (host_port_.empty()) {
      host_port_ = PortIn(port_file_);
      if (host_port_.empty()) return false;
      if (!Relayed()) {
        door_ = host_port_;
      } else {
        std::vector<std::string> args = {"--to", "127.0.0.1:" + host_port_, "--port-file", relay_port_file_,
                                         "--control", control_file_, "--exit-with-parent", "--seed",
                                         std::to_string(o_.seed + static_cast<unsigned long>(number_))};
        for (const LinkChange& l : o_.links) {
          if (!l.at_score) args.insert(args.end(), {"--link", l.text});
        }
        if (o_.links.empty()) args.insert(args.end(), {"--link", "delay=0"});
        if (!relay_.Start(folder_ + "/net-relay", args, false)) {
          why_ = "the relay did not start";
          return Finish();
        }
      }
      started_ = 1;
    }
    if (door_.empty()) {
      door_ = PortIn(relay_port_file_);
      if (door_.empty()) return false;
    }
    if (Relayed() && started_ > 1 &&
        relay_.Out().find("relay: machine " + std::to_string(started_ - 1) + " at") == std::string::npos) {
      return false;
    }
    Machine& g = machines_[started_];
    if (!g.Start(folder_ + "/hearts-selfplay", Common({"--net-join", "127.0.0.1:" + door_, "--games", "1"}))) {
      why_ = "a guest did not start";
      return Finish();
    }
    started_++;
    return false;
  }

  // The stopped machine: the last guest, or the machine of --stop-player
  // (-1 while its room has not said which it is).
  int StoppedMachine() const {
    if (o_.stop_player < 0) return static_cast<int>(machines_.size()) - 1;
    if (o_.stop_player == 0) return 0;
    return MachineOfPlayer(o_.stop_player);
  }

  // The machine is stopped (or its link falls silent) once its log shows
  // the first hand's third trick, and continued after the given seconds.
  void TickStop() {
    if (stopped_machine_ < 0) stopped_machine_ = StoppedMachine();
    if (stopped_machine_ < 0) return;
    Machine& g = machines_[static_cast<size_t>(stopped_machine_)];
    const std::string link = std::to_string(stopped_machine_);
    if (!stopped_ && !g.ended && g.Log().find("trick 3 ") != std::string::npos) {
      if (o_.silent) {
        AddControlLines(link + "=loss=100\n");
      } else {
        g.Signal(SIGSTOP);
      }
      stopped_ = true;
      stop_at_ = Clock::now();
    } else if (stopped_ && !continued_ && Since(stop_at_) >= o_.stop) {
      if (o_.silent) {
        AddControlLines(link + "=\n");
      } else {
        g.Signal(SIGCONT);
      }
      continued_ = true;
    }
    if (stopped_ && stopped_machine_ == 0) TickWentOn(stop_at_);
  }

  // After a host's loss (its stop or its crash, at lost): when the others'
  // game goes on, a finisher logging a hand, a deal or a trick it had not
  // logged a second after the loss, once what was on its way has come.
  void TickWentOn(Clock::time_point lost) {
    if (went_on_ >= 0 || Since(lost) < kSettleSeconds) return;
    if (lost_logs_.empty()) {
      for (size_t i = 0; i < machines_.size(); i++) lost_logs_.push_back(machines_[i].Log().size());
    }
    for (size_t i = 1; i < machines_.size(); i++) {
      const std::string log = machines_[i].Log();
      if (log.size() <= lost_logs_[i]) continue;
      const std::string added = "\n" + log.substr(lost_logs_[i]);
      for (const char* step : {"\nhand ", "\ndeal ", "\ntrick "}) {
        if (added.find(step) != std::string::npos) went_on_ = Since(lost);
      }
    }
  }

  // The machine of the player number, from the room's line in its debug log.
  int MachineOfPlayer(int player) const {
    const std::string line = "MPPG> Player: " + std::to_string(player) + ",";
    for (size_t i = 1; i < machines_.size(); i++) {
      if (machines_[i].Debug().find(line) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }

  // The second player is killed the given time after the host's crash.
  void TickPair() {
    if (paired_machine_ < 0) {
      if (!machines_[0].Poll()) return;
      if (!crashed_) {
        crashed_ = true;
        crash_at_ = Clock::now();
      }
      paired_machine_ = MachineOfPlayer(o_.pair_player);
    }
    if (paired_ || Since(crash_at_) < o_.pair) return;
    paired_ = true;
    if (paired_machine_ > 0) machines_[static_cast<size_t>(paired_machine_)].Kill();
  }

  // The link changes that wait for the first hand's score.
  void TickLinks() {
    if (!Relayed() || score_links_sent_ || machines_[0].Log().find("\nscore 0 ") == std::string::npos) return;
    score_links_sent_ = true;
    std::string lines;
    for (const LinkChange& l : o_.links) {
      if (l.at_score) lines += l.text + "\n";
    }
    if (!lines.empty()) AddControlLines(lines);
  }

  // Lines added to the relay's control file (which the relay reads by its
  // line count): the whole file is written anew and moved into place.
  void AddControlLines(const std::string& lines) {
    control_text_ += lines;
    const std::string tmp = control_file_ + ".tmp";
    std::ofstream(tmp) << control_text_;
    rename(tmp.c_str(), control_file_.c_str());
  }

  bool Finish() {
    over_ = true;
    seconds_ = Since(start_);
    for (Machine& m : machines_) m.Kill();
    relay_.Stop();
    if (why_.empty()) Judge();
    ok_ = why_.empty();
    return true;
  }

  // The machines that must finish the game: the guests after a crash (but
  // the second player of a paired loss); every machine without a failure;
  // every machine but the stopped one after a stop.
  void Judge() {
    std::vector<size_t> finishers;
    size_t failed = 0;  // the machine whose log must be where the others' begins
    for (size_t i = 0; i < machines_.size(); i++) {
      if (o_.stop > 0 ? static_cast<int>(i) != stopped_machine_
                      : (moment_ == "none" || (i > 0 && static_cast<int>(i) != paired_machine_))) {
        finishers.push_back(i);
      }
    }
    if (o_.stop > 0) failed = static_cast<size_t>(std::max(stopped_machine_, 0));
    if (moment_ != "none" && o_.stop <= 0 && !machines_[0].KilledBy(SIGKILL)) {
      why_ = "the host did not crash";
      return;
    }
    if (o_.pair >= 0 && paired_machine_ < 0) {
      why_ = "no machine had player " + std::to_string(o_.pair_player) + " to kill";
      return;
    }
    if (o_.pair >= 0 && !paired_) {
      why_ = "player " + std::to_string(o_.pair_player) + " was not killed";
      return;
    }
    if (o_.stop > 0 && !stopped_) {
      why_ = "the machine was never stopped";
      return;
    }
    if (finishers.empty()) {
      why_ = "no machine was left to finish the game";
      return;
    }
    const size_t first = finishers[0];
    const std::string log = machines_[first].Log();
    for (size_t i : finishers) {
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
    if (moment_ == "none" && o_.stop <= 0) return;
    // The failed machines' logs must be where the others' begins: they saw
    // nothing the others did not play.
    std::vector<size_t> gone = {failed};
    if (paired_machine_ > 0) gone.push_back(static_cast<size_t>(paired_machine_));
    for (size_t g : gone) {
      const std::string before = machines_[g].Log();
      if (log.compare(0, before.size(), before) != 0) {
        why_ = o_.stop > 0 ? "the stopped machine logged a game of its own"
               : g == 0    ? "the host's log is not where the game began"
                           : "the second lost player's log is not where the game began";
        return;
      }
    }
    if (o_.stop > 0) {
      Machine& g = machines_[failed];
      const std::string debug = g.Debug();
      const std::string before = g.Log();
      if (debug.find("MPPG> We are now hosting.") != std::string::npos) {
        why_ = "the stopped machine took the host's place";
        return;
      }
      if (g.ExitedWith(0) && before == log) {
        stopped_outcome_ = "played on";
      } else if (LeftWithAMessage(debug)) {
        stopped_outcome_ = "left with a message";
      } else {
        why_ = "the stopped machine neither played on nor left with a message";
        return;
      }
    }
    if (went_on_ >= 0) {
      char text[64];
      snprintf(text, sizeof(text), "%sthe game went on %.1f s after the host's loss", stopped_outcome_.empty() ? "" : "; ",
               went_on_);
      stopped_outcome_ += text;
    }
  }

 public:
  // Seconds from the host's loss until the others' game went on (-1: not
  // measured).
  double went_on() const { return went_on_; }

 private:

  const Options& o_;
  std::string folder_, moment_, dir_, port_file_, relay_port_file_, control_file_;
  std::string host_port_, door_;
  int number_;
  std::vector<Machine> machines_;
  Machine relay_;
  size_t started_ = 0;  // machines started (the host is the first)
  Clock::time_point start_, stop_at_, crash_at_;
  bool over_ = false, ok_ = false;
  bool stopped_ = false, continued_ = false;
  bool crashed_ = false, paired_ = false, score_links_sent_ = false;
  int paired_machine_ = -1;
  int stopped_machine_ = -1;
  std::vector<size_t> lost_logs_;  // each machine's log size a second after the host's loss
  double went_on_ = -1;
  std::string control_text_;  // the lines given to the relay's control file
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

// "[MACHINE][@WHEN]=PROFILE": WHEN "score" is this tool's, the rest net-relay's.
LinkChange ReadLink(const std::string& text) {
  LinkChange l;
  l.text = text;
  const size_t at = text.find("@score=");
  if (at != std::string::npos && text.find('=') == at + 6) {
    l.at_score = true;
    l.text = text.substr(0, at) + text.substr(at + 6);
  }
  return l;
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
    } else if (a == "--stop-player" && v) {
      o.stop_player = atoi(argv[++i]);
    } else if (a == "--silent") {
      o.silent = true;
    } else if (a == "--pair" && v) {
      o.pair = atof(argv[++i]);
    } else if (a == "--pair-player" && v) {
      o.pair_player = atoi(argv[++i]);
    } else if (a == "--link" && v) {
      o.links.push_back(ReadLink(argv[++i]));
    } else if (a == "--speed" && v) {
      o.speed = atof(argv[++i]);
    } else if (a == "--jobs" && v) {
      o.jobs = atoi(argv[++i]);
    } else if (a == "--dir" && v) {
      o.dir = argv[++i];
    } else if (a == "--seed" && v) {
      o.seed = strtoul(argv[++i], nullptr, 10);
    } else if (a == "--rules" && v) {
      o.rules = argv[++i];
    } else {
      fputs(kUsage, a == "--help" ? stdout : stderr);
      fputs(kUsagePass, a == "--help" ? stdout : stderr);
      return a == "--help" ? 0 : 2;
    }
  }
  for (const std::string& m : o.moments) {
    bool known = false;
    for (const char* k : {"none", "score", "deal", "pass", "trick", "dealt", "pass0", "pass1", "pass2", "pass3", "passed"}) {
      known = known || m == k;
    }
    if (!known) {
      fputs(kUsage, stderr);
      return 2;
    }
    if (m == "none" && o.pair >= 0) {
      fputs("hearts-net-trials: a paired loss needs the host's crash (a moment other than none)\n", stderr);
      return 2;
    }
  }
  if (o.trials < 1 || o.guests < 1 || o.guests > 3 || o.jobs < 1 || o.speed <= 0 || o.stop < 0 ||
      (o.pair >= 0 && (o.pair_player < 1 || o.pair_player > o.guests || o.stop > 0)) ||
      ((o.stop_player >= 0 || o.silent) && o.stop <= 0) || o.stop_player > o.guests) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (o.stop > 0) o.moments = {"stop"};
  const std::string folder = ProgramFolder();
  int failed = 0;
  for (const std::string& moment : o.moments) {
    std::vector<std::unique_ptr<Trial>> running;
    int started = 0, passed = 0, played_on = 0, left = 0;
    std::vector<double> seconds, went_on;
    while (started < o.trials || !running.empty()) {
      while (started < o.trials && static_cast<int>(running.size()) < o.jobs) {
        running.emplace_back(new Trial(o, folder, moment, started));
        if (!running.back()->Start()) {
          fprintf(stderr, "hearts-net-trials: cannot start %s/hearts-selfplay\n", folder.c_str());
          return 1;
        }
        started++;
      }
      bool soon = false;
      for (size_t i = 0; i < running.size();) {
        Trial& t = *running[i];
        if (!t.Tick()) {
          soon = soon || t.PairPending();
          i++;
          continue;
        }
        seconds.push_back(t.seconds());
        if (t.ok()) {
          passed++;
          if (t.stopped_outcome().rfind("played on", 0) == 0) played_on++;
          if (t.stopped_outcome().rfind("left with a message", 0) == 0) left++;
          if (t.went_on() >= 0) went_on.push_back(t.went_on());
        }
        const std::string& note = t.ok() ? t.stopped_outcome() : t.why();
        printf("%s trial: %s (%.1f s)%s%s\n", moment.c_str(), t.ok() ? "ok" : "FAILED", t.seconds(),
               note.empty() ? "" : ": ", note.c_str());
        fflush(stdout);
        running.erase(running.begin() + static_cast<long>(i));
      }
      // A paired loss's second kill is timed to 10 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(soon ? 10 : 50));
    }
    std::sort(seconds.begin(), seconds.end());
    printf("%s: %d of %d trials passed; real seconds min %.1f, median %.1f, max %.1f", moment.c_str(), passed,
           o.trials, seconds.front(), seconds[seconds.size() / 2], seconds.back());
    if (o.stop > 0) printf("; the stopped machine played on %d times and left with a message %d times", played_on, left);
    if (!went_on.empty()) {
      std::sort(went_on.begin(), went_on.end());
      printf("; the game went on after the host's loss in min %.1f, median %.1f, max %.1f s", went_on.front(),
             went_on[went_on.size() / 2], went_on.back());
    }
    printf("\n");
    fflush(stdout);
    failed += o.trials - passed;
  }
  return failed ? 1 : 0;
}
