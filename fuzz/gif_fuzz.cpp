// Arbitrary bytes as a GIF file. What must hold: the reader returns a well-formed image or
// raises FormatError and nothing else, and a pixel flagged transparent holds the key colour.

#include <cstdint>
#include <span>

#include "picture_checks.hpp"
#include "pictures/format_error.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/rgb.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dmgraph::RgbImage image;
    try {
        image = dmgraph::readGif(std::span(data, size));
    } catch (const dmgraph::FormatError&) {
        return 0;
    }
    dmgraph::fuzz::checkImage(image);
    for (std::size_t i = 0; i < image.transparent.size(); ++i) {
        if (image.transparent[i]) {
            dmgraph::fuzz::require(image.pixels[i] == dmgraph::keyColour,
                                   "a transparent pixel not in the key colour");
        }
    }
    return 0;
}
