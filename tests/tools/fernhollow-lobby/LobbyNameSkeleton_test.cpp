// The lobby server's name skeletons against the table of cases the web
// service's tests read too (tests/tools/name-skeleton-cases.tsv), so that
// both compute the same skeleton of a name: each name that fits the
// lobby's Latin-1 names, converted from the table's UTF-8 as a login's name
// is, gives the skeleton written beside it.
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "LobbyNameSkeleton.h"
#include "TextFile.h"

namespace {

TEST(LobbyNameSkeleton, NamesGiveTheSkeletonsOfTheTableTheWebServiceSharesWithTheLobby) {
  const std::vector<std::vector<std::string>> rows = ReadTestTable("tools/name-skeleton-cases.tsv");
  ASSERT_FALSE(rows.empty());
  for (const std::vector<std::string>& row : rows) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    const std::string latin1 = EngTextUtf8ToLatin1(row[0]);
    if (EngTextLatin1ToUtf8(latin1) != row[0]) continue;  // beyond Latin-1: the service's only
    EXPECT_EQ(LobbyNameSkeleton(latin1), row[1]) << row[0];
  }
}

TEST(LobbyNameSkeleton, ANameOfNothingButSignsIsItsOwnKey) {
  EXPECT_EQ(LobbyNameSkeleton("!?!"), "\x01!?!");
  EXPECT_NE(LobbyNameSkeleton("..."), LobbyNameSkeleton("!?!"));
  EXPECT_NE(LobbyNameSkeleton("..."), LobbyNameSkeleton(""));
}

}  // namespace
