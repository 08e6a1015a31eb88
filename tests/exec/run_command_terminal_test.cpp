#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "base/signal_dispositions.hpp"
#include "base/unique_fd.hpp"
#include "exec/run_command.hpp"
#include "tests/exec/fake_child_host.hpp"
#include "tests/exec/tool_directory.hpp"
#include "tests/support/screen_text.hpp"

namespace doomtools::picbatch {
namespace {

using test::FakeChildHost;
using test::screenOf;
using test::screenWith;

class RunCommandTerminalTest : public test::ToolDirectoryTest {
  protected:
    RunCommandTerminalTest() { ::mkfifo(path("go").c_str(), 0600); }

    // Lets a tool blocked in `read go < {dir}/go` carry on.
    void releaseTool() {
        UniqueFd go(::open(path("go").c_str(), O_WRONLY | O_CLOEXEC));
        ssize_t written = ::write(go.get(), "\n", 1);
        (void)written;
    }

    FakeChildHost host;
};

TEST_F(RunCommandTerminalTest, OutputLandsAtThePrintPositionAndTheProgramGoesOnWhereItEnds) {
    struct Case {
        const char* name;
        const char* output;  // printf format
        int startRow, startColumn;
        std::vector<test::Placement> screen;
        int row, column;
    };
    const Case cases[] = {
        {"line end", "abc\\n", 5, 1, {{5, 1, "abc"}}, 6, 1},
        {"no line end", "abc", 5, 1, {{5, 1, "abc"}}, 5, 4},
        {"inside a row", "xyz", 7, 30, {{7, 30, "xyz"}}, 7, 33},
        {"row 25", "one\\ntwo", 24, 1, {{23, 1, "one"}, {25, 1, "two"}}, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTool("dmgraph", std::string("printf '") + c.output + "'");
        Console& console = host.console();
        console.clearScreen();
        console.positionCursor(c.startRow, c.startColumn);
        runCommand("dmgraph", host);
        EXPECT_EQ(screenOf(console), screenWith(c.screen));
        EXPECT_EQ(console.row(), c.row);
        EXPECT_EQ(console.column(), c.column);
        EXPECT_FALSE(console.cursorVisible());
    }
}

TEST_F(RunCommandTerminalTest, TheProgramsNextOutputFollowsTheTools) {
    writeTool("dmgraph", "echo 'Picture written'");
    Console& console = host.console();
    console.writeLine("Extracting PIC1.....................");
    runCommand("dmgraph PIC1", host);
    console.write("Writing PIC1.GIF!");
    EXPECT_EQ(screenOf(console), screenWith({{1, 1, "Extracting PIC1....................."},
                                             {2, 1, "Picture written"},
                                             {3, 1, "Writing PIC1.GIF!"}}));
    EXPECT_GT(host.presents, 0);
}

TEST_F(RunCommandTerminalTest, TheTerminalAnswersTheTool) {
    writeTool("dmgraph",
              "stty -icanon -echo min 0 time 50\n"
              "printf '\\033[6n'\n"
              "dd bs=6 count=1 2>/dev/null > {dir}/report");
    host.console().positionCursor(5, 1);
    runCommand("dmgraph", host);
    EXPECT_EQ(contents("report"), "\x1b[5;1R");
}

// Keys typed to halt the run while the tool works: it never reads them, so they leave
// nothing on the screen and come back as typed.
TEST_F(RunCommandTerminalTest, KeysTheToolDidNotReadComeBackWithoutAnEcho) {
    const std::string halts[] = {"k\r", "x", "\x1b[A", "\x1b"};
    for (const std::string& keys : halts) {
        SCOPED_TRACE(testing::PrintToString(keys));
        FakeChildHost halting;
        writeTool("dmgraph", "printf ready\nread go < {dir}/go\nprintf ' done'");
        halting.useWakeFd();
        // The wake-up comes after the keys, so by the time it is taken they have been sent.
        halting.whenShown = [&keys, typed = false](FakeChildHost& h) mutable {
            if (!typed && h.shows("ready")) {
                h.type(keys);
                h.wake();
                typed = true;
            }
        };
        halting.whenWoken = [this](FakeChildHost&) { releaseTool(); };
        runCommand("dmgraph", halting);
        EXPECT_TRUE(halting.shows("ready done"));
        EXPECT_EQ(halting.unread, keys);
    }
}

// The terminal kept from one command to the next is handed to each as a new one would be,
// whatever the one before did to it: its size, its modes, output held by a stop key, keys
// left unread.
TEST_F(RunCommandTerminalTest, AKeptTerminalIsAsNewForEachCommand) {
    writeTool("dmgraph",
              "case $1 in\n"
              "spoil) stty rows 10 cols 40 -icanon min 1 -isig -opost; printf ready;"
              " read go < {dir}/go;;\n"
              "look) stty -a > {dir}/$2; printf seen;;\n"
              "esac");
    runCommand("dmgraph look fresh", host);

    ChildTerminal kept(screenRows, screenColumns);
    ProgramFinder programs;
    FakeChildHost spoiling;
    spoiling.useWakeFd();
    spoiling.whenShown = [typed = false](FakeChildHost& h) mutable {
        if (!typed && h.shows("ready")) {
            h.type("x\x13");  // Ctrl-S holds the terminal's output
            h.wake();
            typed = true;
        }
    };
    spoiling.whenWoken = [this](FakeChildHost&) { releaseTool(); };
    runCommand("dmgraph spoil", spoiling, kept, programs);
    // The terminal takes in what was written to it a moment later; a stop key it had not
    // taken in when the tool ended comes back as typed instead of holding the output.
    EXPECT_TRUE(spoiling.unread == "x" || spoiling.unread == "x\x13")
        << testing::PrintToString(spoiling.unread);

    FakeChildHost next;
    runCommand("dmgraph look kept", next, kept, programs);
    EXPECT_TRUE(next.shows("seen"));
    EXPECT_EQ(contents("kept"), contents("fresh"));
    EXPECT_NE(contents("fresh"), "");
}

// A kept terminal that a tool changed in one way only is set back all the same: its size
// alone, one mode alone, or the pixel size a window size also holds.
TEST_F(RunCommandTerminalTest, AKeptTerminalChangedInOneWayIsSetBack) {
    struct Case {
        const char* name;
        const char* change;  // stty arguments
    };
    const Case cases[] = {
        {"rows", "rows 10"},          {"columns", "cols 40"},    {"an input mode", "-icrnl"},
        {"an output mode", "-opost"}, {"a local mode", "-isig"}, {"a control character", "intr ^X"},
        {"the speed", "speed 1200"},
    };
    writeTool("dmgraph",
              "case $1 in\n"
              "change) shift; stty \"$@\";;\n"
              "look) stty -a > {dir}/$2;;\n"
              "esac");
    runCommand("dmgraph look fresh", host);
    ASSERT_NE(contents("fresh"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildTerminal kept(screenRows, screenColumns);
        ProgramFinder programs;
        FakeChildHost changing;
        runCommand(std::string("dmgraph change ") + c.change, changing, kept, programs);
        FakeChildHost next;
        runCommand("dmgraph look kept", next, kept, programs);
        EXPECT_EQ(contents("kept"), contents("fresh"));
    }
}

// A tool that reads a line shows the line as typed, where the terminal would have echoed it.
TEST_F(RunCommandTerminalTest, ALineTheToolReadsIsShownAsTyped) {
    writeTool("dmgraph", "printf 'name? '\nread line\necho \"got $line\"");
    host.whenShown = [typed = false](FakeChildHost& h) mutable {
        if (!typed && h.shows("name?")) {
            h.type("hello\r");
            typed = true;
        }
    };
    runCommand("dmgraph", host);
    EXPECT_TRUE(host.shows("name? hello"));
    EXPECT_TRUE(host.shows("got hello"));
    EXPECT_EQ(host.unread, "");
}

TEST_F(RunCommandTerminalTest, AToolThatReadsALineGetsIt) {
    writeTool("dmgraph", "printf ready\nread line\nprintf '%s' \"$line\" > {dir}/got");
    host.whenShown = [typed = false](FakeChildHost& h) mutable {
        if (!typed && h.shows("ready")) {
            h.type("hello\r");
            typed = true;
        }
    };
    runCommand("dmgraph", host);
    EXPECT_EQ(contents("got"), "hello");
    EXPECT_EQ(host.unread, "");
}

// The tool says it is ready only once it waits, in one process with the interrupt at its
// default: a shell between two commands would take the interrupt for itself and hold it back
// until its next command ends, as it does on any terminal, and the test could not tell a break
// that ended the tool from a tool that ended by itself. Each of the runs must end with its one
// Ctrl-C, long before the tool's own minute is up.
TEST_F(RunCommandTerminalTest, EachCtrlCEndsTheToolAndTheProgramGoesOn) {
    writeTool("dmgraph",
              "exec perl -e '$| = 1; print \"\\nready $ENV{PICBATCH_RUN};\"; sleep 60; "
              "open(my $f, \">\", \"{dir}/survived\")'");
    constexpr int runs = 200;
    int ended = 0;
    for (int run = 0; run < runs; ++run) {
        // Numbered, and on a row of its own so that no wrap splits it: a run's key waits for
        // its own tool.
        const std::string ready = "ready " + std::to_string(run) + ";";
        ::setenv("PICBATCH_RUN", std::to_string(run).c_str(), 1);
        int presses = 0;
        host.whenShown = [&presses, &ready](FakeChildHost& h) {
            if (presses == 0 && h.shows(ready)) {
                h.type("\x03");
                ++presses;
            }
        };
        const auto started = std::chrono::steady_clock::now();
        runCommand("dmgraph", host);
        if (presses == 1 && std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) {
            ++ended;
        } else {
            std::string screen;
            for (const std::string& row : screenOf(host.console())) screen += row + "\n";
            ADD_FAILURE() << "run " << run << ": " << presses << " presses, screen:\n" << screen;
        }
    }
    ::unsetenv("PICBATCH_RUN");
    EXPECT_EQ(ended, runs);
    EXPECT_FALSE(exists("survived"));
    EXPECT_TRUE(host.shows("ready 199;^C"));
}

TEST_F(RunCommandTerminalTest, WakeUpsReachTheHostAndItMayEndTheProgram) {
    struct Ending {};
    writeTool("dmgraph", "printf ready\nread go < {dir}/go\ntouch {dir}/survived");
    host.useWakeFd();
    host.whenShown = [woke = false](FakeChildHost& h) mutable {
        if (!woke && h.shows("ready")) {
            h.wake();
            woke = true;
        }
    };
    host.whenWoken = [](FakeChildHost&) { throw Ending{}; };
    EXPECT_THROW(runCommand("dmgraph", host), Ending);
    EXPECT_EQ(host.wakes, 1);
    EXPECT_FALSE(host.console().cursorVisible());
    // The tool was ended: nobody reads the pipe any more, so opening it would block.
    EXPECT_LT(::open(path("go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), 0);
    EXPECT_FALSE(exists("survived"));
}

TEST_F(RunCommandTerminalTest, TheToolRunsOnItsOwnTerminalWithTheEnvironmentAndNoOtherFd) {
    writeTool("dmgraph",
              "stty size > {dir}/size\n"
              "printf '%s' \"$PICBATCH_PROBE\" > {dir}/probe\n"
              // Listed by a shell of its own: the tool's shell holds the pipe of a pipeline,
              // or the saved descriptor of a redirection, while the command runs.
              "sh -c \"ls -l /proc/$$/fd > {dir}/fds.raw\"\n"
              "sed -n 's/.* \\([0-9]*\\) -> \\(.*\\)/\\1 \\2/p' {dir}/fds.raw > {dir}/fds");
    ::setenv("PICBATCH_PROBE", "passed on", 1);
    UniqueFd inheritable(::open(path("size").c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_TRUE(inheritable.valid());
    runCommand("dmgraph", host);
    ::unsetenv("PICBATCH_PROBE");

    EXPECT_EQ(contents("size"), "25 80\n");
    EXPECT_EQ(contents("probe"), "passed on");
    std::map<int, std::string> fds;
    for (const std::string& line : lines("fds")) {
        std::size_t blank = line.find(' ');
        fds[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
    }
    ASSERT_TRUE(fds.count(0) && fds.count(1) && fds.count(2));
    EXPECT_EQ(fds[0].rfind("/dev/pts/", 0), 0u) << fds[0];
    EXPECT_EQ(fds[1], fds[0]);
    EXPECT_EQ(fds[2], fds[0]);
    for (const auto& [fd, target] : fds) {
        // Above 2 only what the shell opens itself to read the script.
        if (fd > 2) {
            EXPECT_TRUE(target == path("dmgraph") || target == "/dev/null") << fd << target;
        }
    }
}

// Whatever the program ignores, blocks or catches, the tool starts with every signal at its
// default and none blocked, as a program started from a shell does. Until the program's start
// is recorded every signal is set back; after it, those found ignored at the start and those
// changed since. Both in one test, in that order: the start is recorded once per process.
TEST_F(RunCommandTerminalTest, TheToolStartsWithEverySignalAtItsDefault) {
    // The program that reads its own signal state is the tool itself, not a shell. (A handler
    // never outlives an exec; what it may leave behind is an ignored or blocked signal.)
    writeTool("dmgraph", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status > {dir}/signals");
    const std::vector<std::string> atDefault = {"SigBlk:\t0000000000000000",
                                                "SigIgn:\t0000000000000000"};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction caught {};
    caught.sa_handler = [](int) {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGWINCH);
    ::sigprocmask(SIG_BLOCK, &blocked, &before);

    // Ignored before anything was recorded, as a program started under nohup finds SIGHUP.
    ::sigaction(SIGINT, &ignore, nullptr);
    ::sigaction(SIGQUIT, &ignore, nullptr);
    runCommand("dmgraph", host);
    EXPECT_EQ(lines("signals"), atDefault) << "with no record of the start";

    recordStartDispositions();
    changeSignalAction(SIGINT, &byDefault, nullptr);
    changeSignalAction(SIGTTOU, &ignore, nullptr);
    changeSignalAction(SIGUSR2, &caught, nullptr);
    runCommand("dmgraph", host);
    EXPECT_EQ(lines("signals"), atDefault) << "SIGQUIT ignored at the start, SIGTTOU since";

    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    for (int signal : {SIGQUIT, SIGTTOU, SIGUSR2}) changeSignalAction(signal, &byDefault, nullptr);
}

// The wake-up the real terminal's handler gives on SIGCHLD.
int childWakeFd = -1;
void wakeOnChild(int) {
    const int saved = errno;
    ssize_t written = ::write(childWakeFd, "c", 1);
    (void)written;
    errno = saved;
}

int noProcessFd(pid_t) {
    errno = ENOSYS;
    return -1;
}

TEST_F(RunCommandTerminalTest, WithoutAnEndedDescriptorTheToolRunsToItsEndAndIsShown) {
    writeTool("dmgraph", "echo 'Picture written'\nsleep 0.5\necho done > {dir}/finished");
    host.useWakeFd();
    childWakeFd = host.wakeWriteFd();
    struct sigaction wake {};
    wake.sa_handler = wakeOnChild;
    sigemptyset(&wake.sa_mask);
    struct sigaction previous {};
    changeSignalAction(SIGCHLD, &wake, &previous);
    EXPECT_NO_THROW(runCommand("dmgraph", host, noProcessFd));
    changeSignalAction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(contents("finished"), "done\n");
    EXPECT_TRUE(host.shows("Picture written"));
}

}  // namespace
}  // namespace doomtools::picbatch
