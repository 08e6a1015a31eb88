#pragma once
// Lump names as the game treats them: eight bytes at most, compared ignoring the case of A-Z
// only, so that `[`, `\` and `]` stay distinct from `{`, `|` and `}`.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace doomtools::dmgraph {

inline constexpr std::size_t lumpNameLength = 8;

// A name as a directory entry holds it: up to eight bytes, the rest NUL. Fixed in size, so
// that a directory of thousands of entries is one flat array, read in one go and never
// allocated name by name.
class LumpName {
  public:
    LumpName() = default;
    // The bytes before the first NUL, eight at most. Implicit both ways, as a string's name:
    // a name is compared, looked up and shown as text.
    LumpName(std::string_view name) {
        const std::size_t length = std::min(name.size(), lumpNameLength);
        const void* nul = std::memchr(name.data(), 0, length);
        std::copy(name.data(),
                  nul != nullptr ? static_cast<const char*>(nul) : name.data() + length,
                  bytes_.data());
    }

    // A directory entry's eight-byte field, whose bytes after the first NUL are dropped. As
    // one number, without a loop over the bytes: it runs for each of thousands of entries.
    static LumpName fromField(const std::uint8_t* field) {
        // The first byte lowest, so that the lowest NUL found is the first one.
        const std::uint64_t bits = littleEndian(load(field));
        // The top bit of each NUL byte, and possibly of bytes after the first NUL, which go
        // anyway: the lowest one marks the first NUL.
        const std::uint64_t nuls = (bits - 0x0101010101010101) & ~bits & 0x8080808080808080;
        const std::uint64_t kept =
            nuls == 0 ? bits : bits & ((std::uint64_t{1} << (std::countr_zero(nuls) - 7)) - 1);
        LumpName name;
        const std::uint64_t stored = littleEndian(kept);
        std::memcpy(name.bytes_.data(), &stored, lumpNameLength);
        return name;
    }

    std::string_view view() const {
        const void* nul = std::memchr(bytes_.data(), 0, bytes_.size());
        return {bytes_.data(), nul != nullptr ? static_cast<std::size_t>(
                                                    static_cast<const char*>(nul) - bytes_.data())
                                              : bytes_.size()};
    }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    std::size_t size() const { return view().size(); }
    // All eight bytes, NUL padding included, as the directory stores them.
    const std::array<char, lumpNameLength>& bytes() const { return bytes_; }

    // The eight bytes as one number with a-z upper-cased and every other byte kept: two names
    // are the same to the game exactly when these are equal. A lookup compares one number per
    // entry instead of a name's bytes one by one.
    std::uint64_t foldedKey() const {
        const std::uint64_t bits = load(bytes_.data());
        // With each byte's top bit cleared, these sums cannot carry into the next byte; a
        // byte whose top bit was set is no letter.
        const std::uint64_t low = bits & 0x7f7f7f7f7f7f7f7f;
        const std::uint64_t fromA = low + 0x1f1f1f1f1f1f1f1f;  // top bit set from 'a' (0x61)
        const std::uint64_t pastZ = low + 0x0505050505050505;  // top bit set past 'z' (0x7a)
        const std::uint64_t lower = fromA & ~pastZ & ~bits & 0x8080808080808080;
        return bits ^ (lower >> 2);  // 0x20 off each small letter
    }

    // The eight bytes as one number with 0x20 set in each: names the same to the game give the
    // same number, so a lookup passes over most entries on this alone, without folding them.
    std::uint64_t caseBlurredKey() const { return load(bytes_.data()) | 0x2020202020202020; }

    bool operator==(const LumpName&) const = default;
    friend bool operator==(const LumpName& name, std::string_view other) {
        return name.view() == other;
    }

  private:
    static std::uint64_t load(const void* bytes) {
        std::uint64_t bits;
        std::memcpy(&bits, bytes, sizeof bits);
        return bits;
    }
    // The same number on a little-endian machine; its bytes in the other order elsewhere.
    static std::uint64_t littleEndian(std::uint64_t bits) {
        if constexpr (std::endian::native == std::endian::little) {
            return bits;
        } else {
            std::uint64_t swapped = 0;
            for (std::size_t i = 0; i < sizeof bits; ++i) {
                swapped |= (bits >> (8 * i) & 0xff) << (56 - 8 * i);
            }
            return swapped;
        }
    }

    std::array<char, lumpNameLength> bytes_{};
};

bool sameLumpName(std::string_view a, std::string_view b);

// The name as a new entry stores it: A-Z upper-cased, everything else kept. FormatError for a
// name that is empty, longer than eight bytes or holds a NUL, which the directory cannot hold.
std::string storedLumpName(std::string_view name);

// The name fit for a message: bytes outside printable ASCII written as \xNN.
std::string printableLumpName(std::string_view name);

}  // namespace doomtools::dmgraph
