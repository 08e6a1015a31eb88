#pragma once
// Keys as the tests of every layer write them, and readable keys in failure messages. The codes
// are written out rather than taken from the key tables, so that a wrong table entry shows.

#include <ostream>
#include <string_view>
#include <vector>

#include "keys/key.hpp"

namespace doomtools::picbatch::test {

constexpr Key key(char code) {
    return Key::character(static_cast<KeyCode>(code));
}
constexpr Key extended(int code) {
    return Key::extended(static_cast<KeyCode>(code));
}
constexpr Key control(ControlKey which) {
    return Key::control(which);
}

// One key per byte of the text.
inline std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(key(c));
    return keys;
}

// A line answer: the text, then Enter.
inline std::vector<Key> line(std::string_view text) {
    std::vector<Key> keys = typed(text);
    keys.push_back(Key::character('\r'));
    return keys;
}

inline constexpr Key enterKey = key('\r');
inline constexpr Key escKey = key('\x1b');
inline constexpr Key tabKey = key('\t');
inline constexpr Key backspaceKey = key('\b');
inline constexpr Key homeKey = extended(71);
inline constexpr Key leftKey = extended(75);
inline constexpr Key rightKey = extended(77);
inline constexpr Key endKey = extended(79);
inline constexpr Key insKey = extended(82);
inline constexpr Key delKey = extended(83);
inline constexpr Key ctrlLeftKey = extended(115);
inline constexpr Key ctrlRightKey = extended(116);
inline constexpr Key ctrlEndKey = extended(117);
inline constexpr Key unmappableKey = Key::unmappable();
inline constexpr Key ignoredKey = Key::ignored();
inline constexpr Key breakKey = control(ControlKey::breakKey);
inline constexpr Key pauseKey = control(ControlKey::pauseKey);
inline constexpr Key echoKey = control(ControlKey::printerEchoKey);

}  // namespace doomtools::picbatch::test

// In the namespace of Key, where gtest looks for them.
namespace doomtools::picbatch {

inline void PrintTo(ControlKey which, std::ostream* os) {
    switch (which) {
        case ControlKey::breakKey:
            *os << "break";
            return;
        case ControlKey::pauseKey:
            *os << "pause";
            return;
        case ControlKey::printerEchoKey:
            *os << "printer echo";
            return;
    }
    *os << static_cast<int>(which);
}

inline void PrintTo(const Key& key, std::ostream* os) {
    switch (key.kind()) {
        case Key::Kind::character:
            *os << "character ";
            if (key.code() >= 0x20 && key.code() < 0x7F) {
                *os << '\'' << static_cast<char>(key.code()) << '\'';
            } else {
                *os << static_cast<int>(key.code());
            }
            return;
        case Key::Kind::extended:
            *os << "extended " << static_cast<int>(key.code());
            return;
        case Key::Kind::unmappable:
            *os << "unmappable";
            return;
        case Key::Kind::ignored:
            *os << "ignored";
            return;
        case Key::Kind::control:
            *os << "control ";
            PrintTo(key.controlKey(), os);
            return;
    }
}

}  // namespace doomtools::picbatch
