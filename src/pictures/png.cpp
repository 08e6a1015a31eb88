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

#include "pictures/picture_files.hpp"
#include "pictures/spng_handles.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::uint8_t grabType[4] = {'g', 'r', 'A', 'b'};
constexpr std::size_t grabLength = 8;

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t headerType[4] = {'I', 'H', 'D', 'R'};
constexpr std::uint8_t paletteType[4] = {'P', 'L', 'T', 'E'};
constexpr std::uint8_t imageDataType[4] = {'I', 'D', 'A', 'T'};
constexpr std::uint8_t transparencyType[4] = {'t', 'R', 'N', 'S'};
constexpr std::uint8_t animationType[4] = {'a', 'c', 'T', 'L'};
constexpr std::uint8_t endType[4] = {'I', 'E', 'N', 'D'};
// IEND holds no data, so its CRC, that of its type alone, is always this.
constexpr std::uint32_t endCrc = 0xAE426082;
// libspng keeps at most this many chunks besides the image's (its SPNG_MAX_CHUNK_COUNT) and
// refuses the file past them; counted here, the refusal can say what is wrong.
constexpr std::size_t mostChunks = 1000;

std::uint32_t bigEndianU32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::int32_t bigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(bigEndianU32(bytes));
}

bool isType(const std::uint8_t* type, const std::uint8_t (&wanted)[4]) {
    return std::equal(std::begin(wanted), std::end(wanted), type);
}

// What the chunks hold beyond what libspng tells, and whether the file ends whole.
struct ChunkWalk {
    // The grAb chunk's; one after the image data is not one that ports read.
    std::optional<PictureOffsets> offsets;
    // libspng drops a tRNS that does not fit the image (more entries than the palette, a
    // colour of the wrong length) as if there were none, which would make every hole opaque.
    bool transparency = false;
    bool animated = false;  // an acTL chunk: an APNG, whose default image is the IDAT one
    // An IEND chunk with its CRC: libspng stops reading at IEND's type, so a file cut inside
    // its CRC would pass.
    bool wholeEnd = false;
};

[[noreturn]] void misplaced(const std::string& problem) {
    throw FormatError("the PNG file is damaged: " + problem);
}

// The chunks are walked here rather than asked of libspng, whose list of unknown chunks
// (0.7.3) holds only the first one whole: a grAb after any other private chunk came back
// empty. libspng does not hold the file to the order the PNG format gives the critical chunks
// and tRNS either: a tRNS after the image data is ignored (every hole opaque), and a second
// PLTE or tRNS, or one an image of its colour type may not have, is taken without a word; so
// the order is checked here, before libspng reads anything. The walk stops at a chunk that
// runs past the end of the file, which libspng then tells as truncated.
ChunkWalk walkChunks(std::span<const std::uint8_t> file) {
    ChunkWalk found;
    std::optional<PictureOffsets>& offsets = found.offsets;
    constexpr std::size_t chunkFrame = 12;  // length, type and CRC
    std::optional<unsigned> colourType;
    bool palette = false;
    bool imageData = false;
    bool afterImageData = false;  // a chunk other than IDAT has followed one
    std::size_t count = 0;
    std::size_t at = sizeof signature;
    while (file.size() - at >= chunkFrame) {
        const std::uint32_t length = bigEndianU32(file.data() + at);
        const std::uint8_t* type = file.data() + at + 4;
        if (length > file.size() - at - chunkFrame) break;
        const std::uint8_t* data = type + 4;
        if (isType(type, imageDataType)) {
            if (afterImageData) misplaced("its image data chunks are not consecutive");
            imageData = true;
        } else {
            afterImageData = imageData;
            if (++count > mostChunks) {
                throw FormatError("the PNG file holds more than " + std::to_string(mostChunks) +
                                  " chunks besides its image data, more than a picture file "
                                  "needs");
            }
        }
        if (isType(type, headerType) && length >= 10) colourType = data[9];
        const bool grey = colourType == SPNG_COLOR_TYPE_GRAYSCALE ||
                          colourType == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
        const bool alpha = colourType == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                           colourType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        if (isType(type, paletteType)) {
            if (palette) misplaced("it holds two PLTE chunks");
            if (imageData) misplaced("its PLTE chunk comes after its image data");
            if (found.transparency) misplaced("its tRNS chunk comes before its PLTE chunk");
            if (grey) misplaced("it holds a PLTE chunk, which a grey image may not");
            palette = true;
        } else if (isType(type, transparencyType)) {
            if (found.transparency) misplaced("it holds two tRNS chunks");
            if (imageData) misplaced("its tRNS chunk comes after its image data");
            if (alpha) {
                misplaced("it holds a tRNS chunk, which an image with an alpha channel may not");
            }
            found.transparency = true;
        } else if (isType(type, grabType) && !imageData) {
            if (offsets) throw FormatError("the PNG file holds two grAb chunks of offsets");
            if (length != grabLength) {
                throw FormatError("the PNG file's grAb chunk holds " + std::to_string(length) +
                                  " bytes, not the 8 of two offsets");
            }
            offsets = PictureOffsets{bigEndian32(data), bigEndian32(data + 4)};
        } else if (isType(type, animationType)) {
            found.animated = true;
        } else if (isType(type, endType)) {
            found.wholeEnd = bigEndianU32(data + length) == endCrc;
            break;
        }
        at += chunkFrame + length;
    }
    return found;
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
    SpngDecoder::check(spng().get_plte(decoder.get(), &palette));
    spng_trns transparency{};
    int trnsResult = spng().get_trns(decoder.get(), &transparency);
    if (trnsResult != SPNG_ECHUNKAVAIL) SpngDecoder::check(trnsResult);
    const std::uint32_t alphaCount = trnsResult == SPNG_OK ? transparency.n_type3_entries : 0;

    std::size_t size = 0;
    SpngDecoder::check(spng().decoded_image_size(decoder.get(), SPNG_FMT_PNG, &size));
    std::vector<std::uint8_t> packed(size);
    SpngDecoder::check(spng().decode_image(decoder.get(), packed.data(), size, SPNG_FMT_PNG, 0));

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
    SpngDecoder::check(spng().decoded_image_size(decoder.get(), format, &size));
    std::vector<Sample> samples(size / sizeof(Sample));
    SpngDecoder::check(
        spng().decode_image(decoder.get(), samples.data(), size, format, SPNG_DECODE_TRNS));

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

PictureFile readPng(std::span<const std::uint8_t> file) {
    // A file of another format, or a few bytes, is told as what it is rather than as a PNG
    // cut short.
    if (file.size() < sizeof signature ||
        !std::equal(std::begin(signature), std::end(signature), file.begin())) {
        throw FormatError("not a PNG file: it does not begin with the PNG signature");
    }
    SpngDecoder decoder(file);
    spng_ihdr header{};
    SpngDecoder::check(spng().get_ihdr(decoder.get(), &header));
    if (!withinPictureLimit(header.width, header.height)) {
        throw FormatError("the PNG image is " + pastPictureLimit(header.width, header.height));
    }
    const ChunkWalk chunks = walkChunks(file);
    SpngDecoder::check(spng().decode_chunks(decoder.get()));
    spng_trns transparency{};
    if (chunks.transparency && spng().get_trns(decoder.get(), &transparency) == SPNG_ECHUNKAVAIL) {
        throw FormatError(
            "the PNG file's tRNS chunk does not fit its image, so its holes cannot be told");
    }
    PictureFile result;
    result.offsets = chunks.offsets;
    result.animated = chunks.animated;
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
        result.image = palettedImage(decoder, header);
    } else if (header.bit_depth == 16) {
        result.image = directImage<std::uint16_t>(decoder, header, SPNG_FMT_RGBA16);
    } else {
        result.image = directImage<std::uint8_t>(decoder, header, SPNG_FMT_RGBA8);
    }
    decoder.finish();
    if (!chunks.wholeEnd) {
        throw FormatError("the PNG file is truncated: it ends before the end of its IEND chunk");
    }
    return result;
}

}  // namespace doomtools::dmgraph
