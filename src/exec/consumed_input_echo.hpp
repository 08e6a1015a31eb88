#pragma once
// The child's terminal starts with its echo off, so that a key the child never reads (one
// typed to halt the run) leaves nothing on the screen. What the child does read is echoed
// here instead, as the terminal would have echoed it: the bytes sent to the terminal are
// kept in order, and what has left its input queue since the last look is the child's.

#include <string>
#include <string_view>

struct termios;

namespace doomtools::picbatch {

class ConsumedInputEcho {
  public:
    // terminal: the child's end of its terminal, to look at its input queue and modes.
    explicit ConsumedInputEcho(int terminal) : terminal_(terminal) {}

    // Bytes just written to the terminal's input; `echoed`: shown once they are read (typed
    // keys are, the terminal's answers to the child are not).
    void sent(std::string_view bytes, bool echoed);
    // What the child has read since the last call, as the terminal echoes it. Empty when the
    // child turned the terminal's own echo on, which then shows the keys as they come.
    std::string takeEcho();

  private:
    int terminal_;
    std::string pending_;  // sent and not yet seen read, oldest first
    std::string echoed_;   // per pending byte: 1 when it is to be echoed
};

// How the terminal echoes `bytes` under `modes`: control keys as ^X (with ECHOCTL), a line
// end as the output processing turns it, an erase on a canonical line as a rub-out (with
// ECHOE).
std::string echoOf(std::string_view bytes, const ::termios& modes);
// The bytes at the end of `bytes` after the last line end (or signal key), which a canonical
// terminal does not count as readable yet.
std::size_t unfinishedLineLength(std::string_view bytes, const ::termios& modes);

// Of the bytes gone from the queue, how many the child really read: those from the last
// signal key on, when the terminal throws its queue away on one (Ctrl-Alt-C comes as Esc and
// Ctrl-C, and the Esc is gone unread); all of them otherwise.
std::size_t readPastSignalKeys(std::string_view taken, const ::termios& modes);

}  // namespace doomtools::picbatch
