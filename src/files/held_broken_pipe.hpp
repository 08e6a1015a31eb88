#pragma once
// Holds back the SIGPIPE that a write of this program's own can raise.

#include <signal.h>

#include <ctime>

namespace doomtools::picbatch {

// A write to a pipe or FIFO whose reader went away raises SIGPIPE, which would end the program.
// For the length of one write it is held back, then taken if the write raised it: the write's
// EPIPE tells the fault.
class HeldBrokenPipe {
  public:
    HeldBrokenPipe() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
        sigset_t pending;
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~HeldBrokenPipe() {
        const timespec noWait{};
        // One that was already pending came from elsewhere: it is left for its own handling.
        if (!wasPending_) {
            while (sigtimedwait(&pipeOnly_, nullptr, &noWait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    HeldBrokenPipe(const HeldBrokenPipe&) = delete;
    HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;

  private:
    sigset_t pipeOnly_{};
    sigset_t previous_{};
    bool wasPending_ = false;
};

}  // namespace doomtools::picbatch
