// The built program and the tool it runs: what the screen shows while a quiet tool works, a
// tool followed without a descriptor for its end, a program ended by a signal taking the
// tool's whole process group with it, and a stopped program stopping the tool.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <vterm.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/process_state.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

const std::string separator(79, '-');
const std::string extractingOne = "Extracting ONE.....................";

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// One extraction of the entry ONE with the tool given; the tool finds $STATE, a directory to
// leave its traces in.
class ChildEndPtyTest : public ::testing::Test {
  protected:
    void startWithTool(const std::string& toolBody, std::vector<std::string> launcher = {},
                       bool asShellJob = false) {
        directory.writeFile("bin/dmgraph", "#!/bin/sh\n" + toolBody + "\n", true);
        directory.writeFile("WAD.DIR", "ONE\r\n");
        std::filesystem::remove_all(state(""));
        directory.makeDirectory("state");
        PtyProgram::Options options = programOptions();
        launcher.insert(launcher.end(), options.arguments.begin(), options.arguments.end());
        options.arguments = launcher;
        options.asShellJob = asShellJob;
        options.environment.push_back("STATE=" + state(""));
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        answerExtractionToGif(*program);
    }
    std::string state(const std::string& name) const {
        return (directory.root() / "state" / name).string();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(state(name)); }

    TempTree directory;
    std::unique_ptr<PtyProgram> program;
};

TEST_F(ChildEndPtyTest, AQuietToolHasItsEntryOnTheScreenAndTheCursorBelowIt) {
    startWithTool("sleep 2\n: > \"$STATE/finished\"");
    bool toolStillWorking = false;
    const bool shown = program->waitFor(
        [&] {
            const int row = program->rowShowing(extractingOne);
            toolStillWorking = !exists("finished");
            return row > 1 && program->rowText(row - 1) == separator && program->cursorVisible() &&
                   program->cursorRow() == row + 1 && program->cursorColumn() == 1 &&
                   program->screen().cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
        },
        1500ms);
    EXPECT_TRUE(shown) << program->screenText();
    EXPECT_TRUE(toolStillWorking);
    EXPECT_TRUE(program->waitForScreenText(" 1  GIF images created.")) << program->screenText();
}

TEST_F(ChildEndPtyTest, WithoutPidfdOpenAToolRunsToItsEndAndCounts) {
    startWithTool("echo \"tool ran for $1\"\nsleep 1\necho \"$1\" > \"$STATE/finished\"",
                  {WITHOUT_PROCESS_FD_BINARY});
    ASSERT_TRUE(program->waitForScreenText(" 1  GIF images created.")) << program->screenText();
    EXPECT_NE(program->rowShowing("tool ran for ONE"), 0) << program->screenText();
    EXPECT_NE(program->rowShowing("Writing ONE.GIF!"), 0) << program->screenText();
    EXPECT_EQ(directory.readFile("state/finished"), "ONE\n");
}

// What the program found ignored or blocked when it started is no concern of the tool's: an
// ignored signal outlives the exec that started the program, and would outlive the tool's too.
// Among them signals the program handles itself and signals it never touches.
TEST_F(ChildEndPtyTest, SignalsIgnoredWhenTheProgramStartedReachTheToolAtTheirDefault) {
    startWithTool("exec grep -E '^Sig(Blk|Ign)' /proc/self/status > \"$STATE/signals\"",
                  {"/usr/bin/env", "--ignore-signal=HUP,INT,QUIT,PIPE,USR1,USR2,ALRM,TTOU,XFSZ",
                   "--block-signal=USR1"});
    ASSERT_TRUE(program->waitForScreenText(" 1  GIF images created.")) << program->screenText();
    EXPECT_EQ(directory.readFile("state/signals"),
              "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST_F(ChildEndPtyTest, ASignalThatEndsTheProgramEndsTheToolAndItsGroup) {
    // The tool and its child both ignore the hangup: only the kill after the grace ends them.
    const std::string tool =
        "trap '' HUP\n"
        "sleep 30 & echo $! > \"$STATE/grandchild\"\n"
        "echo $$ > \"$STATE/tool\"\n"
        "echo tool working\n"
        "wait";
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        startWithTool(tool);
        const termios before = program->startModes();
        ASSERT_TRUE(program->waitForScreenText("tool working")) << program->screenText();
        const pid_t toolPid = pidWrittenTo(state("tool"), 5s);
        const pid_t grandchildPid = pidWrittenTo(state("grandchild"), 5s);
        ASSERT_NE(toolPid, 0);
        ASSERT_NE(grandchildPid, 0);

        ::kill(program->pid(), signal);
        const auto sent = std::chrono::steady_clock::now();
        std::optional<int> status = program->waitForExit(3s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 128 + signal);
        const auto left = 3s - (std::chrono::steady_clock::now() - sent);
        const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(left);
        EXPECT_TRUE(goneWithin(toolPid, timeout));
        EXPECT_TRUE(goneWithin(grandchildPid, timeout));
        EXPECT_TRUE(sameModes(before, program->modes()));
        program.reset();
    }
}

TEST_F(ChildEndPtyTest, AStoppedProgramStopsTheToolUntilBothContinue) {
    // One process that never forks: a shell stopped while it starts a command can wait in
    // the kernel for its stopped child, and is then not shown as stopped itself.
    const std::string counter =
        "echo $$ > \"$STATE/tool\"\n"
        "exec perl -e '$| = 1; for my $i (1 .. 20) { print \"count $i\\n\"; "
        "select(undef, undef, undef, 0.1) }'";
    startWithTool(counter, {}, true);
    ASSERT_TRUE(program->waitForScreenText("count 3")) << program->screenText();
    const pid_t toolPid = pidWrittenTo(state("tool"), 5s);
    ASSERT_NE(toolPid, 0);

    program->signalForeground(SIGTSTP);
    ASSERT_TRUE(program->waitFor([&] { return program->stopped(); }, 5s)) << program->screenText();
    EXPECT_TRUE(stoppedWithin(toolPid, 5s)) << "tool state " << processState(toolPid);

    program->signalForeground(SIGCONT);
    ASSERT_TRUE(program->waitForScreenText(" 1  GIF images created.")) << program->screenText();
    EXPECT_NE(program->rowShowing("count 20"), 0) << program->screenText();
    EXPECT_NE(program->rowShowing("Writing ONE.GIF!"), 0) << program->screenText();
}

// The tool's whole process group stops with the program, not the tool alone: a counter the
// tool forked goes on counting otherwise, under a tool that cannot be seen to run.
TEST_F(ChildEndPtyTest, AStoppedProgramStopsWhatTheToolStartedToo) {
    const std::string forkedCounter =
        "echo $$ > \"$STATE/tool\"\n"
        "exec perl -e '$| = 1; my $kid = fork(); if ($kid == 0) { "
        "open(my $f, \">\", \"$ENV{STATE}/kid.new\"); print $f \"$$\\n\"; close $f; "
        "rename(\"$ENV{STATE}/kid.new\", \"$ENV{STATE}/kid\"); "
        "for my $i (1 .. 20) { print \"count $i\\n\"; select(undef, undef, undef, 0.1) } "
        "exit 0 } waitpid($kid, 0)'";
    startWithTool(forkedCounter, {}, true);
    ASSERT_TRUE(program->waitForScreenText("count 3")) << program->screenText();
    const pid_t toolPid = pidWrittenTo(state("tool"), 5s);
    const pid_t kidPid = pidWrittenTo(state("kid"), 5s);
    ASSERT_NE(toolPid, 0);
    ASSERT_NE(kidPid, 0);

    program->signalForeground(SIGTSTP);
    ASSERT_TRUE(program->waitFor([&] { return program->stopped(); }, 5s)) << program->screenText();
    EXPECT_TRUE(stoppedWithin(toolPid, 5s)) << "tool state " << processState(toolPid);
    EXPECT_TRUE(stoppedWithin(kidPid, 5s)) << "counter state " << processState(kidPid);

    program->signalForeground(SIGCONT);
    ASSERT_TRUE(program->waitForScreenText(" 1  GIF images created.")) << program->screenText();
    EXPECT_NE(program->rowShowing("count 20"), 0) << program->screenText();
}

}  // namespace
}  // namespace doomtools::picbatch
