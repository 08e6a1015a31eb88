#pragma once
// Follows a running child command until it ends: its output goes through the child screen
// into the console and is shown, the real terminal's keys go to the child's terminal as
// they come, the program's signals reach the host. The child's terminal and its exit are
// this session's to read; everything waits in the host's one wait.

#include <string>

#include "childterm/child_screen.hpp"
#include "exec/child_host.hpp"
#include "exec/child_process.hpp"
#include "exec/consumed_input_echo.hpp"

namespace doomtools::picbatch {

class ChildSession : private ChildHost::JobControl {
  public:
    // master: the child's terminal, non-blocking; terminal: its other end, the child's;
    // answers: where the child screen puts what
    // the terminal answers the child, sent to it before any key still waiting. A child
    // without an ended descriptor is looked at after every wake-up: the host's wait wakes on
    // SIGCHLD.
    ChildSession(ChildHost& host, ChildScreen& screen, int master, int terminal,
                 const ChildProcess& child, std::string& answers);

    // Returns when the child has ended. Throws StartFailure when the wait fails.
    void followUntilEnded();
    // Takes what the child wrote but was not read yet, and shows it.
    void drainOutput();
    // Takes what is waiting on the terminal and throws it away.
    void discardOutput();
    // Keys taken from the real terminal that never reached the child's terminal.
    std::string keysNotDelivered() const { return keys_; }
    // Whether anything was written to the child's terminal: typed keys or its answers.
    bool sentAnything() const { return sentAnything_; }

  private:
    void stopWithProgram() override;
    void continueWithProgram() override;
    bool readOutput(std::size_t limit);
    void sendToChild();
    void show();
    // True when there was something to echo.
    bool echoWhatWasRead();

    ChildHost& host_;
    ChildScreen& screen_;
    int master_;
    const ChildProcess& child_;
    bool childEnded_ = false;
    bool canSend_ = true;
    bool sentAnything_ = false;
    std::string& answers_;
    std::string keys_;
    ConsumedInputEcho echo_;
};

}  // namespace doomtools::picbatch
