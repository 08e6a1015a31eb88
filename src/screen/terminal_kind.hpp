#pragma once
// Which terminal the program runs on, as far as it matters: a few terminals send the same
// bytes for different keys, or take a sequence in a way of their own. Found from the
// terminal's name by the tty layer and handed to the frame writer and the key decoder, which
// never look at the environment themselves.

#include <cstdint>
#include <optional>
#include <string_view>

namespace doomtools::picbatch {

enum class TerminalKind : std::uint8_t {
    other,         // xterm and its likes: what xterm does is what is expected
    linuxConsole,  // TERM=linux: ESC [ P is Pause; no cursor style or colour sequences
    st,            // TERM=st*: ESC [ P is Delete when the keypad is in its normal mode
    rxvt,          // TERM=rxvt*: DECSCUSR 0 is a blinking block, no OSC 112
    multiplexer,   // TERM=tmux* or screen*: the program talks to it, not to the terminal outside
};

// From the terminal's name (TERM).
TerminalKind terminalKindOf(std::string_view term);

// A colour as terminals report it, each part scaled to 0-255.
struct ReportedColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const ReportedColour&) const = default;
};

// What the terminal answered to the questions asked as the program starts.
struct TerminalReplies {
    // DECSCUSR's value in force, from the DECRQSS answer.
    std::optional<int> cursorStyle;
    // The cursor's colour (OSC 12), as reported.
    std::optional<ReportedColour> cursorColour;
    // The primary device attributes came: every answer asked for before them has come too.
    bool attributesReported = false;
    bool operator==(const TerminalReplies&) const = default;
};

}  // namespace doomtools::picbatch
