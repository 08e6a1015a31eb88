// A megabyte of random bytes typed at each question, and while a tool runs: the program keeps
// answering, and its memory stays small and does not grow with what was typed.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/process_table.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr std::size_t megabyte = 1024 * 1024;
constexpr long boundKilobytes = 64 * 1024;
// Between a quarter of the input and all of it: room for the allocator's moods, far less than
// the three quarters of a megabyte that a copy of the input would need.
constexpr long growthKilobytes = 512;

const std::string directoryPrompt = "Image destination directory (EX: C:\\DOOM\\DOOMPIC)?";
const std::string listPrompt = "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?";
const std::string formatPrompt = "(P)PM or (G)IF file format? _";

struct Question {
    const char* name;
    std::vector<std::string> keysToReachIt;  // from the first question on
    int row;
    std::string shown;
    // Left out of the random bytes: what answers the question or ends the program. Esc starts
    // the key sequences of Alt and the break, pause and echo keys; C2 starts the characters that
    // a terminal's Meta key sends for them.
    std::string heldBack;
    std::string keysThatLeadOn;
    int nextRow;
    std::string next;
};

// While a tool runs every byte is the tool's; this one reads them all, untranslated, and ends
// once nothing has come for a second.
const std::string readingTool =
    "#!/bin/sh\n"
    "stty raw -echo min 0 time 10\n"
    "echo tool ready\n"
    "cat > /dev/null\n";

const Question questions[] = {
    {"ModeQuestion",
     {},
     9,
     modePrompt,
     "\x1b\xc2"
     "EeIi",
     "e",
     9,
     directoryPrompt},
    // Ctrl-U erases the typed line; Enter then takes the default.
    {"DirectoryQuestion", {"e"}, 9, directoryPrompt, "\x1b\xc2\r\x03", "\x15\r", 11, listPrompt},
    {"ListQuestion", {"e", "\r"}, 11, listPrompt, "\x1b\xc2\r\x03", "\x15\r", 13, formatPrompt},
    {"FormatQuestion",
     {"e", "\r", "\r"},
     13,
     formatPrompt,
     "\x1b\xc2\rPpGg",
     "g",
     15,
     "Do you want a black backround (Y/N)?"},
    {"ToolRun", {"e", "\r", "\r", "g", "n"}, 0, "tool ready", "", "", 9, modePrompt},
};

void PrintTo(const Question& question, std::ostream* os) {
    *os << question.name;
}

std::string randomKeys(std::size_t count, const std::string& heldBack) {
    std::mt19937 generator(20261221);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string keys;
    keys.reserve(count);
    while (keys.size() < count) {
        const char next = static_cast<char>(byte(generator));
        if (heldBack.find(next) == std::string::npos) keys += next;
    }
    return keys;
}

class RandomKeysPtyTest : public ::testing::TestWithParam<Question> {
  protected:
    bool atRow(int row, const std::string& text, std::chrono::milliseconds timeout = 15s) {
        if (row == 0) return program->waitForScreenText(text, timeout);
        return program->waitForText(row, text, timeout);
    }

    TempTree directory;
    std::unique_ptr<PtyProgram> program;
};

TEST_P(RandomKeysPtyTest, TheProgramStillAnswersWithBoundedMemory) {
    const Question& question = GetParam();
    directory.writeFile("bin/dmgraph", readingTool, true);
    directory.writeFile("WAD.DIR", "ONE\r\n");
    PtyProgram::Options options = programOptions();
    options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
    options.workingDirectory = directory.root().string();
    program = std::make_unique<PtyProgram>(options);
    const termios before = program->startModes();
    ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
    const pid_t pid = program->pid();
    for (const std::string& key : question.keysToReachIt) {
        program->send(key);
        program->waitForQuiet(50ms);
    }
    ASSERT_TRUE(atRow(question.row, question.shown)) << program->screenText();

    const std::string keys = randomKeys(megabyte, question.heldBack);
    const std::string_view all(keys);
    program->sendReading(all.substr(0, megabyte / 4));
    program->waitForQuiet(300ms);
    const long quarterPeak = memoryKilobytes(pid, "VmHWM");
    program->sendReading(all.substr(megabyte / 4));
    program->waitForQuiet(300ms);
    const long peak = memoryKilobytes(pid, "VmHWM");
    EXPECT_GT(quarterPeak, 0);
    if (memoryIsTheProgramsOwn) {
        EXPECT_LT(peak, boundKilobytes);
        EXPECT_LT(peak - quarterPeak, growthKilobytes) << quarterPeak << " kB, then " << peak;
    }

    // A tool that has read everything ends by itself, and the run with it.
    if (question.row != 0) {
        ASSERT_TRUE(atRow(question.row, question.shown, 5s)) << "the keys moved the program on:\n"
                                                             << program->screenText();
    }
    program->send(question.keysThatLeadOn);
    EXPECT_TRUE(atRow(question.nextRow, question.next, 20s)) << program->screenText();

    ::kill(pid, SIGTERM);
    EXPECT_EQ(program->waitForExit(), std::optional<int>(128 + SIGTERM));
    EXPECT_EQ(program->modes().c_lflag, before.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, RandomKeysPtyTest, ::testing::ValuesIn(questions),
                         [](const ::testing::TestParamInfo<Question>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace
}  // namespace doomtools::picbatch
