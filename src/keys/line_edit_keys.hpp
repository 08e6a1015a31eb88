#pragma once
// What a key does in the line editor: the editing keys with their Ctrl equivalents, the keys
// that are stored as characters, and those refused with a beep or ignored.

#include "keys/key.hpp"

namespace doomtools::picbatch {

enum class LineEdit {
    store,
    accept,
    eraseLine,
    left,
    right,
    home,
    end,
    eraseToEnd,
    wordLeft,
    wordRight,
    nothing,
    backspace,
    deleteHere,
    tab,
    toggleInsert,
    toggleKeyLine,
    breakLine,
    refuse,
    ignore,
};

LineEdit lineEditFor(const Key& key);

}  // namespace doomtools::picbatch
