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
//   - no key comes from nothing: never more keys than bytes, and printable ASCII on its own
//     comes out as exactly those characters;
//   - once the timeout has passed after the last byte, nothing stays pending.

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "breach.hpp"
#include "keys/key_decoder.hpp"
#include "keys/pc_keys.hpp"

namespace {

using picbatch::escapeTimeout;
using picbatch::Key;
using picbatch::KeyDecoder;
using picbatch::fuzz::require;
using Clock = KeyDecoder::Clock;

void checkKeys(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        switch (key.kind()) {
            case Key::Kind::character:
                require(key.code() != 0, "a one-byte key string of 0");
                break;
            case Key::Kind::extended:
                require(picbatch::pc::isDeliverableExtendedCode(key.code()),
                        "an extended code no key gives");
                break;
            case Key::Kind::control:
                require(key.controlKey() <= picbatch::ControlKey::printerEchoKey,
                        "an unknown control key");
                break;
            case Key::Kind::unmappable:
            case Key::Kind::ignored:
                break;
            default:
                picbatch::fuzz::breach("a key of no kind");
        }
    }
}

bool isPrintableAscii(const std::string& bytes) {
    for (char byte : bytes) {
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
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
    if (isPrintableAscii(bytes)) {
        require(keys.size() == bytes.size(), "printable ASCII lost or gained a key");
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            require(keys[i] == Key::character(static_cast<std::uint8_t>(bytes[i])),
                    "printable ASCII changed");
        }
    }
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
