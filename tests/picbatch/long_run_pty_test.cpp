// Long runs with a compiled stand-in tool: the program's memory does not grow with the number
// of entries it works through, nor with how much a tool writes.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/process_table.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr long boundKilobytes = 64 * 1024;

class LongRunPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory.makeDirectory("bin");
        std::filesystem::create_symlink(STAND_IN_TOOL_BINARY, directory.file("bin/dmgraph"));
    }

    // Starts the program and answers the questions for an extraction of the list LIST.DIR.
    void runList(std::vector<std::string> environment = {}) {
        PtyProgram::Options options = programOptions();
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        for (std::string& entry : environment) options.environment.push_back(std::move(entry));
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
        for (std::string_view key : {"E", "\r", "LIST\r", "g", "n"}) {
            program->send(key);
            program->waitForQuiet(50ms);
        }
    }

    // Read output until the file exists: cheaper than reading the screen after every piece,
    // so that reading does not become the slow side of a long run.
    bool fileAppears(const std::string& path, std::chrono::milliseconds timeout) {
        return program->waitFor([&] { return std::filesystem::exists(path); }, timeout);
    }
    bool screenHas(const std::string& text) {
        return program->waitFor(
            [&] { return program->screenText().find(text) != std::string::npos; });
    }

    TempTree directory;
    std::unique_ptr<PtyProgram> program;
};

TEST_F(LongRunPtyTest, MemoryDoesNotGrowWithTheEntriesWorkedThrough) {
    constexpr int entries = 2000;
    std::string list;
    for (int i = 0; i < entries; ++i) list += "P" + std::to_string(i) + "\r\n";
    directory.writeFile("LIST.DIR", list);
    // Both well inside the run: its start and its end take memory of their own.
    const std::string early = directory.file("at-200");
    const std::string late = directory.file("at-1900");
    ASSERT_NO_FATAL_FAILURE(
        runList({"STAND_IN_MARK_P200=" + early, "STAND_IN_MARK_P1900=" + late}));
    const pid_t pid = program->pid();

    ASSERT_TRUE(fileAppears(early, 60s)) << program->screenText();
    const long afterEarly = memoryKilobytes(pid, "VmRSS");
    ASSERT_TRUE(fileAppears(late, 120s)) << program->screenText();
    const long afterLate = memoryKilobytes(pid, "VmRSS");
    EXPECT_TRUE(screenHas(std::to_string(entries) + "  GIF images created."))
        << program->screenText();
    if (memoryIsTheProgramsOwn) {
        EXPECT_LT(memoryKilobytes(pid, "VmHWM"), boundKilobytes);
        // Nearly ten times the entries: a few hundred bytes kept per entry show here (less is
        // lost in what the allocator already holds).
        EXPECT_LT(afterLate - afterEarly, 128) << afterEarly << " kB, then " << afterLate;
    }

    ::kill(pid, SIGTERM);
    EXPECT_EQ(program->waitForExit(), std::optional<int>(128 + SIGTERM));
}

// Scaled down from the hundred megabytes of bench/stress.py, which takes longer than a test
// should: the memory after a tenth of the output against after all of it tells the same.
TEST_F(LongRunPtyTest, TwentyMegabytesOfRandomOutputPassWithBoundedMemory) {
    constexpr long long flood = 20LL * 1000 * 1000;
    directory.writeFile("LIST.DIR", "P1\r\n");
    const std::string tenth = directory.file("tenth-written");
    const std::string done = directory.file("all-written");
    ASSERT_NO_FATAL_FAILURE(runList({"STAND_IN_FLOOD=" + std::to_string(flood),
                                     "STAND_IN_MARK=" + tenth, "STAND_IN_DONE=" + done}));
    const pid_t pid = program->pid();

    ASSERT_TRUE(fileAppears(tenth, 60s)) << program->screenText();
    const long afterATenth = memoryKilobytes(pid, "VmHWM");
    ASSERT_TRUE(fileAppears(done, 120s)) << program->screenText();
    EXPECT_TRUE(screenHas(" 1  GIF images created.")) << program->screenText();
    const long peak = memoryKilobytes(pid, "VmHWM");
    if (memoryIsTheProgramsOwn) {
        EXPECT_LT(peak, boundKilobytes);
        EXPECT_LT(peak - afterATenth, 512) << afterATenth << " kB, then " << peak;
    }

    ::kill(pid, SIGTERM);
    EXPECT_EQ(program->waitForExit(), std::optional<int>(128 + SIGTERM));
}

}  // namespace
}  // namespace doomtools::picbatch
