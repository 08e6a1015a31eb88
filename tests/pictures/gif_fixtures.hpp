#pragma once
// GIF files built with giflib for the tests, in the shapes the tool itself never writes:
// local tables, interlacing, images smaller than their screen.

#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pictures/giflib_handles.hpp"
#include "tests/pictures/giflib_writer.hpp"

namespace doomtools::dmgraph::test {

struct GifLayout {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<GifColorType> globalTable;  // empty: none
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<GifColorType> localTable;  // empty: none
    bool interlaced = false;
    std::optional<int> transparentIndex;
    bool textBeforeImage = false;       // a plain-text block between the control and the image
    std::vector<GifPixelType> indices;  // rows in display order
};

// An image filling its screen, coloured from a global table; tests change the rest.
inline GifLayout plainLayout(int width, int height, std::vector<GifColorType> globalTable,
                             std::vector<GifPixelType> indices) {
    GifLayout layout;
    layout.screenWidth = layout.width = width;
    layout.screenHeight = layout.height = height;
    layout.globalTable = std::move(globalTable);
    layout.indices = std::move(indices);
    return layout;
}

inline std::vector<std::uint8_t> buildGif(const GifLayout& layout) {
    std::optional<GifColourTable> global;
    if (!layout.globalTable.empty()) global.emplace(layout.globalTable);
    std::optional<GifColourTable> local;
    if (!layout.localTable.empty()) local.emplace(layout.localTable);

    GifEncoder encoder;
    GifFileType* gif = encoder.get();
    EGifSetGifVersion(gif, true);
    encoder.check(EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, 0,
                                    global ? global->get() : nullptr));
    if (layout.transparentIndex) {
        GraphicsControlBlock control{};
        control.TransparentColor = *layout.transparentIndex;
        GifByteType extension[4];
        auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
        encoder.check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension));
    }
    if (layout.textBeforeImage) {
        // Grid position and size, cell size, colours; then the text.
        const GifByteType grid[12] = {0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
        encoder.check(EGifPutExtensionLeader(gif, PLAINTEXT_EXT_FUNC_CODE));
        encoder.check(EGifPutExtensionBlock(gif, sizeof grid, grid));
        encoder.check(EGifPutExtensionBlock(gif, 2, "Hi"));
        encoder.check(EGifPutExtensionTrailer(gif));
    }
    encoder.check(EGifPutImageDesc(gif, layout.left, layout.top, layout.width, layout.height,
                                   layout.interlaced, local ? local->get() : nullptr));
    std::vector<int> rowOrder;
    if (layout.interlaced) {
        for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int row = first; row < layout.height; row += step) rowOrder.push_back(row);
        }
    } else {
        for (int row = 0; row < layout.height; ++row) rowOrder.push_back(row);
    }
    for (int row : rowOrder) {
        std::vector<GifPixelType> line(layout.indices.begin() + row * layout.width,
                                       layout.indices.begin() + (row + 1) * layout.width);
        encoder.check(EGifPutLine(gif, line.data(), layout.width));
    }
    return encoder.finish();
}

// The first image as giflib's own slurp decodes it, and the control block before it.
struct SlurpedGif {
    std::vector<GifColorType> globalTable;
    std::vector<GifPixelType> indices;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

inline SlurpedGif slurp(const std::vector<std::uint8_t>& file) {
    GifDecoder decoder(file);
    GifFileType* gif = decoder.get();
    decoder.check(DGifSlurp(gif));
    SlurpedGif result;
    if (gif->SColorMap != nullptr) {
        result.globalTable.assign(gif->SColorMap->Colors,
                                  gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    }
    const SavedImage& image = gif->SavedImages[0];
    result.indices.assign(image.RasterBits,
                          image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
        result.transparentIndex = control.TransparentColor;
    }
    return result;
}

}  // namespace doomtools::dmgraph::test
