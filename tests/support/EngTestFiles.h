// Test helpers for file work: a temporary folder removed with its contents,
// whole-file byte helpers and a search of the debug log's ring.
#pragma once

#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// While it lives no file of the process can grow past the given size: a write
// beyond it fails with EFBIG, as writes fail on a full disk (also for root,
// whom a read-only folder does not stop). SIGXFSZ is ignored meanwhile.
// Removes every file and folder (with its contents) whose path starts with
// prefix: the leftovers of a test that names its files after itself.
void RemovePathsStartingWith(const std::string& prefix);

class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long old_soft_;
  void (*old_handler_)(int);
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);  // "" when missing
bool FileExistsAt(const std::string& path);
bool DirExistsAt(const std::string& path);
// The rows of a table of cases under the source tree's tests/ (tab-separated
// fields a line; empty lines and lines starting with '#' left out); none when
// the file is missing.
std::vector<std::vector<std::string>> ReadTestTable(const std::string& name_under_tests);

// Whether any message in the debug log's ring contains the text.
bool LogContains(const std::string& text);
// How many messages in the ring contain the text.
int LogCount(const std::string& text);
// Empties the ring so that a check sees only what follows.
void LogReset();
// The newest message of the ring ("" when it is empty).
std::string LastLogLine();

// Whether a file whose name holds the text (a library, a module) is mapped
// into this process.
bool LibraryMapped(const std::string& name);

// Creates a folder and any missing parents.
void MakeDirs(const std::string& path);

// The resource folder beside the test executables: FH_RESOURCE_DIR when set,
// else "Resources" in the executable's folder.
std::string TestResourceDir();
