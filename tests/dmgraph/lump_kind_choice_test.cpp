// Which kind an existing lump is taken for.

#include "dmgraph/lump_kind_choice.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace doomtools::dmgraph {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A valid 1 x 1 picture lump, padded with zeros to `size`: the bytes past its posts are never
// read, so it stays a valid picture at any size.
Bytes pictureLumpOfSize(std::size_t size) {
    Bytes lump = encodePicture(IndexedPicture{1, 1, 0, 0, {5}});
    lump.resize(size, 0);
    return lump;
}

// 200 in every byte: its header reads as a negative width, so never a picture.
Bytes rawBytes(std::size_t size) {
    return Bytes(size, 200);
}

// A header claiming 8192 x 8192, whose one column every pointer shares.
Bytes oversizedPictureLump() {
    const std::size_t width = 8192;
    Bytes lump{0x00, 0x20, 0x00, 0x20, 0, 0, 0, 0};
    const auto column = static_cast<std::uint32_t>(8 + 4 * width);
    for (std::size_t x = 0; x < width; ++x) {
        for (int i = 0; i < 4; ++i) lump.push_back(static_cast<std::uint8_t>(column >> (8 * i)));
    }
    lump.push_back(0xFF);
    return lump;
}

struct ExistingCase {
    std::string label;
    Bytes data;
    bool betweenFlatMarkers;
    std::optional<LumpKind> kind;
    std::string whyNone;  // the start of whyNoKind's answer when there is no kind
};

void PrintTo(const ExistingCase& c, std::ostream* out) {
    *out << c.label;
}

const ExistingCase existingCases[] = {
    {"picture", pictureLumpOfSize(18), false, LumpKind::picture, ""},
    {"pictureShapedFlatBetweenMarkers", pictureLumpOfSize(4096), true, LumpKind::flat, ""},
    {"pictureOfFlatSizeOutsideTheMarkers", pictureLumpOfSize(4096), false, LumpKind::picture, ""},
    {"pictureOfRawScreenSize", pictureLumpOfSize(64000), false, LumpKind::picture, ""},
    {"pictureBetweenTheMarkers", pictureLumpOfSize(18), true, std::nullopt,
     "lies between the flat markers but holds 18 bytes, not the 4096 of a flat"},
    {"flat", rawBytes(4096), true, LumpKind::flat, ""},
    {"flatSizeOutsideTheMarkers", rawBytes(4096), false, std::nullopt,
     "is not a picture, a flat or a raw screen (as a picture: the picture's width, "},
    {"otherSizeBetweenTheMarkers", rawBytes(4097), true, std::nullopt,
     "lies between the flat markers but holds 4097 bytes, not the 4096 of a flat"},
    {"rawScreen", rawBytes(64000), false, LumpKind::rawScreen, ""},
    {"rawScreenSizeBetweenTheMarkers", rawBytes(64000), true, std::nullopt,
     "lies between the flat markers but holds 64000 bytes"},
    {"notAPicture", rawBytes(10752), false, std::nullopt,
     "is not a picture, a flat or a raw screen (as a picture: "},
    {"pictureLargerThanTheLimit", oversizedPictureLump(), false, std::nullopt,
     "is not a picture, a flat or a raw screen (as a picture: the picture is too large: 8192 x "
     "8192 pixels"},
    {"empty", Bytes{}, true, std::nullopt,
     "lies between the flat markers but holds 0 bytes, not the 4096 of a flat"},
};

class ExistingLumpKindTest : public testing::TestWithParam<ExistingCase> {};

TEST_P(ExistingLumpKindTest, IsTakenForItsKindOrSaysWhyNot) {
    const ExistingCase& c = GetParam();
    EXPECT_EQ(kindOfLump(c.data, c.betweenFlatMarkers), c.kind);
    if (!c.kind) {
        std::string why = whyNoKind(c.data, c.betweenFlatMarkers);
        EXPECT_TRUE(why.starts_with(c.whyNone)) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Lumps, ExistingLumpKindTest, testing::ValuesIn(existingCases),
                         [](const testing::TestParamInfo<ExistingCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace doomtools::dmgraph
