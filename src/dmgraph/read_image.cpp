/*
 * Reads a picture file with the reader for its format, then applies the key colour the same way
 * for all three formats.
 */
#include "dmgraph/read_image.hpp"

#include <cstdint>
#include <vector>

#include "dmgraph/input_file.hpp"
#include "dosfs/host_file_path.hpp"

namespace doomtools::dmgraph {

void markKeyColourTransparent(RgbImage& image) {
    // Flags the reader set keep their value and added ones start opaque, so the loop can index a
    // flag for every pixel even when the reader left none.
    image.transparent.resize(image.pixels.size(), false);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] == keyColour) image.transparent[i] = true;
    }
}

PictureFile readImage(const std::string& path, PictureFormat format) {
    std::vector<std::uint8_t> bytes = readWholeFile(hostPathFor(path));
    PictureFile file;
    switch (format) {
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

}  // namespace doomtools::dmgraph
