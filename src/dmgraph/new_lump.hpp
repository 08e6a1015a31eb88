#pragma once
// What a lump new to a WAD becomes and where it goes, so that the game finds it as what it is
// meant to be: a sprite between the sprite markers, a flat between the flat markers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dmgraph/lump_kind_choice.hpp"
#include "pictures/images.hpp"
#include "pictures/picture_files.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// The role of the lump the game finds under `name` in `wad`; none when it has no such lump.
// FormatError when the lump is none of the picture kinds.
std::optional<LumpRole> roleOfLumpNamed(const WadFile& wad, std::string_view name);

// The role of a lump new to `wad`: `chosen` when the user chose one; else that of the lump of
// the name in the reference IWAD; else, for a name shaped as a sprite frame's (six or eight
// characters) whose first four characters are a sprite's in either WAD, a sprite; else a
// graphic. A 64 x 64 picture is not a flat for its shape alone: a wall patch or a graphic can
// be that size too. FormatError when the reference's lump of the name is no picture: a lump of
// the name would hide it from the game.
LumpRole roleOfNewLump(std::string_view name, const WadFile& wad, const WadFile* reference,
                       std::optional<LumpRole> chosen);

// Where the new lump goes: at the end of its namespace, before the closing marker; in a WAD
// without that namespace, a sprite or a flat at the end inside a new pair of markers, anything
// else at the end.
struct NewLumpPlace {
    std::size_t position = 0;
    std::optional<MarkerPair> enclosing;
};
NewLumpPlace placeOfNewLump(const WadFile& wad, LumpRole role);

// The offsets of a new picture lump: the file's own, else those of the reference's lump of
// the name, else for a sprite half its width and its full height (the foot of its middle),
// else 0, 0. `guessed` is set when the sprite's were taken for want of any other.
PictureOffsets offsetsOfNewLump(std::string_view name, LumpRole role,
                                std::optional<PictureOffsets> fromFile,
                                const IndexedPicture& picture, const WadFile* reference,
                                bool& guessed);

}  // namespace doomtools::dmgraph
