#include <gtest/gtest.h>

#include <cstring>

#include "EngDebug.h"

TEST(EngDebug, ErrorLineUsesShortNameAndKindPrefix) {
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  DebugErrorAlt("char Hearts::SetupNewGame(char)", "Bad player num %d (%d).", 5, 4);
  ASSERT_EQ(DebugGetNumMessages(), 1);
  EXPECT_STREQ(DebugGetMessage(0)->text, " <ERROR>  ( Hearts::SetupNewGame )    Bad player num 5 (4).");
  DebugAddTimeToLogs(1);
}
