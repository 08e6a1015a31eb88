/*
 * Turns the lumps of an open WAD into indexed pictures and back. A name goes through findLumpNamed
 * to an index, the index and the bytes read there give a kind, and the kind picks the codec. Kind
 * and bytes must belong together, since decodeLump goes by the kind it is told and does not work
 * it out again.
 */
#include "dmgraph/wad_pictures.hpp"

#include <algorithm>
#include <string>

#include "dmgraph/lump_kind_choice.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {

std::optional<LumpKind> lumpKindAt(const WadFile& wad, std::size_t index,
                                   std::span<const std::uint8_t> data) {
    // The bytes alone do not settle the kind: whether the WAD counts the lump as a flat goes in as
    // well, and noKindMessage passes the same pair so that its reason fits this answer.
    return kindOfLump(data, wad.isFlat(index));
}

std::string noKindMessage(const WadFile& wad, std::size_t index,
                          std::span<const std::uint8_t> data) {
    return "lump " + std::string(wad.entries()[index].name) + " " +
           whyNoKind(data, wad.isFlat(index));
}

IndexedPicture decodeLump(LumpKind kind, std::span<const std::uint8_t> data) {
    // Without a default label, compilers that check switches over enums can point out a new
    // LumpKind that has no case here.
    switch (kind) {
        case LumpKind::flat:
            return decodeFlat(data);
        case LumpKind::rawScreen:
            return decodeRawScreen(data);
        case LumpKind::picture:
            break;
    }
    return decodePicture(data);
}

std::vector<std::uint8_t> encodeLump(LumpKind kind, const IndexedPicture& picture) {
    switch (kind) {
        case LumpKind::flat:
            return encodeFlat(picture);
        case LumpKind::rawScreen:
            return encodeRawScreen(picture);
        case LumpKind::picture:
            break;
    }
    return encodePicture(picture);
}

std::string caretedName(std::string_view name) {
    std::string careted(name);
    // Not always reversible: A\B^C becomes A^B^C, which backslashedName turns into A\B\C.
    std::replace(careted.begin(), careted.end(), '\\', '^');
    return careted;
}

std::string backslashedName(std::string_view name) {
    std::string backslashed(name);
    std::replace(backslashed.begin(), backslashed.end(), '^', '\\');
    return backslashed;
}

// The literal name first: a lump whose own name holds `^` is found as it is stored, whatever
// other lump its name read with `\` would be.
std::optional<std::size_t> findLumpNamed(const WadFile& wad, std::string_view name) {
    if (std::optional<std::size_t> index = wad.find(name)) return index;
    // Without a ^ the second spelling equals the first, so another search could find nothing new.
    if (name.find('^') == std::string_view::npos) return std::nullopt;
    return wad.find(backslashedName(name));
}

LumpPicture readPictureLump(const WadFile& wad, std::string_view name) {
    std::optional<std::size_t> index = findLumpNamed(wad, name);
    if (!index) {
        std::string also =
            name.find('^') == std::string_view::npos ? "" : " or " + backslashedName(name);
        throw FormatError("no lump named " + std::string(name) + also);
    }
    std::vector<std::uint8_t> data = wad.read(*index);
    std::optional<LumpKind> kind = lumpKindAt(wad, *index, data);
    if (!kind) throw FormatError(noKindMessage(wad, *index, data));
    return {*kind, decodeLump(*kind, data)};
}

Palette wadPalette(const WadFile& wad) {
    std::optional<std::size_t> index = wad.find("PLAYPAL");
    if (!index) throw FormatError("no PLAYPAL lump, whose palette the pictures need");
    return firstPalette(wad.read(*index));
}

}  // namespace doomtools::dmgraph
