// The built program on a real pseudo-terminal, read through a terminal emulator.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>
#include <pty.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/read_to_end.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Compares the flag words and control characters one by one; the structure as a whole can also
// hold padding and line speeds, which are not looked at here.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(ProgramPtyTest, StartScreenThenEscSaysGoodbyeAndRestoresTheTerminal) {
    PtyProgram program(programOptions());
    // The modes from before the program changed any, against which the terminal is compared once
    // it has ended.
    const termios before = program.startModes();
    ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
    EXPECT_NE(program.rowText(1).find("* * * *"), std::string::npos);
    VtermScreen::ShownCell banner = program.cell(1, 1);
    EXPECT_EQ(banner.background, VtermScreen::colourOfPc(1));
    EXPECT_EQ(program.cell(1, 10).foreground, VtermScreen::colourOfPc(14));
    EXPECT_EQ(program.rowText(7), std::string(80, '-'));
    EXPECT_EQ(program.cell(7, 1).foreground, VtermScreen::colourOfPc(12));
    // Columns count from 1. The question is 38 characters long with its mark last, so the mark is
    // in column 38; column 25, checked below, is the bracket that opens "(I)nserting".
    VtermScreen::ShownCell mark = program.cell(9, 38);
    EXPECT_EQ(mark.character, U'_');
    EXPECT_TRUE(mark.blink);
    EXPECT_EQ(mark.foreground, VtermScreen::colourOfPc(14));
    EXPECT_EQ(program.cell(9, 25).foreground, VtermScreen::colourOfPc(13));
    // The blinking mark is a drawn character that stands in for a cursor, so the terminal's own
    // stays hidden until a line is typed.
    EXPECT_FALSE(program.cursorVisible());

    // A lone ESC is an answer of its own; the same byte with another right behind it is an Alt
    // combination, as the break and pause tests send it.
    program.send("\x1b");
    // Looked for before the exit is waited for, because the row disappears together with the
    // program's screen.
    ASSERT_TRUE(program.waitForText(11, "Goodbye!")) << program.screenText();
    std::optional<int> status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(sameModes(before, program.modes()));
    // The program's screen is gone: the terminal shows its own screen again.
    EXPECT_EQ(program.rowText(9), "");
    EXPECT_TRUE(program.cursorVisible());
}

TEST(ProgramPtyTest, DialogueShowsTypedAnswersInPlace) {
    // 24 rows is the fewest the program accepts, and every row and column below must come out the
    // same there as on 25.
    for (int rows : {25, 24}) {
        SCOPED_TRACE(rows);
        PtyProgram program(programOptions(rows));
        ASSERT_TRUE(program.waitForText(9, modePrompt)) << program.screenText();
        program.send("e");
        ASSERT_TRUE(program.waitForText(9, "Image destination directory (EX: C:\\DOOM\\DOOMPIC)?"));
        EXPECT_TRUE(program.cursorVisible());
        EXPECT_EQ(program.cursorRow(), 9);
        // The question fills 50 columns and a space follows it, so typing starts in column 52. The
        // list question is one character shorter, which gives 51 further down.
        EXPECT_EQ(program.cursorColumn(), 52);
        program.send("C:\\DOOM\\DOOMPIC\r");
        ASSERT_TRUE(program.waitForText(11, "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?"));
        EXPECT_EQ(program.rowText(9),
                  "Image destination directory (EX: C:\\DOOM\\DOOMPIC)? C:\\DOOM\\DOOMPIC");
        EXPECT_EQ(program.cursorColumn(), 51);
        // Two bytes of UTF-8 are sent but one character is shown, and the program adds ".DIR" to
        // the name, which was typed without it.
        program.send("\xc3\xa9\r");  // é is in the PC character set
        ASSERT_TRUE(program.waitForText(13, "(P)PM or (G)IF file format? _"));
        EXPECT_EQ(program.rowText(11),
                  "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? \xc3\xa9.DIR");
        // The mark again, at the end of a question of 29 characters.
        EXPECT_EQ(program.cell(13, 29).foreground, VtermScreen::colourOfPc(14));
        EXPECT_TRUE(program.cell(13, 29).blink);
        program.send("x");  // dropped
        // ESC goes back one question: row 13 is cleared, row 11 loses its answer and asks again,
        // and row 9 keeps the answer it had.
        program.send("\x1b");
        ASSERT_TRUE(program.waitFor([&] { return program.rowText(13).empty(); }));
        EXPECT_EQ(program.rowText(11), "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?");
        EXPECT_EQ(program.rowText(9),
                  "Image destination directory (EX: C:\\DOOM\\DOOMPIC)? C:\\DOOM\\DOOMPIC");
    }
}

TEST(ProgramPtyTest, TooSmallATerminalIsRefusedWithoutTouchingIt) {
    // One column short of the 80 it needs, with rows enough, so the width alone is the reason for
    // the refusal.
    PtyProgram program(programOptions(25, 79));
    const termios before = program.startModes();
    std::optional<int> status = program.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_NE(program.output().find("80"), std::string::npos) << program.output();
    // No control sequence was sent, so neither the screen nor the cursor can have been changed by
    // one.
    EXPECT_EQ(program.output().find("\x1b["), std::string::npos);
    EXPECT_TRUE(sameModes(before, program.modes()));
}

TEST(ProgramPtyTest, BreakKeyAtAQuestionEndsAfterAKey) {
    PtyProgram program(programOptions());
    const termios before = program.startModes();
    ASSERT_TRUE(program.waitForText(9, modePrompt));
    program.send("\x1b\x03");  // Ctrl-Alt-C
    ASSERT_TRUE(program.waitForText(9, "*Break*")) << program.screenText();
    ASSERT_TRUE(program.waitForText(10, "Hit any key to return to system")) << program.screenText();
    // The question is still on the row: "*Break*" was written behind it and did not replace it.
    EXPECT_NE(program.rowText(9).find(modePrompt), std::string::npos);
    std::optional<int> status = pressKeysUntilExit(program);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(sameModes(before, program.modes()));
}

TEST(ProgramPtyTest, OutsideSignalsRestoreTheTerminal) {
    struct Case {
        int signal;
        bool endsAsBreak;
    };
    // SIGINT takes the road of the break key, with its prompt, its wait for a key and status 0.
    // The others end the program at once with 128 plus the signal's number, so SIGTERM, which is
    // 15, gives 143.
    for (Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGQUIT, false},
                   Case{SIGPIPE, false}, Case{SIGINT, true}}) {
        SCOPED_TRACE(strsignal(c.signal));
        PtyProgram program(programOptions());
        const termios before = program.startModes();
        ASSERT_TRUE(program.waitForText(9, modePrompt));
        // Sent only after the first question is up, when the program has taken the terminal over
        // and there is something to restore.
        kill(program.pid(), c.signal);
        if (c.endsAsBreak) {
            ASSERT_TRUE(program.waitForText(10, "Hit any key to return to system"));
        }
        std::optional<int> status =
            c.endsAsBreak ? pressKeysUntilExit(program) : program.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.endsAsBreak ? 0 : 128 + c.signal);
        EXPECT_TRUE(sameModes(before, program.modes()));
        EXPECT_EQ(program.rowText(9), "");
    }
}

TEST(ProgramPtyTest, PauseKeyHaltsAndAnyKeyResumes) {
    PtyProgram program(programOptions());
    ASSERT_TRUE(program.waitForText(9, modePrompt));
    program.send("\x1b\x13");  // Ctrl-Alt-S
    program.send("e");         // ends the pause and is not taken as the answer
    program.send("i");
    // Only the answer "i" leads to the source question. Had the "e" been taken, the destination
    // would be asked for here.
    ASSERT_TRUE(program.waitForText(9, "Image source directory")) << program.screenText();
}

// How a refused start ended: its status and everything it wrote to each stream.
struct Refused {
    // Stays -1 when the program was ended by a signal and so has no exit status.
    int status = -1;
    std::string errors;
    // What came through the pipe, followed by whatever reached the terminal.
    std::string output;
};

// Starts the program with standard error on a pipe, standard input from /dev/null or a
// terminal of the given size, and standard output to a pipe or that terminal.
Refused startRefused(bool inputFromNull, bool outputToPipe, unsigned short rows,
                     unsigned short columns, std::vector<const char*> arguments = {}) {
    int master, slave;
    winsize size{rows, columns, 0, 0};
    // These checks do not stop the function, since a fatal assertion cannot stand in one that
    // returns a value.
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    int errors[2], output[2];
    // The flag closes the pipes' own descriptors when the program is executed; the copies that
    // dup2 makes on 0, 1 and 2 do not inherit it and stay open.
    EXPECT_EQ(pipe2(errors, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
    // Leaves no unwritten test output in the buffers that the child gets a copy of.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inputFromNull ? open("/dev/null", O_RDONLY) : slave, STDIN_FILENO);
        dup2(outputToPipe ? output[1] : slave, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        // openpty sets no close-on-exec flag, so these two are closed by hand or the program would
        // hold them too.
        for (int fd : {master, slave}) close(fd);
        arguments.insert(arguments.begin(), PICBATCH_BINARY);
        arguments.push_back(nullptr);
        execv(PICBATCH_BINARY, const_cast<char* const*>(arguments.data()));
        // Reached only when execv fails. _exit leaves out the exit handlers copied from the test
        // process, and 127 matches no status expected of the program here.
        _exit(127);
    }
    // While this process held a writing end, the reads below would never come to an end of file;
    // the master likewise reports the end only after the last slave is closed.
    for (int fd : {slave, errors[1], output[1]}) close(fd);
    Refused refused;
    // One pipe is read to its end and then the other, which works because these starts write far
    // less than a pipe holds.
    refused.errors = readToEnd(errors[0]);
    refused.output = readToEnd(output[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) refused.status = WEXITSTATUS(status);
    // What reached the terminal: the program has ended, so the master ends with EIO.
    fcntl(master, F_SETFL, O_NONBLOCK);
    // Added even when standard output is the pipe, so an expected empty output also means that
    // nothing showed on the terminal.
    refused.output += readToEnd(master);
    for (int fd : {master, errors[0], output[0]}) close(fd);
    return refused;
}

TEST(ProgramPtyTest, EachRefusalIsOneLineOnStandardErrorAndStatus1) {
    struct Case {
        const char* name;
        bool inputFromNull;
        bool outputToPipe;
        unsigned short rows;
        unsigned short columns;
        const char* line;
    };
    // Each case breaks one condition and meets the rest, so its line must name that one. 23 rows
    // and 79 columns are each one too few; the message gives columns first, the case rows first.
    const Case cases[] = {
        {"input not a terminal", true, false, 25, 80,
         "picbatch: standard input is not a terminal\n"},
        {"output not a terminal", false, true, 25, 80,
         "picbatch: standard output is not a terminal\n"},
        {"too few rows", false, false, 23, 80,
         "picbatch: the terminal is 80 x 23; it needs at least 80 columns and 24 rows\n"},
        {"too few columns", false, false, 25, 79,
         "picbatch: the terminal is 79 x 25; it needs at least 80 columns and 24 rows\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Refused refused = startRefused(c.inputFromNull, c.outputToPipe, c.rows, c.columns);
        EXPECT_EQ(refused.status, 1);
        // Standard error is a pipe and not a terminal, so its line ends arrive as a bare LF.
        EXPECT_EQ(refused.errors, c.line);
        EXPECT_EQ(refused.output, "");
    }
}

// A run log that cannot be opened for appending refuses the start as the terminal would.
TEST(ProgramPtyTest, RunLogThatCannotBeOpenedRefusesTheStart) {
    // An array and not a pointer to a literal, as mkdtemp writes the name it chose over the X's.
    char directory[] = "/tmp/picbatch-log-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // The directory "no" does not exist, so the file cannot be created either.
    const std::string missing = std::string(directory) + "/no/run.log";
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {directory, "Is a directory"},
        {missing, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Streams and size are acceptable here, which leaves the log as the only reason to refuse.
        const Refused refused = startRefused(false, false, 25, 80, {"--log", c.path.c_str()});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, "picbatch: cannot open the run log '" + c.path +
                                      "' for appending: " + c.reason + "\n");
        EXPECT_EQ(refused.output, "");
    }
    rmdir(directory);
}

// Output to a terminal that has gone (its other side closed, so every write fails with EIO)
// while the keys still come from another: the program gives the keyboard's terminal its modes
// back and ends with one line and status 1, rather than running on unseen.
TEST(ProgramPtyTest, ATerminalThatTakesNoOutputEndsTheProgramInOneLine) {
    // Two terminals, one for the keys and one for the screen, so that the screen can go away while
    // keys still arrive.
    int keysMaster, keysSlave, screenMaster, screenSlave;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&keysMaster, &keysSlave, nullptr, nullptr, &size), 0);
    ASSERT_EQ(openpty(&screenMaster, &screenSlave, nullptr, nullptr, &size), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(keysSlave, &before), 0);
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(keysSlave, STDIN_FILENO);
        dup2(screenSlave, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        // The child must not keep screenMaster: with a copy open there, closing it in the test
        // would not make the terminal go away.
        for (int fd : {keysMaster, keysSlave, screenMaster, screenSlave}) close(fd);
        const char* arguments[] = {PICBATCH_BINARY, nullptr};
        execv(PICBATCH_BINARY, const_cast<char* const*>(arguments));
        _exit(127);
    }
    // keysSlave stays open on this side, since its modes are read after the program has ended.
    close(screenSlave);
    close(errors[1]);
    // The first question drawn: the program runs.
    std::string shown;
    char buffer[4096];
    // This is the raw stream, where colour sequences can stand between the parts of the question,
    // so only a run of letters from a single part is searched for.
    while (shown.find("nserting") == std::string::npos) {
        const ssize_t got = read(screenMaster, buffer, sizeof buffer);
        // A program that ended early shows up here as a failed or empty read, and the message
        // holds what it had written until then.
        ASSERT_GT(got, 0) << shown;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    // Nothing here made this the child's controlling terminal, so the close brings it no SIGHUP,
    // only writes that fail.
    close(screenMaster);
    ASSERT_EQ(write(keysMaster, "E", 1), 1);  // whose echo meets the closed terminal
    // Comes back when the program has ended and its standard error is closed, so the wait below is
    // short.
    const std::string line = readToEnd(errors[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(line, "picbatch: cannot write to the terminal: Input/output error\n");
    termios after{};
    ASSERT_EQ(tcgetattr(keysSlave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    for (int fd : {keysMaster, keysSlave, errors[0]}) close(fd);
}

// A start refused after the log was opened leaves no log of its own making, and one that was
// there as it was.
TEST(ProgramPtyTest, ARefusedStartCreatesNoRunLog) {
    char directory[] = "/tmp/picbatch-log-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string fresh = std::string(directory) + "/new.log";
    const std::string kept = std::string(directory) + "/kept.log";
    // Creates the log empty and closes it at once; the other path is left without a file.
    ASSERT_EQ(close(open(kept.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
    for (const std::string& path : {fresh, kept}) {
        SCOPED_TRACE(path);
        // The log path is usable in both rounds; the input from /dev/null is what gets the start
        // refused.
        const Refused refused = startRefused(true, false, 25, 80, {"--log", path.c_str()});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, "picbatch: standard input is not a terminal\n");
    }
    EXPECT_NE(access(fresh.c_str(), F_OK), 0);
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);
    // The log goes first, because rmdir removes only an empty directory.
    unlink(kept.c_str());
    rmdir(directory);
}

// --help and --version answer before the terminal is looked at: with standard output on a
// pipe too, and with nothing written to the terminal.
TEST(ProgramPtyTest, HelpVersionAndOtherArgumentsAnswerWithoutTheScreen) {
    struct Case {
        std::vector<const char*> arguments;
        bool outputToPipe;
        std::string output;
        std::string errors;
        int status;
    };
    // Compared word for word, so a change to the help text has to be made here as well.
    const std::string usage =
        "Usage: picbatch [--help | --version | [--png] [--log FILE]]\n"
        "\n"
        "Asks whether to extract or insert pictures, where they go and which list of lumps to\n"
        "use, then runs dmgraph once per entry of that list on an 80 x 25 text screen.\n"
        "Needs a terminal of at least 80 x 24 on standard input and standard output.\n"
        "\n"
        "  --help        show this text and exit\n"
        "  --version     show the version and exit\n"
        "  --png         offer PNG, which keeps a sprite's offsets, at the format question\n"
        "  --log FILE    append a line to FILE as each entry ends and as each run ends:\n"
        "                tab-separated time, mode, entry, command, result, seconds and\n"
        "                the last line the tool wrote\n";
    // The version is joined on by the compiler, so the macro has to be a string literal.
    const std::string version = "picbatch " PICBATCH_VERSION "\n";
    const std::string unexpected = "picbatch: unexpected argument 'x'; try 'picbatch --help'\n";
    // Each argument is tried with a pipe and with a terminal and must give the same text. A bad
    // argument ends with 2, which tells it from a refused start with 1.
    const Case cases[] = {
        {{"--help"}, true, usage, "", 0},      {{"--help"}, false, usage, "", 0},
        {{"--version"}, true, version, "", 0}, {{"--version"}, false, version, "", 0},
        {{"x"}, true, "", unexpected, 2},      {{"x"}, false, "", unexpected, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments.front()) + (c.outputToPipe ? " to a pipe" : ""));
        // Input from /dev/null: a program that ignored its arguments is refused rather than
        // left waiting for keys.
        const Refused answer = startRefused(true, c.outputToPipe, 25, 80, c.arguments);
        EXPECT_EQ(answer.status, c.status);
        // On the terminal the line discipline turns each line end into CR LF.
        std::string output = answer.output;
        // Takes out the CR and leaves the LF, so "a\r\n" becomes "a\n". Each pass removes one CR,
        // which brings the loop to its end.
        for (std::size_t at; (at = output.find("\r\n")) != std::string::npos;) output.erase(at, 1);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(answer.errors, c.errors);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
