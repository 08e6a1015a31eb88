#pragma once
// Turns the bytes a terminal sends for key presses into PC key strings and the three control
// keys. It does no input or output and keeps no clock: the caller passes the time with the
// bytes, so a lone Esc is told from the start of a sequence by how long the next byte takes.
//
// Typed characters arrive as UTF-8 and become their code page 437 byte. Alt arrives as an Esc
// before the key. The control keys are Ctrl-Alt-C (break), Ctrl-Alt-S (pause) and Ctrl-Alt-P
// (printer echo), plus the Pause and Ctrl-Pause / Ctrl-PrtSc keys where a terminal reports them:
// the Linux console sends ESC [ P for Pause; terminals with the unambiguous key report send
// ESC [ 57362 u (Pause) and ESC [ 57361 u (PrtSc) with modifiers; and when the tty marks a line
// break condition (PARMRK set, BRKINT and IGNBRK clear) the Linux console's Ctrl-Pause arrives
// as the bytes FF 00 00.
//
// The terminal's answers to the questions asked at the start (a cursor colour, a cursor style,
// the device attributes) arrive among the keys; they are taken out and kept, never keys.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key.hpp"
#include "screen/terminal_kind.hpp"

namespace doomtools::picbatch {

// How long a lone Esc waits for the rest of a sequence. Terminals write a sequence in one go,
// so its bytes come much closer together than a person can type Esc and then another key.
inline constexpr std::chrono::milliseconds escapeTimeout{25};

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    // A few sequences mean one key on one terminal and another on the next.
    explicit KeyDecoder(TerminalKind kind = TerminalKind::other) : kind_(kind) {}

    // Decodes what the bytes complete and keeps the start of an unfinished sequence or
    // character. Bytes still pending from before are first resolved if their time is up.
    void feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& out);

    // When the pending bytes must be resolved as they are (a lone Esc becomes the Esc key), or
    // empty when nothing is pending.
    std::optional<Clock::time_point> deadline() const;

    // Resolves the pending bytes if their deadline has come.
    void expire(Clock::time_point now, std::vector<Key>& out);

    // What the terminal has answered so far.
    const TerminalReplies& replies() const { return replies_; }

  private:
    void decodePending(bool noMoreBytes, std::vector<Key>& out);

    TerminalKind kind_;
    TerminalReplies replies_;
    std::string pending_;
    Clock::time_point lastArrival_{};
};

}  // namespace doomtools::picbatch
