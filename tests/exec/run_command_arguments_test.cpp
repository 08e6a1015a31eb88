#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "exec/run_command.hpp"
#include "tests/exec/fake_child_host.hpp"
#include "tests/exec/tool_directory.hpp"
#include "tests/support/raised_error.hpp"

namespace doomtools::picbatch {
namespace {

using test::FakeChildHost;
using namespace std::string_literals;

// The fake tool notes each run and its arguments, one a line.
constexpr const char* recordingTool =
    "echo run >> {dir}/runs\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > {dir}/args";

using test::raisedBy;

class RunCommandArgumentsTest : public test::ToolDirectoryTest {
  protected:
    RunCommandArgumentsTest() { writeTool("dmgraph", recordingTool); }

    FakeChildHost host;
};

TEST_F(RunCommandArgumentsTest, TheLongestCommandIs124Characters) {
    const std::string word(116, 'w');
    runCommand("dmgraph " + word, host);
    EXPECT_EQ(lines("args"), std::vector<std::string>{word});

    std::filesystem::remove(path("runs"));
    Console& console = host.console();
    console.positionCursor(9, 29);
    console.setCursor(true, CursorShape::halfBlock);
    const CellGrid before = console.cells();
    host.presents = 0;
    EXPECT_EQ(raisedBy([&] { runCommand("dmgraph " + word + "w", host); }), illegalFunctionCall);
    EXPECT_FALSE(exists("runs"));
    EXPECT_EQ(console.cells(), before);
    EXPECT_EQ(console.row(), 9);
    EXPECT_EQ(console.column(), 29);
    EXPECT_TRUE(console.cursorVisible());
    EXPECT_EQ(console.cursorShape(), CursorShape::halfBlock);
    EXPECT_EQ(host.presents, 0);
}

struct ArgumentCase {
    const char* command;  // {dir} stands for the tool directory
    std::vector<std::string> arguments;
};

TEST_F(RunCommandArgumentsTest, TheToolGetsEachWordLiterallyAndNothingElseRuns) {
    const ArgumentCase cases[] = {
        {"dmgraph PIC1 -e C:\\DOOM\\DOOMPIC\\PIC1.GIF -b",
         {"PIC1", "-e", "C:\\DOOM\\DOOMPIC\\PIC1.GIF", "-b"}},
        {"dmgraph  -s C:\\PICS\\.PPM ", {"-s", "C:\\PICS\\.PPM"}},
        {"dmgraph   a    b  ", {"a", "b"}},
        {"dmgraph \ttab\tseparated", {"tab", "separated"}},
        {"dmgraph", {}},
        {"dmgraph a;touch {dir}/pwned", {"a;touch", "{dir}/pwned"}},
        {"dmgraph $(touch {dir}/pwned)", {"$(touch", "{dir}/pwned)"}},
        {"dmgraph `touch {dir}/pwned`", {"`touch", "{dir}/pwned`"}},
        {"dmgraph a|touch {dir}/pwned", {"a|touch", "{dir}/pwned"}},
        {"dmgraph a&&touch {dir}/pwned&", {"a&&touch", "{dir}/pwned&"}},
        {"dmgraph >{dir}/pwned", {">{dir}/pwned"}},
        {"dmgraph <{dir}/args 2>{dir}/pwned", {"<{dir}/args", "2>{dir}/pwned"}},
        {"dmgraph it's \"quoted\" 'single' '", {"it's", "\"quoted\"", "'single'", "'"}},
        {"dmgraph \"unbalanced 'x", {"\"unbalanced", "'x"}},
        {"dmgraph back\\slash\\ \\n\\\\ \\'", {"back\\slash\\", "\\n\\\\", "\\'"}},
        {"dmgraph * ~ ~root $HOME ${PATH} $0 $$ ! #x",
         {"*", "~", "~root", "$HOME", "${PATH}", "$0", "$$", "!", "#x"}},
    };
    for (const ArgumentCase& c : cases) {
        const std::string command = withDir(c.command);
        SCOPED_TRACE(command);
        std::filesystem::remove(path("runs"));
        std::filesystem::remove(path("args"));
        runCommand(command, host);
        std::vector<std::string> expected;
        for (const std::string& argument : c.arguments) expected.push_back(withDir(argument));
        EXPECT_EQ(lines("args"), expected);
        EXPECT_EQ(lines("runs"), std::vector<std::string>{"run"});
        EXPECT_FALSE(exists("pwned"));
    }
}

// Typed text is in the PC character set; the tool, like any Linux program, reads UTF-8. Each
// word is judged on its own: one already in UTF-8 passes unchanged.
TEST_F(RunCommandArgumentsTest, NonAsciiWordsReachTheToolInUtf8) {
    const ArgumentCase cases[] = {
        {"dmgraph PIC1 -e C:\\CAF\x82\\PIC1.GIF", {"PIC1", "-e", "C:\\CAF\xC3\xA9\\PIC1.GIF"}},
        {"dmgraph \x82t\xe9 \xff", {"\xC3\xA9t\xCE\x98", "\xC2\xA0"}},
        {"dmgraph caf\xC3\xA9", {"caf\xC3\xA9"}},
        {"dmgraph caf\xC3\xA9 CAF\x90", {"caf\xC3\xA9", "CAF\xC3\x89"}},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.command);
        runCommand(c.command, host);
        EXPECT_EQ(lines("args"), c.arguments);
    }
}

// The tool's endings as a shell reports them: a missing or unrunnable tool is the tool's
// failure, with a line saying why, not an error of the program. The last line of text the
// tool wrote comes with its ending, whatever sequences and empty lines follow it.
TEST_F(RunCommandArgumentsTest, TheToolsEndingIsReturned) {
    struct Case {
        const char* name;
        const char* tool;  // null: no dmgraph on PATH
        bool executable;
        CommandEnding ending;
        const char* shown;  // a text on the screen afterwards, or null
    };
    const std::string cut = std::string(200, 'x') + "...";
    const Case cases[] = {
        {"exit 0", "exit 0", true, {0, 0}, nullptr},
        {"exit 1", "exit 1", true, {1, 0}, nullptr},
        {"exit 255", "exit 255", true, {255, 0}, nullptr},
        {"not found", nullptr, true, {127, 0, "", "dmgraph: not found"}, "dmgraph: not found"},
        {"not executable",
         "exit 0",
         false,
         {126, 0, "", "dmgraph: permission denied"},
         "dmgraph: permission denied"},
        {"killed", "echo dying; kill -KILL $$", true, {0, SIGKILL, "", "dying"}, nullptr},
        {"terminated", "kill -TERM $$", true, {0, SIGTERM}, nullptr},
        {"its reason, then colour and empty lines",
         "echo working; echo 'dmgraph: DOOM.WAD: no lump named PIC1'; printf '\033[0m\n  \n';"
         " exit 1",
         true,
         {1, 0, "", "dmgraph: DOOM.WAD: no lump named PIC1"},
         nullptr},
        {"a control character and no line end",
         "printf 'bad\001name'; exit 1",
         true,
         {1, 0, "", "bad\001name"},
         nullptr},
        {"a very long line",
         "head -c 100000 /dev/zero | tr '\\0' x; exit 1",
         true,
         {1, 0, "", cut},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("dmgraph"));
        if (c.tool != nullptr) writeTool("dmgraph", c.tool, c.executable);
        FakeChildHost fresh;
        // The file started is the one found, when one could be run.
        CommandEnding expected = c.ending;
        expected.program = c.tool != nullptr && c.executable ? path("dmgraph") : "";
        expected.arguments = {"dmgraph", "PIC1", "-e", "PIC1.GIF"};
        EXPECT_EQ(runCommand("dmgraph PIC1 -e PIC1.GIF", fresh), expected);
        if (c.shown != nullptr) {
            EXPECT_TRUE(fresh.shows(c.shown));
        }
    }
}

TEST_F(RunCommandArgumentsTest, AToolNamedByPathIsStartedWithoutASearch) {
    const std::string elsewhere = dir + "/sub";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::rename(path("dmgraph"), elsewhere + "/tool");
    EXPECT_EQ(runCommand(elsewhere + "/tool X", host),
              (CommandEnding{0, 0, "", "", elsewhere + "/tool", {elsewhere + "/tool", "X"}}));
    EXPECT_EQ(lines("args"), std::vector<std::string>{"X"});
    EXPECT_EQ(
        runCommand(elsewhere + "/nothing X", host),
        (CommandEnding{
            127, 0, "", elsewhere + "/nothing: not found", "", {elsewhere + "/nothing", "X"}}));
    EXPECT_EQ(runCommand("tool X", host),
              (CommandEnding{127, 0, "", "tool: not found", "", {"tool", "X"}}));
}

TEST_F(RunCommandArgumentsTest, ComspecIsStartedWithSlashCAndTheTextUnchanged) {
    const std::string interpreter = writeTool(
        "command.com", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > {dir}/interpreter-args");
    ::setenv("COMSPEC", interpreter.c_str(), 1);
    const std::string command = "dmgraph  PIC1 -e C:\\X\\PIC1.GIF \"$x\" ";
    runCommand(command, host);
    EXPECT_EQ(lines("interpreter-args"), (std::vector<std::string>{"/C", command}));
    EXPECT_FALSE(exists("runs"));
}

TEST_F(RunCommandArgumentsTest, ComspecGetsTheTextInUtf8) {
    const std::string interpreter = writeTool(
        "command.com", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > {dir}/interpreter-args");
    ::setenv("COMSPEC", interpreter.c_str(), 1);
    runCommand("dmgraph CAF\x82 -s caf\xC3\xA9.PPM", host);
    EXPECT_EQ(lines("interpreter-args"),
              (std::vector<std::string>{"/C", "dmgraph CAF\xC3\xA9 -s caf\xC3\xA9.PPM"}));
}

// The ending names the file that was started and the argument vector it got, the tool's
// own record of it, whatever the command held: a byte 0, which cannot travel in an argument,
// PC characters, tabs, the interpreter named by COMSPEC.
TEST_F(RunCommandArgumentsTest, TheEndingHoldsWhatTheToolGot) {
    const std::string interpreter =
        writeTool("command.com", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > {dir}/args");
    struct Case {
        const char* name;
        std::string command;
        bool throughComspec;
        std::vector<std::string> given;  // after the file's own name, as the tool noted them
    };
    const Case cases[] = {
        {"found on PATH", "dmgraph PIC1 -e PIC1.GIF ", false, {"PIC1", "-e", "PIC1.GIF"}},
        {"a byte 0 left out", "dmgraph A\0B -e A\0B.GIF"s, false, {"AB", "-e", "AB.GIF"}},
        {"tabs and PC characters", "dmgraph\tCAF\x82\t-e x", false, {"CAF\xC3\xA9", "-e", "x"}},
        {"through COMSPEC",
         "dmgraph  PIC1 -e PIC1.GIF ",
         true,
         {"/C", "dmgraph  PIC1 -e PIC1.GIF "}},
        {"through COMSPEC, a byte 0 left out",
         "dmgraph A\0B -e A\0B.GIF"s,
         true,
         {"/C", "dmgraph AB -e AB.GIF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throughComspec) {
            ::setenv("COMSPEC", interpreter.c_str(), 1);
        } else {
            ::unsetenv("COMSPEC");
        }
        std::filesystem::remove(path("args"));
        const CommandEnding ending = runCommand(c.command, host);
        ASSERT_EQ(lines("args"), c.given);
        EXPECT_EQ(ending.program, c.throughComspec ? interpreter : path("dmgraph"));
        ASSERT_FALSE(ending.arguments.empty());
        EXPECT_EQ(ending.arguments.front(), c.throughComspec ? interpreter : "dmgraph");
        EXPECT_EQ(std::vector<std::string>(ending.arguments.begin() + 1, ending.arguments.end()),
                  c.given);
    }
}

TEST_F(RunCommandArgumentsTest, AComspecThatCannotStartIsError5AfterTheConsoleIsBack) {
    const std::string notExecutable = writeTool("plain.com", "exit 0", false);
    for (const std::string& comspec : {path("missing.com"), notExecutable, dir, std::string()}) {
        SCOPED_TRACE(comspec);
        ::setenv("COMSPEC", comspec.c_str(), 1);
        Console& console = host.console();
        console.positionCursor(11, 38);
        console.setCursor(true, CursorShape::halfBlock);
        const CellGrid before = console.cells();
        EXPECT_EQ(raisedBy([&] { runCommand("dmgraph PIC1", host); }), illegalFunctionCall);
        EXPECT_FALSE(console.cursorVisible());  // taken back from the child
        // One line from where the cursor stood says why; nothing else on the screen changed.
        const std::string why = comspec.empty() ? std::string("COMSPEC is empty")
                                                : comspec + ": " +
                                                      (comspec == notExecutable || comspec == dir
                                                           ? "Permission denied"
                                                           : "No such file or directory");
        std::string below;
        for (int row = 11; row <= 14; ++row) below += console.rowText(row);
        EXPECT_NE(below.find(why), std::string::npos) << below;
        for (int row = 1; row <= 10; ++row) {
            EXPECT_EQ(console.cells()[row - 1], before[row - 1]) << row;
        }
        EXPECT_FALSE(exists("runs"));
    }
}

}  // namespace
}  // namespace doomtools::picbatch
