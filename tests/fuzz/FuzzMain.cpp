// Every fuzz target in one program. Each target's LLVMFuzzerTestOneInput is
// compiled under a name of its own (FhFuzzTarget_<Name>), the program is
// hard-linked as fuzz_<Name> for each, and the name it was started by picks
// the target. One program instead of one per target keeps the sanitizer
// build's folder gigabytes smaller: each linked the whole project.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FH_FUZZ_TARGET(name) extern "C" int FhFuzzTarget_##name(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef FH_FUZZ_TARGET

namespace {

struct Target {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

const Target kTargets[] = {
#define FH_FUZZ_TARGET(name) {#name, FhFuzzTarget_##name},
#include "FuzzTargets.inc"
#undef FH_FUZZ_TARGET
};

int (*chosen)(const uint8_t* data, size_t size) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* path = (argc && *argc > 0) ? (*argv)[0] : "";
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (strncmp(name, "fuzz_", 5) == 0) name += 5;
  for (const Target& t : kTargets)
    if (strcmp(t.name, name) == 0) chosen = t.run;
  if (!chosen) {
    fprintf(stderr, "%s: no fuzz target is named \"%s\": start it as fuzz_<Name>\n", path, name);
    exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return chosen(data, size); }
