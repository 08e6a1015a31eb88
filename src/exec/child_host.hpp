#pragma once
// What a child command needs from the program's terminal side while it runs: the screen
// model it writes into, a way to show that model now, the keys typed on the real terminal,
// the terminal modes the program started with, and the program's signals. The terminal
// itself stays with the host: the child's side only names its own descriptors to wait on.

#include <poll.h>

#include <cstddef>
#include <span>
#include <string>

#include "screen/console.hpp"

struct termios;

namespace doomtools::picbatch {

class ChildHost {
  public:
    // What a wait found ready besides the child's own descriptors.
    struct WaitResult {
        bool keys = false;    // readKeys() has something, without waiting
        bool signal = false;  // onSignal() has something to act on
    };

    // The child's part in the program's own stop: a child that runs on while the program is
    // stopped would write to a terminal nobody shows, so it stops and goes on with it.
    class JobControl {
      public:
        virtual void stopWithProgram() = 0;
        virtual void continueWithProgram() = 0;

      protected:
        ~JobControl() = default;
    };

    virtual ~ChildHost() = default;

    // The screen model; the child's output turns into its cells.
    virtual Console& console() = 0;
    // Shows the model on the real terminal now. Called after each batch of child output.
    virtual void present() = 0;

    // The terminal modes in force when the program started; the child's terminal gets them.
    // Null: the system's usual defaults for a new terminal.
    virtual const ::termios* startModes() const = 0;

    // Blocks until one of `childFds` is ready (their revents are filled in), a key was typed
    // (only with `wantKeys`; a keyboard that is gone is not waited on) or a signal arrived:
    // all in one wait, so that nothing is polled in turn. Throws std::system_error when the
    // wait itself fails.
    virtual WaitResult wait(std::span<pollfd> childFds, bool wantKeys) = 0;
    // Up to `limit` bytes typed on the real terminal, as they were typed, without waiting;
    // empty when there are none.
    virtual std::string readKeys(std::size_t limit) = 0;
    // Acts on the signals a wait reported. It may end the program (by an exception, which
    // also ends the child) or note a break for later. When the program stops itself, `child`
    // is stopped first and continued once the program goes on.
    virtual void onSignal(JobControl& child) = 0;

    // Bytes typed while the child ran that it did not read, oldest first, as readKeys() gave
    // them. They come before anything still unread on the real terminal.
    virtual void returnUnreadInput(std::string bytes) = 0;
};

}  // namespace doomtools::picbatch
