#include "keys/line_edit_keys.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace picbatch {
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

// The extended codes the keyboard can deliver at all; any other is dropped unnoticed.
bool isKnownExtendedCode(int code) {
    constexpr std::pair<int, int> ranges[] = {{3, 3},   {15, 25}, {30, 38}, {44, 50},
                                              {59, 73}, {75, 75}, {77, 77}, {79, 140}};
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [code](auto range) { return code >= range.first && code <= range.second; });
}

LineEdit extendedEdit(int code) {
    switch (code) {
        case 71:
            return LineEdit::home;
        case 75:
            return LineEdit::left;
        case 77:
            return LineEdit::right;
        case 79:
            return LineEdit::end;
        case 82:
            return LineEdit::toggleInsert;
        case 83:
            return LineEdit::deleteHere;
        case 115:
            return LineEdit::wordLeft;
        case 116:
            return LineEdit::wordRight;
        case 117:
            return LineEdit::eraseToEnd;
        default:
            break;
    }
    bool functionKey = (code >= 59 && code <= 68) || code == 133 || code == 134;
    if (functionKey || !isKnownExtendedCode(code)) return LineEdit::ignore;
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

}  // namespace picbatch
