// The whole program with a terminal that answers its questions as a real one would (the
// emulator the tests read the screen through answers none): the answers are no keys, a
// cursor too dark for the black screen is lightened while the program runs, and the leave
// bytes give back the style and colour the terminal reported.

#include <gtest/gtest.h>

#include <string>

#include "screen/frame_writer.hpp"
#include "tests/picbatch/program_on_pty.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

TEST(TerminalAnswersPtyTest, TheAnswersSetWhatTheProgramChangesAndGivesBack) {
    struct Row {
        const char* name;
        const char* term;
        TerminalKind kind;
        std::string answers;
        TerminalReplies replies;
    };
    const Row rows[] = {
        {"xterm with a black cursor and an underline",
         "xterm-256color",
         TerminalKind::other,
         "\x1b]12;rgb:0000/0000/0000\x1b\\\x1bP1$r4 q\x1b\\\x1b[?64;1;2c",
         {4, ReportedColour{0, 0, 0}, true}},
        {"st, which tells its colour alone",
         "st-256color",
         TerminalKind::st,
         "\x1b]12;rgb:cccc/cccc/cccc\a\x1b[?6c",
         {std::nullopt, ReportedColour{204, 204, 204}, true}},
        {"a terminal that answers nothing", "rxvt-unicode-256color", TerminalKind::rxvt, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PtyProgram::Options options = programOptions();
        options.environment = {std::string("TERM=") + row.term};
        PtyProgram program(options);
        ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
        EXPECT_NE(program.output().find(FrameWriter::queryBytes(row.kind)), std::string::npos);
        program.send(row.answers);
        program.waitForQuiet(300ms);
        // No answer was taken for Esc, which would have said goodbye.
        EXPECT_EQ(program.rowText(9), modePrompt) << program.screenText();
        const std::string adopted = FrameWriter::adoptBytes(row.replies);
        if (!adopted.empty()) {
            EXPECT_NE(program.output().find(adopted), std::string::npos);
        }

        program.send("\x1b");
        ASSERT_EQ(program.waitForExit(), 0);
        const std::string leave = FrameWriter::leaveBytes(row.kind, row.replies);
        EXPECT_NE(program.output().find(leave), std::string::npos);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
