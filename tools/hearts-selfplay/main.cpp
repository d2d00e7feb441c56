// hearts-selfplay: plays whole games of Hearts headless through the real game
// server, one real client per seat and the computer players' scripts, and
// writes one log line per event.
//
//   hearts-selfplay [--games N] [--seats 3|4] [--seed S] [--rules r0,...,r8]
//                   [--log FILE] [--scripts SEAT=FOLDER]... [--resources DIR]
//                   [--debug-log FILE] [--verbose] [--bench] [--help]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "EngDebug.h"
#include "EngRandom.h"
#include "SelfPlayLobby.h"
#include "SelfPlayNet.h"
#include "SelfPlayTable.h"

namespace {
// Usage and Help both print this text. Usage sends it to standard error for a bad command line,
// and Help sends it to standard output with the long description after it.
const char kUsage[] =
    "usage: hearts-selfplay [--games N] [--seats 3|4] [--seed S] [--rules r0,r1,...,r8]\n"
    "                       [--log FILE] [--scripts SEAT=FOLDER]... [--resources DIR]\n"
    "                       [--debug-log FILE] [--verbose] [--bench] [--help]\n"
    "       hearts-selfplay --net-host PORT --net-players N [options]\n"
    "       hearts-selfplay --net-join ADDRESS:PORT [options]\n"
    "       hearts-selfplay --net-lobby host|join [--net-account NAME:PASSWORD] [options]\n";

void Usage() { fputs(kUsage, stderr); }

void Help() {
  fputs(kUsage, stdout);
  // The defaults in brackets are typed by hand. The games, seats, seed and debug log defaults are
  // set at the top of main, while the --net ones come from SelfPlayNetOptions, so a changed
  // default has to be changed here too.
  fputs("\n"
        "Plays whole games of Hearts with no window: the real game server, one client\n"
        "per seat and the computer players' scripts in every seat.\n"
        "\n"
        "  --games N              games to play (1)\n"
        "  --seats 3|4            players at the table (4)\n"
        "  --seed S               seed of the deals and the scripts' randomness (1)\n"
        "  --rules r0,...,r8      the nine rule bytes, comma separated (the defaults)\n"
        "  --log FILE             write one line per game event to FILE\n"
        "  --scripts SEAT=FOLDER  seat 0 to 3 takes its scripts from FOLDER\n"
        "  --resources DIR        the resource folder with the scripts (beside the program)\n"
        "  --debug-log FILE       the debug log (/tmp/hearts-selfplay-debug.log)\n"
        "  --verbose              the debug log keeps every line, not only warnings and errors\n"
        "  --bench                print the hands played per second\n"
        "  --help                 print this text\n"
        "\n"
        "A network game over real sockets, one process per machine, every seat a computer\n"
        "seat (each machine's own seat is played by its script), the same log per process:\n"
        "  --net-host PORT        host on PORT (0: any; printed as \"port N\")\n"
        "  --net-players N        machines in the game, the host included (2)\n"
        "  --net-port-file FILE   the host writes its port to FILE\n"
        "  --net-join ADDR:PORT   join the host at ADDR:PORT\n"
        "  --net-speed X          the engine clock runs X times real time (10)\n"
        "  --net-timeout S        give up after S real seconds (600)\n"
        "  --net-timing           a guest prints how long its cards take to the host and back\n"
        "  --net-cpu              print the share of one core the process used, over the game\n"
        "                         and while it waited for another player\n"
        "  --net-avatar FILE      the picture (png, jpg or tga) this player shows the others\n"
        "  --net-avatar-cache DIR where the others' pictures are kept\n"
        "  --net-internet-check URL  the page read to tell a lost peer from a lost\n"
        "                         internet connection (none: every disconnect is the peer's)\n"
        "  --net-save-after-tricks N FILE  after N tricks of the game the host saves it to\n"
        "                         FILE and every machine leaves (a guest saves nothing)\n"
        "  --net-resume FILE      offer the saved game FILE in the room (a missing file: none)\n"
        "                         and agree to resume any player's saved game\n"
        "  --net-name NAME        this player's name (default \"Host PID\" or \"Guest PID\"): a\n"
        "                         saved game resumes only with the players who saved it\n"
        "  --net-crash-at MOMENT  this process kills itself (SIGKILL) in the game's second\n"
        "                         hand: score (the first hand scored), deal, pass or trick;\n"
        "                         in the pass: dealt (dealt here, not yet by all), pass0 to\n"
        "                         pass3 (that many seats' passes complete), passed (the\n"
        "                         passes moved, their cards arriving); in the room: agreed\n"
        "                         (a guest, once it agreed to resume and the game reached it)\n"
        "  --net-leave-after-end S  leave the room S real seconds after the last game's\n"
        "                         final score, without waiting for the others\n"
        "Through the lobby (its server and the web service come from the settings file,\n"
        "FH_SETTINGS), a competitive game whose players submit each result:\n"
        "  --net-lobby host|join  create the lobby game (with --net-players) or join it\n"
        "                         (the host prints \"lobby port N\", a guest how it joined)\n"
        "  --net-account N:P      sign in to the online account N with the password P;\n"
        "                         without it the game is a private room's, \"Selfplay\"\n"
        "\n"
        "Prints a summary line; exits 1 when a card was illegal or a game stalled.\n",
        stdout);
}

// Fills the rules from text such as "r0,...,r8" and returns false when it is not acceptable. It
// writes through a pointer to game_length, so the RULES_NUM_CHOICES rule bytes must lie one after
// another in GameRules from that field on, in the order of the command line. A refusal may leave
// the first bytes already replaced, so the caller must not go on with the rules after false.
bool ParseRules(const char* text, GameRules* rules) {
  EngUInt8* r = &rules->game_length;
  int values[RULES_NUM_CHOICES];
  int used = 0;
  // The closing %n stores how many characters were read and is not counted in n, so a full match
  // gives nine. With "1,2,3" n is 3 and the text is refused. With a tenth value, text[used] is a
  // comma instead of the terminator, and that is refused too.
  const int n = sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d%n", &values[0], &values[1], &values[2], &values[3],
                       &values[4], &values[5], &values[6], &values[7], &values[8], &used);
  if (n != RULES_NUM_CHOICES || text[used] != 0) return false;
  for (int i = 0; i < RULES_NUM_CHOICES; i++) {
    // The range is tested on the int, before the cast to a byte: 256 would otherwise turn into 0
    // and pass as a valid choice.
    if (values[i] < 0 || values[i] > 255) return false;
    r[i] = static_cast<EngUInt8>(values[i]);
  }
  // Nine values that fit in bytes can still be refused here, when RulesAreRulesOk does not accept
  // them as rules.
  return RulesAreRulesOk(rules) != 0;
}

// Finds the default script folder: FH_RESOURCE_DIR as it stands when set and not empty, else
// "Resources" beside the executable. A program at /opt/h/hearts-selfplay gives /opt/h/Resources,
// whatever the current directory is.
std::string DefaultResources(const char* argv0) {
  const char* env = getenv("FH_RESOURCE_DIR");
  if (env && env[0]) return env;
  char self[4096];
  // readlink writes no terminator, so one byte of the buffer is held back for the zero added
  // below. When the link cannot be read, argv[0] stands in for the path.
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string dir = ".";
  if (len > 0) {
    self[len] = 0;
    dir = self;
  } else {
    dir = argv0;
  }
  const size_t slash = dir.rfind('/');
  // An argv[0] without a slash, as when the shell found the program through PATH, leaves the
  // current directory.
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  return dir + "/Resources";
}
}  // namespace

// Reads all the options, opens the logs, sets up the scripts, then plays either the local games or
// one network run into the same table and stats, and prints the summary. The exit code is 2 for
// bad arguments and 1 for a setup failure or a run that went wrong.
int main(int argc, char** argv) {
  long games = 1;
  int seats = 4;
  unsigned long seed = 1;
  bool bench = false;
  GameRules rules;
  RulesSetDefaultRules(&rules);
  std::string log_path;
  std::string debug_log = "/tmp/hearts-selfplay-debug.log";
  // Worked out before the options are read, so --resources wins over FH_RESOURCE_DIR.
  std::string resources = DefaultResources(argv[0]);
  std::string folders[5];
  bool verbose = false;
  bool network = false;
  SelfPlayNetOptions net;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    // An option that needs a value but comes last matches none of its branches and falls to the
    // final else, which prints the usage and returns 2.
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      Help();
      return 0;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--games" && has_value) {
      // Text that is not a number gives 0 here, which the check after the loop refuses; the same
      // goes for --seats.
      games = strtol(argv[++i], nullptr, 10);
    } else if (a == "--seats" && has_value) {
      seats = atoi(argv[++i]);
    } else if (a == "--seed" && has_value) {
      seed = strtoul(argv[++i], nullptr, 10);
    } else if (a == "--rules" && has_value) {
      if (!ParseRules(argv[++i], &rules)) {
        fprintf(stderr, "hearts-selfplay: bad rules \"%s\" (nine values in range, comma separated)\n", argv[i]);
        return 2;
      }
    } else if (a == "--log" && has_value) {
      log_path = argv[++i];
    } else if (a == "--debug-log" && has_value) {
      debug_log = argv[++i];
    } else if (a == "--resources" && has_value) {
      resources = argv[++i];
    } else if (a == "--scripts" && has_value) {
      const std::string v = argv[++i];
      const size_t eq = v.find('=');
      // A value without '=' becomes seat -1, so the range check below refuses it along with real
      // seats out of range.
      const int seat = eq == std::string::npos ? -1 : atoi(v.substr(0, eq).c_str());
      if (seat < 0 || seat > 3) {
        fprintf(stderr, "hearts-selfplay: --scripts takes SEAT=FOLDER with seat 0 to 3\n");
        return 2;
      }
      // An empty folder, as in "2=", leaves the seat on the common resource folder. Seat 3 is
      // accepted in a three-seat game too, but its folder is then not used.
      folders[seat] = v.substr(eq + 1);
    } else if (a == "--net-host" && has_value) {
      network = true;
      net.host = true;
      net.port = atoi(argv[++i]);
    } else if (a == "--net-players" && has_value) {
      net.players = atoi(argv[++i]);
    } else if (a == "--net-port-file" && has_value) {
      net.port_file = argv[++i];
    } else if (a == "--net-join" && has_value) {
      network = true;
      const std::string v = argv[++i];
      // The last colon splits off the port, so an address with colons of its own stays whole:
      // "::1:5000" gives "::1" and 5000.
      const size_t colon = v.rfind(':');
      if (colon == std::string::npos) {
        Usage();
        return 2;
      }
      net.address = v.substr(0, colon);
      net.port = atoi(v.substr(colon + 1).c_str());
    } else if (a == "--net-lobby" && has_value) {
      network = true;
      net.lobby = true;
      const std::string v = argv[++i];
      if (v != "host" && v != "join") {
        Usage();
        return 2;
      }
      net.host = v == "host";
    } else if (a == "--net-account" && has_value) {
      const std::string v = argv[++i];
      // The first colon splits here, so the password may hold colons but the account name may not.
      const size_t colon = v.find(':');
      if (colon == std::string::npos) {
        Usage();
        return 2;
      }
      net.account = v.substr(0, colon);
      // The password must be copied before the argument is overwritten below, since argv[i] holds
      // only x's after that.
      net.password = v.substr(colon + 1);
      // The password is blanked in the arguments that other users' process
      // lists show.
      memset(argv[i] + colon + 1, 'x', net.password.size());
    } else if (a == "--net-speed" && has_value) {
      net.speed = atof(argv[++i]);
    } else if (a == "--net-timeout" && has_value) {
      net.timeout = atof(argv[++i]);
    } else if (a == "--net-avatar" && has_value) {
      net.avatar = argv[++i];
    } else if (a == "--net-avatar-cache" && has_value) {
      net.avatar_cache = argv[++i];
    } else if (a == "--net-timing") {
      net.timing = true;
    } else if (a == "--net-cpu") {
      net.cpu = true;
    } else if (a == "--net-internet-check" && has_value) {
      // This option takes two values, so it needs two more arguments rather than the one has_value
      // tests for.
      net.internet_check = argv[++i];
    } else if (a == "--net-save-after-tricks" && i + 2 < argc) {
      net.save_after_tricks = atoi(argv[++i]);
      net.save_file = argv[++i];
      if (net.save_after_tricks < 0 || net.save_file.empty()) {
        Usage();
        return 2;
      }
    } else if (a == "--net-name" && has_value) {
      net.name = argv[++i];
      if (net.name.empty() || net.name.size() > 20) {
        Usage();
        return 2;
      }
    } else if (a == "--net-resume" && has_value) {
      net.resume = true;
      net.resume_file = argv[++i];
    } else if (a == "--net-crash-at" && has_value) {
      net.crash_at = argv[++i];
      if (!SelfPlayNetIsMoment(net.crash_at)) {
        Usage();
        return 2;
      }
    } else if (a == "--net-leave-after-end" && has_value) {
      char* end = nullptr;
      net.leave_after_end = strtod(argv[++i], &end);
      // The whole text has to be a number: "5s" stops at the 's' and is refused.
      if (!end || *end || net.leave_after_end < 0) {
        Usage();
        return 2;
      }
    } else if (a == "--bench") {
      bench = true;
    } else {
      Usage();
      return 2;
    }
  }
  if (games < 1 || (seats != 3 && seats != 4)) {
    Usage();
    return 2;
  }
  DebugSetLogFilename(debug_log.c_str(), 1);
  // Every move would be a line: by default only what went wrong is logged.
  DebugSetLevel(verbose ? DEBUG_LEVEL_ALL : DEBUG_LEVEL_WARNINGS);
  FILE* log = nullptr;
  if (!log_path.empty()) {
    // An existing log of that name is emptied. Without --log the pointer stays null and is handed
    // to the table like that.
    log = fopen(log_path.c_str(), "w");
    if (!log) {
      fprintf(stderr, "hearts-selfplay: cannot write %s\n", log_path.c_str());
      return 1;
    }
  }
  // The C library's generator is seeded once for the run, whereas the engine's is seeded again
  // before each local game.
  srand(static_cast<unsigned>(seed));
  if (!ScriptsSetupLua()) return 1;
  SelfPlayTable table(seats, rules, log);
  for (int p = 0; p < seats; p++) table.SetScriptFolder(p, folders[p].empty() ? resources : folders[p]);
  SelfPlayStats stats;
  // The clock starts after the scripts and the table are set up, so the hands per second leave
  // that time out.
  const auto start = std::chrono::steady_clock::now();
  int net_result = 0;
  if (network) {
    // The number of machines may not exceed the seats, so --seats 3 allows two or three. The check
    // also applies to a process that joins.
    if (net.players < 2 || net.players > seats || net.speed <= 0) {
      Usage();
      return 2;
    }
    net.seats = seats;
    net.games = games;
    net.seed = seed;
    EngRandomInitWithSeed(static_cast<EngUInt32>(seed * 1000003UL));
    net_result = net.lobby ? SelfPlayLobbyRun(net, rules, &table, &stats) : SelfPlayNetRun(net, rules, &table, &stats);
    // The network run was given the count in net.games; zero here keeps the local loop from
    // playing the games again.
    games = 0;
  }
  for (long g = 0; g < games; g++) {
    // Each game gets its own seed: seed 1 gives 1000003 for game 0 and 1000005 for game 2. The
    // wide step keeps the games of neighbouring seeds apart, as seed 2 begins at 2000006, which
    // seed 1 would reach only at game 1000003. The cast keeps the low 32 bits, so values wrap from
    // seed 4295 on.
    EngRandomInitWithSeed(static_cast<EngUInt32>(seed * 1000003UL + static_cast<unsigned long>(g)));
    // The result is dropped and the loop goes on to the next game; the exit code is taken from the
    // totals in stats.
    table.PlayGame(static_cast<int>(g), &stats);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The table keeps this pointer until main returns, so nothing may be logged through it from here
  // on.
  if (log) fclose(log);
  ScriptsExitLua();
  const double hps = seconds > 0 ? static_cast<double>(stats.hands) / seconds : 0.0;
  printf("games=%ld hands=%ld illegal=%ld stalls=%ld seconds=%.3f hands_per_second=%.1f", stats.games, stats.hands,
         stats.illegal, stats.stalls, seconds, hps);
  // The seats of the games played: a guest's come from the host's room,
  // whatever its own --seats said.
  const int played = stats.seats > 0 ? stats.seats : seats;
  for (int p = 0; p < played; p++) {
    // The average points per hand of the seat: 260 points over 40 hands print as 6.500. A run
    // without a finished hand prints 0 instead of dividing by zero.
    printf(" seat%d=%.3f", p, stats.hands ? static_cast<double>(stats.points[p]) / static_cast<double>(stats.hands) : 0.0);
  }
  printf(" fallbacks=%ld\n", stats.fallbacks);
  if (bench) {
    // The processor time too: on a busy machine it tells what one core does.
    const double cpu = static_cast<double>(clock()) / CLOCKS_PER_SEC;
    // clock() counts from the start of the process, so the processor figure includes the setup
    // that the first figure leaves out.
    printf("bench: %.1f hands per second over %ld hands (%.1f per second of processor time)\n", hps, stats.hands,
           cpu > 0 ? static_cast<double>(stats.hands) / cpu : 0.0);
  }
  return (stats.stalls || stats.illegal || net_result) ? 1 : 0;
}
