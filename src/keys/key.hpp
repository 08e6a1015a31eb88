#pragma once
// One key press, the same from the decoder through the keyboard buffer to the line editor: a
// PC key string, a typed character that the PC character set lacks, a key that is taken and
// dropped, or one of the three control keys that the program watches (break, pause, printer
// echo), which never reach key input as characters.

#include <cstdint>

#include "base/text.hpp"

namespace doomtools::picbatch {

// A one-byte key string, or the code after the 0 of a two-byte one.
using KeyCode = std::uint8_t;

enum class ControlKey : std::uint8_t { breakKey, pauseKey, printerEchoKey };

class Key {
  public:
    enum class Kind : std::uint8_t {
        character,   // the one-byte key string `code`
        extended,    // the two-byte key string 0, `code`
        unmappable,  // a typed character the PC character set lacks
        ignored,     // a key with no PC key string: taken and dropped
        control,     // one of the three control keys
    };

    static constexpr Key character(KeyCode code) { return Key(Kind::character, code); }
    static constexpr Key extended(KeyCode code) { return Key(Kind::extended, code); }
    static constexpr Key unmappable() { return Key(Kind::unmappable); }
    static constexpr Key ignored() { return Key(Kind::ignored); }
    static constexpr Key control(ControlKey which) { return Key(Kind::control, 0, which); }

    constexpr Kind kind() const { return kind_; }
    // Of a character or extended key.
    constexpr KeyCode code() const { return code_; }
    // Of a control key.
    constexpr ControlKey controlKey() const { return control_; }

    // One byte, or 0 and the extended code; the empty text for a key that gives no key string.
    Text keyString() const {
        if (kind_ == Kind::character) return Text(1, static_cast<char>(code_));
        if (kind_ == Kind::extended) return Text{'\0', static_cast<char>(code_)};
        return {};
    }

    // The fields a kind does not use keep their defaults, so equal keys compare equal.
    constexpr bool operator==(const Key&) const = default;

  private:
    constexpr explicit Key(Kind kind, KeyCode code = 0, ControlKey which = ControlKey::breakKey)
        : kind_(kind), code_(code), control_(which) {}

    Kind kind_;
    KeyCode code_;
    ControlKey control_;
};

}  // namespace doomtools::picbatch
