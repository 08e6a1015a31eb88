#include "dmgraph/lump_kind_choice.hpp"

#include <algorithm>

namespace dmgraph {
namespace {

constexpr std::size_t flatBytes = std::size_t{flatSide} * flatSide;
constexpr std::size_t rawScreenBytes = std::size_t{rawScreenWidth} * rawScreenHeight;

}  // namespace

std::optional<LumpKind> kindOfLump(bool validPicture, bool betweenFlatMarkers, std::size_t size) {
    if (validPicture) return LumpKind::picture;
    if (betweenFlatMarkers && size == flatBytes) return LumpKind::flat;
    if (size == rawScreenBytes) return LumpKind::rawScreen;
    return std::nullopt;
}

LumpKind kindOfNewLump(const IndexedPicture& picture, bool wadHasFlatMarkers) {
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

}  // namespace dmgraph
