// Every way the program can end, at a question and while a tool runs, on a pseudo-terminal:
// afterwards the terminal has the modes it had before, nothing the program or its tool started
// is still running, and no process holds a descriptor to the terminals or the files of the run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/process_state.hpp"
#include "tests/support/process_table.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

enum class Ending {
    normal,          // Esc at the first question
    untrappedError,  // the printer echo fails where no handler catches it
    breakKey,        // Ctrl-Alt-C, the break
    breakInLine,     // Ctrl-C while a line is typed
    terminate,       // SIGTERM from outside
    hangUpSignal,    // SIGHUP from outside
    interrupt,       // SIGINT from outside, which counts as the break key
    quit,            // SIGQUIT from outside
    terminalClosed,  // the terminal's master side closed
    stopContinue,    // SIGTSTP, SIGCONT, then Esc at the first question
};

enum class Moment { question, toolRun };

struct Case {
    const char* name;
    Ending ending;
    Moment moment;
    int status;  // the program's exit status, 128 + signal for a signal
};

const Case cases[] = {
    {"NormalAtAQuestion", Ending::normal, Moment::question, 0},
    {"NormalAfterAToolRun", Ending::normal, Moment::toolRun, 0},
    {"UntrappedErrorAtAQuestion", Ending::untrappedError, Moment::question, 0},
    {"UntrappedErrorDuringAToolRun", Ending::untrappedError, Moment::toolRun, 0},
    {"BreakKeyAtAQuestion", Ending::breakKey, Moment::question, 0},
    {"BreakKeyDuringAToolRun", Ending::breakKey, Moment::toolRun, 0},
    {"CtrlCInALine", Ending::breakInLine, Moment::question, 0},
    {"CtrlCDuringAToolRun", Ending::breakInLine, Moment::toolRun, 0},
    {"SigtermAtAQuestion", Ending::terminate, Moment::question, 128 + SIGTERM},
    {"SigtermDuringAToolRun", Ending::terminate, Moment::toolRun, 128 + SIGTERM},
    {"SighupAtAQuestion", Ending::hangUpSignal, Moment::question, 128 + SIGHUP},
    {"SighupDuringAToolRun", Ending::hangUpSignal, Moment::toolRun, 128 + SIGHUP},
    {"SigintAtAQuestion", Ending::interrupt, Moment::question, 0},
    {"SigintDuringAToolRun", Ending::interrupt, Moment::toolRun, 0},
    {"SigquitAtAQuestion", Ending::quit, Moment::question, 128 + SIGQUIT},
    {"SigquitDuringAToolRun", Ending::quit, Moment::toolRun, 128 + SIGQUIT},
    {"TerminalClosedAtAQuestion", Ending::terminalClosed, Moment::question, 128 + SIGHUP},
    {"TerminalClosedDuringAToolRun", Ending::terminalClosed, Moment::toolRun, 128 + SIGHUP},
    {"StopAndContinueAtAQuestion", Ending::stopContinue, Moment::question, 0},
    {"StopAndContinueDuringAToolRun", Ending::stopContinue, Moment::toolRun, 0},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A tool that is slow until it is given a line, with a grandchild in its process group that
// would sleep on for half a minute; both write their pids for the test to follow.
const std::string slowTool =
    "#!/bin/sh\n"
    "sleep 30 & echo $! > \"$STATE/grandchild\"\n"
    "echo $$ > \"$STATE/tool\"\n"
    "echo tool working\n"
    "read answer\n";

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class EndingsPtyTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        directory.writeFile("bin/dmgraph", slowTool, true);
        directory.writeFile("WAD.DIR", "ONE\r\n");
        directory.makeDirectory("state");
        ASSERT_EQ(mkfifo(printer().c_str(), 0600), 0);
        descriptorsBefore = ownDescriptorCount();
    }

    std::string file(const std::string& name) const { return directory.file(name); }
    std::string printer() const { return file("printer"); }
    bool inTree(const std::string& target) const {
        return target.starts_with(directory.root().string() + "/");
    }

    void start() {
        const Case& c = GetParam();
        PtyProgram::Options options = programOptions();
        // A stop only stops a program whose shell holds the terminal.
        options.asShellJob = c.ending == Ending::stopContinue;
        options.environment.push_back("STATE=" + file("state"));
        options.environment.push_back("PATH=" + file("bin") + ":/usr/bin:/bin");
        // At a question the printer is not there, so that echoing to it fails at once; for a
        // run it is a FIFO whose reader the test holds until the error is due.
        const bool printerThere = c.moment == Moment::toolRun;
        options.environment.push_back("PICBATCH_PRINTER=" +
                                      (printerThere ? printer() : file("no-printer")));
        options.workingDirectory = directory.root().string();
        if (printerThere) {
            printerReader = ::open(printer().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(printerReader, 0);
        }
        program = std::make_unique<PtyProgram>(options);
        before = program->startModes();
        terminal = program->terminalName();
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        programPid = program->foregroundGroup();
        ASSERT_GT(programPid, 0);
        session = getsid(programPid);
    }

    // Answers the questions up to the tool's run of the entry ONE, with the printer echo on
    // when the run is to end in its failure.
    void startToolRun() {
        if (GetParam().ending == Ending::untrappedError) program->send("\x1b\x10");  // Ctrl-Alt-P
        answerExtractionToGif(*program);
        ASSERT_TRUE(program->waitForScreenText("tool working")) << program->screenText();
        toolPid = pidWrittenTo(file("state/tool"), 5s);
        grandchildPid = pidWrittenTo(file("state/grandchild"), 5s);
        ASSERT_NE(toolPid, 0);
        ASSERT_NE(grandchildPid, 0);
        toolSession = getsid(toolPid);
        EXPECT_EQ(toolSession, toolPid);
    }

    // The program holds its terminal and its signal pipe; while a tool runs also the list,
    // the tool's terminal and its end, and the printer while the echo is on. Nothing else, and
    // nothing of the test's files but those.
    void expectOnlyItsOwnDescriptors(bool duringRun) {
        bool listOpen = false;
        for (const std::string& target : descriptorTargets(programPid)) {
            const bool own = target == terminal || target.starts_with("pipe:");
            const bool forTheRun = target == file("WAD.DIR") || target == printer() ||
                                   target == "/dev/ptmx" || target.starts_with("/dev/pts/") ||
                                   target == "anon_inode:[pidfd]";
            listOpen |= target == file("WAD.DIR");
            EXPECT_TRUE(own || (duringRun && forTheRun)) << "the program holds " << target;
        }
        EXPECT_EQ(listOpen, duringRun);
        if (!duringRun) return;
        // The tool and its grandchild have their terminal, not the program's files.
        for (pid_t pid : {toolPid, grandchildPid}) {
            for (const std::string& target : descriptorTargets(pid)) {
                EXPECT_NE(target, terminal) << pid;
                EXPECT_NE(target, file("WAD.DIR")) << pid;
                EXPECT_NE(target, printer()) << pid;
                EXPECT_FALSE(target.starts_with("pipe:")) << pid << " holds " << target;
            }
        }
    }

    bool reportShown() {
        return program->waitFor([&] {
            for (int row = 1; row <= 25; ++row) {
                const std::string text = program->rowText(row);
                if (text.starts_with("Device fault in line") ||
                    text.starts_with("Device timeout in line")) {
                    return program->rowText(row + 2) == "Hit any key to return to system";
                }
            }
            return false;
        });
    }

    // Lets the tool read its line and end, so that the run goes on.
    void toolEnds() { program->send("\r"); }

    // Back at the first question after a run, then Esc.
    std::optional<int> endAtTheFirstQuestion() {
        EXPECT_TRUE(program->waitForText(9, modePrompt, 20s)) << program->screenText();
        program->send("\x1b");
        return program->waitForExit();
    }

    std::optional<int> end() {
        const Case& c = GetParam();
        const bool run = c.moment == Moment::toolRun;
        switch (c.ending) {
            case Ending::normal:
                if (!run) {
                    program->send("\x1b");
                    EXPECT_TRUE(program->waitForScreenText("Goodbye!")) << program->screenText();
                    return program->waitForExit();
                }
                toolEnds();
                EXPECT_TRUE(program->waitForScreenText(" 1  GIF images created."))
                    << program->screenText();
                return endAtTheFirstQuestion();
            case Ending::untrappedError:
                if (!run) {
                    program->send("\x1b\x10");  // Ctrl-Alt-P: the next character fails
                    program->send("e");
                } else {
                    ::close(printerReader);  // writing to the printer now fails
                    printerReader = -1;
                    toolEnds();
                }
                EXPECT_TRUE(reportShown()) << program->screenText();
                return pressKeysUntilExit(*program);
            case Ending::breakKey:
            case Ending::breakInLine: {
                const std::string_view keys =
                    c.ending == Ending::breakKey ? "\x1b\x03" : std::string_view("\x03");
                if (!run) {
                    // Ctrl-C is the break only while a line is typed.
                    if (c.ending == Ending::breakInLine) {
                        program->send("e");
                        EXPECT_TRUE(program->waitForText(9, "directory")) << program->screenText();
                        program->send("PI");
                    }
                    program->send(keys);
                    EXPECT_TRUE(program->waitForScreenText("*Break*")) << program->screenText();
                    EXPECT_TRUE(program->waitForScreenText("Hit any key to return to system"));
                    return pressKeysUntilExit(*program);
                }
                // While the tool runs the keys are its own: they interrupt it, not the program.
                program->send(keys);
                EXPECT_TRUE(program->waitForScreenText("dmgraph failed (killed by signal SIGINT)."))
                    << program->screenText();
                return endAtTheFirstQuestion();
            }
            case Ending::interrupt:
                ::kill(programPid, SIGINT);
                // The break waits for the statement after the tool's.
                if (run) {
                    program->waitForQuiet(300ms);
                    EXPECT_TRUE(isRunning(toolPid));
                    toolEnds();
                }
                EXPECT_TRUE(program->waitForScreenText("Hit any key to return to system"))
                    << program->screenText();
                return pressKeysUntilExit(*program);
            case Ending::terminate:
                ::kill(programPid, SIGTERM);
                return program->waitForExit();
            case Ending::hangUpSignal:
                ::kill(programPid, SIGHUP);
                return program->waitForExit();
            case Ending::quit:
                ::kill(programPid, SIGQUIT);
                return program->waitForExit();
            case Ending::terminalClosed:
                program->hangUp();
                return program->waitForExit();
            case Ending::stopContinue: {
                program->signalForeground(SIGTSTP);
                EXPECT_TRUE(program->waitFor([&] { return program->stopped(); }, 5s));
                // While stopped, the shell has the terminal as it was.
                EXPECT_TRUE(sameModes(before, program->modes()));
                if (run) {
                    EXPECT_TRUE(stoppedWithin(toolPid, 5s));
                }
                program->signalForeground(SIGCONT);
                if (!run) {
                    EXPECT_TRUE(program->waitForText(9, modePrompt));
                } else {
                    EXPECT_TRUE(program->waitForScreenText("tool working"));
                    toolEnds();
                }
                return endAtTheFirstQuestion();
            }
        }
        return std::nullopt;
    }

    void TearDown() override {
        if (printerReader >= 0) ::close(printerReader);
    }

    TempTree directory;
    std::unique_ptr<PtyProgram> program;
    termios before{};
    std::string terminal;
    pid_t programPid = 0;
    pid_t session = 0;
    pid_t toolPid = 0;
    pid_t grandchildPid = 0;
    pid_t toolSession = 0;
    int printerReader = -1;
    std::size_t descriptorsBefore = 0;
};

TEST_P(EndingsPtyTest, LeavesTheTerminalAsItWasAndNothingRunningOrOpen) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    if (c.moment == Moment::toolRun) {
        ASSERT_NO_FATAL_FAILURE(startToolRun());
    }
    expectOnlyItsOwnDescriptors(c.moment == Moment::toolRun);

    const std::optional<int> status = end();
    ASSERT_TRUE(status.has_value()) << program->screenText();
    EXPECT_EQ(*status, c.status);
    if (c.ending != Ending::terminalClosed) {
        EXPECT_TRUE(sameModes(before, program->modes()));
        EXPECT_FALSE(program->screen().alternateScreen());
    }
    // The program reaps its tool before it ends, and kills what is left of the tool's group
    // when it ends first; the hangup of the tool's terminal takes the grandchild otherwise.
    EXPECT_TRUE(goneWithin(programPid, 2s));
    if (c.moment == Moment::toolRun) {
        EXPECT_TRUE(goneWithin(toolPid, 2s));
        EXPECT_TRUE(goneWithin(grandchildPid, 2s));
        EXPECT_EQ(runningInSession(toolSession), std::vector<pid_t>{});
    }
    EXPECT_TRUE(program->waitFor([&] { return runningInSession(session).empty(); }, 2s));
    EXPECT_EQ(runningInSession(session), std::vector<pid_t>{});

    // While the test holds the master, the terminal's name cannot pass to another one; once
    // it is closed the name may already be another test's.
    if (printerReader >= 0) ::close(printerReader);
    printerReader = -1;
    const bool terminalStillOurs = c.ending != Ending::terminalClosed;
    const auto leftOpen = descriptorsHeld([&](const std::string& target) {
        return inTree(target) || (terminalStillOurs && target == terminal);
    });
    for (const HeldDescriptor& held : leftOpen) {
        ADD_FAILURE() << "process " << held.pid << " still holds " << held.target;
    }
    program.reset();
    EXPECT_EQ(ownDescriptorCount(), descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, EndingsPtyTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace
}  // namespace doomtools::picbatch
