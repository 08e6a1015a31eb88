// What a run prints and the status it ends with, before any file is looked at.

#include "dmgraph/run.hpp"

#include <gtest/gtest.h>

#include "dmgraph/usage_text.hpp"
#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using test::ToolTree;

TEST(Run, HelpAndVersionGoToStandardOutput) {
    ToolTree tool;
    test::RunResult help = tool.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, helpText());
    EXPECT_EQ(help.err, "");
    test::RunResult version = tool.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, versionText());
    EXPECT_EQ(version.err, "");
}

TEST(Run, WrongCommandLineIsOneLineWithAHintAndStatusTwo) {
    ToolTree tool;
    const std::string before = tool.tree.readFile("DOOM.WAD");
    test::RunResult result = tool.run({"TITLEPIC", "-x", "T.GIF"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "dmgraph: -e or -s must follow the lump name, not -x (dmgraph --help shows the "
              "usage)\n");
    EXPECT_EQ(tool.tree.readFile("DOOM.WAD"), before);
}

}  // namespace
}  // namespace doomtools::dmgraph
