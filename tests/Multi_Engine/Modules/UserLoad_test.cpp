// The player list's file filter: profiles only, by their exact extension.
#include <gtest/gtest.h>

#include "UserLoad.h"

namespace {

TEST(UserLoadList, ListsOnlyProfilesByTheirExactExtension) {
  const struct {
    const char* file;
    char listed;
  } cases[] = {
      {"Alice.usr", 1},     {"Bob.Jr.usr", 1}, {"a.usr", 1},        {".usr", 0},      {"Alice.USR", 0},
      {"Alice.usr.bak", 0}, {"Alice.sta", 0},  {"Aliceusr", 0},     {"usr", 0},       {"Alice.usrx", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(UserLoadFilenameMatchCB(0, c.file, "/x", nullptr), c.listed) << c.file;
  EXPECT_EQ(UserLoadFilenameMatchCB(0, nullptr, "/x", nullptr), 0);
}

}  // namespace
