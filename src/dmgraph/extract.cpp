#include "dmgraph/extract.hpp"

#include "dmgraph/file_failure.hpp"
#include "dmgraph/gif_indices.hpp"
#include "dmgraph/output_file.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "dosfs/host_file_path.hpp"
#include "pictures/picture_files.hpp"

namespace dmgraph {
namespace {

std::vector<std::uint8_t> encodeFile(const Command& command, const IndexedPicture& picture,
                                     const Palette& palette) {
    // With -b the holes take the palette's own black, so the file holds only palette colours.
    const std::uint8_t blackIndex = nearestIndex(palette, black);
    if (command.format == PictureFormat::ppm) {
        Rgb hole = command.blackBackground ? palette.colours[blackIndex] : keyColour;
        return writePpm(toRgb(picture, palette, hole));
    }
    GifPicture gif;
    gif.width = picture.width;
    gif.height = picture.height;
    gif.palette = palette;
    if (command.blackBackground) {
        gif.indices = indicesFilled(picture, blackIndex);
    } else {
        GifIndices chosen = gifIndicesWithTransparency(picture, palette);
        gif.indices = std::move(chosen.indices);
        gif.transparentIndex = chosen.transparentIndex;
    }
    return writeGif(gif);
}

}  // namespace

void extractPicture(const Command& command, const WadLocation& wad) {
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, false); });
    IndexedPicture picture =
        aboutFile(wad.name, [&] { return readPictureLump(file, command.lumpName); });
    Palette palette = aboutFile(wad.name, [&] { return wadPalette(file); });
    if (!command.blackBackground && holds(palette, keyColour)) {
        throw FileFailure(wad.name,
                          "its palette holds the colour that marks transparent pixels, cyan (0, "
                          "255, 255), so holes and cyan pixels would look the same; use -b");
    }

    const std::string& path = command.picturePath;
    std::vector<std::uint8_t> bytes =
        aboutFile(path, [&] { return encodeFile(command, picture, palette); });
    std::string target = aboutFile(path, [&] { return picbatch::hostPathFor(path); });
    aboutFile(path, [&] { writeFileReplacing(target, bytes); });
}

}  // namespace dmgraph
