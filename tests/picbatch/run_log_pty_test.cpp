// The run log of the built program: its lines for a tool that succeeds, fails and is killed,
// appended to by a second program, and a log that cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    return pieces;
}

class RunLogPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each tool run notes what its descriptors lead to, then ends as its entry says.
        directory.writeFile("bin/dmgraph",
                            "#!/bin/sh\n"
                            "ls -l /proc/$$/fd/ >> \"$FDS\" 2>&1\n"
                            "echo \"tool for $1\"\n"
                            "case $1 in BAD) exit 3;; KILLED) kill -KILL $$;; esac\n",
                            true);
        directory.writeFile("WAD.DIR", "OK\r\nBAD\r\nKILLED\r\n");
    }
    // One program: one extraction run to its summary, then Esc at the restart.
    // `launcher` goes in front of the program, to start it under a limit.
    std::optional<int> runOnce(const std::string& logPath, std::vector<std::string> launcher = {}) {
        PtyProgram::Options options = programOptions();
        launcher.insert(launcher.end(), options.arguments.begin(), options.arguments.end());
        options.arguments = launcher;
        options.arguments.push_back("--log");
        options.arguments.push_back(logPath);
        options.environment.push_back("FDS=" + descriptorsFile);
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        EXPECT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        answerExtractionToGif(*program);
        EXPECT_TRUE(program->waitForScreenText(" 2  failed.")) << program->screenText();
        EXPECT_TRUE(program->waitForText(9, modePrompt, 30s)) << program->screenText();
        program->send("\x1b");
        return program->waitForExit();
    }

    TempTree directory;
    std::string descriptorsFile = directory.file("fds");
    std::unique_ptr<PtyProgram> program;
};

TEST_F(RunLogPtyTest, EntriesAndRunsOfTwoProgramsUnderOneHeader) {
    const std::string log = directory.file("run.log");
    for (int run = 0; run < 2; ++run) ASSERT_EQ(runOnce(log), 0);
    const std::vector<std::string> lines = split(directory.readFile("run.log"), '\n');
    ASSERT_EQ(lines.size(), 9u) << directory.readFile("run.log");
    EXPECT_EQ(lines[0], "time\tmode\tentry\tcommand\tresult\tseconds\tmessage\tprogram");
    // The message is what each tool wrote last, the program the tool found on PATH; a run
    // line has neither.
    const std::string tool = directory.file("bin/dmgraph");
    const std::vector<std::string> middles = {
        "extract\tOK\tdmgraph OK -e OK.GIF\tcreated\ttool for OK\t" + tool,
        "extract\tBAD\tdmgraph BAD -e BAD.GIF\tfailed: exit status 3\ttool for BAD\t" + tool,
        "extract\tKILLED\tdmgraph KILLED -e KILLED.GIF\tfailed: killed by signal "
        "SIGKILL\ttool for KILLED\t" +
            tool,
        "run\tWAD.DIR\t3 worked, 1 created, 2 failed\tend of list\t\t",
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> fields = split(lines[i] + "\n", '\t');
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[1] + "\t" + fields[2] + "\t" + fields[3] + "\t" + fields[4] + "\t" +
                      fields[6] + "\t" + fields[7].substr(0, fields[7].size() - 1),
                  middles[(i - 1) % middles.size()]);
    }
    // The tools never saw the log's descriptor.
    const std::string descriptors = directory.readFile("fds");
    EXPECT_NE(descriptors.find("/dev/pts/"), std::string::npos) << descriptors;
    EXPECT_EQ(descriptors.find("run.log"), std::string::npos) << descriptors;
}

// The message field holds what each failing tool wrote last, escaped as every field: a control
// character, nothing at all, a line far longer than the field keeps.
TEST_F(RunLogPtyTest, EachFailedEntrysLastWordsAreItsMessage) {
    directory.writeFile("bin/dmgraph",
                        "#!/bin/sh\n"
                        "case $1 in\n"
                        "CTRL) echo working; printf 'dmgraph: bad\\001name\\n\\n';;\n"
                        "LONG) head -c 5000 /dev/zero | tr '\\0' x;;\n"
                        "esac\n"
                        "exit 1\n",
                        true);
    directory.writeFile("WAD.DIR", "CTRL\r\nQUIET\r\nLONG\r\n");
    PtyProgram::Options options = programOptions();
    options.arguments.push_back("--log");
    options.arguments.push_back(directory.file("run.log"));
    options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
    options.workingDirectory = directory.root().string();
    program = std::make_unique<PtyProgram>(options);
    ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
    answerExtractionToGif(*program);
    ASSERT_TRUE(program->waitForScreenText(" 3  failed.")) << program->screenText();
    ASSERT_TRUE(program->waitForText(9, modePrompt, 30s)) << program->screenText();
    program->send("\x1b");
    ASSERT_EQ(program->waitForExit(), 0);
    const std::vector<std::string> lines = split(directory.readFile("run.log"), '\n');
    ASSERT_EQ(lines.size(), 5u) << directory.readFile("run.log");
    const std::string messages[] = {"dmgraph: bad%01name", "", std::string(200, 'x') + "..."};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i + 1]);
        const std::vector<std::string> fields = split(lines[i + 1] + "\n", '\t');
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[4], "failed: exit status 1");
        EXPECT_EQ(fields[6], messages[i]);
    }
}

// The words of a command field apart, each with its escapes undone.
std::vector<std::string> commandWords(const std::string& field) {
    std::vector<std::string> words;
    for (const std::string& escaped : split(field, ' ')) {
        std::string word;
        for (std::size_t at = 0; at < escaped.size(); ++at) {
            if (escaped[at] == '%' && at + 2 < escaped.size()) {
                word += static_cast<char>(std::stoi(escaped.substr(at + 1, 2), nullptr, 16));
                at += 2;
            } else {
                word += escaped[at];
            }
        }
        words.push_back(word);
    }
    return words;
}

// What the log says was run is what the tool received: a compiled stand-in notes its whole
// argument vector, its own name included, and the command field read back word by word is
// that vector; the program field is the file started. Found on PATH, the tool is given its
// words; through COMSPEC, the stand-in is the interpreter and gets "/C" and the line, blanks
// and all. An entry with a percent sign shows the escapes undone.
TEST_F(RunLogPtyTest, TheLoggedCommandIsWhatTheToolReceived) {
    struct Case {
        const char* name;
        bool throughComspec;
        std::vector<std::string> received;
    };
    const std::string standIn = directory.file("bin/stand-in");
    std::filesystem::remove(directory.file("bin/dmgraph"));  // the script of the other tests
    std::filesystem::create_symlink(STAND_IN_TOOL_BINARY, standIn);
    std::filesystem::create_symlink(STAND_IN_TOOL_BINARY, directory.file("bin/dmgraph"));
    const Case cases[] = {
        {"found on PATH", false, {"dmgraph", "PIC%1", "-e", "PIC%1.GIF"}},
        {"through COMSPEC", true, {standIn, "/C", "dmgraph PIC%1 -e PIC%1.GIF "}},
    };
    directory.writeFile("WAD.DIR", "PIC%1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string argv =
            directory.file(std::string("argv-") + (c.throughComspec ? "c" : "p"));
        const std::string log =
            directory.file(std::string("log-") + (c.throughComspec ? "c" : "p"));
        PtyProgram::Options options = programOptions();
        options.arguments.push_back("--log");
        options.arguments.push_back(log);
        options.environment.push_back("STAND_IN_ARGV=" + argv);
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        if (c.throughComspec) options.environment.push_back("COMSPEC=" + standIn);
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        answerExtractionToGif(*program);
        ASSERT_TRUE(program->waitForScreenText("images created.")) << program->screenText();
        ASSERT_TRUE(program->waitForText(9, modePrompt, 30s)) << program->screenText();
        program->send("\x1b");
        ASSERT_EQ(program->waitForExit(), 0);

        const std::vector<std::string> received = split(directory.readFile(argv), '\0');
        EXPECT_EQ(received, c.received);
        const std::vector<std::string> lines = split(directory.readFile(log), '\n');
        ASSERT_EQ(lines.size(), 3u) << directory.readFile(log);
        const std::vector<std::string> fields = split(lines[1] + "\n", '\t');
        ASSERT_EQ(fields.size(), 8u) << lines[1];
        EXPECT_EQ(commandWords(fields[3]), received) << fields[3];
        EXPECT_EQ(fields[7], (c.throughComspec ? standIn : directory.file("bin/dmgraph")) + "\n");
    }
}

// A log on a full device: every line is lost, the runs go on, and the loss is told once,
// after the program's screen has gone, with status 1.
TEST_F(RunLogPtyTest, WriteFailureIsToldOnceAtTheEnd) {
    EXPECT_EQ(runOnce("/dev/full"), 1);
    const std::string line =
        "picbatch: the run log '/dev/full' lacks 4 lines: No space left on device";
    const std::string output = program->output();
    const auto at = output.find(line);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(line, at + 1), std::string::npos);
    EXPECT_NE(program->screenText().find(line), std::string::npos) << program->screenText();
    EXPECT_EQ(program->rowText(9).find(modePrompt), std::string::npos);
}

// Under a file-size limit the log's writes fail as on a full disk, and the program runs on to
// its normal end with the terminal given back, instead of dying mid-line.
TEST_F(RunLogPtyTest, AFileSizeLimitIsToldAsLostLines) {
    const std::string log = directory.file("run.log");
    descriptorsFile = "/dev/null";  // a device, which the limit does not bind
    EXPECT_EQ(runOnce(log, {WITH_LIMITS_BINARY, "fsize", "50"}), 1);
    const std::string output = program->output();
    EXPECT_NE(output.find("picbatch: the run log '" + log + "' lacks 4 lines: File too large"),
              std::string::npos)
        << output;
    EXPECT_FALSE(program->screen().alternateScreen());
    EXPECT_EQ(directory.readFile("run.log").size(), 50u);
}

}  // namespace
}  // namespace doomtools::picbatch
