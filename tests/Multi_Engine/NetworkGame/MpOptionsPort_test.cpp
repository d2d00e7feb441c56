/*
 * Runs typed port texts through MpOptionsPortRefusal from one table, checking for each the return
 * value, the port written and the exact reason text.
 */
#include <string>

#include "MpOptionsCC.h"

namespace {

// The game uses the port and the next one: a first port is taken from 1024
// to 65534 where neither meets the lobby server's two ports.
TEST(MpOptionsPort, ThePortRuleTakesAPairInRangeAndClearOfTheLobby) {
  const struct {
    const char* typed;
    // The first of the lobby's two ports: with 2994 it holds 2994 and 2995, so 2992 (which also
    // takes 2993) and 2996 pass, while 2993 to 2995 each overlap.
    EngUInt16 lobby;
    EngUInt16 port;  // 0: refused
    const char* reason;
  } cases[] = {
      {"43410", 2994, 43410, ""},
      {" 1024", 2994, 1024, ""},
      {"65534", 2994, 65534, ""},
      {"2992", 2994, 2992, ""},
      {"2996", 2994, 2996, ""},
      {"2993", 2994, 0, "2993 cannot be used: the game also uses 2994, and 2994 and 2995 are the lobby's."},
      {"2994", 2994, 0, "2994 cannot be used: the game also uses 2995, and 2994 and 2995 are the lobby's."},
      {"2995", 2994, 0, "2995 cannot be used: the game also uses 2996, and 2994 and 2995 are the lobby's."},
      {"5000", 5001, 0, "5000 cannot be used: the game also uses 5001, and 5001 and 5002 are the lobby's."},
      {"2993", 5001, 2993, ""},
      {"65535", 2994, 0, "65535 cannot be used: the game also uses the next port, and 65535 is the last."},
      {"70000", 2994, 0, "70000 cannot be used: the game also uses the next port, and 65535 is the last."},
      {"80", 2994, 0, "80 cannot be used: the ports below 1024 are the system's."},
      {"-5", 2994, 0, "-5 cannot be used: the ports below 1024 are the system's."},
      {"", 2994, 0, "\"\" cannot be used: a port is a number from 1024 to 65534."},
      {"abc", 2994, 0, "\"abc\" cannot be used: a port is a number from 1024 to 65534."},
      {"12ab", 2994, 0, "\"12ab\" cannot be used: a port is a number from 1024 to 65534."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // 7 is below 1024, so it can't be mistaken for an accepted port.
    EngUInt16 port = 7;
    // Starts non-empty so that an accepted port must clear it to match the table's empty reason.
    char reason[128] = "left";
    // Despite the function's name, 1 means the port was accepted and 0 that it was refused.
    EXPECT_EQ(MpOptionsPortRefusal(c.typed, c.lobby, &port, reason, sizeof(reason)), c.port ? 1 : 0);
    EXPECT_EQ(port, c.port ? c.port : 7) << "a refused port is not written";
    EXPECT_STREQ(reason, c.reason);
  }
}

}  // namespace
