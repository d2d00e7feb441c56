// A tool of the build's bin folder run to its end as a child process, with
// its standard output and error kept: for the tests of the tools' own
// command lines. The run is bounded in real time; a tool still running then
// is killed and reported with the status -1.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ToolRun {
  // The exit status; 128 + the signal's number for a tool a signal ended,
  // -1 when it was still running at the time limit, -2 when it did not start.
  int status = -1;
  std::string out, err;
};

// Starts the program argv[0] with the arguments of argv, its standard output
// and error written to the files out and err; env holds "NAME=VALUE" entries
// that replace the test's own (or are added). The child's pid, -1 when it
// could not start.
pid_t SpawnWithOutput(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& out,
                      const std::string& err);

// Runs the tool with args; env holds "NAME=VALUE" entries that replace the
// test's own (or are added).
ToolRun RunTool(const char* tool, const std::vector<std::string>& args, double seconds,
                const std::vector<std::string>& env = {});
