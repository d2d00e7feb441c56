// The test programs' entry: sets the environment every test may rely on
// (folders of the checkout and the build, OpenAL's silent output) when the
// caller has not, so a test behaves the same under ctest and run by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Started by a test as a stand-in child program (under another name, with
// FH_RECORD naming a file): appends the arguments, one a line, and "--" to
// the file and ends.
static bool RecordArgumentsIfStandIn(int argc, char** argv) {
  const char* record = getenv("FH_RECORD");
  if (!record || !record[0] || argc < 1) return false;
  const char* name = strrchr(argv[0], '/');
  name = name ? name + 1 : argv[0];
  if (strstr(name, "_tests") != nullptr) return false;
  FILE* f = fopen(record, "a");
  if (!f) return true;
  for (int i = 1; i < argc; i++) fprintf(f, "%s\n", argv[i]);
  fprintf(f, "--\n");
  fclose(f);
  return true;
}

int main(int argc, char** argv) {
  if (RecordArgumentsIfStandIn(argc, argv)) return 0;
  setenv("FH_SOURCE_DIR", FH_TEST_SOURCE_DIR, 0);
  setenv("FH_BUILD_DIR", FH_TEST_BUILD_DIR, 0);
  setenv("FH_RESOURCE_DIR", FH_TEST_RESOURCE_DIR, 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
