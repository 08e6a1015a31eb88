#pragma once
// The picture lumps of an open WAD: which kind a lump is, decoding and encoding by kind, and
// the palette their indices refer to.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/images.hpp"
#include "pictures/lump_codecs.hpp"
#include "pictures/palette.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// The kind of the lump at `index`, whose bytes are `data`; none when it is not a picture.
std::optional<LumpKind> lumpKindAt(const WadFile& wad, std::size_t index,
                                   std::span<const std::uint8_t> data);
// "lump NAME ..." saying why lumpKindAt finds no kind.
std::string noKindMessage(const WadFile& wad, std::size_t index,
                          std::span<const std::uint8_t> data);

IndexedPicture decodeLump(LumpKind kind, std::span<const std::uint8_t> data);
std::vector<std::uint8_t> encodeLump(LumpKind kind, const IndexedPicture& picture);

// A lump name as lists and picture file names write it: each `\` as `^`, since `\` separates
// directories in the paths the batch front end builds from a list entry.
std::string caretedName(std::string_view name);
// The lump name a name written that way stands for: each `^` read as `\`.
std::string backslashedName(std::string_view name);
// The lump the game finds under `name` when the WAD has one of that name; otherwise the one
// under backslashedName(name), so that both a name given as it is stored and one written with
// `^` find their lump. None when neither is there.
std::optional<std::size_t> findLumpNamed(const WadFile& wad, std::string_view name);

struct LumpPicture {
    LumpKind kind = LumpKind::picture;
    IndexedPicture picture;
};
// The lump findLumpNamed finds under `name`, decoded, and its kind. FormatError when there is
// none or it is not a picture.
LumpPicture readPictureLump(const WadFile& wad, std::string_view name);

// The first palette of PLAYPAL. FormatError when the WAD has none.
Palette wadPalette(const WadFile& wad);

}  // namespace doomtools::dmgraph
