// What a tool leaves running when it ends, or when the program ends under it: a process that
// ignores the hangup and the terminate signal, in the tool's process group, in a session of
// its own, in a process group of its own, one that only starts printing once the tool has
// gone. Each is gone once its entry is over and on every ending of the program, and nothing it
// prints reaches the next entry's log.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/process_state.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The leftover writes its pid to $STATE/leftover and prints GHOST over and over, ignoring
// SIGHUP and SIGTERM unless told otherwise; told to speak when hung up, it is silent until
// the hangup and then prints GHOST as it goes.
const std::string leftoverScript =
    "#!/bin/sh\n"
    "case \"$1\" in\n"
    "hangs-up) ;;\n"
    "speaks-when-hung-up) trap 'echo GHOST; exit 0' HUP ;;\n"
    "*) trap '' HUP TERM ;;\n"
    "esac\n"
    "echo $$ > \"$STATE/leftover.new\" && mv \"$STATE/leftover.new\" \"$STATE/leftover\"\n"
    "[ \"$1\" = late ] && sleep 0.3\n"
    "[ \"$1\" = speaks-when-hung-up ] && while :; do sleep 0.05; done\n"
    "while :; do echo GHOST; sleep 0.05; done\n";

struct Leftover {
    const char* name;
    const char* start;   // the tool's line that leaves it running
    bool outlivesAKill;  // survives the program's SIGKILL: nothing of the program is left
};

const Leftover leftovers[] = {
    {"InTheToolsGroupIgnoringSignals", "leftover &", true},
    {"AfterSetsid", "perl -e 'use POSIX; POSIX::setsid(); exec @ARGV' leftover &", true},
    {"AfterSetpgid", "perl -e 'setpgrp(0, 0); exec @ARGV' leftover &", true},
    {"PrintingOnlyOnceTheToolEnded", "leftover late &", true},
    {"InTheToolsGroupHungUp", "leftover hangs-up &", false},
    {"SpeakingWhenHungUp", "leftover speaks-when-hung-up &", false},
};

void PrintTo(const Leftover& leftover, std::ostream* os) {
    *os << leftover.name;
}

class LeftoversPtyTest : public ::testing::TestWithParam<Leftover> {
  protected:
    // The tool for ONE leaves the leftover; with `waits`, it then sleeps on, deaf to
    // the hangup its terminal gets when the program has gone.
    void start(bool waits) {
        // The tool ends only once the leftover is under way, its signals ignored.
        const std::string firstTool = std::string(GetParam().start) +
                                      "\nuntil [ -e \"$STATE/leftover\" ]; do sleep 0.01; done\n"
                                      "echo $$ > \"$STATE/tool\"\necho first tool\n" +
                                      (waits ? "trap '' HUP\nexec sleep 30\n" : "");
        directory.writeFile("bin/leftover", leftoverScript, true);
        directory.writeFile("bin/dmgraph",
                            "#!/bin/sh\n"
                            "if [ \"$1\" = ONE ]; then\n" +
                                firstTool +
                                "else\n"
                                "echo second tool\n"
                                "fi\n",
                            true);
        directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\n");
        directory.makeDirectory("state");
        PtyProgram::Options options = programOptions();
        options.environment.push_back("STATE=" + directory.file("state"));
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        answerExtractionToGif(*program);
        // Read on meanwhile: a program that cannot write its screen goes no further.
        program->waitFor([&] {
            leftoverPid = pidWrittenTo(directory.file("state/leftover"), 0ms);
            return leftoverPid != 0;
        });
        ASSERT_NE(leftoverPid, 0) << program->screenText();
    }

    TempTree directory;
    std::unique_ptr<PtyProgram> program;
    pid_t leftoverPid = 0;
};

TEST_P(LeftoversPtyTest, AreGoneWithTheirEntryAndNeverReachTheNext) {
    start(false);
    ASSERT_TRUE(program->waitForScreenText(" 2  GIF images created.")) << program->screenText();
    EXPECT_FALSE(isRunning(leftoverPid)) << "state " << processState(leftoverPid);
    const int second = program->rowShowing("Extracting TWO.....................");
    ASSERT_NE(second, 0) << program->screenText();
    EXPECT_EQ(program->rowText(second + 1), "second tool") << program->screenText();
    EXPECT_EQ(program->rowText(second + 2), "Writing TWO.GIF!") << program->screenText();
    EXPECT_EQ(program->rowText(second + 3), std::string(79, '-')) << program->screenText();

    ASSERT_TRUE(program->waitForText(9, modePrompt, 20s)) << program->screenText();
    program->send("\x1b");
    EXPECT_EQ(program->waitForExit(), 0);
    EXPECT_FALSE(isRunning(leftoverPid));
}

// The program ended while the tool that left it still runs.
TEST_P(LeftoversPtyTest, AreGoneWhenASignalEndsTheProgram) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove_all(directory.file("state"));
        start(true);
        ASSERT_TRUE(program->waitForScreenText("first tool")) << program->screenText();
        const pid_t toolPid = pidWrittenTo(directory.file("state/tool"), 5s);
        ASSERT_NE(toolPid, 0);
        const pid_t programPid = program->pid();
        ::kill(programPid, signal);
        EXPECT_EQ(program->waitForExit(5s), 128 + signal);
        EXPECT_TRUE(goneWithin(toolPid, 5s)) << "state " << processState(toolPid);
        if (signal == SIGKILL && GetParam().outlivesAKill) {
            // Out of the program's reach once it is dead: the test ends it.
            ::kill(leftoverPid, SIGKILL);
        } else {
            EXPECT_TRUE(goneWithin(leftoverPid, 5s)) << "state " << processState(leftoverPid);
        }
        program.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoversPtyTest, ::testing::ValuesIn(leftovers),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace doomtools::picbatch
