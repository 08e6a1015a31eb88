// Arbitrary bytes as a GIF file. What must hold: the reader returns a well-formed image or
// raises FormatError and nothing else; a pixel flagged transparent holds the key colour; and
// the image written as a GIF again, its colours as the table, reads back the same.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <tuple>

#include "picture_checks.hpp"
#include "pictures/format_error.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/rgb.hpp"

namespace {

using dmgraph::fuzz::require;

bool isFlagged(const dmgraph::RgbImage& image, std::size_t pixel) {
    return !image.transparent.empty() && image.transparent[pixel];
}

// The image as a GIF of its own colours, the transparent pixels at the entry after them;
// none when that takes more than one table or an opaque pixel has the key colour, which
// the transparent entry would then swallow.
std::optional<dmgraph::GifPicture> asGifPicture(const dmgraph::RgbImage& image) {
    auto key = [](dmgraph::Rgb colour) {
        return std::make_tuple(colour.red, colour.green, colour.blue);
    };
    std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>, std::uint8_t> entries;
    dmgraph::GifPicture picture{image.width, image.height, {}, {}, std::nullopt};
    const std::size_t tableSize = image.transparent.empty() ? 256 : 255;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (isFlagged(image, i)) continue;
        const dmgraph::Rgb colour = image.pixels[i];
        if (!image.transparent.empty() && colour == dmgraph::keyColour) return std::nullopt;
        if (entries.contains(key(colour))) continue;
        if (entries.size() == tableSize) return std::nullopt;
        const auto index = static_cast<std::uint8_t>(entries.size());
        entries.emplace(key(colour), index);
        picture.palette.colours[index] = colour;
    }
    if (!image.transparent.empty())
        picture.transparentIndex = static_cast<std::uint8_t>(entries.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        picture.indices.push_back(isFlagged(image, i) ? *picture.transparentIndex
                                                      : entries.at(key(image.pixels[i])));
    }
    return picture;
}

}  // namespace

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
            require(image.pixels[i] == dmgraph::keyColour,
                    "a transparent pixel not in the key colour");
        }
    }
    if (const std::optional<dmgraph::GifPicture> picture = asGifPicture(image)) {
        require(dmgraph::readGif(dmgraph::writeGif(*picture)) == image,
                "an image changed on its way back");
    }
    return 0;
}
