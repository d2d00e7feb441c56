// A hearts-selfplay process of the network slow tests: started from the
// build's bin folder with its game log, standard output, standard error and
// debug log (every line) named after base; killed with the object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct SelfPlayProcess {
  std::string base;
  pid_t pid = -1;
  int status = -1;

  std::string Log() const;
  std::string Out() const;
  // Starts the tool with args; env holds "NAME=VALUE" entries that replace
  // the test's own (or are added).
  bool Start(std::vector<std::string> args, const std::vector<std::string>& env = {});
  // Waits for the end, at most seconds of real time; true when the process
  // ended with 0.
  bool Wait(double seconds = 600.0);
  void Kill();
  ~SelfPlayProcess() { Kill(); }
};
