// Arbitrary bytes as a PPM file. What must hold: the reader returns a well-formed opaque
// image or raises FormatError and nothing else; and the image written as a PPM reads back
// the same.

#include <cstdint>
#include <span>

#include "picture_checks.hpp"
#include "pictures/picture_files.hpp"
#include "wad/format_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using doomtools::dmgraph::fuzz::require;
    doomtools::dmgraph::RgbImage image;
    try {
        image = doomtools::dmgraph::readPpm(std::span(data, size));
    } catch (const doomtools::dmgraph::FormatError&) {
        return 0;
    }
    doomtools::dmgraph::fuzz::checkImage(image);
    require(image.transparent.empty(), "transparency from a PPM");
    require(doomtools::dmgraph::readPpm(doomtools::dmgraph::writePpm(image)) == image,
            "an image changed on its way back");
    return 0;
}
