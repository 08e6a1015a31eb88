// The program at the system's limits: too few file descriptors to start with, and no process
// to be had for a tool.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

class LimitsPtyTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> launcher) {
        // Runnable and readable by the unprivileged user as well.
        directory.writeFile("bin/dmgraph", "#!/bin/sh\necho tool ran\n", true);
        ::chmod(directory.file("bin/dmgraph").c_str(), 0755);
        directory.writeFile("WAD.DIR", "ONE\r\nTWO\r\nTHREE\r\n");
        // The program too: the build tree may lie where only its owner can reach it (a home
        // directory of mode 700, say).
        std::filesystem::copy_file(PICBATCH_BINARY, directory.file("bin/picbatch"),
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(directory.file("bin/picbatch").c_str(), 0755);
        PtyProgram::Options options = programOptions();
        options.arguments.front() = directory.file("bin/picbatch");
        launcher.insert(launcher.end(), options.arguments.begin(), options.arguments.end());
        options.arguments = launcher;
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
    }

    TempTree directory;
    std::unique_ptr<PtyProgram> program;
};

TEST_F(LimitsPtyTest, TooFewDescriptorsIsOneLineAndStatus1) {
    for (const char* count : {"4", "8"}) {
        SCOPED_TRACE(count);
        start({WITH_LIMITS_BINARY, "nofile", count});
        const std::optional<int> status = program->waitForExit();
        EXPECT_EQ(status, 1) << program->output();
        // The terminal untouched: one line, and nothing else written to it.
        EXPECT_TRUE(program->output().starts_with("picbatch: too few file descriptors: it needs "))
            << program->output();
        EXPECT_EQ(program->output().find('\x1b'), std::string::npos) << program->output();
        EXPECT_EQ(program->output().find("\r\n"), program->output().size() - 2);
    }
}

// Every entry fails alone, says why, and is counted; the run goes on to the end of the list.
TEST_F(LimitsPtyTest, AToolWithoutAProcessFailsItsEntryAndTheRunGoesOn) {
    start({WITH_LIMITS_BINARY, "--unprivileged", "nproc", "1"});
    ASSERT_TRUE(program->waitForText(9, modePrompt)) << program->screenText();
    answerExtractionToGif(*program);
    const std::string failed = "dmgraph failed (cannot start: Resource temporarily unavailable).";
    ASSERT_TRUE(program->waitForScreenText(" 3  failed.")) << program->screenText();
    const std::string screen = program->screenText();
    std::size_t failures = 0;
    for (std::size_t at = screen.find(failed); at != std::string::npos;
         at = screen.find(failed, at + 1)) {
        ++failures;
    }
    EXPECT_EQ(failures, 3u) << screen;
    EXPECT_NE(screen.find("End of WAD.DIR encountered."), std::string::npos) << screen;
    EXPECT_NE(screen.find(" 3  images worked with."), std::string::npos) << screen;
    EXPECT_NE(screen.find(" 0  GIF images created."), std::string::npos) << screen;
    EXPECT_EQ(screen.find("tool ran"), std::string::npos) << screen;
}

}  // namespace
}  // namespace doomtools::picbatch
