// Helpers for the picture tests: a private temporary folder, whole-file
// reads and writes, and a look into the debug log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"

class EngImageTempDir {
 public:
  EngImageTempDir() {
    char tmpl[] = "/tmp/fh_image_test_XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d) path_ = d;
  }
  ~EngImageTempDir() {
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  // A file name inside the folder, removed with it.
  std::string File(const std::string& name) {
    std::string p = path_ + "/" + name;
    files_.push_back(p);
    return p;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

inline std::vector<unsigned char> EngImageReadWholeFile(const std::string& path) {
  std::vector<unsigned char> data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  unsigned char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) data.insert(data.end(), buf, buf + n);
  fclose(f);
  return data;
}

inline void EngImageWriteWholeFile(const std::string& path, const std::vector<unsigned char>& data) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!data.empty()) fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

// True when a message in the debug log ring contains text.
inline bool EngImageLogHas(const char* text) {
  for (int i = 0; i < DebugGetNumMessages(); i++) {
    DebugMessage* m = DebugGetMessage(i);
    if (m && strstr(m->text, text)) return true;
  }
  return false;
}
