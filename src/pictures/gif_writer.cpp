// GIF files written by hand rather than through giflib: the container is a few fixed fields,
// and giflib's compressor cost more than the rest of an extraction together. The bytes are
// those giflib wrote for the same picture: the 89a header, a screen of the image's size with
// 8 bits of colour resolution and the palette as its 256-entry global table, the background
// at the transparent entry (0 without one), a Graphic Control Extension naming that entry,
// one image at the screen's corner, not interlaced, without a local table, and the trailer.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/lzw_encoder.hpp"
#include "pictures/picture_files.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr int largestGifSide = 65535;

constexpr std::uint8_t extensionIntroducer = 0x21;
constexpr std::uint8_t graphicControlLabel = 0xf9;
constexpr std::uint8_t imageSeparator = 0x2c;
constexpr std::uint8_t trailer = 0x3b;
// A global table of 2^(7+1) entries, colour resolution 8 bits (7 + 1), unsorted.
constexpr std::uint8_t screenFlags = 0x80 | 7 << 4 | 7;
// No disposal given, no user input awaited, a transparent index present.
constexpr std::uint8_t controlFlags = 0x01;

void putWord(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putScreen(std::vector<std::uint8_t>& out, const PalettedPicture& picture) {
    const char signature[] = "GIF89a";
    out.insert(out.end(), signature, signature + 6);
    putWord(out, picture.width);
    putWord(out, picture.height);
    out.push_back(screenFlags);
    out.push_back(picture.transparentIndex.value_or(0));  // the background entry
    out.push_back(0);                                     // no pixel aspect ratio given
    for (std::size_t i = 0; i < picture.palette.colours.size(); ++i) {
        const Rgb colour = i == picture.transparentIndex ? keyColour : picture.palette.colours[i];
        out.push_back(colour.red);
        out.push_back(colour.green);
        out.push_back(colour.blue);
    }
}

void putControl(std::vector<std::uint8_t>& out, std::uint8_t transparentIndex) {
    const std::uint8_t control[] = {extensionIntroducer,
                                    graphicControlLabel,
                                    4,
                                    controlFlags,
                                    0,
                                    0,  // no delay
                                    transparentIndex,
                                    0};
    out.insert(out.end(), std::begin(control), std::end(control));
}

void putImageDescriptor(std::vector<std::uint8_t>& out, int width, int height) {
    out.push_back(imageSeparator);
    putWord(out, 0);  // left
    putWord(out, 0);  // top
    putWord(out, width);
    putWord(out, height);
    out.push_back(0);  // no local table, not interlaced
}

}  // namespace

std::vector<std::uint8_t> writeGif(const PalettedPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.indices.size() != static_cast<std::size_t>(picture.width) * picture.height) {
        throw std::invalid_argument("writeGif: the indices do not match the picture's size");
    }
    // The limit lies well inside the 65535 a side that a GIF holds.
    static_assert(maxPictureSide <= largestGifSide);
    if (!withinPictureLimit(picture.width, picture.height)) {
        throw FormatError("the picture is " + pastPictureLimit(picture.width, picture.height) +
                          " for a GIF file");
    }
    std::vector<std::uint8_t> file;
    file.reserve(6 + 7 + 256 * 3 + 8 + 10);  // all but the image data, which reserves its own
    putScreen(file, picture);
    if (picture.transparentIndex) putControl(file, *picture.transparentIndex);
    putImageDescriptor(file, picture.width, picture.height);
    appendLzwImageData(picture.indices, file);
    file.push_back(trailer);
    return file;
}

}  // namespace doomtools::dmgraph
