/*
 * Runs the tool as a child process and collects its exit status. A pid above 0 means a child not
 * yet reaped; Wait and Kill reset it to -1 once it is, so a later Kill does nothing.
 */
#include "SelfPlayProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "EngTestFiles.h"
#include "LobbyTestServer.h"
#include "ToolRun.h"

std::string SelfPlayProcess::Log() const { return ReadFileBytes(base + ".log"); }
std::string SelfPlayProcess::Out() const { return ReadFileBytes(base + ".out"); }

bool SelfPlayProcess::Start(std::vector<std::string> args, const std::vector<std::string>& env) {
  std::vector<std::string> all = {TestToolPath("hearts-selfplay")};
  all.insert(all.end(), args.begin(), args.end());
  // The debug log keeps every line: the tests read the room's notes in it.
  for (const char* a : {"--log", ".log", "--debug-log", ".debug", "--verbose"}) all.push_back(a[0] == '.' ? base + a : a);
  pid = SpawnWithOutput(all, env, base + ".out", base + ".err");
  return pid > 0;
}

bool SelfPlayProcess::Wait(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (pid > 0) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
    } else if (std::chrono::steady_clock::now() > end) {
      // The child keeps running and pid stays set, so the caller can wait again or kill it.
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
    // Reaps the child; the status then records a signal, so a later Wait returns false.
    waitpid(pid, &status, 0);
    pid = -1;
  }
}
