/*
 * Gives tests scratch folders, whole-file reads and writes, a cap on file size, and questions
 * about the debug log and the process's mapped libraries. TempDir and FileSizeLimit act in their
 * constructors and undo it in their destructors; the second changes a limit and a signal handler
 * of the whole process, not of one file. Both ways of removing folders walk the tree with the same
 * nftw callback, and the table reader is built on the whole-file read. The log helpers search what
 * the ring holds at that moment, so a test clears it before the step it checks.
 */
#include "EngTestFiles.h"

#include <ftw.h>
#include <glob.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "EngDebug.h"

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so the pattern has to be a
  // writable string.
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/fhtest.XXXXXX";
  char* made = mkdtemp(&pattern[0]);
  if (!made) throw std::runtime_error("mkdtemp " + pattern + " failed: " + strerror(errno));
  path_ = made;
}

// A non-zero result from remove ends nftw's walk, so whatever was still to be visited stays on
// disk.
static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

// FTW_DEPTH visits a folder after its contents, since remove deletes only empty folders; FTW_PHYS
// removes a symbolic link itself and does not follow it.
TempDir::~TempDir() { nftw(path_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

void RemovePathsStartingWith(const std::string& prefix) {
  // An empty prefix would become the pattern "*" and match what is in the current folder.
  if (prefix.empty()) return;
  glob_t found;
  // The prefix is the test's own, but its name may hold glob characters.
  std::string pattern;
  for (char c : prefix) {
    // For example, the prefix "/tmp/a[1]" becomes the pattern "/tmp/a\[1]*".
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '*';
  if (glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) != 0) return;
  for (size_t i = 0; i < found.gl_pathc; i++) nftw(found.gl_pathv[i], RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  globfree(&found);
}

FileSizeLimit::FileSizeLimit(long long bytes) {
  // The signal is ignored before the limit drops, because its default action ends the process.
  old_handler_ = signal(SIGXFSZ, SIG_IGN);
  struct rlimit r;
  getrlimit(RLIMIT_FSIZE, &r);
  old_soft_ = r.rlim_cur;
  // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft one
  // again without privileges.
  r.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &r) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit r;
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = static_cast<rlim_t>(old_soft_);
  setrlimit(RLIMIT_FSIZE, &r);
  signal(SIGXFSZ, old_handler_);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::vector<std::string>> ReadTestTable(const std::string& name_under_tests) {
  const char* source = getenv("FH_SOURCE_DIR");
  std::istringstream lines(ReadFileBytes(std::string(source ? source : ".") + "/tests/" + name_under_tests));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    // "a", tab, tab, "b" gives three fields with an empty middle one, but a tab at the end of a
    // line adds no empty field.
    std::istringstream cells(line);
    std::vector<std::string> fields;
    std::string field;
    while (std::getline(cells, field, '\t')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

bool FileExistsAt(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExistsAt(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LogContains(const std::string& text) {
  for (int i = 0; i < DebugGetNumMessages(); i++) {
    DebugMessage* m = DebugGetMessage(i);
    if (m && std::string(m->text).find(text) != std::string::npos) return true;
  }
  return false;
}

int LogCount(const std::string& text) {
  int n = 0;
  for (int i = 0; i < DebugGetNumMessages(); i++) {
    DebugMessage* m = DebugGetMessage(i);
    if (m && std::string(m->text).find(text) != std::string::npos) n++;
  }
  return n;
}

void LogReset() { DebugClearLog(0); }

void MakeDirs(const std::string& path) {
  // Starting at index 1 skips the root slash: "/a/b/c" makes "/a", "/a/b" and then the full path.
  // A folder that exists makes mkdir fail, which is ignored.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0700);
  mkdir(path.c_str(), 0700);
}

std::string TestResourceDir() {
  const char* env = getenv("FH_RESOURCE_DIR");
  if (env && env[0]) return env;
  char exe[4096];
  // readlink writes no terminating zero, so one byte of the buffer is kept for it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return "Resources";
  exe[n] = 0;
  std::string dir(exe);
  return dir.substr(0, dir.find_last_of('/')) + "/Resources";
}

bool LibraryMapped(const std::string& name) {
  FILE* f = fopen("/proc/self/maps", "r");
  if (!f) return false;
  char line[4096];
  bool found = false;
  while (!found && fgets(line, sizeof(line), f)) found = strstr(line, name.c_str()) != nullptr;
  fclose(f);
  return found;
}

std::string LastLogLine() {
  const int n = DebugGetNumMessages();
  DebugMessage* m = n > 0 ? DebugGetMessage(n - 1) : nullptr;
  return m ? m->text : "";
}
