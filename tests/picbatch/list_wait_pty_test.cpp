// A list on a FIFO whose writer sends nothing yet: while the run waits for the next entry, the
// program still answers the break key, the signals and the keys typed meanwhile.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/picbatch/program_on_pty.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;
using namespace std::chrono_literals;

class ListWaitPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory.writeFile("bin/dmgraph", "#!/bin/sh\necho \"tool ran for $1\"\n", true);
        ASSERT_EQ(mkfifo(directory.file("WAD.DIR").c_str(), 0600), 0);
        // Read and write at once, so that the open does not wait for a reader; this end never
        // reads, and while it is open the list has a writer that has sent nothing.
        writer = ::open(directory.file("WAD.DIR").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
    }
    void TearDown() override {
        if (writer >= 0) ::close(writer);
    }

    // Starts the program and answers the questions, up to the wait for the first entry.
    PtyProgram& startWaitingForTheList() {
        PtyProgram::Options options = programOptions();
        options.environment.push_back("PATH=" + directory.file("bin") + ":/usr/bin:/bin");
        options.workingDirectory = directory.root().string();
        program = std::make_unique<PtyProgram>(options);
        PtyProgram& p = *program;
        EXPECT_TRUE(p.waitForText(9, modePrompt)) << p.screenText();
        p.send("E");
        EXPECT_TRUE(p.waitForText(9, "directory (EX: C:\\DOOM\\DOOMPIC)?"));
        p.send("\r");
        EXPECT_TRUE(p.waitForText(11, "Location and name of .DIR file (EX: C:\\DOOM\\WAD)?"));
        p.send("\r");
        EXPECT_TRUE(p.waitForText(13, "file format? _"));
        p.send("g");
        EXPECT_TRUE(p.waitForText(15, "Do you want a black backround (Y/N)?"));
        p.send("n");
        p.waitForQuiet(300ms);
        return p;
    }
    void writeToTheList(std::string_view bytes) {
        ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int rowOf(std::string_view text) const {
        for (int row = 1; row <= 25; ++row) {
            if (program->rowText(row).find(text) != std::string::npos) return row;
        }
        return 0;
    }
    bool screenHas(std::string_view text) {
        return program->waitFor([&] { return rowOf(text) != 0; }, 5s);
    }

    TempTree directory;
    int writer = -1;
    std::unique_ptr<PtyProgram> program;
};

TEST_F(ListWaitPtyTest, BreakKeyEndsTheWait) {
    PtyProgram& p = startWaitingForTheList();
    p.send("\x1b\x03");  // Ctrl-Alt-C
    ASSERT_TRUE(screenHas("*Break*")) << p.screenText();
    EXPECT_TRUE(screenHas("Hit any key to return to system")) << p.screenText();
    EXPECT_EQ(pressKeysUntilExit(p), 0);
    EXPECT_FALSE(p.screen().alternateScreen());
}

TEST_F(ListWaitPtyTest, TerminateSignalEndsTheWaitWithTheTerminalRestored) {
    PtyProgram& p = startWaitingForTheList();
    ASSERT_EQ(kill(p.pid(), SIGTERM), 0);
    EXPECT_EQ(p.waitForExit(5s), std::optional<int>(128 + SIGTERM)) << p.screenText();
    EXPECT_FALSE(p.screen().alternateScreen());
    EXPECT_NE(p.modes().c_lflag & ICANON, 0u);
}

TEST_F(ListWaitPtyTest, KeyTypedDuringTheWaitHaltsOnceTheEntryIsRead) {
    PtyProgram& p = startWaitingForTheList();
    p.send("q");
    p.waitForQuiet(300ms);
    EXPECT_EQ(rowOf("Operation halted"), 0) << p.screenText();
    writeToTheList("ONE\r\n");
    ASSERT_TRUE(screenHas("Operation halted by user...........Continue(Y/N)?")) << p.screenText();
    EXPECT_NE(rowOf("tool ran for ONE"), 0) << p.screenText();
    EXPECT_LT(rowOf("Extracting ONE"), rowOf("Operation halted")) << p.screenText();
    p.send("N");
    EXPECT_TRUE(screenHas(" 1  images worked with.")) << p.screenText();
}

}  // namespace
}  // namespace doomtools::picbatch
