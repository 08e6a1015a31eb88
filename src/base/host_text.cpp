#include "base/host_text.hpp"

#include <cstddef>
#include <optional>

#include "base/cp437.hpp"

namespace doomtools {
namespace {

struct Decoded {
    char32_t character;
    std::size_t length;
};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The character that starts at `at`, or nullopt for a byte sequence that is not UTF-8.
std::optional<Decoded> decodeAt(std::string_view bytes, std::size_t at) {
    auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;  // below this the same value has a shorter form, which is refused
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (bytes.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(bytes[at + i]);
        if (!isContinuation(next)) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{value, length};
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::optional<Decoded> decoded = decodeAt(bytes, at);
        if (!decoded) return false;
        at += decoded->length;
    }
    return true;
}

std::string hostTextFromDos(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            out += c;
        } else {
            out += cp437ToUtf8(code);
        }
    }
    return out;
}

Text dosTextFromHost(std::string_view hostText) {
    Text out;
    for (std::size_t at = 0; at < hostText.size();) {
        std::optional<Decoded> decoded = decodeAt(hostText, at);
        if (!decoded) return Text(hostText);
        if (decoded->character < 0x80) {
            out += static_cast<char>(decoded->character);
        } else {
            std::optional<std::uint8_t> code = unicodeToCp437(decoded->character);
            if (!code) return Text(hostText);
            out += static_cast<char>(*code);
        }
        at += decoded->length;
    }
    return out;
}

}  // namespace doomtools
