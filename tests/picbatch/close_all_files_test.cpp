// The machine's close-all: every file it owns is closed, in order, whatever fails.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "dosfs/list_file.hpp"
#include "picbatch/terminal_machine.hpp"
#include "tests/support/raised_error.hpp"
#include "tests/support/temp_tree.hpp"
#include "tty/terminal.hpp"

namespace doomtools::picbatch {
namespace {

using test::raisedBy;

TEST(CloseEach, RunsEveryCloseInOrder) {
    std::string ran;
    // The closures share one string, so it shows both the order of the calls and that none ran
    // twice.
    const std::vector<std::function<void()>> closes = {[&] { ran += "1"; }, [&] { ran += "2"; },
                                                       [&] { ran += "3"; }};
    closeEach(closes);
    EXPECT_EQ(ran, "123");
}

// Two closes fail with different errors, so the number caught tells which failure was kept. The
// last one succeeds, and its letter at the end of "fga" proves that the closes went on after both
// failures.
TEST(CloseEach, AFailureDoesNotStopTheOthersAndTheFirstIsRaisedAfterThem) {
    std::string ran;
    const std::vector<std::function<void()>> closes = {[&] {
                                                           // The letter is added before the raise, because
                                                           // nothing after the raise would run and the failed
                                                           // close would leave no trace.
                                                           ran += "f";
                                                           raiseError(deviceIoError);
                                                       },
                                                       [&] {
                                                           ran += "g";
                                                           raiseError(pathFileAccessError);
                                                       },
                                                       [&] { ran += "a"; }};
    try {
        closeEach(closes);
        // Reached if closeEach returns normally. ADD_FAILURE does not leave the test, so the order
        // is still checked below.
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number(), deviceIoError);  // the first one
    }
    EXPECT_EQ(ran, "fga");
}

// What the process's descriptors lead to.
std::set<std::filesystem::path> openPaths() {
    // A set holds a path once however many descriptors lead to it, so a path disappears when its
    // last descriptor is closed.
    std::set<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;  // the directory's own descriptor, closed by now
        // With an error code, a link that has vanished is skipped instead of throwing out of the
        // loop.
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
        if (!gone) paths.insert(target);
    }
    return paths;
}

// The real machine on a terminal it never enters: /dev/null stands in for it, so nothing
// is drawn. The printer is a file of the test's tree.
TEST(TerminalMachineCloseAll, ClosesTheListFileThePrinterAndTheToolsTerminal) {
    test::TempTree tree;
    test::WorkingDirectoryGuard cwd;
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    // The links under /proc/self/fd hold resolved absolute paths, so both names are made
    // canonical; a temporary directory reached through a symbolic link would otherwise never
    // match.
    const auto list = std::filesystem::canonical(tree.writeFile("LIST.DIR", "ONE\r\n"));
    const auto printer = std::filesystem::canonical(tree.writeFile("printer", ""));
    ASSERT_EQ(setenv("PICBATCH_PRINTER", printer.c_str(), 1), 0);
    const int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(nowhere, 0);
    {
        // The inner scope destroys the machine and the terminal before the descriptor they were
        // given is closed.
        Terminal terminal(nowhere, nowhere);
        TerminalMachine machine(terminal);
        // The variable is gone before anything is printed, so the "x" found in the printer file
        // shows that the machine took the path while it was constructed.
        unsetenv("PICBATCH_PRINTER");
        machine.listFile().open("LIST.DIR");
        machine.console().setPrinterEcho(true);
        machine.console().write("x");
        ASSERT_EQ(tree.readFile("printer"), "x");
        ASSERT_TRUE(openPaths().count(list));
        ASSERT_TRUE(openPaths().count(printer));
        // Taken with the list and printer already open, so whatever is new after the command was
        // left open by running it.
        const std::set<std::filesystem::path> beforeTool = openPaths();
        const CommandEnding ran = machine.runCommand("true");
        ASSERT_TRUE(ran.succeeded());
        ASSERT_EQ(ran.lastLine, "");
        std::set<std::filesystem::path> toolTerminal;  // kept for the next command
        for (const auto& path : openPaths()) {
            if (!beforeTool.count(path)) toolTerminal.insert(path);
        }
        // With an empty set, the loop after the close would check nothing and still pass.
        ASSERT_FALSE(toolTerminal.empty());

        machine.closeAllFiles();
        for (const auto& path : toolTerminal) EXPECT_FALSE(openPaths().count(path)) << path;
        EXPECT_FALSE(machine.listFile().isOpen());
        EXPECT_FALSE(openPaths().count(list));
        EXPECT_FALSE(openPaths().count(printer));
        // Closing again with nothing open must raise no error.
        EXPECT_EQ(raisedBy([&] { machine.closeAllFiles(); }), noError);
        EXPECT_FALSE(machine.listFile().isOpen());

        // Nothing is left closed for good: the next run opens both again.
        machine.listFile().open("LIST.DIR");
        // The echo is not switched on again: "xy" shows that the setting survives the close and
        // that reopening the printer adds to the file instead of emptying it.
        machine.console().write("y");
        EXPECT_EQ(tree.readFile("printer"), "xy");
        machine.closeAllFiles();
        EXPECT_FALSE(openPaths().count(list));
        EXPECT_FALSE(openPaths().count(printer));
    }
    close(nowhere);
}

}  // namespace
}  // namespace doomtools::picbatch
