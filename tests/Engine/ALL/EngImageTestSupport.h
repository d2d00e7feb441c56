// Helpers for the picture tests over the shared ones: a private temporary
// folder, whole-file reads and writes of byte vectors, and a look into the
// debug log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"

// A private temporary folder (the shared TempDir) handing out file names in it.
class EngImageTempDir {
 public:
  std::string File(const std::string& name) { return dir_ / name; }

 private:
  TempDir dir_;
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
inline bool EngImageLogHas(const char* text) { return LogContains(text); }
