// The program at the system's limits: too few file descriptors to start with, no process to
// be had for a tool, and too little memory to start.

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

// ASan and UBSan reserve far more address space than any limit here leaves, so a sanitized
// program cannot even start under one: there is nothing of the program's own to see.
#ifndef PICBATCH_SANITIZED
// Under ulimit -v, from the lowest limit at which the program runs down to where the loader
// cannot map the C library: every start either ends as one without memory does, with its one
// report, status 0 and the terminal untouched, or never runs a line of the program.
TEST_F(LimitsPtyTest, TooLittleMemoryToStartIsTheOutOfMemoryEnding) {
    enum class Start { runs, outOfMemory, notLoaded, other };
    const auto startWith = [&](std::size_t kilobytes) {
        program.reset();  // a program that ran, hung up
        start({WITH_LIMITS_BINARY, "as", std::to_string(kilobytes * 1024)});
        // Either the first question, or a line that is all the program or the loader says.
        program->waitFor([&] {
            const std::string& output = program->output();
            return program->rowText(9).starts_with(modePrompt) ||
                   (output.ends_with('\n') && output.find('\x1b') == std::string::npos);
        });
        // Running is proven; the next start ends this one.
        if (program->rowText(9).starts_with(modePrompt)) return Start::runs;
        const std::optional<int> status = program->waitForExit();
        const std::string& output = program->output();
        // The loader's status when it cannot map a library or set up the first thread; the
        // program's own are 0, 1, 2 and 255.
        if (status == 127) return Start::notLoaded;
        // The report's line ends come through the terminal's own output processing.
        if (status == 0 && output.find("Out of memory") != std::string::npos &&
            output.find('\x1b') == std::string::npos &&
            output.find_first_not_of("\r\n") == output.find("Out of memory") &&
            output.find_last_not_of("\r\n") + 1 == output.find("Out of memory") + 13) {
            return Start::outOfMemory;
        }
        ADD_FAILURE() << kilobytes << " KB: status " << status.value_or(-1) << ", " << output;
        return Start::other;
    };
    // The lowest limit that runs, to 4 KB, a page.
    std::size_t fails = 1024;
    std::size_t runs = 64 * 1024;
    ASSERT_EQ(startWith(runs), Start::runs);
    while (runs - fails > 4) {
        const std::size_t middle = (fails + runs) / 2 / 4 * 4;
        const Start started = startWith(middle);
        ASSERT_NE(started, Start::other);
        (started == Start::runs ? runs : fails) = middle;
    }
    int outOfMemory = 0;
    for (std::size_t kilobytes = runs - 4;; kilobytes -= 4) {
        SCOPED_TRACE(kilobytes);
        const Start started = startWith(kilobytes);
        ASSERT_TRUE(started == Start::outOfMemory || started == Start::notLoaded);
        if (started == Start::notLoaded) break;
        ++outOfMemory;
    }
    EXPECT_GT(outOfMemory, 0);
}
#endif

}  // namespace
}  // namespace doomtools::picbatch
