#include "dmgraph/extract.hpp"

#include "dmgraph/file_failure.hpp"
#include "dmgraph/output_file.hpp"
#include "dmgraph/palette_indices.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "dosfs/host_file_path.hpp"
#include "pictures/picture_files.hpp"

namespace doomtools::dmgraph {
namespace {

// The picture as a GIF or PNG holds it: with -b the holes take `blackIndex`, otherwise an
// index of their own that the file marks transparent.
PalettedPicture palettedPicture(const Command& command, const IndexedPicture& picture,
                                const Palette& palette, std::uint8_t blackIndex,
                                const char* format) {
    PaletteIndices chosen = command.blackBackground
                                ? PaletteIndices{indicesFilled(picture, blackIndex), std::nullopt}
                                : indicesWithTransparency(picture, palette, format);
    return {picture.width, picture.height, std::move(chosen.indices), palette,
            chosen.transparentIndex};
}

std::vector<std::uint8_t> encodeFile(const Command& command, const LumpPicture& lump,
                                     const Palette& palette) {
    const IndexedPicture& picture = lump.picture;
    // With -b the holes take the palette's own black, so the file holds only palette colours.
    const std::uint8_t blackIndex = nearestIndex(palette, black);
    switch (command.format) {
        case PictureFormat::ppm: {
            Rgb hole = command.blackBackground ? palette.colours[blackIndex] : keyColour;
            return writePpm(toRgb(picture, palette, hole));
        }
        case PictureFormat::gif:
            return writeGif(palettedPicture(command, picture, palette, blackIndex, "GIF"));
        case PictureFormat::png:
            break;
    }
    // Only a picture lump has offsets; a flat or a raw screen is drawn where it is.
    std::optional<PictureOffsets> offsets;
    if (lump.kind == LumpKind::picture) {
        offsets = PictureOffsets{picture.leftOffset, picture.topOffset};
    }
    return writePng(palettedPicture(command, picture, palette, blackIndex, "PNG"), offsets);
}

// `target`: the picture file on the disk; none to find it from the command's path.
void writePictureFile(const Command& command, const LumpPicture& lump, const Palette& palette,
                      const std::string* target) {
    const std::string& path = command.picturePath;
    std::vector<std::uint8_t> bytes =
        aboutFile(path, [&] { return encodeFile(command, lump, palette); });
    std::string found = target ? *target : aboutFile(path, [&] { return hostPathFor(path); });
    aboutFile(path, [&] { writeFileReplacing(found, bytes); });
}

}  // namespace

Palette extractionPalette(const Command& command, const WadFile& file, const WadLocation& wad,
                          ReferenceIwad& reference) {
    Palette palette = playPalette(file, wad, reference);
    if (!command.blackBackground && holds(palette, keyColour)) {
        throw FileFailure(wad.name,
                          "its palette holds the colour that marks transparent pixels, cyan (0, "
                          "255, 255), so holes and cyan pixels would look the same; use -b");
    }
    return palette;
}

void extractFrom(const Command& command, const WadLocation& wad, const WadFile& file,
                 const Palette& palette, const std::string& target) {
    writePictureFile(command,
                     aboutFile(wad.name, [&] { return readPictureLump(file, command.lumpName); }),
                     palette, &target);
}

void extractPicture(const Command& command, const WadLocation& wad, ReferenceIwad& reference) {
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, false); });
    LumpPicture lump = aboutFile(wad.name, [&] { return readPictureLump(file, command.lumpName); });
    writePictureFile(command, lump, extractionPalette(command, file, wad, reference), nullptr);
}

}  // namespace doomtools::dmgraph
