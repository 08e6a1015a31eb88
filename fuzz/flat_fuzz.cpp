// Arbitrary bytes as a flat and as a raw screen. What must hold: exactly the lumps of the
// right size decode, to a well-formed opaque picture of that size, which encodes back to the
// same bytes; every other lump raises FormatError.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "picture_checks.hpp"
#include "pictures/lump_codecs.hpp"
#include "wad/format_error.hpp"

namespace {

using doomtools::dmgraph::fuzz::require;

struct RawLumpKind {
    int width;
    int height;
    doomtools::dmgraph::IndexedPicture (*decode)(std::span<const std::uint8_t>);
    std::vector<std::uint8_t> (*encode)(const doomtools::dmgraph::IndexedPicture&);
};

const RawLumpKind rawLumpKinds[] = {
    {doomtools::dmgraph::flatSide, doomtools::dmgraph::flatSide, doomtools::dmgraph::decodeFlat,
     doomtools::dmgraph::encodeFlat},
    {doomtools::dmgraph::rawScreenWidth, doomtools::dmgraph::rawScreenHeight,
     doomtools::dmgraph::decodeRawScreen, doomtools::dmgraph::encodeRawScreen},
};

void tryKind(const RawLumpKind& kind, std::span<const std::uint8_t> lump) {
    const auto pixels = static_cast<std::size_t>(kind.width * kind.height);
    doomtools::dmgraph::IndexedPicture picture;
    try {
        picture = kind.decode(lump);
    } catch (const doomtools::dmgraph::FormatError&) {
        require(lump.size() != pixels, "a lump of the right size refused");
        return;
    }
    require(lump.size() == pixels, "a lump of the wrong size decoded");
    doomtools::dmgraph::fuzz::checkPicture(picture);
    require(picture.width == kind.width && picture.height == kind.height, "the wrong size");
    require(std::ranges::none_of(
                picture.pixels,
                [](std::int16_t pixel) { return pixel == doomtools::dmgraph::transparentPixel; }),
            "a transparent pixel in a raw lump");
    require(std::ranges::equal(kind.encode(picture), lump), "a raw lump changed on its way back");
}

}  // namespace

// A short input also stands for a lump of the right size that starts with it, so that the
// decoders' success paths are reached too. A raw screen is walked pixel by pixel sixteen times
// over a flat's count, the same path whatever its bytes: only the shortest inputs try it so.
constexpr std::size_t longestPaddedToScreen = 8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const RawLumpKind& kind : rawLumpKinds) {
        tryKind(kind, bytes);
        if (kind.width != doomtools::dmgraph::flatSide && size > longestPaddedToScreen) continue;
        std::vector<std::uint8_t> sized(static_cast<std::size_t>(kind.width * kind.height));
        std::copy_n(data, std::min(size, sized.size()), sized.begin());
        tryKind(kind, sized);
    }
    return 0;
}
