#include "dmgraph/key_colour.hpp"

namespace doomtools::dmgraph {

void markKeyColourTransparent(RgbImage& image) {
    image.transparent.resize(image.pixels.size(), false);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] == keyColour) image.transparent[i] = true;
    }
}

}  // namespace doomtools::dmgraph
