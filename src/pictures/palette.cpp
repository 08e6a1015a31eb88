#include "pictures/palette.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::size_t paletteBytes = 256 * 3;

int squaredDistance(Rgb a, Rgb b) {
    int red = a.red - b.red;
    int green = a.green - b.green;
    int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

std::size_t pixelCount(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("a picture has a negative size");
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Pictures hold few distinct colours, mostly in long runs, so remembering recent answers
// saves nearly every palette search. Direct-mapped: a collision only costs a search again,
// and the memory stays fixed whatever the picture holds.
class NearestIndexCache {
  public:
    explicit NearestIndexCache(const Palette& palette) : palette_(palette) {}

    std::uint8_t indexOf(Rgb colour) {
        std::uint32_t key = packed(colour);
        Slot& slot = slots_[(key * 2654435761u) >> (32 - slotBits)];
        if (slot.key != key) {
            slot.key = key;
            slot.index = nearestIndex(palette_, colour);
        }
        return slot.index;
    }

  private:
    static constexpr int slotBits = 12;
    // Bit 24 marks a filled slot, so no colour matches an empty one.
    static std::uint32_t packed(Rgb colour) {
        return 1u << 24 | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
               colour.blue;
    }
    struct Slot {
        std::uint32_t key = 0;
        std::uint8_t index = 0;
    };

    const Palette& palette_;
    std::array<Slot, std::size_t{1} << slotBits> slots_{};
};

}  // namespace

Palette firstPalette(std::span<const std::uint8_t> playpal) {
    if (playpal.size() < paletteBytes) {
        throw FormatError("PLAYPAL holds " + std::to_string(playpal.size()) +
                          " bytes, fewer than the 768 of one palette");
    }
    Palette palette;
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        palette.colours[i] = Rgb{playpal[3 * i], playpal[3 * i + 1], playpal[3 * i + 2]};
    }
    return palette;
}

bool holds(const Palette& palette, Rgb colour) {
    for (Rgb entry : palette.colours) {
        if (entry == colour) return true;
    }
    return false;
}

std::uint8_t nearestIndex(const Palette& palette, Rgb colour) {
    // Scanning upwards and keeping only strictly better entries gives both rules at once: an
    // exact match has distance 0 and the first one found is the lowest.
    std::size_t best = 0;
    int bestDistance = squaredDistance(palette.colours[0], colour);
    for (std::size_t i = 1; i < palette.colours.size() && bestDistance != 0; ++i) {
        int distance = squaredDistance(palette.colours[i], colour);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

IndexedPicture toIndexed(const RgbImage& image, const Palette& palette) {
    std::size_t count = pixelCount(image.width, image.height);
    if (image.pixels.size() != count ||
        (!image.transparent.empty() && image.transparent.size() != count)) {
        throw std::invalid_argument("an image's pixels do not match its size");
    }
    IndexedPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(count);
    NearestIndexCache cache(palette);
    for (std::size_t i = 0; i < count; ++i) {
        bool hole = !image.transparent.empty() && image.transparent[i];
        picture.pixels[i] = hole ? transparentPixel : cache.indexOf(image.pixels[i]);
    }
    return picture;
}

void keepTwinIndices(IndexedPicture& fresh, const IndexedPicture& previous,
                     const Palette& palette) {
    if (fresh.width != previous.width || fresh.height != previous.height ||
        fresh.pixels.size() != previous.pixels.size()) {
        return;
    }
    auto isIndex = [](std::int16_t pixel) { return pixel >= 0 && pixel < 256; };
    for (std::size_t i = 0; i < fresh.pixels.size(); ++i) {
        const std::int16_t now = fresh.pixels[i];
        const std::int16_t before = previous.pixels[i];
        if (!isIndex(now) || !isIndex(before)) continue;
        if (palette.colours[static_cast<std::size_t>(now)] ==
            palette.colours[static_cast<std::size_t>(before)]) {
            fresh.pixels[i] = before;
        }
    }
}

RgbImage toRgb(const IndexedPicture& picture, const Palette& palette, Rgb hole) {
    std::size_t count = pixelCount(picture.width, picture.height);
    if (picture.pixels.size() != count) {
        throw std::invalid_argument("a picture's pixels do not match its size");
    }
    bool flagHoles = hole == keyColour;
    RgbImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels.resize(count);
    if (flagHoles) image.transparent.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t index = picture.pixels[i];
        if (index == transparentPixel) {
            image.pixels[i] = hole;
            if (flagHoles) image.transparent[i] = true;
        } else if (index >= 0 && index < 256) {
            image.pixels[i] = palette.colours[static_cast<std::size_t>(index)];
        } else {
            throw std::invalid_argument("a picture's pixel is neither an index nor a hole");
        }
    }
    return image;
}

}  // namespace doomtools::dmgraph
