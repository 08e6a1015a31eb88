#include "keys/line_edit_keys.hpp"

#include <algorithm>
#include <array>

#include "keys/pc_keys.hpp"

namespace doomtools::picbatch {
namespace {

// What each one-byte key does; codes 32-255 are all stored.
constexpr std::array<LineEdit, 32> controlEdits = {
    LineEdit::refuse,         // 0 (never a one-byte key)
    LineEdit::store,          // 1 Ctrl-A
    LineEdit::wordLeft,       // 2 Ctrl-B
    LineEdit::breakLine,      // 3 Ctrl-C
    LineEdit::store,          // 4 Ctrl-D
    LineEdit::eraseToEnd,     // 5 Ctrl-E
    LineEdit::wordRight,      // 6 Ctrl-F
    LineEdit::refuse,         // 7 Ctrl-G
    LineEdit::backspace,      // 8 Backspace
    LineEdit::tab,            // 9 Tab
    LineEdit::nothing,        // 10 Ctrl-Enter
    LineEdit::home,           // 11 Ctrl-K
    LineEdit::refuse,         // 12 Ctrl-L
    LineEdit::accept,         // 13 Enter
    LineEdit::end,            // 14 Ctrl-N
    LineEdit::store,          // 15 Ctrl-O
    LineEdit::store,          // 16 Ctrl-P
    LineEdit::store,          // 17 Ctrl-Q
    LineEdit::toggleInsert,   // 18 Ctrl-R
    LineEdit::store,          // 19 Ctrl-S
    LineEdit::toggleKeyLine,  // 20 Ctrl-T
    LineEdit::eraseLine,      // 21 Ctrl-U
    LineEdit::store,          // 22 Ctrl-V
    LineEdit::store,          // 23 Ctrl-W
    LineEdit::store,          // 24 Ctrl-X
    LineEdit::store,          // 25 Ctrl-Y
    LineEdit::store,          // 26 Ctrl-Z
    LineEdit::eraseLine,      // 27 Esc
    LineEdit::right,          // 28 Ctrl-backslash
    LineEdit::left,           // 29 Ctrl-]
    LineEdit::refuse,         // 30 Ctrl-^
    LineEdit::refuse,         // 31 Ctrl-_
};

struct ExtendedEdit {
    KeyCode code;
    LineEdit edit;
};

// The extended keys that edit the line.
constexpr std::array extendedEdits = {
    ExtendedEdit{pc::home, LineEdit::home},
    ExtendedEdit{pc::left, LineEdit::left},
    ExtendedEdit{pc::right, LineEdit::right},
    ExtendedEdit{pc::end, LineEdit::end},
    ExtendedEdit{pc::insert, LineEdit::toggleInsert},
    ExtendedEdit{pc::del, LineEdit::deleteHere},
    ExtendedEdit{pc::ctrlLeft, LineEdit::wordLeft},
    ExtendedEdit{pc::ctrlRight, LineEdit::wordRight},
    ExtendedEdit{pc::ctrlEnd, LineEdit::eraseToEnd},
};

// Of the other extended keys, the plain function keys and the codes no keyboard delivers are
// dropped unnoticed; every other one is refused with a beep.
LineEdit extendedEdit(KeyCode code) {
    const auto entry = std::ranges::find(extendedEdits, code, &ExtendedEdit::code);
    if (entry != extendedEdits.end()) return entry->edit;
    if (pc::isPlainFunctionKey(code) || !pc::isDeliverableExtendedCode(code)) {
        return LineEdit::ignore;
    }
    return LineEdit::refuse;
}

}  // namespace

LineEdit lineEditFor(const Key& key) {
    switch (key.kind()) {
        case Key::Kind::character:
            return key.code() < controlEdits.size() ? controlEdits[key.code()] : LineEdit::store;
        case Key::Kind::extended:
            return extendedEdit(key.code());
        case Key::Kind::unmappable:
            return LineEdit::refuse;
        case Key::Kind::ignored:
        case Key::Kind::control:
            break;
    }
    return LineEdit::ignore;
}

}  // namespace doomtools::picbatch
