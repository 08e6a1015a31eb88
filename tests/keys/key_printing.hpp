#pragma once
// Readable key events and key presses in test failure messages.

#include <ostream>

#include "keys/key_event.hpp"

namespace picbatch {

inline void printKeyCode(const Text& code, std::ostream* os) {
    *os << '"';
    for (unsigned char c : code) {
        if (c >= 0x20 && c < 0x7F) {
            *os << c;
        } else {
            *os << "\\" << static_cast<int>(c);
        }
    }
    *os << '"';
}

inline void PrintTo(const KeyEvent& event, std::ostream* os) {
    switch (event.kind) {
        case KeyEvent::Kind::key:
            *os << "key ";
            printKeyCode(event.code, os);
            break;
        case KeyEvent::Kind::unmappable:
            *os << "unmappable";
            break;
        case KeyEvent::Kind::ignored:
            *os << "ignored";
            break;
        case KeyEvent::Kind::control:
            *os << "control " << static_cast<int>(event.control);
            break;
    }
}

inline void PrintTo(const KeyPress& key, std::ostream* os) {
    printKeyCode(key.code, os);
    if (key.unmappable) *os << " (unmappable)";
}

}  // namespace picbatch
