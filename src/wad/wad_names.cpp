/*
 * Compares, validates and prints lump names given as plain text. Storing refuses a bad name with a
 * message that passes through the printable form, so control bytes in it never reach the output
 * raw.
 */
#include "wad/wad_names.hpp"

#include <algorithm>
#include <cstdio>

#include "base/text.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {

// Only A-Z: the game's upper-casing runs in the C locale, which leaves every other byte alone.
bool sameLumpName(std::string_view a, std::string_view b) {
    // The lengths are compared first because std::equal reads as many characters from `b` as `a`
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperCaseChar(x) == upperCaseChar(y);
           });
}

std::string storedLumpName(std::string_view name) {
    if (name.empty()) throw FormatError("a lump name cannot be empty");
    if (name.size() > lumpNameLength) {
        throw FormatError("the lump name \"" + printableLumpName(name) +
                          "\" is longer than 8 characters");
    }
    if (name.find('\0') != std::string_view::npos) {
        throw FormatError("the lump name \"" + printableLumpName(name) + "\" holds a NUL byte");
    }
    std::string stored(name);
    std::transform(stored.begin(), stored.end(), stored.begin(), upperCaseChar);
    return stored;
}

std::string printableLumpName(std::string_view name) {
    std::string text;
    for (char c : name) {
        // Made unsigned first: where char is signed, a byte such as 0xE9 would be negative and be
        // printed with its sign extended.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            // Room for the backslash, the x, two hex digits and the closing NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

}  // namespace doomtools::dmgraph
