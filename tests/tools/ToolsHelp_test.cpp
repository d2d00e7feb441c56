// The tools' command lines: --help prints the usage on standard output and
// ends with status 0; a word a tool does not know prints the usage on
// standard error and ends with status 2. Neither starts the tool's work.
#include <gtest/gtest.h>

#include <string>

#include "ToolRun.h"

namespace {

TEST(ToolsHelp, HelpPrintsTheUsageAndAnUnknownWordIsRefused) {
  for (const char* tool :
       {"hearts-table-bench", "hearts-selfplay", "hearts-net-trials", "net-bench", "net-relay", "stats-bench"}) {
    SCOPED_TRACE(tool);
    const ToolRun help = RunTool(tool, {"--help"}, 60.0);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const ToolRun unknown = RunTool(tool, {"--no-such-word"}, 60.0);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("usage: "), std::string::npos) << unknown.err;
  }
}

}  // namespace
