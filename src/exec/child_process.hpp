#pragma once
// One child command started on a pseudo-terminal: it leads a session of its own with the
// terminal as its controlling terminal and standard input, output and error, inherits the
// program's environment and no other file descriptor of the program, and starts with every
// signal at its default.

#include <sys/types.h>

#include <utility>

#include "base/unique_fd.hpp"
#include "exec/interpreter_call.hpp"

namespace picbatch {

class ChildProcess {
  public:
    // Returns once the program has been started (the exec succeeded). Throws StartFailure
    // when the process could not be made or the program could not be started.
    static ChildProcess start(const InterpreterCall& call, int terminal);

    ChildProcess(ChildProcess&& other) noexcept
        : pid_(other.pid_), ended_(std::move(other.ended_)), reaped_(other.reaped_) {
        other.reaped_ = true;
    }
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child not yet reaped is ended abruptly.
    ~ChildProcess();

    // Becomes readable when the child has ended.
    int endedFd() const { return ended_.get(); }
    // Collects the ended child. Its exit status is of no interest.
    void reap();
    // Hangs up the child's session, kills it if it does not go, and reaps it.
    void endAbruptly();

  private:
    ChildProcess(pid_t pid, UniqueFd ended) : pid_(pid), ended_(std::move(ended)) {}

    pid_t pid_;
    UniqueFd ended_;
    bool reaped_ = false;
};

}  // namespace picbatch
