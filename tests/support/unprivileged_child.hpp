#pragma once
// Permission bits do not stop root, so a test of a refused access makes its attempt in a
// forked child that has given up root first; a test run by an ordinary user makes it in a
// child that stays that user. The child reports by its exit status alone: a failed
// expectation in it would never reach the test.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace doomtools::picbatch::test {

// The user and group the child takes when the test runs as root: Debian's nobody and nogroup.
inline constexpr uid_t unprivilegedUser = 65534;
inline constexpr gid_t unprivilegedGroup = 65534;

// Exit statuses of the child's own; an attempt returns a smaller one.
inline constexpr int attemptThrew = 253;
inline constexpr int cannotGiveUpRoot = 254;
// Returned when the child could not be started, or ended without an exit status.
inline constexpr int childLost = -1;

// Runs the attempt in a forked child as the unprivileged user when the test runs as root, as
// the test's own user otherwise, and returns the exit status of the child.
inline int exitStatusOfUnprivilegedChild(const std::function<int()>& attempt) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(unprivilegedGroup) != 0 ||
                               setuid(unprivilegedUser) != 0)) {
            _exit(cannotGiveUpRoot);
        }
        // _exit, never exit: the child must not run the test process's exit handlers (the
        // leak checker's among them, over a heap copied midway through a test) or flush its
        // copy of the buffered test output. Nor may an exception unwind into the test
        // framework, which would go on running the remaining tests in the child.
        int status = attemptThrew;
        try {
            status = attempt();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return childLost;
    return WEXITSTATUS(status);
}

// Gives the file or directory to the unprivileged user when the test runs as root, so that
// the child uses it as its owner, as a child that stayed the test's own user would.
inline bool giveToUnprivilegedUser(const std::filesystem::path& path) {
    return geteuid() != 0 || lchown(path.c_str(), unprivilegedUser, unprivilegedGroup) == 0;
}

}  // namespace doomtools::picbatch::test
