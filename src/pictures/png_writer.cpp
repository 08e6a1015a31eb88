// PNG files written through libspng: 8-bit paletted, the palette as its 256-entry PLTE, a
// tRNS only when some pixel is a hole, and a grAb chunk of offsets right after IHDR.
//
// The rows are stored unfiltered: a filter predicts a pixel from its neighbours' values, which
// for palette indices say nothing about each other, and trying every filter row by row (what
// libspng does by default) made TITLEPIC 4% larger and took twice as long. zlib's level 4
// compresses freedoom2's TITLEPIC to 25,948 bytes (its GIF: 27,804) and made the extraction
// 5.2 ms against the GIF's 3.3; its default, level 6, saves 3% more at 7.4 ms, level 9 half a
// percent more again at three times level 6's compression time.

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/picture_files.hpp"
#include "pictures/spng_handles.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr int compressionLevel = 4;

void putBigEndian32(std::uint8_t* out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
}

void check(int result) {
    if (result != SPNG_OK) {
        throw std::logic_error(std::string("libspng refused the PNG being written: ") +
                               spng().strerror(result));
    }
}

}  // namespace

std::vector<std::uint8_t> writePng(const PalettedPicture& picture,
                                   std::optional<PictureOffsets> offsets) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.indices.size() != static_cast<std::size_t>(picture.width) * picture.height) {
        throw std::invalid_argument("writePng: the indices do not match the picture's size");
    }
    if (!withinPictureLimit(picture.width, picture.height)) {
        throw FormatError("the picture is " + pastPictureLimit(picture.width, picture.height) +
                          " for a PNG file");
    }
    SpngEncoder encoder;
    spng_ctx* ctx = encoder.get();
    check(spng().set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, compressionLevel));
    check(spng().set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE));

    spng_ihdr header{static_cast<std::uint32_t>(picture.width),
                     static_cast<std::uint32_t>(picture.height),
                     8,
                     SPNG_COLOR_TYPE_INDEXED,
                     0,
                     0,
                     SPNG_INTERLACE_NONE};
    check(spng().set_ihdr(ctx, &header));

    spng_plte palette{};
    palette.n_entries = static_cast<std::uint32_t>(picture.palette.colours.size());
    for (std::size_t i = 0; i < picture.palette.colours.size(); ++i) {
        // A viewer that ignores tRNS shows the holes in the key colour, as a PPM has them.
        const Rgb colour = i == picture.transparentIndex ? keyColour : picture.palette.colours[i];
        palette.entries[i] = {colour.red, colour.green, colour.blue, 255};
    }
    check(spng().set_plte(ctx, &palette));

    if (picture.transparentIndex) {
        // Entries past the table's end are opaque, so it stops at the transparent one.
        spng_trns transparency{};
        transparency.n_type3_entries = *picture.transparentIndex + 1u;
        for (std::uint32_t i = 0; i < transparency.n_type3_entries; ++i) {
            transparency.type3_alpha[i] = i == *picture.transparentIndex ? 0 : 255;
        }
        check(spng().set_trns(ctx, &transparency));
    }

    // libspng keeps a pointer to the chunk until the file is written.
    std::uint8_t grab[8];
    spng_unknown_chunk chunk{{'g', 'r', 'A', 'b'}, sizeof grab, grab, SPNG_AFTER_IHDR};
    if (offsets) {
        putBigEndian32(grab, offsets->left);
        putBigEndian32(grab + 4, offsets->top);
        check(spng().set_unknown_chunks(ctx, &chunk, 1));
    }

    int result = spng().encode_image(ctx, picture.indices.data(), picture.indices.size(),
                                     SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (result == SPNG_EMEM) throw std::bad_alloc();
    check(result);
    return encoder.bytes();
}

}  // namespace doomtools::dmgraph
