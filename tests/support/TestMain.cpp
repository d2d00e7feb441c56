// The test programs' entry: sets the environment every test may rely on
// (folders of the checkout and the build, OpenAL's silent output) when the
// caller has not, so a test behaves the same under ctest and run by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("FH_SOURCE_DIR", FH_TEST_SOURCE_DIR, 0);
  setenv("FH_BUILD_DIR", FH_TEST_BUILD_DIR, 0);
  setenv("FH_RESOURCE_DIR", FH_TEST_RESOURCE_DIR, 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
