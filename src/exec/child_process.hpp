#pragma once
// One child command started on a pseudo-terminal: it leads a session of its own with the
// terminal as its controlling terminal and standard input, output and error, inherits the
// program's environment and no other file descriptor of the program, and starts with every
// signal at its default.

#include <sys/types.h>

#include <string>
#include <utility>

#include "base/unique_fd.hpp"
#include "exec/command_ending.hpp"
#include "exec/interpreter_call.hpp"

namespace doomtools::picbatch {

// Opens a descriptor that becomes readable when the process ends; -1 with errno set when
// the system has none to give (no pidfd_open before Linux 5.3, or a filter refusing it).
using ProcessFdOpener = int (*)(pid_t pid);
int openProcessFd(pid_t pid);

class ChildProcess {
  public:
    // Returns once the program has been started (the exec succeeded). Throws StartFailure
    // when the process could not be made or the program could not be started. The program
    // is a path; no search is made for it. `terminal`: the name of the terminal it opens.
    static ChildProcess start(const InterpreterCall& call, const std::string& terminal,
                              ProcessFdOpener openEnded = openProcessFd);

    ChildProcess(ChildProcess&& other) noexcept
        : pid_(other.pid_),
          ended_(std::move(other.ended_)),
          ending_(other.ending_),
          reaped_(other.reaped_) {
        other.reaped_ = true;
    }
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child not yet reaped is ended abruptly.
    ~ChildProcess();

    // Becomes readable when the child has ended; -1 when the system gave no such
    // descriptor, and then hasEnded() is asked on every SIGCHLD instead.
    int endedFd() const { return ended_.get(); }
    // Whether the child has ended, without waiting and without collecting it.
    bool hasEnded() const;
    // Collects the ended child and tells how it ended; again when asked again.
    CommandEnding reap();
    // Hangs up the child and whatever it started, kills what is left of them after a short
    // grace (at once, when this process is not their reaper and the child has gone), and
    // reaps the child.
    void endAbruptly();
    // Once the child has ended, before it is reaped: ends what it left running the same way.
    // When this process is the reaper of its descendants that is everything the child
    // started, in any process group or session; otherwise only its process group. False when
    // nothing but the child was found running (only a reaper can tell).
    bool endWhatItLeft();
    // Sends a signal to the child's process group, while the child is not reaped yet.
    void signalGroup(int signalNumber) const;

  private:
    ChildProcess(pid_t pid, UniqueFd ended) : pid_(pid), ended_(std::move(ended)) {}
    void waitForEndOrGrace() const;

    pid_t pid_;
    UniqueFd ended_;
    CommandEnding ending_;
    bool reaped_ = false;
};

}  // namespace doomtools::picbatch
