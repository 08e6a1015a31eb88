// The screenshot reader, on dumps built byte by byte in the forms X servers give: both byte
// orders, 32, 24, 16 and 8 bits per pixel, padded rows, a window name and a colour table before
// the pixels.

#include "tests/dmgraph/xwd_image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace doomtools::dmgraph::test {
namespace {

// The parts of a dump that the tests vary; bytesOf works out the rest. The defaults describe a
// 32-bit TrueColor dump with the low byte first, so a case names just what differs. bytesPerLine
// and rows have no usable default and must be set.
struct Dump {
    std::uint32_t version = 7;
    std::uint32_t bitsPerPixel = 32;
    std::uint32_t msbFirst = 0;
    std::uint32_t visualClass = 4;  // TrueColor
    std::array<std::uint32_t, 3> masks{0xFF0000, 0xFF00, 0xFF};
    // Length of a row in the file, padding included. bytesOf pads or cuts each row to it, so a
    // value too small gives a dump with short rows.
    std::uint32_t bytesPerLine = 0;
    std::string windowName = "xwdump";
    // pixel, red, green, blue (16-bit each, as the file holds them)
    std::vector<std::array<std::uint32_t, 4>> colours = {};
    std::vector<std::vector<std::uint32_t>> rows;  // pixel values
};

// Appends the low bytes of value, highest first: 0x1234 in 2 bytes gives 0x12, 0x34.
void putBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Lays out a dump in file order: header, window name with its zero byte, colour table, rows. The
// width comes from the first row, so the rows should be of one length, and at(0) throws when there
// are none.
std::vector<std::uint8_t> bytesOf(const Dump& dump) {
    const auto width = static_cast<std::uint32_t>(dump.rows.at(0).size());
    const auto height = static_cast<std::uint32_t>(dump.rows.size());
    // The header size covers the 100 bytes of fields, the name and its zero byte: "xwdump" gives
    // 107, which is where the colour table begins. The values stand in the order of the Field enum
    // that readXwd indexes with.
    const std::uint32_t fields[25] = {static_cast<std::uint32_t>(100 + dump.windowName.size() + 1),
                                      dump.version,
                                      2,  // ZPixmap
                                      24,
                                      width,
                                      height,
                                      0,
                                      dump.msbFirst,
                                      32,
                                      dump.msbFirst,
                                      32,
                                      dump.bitsPerPixel,
                                      dump.bytesPerLine,
                                      dump.visualClass,
                                      dump.masks[0],
                                      dump.masks[1],
                                      dump.masks[2],
                                      8,
                                      static_cast<std::uint32_t>(dump.colours.size()),
                                      static_cast<std::uint32_t>(dump.colours.size()),
                                      width,
                                      height,
                                      0,
                                      0,
                                      0};
    std::vector<std::uint8_t> out;
    for (std::uint32_t field : fields) putBig(out, field, 4);
    out.insert(out.end(), dump.windowName.begin(), dump.windowName.end());
    out.push_back(0);
    for (const auto& [pixel, red, green, blue] : dump.colours) {
        putBig(out, pixel, 4);
        // Colours are 2 bytes each, so an entry takes 4 + 6 + 1 + 1 = 12 bytes, the step by which
        // readXwd moves through the table.
        for (std::uint32_t value : {red, green, blue}) putBig(out, value, 2);
        out.push_back(0x07);  // flags: all three used
        out.push_back(0);
    }
    const std::size_t pixelBytes = dump.bitsPerPixel / 8;
    for (const auto& row : dump.rows) {
        std::vector<std::uint8_t> line;
        for (std::uint32_t pixel : row) {
            for (std::size_t i = 0; i < pixelBytes; ++i) {
                // The byte order applies to pixels alone; the header and the colour table are
                // big-endian either way. With 24 bits and the high byte first the shifts are 16, 8
                // and 0 bits.
                const std::size_t shift = dump.msbFirst ? pixelBytes - 1 - i : i;
                line.push_back(static_cast<std::uint8_t>(pixel >> (8 * shift)));
            }
        }
        // The padding is 0xEE, not 0, so that a reader which strays into it gives a wrong colour
        // instead of a plausible black.
        line.resize(dump.bytesPerLine, 0xEE);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

struct ReadCase {
    const char* label;
    Dump dump;
    std::vector<Rgb> pixels;
};

// The 16-bit row works the scaling through: 0xF800 | 32 << 5 | 1 holds 31, 32 and 1, which give
// 255, 130 and (255 + 15) / 31 = 8. The row with blue in the high bits also carries a table that a
// TrueColor read must step over to find its pixels.
TEST(XwdImage, ReadsEachFormItsHeaderGives) {
    const std::vector<ReadCase> cases = {
        {"32 bits, low byte first, rows padded",
         {.bytesPerLine = 12, .rows = {{0x0A141E, 0xC86432}, {0xFFFFFF, 0x000001}}},
         {{10, 20, 30}, {200, 100, 50}, {255, 255, 255}, {0, 0, 1}}},
        {"32 bits, high byte first",
         {.msbFirst = 1, .bytesPerLine = 8, .rows = {{0x0A141E, 0xC86432}}},
         {{10, 20, 30}, {200, 100, 50}}},
        {"32 bits, blue in the high bits, a colour table to skip",
         {.masks = {0xFF, 0xFF00, 0xFF0000},
          .bytesPerLine = 4,
          .colours = {{0, 0, 0, 0}, {1, 0xFFFF, 0, 0}},
          .rows = {{0x0A141E}}},
         {{30, 20, 10}}},
        {"24 bits, low byte first",
         {.bitsPerPixel = 24, .bytesPerLine = 8, .rows = {{0x0A141E, 0xC86432}}},
         {{10, 20, 30}, {200, 100, 50}}},
        {"24 bits, high byte first, a long window name",
         {.bitsPerPixel = 24,
          .msbFirst = 1,
          .bytesPerLine = 6,
          .windowName = "a window with a name of some length",
          .rows = {{0x0A141E, 0xC86432}}},
         {{10, 20, 30}, {200, 100, 50}}},
        {"16 bits of 5, 6 and 5, scaled to 8",
         {.bitsPerPixel = 16,
          .masks = {0xF800, 0x07E0, 0x001F},
          .bytesPerLine = 4,
          .rows = {{0xF800 | 32 << 5 | 1, 0x07FF}}},
         {{255, 130, 8}, {0, 255, 255}}},
        {"8 bits through the colour table",
         {.bitsPerPixel = 8,
          .visualClass = 3,  // PseudoColor
          .bytesPerLine = 4,
          .colours = {{7, 0x1234, 0xFF00, 0x0001}, {2, 0xFFFF, 0x8000, 0}},
          .rows = {{7, 2, 7}}},
         {{0x12, 0xFF, 0}, {0xFF, 0x80, 0}, {0x12, 0xFF, 0}}},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.label);
        const RgbImage image = readXwd(bytesOf(row.dump));
        EXPECT_EQ(image.width, static_cast<int>(row.dump.rows[0].size()));
        EXPECT_EQ(image.height, static_cast<int>(row.dump.rows.size()));
        EXPECT_EQ(image.pixels, row.pixels);
    }
}

// Each dump differs from a good one in a single respect, except the last colour table case, which
// needs 8-bit indexed pixels to have a table at all. The good dump is read first, so a refusal can
// be put down to the change.
TEST(XwdImage, RefusesWhatItCannotRead) {
    const Dump good{.bytesPerLine = 8, .rows = {{1, 2}, {3, 4}}};
    ASSERT_NO_THROW(readXwd(bytesOf(good)));
    Dump oldVersion = good;
    oldVersion.version = 6;
    Dump fourBits = good;
    fourBits.bitsPerPixel = 4;
    Dump directColour = good;
    directColour.visualClass = 5;
    Dump shortRows = good;
    // Two pixels of 4 bytes need 8 bytes, one more than this row has.
    shortRows.bytesPerLine = 7;
    Dump notInTable = good;
    notInTable.bitsPerPixel = 8;
    notInTable.visualClass = 3;
    // The table knows pixel 1 alone, so the read fails at the second pixel of the first row, whose
    // value is 2.
    notInTable.colours = {{1, 0, 0, 0}};
    std::vector<std::uint8_t> truncated = bytesOf(good);
    // This takes a byte of the last row: 15 bytes are left after the 107 before the pixels, and 15
    // / 8 is one whole row where two are needed.
    truncated.pop_back();
    std::vector<std::uint8_t> headerOnly = bytesOf(good);
    // One byte less than the 100 of the fixed fields.
    headerOnly.resize(99);

    for (const auto& [label, bytes] :
         std::vector<std::pair<const char*, std::vector<std::uint8_t>>>{
             {"version 6", bytesOf(oldVersion)},
             {"4 bits per pixel", bytesOf(fourBits)},
             {"DirectColor", bytesOf(directColour)},
             {"rows shorter than their pixels", bytesOf(shortRows)},
             {"a pixel missing from the colour table", bytesOf(notInTable)},
             {"a byte short", truncated},
             {"a short header", headerOnly}}) {
        SCOPED_TRACE(label);
        EXPECT_THROW(readXwd(bytes), std::runtime_error);
    }
}

}  // namespace
}  // namespace doomtools::dmgraph::test
