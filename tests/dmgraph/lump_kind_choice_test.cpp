// Which kind an existing lump is taken for, and which kind a new lump becomes.

#include "dmgraph/lump_kind_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dmgraph {
namespace {

struct ExistingCase {
    std::string label;
    bool validPicture;
    bool betweenFlatMarkers;
    std::size_t size;
    std::optional<LumpKind> kind;
};

void PrintTo(const ExistingCase& c, std::ostream* out) {
    *out << c.label;
}

const ExistingCase existingCases[] = {
    {"picture", true, false, 68168, LumpKind::picture},
    {"pictureOfFlatSizeBetweenMarkers", true, true, 4096, LumpKind::picture},
    {"pictureOfRawScreenSize", true, false, 64000, LumpKind::picture},
    {"flat", false, true, 4096, LumpKind::flat},
    {"flatSizeOutsideTheMarkers", false, false, 4096, std::nullopt},
    {"otherSizeBetweenTheMarkers", false, true, 4097, std::nullopt},
    {"rawScreen", false, false, 64000, LumpKind::rawScreen},
    {"rawScreenSizeBetweenTheMarkers", false, true, 64000, LumpKind::rawScreen},
    {"notAPicture", false, false, 10752, std::nullopt},
    {"empty", false, true, 0, std::nullopt},
};

class ExistingLumpKindTest : public testing::TestWithParam<ExistingCase> {};

TEST_P(ExistingLumpKindTest, IsTakenForItsKind) {
    const ExistingCase& c = GetParam();
    EXPECT_EQ(kindOfLump(c.validPicture, c.betweenFlatMarkers, c.size), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Lumps, ExistingLumpKindTest, testing::ValuesIn(existingCases),
                         [](const testing::TestParamInfo<ExistingCase>& row) {
                             return row.param.label;
                         });

IndexedPicture pictureOf(int width, int height, int holes) {
    IndexedPicture picture{width, height, 0, 0, {}};
    picture.pixels.assign(static_cast<std::size_t>(width * height), 7);
    for (int i = 0; i < holes; ++i) picture.pixels[static_cast<std::size_t>(i) * 3] = -1;
    return picture;
}

struct NewCase {
    std::string label;
    IndexedPicture picture;
    bool wadHasFlatMarkers;
    LumpKind kind;
};

void PrintTo(const NewCase& c, std::ostream* out) {
    *out << c.label;
}

const NewCase newCases[] = {
    {"opaqueSquareWithMarkers", pictureOf(64, 64, 0), true, LumpKind::flat},
    {"opaqueSquareWithoutMarkers", pictureOf(64, 64, 0), false, LumpKind::picture},
    {"squareWithAHole", pictureOf(64, 64, 1), true, LumpKind::picture},
    {"notSquare", pictureOf(64, 65, 0), true, LumpKind::picture},
    {"screenSized", pictureOf(320, 200, 0), true, LumpKind::picture},
};

class NewLumpKindTest : public testing::TestWithParam<NewCase> {};

TEST_P(NewLumpKindTest, BecomesAFlatOnlyWhenItCanBeOne) {
    const NewCase& c = GetParam();
    EXPECT_EQ(kindOfNewLump(c.picture, c.wadHasFlatMarkers), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Pictures, NewLumpKindTest, testing::ValuesIn(newCases),
                         [](const testing::TestParamInfo<NewCase>& row) {
                             return row.param.label;
                         });

}  // namespace
}  // namespace dmgraph
