// A child command ended abruptly takes its whole process group with it, whether or not the
// system gives a descriptor for the child's end.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "exec/child_process.hpp"
#include "exec/pseudo_terminal.hpp"
#include "screen/console.hpp"
#include "tests/exec/tool_directory.hpp"
#include "tests/support/process_state.hpp"

namespace doomtools::picbatch {
namespace {

using namespace std::chrono_literals;

// Stands in for the real opener and fails as a system without the call would, which forces the
// child to be followed without a descriptor.
int noProcessFd(pid_t) {
    errno = ENOSYS;
    return -1;
}

class ChildProcessTest : public test::ToolDirectoryTest {};

TEST_F(ChildProcessTest, EndingAbruptlyTakesTheChildAndItsGroup) {
    struct Case {
        const char* name;
        const char* tool;  // writes its own pid to {dir}/tool and its child's to {dir}/grandchild
    };
    // An ignored signal stays ignored across fork and exec, so in the first row the sleep inherits
    // the trap. In the second the trap is set only in the subshell, and exec lets the sleep keep
    // the pid that was written down.
    const Case cases[] = {
        {"both ignore the hangup",
         "trap '' HUP\nsleep 30 & echo $! > {dir}/grandchild\necho $$ > {dir}/tool\nwait"},
        {"only the grandchild ignores it",
         "(trap '' HUP; exec sleep 30) & echo $! > {dir}/grandchild\necho $$ > {dir}/tool\nwait"},
        {"neither ignores it", "sleep 30 & echo $! > {dir}/grandchild\necho $$ > {dir}/tool\nwait"},
    };
    for (ProcessFdOpener opener : {openProcessFd, noProcessFd}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (opener == openProcessFd ? ", with an ended descriptor" : ", without"));
            ::unlink(path("tool").c_str());
            ::unlink(path("grandchild").c_str());
            // The pid files of the previous run have been removed by now, so the pids read below
            // can only come from this one.
            const std::string tool = writeTool("dmgraph", c.tool);
            PseudoTerminal terminal = openPseudoTerminal(screenRows, screenColumns, nullptr);
            // Held in an optional so that its destructor can be run, and timed, at a chosen point.
            std::optional<ChildProcess> child;
            child.emplace(ChildProcess::start({"/bin/sh", {"sh", tool}}, terminal.name, opener));
            // Both pids must have arrived before the child is ended, or there might be no
            // grandchild yet to end.
            const pid_t toolPid = test::pidWrittenTo(path("tool"), 5s);
            const pid_t grandchildPid = test::pidWrittenTo(path("grandchild"), 5s);
            ASSERT_NE(toolPid, 0);
            ASSERT_NE(grandchildPid, 0);

            const auto before = std::chrono::steady_clock::now();
            child.reset();
            // Far below the 30 seconds of the sleep, so ending the child cannot have waited for it
            // to finish.
            EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
            EXPECT_FALSE(test::isRunning(toolPid));
            // The grandchild is not a child of this process, which cannot reap it, so it is given
            // a moment to disappear.
            EXPECT_TRUE(test::goneWithin(grandchildPid, 1s));
        }
    }
}

TEST_F(ChildProcessTest, WithoutAnEndedDescriptorAChildRunsToItsEnd) {
    const std::string tool = writeTool("dmgraph", "sleep 0.3\necho done > {dir}/finished");
    PseudoTerminal terminal = openPseudoTerminal(screenRows, screenColumns, nullptr);
    ChildProcess child = ChildProcess::start({"/bin/sh", {"sh", tool}}, terminal.name, noProcessFd);
    EXPECT_EQ(child.endedFd(), -1);
    // Bounds the polling, so a child whose end is never noticed fails the test instead of hanging
    // it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!child.hasEnded() && std::chrono::steady_clock::now() < deadline) {
        ::poll(nullptr, 0, 10);
    }
    ASSERT_TRUE(child.hasEnded());
    child.reap();
    // Written by the tool's last command, so the child was not cut short.
    EXPECT_EQ(contents("finished"), "done\n");
}

}  // namespace
}  // namespace doomtools::picbatch
