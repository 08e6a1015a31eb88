/*
 * Decides what a lump new to a WAD is, where in the directory it goes and which offsets it gets.
 * The role comes first: placeOfNewLump turns it into a position, and offsetsOfNewLump falls back
 * on it when neither the file nor the reference has offsets. The reference WAD may be null, which
 * skips the steps that consult it. The results are only handed back, for the caller to apply.
 */
#include "dmgraph/new_lump.hpp"

#include "dmgraph/wad_pictures.hpp"
#include "pictures/lump_codecs.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::size_t spritePrefixLength = 4;

// A sprite frame's name is its sprite's four characters, a frame letter and a rotation,
// perhaps with a second frame and rotation drawn mirrored.
bool shapedAsSpriteFrame(std::string_view name) {
    return name.size() == 6 || name.size() == 8;
}

bool hasSpriteOfPrefix(const WadFile& wad, std::string_view name) {
    // Prefixes are compared by folded key, so TROOA1 matches an entry named trooB5 that lies among
    // the sprites.
    const std::uint64_t wanted = LumpName(name.substr(0, spritePrefixLength)).foldedKey();
    const std::vector<LumpEntry>& entries = wad.entries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        std::string_view candidate = entries[index].name;
        // A shorter name has no full prefix to compare, and an empty entry, such as a marker, is
        // no evidence of a sprite.
        if (candidate.size() < spritePrefixLength || entries[index].size == 0) continue;
        if (LumpName(candidate.substr(0, spritePrefixLength)).foldedKey() == wanted &&
            wad.namespaceOf(index) == WadNamespace::sprites) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<LumpRole> roleOfLumpNamed(const WadFile& wad, std::string_view name) {
    std::optional<std::size_t> index = wad.find(name);
    if (!index) return std::nullopt;
    std::vector<std::uint8_t> data = wad.read(*index);
    std::optional<LumpKind> kind = lumpKindAt(wad, *index, data);
    if (!kind) throw FormatError(noKindMessage(wad, *index, data));
    return roleOf(*kind, wad.namespaceOf(*index));
}

LumpRole roleOfNewLump(std::string_view name, const WadFile& wad, const WadFile* reference,
                       std::optional<LumpRole> chosen) {
    // Returns before the reference is read, so a lump there that is no picture cannot block an
    // explicit choice.
    if (chosen) return *chosen;
    if (reference != nullptr) {
        try {
            if (std::optional<LumpRole> role = roleOfLumpNamed(*reference, name)) return *role;
        } catch (const FormatError& error) {
            throw FormatError(std::string(error.what()) +
                              ", and a picture of that name would hide it from the game");
        }
    }
    // Length alone proves little: TITLEPIC has eight characters too, and stays a graphic unless
    // some sprite starts with TITL.
    if (shapedAsSpriteFrame(name) &&
        (hasSpriteOfPrefix(wad, name) ||
         (reference != nullptr && hasSpriteOfPrefix(*reference, name)))) {
        return LumpRole::sprite;
    }
    return LumpRole::graphic;
}

NewLumpPlace placeOfNewLump(const WadFile& wad, LumpRole role) {
    const WadNamespace space = namespaceOfRole(role);
    if (std::optional<std::size_t> end = wad.namespaceEnd(space)) return {*end, std::nullopt};
    NewLumpPlace place{wad.entries().size(), std::nullopt};
    // Wall patches are found by name through PNAMES, not by their markers.
    if (space == WadNamespace::sprites || space == WadNamespace::flats) {
        place.enclosing = newMarkersFor(space);
    }
    return place;
}

PictureOffsets offsetsOfNewLump(std::string_view name, LumpRole role,
                                std::optional<PictureOffsets> fromFile,
                                const IndexedPicture& picture, const WadFile* reference,
                                bool& guessed) {
    // Cleared first, so that every return but the sprite fallback leaves it false.
    guessed = false;
    if (fromFile) return *fromFile;
    if (reference != nullptr) {
        if (std::optional<std::size_t> index = reference->find(name)) {
            std::vector<std::uint8_t> data = reference->read(*index);
            // A flat or raw screen of the name has no offsets to take over, so it falls through to
            // the defaults.
            if (lumpKindAt(*reference, *index, data) == LumpKind::picture) {
                IndexedPicture old = decodePicture(data);
                return {old.leftOffset, old.topOffset};
            }
        }
    }
    if (role == LumpRole::sprite) {
        guessed = true;
        // Integer division rounds an odd width down: a 41 x 57 sprite gets 20, 57.
        return {picture.width / 2, picture.height};
    }
    return {};
}

}  // namespace doomtools::dmgraph
