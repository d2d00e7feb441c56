/*
 * Checks, rule by rule, a name that will become part of a path, and answers 0 at the first one
 * broken.
 */
#include "EngFileName.h"

#include <cstring>

char EngFileNameIsSafe(const char* name, size_t max_length) {
  if (!name || !name[0]) return 0;
  size_t n = strlen(name);
  if (n > max_length) return 0;
  if (name[0] == '.') return 0;
  if (strstr(name, "..")) return 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\') return 0;
  }
  return 1;
}
