#pragma once
// What a child command needs from the program's terminal side while it runs: the screen
// model it writes into, a way to show that model now, the real keyboard, the terminal modes
// the program started with, and the program's signal wake-ups.

#include <string>

#include "screen/console.hpp"

struct termios;

namespace picbatch {

class ChildHost {
  public:
    virtual ~ChildHost() = default;

    // The screen model; the child's output turns into its cells.
    virtual Console& console() = 0;
    // Shows the model on the real terminal now. Called after each batch of child output.
    virtual void present() = 0;

    // The real terminal's input, read raw while the child runs; -1 when there is none.
    virtual int terminalInput() const = 0;
    // The terminal modes in force when the program started; the child's terminal gets them.
    // Null: the system's usual defaults for a new terminal.
    virtual const ::termios* startModes() const = 0;

    // Becomes readable when a signal handler of the program has something to say; -1 when
    // there is none. onWake() is called each time it is readable and must drain it. It may
    // end the program (by an exception, which also ends the child) or note a break for later.
    virtual int wakeFd() const = 0;
    virtual void onWake() = 0;

    // Bytes typed while the child ran that it did not read, oldest first, as the real
    // terminal sent them. They come before anything still unread on terminalInput().
    virtual void returnUnreadInput(std::string bytes) = 0;
};

}  // namespace picbatch
