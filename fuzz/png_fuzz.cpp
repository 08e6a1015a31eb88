// Arbitrary bytes as a PNG file. What must hold: the reader returns a well-formed image or
// raises FormatError and nothing else; a pixel flagged transparent holds the key colour; and
// the image written as a paletted PNG of its own colours, with the offsets read, reads back
// the same.

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "picture_checks.hpp"
#include "pictures/picture_files.hpp"
#include "pictures/rgb.hpp"
#include "pictures/spng_handles.hpp"
#include "wad/format_error.hpp"

using doomtools::dmgraph::fuzz::require;

#ifdef PICBATCH_FUZZ_SPNG
// The libspng the reader loaded must be the one built with the fuzzer's instrumentation.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    doomtools::dmgraph::spng();
    void* library = dlopen(doomtools::dmgraph::spngLibrary, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 ||
        std::string_view(map->l_name) != PICBATCH_FUZZ_SPNG) {
        std::fprintf(stderr, "png_fuzz: libspng is not %s but %s\n", PICBATCH_FUZZ_SPNG,
                     map != nullptr ? map->l_name : "missing");
        std::abort();
    }
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    doomtools::dmgraph::PictureFile png;
    try {
        png = doomtools::dmgraph::readPng(std::span(data, size));
    } catch (const doomtools::dmgraph::FormatError&) {
        return 0;
    }
    const doomtools::dmgraph::RgbImage& image = png.image;
    doomtools::dmgraph::fuzz::checkImage(image);
    bool anyTransparent = false;
    for (std::size_t i = 0; i < image.transparent.size(); ++i) {
        if (image.transparent[i]) {
            anyTransparent = true;
            require(image.pixels[i] == doomtools::dmgraph::keyColour,
                    "a transparent pixel not in the key colour");
        }
    }
    require(image.transparent.empty() || anyTransparent, "transparency flags without a hole");
    if (const std::optional<doomtools::dmgraph::PalettedPicture> paletted =
            doomtools::dmgraph::fuzz::asPalettedPicture(image)) {
        // The image and its offsets; an APNG's animation is not kept.
        const doomtools::dmgraph::PictureFile back =
            doomtools::dmgraph::readPng(doomtools::dmgraph::writePng(*paletted, png.offsets));
        require(back.image == png.image && back.offsets == png.offsets && !back.animated,
                "an image or its offsets changed on the way back");
    }
    return 0;
}
