/*
 * Runs a table of room names through MpSelectCheckRoomName and compares both of its results: the
 * refusal text, null for an accepted name, and the clear flag, which the rows expect to be 1 for
 * each refusal except that of the empty name.
 */
#include "MpSelectCC.h"

namespace {

TEST(MpSelectRoomName, ReservedShortAndPrefixedNamesAreRefused) {
  const struct {
    const char* name;
    const char* refusal;  // null: accepted
    char clear;
  } cases[] = {
      {"", "You must enter a room name.", 0},
      {"ab", "The room name is too short.", 1},
      {"abc", nullptr, 0},
      {"My Test Room", "The name you picked contains a reserved word.", 1},
      {"contest", "The name you picked contains a reserved word.", 1},
      {"FERNHOLLOW fans", "The name you picked contains a reserved word.", 1},
      {"the fern hollow club", "The name you picked contains a reserved word.", 1},
      {"Competetive", "The name you picked contains a reserved word.", 1},
      {"normal", "That room name is reserved.", 1},
      {"LOCAL", "That room name is reserved.", 1},
      {"Opener", nullptr, 0},
      {"fh_room", "Invalid room name.", 1},
      {"FH_Room", "Invalid room name.", 1},
      {"Friday Hearts", nullptr, 0},
  };
  for (const auto& c : cases) {
    // Starts at 9, a value no row expects, so a call that leaves the flag unwritten fails, also
    // for accepted names.
    char clear = 9;
    const char* refusal = MpSelectCheckRoomName(c.name, &clear);
    if (c.refusal) {
      EXPECT_STREQ(refusal, c.refusal) << c.name;
    } else {
      EXPECT_EQ(refusal, nullptr) << c.name;
    }
    EXPECT_EQ(clear, c.clear) << c.name;
  }
}

}  // namespace
