// The built dmgraph --show on a pseudo-terminal and into a pipe: the width comes from the
// terminal it writes to, and a pipe given that width in COLUMNS gets the same bytes.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/dmgraph/program_fixture.hpp"
#include "tests/support/pty_program.hpp"

namespace doomtools::dmgraph {
namespace {

// What the program wrote, and its status, run by the shell with no terminal at all: setsid
// leaves it without a controlling terminal, so that /dev/tty names none either.
std::string pipedOutput(const std::string& command) {
    FILE* pipe = popen(("setsid -w " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return "(popen failed)";
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, got);
    }
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "(failed)";
    return out;
}

// The terminal's line discipline writes each LF as CR LF.
std::string withoutCarriageReturns(std::string text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    return plain;
}

TEST(ShowOnATerminal, TakesItsWidthAndWritesWhatAPipeGets) {
    test::ToolTree tool;
    picbatch::test::PtyProgram::Options options;
    options.arguments = {DMGRAPH_BINARY, "--show", "HOLED", "--offsets"};
    options.environment = {"LANG=C.UTF-8", "TERM=xterm-256color"};
    options.unset = {"COLORTERM", "COLUMNS", "LC_ALL", "LC_CTYPE", "DMGRAPH_WAD", "DMGRAPH_IWAD"};
    options.workingDirectory = tool.tree.root().string();
    options.columns = 6;
    picbatch::test::PtyProgram program(options);
    ASSERT_EQ(program.waitForExit(), 0) << program.output();
    program.waitForQuiet();
    const std::string onTerminal = withoutCarriageReturns(program.output());
    // HOLED is 6 wide, and its origin 5 pixels left of it and the marks' margin widen it to
    // 13: a third fits.
    EXPECT_TRUE(onTerminal.ends_with("HOLED  6 x 9  offsets -5, 17  picture  scale 1/3\n"))
        << onTerminal;

    const std::string piped = pipedOutput(
        "env -u COLORTERM -u LC_ALL -u LC_CTYPE -u DMGRAPH_WAD -u DMGRAPH_IWAD LANG=C.UTF-8 "
        "TERM=xterm-256color COLUMNS=6 " DMGRAPH_BINARY " --show HOLED --offsets");
    EXPECT_EQ(piped, onTerminal);
}

}  // namespace
}  // namespace doomtools::dmgraph
