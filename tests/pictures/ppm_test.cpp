/*
 * Runs the PPM reader and writer on small files spelled out in the test, in both the plain form P3
 * and the binary form P6. Small helpers turn text into bytes, build the expected opaque image and
 * turn a refusal into its message. The first tests cover what the writer produces and where
 * header, comments and raster begin and end. The later ones build the same samples in both forms
 * to check scaling to 255, then go through damaged files and compare the reason given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pictures/picture_files.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using ::testing::HasSubstr;

// The view keeps a std::string's full length, so the zero bytes that binaryFile produces get
// through; a plain literal would end at its first zero.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Leaves the transparency mask at its default; the caller must pass width * height pixels.
RgbImage opaqueImage(int width, int height, std::vector<Rgb> pixels) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

// The fallback text contains none of the expected problems, so a damaged file that is read without
// complaint fails its case. Only FormatError is caught; another exception fails the test.
std::string readPpmProblem(std::string_view file) {
    try {
        readPpm(bytesOf(file));
    } catch (const FormatError& error) {
        return error.what();
    }
    return "(read without complaint)";
}

TEST(PpmTest, WrittenFileIsP6At255AndReadsBack) {
    // The last pixel is made of bytes that mean a comment or whitespace in a header; in the raster
    // they must come back as samples.
    RgbImage image = opaqueImage(
        3, 2,
        {{0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {0, 255, 255}, {200, 10, 99}, {'#', '\n', ' '}});
    std::vector<std::uint8_t> file = writePpm(image);
    std::string header = "P6\n3 2\n255\n";
    ASSERT_EQ(std::string(file.begin(), file.begin() + header.size()), header);
    // 3 x 2 pixels of 3 bytes each make 18.
    EXPECT_EQ(file.size(), header.size() + 18);
    EXPECT_EQ(readPpm(file), image);
}

TEST(PpmTest, PlainFileTakesCommentsWhereverWhitespaceMayBe) {
    RgbImage image =
        readPpm(bytesOf("P3# after the magic number\n"
                        "# a line of its own\r"
                        "2#right after the width\n"
                        "  # before the height\n"
                        "1 #before the maxval\n"
                        "255\n"
                        "# in the raster\n"
                        "1 2#between samples\n"
                        "3 4\t5\r\n6"));
    EXPECT_EQ(image, opaqueImage(2, 1, {{1, 2, 3}, {4, 5, 6}}));
}

TEST(PpmTest, ByteAfterTheMaxvalEndsTheHeaderEvenBeforeAHash) {
    EXPECT_EQ(readPpm(bytesOf("P6 1 1 255\n#\n ")), opaqueImage(1, 1, {{'#', '\n', ' '}}));
    // The tab after 255 is the one separator, so \r, \n and \r are the three samples. A reader
    // that skipped all the whitespace would find no raster.
    EXPECT_EQ(readPpm(bytesOf("P6\t1\t1\t255\t\r\n\r")), opaqueImage(1, 1, {{'\r', '\n', '\r'}}));
}

TEST(PpmTest, BytesAfterTheRasterAreIgnored) {
    EXPECT_EQ(readPpm(bytesOf("P6 1 1 255\nabcdef")), opaqueImage(1, 1, {{'a', 'b', 'c'}}));
    // Once the three samples are read, even an 'x', which would be refused as a sample, does no
    // harm.
    EXPECT_EQ(readPpm(bytesOf("P3 1 1 255\n1 2 3 4 x")), opaqueImage(1, 1, {{1, 2, 3}}));
}

// One sample in both forms: P3 as a decimal, P6 as one byte, or two (high byte first) from
// maxval 256.
std::string plainFile(unsigned maxval, unsigned sample) {
    return "P3\n1 1\n" + std::to_string(maxval) + "\n" + std::to_string(sample) + " 0 " +
           std::to_string(maxval) + "\n";
}

std::string binaryFile(unsigned maxval, unsigned sample) {
    std::string file = "P6\n1 1\n" + std::to_string(maxval) + "\n";
    for (unsigned value : {sample, 0u, maxval}) {
        // Only the sample under test varies; the other two stay at 0 and the maxval, which must
        // scale to 0 and 255.
        if (maxval >= 256) file += static_cast<char>(value >> 8);
        file += static_cast<char>(value & 0xff);
    }
    return file;
}

TEST(PpmTest, SamplesAreScaledTo255WithRounding) {
    struct Case {
        unsigned maxval;
        unsigned sample;
        std::uint8_t scaled;
    };
    // The result is sample * 255 / maxval, rounded to nearest with halves going up. For maxval 2,
    // sample 1 gives 127.5, so 128. For maxval 65535, sample 128 gives 0.498 and becomes 0, while
    // 129 gives 0.502 and becomes 1.
    const Case cases[] = {
        {1, 0, 0},           {1, 1, 255},         {2, 1, 128},     {15, 1, 17},     {15, 7, 119},
        {15, 15, 255},       {255, 0, 0},         {255, 128, 128}, {255, 255, 255}, {256, 1, 1},
        {256, 128, 128},     {256, 256, 255},     {65535, 128, 0}, {65535, 129, 1}, {65535, 258, 1},
        {65535, 32896, 128}, {65535, 65535, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("maxval " + std::to_string(c.maxval) + ", sample " + std::to_string(c.sample));
        RgbImage expected = opaqueImage(1, 1, {{c.scaled, 0, 255}});
        EXPECT_EQ(readPpm(bytesOf(plainFile(c.maxval, c.sample))), expected);
        EXPECT_EQ(readPpm(bytesOf(binaryFile(c.maxval, c.sample))), expected);
    }
}

TEST(PpmTest, DamagedFilesSayWhatIsWrong) {
    struct Case {
        std::string file;
        const char* problem;
    };
    // 2147483648 is one more than a 32-bit int holds, and the 20-digit width does not fit in 64
    // bits either, so neither may wrap round to a small size. 5000 x 5000 has sides within the
    // limit but 25000000 pixels. The oversized files stop after the header, and the size must be
    // the complaint, not the short raster. With maxval 65535 a sample takes two bytes, so one
    // pixel needs 6.
    const Case cases[] = {
        {"", "not a PPM file"},
        {"P5 1 1 255\nx", "not a PPM file"},
        {"p6 1 1 255\nabc", "not a PPM file"},
        {"GIF89a", "not a PPM file"},
        {"P61 1 255\nabc", "no whitespace after its P6"},
        {"P6\n", "ends before the width"},
        {"P6\n1 1\n", "ends before the maxval"},
        {"P6 1 x 255\nabc", "'x' where the height should be"},
        {"P6 0 1 255\n", "width is zero"},
        {"P6 1 0 255\n", "height is zero"},
        {"P6 -1 1 255\nabc", "negative number for the width"},
        {"P6 1 1 0\nabc", "maxval is zero"},
        {"P6 1 1 65536\nabcdef", "maxval is too large"},
        {"P6 99999999999999999999 1 255\n", "width is too large"},
        {"P6 2147483648 1 255\n", "width is too large"},
        {"P6 100000 100000 255\n", "too large: 100000 x 100000 pixels"},
        {"P3 5000 5000 255\n", "too large: 5000 x 5000 pixels"},
        {"P6 1 1 255", "not followed by one whitespace byte"},
        {"P6 1 1 255#\nabc", "not followed by one whitespace byte"},
        {binaryFile(100, 101), "a sample of 101, above its maxval 100"},
        {binaryFile(256, 257), "a sample of 257, above its maxval 256"},
        {plainFile(15, 16), "a sample of 16, above its maxval 15"},
        {plainFile(15, 99999999), "above its maxval 15"},
        {"P6 2 1 255\nabcde", "raster is short: 6 bytes needed, 5 present"},
        {"P6 1 1 65535\nabcde", "raster is short: 6 bytes needed, 5 present"},
        {"P3 1 2 255\n1 2 3 4 5 # six is missing", "raster is short: 6 samples needed, 5 present"},
        {"P3 1 1 255\n1 2 x", "'x' where a sample should be"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(readPpmProblem(c.file), HasSubstr(c.problem)) << c.file;
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
