// What the program does with the terminal and the printer around its screens, seen on a
// pseudo-terminal: redraws after the terminal was taken away or changed size, keys it never
// read, and printer failures.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <string>
#include <vector>

#include "screen/frame_writer.hpp"
#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using ::testing::MatchesRegex;
using namespace std::chrono_literals;

// The program's 80 x 25 cells, or as many of its rows as the terminal shows.
std::vector<VtermScreen::ShownCell> programCells(const PtyProgram& program) {
    std::vector<VtermScreen::ShownCell> cells;
    const int rows = std::min(program.screen().rows(), 25);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) cells.push_back(program.cell(row, column));
    }
    return cells;
}

// The start screen, once the program has drawn all of it.
std::vector<VtermScreen::ShownCell> startScreenCells(PtyProgram& program) {
    EXPECT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
    program.waitForQuiet();
    return programCells(program);
}

bool blankPastColumn80(const PtyProgram& program) {
    for (int row = 1; row <= program.screen().rows(); ++row) {
        for (int column = 81; column <= program.screen().columns(); ++column) {
            const VtermScreen::ShownCell cell = program.cell(row, column);
            if (cell.character != 0 || cell.background != VtermScreen::defaultColour) return false;
        }
    }
    return true;
}

TEST(TerminalMachinePtyTest, StopAndContinueGiveTheScreenBackWhole) {
    PtyProgram::Options options = programOptions();
    options.asShellJob = true;
    PtyProgram program(options);
    const std::vector<VtermScreen::ShownCell> before = startScreenCells(program);

    // Stopped, with the shell's screen back.
    program.signalForeground(SIGTSTP);
    ASSERT_TRUE(
        program.waitFor([&] { return program.stopped() && !program.screen().alternateScreen(); }));
    EXPECT_EQ(program.rowText(9), "");
    EXPECT_NE(program.modes().c_lflag & ICANON, 0u);

    program.signalForeground(SIGCONT);
    ASSERT_TRUE(program.waitFor([&] { return programCells(program) == before; }, 5s))
        << program.screenText();
    EXPECT_EQ(program.modes().c_lflag & ICANON, 0u);
    program.send("e");
    EXPECT_TRUE(program.waitForText(9, "Image destination directory")) << program.screenText();
}

// Alone in its session the program's process group is orphaned, and the kernel drops the
// stop: the program leaves its screen and takes it again at once, and no SIGCONT comes.
TEST(TerminalMachinePtyTest, AStopTheKernelDropsStillGivesTheScreenBackWhole) {
    PtyProgram program(programOptions());
    const std::vector<VtermScreen::ShownCell> before = startScreenCells(program);
    const std::size_t shownSoFar = program.output().size();

    program.signalForeground(SIGTSTP);
    const auto leftAndBack = [&] {
        const std::size_t left = program.output().find(FrameWriter::leaveBytes(), shownSoFar);
        return left != std::string::npos &&
               program.output().find(FrameWriter::enterBytes(), left) != std::string::npos;
    };
    ASSERT_TRUE(program.waitFor(leftAndBack)) << program.screenText();
    EXPECT_TRUE(program.waitFor([&] { return programCells(program) == before; }, 5s))
        << program.screenText();
}

TEST(TerminalMachinePtyTest, AResizeRepaintsTheScreenWhateverTheTerminalMadeOfIt) {
    struct Size {
        int rows;
        int columns;
    };
    for (Size size : {Size{30, 80}, Size{25, 100}, Size{24, 80}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        PtyProgram program(programOptions());
        std::vector<VtermScreen::ShownCell> before = startScreenCells(program);
        // A terminal may lose or move its contents when its window changes size.
        program.drawOver("\x1b[44m\x1b[2J\x1b[5;5Hleft over\x1b[0m");
        program.resize(size.rows, size.columns);
        before.resize(static_cast<std::size_t>(std::min(size.rows, 25) * 80));
        const auto whole = [&] {
            return programCells(program) == before && blankPastColumn80(program);
        };
        EXPECT_TRUE(program.waitFor(whole, 5s)) << program.screenText();
    }
}

// Shrunk below 80 x 24 during a question, the terminal shows only the notice; the answer
// typed meanwhile reaches the question, and shows once the terminal is large enough again.
TEST(TerminalMachinePtyTest, AShrinkDuringAQuestionShowsTheNoticeUntilItGrowsBack) {
    PtyProgram program(programOptions());
    ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
    program.send("e");
    const std::string question = "Image destination directory (EX: C:\\DOOM\\DOOMPIC)?";
    ASSERT_TRUE(program.waitForText(9, question)) << program.screenText();

    program.resize(20, 70);
    const std::string notice =
        "  picbatch needs a terminal of at least 80 x 24; this one is 70 x 20";
    std::string onlyTheNotice;
    for (int row = 1; row <= 20; ++row) onlyTheNotice += (row == 10 ? notice : "") + "\n";
    ASSERT_TRUE(program.waitFor([&] { return program.screenText() == onlyTheNotice; }, 5s))
        << program.screenText();
    EXPECT_FALSE(program.cursorVisible());

    program.send("C:\\PICS");
    program.waitForQuiet(300ms);
    EXPECT_EQ(program.screenText(), onlyTheNotice);

    program.resize(25, 80);
    EXPECT_TRUE(program.waitForText(9, question + " C:\\PICS", 5s)) << program.screenText();
    EXPECT_TRUE(program.waitFor([&] {
        return program.rowText(1).find("* * * *") != std::string::npos;
    })) << program.screenText();
    // The cursor may come in a later piece of the same redraw.
    program.waitFor([&] { return program.cursorVisible() && program.cursorColumn() == 59; }, 5s);
    EXPECT_TRUE(program.cursorVisible());
    EXPECT_EQ(program.cursorColumn(), 59);
}

TEST(TerminalMachinePtyTest, KeysTypedAndNotReadNeverReachTheShell) {
    PtyProgram::Options options = programOptions();
    options.asShellJob = true;
    PtyProgram program(options);
    ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
    program.send("\x1b");
    ASSERT_TRUE(program.waitForText(11, "Goodbye!")) << program.screenText();
    program.send("typed during the farewell\r");  // which reads no key
    EXPECT_EQ(program.leftForTheShell(), std::optional<std::string>(""));
}

TEST(TerminalMachinePtyTest, APrinterThatFailsIsReportedOnBothScreens) {
    TempTree directory;
    const std::string unreadFifo = (directory.root() / "unread-fifo").string();
    ASSERT_EQ(mkfifo(unreadFifo.c_str(), 0600), 0);
    const std::string printerFile = directory.writeFile("printer-file", "").string();
    struct Case {
        std::string printer;
        std::string message;
        std::vector<std::string> launcher;  // in front of the program
    };
    const Case cases[] = {
        {"/dev/full", "Out of paper", {}},
        // A file past the file-size limit is as full as a full disk.
        {printerFile, "Out of paper", {WITH_LIMITS_BINARY, "fsize", "0"}},
        {(directory.root() / "no-printer").string(), "Device timeout", {}},
        {unreadFifo, "Device timeout", {}},  // nobody reads it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        PtyProgram::Options options = programOptions();
        options.environment.push_back("PICBATCH_PRINTER=" + c.printer);
        std::vector<std::string> arguments = c.launcher;
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
        options.arguments = arguments;
        PtyProgram program(options);
        ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
        program.send("\x1b\x10");  // Ctrl-Alt-P: the next character the program writes is echoed
        program.send("e");
        const std::string report = c.message +
                                   " in line [0-9]+ of module PICBATCH at address "
                                   "[0-9A-F]{4}:[0-9A-F]{4}";
        const auto reportRow = [&] {
            for (int row = 1; row <= 25; ++row) {
                if (program.rowText(row).starts_with(c.message)) return row;
            }
            return 0;
        };
        ASSERT_TRUE(program.waitFor([&] { return reportRow() != 0; })) << program.screenText();
        EXPECT_THAT(program.rowText(reportRow()), MatchesRegex(report));
        EXPECT_EQ(program.rowText(reportRow() + 2), "Hit any key to return to system");
        EXPECT_EQ(pressKeysUntilExit(program), 0);
        ASSERT_NE(reportRow(), 0) << program.screenText();
        EXPECT_THAT(program.rowText(reportRow()), MatchesRegex(report));
        EXPECT_FALSE(program.screen().alternateScreen());
    }
}

TEST(TerminalMachinePtyTest, APrinterWhoseReaderGoesAwayIsAFaultNotAnEnding) {
    TempTree directory;
    const std::string fifo = (directory.root() / "printer-fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PtyProgram::Options options = programOptions();
    options.environment.push_back("PICBATCH_PRINTER=" + fifo);
    PtyProgram program(options);
    ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
    program.send("\x1b\x10");  // Ctrl-Alt-P
    program.send("e");
    ASSERT_TRUE(program.waitForText(9, "Image destination directory")) << program.screenText();
    program.waitForQuiet();
    char printed[256];
    EXPECT_GT(::read(reader, printed, sizeof printed), 0);  // the echo reached the reader
    ::close(reader);
    program.send("pics\r");  // the accepted line goes to the printer that has nobody left
    const auto reportRow = [&] {
        for (int row = 1; row <= 25; ++row) {
            if (program.rowText(row).starts_with("Device fault")) return row;
        }
        return 0;
    };
    ASSERT_TRUE(program.waitFor([&] { return reportRow() != 0; }, 5s)) << program.screenText();
    EXPECT_THAT(program.rowText(reportRow()),
                MatchesRegex("Device fault in line [0-9]+ of module PICBATCH at address "
                             "[0-9A-F]{4}:[0-9A-F]{4}"));
    EXPECT_EQ(pressKeysUntilExit(program), 0);
    EXPECT_FALSE(program.screen().alternateScreen());
    EXPECT_NE(program.modes().c_lflag & ICANON, 0u);
}

}  // namespace
}  // namespace doomtools::picbatch
