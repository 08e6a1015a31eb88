// Arbitrary bytes as a PNG file. What must hold: the reader returns a well-formed image or
// raises FormatError and nothing else; a pixel flagged transparent holds the key colour; and
// the image written as a paletted PNG of its own colours, with the offsets read, reads back
// the same.

#include <cstdint>
#include <optional>
#include <span>

#include "picture_checks.hpp"
#include "pictures/format_error.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/rgb.hpp"

using doomtools::dmgraph::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    doomtools::dmgraph::PngImage png;
    try {
        png = doomtools::dmgraph::readPng(std::span(data, size));
    } catch (const doomtools::dmgraph::FormatError&) {
        return 0;
    }
    const doomtools::dmgraph::RgbImage& image = png.image;
    doomtools::dmgraph::fuzz::checkImage(image);
    bool anyTransparent = false;
    for (std::size_t i = 0; i < image.transparent.size(); ++i) {
        if (image.transparent[i]) {
            anyTransparent = true;
            require(image.pixels[i] == doomtools::dmgraph::keyColour,
                    "a transparent pixel not in the key colour");
        }
    }
    require(image.transparent.empty() || anyTransparent, "transparency flags without a hole");
    if (const std::optional<doomtools::dmgraph::PalettedPicture> paletted =
            doomtools::dmgraph::fuzz::asPalettedPicture(image)) {
        require(doomtools::dmgraph::readPng(doomtools::dmgraph::writePng(*paletted, png.offsets)) ==
                    png,
                "an image or its offsets changed on the way back");
    }
    return 0;
}
