// Arbitrary bytes as a picture lump. What must hold: the check and the decoder agree (a lump
// the check passes decodes, any other raises FormatError and nothing else); a decoded picture
// is well formed; and encoding it again gives a lump that decodes to the same picture.

#include <cstdint>
#include <span>

#include "picture_checks.hpp"
#include "pictures/lump_codecs.hpp"
#include "wad/format_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using doomtools::dmgraph::fuzz::require;
    const std::span<const std::uint8_t> lump(data, size);
    const bool valid = doomtools::dmgraph::isPictureLump(lump);
    doomtools::dmgraph::IndexedPicture picture;
    try {
        picture = doomtools::dmgraph::decodePicture(lump);
    } catch (const doomtools::dmgraph::FormatError&) {
        require(!valid, "a lump the check passed did not decode");
        return 0;
    }
    require(valid, "a lump the check refused decoded");
    doomtools::dmgraph::fuzz::checkPicture(picture);
    const std::vector<std::uint8_t> again = doomtools::dmgraph::encodePicture(picture);
    require(doomtools::dmgraph::isPictureLump(again), "an encoded picture fails the check");
    require(doomtools::dmgraph::decodePicture(again) == picture,
            "a picture changed on its way back");
    return 0;
}
