// The lobby server's name skeletons against the table of cases the web
// service's tests read too (tests/tools/name-skeleton-cases.tsv), so that
// both compute the same skeleton of a name: each name that fits the
// lobby's Latin-1 names, converted from the table's UTF-8 as a login's name
// is, gives the skeleton written beside it.
#include <cstdlib>
#include <sstream>
#include <string>

#include "EngTestFiles.h"
#include "LobbyNameSkeleton.h"
#include "TextFile.h"

namespace {

TEST(LobbyNameSkeleton, NamesGiveTheSkeletonsOfTheTableTheWebServiceSharesWithTheLobby) {
  const std::string text = ReadFileBytes(std::string(getenv("FH_SOURCE_DIR")) + "/tests/tools/name-skeleton-cases.tsv");
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string name = line.substr(0, tab), skeleton = line.substr(tab + 1);
    const std::string latin1 = EngTextUtf8ToLatin1(name);
    if (EngTextLatin1ToUtf8(latin1) != name) continue;  // beyond Latin-1: the service's only
    EXPECT_EQ(LobbyNameSkeleton(latin1), skeleton) << name;
  }
}

TEST(LobbyNameSkeleton, ANameOfNothingButSignsIsItsOwnKey) {
  EXPECT_EQ(LobbyNameSkeleton("!?!"), "\x01!?!");
  EXPECT_NE(LobbyNameSkeleton("..."), LobbyNameSkeleton("!?!"));
  EXPECT_NE(LobbyNameSkeleton("..."), LobbyNameSkeleton(""));
}

}  // namespace
