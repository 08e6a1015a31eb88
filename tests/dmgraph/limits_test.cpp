// The built tool under a file-size limit, as `ulimit -f` starts it: a write past the limit is
// one line and status 1, and leaves the WAD as it was and no file behind.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

using namespace test;

// The tool's status and everything it wrote, run from the working directory.
RunResult runLimited(const std::string& bytes, const std::string& arguments) {
    const std::string command = std::string(WITH_LIMITS_BINARY) + " fsize " + bytes + " " +
                                DMGRAPH_BINARY + " " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer;
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        result.out.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TEST(LimitsTest, AWritePastTheFileSizeLimitIsOneLineAndUndone) {
    struct Case {
        const char* what;
        std::string limit;
        std::string arguments;
        std::string line;
    };
    ToolTree tool;
    ASSERT_EQ(tool.run({"HOLED", "-e", "holed.gif"}).status, 0);
    const std::string wad = tool.tree.readFile("DOOM.WAD");
    const std::set<std::string> names = tool.tree.fileNames();
    // One byte past the WAD's size: an update appends more than that. A rewrite or a new
    // file is cut short at 100 bytes.
    const std::string pastTheWad = std::to_string(wad.size() + 1);
    const Case cases[] = {
        {"insert", pastTheWad, "HOLED -s holed.gif",
         "dmgraph: DOOM.WAD: cannot write: File too large\n"},
        {"insert of a new lump", pastTheWad, "NEWPIC -s holed.gif",
         "dmgraph: DOOM.WAD: cannot write: File too large\n"},
        {"extraction", "100", "TALL -e tall.ppm",
         "dmgraph: tall.ppm: cannot write: File too large\n"},
        {"compaction", "100", "--compact", "dmgraph: DOOM.WAD: cannot write: File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult result = runLimited(c.limit, c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.line);
        EXPECT_EQ(tool.tree.readFile("DOOM.WAD"), wad);
        EXPECT_EQ(tool.tree.fileNames(), names);
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
