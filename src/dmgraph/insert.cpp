#include "dmgraph/insert.hpp"

#include <new>

#include "dmgraph/file_failure.hpp"
#include "dmgraph/input_file.hpp"
#include "dmgraph/key_colour.hpp"
#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "dosfs/host_file_path.hpp"
#include "pictures/picture_files.hpp"

namespace doomtools::dmgraph {
namespace {

// The picture a file holds, and the offsets it gives (only a PNG's grAb chunk gives any).
PngImage readImage(const Command& command) {
    std::string source = hostPathFor(command.picturePath);
    std::vector<std::uint8_t> bytes = readWholeFile(source);
    PngImage file;
    switch (command.format) {
        case PictureFormat::ppm:
            file.image = readPpm(bytes);
            break;
        case PictureFormat::gif:
            file.image = readGif(bytes);
            break;
        case PictureFormat::png:
            file = readPng(bytes);
            break;
    }
    markKeyColourTransparent(file.image);
    return file;
}

// The lump's bytes as `kind`; a problem is the picture file's, told with the lump it was for.
std::vector<std::uint8_t> encodeAs(LumpKind kind, const IndexedPicture& picture,
                                   const Command& command) {
    try {
        return encodeLump(kind, picture);
    } catch (const FormatError& error) {
        throw FileFailure(command.picturePath, "as the " + std::string(kindName(kind)) + " " +
                                                   command.lumpName + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw FileFailure(command.picturePath, "out of memory");
    }
}

}  // namespace

void insertPicture(const Command& command, const WadLocation& wad) {
    PngImage read = aboutFile(command.picturePath, [&] { return readImage(command); });
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, true); });
    // A batch of inserts then needs no manual --compact, and the WAD cannot grow without end.
    file.keepNearCompactSize();
    Palette palette = aboutFile(wad.name, [&] { return wadPalette(file); });
    IndexedPicture picture =
        aboutFile(command.picturePath, [&] { return toIndexed(read.image, palette); });
    // Offsets from the file count for a picture lump only: a flat or a raw screen has none.
    auto takeOffsets = [&picture](const PictureOffsets& offsets) {
        picture.leftOffset = offsets.left;
        picture.topOffset = offsets.top;
    };

    std::optional<std::size_t> index = findLumpNamed(file, command.lumpName);
    if (index) {
        std::vector<std::uint8_t> old = aboutFile(wad.name, [&] { return file.read(*index); });
        std::optional<LumpKind> kind = lumpKindAt(file, *index, old);
        if (!kind) {
            throw FileFailure(wad.name,
                              noKindMessage(file, *index, old) + ", so it is not replaced");
        }
        IndexedPicture replaced = aboutFile(wad.name, [&] { return decodeLump(*kind, old); });
        keepTwinIndices(picture, replaced, palette);
        if (*kind == LumpKind::picture) {
            // A file without offsets leaves the lump those it had.
            if (!read.offsets) {
                read.offsets = PictureOffsets{replaced.leftOffset, replaced.topOffset};
            }
            takeOffsets(*read.offsets);
        }
        std::vector<std::uint8_t> bytes = encodeAs(*kind, picture, command);
        aboutFile(wad.name, [&] { file.replace(*index, bytes); });
        return;
    }

    std::optional<std::size_t> flatPosition = file.newFlatPosition();
    LumpKind kind = kindOfNewLump(picture, flatPosition.has_value(), read.offsets.has_value());
    if (kind == LumpKind::picture && read.offsets) takeOffsets(*read.offsets);
    std::vector<std::uint8_t> bytes = encodeAs(kind, picture, command);
    std::size_t position = kind == LumpKind::flat ? *flatPosition : file.entries().size();
    aboutFile(wad.name, [&] { file.insert(position, command.lumpName, bytes); });
}

}  // namespace doomtools::dmgraph
