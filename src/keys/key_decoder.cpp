#include "keys/key_decoder.hpp"

#include <array>
#include <cstdint>

#include "base/cp437.hpp"
#include "keys/key_tables.hpp"
#include "keys/pc_keys.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::uint8_t escByte = 0x1B;
constexpr std::uint8_t belByte = 0x07;
constexpr std::uint8_t breakMarkByte = 0xFF;

// Longest answer string taken; the ones asked for are a few dozen bytes.
constexpr std::size_t maxAnswerBytes = 128;

// What decoding depends on beyond the bytes, and where the answers go.
struct Context {
    TerminalKind kind;
    TerminalReplies& replies;
};

// Longest run of parameter bytes taken as one sequence; no key report comes near it.
constexpr std::size_t maxParameterBytes = 64;

std::uint8_t byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

bool isFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool isParameterOrIntermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

// One decoded unit: how many bytes it took and the key they mean, if any (a key release or a
// lone modifier means none). Decoding functions return no step when the bytes so far could
// still be the start of something longer.
struct Step {
    std::size_t length;
    std::optional<Key> key;
};
using MaybeStep = std::optional<Step>;

struct Utf8Char {
    enum class Status { complete, invalid, incomplete };
    Status status;
    std::size_t length;  // bytes it spans; for an invalid one, the bytes to drop with it
    char32_t value = 0;
};

// Reads one UTF-8 character, refusing overlong forms, surrogates and values past U+10FFFF.
Utf8Char readUtf8(std::string_view bytes) {
    const std::uint8_t lead = byteAt(bytes, 0);
    std::size_t length = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Utf8Char::Status::invalid, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {Utf8Char::Status::incomplete, i};
        const std::uint8_t next = byteAt(bytes, i);
        if (next < low || next > high) return {Utf8Char::Status::invalid, i};
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (next & 0x3Fu);
    }
    return {Utf8Char::Status::complete, length, value};
}

MaybeStep unlessMoreMayCome(bool noMoreBytes, Step step) {
    if (noMoreBytes) return step;
    return std::nullopt;
}

struct Parameter {
    int value = -1;  // -1: left out
    int sub = -1;    // the first sub-parameter after ':', -1 when there is none
};

struct Parameters {
    std::array<Parameter, 4> items{};
    std::size_t count = 0;

    int value(std::size_t index) const { return index < count ? items[index].value : -1; }
};

// Numeric parameters separated by ';' with optional ':' sub-parameters. Anything else (a
// private marker, an intermediate byte) makes it no key report.
std::optional<Parameters> parseParameters(std::string_view body) {
    Parameters result;
    if (body.empty()) return result;
    result.count = 1;
    int discarded = 0;
    int* target = &result.items[0].value;
    bool inSub = false;
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            if (*target < 0) *target = 0;
            if (*target < 1'000'000) *target = *target * 10 + (c - '0');
        } else if (c == ';') {
            if (result.count == result.items.size()) return std::nullopt;
            target = &result.items[result.count++].value;
            inSub = false;
        } else if (c == ':') {
            // only the first sub-parameter matters (the event type of a key report)
            target = inSub ? &discarded : &result.items[result.count - 1].sub;
            inSub = true;
        } else {
            return std::nullopt;
        }
    }
    return result;
}

constexpr int keyReleaseEvent = 3;

std::optional<Key> csiKey(std::string_view body, char final, Context& context) {
    // The primary device attributes: the last answer to the questions asked at the start.
    if (body.starts_with('?') && final == 'c') {
        context.replies.attributesReported = true;
        return std::nullopt;
    }
    if (const std::optional<NamedKeyPress> own = terminalOwnCsiKey(context.kind, body, final)) {
        return keyFor(own->key, own->implied);
    }
    const std::optional<Parameters> parameters = parseParameters(body);
    if (!parameters || parameters->count > 2) return Key::ignored();
    const Modifiers modifiers = modifiersFromParameter(parameters->value(1));

    if (const std::optional<Modifiers> spelled = tildeFinalModifiers(final)) {
        const std::optional<NamedKeyPress> press = tildeKey(parameters->value(0));
        if (!press) return Key::ignored();
        return keyFor(press->key, static_cast<Modifiers>(press->implied | *spelled | modifiers));
    }
    if (final == 'u') {
        if (parameters->count == 2 && parameters->items[1].sub == keyReleaseEvent) {
            return std::nullopt;
        }
        return functionalKey(parameters->value(0), modifiers);
    }
    if (body.empty()) {
        if (const std::optional<NamedKeyPress> bare = bareCsiKey(final)) {
            return keyFor(bare->key, bare->implied);
        }
    }
    const std::optional<NamedKeyPress> press = csiLetterKey(final);
    const int first = parameters->value(0);
    if (!press || (first != -1 && first != 1)) return Key::ignored();
    return keyFor(press->key, static_cast<Modifiers>(press->implied | modifiers));
}

// ESC [ [ X: the Linux console's F1-F5.
MaybeStep decodeLinuxConsoleKey(std::string_view bytes, bool noMoreBytes) {
    if (bytes.size() < 4) return unlessMoreMayCome(noMoreBytes, {bytes.size(), Key::ignored()});
    const std::uint8_t final = byteAt(bytes, 3);
    if (!isFinalByte(final)) return Step{3, Key::ignored()};
    const std::optional<NamedKeyPress> press = linuxConsoleKey(static_cast<char>(final));
    return Step{4, press ? keyFor(press->key, press->implied) : Key::ignored()};
}

// ESC [, parameter and intermediate bytes, one final byte. A sequence broken off by any other
// byte is dropped up to that byte, which is then decoded afresh.
MaybeStep decodeCsi(std::string_view bytes, bool noMoreBytes, Context& context) {
    if (bytes.size() == 2) return unlessMoreMayCome(noMoreBytes, {2, altByteKey('[')});
    if (bytes[2] == '[') return decodeLinuxConsoleKey(bytes, noMoreBytes);
    std::size_t end = 2;
    bool digitsOnly = true;
    while (end < bytes.size()) {
        const std::uint8_t byte = byteAt(bytes, end);
        // rxvt ends Shift with an editing or function key with '$', an intermediate byte
        if (byte == '$' && digitsOnly && end > 2) break;
        if (!isParameterOrIntermediate(byte)) break;
        if (end - 2 == maxParameterBytes) return Step{end, Key::ignored()};
        digitsOnly = digitsOnly && byte >= '0' && byte <= '9';
        ++end;
    }
    if (end == bytes.size()) return unlessMoreMayCome(noMoreBytes, {end, Key::ignored()});
    const std::uint8_t final = byteAt(bytes, end);
    if (!isFinalByte(final) && final != '$') return Step{end, Key::ignored()};
    return Step{end + 1, csiKey(bytes.substr(2, end - 2), static_cast<char>(final), context)};
}

// ESC O and one final byte. Anything else after ESC O makes it Alt-O.
MaybeStep decodeSs3(std::string_view bytes, bool noMoreBytes, const Context& context) {
    if (bytes.size() == 2) return unlessMoreMayCome(noMoreBytes, {2, altByteKey('O')});
    const std::uint8_t final = byteAt(bytes, 2);
    if (!isFinalByte(final)) return Step{2, altByteKey('O')};
    if (const std::optional<Key> keypad = keypadKey(static_cast<char>(final), context.kind)) {
        return Step{3, *keypad};
    }
    const std::optional<NamedKeyPress> press = ss3Key(static_cast<char>(final));
    return Step{3, press ? keyFor(press->key, press->implied) : Key::ignored()};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One part of rgb:R/G/B, of one to four hex digits, scaled to 0-255.
std::optional<std::uint8_t> colourPart(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        const int digit = hexValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    const unsigned largest = (1u << (4 * digits.size())) - 1;
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}

// "12;rgb:RRRR/GGGG/BBBB", the answer to OSC 12 ?.
void noteOscAnswer(std::string_view body, TerminalReplies& replies) {
    constexpr std::string_view prefix = "12;rgb:";
    if (!body.starts_with(prefix)) return;
    body.remove_prefix(prefix.size());
    std::array<std::uint8_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t slash = body.find('/');
        if ((slash == std::string_view::npos) != (i == parts.size() - 1)) return;
        const std::optional<std::uint8_t> part = colourPart(body.substr(0, slash));
        if (!part) return;
        parts[i] = *part;
        body.remove_prefix(slash == std::string_view::npos ? body.size() : slash + 1);
    }
    replies.cursorColour = ReportedColour{parts[0], parts[1], parts[2]};
}

// "1$rN q", the answer to DECRQSS for DECSCUSR; "0$r" says the terminal does not know it.
void noteDcsAnswer(std::string_view body, TerminalReplies& replies) {
    constexpr std::string_view prefix = "1$r";
    constexpr std::string_view suffix = " q";
    if (!body.starts_with(prefix) || !body.ends_with(suffix)) return;
    const std::string_view number =
        body.substr(prefix.size(), body.size() - prefix.size() - suffix.size());
    if (number.empty() || number.size() > 2) return;
    int style = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return;
        style = style * 10 + (c - '0');
    }
    replies.cursorStyle = style;
}

// ESC ] or ESC P, printable bytes, and the string terminator ESC \ (or BEL after ESC ]): a
// terminal's answer. Anything else, or nothing more in time, makes the first two bytes the
// Alt key they also are, and what follows is decoded afresh.
MaybeStep decodeAnswer(std::string_view bytes, bool noMoreBytes, Context& context) {
    const char introducer = bytes[1];
    const Step altKey{2, altByteKey(static_cast<std::uint8_t>(introducer))};
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        const std::uint8_t byte = byteAt(bytes, at);
        std::size_t end = 0;
        if (byte == belByte && introducer == ']') {
            end = at + 1;
        } else if (byte == escByte) {
            if (at + 1 == bytes.size()) break;
            if (bytes[at + 1] != '\\') return altKey;
            end = at + 2;
        } else if (byte < 0x20 || byte > 0x7E || at - 2 == maxAnswerBytes) {
            return altKey;
        } else {
            continue;
        }
        const std::string_view body = bytes.substr(2, at - 2);
        if (introducer == ']') {
            noteOscAnswer(body, context.replies);
        } else {
            noteDcsAnswer(body, context.replies);
        }
        return Step{end, std::nullopt};
    }
    return unlessMoreMayCome(noMoreBytes, altKey);
}

// An FF after an Esc starts a mark of the tty. FF FF is one real FF byte, so Alt with it is
// Alt with a character outside ASCII; any other mark stands on its own after a lone Esc.
MaybeStep decodeEscapeBeforeMark(std::string_view bytes, bool noMoreBytes) {
    const Step escKey{1, Key::character(pc::esc)};
    if (bytes.size() == 2) return unlessMoreMayCome(noMoreBytes, escKey);
    if (byteAt(bytes, 2) == breakMarkByte) return Step{3, Key::ignored()};
    return escKey;
}

MaybeStep decodeEscape(std::string_view bytes, bool noMoreBytes, Context& context) {
    const Step escKey{1, Key::character(pc::esc)};
    if (bytes.size() == 1) return unlessMoreMayCome(noMoreBytes, escKey);
    const std::uint8_t next = byteAt(bytes, 1);
    if (next == escByte) return escKey;  // the second Esc starts over
    if (next == breakMarkByte) return decodeEscapeBeforeMark(bytes, noMoreBytes);
    if (next == '[') return decodeCsi(bytes, noMoreBytes, context);
    if (next == 'O') return decodeSs3(bytes, noMoreBytes, context);
    if (next == ']' || next == 'P') return decodeAnswer(bytes, noMoreBytes, context);
    if (next < 0x80) return Step{2, altByteKey(next)};
    // Alt with a character outside ASCII has no PC code
    const Utf8Char character = readUtf8(bytes.substr(1));
    const Step step{1 + character.length, Key::ignored()};
    if (character.status == Utf8Char::Status::incomplete)
        return unlessMoreMayCome(noMoreBytes, step);
    return step;
}

// With PARMRK the tty reports a break condition as FF 00 00 and doubles a real FF byte, which
// is no character in UTF-8; FF 00 and another byte is a byte received with a parity or
// framing error.
MaybeStep decodeBreakMark(std::string_view bytes, bool noMoreBytes) {
    if (bytes.size() == 1) return unlessMoreMayCome(noMoreBytes, {1, Key::unmappable()});
    if (byteAt(bytes, 1) == breakMarkByte) return Step{2, Key::unmappable()};
    if (byteAt(bytes, 1) != 0) return Step{1, Key::unmappable()};
    if (bytes.size() == 2) return unlessMoreMayCome(noMoreBytes, {2, Key::unmappable()});
    if (byteAt(bytes, 2) == 0) return Step{3, Key::control(ControlKey::breakKey)};
    return Step{3, Key::ignored()};
}

MaybeStep decodeCharacter(std::string_view bytes, bool noMoreBytes) {
    const Utf8Char character = readUtf8(bytes);
    const Step unmappable{character.length, Key::unmappable()};
    switch (character.status) {
        case Utf8Char::Status::incomplete:
            return unlessMoreMayCome(noMoreBytes, unmappable);
        case Utf8Char::Status::invalid:
            return unmappable;
        case Utf8Char::Status::complete:
            break;
    }
    // U+0080-U+009F are never typed; a terminal whose Meta key sets the eighth bit sends
    // Meta with a control key so.
    if (character.value < 0xA0) {
        const auto control = static_cast<std::uint8_t>(character.value - 0x80);
        if (control == escByte) return Step{character.length, Key::ignored()};
        return Step{character.length, altByteKey(control)};
    }
    // The glyphs the screen shows for the control codes (the heart for 3, the left arrow for
    // 27 and the rest) are no character a PC keyboard types: taken as their codes, a pasted
    // heart would be Ctrl-C and an arrow Esc.
    const std::optional<std::uint8_t> code = unicodeToCp437(character.value);
    if (code && *code >= 0x20) return Step{character.length, Key::character(*code)};
    return unmappable;
}

MaybeStep decodeFront(std::string_view bytes, bool noMoreBytes, Context& context) {
    const std::uint8_t first = byteAt(bytes, 0);
    if (first == escByte) return decodeEscape(bytes, noMoreBytes, context);
    if (first < 0x80) return Step{1, byteKey(first)};
    if (first == breakMarkByte) return decodeBreakMark(bytes, noMoreBytes);
    return decodeCharacter(bytes, noMoreBytes);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& out) {
    expire(now, out);
    if (bytes.empty()) return;
    pending_.append(bytes);
    lastArrival_ = now;
    decodePending(false, out);
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
    if (pending_.empty()) return std::nullopt;
    return lastArrival_ + escapeTimeout;
}

void KeyDecoder::expire(Clock::time_point now, std::vector<Key>& out) {
    const std::optional<Clock::time_point> due = deadline();
    if (due && now >= *due) decodePending(true, out);
}

void KeyDecoder::decodePending(bool noMoreBytes, std::vector<Key>& out) {
    const std::string_view bytes = pending_;
    Context context{kind_, replies_};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const MaybeStep step = decodeFront(bytes.substr(done), noMoreBytes, context);
        if (!step) break;
        if (step->key) out.push_back(*step->key);
        done += step->length;
    }
    pending_.erase(0, done);
}

}  // namespace doomtools::picbatch
