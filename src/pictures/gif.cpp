// GIF files read through giflib (gif_writer.cpp writes them).
//
// Reading takes the file record by record up to its first image instead of slurping it:
// DGifSlurp decodes every image of a file, and each may claim up to 65535 x 65535 pixels, so
// a small damaged file could make it allocate gigabytes before the first image can be looked
// at. Here the first image's size is checked before a pixel is decoded, and nothing after
// that image is read. Interlaced rows are put back in display order, as the slurp does. The
// picture is the image's own rectangle: where it sits on the logical screen and how large
// that screen is are ignored, since a WAD picture has nothing to hold them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/giflib_handles.hpp"
#include "pictures/picture_files.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

struct InterlacePass {
    int firstRow;
    int rowStep;
};
constexpr InterlacePass interlacePasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// A Graphic Control Extension governs the next image or plain-text block only.
std::optional<int> transparentIndexOf(GifDecoder& decoder, std::optional<int> sofar) {
    int code = 0;
    GifByteType* block = nullptr;
    decoder.check(DGifGetExtension(decoder.get(), &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE) {
        GraphicsControlBlock control{};
        if (block == nullptr || DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK) {
            throw FormatError("the GIF file's graphic control extension is damaged");
        }
        sofar = control.TransparentColor;
        if (*sofar == NO_TRANSPARENT_COLOR) sofar.reset();
    } else if (code == PLAINTEXT_EXT_FUNC_CODE) {
        sofar.reset();
    }
    while (block != nullptr) decoder.check(DGifGetExtensionNext(decoder.get(), &block));
    return sofar;
}

// Reads up to the first image's descriptor; the transparent index its control names.
std::optional<int> findFirstImage(GifDecoder& decoder) {
    std::optional<int> transparentIndex;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        decoder.check(DGifGetRecordType(decoder.get(), &record));
        switch (record) {
            case IMAGE_DESC_RECORD_TYPE:
                decoder.check(DGifGetImageDesc(decoder.get()));
                return transparentIndex;
            case EXTENSION_RECORD_TYPE:
                transparentIndex = transparentIndexOf(decoder, transparentIndex);
                break;
            case TERMINATE_RECORD_TYPE:
                throw FormatError("the GIF file holds no image");
            default:
                throw FormatError("the GIF file holds a block of no known kind");
        }
    }
}

std::vector<GifPixelType> readIndices(GifDecoder& decoder, int width, int height, bool interlaced) {
    std::vector<GifPixelType> indices(static_cast<std::size_t>(width) * height);
    if (!interlaced) {
        decoder.check(DGifGetLine(decoder.get(), indices.data(), width * height));
        return indices;
    }
    for (InterlacePass pass : interlacePasses) {
        for (int row = pass.firstRow; row < height; row += pass.rowStep) {
            GifPixelType* start = indices.data() + static_cast<std::size_t>(row) * width;
            decoder.check(DGifGetLine(decoder.get(), start, width));
        }
    }
    return indices;
}

}  // namespace

RgbImage readGif(std::span<const std::uint8_t> file) {
    GifDecoder decoder(file);
    std::optional<int> transparentIndex = findFirstImage(decoder);
    const GifImageDesc& image = decoder.get()->Image;
    if (image.Width <= 0 || image.Height <= 0) {
        throw FormatError("the GIF file's image is empty (" + std::to_string(image.Width) + " x " +
                          std::to_string(image.Height) + " pixels)");
    }
    if (!withinPictureLimit(image.Width, image.Height)) {
        throw FormatError("the GIF image is " + pastPictureLimit(image.Width, image.Height));
    }
    const ColorMapObject* table =
        image.ColorMap != nullptr ? image.ColorMap : decoder.get()->SColorMap;
    if (table == nullptr) throw FormatError("the GIF file has no colour table");

    std::vector<GifPixelType> indices =
        readIndices(decoder, image.Width, image.Height, image.Interlace);
    RgbImage result;
    result.width = image.Width;
    result.height = image.Height;
    result.pixels.resize(indices.size());
    if (transparentIndex) result.transparent.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        int index = indices[i];
        if (index == transparentIndex) {
            result.transparent[i] = true;
            result.pixels[i] = keyColour;
        } else if (index >= table->ColorCount) {
            throw FormatError("the GIF image uses colour " + std::to_string(index) +
                              ", past the end of its table of " +
                              std::to_string(table->ColorCount));
        } else {
            const GifColorType& colour = table->Colors[index];
            result.pixels[i] = {colour.Red, colour.Green, colour.Blue};
        }
    }
    return result;
}

}  // namespace doomtools::dmgraph
