#include "pictures/lzw_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

namespace doomtools::dmgraph {
namespace {

constexpr int minimumCodeSize = 8;
constexpr unsigned clearCode = 1u << minimumCodeSize;
constexpr unsigned endCode = clearCode + 1;
constexpr unsigned firstFreeCode = clearCode + 2;
constexpr int largestCodeSize = 12;
constexpr unsigned codeLimit = 1u << largestCodeSize;  // codes run from 0 to 4095
constexpr std::size_t subBlockLength = 255;

// The strings seen so far, each a known string (its code) followed by one more index, found
// by open addressing: at most 4096 strings against 8192 slots keeps the probes short. Each
// key carries the number of the table's fill it belongs to, so clearing the table is a new
// number, and slots of an older fill count as empty; the slots are wiped only when the
// number comes round again, once in 4095 clears.
class StringTable {
  public:
    static constexpr unsigned noCode = 0xffff;

    void clear() {
        if (++fill_ == fillLimit) {
            std::memset(keys_.data(), 0, sizeof keys_);
            fill_ = 1;
        }
    }

    // The fill's part of every key, which the caller keeps at hand from one clear to the
    // next: read from the table, it would be read again after each store into the table.
    std::uint32_t fillBits() const { return fill_ << stringBits; }
    static std::uint32_t keyOf(std::uint32_t fillBits, unsigned prefix, unsigned next) {
        return fillBits | prefix << 8 | next;
    }

    // The code of the string whose key is `key`, or noCode with `slot` where it would go.
    unsigned find(std::uint32_t key, std::size_t& slot) const {
        slot = (key * 2654435761u) >> (32 - slotBits);
        for (;;) {
            const std::uint32_t held = keys_[slot];
            if (held == key) return codes_[slot];
            if ((held ^ key) >> stringBits != 0) return noCode;  // of an older fill
            slot = (slot + 1) & (slotCount - 1);
        }
    }

    void add(std::size_t slot, std::uint32_t key, unsigned code) {
        keys_[slot] = key;
        codes_[slot] = static_cast<std::uint16_t>(code);
    }

  private:
    static constexpr int slotBits = 13;
    static constexpr std::size_t slotCount = std::size_t{1} << slotBits;
    static constexpr int stringBits = 20;  // a 12-bit code and an 8-bit index
    static constexpr std::uint32_t fillLimit = 1u << (32 - stringBits);

    // Zero, as a static table starts, is no fill's number: every slot starts empty.
    std::array<std::uint32_t, slotCount> keys_;
    std::array<std::uint16_t, slotCount> codes_;
    std::uint32_t fill_ = 0;
};

// Codes of changing width, least significant bit first, into a run of bytes sized for the
// most the codes can take, so that no byte written needs a check.
class CodePacker {
  public:
    explicit CodePacker(std::size_t mostBytes)
        : bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(mostBytes)), end_(bytes_.get()) {}

    // In locals: a byte stored may alias anything, so the members would be read again after
    // each one.
    void put(unsigned code, int width) {
        std::uint64_t pending = pending_ | static_cast<std::uint64_t>(code) << pendingBits_;
        int pendingBits = pendingBits_ + width;
        std::uint8_t* end = end_;
        while (pendingBits >= 8) {
            *end++ = static_cast<std::uint8_t>(pending);
            pending >>= 8;
            pendingBits -= 8;
        }
        pending_ = pending;
        pendingBits_ = pendingBits;
        end_ = end;
    }

    // The bytes, the last one padded with zero bits.
    std::span<const std::uint8_t> finish() {
        if (pendingBits_ > 0) *end_++ = static_cast<std::uint8_t>(pending_);
        pending_ = 0;
        pendingBits_ = 0;
        return {bytes_.get(), end_};
    }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint8_t* end_;
    std::uint64_t pending_ = 0;
    int pendingBits_ = 0;
};

void compress(std::span<const std::uint8_t> indices, CodePacker& packer) {
    // Not on the stack: at 48 KB it would crowd it, and it is cleared before each use anyway.
    // One per thread, since extractions of a batch encode on several threads at once.
    thread_local StringTable table;
    table.clear();
    std::uint32_t fillBits = table.fillBits();
    int codeSize = minimumCodeSize + 1;
    unsigned nextCode = firstFreeCode;
    packer.put(clearCode, codeSize);
    if (indices.empty()) {
        packer.put(endCode, codeSize);
        return;
    }
    unsigned prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const unsigned next = indices[i];
        std::size_t slot = 0;
        const std::uint32_t key = StringTable::keyOf(fillBits, prefix, next);
        const unsigned known = table.find(key, slot);
        if (known != StringTable::noCode) {
            prefix = known;
            continue;
        }
        packer.put(prefix, codeSize);
        // A reader adds each string one code after this side does, so it widens its codes
        // one code later: the width follows the string just added, not the next free code.
        if (nextCode == codeLimit - 1) {
            packer.put(clearCode, codeSize);
            table.clear();
            fillBits = table.fillBits();
            codeSize = minimumCodeSize + 1;
            nextCode = firstFreeCode;
            prefix = next;
            continue;
        }
        table.add(slot, key, nextCode);
        if (nextCode == (1u << codeSize)) ++codeSize;
        ++nextCode;
        prefix = next;
    }
    packer.put(prefix, codeSize);
    // The reader adds a string for this last code too, and may widen its codes before it
    // reads the end code. The wider code's top bit is zero, but it may need one more byte.
    if (nextCode == (1u << codeSize) && codeSize < largestCodeSize) ++codeSize;
    packer.put(endCode, codeSize);
}

}  // namespace

void appendLzwImageData(std::span<const std::uint8_t> indices, std::vector<std::uint8_t>& out) {
    // A code of at most 12 bits a pixel, a clear code every 3837 codes at the most, and the
    // first clear code and the end code.
    const std::size_t mostCodes = indices.size() + indices.size() / 3837 + 3;
    CodePacker packer(mostCodes * largestCodeSize / 8 + 1);
    compress(indices, packer);
    const std::span<const std::uint8_t> bytes = packer.finish();

    out.reserve(out.size() + 2 + bytes.size() + bytes.size() / subBlockLength + 1);
    out.push_back(minimumCodeSize);
    for (std::size_t start = 0; start < bytes.size(); start += subBlockLength) {
        const std::size_t length = std::min(subBlockLength, bytes.size() - start);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
    }
    out.push_back(0);
}

}  // namespace doomtools::dmgraph
