#include "childterm/child_output_filter.hpp"

#include <locale.h>
#include <wchar.h>

#include <algorithm>

namespace doomtools::picbatch {
namespace {

// The program's own locale may not be a UTF-8 one; the built-in C.UTF-8 always has the
// tables. Without it only Latin-1 letters and signs are known to take one column.
locale_t utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// How many columns a terminal gives a character, by the C library's Unicode tables whatever
// locale the program runs in: 1 or 2 for a character that is shown, 0 for one that combines
// with the one before it or takes no room, -1 for one that is not a printable character.
int characterWidth(char32_t character) {
    locale_t locale = utf8Locale();
    if (locale == locale_t{}) return character >= 0xA0 && character < 0x300 ? 1 : -1;
    locale_t previous = uselocale(locale);
    int width = wcwidth(static_cast<wchar_t>(character));
    uselocale(previous);
    return width;
}

constexpr unsigned char escapeByte = 0x1B;
constexpr unsigned char cancelByte = 0x18;
constexpr unsigned char substituteByte = 0x1A;
constexpr unsigned char deleteByte = 0x7F;
constexpr unsigned char bellByte = 0x07;

bool isIntermediate(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool isFinal(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool isPrivateMarker(unsigned char byte) {
    return byte >= 0x3C && byte <= 0x3F;
}
bool isDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// ESC followed by these opens a control string: DCS, SOS, OSC, PM, APC.
bool opensControlString(unsigned char byte) {
    return byte == 'P' || byte == 'X' || byte == ']' || byte == '^' || byte == '_';
}

}  // namespace

std::string ChildOutputFilter::filter(std::string_view chunk) {
    out_.clear();
    for (char byte : chunk) take(static_cast<unsigned char>(byte));
    return std::move(out_);
}

void ChildOutputFilter::dropUnfinished() {
    state_ = State::ground;
    pendingContinuations_ = 0;
    pendingBytes_.clear();
}

void ChildOutputFilter::take(unsigned char byte) {
    if (pendingContinuations_ > 0) {
        if (isContinuation(byte)) {
            takeUtf8(byte);
            return;
        }
        endBrokenCharacter();
    }
    if (state_ == State::controlString || state_ == State::controlStringEscape) {
        takeControlString(byte);
        return;
    }
    if (takeControl(byte)) return;
    switch (state_) {
        case State::ground:
            takeGround(byte);
            return;
        case State::escape:
            takeEscape(byte);
            return;
        case State::escapeIntermediate:
        case State::escapeIgnore:
            takeEscapeIntermediate(byte);
            return;
        default:
            takeCsi(byte);
            return;
    }
}

// Controls act the same in every state but the strings: C0 ones are carried out at once,
// even in the middle of a sequence, ESC starts a new sequence, CAN and SUB end one.
bool ChildOutputFilter::takeControl(unsigned char byte) {
    if (byte == escapeByte) {
        startEscape();
    } else if (byte == cancelByte || byte == substituteByte) {
        state_ = State::ground;
    } else if (byte == deleteByte) {
        // ignored everywhere
    } else if (byte < 0x20) {
        out_ += static_cast<char>(byte);
        lastLine_.control(byte);
    } else if (byte >= 0x80 && state_ != State::ground) {
        state_ = State::ground;  // a sequence is never more than ASCII: it ends unfinished
        return false;
    } else {
        return false;
    }
    return true;
}

void ChildOutputFilter::takeGround(unsigned char byte) {
    if (byte < 0x80) {
        char character = static_cast<char>(byte);
        takeCharacter(byte, std::string_view(&character, 1));
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        pendingCharacter_ = byte & 0x1Fu;
        pendingContinuations_ = 1;
        smallestPending_ = 0x80;
        pendingBytes_.assign(1, static_cast<char>(byte));
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        pendingCharacter_ = byte & 0x0Fu;
        pendingContinuations_ = 2;
        smallestPending_ = 0x800;
        pendingBytes_.assign(1, static_cast<char>(byte));
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        pendingCharacter_ = byte & 0x07u;
        pendingContinuations_ = 3;
        smallestPending_ = 0x10000;
        pendingBytes_.assign(1, static_cast<char>(byte));
    } else {
        takeCharacter('?', "?");  // a continuation byte alone, or one that starts nothing
    }
}

void ChildOutputFilter::takeUtf8(unsigned char byte) {
    pendingCharacter_ = (pendingCharacter_ << 6) | (byte & 0x3Fu);
    pendingBytes_ += static_cast<char>(byte);
    if (--pendingContinuations_ > 0) return;
    bool valid = pendingCharacter_ >= smallestPending_ && pendingCharacter_ <= 0x10FFFF &&
                 !(pendingCharacter_ >= 0xD800 && pendingCharacter_ <= 0xDFFF);
    if (valid) {
        takeCharacter(pendingCharacter_, pendingBytes_);
    } else {
        takeCharacter('?', "?");
    }
    pendingBytes_.clear();
}

void ChildOutputFilter::endBrokenCharacter() {
    pendingContinuations_ = 0;
    pendingBytes_.clear();
    takeCharacter('?', "?");
}

void ChildOutputFilter::takeCharacter(char32_t character, std::string_view bytes) {
    if (character >= 0x80 && character < 0xA0) return;  // C1 controls act nowhere here
    if (character >= 0x80) {
        int width = characterWidth(character);
        if (width == 0) return;  // nothing to show, and it must not move the cursor back
        if (width < 0) bytes = "?";
    }
    out_ += bytes;
    lastCharacter_ = bytes;
    lastLine_.character(bytes);
}

void ChildOutputFilter::startEscape() {
    state_ = State::escape;
    intermediates_.clear();
}

void ChildOutputFilter::takeEscape(unsigned char byte) {
    if (byte == '[') {
        startCsi();
    } else if (opensControlString(byte)) {
        state_ = State::controlString;
    } else {
        takeEscapeIntermediate(byte);
    }
}

void ChildOutputFilter::takeEscapeIntermediate(unsigned char byte) {
    if (isIntermediate(byte)) {
        bool kept = state_ != State::escapeIgnore && addIntermediate(byte);
        state_ = kept ? State::escapeIntermediate : State::escapeIgnore;
        return;
    }
    if (state_ == State::escapeIgnore) {
        state_ = State::ground;
        return;
    }
    // Any other byte from '0' to '~' ends the sequence. The library opens a CSI or a string
    // on '[', ']', 'P', 'X', '^' or '_' even after intermediates, so those never reach it.
    state_ = State::ground;
    if (!intermediates_.empty() && (byte == '[' || opensControlString(byte))) return;
    out_ += static_cast<char>(escapeByte);
    out_ += intermediates_;
    out_ += static_cast<char>(byte);
}

void ChildOutputFilter::startCsi() {
    state_ = State::csiEntry;
    parameters_[0] = Parameter{};
    parameterCount_ = 1;
    parametersDropped_ = false;
    leader_ = 0;
    intermediates_.clear();
}

void ChildOutputFilter::takeCsi(unsigned char byte) {
    if (state_ == State::csiIgnore) {
        if (isFinal(byte)) state_ = State::ground;
        return;
    }
    if (isFinal(byte)) {
        dispatchCsi(byte);
        state_ = State::ground;
    } else if (isIntermediate(byte)) {
        state_ = addIntermediate(byte) ? State::csiIntermediate : State::csiIgnore;
    } else if (state_ == State::csiIntermediate) {
        state_ = State::csiIgnore;  // a parameter after an intermediate
    } else if (isPrivateMarker(byte)) {
        if (state_ == State::csiEntry) {
            leader_ = static_cast<char>(byte);
            state_ = State::csiParameter;
        } else {
            state_ = State::csiIgnore;
        }
    } else if (isDigit(byte)) {
        addDigit(byte - '0');
        state_ = State::csiParameter;
    } else {
        addSeparator(static_cast<char>(byte));  // ';' or ':'
        state_ = State::csiParameter;
    }
}

void ChildOutputFilter::addDigit(int digit) {
    if (parametersDropped_) return;
    Parameter& parameter = parameters_[static_cast<std::size_t>(parameterCount_ - 1)];
    parameter.value = std::min(std::max(parameter.value, 0) * 10 + digit, maxParameterValue);
}

void ChildOutputFilter::addSeparator(char separator) {
    if (parametersDropped_ || parameterCount_ == maxParameters) {
        parametersDropped_ = true;
        return;
    }
    parameters_[static_cast<std::size_t>(parameterCount_ - 1)].separator = separator;
    parameters_[static_cast<std::size_t>(parameterCount_++)] = Parameter{};
}

bool ChildOutputFilter::addIntermediate(unsigned char byte) {
    if (intermediates_.size() >= static_cast<std::size_t>(maxIntermediates)) return false;
    intermediates_ += static_cast<char>(byte);
    return true;
}

void ChildOutputFilter::dispatchCsi(unsigned char final) {
    if (final == 'b' && leader_ == 0 && intermediates_.empty()) {
        repeatLastCharacter();
        return;
    }
    out_ += "\x1b[";
    if (leader_ != 0) out_ += leader_;
    for (int index = 0; index < parameterCount_; ++index) {
        const Parameter& parameter = parameters_[static_cast<std::size_t>(index)];
        if (parameter.value >= 0) out_ += std::to_string(parameter.value);
        if (index + 1 < parameterCount_) out_ += parameter.separator;
    }
    out_ += intermediates_;
    out_ += static_cast<char>(final);
}

void ChildOutputFilter::repeatLastCharacter() {
    if (lastCharacter_.empty()) return;
    int count = std::clamp(parameters_[0].value, 1, maxRepeat);
    for (int copy = 0; copy < count; ++copy) {
        out_ += lastCharacter_;
        lastLine_.character(lastCharacter_);
    }
}

// Everything up to the string terminator (ESC \, or BEL as many programs end an OSC) is
// dropped; CAN and SUB end a string as they end any sequence.
void ChildOutputFilter::takeControlString(unsigned char byte) {
    if (state_ == State::controlStringEscape) {
        if (byte == '\\') {
            state_ = State::ground;
            return;
        }
        state_ = State::escape;  // ESC ends the string and starts a sequence of its own
        take(byte);
        return;
    }
    if (byte == escapeByte) {
        state_ = State::controlStringEscape;
    } else if (byte == bellByte || byte == cancelByte || byte == substituteByte) {
        state_ = State::ground;
    }
}

}  // namespace doomtools::picbatch
