#include "base/utf8.hpp"

namespace doomtools {
namespace {

// Each byte after the first carries six bits of the value behind the marker 10.
char continuation(char32_t character, int shift) {
    return static_cast<char>(0x80 | ((character >> shift) & 0x3F));
}

bool isCharacter(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

void appendUtf8(std::string& out, char32_t character) {
    if (!isCharacter(character)) character = replacementCharacter;
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += continuation(character, 0);
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += continuation(character, 6);
        out += continuation(character, 0);
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += continuation(character, 12);
        out += continuation(character, 6);
        out += continuation(character, 0);
    }
}

std::string encodeUtf8(char32_t character) {
    std::string out;
    appendUtf8(out, character);
    return out;
}

}  // namespace doomtools
