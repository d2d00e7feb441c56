/*
 * Starts a program with its output sent to files and, in RunTool, polls it until it ends or its
 * time is up. The files lie in a temporary folder of the call and are read back after the child
 * was reaped, so what a killed tool had written is kept too.
 */
#include "ToolRun.h"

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

pid_t SpawnWithOutput(std::vector<std::string> all, const std::vector<std::string>& env, const std::string& out,
                      const std::string& err) {
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e; e++) {
    const std::string v = *e;
    bool replaced = false;
    // Compares the name with its "=", so "HOME=/t" replaces "HOME=/root" but leaves "HOMEPAGE=x".
    // Each entry of env must therefore contain a "=".
    for (const std::string& o : env) replaced = replaced || o.compare(0, o.find('=') + 1, v, 0, o.find('=') + 1) == 0;
    if (!replaced) vars.push_back(v);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so all[0] must be the program's path.
  const int rc = posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

ToolRun RunTool(const char* tool, const std::vector<std::string>& args, double seconds,
                const std::vector<std::string>& env) {
  ToolRun run;
  TempDir dir;
  std::vector<std::string> all = {TestToolPath(tool)};
  all.insert(all.end(), args.begin(), args.end());
  const std::string out = dir / "out", err = dir / "err";
  const pid_t pid = SpawnWithOutput(all, env, out, err);
  if (pid < 0) {
    run.status = -2;
    return run;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Reaps the killed child so that no zombie stays. The -1 set next skips both decodings below
      // and leaves run.status at its default; a tool that SIGKILL ended earlier gives 128 + 9 =
      // 137.
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (status != -1 && WIFSIGNALED(status)) run.status = 128 + WTERMSIG(status);
  run.out = ReadFileBytes(out);
  run.err = ReadFileBytes(err);
  return run;
}
