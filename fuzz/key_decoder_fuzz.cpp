// Arbitrary key bytes, arriving in chunks with arbitrary gaps between them, through the key
// decoder. The input says both: each chunk is preceded by the milliseconds since the one
// before, and whether the caller wakes for the decoder's deadline in between.
//
// What must hold whatever the bytes:
//   - every key is a PC key string (one non-zero byte, or 0 and an extended code the keyboard
//     can deliver), or one of the kinds that give none;
//   - a gap shorter than the Esc timeout changes nothing: the keys are those of the same bytes
//     arriving at once; a gap at least that long resolves everything pending, so the bytes
//     after it decode as if the decoder were new;
//   - no key comes from nothing and none is lost: never more keys than bytes; text in UTF-8
//     without an Esc gives one key per character, printable ASCII as itself and a character
//     from U+00A0 on as its code page 437 byte, or as unmappable where that set lacks it or
//     has it only as the glyph of a control code;
//   - once the timeout has passed after the last byte, nothing stays pending.

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "breach.hpp"
#include "keys/key_decoder.hpp"
#include "keys/pc_keys.hpp"

namespace {

using doomtools::picbatch::escapeTimeout;
using doomtools::picbatch::Key;
using doomtools::picbatch::KeyDecoder;
using doomtools::picbatch::fuzz::require;
using Clock = KeyDecoder::Clock;

void checkKeys(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        switch (key.kind()) {
            case Key::Kind::character:
                require(key.code() != 0, "a one-byte key string of 0");
                break;
            case Key::Kind::extended:
                require(doomtools::picbatch::pc::isDeliverableExtendedCode(key.code()),
                        "an extended code no key gives");
                break;
            case Key::Kind::control:
                require(key.controlKey() <= doomtools::picbatch::ControlKey::printerEchoKey,
                        "an unknown control key");
                break;
            case Key::Kind::unmappable:
            case Key::Kind::ignored:
                break;
            default:
                doomtools::picbatch::fuzz::breach("a key of no kind");
        }
    }
}

// The characters of well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF);
// none for anything else.
std::optional<std::u32string> charactersOf(const std::string& bytes) {
    std::u32string characters;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        const std::size_t length = lead < 0x80       ? 1
                                   : lead >> 5 == 6  ? 2
                                   : lead >> 4 == 14 ? 3
                                   : lead >> 3 == 30 ? 4
                                                     : 0;
        if (length == 0 || i + length > bytes.size()) return std::nullopt;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if (next >> 6 != 2) return std::nullopt;
            value = value << 6 | (next & 0x3F);
        }
        constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < shortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return std::nullopt;
        }
        characters += value;
        i += length;
    }
    return characters;
}

void checkTypedText(const std::string& bytes, const std::vector<Key>& keys) {
    if (bytes.find('\x1b') != std::string::npos) return;
    const std::optional<std::u32string> characters = charactersOf(bytes);
    if (!characters) return;
    require(keys.size() == characters->size(), "text lost or gained a key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char32_t character = (*characters)[i];
        if (character >= 0x20 && character <= 0x7E) {
            require(keys[i] == Key::character(static_cast<std::uint8_t>(character)),
                    "printable ASCII changed");
        } else if (character >= 0xA0) {
            const std::optional<std::uint8_t> code = doomtools::unicodeToCp437(character);
            const bool typable = code && *code >= 0x20;
            require(keys[i] == (typable ? Key::character(*code) : Key::unmappable()),
                    "a typed character changed");
        }
    }
}

// The keys of bytes that arrive in one go, with nothing after them.
std::vector<Key> keysOfBurst(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    const Clock::time_point start{};
    decoder.feed(bytes, start, keys);
    decoder.expire(start + escapeTimeout, keys);
    require(!decoder.deadline(), "bytes still pending after the timeout");
    require(keys.size() <= bytes.size(), "more keys than bytes");
    checkTypedText(bytes, keys);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    KeyDecoder decoder;
    std::vector<Key> keys;
    Clock::time_point now{};
    Clock::time_point lastArrival{};

    // The bytes between two gaps of at least the timeout, and the keys they must give.
    std::vector<Key> expected;
    std::string burst;

    while (input.remaining_bytes() > 0) {
        const auto gap = std::chrono::milliseconds(input.ConsumeIntegralInRange(0, 50));
        const bool wakeForDeadline = input.ConsumeBool();
        const std::string chunk =
            input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 16));
        now += gap;
        if (wakeForDeadline) decoder.expire(now, keys);
        if (const auto deadline = decoder.deadline()) {
            require(*deadline == lastArrival + escapeTimeout, "a deadline not set by the timeout");
        }
        if (chunk.empty()) {
            decoder.feed(chunk, now, keys);
            continue;
        }
        if (now - lastArrival >= escapeTimeout) {
            const std::vector<Key> burstKeys = keysOfBurst(burst);
            expected.insert(expected.end(), burstKeys.begin(), burstKeys.end());
            burst.clear();
        }
        decoder.feed(chunk, now, keys);
        burst += chunk;
        lastArrival = now;
        checkKeys(keys);
    }
    decoder.expire(now + escapeTimeout, keys);
    require(!decoder.deadline(), "bytes still pending after the timeout");
    const std::vector<Key> burstKeys = keysOfBurst(burst);
    expected.insert(expected.end(), burstKeys.begin(), burstKeys.end());
    checkKeys(keys);
    require(keys == expected, "the keys depend on gaps shorter than the timeout");
    return 0;
}
