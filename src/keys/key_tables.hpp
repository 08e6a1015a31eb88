#pragma once
// What terminal key reports mean on the PC keyboard. The decoder parses the byte grammar; these
// tables say which key a parsed sequence names, and which PC key string that key gives with
// Shift, Ctrl or Alt held.

#include <cstdint>
#include <optional>
#include <string_view>

#include "keys/key.hpp"
#include "screen/terminal_kind.hpp"

namespace doomtools::picbatch {

// Shift, Alt and Ctrl as terminals count them in key reports: the parameter is 1 plus this mask.
using Modifiers = std::uint8_t;
inline constexpr Modifiers noModifiers = 0;
inline constexpr Modifiers shiftModifier = 1;
inline constexpr Modifiers altModifier = 2;
inline constexpr Modifiers ctrlModifier = 4;

// A missing parameter, 0 or 1 mean no modifier. Meta, Super and the lock bits have no PC
// counterpart and are dropped.
Modifiers modifiersFromParameter(int parameter);

// The keys that terminals report by sequence.
enum class NamedKey : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    backTab,
    pause,
    printScreen,
};

// A key as a sequence names it; some sequences carry a modifier in their own spelling.
struct NamedKeyPress {
    NamedKey key;
    Modifiers implied = noModifiers;
};

// The PC key of a key with modifiers held. Alt wins over Ctrl, and Ctrl over Shift, as on the
// PC keyboard; a combination the PC keyboard has no code for is ignored.
Key keyFor(NamedKey key, Modifiers modifiers);

// ESC [ X with no parameters, where that differs from the modified form below.
std::optional<NamedKeyPress> bareCsiKey(char final);
// ESC [ body X as one kind of terminal alone sends it, before any other reading.
std::optional<NamedKeyPress> terminalOwnCsiKey(TerminalKind kind, std::string_view body,
                                               char final);
// ESC [ 1 ; m X
std::optional<NamedKeyPress> csiLetterKey(char final);
// ESC O X
std::optional<NamedKeyPress> ss3Key(char final);
// ESC O X from the keypad in application mode.
std::optional<Key> keypadKey(char final, TerminalKind kind);
// ESC [ n ~ and ESC [ n ; m ~
std::optional<NamedKeyPress> tildeKey(int number);
// The modifier that the final byte of an ESC [ n X sequence spells: ~ none, $ Shift, ^ Ctrl,
// @ Ctrl and Shift. Empty when the byte is no such final.
std::optional<Modifiers> tildeFinalModifiers(char final);
// ESC [ [ X
std::optional<NamedKeyPress> linuxConsoleKey(char final);
// ESC [ code ; m u, the unambiguous report of a functional key. No key at all for a modifier
// or lock key pressed on its own.
std::optional<Key> functionalKey(int code, Modifiers modifiers);

// A byte below 0x80 other than Esc, on its own.
Key byteKey(std::uint8_t byte);
// A byte below 0x80 other than Esc, typed with Alt (arrives after an Esc).
Key altByteKey(std::uint8_t byte);

}  // namespace doomtools::picbatch
