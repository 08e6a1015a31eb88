#include "dosfs/name_case.hpp"

#include <array>
#include <utility>

#include "base/host_text.hpp"

namespace doomtools {
namespace {

// The PC codes of accented letters whose capital is in the character set too.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> lowerToUpper{{
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

char upperOf(char c) {
    auto code = static_cast<unsigned char>(c);
    for (const auto& [lower, upper] : lowerToUpper) {
        if (code == lower) return static_cast<char>(upper);
    }
    return c;
}

}  // namespace

Text caseFoldedName(std::string_view name) {
    Text folded = upperCase(dosTextFromHost(name));
    for (char& c : folded) c = upperOf(c);
    return folded;
}

}  // namespace doomtools
