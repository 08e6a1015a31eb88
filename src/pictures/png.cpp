// PNG files read through libspng (png_writer.cpp writes them).
//
// Every colour type and bit depth is taken. A paletted image is decoded to its indices and
// looked up here, because libspng draws an index past the palette as opaque black where the
// GIF reader refuses it. Other images are decoded to 8-bit RGBA, or to 16-bit RGBA when the
// file holds 16 bits, so that a 16-bit alpha just short of opaque is seen for what it is and
// colours are rounded to 8 bits as the PPM reader rounds them.
//
// A picture lump has holes but no partial transparency: alpha 0 (or a tRNS entry or colour of
// alpha 0) is a hole, the largest alpha is opaque, and anything between is refused rather than
// blended into some background.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/format_error.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/spng_handles.hpp"

namespace dmgraph {
namespace {

constexpr std::uint8_t grabType[4] = {'g', 'r', 'A', 'b'};
constexpr std::size_t grabLength = 8;

std::int32_t bigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                                     std::uint32_t{bytes[2]} << 8 | bytes[3]);
}

bool isGrab(const spng_unknown_chunk& chunk) {
    return std::equal(std::begin(grabType), std::end(grabType), chunk.type);
}

// The offsets of the grAb chunk before the image data. Only the chunks up to the first IDAT
// have been read when this is called: a grAb after the image is not one that ports read.
std::optional<PictureOffsets> grabOffsets(const SpngDecoder& decoder) {
    std::uint32_t count = 0;
    int result = spng_get_unknown_chunks(decoder.get(), nullptr, &count);
    if (result == SPNG_ECHUNKAVAIL || count == 0) return std::nullopt;
    SpngDecoder::check(result);
    std::vector<spng_unknown_chunk> chunks(count);
    SpngDecoder::check(spng_get_unknown_chunks(decoder.get(), chunks.data(), &count));
    std::optional<PictureOffsets> offsets;
    for (const spng_unknown_chunk& chunk : chunks) {
        if (!isGrab(chunk)) continue;
        if (offsets) throw FormatError("the PNG file holds two grAb chunks of offsets");
        if (chunk.length != grabLength || chunk.data == nullptr) {
            throw FormatError("the PNG file's grAb chunk holds " + std::to_string(chunk.length) +
                              " bytes, not the 8 of two offsets");
        }
        const auto* data = static_cast<const std::uint8_t*>(chunk.data);
        offsets = PictureOffsets{bigEndian32(data), bigEndian32(data + 4)};
    }
    return offsets;
}

// Flags a pixel by its alpha, where `opaque` is the largest alpha of the file's depth.
class AlphaRule {
  public:
    explicit AlphaRule(RgbImage& image) : image_(image) {}

    // Whether the pixel at `index` is a hole; FormatError when it is partly transparent.
    bool isHole(std::size_t index, unsigned alpha, unsigned opaque) {
        if (alpha == opaque) return false;
        if (alpha != 0) {
            const std::size_t width = static_cast<std::size_t>(image_.width);
            throw FormatError("the PNG image's pixel at " + std::to_string(index % width) + ", " +
                              std::to_string(index / width) + " is partly transparent (alpha " +
                              std::to_string(alpha) + " of " + std::to_string(opaque) +
                              "); a picture holds only opaque pixels and holes");
        }
        if (image_.transparent.empty()) image_.transparent.resize(image_.pixels.size());
        image_.transparent[index] = true;
        image_.pixels[index] = keyColour;
        return true;
    }

  private:
    RgbImage& image_;
};

RgbImage emptyImage(const spng_ihdr& header) {
    RgbImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.pixels.resize(static_cast<std::size_t>(header.width) * header.height);
    return image;
}

// Indices packed as the file holds them, 1 to 8 bits each, every row starting on a byte.
RgbImage palettedImage(SpngDecoder& decoder, const spng_ihdr& header) {
    spng_plte palette{};
    SpngDecoder::check(spng_get_plte(decoder.get(), &palette));
    spng_trns transparency{};
    int trnsResult = spng_get_trns(decoder.get(), &transparency);
    if (trnsResult != SPNG_ECHUNKAVAIL) SpngDecoder::check(trnsResult);
    const std::uint32_t alphaCount = trnsResult == SPNG_OK ? transparency.n_type3_entries : 0;

    std::size_t size = 0;
    SpngDecoder::check(spng_decoded_image_size(decoder.get(), SPNG_FMT_PNG, &size));
    std::vector<std::uint8_t> packed(size);
    SpngDecoder::check(spng_decode_image(decoder.get(), packed.data(), size, SPNG_FMT_PNG, 0));

    RgbImage image = emptyImage(header);
    AlphaRule alpha(image);
    const unsigned depth = header.bit_depth;
    const unsigned mask = (1u << depth) - 1;
    const std::size_t rowBytes = size / header.height;
    std::size_t pixel = 0;
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const std::uint8_t* row = packed.data() + y * rowBytes;
        for (std::uint32_t x = 0; x < header.width; ++x, ++pixel) {
            const std::size_t bit = static_cast<std::size_t>(x) * depth;
            const unsigned index = (row[bit / 8] >> (8 - depth - bit % 8)) & mask;
            if (index >= palette.n_entries) {
                throw FormatError("the PNG image uses colour " + std::to_string(index) +
                                  ", past the end of its palette of " +
                                  std::to_string(palette.n_entries));
            }
            if (alpha.isHole(pixel, index < alphaCount ? transparency.type3_alpha[index] : 255,
                             255)) {
                continue;
            }
            const spng_plte_entry& colour = palette.entries[index];
            image.pixels[pixel] = {colour.red, colour.green, colour.blue};
        }
    }
    return image;
}

// Grey or RGB, with or without alpha, through libspng's conversion to RGBA with the tRNS
// colour made alpha 0.
template <typename Sample>
RgbImage directImage(SpngDecoder& decoder, const spng_ihdr& header, int format) {
    std::size_t size = 0;
    SpngDecoder::check(spng_decoded_image_size(decoder.get(), format, &size));
    std::vector<Sample> samples(size / sizeof(Sample));
    SpngDecoder::check(
        spng_decode_image(decoder.get(), samples.data(), size, format, SPNG_DECODE_TRNS));

    constexpr unsigned opaque = (1u << (8 * sizeof(Sample))) - 1;
    auto to8 = [](Sample value) {
        return static_cast<std::uint8_t>((value * 255u + opaque / 2) / opaque);
    };
    RgbImage image = emptyImage(header);
    AlphaRule alpha(image);
    for (std::size_t pixel = 0; pixel < image.pixels.size(); ++pixel) {
        const Sample* rgba = samples.data() + pixel * 4;
        if (alpha.isHole(pixel, rgba[3], opaque)) continue;
        image.pixels[pixel] = {to8(rgba[0]), to8(rgba[1]), to8(rgba[2])};
    }
    return image;
}

}  // namespace

PngImage readPng(std::span<const std::uint8_t> file) {
    SpngDecoder decoder(file);
    spng_ihdr header{};
    SpngDecoder::check(spng_get_ihdr(decoder.get(), &header));
    if (!withinPictureLimit(header.width, header.height)) {
        throw FormatError("the PNG image is " + pastPictureLimit(header.width, header.height));
    }
    PngImage result;
    result.offsets = grabOffsets(decoder);
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
        result.image = palettedImage(decoder, header);
    } else if (header.bit_depth == 16) {
        result.image = directImage<std::uint16_t>(decoder, header, SPNG_FMT_RGBA16);
    } else {
        result.image = directImage<std::uint8_t>(decoder, header, SPNG_FMT_RGBA8);
    }
    decoder.finish();
    return result;
}

}  // namespace dmgraph
