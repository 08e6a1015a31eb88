// The picture format: what the encoder writes, and what the decoder reads from lumps laid out
// as other tools lay them out.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "tests/pictures/picture_fixtures.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using test::handMadeLump;
using test::pictureFromRows;
using test::pictureFromRuns;

// An encoder and a decoder that share a mistake still agree with each other, so these cases tie
// both to fixed bytes: encoding the picture must give exactly this lump, and decoding the lump
// must give the picture back.
struct ExactCase {
    const char* name;
    IndexedPicture picture;
    std::vector<std::uint8_t> lump;
};

TEST(PictureLumpTest, EncodesTheCompactFormByteForByte) {
    // In the first lump, 8 header bytes and 3 column pointers of 4 bytes put the data at 20. A
    // post is start row, length, a padding byte, the pixels and a second padding byte; the padding
    // repeats the pixel next to it. Column 0 has posts of 6 and 5 bytes and its end byte, 12 in
    // all, so column 1 starts at 32 and, after a lone 0xFF, column 2 at 33. 0xFF ends a column
    // only where a start byte is due, so colour 255 can stand inside a post.
    const ExactCase cases[] = {
        {"holes, two posts, an empty column, negative offset",
         pictureFromRows({"\5.\377",  //
                          "\6.\11", "..\11", "\7.\11"},
                         1, -2),
         {3,    0, 4,    0,    1,  0, 0xFE, 0xFF,                // 3 x 4, offsets 1, -2
          20,   0, 0,    0,    32, 0, 0,    0,    33,  0, 0, 0,  // the columns follow one another
          0,    2, 5,    5,    6,  6, 3,    1,    7,   7, 7, 0xFF,  // rows 0-1, row 3
          0xFF,                                                     // nothing drawn
          0,    4, 0xFF, 0xFF, 9,  9, 9,    9,    0xFF}},           // rows 0-3: 255 is a pixel here
        {"one pixel at the foot of 600 rows: two empty posts bridge to it",
         pictureFromRuns(600, {{{599, 1}}}),
         {1,   0, 0x58, 2,    0,    0, 0, 0,  //
          12,  0, 0,    0,                    //
          254, 0, 0,    0,                    // row 254
          254, 0, 0,    0,                    // 254 rows on: row 508
          91,  1, 0x61, 0x61, 0x61,           // 91 rows on: row 599
          0xFF}},
    };
    for (const ExactCase& c : cases) {
        EXPECT_EQ(encodePicture(c.picture), c.lump) << c.name;
        EXPECT_EQ(decodePicture(c.lump), c.picture) << c.name;
    }
}

struct RoundTripCase {
    const char* name;
    IndexedPicture picture;
    std::size_t lumpSize;  // worked out by hand from the compact form
};

// Each size is 8, plus 5 per column (pointer and end byte), plus 4 and the pixel count per post.
// The fully transparent 5 x 3 picture gives 8 + 5 * 5 = 33.
std::vector<RoundTripCase> roundTripCases() {
    // Column 1 jumps from row 254 to the foot. At 255 rows both its runs are row 254 and give one
    // post; at 256 they touch and become one post of 2 pixels; at 1200 the foot is 945 rows on,
    // which takes three empty posts of 254 rows each and a last step of 183.
    auto fullAndFoot = [](int height) {
        return pictureFromRuns(height, {{{0, height}}, {{254, 1}, {height - 1, 1}}});
    };
    IndexedPicture offsets = pictureFromRows({"ab", ".c"}, -138, -104);
    IndexedPicture extremes = pictureFromRows({"a"}, -32768, 32767);
    // In the 400-row case row 300 needs no empty post: start 100 is not above the previous row
    // 200, so it counts from there. In the 801-row case row 800 is 500 past row 300, so an empty
    // post at 554 comes between.
    return {
        {"several posts per column, holes and an empty column",
         pictureFromRows({"ab.c",  //
                          "....", "d..e", "f..e", ".g..", "h..."}),
         65},
        {"fully transparent", pictureFromRows({".....", ".....", "....."}), 33},
        {"runs of 300 and 129 rows cut at 128",
         pictureFromRuns(300, {{{0, 300}}, {{10, 129}, {140, 160}}}), 635},
        {"600 rows with gaps longer than 254",
         pictureFromRuns(600,
                         {{{0, 10}, {400, 10}, {599, 1}}, {{599, 1}}, {{100, 21}, {500, 100}}}),
         206},
        {"a long gap past row 254 bridged 254 rows on from the previous post",
         pictureFromRuns(801, {{{300, 1}, {800, 1}}}), 31},
        {"past row 254 reached from the previous post",
         pictureFromRuns(400, {{{200, 1}, {300, 1}}}), 23},
        // Column 0 opaque throughout; column 1 with pixels at row 254 and the last row.
        {"255 rows", fullAndFoot(255), 286},
        {"256 rows", fullAndFoot(256), 288},
        {"508 rows", fullAndFoot(508), 552},
        {"1200 rows", fullAndFoot(1200), 1280},
        {"sprite offsets", offsets, 8 + 8 + 6 + 7},
        {"the offsets' limits", extremes, 8 + 4 + 6},
    };
}

TEST(PictureLumpTest, RoundTripsThroughACompactValidLump) {
    for (const RoundTripCase& c : roundTripCases()) {
        std::vector<std::uint8_t> lump = encodePicture(c.picture);
        EXPECT_TRUE(isPictureLump(lump)) << c.name;
        // The round trip would also pass with needless posts in the lump; the exact size rules
        // them out.
        EXPECT_EQ(lump.size(), c.lumpSize) << c.name;
        EXPECT_EQ(decodePicture(lump), c.picture) << c.name;
    }
}

// Pictures of many heights around the limits of a post and of the start byte, with random
// holes of every density, decode to themselves.
TEST(PictureLumpTest, RandomPicturesRoundTrip) {
    // A fixed seed, so that a failing picture comes up again on the next run.
    std::mt19937 random(7);
    for (int height : {1, 2, 127, 128, 129, 253, 254, 255, 256, 257, 300, 509, 700, 1500}) {
        // At 0 the test below never picks a hole and the columns are solid; at 99 about one pixel
        // in a hundred is drawn, which makes long gaps in the tall pictures.
        for (int holeChance : {0, 1, 10, 50, 90, 99}) {
            IndexedPicture picture{5, height, 3, -7, {}};
            std::uniform_int_distribution<int> percent(0, 99);
            std::uniform_int_distribution<int> index(0, 255);
            for (int i = 0; i < picture.width * height; ++i) {
                picture.pixels.push_back(percent(random) < holeChance
                                             ? transparentPixel
                                             : static_cast<std::int16_t>(index(random)));
            }
            std::vector<std::uint8_t> lump = encodePicture(picture);
            ASSERT_TRUE(isPictureLump(lump)) << height << " rows, " << holeChance << "% holes";
            ASSERT_EQ(decodePicture(lump), picture) << height << " rows, " << holeChance << "%";
        }
    }
}

TEST(PictureLumpTest, RefusesPicturesTheFormatCannotHold) {
    // Each refused picture below breaks a limit by the smallest step or is empty, and its pixel
    // count matches its size, so a mismatch there cannot be the cause of the refusal.
    const IndexedPicture fits{8192, 1, 0, 0, std::vector<std::int16_t>(8192, 4)};
    EXPECT_TRUE(isPictureLump(encodePicture(fits)));
    const IndexedPicture tooWide{8193, 1, 0, 0, std::vector<std::int16_t>(8193, 4)};
    const IndexedPicture tooTall{1, 8193, 0, 0, std::vector<std::int16_t>(8193, 4)};
    const IndexedPicture empty{0, 0, 0, 0, {}};
    // Offsets are stored as signed 16-bit numbers; these four lie one past either end, while
    // -32768 and 32767 pass in the round trips above.
    const IndexedPicture farRight{1, 1, -32769, 0, {4}};
    const IndexedPicture farLeft{1, 1, 32768, 0, {4}};
    const IndexedPicture farDown{1, 1, 0, -32769, {4}};
    const IndexedPicture farUp{1, 1, 0, 32768, {4}};
    for (const IndexedPicture& picture :
         {tooWide, tooTall, empty, farRight, farLeft, farDown, farUp}) {
        EXPECT_THROW(encodePicture(picture), FormatError)
            << picture.width << " x " << picture.height << " at " << picture.leftOffset << ", "
            << picture.topOffset;
    }
}

struct ReadCase {
    const char* name;
    std::vector<std::uint8_t> lump;
    IndexedPicture picture;
};

// Layouts our encoder never writes but other tools and the game's own lumps may hold.
TEST(PictureLumpTest, DecodesLumpsAsTheGameDrawsThem) {
    // In the tail case column 0 starts at byte 16 and column 1 at 21, where column 0's second post
    // begins. Its start byte 2 means row 2 for both: it is above column 0's previous start 0, and
    // column 1 has no previous post.
    const ReadCase cases[] = {
        {"a later post overwrites an earlier one",
         handMadeLump(1, 4, {12}, {0, 3, 1, 1, 2, 3, 3, 1, 2, 8, 8, 9, 9, 0xFF}),
         pictureFromRows({"\1", "\10", "\11", "."})},
        {"a start no greater than the previous one counts from it",
         handMadeLump(1, 6, {12}, {2, 1, 0, 1, 0, 2, 1, 0, 2, 0, 0xFF}),
         pictureFromRows({".", ".", "\1", ".", "\2", "."})},
        {"shared columns, columns out of order, unused bytes between them",
         handMadeLump(3, 2, {22, 20, 22}, {0xFF, 0x77, 1, 1, 0, 4, 0, 0xFF}),
         pictureFromRows({"...", "\4.\4"})},
        {"a column that is the tail of another",
         handMadeLump(2, 3, {16, 21}, {0, 1, 1, 1, 1, 2, 1, 2, 2, 2, 0xFF}),
         pictureFromRows({"\1.", "..", "\2\2"})},
        {"an empty post draws nothing", handMadeLump(1, 2, {12}, {0, 0, 0, 0, 1, 1, 0, 6, 0, 0xFF}),
         pictureFromRows({".", "\6"})},
        {"offsets are signed", handMadeLump(1, 1, {12}, {0xFF}, -1, -32768),
         IndexedPicture{1, 1, -1, -32768, {transparentPixel}}},
    };
    for (const ReadCase& c : cases) {
        EXPECT_TRUE(isPictureLump(c.lump)) << c.name;
        EXPECT_EQ(decodePicture(c.lump), c.picture) << c.name;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
