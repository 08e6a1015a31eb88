#pragma once
// The typed-line input: a line editor on the console, and the typed answer that prints a
// prompt, reads a line, takes one item from it and asks again until the line is valid.

#include <optional>

#include "keys/key.hpp"
#include "screen/console.hpp"

namespace doomtools::picbatch {

struct InputOptions {
    bool addQuestionMark = false;
    bool keepCursorOnLine = false;
};

// Where the line editor gets its keys from.
class LineKeys {
  public:
    virtual ~LineKeys() = default;
    // Blocks until a key is there and takes it. The break, pause and printer-echo keys are
    // dealt with while it waits (a break ends the program from inside this call).
    virtual Key waitKey() = 0;
    // Takes a key that is already waiting, if any; never waits.
    virtual std::optional<Key> takeWaitingKey() = 0;
    // Ctrl-C typed in the line: the program stops as a break. Does not return.
    [[noreturn]] virtual void breakProgram() = 0;
};

Text readLine(Console& console, LineKeys& keys);
Text inputItem(Console& console, LineKeys& keys, std::string_view prompt, InputOptions options);

}  // namespace doomtools::picbatch
