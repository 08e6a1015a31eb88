#pragma once
// What the keyboard delivers: PC key strings, and the three control keys that the program
// watches (break, pause, printer echo), which never reach key input as characters.

#include "base/text.hpp"

namespace picbatch {

enum class ControlKey { breakKey, pauseKey, printerEchoKey };

struct KeyEvent {
    enum class Kind {
        key,         // code holds the PC key string: one byte, or 0 and the extended code
        unmappable,  // a typed character the PC character set lacks
        ignored,     // an extended key outside the PC set: taken and dropped
        control,     // one of the three control keys
    };
    Kind kind = Kind::key;
    Text code;
    ControlKey control = ControlKey::breakKey;

    static KeyEvent ofKey(Text code) { return {Kind::key, std::move(code), ControlKey::breakKey}; }
    static KeyEvent ofControl(ControlKey key) { return {Kind::control, {}, key}; }
    static KeyEvent unmappableCharacter() { return {Kind::unmappable, {}, ControlKey::breakKey}; }
    static KeyEvent ignoredKey() { return {Kind::ignored, {}, ControlKey::breakKey}; }
    bool operator==(const KeyEvent&) const = default;
};

// One key as the keyboard buffer holds it.
struct KeyPress {
    Text code;                // the key string
    bool unmappable = false;  // polling drops it; the line editor beeps
    bool operator==(const KeyPress&) const = default;
};

}  // namespace picbatch
