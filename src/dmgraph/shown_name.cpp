/*
 * Works in one pass from left to right that moves on by one byte or by one whole UTF-8 sequence.
 * ASCII is settled on the byte alone; from 0x80 upwards sequenceAt first decides how many bytes
 * belong together, and shownName then copies or escapes them as a unit. No state outlives a call.
 */
#include "dmgraph/shown_name.hpp"

#include <cstddef>
#include <cstdint>

namespace doomtools::dmgraph {
namespace {

// Writes exactly three digits whatever the value, so a digit that follows in the name cannot be
// read as part of the escape. 0x1B gives 0, 3, 3.
void appendOctal(std::string& out, std::uint8_t byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

void appendEscapedAscii(std::string& out, std::uint8_t byte) {
    switch (byte) {
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            appendOctal(out, byte);
    }
}

bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

struct Sequence {
    std::size_t length = 0;  // 0: the byte starts no valid sequence
    std::uint32_t codePoint = 0;
};

// The valid UTF-8 sequence starting at `at`: no overlong forms, no surrogates, nothing past
// U+10FFFF.
Sequence sequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    struct Lead {
        std::size_t length;
        std::uint32_t bits;
        std::uint32_t least;  // below it the sequence is an overlong form
    };
    Lead form{};
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and 0xF5 upwards only values past
    // U+10FFFF, so neither is taken as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        form = {2, lead & 0x1Fu, 0x80};
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        form = {3, lead & 0x0Fu, 0x800};
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        form = {4, lead & 0x07u, 0x10000};
    } else {
        return {};
    }
    const std::size_t length = form.length;
    std::uint32_t codePoint = form.bits;
    // `at` lies inside the text, so the subtraction cannot wrap; a sequence cut off by the end is
    // invalid.
    if (text.size() - at < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if (!isContinuation(next)) return {};
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < form.least || surrogate || codePoint > 0x10FFFF) return {};
    return {length, codePoint};
}

bool isC1(std::uint32_t codePoint) {
    return codePoint >= 0x80 && codePoint <= 0x9F;
}

}  // namespace

std::string shownName(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t at = 0;
    while (at < raw.size()) {
        const auto byte = static_cast<std::uint8_t>(raw[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                appendEscapedAscii(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        Sequence sequence = sequenceAt(raw, at);
        if (sequence.length == 0) {
            // Only this byte is given up, and decoding resumes at the next: E2 41 becomes \342A,
            // keeping the A.
            appendOctal(out, byte);
            ++at;
            continue;
        }
        for (std::size_t i = 0; i < sequence.length; ++i) {
            const auto part = static_cast<std::uint8_t>(raw[at + i]);
            if (isC1(sequence.codePoint)) {
                appendOctal(out, part);
            } else {
                out += static_cast<char>(part);
            }
        }
        at += sequence.length;
    }
    return out;
}

}  // namespace doomtools::dmgraph
