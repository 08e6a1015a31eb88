// The built dmgraph's progress line: redrawn in place on a terminal with carriage returns
// alone, rubbed out before the summary; never on a pipe, nor with --quiet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/dmgraph/program_fixture.hpp"

namespace doomtools::dmgraph {
namespace {

struct Ran {
    int status = -1;
    std::string err;  // standard error, or the terminal's bytes on a pty
};

// The built tool in the tree, its standard error a pseudo-terminal or a pipe; standard
// output goes nowhere.
Ran runTool(const std::vector<std::string>& arguments, bool onTerminal) {
    std::vector<std::string> words{DMGRAPH_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int readEnd = -1;
    int writeEnd = -1;
    pid_t child = -1;
    if (onTerminal) {
        child = ::forkpty(&readEnd, nullptr, nullptr, nullptr);
    } else {
        int ends[2];
        if (::pipe(ends) != 0) return {};
        readEnd = ends[0];
        writeEnd = ends[1];
        child = ::fork();
    }
    if (child == 0) {
        int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 1);
        if (!onTerminal) ::dup2(writeEnd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (writeEnd >= 0) ::close(writeEnd);
    Ran ran;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // a pty's master reads EIO once the child has gone
        ran.err.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(readEnd);
    int status = 0;
    ::waitpid(child, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

TEST(EachProgress, ShowsOnATerminalOnly) {
    test::ToolTree tool;
    tool.tree.writeFile("WAD.DIR", "HOLED\r\nTALL\r\nEVERYIDX\r\n");
    tool.tree.makeDirectory("out");
    const std::vector<std::string> each{"--each", "WAD.DIR", "-e", "out"};

    Ran terminal = runTool(each, true);
    EXPECT_EQ(terminal.status, 0);
    // The last drawing is of every entry; its blanks cover it before the summary.
    const std::string summary = "3 extracted, 0 failed\r\n";
    ASSERT_TRUE(terminal.err.ends_with(summary)) << terminal.err;
    const std::size_t last = terminal.err.rfind("\r3 of 3");
    ASSERT_NE(last, std::string::npos) << terminal.err;
    const std::size_t width = terminal.err.find('\r', last + 1) - last - 1;
    EXPECT_EQ(terminal.err.substr(last + 1 + width),
              "\r" + std::string(width, ' ') + "\r" + summary);
    EXPECT_EQ(terminal.err.find('\x1b'), std::string::npos) << "an escape sequence";

    std::vector<std::string> quiet = each;
    quiet.push_back("--quiet");
    EXPECT_EQ(runTool(quiet, true).err, summary);
    Ran piped = runTool(each, false);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "3 extracted, 0 failed\n");
}

}  // namespace
}  // namespace doomtools::dmgraph
