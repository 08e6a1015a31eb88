#include "dmgraph/lump_kind_choice.hpp"

#include <algorithm>

namespace doomtools::dmgraph {
namespace {

constexpr std::size_t flatBytes = std::size_t{flatSide} * flatSide;
constexpr std::size_t rawScreenBytes = std::size_t{rawScreenWidth} * rawScreenHeight;

}  // namespace

std::optional<LumpKind> kindOfLump(std::span<const std::uint8_t> data, bool betweenFlatMarkers) {
    if (betweenFlatMarkers) {
        if (data.size() == flatBytes) return LumpKind::flat;
        return std::nullopt;
    }
    if (isPictureLump(data)) return LumpKind::picture;
    if (data.size() == rawScreenBytes) return LumpKind::rawScreen;
    return std::nullopt;
}

std::string whyNoKind(std::span<const std::uint8_t> data, bool betweenFlatMarkers) {
    if (betweenFlatMarkers) {
        return "lies between the flat markers but holds " + std::to_string(data.size()) +
               " bytes, not the " + std::to_string(flatBytes) + " of a flat";
    }
    return "is not a picture, a flat or a raw screen (as a picture: " + pictureLumpProblem(data) +
           ")";
}

LumpKind kindOfNewLump(const IndexedPicture& picture, bool wadHasFlatMarkers,
                       bool fileGaveOffsets) {
    if (fileGaveOffsets) return LumpKind::picture;
    bool flatShaped = picture.width == flatSide && picture.height == flatSide;
    bool opaque = std::none_of(picture.pixels.begin(), picture.pixels.end(),
                               [](std::int16_t pixel) { return pixel == transparentPixel; });
    return wadHasFlatMarkers && flatShaped && opaque ? LumpKind::flat : LumpKind::picture;
}

const char* kindName(LumpKind kind) {
    switch (kind) {
        case LumpKind::picture:
            return "picture";
        case LumpKind::flat:
            return "flat";
        case LumpKind::rawScreen:
            return "raw screen";
    }
    return "picture";
}

}  // namespace doomtools::dmgraph
