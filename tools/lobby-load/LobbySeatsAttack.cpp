/*
 * Plays whole games between a host and its guests, each a process of its own, while silent
 * connections from other addresses press on the host's port, and counts the guests that got in at
 * their first attempt. In each game the host comes first and prints its port, then the strangers
 * connect, and the guests start once enough connections were accepted or 5 seconds have passed.
 * Results come back through each process's output file and exit status. The strangers are served
 * by a thread of their own, which shares atomic counters and a stop flag with the main one.
 */
#include "LobbySeatsAttack.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "LobbyLoadServer.h"
#include "MpNetPeer.h"

extern char** environ;

namespace {

const int kGuests = 3;             // a game of four
const double kGameSeconds = 300;   // a game's bound, real seconds
// The pause after a connection ended or failed, which holds each stranger to about five attempts a
// second.
const double kReconnectSeconds = 0.2;
// Short games: 50 points, no pip values.
const char kRules[] = "0,0,0,1,0,0,0,0,0";

// A hearts-selfplay process: standard output, standard error and its debug
// log into files of its own folder, killed with the object.
struct Player {
  // Above 0 until the process has been reaped. The first status, -1, does not read as a normal
  // exit, so a process that never started has not succeeded.
  pid_t pid = -1;
  int status = -1;
  std::string out;
  bool Start(std::vector<std::string> args, const std::string& dir, const std::string& settings) {
    args.push_back("--debug-log");
    args.push_back(dir + "/debug.log");
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::create_directories(dir + "/config");
    out = dir + "/out.txt";
    // The variables set below are first dropped from the inherited ones, so that no name stands
    // twice. An FH_SETTINGS of the tool's own never reaches a player, even when settings is empty.
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
      const std::string v = *e;
      const std::string key = v.substr(0, v.find('='));
      if (key != "HOME" && key != "XDG_DATA_HOME" && key != "XDG_CONFIG_HOME" && key != "FH_SETTINGS") env.push_back(v);
    }
    env.push_back("HOME=" + dir);
    env.push_back("XDG_DATA_HOME=" + dir + "/data");
    env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    if (!settings.empty()) env.push_back("FH_SETTINGS=" + settings);
    std::vector<std::string> all = args;
    std::vector<char*> argv, envp;
    // argv and envp point into all and env, which must stay unchanged until posix_spawn has
    // returned.
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: a player never blocks on output nobody reads, and Output can read
    // it all again at each call.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) pid = -1;
    return r == 0;
  }
  std::string Output() const {
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The number after the first line that begins with prefix, or -1.
  double Number(const char* prefix) const {
    const std::string text = Output();
    // The prefix is looked for anywhere in the text. When no number follows it the answer is 0,
    // not -1, so a plain line such as "lobby game created" can be waited for too.
    const size_t at = text.find(prefix);
    return at == std::string::npos ? -1 : atof(text.c_str() + at + strlen(prefix));
  }
  // True once the process has ended (its status kept).
  bool Ended() {
    // Never blocks. Once the process is reaped, later calls answer true and leave its status
    // alone.
    if (pid <= 0) return true;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    pid = -1;
    return true;
  }
  // A process still running, or one ended by a signal, has not succeeded.
  bool Succeeded() const { return pid <= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  // Reached with a live process after an early return or when a game outlasts its bound. SIGKILL
  // cannot be ignored, so the wait ends.
  ~Player() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Strangers' peers, one an address (127.7.x.y), each keeping one connection
// to the host that says nothing of the game's; served by one thread.
class Strangers {
 public:
  ~Strangers() { Stop(); }
  bool Start(int count, std::uint16_t port) {
    port_ = port;
    for (int i = 0; i < count; i++) {
      MpNetPeer* peer = MpNetPeer::GetInstance();
      MpNetSocketDescriptor d;
      snprintf(d.hostAddress, sizeof(d.hostAddress), "127.7.%d.%d", i / 250, i % 250 + 1);
      if (!peer || !peer->SetServicedByOwner(true) || peer->Startup(2, &d, 1) != RAKNET_STARTED) {
        // This peer is not in peers_ yet, so Stop would miss it; those added before it are left to
        // Stop.
        MpNetPeer::DestroyInstance(peer);
        return false;
      }
      peers_.push_back(peer);
      // Already due, so the thread connects it in its first round.
      next_.push_back(0);
    }
    // Started after the last push_back, because Loop uses peers_ and next_ without a lock.
    thread_ = std::thread([this] { Loop(); });
    return true;
  }
  // The thread has to end before the peers are destroyed, as it may be serving one of them. A
  // second call, from the destructor, finds nothing left to do.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (MpNetPeer* p : peers_) MpNetPeer::DestroyInstance(p);
    peers_.clear();
  }
  // Totals of events, not of strangers: one that is closed and accepted again counts twice in
  // accepted. The main thread reads them while Loop runs.
  std::atomic<unsigned long long> connects{0}, accepted{0}, closed{0}, refused{0};

 private:
  void Loop() {
    while (!stop_) {
      const double now = LobbyLoadNow();
      for (size_t i = 0; i < peers_.size(); i++) {
        MpNetPeer* peer = peers_[i];
        peer->Service();
        while (MpNetPacket* p = peer->Receive()) {
          // Copied out because the packet is given back before its kind is looked at.
          const unsigned char id = p->length ? p->data[0] : 0;
          MpNetPeer::DeallocatePacket(p);
          if (id == ID_CONNECTION_REQUEST_ACCEPTED) {
            accepted++;
          } else if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) {
            closed++;
            next_[i] = now + kReconnectSeconds;
          } else if (id == ID_CONNECTION_ATTEMPT_FAILED || id == ID_NO_FREE_INCOMING_CONNECTIONS ||
                     id == ID_ALREADY_CONNECTED) {
            refused++;
            next_[i] = now + kReconnectSeconds;
          }
        }
        if (next_[i] >= 0 && now >= next_[i]) {
          // One connection at a time; a new one once the host let go.
          next_[i] = -1;
          // Counts attempts, whatever becomes of them, including those that do not even start.
          connects++;
          // No packet will report an attempt that did not start, so its next time is set here;
          // otherwise the stranger would stay at -1 for good.
          if (peer->Connect("127.0.0.1", port_) != CONNECTION_ATTEMPT_STARTED) next_[i] = now + kReconnectSeconds;
        }
      }
      usleep(2000);
    }
  }
  std::uint16_t port_ = 0;
  std::vector<MpNetPeer*> peers_;
  std::vector<double> next_;  // when to connect again; -1 while connected or connecting
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sorts a copy of its own. At p 0.5, five values give the third and four also the third, the upper
// of the middle two; p 1 is held to the last.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Least, median and greatest: 3, 1 and 2 give "1.00 / 2.00 / 3.00 s".
std::string Spread(const std::vector<double>& v) {
  char text[64];
  if (v.empty()) return "none";
  snprintf(text, sizeof(text), "%.2f / %.2f / %.2f s", *std::min_element(v.begin(), v.end()), Percentile(v, 0.5),
           *std::max_element(v.begin(), v.end()));
  return text;
}

// Waits until the player's output has a line beginning with prefix; its number.
double WaitForNumber(Player& p, const char* prefix, double seconds) {
  const double end = LobbyLoadNow() + seconds;
  while (LobbyLoadNow() < end) {
    // Looked at before the process's end is, so a line left by a process that had already ended
    // still counts. -1 means the time ran out or the process ended without the line.
    const double n = p.Number(prefix);
    if (n >= 0) return n;
    if (p.Ended()) return -1;
    usleep(20000);
  }
  return -1;
}

}  // namespace

// Answers 2 for options that do not go together, 1 when something could not be started, and 0 once
// the figures are printed, even if some games did not finish.
int LobbySeatsAttack(const std::string& name, const LobbyAttackOptions& o) {
  const bool lobby = name == "lobby-seats";
  if (lobby && !o.link.empty()) {
    // A lobby game's guests reach the host at the addresses its login gave.
    fprintf(stderr, "lobby-load: --link is for the seats attack (a game by address)\n");
    return 2;
  }
  char dir_template[] = "/tmp/lobby-load-seats-XXXXXX";
  if (!mkdtemp(dir_template)) return 1;
  const std::string dir = dir_template;
  // Declared before the server and the players, so it is destroyed after them and the folder goes
  // once its processes have ended. An emptied dir leaves the folder, with all the games in it, in
  // place.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } cleanup{dir};
  LobbyLoadServer server;
  std::string settings;
  if (lobby) {
    if (!server.Start(o.server_path, {"--log", "/dev/null"})) return 1;
    settings = dir + "/settings.json";
    // Closed at the end of this block, so the settings are written out before the first player
    // starts.
    std::ofstream f(settings);
    f << "{\"LobbyServerAddress\":\"127.0.0.1\",\"LobbyServerPort\":\"" << server.port
      << "\",\"OpenPortsOnRouter\":\"0\",\"StunServer1\":\"\",\"StunServer2\":\"\","
         "\"WebSiteAddress\":\"http://127.0.0.1:9\",\"KeychainStore\":\"file\"}\n";
  }
  const std::string selfplay = LobbyLoadToolPath("hearts-selfplay");
  // Rounded up to whole games: 20 honest guests make (20 + 2) / 3 = 7 games and so 21 guests. At
  // least one game is played.
  const int games = std::max(1, (o.honest + kGuests - 1) / kGuests);
  std::vector<double> joins, game_seconds;
  int first_attempt = 0, guests = 0, finished = 0;
  unsigned long long connects = 0, accepted = 0, closed = 0, refused = 0;
  for (int g = 0; g < games; g++) {
    const std::string base = dir + "/game" + std::to_string(g);
    const std::string seed = std::to_string(g + 1);
    std::vector<std::string> common = {"--games", "1", "--rules", kRules, "--net-timeout", "300"};
    // Declared before the strangers, the relay and the guests, so on an early return it is the
    // last of them to be stopped.
    Player host;
    std::vector<std::string> host_args = {selfplay, "--net-players", "4", "--seats", "4", "--seed", seed,
                                          "--net-name", "Host" + std::to_string(g)};
    if (lobby)
      host_args.insert(host_args.end(), {"--net-lobby", "host"});
    else
      host_args.insert(host_args.end(), {"--net-host", "0"});
    host_args.insert(host_args.end(), common.begin(), common.end());
    const double started = LobbyLoadNow();
    if (!host.Start(host_args, base + "/host", settings)) return 1;
    const double port = WaitForNumber(host, lobby ? "lobby port " : "port ", 60);
    // A lobby game also has to be reported as created before any guest is started to join it.
    if (port <= 0 || (lobby && WaitForNumber(host, "lobby game created", 60) < 0)) {
      fprintf(stderr, "lobby-load: the host of game %d did not start\n", g);
      return 1;
    }
    const std::uint16_t host_port = static_cast<std::uint16_t>(port);
    Strangers strangers;
    // With no strangers the same games are played undisturbed, which gives figures to compare
    // with.
    if (o.strangers > 0 && !strangers.Start(o.strangers, host_port)) {
      fprintf(stderr, "lobby-load: the strangers could not start\n");
      return 1;
    }
    // The strangers are at the door before the guests come.
    const double settle = LobbyLoadNow() + 5;
    while (strangers.accepted < static_cast<unsigned long long>(o.strangers) && LobbyLoadNow() < settle) usleep(20000);
    LobbyLoadRelay relay;
    std::uint16_t guest_port = host_port;
    if (!o.link.empty()) {
      // A relay for each game, since it forwards to one port and each game has a host of its own.
      if (!relay.Start(host_port, o.link)) return 1;
      guest_port = relay.port;
    }
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < kGuests; i++) {
      // Held by pointer because a Player's destructor kills its process: a copy destroyed as the
      // vector grows would end a running guest.
      players.emplace_back(new Player);
      std::vector<std::string> args = {selfplay, "--net-name", "Guest" + std::to_string(g) + "x" + std::to_string(i)};
      if (lobby)
        args.insert(args.end(), {"--net-lobby", "join"});
      else
        args.insert(args.end(), {"--net-join", "127.0.0.1:" + std::to_string(guest_port)});
      args.insert(args.end(), common.begin(), common.end());
      if (!players.back()->Start(args, base + "/guest" + std::to_string(i), settings)) return 1;
    }
    // Counted from before the host was started, so its start and the strangers' settling use up
    // part of the bound.
    const double end = started + kGameSeconds;
    bool all_ended = false;
    while (!all_ended && LobbyLoadNow() < end) {
      all_ended = host.Ended();
      // Ended stands to the left of && so that every guest is asked, and reaped, in each round
      // even while another process still runs.
      for (auto& p : players) all_ended = p->Ended() && all_ended;
      usleep(50000);
    }
    const double took = LobbyLoadNow() - started;
    // Stopped before the counters are added up, so that they no longer change.
    strangers.Stop();
    connects += strangers.connects;
    accepted += strangers.accepted;
    closed += strangers.closed;
    refused += strangers.refused;
    // A game counts only if the host and all its guests exited with 0; one still running at the
    // bound fails it.
    bool right = host.Succeeded();
    for (auto& p : players) {
      guests++;
      right = right && p->Succeeded();
      const double attempt = p->Number("joined at attempt ");
      const std::string out = p->Output();
      // From "joined at attempt 1 after 2.40 s" the attempt is 1 and the time 2.40, read past the
      // 7 characters of " after ". A guest that never joined adds to guests alone.
      const size_t at = out.find(" after ", out.find("joined at attempt "));
      if (attempt >= 0 && at != std::string::npos) joins.push_back(atof(out.c_str() + at + 7));
      if (attempt == 1) first_attempt++;
    }
    if (right) {
      finished++;
      game_seconds.push_back(took);
    } else {
      fprintf(stderr, "lobby-load: game %d did not play to its end (see %s)\n", g, base.c_str());
      cleanup.dir.clear();  // kept for a look
    }
  }
  // The strangers are those of one game, while the four counts are sums over all the games.
  printf("%d strangers, each from an address of its own, at a waiting host (%s): %llu connections made, %llu "
         "accepted, %llu closed by the host, %llu refused\n",
         o.strangers, lobby ? "a private room's lobby game" : "a game by address", connects, accepted, closed,
         refused);
  if (!o.link.empty()) printf("the guests' link to the host: %s\n", o.link.c_str());
  printf("guests joined at their first attempt: %d of %d (start to seat %s); games played to their end: %d of %d "
         "(%s)\n",
         first_attempt, guests, Spread(joins).c_str(), finished, games, Spread(game_seconds).c_str());
  return 0;
}
