#include "SelfPlayProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "EngTestFiles.h"
#include "LobbyTestServer.h"

extern char** environ;

std::string SelfPlayProcess::Log() const { return ReadFileBytes(base + ".log"); }
std::string SelfPlayProcess::Out() const { return ReadFileBytes(base + ".out"); }

bool SelfPlayProcess::Start(std::vector<std::string> args, const std::vector<std::string>& env) {
  std::vector<std::string> all = {TestToolPath("hearts-selfplay")};
  all.insert(all.end(), args.begin(), args.end());
  // The debug log keeps every line: the tests read the room's notes in it.
  for (const char* a : {"--log", ".log", "--debug-log", ".debug", "--verbose"}) all.push_back(a[0] == '.' ? base + a : a);
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e; e++) {
    const std::string v = *e;
    bool replaced = false;
    for (const std::string& o : env) replaced = replaced || o.compare(0, o.find('=') + 1, v, 0, o.find('=') + 1) == 0;
    if (!replaced) vars.push_back(v);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string out = base + ".out", err = base + ".err";
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int rc = posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) pid = -1;
  return rc == 0;
}

bool SelfPlayProcess::Wait(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (pid > 0) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
    } else if (std::chrono::steady_clock::now() > end) {
      return false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SelfPlayProcess::Kill() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
  }
}
