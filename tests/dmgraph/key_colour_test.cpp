// Holes in a picture file: exactly the key colour, and whatever the file itself flagged.

#include "dmgraph/read_image.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace doomtools::dmgraph {
namespace {

TEST(KeyColour, OnlyTheExactKeyColourBecomesAHole) {
    RgbImage image{4, 1, {keyColour, {0, 255, 254}, {1, 255, 255}, black}, {}};
    markKeyColourTransparent(image);
    EXPECT_EQ(image.transparent, (std::vector<bool>{true, false, false, false}));
}

TEST(KeyColour, FlagsTheFileSetAreKept) {
    RgbImage image{3, 1, {black, keyColour, {9, 9, 9}}, {true, false, false}};
    markKeyColourTransparent(image);
    EXPECT_EQ(image.transparent, (std::vector<bool>{true, true, false}));
}

}  // namespace
}  // namespace doomtools::dmgraph
