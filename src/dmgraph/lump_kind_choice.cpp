#include "dmgraph/lump_kind_choice.hpp"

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

LumpKind kindOfRole(LumpRole role) {
    switch (role) {
        case LumpRole::flat:
            return LumpKind::flat;
        case LumpRole::rawScreen:
            return LumpKind::rawScreen;
        case LumpRole::sprite:
        case LumpRole::patch:
        case LumpRole::graphic:
            break;
    }
    return LumpKind::picture;
}

WadNamespace namespaceOfRole(LumpRole role) {
    switch (role) {
        case LumpRole::sprite:
            return WadNamespace::sprites;
        case LumpRole::flat:
            return WadNamespace::flats;
        case LumpRole::patch:
            return WadNamespace::patches;
        case LumpRole::graphic:
        case LumpRole::rawScreen:
            break;
    }
    return WadNamespace::none;
}

LumpRole roleOf(LumpKind kind, WadNamespace space) {
    switch (kind) {
        case LumpKind::flat:
            return LumpRole::flat;
        case LumpKind::rawScreen:
            return LumpRole::rawScreen;
        case LumpKind::picture:
            break;
    }
    switch (space) {
        case WadNamespace::sprites:
            return LumpRole::sprite;
        case WadNamespace::patches:
            return LumpRole::patch;
        case WadNamespace::flats:
        case WadNamespace::none:
            break;
    }
    return LumpRole::graphic;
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

const char* roleName(LumpRole role) {
    switch (role) {
        case LumpRole::sprite:
            return "sprite";
        case LumpRole::flat:
            return "flat";
        case LumpRole::patch:
            return "patch";
        case LumpRole::graphic:
            return "graphic";
        case LumpRole::rawScreen:
            return "raw screen";
    }
    return "graphic";
}

}  // namespace doomtools::dmgraph
