// Arbitrary bytes as a GIF file. What must hold: the reader returns a well-formed image or
// raises FormatError and nothing else; a pixel flagged transparent holds the key colour; and
// the image written as a GIF again, its colours as the table, reads back the same.

#include <cstdint>
#include <optional>
#include <span>

#include "picture_checks.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/rgb.hpp"
#include "wad/format_error.hpp"

namespace {

using doomtools::dmgraph::fuzz::require;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    doomtools::dmgraph::RgbImage image;
    try {
        image = doomtools::dmgraph::readGif(std::span(data, size));
    } catch (const doomtools::dmgraph::FormatError&) {
        return 0;
    }
    doomtools::dmgraph::fuzz::checkImage(image);
    for (std::size_t i = 0; i < image.transparent.size(); ++i) {
        if (image.transparent[i]) {
            require(image.pixels[i] == doomtools::dmgraph::keyColour,
                    "a transparent pixel not in the key colour");
        }
    }
    if (const std::optional<doomtools::dmgraph::PalettedPicture> picture =
            doomtools::dmgraph::fuzz::asPalettedPicture(image)) {
        require(doomtools::dmgraph::readGif(doomtools::dmgraph::writeGif(*picture)) == image,
                "an image changed on its way back");
    }
    return 0;
}
