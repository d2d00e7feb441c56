/*
 * Runs the server and the relay as child processes that live as long as the object holding their
 * pid, and learns the ports they listen on. The server prints its two ports as the first lines of
 * its standard output, read through a pipe; the relay writes its one port to a temporary file that
 * is polled. Start has to succeed before the ports or CpuSeconds mean anything. The destructors
 * send SIGTERM and wait, so no child is left as a zombie.
 */
#include "LobbyLoadServer.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// The next line of the server's standard output, or "" at its end.
std::string ReadLine(int fd) {
  // One byte a read, so that nothing past the newline is taken and the next call begins at the
  // next line.
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

// With processors 0 to 3 and cpu 2, the server gets 2 and the tool 0, 1 and 3. The calls act on
// the calling thread; threads it starts later inherit its set.
bool LobbyLoadServer::Start(const std::string& path, const std::vector<std::string>& extra_args) {
  // The server inherits the processor set it is started with: pinned, it
  // gets the one processor, and this process keeps the others.
  cpu_set_t ours;
  CPU_ZERO(&ours);
  if (cpu >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // ours has to be read before the set is narrowed, since the tool's later set is made from it.
    if (cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof(ours), &ours) != 0 ||
        sched_setaffinity(0, sizeof(one), &one) != 0) {
      fprintf(stderr, "lobby-load: no processor %d\n", cpu);
      return false;
    }
  }
  const bool started = Spawn(path, extra_args);
  if (cpu >= 0) {
    CPU_CLR(cpu, &ours);
    // The kernel refuses an empty set. The server may already run here; the destructor stops it.
    if (CPU_COUNT(&ours) == 0) {
      fprintf(stderr, "lobby-load: no processor is left to the tool besides the server's\n");
      return false;
    }
    sched_setaffinity(0, sizeof(ours), &ours);
  }
  return started;
}

bool LobbyLoadServer::Spawn(const std::string& path, const std::vector<std::string>& extra_args) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::vector<std::string> args = {path, "--address", "127.0.0.1", "--port", "0", "--nat-port", "0",
                                   "--exit-with-parent"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until posix_spawn has
  // returned.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, ReadLine would never see the end of the pipe if the
  // server exited early.
  close(fds[1]);
  out = fds[0];
  if (r != 0) {
    pid = -1;
    fprintf(stderr, "lobby-load: could not start %s\n", path.c_str());
    return false;
  }
  const std::string first = ReadLine(out), second = ReadLine(out);
  // "PORT 4711" gives 4711; a line that begins otherwise leaves 0, which counts as a failure
  // below.
  if (first.compare(0, 5, "PORT ") == 0) port = static_cast<std::uint16_t>(atoi(first.c_str() + 5));
  if (second.compare(0, 8, "NATPORT ") == 0) nat_port = static_cast<std::uint16_t>(atoi(second.c_str() + 8));
  if (!port || !nat_port) {
    fprintf(stderr, "lobby-load: the server did not listen on both its ports (%s / %s)\n", first.c_str(),
            second.c_str());
    return false;
  }
  return true;
}

double LobbyLoadServer::CpuSeconds() const {
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  char buf[2048];
  const size_t n = fread(buf, 1, sizeof(buf) - 1, f);
  fclose(f);
  buf[n] = 0;
  // The program's name may itself hold spaces and parentheses, so the fields are counted from the
  // last one.
  const char* p = strrchr(buf, ')');
  if (!p) return 0;
  // Fields after the name: state is 3rd; utime and stime are the 14th and 15th.
  unsigned long long utime = 0, stime = 0;
  // The parenthesis ends field 2 and each space begins the next field. With 100 ticks a second, a
  // utime of 250 and an stime of 50 make 3 seconds.
  int field = 2;
  for (const char* q = p + 1; *q; q++) {
    if (*q != ' ') continue;
    field++;
    if (field == 14) utime = strtoull(q + 1, nullptr, 10);
    if (field == 15) {
      stime = strtoull(q + 1, nullptr, 10);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

LobbyLoadServer::~LobbyLoadServer() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (out >= 0) close(out);
}

bool LobbyLoadRelay::Start(std::uint16_t to_port, const std::string& profile, const char* bind) {
  char port_file[] = "/tmp/lobby-load-relay-XXXXXX";
  const int fd = mkstemp(port_file);
  if (fd < 0) return false;
  close(fd);
  // Only the unique name is wanted: with the file gone, fopen below fails until the relay has made
  // it.
  unlink(port_file);
  std::vector<std::string> args = {LobbyLoadToolPath("net-relay"), "--to", "127.0.0.1:" + std::to_string(to_port),
                                   "--bind", bind, "--port-file", port_file, "--link", "0=" + profile, "--seed", "1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its summary at the end is not the tool's.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) {
    pid = -1;
    fprintf(stderr, "lobby-load: could not start %s\n", argv[0]);
    return false;
  }
  // The relay writes its port once it listens.
  for (int waits = 0; waits < 500 && !port; waits++) {
    usleep(10000);
    FILE* f = fopen(port_file, "r");
    if (!f) continue;
    unsigned value = 0;
    // A file still empty gives no number and is read again 10 ms later, for about 5 s in all.
    if (fscanf(f, "%u", &value) == 1 && value > 0 && value < 65536) port = static_cast<std::uint16_t>(value);
    fclose(f);
  }
  unlink(port_file);
  if (!port) fprintf(stderr, "lobby-load: net-relay did not say its port\n");
  return port != 0;
}

LobbyLoadRelay::~LobbyLoadRelay() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

// Uses the running program's own path, so the working directory does not matter: /opt/t/lobby-load
// and "net-relay" give /opt/t/net-relay.
std::string LobbyLoadToolPath(const char* name) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (len <= 0) return name;
  self[len] = 0;
  std::string dir(self);
  return dir.substr(0, dir.rfind('/')) + "/" + name;
}
